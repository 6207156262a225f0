// Both exports of the bench school (2,000 borrowers, 600 sets, 60,000 copies).

#include "bench/BenchLibrary.h"
#include "platform/FileOps.h"
#include "platform/SettingsStore.h"
#include "settings/ExportCommands.h"
#include "settings/SqlDump.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Shared by School() and BM_SqlDumpBuild, so every dump carries the same fixed timestamp.
FixedClock gClock;

TGlobals &School() {
    // The function-local static builds the school once, on first use, and every benchmark then
    // reuses it.
    static std::unique_ptr<TGlobals> g = BuildSchool(&gClock);
    return *g;
}

// Says Yes or OK to every question.
class YesPrompts : public BenchPrompts {
public:
    MsgButton message(const MessageRequest &req) override {
        ++count;
        // A Yes/No question gets Yes; any other button set gets Ok.
        return req.buttons == MsgButtons::YesNo ? MsgButton::Yes : MsgButton::Ok;
    }
    std::optional<QString> saveFile(const FileRequest &) override { return file; }
    std::optional<QString> chooseFolder(const QString &, const QString &, const QString &, bool) override {
        return folder;
    }
    QString file, folder;
};

void BM_SqlDumpBuild(benchmark::State &state) {
    TGlobals &g = School();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray s = BuildSqlDump(g, QStringLiteral("1.0.0"), gClock.now());
        // Keeps the last dump's size for the "bytes" counter set after the loop.
        bytes = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SqlDumpBuild)->Unit(benchmark::kMillisecond);

void BM_SqlDumpCommand(benchmark::State &state) {
    TGlobals &g = School();
    QTemporaryDir dir;
    YesPrompts prompts;
    // Every iteration writes to this same path inside the temporary directory.
    prompts.file = dir.filePath(QStringLiteral("buch.sql"));
    MemorySettingsStore store;
    ExportCommands c(g, prompts, store, DefaultFileOps());
    for (auto _ : state)
        c.MySQLDump1Click();
}
BENCHMARK(BM_SqlDumpCommand)->Unit(benchmark::kMillisecond);

void BM_TextExportCommand(benchmark::State &state) {
    TGlobals &g = School();
    QTemporaryDir dir;
    YesPrompts prompts;
    MemorySettingsStore store;
    prompts.folder = dir.path();
    ExportCommands c(g, prompts, store, DefaultFileOps());
    for (auto _ : state)
        c.DExpClick();
    // Reported as the number of sets plus two; with 600 sets that comes to 602.
    state.counters["files"] = double(g.Buchliste.Count() + 2);
}
BENCHMARK(BM_TextExportCommand)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
