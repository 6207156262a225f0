// Two programs on one shared data folder: two computers (each with its own
// settings and program folder) or two users of one computer. Followed over
// whole sequences of starts, bookings and closes, since a loss shows only
// later.

#include "DataFileTestSupport.h"

#include "platform/LibraryMarker.h"
#include "records/DataFileCandidates.h"
#include "records/LibraryInUse.h"
#include "records/TempFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {
const QDateTime kMorning(QDate(2026, 12, 14), QTime(8, 0));

// One computer: its own program folder, settings and clock, the school's
// shared data folder.
struct Computer : ProgramRun {
    Computer(const QString &shared, const QString &name, const QString &user = "lehrer")
        : ProgramRun(shared, kMorning) {
        c.SetWorkplace({name, user, 4242});
    }
    void start(std::initializer_list<MsgButton> answers = {}) {
        prompts.answers.assign(answers);
        ProgramRun::start(MsgButton::No);
    }
    // Lends copy `nr` of "MA000001" to borrower 1 as the desk does: its
    // temporary file at once, the data file later.
    void lend(int nr) {
        TBuchSatz *set = g.Buchliste.FindBySignatur("MA000001");
        ASSERT_NE(set, nullptr);
        set->FindExemplar(nr)->Ausleihen(1, Day(2026, 12, 14));
        ASSERT_TRUE(c.BeforeTempWrite());
        ASSERT_TRUE(SaveTemp(g, *set, ops));
        g.Modified = true;
        w.clock.advanceSecs(60);
    }
    // Closing: the save of what changed, then the marker goes.
    bool close() {
        const bool saved = !g.Modified || c.SaveWithBackups();
        c.ReleaseLibrary();
        return saved;
    }
};

// The school's library: one set of six copies, one borrower.
void WriteSchoolLibrary(const QString &file) {
    TestWorld t;
    t.addSet("MA000001", 6, "Mathematik 7");
    t.addSchueler(1, "Anna", "Berg", "7a");
    ASSERT_TRUE(SaveDataFile(*t.g, file, DefaultFileOps(), nullptr));
    SetFileTime(file, kMorning.addDays(-1));
}

// Which copies of "MA000001" a data file has lent.
QList<int> LentIn(const QString &file) {
    TestWorld r;
    LoadDataFile(*r.g, file, DefaultFileOps());
    QList<int> lent;
    const TBuchSatz *set = r.g->Buchliste.FindBySignatur("MA000001");
    for (int nr = 1; set && nr <= 6; ++nr)
        if (set->FindExemplar(nr) && !set->FindExemplar(nr)->Zurueck)
            lent << nr;
    return lent;
}

// Every file below a folder with its content.
QMap<QString, QByteArray> FilesBelow(const QString &folder) {
    QMap<QString, QByteArray> all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        all[QDir(folder).relativeFilePath(p)] = ReadBytes(p);
    }
    return all;
}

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
        QTemporaryDir shared;
        WriteSchoolLibrary(shared.filePath("Biblioth.bd"));
        Computer a(shared.path(), "PC-AUSGABE");
        a.start();
        ASSERT_TRUE(a.opened);
        ASSERT_TRUE(QFile::exists(MarkerFile(shared.path())));
        Computer b(shared.path(), "PC-BUECHEREI");
        if (anyway) { // the network passes no locks on: B cannot tell a live A
            a.c.ReleaseLibrary();
            WriteForeignMarker(shared.path(), "PC-AUSGABE");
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
        const QByteArray tempOfB = ReadBytes(TempFileName(b.g, "MA000001"));
        EXPECT_TRUE(b.close());
        const QString own = shared.filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-32-00.bd");
        EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), (QList<int>{1, 2}));
        EXPECT_EQ(LentIn(own), (QList<int>{3, 4}));
        EXPECT_EQ(ReadBytes(TempFileName(b.g, "MA000001")), tempOfB); // kept
        ASSERT_FALSE(b.prompts.shown.empty());
        EXPECT_EQ(b.prompts.shown.back().text, SavedAsideText(shared.filePath("Biblioth.bd"), own));
        EXPECT_FALSE(b.g.Modified);
        EXPECT_TRUE(b.g.ReadOnlyFile); // it views its own file now
        EXPECT_EQ(b.g.DataFilePath, own);

        // The next start opens the first computer's library without a word
        // and offers B's booking as after a crash; B's file is a found file.
        Computer next(shared.path(), "PC-AUSGABE");
        next.host.tempOk = false;
        next.start();
        ASSERT_TRUE(next.opened);
        EXPECT_TRUE(next.prompts.shown.empty());
        EXPECT_EQ(next.host.tempRows.size(), 1);
        QStringList found;
        for (const DataFileCandidate &f : FindDataFileCandidates(next.g, next.ops).complete)
            found << f.path;
        EXPECT_TRUE(found.contains(own));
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
    EXPECT_FALSE(c.BeforeTempWrite());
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

