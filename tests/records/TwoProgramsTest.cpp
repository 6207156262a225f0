// Two programs on one shared data folder: two computers (each with its own
// settings and program folder) or two users of one computer. Followed over
// whole sequences of starts, bookings and closes, since a loss shows only
// later.

#include "TwoProgramsSupport.h"

#include "platform/LibraryMarker.h"
#include "records/DataFileCandidates.h"
#include "records/LibraryInUse.h"
#include "records/TempFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {
// Both computers have the library open for writing: the first one's marker
// was deleted (by hand, by a clean-up program), so the second was not told.
void OpenOnBoth(Computer &a, Computer &b) {
    a.start();
    ASSERT_TRUE(QFile::remove(LibraryMarker::markerPath(a.g.StandardFilePath())));
    b.start();
    ASSERT_TRUE(b.opened);
    ASSERT_TRUE(b.prompts.shown.empty());
}

// The school's library in a folder of its own, opened by one program on the
// file system `ops`.
struct OneProgram : SchoolFolder {
    Computer b;
    explicit OneProgram(FaultyFileOps &ops) : b(shared.path(), "PC-BUECHEREI", "lehrer", &ops) {
        b.start();
    }
};

QString MarkerFile(const QString &shared) {
    return QDir(shared).filePath("~$Biblioth.bd");
}

// A marker as another computer's program leaves it where the network passes
// no locks on.
void WriteForeignMarker(const QString &shared, const QString &computer) {
    QFile f(MarkerFile(shared));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("LQT: Diese Buchdatei ist in Benutzung.\nComputer=" + computer.toUtf8() +
            "\nBenutzer=sekretariat\nSeit=2026-12-14T07:30:00\nProzess=77\n");
}
} // namespace

// Both computers open the library read and write (a marker that was
// deleted, or one the network does not lock across computers and that the
// second computer opened anyway). The first lends two copies and closes, the
// second lends two others and closes: nothing is lost, and the second
// program keeps its data in a file of its own and says where.
TEST(TwoPrograms, TheSecondSaveNeverWritesOverTheFirst) {
    for (const bool anyway : {false, true}) {
        SCOPED_TRACE(anyway ? "other computer's marker opened anyway" : "marker deleted");
        const NoFileLocks noLocks(anyway);
        QTemporaryDir shared;
        WriteSchoolLibrary(shared.filePath("Biblioth.bd"));
        Computer a(shared.path(), "PC-AUSGABE");
        a.start();
        ASSERT_TRUE(a.opened);
        ASSERT_TRUE(QFile::exists(MarkerFile(shared.path())));
        Computer b(shared.path(), "PC-BUECHEREI");
        if (anyway) { // the network passes no locks on: B cannot tell a live A
            b.start({MsgButton::No});
            ASSERT_EQ(b.prompts.count(InUseCaption()), 1);
        } else {
            ASSERT_TRUE(QFile::remove(MarkerFile(shared.path())));
            b.start();
            EXPECT_TRUE(b.prompts.shown.empty());
        }
        ASSERT_TRUE(b.opened);
        ASSERT_FALSE(b.c.InUseElsewhere());

        a.lend(1);
        a.lend(2);
        EXPECT_TRUE(a.close());
        EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), (QList<int>{1, 2}));

        b.w.clock.set(kMorning.addSecs(1800));
        b.lend(3);
        b.lend(4);
        EXPECT_TRUE(b.close());
        const QString own = shared.filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-32-00.bd");
        EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), (QList<int>{1, 2}));
        EXPECT_EQ(LentIn(own), (QList<int>{3, 4}));
        ASSERT_FALSE(b.prompts.shown.empty());
        EXPECT_EQ(b.prompts.shown.back().text, SavedAsideText(shared.filePath("Biblioth.bd"), own));
        EXPECT_FALSE(b.prompts.shown.back().text.contains("als Standard-Buchdatei ein"));
        EXPECT_FALSE(b.g.Modified);
        EXPECT_TRUE(b.g.ReadOnlyFile); // it views its own file now
        EXPECT_EQ(b.g.DataFilePath, own);
        // Its bookings are in its own file: none is left to be offered to
        // the first computer's library, whose sets it would replace.
        EXPECT_FALSE(QFile::exists(TempFileName(b.g, "MA000001")));

        // The next start, answered as it comes, opens the first computer's
        // library without a word and offers nothing of B's; B's file is a
        // found file.
        Computer next(shared.path(), "PC-AUSGABE");
        next.w.clock.set(kMorning.addSecs(3600));
        next.startQuietlyAndLend(5);
        EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), (QList<int>{1, 2, 5}));
        EXPECT_EQ(LentIn(own), (QList<int>{3, 4}));
        QStringList found;
        for (const DataFileCandidate &f : FindDataFileCandidates(next.g, next.ops).complete)
            found << f.path;
        EXPECT_TRUE(found.contains(own));
    }
}

// After a conflict, the file of its own is made the standard file, by the
// program that wrote it or by a later one: the other program's library is
// kept under a name a person can tell, never rotated away as a backup.
TEST(TwoPrograms, AConflictCopyMadeStandardKeepsTheOtherLibrary) {
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "by a later start" : "by the program that wrote it");
        const SchoolFolder school;
        const QTemporaryDir &shared = school.shared;
        const QString &standard = school.standard;
        Computer a(shared.path(), "PC-AUSGABE"), b(shared.path(), "PC-BUECHEREI");
        OpenOnBoth(a, b);
        a.lend(1);
        a.lend(2);
        ASSERT_TRUE(a.close());
        b.lend(3);
        ASSERT_TRUE(b.close());
        const QString own = shared.filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-01-00.bd");
        ASSERT_EQ(LentIn(own), QList<int>{3});

        Computer later_(shared.path(), "PC-BUECHEREI");
        Computer &who = later ? later_ : b;
        if (later) {
            later_.w.clock.set(kMorning.addSecs(600));
            later_.start();
            later_.prompts.fileAnswers.push_back(own);
            ASSERT_TRUE(later_.c.MIOpenClick(OpenSender::MIOpen));
        }
        ASSERT_EQ(who.g.DataFilePath, own);
        who.host.frage1Answer = Frage1Result::Ok;
        ASSERT_TRUE(who.c.EnsureStandardFile());
        EXPECT_TRUE(who.host.frage1.Label1.endsWith(
            "(Die bisherige Datei Biblioth.bd enthält Daten eines anderen Programms und wird "
            "unter einem eigenen Namen aufbewahrt.)"));
        const QString kept = shared.filePath("Biblioth_ersetzt.bd");
        EXPECT_EQ(who.prompts.shown.back().text,
                  "Die aktuelle Datei ist jetzt Ihre neue Standard-Buchdatei.\r\rDie bisherige "
                  "Standard-Buchdatei wurde unter dem Namen\r" +
                      kept + "\raufbewahrt.");
        // Saves of this day and the next rotate both chains: the kept
        // library stays where it is.
        for (int day = 0; day < 3; ++day) {
            who.w.clock.set(kMorning.addDays(day + 1));
            who.lend(4 + day);
            ASSERT_TRUE(who.c.SaveWithBackups());
        }
        EXPECT_EQ(LentIn(standard), (QList<int>{3, 4, 5, 6}));
        EXPECT_EQ(LentIn(kept), (QList<int>{1, 2}));
        who.close();
    }
}

