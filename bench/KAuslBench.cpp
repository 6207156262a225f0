// The class desk on the bench school (60,000 copies) with an added class of
// 30: the whole class served by scanned codes key by key through the desk
// logic (each lending writes the set's temporary file), and one total return
// of the class.

#include "bench/BenchLibrary.h"
#include "lending/KAuslLogic.h"
#include "platform/Services.h"
#include "platform/TextRules.h"

#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {


constexpr int kClassSize = 30;
const QString kKlasse = QStringLiteral("7x");

// Feeds text as the scanner types it: key down, key press, and the edit's own
// insertion when the key was not taken.
void scan(KAuslLogic &k, const QString &text) {
    for (QChar c : text) {
        const KAuslField f = k.model.focus;
        if (c == u'\r' && k.KeyDown(f, Qt::Key_Return))
            continue;
        QChar ch = c;
        if (k.KeyPress(f, ch) || ch == u'\r')
            continue;
        DeskEdit &e = f == KAuslField::Edit1   ? k.model.Edit1
                      : f == KAuslField::Edit2 ? k.model.Edit2
                      : f == KAuslField::Edit3 ? k.model.Edit3
                      : f == KAuslField::Edit7 ? k.model.Edit7
                                               : k.model.Edit4;
        QString t = e.text;
        const int pos = e.selLength > 0 ? e.selStart : e.caret();
        if (e.selLength > 0)
            t.remove(e.selStart, e.selLength);
        t.insert(pos, ch);
        k.TextEdited(f, t, pos + 1);
    }
}

struct KAuslBench {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
    QTemporaryDir dir;
    CountingPrompts prompts{MsgButton::No}; // no question is expected
    RecordingSound sound;
    DefaultDeskHost host{*g};
    DeskServices s{*g, prompts, sound, host};
    NoDialogs dialogs;
    KAuslLogic desk{s, dialogs};
    TBuchSatz *set = nullptr;

    KAuslBench() {
        g->DatenPfad = dir.path() + u'/';
        g->KBVk = true;  // the same comment for every lending
        g->M1R = false;  // the return panel starts with the total return
        auto b = std::make_unique<TBuchSatz>(QStringLiteral("Mathematik 7"), QStringLiteral("A"),
                                             QStringLiteral("V"), sig(),
                                             QStringLiteral("20,00"), QString());
        for (int i = 1; i <= kClassSize + 5; ++i)
            b->AddExemplar(std::make_unique<TExemplar>(i, 0, QString(), 0, 0, 0, true, nullptr));
        set = g->Buchliste.Add(std::move(b));
        g->SortBuchliste();
        for (int i = 1; i <= kClassSize; ++i)
            g->Schuelerliste.AddSorted(std::make_unique<TSchueler>(
                QStringLiteral("Vor%1").arg(i), QString(), QStringLiteral("Klasse%1").arg(i),
                kKlasse, quint16(5000 + i)));
    }
    // The set's signature in the school's (long) layout.
    QString sig() const { return QStringLiteral("KL") + TextRules::formatInt(g->SigFormat, 1); }
    void open(bool ausleihe) {
        desk.FormShow(ausleihe);
        desk.FocusChanged(KAuslField::KlassenLB);
        desk.KlassenLBClick(int(desk.model.klassen.indexOf(kKlasse)));
    }
    // The whole class by scanner; the first lending stops in the comment field.
    void lendClass() {
        open(true);
        for (int i = 1; i <= kClassSize; ++i) {
            scan(desk, QStringLiteral("$") + sig() + g->FormatExemplarNr(i) + u'\r');
            if (desk.model.focus == KAuslField::Edit3)
                scan(desk, QStringLiteral("\r"));
        }
    }
    void returnClass() {
        open(false);
        desk.FocusChanged(KAuslField::Edit1);
        scan(desk, sig());
        desk.Button3Click();
    }
    int lentInClass() const {
        int n = 0;
        for (const auto &x : set->Exemplare)
            n += !x->Zurueck && x->Schueler > 5000;
        return n;
    }
};

KAuslBench &bench() {
    static KAuslBench b;
    return b;
}

double P99(const std::vector<double> &v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, size_t(double(s.size()) * 0.99))];
}

} // namespace

// One class of 30 served by scanned codes; the time is per class (divide by 30
// for one booking, also given as the counter "per_booking_us").
static void BM_KlassenAusleihe(benchmark::State &state) {
    KAuslBench &b = bench();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        b.lendClass();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.counters["per_booking_us"] =
            std::chrono::duration<double, std::micro>(t1 - t0).count() / kClassSize;
        const bool served = b.lentInClass() == kClassSize && b.prompts.count == 0;
        b.returnClass();
        if (!served) {
            state.SkipWithError("the class was not served");
            break;
        }
    }
}
BENCHMARK(BM_KlassenAusleihe)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99);

// One total return of the class of 30.
static void BM_KlassenRueckgabe(benchmark::State &state) {
    KAuslBench &b = bench();
    for (auto _ : state) {
        b.lendClass();
        const auto t0 = std::chrono::steady_clock::now();
        b.returnClass();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (b.lentInClass() != 0 || b.prompts.count != 0) {
            state.SkipWithError("the class return did not go through");
            break;
        }
    }
}
BENCHMARK(BM_KlassenRueckgabe)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99);

BENCHMARK_MAIN();
