// The data file of a whole school (2,000 borrowers, 600 sets, 60,000 copies):
// building the image, the safe save to disk, loading it back, the program's
// save with backup rotation and its open, beside a plain copy of a file of the
// same size.

#include "bench/BenchLibrary.h"
#include "platform/FileOps.h"
#include "platform/QSettingsStore.h"
#include "platform/SettingsStore.h"
#include "records/DataFile.h"
#include "records/DataFileController.h"
#include "records/LibraryHistory.h"
#include "records/TempFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

namespace {
// A data folder holding the school's standard file and full backup chains
// (".~01" to ".~05", ".~ A" to ".~ C", each a copy of the data file).
// Settings in memory; the files the installation keeps beside them on the
// disk, as the program writes them.
struct OwnFilesOnDisk : MemorySettingsStore {
    QTemporaryDir dir;
    QSettingsStore disk{dir.filePath(QStringLiteral("LQT.conf"))};
    std::optional<QByteArray> ownFile(const QString &name) const override {
        return disk.ownFile(name);
    }
    bool setOwnFile(const QString &name, const QByteArray &bytes) override {
        return disk.setOwnFile(name, bytes);
    }
};

struct DataFolder {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
    QTemporaryDir dir;
    QuietDataFileHost host;
    BenchPrompts prompts;
    OwnFilesOnDisk settings;
    DataFileController c{*g, prompts, settings, host};

    DataFolder() {
        g->DatenPfad = TGlobals::AddBackslash(dir.path());
        g->DataFilePath = g->StandardFilePath();
        SaveDataFile(*g, g->DataFilePath, DefaultFileOps(), nullptr);
        for (int i = 1; i <= g->BkC; ++i)
            QFile::copy(g->DataFilePath, c.NumberedBackupName(i));
        for (int i = 1; i <= g->BkH; ++i)
            QFile::copy(g->DataFilePath, c.LetteredBackupName(i));
    }
    qint64 fileBytes() const { return QFile(g->DataFilePath).size(); }
};
} // namespace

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
    state.counters["file_bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);

// The program's open of the standard file (load, file date, title, state).
static void BM_OpenStandardFile(benchmark::State &state) {
    DataFolder f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.c.MIOpenClick(OpenSender::Form));
    state.counters["file_bytes"] = double(f.fileBytes());
    state.counters["messages"] = f.prompts.count;
}
BENCHMARK(BM_OpenStandardFile)->Unit(benchmark::kMillisecond);

// The program's save: image written and flushed beside the data file, the
// backup chain rotated (the first save of the day the numbered one, then the
// lettered one), the new file put in place, the temporary files deleted.
static void BM_SaveWithBackups(benchmark::State &state) {
    DataFolder f;
    int failed = 0;
    for (auto _ : state)
        if (!f.c.SaveWithBackups())
            ++failed;
    state.counters["file_bytes"] = double(f.fileBytes());
    state.counters["failed"] = failed;
    state.counters["messages"] = f.prompts.count;
}
BENCHMARK(BM_SaveWithBackups)->Unit(benchmark::kMillisecond);

// The same save after a change, as after every booking: the bytes differ
// from the file's, so whatever the save keeps beside the library is written
// anew as well.
static void SaveChanged(benchmark::State &state, DataFolder &f) {
    const QString title = f.g->Buchliste[0]->Titel;
    int failed = 0, n = 0;
    for (auto _ : state) {
        f.g->Buchliste[0]->Titel = title + QString::number(n++ % 2);
        if (!f.c.SaveWithBackups())
            ++failed;
    }
    state.counters["file_bytes"] = double(f.fileBytes());
    state.counters["failed"] = failed;
    state.counters["messages"] = f.prompts.count;
}
static void BM_SaveWithBackupsChanged(benchmark::State &state) {
    DataFolder f;
    SaveChanged(state, f);
}
BENCHMARK(BM_SaveWithBackupsChanged)->Unit(benchmark::kMillisecond);

// A history of a school year at a busy desk: the last 10,000 states of its
// line, the newest `newest`.
static LibraryHistory FullHistory(const ContentStamp &newest) {
    LibraryHistory h;
    h.line = LibraryHistory::newLine();
    h.computer = QStringLiteral("PC-AUSGABE");
    h.when = QDateTime(QDate(2026, 9, 1), QTime(8, 0));
    for (qint64 n = 1; n < LibraryHistory::kMaxEntries; ++n)
        h.entries << LibraryHistory::Entry{n, newest.size + n % 977, newest.hash * quint64(n)};
    h.entries << LibraryHistory::Entry{LibraryHistory::kMaxEntries, newest.size, newest.hash};
    h.size = newest.size;
    h.hash = newest.hash;
    return h;
}

// The changed save with such a history beside the library: one state goes
// on after its list, the oldest goes.
static void BM_SaveWithBackupsChangedLongHistory(benchmark::State &state) {
    DataFolder f;
    const QString history = HistoryFile(*f.g);
    WriteLibraryHistory(DefaultFileOps(), history,
                        FullHistory(ReadStamp(DefaultFileOps(), f.g->DataFilePath)));
    f.c.MIOpenClick(OpenSender::Form);
    SaveChanged(state, f);
    f.c.ReleaseLibrary();
    const std::optional<LibraryHistory> h = ReadLibraryHistory(DefaultFileOps(), history);
    state.counters["history_bytes"] = double(QFile(history).size());
    state.counters["history_entries"] = h ? double(h->entries.size()) : 0.0;
}
BENCHMARK(BM_SaveWithBackupsChangedLongHistory)->Unit(benchmark::kMillisecond);

// Reading and checking such a history, as each start does.
static void BM_LongHistoryRead(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Biblioth.verlauf"));
    ContentStamp newest;
    newest.size = 888488;
    newest.hash = 0x9e3779b97f4a7c15ULL;
    WriteLibraryHistory(DefaultFileOps(), path, FullHistory(newest));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadLibraryHistory(DefaultFileOps(), path));
}
BENCHMARK(BM_LongHistoryRead)->Unit(benchmark::kMillisecond);

// For comparison: a plain copy of a file of the same size, flushed to disk.
static void BM_PlainCopyWithFsync(benchmark::State &state) {
    DataFolder f;
    const std::filesystem::path from(f.g->DataFilePath.toStdString());
    const std::filesystem::path to(f.dir.filePath(QStringLiteral("kopie.bd")).toStdString());
    for (auto _ : state) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        QFile out(QString::fromStdString(to.string()));
        if (out.open(QIODevice::ReadWrite))
            ::fsync(out.handle());
    }
    state.counters["file_bytes"] = double(std::filesystem::file_size(to));
}
BENCHMARK(BM_PlainCopyWithFsync)->Unit(benchmark::kMillisecond);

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