// A program that only read the library while another had it open takes it
// once that one has ended without saving (a crash): what the other left in
// temporary files is offered before this program writes anything, and both
// programs' loans reach the library. The same for a program that started
// without data (the library could not be read then) and opens it later.
TEST(TwoPrograms, TakingTheLibraryOffersWhatACrashedProgramLeft) {
    for (const bool fromOpen : {false, true}) {
        SCOPED_TRACE(fromOpen ? "Öffnen after an unreadable start" : "Standard-Buchdatei öffnen");
        const SchoolFolder school;
        const QTemporaryDir &shared = school.shared;
        const QString &standard = school.standard;
        const QByteArray good = ReadBytes(standard);
        Computer a(shared.path(), "PC-AUSGABE", "mueller");
        a.start();
        Computer b(shared.path(), "PC-AUSGABE", "lehrer"); // a second user of the computer
        if (!fromOpen) {
            b.start({MsgButton::Ok});
            ASSERT_TRUE(b.c.InUseElsewhere());
        }
        a.lend(1);
        a.lend(2);
        a.crash();
        ASSERT_EQ(LentIn(standard), QList<int>{});

        if (fromOpen) { // the share served a damaged file at that moment
            ASSERT_TRUE(WriteBytes(standard, good.left(good.size() / 2)));
            b.start();
            ASSERT_FALSE(b.opened);
            EXPECT_FALSE(b.host.tempTakeOver); // listed only
            ASSERT_TRUE(WriteBytes(standard, good));
            SetFileTime(standard, kMorning.addDays(-1));
            b.prompts.fileAnswers.push_back(standard);
            ASSERT_TRUE(b.c.MIOpenClick(OpenSender::MIOpen));
        } else {
            b.c.WH1Click();
        }
        ASSERT_FALSE(b.c.InUseElsewhere());
        ASSERT_FALSE(b.g.ReadOnlyFile);
        EXPECT_TRUE(b.host.tempTakeOver);
        ASSERT_EQ(b.host.tempRows.size(), 1);
        EXPECT_TRUE(b.host.tempRows[0].checked);
        b.lend(3);
        EXPECT_TRUE(b.close());
        EXPECT_EQ(LentIn(standard), (QList<int>{1, 2, 3}));
        EXPECT_FALSE(QFile::exists(MarkerFile(shared.path())));

        // The next start, answered as it comes, finds nothing left over and
        // goes on with all three loans.
        Computer next(shared.path(), "PC-AUSGABE", "mueller");
        next.w.clock.set(kMorning.addDays(1));
        next.startQuietlyAndLend(4);
        EXPECT_EQ(LentIn(standard), (QList<int>{1, 2, 3, 4}));
    }
}

// A second program finds the library held by a running one: it is told who
// holds it and since when, and opens it for reading only (the default) or
// not at all. Read only, it refuses every change and writes nothing.
TEST(TwoPrograms, ASecondStartIsToldAndOnlyReads) {
    QTemporaryDir shared;
    WriteSchoolLibrary(shared.filePath("Biblioth.bd"));
    Computer a(shared.path(), "PC-AUSGABE", "mueller");
    a.start();
    a.lend(1); // a booking of A, not saved yet

    const QMap<QString, QByteArray> before = FilesBelow(shared.path());
    Computer b(shared.path(), "PC-BUECHEREI");
    FakePrompts exact;
    DataFileController c{b.g, exact, b.settings, b.host, &b.ops};
    c.SetWorkplace({"PC-BUECHEREI", "lehrer", 4243});
    exact.expectFull(
        {QStringLiteral("Die Buchdatei\r") + shared.filePath("Biblioth.bd") +
             QStringLiteral("\rist seit 14.12.2026, 08:00:00 von mueller auf dem Computer "
                            "PC-AUSGABE geöffnet.\r\rSie kann hier nur zum Lesen geöffnet werden: "
                            "Listen, Suchen, Ausdrucke und Exporte sind möglich; Ausleihen, "
                            "Rückgaben, Änderungen und Speichern nicht.\r\rOK: nur zum Lesen "
                            "öffnen\rAbbrechen: das Programm beenden"),
         MsgButton::Ok, InUseCaption(), MsgButtons::OkCancel, MsgButton::Ok});
    ASSERT_TRUE(c.OpenStandardFileAtStart());
    c.ScanTempFilesAtStart(); // A's temporary file is A's: not offered
    EXPECT_TRUE(b.host.tempRows.isEmpty());
    EXPECT_TRUE(c.InUseElsewhere());
    EXPECT_TRUE(b.g.ReadOnlyFile);
    EXPECT_TRUE(b.g.LibraryInUse);
    EXPECT_EQ(b.g.Buchliste.Count(), 1);
    EXPECT_TRUE(b.host.title.endsWith(" - nur zum Lesen geöffnet"));

    // A booking, a save, a bulk change, making it the standard file: refused.
    const QString refusal = ReadOnlyText(MarkerHolder{"PC-AUSGABE", "mueller", kMorning, 4242});
    for (int i = 0; i < 3; ++i)
        exact.expect(refusal);
    EXPECT_EQ(c.SaveTempFile(*b.g.Buchliste[0]), DataFileController::TempWrite::Refused);
    b.g.Modified = true;
    EXPECT_FALSE(c.SaveWithBackups());
    EXPECT_FALSE(c.EnsureStandardFile());
    EXPECT_EQ(b.host.frage1Asked, 0);
    c.ReleaseLibrary();
    EXPECT_EQ(FilesBelow(shared.path()), before);

    // Declining ends the program without reading anything.
    Computer d(shared.path(), "PC-LEHRER");
    d.start({MsgButton::Cancel});
    EXPECT_TRUE(d.c.QuitRequested());
    EXPECT_EQ(d.g.Buchliste.Count(), 0);
    EXPECT_EQ(FilesBelow(shared.path()), before);
}

