// The class and grade-year desk through the real window: opened from page
// TS1, driven key by key to the focused widget.

#include "lending/UKAusl.h"
#include "platform/FileOps.h"
#include "records/DataFile.h"
#include "tests/support/GuiHarness.h"
#include <QLabel>
#include "ui_UMain.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

// Class 7a of 25 (numbers 101..125, names "Name01".."Name25"), of whom the
// last five hold a copy of MA012 (26..30); Eva Fink (130) in 7b.
void BuildClass(TGlobals &g) {
    auto b = std::make_unique<TBuchSatz>(QStringLiteral("Mathematik 7"), QStringLiteral("A"),
                                         QStringLiteral("V"), QStringLiteral("MA012"),
                                         QStringLiteral("20,00"), QString());
    for (int i = 1; i <= 40; ++i)
        b->AddExemplar(std::make_unique<TExemplar>(i, 0, QString(), 0, 0, 0, true, nullptr));
    // Copies 26..30 go to persons 121..125, all dated 1 Sept 2026. Those five already hold the
    // set, so the lending session leaves them unchecked: 25 − 5 = 20 checked.
    for (int i = 0; i < 5; ++i)
        b->FindExemplar(26 + i)->Ausleihen(121 + i, DateToDateTime(QDate(2026, 9, 1)));
    g.Buchliste.Add(std::move(b));
    // The surname is zero-padded to two digits but the first name is not (i = 3 gives Vor3
    // Name03). The grade-year test therefore expects the label "Name03, Vor3", and each person's
    // number is 100 + i.
    for (int i = 1; i <= 25; ++i)
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
            QStringLiteral("Vor%1").arg(i), QString(),
            QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("7a"),
            quint16(100 + i)));
    // Eva Fink is outside class 7a. She is counted only when the whole grade year 7 is chosen,
    // which gives 25 + 1 = 26 persons.
    g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
        QStringLiteral("Eva"), QString(), QStringLiteral("Fink"), QStringLiteral("7b"), 130));
}

