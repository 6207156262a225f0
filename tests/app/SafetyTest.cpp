// The main window with a standard file it cannot read, a save that fails
// while the saving notice is up or at the close, and the test phase, which
// keeps nothing: offscreen, with scripted answers.

#include "app/MainListViews.h"
#include "app/OptionCommands.h"
#include "app/UHinweisSp.h"
#include "lending/UDesk.h"
#include "platform/FileOps.h"
#include "platform/QSettingsStore.h"
#include "platform/gui/SingleInstance.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/TempFiles.h"
#include "settings/OptChLogic.h"
#include "tests/app/MainFixture.h"
#include "tests/records/DataFileTestSupport.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <latch>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

QByteArray ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool NoticeVisible() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFHinweisSp *>(w) && w->isVisible())
            return true;
    return false;
}

QString UnreadableQuestion(const GuiHarness &h) {
    return S(u"Die Standard-Buchdatei\r") + h.dataFile() +
           S(u"\rkonnte beim Programmstart nicht gelesen werden; ihre Daten sind nicht geladen."
             u"\r\rSoll sie jetzt durch die aktuellen Daten ersetzt werden? Die unlesbare Datei "
             u"wird dabei unter dem Namen\r") +
           h.dir() + S(u"Biblioth_unlesbar.bd") +
           S(u"\raufbewahrt.\r\rMit \"Nein\" wird nichts gespeichert, und die Datei bleibt "
             u"unverändert.");
}

// A save at closing that wrote nothing asks before the program ends.
const QString kNotSavedAtClose =
    S(u"Die Änderungen seit dem letzten Speichern sind nicht gespeichert. Wenn Sie das Programm "
      u"jetzt beenden, können sie verloren gehen.\r\rÜber das Menü 'Datei' können Sie mit "
      u"'Sicherungskopie auf Datenträger ...' die Daten vorher an einem anderen Ort sichern.\r\r"
      u"Programm trotzdem beenden?");
void ExpectNotSavedAtClose(GuiHarness &h, MsgButton answer) {
    h.prompts.expectFull(
        {kNotSavedAtClose, answer, S(u"Nicht gespeichert"), MsgButtons::YesNo, MsgButton::No});
}

// A damaged standard file (version 12, five book sets announced, a few bytes)
// and a temporary file left over from an earlier run; the start reports the file.
QByteArray DamagedLibraryWithLeftover(GuiHarness &h) {
    h.prompts.expect(S(u"Die Datei \"") + h.dataFile() +
                     S(u"\" ist beschädigt oder unvollständig und kann nicht gelesen werden. Das "
                       u"Programm startet ohne Daten. Die Datei wird nicht überschrieben, solange "
                       u"Sie das nicht ausdrücklich bestätigen."));
    const QByteArray damaged("\x0c\x00\x05\x00\x00\x00"
                             "AB",
                             8);
    QFile f(h.dataFile());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(damaged) == damaged.size());
    f.close();
    TGlobals earlier(&h.clock, h.dir());
    earlier.SetNummernFormate();
    BuildMainFixture(earlier);
    QtFileOps ops;
    EXPECT_TRUE(
        SaveTemp(earlier, *earlier.Buchliste.FindBySignatur(QStringLiteral("EN000005")), ops));
    return damaged;
}
} // namespace

