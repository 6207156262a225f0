// A change of library that fails or is declined leaves the run as it was:
// making a viewed file the standard file, a copy over the standard file, a
// take-over whose read fails; and a run notes only what it read.

#include "DataFileTestSupport.h"

#include "platform/LibraryMarker.h"
#include "records/DataFileCandidates.h"
#include "records/LibraryInUse.h"

#include <QDir>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {
const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0));

// The real file system where, while `failing`, no save can make its new
// file and, with `putBackFails`, a library kept aside cannot be renamed.
class SavesFail : public FaultyFileOps {
public:
    bool failing = false, putBackFails = false;
    std::unique_ptr<FileWriter> createNew(const QString &path) override {
        if (failing && path.endsWith(QStringLiteral("Biblioth.bd.neu")))
            return nullptr;
        return FaultyFileOps::createNew(path);
    }
    bool rename(const QString &from, const QString &to) override {
        if (failing && putBackFails && from.endsWith(QStringLiteral("_ersetzt.bd")))
            return false;
        return FaultyFileOps::rename(from, to);
    }
};

struct WithOps {
    SavesFail fileOps;
};

// One program on a data folder whose standard file holds the library
// "Schule", and a second file "Archiv.bd" there to view.
struct Library : WithOps, ProgramRun {
    QTemporaryDir folder;
    Library() : ProgramRun(QString(), kNow, QString(), &fileOps) {
        g.DatenPfad = TGlobals::AddBackslash(folder.path());
        g.DataFilePath = g.StandardFilePath();
        WriteLibrary(std(), "Schule", kNow.addDays(-1));
        WriteLibrary(archive(), "Archiv", kNow.addDays(-5));
    }
    QString std() const { return g.StandardFilePath(); }
    QString archive() const { return folder.filePath("Archiv.bd"); }
    QString marker() const { return LibraryMarker::markerPath(std()); }
    void view(const QString &file) {
        prompts.fileAnswers.push_back(file);
        ASSERT_TRUE(c.MIOpenClick(OpenSender::MIOpen));
        ASSERT_TRUE(g.ReadOnlyFile);
    }
    QStringList files() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList texts() const {
        QStringList t;
        for (const MessageRequest &r : prompts.shown)
            t << r.text;
        return t;
    }
};

// A marker as a program on another computer, or one that crashed on this
// one, leaves it.
QByteArray MarkerText(const QString &computer) {
    return "LQT: Diese Buchdatei ist in Benutzung.\nComputer=" + computer.toUtf8() +
           "\nBenutzer=sekretariat\nSeit=2026-12-14T07:30:00\nProzess=2147480000\n";
}
} // namespace

// "Datei als Standard-Buchdatei einrichten" whose save fails: the viewed
// file, the title and the menu items stay; the library it was to replace
// (saved by another program meanwhile, so kept under a name of its own) is
// back in its place, or, where that fails too, the user learns where it is.
// Once saving works again, the same choice does it and says where.
TEST(LibraryChange, MakingAFileStandardWhoseSaveFailsLeavesEverythingAsItWas) {
    for (const bool putBackFails : {false, true}) {
        SCOPED_TRACE(putBackFails);
        Library p;
        p.start(MsgButton::No);
        ASSERT_TRUE(p.opened);
        WriteLibrary(p.std(), "anderes Programm", kNow.addSecs(-30));
        p.view(p.archive());
        const QString title = p.host.title;
        const QString kept = p.folder.filePath("Biblioth_ersetzt.bd");

        p.fileOps.failing = true;
        p.fileOps.putBackFails = putBackFails;
        p.host.frage1Answer = Frage1Result::Ok;
        p.c.D1Click();

        EXPECT_EQ(p.g.DataFilePath, p.archive());
        EXPECT_TRUE(p.g.ReadOnlyFile);
        EXPECT_EQ(p.host.title, title);
        EXPECT_TRUE(p.host.itemsVisible);
        EXPECT_FALSE(QFile::exists(p.marker()));
        EXPECT_TRUE(p.texts().contains("Fehler beim Speichern!"));
        if (putBackFails) {
            EXPECT_EQ(Marker(kept), "anderes Programm");
            EXPECT_EQ(p.prompts.shown.back().text, KeptAsText(kept));
        } else {
            EXPECT_EQ(Marker(p.std()), "anderes Programm");
            EXPECT_FALSE(QFile::exists(kept));
        }

        p.fileOps.failing = false;
        p.prompts.shown.clear();
        p.c.D1Click();
        EXPECT_EQ(Marker(p.std()), "Archiv");
        EXPECT_EQ(Marker(kept), "anderes Programm");
        const QString done = QStringLiteral("Die aktuelle Datei ist jetzt Ihre neue Standard-Buchdatei.");
        EXPECT_EQ(p.prompts.shown.back().text,
                  putBackFails ? done : done + QStringLiteral("\r\r") + KeptAsText(kept));
        EXPECT_TRUE(QFile::exists(p.marker()));
        p.c.ReleaseLibrary();
    }
}

