// Start-up of the main window: empty start, a library, a crash left-over,
// the start password, the layout record, the close path and the single-instance guard.

#include "app/MainListViews.h"
#include "lending/DeskLogic.h"
#include "lending/UDesk.h"
#include "platform/FileOps.h"
#include "platform/QSettingsStore.h"
#include "platform/gui/SingleInstance.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/RegFunc.h"
#include "records/SettingsLoad.h"
#include "records/TempFiles.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

QByteArray StoredDesign(QSettingsStore &s) {
    auto v = s.value(QString(), QStringLiteral("design"));
    return v ? v->data : QByteArray();
}

// Stores a layout record (the given words, all others 0) and the window's edges.
void StoreLayout(QSettingsStore &s, const QList<std::pair<int, int>> &words, int top, int left) {
    QByteArray design(kDesignSize, '\0');
    for (const auto &[i, v] : words)
        SetDesignWord(design, i, qint16(v));
    RegKey key;
    ASSERT_TRUE(RegCreateKeyWrite(key, s, RegKeyPath()));
    ASSERT_TRUE(RegWriteBinary(key, QStringLiteral("design"), design.constData(), kDesignSize));
    ASSERT_TRUE(RegWriteInteger(key, QStringLiteral("PosTop"), top));
    ASSERT_TRUE(RegWriteInteger(key, QStringLiteral("PosLeft"), left));
}

void SetFileTime(const QString &path, const QDateTime &t) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}
} // namespace

TEST(Start, WithoutSettingsAndDataFileStartsEmpty) {
    GuiHarness h;
    ASSERT_TRUE(h.start());
    Ui::TFMain *ui = h.ui();
    EXPECT_EQ(h.prompts.passwordCaptions.size(), 1u); // the start password was asked
    EXPECT_EQ(h.g().DataFilePath, h.dataFile());
    EXPECT_FALSE(QFile::exists(h.dataFile()));
    EXPECT_EQ(ui->LVSchue->rowCount(), 0);
    EXPECT_EQ(ui->BLV1->rowCount(), 0);
    EXPECT_EQ(h.main()->statusPanelText(1), S(u"Personenanzahl: 0"));
    EXPECT_EQ(h.main()->statusPanelText(2), S(u"Anzahl der Buchsätze: 0"));
    EXPECT_EQ(h.main()->statusPanelText(3), S(u"Bücheranzahl: 0"));
    EXPECT_EQ(h.main()->size(), QSize(798, 572)); // the designed size
    EXPECT_EQ(h.main()->deskTab(), 0);            // lending
    EXPECT_EQ(ui->BLV1->listModel()->columns()[0].caption, S(u"Signatur"));
    EXPECT_FALSE(ui->PC->isTabVisible(ui->PC->indexOf(ui->TS6)));
    EXPECT_TRUE(ui->PC->isTabVisible(ui->PC->indexOf(ui->TS1)));
    EXPECT_FALSE(ui->WH1->isVisible());
    EXPECT_FALSE(ui->D1->isVisible());
    EXPECT_EQ(ui->alleNach14->text(), S(u"Alle Schüler nach 14 versetzen"));
    EXPECT_EQ(
        ui->lbHint->text(),
        S(u"Sie können die Folianthalsnummer (FT-Nr.) oder den Anfang des Nachnamens eingeben."));

    // Closing writes the layout but no data file: nothing changed.
    ASSERT_TRUE(h.close());
    EXPECT_FALSE(QFile::exists(h.dataFile()));
    const QByteArray design = StoredDesign(h.settings());
    ASSERT_EQ(design.size(), kDesignSize);
    EXPECT_EQ(DesignWord(design, 0), 0);
    EXPECT_EQ(DesignWord(design, 1), 798);
    EXPECT_EQ(DesignWord(design, 2), 572);
    EXPECT_EQ(DesignWord(design, 18), 10);
    EXPECT_EQ(DesignWord(design, 19), 10);
    EXPECT_TRUE(h.settings().value(QString(), QStringLiteral("PosTop")).has_value());
}