TEST(UnreadableStandardFile, NoAnswerLetsTheEmptyLibraryOverwriteIt) {
    GuiHarness h;
    const QByteArray damaged = DamagedLibraryWithLeftover(h);
    // The leftover is only listed: it belongs to the library that was not read.
    h.dialogs.onTempFiles = [](QList<TempFileEntry> &rows, const QString &) {
        for (TempFileEntry &r : rows) {
            EXPECT_FALSE(r.checked);
            r.checked = true; // no tick box: ignored
        }
        return true;
    };
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.dialogs.tempFileTakeOverShown, QList<bool>{false});
    EXPECT_EQ(h.g().Buchliste.Count(), 0);
    EXPECT_FALSE(h.g().Modified);

    // After a change the autosave and the save on closing ask; the question
    // is never hidden under the saving notice.
    for (int i = 0; i < 2; ++i)
        h.prompts.expectFull({UnreadableQuestion(h), MsgButton::No,
                              S(u"Standard-Buchdatei nicht lesbar"), MsgButtons::YesNo,
                              MsgButton::No});
    h.prompts.onMessage = [&h](const MessageRequest &) {
        EXPECT_FALSE(NoticeVisible());
        EXPECT_EQ(h.dialogs.noticeShown, h.dialogs.noticeHidden);
    };
    h.g().Modified = true;
    h.main()->restartAutosave();
    h.main()->Timer1Timer(); // 30 seconds later
    // Nothing was saved: ending is asked.
    ExpectNotSavedAtClose(h, MsgButton::Yes);
    EXPECT_TRUE(h.close());

    EXPECT_EQ(h.prompts.shown.size(), 4u);
    EXPECT_EQ(ReadFile(h.dataFile()), damaged);
    EXPECT_TRUE(QFile::exists(h.dir() + QStringLiteral("~EN000005.tmp")));
    EXPECT_EQ(QDir(h.dir()).entryList({QStringLiteral("Biblioth*")}, QDir::Files),
              QStringList{QStringLiteral("Biblioth.bd")});
}

TEST(UnreadableStandardFile, YesKeepsItAsideAndSavesInItsPlace) {
    GuiHarness h;
    const QByteArray damaged = DamagedLibraryWithLeftover(h);
    h.dialogs.onTempFiles = [](QList<TempFileEntry> &, const QString &) { return true; };
    ASSERT_TRUE(h.start());
    EXPECT_FALSE(h.g().Modified);
    // A change, saved on closing: the unreadable file is kept under a name of
    // its own, and the temporary file of its library in a folder of its own.
    h.prompts.expect(UnreadableQuestion(h), MsgButton::Yes);
    const QString folder = h.dir() + S(u"Biblioth_gefunden_2026-12-12_10-00-00");
    h.prompts.expect(FoundFilesAsideText(QDir::toNativeSeparators(folder), QString()));
    h.g().Modified = true;
    EXPECT_TRUE(h.close());
    EXPECT_FALSE(h.g().Modified);
    EXPECT_EQ(ReadFile(h.dir() + QStringLiteral("Biblioth_unlesbar.bd")), damaged);
    EXPECT_FALSE(QFile::exists(h.dir() + QStringLiteral("~EN000005.tmp")));
    EXPECT_TRUE(QFile::exists(folder + S(u"/~EN000005.tmp")));
    TGlobals back(&h.clock, h.dir());
    QtFileOps ops;
    LoadDataFile(back, h.dataFile(), ops);
    EXPECT_EQ(back.Buchliste.Count(), 0);
}

TEST(SavingNotice, AFailedSaveIsNeverHiddenUnderIt) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    // The new file cannot be created (a folder has its name): every save fails.
    ASSERT_TRUE(QDir(h.dir()).mkdir(QStringLiteral("Biblioth.bd.neu")));
    int shownWithNotice = 0;
    h.prompts.onMessage = [&](const MessageRequest &) {
        shownWithNotice += NoticeVisible() || h.dialogs.noticeShown != h.dialogs.noticeHidden;
    };
    h.prompts.expect(S(u"Fehler beim Speichern!"));
    h.prompts.expect(S(u"Fehler beim Speichern!"));
    h.g().Modified = true;
    h.main()->restartAutosave();
    h.main()->Timer1Timer(); // the autosave
    EXPECT_TRUE(h.g().Modified);
    ExpectNotSavedAtClose(h, MsgButton::Yes);
    EXPECT_TRUE(h.close()); // the save on closing
    EXPECT_EQ(h.dialogs.noticeShown, 1);
    EXPECT_EQ(h.prompts.shown.size(), 3u);
    EXPECT_EQ(shownWithNotice, 0);
}

