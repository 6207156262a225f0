#include "bench/BenchLibrary.h"

#include <benchmark/benchmark.h>

// The copies lent to one borrower over all 600 sets (every desk, every
// borrower list), for borrower numbers walking through the school.
static void BM_CollectAusleihen(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    int n = 1;
    for (auto _ : state) {
        QList<TExemplar *> list;
        g->Buchliste.CollectAusleihen(list, n);
        benchmark::DoNotOptimize(list.size());
        n = n % 2000 + 1;
    }
}
BENCHMARK(BM_CollectAusleihen);

// Re-sorting one set's 100 copies when nothing moved.
static void BM_SortOneSet(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    TBuchSatz *b = g->Buchliste[300];
    for (auto _ : state) {
        b->Exemplare.SortExemplare();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SortOneSet);

// One booking at the desk: lend a copy and take it back, each re-sorting the set.
static void BM_LendAndReturn(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    TBuchSatz *b = g->Buchliste[300];
    const TDateTime heute = g->Heute();
    int n = 1;
    for (auto _ : state) {
        TExemplar *e = b->FindExemplar(100 - n % 3); // copies 98..100, in stock or lent
        const int before = e->Schueler;
        const bool zurueck = e->Zurueck;
        e->Ausleihen(1 + n % 2000, heute);
        e->Zurueckgeben(heute + 1);
        if (!zurueck) // leave the set as it was
            e->Ausleihen(before, heute);
        ++n;
    }
}
BENCHMARK(BM_LendAndReturn);

// A scanned signature looked up in the 600 sets (worst case: the last one).
static void BM_FindBySignatur(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    const QString sig = g->Buchliste.Last()->Signatur.toLower();
    for (auto _ : state)
        benchmark::DoNotOptimize(g->Buchliste.FindBySignatur(sig));
}
BENCHMARK(BM_FindBySignatur);

// A borrower number looked up among 2,000 borrowers.
static void BM_FindByNummer(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    int n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g->Schuelerliste.FindByNummer(n));
        n = n % 2000 + 1;
    }
}
BENCHMARK(BM_FindByNummer);

// Orphan loans over all 60,000 copies (borrower deletion, number checks).
static void BM_CollectVerwaisteAusleihen(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    for (auto _ : state) {
        QList<TExemplar *> list;
        g->CollectVerwaisteAusleihen(list);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_CollectVerwaisteAusleihen);

// Sorting all 600 sets by signature, plain and numeric.
static void BM_SortBuchliste(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    g->NumericSignatureSort = state.range(0) != 0;
    for (auto _ : state) {
        g->SortBuchliste();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SortBuchliste)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
