// The main window as a whole: its pages, the popups of the person and loan
// lists, the about box, and a walk over every menu and popup.

#include "app/MainFrame.h"
#include "app/MainListViews.h"
#include "app/OptionCommands.h"
#include "app/UExmplCmmt.h"
#include "app/Uinfo.h"
#include "lending/UDesk.h"
#include "platform/Version.h"
#include "records/Globals.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_Uinfo.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

namespace {
// Builds the QString from a UTF-16 literal, so expected texts with umlauts, non-breaking spaces or
// "ü" compare exactly, whatever the encoding of the source file.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Each test gets a fresh harness whose data file is written from BuildMainFixture before the
// window starts. A fatal failure in SetUp makes gtest skip the test body, so ui is only used after
// a successful start.
struct MainFrame : ::testing::Test {
    GuiHarness h;
    Ui::TFMain *ui = nullptr;
    void SetUp() override {
        h.writeDataFile(BuildMainFixture);
        ASSERT_TRUE(h.start());
        ui = h.ui();
    }
    // Searches all descendants of the main window for a QMenu by object name. A missing menu
    // records a non-fatal failure that names it and returns null.
    QMenu *popup(const char *name) const {
        QMenu *m = h.main()->findChild<QMenu *>(QLatin1String(name));
        EXPECT_NE(m, nullptr) << name;
        return m;
    }
    // Finds an action among the children of the named popup.
    QAction *item(const char *menu, const char *name) const {
        QAction *a = popup(menu)->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // Clicks the centre of the page's tab in the tab bar instead of calling setCurrentWidget, so
    // the change takes the same path as a user's click and the page hook can refuse it.
    // processEvents lets the resulting handlers run before the assertions.
    void clickTab(QWidget *page) {
        QTabBar *bar = ui->PC->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->tabRect(ui->PC->indexOf(page)).center());
        h.processEvents();
    }
    // Returns the index of the first row whose text in column col equals text, or -1 when there is
    // none. The default column 1 holds "Zander, Anna" in the person list.
    int rowOf(ReportListView *list, const QString &text, int col = 1) const {
        return int(h.column(list, col).indexOf(text));
    }
    // Makes the person page current first, so that the person list can take the click.
    void selectPerson(const QString &name) {
        ui->PC->setCurrentWidget(ui->TS2);
        h.clickRow(ui->LVSchue, rowOf(ui->LVSchue, name));
    }
};
} // namespace

TEST_F(MainFrame, PagesHaveTheirCaptionsAndHelpContexts) {
    const QList<PageCaption> pages = MainPageCaptions();
    ASSERT_EQ(pages.size(), 6);
    const struct {
        const char *name;
        const char16_t *caption;
        int help;
    } expected[] = {{"TS2", u"Person && Buch", 2100}, {"TS1", u"Gruppen", 3100},
                    {"TS3", u"Bücher ", 4100},        {"TS4", u"Berichte\u00A0", 5100},
                    {"TS5", u"Extras\u00A0", 6100},   {"TS6", u"Sondereinträge", 8100}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name);
        QWidget *page = ui->PC->widget(i);
        EXPECT_EQ(page->objectName(), QLatin1String(expected[i].name));
        EXPECT_EQ(ui->PC->tabText(i), QString::fromUtf16(expected[i].caption));
        EXPECT_EQ(page->property("helpContext").toInt(), expected[i].help);
    }
}

TEST_F(MainFrame, LeavingTheGroupsPageClearsBothSelectionsAndTheHookMayKeepAPage) {
    selectPerson(S(u"Zander, Anna"));
    // Both lists are checked to be filled beforehand, so the empty counts after the tab click show
    // that they were cleared, not that they were never filled.
    ASSERT_GT(ui->LVBue->rowCount(), 0);
    ui->PC->setCurrentWidget(ui->TS3);
    h.clickRow(ui->BLV1, rowOf(ui->BLV1, QStringLiteral("DE000010"), 0));
    ASSERT_GT(ui->BLV2->rowCount(), 0);
    // The click on TS3 is made from the groups page TS1, because leaving that page is what clears
    // the selections.
    ui->PC->setCurrentWidget(ui->TS1);

    clickTab(ui->TS3);
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
    EXPECT_FALSE(ui->LVSchue->hasSelection());
    EXPECT_FALSE(ui->BLV1->hasSelection());
    // The lists and the desk that followed the selections are empty too.
    EXPECT_EQ(ui->LVBue->rowCount(), 0);
    EXPECT_EQ(ui->BLV2->rowCount(), 0);
    // Clearing also reaches the desk: its person-number field is emptied.
    EXPECT_EQ(h.main()->desk()->logic().model.ESuchNumm.text, QString());
    EXPECT_FALSE(ui->Buchsatzloeschen1->isEnabled());

    // The page hook is asked before the change, with the page being left.
    QList<int> asked;
    bool allow = false;
    // The hook gets the index of the page being left and returns whether the change may go ahead.
    // With allow false, the first click leaves TS3 current.
    h.main()->hooks.pageChanging = [&](int from) {
        asked << from;
        return allow;
    };
    clickTab(ui->TS2);
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
    allow = true;
    clickTab(ui->TS2);
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS2);
    const int ts3 = ui->PC->indexOf(ui->TS3);
    // Both the refused click and the allowed click asked the hook with TS3's index, so the hook is
    // consulted before every change.
    EXPECT_EQ(asked, (QList<int>{ts3, ts3}));
}

