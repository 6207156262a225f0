// The program killed at a chosen step of its closing save (a child process of
// this test program, ended by the file-system layer itself), and the start
// after it; and the start of the main window on a folder whose data file went
// missing while its new file, a backup and a temporary file lie beside it.

#include "platform/FileOps.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/TempFiles.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

#include <gtest/gtest.h>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Lends EN000005 copy 1 to person 4 as the desk does: the temporary file at
// once, the data file later.
void Book(TGlobals &g) {
    TBuchSatz *en = g.Buchliste.FindBySignatur(QStringLiteral("EN000005"));
    en->FindExemplar(1)->Ausleihen(4, DateToDateTime(QDate(2026, 12, 12)));
    QtFileOps ops;
    EXPECT_TRUE(SaveTemp(g, *en, ops));
    g.Modified = true;
}

bool Booked(TGlobals &g) {
    const TBuchSatz *en = g.Buchliste.FindBySignatur(QStringLiteral("EN000005"));
    return en && en->FindExemplar(1) && en->FindExemplar(1)->Schueler == 4 &&
           !en->FindExemplar(1)->Zurueck;
}

// Moves the data files and temporary files of `from` into `to` (times kept).
void MoveLibrary(const QString &from, const QString &to) {
    for (const QString &n :
         QDir(from).entryList({QStringLiteral("Biblioth*"), QStringLiteral("~*.tmp")}, QDir::Files))
        ASSERT_TRUE(QFile::rename(QDir(from).filePath(n), QDir(to).filePath(n)));
}
} // namespace

// Run by SaveKilled below as a process of its own: a library with its backup
// chain, a booking, and the window closed with the kill step set.
TEST(DISABLED_SaveKilledChild, ClosesAfterABooking) {
    const QByteArray killAt = qgetenv("LQT_CHILD_KILL_AT");
    ASSERT_FALSE(killAt.isEmpty());
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    for (const char *b : {"~01", "~02", "~03", "~04", "~05"})
        ASSERT_TRUE(QFile::copy(h.dataFile(), h.dir() + QStringLiteral("Biblioth.") + b));
    ASSERT_TRUE(h.start());
    Book(h.g());
    std::printf("LQT_CHILD_DIR=%s\n", h.dir().toLocal8Bit().constData());
    std::fflush(stdout);
    qputenv("LQT_KILL_AT_STEP", killAt);
    h.close();
    ADD_FAILURE() << "the closing save was not killed at " << killAt.constData();
}

TEST(SaveKilled, AtAChosenStepOfTheClosingSaveTheNextStartShowsTheBooking) {
    // Before the old file gets its backup name, before the new file takes
    // the data file's name, and before the folder is flushed after that.
    for (const char *step : {"link:1", "replace:1", "sync:1"}) {
        SCOPED_TRACE(step);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LQT_KILL_AT_STEP"));
        env.insert(QStringLiteral("LQT_CHILD_KILL_AT"), QString::fromLatin1(step));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=DISABLED_SaveKilledChild.*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << out.toStdString();
        const QString dir =
            out.section(QStringLiteral("LQT_CHILD_DIR="), 1, 1).section(u'\n', 0, 0);
        ASSERT_FALSE(dir.isEmpty()) << out.toStdString();

        GuiHarness h;
        MoveLibrary(dir, h.dir());
        QDir(dir).removeRecursively(); // the killed run could not tidy up
        h.dialogs.onTempFiles = [](QList<TempFileEntry> &, const QString &) { return true; };
        // No question: the data file is there. A new file the save had
        // written in full is kept, and said.
        const QString kept = h.dir() + QStringLiteral("Biblioth_gefunden.bd");
        const bool neuLeft = QFile::exists(h.dataFile() + QStringLiteral(".neu"));
        if (neuLeft)
            h.prompts.expectFull({CutOffFilesKeptText(kept, {}), MsgButton::Ok, FoundFilesCaption(),
                                  MsgButtons::Ok, std::nullopt});
        ASSERT_TRUE(h.start());
        EXPECT_EQ(QFile::exists(kept), neuLeft);
        EXPECT_TRUE(QFile::exists(h.dataFile()));
        EXPECT_TRUE(Booked(h.g()));
        EXPECT_GT(h.ui()->LVSchue->rowCount(), 0);
        EXPECT_TRUE(h.close());
    }
}