// The marker of a program of this computer that ended without removing it
// (a crash, a power cut) is taken over without a word; one of another
// computer that cannot be checked is asked about.
TEST(TwoPrograms, AMarkerOfACrashOrOfAnotherComputer) {
    struct Case {
        const char *what;
        bool thisComputer;
        std::optional<MsgButton> answer; // none: no question
        bool opened, readOnly, quit;
    };
    const Case cases[] = {
        {"crash on this computer", true, std::nullopt, true, false, false},
        {"another computer, read only", false, MsgButton::Yes, true, true, false},
        {"another computer, opened anyway", false, MsgButton::No, true, false, false},
        {"another computer, ended", false, MsgButton::Cancel, false, false, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir shared;
        WriteSchoolLibrary(shared.filePath("Biblioth.bd"));
        if (k.thisComputer) {
            LibraryMarker crashed({"PC-BUECHEREI", "lehrer", 99});
            ASSERT_EQ(crashed.acquire(shared.filePath("Biblioth.bd"), kMorning.addDays(-1)),
                      LibraryMarker::Acquire::Ok);
            crashed.abandon();
        } else {
            WriteForeignMarker(shared.path(), "PC-AUSGABE");
        }
        Computer b(shared.path(), "PC-BUECHEREI");
        b.start(k.answer ? std::initializer_list<MsgButton>{*k.answer}
                         : std::initializer_list<MsgButton>{});
        if (!k.answer) {
            EXPECT_TRUE(b.prompts.shown.empty());
        } else {
            ASSERT_EQ(b.prompts.shown.size(), 1u);
            const MessageRequest &q = b.prompts.shown[0];
            EXPECT_EQ(q.buttons, MsgButtons::YesNoCancel);
            EXPECT_EQ(q.defaultButton, MsgButton::Yes);
            EXPECT_EQ(q.text, InUseQuestion(shared.filePath("Biblioth.bd"),
                                            {"PC-AUSGABE", "sekretariat",
                                             QDateTime(QDate(2026, 12, 14), QTime(7, 30)), 77},
                                            false, true));
        }
        EXPECT_EQ(b.opened, k.opened);
        EXPECT_EQ(b.c.InUseElsewhere(), k.readOnly);
        EXPECT_EQ(b.c.QuitRequested(), k.quit);
        const QByteArray marker = ReadBytes(MarkerFile(shared.path()));
        EXPECT_EQ(marker.contains("PC-BUECHEREI"), k.opened && !k.readOnly) << marker.constData();
        if (k.opened && !k.readOnly) { // it works on the library as usual
            b.lend(5);
            EXPECT_TRUE(b.close());
            EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), QList<int>{5});
            EXPECT_FALSE(QFile::exists(MarkerFile(shared.path())));
        }
    }
}

// The marker is this run's only while it has the standard file open for
// writing: a normal close and opening another file remove it, going back
// takes it again; a read-only program leaves the holder's marker alone.
TEST(TwoPrograms, AMarkerIsNeverLeftBehind) {
    QTemporaryDir shared;
    WriteSchoolLibrary(shared.filePath("Biblioth.bd"));
    WriteLibrary(shared.filePath("Biblioth.~03"), "alt", kMorning.addDays(-3));
    const QString marker = MarkerFile(shared.path());
    {
        Computer a(shared.path(), "PC-AUSGABE");
        a.start();
        ASSERT_TRUE(QFile::exists(marker));
        a.prompts.fileAnswers.push_back(shared.filePath("Biblioth.~03"));
        ASSERT_TRUE(a.c.MIOpenClick(OpenSender::MIOpen));
        EXPECT_FALSE(QFile::exists(marker));
        a.c.WH1Click();
        EXPECT_FALSE(a.g.ReadOnlyFile);
        EXPECT_TRUE(ReadBytes(marker).contains("PC-AUSGABE"));

        Computer b(shared.path(), "PC-BUECHEREI");
        b.start({MsgButton::Ok});
        ASSERT_TRUE(b.c.InUseElsewhere());
        EXPECT_TRUE(b.close());
        EXPECT_TRUE(ReadBytes(marker).contains("PC-AUSGABE"));

        a.lend(1);
        EXPECT_TRUE(a.close());
        EXPECT_FALSE(QFile::exists(marker));
    }
    // A program whose controller simply ends (the window destroyed) leaves none either.
    {
        Computer a(shared.path(), "PC-AUSGABE");
        a.start();
        ASSERT_TRUE(QFile::exists(marker));
    }
    EXPECT_FALSE(QFile::exists(marker));
}

// Two libraries (each in a data folder of its own) with one backup-copy
// folder, over several runs: no save writes over the other library's second
// copy, from the first save of a run on, and each library's latest data lie
// there after every run. The one that found the other's copy keeps its own
// beside it, says so once, and its later runs write on in that file.
TEST(TwoPrograms, OneBackupFolderForTwoComputers) {
    QTemporaryDir dataA, dataB, backups;
    WriteSchoolLibrary(dataA.filePath("Biblioth.bd"));
    WriteSchoolLibrary(dataB.filePath("Biblioth.bd"));
    const QString folder = TGlobals::AddBackslash(backups.path());
    const QString second = backups.filePath("Biblioth.bd");
    const QString ownB = backups.filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-01-00.bd");
    auto expectBoth = [&](const QList<int> &a, const QList<int> &b) {
        EXPECT_EQ(LentIn(second), a);
        EXPECT_EQ(LentIn(ownB), b);
        EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files).size(), 2);
    };
    MemorySettingsStore settingsA, settingsB;
    {
        // The first day both run at once and save in turn.
        Computer a(dataA.path(), "PC-AUSGABE"), b(dataB.path(), "PC-BUECHEREI");
        a.g.SichrgPfad = b.g.SichrgPfad = folder;
        a.start();
        b.start();
        a.lend(1);
        ASSERT_TRUE(a.c.SaveWithBackups());
        b.lend(2);
        ASSERT_TRUE(b.c.SaveWithBackups()); // its first save finds the other's copy
        expectBoth({1}, {2});
        ASSERT_EQ(b.prompts.shown.size(), 1u);
        EXPECT_EQ(b.prompts.shown[0].text, SecondCopyAsideText(second, ownB));
        a.lend(3);
        ASSERT_TRUE(a.c.SaveWithBackups());
        b.lend(4);
        EXPECT_TRUE(b.close());
        EXPECT_TRUE(a.close());
        expectBoth({1, 3}, {2, 4});
        EXPECT_TRUE(a.prompts.shown.empty());
        EXPECT_EQ(b.prompts.shown.size(), 1u);
        settingsA = a.settings;
        settingsB = b.settings;
    }
    // The next days one after the other, each run without a word. On the
    // last, the first computer's settings are a copy of the second one's
    // (it was set up from them): the file they name holds the other library
    // and stays.
    for (int day = 1; day <= 2; ++day) {
        SCOPED_TRACE(day);
        Computer b(dataB.path(), "PC-BUECHEREI");
        b.w.clock.set(kMorning.addDays(day));
        b.settings = settingsB;
        b.g.SichrgPfad = folder;
        b.startQuietlyAndLend(day == 1 ? 1 : 3);
        EXPECT_TRUE(b.prompts.shown.empty());
        settingsB = b.settings;
        expectBoth(day == 1 ? QList<int>{1, 3} : QList<int>{1, 2, 3},
                   day == 1 ? QList<int>{1, 2, 4} : QList<int>{1, 2, 3, 4});

        Computer a(dataA.path(), "PC-AUSGABE");
        a.w.clock.set(kMorning.addDays(day).addSecs(600));
        a.settings = day == 1 ? settingsA : settingsB;
        a.g.SichrgPfad = folder;
        a.startQuietlyAndLend(day == 1 ? 2 : 4);
        EXPECT_TRUE(a.prompts.shown.empty());
        settingsA = a.settings;
        expectBoth(day == 1 ? QList<int>{1, 2, 3} : QList<int>{1, 2, 3, 4},
                   day == 1 ? QList<int>{1, 2, 4} : QList<int>{1, 2, 3, 4});
    }
}

