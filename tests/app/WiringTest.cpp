// The main window's connections to the lending desk, the special-entry page
// and the borrower import: leaving the desk page with pending input, entering
// the pages, the special-entry dialog from the loan list and the import menu.

#include "app/MainListViews.h"
#include "app/PageGuard.h"
#include "lending/UDesk.h"
#include "records/DataFile.h"
#include "platform/FileOps.h"
#include "lending/USoEintr.h"
#include "lending/USoPage.h"
#include "settings/UImport.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {
// Builds the text from a UTF-16 literal, so umlauts and the ® mark arrive unchanged.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Clicks the tab's centre like a user would, so the change goes through the tab bar and its guard
// rather than setCurrentIndex. The events are then processed so that handlers connected to the
// change have run before the caller checks anything.
void ClickTab(QTabWidget *pages, int index) {
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    QApplication::processEvents();
}

// Each test starts the harness on the main fixture data and keeps the main window's form in ui.
struct Wiring : ::testing::Test {
    GuiHarness h;
    Ui::TFMain *ui = nullptr;
    // Forwards to the harness the action to run on the next modal dialog of type T.
    template <class T> void onModal(std::function<void(T *)> act) { h.onModal<T>(std::move(act)); }
    void SetUp() override {
        h.writeDataFile(BuildMainFixture);
        ASSERT_TRUE(h.start());
        ui = h.ui();
    }
    // Looks a desk child up by object name; if it is missing, the failure is reported with that
    // name.
    template <class T = QLineEdit> T *desk(const char *name) {
        T *w = h.main()->desk()->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString focusName() const {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    // Gives the row whose column 1 holds the name, or -1 if no row does.
    int rowOf(ReportListView *list, const QString &name) { return h.column(list, 1).indexOf(name); }
    // Types a copy at the desk: signature, then copy number.
    void typeCopy(const QString &sig, const QString &nr) {
        desk("EdSig")->setFocus();
        h.processEvents();
        h.type(sig);
        // After a signature the desk moves focus to the copy number field, so the number typed
        // next lands in EdNum.
        ASSERT_EQ(focusName(), "EdNum");
        h.type(nr);
    }
};
} // namespace

// --- the vetoable page change ---

TEST(PageChangeGuardTest, EveryWayOfTheUserAsksFirstAndAVetoChangesNothing) {
    QTabWidget pages;
    for (const char *t : {"Eins", "Zwei", "Drei", "&Vier"})
        pages.addTab(new QWidget, QString::fromLatin1(t));
    // Tab 2 is disabled, so the arrow keys and Ctrl+Tab have to skip it; "&Vier" gives tab 3 the
    // mnemonic Alt+V.
    pages.setTabEnabled(2, false);
    pages.resize(400, 200);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    PageChangeGuard guard(&pages);
    QList<std::pair<int, int>> asked;
    QList<int> changed;
    bool allow = false;
    // The guard asks changing with the old and new index before the switch, and false vetoes it;
    // changed gets the new index only after an allowed switch.
    guard.changing = [&](int from, int to) {
        asked.append({from, to});
        return allow;
    };
    guard.changed = [&](int i) { changed.append(i); };
    QSignalSpy spy(&pages, &QTabWidget::currentChanged);
    QTabBar *bar = pages.tabBar();

    struct Way {
        const char *name;
        int from, to;
        std::function<void()> act;
    };
    const auto key = [&](QWidget *w, int k, Qt::KeyboardModifiers m) {
        QKeyEvent ev(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w, &ev);
    };
    const auto wheel = [&](int dy) {
        const QPointF p = bar->tabRect(0).center();
        QWheelEvent ev(p, bar->mapToGlobal(p), QPoint(), QPoint(0, dy), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &ev);
    };
    // Each way gives its start page and the page it should reach. For example, Ctrl+Shift+Tab from
    // 0 wraps to 3, and the right arrow from 1 lands on 3 because 2 is disabled.
    const std::vector<Way> ways = {
        {"click", 0, 1, [&] { ClickTab(&pages, 1); }},
        {"double click", 0, 3,
         [&] {
             const QPointF p = bar->tabRect(3).center();
             QMouseEvent ev(QEvent::MouseButtonDblClick, p, bar->mapToGlobal(p), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(bar, &ev);
         }},
        {"right arrow skips the disabled page", 1, 3, [&] { key(bar, Qt::Key_Right, {}); }},
        {"left arrow", 1, 0, [&] { key(bar, Qt::Key_Left, {}); }},
        {"ctrl+tab", 1, 3, [&] { key(&pages, Qt::Key_Tab, Qt::ControlModifier); }},
        {"ctrl+shift+tab wraps", 0, 3,
         [&] { key(&pages, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"mnemonic", 0, 3,
         [&] {
             QShortcutEvent ev(QKeySequence(Qt::ALT | Qt::Key_V), 0);
             QApplication::sendEvent(bar, &ev);
         }},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        // Because a program change is not asked about, asked only ever records the user's way.
        pages.setCurrentIndex(w.from); // the program's own change asks nothing
        spy.clear();
        asked.clear();
        changed.clear();
        allow = false;
        // The first attempt is vetoed: exactly one question, no move, no currentChanged signal and
        // no changed call. The same act is then repeated with allow set, and it must reach w.to.
        w.act();
        EXPECT_EQ(asked, (QList<std::pair<int, int>>{{w.from, w.to}}));
        EXPECT_EQ(pages.currentIndex(), w.from);
        EXPECT_EQ(spy.count(), 0);
        EXPECT_TRUE(changed.isEmpty());
        allow = true;
        w.act();
        EXPECT_EQ(pages.currentIndex(), w.to);
        EXPECT_EQ(changed, QList<int>{w.to});
    }
    // The wheel moves one page per step when the style lets it.
    if (bar->style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, bar)) {
        pages.setCurrentIndex(0);
        asked.clear();
        allow = false;
        // A wheel delta of -120 is one step down, asking to go from page 0 to page 1.
        wheel(-120);
        EXPECT_EQ(asked, (QList<std::pair<int, int>>{{0, 1}}));
        EXPECT_EQ(pages.currentIndex(), 0);
    }
    // Nothing to go to: nobody is asked.
    pages.setCurrentIndex(3);
    asked.clear();
    // From the last page, a right arrow, a click on the current tab and a click on the disabled
    // tab all have no target.
    key(bar, Qt::Key_Right, {});
    ClickTab(&pages, 3);
    ClickTab(&pages, 2); // disabled
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(pages.currentIndex(), 3);
}

// --- leaving the desk page ---

TEST_F(Wiring, LeavingTheDeskPageWithATypedLendingAsksAndStayKeepsEverything) {
    h.clickRow(ui->LVSchue, rowOf(ui->LVSchue, S(u"Zander, Anna")));
    typeCopy(QStringLiteral("EN000005"), QStringLiteral("1"));
    int asked = 0;
    // The pending input is a lending (tag 2, "Ausleihe"); answering Abbrechen cancels the page
    // change.
    h.dialogs.onPendingInput = [&](int tag, const QString &aktion) {
        ++asked;
        EXPECT_EQ(tag, 2);
        EXPECT_EQ(aktion, QStringLiteral("Ausleihe"));
        return PendingAnswer::Abbrechen;
    };
    QSignalSpy spy(ui->PC, &QTabWidget::currentChanged);
    ClickTab(ui->PC, ui->PC->indexOf(ui->TS3));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS2);
    EXPECT_EQ(spy.count(), 0);
    // The input is exactly as it was: not even the copy number was formatted.
    EXPECT_EQ(desk("EdSig")->text(), QStringLiteral("EN000005"));
    EXPECT_EQ(desk("EdNum")->text(), QStringLiteral("1"));
    EXPECT_EQ(focusName(), "EdNum");
    // The model still holds "1", not the padded "0001" that leaving the field produces.
    EXPECT_EQ(h.main()->desk()->logic().model.EdNum.text, QStringLiteral("1"));
    // Holder 0 means the copy was not lent, so the cancelled change booked nothing.
    EXPECT_EQ(h.g().Buchliste.FindBySignatur(QStringLiteral("EN000005"))->FindExemplar(1)->Schueler,
              0);
    // The program's own page changes ask nothing (an unexpected question fails).
    h.dialogs.onPendingInput = nullptr;
    h.main()->showDeskPage();
    EXPECT_EQ(desk("EdNum")->text(), QStringLiteral("1"));
}

TEST_F(Wiring, LeavingTheDeskPageGoesOnAfterTheAnswer) {
    // With Ignorieren the input is dropped and EN000005-0001 stays unlent. With Ausfuehren the
    // copy is lent to person 1, and EdSig keeps the signature for the next copy.
    struct Case {
        const char *name;
        PendingAnswer answer;
        int lentTo;    // holder of EN000005-0001 afterwards
        QString edSig; // a lending keeps the signature for the next copy
    } cases[] = {{"ignore", PendingAnswer::Ignorieren, 0, QString()},
                 {"book, then leave", PendingAnswer::Ausfuehren, 1, QStringLiteral("EN000005")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the desk page, because the previous case ended on TS3.
        ui->PC->setCurrentWidget(ui->TS2);
        h.clickRow(ui->LVSchue, rowOf(ui->LVSchue, S(u"Zander, Anna")));
        typeCopy(QStringLiteral("EN000005"), QStringLiteral("1"));
        h.dialogs.onPendingInput = [&](int, const QString &) { return c.answer; };
        ClickTab(ui->PC, ui->PC->indexOf(ui->TS3));
        EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
        EXPECT_EQ(h.main()->desk()->logic().model.EdSig.text, c.edSig);
        EXPECT_EQ(h.main()->desk()->logic().model.EdNum.text, QString());
        TExemplar *x = h.g().Buchliste.FindBySignatur(QStringLiteral("EN000005"))->FindExemplar(1);
        EXPECT_EQ(x->Schueler, c.lentTo);
    }
}

TEST_F(Wiring, IncompleteInputIsDroppedWithoutAQuestion) {
    // Only a signature: dropped silently.
    typeCopy(QStringLiteral("EN000005"), QString());
    ClickTab(ui->PC, ui->PC->indexOf(ui->TS3));
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
    // A signature alone is not enough to book anything, so it is cleared without a question and
    // the change goes through.
    EXPECT_EQ(desk("EdSig")->text(), QString());
    // A copy for a lending without a person: the notice, then the change.
    ClickTab(ui->PC, ui->PC->indexOf(ui->TS2));
    // No person may be selected, since the notice appears only for a lending without a person.
    ASSERT_TRUE(h.selectedRows(ui->LVSchue).isEmpty());
    typeCopy(QStringLiteral("EN000005"), QStringLiteral("2"));
    // The notice is expected once; after it, the change goes on and the copy number is cleared.
    h.prompts.expect(S(u"Sie haben ein Exemplar für eine Ausleihe angegeben, aber keinen Person "
                       u"gewählt.\rDie unvollständige Eingabe wird verworfen!"));
    ClickTab(ui->PC, ui->PC->indexOf(ui->TS3));
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
    EXPECT_EQ(h.main()->desk()->logic().model.EdNum.text, QString());
}

TEST_F(Wiring, EnteringTheDeskPageFocusesThePersonNumber) {
    int pageChanges = 0;
    // The hook counts only the user's page changes: to TS3 and back to TS2 makes 2.
    h.main()->hooks.pageChanged = [&](int) { ++pageChanges; };
    ClickTab(ui->PC, ui->PC->indexOf(ui->TS3));
    // Focus is moved elsewhere first, so focusing ESuchNumm on entering the desk page can be seen.
    ui->BLV1->setFocus();
    h.processEvents();
    ClickTab(ui->PC, ui->PC->indexOf(ui->TS2));
    EXPECT_EQ(focusName(), "ESuchNumm");
    EXPECT_EQ(pageChanges, 2);
    ui->PC->setCurrentWidget(ui->TS3); // the program's change runs no page handler
    EXPECT_EQ(pageChanges, 2);
}

// --- the special-entry page ---

TEST_F(Wiring, EnteringTheSpecialEntryPageResetsItsFilterAndItGoesAwayWithItsLastEntry) {
    TFSoPage *page = h.main()->soPage();
    auto *filter = page->findChild<QLineEdit *>(QStringLiteral("leTypFilt"));
    auto *lv = page->findChild<QTreeWidget *>(QStringLiteral("LVso"));
    ASSERT_TRUE(filter && lv);
    const int ts6 = ui->PC->indexOf(ui->TS6);
    ASSERT_TRUE(ui->PC->isTabVisible(ts6));
    // The filter "a" leaves one row, so the later check for rows 1 and 2 shows that entering the
    // page cleared the filter.
    filter->setText(QStringLiteral("a"));
    ASSERT_EQ(lv->topLevelItemCount(), 1);
    ClickTab(ui->PC, ts6);
    ASSERT_EQ(ui->PC->currentWidget(), ui->TS6);
    EXPECT_EQ(filter->text(), QString());
    EXPECT_EQ(page->list().rowIds(), (QList<quint16>{1, 2}));

    // Details and copy properties go through the main window's dialogs.
    QList<quint16> details;
    // Records which entry the double click opens.
    h.main()->hooks.sonderEintrag = [&](quint16 id) {
        details.append(id);
        return 2;
    };
    QList<bool> nurLesen;
    // Records whether copy properties are opened read-only.
    h.main()->hooks.exemplarEigenschaften = [&](TExemplar &, bool ro) -> std::optional<QString> {
        nurLesen.append(ro);
        return std::nullopt;
    };
    const QRect r0 = lv->visualItemRect(lv->topLevelItem(0));
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, r0.center());
    // The click selects the first row and the double click opens the details for entry 1.
    QTest::mouseDClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, r0.center());
    EXPECT_EQ(details, QList<quint16>{1});
    ASSERT_TRUE(page->list().showExemplar);
    // Calling the list's copy action directly on MA000002 copy 3 checks that it opens the
    // properties read-only.
    page->list().showExemplar(
        h.g().Buchliste.FindBySignatur(QStringLiteral("MA000002"))->FindExemplar(3));
    EXPECT_EQ(nurLesen, QList<bool>{true});

    // Deleting both entries with the Delete key: the person page comes back.
    for (int i = 0; i < 2; ++i) {
        h.prompts.expect(S(u"Soll dieser Sondereintrag wirklich gelöscht werden?"), MsgButton::Yes);
        lv->setCurrentItem(lv->topLevelItem(0));
        lv->topLevelItem(0)->setSelected(true);
        QTest::keyClick(lv, Qt::Key_Delete);
    }
    EXPECT_TRUE(h.g().Sonderliste.IsEmpty());
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS2);
    EXPECT_FALSE(ui->PC->isTabVisible(ts6));
}