TEST(Start, MissingPrinterIsReportedOnce) {
    GuiHarness h;
    h.printers.names.clear();
    h.prompts.expect(S(u"Es konnte kein Drucker erkannt werden!"));
    ASSERT_TRUE(h.start());
}

TEST(Start, RefusedStartPasswordEndsBeforeTheWindow) {
    GuiHarness h;
    h.startPassword = QStringLiteral("KOLM");          // case matters
    h.prompts.passwordAnswers.push_back(std::nullopt); // then the question is closed
    h.prompts.expectFull(
        {S(u"falsches Passwort!"), MsgButton::Ok, S(u"Hinweis"), std::nullopt, std::nullopt});
    EXPECT_FALSE(h.start());
    EXPECT_EQ(h.main(), nullptr);
}

TEST(Start, OnALibraryFillsTheLists) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    Ui::TFMain *ui = h.ui();
    EXPECT_TRUE(h.main()->windowTitle().startsWith(S(u"Folianthal - Biblioth.bd (vom ")));
    EXPECT_FALSE(h.g().ReadOnlyFile);
    // Persons by name, book sets by signature.
    EXPECT_EQ(h.column(ui->LVSchue, 1), (QStringList{S(u"Adler, Clara"), S(u"Meyer, Bernd"),
                                                     S(u"Müller, Dieter"), S(u"Zander, Anna")}));
    EXPECT_EQ(h.column(ui->LVSchue, 0), (QStringList{"3", "2", "4", "1"}));
    EXPECT_EQ(h.column(ui->BLV1, 0), (QStringList{"DE000010", "EN000005", "MA000002"}));
    EXPECT_EQ(h.row(ui->BLV1, 0), (QStringList{"DE000010", "Deutschbuch", "neu"}));
    EXPECT_EQ(h.main()->statusPanelText(1), S(u"Personenanzahl: 4"));
    EXPECT_EQ(h.main()->statusPanelText(2), S(u"Anzahl der Buchsätze: 3"));
    EXPECT_EQ(h.main()->statusPanelText(3), S(u"Bücheranzahl: 10"));
    EXPECT_TRUE(ui->PC->isTabVisible(ui->PC->indexOf(ui->TS6)));
    // (Hidden menu items count as disabled: give the command a handler to see its state.)
    h.main()->wire(ui->SchuelerLoeschen, [] {});
    h.main()->wire(ui->Buchsatzloeschen1, [] {});
    EXPECT_FALSE(ui->SchuelerLoeschen->isEnabled());

    // A person's loans and special entries.
    h.clickRow(ui->LVSchue, 3);
    EXPECT_TRUE(ui->SchuelerLoeschen->isEnabled());
    ASSERT_EQ(ui->LVBue->rowCount(), 4);
    EXPECT_EQ(h.row(ui->LVBue, 0), (QStringList{"DE000010", "0001", "Deutschbuch", "Fleck"}));
    EXPECT_EQ(h.row(ui->LVBue, 1), (QStringList{"MA000002", "0002", "Mathematik", ""}));
    EXPECT_EQ(h.row(ui->LVBue, 2),
              (QStringList{S(u" ® A"), "1", S(u"MA000002-0003-Ausleihe"), "Konflikt"}));
    EXPECT_EQ(h.row(ui->LVBue, 3),
              (QStringList{S(u" ® a"), "2", S(u"EN000005-0001-Ausleihe"), "Zweiter"}));
    EXPECT_EQ(ui->LLAnz->text(), "2");

    // A book set's lent copies: withdrawn and in-stock copies give no row.
    ui->PC->setCurrentWidget(ui->TS3);
    h.clickRow(ui->BLV1, 0);
    EXPECT_EQ(h.column(ui->BLV2, 0), (QStringList{"0001", "0002", "0003"}));
    EXPECT_EQ(h.row(ui->BLV2, 2), (QStringList{"0003", "unbekannt", "", ""}));
    EXPECT_EQ(ui->Label1->text(), S(u"5 Exemplare, 1 verfügbar."));
    EXPECT_EQ(ui->Label26->text(), S(u"3 ausgeliehen, 1 ausgemustert."));
    EXPECT_TRUE(ui->BBestand->isEnabled());
    EXPECT_TRUE(ui->Buchsatzloeschen1->isEnabled());
    h.clickRow(ui->BLV1, 1); // English: nothing lent
    EXPECT_EQ(ui->BLV2->rowCount(), 0);
    EXPECT_EQ(ui->Label1->text(), S(u"2 Exemplare, 2 verfügbar."));
}