namespace {
// Two libraries, each on a computer of its own (or both of one installation),
// share one backup-copy folder.
struct TwoLibrariesOneBackupFolder {
    QTemporaryDir dataA, dataB, backups;
    const QString folder = TGlobals::AddBackslash(backups.path());
    MemorySettingsStore settingsA, settingsB;
    QList<int> lentA, lentB;
    int nr = 0;
    const bool oneInstallation;
    explicit TwoLibrariesOneBackupFolder(bool one = false) : oneInstallation(one) {
        WriteSchoolLibrary(dataA.filePath("Biblioth.bd"));
        WriteSchoolLibrary(dataB.filePath("Biblioth.bd"));
    }
    MemorySettingsStore &settingsOf(bool a) { return a || oneInstallation ? settingsA : settingsB; }
    // In turn ('a' or 'b'): a start, a loan of the next copy, the close.
    void runs(const char *who) {
        for (; *who; ++who) {
            const bool a = *who == 'a';
            Computer c(a ? dataA.path() : dataB.path(),
                       a || oneInstallation ? "PC-AUSGABE" : "PC-BUECHEREI");
            c.w.clock.set(kMorning.addSecs(600 * ++nr));
            c.settings = settingsOf(a);
            c.g.SichrgPfad = folder;
            c.start();
            ASSERT_TRUE(c.opened);
            c.lend(nr);
            EXPECT_TRUE(c.close());
            settingsOf(a) = c.settings;
            (a ? lentA : lentB) << nr;
        }
    }
    // A's library file is lost; its next start, the day after.
    std::unique_ptr<Computer> startAAfterItsLoss(std::initializer_list<MsgButton> answers) {
        EXPECT_TRUE(QFile::remove(dataA.filePath("Biblioth.bd")));
        auto a = std::make_unique<Computer>(dataA.path(), "PC-AUSGABE");
        a->w.clock.set(kMorning.addDays(1));
        a->settings = settingsA;
        a->g.SichrgPfad = folder;
        a->start(answers);
        return a;
    }
};
} // namespace

// Two libraries with one backup-copy folder, and the first one's data file
// lost: its next start, answered as it comes, restores its own library (from
// its backups or the copy it wrote), never the other one's newer copy, which
// is not offered: this installation did not write it, so it is only listed.
TEST(TwoPrograms, ALostLibraryIsRestoredFromItsOwnFilesNeverFromTheOtherLibrarysCopy) {
    struct Case {
        const char *what;
        const char *runs; // who lends and closes, in turn: the other one last
    };
    const Case cases[] = {{"the other's copy under a name of its own", "ab"},
                          {"the other's copy under the usual name", "bab"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TwoLibrariesOneBackupFolder two;
        two.runs(k.runs);
        const QTemporaryDir &dataB = two.dataB, &backups = two.backups;
        const QList<int> &lentA = two.lentA, &lentB = two.lentB;
        const std::unique_ptr<Computer> started =
            two.startAAfterItsLoss({MsgButton::Yes}); // the question's default
        Computer &a = *started;
        ASSERT_TRUE(a.opened);
        EXPECT_EQ(LentIn(a.g.StandardFilePath()), lentA);
        ASSERT_FALSE(a.prompts.shown.empty());
        // Its own copy is among the files offered, and the question says where they lie.
        EXPECT_TRUE(a.prompts.shown[0].text.contains(
            "Im Datenordner und im Ordner für die Sicherungskopie liegen aber noch vollständige "
            "Buchdateien, die neueste zuerst:"));
        const QString &question = a.prompts.shown[0].text;
        const qsizetype listed = question.indexOf("nicht selbst geschrieben hat");
        ASSERT_GT(listed, 0);
        for (const QString &name : QDir(backups.path()).entryList(QDir::Files)) {
            const QString file = backups.filePath(name);
            if (LentIn(file) == lentB) {
                const QString shown = QDir::toNativeSeparators(file) + " vom";
                EXPECT_FALSE(question.left(listed).contains(shown)) << name.toStdString();
                EXPECT_TRUE(question.mid(listed).contains(shown)) << name.toStdString();
            }
        }
        EXPECT_EQ(LentIn(dataB.filePath("Biblioth.bd")), lentB);
    }
}

namespace {
// The real file system, where another program's save lands while this one
// writes its new file.
class RacingFileOps : public FaultyFileOps {
public:
    QString other; // a finished data file of the other program
    std::unique_ptr<FileWriter> createNew(const QString &path) override {
        if (!other.isEmpty() && path.endsWith("Biblioth.bd.neu")) {
            const QString data = path.left(path.size() - 4);
            EXPECT_TRUE(QtFileOps::replace(std::exchange(other, QString()), data));
        }
        return FaultyFileOps::createNew(path);
    }
};
} // namespace

// The other program's save lands after this save looked at the file but
// before its new file takes the data file's name: the last look finds it,
// and the new file becomes this run's own copy.
TEST(TwoPrograms, ASaveLandingWhileThisOneWritesIsNotWrittenOver) {
    RacingFileOps ops;
    OneProgram one(ops);
    const QTemporaryDir &shared = one.shared;
    Computer &b = one.b;
    ASSERT_TRUE(b.opened);
    b.g.Buchliste.FindBySignatur("MA000001")->FindExemplar(6)->Ausleihen(1, Day(2026, 12, 14));

    // The other program's library, with copy 1 lent.
    {
        TestWorld t;
        t.addSet("MA000001", 6, "Mathematik 7");
        t.addSchueler(1, "Anna", "Berg", "7a");
        t.g->Buchliste[0]->FindExemplar(1)->Ausleihen(1, Day(2026, 12, 14));
        ASSERT_TRUE(SaveDataFile(*t.g, shared.filePath("anders.bd"), DefaultFileOps(), nullptr));
        ops.other = shared.filePath("anders.bd");
    }
    ASSERT_TRUE(b.c.SaveWithBackups());
    const QString own = shared.filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-00-00.bd");
    EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), QList<int>{1});
    EXPECT_EQ(LentIn(own), QList<int>{6});
    EXPECT_FALSE(QFile::exists(shared.filePath("Biblioth.bd.neu")));
    EXPECT_TRUE(QDir(shared.path()).entryList({"Biblioth.~*"}, QDir::Files).isEmpty());
    ASSERT_EQ(b.prompts.shown.size(), 1u);
    EXPECT_EQ(b.prompts.shown[0].text, SavedAsideText(shared.filePath("Biblioth.bd"), own));
}