TEST_F(Wiring, SpecialEntryRowOfTheLoanListOpensItsDialog) {
    h.clickRow(ui->LVSchue, rowOf(ui->LVSchue, S(u"Zander, Anna")));
    // The loan list marks a special entry with " ® A" in column 0.
    const int row = h.column(ui->LVBue, 0).indexOf(S(u" ® A"));
    ASSERT_GE(row, 0);
    QList<std::pair<QString, bool>> copies;
    h.main()->hooks.exemplarEigenschaften = [&](TExemplar &x, bool ro) -> std::optional<QString> {
        copies.append({x.Kommentar, ro});
        EXPECT_EQ(x.Nummer, 3);
        return std::nullopt;
    };
    // Looked at and closed: the list stays.
    QString title;
    // The checks after this show that the two clicks cause one read-only properties call for copy
    // 3 and leave the loan list at 4 rows.
    onModal<TFSoEintr>([&](TFSoEintr *d) {
        title = d->windowTitle();
        d->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        d->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    h.doubleClickRow(ui->LVBue, row);
    EXPECT_EQ(title, S(u"Ausleihe-Sondereintrag A1 (für Anna Zander)"));
    EXPECT_EQ(copies, (QList<std::pair<QString, bool>>{{QString(), true}}));
    EXPECT_EQ(ui->LVBue->rowCount(), 4);
    // Deleted: the loan list is refilled without the entry.
    h.prompts.expect(S(u"Soll dieser Sondereintrag wirklich gelöscht werden?"), MsgButton::Yes);
    // Button4 asks the delete question, which is answered Yes; the list then refills with 3 rows.
    onModal<TFSoEintr>(
        [](TFSoEintr *d) { d->findChild<QPushButton *>(QStringLiteral("Button4"))->click(); });
    h.doubleClickRow(ui->LVBue, row);
    EXPECT_EQ(h.g().Sonderliste.FindById(1), nullptr);
    EXPECT_EQ(ui->LVBue->rowCount(), 3);
    EXPECT_FALSE(h.column(ui->LVBue, 0).contains(S(u" ® A")));
}

// --- selecting a person at the desk ---

TEST_F(Wiring, SelectingAPersonOnTheReturnTabShowsTheTypedCopyAgain) {
    // Index 1 of the desk's lend/return tabs is the return tab, per the test name.
    h.main()->desk()->TabCtrlAuslRueck()->setCurrentIndex(1);
    h.clickRow(ui->LVSchue, rowOf(ui->LVSchue, S(u"Meyer, Bernd")));
    // Bernd is selected, but DE000010-1 is lent to Anna Zander, so the info panel shows her as the
    // holder.
    typeCopy(QStringLiteral("DE000010"), QStringLiteral("1")); // lent to Anna Zander
    const DeskModel &m = h.main()->desk()->logic().model;
    EXPECT_TRUE(m.pnInfoVisible);
    EXPECT_EQ(m.lbInfo2, S(u"Anna Zander"));
    // Selecting the holder herself hides the panel, shows the loan date and selects her loan row
    // for the copy.
    h.clickRow(ui->LVSchue, rowOf(ui->LVSchue, S(u"Zander, Anna")));
    EXPECT_FALSE(m.pnInfoVisible);
    EXPECT_EQ(m.Lvorhanden, QStringLiteral("ausgeliehen am 01.09.2026"));
    const QList<int> sel = h.selectedRows(ui->LVBue);
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(h.row(ui->LVBue, sel[0])[0], QStringLiteral("DE000010"));
}

TEST_F(Wiring, SelectingAPersonOnTheLendingTabLeavesTheCopyDisplay) {
    // On the lending tab with nobody selected, the panel shows that copy 1 is lent to number 1.
    typeCopy(QStringLiteral("DE000010"), QStringLiteral("1"));
    const DeskModel &m = h.main()->desk()->logic().model;
    ASSERT_TRUE(m.pnInfoVisible);
    EXPECT_EQ(m.lbInfo1, QStringLiteral("ausgeliehen von Nr. 1"));
    // Selecting another person keeps the copy display, and the focus change pads the copy number
    // to four digits.
    h.clickRow(ui->LVSchue, rowOf(ui->LVSchue, S(u"Meyer, Bernd")));
    EXPECT_TRUE(m.pnInfoVisible);
    EXPECT_EQ(m.lbInfo1, QStringLiteral("ausgeliehen von Nr. 1"));
    EXPECT_EQ(m.EdNum.text, QStringLiteral("0001")); // formatted on leaving the field
    EXPECT_EQ(m.lbAusleiher, S(u"Meyer, Bernd"));
}

// --- the import menu ---

TEST_F(Wiring, ImportMenuItemsImportSaveAndRefillTheSortedPersonList) {
    // Both menu entries share the text, the visibility and help context 7125.
    for (QAction *a : {ui->SchImp1, ui->ImpNeuS}) {
        EXPECT_EQ(a->text(), S(u"Personen aus Datei importieren ..."));
        EXPECT_TRUE(a->isVisible());
        EXPECT_EQ(a->property("helpContext").toInt(), 7125);
    }
    EXPECT_TRUE(ui->Datei1->actions().contains(ui->SchImp1));
    EXPECT_TRUE(ui->Bearb->actions().contains(ui->ImpNeuS));

    // No file chosen: nothing happens.
    h.prompts.fileAnswers = {std::nullopt};
    ui->SchImp1->trigger();
    ASSERT_EQ(h.prompts.fileRequests.size(), 1u);
    EXPECT_EQ(h.prompts.fileRequests[0].title, S(u"Schüler durch Import hinzufügen"));

    // Numbers descending, then an import from the books page.
    h.clickHeader(ui->LVSchue, 0);
    h.clickHeader(ui->LVSchue, 0);
    ASSERT_EQ(h.column(ui->LVSchue, 0).first(), "4");
    // The import starts from the books page and must end on the desk page TS2.
    ui->PC->setCurrentWidget(ui->TS3);
    const QString file = h.dir() + QStringLiteral("neu.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The header line is followed by one person, so the count goes from 4 to 5.
        f.write("Name;Vorname\nBerg;Anna\n");
    }
    const QDateTime before = QFileInfo(h.dataFile()).lastModified();
    // The short wait lets the saved file's modification time come out later than the one recorded
    // before.
    QTest::qWait(20);
    h.prompts.fileAnswers = {file};
    // Assigns the surname and first-name fields in the import dialog, then confirms with OK.
    onModal<TFImport>([](TFImport *d) {
        d->P0DragDrop(kFeldNachname, {true, 0});
        d->P0DragDrop(kFeldVorname, {true, 0});
        d->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    ui->ImpNeuS->trigger();
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS2);
    EXPECT_EQ(h.g().Schuelerliste.Count(), 5);
    // The new person sorts first by her (highest) number: the sort was kept.
    const QStringList numbers = h.column(ui->LVSchue, 0);
    ASSERT_EQ(numbers.size(), 5);
    for (int i = 1; i < numbers.size(); ++i)
        EXPECT_GT(numbers[i - 1].toInt(), numbers[i].toInt()) << i;
    EXPECT_EQ(h.row(ui->LVSchue, 0)[1], S(u"Berg, Anna"));
    EXPECT_TRUE(h.selectedRows(ui->LVSchue).isEmpty());
    // Modified being false and the newer file time together show that the import was saved.
    EXPECT_FALSE(h.g().Modified);
    EXPECT_GT(QFileInfo(h.dataFile()).lastModified(), before);
}

// A booking whose temporary file cannot be written is not left in memory only:
// the data file is saved at once.
TEST_F(Wiring, ABookingWithoutItsTemporaryFileIsSavedAtOnce) {
    // A folder in the way of the temporary file's new copy makes its writing fail.
    ASSERT_TRUE(QDir(h.dir()).mkdir(QStringLiteral("~EN000005.tmp.neu")));
    h.clickRow(ui->LVSchue, rowOf(ui->LVSchue, S(u"Zander, Anna")));
    typeCopy(QStringLiteral("EN000005"), QStringLiteral("1"));
    // BAction books the typed lending.
    desk<QPushButton>("BAction")->click();
    h.processEvents();
    const TExemplar *x = h.g().Buchliste.FindBySignatur(QStringLiteral("EN000005"))->FindExemplar(1);
    ASSERT_FALSE(x->Zurueck);
    // With no temporary file, the booking must have reached the data file instead.
    EXPECT_FALSE(QFile::exists(h.dir() + QStringLiteral("~EN000005.tmp")));

    TGlobals onDisk(nullptr, h.dir());
    QtFileOps ops;
    // A fresh load into separate globals reads what is on disk, independent of the running
    // program's memory.
    LoadDataFile(onDisk, h.dataFile(), ops, false);
    const TExemplar *saved =
        onDisk.Buchliste.FindBySignatur(QStringLiteral("EN000005"))->FindExemplar(1);
    EXPECT_FALSE(saved->Zurueck);
    EXPECT_EQ(saved->Schueler, x->Schueler);
}