// A copy to another medium whose target is the standard file, made while
// another file is viewed, replaces the library: it asks what making a file
// the standard file asks, keeps the library it replaces as a backup, and
// the marker follows the file the run shows.
TEST(LibraryChange, ACopyOverTheStandardFileIsMakingItTheStandardFile) {
    Library p;
    p.start(MsgButton::No);
    p.view(p.archive());
    p.g.PwB = true;
    p.host.frage1Answer = Frage1Result::Ok;
    p.host.passwordOk = false;
    const auto copyOverStandard = [&p] {
        p.prompts.fileAnswers.push_back(p.std());
        p.prompts.answers = {MsgButton::Yes}; // "Vorhandene Datei überschreiben?"
        return p.c.MISaveNClick(SaveSender::MISaveN);
    };
    EXPECT_FALSE(copyOverStandard()); // the administrator password is not given
    EXPECT_EQ(p.host.frage1Asked, 1);
    EXPECT_EQ(Marker(p.std()), "Schule");
    EXPECT_FALSE(QFile::exists(p.marker()));
    EXPECT_TRUE(p.g.ReadOnlyFile);

    p.host.passwordOk = true;
    EXPECT_TRUE(copyOverStandard());
    EXPECT_EQ(p.host.frage1Asked, 2);
    EXPECT_EQ(Marker(p.std()), "Archiv");
    EXPECT_EQ(Marker(p.folder.filePath("Biblioth.~ B")), "Schule");
    EXPECT_FALSE(p.g.ReadOnlyFile);
    EXPECT_EQ(p.g.DataFilePath, p.std());
    EXPECT_TRUE(QFile::exists(p.marker()));
    p.c.ReleaseLibrary();
    EXPECT_FALSE(QFile::exists(p.marker()));
}

