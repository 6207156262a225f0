// Loading, saving and the bookings' temporary files beside what the disk
// itself needs for the same bytes, at 1x, 2x, 4x and 8x the bench school.
//
// Every benchmark runs its rounds itself and interleaved: in each round the
// program's routine and its floor run one after the other (the order swapped
// every round), so that a busy machine slows both alike. Reported are medians
// and 99th percentiles of wall time (and of thread CPU time where the work is
// CPU-bound), and their ratios:
//   load        LoadDataFile           / a plain read of the same file (warm)
//   save        SaveWithBackups        / a plain write + fsync of the same bytes
//                                        to a new file (folder with full chains)
//   temp        SaveTemp of one set    / the same bytes written the same safe
//                                        way (new file, fsync, rename, folder fsync)
//   booking temp file  the controller's SaveTempFile of a set's first booking
//               after a save (its name recorded in the marker first) / the same floor
//   booking     one lending or return at the desk, its temporary file built
//               but not written (the program's own work)
// At the end a table lists every figure against its goal, and the peak memory
// of loading the 8x school (measured in a fresh process).

#include "bench/BenchLibrary.h"
#include "lending/DeskHost.h"
#include "lending/DeskLogic.h"
#include "platform/FileOps.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "records/DataFile.h"
#include "records/DataFileController.h"
#include "records/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double wallMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Samples {
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    double pct(double p) const {
        if (v.empty())
            return 0;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        const size_t i = std::min(s.size() - 1, size_t(p / 100.0 * double(s.size() - 1) + 0.5));
        return s[i];
    }
    double median() const { return pct(50); }
    double p99() const { return pct(99); }
};

// One timed run: wall and thread CPU time.
struct Timed {
    Samples wall, cpu;
    template <class F> void run(F &&f) {
        const double c0 = cpuMs(), w0 = wallMs();
        f();
        const double w1 = wallMs(), c1 = cpuMs();
        wall.add(w1 - w0);
        cpu.add(c1 - c0);
    }
};

// The figures of one contender beside its floor, for the closing table.
struct Line {
    std::string what;
    double p50 = 0, p99 = 0, floorP50 = 0, floorP99 = 0, cpuRatio = 0;
    double goal = 0; // on the median and p99 ratios; 0 when only reported
};
std::vector<Line> &lines() {
    static std::vector<Line> l;
    return l;
}

void report(benchmark::State &state, const std::string &what, const Timed &c, const Timed &f,
            double goal, bool cpu) {
    Line l{what, c.wall.median(), c.wall.p99(), f.wall.median(), f.wall.p99(), 0, goal};
    state.counters["ms_p50"] = l.p50;
    state.counters["ms_p99"] = l.p99;
    state.counters["floor_p50"] = l.floorP50;
    state.counters["floor_p99"] = l.floorP99;
    state.counters["ratio_p50"] = l.p50 / l.floorP50;
    state.counters["ratio_p99"] = l.p99 / l.floorP99;
    if (cpu) {
        l.cpuRatio = c.cpu.median() / f.cpu.median();
        state.counters["cpu_ratio_p50"] = l.cpuRatio;
    }
    lines().push_back(l);
}

int roundsFor(int scale) {
    return std::max(60, 400 / scale);
}

std::unique_ptr<TGlobals> school(const Clock *clock, int scale) {
    return BuildSchool(clock, 2000 * scale, 600 * scale, 100);
}

// The floors, straight on the system calls.
QByteArray plainRead(const QByteArray &path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    return data;
}

bool plainWrite(const QByteArray &path, const QByteArray &data) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, data.constData(), size_t(data.size())) == ssize_t(data.size());
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

