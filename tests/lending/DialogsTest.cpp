// The special-entry dialogs and page TS6, offscreen.

#include "lending/DeskDialogs.h"
#include "lending/USoEintr.h"
#include "lending/USoPage.h"
#include "tests/lending/DeskFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Runs `f` on the modal dialog once it is shown.
void whenModal(std::function<void(QWidget *)> f) {
    // The zero timer runs f from the event loop of the modal dialog, so whenModal must be called
    // before the call that opens the dialog. A failed ASSERT here leaves only the lambda.
    QTimer::singleShot(0, [f] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        f(w);
    });
}
// Same lookup as in the widget tests: a missing child is reported by name, and nullptr is
// returned.
template <class T> T *find(QWidget *w, const char *name) {
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
// Every entry uses signature MA012 and the same date; the list is sorted by person again after
// each add, so tests see the sorted order.
void addEntry(TGlobals &g, quint16 id, int art, int schueler, int exemplar, quint16 partner,
              quint16 schueler2) {
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("MA012"), quint16(exemplar), id,
                                                   partner, Day(2026, 11, 1), quint16(schueler),
                                                   schueler2, QString(), 0, quint8(art)));
    g.Sonderliste.SortBySchueler();
}
} // namespace

// Copy 4 is lent to 23 while 17 asks for it. The dialog shows both names, the given comment and
// the default focus on Button3. Button2 closes it with 6 and creates entries; the list then holds
// two, and the one with id Eintrag carries the comment. Esc closes with 2 and adds nothing.
TEST_F(DeskTest, ConflictDialogShowsTheCaseAndCreatesTheEntry) {
    lendTo(ma, 4, 23);
    IrrtumLogic logic(desk->services(), 17, QStringLiteral("MA012"), 4, true,
                      QStringLiteral("Fleck"));
    whenModal([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Ausleihe-Konflikt ..."));
        EXPECT_EQ(find<QLabel>(d, "Label2")->text(), QStringLiteral("Berg, Anna"));
        EXPECT_EQ(find<QLabel>(d, "L2")->text(), QStringLiteral("Dorn, Carl"));
        EXPECT_EQ(find<QPushButton>(d, "Button1")->text(), QStringLiteral("&Umbuchen"));
        EXPECT_EQ(find<QLineEdit>(d, "Edit1")->text(), QStringLiteral("Fleck"));
        EXPECT_EQ(d->focusWidget(), find<QPushButton>(d, "Button3"));
        find<QPushButton>(d, "Button2")->click();
    });
    EXPECT_EQ(ShowIrrtumDialog(logic, nullptr), 6);
    EXPECT_EQ(w.g->Sonderliste.Count(), 2);
    EXPECT_EQ(w.g->Sonderliste.FindById(logic.Eintrag)->Text, QStringLiteral("Fleck"));

    // Esc cancels.
    IrrtumLogic again(desk->services(), 17, QStringLiteral("MA012"), 4, true, QString());
    whenModal([](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(ShowIrrtumDialog(again, nullptr), 2);
    EXPECT_EQ(w.g->Sonderliste.Count(), 2);
}

// Two special entries exist for copy 4, and the host hook opens the return dialog for them.
// Button2 is disabled until a row is checked. Checking the second row and clicking deletes exactly
// one entry, which the host also records.
TEST_F(DeskTest, ReturnDialogDeletesOnlyTheCheckedRows) {
    addEntry(*w.g, 1, 3, 17, 4, 0, kKeinSchueler2);
    addEntry(*w.g, 2, 1, 23, 4, 0, 30);
    host.onSonderRueck = [](SonderRueckLogic &l) {
        whenModal([](QWidget *d) {
            auto *lv = find<QTreeWidget>(d, "LV");
            auto *b2 = find<QPushButton>(d, "Button2");
            ASSERT_EQ(lv->topLevelItemCount(), 2);
            EXPECT_FALSE(b2->isEnabled());
            lv->topLevelItem(1)->setCheckState(0, Qt::Checked);
            EXPECT_TRUE(b2->isEnabled());
            b2->click();
        });
        ShowSonderRueckDialog(l, nullptr);
    };
    ShowSonderRueckForExemplar(desk->services(), *copy(ma, 4));
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(host.removedIds.size(), 1);
}

// Entries 5 and 6 are each other's partner. Deleting 5 through Button4 (result 7) asks about the
// linked entry; "No" keeps 6 and resets its Partner to 0.
TEST_F(DeskTest, DetailDialogDeletesWithTheQuestionsAnswer) {
    addEntry(*w.g, 5, 1, 17, 4, 6, 23);
    addEntry(*w.g, 6, 0, 23, 4, 5, 17);
    SoEintrLogic logic(desk->services(), 5);
    TFSoEintr dialog(logic);
    prompts.expect(
        QStringLiteral(
            "Dieser Sondereintrag ist mit dem Sondereintrag a6 verknüpft.\rSoll der verknüpfte "
            "Eintrag mit gelöscht werden?"),
        No());
    whenModal([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Ausleihe-Sondereintrag A5 (für Anna Berg)"));
        find<QPushButton>(d, "Button4")->click();
    });
    EXPECT_EQ(dialog.run(), 7);
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(w.g->Sonderliste[0]->Partner, 0);
}

// Three entries, shown sorted by kind, with "kein Filter" checked. Type filter "Aa" keeps the two
// linked rows and unchecks the box. Deleting the first with "Yes" to the linked question removes
// both rows, so one entry remains. The page stays visible while entries are left.
TEST_F(DeskTest, SpecialEntryPageFiltersAndDeletesLinkedRows) {
    addEntry(*w.g, 5, 1, 17, 4, 6, 23);
    addEntry(*w.g, 6, 0, 23, 4, 5, 17);
    addEntry(*w.g, 7, 3, 30, 200, 0, kKeinSchueler2);
    host.sonderPageVisible = true;
    int sortColumn = 0;
    TFSoPage page(desk->services(), sortColumn);
    page.show();
    auto *lv = find<QTreeWidget>(&page, "LVso");
    page.leTypFiltChange();
    EXPECT_EQ(lv->topLevelItemCount(), 3);
    EXPECT_TRUE(find<QCheckBox>(&page, "CheckBox2")->isChecked());
    // Sorted by kind: A before R before a.
    EXPECT_EQ(lv->topLevelItem(0)->text(1), QStringLiteral("005"));
    EXPECT_EQ(lv->topLevelItem(1)->text(1), QStringLiteral("007"));

    find<QLineEdit>(&page, "leTypFilt")->setText(QStringLiteral("Aa"));
    EXPECT_EQ(lv->topLevelItemCount(), 2);
    EXPECT_FALSE(find<QCheckBox>(&page, "CheckBox2")->isChecked());

    lv->topLevelItem(0)->setSelected(true);
    prompts.expect(
        QStringLiteral(
            "Dieser Sondereintrag ist mit dem Sondereintrag a6 verknüpft.\rSoll der verknüpfte "
            "Eintrag mit gelöscht werden?"),
        Yes());
    QTest::keyClick(lv, Qt::Key_Delete);
    EXPECT_EQ(lv->topLevelItemCount(), 0);
    EXPECT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_TRUE(host.sonderPageVisible);

    // Entering the page again drops the filters.
    find<QLineEdit>(&page, "leNrFilt")->setText(QStringLiteral("17"));
    // PageEnter clears both filters, so the one remaining entry is listed again.
    page.PageEnter();
    EXPECT_TRUE(find<QLineEdit>(&page, "leTypFilt")->text().isEmpty());
    EXPECT_TRUE(find<QLineEdit>(&page, "leNrFilt")->text().isEmpty());
    EXPECT_EQ(lv->topLevelItemCount(), 1);

    // "kein Filter" empties the filters even when the click unchecks it.
    find<QLineEdit>(&page, "leTypFilt")->setText(QStringLiteral("a"));
    ASSERT_EQ(lv->topLevelItemCount(), 0);
    find<QCheckBox>(&page, "CheckBox2")->setChecked(true);
    // The box is checked first, so this click would uncheck it; the test expects it to stay
    // checked and clear the type filter anyway.
    find<QCheckBox>(&page, "CheckBox2")->click();
    EXPECT_TRUE(find<QCheckBox>(&page, "CheckBox2")->isChecked());
    EXPECT_TRUE(find<QLineEdit>(&page, "leTypFilt")->text().isEmpty());
    ASSERT_EQ(lv->topLevelItemCount(), 1);
    lv->topLevelItem(0)->setSelected(true);
    prompts.expect(QStringLiteral("Soll dieser Sondereintrag wirklich gelöscht werden?"), Yes());
    QTest::keyClick(lv, Qt::Key_Delete);
    EXPECT_EQ(lv->topLevelItemCount(), 0);
    EXPECT_FALSE(host.sonderPageVisible); // the last entry is gone: back to the person page
}

// The dialog shows the pending texts with "\n" line breaks, and the default focus is on BCancel.
// BIgnore returns Ignorieren; Esc returns Abbrechen, the staying answer.
TEST(PendingInputDialog, ShowsTheThreeChoicesAndStaysOnEsc) {
    whenModal([](QWidget *d) {
        EXPECT_EQ(find<QPushButton>(d, "BAusfuehren")->text(),
                  QStringLiteral("Rückgabe ausführen\nund Feld verlassen"));
        EXPECT_EQ(find<QPushButton>(d, "BCancel")->text(),
                  QStringLiteral("Nochmal überdenken,\nRückgabe-Feld\nnoch nicht verlassen"));
        EXPECT_EQ(d->focusWidget(), find<QPushButton>(d, "BCancel"));
        find<QPushButton>(d, "BIgnore")->click();
    });
    EXPECT_EQ(ShowPendingInputDialog(2, QStringLiteral("Rückgabe"), nullptr),
              PendingAnswer::Ignorieren);
    whenModal([](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(ShowPendingInputDialog(1, QStringLiteral("Ausleihe"), nullptr),
              PendingAnswer::Abbrechen);
}

// With sort column 1, the second row is entry R2. A double-click opens its details; deleting it
// with "Yes" refills the list with the remaining "001" row and saves once with backups.
TEST_F(DeskTest, DoubleClickOpensTheDetailsAndRefillsAfterADelete) {
    addEntry(*w.g, 1, 1, 17, 4, 0, kKeinSchueler2);
    addEntry(*w.g, 2, 3, 23, 5, 0, kKeinSchueler2);
    int sortColumn = 1;
    TFSoPage page(desk->services(), sortColumn);
    page.show();
    page.leTypFiltChange();
    auto *lv = find<QTreeWidget>(&page, "LVso");
    ASSERT_EQ(lv->topLevelItemCount(), 2);
    lv->topLevelItem(1)->setSelected(true);
    prompts.expect(QStringLiteral("Soll dieser Sondereintrag wirklich gelöscht werden?"), Yes());
    whenModal([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Rückgabe-Sondereintrag R2 (für Carl Dorn)"));
        find<QPushButton>(d, "Button4")->click();
    });
    page.list().LviewDblClick();
    ASSERT_EQ(lv->topLevelItemCount(), 1);
    EXPECT_EQ(lv->topLevelItem(0)->text(1), QStringLiteral("001"));
    EXPECT_EQ(host.saveWithBackupsCount, 1);
}