// Taking the library from another program ("Standard-Buchdatei öffnen" in a
// run that only read it) ends in a file that cannot be read: the other
// program's marker is put back as it was, not removed.
TEST(LibraryChange, ATakeOverWhoseReadFailsPutsTheMarkerBack) {
    struct Case {
        const char *what;
        QString computer;
        std::initializer_list<MsgButton> answers; // at start, then at the take-over
    };
    const Case cases[] = {
        {"another computer, opened anyway", "PC-AUSGABE", {MsgButton::Yes, MsgButton::No}},
        {"a crash on this computer", QSysInfo::machineHostName(), {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        NoFileLocks noLocks; // the marker is all there is, as on a share
        Library p;
        const QByteArray foreign = MarkerText(k.computer);
        if (k.answers.size() == 0) { // the crash comes while this run views a file
            p.start(MsgButton::No);
            p.view(p.archive());
        } else {
            ASSERT_TRUE(WriteBytes(p.marker(), foreign));
            p.prompts.answers = {*k.answers.begin()}; // read only
            p.start(MsgButton::No);
            ASSERT_TRUE(p.c.InUseElsewhere());
        }
        ASSERT_TRUE(WriteBytes(p.marker(), foreign));
        ASSERT_TRUE(WriteBytes(p.std(), QByteArray("\x0c\x00\x05\x00\x00\x00", 6))); // damaged
        const QString title = p.host.title;
        if (k.answers.size() > 1)
            p.prompts.answers = {*(k.answers.begin() + 1)}; // open anyway
        p.c.WH1Click();
        EXPECT_EQ(ReadBytes(p.marker()), foreign);
        EXPECT_EQ(p.host.title, title);
        p.c.ReleaseLibrary();
        EXPECT_EQ(ReadBytes(p.marker()), foreign);
    }
}

// A start that only reads the library (another program has it open) and
// cannot read it: once that program is gone and another file is made the
// standard file, the unreadable file is kept under a name of its own, never
// rotated away as a backup.
TEST(LibraryChange, AFileAReadOnlyStartCouldNotReadIsKeptWhenAnotherBecomesStandard) {
    Library p;
    const QByteArray damaged("\x0c\x00\x05\x00\x00\x00", 6);
    ASSERT_TRUE(WriteBytes(p.std(), damaged));
    {
        LibraryMarker other({"PC-AUSGABE", "sekretariat", 4711});
        ASSERT_EQ(other.acquire(p.std(), kNow), LibraryMarker::Acquire::Ok);
        p.start(MsgButton::No); // "OK": read only
        ASSERT_TRUE(p.c.InUseElsewhere());
        ASSERT_FALSE(p.opened);
    }
    p.view(p.archive());
    p.host.frage1Answer = Frage1Result::Ok;
    p.c.D1Click();
    ASSERT_EQ(Marker(p.std()), "Archiv");
    for (int i = 1; i <= 3; ++i) // the saves of the day
        p.save(QStringLiteral("Änderung %1").arg(i));
    EXPECT_EQ(ReadBytes(p.folder.filePath("Biblioth_unlesbar.bd")), damaged);
    p.c.ReleaseLibrary();
}

namespace {
// Another program of a newer version saves the library while this one reads
// it at start: the read that follows cannot read what it wrote.
class NewerProgramSavesMeanwhile : public FaultyFileOps {
public:
    QString standard;
    int reads = 0;
    std::optional<QByteArray> readAll(const QString &path) override {
        std::optional<QByteArray> bytes = FaultyFileOps::readAll(path);
        if (path == standard && ++reads == 1) {
            Bytes newer;
            newer.w(13).i(0).i(0);
            WriteBytes(standard + ".x", newer.d);
            QtFileOps::replace(standard + ".x", standard);
        }
        return bytes;
    }
};
struct WithNewer {
    NewerProgramSavesMeanwhile newer;
    QTemporaryDir folder;
};
struct NewerLibrary : WithNewer, ProgramRun {
    NewerLibrary() : ProgramRun(folder.path(), kNow, QString(), &newer) {}
};
} // namespace

// What a run notes as read is what it loaded: the first save does not
// write over the newer program's file but keeps this run's data in a file
// of its own.
TEST(LibraryChange, ARunNotesOnlyWhatItLoaded) {
    NewerLibrary p;
    p.newer.standard = p.g.StandardFilePath();
    WriteLibrary(p.newer.standard, "Schule", kNow.addDays(-1));
    p.start(MsgButton::No);
    ASSERT_TRUE(p.opened);
    const QByteArray theirs = ReadBytes(p.newer.standard);
    ASSERT_EQ(p.newer.reads, 2);
    p.g.Buchliste[0]->Titel = "heute";
    p.c.SaveWithBackups();
    EXPECT_EQ(ReadBytes(p.newer.standard), theirs);
    const QStringList own = QDir(p.folder.path()).entryList({"Biblioth_von_*.bd"}, QDir::Files);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(Marker(p.folder.filePath(own[0])), "heute");
    p.c.ReleaseLibrary();
}