bool syncDir(const QByteArray &dir) {
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// A folder with the school's standard file and full backup chains.
struct DataFolder {
    FixedClock clock;
    std::unique_ptr<TGlobals> g;
    QTemporaryDir dir;
    QuietDataFileHost host;
    BenchPrompts prompts;
    MemorySettingsStore settings;
    std::unique_ptr<DataFileController> c;

    explicit DataFolder(int scale) : g(school(&clock, scale)) {
        c = std::make_unique<DataFileController>(*g, prompts, settings, host);
        g->DatenPfad = TGlobals::AddBackslash(dir.path());
        g->DataFilePath = g->StandardFilePath();
        SaveDataFile(*g, g->DataFilePath, DefaultFileOps(), nullptr);
        for (int i = 1; i <= g->BkC; ++i)
            QFile::copy(g->DataFilePath, c->NumberedBackupName(i));
        for (int i = 1; i <= g->BkH; ++i)
            QFile::copy(g->DataFilePath, c->LetteredBackupName(i));
        c->SetTagesBackupErstellt(true);
    }
};

void BM_Load(benchmark::State &state) {
    const int scale = int(state.range(0));
    FixedClock clock;
    auto source = school(&clock, scale);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Biblioth.bd"));
    SaveDataFile(*source, path, DefaultFileOps(), nullptr);
    source.reset();
    const QByteArray native = QFile::encodeName(path);
    TGlobals g(&clock, QStringLiteral("/tmp"));
    LoadDataFile(g, path, DefaultFileOps()); // warm: the file is in the page cache
    Timed load, read, qread;
    for (auto _ : state) {
        for (int r = 0; r < roundsFor(scale); ++r) {
            auto l = [&] { LoadDataFile(g, path, DefaultFileOps()); };
            auto f = [&] { benchmark::DoNotOptimize(plainRead(native).size()); };
            auto q = [&] {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    benchmark::DoNotOptimize(file.readAll().size());
            };
            if (r % 2) {
                load.run(l);
                read.run(f);
                qread.run(q);
            } else {
                qread.run(q);
                read.run(f);
                load.run(l);
            }
        }
    }
    if (g.Buchliste.ExemplarCount() != 60000 * scale)
        state.SkipWithError("the school did not load");
    report(state, "load " + std::to_string(scale) + "x", load, read, 6.0, true);
    // Beside the read a Qt program does (fresh buffer each time), for reference.
    Line l{"  load " + std::to_string(scale) + "x vs QFile::readAll",
           load.wall.median(),
           load.wall.p99(),
           qread.wall.median(),
           qread.wall.p99(),
           load.cpu.median() / qread.cpu.median(),
           0};
    lines().push_back(l);
    state.counters["file_bytes"] = double(QFile(path).size());
}

void BM_SaveWithBackups(benchmark::State &state) {
    const int scale = int(state.range(0));
    DataFolder f(scale);
    const QByteArray image = BuildDataImage(*f.g);
    const QByteArray copy = QFile::encodeName(f.dir.filePath(QStringLiteral("kopie.bd")));
    int failed = 0;
    Timed save, write, build;
    for (auto _ : state) {
        for (int r = 0; r < roundsFor(scale); ++r) {
            auto s = [&] { failed += f.c->SaveWithBackups() ? 0 : 1; };
            auto w = [&] { failed += plainWrite(copy, image) ? 0 : 1; };
            if (r % 2) {
                save.run(s);
                write.run(w);
            } else {
                write.run(w);
                save.run(s);
            }
            ::unlink(copy.constData()); // a new file in every round
            build.run([&] { benchmark::DoNotOptimize(BuildDataImage(*f.g).size()); });
        }
    }
    if (failed || f.prompts.count)
        state.SkipWithError("a save failed");
    report(state, "save " + std::to_string(scale) + "x", save, write, 2.5, false);
    // What building the image alone takes of it.
    lines().push_back(
        Line{"  of which the image", build.wall.median(), build.wall.p99(), 0, 0, 0, 0});
}

// The floor of a temporary file: the set's bytes written the safe way
// (new file, fsync, rename, folder fsync) beside it.
struct SafeWriteFloor {
    QByteArray image, other, otherNeu, folder;
    SafeWriteFloor(const TBuchSatz &b, const QString &dir) {
        TDatenStream bytes;
        b.SaveToStream(bytes);
        image = bytes.Data();
        other = QFile::encodeName(QDir(dir).filePath(QStringLiteral("~XX000001.tmp")));
        otherNeu = other + ".neu";
        folder = QFile::encodeName(dir);
    }
    bool write() const {
        return plainWrite(otherNeu, image) &&
               ::rename(otherNeu.constData(), other.constData()) == 0 && syncDir(folder);
    }
};

// One round of a contender and its floor, their order swapped every round.
template <class A, class B> void interleaved(int round, Timed &a, A runA, Timed &b, B runB) {
    if (round % 2) {
        a.run(runA);
        b.run(runB);
    } else {
        b.run(runB);
        a.run(runA);
    }
}

void BM_TempFile(benchmark::State &state) {
    const int scale = int(state.range(0));
    FixedClock clock;
    auto g = school(&clock, scale);
    QTemporaryDir dir;
    g->DatenPfad = TGlobals::AddBackslash(dir.path());
    const TBuchSatz *b = g->Buchliste[g->Buchliste.Count() / 2];
    const SafeWriteFloor safe(*b, dir.path());
    int failed = 0;
    Timed temp, floor;
    for (auto _ : state) {
        for (int r = 0; r < 4 * roundsFor(1); ++r)
            interleaved(
                r, temp, [&] { failed += SaveTemp(*g, *b, DefaultFileOps()) ? 0 : 1; }, floor,
                [&] { failed += safe.write() ? 0 : 1; });
    }
    if (failed)
        state.SkipWithError("a temporary file was not written");
    report(state, "temp file " + std::to_string(scale) + "x", temp, floor, 1.5, false);
    state.counters["file_bytes"] = double(safe.image.size());
}

// The first booking of a set after a save, through the data-file controller
// as the desk makes it: its temporary file is named in the library's marker,
// then written the safe way. Between rounds (not timed) a save takes the
// file in, so that every round writes a new one.
void BM_BookingTempFile(benchmark::State &state) {
    DataFolder f(1);
    f.g->Modified = true;
    if (!f.c->SaveWithBackups()) // takes the library's marker
        state.SkipWithError("the first save failed");
    const TBuchSatz *b = f.g->Buchliste[f.g->Buchliste.Count() / 2];
    const SafeWriteFloor safe(*b, f.dir.path());
    int failed = 0;
    Timed temp, floor;
    for (auto _ : state) {
        for (int r = 0; r < roundsFor(2); ++r) {
            interleaved(
                r, temp,
                [&] {
                    const auto written = f.c->SaveTempFile(*b);
                    failed += written == DataFileController::TempWrite::Written ? 0 : 1;
                },
                floor, [&] { failed += safe.write() ? 0 : 1; });
            f.g->Modified = true;
            failed += f.c->SaveWithBackups() ? 0 : 1;
        }
    }
    if (failed || f.prompts.count)
        state.SkipWithError("a booking's temporary file was not written");
    report(state, "booking temp file 1x", temp, floor, 1.5, false);
    f.c->ReleaseLibrary();
}

// Writes nothing: the booking's own work without its file.
class NoWriter : public FileWriter {
public:
    bool write(const QByteArray &) override { return true; }
    bool flush() override { return true; }
    bool close() override { return true; }
};
class DiscardingFileOps : public QtFileOps {
public:
    std::unique_ptr<FileWriter> create(const QString &) override {
        return std::make_unique<NoWriter>();
    }
    std::unique_ptr<FileWriter> createNew(const QString &) override {
        return std::make_unique<NoWriter>();
    }
    bool replace(const QString &, const QString &) override { return true; }
    bool syncFolder(const QString &) override { return true; }
    void copyIdentity(const QString &, const QString &) override {}
};

// The desk's host, building each temporary file without writing it.
class BuildOnlyHost : public DefaultDeskHost {
public:
    using DefaultDeskHost::DefaultDeskHost;
    void saveTemp(const TBuchSatz &b) override {
        tempWrites.append(b.Signatur);
        SaveTemp(g, b, discard);
    }
    DiscardingFileOps discard;
};

void BM_Booking(benchmark::State &state) {
    const int scale = int(state.range(0));
    FixedClock clock;
    auto g = school(&clock, scale);
    QTemporaryDir dir;
    g->DatenPfad = TGlobals::AddBackslash(dir.path());
    BenchPrompts prompts{MsgButton::No};
    RecordingSound sound;
    BuildOnlyHost lendHost{*g}, returnHost{*g};
    DeskLogic lendDesk{*g, prompts, sound, lendHost};
    DeskLogic returnDesk{*g, prompts, sound, returnHost};
    lendDesk.TabCtrlAuslRueckChange(0);
    returnDesk.TabCtrlAuslRueckChange(1);
    Timed booking;
    int set = 0, person = 1;
    const int people = 2000 * scale;
    for (auto _ : state) {
        for (int r = 0; r < 4 * roundsFor(1); ++r) {
            TBuchSatz *bs = g->Buchliste[set];
            const QString label = QStringLiteral("$") + bs->Signatur + QStringLiteral("0001\r");
            lendHost.selectPerson(person);
            lendDesk.LVSchueSelectItem();
            booking.run([&] { ScanAtDesk(lendDesk, label + u'\r'); });
            booking.run([&] { ScanAtDesk(returnDesk, label); });
            set = (set + 1) % g->Buchliste.Count();
            person = person % people + 1;
        }
    }
    if (prompts.count != 0 || lendHost.tempWrites.size() != returnHost.tempWrites.size() ||
        lendHost.tempWrites.isEmpty())
        state.SkipWithError("a booking did not go through");
    char cpu[32];
    std::snprintf(cpu, sizeof cpu, "%.3f", booking.cpu.p99());
    Line l{"booking " + std::to_string(scale) + "x own work, cpu p99 " + cpu,
           booking.wall.median(),
           booking.wall.p99(),
           0,
           0,
           0,
           0.1};
    state.counters["ms_p50"] = l.p50;
    state.counters["ms_p99"] = l.p99;
    state.counters["cpu_ms_p99"] = booking.cpu.p99();
    lines().push_back(l);
}

BENCHMARK(BM_Load)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithBackups)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TempFile)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookingTempFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Booking)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- peak memory of a load, in a fresh process ---