namespace {
// A file system that gives a file a new number whenever it has forgotten
// its entry (FAT, exFAT and FUSE file systems, some shares, a remount): the
// file itself stays as it is.
class ForgetfulFileOps : public FaultyFileOps {
public:
    quint64 forgotten = 0;
    FileIdentity identity(const QString &path) override {
        FileIdentity id = QtFileOps::identity(path);
        if (id.exists)
            id.inode += forgotten * 1000003;
        return id;
    }
};
} // namespace

// Whether the standard file is still the one this run read or last wrote is
// told by what it holds: one computer never looks like two, and another
// program's save is found even when it kept size, time and file number.
TEST(TwoPrograms, OneComputerNeverLooksLikeTwo) {
    enum class Between { Forgotten, FlushFailed, RewrittenInPlace };
    struct Case {
        const char *what;
        Between between;
        bool conflict;
    };
    const Case cases[] = {
        {"the system forgot the file's entry", Between::Forgotten, false},
        {"the folder flush failed after the new file was in place", Between::FlushFailed, false},
        {"another program wrote it in place, same size and time", Between::RewrittenInPlace, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ForgetfulFileOps ops;
        OneProgram one(ops);
        const QTemporaryDir &shared = one.shared;
        const QString standard = shared.filePath("Biblioth.bd");
        Computer &b = one.b;
        ASSERT_TRUE(b.opened);
        b.lend(1);
        switch (k.between) {
        case Between::Forgotten:
            ASSERT_TRUE(b.c.SaveWithBackups());
            ++ops.forgotten;
            break;
        case Between::FlushFailed:
            ops.fault = FaultyFileOps::Fault::SyncFolder;
            ops.onlyPathPart = "Biblioth.bd";
            EXPECT_FALSE(b.c.SaveWithBackups());
            EXPECT_EQ(b.prompts.shown.back().text, "Fehler beim Speichern!");
            EXPECT_EQ(LentIn(standard), QList<int>{1}); // in place all the same
            ops.fault = FaultyFileOps::Fault::None;
            break;
        case Between::RewrittenInPlace: {
            const QDateTime time = QFileInfo(standard).lastModified();
            TestWorld other;
            LoadDataFile(*other.g, standard, DefaultFileOps());
            other.g->Buchliste[0]->FindExemplar(6)->Ausleihen(1, Day(2026, 12, 14));
            const QByteArray image = BuildDataImage(*other.g);
            QFile f(standard);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_EQ(f.size(), image.size());
            ASSERT_EQ(f.write(image), image.size());
            f.close();
            SetFileTime(standard, time);
            break;
        }
        }
        const size_t said = b.prompts.shown.size();
        b.lend(2);
        ASSERT_TRUE(b.c.SaveWithBackups());
        const QStringList own =
            QDir(shared.path()).entryList({"Biblioth_von_*"}, QDir::Files, QDir::Name);
        if (k.conflict) {
            ASSERT_EQ(own.size(), 1);
            EXPECT_EQ(LentIn(standard), QList<int>{6});
            EXPECT_EQ(LentIn(shared.filePath(own[0])), (QList<int>{1, 2}));
        } else {
            EXPECT_TRUE(own.isEmpty());
            EXPECT_EQ(b.prompts.shown.size(), said);
            EXPECT_EQ(LentIn(standard), (QList<int>{1, 2}));
            EXPECT_FALSE(b.g.ReadOnlyFile);
        }
        b.close();
    }
}

// Where the network passes no locks on, the marker is all there is. A
// program that takes it over (the user knows the other computer is off)
// keeps it when the first program closes after all, and a third start is
// told who has the library.
TEST(TwoPrograms, ATakenOverMarkerStaysWhenTheFirstProgramCloses) {
    const NoFileLocks noLocks;
    QTemporaryDir shared;
    WriteSchoolLibrary(shared.filePath("Biblioth.bd"));
    const QString marker = MarkerFile(shared.path());
    Computer a(shared.path(), "PC-AUSGABE");
    a.start();
    Computer b(shared.path(), "PC-BUECHEREI");
    b.start({MsgButton::No}); // opened anyway
    ASSERT_EQ(b.prompts.count(InUseCaption()), 1);
    ASSERT_TRUE(b.opened);
    ASSERT_FALSE(b.c.InUseElsewhere());
    EXPECT_TRUE(ReadBytes(marker).contains("PC-BUECHEREI"));

    // The first program, still running after all, lends and closes: its
    // loan is in the library, and the marker stays the second one's.
    a.lend(1);
    EXPECT_TRUE(a.close());
    EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), QList<int>{1});
    EXPECT_TRUE(ReadBytes(marker).contains("PC-BUECHEREI"));
    Computer third(shared.path(), "PC-LEHRER");
    third.start({MsgButton::Yes});
    EXPECT_EQ(third.prompts.count(InUseCaption()), 1);
    EXPECT_TRUE(third.c.InUseElsewhere());
    third.close();

    // The second one's save finds the first one's: a conflict copy.
    b.lend(2);
    EXPECT_TRUE(b.close());
    EXPECT_FALSE(QFile::exists(marker));
    const QString own = shared.filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-01-00.bd");
    EXPECT_EQ(LentIn(own), QList<int>{2});

    // The next start, answered as it comes, opens the library without a
    // question and offers nothing against it; both loans stay on disk.
    Computer next(shared.path(), "PC-LEHRER");
    next.w.clock.set(kMorning.addDays(1));
    next.startQuietlyAndLend(3);
    EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), (QList<int>{1, 3}));
    EXPECT_EQ(LentIn(own), QList<int>{2});
}

// Two programs started while the data folder could not be reached. Once it
// is back, the first to book marks the library; the other one's booking is
// refused (no temporary file of it next to the first one's), as is its
// save, and it is told who has the library.
TEST(TwoPrograms, AProgramWithoutTheMarkerWritesNothingOnceAnotherHasIt) {
    QTemporaryDir top;
    const QString shared = top.filePath("Netz");
    Computer a(shared, "PC-AUSGABE");
    Computer b(shared, "PC-BUECHEREI");
    a.start();
    b.start();
    ASSERT_TRUE(a.c.NoDataReadAtStart());
    ASSERT_TRUE(QDir().mkpath(shared));
    a.w.addSet("MA000001", 6, "Mathematik 7");
    a.lend(1);
    ASSERT_TRUE(ReadBytes(MarkerFile(shared)).contains("PC-AUSGABE"));

    b.w.addSet("MA000001", 6, "Mathematik 7");
    TBuchSatz *set = b.g.Buchliste.FindBySignatur("MA000001");
    set->FindExemplar(2)->Ausleihen(1, Day(2026, 12, 14));
    b.prompts.shown.clear();
    EXPECT_EQ(b.c.SaveTempFile(*set), DataFileController::TempWrite::Refused);
    b.g.Modified = true;
    EXPECT_FALSE(b.c.SaveWithBackups());
    ASSERT_EQ(b.prompts.shown.size(), 2u);
    EXPECT_TRUE(b.prompts.shown[0].text.startsWith("Die Standard-Buchdatei\r" +
                                                   QDir(shared).filePath("Biblioth.bd") +
                                                   "\rist seit 14.12.2026, 08:00:00 von lehrer "
                                                   "auf dem Computer PC-AUSGABE geöffnet."));
    EXPECT_EQ(ReadBytes(TempFileName(a.g, "MA000001")), TempFileImage(*a.g.Buchliste[0]));
    EXPECT_TRUE(a.close());
    EXPECT_EQ(LentIn(QDir(shared).filePath("Biblioth.bd")), QList<int>{1});
}