TEST(Start, AfterACrashTheNewerTemporaryFilesAreOfferedAndRecovered) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    // Left over by a run that ended without saving: EN000005 copy 1 lent to
    // person 4 after the data file was written, and an older MA000002.
    TGlobals crashed(&h.clock, h.dir());
    crashed.ShortSignatureMode = false;
    crashed.SetNummernFormate();
    BuildMainFixture(crashed);
    QtFileOps ops;
    TBuchSatz *en = crashed.Buchliste.FindBySignatur(QStringLiteral("EN000005"));
    en->FindExemplar(1)->Ausleihen(4, DateToDateTime(QDate(2026, 12, 12)));
    ASSERT_TRUE(SaveTemp(crashed, *en, ops));
    TBuchSatz *ma = crashed.Buchliste.FindBySignatur(QStringLiteral("MA000002"));
    ma->FindExemplar(3)->Ausleihen(3, DateToDateTime(QDate(2026, 12, 12)));
    ASSERT_TRUE(SaveTemp(crashed, *ma, ops));
    const QDateTime now = QDateTime::currentDateTime();
    SetFileTime(h.dataFile(), now.addSecs(-3600));
    SetFileTime(h.dir() + QStringLiteral("~MA000002.tmp"), now.addSecs(-7200));

    h.dialogs.onTempFiles = [](QList<TempFileEntry> &, const QString &label2) {
        EXPECT_TRUE(label2.startsWith(S(u"Datum und Uhrzeit der aktuellen Datei: ")));
        return true; // OK with the marks as offered
    };
    // The older file holds a loan the data file lacks: it is set aside, not dropped.
    const QString found = h.dir() + QStringLiteral("Biblioth_gefunden_") +
                          h.clock.now().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    // (with what it holds that the library lacks, and what to do with it)
    h.prompts.expect(
        QStringLiteral("Die folgende Zwischendatei ohne Häkchen enthält Ausleihen oder "
                       "Sondereinträge, die in den geladenen Daten fehlen. Sie wurde deshalb "
                       "nicht verworfen, sondern unverändert in den Ordner\r") +
        QDir::toNativeSeparators(found) +
        QStringLiteral("\rgelegt:\r\r~MA000002.tmp (Buchsatz MA000002) vom ") +
        FileStamp(WholeSeconds(now.addSecs(-7200))) +
        QStringLiteral(", mit diesen Buchungen, die in den geladenen Daten fehlen:\r    Exemplar "
                       "MA000002-0003 an Schülernummer 3 ausgeliehen am 12.12.2026\r\rSollen "
                       "diese Buchungen gelten, tragen Sie sie auf der Registerkarte \"Person & "
                       "Buch\" nach, soweit sie seitdem nicht anders gebucht wurden.\r"));
    ASSERT_TRUE(h.start());
    ASSERT_EQ(h.dialogs.tempFileRowsShown.size(), 1);
    const auto &offered = h.dialogs.tempFileRowsShown[0];
    ASSERT_EQ(offered.size(), 2);
    for (const TempFileEntry &e : offered)
        EXPECT_EQ(e.checked, e.path.endsWith(QStringLiteral("~EN000005.tmp")))
            << e.path.toStdString();

    // The newer loan is in memory, in the lists and in the saved data file.
    EXPECT_FALSE(h.g().Modified);
    EXPECT_FALSE(QFile::exists(h.dir() + QStringLiteral("~EN000005.tmp")));
    EXPECT_FALSE(QFile::exists(h.dir() + QStringLiteral("~MA000002.tmp")));
    EXPECT_TRUE(QFile::exists(found + QStringLiteral("/~MA000002.tmp")));
    Ui::TFMain *ui = h.ui();
    ui->PC->setCurrentWidget(ui->TS3);
    h.clickRow(ui->BLV1, 1);
    EXPECT_EQ(h.row(ui->BLV2, 0), (QStringList{"0001", S(u"Müller, Dieter"), "7b", ""}));
    h.clickRow(ui->BLV1, 2);
    EXPECT_EQ(h.column(ui->BLV2, 0), QStringList{"0002"}); // the older file was not taken

    auto image = ops.readAll(h.dataFile());
    ASSERT_TRUE(image.has_value());
    DataFileContents c = ReadDataImage(*image);
    const TExemplar *saved =
        c.Buchliste.FindBySignatur(QStringLiteral("EN000005"))->FindExemplar(1);
    EXPECT_EQ(saved->Schueler, 4);
    EXPECT_FALSE(saved->Zurueck);
}