long statusKb(const char *key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::stol(line.substr(n + 1));
    return 0;
}

double heapMb() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Child mode: loads `file` (twice when `replace`: the second load replaces
// loaded data) and prints peak RSS growth, heap held by the records, RSS growth.
int loadPeakProbe(const char *file, bool replace) {
    FixedClock clock;
    TGlobals g(&clock, QStringLiteral("/tmp"));
    const QString path = QString::fromLocal8Bit(file);
    if (replace)
        LoadDataFile(g, path, DefaultFileOps());
    const double heap0 = replace ? 0 : heapMb();
    const long rss0 = statusKb("VmRSS:");
    { std::ofstream("/proc/self/clear_refs") << "5"; } // peak RSS starts afresh
    LoadDataFile(g, path, DefaultFileOps());
    const long hwm = statusKb("VmHWM:"), rss1 = statusKb("VmRSS:");
    std::printf("%.2f %.2f %.2f\n", double(hwm - rss0) / 1024.0, heapMb() - heap0,
                double(rss1 - rss0) / 1024.0);
    return 0;
}

void loadPeak(bool replace) {
    FixedClock clock;
    auto g = school(&clock, 8);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Biblioth.bd"));
    SaveDataFile(*g, path, DefaultFileOps(), nullptr);
    g.reset();
    char exe[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return;
    const std::string cmd = std::string(exe) +
                            (replace ? " --load-peak-replace " : " --load-peak ") +
                            QFile::encodeName(path).toStdString();
    FILE *p = ::popen(cmd.c_str(), "r");
    double peak = 0, heap = 0, rss = 0;
    if (!p || std::fscanf(p, "%lf %lf %lf", &peak, &heap, &rss) != 3) {
        std::printf("load peak: probe failed\n");
        if (p)
            ::pclose(p);
        return;
    }
    ::pclose(p);
    if (replace)
        std::printf("8x load replacing loaded data: peak RSS growth %.1f MB (records already "
                    "held %.1f MB in the heap)\n",
                    peak, heap);
    else
        std::printf("8x load at start: peak RSS growth %.1f MB, records in the heap %.1f MB, RSS "
                    "growth after %.1f MB, peak / records %.2f (goal <= 1.5)\n",
                    peak, heap, rss, peak / heap);
}

void printTable() {
    std::printf("\n%-36s %9s %9s %9s %9s %8s %8s %8s %6s\n", "contender", "p50", "p99", "floor50",
                "floor99", "r50", "r99", "cpu r50", "goal");
    for (const Line &l : lines()) {
        if (l.floorP50 > 0)
            std::printf("%-36s %9.3f %9.3f %9.3f %9.3f %8.2f %8.2f %8.2f %6.2f\n", l.what.c_str(),
                        l.p50, l.p99, l.floorP50, l.floorP99, l.p50 / l.floorP50,
                        l.p99 / l.floorP99, l.cpuRatio, l.goal);
        else
            std::printf("%-36s %9.4f %9.4f %9s %9s %8s %8s %8s %6.2f\n", l.what.c_str(), l.p50,
                        l.p99, "-", "-", "-", "-", "-", l.goal);
    }
    double load[3] = {};
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(f);
    }
    std::printf("times in ms; ratios on wall time; load average %.2f %.2f %.2f\n", load[0], load[1],
                load[2]);
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0)
        return loadPeakProbe(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--load-peak-replace") == 0)
        return loadPeakProbe(argv[2], true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    loadPeak(false);
    loadPeak(true);
    return 0;
}