// A copy to another medium written over the standard file is a save of it:
// what another program saved there meanwhile is not written over.
TEST(TwoPrograms, ACopyOverTheStandardFileIsCheckedLikeASave) {
    const SchoolFolder school;
    const QTemporaryDir &shared = school.shared;
    const QString &standard = school.standard;
    Computer a(shared.path(), "PC-AUSGABE"), b(shared.path(), "PC-BUECHEREI");
    OpenOnBoth(a, b);
    a.lend(1);
    ASSERT_TRUE(a.close());
    b.lend(2);
    b.prompts.fileAnswers.push_back(standard);
    b.prompts.answers = {MsgButton::Yes}; // "Vorhandene Datei überschreiben?"
    ASSERT_TRUE(b.c.MISaveNClick(SaveSender::MISaveN));
    EXPECT_EQ(LentIn(standard), QList<int>{1});
    const QString own = shared.filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-01-00.bd");
    EXPECT_EQ(LentIn(own), QList<int>{2});
    EXPECT_EQ(b.prompts.shown.back().text, SavedAsideText(standard, own));
}

namespace {
// The real file system, where another program's save has its new file
// beside the standard file when this one starts writing: it finishes
// (`finishes`) or it was cut off and stays.
class BusyNewFileOps : public FaultyFileOps {
public:
    QByteArray others;
    bool finishes = false;
    std::unique_ptr<FileWriter> createNew(const QString &path) override {
        if (!others.isEmpty() && path.endsWith("Biblioth.bd.neu")) {
            EXPECT_TRUE(WriteBytes(path, std::exchange(others, QByteArray())));
            if (finishes)
                finisher = std::thread([path] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    QFile::remove(path);
                });
        }
        return FaultyFileOps::createNew(path);
    }
    ~BusyNewFileOps() override {
        if (finisher.joinable())
            finisher.join();
    }
    std::thread finisher;
};
} // namespace

// Two programs never write into one new file of a save: one that is there is
// waited for; one that stays is kept under a name of its own, and said.
TEST(TwoPrograms, TwoSavesNeverShareTheirNewFile) {
    for (const bool finishes : {true, false}) {
        SCOPED_TRACE(finishes ? "the other save finishes" : "the other save was cut off");
        BusyNewFileOps ops;
        OneProgram one(ops);
        const QString standard = one.shared.filePath("Biblioth.bd");
        Computer &b = one.b;
        ASSERT_TRUE(b.opened);
        const QByteArray others = "die neue Datei eines anderen Programms";
        ops.others = others;
        ops.finishes = finishes;
        b.g.Buchliste.FindBySignatur("MA000001")->FindExemplar(3)->Ausleihen(1, Day(2026, 12, 14));
        ASSERT_TRUE(b.c.SaveWithBackups());
        EXPECT_EQ(LentIn(standard), QList<int>{3});
        const QString kept = one.shared.filePath("Biblioth_gefunden.bd");
        if (finishes) {
            EXPECT_FALSE(QFile::exists(kept));
            EXPECT_TRUE(b.prompts.shown.empty());
        } else {
            EXPECT_EQ(ReadBytes(kept), others);
            ASSERT_EQ(b.prompts.shown.size(), 1u);
            EXPECT_EQ(b.prompts.shown[0].text,
                      QString::fromUtf8("Beim Speichern lag neben der Buchdatei noch die neue "
                                        "Datei einer früheren Speicherung, die nicht zu Ende "
                                        "geführt wurde. Die Datei wurde beiseitegelegt; dort "
                                        "bleibt sie unverändert erhalten:\r\rdie neue Datei "
                                        "einer abgebrochenen Speicherung als\r") +
                          kept + u'\r');
        }
        b.close();
    }
}

// A library whose marker cannot be written (here something else has its
// name) is worked on all the same, and the user is told so once, as the
// library is first written.
TEST(TwoPrograms, AMarkerThatCannotBeWrittenIsSaidOnce) {
    QTemporaryDir shared;
    WriteSchoolLibrary(shared.filePath("Biblioth.bd"));
    ASSERT_TRUE(QDir(shared.path()).mkdir("~$Biblioth.bd"));
    Computer a(shared.path(), "PC-AUSGABE");
    a.start();
    ASSERT_TRUE(a.opened);
    EXPECT_TRUE(a.prompts.shown.empty());
    a.lend(1);
    a.lend(2);
    ASSERT_EQ(a.prompts.shown.size(), 1u);
    EXPECT_EQ(a.prompts.shown[0].caption, InUseCaption());
    EXPECT_TRUE(
        a.prompts.shown[0].text.startsWith("Die Buchdatei\r" + shared.filePath("Biblioth.bd") +
                                           "\rkonnte nicht als geöffnet gekennzeichnet werden: "))
        << a.prompts.shown[0].text.toStdString();
    EXPECT_TRUE(a.close());
    EXPECT_EQ(a.prompts.shown.size(), 1u);
    EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), (QList<int>{1, 2}));
}

namespace {
// How many borrowers a data file holds.
int BorrowersIn(const QString &file) {
    TestWorld r;
    LoadDataFile(*r.g, file, DefaultFileOps());
    return r.g->Schuelerliste.Count();
}
} // namespace

// A save cut off by a power cut after its new file was flushed, before that
// took the standard file's name: the new file holds what the save held
// beyond the bookings (here a borrower added). The door into the library, at
// the next start or in a program that only read it while the other one held
// it, keeps that file under a name of its own and says where; the saves and
// starts that follow leave it alone.
TEST(TwoPrograms, TheCompleteNewFileOfACutOffSaveIsKeptAtTheDoor) {
    for (const bool readOnlyFirst : {false, true}) {
        SCOPED_TRACE(readOnlyFirst ? "a read-only program takes the library" : "the next start");
        const SchoolFolder school;
        const QString &standard = school.standard;
        Computer a(school.shared.path(), "PC-AUSGABE", "mueller");
        a.start();
        Computer b(school.shared.path(), "PC-AUSGABE", "lehrer");
        if (readOnlyFirst) {
            b.start({MsgButton::Ok});
            ASSERT_TRUE(b.c.InUseElsewhere());
        }
        a.w.addSchueler(2, "Ben", "Neu", "5a");
        ASSERT_TRUE(WriteBytes(standard + ".neu", BuildDataImage(a.g)));
        a.crash();

        if (readOnlyFirst)
            b.c.WH1Click();
        else
            b.start();
        ASSERT_FALSE(b.c.InUseElsewhere());
        ASSERT_FALSE(b.g.ReadOnlyFile);
        const QString kept = school.shared.filePath("Biblioth_gefunden.bd");
        EXPECT_EQ(BorrowersIn(standard), 1);
        EXPECT_EQ(BorrowersIn(kept), 2);
        ASSERT_FALSE(b.prompts.shown.empty());
        EXPECT_EQ(b.prompts.shown.back().text, CutOffFilesKeptText(kept, {}));
        EXPECT_EQ(b.prompts.shown.back().caption, FoundFilesCaption());
        b.lend(3);
        EXPECT_TRUE(b.close());
        EXPECT_EQ(LentIn(standard), QList<int>{3});

        Computer next(school.shared.path(), "PC-AUSGABE", "mueller");
        next.w.clock.set(kMorning.addDays(1));
        next.startQuietlyAndLend(4);
        EXPECT_EQ(LentIn(standard), (QList<int>{3, 4}));
        EXPECT_EQ(BorrowersIn(kept), 2);
    }
}

