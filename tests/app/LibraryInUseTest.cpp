// The main window on a library that another program has open: offscreen,
// with a real marker held by a second holder in this test program.

#include "records/LibraryInUse.h"
#include "platform/FileOps.h"
#include "platform/LibraryMarker.h"
#include "records/DataFile.h"
#include "records/TempFiles.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"
#include "ui_UMain.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// The files of the data folder with their content.
QMap<QString, QByteArray> Files(const QString &dir) {
    QMap<QString, QByteArray> m;
    for (const QString &n : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(QDir(dir).filePath(n));
        m[n] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return m;
}

// Another program on the library lends MA000002-1 to Dieter Müller: its
// temporary file, whose content is returned (empty when it was not written).
QByteArray OtherProgramLends(GuiHarness &h) {
    TestWorld t;
    LoadDataFile(*t.g, h.dataFile(), DefaultFileOps());
    t.g->DatenPfad = h.g().DatenPfad;
    TBuchSatz *set = t.g->Buchliste.FindBySignatur(QStringLiteral("MA000002"));
    set->FindExemplar(1)->Ausleihen(4, Day(2026, 12, 12));
    return SaveTemp(*t.g, *set, DefaultFileOps()) ? TempFileImage(*set) : QByteArray();
}

const MarkerHolder kOther{QStringLiteral("PC-AUSGABE"), QStringLiteral("mueller"),
                          QDateTime(QDate(2026, 12, 12), QTime(7, 45)), 4711};
} // namespace

TEST(LibraryInUse, TheWindowOnlyReadsAndABookingAtTheDeskIsRefused) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    LibraryMarker other({kOther.computer, kOther.user, kOther.process});
    ASSERT_EQ(other.acquire(h.dataFile(), kOther.since), LibraryMarker::Acquire::Ok);
    const QMap<QString, QByteArray> before = Files(h.dir());
    h.prompts.expectFull({InUseQuestion(h.dataFile(), kOther, true, true), MsgButton::Ok,
                          InUseCaption(), MsgButtons::OkCancel, MsgButton::Ok});
    ASSERT_TRUE(h.start());
    EXPECT_TRUE(h.main()->windowTitle().endsWith(S(u" - nur zum Lesen geöffnet")));
    EXPECT_GT(h.ui()->LVSchue->rowCount(), 0); // the lists work

    h.prompts.expect(LibraryInUseText());
    h.bookAtDesk(S(u"Zander, Anna"), QStringLiteral("EN000005"), QStringLiteral("1"));
    EXPECT_TRUE(
        h.g().Buchliste.FindBySignatur(QStringLiteral("EN000005"))->FindExemplar(1)->Zurueck);

    // Closing with the copy still in the fields: its input is dropped.
    h.dialogs.onPendingInput = [](int, const QString &) { return PendingAnswer::Ignorieren; };
    EXPECT_TRUE(h.close());
    EXPECT_EQ(Files(h.dir()), before); // nothing written, the holder's marker kept
}

TEST(LibraryInUse, DecliningToReadEndsTheProgram) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    LibraryMarker other({kOther.computer, kOther.user, kOther.process});
    ASSERT_EQ(other.acquire(h.dataFile(), kOther.since), LibraryMarker::Acquire::Ok);
    h.prompts.expectFull({InUseQuestion(h.dataFile(), kOther, true, true), MsgButton::Cancel,
                          InUseCaption(), MsgButtons::OkCancel, MsgButton::Ok});
    ASSERT_TRUE(h.start());
    EXPECT_TRUE(h.waitFor([&h] { return !h.main()->isVisible(); }));
    EXPECT_EQ(h.g().Buchliste.Count(), 0);
}

TEST(LibraryInUse, ANormalCloseLeavesNoMarker) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    const QString marker = LibraryMarker::markerPath(h.dataFile());
    EXPECT_TRUE(QFile::exists(marker));
    h.g().Modified = true;
    EXPECT_TRUE(h.close());
    EXPECT_FALSE(QFile::exists(marker));
}

// The holder ends without saving (a crash) while a booking of its lies in a
// temporary file only. The window that only read the library takes it with
// "Standard-Buchdatei öffnen": the recovery dialog offers that booking before
// anything is written, and the library keeps the loans of both programs.
TEST(LibraryInUse, TakingTheLibraryOffersWhatTheHolderLeft) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    // A second user of this computer: once its program has ended, its
    // marker is taken without a question.
    const MarkerHolder holder{MarkerSelf::current().computer, kOther.user, kOther.since, 4711};
    LibraryMarker other({holder.computer, holder.user, holder.process});
    ASSERT_EQ(other.acquire(h.dataFile(), holder.since), LibraryMarker::Acquire::Ok);
    h.prompts.expectFull({InUseQuestion(h.dataFile(), holder, true, true), MsgButton::Ok,
                          InUseCaption(), MsgButtons::OkCancel, MsgButton::Ok});
    ASSERT_TRUE(h.start());
    ASSERT_TRUE(h.g().LibraryInUse);

    // The holder lends MA000002-1 to Dieter Müller and crashes.
    ASSERT_FALSE(OtherProgramLends(h).isEmpty());
    other.abandon();

    h.dialogs.onTempFiles = [](QList<TempFileEntry> &, const QString &) { return true; };
    h.ui()->WH1->trigger();
    ASSERT_EQ(h.dialogs.tempFileRowsShown.size(), 1);
    ASSERT_EQ(h.dialogs.tempFileRowsShown[0].size(), 1);
    EXPECT_TRUE(h.dialogs.tempFileRowsShown[0][0].checked);
    EXPECT_FALSE(h.g().LibraryInUse);
    EXPECT_FALSE(h.main()->windowTitle().endsWith(S(u" - nur zum Lesen geöffnet")));

    h.bookAtDesk(S(u"Zander, Anna"), QStringLiteral("MA000002"), QStringLiteral("3"));
    h.dialogs.onPendingInput = [](int, const QString &) { return PendingAnswer::Ignorieren; };
    EXPECT_TRUE(h.close());
    TestWorld saved;
    LoadDataFile(*saved.g, h.dataFile(), DefaultFileOps());
    const TBuchSatz *set = saved.g->Buchliste.FindBySignatur(QStringLiteral("MA000002"));
    EXPECT_EQ(set->FindExemplar(1)->Schueler, 4);
    EXPECT_EQ(set->FindExemplar(3)->Schueler, 1);
    EXPECT_FALSE(QFile::exists(LibraryMarker::markerPath(h.dataFile())));
}

// A temporary file that another program wrote while this one has the
// library (the marker was ignored) is never written over: the booking at
// the desk of that book set goes into the data file at once, and neither
// that save nor closing deletes the other program's file.
TEST(LibraryInUse, AnotherProgramsTemporaryFileIsLeftAlone) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    const QByteArray others = OtherProgramLends(h);
    ASSERT_FALSE(others.isEmpty());
    const QString temp = TempFileName(h.g(), QStringLiteral("MA000002"));

    h.bookAtDesk(S(u"Zander, Anna"), QStringLiteral("MA000002"), QStringLiteral("3"));
    TestWorld saved;
    LoadDataFile(*saved.g, h.dataFile(), DefaultFileOps());
    EXPECT_EQ(
        saved.g->Buchliste.FindBySignatur(QStringLiteral("MA000002"))->FindExemplar(3)->Schueler,
        1);
    QFile f(temp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), others);
    f.close();

    h.dialogs.onPendingInput = [](int, const QString &) { return PendingAnswer::Ignorieren; };
    EXPECT_TRUE(h.close());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), others);
}
