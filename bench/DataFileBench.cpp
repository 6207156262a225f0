// The data file of a whole school (2,000 borrowers, 600 sets, 60,000 copies):
// building the image, the safe save to disk, and loading it back.

#include "bench/BenchLibrary.h"
#include "platform/FileOps.h"
#include "records/DataFile.h"
#include "records/TempFiles.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_BuildDataImage(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray image = BuildDataImage(*g);
        bytes = image.size();
        benchmark::DoNotOptimize(image.constData());
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_BuildDataImage)->Unit(benchmark::kMillisecond);

// Image, new file, flush to disk, replace.
static void BM_SaveDataFile(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Biblioth.bd"));
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveDataFile(*g, path, DefaultFileOps(), nullptr));
}
BENCHMARK(BM_SaveDataFile)->Unit(benchmark::kMillisecond);

static void BM_LoadDataFile(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Biblioth.bd"));
    SaveDataFile(*g, path, DefaultFileOps(), nullptr);
    for (auto _ : state) {
        LoadDataFile(*g, path, DefaultFileOps());
        benchmark::DoNotOptimize(g->Buchliste.Count());
    }
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);

// What every booking costs on disk: one set's temporary file.
static void BM_SaveTemp(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    QTemporaryDir dir;
    g->DatenPfad = dir.path();
    const TBuchSatz *b = g->Buchliste[300];
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveTemp(*g, *b, DefaultFileOps()));
}
BENCHMARK(BM_SaveTemp)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