TEST_F(MainFrame, PersonPopupFollowsTheSelectionAndLeavesTheMenuCommandsAlone) {
    QMenu *pm = popup("PMSchu1");
    QStringList names;
    for (QAction *a : pm->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // The last entry is compared by the object name of its submenu, since that entry only carries
    // the submenu.
    names.last() = pm->actions().last()->menu()->objectName();
    EXPECT_EQ(names, (QStringList{"SHinzu", "SB2", "SL2", "-", "DruSA2", "SLK1", "Doppel1", "-",
                                  "Bcheranzahl1"}));
    EXPECT_EQ(item("PMSchu1", "DruSA2")->text(), S(u"Ausleihe dieser Person drucken"));
    EXPECT_EQ(item("PMSchu1", "SLK1")->text(), S(u"Liste aller Personen drucken ..."));

    // The loop runs first with no selection and then with Anna selected. The selection persists,
    // so the order of the two runs matters.
    for (const bool sel : {false, true}) {
        SCOPED_TRACE(sel);
        if (sel)
            selectPerson(S(u"Zander, Anna"));
        // Emitting aboutToShow runs the popup's state update without opening the menu.
        emit pm->aboutToShow();
        for (const char *n : {"SHinzu", "SB2", "SL2", "Doppel1"})
            EXPECT_EQ(item("PMSchu1", n)->isEnabled(), sel) << n;
        EXPECT_EQ(item("PMSchu1", "Doppel1")->isVisible(), sel);
        EXPECT_TRUE(pm->actions().last()->isEnabled()); // the sort by book count
        // The print items follow the selection like the others.
        EXPECT_EQ(item("PMSchu1", "DruSA2")->isEnabled(), sel);
        EXPECT_EQ(item("PMSchu1", "SLK1")->isEnabled(), sel);
        // A popup's state never reaches the menu commands.
        EXPECT_TRUE(ui->Schhinzu1->isEnabled());
        EXPECT_EQ(ui->Schbearb1->isEnabled(), sel);
    }

    // "Daten der Person bearbeiten" opens the person dialog for the selection.
    int edited = 0;
    h.main()->hooks.personBearbeiten = [&] { ++edited; };
    // A double click on the selected row goes through the personBearbeiten hook instead of the
    // dialog.
    h.doubleClickRow(ui->LVSchue, ui->LVSchue->selectedRow());
    EXPECT_EQ(edited, 1);
}

TEST_F(MainFrame, LoanPopupOnLoanRowsSpecialEntryRowsAndSeveralRows) {
    QMenu *pm = popup("PMAuslS");
    QAction *eig = item("PMAuslS", "Eig");
    QAction *aus = item("PMAuslS", "aus_must1");
    QAction *dru = item("PMAuslS", "DruSA1");
    EXPECT_EQ(dru->text(), S(u"Diese Ausleihliste drucken"));

    // No person: no rows.
    emit pm->aboutToShow();
    EXPECT_FALSE(eig->isEnabled());
    EXPECT_FALSE(aus->isVisible());
    EXPECT_FALSE(dru->isEnabled());

    selectPerson(S(u"Zander, Anna"));
    // These variables keep the index of the last loan row and of the last special-entry row in
    // Anna's list.
    int loan = -1, sonder = -1;
    for (int r = 0; r < ui->LVBue->rowCount(); ++r)
        (IsSonderRow(ui->LVBue->row(r)) ? sonder : loan) = r;
    ASSERT_GE(loan, 0);
    ASSERT_GE(sonder, 0);

    struct Case {
        const char *name;
        QList<int> rows;
        bool enabled, ausmustern;
        const char16_t *caption;
    };
    // Multi-selection is switched on so that the "two rows" case can select a loan row and a
    // special-entry row together.
    h.main()->setLoanMultiSelect(true); // as the return desk has it
    const Case cases[] = {
        {"loan row", {loan}, true, true, u"Weitere Eigenschaften anzeigen"},
        {"special-entry row", {sonder}, true, false, u"Sondereintrag anzeigen"},
        {"two rows", {loan, sonder}, false, false, u"Weitere Eigenschaften anzeigen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty selection, and its rows are added one by one.
        ui->LVBue->deselectAll();
        for (int r : c.rows)
            ui->LVBue->selectRow(r, false);
        emit pm->aboutToShow();
        EXPECT_EQ(eig->isEnabled(), c.enabled);
        EXPECT_EQ(aus->isVisible(), c.ausmustern);
        EXPECT_EQ(eig->text(), QString::fromUtf16(c.caption));
        EXPECT_TRUE(dru->isEnabled()) << "the list has rows";
    }

    // "Weitere Eigenschaften anzeigen": the copy's properties; on a special
    // entry the entry itself.
    ui->LVBue->deselectAll();
    ui->LVBue->selectRow(loan, false);
    int shown = 0;
    // The handler runs when the copy dialog is shown modally. It checks that the dialog got the
    // copy whose number is the row's key, then rejects it so that trigger returns.
    h.onModal<TFExmplCmmt>([&](TFExmplCmmt *d) {
        ++shown;
        EXPECT_EQ(d->Exemplar->Nummer, ui->LVBue->row(loan).key.exemplar);
        d->reject();
    });
    emit pm->aboutToShow();
    eig->trigger();
    EXPECT_EQ(shown, 1);
    QList<quint16> entries;
    // The hook stands in for the special-entry dialog and records the id it is given. Returning 2
    // keeps the entry.
    h.main()->hooks.sonderEintrag = [&](quint16 id) {
        entries << id;
        return 2;
    };
    ui->LVBue->deselectAll();
    ui->LVBue->selectRow(sonder, false);
    emit pm->aboutToShow();
    eig->trigger();
    // Exactly one call is expected, carrying the id stored in the row's key.
    EXPECT_EQ(entries, QList<quint16>{quint16(ui->LVBue->row(sonder).key.id)});
}

TEST_F(MainFrame, AboutBoxShowsTheVersionAndClosesThroughOk) {
    // An empty version string falls back to "0.00".
    EXPECT_EQ(VersionOrDefault(QString()), QStringLiteral("0.00"));
    EXPECT_EQ(h.g().VersionString, GetFileVersionString());
    EXPECT_NE(h.g().VersionString, QStringLiteral("0.00")); // this build names its version
    ASSERT_TRUE(ui->Info2->isVisible());
    EXPECT_EQ(ui->Info2->text(), QStringLiteral("Info"));
    EXPECT_TRUE(ui->N11->actions().contains(ui->Info2));

    struct Case {
        QString version;
        bool byEnter;
    };
    // Two runs: the build's version, closed by clicking OK, and the value VersionOrDefault gives
    // for a blank string, closed by Return. The second run shows that OK is the default button.
    for (const Case &c : {Case{GetFileVersionString(), false}, Case{VersionOrDefault(" "), true}}) {
        SCOPED_TRACE(c.version.toStdString());
        h.g().VersionString = c.version;
        int shown = 0;
        TFInfo *seen = nullptr;
        h.onModal<TFInfo>([&](TFInfo *d) {
            ++shown;
            seen = d;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Info"));
            EXPECT_EQ(d->ui()->ProductName->text(), QStringLiteral("Folianthal"));
            EXPECT_TRUE(d->ui()->ProductName->font().bold());
            EXPECT_EQ(d->ui()->Version->text(), QStringLiteral("Version: ") + c.version);
            EXPECT_FALSE(d->ui()->Image1->pixmap().isNull());
            // Without a close button or system menu, OK or Return are the only ways out of the
            // box.
            EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowSystemMenuHint));
            EXPECT_TRUE(d->windowFlags().testFlag(Qt::CustomizeWindowHint));
            EXPECT_TRUE(d->ui()->OKButton->isDefault());
            // A click on the icon: the note on the wording.
            h.prompts.expectFull({TFInfo::Image1Text(), MsgButton::Ok,
                                  QStringLiteral("Bitte um Nachsicht..."), MsgButtons::Ok,
                                  std::nullopt});
            // The expectation for the note is set before the click, because the message box it
            // opens is answered during the click.
            QTest::mouseClick(d->ui()->Image1, Qt::LeftButton);
            if (c.byEnter)
                QTest::keyClick(d, Qt::Key_Return);
            else
                d->ui()->OKButton->click();
        });
        ui->Info2->trigger();
        EXPECT_EQ(shown, 1);
        // Made for one showing and freed afterwards.
        EXPECT_TRUE(h.main()->findChildren<TFInfo *>().isEmpty());
        Q_UNUSED(seen);
    }
    // Only the start and the end of the long note are compared.
    EXPECT_TRUE(TFInfo::Image1Text().startsWith(
        S(u"Liebe ANWENDERINNEN dieses Programms,\r\rum für das Arbeiten")));
    EXPECT_TRUE(TFInfo::Image1Text().endsWith(S(u"sowie sonstige Ausleiher(innen).")));
}

