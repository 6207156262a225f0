// One type-ahead key in the main window's lists for a school of 2,000
// borrowers and 600 book sets: the key goes to the list as the keyboard (or a
// scanner) sends it, with the selection's handlers (loan list, desk, copy
// list) running. A scanner leaves about 20 ms between keys.

#include "app/MainListViews.h"
#include "app/TypeAhead.h"
#include "app/UMain.h"
#include "bench/BenchLibrary.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

#include <benchmark/benchmark.h>

namespace {
struct Window {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
    BenchWindow bench{*g};
    std::unique_ptr<TFMain> &main = bench.main;
    ReportListView *LVSchue = nullptr, *BLV1 = nullptr;
    Window() {
        main->RefillSchuelerListSorted(0);
        main->FillBuchsatzList(QString());
        LVSchue = main->findChild<ReportListView *>(QStringLiteral("LVSchue"));
        BLV1 = main->findChild<ReportListView *>(QStringLiteral("BLV1"));
    }
};

void Key(QWidget *w, int key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void Type(QWidget *w, const QString &text) {
    for (QChar c : text)
        Key(w, c.toUpper().unicode(), QString(c));
}

// Time per key as a counter ("per_key").
void PerKey(benchmark::State &state, int keysPerIteration) {
    state.counters["per_key"] = benchmark::Counter(
        double(keysPerIteration),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

// A surname typed letter by letter (each letter searches on from the row
// found so far), then Esc.
static void BM_LVSchueTypeAheadKey(benchmark::State &state) {
    Window w;
    const QString name = QStringLiteral("nachname1999");
    for (auto _ : state) {
        Type(w.LVSchue, name);
        Key(w.LVSchue, Qt::Key_Escape, QStringLiteral("\x1b"));
    }
    PerKey(state, int(name.size()) + 1);
}
BENCHMARK(BM_LVSchueTypeAheadKey)->Unit(benchmark::kMicrosecond);

// A letter no surname begins with: the whole list is searched, then a beep.
static void BM_LVSchueKeyWithoutMatch(benchmark::State &state) {
    Window w;
    for (auto _ : state)
        Key(w.LVSchue, Qt::Key_X, QStringLiteral("x"));
    PerKey(state, 1);
}
BENCHMARK(BM_LVSchueKeyWithoutMatch)->Unit(benchmark::kMicrosecond);

// A scanned copy label of the last set ("$" + signature + copy number), then Esc.
static void BM_BLV1ScannedLabelKey(benchmark::State &state) {
    Window w;
    const QString label = QStringLiteral("$XB0006000042");
    for (auto _ : state) {
        Type(w.BLV1, label);
        Key(w.BLV1, Qt::Key_Escape, QStringLiteral("\x1b"));
    }
    PerKey(state, int(label.size()) + 1);
}
BENCHMARK(BM_BLV1ScannedLabelKey)->Unit(benchmark::kMicrosecond);

// The search rules alone, on the last set's signature.
static void BM_BookSetSearchRuleOnly(benchmark::State &state) {
    Window w;
    QStringList sigs;
    for (const auto &b : w.g->Buchliste)
        sigs << b->Signatur;
    const TypeAheadRows rows{int(sigs.size()), [&sigs](int i) { return sigs.at(i); }};
    BookSetTypeAhead t(*w.g);
    for (auto _ : state) {
        t.SuchPuffer.clear();
        benchmark::DoNotOptimize(t.KeyPress(u'x', -1, rows));
    }
}
BENCHMARK(BM_BookSetSearchRuleOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