TEST(Start, ClosingWithChangesSavesUnderTheNotice) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    SetFileTime(h.dataFile(), h.clock.now().addDays(-1)); // the day before the window's today
    ASSERT_TRUE(h.start());
    h.g().Modified = true;
    ASSERT_TRUE(h.close());
    EXPECT_EQ(h.dialogs.noticeShown, 1);
    EXPECT_EQ(h.dialogs.noticeHidden, 1);
    EXPECT_FALSE(h.g().Modified);
    // The first save of the day moved the old file into the numbered backups.
    EXPECT_TRUE(QFile::exists(h.dir() + QStringLiteral("Biblioth.~05")));
    EXPECT_TRUE(QFile::exists(h.dataFile()));
}

TEST(Start, ClosingWithPendingDeskInputAsksFirstAndSavesWhateverTheAnswer) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    h.clickRow(h.ui()->LVSchue, 0);
    DeskLogic &d = h.main()->desk()->logic();
    d.model.EdSig.text = QStringLiteral("EN000005"); // a copy typed but not lent
    d.model.EdNum.text = QStringLiteral("0001");
    h.g().Modified = true;
    int asked = 0;
    h.dialogs.onPendingInput = [&](int tag, const QString &aktion) {
        ++asked;
        EXPECT_EQ(tag, 1);
        EXPECT_EQ(aktion, QStringLiteral("Ausleihe"));
        return PendingAnswer::Abbrechen;
    };
    // "Abbrechen": the window stays with the input as it was, but the data are saved.
    EXPECT_FALSE(h.close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(h.main()->isVisible());
    EXPECT_EQ(d.model.EdSig.text, QStringLiteral("EN000005"));
    EXPECT_EQ(h.dialogs.noticeShown, 1);
    EXPECT_FALSE(h.g().Modified);
    EXPECT_TRUE(StoredDesign(h.settings()).isEmpty()); // the layout is written only on closing

    h.dialogs.onPendingInput = [&](int, const QString &) {
        ++asked;
        return PendingAnswer::Ignorieren;
    };
    EXPECT_TRUE(h.close());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(h.dialogs.noticeShown, 1); // nothing changed since
    EXPECT_EQ(StoredDesign(h.settings()).size(), kDesignSize);
    EXPECT_FALSE(
        h.g().Buchliste.FindBySignatur(QStringLiteral("EN000005"))->FindExemplar(1)->Schueler >
        0); // the ignored input lent nothing
}