// Another program crashed with a loan only in its temporary file; this one,
// which only read the library meanwhile, views another file and makes it the
// standard file. The loan belongs to the library replaced: it is set aside
// with it (said where), never offered to the new one, and no later start
// deletes it.
TEST(TwoPrograms, AFileMadeStandardSetsAsideTheTemporaryFilesOfTheLibraryItReplaces) {
    const SchoolFolder school;
    const QTemporaryDir &shared = school.shared;
    Computer a(shared.path(), "PC-AUSGABE", "mueller");
    a.start();
    Computer b(shared.path(), "PC-AUSGABE", "lehrer");
    b.start({MsgButton::Ok});
    ASSERT_TRUE(b.c.InUseElsewhere());
    a.lend(1);
    const QByteArray loan = ReadBytes(TempFileName(a.g, "MA000001"));
    a.crash();

    WriteSchoolLibrary(shared.filePath("anders.bd"));
    b.prompts.fileAnswers.push_back(shared.filePath("anders.bd"));
    ASSERT_TRUE(b.c.MIOpenClick(OpenSender::MIOpen));
    b.host.frage1Answer = Frage1Result::Ok;
    ASSERT_TRUE(b.c.EnsureStandardFile());
    const QString found =
        shared.filePath("Biblioth_gefunden_" + b.w.clock.now().toString("yyyy-MM-dd_hh-mm-ss"));
    EXPECT_EQ(ReadBytes(found + "/~MA000001.tmp"), loan);
    EXPECT_FALSE(QFile::exists(TempFileName(a.g, "MA000001")));
    int said = 0;
    for (const MessageRequest &m : b.prompts.shown)
        said += m.text == TempFilesAsideText(TempFilesAside::Replaced, found,
                                             {DescribeTempFile(b.g, found + "/~MA000001.tmp",
                                                               "~MA000001.tmp", DefaultFileOps())});
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(b.close());

    Computer next(shared.path(), "PC-AUSGABE", "mueller");
    next.w.clock.set(kMorning.addDays(1));
    next.startQuietlyAndLend(2);
    EXPECT_EQ(LentIn(school.standard), QList<int>{2});
    EXPECT_EQ(ReadBytes(found + "/~MA000001.tmp"), loan);
}

// Two users of one computer on one library. B starts while no marker can
// be written (a full disk), so A, starting later, takes the marker; A lends a
// copy into its temporary file and crashes. B saves ten minutes later (a
// dialog's OK; the save takes the marker A left), then changes to another
// library beside it, a new one or one that is there. A's loan stays where
// the library's next start offers it: A's next start takes it over. (The
// file is older than the library B saved, so it is offered without a tick,
// and the user ticks it.)
TEST(TwoPrograms, AChangeToAnotherLibraryLeavesAnotherProgramsBookingToItsOwn) {
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "a new library" : "a library that is there");
        const SchoolFolder school;
        const QString jahr2 = school.shared.filePath("Jahr2.bd");
        if (!made)
            WriteSchoolLibrary(jahr2);
        Computer b(school.shared.path(), "PC-AUSGABE", "lehrer");
        {
            const QString folder = school.shared.path();
            LibraryMarker::setWriteFault(
                [folder](LibraryMarker::Write, const QString &p) { return p.startsWith(folder); });
            b.start();
            LibraryMarker::setWriteFault({});
        }
        ASSERT_TRUE(b.opened);
        ASSERT_FALSE(b.c.InUseElsewhere());
        Computer a(school.shared.path(), "PC-AUSGABE", "mueller");
        a.start();
        ASSERT_TRUE(a.opened);
        ASSERT_FALSE(a.c.InUseElsewhere());
        a.lend(1);
        a.crash();
        // (written ten minutes before B's save, as the clocks here say)
        SetFileTime(TempFileName(a.g, "MA000001"), QDateTime::currentDateTime().addSecs(-600));

        b.w.clock.set(kMorning.addSecs(600));
        ASSERT_TRUE(b.c.SaveWithBackups());
        if (made)
            ASSERT_EQ(b.c.MakeNewLibrary(jahr2), DataFileController::NewLibrary::Made);
        else
            ASSERT_TRUE(b.c.OpenAsStandard(jahr2));
        EXPECT_TRUE(QFile::exists(TempFileName(a.g, "MA000001")));
        b.c.ReleaseLibrary();

        Computer next(school.shared.path(), "PC-AUSGABE", "mueller");
        next.w.clock.set(kMorning.addSecs(1200));
        next.ProgramRun::start(MsgButton::No, true);
        EXPECT_TRUE(next.opened);
        ASSERT_EQ(next.host.tempRows.size(), 1u);
        EXPECT_FALSE(next.host.tempRows[0].checked);
        EXPECT_TRUE(next.close());
        EXPECT_EQ(LentIn(school.standard), QList<int>{1});
    }
}

// Two libraries in one folder, each open in its own program: the temporary
namespace {
// Another program holds its library "anders.bd" in `shared` and has lent
// copy 1 into its live temporary file.
struct AnotherLibraryHeld {
    QString other, temp;
    QByteArray live;
    Computer a;
    explicit AnotherLibraryHeld(const QString &shared)
        : other(QDir(shared).filePath("anders.bd")), a(shared, "PC-AUSGABE", "mueller") {
        WriteSchoolLibrary(other);
        a.g.DefName = "anders.bd";
        a.g.DataFilePath = a.g.StandardFilePath();
        a.start();
        EXPECT_TRUE(a.opened);
        a.lend(1);
        temp = TempFileName(a.g, "MA000001");
        live = ReadBytes(temp);
    }
    // It closes, and its loan reaches its library.
    void closes() {
        EXPECT_TRUE(a.close());
        EXPECT_EQ(LentIn(other), QList<int>{1});
        EXPECT_FALSE(QFile::exists(temp));
    }
};
} // namespace