// Two computers with their own data folders but one backup-copy folder: a
// save never writes over the other's second copy.
TEST(TwoPrograms, OneBackupFolderForTwoComputers) {
    QTemporaryDir dataA, dataB, backups;
    WriteSchoolLibrary(dataA.filePath("Biblioth.bd"));
    WriteSchoolLibrary(dataB.filePath("Biblioth.bd"));
    Computer a(dataA.path(), "PC-AUSGABE");
    Computer b(dataB.path(), "PC-BUECHEREI");
    a.g.SichrgPfad = b.g.SichrgPfad = TGlobals::AddBackslash(backups.path());
    a.start();
    b.start();
    a.lend(1);
    ASSERT_TRUE(a.c.SaveWithBackups());
    b.lend(2);
    ASSERT_TRUE(b.c.SaveWithBackups()); // its first save: whose copy was there, it cannot know
    EXPECT_EQ(LentIn(backups.filePath("Biblioth.bd")), QList<int>{2});
    a.lend(3);
    ASSERT_TRUE(a.c.SaveWithBackups());
    const QString own = backups.filePath("Biblioth_von_PC-AUSGABE_2026-12-14_08-02-00.bd");
    EXPECT_EQ(LentIn(backups.filePath("Biblioth.bd")), QList<int>{2});
    EXPECT_EQ(LentIn(own), (QList<int>{1, 3}));
    EXPECT_EQ(a.prompts.shown.back().text,
              SecondCopyAsideText(backups.filePath("Biblioth.bd"), own));
    a.lend(4);
    ASSERT_TRUE(a.c.SaveWithBackups()); // into its own from now on, without a word
    EXPECT_EQ(LentIn(own), (QList<int>{1, 3, 4}));
    EXPECT_EQ(a.prompts.shown.size(), 1u);
}

namespace {
// The real file system, where another program's save lands while this one
// writes its new file.
class RacingFileOps : public QtFileOps {
public:
    QString other; // a finished data file of the other program
    std::unique_ptr<FileWriter> create(const QString &path) override {
        if (!other.isEmpty() && path.endsWith("Biblioth.bd.neu")) {
            const QString data = path.left(path.size() - 4);
            EXPECT_TRUE(QtFileOps::replace(std::exchange(other, QString()), data));
        }
        return QtFileOps::create(path);
    }
};
} // namespace

// The other program's save lands after this save looked at the file but
// before its new file takes the data file's name: the last look finds it,
// and the new file becomes this run's own copy.
TEST(TwoPrograms, ASaveLandingWhileThisOneWritesIsNotWrittenOver) {
    QTemporaryDir shared;
    WriteSchoolLibrary(shared.filePath("Biblioth.bd"));
    TestWorld w;
    w.clock.set(kMorning);
    TGlobals &g = *w.g;
    g.DatenPfad = TGlobals::AddBackslash(shared.path());
    AnsweringPrompts prompts;
    MemorySettingsStore settings;
    RecordingHost host;
    RacingFileOps ops;
    DataFileController c{g, prompts, settings, host, &ops};
    c.SetWorkplace({"PC-BUECHEREI", "lehrer", 1});
    ASSERT_TRUE(c.OpenStandardFileAtStart());
    g.Buchliste.FindBySignatur("MA000001")->FindExemplar(6)->Ausleihen(1, Day(2026, 12, 14));

    // The other program's library, with copy 1 lent.
    {
        TestWorld t;
        t.addSet("MA000001", 6, "Mathematik 7");
        t.addSchueler(1, "Anna", "Berg", "7a");
        t.g->Buchliste[0]->FindExemplar(1)->Ausleihen(1, Day(2026, 12, 14));
        ASSERT_TRUE(SaveDataFile(*t.g, shared.filePath("anders.bd"), DefaultFileOps(), nullptr));
        ops.other = shared.filePath("anders.bd");
    }
    ASSERT_TRUE(c.SaveWithBackups());
    const QString own = shared.filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-00-00.bd");
    EXPECT_EQ(LentIn(shared.filePath("Biblioth.bd")), QList<int>{1});
    EXPECT_EQ(LentIn(own), QList<int>{6});
    EXPECT_FALSE(QFile::exists(shared.filePath("Biblioth.bd.neu")));
    EXPECT_TRUE(QDir(shared.path()).entryList({"Biblioth.~*"}, QDir::Files).isEmpty());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, SavedAsideText(shared.filePath("Biblioth.bd"), own));
}