// Each test starts the main window on a data file freshly written by BuildClass, so no booking
// leaks from one test into the next.
struct KAuslGui : ::testing::Test {
    GuiHarness h{true};
    void SetUp() override {
        h.writeDataFile(BuildClass);
        // ASSERT in SetUp ends the test before its body when the main window does not start.
        ASSERT_TRUE(h.start());
    }
    // Reads a copy of MA012 from the running window's live globals, so the dialog's effects can be
    // checked after it closes. The set MA012 must exist.
    TExemplar *copy(int nr) const {
        return h.g().Buchliste.FindBySignatur(QStringLiteral("MA012"))->FindExemplar(nr);
    }
    // Opens the desk with the button and runs `act` on it while it is up.
    void open(QPushButton *button, std::function<void(TFKAusl *)> act) {
        // A false result from runDialog is recorded as a failure, but the test goes on.
        EXPECT_TRUE(h.runDialog<TFKAusl>(button, "Button1", std::move(act)));
    }
    // A missing child is reported by its object name and null is returned. The caller's next use
    // of it then dereferences null instead of passing silently.
    template <class T> static T *w(QWidget *d, const char *name) {
        T *c = d->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Reduces focus checks to object names. An empty string means no widget has focus.
    static QString focusName() {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    static QString status(TFKAusl *d) { return w<QStatusBar>(d, "StatusBar1")->currentMessage(); }
    // The class is matched by its exact label. A failed ASSERT_EQ here returns only from this
    // helper, not from the calling lambda.
    static void chooseClass(TFKAusl *d, const QString &label) {
        QListWidget *lb = w<QListWidget>(d, "KlassenLB");
        const QList<QListWidgetItem *> found = lb->findItems(label, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        lb->setCurrentItem(found.first());
    }
    // Linear search of column 0 of LvSc for the number as plain decimal text. The result -1 makes
    // topLevelItem return null.
    static int rowOf(TFKAusl *d, int nummer) {
        QTreeWidget *lv = w<QTreeWidget>(d, "LvSc");
        for (int i = 0; i < lv->topLevelItemCount(); ++i)
            if (lv->topLevelItem(i)->text(0) == QString::number(nummer))
                return i;
        return -1;
    }
    // Loads the file on disk into a fresh TGlobals with the harness clock and directory, so
    // assertions see what was saved rather than the window's memory.
    std::unique_ptr<TGlobals> reread() {
        auto g = std::make_unique<TGlobals>(&h.clock, h.dir());
        QtFileOps ops;
        LoadDataFile(*g, h.dataFile(), ops);
        return g;
    }
};

} // namespace

// A scanner session in class 7a: every person without the set is checked and
// gets one copy per scan; after the last one Enter ends on "S&chließen".
TEST_F(KAuslGui, ScannerSessionLendsToEveryCheckedPerson) {
    open(h.ui()->Button4, [&](TFKAusl *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("AUSLEIHE eines Buchsatzes für eine Klasse"));
        EXPECT_EQ(focusName(), QStringLiteral("KlassenLB"));
        EXPECT_FALSE(w<QRadioButton>(d, "RJhg")->isVisible());
        EXPECT_TRUE(d->KlDru2->isVisible()); // the class sheet can be printed
        // Focus starts in KlassenLB, so Down changes the selection, and the Anzahl label updates
        // before any Return.
        h.key(Qt::Key_Down);                  // 7a
        EXPECT_EQ(w<QLabel>(d, "Anzahl")->text(), QStringLiteral("Schüleranzahl: 25"));
        // Return confirms the class and sends focus to Edit1.
        h.type(QStringLiteral("\r"));
        EXPECT_EQ(focusName(), QStringLiteral("Edit1"));
        // The scanner form joins the signature MA012 and copy 001 in one entry. This first scan
        // names the set and also lends copy 1 to the first checked person, 101.
        h.type(QStringLiteral("$MA012001\r"));
        EXPECT_EQ(focusName(), QStringLiteral("Edit3")); // the first lending asks for the comment
        h.type(QStringLiteral("\r"));
        QTreeWidget *lv = w<QTreeWidget>(d, "LvSc");
        // Counts the checked rows: 25 persons minus the five who already hold copies 26..30.
        int checked = 0;
        for (int i = 0; i < lv->topLevelItemCount(); ++i)
            checked += lv->topLevelItem(i)->checkState(0) == Qt::Checked;
        EXPECT_EQ(checked, 20);
        EXPECT_EQ(w<QLabel>(d, "Label4")->text(),
                  QStringLiteral("(Entfernen Sie das Häkchen bei einzelnen Schülern, wenn diese "
                                 "automatisch übersprungen werden sollen.)"));
        // Copies 2..20 are scanned with three-digit numbers. Each goes to the next checked person,
        // so copy n ends with person 100 + n.
        for (int nr = 2; nr <= 20; ++nr)
            h.type(QStringLiteral("$MA012%1\r").arg(nr, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(status(d), QStringLiteral("Letzte Aktion: Ausleihe von MA012-020 an Vor20 Name20"));
        // After the last checked person no row is selected, which is why the next Return lands on
        // the close button.
        EXPECT_TRUE(lv->selectedItems().isEmpty());
        h.type(QStringLiteral("\r"));
        EXPECT_EQ(focusName(), QStringLiteral("Button1"));
    });
    // Copies 1..20 went to 101..120 in order. Copy 21 was never scanned and stays returned.
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(copy(i)->Schueler, 100 + i) << i;
    EXPECT_TRUE(copy(21)->Zurueck);
    // Closing saved the data file.
    EXPECT_FALSE(h.g().Modified);
    // Reading the file back proves the lending reached disk, not only memory.
    EXPECT_EQ(reread()->Buchliste.FindBySignatur(QStringLiteral("MA012"))->FindExemplar(20)->Schueler,
              120);
}

// Grade-year lending: nobody is checked; only the persons checked by hand are served.
TEST_F(KAuslGui, GradeYearLendingToCheckedPersonsOnly) {
    // The flag must be set before the dialog opens. Without it RJhg stays hidden, as in the first
    // test.
    h.g().JahrgangsAusleihe = true;
    open(h.ui()->Button4, [&](TFKAusl *d) {
        EXPECT_TRUE(w<QRadioButton>(d, "RJhg")->isVisible());
        w<QRadioButton>(d, "RJhg")->click();
        EXPECT_EQ(d->windowTitle(),
                  QStringLiteral("AUSLEIHE eines Buchsatzes für einen Jahrgang"));
        // Grade-year labels carry a leading space, so " 7" must match exactly. It covers 7a and
        // 7b.
        chooseClass(d, QStringLiteral(" 7"));
        EXPECT_EQ(w<QLabel>(d, "Anzahl")->text(), QStringLiteral("Schüleranzahl: 26"));
        // Focus goes back to the list so that the typed Return confirms the grade year before
        // MA012 is entered.
        w<QListWidget>(d, "KlassenLB")->setFocus();
        // Here the set is typed without a copy number. Focus moves to Edit2 for copy numbers, and
        // no row is selected because nobody is checked yet.
        h.type(QStringLiteral("\rMA012\r"));
        EXPECT_EQ(focusName(), QStringLiteral("Edit2"));
        QTreeWidget *lv = w<QTreeWidget>(d, "LvSc");
        EXPECT_TRUE(lv->selectedItems().isEmpty());
        // After both checks LName shows Fink, the first checked row in the sorted list, not 103
        // which was checked last.
        lv->topLevelItem(rowOf(d, 130))->setCheckState(0, Qt::Checked);
        lv->topLevelItem(rowOf(d, 103))->setCheckState(0, Qt::Checked);
        EXPECT_EQ(w<QLabel>(d, "LName")->text(), QStringLiteral("Fink, Eva"));
        h.key(Qt::Key_Down); // Up and Down walk over the checked rows
        EXPECT_EQ(w<QLabel>(d, "LName")->text(), QStringLiteral("Name03, Vor3"));
        h.key(Qt::Key_Up);
        EXPECT_EQ(w<QLabel>(d, "LName")->text(), QStringLiteral("Fink, Eva"));
        // 31 and 32 are bare copy numbers of the chosen set. Each goes to the next checked person
        // in list order: first Fink, then 103.
        h.type(QStringLiteral("31\r\r32\r"));
        EXPECT_EQ(focusName(), QStringLiteral("Edit2"));
    });
    EXPECT_EQ(copy(31)->Schueler, 130);
    EXPECT_EQ(copy(32)->Schueler, 103);
    // Copy 33 was never typed, so unchecked persons got nothing.
    EXPECT_TRUE(copy(33)->Zurueck);
}

// Class return by scanner in single mode, then one total return of the rest.
TEST_F(KAuslGui, ClassReturnByScannerAndTotalReturn) {
    // Copies 1..3 are lent to 101..103 alongside 26..30, so eight copies are out in 7a when the
    // return desk opens.
    for (int i = 1; i <= 3; ++i)
        copy(i)->Ausleihen(100 + i, DateToDateTime(QDate(2026, 9, 1)));
    open(h.ui()->Button5, [&](TFKAusl *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("RÜCKGABE eines Buchsatzes für eine Klasse"));
        EXPECT_TRUE(w<QWidget>(d, "Panel2")->isVisible());
        // Button3 is disabled until RadioButton2 is chosen; the later click only works after that
        // switch.
        EXPECT_FALSE(w<QPushButton>(d, "Button3")->isEnabled());
        w<QRadioButton>(d, "RadioButton1")->click(); // single return
        w<QListWidget>(d, "KlassenLB")->setFocus();
        h.key(Qt::Key_Down);
        // Scanning copy 2 returns it from Name02 and first asks for the comment in Edit4.
        h.type(QStringLiteral("$MA012002\r"));
        EXPECT_EQ(focusName(), QStringLiteral("Edit4")); // the comment replaces the old one
        // Entering "neu" completes the return, and focus moves to Edit7 for the next scan.
        h.type(QStringLiteral("neu\r"));
        EXPECT_TRUE(copy(2)->Zurueck);
        EXPECT_EQ(copy(2)->Kommentar, QStringLiteral("neu"));
        EXPECT_EQ(status(d), QStringLiteral("Letzte Aktion: Rückgabe von MA012-002 durch Vor2 Name02"));
        EXPECT_EQ(focusName(), QStringLiteral("Edit7"));
        // Copy 26, held by 121, goes back the same way, with the comment confirmed by a bare
        // Return.
        h.type(QStringLiteral("$MA012026\r\r"));
        EXPECT_TRUE(copy(26)->Zurueck);
        // The rest in one go.
        w<QRadioButton>(d, "RadioButton2")->click();
        EXPECT_TRUE(w<QLabel>(d, "Label12")->isVisible());
        // The total return books every copy still held in 7a in one step.
        w<QPushButton>(d, "Button3")->click();
        EXPECT_EQ(status(d), QStringLiteral("Letzte Aktion: Klassenrückgabe von MA012 durch 7a"));
    });
    // Copies 1, 3 and 27..30 are the six left after the two single returns. Modified being false
    // shows that closing saved.
    for (int nr : {1, 3, 27, 28, 29, 30})
        EXPECT_TRUE(copy(nr)->Zurueck) << nr;
    EXPECT_FALSE(h.g().Modified);
}

// The mode switch saves at once; help follows the mode.
TEST_F(KAuslGui, ModeSwitchSaves) {
    open(h.ui()->Button4, [&](TFKAusl *d) {
        h.key(Qt::Key_Down);
        // Return picks 7a, MA012 names the set, and 1 lends copy 1 to the first checked person,
        // 101.
        h.type(QStringLiteral("\rMA012\r1\r\r"));
        EXPECT_EQ(copy(1)->Schueler, 101);
        // Modified is true before the switch, so the false that follows can only come from
        // Wechsel1 saving.
        EXPECT_TRUE(h.g().Modified);
        d->Wechsel1->trigger();
        EXPECT_FALSE(h.g().Modified);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("RÜCKGABE eines Buchsatzes für eine Klasse"));
        EXPECT_EQ(d->Wechsel1->text(), QStringLiteral("Wechsel zur Ausleihe"));
        // Help context 2104 belongs to the return mode, and the menu entry now offers the way
        // back.
        EXPECT_EQ(d->logic().HelpContext(), 2104);
    });
    // The switch itself wrote the file: copy 1 is at 101 on disk.
    EXPECT_EQ(reread()->Buchliste.FindBySignatur(QStringLiteral("MA012"))->FindExemplar(1)->Schueler,
              101);
}