TEST(Start, IdleAutosaveSavesOnceAndSwitchesItselfOff) {
    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    // A booking: the set's temporary file, the flag, the countdown.
    TBuchSatz *en = h.g().Buchliste.FindBySignatur(QStringLiteral("EN000005"));
    en->FindExemplar(2)->Ausleihen(3, h.g().Heute());
    h.main()->saveTemp(*en);
    h.g().Modified = true;
    h.main()->restartAutosave();
    ASSERT_TRUE(QFile::exists(h.dir() + QStringLiteral("~EN000005.tmp")));
    EXPECT_TRUE(h.main()->autosaveActive());
    h.main()->Timer1Timer(); // 30 seconds later
    EXPECT_FALSE(h.main()->autosaveActive());
    EXPECT_FALSE(h.g().Modified);
    EXPECT_FALSE(QFile::exists(h.dir() + QStringLiteral("~EN000005.tmp")));
    EXPECT_TRUE(
        h.main()->windowTitle().startsWith(S(u"Folianthal - Biblioth.bd (Zuletzt gespeichert: ")));
    // Nothing changed since: closing writes nothing more.
    const QDateTime saved = QFileInfo(h.dataFile()).lastModified();
    ASSERT_TRUE(h.close());
    EXPECT_EQ(QFileInfo(h.dataFile()).lastModified(), saved);
    EXPECT_EQ(h.dialogs.noticeShown, 0);
}

TEST(Start, MaximisedWindowStoresTheDesignSizeAndNoPosition) {
    GuiHarness h;
    ASSERT_TRUE(h.start());
    h.main()->setWindowState(Qt::WindowMaximized);
    h.processEvents();
    ASSERT_TRUE(h.close());
    const QByteArray design = StoredDesign(h.settings());
    EXPECT_EQ(DesignWord(design, 0), 2);
    EXPECT_EQ(DesignWord(design, 1), 798);
    EXPECT_EQ(DesignWord(design, 2), 572);
    EXPECT_FALSE(h.settings().value(QString(), QStringLiteral("PosTop")).has_value());
}

TEST(Start, StoredLayoutIsRestored) {
    GuiHarness h;
    StoreLayout(h.settings(),
                {{0, 0},
                 {1, 780},
                 {2, 560},
                 {18, 9},  // return tab
                 {22, 55}, // LVSchue "Nr."
                 {34, 0}}, // no group page
                50, 60);
    RegKey key;
    ASSERT_TRUE(RegCreateKeyWrite(key, h.settings(), RegKeyPath()));
    ASSERT_TRUE(RegWriteInteger(key, QStringLiteral("JgEnde"), 12));
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.ui()->alleNach14->text(), S(u"Alle Schüler nach Klasse 13 versetzen ..."));
    EXPECT_EQ(h.ui()->SchL1->text(), S(u"Alle Personen aus Klassenstufe 13 löschen ..."));
    EXPECT_EQ(h.main()->size(), QSize(780, 560));
    // The stored edges are the client area's (the frame is not known before
    // the window is up).
    EXPECT_EQ(h.main()->geometry().topLeft(), QPoint(60, 50));
    EXPECT_EQ(h.main()->deskTab(), 1);
    EXPECT_EQ(h.ui()->LVSchue->columnWidth(0), 55);
    EXPECT_FALSE(h.ui()->PC->isTabVisible(h.ui()->PC->indexOf(h.ui()->TS1)));
}

