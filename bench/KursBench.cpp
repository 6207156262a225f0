// The course desk on the bench school: one lending and one return scanned key
// by key through the desk logic (the set's temporary file written), with the
// largest grade year listed; and one refresh of the copy columns.

#include "bench/BenchLibrary.h"
#include "lending/KursLogic.h"
#include "platform/Services.h"

#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {


// Feeds text as the scanner types it: key down, key press, and the edit's own
// insertion when the key was not taken.
void scan(KursLogic &k, const QString &text) {
    for (QChar c : text) {
        const KursField f = k.model.focus;
        if (c == u'\r') {
            int key = Qt::Key_Return;
            if (k.KeyDown(f, key, false))
                continue;
        }
        QChar ch = c;
        if (k.KeyPress(f, ch) || ch == u'\r')
            continue;
        DeskEdit &e = f == KursField::Edit1   ? k.model.Edit1
                      : f == KursField::Edit2 ? k.model.Edit2
                      : f == KursField::Edit3 ? k.model.Edit3
                      : f == KursField::Edit6 ? k.model.Edit6
                      : f == KursField::Edit8 ? k.model.Edit8
                                              : k.model.Edit4;
        QString t = e.text;
        const int pos = e.selLength > 0 ? e.selStart : e.caret();
        if (e.selLength > 0)
            t.remove(e.selStart, e.selLength);
        t.insert(pos, ch);
        k.TextEdited(f, t, pos + 1);
    }
}

// The grade year with the most persons, as an item of the desk's list.
int largestGradeItem(const TGlobals &g) {
    int best = 1, most = -1;
    for (int item = 0; item <= g.JgEnde - 3; ++item) {
        const int n = int(GroupRowsForJahrgang(g, item).size());
        if (n > most) {
            most = n;
            best = item;
        }
    }
    return best;
}

struct KursBench {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
    QTemporaryDir dir;
    CountingPrompts prompts{MsgButton::No}; // no question is expected on these bookings
    RecordingSound sound;
    DefaultDeskHost host{*g};
    DeskServices s{*g, prompts, sound, host};
    NoDialogs dialogs;
    KursLogic lend{s, dialogs}, back{s, dialogs};
    TBuchSatz *set = nullptr;
    // Persons of the grade without a copy of the set, and copies in stock.
    QList<int> persons;
    QList<int> copies;

    KursBench() {
        g->DatenPfad = dir.path() + u'/';
        g->KLV = false; // Enter in the return copy field returns at once
        set = g->Buchliste[0];
        const int item = largestGradeItem(*g);
        for (KursLogic *k : {&lend, &back}) {
            k->FormShow(k == &lend);
            k->ComboBox1Change(item);
            scan(*k, QStringLiteral("\r") + set->Signatur + u'\r');
        }
        back.SetFocus(KursField::Edit6); // copies come back one after another
        for (const GroupRow &r : lend.model.rows)
            if (r.exemplare.isEmpty())
                persons.append(r.nummer);
        for (const auto &x : set->Exemplare)
            if (x->Zurueck)
                copies.append(x->Nummer);
        // The first lending leads to the comment field; afterwards Enter books at once.
        lendOnce(0);
        returnOnce(0);
        host.tempWrites.clear();
    }
    QString code(int i) const {
        return QStringLiteral("$") + set->Signatur + g->FormatExemplarNr(copies[i % copies.size()]);
    }
    void lendOnce(int i) {
        scan(lend, QStringLiteral("%") + g->FormatSchuelerNr(persons[i % persons.size()]) + u'\r');
        scan(lend, code(i) + u'\r');
        if (lend.model.focus == KursField::Edit4)
            scan(lend, QStringLiteral("\r"));
    }
    void returnOnce(int i) { scan(back, code(i) + u'\r'); }
};

double P99(const std::vector<double> &v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, size_t(double(s.size()) * 0.99))];
}

// One school for every repetition: building it takes longer than the bookings.
KursBench &bench() {
    static KursBench b;
    return b;
}
int pairs = 0;

} // namespace

static void BM_KursLendAndReturn(benchmark::State &state) {
    KursBench &b = bench();
    for (auto _ : state) {
        b.lendOnce(pairs);
        b.returnOnce(pairs);
        ++pairs;
    }
    if (b.prompts.count != 0 || b.host.tempWrites.size() != 2 * pairs ||
        !b.set->FindExemplar(b.copies[0])->Zurueck)
        state.SkipWithError(("a booking did not go through: " + b.lend.model.status + " / " +
                             b.back.model.status + " prompts " + QString::number(b.prompts.count) +
                             b.prompts.last + " writes " +
                             QString::number(b.host.tempWrites.size()))
                                .toStdString()
                                .c_str());
    state.counters["rows"] = double(b.lend.model.rows.size());
    state.SetItemsProcessed(2 * state.iterations());
}
// Single lending + return pairs, many times: median and p99 over the pairs.
BENCHMARK(BM_KursLendAndReturn)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(400)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99);

static void BM_KursColumnRefresh(benchmark::State &state) {
    KursBench &b = bench();
    for (auto _ : state)
        b.lend.RefreshExemplarColumns();
    state.counters["rows"] = double(b.lend.model.rows.size());
}
BENCHMARK(BM_KursColumnRefresh)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(400)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99);

BENCHMARK_MAIN();