TEST(SingleInstanceGuard, OfSeveralStartsAtTheSameMomentExactlyOneRuns) {
    // Eight starts race for the guard, twenty times over; each round's first
    // instance stays until the others have asked it to come to the front.
    constexpr int kStarts = 8;
    for (int round = 0; round < 20; ++round) {
        const QString tag =
            QStringLiteral("LQT_Race_%1_%2").arg(QCoreApplication::applicationPid()).arg(round);
        std::latch ready(kStarts), done(kStarts);
        std::atomic<int> firsts = 0, others = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kStarts; ++i) {
            threads.emplace_back(QThread::create([&] {
                SingleInstance instance(tag);
                ready.arrive_and_wait();
                ++(instance.otherInstanceActivated(3000) ? others : firsts);
                done.arrive_and_wait();
            }));
            threads.back()->start();
        }
        for (auto &t : threads)
            ASSERT_TRUE(t->wait(20000));
        ASSERT_EQ(firsts.load(), 1) << "round " << round;
        EXPECT_EQ(others.load(), kStarts - 1);
    }
}

TEST(WindowPlace, TheWindowReopensWhereItWasClosed) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    h.main()->setGeometry(150, 120, 760, 540);
    h.processEvents();
    const QRect placed = h.main()->geometry();
    const QRect framed = h.main()->frameGeometry();
    ASSERT_NE(placed.topLeft(), framed.topLeft()) << "the test needs a window frame";
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(h.close());
        // What is stored is the client area's place, which is what a restore
        // can set before the window manager has framed the window.
        const auto stored = [&h](const char *name) {
            const auto v = h.settings().value(QString(), QString::fromLatin1(name));
            return v && v->data.size() == 4 ? qFromLittleEndian<qint32>(v->data.constData()) : -1;
        };
        EXPECT_EQ(QPoint(stored("PosLeft"), stored("PosTop")), placed.topLeft());
        ASSERT_TRUE(h.start());
        EXPECT_EQ(h.main()->geometry(), placed) << "cycle " << cycle;
        EXPECT_EQ(h.main()->frameGeometry(), framed) << "cycle " << cycle;
    }
}

TEST(DeskLayout, TheRedPanelMovesNothingElse) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    Ui::TFMain *ui = h.ui();
    TFDesk *desk = h.main()->desk();
    const auto field = [desk](const char *name) {
        QWidget *w = desk->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    // Where everything the user looks at or types into is, in window coordinates.
    const auto places = [&] {
        h.processEvents();
        QList<QRect> r;
        for (QWidget *w : {field("ESuchNumm"), field("EdSig"), field("EdNum"), field("EdKomment"),
                           field("BAction"), static_cast<QWidget *>(ui->LVBue)})
            r << QRect(w->mapTo(h.main(), QPoint(0, 0)), w->size());
        r << h.main()->geometry();
        return r;
    };
    h.clickRow(ui->LVSchue, h.column(ui->LVSchue, 1).indexOf(S(u"Müller, Dieter")));
    const QList<QRect> before = places();
    const auto scan = [&](const QString &sig) {
        field("EdSig")->setFocus();
        h.processEvents();
        static_cast<QLineEdit *>(field("EdSig"))->selectAll();
        h.type(sig);
        h.type(QStringLiteral("1"));
    };
    scan(QStringLiteral("DE000010")); // copy 1 is lent to Anna Zander
    ASSERT_TRUE(field("pnInfo")->isVisible());
    EXPECT_EQ(places(), before);
    EXPECT_GE(field("ESuchNumm")->height(), field("ESuchNumm")->sizeHint().height());
    scan(QStringLiteral("EN000005")); // in stock: the panel goes again
    ASSERT_FALSE(field("pnInfo")->isVisible());
    EXPECT_EQ(places(), before);
}