TEST(Start, LayoutWordsAndPositionsThatAreNotApplied) {
    struct Case {
        QList<std::pair<int, int>> words;
        int top, left;
        bool maximised;
        QSize size; // empty: not the stored one
    } cases[] = {
        // A desk word other than 9 or 10 opens the lending tab; a top edge
        // of -25 leaves the window where the platform puts it.
        {{{1, 780}, {2, 560}, {18, 7}}, -25, 60, false, QSize(780, 560)},
        // Maximised: neither the stored size nor the position is used.
        {{{0, 2}, {1, 640}, {2, 480}}, 50, 60, true, QSize()},
    };
    for (const Case &c : cases) {
        GuiHarness h;
        StoreLayout(h.settings(), c.words, c.top, c.left);
        ASSERT_TRUE(h.start());
        EXPECT_EQ(h.main()->deskTab(), 0);
        EXPECT_EQ(h.main()->isMaximized(), c.maximised);
        if (c.size.isValid())
            EXPECT_EQ(h.main()->size(), c.size);
        else
            EXPECT_NE(h.main()->size(), QSize(640, 480));
        EXPECT_NE(h.main()->pos(), QPoint(c.left, c.top));
    }
}

TEST(Start, WideStatusBarFollowsTheFormWithoutHoldingItWide) {
    GuiHarness h;
    ASSERT_TRUE(h.start());
    TFMain *w = h.main();
    w->SetStatusBarMode(true);
    EXPECT_EQ(w->statusPanelWidth(0), 798 - 20);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(w->statusPanelWidth(i), 1);
    h.processEvents();
    w->resize(700, 572);
    h.processEvents();
    EXPECT_EQ(w->width(), 700);
    w->SetStatusBarMode(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->statusPanelWidth(i), (std::array{220, 150, 180, 50})[size_t(i)]);
}

TEST(SingleInstanceGuard, SecondStartRaisesTheFirstAndAStaleSocketDoesNotBlock) {
    const QString tag =
        QStringLiteral("LQT_Test_") + QString::number(QCoreApplication::applicationPid());
    SingleInstance first(tag);
    ASSERT_FALSE(first.otherInstanceActivated());
    ASSERT_TRUE(first.isListening());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);
    SingleInstance second(tag);
    EXPECT_TRUE(second.otherInstanceActivated());
    EXPECT_TRUE(raised.count() > 0 || raised.wait(2000));

    // A minimised window comes back in the state it had before.
    QWidget window;
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    SingleInstance::bringToFront(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isMaximized());

#ifdef Q_OS_UNIX
    // A socket file left behind by a crashed first instance.
    const QString staleTag = tag + QStringLiteral("_stale");
    const QString path = QDir::tempPath() + u'/' + SingleInstance::socketName(staleTag);
    QFile::remove(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    ASSERT_LT(size_t(p.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ::close(fd); // the file stays, nobody listens
    ASSERT_TRUE(QFile::exists(path));
    SingleInstance afterCrash(staleTag);
    EXPECT_FALSE(afterCrash.otherInstanceActivated(300));
    EXPECT_TRUE(afterCrash.isListening());
#endif
}

TEST(Start, DamagedDataFileIsReportedAndTheProgramStartsEmpty) {
    GuiHarness h;
    {
        QFile f(h.dataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Version 12, five book sets announced, then a few bytes only.
        const char bytes[] = {0x0c, 0x00, 0x05, 0x00, 0x00, 0x00, 'A', 'B'};
        f.write(bytes, sizeof bytes);
    }
    h.prompts.expect(S(u"Die Datei \"") + h.dataFile() +
                     S(u"\" ist beschädigt oder unvollständig und kann nicht gelesen werden. "
                       u"Das Programm startet ohne Daten. Die Datei wird nicht überschrieben, "
                       u"solange Sie das nicht ausdrücklich bestätigen."));
    ASSERT_TRUE(h.start());
    ASSERT_EQ(h.prompts.shown.size(), 1u);
    EXPECT_EQ(int(h.prompts.shown[0].icon), int(MsgIcon::Error));
    EXPECT_EQ(h.ui()->BLV1->rowCount(), 0);
    EXPECT_EQ(h.main()->statusPanelText(1), S(u"Personenanzahl: 0"));
    EXPECT_EQ(h.g().SigLen, 8);
    // The damaged file is left as it was.
    QFile f(h.dataFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 8);
}