// Every menu and popup item that shows does something; an item that stays
// hidden belongs to a command this program does not have yet (or shows by
// state). The administrator items are walked with Shift held.
TEST_F(MainFrame, EveryVisibleMenuItemDoesSomething) {
    // Items shown by state are made visible: a person, a loan row, a set.
    selectPerson(S(u"Zander, Anna"));
    // The first row that is not a special entry is selected, so loan-row items such as aus_must1
    // become visible.
    for (int r = 0; r < ui->LVBue->rowCount(); ++r)
        if (!IsSonderRow(ui->LVBue->row(r))) {
            ui->LVBue->selectRow(r, false);
            break;
        }
    ui->BLV1->selectRow(0);

    auto *options = h.main()->findChild<OptionCommands *>();
    ASSERT_NE(options, nullptr);
    // Without Shift only the user options show.
    options->shiftHeld = [] { return false; };
    emit ui->Extras1->aboutToShow();
    for (QAction *a : {ui->ChefOptionen1, ui->Pw2, ui->SigAendZulassen})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_TRUE(ui->Opt1->isVisible());
    options->shiftHeld = [] { return true; };
    emit ui->Extras1->aboutToShow();
    for (QAction *a : {ui->Opt1, ui->ChefOptionen1, ui->Pw2, ui->SigAendZulassen})
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();

    // Each of the four popups gets aboutToShow once, so its items take their state from the
    // selections made above before the walk.
    QList<QMenu *> popups;
    for (const char *n : {"PMSchu1", "PMAuslS", "PMBu1", "PMAuslB"}) {
        popups << popup(n);
        emit popups.last()->aboutToShow();
    }

    // Every command exists; shown by state: the items of a file opened for viewing.
    const QStringList notYetBuilt;
    // notYetBuilt is empty, so the checks below accept only D1 and WH1 as hidden, and every other
    // item must show.
    const QStringList byState = {"D1", "WH1"};
    QStringList visibleItems, hiddenItems, idle;
    // An item counts as visible only when it and every menu above it are visible. Submenu entries
    // are descended into, not recorded. QObject::disconnect returns false when nothing was
    // connected to triggered, which marks the item as idle.
    std::function<void(QMenu *, bool)> walk = [&](QMenu *menu, bool shown) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const bool visible = shown && a->isVisible();
            if (a->menu()) {
                walk(a->menu(), visible);
                continue;
            }
            (visible ? visibleItems : hiddenItems) << a->objectName();
            // A command is connected (disconnecting tells; this is the test's end).
            if (visible && !QObject::disconnect(a, &QAction::triggered, nullptr, nullptr))
                idle << a->objectName();
        }
    };
    // Top-level menus are taken from the menu bar MMenu, and their visibility starts from the
    // menu-bar action.
    for (QAction *top : ui->MMenu->actions())
        if (top->menu())
            walk(top->menu(), top->isVisible());
    // Popups are walked as shown, because they have no parent entry whose visibility could hide
    // them.
    for (QMenu *p : popups)
        walk(p, true);

    EXPECT_TRUE(idle.isEmpty()) << idle.join(u' ').toStdString();
    for (const QString &n : hiddenItems)
        EXPECT_TRUE(notYetBuilt.contains(n) || byState.contains(n)) << n.toStdString();
    for (const QString &n : notYetBuilt)
        EXPECT_TRUE(hiddenItems.contains(n)) << n.toStdString();
    // Each of these items must have been found visible, including ones that only show with Shift
    // or with a selection.
    for (const char *n : {"Opt1", "ChefOptionen1", "Pw2", "SigAendZulassen", "Info2", "Hi1",
                          "Doppel1", "aus_must1", "Eig", "SHinzu", "SB2", "SL2", "BuAnzSort1",
                          "BuAnzSort2", "DruSA1", "DruSA2", "SLK1"})
        EXPECT_TRUE(visibleItems.contains(QLatin1String(n))) << n;
}