// After a start that read no library, a booking at the desk writes its
// temporary file only once the old library's are set aside: the booking of
// the old library under the same name is kept.
TEST(UnreadableStandardFile, ABookingAtTheDeskKeepsTheOldLibrarysTemporaryFile) {
    GuiHarness h;
    const QByteArray damaged = DamagedLibraryWithLeftover(h);
    const QString tempFile = h.dir() + QStringLiteral("~EN000005.tmp");
    const QByteArray oldBooking = ReadFile(tempFile);
    h.dialogs.onTempFiles = [](QList<TempFileEntry> &, const QString &) { return true; };
    ASSERT_TRUE(h.start());
    // A library built in this run that could not be saved yet.
    BuildMainFixture(h.g());
    h.main()->refillLists();
    const QString folder = h.dir() + S(u"Biblioth_gefunden_2026-12-12_10-00-00");
    h.prompts.expect(FoundFilesAsideText(QDir::toNativeSeparators(folder), QString()));
    h.bookAtDesk(S(u"Zander, Anna"), QStringLiteral("EN000005"), QStringLiteral("1"));
    EXPECT_FALSE(
        h.g().Buchliste.FindBySignatur(QStringLiteral("EN000005"))->FindExemplar(1)->Zurueck);
    EXPECT_EQ(ReadFile(folder + S(u"/~EN000005.tmp")), oldBooking);
    EXPECT_TRUE(QFile::exists(tempFile));
    EXPECT_NE(ReadFile(tempFile), oldBooking);
    EXPECT_EQ(ReadFile(h.dataFile()), damaged);

    // Closing asks before the unreadable file is replaced.
    h.prompts.expectFull({UnreadableQuestion(h), MsgButton::No,
                          S(u"Standard-Buchdatei nicht lesbar"), MsgButtons::YesNo, MsgButton::No});
    ExpectNotSavedAtClose(h, MsgButton::Yes);
    EXPECT_TRUE(h.close());
    EXPECT_EQ(ReadFile(h.dataFile()), damaged);
}

namespace {
// Who has copy `nummer` of the set `signatur` (0: in stock), in memory or in
// a data file.
int LentTo(const TGlobals &g, const char *signatur, int nummer) {
    const TExemplar *x =
        g.Buchliste.FindBySignatur(QString::fromLatin1(signatur))->FindExemplar(nummer);
    return x->Zurueck ? 0 : x->Schueler;
}
int LentTo(const QString &dataFile, const char *signatur, int nummer) {
    TGlobals g;
    LoadDataFile(g, dataFile, DefaultFileOps());
    return LentTo(g, signatur, nummer);
}

QStringList TempFilesIn(const QString &dir) {
    return QDir(dir).entryList({QStringLiteral("~*.tmp")}, QDir::Files);
}

// A loan at the desk while the data folder takes writes (its temporary file
// is written), then the folder stops taking any, and a second loan: it is
// only in memory, and the user is told so at once.
struct DiskFull {
    GuiHarness h;
    FaultyFileOps ops;

    DiskFull() {
        h.fileOps = &ops;
        h.writeDataFile(BuildMainFixture);
        EXPECT_TRUE(h.start());
        h.bookAtDesk(S(u"Zander, Anna"), QStringLiteral("MA000002"), QStringLiteral("1"));
        EXPECT_EQ(TempFilesIn(h.dir()), QStringList{QStringLiteral("~MA000002.tmp")});
        ops.fault = FaultyFileOps::Fault::Create;
        ops.fromThenOn = true;
        h.prompts.expect(S(u"Fehler beim Speichern!"));
        h.prompts.expectFull(
            {S(u"Die letzte Ausleihe, Rückgabe oder Änderung ist nicht gespeichert: Weder ihre "
               u"Zwischendatei noch die Büchereidatei konnten geschrieben werden. Sie ist nur im "
               u"Arbeitsspeicher vorhanden.\r\rBeenden Sie das Programm nicht, bevor das "
               u"Speichern wieder gelingt, z.B. wenn auf dem Datenträger wieder Platz ist oder "
               u"der Datenordner wieder beschrieben werden kann."),
             MsgButton::Ok, S(u"Nicht gespeichert"), MsgButtons::Ok, std::nullopt});
        h.bookAtDesk(S(u"Zander, Anna"), QStringLiteral("EN000005"), QStringLiteral("1"));
        EXPECT_EQ(LentTo(h.g(), "EN000005", 1), 1);
        EXPECT_TRUE(h.g().Modified);
        // The close saves, which fails, and asks; staying open is the default.
        h.prompts.expect(S(u"Fehler beim Speichern!"));
    }
};
} // namespace