namespace {
void SetTime(const QString &path, const QDateTime &t) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

// What the old save left when it was cut off between its two renames: the
// old file went into the backups, the new one (with a loan of MA000002) still
// has its own name, and a later booking has its temporary file.
void LeaveCutOffSave(GuiHarness &h) {
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(QFile::rename(h.dataFile(), h.dir() + QStringLiteral("Biblioth.~05")));
    SetTime(h.dir() + QStringLiteral("Biblioth.~05"), QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
    h.writeDataFile([](TGlobals &g) {
        BuildMainFixture(g);
        g.Buchliste.FindBySignatur(QStringLiteral("MA000002"))
            ->FindExemplar(3)
            ->Ausleihen(3, DateToDateTime(QDate(2026, 12, 12)));
    });
    const QString neu = h.dataFile() + QStringLiteral(".neu");
    ASSERT_TRUE(QFile::rename(h.dataFile(), neu));
    SetTime(neu, QDateTime(QDate(2026, 12, 12), QTime(9, 50)));
    TGlobals later(&h.clock, h.dir());
    later.SetNummernFormate();
    BuildMainFixture(later);
    Book(later);
    SetTime(h.dir() + QStringLiteral("~EN000005.tmp"),
            QDateTime(QDate(2026, 12, 12), QTime(9, 55)));
}

FakePrompts::Expect MissingFileQuestion(const GuiHarness &h, MsgButton answer) {
    return {S(u"Die Standard-Buchdatei\r") + h.dataFile() +
                S(u"\rwurde nicht gefunden. Im Datenordner liegen aber noch vollständige "
                  u"Buchdateien, die neueste zuerst:\r\r"
                  u"Biblioth.bd.neu vom 12.12.2026, 09:50:00\r"
                  u"Biblioth.~05 vom 11.12.2026, 10:00:00\r"
                  u"\rAußerdem liegen dort eine Zwischendatei mit Ausleihen oder "
                  u"Sondereinträgen, die nicht mehr gespeichert wurden; sie werden anschließend "
                  u"angezeigt und nicht gelöscht.\r"
                  u"\rSoll die neueste, Biblioth.bd.neu vom 12.12.2026, 09:50:00, als "
                  u"Standard-Buchdatei wiederhergestellt und geöffnet werden?\r\r"
                  u"Mit \"Nein\" startet das Programm ohne Daten; die gefundenen Dateien bleiben "
                  u"erhalten (Biblioth.bd.neu unter dem Namen Biblioth_gefunden.bd)."),
            answer, S(u"Standard-Buchdatei nicht gefunden"), MsgButtons::YesNo, MsgButton::Yes};
}

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(SaveKilled, AMissingDataFileIsOfferedForRestoringAndRestoredWithTheLaterBooking) {
    GuiHarness h;
    LeaveCutOffSave(h);
    h.prompts.expectFull(MissingFileQuestion(h, MsgButton::Yes));
    // (without a history nothing tells which states the new file goes on
    // from: the backup is set aside and named)
    h.prompts.expect(RestoredOffLineText(h.dataFile() + S(u".neu"), false,
                                         h.dir() + S(u"Biblioth_gefunden_2026-12-12_10-00-00"),
                                         {S(u"Biblioth.~05 vom 11.12.2026, 10:00:00")}));
    h.dialogs.onTempFiles = [](QList<TempFileEntry> &rows, const QString &) {
        EXPECT_TRUE(rows.value(0).checked); // newer than the restored file
        return true;
    };
    ASSERT_TRUE(h.start());
    ASSERT_EQ(h.dialogs.tempFileLabel1Shown.size(), 1);
    EXPECT_TRUE(h.dialogs.tempFileLabel1Shown[0].endsWith(
        S(u"Dateien ohne Häkchen werden nicht verworfen, denn ihr Inhalt fehlt in den geladenen "
          u"Daten:\rsie werden unverändert in einen eigenen Ordner Biblioth_gefunden_... im "
          u"Datenordner gelegt.")));
    EXPECT_FALSE(h.g().ReadOnlyFile);
    EXPECT_FALSE(h.g().Modified); // the booking was taken over and saved
    EXPECT_TRUE(Booked(h.g()));
    EXPECT_FALSE(QFile::exists(h.dir() + QStringLiteral("~EN000005.tmp")));
    EXPECT_GT(h.ui()->LVSchue->rowCount(), 0);
    TGlobals back(&h.clock, h.dir());
    QtFileOps ops;
    LoadDataFile(back, h.dataFile(), ops);
    EXPECT_TRUE(Booked(back));
    EXPECT_EQ(back.Buchliste.FindBySignatur(QStringLiteral("MA000002"))->FindExemplar(3)->Schueler,
              3);
    EXPECT_TRUE(h.close());
}

TEST(SaveKilled, DecliningTheRestoreLosesNoFileAndTheNextStartOffersTheLibraryAgain) {
    GuiHarness h;
    LeaveCutOffSave(h);
    const QByteArray neu = ReadAll(h.dataFile() + QStringLiteral(".neu"));
    const QByteArray backup = ReadAll(h.dir() + QStringLiteral("Biblioth.~05"));
    const QString tempFile = h.dir() + QStringLiteral("~EN000005.tmp");
    const QByteArray temp = ReadAll(tempFile);
    h.prompts.expectFull(MissingFileQuestion(h, MsgButton::No));
    // The leftover belongs to the library that was not read: it is only
    // listed, and a tick the user tries to set takes nothing over.
    h.dialogs.onTempFiles = [](QList<TempFileEntry> &rows, const QString &label2) {
        EXPECT_FALSE(rows.value(0).checked);
        EXPECT_EQ(label2, S(u"Es ist keine Buchdatei geladen."));
        rows[0].checked = true;
        return true;
    };
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.dialogs.tempFileLabel1Shown, QStringList{TempDialogLabel1Kept()});
    EXPECT_EQ(h.dialogs.tempFileTakeOverShown, QList<bool>{false});
    EXPECT_EQ(h.g().Buchliste.Count(), 0);
    EXPECT_FALSE(h.g().Modified);

    // Closing without a change writes no standard file and moves nothing.
    EXPECT_TRUE(h.close());
    EXPECT_FALSE(QFile::exists(h.dataFile()));
    EXPECT_EQ(ReadAll(h.dir() + QStringLiteral("Biblioth_gefunden.bd")), neu);
    EXPECT_EQ(ReadAll(h.dir() + QStringLiteral("Biblioth.~05")), backup);
    EXPECT_EQ(ReadAll(tempFile), temp);

    // The next start offers the newest complete file again; restored, the
    // booking of the temporary file is offered as after any crash.
    GuiHarness again;
    MoveLibrary(h.dir(), again.dir());
    again.prompts.expectFull(
        {S(u"Die Standard-Buchdatei\r") + again.dataFile() +
             S(u"\rwurde nicht gefunden. Im Datenordner liegen aber noch vollständige "
               u"Buchdateien, die neueste zuerst:\r\r"
               u"Biblioth_gefunden.bd vom 12.12.2026, 09:50:00\r"
               u"Biblioth.~05 vom 11.12.2026, 10:00:00\r"
               u"\rAußerdem liegen dort eine Zwischendatei mit Ausleihen oder "
               u"Sondereinträgen, die nicht mehr gespeichert wurden; sie werden anschließend "
               u"angezeigt und nicht gelöscht.\r"
               u"\rSoll die neueste, Biblioth_gefunden.bd vom 12.12.2026, 09:50:00, als "
               u"Standard-Buchdatei wiederhergestellt und geöffnet werden?\r\r"
               u"Mit \"Nein\" startet das Programm ohne Daten; die gefundenen Dateien bleiben "
               u"erhalten."),
         MsgButton::Yes, S(u"Standard-Buchdatei nicht gefunden"), MsgButtons::YesNo,
         MsgButton::Yes});
    again.prompts.expect(RestoredOffLineText(
        again.dir() + S(u"Biblioth_gefunden.bd"), false,
        again.dir() + S(u"Biblioth_gefunden_2026-12-12_10-00-00"),
        {S(u"Biblioth.~05 vom 11.12.2026, 10:00:00")}));
    again.dialogs.onTempFiles = [](QList<TempFileEntry> &rows, const QString &) {
        EXPECT_TRUE(rows.value(0).checked); // newer than the restored file
        return true;
    };
    ASSERT_TRUE(again.start());
    EXPECT_EQ(again.dialogs.tempFileTakeOverShown, QList<bool>{true});
    EXPECT_TRUE(Booked(again.g()));
    EXPECT_EQ(
        again.g().Buchliste.FindBySignatur(QStringLiteral("MA000002"))->FindExemplar(3)->Schueler,
        3);
    EXPECT_FALSE(again.g().Modified); // taken over and saved
    EXPECT_TRUE(again.close());
    EXPECT_EQ(ReadAll(again.dir() + QStringLiteral("Biblioth_gefunden.bd")), neu);
}
