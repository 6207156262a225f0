// The marker beside an open library file, on the real file system: real
// locks, a real second process, real permissions. The cases use fork() and
// POSIX permissions, so they run where those exist.

#include "platform/LibraryMarker.h"
#include "tests/support/TestSupport.h"

#ifndef Q_OS_WIN

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using State = LibraryMarker::State;
using Acquire = LibraryMarker::Acquire;

// Returns the text "<missing>" when the file cannot be opened. A comparison against expected
// contents then fails visibly instead of matching an empty file.
QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// Truncates first, so an existing marker is replaced completely; succeeds only if every byte was
// written.
bool WriteBytes(const QString &path, const QByteArray &data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The marker as this program writes it.
QByteArray MarkerText(const MarkerSelf &s, const char *since) {
    // A fixed first line, then Computer, Benutzer, Seit and Prozess lines, each ending in a single
    // newline. Seit is taken verbatim from the text given. For example, process 4711 makes the
    // last line "Prozess=4711".
    return "LQT: Diese Buchdatei ist in Benutzung.\nComputer=" + s.computer.toUtf8() +
           "\nBenutzer=" + s.user.toUtf8() + "\nSeit=" + since +
           "\nProzess=" + QByteArray::number(s.process) + "\n";
}

// Compares field by field, so a failure names the field that differs.
void ExpectHolder(const MarkerHolder &h, const QString &computer, const QString &user,
                  const QDateTime &since, qint64 process) {
    EXPECT_EQ(h.computer, computer);
    EXPECT_EQ(h.user, user);
    EXPECT_EQ(h.since, since);
    EXPECT_EQ(h.process, process);
}

// A second program holding the marker: a real child process that acquires
// it and waits until it is killed.
struct ChildHolder {
    // Stays -1 if fork failed or after kill(), which makes kill() a no-op.
    pid_t pid = -1;
    // True only when the child reported '1', that is, its acquire returned Ok.
    bool acquired = false;
    ChildHolder(const QString &dataFile, const QDateTime &since) {
        // The pipe makes the parent wait until the child has finished acquiring. The test
        // therefore never probes before the child's marker and lock exist.
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            LibraryMarker m;
            // The child builds its own LibraryMarker in its own process, so the holder is a
            // separate program, not another object in the test process.
            const char ok = m.acquire(dataFile, since) == Acquire::Ok ? '1' : '0';
            // _exit leaves the forked copy without running the test process's copied destructors
            // or exit handlers.
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            // Blocks forever and never releases; only SIGKILL from kill() ends it.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char ok = '0';
        // Stays false if fork failed, if the child wrote '0', or if it died before writing. The
        // parent closed its write end first, so a dead child makes read return 0 instead of
        // blocking.
        acquired = pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    // Ends it as a crash would: no destructor runs.
    void kill() {
        // Repeated calls and a failed fork do nothing.
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // Waiting for the child has already ensured the process is gone, and with it its locks,
        // before the test probes again.
        pid = -1;
    }
    // A failing ASSERT returns early; the destructor still kills and reaps the child.
    ~ChildHolder() { kill(); }
};

// A process number that ran and has ended.
qint64 EndedProcess() {
    // The child exits at once and is reaped, so the returned number belonged to a process that has
    // ended.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

struct LibraryMarkerTest : ::testing::Test {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Biblioth.bd"));
    // The marker sits beside the data file, named with "~$" in front of the data file's name.
    const QString marker = dir.filePath(QStringLiteral("~$Biblioth.bd"));
    // Identity of this process, used to predict what a default-built marker writes.
    const MarkerSelf self = MarkerSelf::current();
    // Fixed start time; tests shift it with addSecs, and the shift shows up in the Seit line.
    const QDateTime since{QDate(2026, 12, 13), QTime(9, 30)};

    // Every test starts with the data file present.
    void SetUp() override { ASSERT_TRUE(WriteBytes(data, "Bibliothek")); }
    // Everything in the folder: no working file may be left behind.
    QStringList Files() const {
        // Hidden and System are included so no leftover file escapes the count.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // Sorted by name, in the same order that Files() returns.
    const QStringList dataAndMarker{QStringLiteral("Biblioth.bd"), QStringLiteral("~$Biblioth.bd")};
};
} // namespace

TEST_F(LibraryMarkerTest, TwoHoldersInOneProcessExcludeEachOther) {
    // An identity unlike this machine's. The marker will name it even though this process holds
    // the lock.
    const MarkerSelf bib1{QStringLiteral("PC-BIB1"), QStringLiteral("mueller"), 4711};
    LibraryMarker first(bib1), second;
    ASSERT_EQ(first.acquire(data, since), Acquire::Ok);
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(first.locked());
    EXPECT_EQ(first.path(), marker);
    const QByteArray text = ReadBytes(marker);
    EXPECT_EQ(text, MarkerText(bib1, "2026-12-13T09:30:00"));
    // A holder probing its own marker sees Free.
    EXPECT_EQ(first.probe(data).state, State::Free) << "its own marker";

    // The lock counts, though the marker names another computer.
    const LibraryMarker::Probe p = second.probe(data);
    EXPECT_EQ(p.state, State::HeldLive);
    ExpectHolder(p.holder, "PC-BIB1", "mueller", since, 4711);
    // The refusal leaves the first holder's text untouched.
    EXPECT_EQ(second.acquire(data, since.addSecs(600)), Acquire::HeldLive);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(ReadBytes(marker), text);

    // Acquiring again while already holding changes nothing: the Seit time stays 09:30:00.
    EXPECT_EQ(first.acquire(data, since.addSecs(3600)), Acquire::Ok) << "held already";
    EXPECT_EQ(ReadBytes(marker), text);

    first.release();
    EXPECT_FALSE(first.held());
    // After release the object names no marker any more.
    EXPECT_TRUE(first.path().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(second.probe(data).state, State::Free);
    EXPECT_EQ(second.acquire(data, since.addSecs(600)), Acquire::Ok);
    // The new holder writes its own identity; since plus 600 seconds reads 09:40:00.
    EXPECT_EQ(ReadBytes(marker), MarkerText(self, "2026-12-13T09:40:00"));
}

TEST_F(LibraryMarkerTest, AcquiringAnotherFileReleasesTheFirstAndTheDestructorReleases) {
    const QString other = dir.filePath(QStringLiteral("Archiv.bd"));
    const QString otherMarker = dir.filePath(QStringLiteral("~$Archiv.bd"));
    {
        LibraryMarker m;
        ASSERT_EQ(m.acquire(data, since), Acquire::Ok);
        // Acquiring a second data file gives up the first marker.
        ASSERT_EQ(m.acquire(other, since), Acquire::Ok);
        EXPECT_FALSE(QFileInfo::exists(marker));
        EXPECT_TRUE(QFileInfo::exists(otherMarker));
        EXPECT_EQ(m.path(), otherMarker);
        // Fresh temporary objects probe here, so neither sees the marker as its own.
        EXPECT_EQ(LibraryMarker().probe(data).state, State::Free);
        EXPECT_EQ(LibraryMarker().probe(other).state, State::HeldLive);
    }
    // Leaving the scope destroyed m, and that removed the marker.
    EXPECT_FALSE(QFileInfo::exists(otherMarker));
}

TEST_F(LibraryMarkerTest, AHolderThatEndedWithoutReleasingIsStaleAndTakenOver) {
    // Covers two ways of ending without release: a killed child process, and abandon() in this
    // process.
    for (const bool child : {true, false}) {
        SCOPED_TRACE(child ? "killed child process" : "abandon()");
        LibraryMarker mine;
        qint64 holderPid = 0;
        if (child) {
            ChildHolder holder(data, since);
            ASSERT_TRUE(holder.acquired);
            const LibraryMarker::Probe live = mine.probe(data);
            EXPECT_EQ(live.state, State::HeldLive);
            // The child records the same computer and user, but its own process number.
            ExpectHolder(live.holder, self.computer, self.user, since, holder.pid);
            EXPECT_EQ(mine.acquire(data, since.addSecs(60)), Acquire::HeldLive);
            holderPid = holder.pid;
            // Killed while the marker file is still there; only the lock disappears.
            holder.kill();
        } else {
            LibraryMarker crashed;
            ASSERT_EQ(crashed.acquire(data, since), Acquire::Ok);
            // Gives up the hold without removing the file, which is what a crash leaves behind.
            crashed.abandon();
            EXPECT_FALSE(crashed.held());
            holderPid = ::getpid(); // a live process: only the lock may count
        }
        ASSERT_TRUE(QFileInfo::exists(marker));
        const LibraryMarker::Probe stale = mine.probe(data);
        // With no lock on it, the marker is Stale in both passes, even when the recorded process
        // is this running one.
        EXPECT_EQ(stale.state, State::Stale);
        ExpectHolder(stale.holder, self.computer, self.user, since, holderPid);

        ASSERT_EQ(mine.acquire(data, since.addSecs(60)), Acquire::Ok);
        // Taken over with this program's identity; since plus 60 seconds reads 09:31:00.
        EXPECT_EQ(ReadBytes(marker), MarkerText(self, "2026-12-13T09:31:00"));
        EXPECT_EQ(LibraryMarker().probe(data).state, State::HeldLive);
        mine.release();
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

// Programs on one computer starting and ending at the same instants: never
// two of them hold the marker at once, a holder's marker is the one under the
// name, and none is refused for another reason.
TEST_F(LibraryMarkerTest, ProgramsStartingAndEndingAtOnceNeverHoldItTogether) {
    // O_EXCL creation fails while the file exists. This file therefore shows whether a second
    // program got inside at the same time.
    const QByteArray inside = QFile::encodeName(dir.filePath(QStringLiteral("drin")));
    constexpr int kPrograms = 4;
    // Computed before fork, so all children share one 600 ms deadline.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    // Exit codes the children report back to the parent.
    enum : int { Held = 0, NeverHeld = 1, Together = 2, Refused = 3 };
    std::vector<pid_t> programs;
    for (int i = 0; i < kPrograms; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            bool held = false;
            const QByteArray mine = "\nProzess=" + QByteArray::number(qint64(::getpid())) + "\n";
            while (std::chrono::steady_clock::now() < until) {
                LibraryMarker m;
                const Acquire a = m.acquire(data, since);
                // NotPossible ends the child at once; in this test, any refusal other than a live
                // holder counts as a failure.
                if (a == Acquire::NotPossible)
                    ::_exit(Refused);
                // HeldLive is the expected answer while another program holds it, so the child
                // simply tries again.
                if (a != Acquire::Ok)
                    continue;
                held = true;
                // Alone inside, and the marker under the name is this one.
                const int fd = ::open(inside.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
                // Fails if another program is inside, or if the marker under the name carries
                // another process number.
                if (fd < 0 || !ReadBytes(marker).endsWith(mine))
                    ::_exit(Together);
                ::close(fd);
                ::sched_yield();
                ::unlink(inside.constData());
                // The inside file is removed before release, so the next holder can create it.
                m.release();
            }
            ::_exit(held ? Held : NeverHeld);
        }
        ASSERT_GT(pid, 0);
        programs.push_back(pid);
    }
    int holders = 0;
    for (const pid_t pid : programs) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that was killed or crashed fails here, not just one with a bad exit code.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), Together)
            << "held together with another, or its marker was not under the name";
        EXPECT_NE(WEXITSTATUS(status), Refused) << "NotPossible while others came and went";
        // NeverHeld alone is no failure; it only means this child never won the race.
        holders += WEXITSTATUS(status) == Held;
    }
    // At least one program must have got in.
    EXPECT_GT(holders, 0);
    // Every holder released, so nothing is left under the name.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// A program that looks at the marker locks it for an instant; acquiring at
// that instant waits for it instead of taking it for a holder.
TEST_F(LibraryMarkerTest, AcquireIsNotRefusedForAnotherProgramLookingAtTheMarker) {
    LibraryMarker crashed;
    ASSERT_EQ(crashed.acquire(data, since), Acquire::Ok);
    // Leaves a marker with no holder, which a later acquire may take over.
    crashed.abandon();
    std::promise<bool> looking;
    // Plays a program that only looks: it takes a shared, non-blocking lock on the marker for 20
    // ms.
    std::thread looker([&] {
        const int fd = ::open(QFile::encodeName(marker).constData(), O_RDONLY);
        // Reports whether the shared lock was actually obtained, so the test knows the marker was
        // locked.
        looking.set_value(fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::close(fd);
    });
    // get() returns only after the flock, so the acquire below starts within the 20 ms the shared
    // lock is held.
    EXPECT_TRUE(looking.get_future().get());
    LibraryMarker mine;
    EXPECT_EQ(mine.acquire(data, since), Acquire::Ok);
    looker.join();
    // The abandoned marker now carries this program's text.
    EXPECT_EQ(ReadBytes(marker), MarkerText(self, "2026-12-13T09:30:00"));
}

TEST_F(LibraryMarkerTest, AnUnlockedMarkerIsJudgedByItsComputerAndTakenOver) {
    const QString host = self.computer;
    // Flips the letter case of this host name, for example "host1" to "HOST1". An all-upper name
    // is lowered instead, so the result differs from the original.
    const QString hostOtherCase = host.toUpper() == host ? host.toLower() : host.toUpper();
    const QDateTime eight(QDate(2026, 12, 13), QTime(8, 0));
    // Written as a char array so its bytes keep their values; see the explicit length below.
    static const char kGarbage[] = "\x00\xff\xfe\x01 ===\n=x\nSeit=gestern\n";
    // Each case gives the text written to the marker with no lock held, the state a probe should
    // report, and the holder fields it should read.
    const struct {
        const char *name;
        QByteArray text;
        State state;
        QString computer, user;
        QDateTime since;
        qint64 process;
    } cases[] = {
        {"another computer",
         "LQT: Diese Buchdatei ist in Benutzung.\nComputer=PC-BIB2\nBenutzer=schmidt\n"
         "Seit=2026-12-13T08:00:00\nProzess=99\n",
         State::HeldUnverifiable, "PC-BIB2", "schmidt", eight, 99},
        {"Windows line ends and unknown lines",
         "LQT: Diese Buchdatei ist in Benutzung.\r\nVersion=2\r\nComputer=PC-BIB2\r\n"
         "Benutzer=schmidt\r\nSeit=2026-12-13T08:00:00\r\nProzess=99\r\n",
         State::HeldUnverifiable, "PC-BIB2", "schmidt", eight, 99},
        {"cut off", "LQT: Diese Buchdatei ist in Benutzung.\nComputer=PC-BIB2\nBenu",
         State::HeldUnverifiable, "PC-BIB2", "", QDateTime(), 0},
        // A process of that number runs (this one), but nobody holds the lock.
        {"this computer in other case, a running process",
         "LQT: Diese Buchdatei ist in Benutzung.\nComputer=" + hostOtherCase.toUtf8() +
             "\nBenutzer=mueller\nSeit=2026-12-13T08:00:00\nProzess=" +
             QByteArray::number(qint64(::getpid())) + "\n",
         State::Stale, hostOtherCase, "mueller", eight, qint64(::getpid())},
        {"empty", "", State::Stale, "", "", QDateTime(), 0},
        {"garbage", QByteArray(kGarbage, sizeof kGarbage - 1), State::Stale, "", "", QDateTime(),
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(marker, c.text));
        LibraryMarker mine;
        const LibraryMarker::Probe p = mine.probe(data);
        // A marker naming another computer cannot be checked, so it is HeldUnverifiable even when
        // cut off. One naming this computer in any letter case, or naming nothing, is Stale.
        EXPECT_EQ(p.state, c.state);
        // Unknown lines and \r\n endings are tolerated. Fields the cut-off text never reaches stay
        // empty, zero or invalid, and the garbage array is built with an explicit length so no
        // byte is lost.
        ExpectHolder(p.holder, c.computer, c.user, c.since, c.process);
        // holder.isEmpty() must be true exactly when neither a computer nor a user was read.
        EXPECT_EQ(p.holder.isEmpty(), c.computer.isEmpty() && c.user.isEmpty());

        // Every one of these unlocked markers, HeldUnverifiable ones included, is taken over by an
        // acquire given no probe.
        ASSERT_EQ(mine.acquire(data, since), Acquire::Ok);
        EXPECT_EQ(ReadBytes(marker), MarkerText(self, "2026-12-13T09:30:00"));
        mine.release();
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

TEST_F(LibraryMarkerTest, MarkerPathFollowsLinksOfTheDataFile) {
    QDir d(dir.path());
    ASSERT_TRUE(d.mkpath("Schule") && d.mkpath("Netz"));
    ASSERT_TRUE(WriteBytes(d.filePath("Schule/Biblioth.bd"), "x"));
    ASSERT_TRUE(WriteBytes(d.filePath("Netz/Echt.bd"), "x"));
    // A relative link, resolved from its own folder Schule, so "../Netz" leads to the sibling
    // folder.
    ASSERT_EQ(::symlink("../Netz/Echt.bd", QFile::encodeName(d.filePath("Schule/Link.bd"))), 0);
    // A second link pointing at the first; the marker path must follow the whole chain.
    ASSERT_TRUE(QFile::link(d.filePath("Schule/Link.bd"), d.filePath("Schule/Kette.bd")));
    // Points into a folder that does not exist; the marker path still follows the link's target.
    ASSERT_TRUE(QFile::link(d.filePath("Fehlt/Weg.bd"), d.filePath("Schule/Weg.bd")));
    const struct {
        const char *dataFile, *marker;
    } cases[] = {
        {"Schule/Biblioth.bd", "Schule/~$Biblioth.bd"},
        {"Schule/Link.bd", "Netz/~$Echt.bd"},  // relative link into another folder
        {"Schule/Kette.bd", "Netz/~$Echt.bd"}, // a link to a link
        {"Schule/Neu.bd", "Schule/~$Neu.bd"},  // not there yet
        {"Schule/Weg.bd", "Fehlt/~$Weg.bd"},   // a link to a file not there (yet)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dataFile);
        // cleanPath on both sides, so ".." steps or doubled separators do not affect the
        // comparison.
        EXPECT_EQ(QDir::cleanPath(LibraryMarker::markerPath(d.filePath(c.dataFile))),
                  QDir::cleanPath(d.filePath(c.marker)));
    }
    // Through the link and by its own name, the file has one marker.
    LibraryMarker viaLink;
    // Acquiring through the link places the marker beside the real file, so both names share one
    // marker.
    ASSERT_EQ(viaLink.acquire(d.filePath("Schule/Link.bd"), since), Acquire::Ok);
    EXPECT_TRUE(QFileInfo::exists(d.filePath("Netz/~$Echt.bd")));
    EXPECT_FALSE(QFileInfo::exists(d.filePath("Schule/~$Link.bd")));
    EXPECT_EQ(LibraryMarker().probe(d.filePath("Netz/Echt.bd")).state, State::HeldLive);
}

TEST_F(LibraryMarkerTest, ReleaseLeavesAMarkerAloneThatIsNoLongerItsOwn) {
    for (const bool anotherHolder : {false, true}) {
        SCOPED_TRACE(anotherHolder ? "removed, then taken by another program"
                                   : "replaced by another file");
        LibraryMarker first;
        ASSERT_EQ(first.acquire(data, since), Acquire::Ok);
        // Another identity but this process number; it is used only in the second pass.
        LibraryMarker second(
            {QStringLiteral("PC-BIB2"), QStringLiteral("schmidt"), qint64(::getpid())});
        QByteArray expected = "fremd";
        if (anotherHolder) {
            // The file is removed behind the first holder's back while the first still counts
            // itself the holder.
            ASSERT_TRUE(QFile::remove(marker));
            ASSERT_EQ(second.acquire(data, since.addSecs(60)), Acquire::Ok);
            expected = ReadBytes(marker);
        } else {
            const QString neu = dir.filePath(QStringLiteral("fremd.neu"));
            ASSERT_TRUE(WriteBytes(neu, expected));
            // rename swaps in a different file under the marker's name in one step.
            ASSERT_EQ(::rename(QFile::encodeName(neu), QFile::encodeName(marker)), 0);
        }
        // The first holder must see that the file under the name is no longer the one it wrote,
        // and leave it in place.
        first.release();
        EXPECT_FALSE(first.held());
        EXPECT_EQ(ReadBytes(marker), expected);
        if (anotherHolder) {
            EXPECT_EQ(LibraryMarker().probe(data).state, State::HeldLive);
        }
        // Cleanup for both passes: in the first, second never acquired, and the foreign file is
        // removed by hand.
        second.release();
        QFile::remove(marker);
    }
}

TEST_F(LibraryMarkerTest, AMarkerThatCannotBeMadeIsNotPossibleWithTheReason) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("Nur lesen"));
    // 0755 lets the other user enter the temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()), 0755), 0); // reachable for the other user
    const struct {
        const char *name, *folder, *words;
    } cases[] = {
        {"missing folder", "Fehlt", "nicht vorhanden"},
        {"folder without write rights", "Nur lesen", "Schreibrechte"},
    };
    const QString readOnly = dir.filePath("Nur lesen");
    // 0555: readable and enterable, but no files may be created in it.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly), 0555), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(c.folder);
        LibraryMarker m;
        QString error;
        {
            // Only the acquire runs under AsOtherUser; the checks after it run as the test's own
            // user.
            AsOtherUser other;
            EXPECT_EQ(m.acquire(folder + "/Biblioth.bd", since, &error), Acquire::NotPossible);
        }
        // The message must name the folder, written with native separators.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(folder))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.words))) << error.toStdString();
        EXPECT_FALSE(m.held());
        // A failed acquire creates no marker.
        EXPECT_FALSE(QFileInfo::exists(folder + "/~$Biblioth.bd"));
    }
    ::chmod(QFile::encodeName(readOnly), 0755);
}

// A marker this user may not write (left by another user) is replaced only
// when nobody holds it.
TEST_F(LibraryMarkerTest, AMarkerOfAnotherUserIsReplacedOnlyWhenNotHeld) {
    // A shared folder: every user may create and remove files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()), 0777), 0);
    // 0444 leaves the marker readable but not writable, while 0000 also hides its text. Either way
    // the folder (0777) still lets it be removed and replaced.
    const struct {
        const char *name;
        bool holderRuns;
        mode_t mode;
        State state;
        Acquire result;
    } cases[] = {
        {"running holder", true, 0444, State::HeldLive, Acquire::HeldLive},
        {"ended holder", false, 0444, State::Stale, Acquire::Ok},
        {"ended holder, marker unreadable", false, 0000, State::HeldUnverifiable, Acquire::Ok},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LibraryMarker theirs;
        ASSERT_EQ(theirs.acquire(data, since), Acquire::Ok);
        if (!c.holderRuns)
            theirs.abandon();
        const QByteArray text = ReadBytes(marker);
        // Changes only the marker's permission bits; its content stays as the holder wrote it.
        ASSERT_EQ(::chmod(QFile::encodeName(marker), c.mode), 0);
        {
            AsOtherUser other;
            LibraryMarker mine;
            // With the marker unreadable there is no holder to judge, so the expected state is
            // HeldUnverifiable. The missing lock still lets acquire succeed.
            EXPECT_EQ(mine.probe(data).state, c.state);
            EXPECT_EQ(mine.acquire(data, since.addSecs(60)), c.result);
            if (c.result == Acquire::Ok) {
                // Replaced by this program's marker; since plus 60 seconds reads 09:31:00.
                EXPECT_EQ(ReadBytes(marker), MarkerText(self, "2026-12-13T09:31:00"));
                mine.release();
                EXPECT_FALSE(QFileInfo::exists(marker));
            } else {
                EXPECT_FALSE(mine.held());
            }
        }
        if (c.holderRuns) {
            // A live holder's marker is left exactly as it was.
            EXPECT_EQ(ReadBytes(marker), text);
            // Only the real holder removes it here.
            theirs.release();
        }
        // Each case ends with no marker, whoever removed it.
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

// On a share without locks a holder cannot be checked, and the user had its
// marker taken over. The former holder's release must not remove the marker
// the new one holds now (else a third start would open the library without a
// word).
TEST_F(LibraryMarkerTest, ATakenOverMarkerOutlivesTheReleaseOfItsFormerHolder) {
    // Stays in scope for the whole test; the expectations below require that acquire holds no
    // lock.
    const NoFileLocks noLocks;
    const struct {
        const char *name;
        MarkerSelf first;
        State seen;
    } cases[] = {
        {"another computer",
         {QStringLiteral("PC-BIB1"), QStringLiteral("mueller"), 4711},
         State::HeldUnverifiable},
        {"this computer, its process ended",
         {self.computer, self.user, EndedProcess()},
         State::Stale},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LibraryMarker first(c.first);
        ASSERT_EQ(first.acquire(data, since), Acquire::Ok);
        // Ok without a lock; only the marker's text stands for the hold.
        EXPECT_FALSE(first.locked());
        const QByteArray firstText = ReadBytes(marker);

        LibraryMarker second;
        const LibraryMarker::Probe seen = second.probe(data);
        ASSERT_EQ(seen.state, c.seen);
        // The probe returns the raw text it read, for a later take-over to compare against.
        EXPECT_EQ(seen.content, firstText);
        // Passing the probe as seen lets acquire replace the marker, because its text still
        // matches what was seen.
        ASSERT_EQ(second.acquire(data, since.addSecs(60), seen), Acquire::Ok);
        const QByteArray secondText = MarkerText(self, "2026-12-13T09:31:00");
        EXPECT_EQ(ReadBytes(marker), secondText);
        // The text under the name is now the second holder's, so the first may no longer call it
        // Free.
        EXPECT_NE(first.probe(data).state, State::Free) << "no longer the first one's";

        first.release();
        EXPECT_EQ(ReadBytes(marker), secondText);
        // It names this computer and a running process, but with no lock to check, a third program
        // must treat it as HeldUnverifiable.
        EXPECT_EQ(LibraryMarker().probe(data).state, State::HeldUnverifiable) << "a third start";
        EXPECT_EQ(second.probe(data).state, State::Free);
        second.release();
        // No working file may remain after the takeover and both releases.
        EXPECT_EQ(Files(), QStringList{"Biblioth.bd"});
    }
}

// Two programs that both found no marker acquire it at the same instant:
// exactly one gets it, also where the file system passes no locks on and the
// marker is all there is.
TEST_F(LibraryMarkerTest, OfTwoProgramsCreatingTheMarkerAtOnceExactlyOneGetsIt) {
    struct Report {
        pid_t pid;
        char result; // 'O'k, 'H'eldLive, 'N'otPossible; 'F' before: did not find it free
    };
    for (const bool locks : {true, false}) {
        SCOPED_TRACE(locks ? "with locks" : "on a share without locks");
        // The first pass runs with locks and the second without.
        const NoFileLocks noLocks(!locks);
        // looked carries Reports from the children to the parent; go carries the start signal the
        // other way.
        int looked[2], go[2];
        ASSERT_EQ(::pipe(looked), 0);
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> programs;
        for (int i = 0; i < 2; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                LibraryMarker m;
                const LibraryMarker::Probe seen = m.probe(data);
                // 'r' means the child found the marker Free, 'F' that it did not; result is
                // overwritten after the acquire.
                Report r{::getpid(), seen.state == State::Free ? 'r' : 'F'};
                char start = 0;
                // Blocks on go until the parent has heard from both children.
                if (::write(looked[1], &r, sizeof r) != sizeof r || ::read(go[0], &start, 1) != 1)
                    ::_exit(1);
                // Each child passes the Free probe it saw, so neither can take the other's fresh
                // marker for a stale one.
                const Acquire a = m.acquire(data, since, seen);
                r.result = a == Acquire::Ok ? 'O' : a == Acquire::HeldLive ? 'H' : 'N';
                if (::write(looked[1], &r, sizeof r) != sizeof r)
                    ::_exit(1);
                for (;;) // holds it until killed
                    ::pause();
            }
            ASSERT_GT(pid, 0);
            programs.push_back(pid);
        }
        ::close(looked[1]);
        ::close(go[0]);
        // Yields a Report of -1 and '?' on a short read or a closed pipe, which fails the checks
        // that follow.
        const auto next = [&] {
            Report r{-1, '?'};
            return ::read(looked[0], &r, sizeof r) == sizeof r ? r : Report{-1, '?'};
        };
        // Both have found it free before either acquires.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(next().result, 'r');
        // One byte per child, so both are released to acquire at the same moment.
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        QList<char> results;
        pid_t winner = -1;
        for (int i = 0; i < 2; ++i) {
            const Report r = next();
            results.append(r.result);
            if (r.result == 'O')
                winner = r.pid;
        }
        std::sort(results.begin(), results.end());
        // After sorting: exactly one Ok and one HeldLive, never two Oks and never NotPossible.
        EXPECT_EQ(results, (QList<char>{'H', 'O'}));
        EXPECT_EQ(ReadBytes(marker),
                  MarkerText({self.computer, self.user, winner}, "2026-12-13T09:30:00"));
        // The race leaves no working file beside the marker.
        EXPECT_EQ(Files(), dataAndMarker);
        // The winner still holds; SIGKILL ends both children, and waiting on them reaps them.
        for (const pid_t pid : programs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(looked[0]);
        ::close(go[1]);
        // Removes the winner's marker before the next pass.
        QFile::remove(marker);
    }
}

// A crash marker is seen; before it is taken over, it changes. Only a marker
// that still holds what was seen is replaced; one that is gone is made anew.
TEST_F(LibraryMarkerTest, ATakeOverGoesByTheMarkerAsItWasSeen) {
    // A marker written by another computer, to swap in after the probe.
    const QByteArray foreign = "LQT: Diese Buchdatei ist in Benutzung.\nComputer=PC-BIB2\n"
                               "Benutzer=schmidt\nSeit=2026-12-13T09:00:00\nProzess=99\n";
    enum class Change { TakenByAnotherProgram, ReplacedByAnotherComputer, Removed };
    const struct {
        const char *name;
        Change change;
        bool locks;
        Acquire result;
    } cases[] = {
        {"taken over by another program, no locks", Change::TakenByAnotherProgram, false,
         Acquire::HeldLive},
        {"replaced by another computer's", Change::ReplacedByAnotherComputer, true,
         Acquire::HeldLive},
        {"removed", Change::Removed, true, Acquire::Ok},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const NoFileLocks noLocks(!c.locks);
        // Leaves a marker that names this computer and a process that has ended.
        LibraryMarker crashed({self.computer, self.user, EndedProcess()});
        ASSERT_EQ(crashed.acquire(data, since), Acquire::Ok);
        crashed.abandon();
        LibraryMarker mine, other({QStringLiteral("PC-BIB3"), QStringLiteral("weber"), 7});
        const LibraryMarker::Probe seen = mine.probe(data);
        // seen records this stale text.
        ASSERT_EQ(seen.state, State::Stale);

        QByteArray expected;
        switch (c.change) {
        case Change::TakenByAnotherProgram:
            // The other program gets there first and takes the stale marker over itself.
            ASSERT_EQ(other.acquire(data, since.addSecs(30)), Acquire::Ok);
            expected = ReadBytes(marker);
            break;
        case Change::ReplacedByAnotherComputer: {
            const QString neu = dir.filePath(QStringLiteral("fremd.neu"));
            ASSERT_TRUE(WriteBytes(neu, foreign));
            // rename replaces the stale marker in one step.
            ASSERT_EQ(::rename(QFile::encodeName(neu), QFile::encodeName(marker)), 0);
            expected = foreign;
            break;
        }
        case Change::Removed:
            // Nothing remains, so acquire should create a fresh marker.
            ASSERT_TRUE(QFile::remove(marker));
            expected = MarkerText(self, "2026-12-13T09:31:00");
            break;
        }
        // With seen, acquire replaces the file only if it still holds the seen text. Another
        // holder's text gives HeldLive, and a missing file is made anew.
        EXPECT_EQ(mine.acquire(data, since.addSecs(60), seen), c.result);
        EXPECT_EQ(mine.held(), c.result == Acquire::Ok);
        EXPECT_EQ(ReadBytes(marker), expected);
        // Whatever the outcome, no working file is left beside the marker.
        EXPECT_EQ(Files(), dataAndMarker);
        other.release();
        mine.release();
        QFile::remove(marker);
    }
}

// File numbers change on some file systems and across a remount: a marker
// that holds what this object wrote is its own, whatever the file.
TEST_F(LibraryMarkerTest, AMarkerIsItsHoldersOwnByWhatItHolds) {
    LibraryMarker m;
    ASSERT_EQ(m.acquire(data, since), Acquire::Ok);
    const QByteArray text = ReadBytes(marker);
    const QString copy = dir.filePath(QStringLiteral("kopie"));
    ASSERT_TRUE(WriteBytes(copy, text));
    // A new file with the same bytes takes the marker's place under its name.
    ASSERT_EQ(::rename(QFile::encodeName(copy), QFile::encodeName(marker)), 0);
    // Still Free to its holder, because the text matches what it wrote.
    EXPECT_EQ(m.probe(data).state, State::Free);
    m.release();
    // Release removes the replacement copy as well.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

#endif // Q_OS_WIN

// The temporary files a holder names: seen by others (also while it holds
// the lock), kept in a marker nobody holds when the holder ends while they
// are still there, taken over with the marker, and dropped once they are
// gone. The marker stays locked throughout.
TEST_F(LibraryMarkerTest, ItNamesTheTemporaryFilesOfItsLibraryUntilTheyAreGone) {
    const QString temp = dir.filePath(QStringLiteral("~MA000001.tmp"));
    ASSERT_TRUE(WriteBytes(temp, "Buchung"));
    {
        LibraryMarker first;
        ASSERT_EQ(first.acquire(data, since), Acquire::Ok);
        // A name whose file exists; another, not yet written, is accepted too.
        ASSERT_TRUE(first.recordTemp(QStringLiteral("~MA000001.tmp")));
        ASSERT_TRUE(first.recordTemp(QStringLiteral("~Sondr.tmp"))); // not written (yet)
        // Recording a name a second time adds no entry.
        ASSERT_TRUE(first.recordTemp(QStringLiteral("~MA000001.tmp")));
        const LibraryMarker::Probe seen = LibraryMarker().probe(data);
        EXPECT_EQ(seen.state, State::HeldLive);
        // Names appear in the order first recorded, each once.
        EXPECT_EQ(seen.tempFiles, (QStringList{"~MA000001.tmp", "~Sondr.tmp"}));
        ExpectHolder(seen.holder, self.computer, self.user, since, self.process);
        // Releasing while a recorded temporary file still exists leaves the marker in place.
        first.release();
    }
    // The marker stays because its temporary file still exists; the name never written is no
    // longer listed.
    EXPECT_EQ(Files(), (QStringList{"Biblioth.bd", "~$Biblioth.bd", "~MA000001.tmp"}));
    const LibraryMarker::Probe left = LibraryMarker().probe(data);
    EXPECT_EQ(left.state, State::Stale);
    // The remaining marker names only temporary files, no holder.
    EXPECT_TRUE(left.holder.isEmpty());
    // Only the name whose file exists is kept.
    EXPECT_EQ(left.tempFiles, QStringList{"~MA000001.tmp"});

    LibraryMarker next;
    ASSERT_EQ(next.acquire(data, since.addSecs(60)), Acquire::Ok);
    // The new holder takes over the recorded names from the marker it replaced.
    EXPECT_EQ(next.tempFiles(), QStringList{"~MA000001.tmp"});
    EXPECT_EQ(LibraryMarker().probe(data).state, State::HeldLive);
    ASSERT_TRUE(QFile::remove(temp));
    // Drops every name whose file is gone.
    ASSERT_TRUE(next.pruneTempFiles());
    EXPECT_TRUE(next.tempFiles().isEmpty());
    // With no names left, the marker is back to plain holder text.
    EXPECT_EQ(ReadBytes(marker), MarkerText(self, "2026-12-13T09:31:00"));
    EXPECT_EQ(LibraryMarker().probe(data).state, State::HeldLive);
    next.release();
    // Release now removes the marker.
    EXPECT_EQ(Files(), QStringList{"Biblioth.bd"});
}