TEST(FailedSaveAtClose, TheWindowStaysOpenAndTheNextCloseSavesTheLoans) {
    DiskFull d;
    ExpectNotSavedAtClose(d.h, MsgButton::No);
    EXPECT_FALSE(d.h.close());
    EXPECT_TRUE(d.h.main()->isVisible());
    EXPECT_EQ(TempFilesIn(d.h.dir()), QStringList{QStringLiteral("~MA000002.tmp")});
    EXPECT_EQ(LentTo(d.h.dataFile(), "EN000005", 1), 0);

    // The folder takes writes again: the close saves without a word.
    d.ops.fault = FaultyFileOps::Fault::None;
    EXPECT_TRUE(d.h.close());
    EXPECT_FALSE(d.h.g().Modified);
    EXPECT_EQ(LentTo(d.h.dataFile(), "MA000002", 1), 1);
    EXPECT_EQ(LentTo(d.h.dataFile(), "EN000005", 1), 1);
    EXPECT_TRUE(TempFilesIn(d.h.dir()).isEmpty());
}

TEST(FailedSaveAtClose, EndingAnywayKeepsTheTemporaryFilesOfTheRun) {
    DiskFull d;
    ExpectNotSavedAtClose(d.h, MsgButton::Yes);
    EXPECT_TRUE(d.h.close());
    EXPECT_EQ(TempFilesIn(d.h.dir()), QStringList{QStringLiteral("~MA000002.tmp")});
    EXPECT_EQ(LentTo(d.h.dataFile(), "MA000002", 1), 0);
}

// The test phase keeps nothing of what is tried in it: no save and no
// temporary file. What was pending when it began was saved first.
TEST(TestPhase, NothingTriedInItReachesTheLibraryAndTheLoanBeforeItIsSaved) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    h.bookAtDesk(S(u"Zander, Anna"), QStringLiteral("EN000005"), QStringLiteral("1"));
    ASSERT_TRUE(h.g().Modified);

    auto *options = h.main()->findChild<OptionCommands *>();
    ASSERT_NE(options, nullptr);
    OptChWerte w = LoadOptCh(*options);
    w.C2 = true;
    ASSERT_EQ(ApplyOptCh(*options, w), OptChOk::Close);
    ASSERT_TRUE(h.g().Testphase);
    EXPECT_EQ(LentTo(h.dataFile(), "EN000005", 1), 1);
    EXPECT_TRUE(TempFilesIn(h.dir()).isEmpty());

    h.bookAtDesk(S(u"Müller, Dieter"), QStringLiteral("EN000005"), QStringLiteral("2"));
    h.bookAtDesk(S(u"Müller, Dieter"), QStringLiteral("MA000002"), QStringLiteral("1"));
    EXPECT_EQ(LentTo(h.g(), "MA000002", 1), 4);
    EXPECT_TRUE(TempFilesIn(h.dir()).isEmpty());
    EXPECT_TRUE(h.close());

    // The next start, every answer its default.
    ProgramRun next(h.dir(), h.clock.now().addSecs(3600));
    next.start(MsgButton::Yes);
    ASSERT_TRUE(next.opened);
    EXPECT_TRUE(next.host.tempRows.isEmpty());
    EXPECT_EQ(LentTo(next.g, "EN000005", 1), 1);
    EXPECT_EQ(LentTo(next.g, "EN000005", 2), 0);
    EXPECT_EQ(LentTo(next.g, "MA000002", 1), 0);
    EXPECT_EQ(LentTo(h.dataFile(), "EN000005", 2), 0);
}