// files there carry no library's name. A program that opens its library
// there while the other program holds its own (at start, or made the
// standard file in the options) offers none of them and leaves them as they
// are (nor does a file it makes the standard file take them away); its loan
// of a set whose file lies there goes into its library at once, even when
// that file holds what its library holds.
TEST(TwoPrograms, TheTemporaryFilesOfAnotherLibraryInTheFolderAreNotOffered) {
    for (const bool fromOptions : {false, true}) {
        SCOPED_TRACE(fromOptions ? "made the standard file in the options" : "at start");
        const SchoolFolder school;
        const QString shared = school.shared.path();
        AnotherLibraryHeld held(shared);
        const QString &temp = held.temp;
        const QByteArray &live = held.live;

        QTemporaryDir elsewhere;
        WriteSchoolLibrary(elsewhere.filePath("Biblioth.bd"));
        Computer b(fromOptions ? elsewhere.path() : shared, "PC-BUECHEREI");
        b.start();
        ASSERT_TRUE(b.opened);
        if (fromOptions) {
            ASSERT_TRUE(b.c.OpenAsStandard(school.standard));
        }
        EXPECT_TRUE(b.host.tempRows.isEmpty());
        EXPECT_TRUE(b.prompts.shown.empty());

        TBuchSatz *set = b.g.Buchliste.FindBySignatur("MA000001");
        ASSERT_NE(set, nullptr);
        // The same loan as the other program's: its file then holds what
        // this library holds, and is still not written over.
        set->FindExemplar(1)->Ausleihen(1, Day(2026, 12, 14));
        ASSERT_EQ(TempFileImage(*set), live);
        EXPECT_EQ(b.c.SaveTempFile(*set), DataFileController::TempWrite::Failed);
        EXPECT_TRUE(b.c.SaveWithBackups()); // as the desk does then
        EXPECT_EQ(LentIn(school.standard), QList<int>{1});
        // Nor does another file of that folder opened in the options, nor a
        // file made the standard file in its place, take them away.
        WriteSchoolLibrary(school.shared.filePath("Jahr2.bd"));
        ASSERT_TRUE(b.c.OpenAsStandard(school.shared.filePath("Jahr2.bd")));
        EXPECT_TRUE(b.prompts.shown.empty());
        EXPECT_TRUE(b.host.tempRows.isEmpty());
        WriteSchoolLibrary(school.shared.filePath("neu.bd"));
        b.prompts.fileAnswers.push_back(school.shared.filePath("neu.bd"));
        ASSERT_TRUE(b.c.MIOpenClick(OpenSender::MIOpen));
        b.host.frage1Answer = Frage1Result::Ok;
        ASSERT_TRUE(b.c.EnsureStandardFile());
        EXPECT_TRUE(b.close());
        EXPECT_EQ(ReadBytes(temp), live);
        held.closes();
    }
}

// A start that finds no library of its own in a folder where another program
// holds another one sets nothing of that program's aside before its first
// save: the temporary files there may be its live bookings.
TEST(TwoPrograms, ANewLibraryBesideAnotherProgramsLeavesItsTemporaryFilesInPlace) {
    QTemporaryDir shared;
    AnotherLibraryHeld held(shared.path());

    Computer b(shared.path(), "PC-BUECHEREI");
    b.start();
    EXPECT_TRUE(b.host.tempRows.isEmpty());
    b.g.Modified = true;
    ASSERT_TRUE(b.c.SaveWithBackups());
    EXPECT_TRUE(QFile::exists(shared.filePath("Biblioth.bd")));
    EXPECT_TRUE(b.close());
    EXPECT_EQ(ReadBytes(held.temp), held.live);
    held.closes();
}

// Two libraries share one backup-copy folder, where the other one's copy has
// the usual name. This library's file is lost and its restore declined: the
// first save of the new library leaves the other library's copy as it is,
// under its name.
TEST(TwoPrograms, ADeclinedRestoreLeavesTheOtherLibrarysCopyInTheBackupFolder) {
    for (const bool one : {false, true}) {
        SCOPED_TRACE(one ? "both libraries of one installation" : "two computers");
        TwoLibrariesOneBackupFolder two(one);
        two.runs("ba");
        const QString othersCopy = two.backups.filePath("Biblioth.bd");
        const QByteArray others = ReadBytes(othersCopy);
        ASSERT_EQ(LentIn(othersCopy), two.lentB);

        const std::unique_ptr<Computer> a = two.startAAfterItsLoss({MsgButton::No});
        a->g.Modified = true;
        ASSERT_TRUE(a->c.SaveWithBackups());
        EXPECT_TRUE(a->close());
        EXPECT_EQ(ReadBytes(othersCopy), others);
        EXPECT_FALSE(QFile::exists(two.backups.filePath("Biblioth_gefunden.bd")));
    }
}

// Two users of one computer, the library lost. A declines the start's
// restore and works without data, its marker not written (a full disk).
// B's start restores the newest backup; B
// lends a copy into its temporary file and crashes. A's first save finds a
// library in place that it never read: it keeps A's data in a file of its
// own, and leaves B's temporary file where B's next start offers it.
TEST(TwoPrograms, ARunWithoutDataLeavesTheFilesOfALibraryRestoredMeanwhile) {
    const SchoolFolder school;
    {
        Computer first(school.shared.path(), "PC-AUSGABE");
        first.start();
        ASSERT_TRUE(first.opened);
        first.lend(1);
        ASSERT_TRUE(first.c.SaveWithBackups());
        first.lend(2);
        ASSERT_TRUE(first.close());
    }
    ASSERT_TRUE(QFile::remove(school.standard));

    // (A's marker cannot be written: a full disk at its start)
    Computer a(school.shared.path(), "PC-AUSGABE", "lehrer0");
    {
        const QString folder = school.shared.path();
        LibraryMarker::setWriteFault(
            [folder](LibraryMarker::Write, const QString &p) { return p.startsWith(folder); });
        a.start({MsgButton::No}); // no restore: without data
        LibraryMarker::setWriteFault({});
    }
    ASSERT_FALSE(a.opened);
    Computer b(school.shared.path(), "PC-AUSGABE", "lehrer1");
    b.start({MsgButton::Yes});
    ASSERT_TRUE(b.opened);
    b.lend(3);
    const QString loan = TempFileName(b.g, "MA000001");
    const QByteArray lent = ReadBytes(loan);
    b.crash();

    a.w.addSet("NE000001", 1, "neu");
    a.g.Modified = true;
    a.c.SaveWithBackups();
    a.c.ReleaseLibrary();
    EXPECT_EQ(ReadBytes(loan), lent);

    Computer next(school.shared.path(), "PC-AUSGABE", "lehrer1");
    next.w.clock.set(kMorning.addSecs(600));
    next.ProgramRun::start(MsgButton::No, true);
    ASSERT_TRUE(next.opened);
    ASSERT_EQ(next.host.tempRows.size(), 1u);
    EXPECT_TRUE(next.close());
    EXPECT_TRUE(LentIn(school.standard).contains(3));
}
