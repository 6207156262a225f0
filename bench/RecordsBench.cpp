#include "bench/BenchLibrary.h"

#include <benchmark/benchmark.h>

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

BENCHMARK_MAIN();
