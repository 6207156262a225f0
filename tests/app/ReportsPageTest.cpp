// The reports page on TS4 offscreen: its set-up when entered, the previews,
// the print button with its refusals and its two-second lock, the menu jumps,
// the lists' print items, and pictures of the four pages.

#include "app/MainListViews.h"
#include "app/PageGuard.h"
#include "app/ReportMenus.h"
#include "reports/PrintTargetRecording.h"
#include "reports/UBerichte.h"
#include "reports/UFrage3.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <ostream>

// Lets googletest print a QString in a failure message as quoted UTF-8 text instead of raw bytes.
// It sits at global scope, where argument-dependent lookup finds it for QString.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {
// Builds a QString from a UTF-16 literal, so texts with umlauts, "ß" or "→" compare exactly with
// the widget texts.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Adds three people to the main fixture: Kind0 Klein0 to Kind2 Klein2, all in class 5a, with
// numbers 10, 11 and 12. The tests then expect four people in 5a, and print them as "(010)" and
// "(011)".
void BuildReportsFixture(TGlobals &g) {
    BuildMainFixture(g);
    for (int i = 0; i < 3; ++i)
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
            QStringLiteral("Kind%1").arg(i), QString(), QStringLiteral("Klein%1").arg(i),
            QStringLiteral("5a"), quint16(10 + i)));
}

struct ReportsPage : ::testing::Test {
    GuiHarness h;
    RecordingPrintTarget target;
    Ui::TFMain *ui = nullptr;
    TFBerichte *page = nullptr;

    void SetUp() override {
        // The recording target is handed to the harness before start(), and the data file is
        // written before start() too. The window then starts on the reports fixture and prints
        // into target.
        h.printTarget = &target;
        h.writeDataFile(BuildReportsFixture);
        ASSERT_TRUE(h.start());
        ui = h.ui();
        page = reportMenusOf(*h.main())->page();
        ASSERT_NE(page, nullptr);
    }
    // Looks a child of the page up by its object name. It uses EXPECT rather than ASSERT because
    // googletest's ASSERT macros only work in functions that return void. A missing name is
    // reported, and the helper still returns the null pointer.
    template <class T> T *w(const char *name) {
        T *x = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(x, nullptr) << name;
        return x;
    }
    // Gives the texts of a list widget's rows, read through TFBerichte::lines. The previews are
    // compared through these texts.
    QStringList lines(const char *list) { return TFBerichte::lines(w<QListWidget>(list)); }
    // Enters the reports page the way a user does, with a real mouse click at the centre of TS4's
    // tab in the tab bar. A call to setCurrentWidget would not go through the tab bar.
    void enter() {
        QTabBar *bar = ui->PC->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->tabRect(ui->PC->indexOf(ui->TS4)).center());
        h.processEvents();
        // An ASSERT in this void helper only leaves the helper; the test goes on after a failure
        // here.
        ASSERT_EQ(ui->PC->currentWidget(), ui->TS4);
    }
    // Gives the button focus before clicking it, because QAbstractButton::click does not move
    // focus the way a mouse click would.
    void click(const char *button) {
        auto *b = w<QAbstractButton>(button);
        b->setFocus();
        b->click();
        h.processEvents();
    }
    // Picks an entry by its exact text and then emits activated by hand. QComboBox emits activated
    // only on user interaction, never on setCurrentIndex, and the page reacts to activated.
    void choose(const char *combo, const QString &text) {
        auto *c = w<QComboBox>(combo);
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
        h.processEvents();
    }
    // Searches the whole main window for the action, since menu actions do not live under the
    // page.
    QAction *act(const char *name) {
        auto *a = h.main()->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // A print locks BDru for two seconds through timer1, as the two-second test shows. Stopping
    // the timer and enabling the button lets a test print several times in a row without waiting.
    void printNow() {
        page->timer1().stop();
        w<QPushButton>("BDru")->setEnabled(true);
        click("BDru");
    }
};
} // namespace

TEST_F(ReportsPage, EnteringSetsThePageUp) {
    // A set chosen on the books page is preselected.
    h.clickRow(ui->BLV1, h.column(ui->BLV1, 0).indexOf("MA000002"));
    // Entering the page after choosing MA000002 on the books page preselects that set in
    // LVBBericht. The preselection fills the lenders preview LB4 and the copy count in L20.
    enter();
    auto *lv = w<QTreeWidget>("LVBBericht");
    ASSERT_EQ(lv->topLevelItemCount(), 3);
    ASSERT_EQ(lv->selectedItems().size(), 1);
    EXPECT_EQ(lv->selectedItems()[0]->text(0), "MA000002");
    EXPECT_EQ(w<QPushButton>("BDru")->toolTip(), S(u"Gewählter Drucker: Testdrucker"));
    EXPECT_EQ(w<QComboBox>("CBK")->count(), 2); // 5a, 7b
    // The class box starts with no choice, index -1, even though it holds two classes.
    EXPECT_EQ(w<QComboBox>("CBK")->currentIndex(), -1);
    EXPECT_EQ(w<QComboBox>("CBS")->itemText(1), "Le");
    EXPECT_EQ(w<QComboBox>("CBFachSig")->itemText(0), S(u"(keine Einschränkung)"));
    EXPECT_EQ(w<QRadioButton>("RGr3_1")->text(), "Alle Klassen (5 - 11)");
    // The lenders preview of the preselected set.
    EXPECT_EQ(lines("LB4"),
              (QStringList{"MA000002 - Mathematik", "0002\tZander, Anna\t(5a)\t01.09.2026.\t"}));
    EXPECT_EQ(w<QLabel>("L20")->text(), S(u"Bericht über 1 Exemplar"));
}

// Choosing a kind opens its list, which stays open; a click on the closed box,
// even with the button held a while, only opens the list and picks nothing.
TEST_F(ReportsPage, ChoiceListsOpenAndAClickNeverPicks) {
    // Each case gives the PC2 page index, the kind radio button and the combo box that button
    // opens. There are two kinds on page 0 with C1, and two on page 2 with CBWahl.
    enter();
    struct Case {
        int page;
        const char *kind, *box;
    } cases[] = {{0, "RG_1", "C1"}, {0, "RG_3", "C1"}, {2, "RGr3_0", "CBWahl"},
                 {2, "RGr3_2", "CBWahl"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        w<QTabWidget>("PC2")->setCurrentIndex(c.page);
        h.processEvents();
        auto *kind = w<QRadioButton>(c.kind);
        // The click lands 8 pixels from the radio button's left edge, at half its height, so it
        // falls inside the button.
        QTest::mouseClick(kind, Qt::LeftButton, Qt::NoModifier, QPoint(8, kind->height() / 2));
        h.processEvents();
        // Waits 50 ms before checking, so a list that opens after the click has time to appear.
        QTest::qWait(50);
        auto *box = w<QComboBox>(c.box);
        ASSERT_GT(box->count(), 0);
        EXPECT_TRUE(box->view()->isVisible()) << "the list opens by itself";
        EXPECT_EQ(box->currentIndex(), -1);
        box->hidePopup();
        h.processEvents();

        // Press on the closed box, hold, release at the same spot.
        const QPoint spot = box->mapToGlobal(box->rect().center());
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        h.processEvents();
        ASSERT_TRUE(box->view()->isVisible()) << "the press opens the list";
        QWidget *vp = box->view()->viewport();
        QTest::mouseMove(vp, vp->mapFromGlobal(spot));
        // Holds the button longer than the double-click interval, by 100 ms, so the press and the
        // release cannot count as one quick click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        // The release goes to the list's viewport when the spot lies inside it. Otherwise it goes
        // to the active popup widget, which is whatever Qt shows over the box.
        QWidget *target = vp->rect().contains(vp->mapFromGlobal(spot)) ? vp : QApplication::activePopupWidget();
        ASSERT_NE(target, nullptr);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(spot));
        h.processEvents();
        EXPECT_TRUE(box->view()->isVisible()) << "the list stays open";
        EXPECT_EQ(box->currentIndex(), -1) << "no entry picked";
        box->hidePopup();
        h.processEvents();
    }
}

// Edit1 takes a person's number. Typing "1" selects Anna Zander, who has two books; the page's key
// filter refuses letters, and backspace clears the person.
TEST_F(ReportsPage, SinglePersonPreviewAndSearch) {
    enter();
    auto *edit = w<QLineEdit>("Edit1");
    edit->setFocus();
    h.type("1");
    EXPECT_EQ(page->berichtSchueler(), std::optional<int>(1));
    EXPECT_EQ(w<QLabel>("LName")->text(), "Anna Zander");
    EXPECT_EQ(w<QLabel>("LZahl")->text(), "2");
    EXPECT_EQ(lines("LB2").first(), S(u"Liste der ausgeliehenen Bücher für Anna Zander"));
    EXPECT_EQ(lines("LB2").last(), S(u"2 Bücher sind ausgeliehen."));
    h.type("x"); // refused by the key filter
    EXPECT_EQ(edit->text(), "1");
    h.key(Qt::Key_Backspace);
    EXPECT_EQ(page->berichtSchueler(), std::nullopt);
    EXPECT_TRUE(lines("LB2").isEmpty());
    // A typed "0" selects no person; the number zero matches nobody.
    h.type("0");
    EXPECT_EQ(page->berichtSchueler(), std::nullopt);

    // Printing without a person opens the search; its choice fills the number field once.
    h.main()->hooks.personSuchen = [] { return std::optional<int>(4); };
    h.prompts.expect(
        S(u"Sie haben noch keinen Schüler gewählt, für den die Ausleihe gedruckt werden soll!"));
    printNow();
    EXPECT_EQ(edit->text(), "004");
    EXPECT_EQ(page->berichtSchueler(), std::optional<int>(4));
    EXPECT_EQ(w<QLabel>("LName")->text(), S(u"Dieter Müller"));
    // Person 4 has nothing lent. Answering Yes to the empty-list question still prints, and the
    // canvas names the person as "Dieter Müller (004), Klasse 7b".
    h.prompts.expect(S(u"Die Ausleihliste ist leer. Soll dennoch gedruckt werden?"),
                     MsgButton::Yes);
    printNow();
    ASSERT_EQ(target.jobs.size(), 1u);
    EXPECT_NE(target.jobs[0].canvas->findText(S(u"Dieter Müller (004), Klasse 7b")), nullptr);
}

// With RG_1 a class is chosen from C1. Printing before any group is chosen is refused with a
// prompt and makes no job.
TEST_F(ReportsPage, GroupListsRefusalsAndTheTwoSecondLock) {
    enter();
    click("RG_1");
    EXPECT_FALSE(w<QWidget>("GBEinzel")->isVisible());
    EXPECT_EQ(w<QGroupBox>("GBKlasse")->title(), S(u"Wählen Sie hier die Klasse"));
    h.prompts.expect(S(u"Es sind noch keine Schüler gewählt, deren Ausleihe gedruckt werden soll.\r"
                       u"Wählen Sie in der Aufklappliste die Schülergruppe!"));
    printNow();
    // C1 opened by itself when RG_1 was clicked, so the list is closed before the choice.
    w<QComboBox>("C1")->hidePopup();
    choose("C1", "5a");
    EXPECT_EQ(w<QLabel>("Label4")->text(), S(u"Die Klasse hat 4 Schülerinnen und Schüler."));
    EXPECT_EQ(lines("LB").first(), "Klein0, Kind0");
    EXPECT_EQ(
        lines("LB2").mid(0, 3),
        (QStringList{"Kind0 Klein0 (10), 5a", "\t- keine Ausleihe registriert", "-------------"}));

    // Cx3 with nothing marked: No prints nothing, Yes prints all and unticks Cx3.
    click("Cx3");
    EXPECT_TRUE(lines("LB2").isEmpty());
    const QString leer = S(u"Ihre Auswahl ist leer. Möchten Sie alle Listen drucken?");
    // No keeps Cx3 ticked and prints nothing. Yes prints every list, unticks Cx3 and refills the
    // preview.
    h.prompts.expect(leer, MsgButton::No);
    printNow();
    EXPECT_TRUE(target.jobs.empty());
    EXPECT_TRUE(w<QCheckBox>("Cx3")->isChecked());
    h.prompts.expect(leer, MsgButton::Yes);
    printNow();
    EXPECT_EQ(target.jobs.size(), 1u);
    EXPECT_FALSE(w<QCheckBox>("Cx3")->isChecked());
    EXPECT_FALSE(lines("LB2").isEmpty());

    // Two clicks within two seconds start one job; the timer frees the button.
    auto *bdru = w<QPushButton>("BDru");
    // The first click prints and disables BDru, so the second click does nothing: the job count
    // goes from 1 to 2, not to 3. waitFor allows 4000 ms for the 2000 ms timer to enable the
    // button again.
    page->timer1().stop();
    bdru->setEnabled(true);
    QTest::mouseClick(bdru, Qt::LeftButton);
    QTest::mouseClick(bdru, Qt::LeftButton);
    h.processEvents();
    EXPECT_EQ(target.jobs.size(), 2u);
    EXPECT_FALSE(bdru->isEnabled());
    EXPECT_TRUE(page->timer1().isActive());
    EXPECT_EQ(page->timer1().interval(), 2000);
    EXPECT_TRUE(h.waitFor([&] { return bdru->isEnabled(); }, 4000));
    EXPECT_FALSE(page->timer1().isActive());

    // Skipping members without books when none has any.
    click("Cx4");
    TFBerichte::mark(w<QListWidget>("LB"), 0, true);
    click("Cx3");
    EXPECT_TRUE(lines("LB2").isEmpty());
    h.prompts.expect(S(u"Sie haben die Optionen so eingestellt, dass es nichts zu drucken gibt."));
    printNow();
    EXPECT_EQ(target.jobs.size(), 2u);
}

// Rows keep keys: a person removed after the list was filled is skipped, not followed.
TEST_F(ReportsPage, RowsSurviveARemovedPerson) {
    enter();
    click("RG_1");
    w<QComboBox>("C1")->hidePopup();
    choose("C1", "5a");
    ASSERT_EQ(lines("LB").size(), 4);
    // Number 10, Kind0, is deleted after LB was filled. The print skips that row and still prints
    // Kind1 as "(011)".
    DeleteSchueler(h.g(), h.g().Schuelerliste.FindByNummer(10));
    printNow();
    ASSERT_EQ(target.jobs.size(), 1u);
    EXPECT_EQ(target.jobs[0].canvas->findText("Kind0 Klein0 (010), Klasse 5a"), nullptr);
    EXPECT_NE(target.jobs[0].canvas->findText("Kind1 Klein1 (011), Klasse 5a"), nullptr);
    // Opening the page again (as after a file is opened) refills it.
    h.main()->refreshReportsPage();
    EXPECT_TRUE(lines("LB").isEmpty());
    EXPECT_EQ(TFBerichte::itemIndex(page->group("RG")), 0);
}

TEST_F(ReportsPage, LendersAndClassSetPages) {
    enter();
    w<QTabWidget>("PC2")->setCurrentIndex(1);
    // Page 1 prints the lenders of one set. Without a selected set it only prompts.
    h.prompts.expect(S(u"Wählen Sie einen Buchsatz aus!"));
    printNow();
    auto *lv = w<QTreeWidget>("LVBBericht");
    lv->topLevelItem(0)->setSelected(true); // DE000010
    h.processEvents();
    // With DE000010 selected the tag is 3. Asking for grade 7 only makes it 0, and the empty
    // lenders list is refused.
    EXPECT_EQ(page->lvbBerichtTag(), 3);
    // CBJ's choice ticks CxJ and unticks the others; nobody of grade 7 holds a copy.
    click("CxK");
    w<QComboBox>("CBK")->hidePopup();
    // The grade entries carry a leading space, so the search text is " 7". Choosing it ticks CxJ
    // and unticks CxK.
    choose("CBJ", " 7");
    EXPECT_TRUE(w<QCheckBox>("CxJ")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("CxK")->isChecked());
    EXPECT_EQ(page->lvbBerichtTag(), 0);
    h.prompts.expect(S(u"Die Liste der Ausleiher ist leer, es wird nichts gedruckt."));
    printNow();
    click("CxJ");
    // CmitAusgemu adds withdrawn copies as rows without a person, such as copy 0004. That row
    // alone makes the list worth a print.
    click("CmitAusgemu");
    EXPECT_TRUE(lines("LB4").contains("0004\tausgemustert\t\t\t"));
    printNow();
    ASSERT_EQ(target.jobs.size(), 1u);
    EXPECT_NE(target.jobs[0].canvas->findText("ausgemustert"), nullptr);

    // Page 2: a class's lent sets and the refusal without a marked set.
    w<QTabWidget>("PC2")->setCurrentIndex(2);
    click("RGr3_0");
    w<QComboBox>("CBWahl")->hidePopup();
    choose("CBWahl", "5a");
    EXPECT_EQ(w<QLabel>("L10")->text(), S(u"Ausgeliehene Buchsätze in Klasse 5a:"));
    EXPECT_EQ(lines("LBSaetze"), (QStringList{"DE000010\tDeutschbuch", "MA000002\tMathematik"}));
    EXPECT_EQ(lines("LB0").mid(0, 4),
              (QStringList{"Klasse 5a", "         AUSLEIHE DES BUCHSATZES  DE000010",
                           "NAME\tEXEMPLAR\tAusleihdatum/KOMMENTAR",
                           "Zander, Anna\t1\t01.09.2026, Fleck"}));
    // CxSmitD also lists class members who hold no copy of the set, shown as "---".
    click("CxSmitD");
    EXPECT_TRUE(lines("LB0").contains("Klein0, Kind0\t---\t---"));
    // With RB2 and nothing marked in LBSaetze the print is refused. Marking row 1 switches the
    // preview to MA000002, and the job is titled with the class.
    click("RB2");
    const QString nichts = S(u"Es können bei dieser Schüler-Auswahl\rkeine ausgeliehenen Buchsätze "
                             u"gefunden werden,\rdeshalb wird nichts gedruckt.");
    h.prompts.expect(nichts);
    printNow();
    TFBerichte::mark(w<QListWidget>("LBSaetze"), 1, true);
    h.processEvents();
    EXPECT_EQ(lines("LB0")[1], "         AUSLEIHE DES BUCHSATZES  MA000002");
    printNow();
    ASSERT_EQ(target.jobs.size(), 2u);
    EXPECT_EQ(target.jobs[1].title, S(u"Klassenausleihe für 5a"));
    // "Alle Klassen" with RB2 and nothing marked is refused, not an empty job.
    click("RGr3_1");
    EXPECT_FALSE(w<QComboBox>("CBWahl")->isVisible());
    EXPECT_EQ(w<QLabel>("L10")->text(), S(u"Buchsätze in Klassen 5 bis 11"));
    h.prompts.expect(nichts);
    printNow();
    EXPECT_EQ(target.jobs.size(), 2u);
}

TEST_F(ReportsPage, ListPageAndInventory) {
    enter();
    w<QTabWidget>("PC2")->setCurrentIndex(3);
    // Page 3 refuses to print before the person list or the book list has been chosen.
    h.prompts.expect(S(u"Sie haben sich noch nicht entschieden, ob Sie die\rSchülerliste oder die "
                       u"Bücherliste drucken wollen."));
    printNow();
    click("RG1_0");
    EXPECT_EQ(lines("LB3").first(), "003\tLe\tAdler, Clara");
    // RG2_2 sorts by number, so Anna Zander, 001, comes first instead of Clara Adler of class
    // "Le".
    click("RG2_2"); // by number
    EXPECT_EQ(lines("LB3").first(), "001\t5a\tZander, Anna");
    // Two columns put the 7 people on 4 lines, 7 / 2 rounded up. Marking 5a ticks CB_4 and leaves
    // its 4 people, which makes 2 lines.
    click("C2spaltig");
    EXPECT_EQ(lines("LB3").size(), 4);                 // 7 persons
    TFBerichte::mark(w<QListWidget>("LB_4"), 0, true); // 5a
    h.processEvents();
    EXPECT_TRUE(w<QCheckBox>("CB_4")->isChecked());
    EXPECT_EQ(lines("LB3").size(), 2);
    printNow();
    ASSERT_EQ(target.jobs.size(), 1u);
    EXPECT_EQ(target.jobs[0].title, S(u"Schülerliste"));

    click("RG1_1");
    EXPECT_EQ(lines("LB_5").size(), 3);
    // CBestand appends each set's stock. DE000010 has 5 copies, which is 3 lent + 1 available + 1
    // withdrawn.
    click("CBestand");
    EXPECT_EQ(lines("LB3")[0], S(u"DE000010\tAutor\tDeutschbuch\t5 Exemplare, davon 3 ausgeliehen, "
                                 u"1 verfügbar, 1 ausgemustert."));
    EXPECT_EQ(w<QLabel>("LBuchsatzAnzahl")->text(), S(u"Anzahl der Buchsätze: 3"));
    // CBFachSig narrows the sets to one subject, here MA, which leaves MA000002.
    choose("CBFachSig", "MA");
    EXPECT_EQ(lines("LB_5"), QStringList{"MA000002\tMathematik"});
    // Inventory mode: the explanation, and a refusal without a marked set.
    click("CInventur");
    EXPECT_TRUE(w<QCheckBox>("CB_5")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("CBestand")->isEnabled());
    EXPECT_FALSE(w<QListWidget>("LB3")->isVisible());
    EXPECT_TRUE(w<QLabel>("Label35")->text().startsWith("Eine INVENTURLISTE"));
    EXPECT_FALSE(w<QLabel>("InventPic")->pixmap().isNull());
    h.prompts.expect(
        S(u"Bitte wählen Sie die Buchsätze aus, für die Sie eine Inventurliste drucken möchten."));
    printNow();
    auto *lb5 = w<QListWidget>("LB_5");
    lb5->setFocus();
    // Ctrl+A in LB_5 marks every set, so the second print is not refused.
    QTest::keyClick(lb5, Qt::Key_A, Qt::ControlModifier);
    printNow();
    EXPECT_EQ(target.jobs.back().title, "Inventurliste");
    // F1 on the check box and on the page.
    w<QCheckBox>("CInventur")->setFocus();
    // The help context follows focus: CInventur has its own context, and the tab widget has the
    // page's.
    EXPECT_EQ(page->helpContext(), 5130);
    w<QTabWidget>("PC2")->setFocus();
    EXPECT_EQ(page->helpContext(), 5125);

    // Leaving the tab clears the list choice; another page clears CInventur.
    QTabBar *bar = ui->PC->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->tabRect(ui->PC->indexOf(ui->TS3)).center());
    h.processEvents();
    EXPECT_EQ(TFBerichte::itemIndex(page->group("RG1")), -1);
    EXPECT_FALSE(w<QCheckBox>("CInventur")->isChecked());
}

// Each jump names an action, the PC2 page it opens, and the radio group and item it selects, or no
// group. For d = 2, "BSch2" and "A_002" open page 0 with RG item 1, and "BBu2" and "C002" open
// page 2 with RGr3 item 1. That gives 16 + 2 + 4 = 22 jumps in all.
TEST_F(ReportsPage, MenuJumps) {
    struct Jump {
        QString action;
        int pc2;
        const char *group;
        int item;
    };
    QList<Jump> jumps;
    for (int d = 1; d <= 4; ++d) {
        for (const char *p : {"BSch%1", "A_00%1"})
            jumps.append({QString::fromLatin1(p).arg(d), 0, "RG", d - 1});
        for (const char *p : {"BBu%1", "C00%1"})
            jumps.append({QString::fromLatin1(p).arg(d), 2, "RGr3", d - 1});
    }
    for (const char *n : {"BAB", "C000"})
        jumps.append({QString::fromLatin1(n), 1, nullptr, 0});
    for (int d = 0; d <= 1; ++d)
        for (const char *p : {"BerListe%1", "BerList_%1"})
            jumps.append({QString::fromLatin1(p).arg(d), 3, "RG1", d});
    for (const Jump &j : jumps) {
        // Each jump starts from TS3, so the action itself has to switch to TS4.
        ui->PC->setCurrentWidget(ui->TS3);
        auto *a = h.main()->findChild<QAction *>(j.action);
        ASSERT_NE(a, nullptr) << j.action.toStdString();
        EXPECT_TRUE(a->isVisible()) << j.action.toStdString();
        a->trigger();
        h.processEvents();
        // A jump that picks a kind may open CBWahl or C1 by itself; both are closed before the
        // checks.
        w<QComboBox>("CBWahl")->hidePopup();
        w<QComboBox>("C1")->hidePopup();
        EXPECT_EQ(ui->PC->currentWidget(), ui->TS4) << j.action.toStdString();
        EXPECT_EQ(w<QTabWidget>("PC2")->currentIndex(), j.pc2) << j.action.toStdString();
        // A jump with a group must also give focus to that item's button.
        if (j.group) {
            EXPECT_EQ(TFBerichte::itemIndex(page->group(j.group)), j.item)
                << j.action.toStdString();
            EXPECT_EQ(QApplication::focusWidget(), page->group(j.group)->button(j.item))
                << j.action.toStdString();
        }
    }
    // "Inventurliste(n) ...": book sets by signature with the inventory switch.
    for (const char *name : {"Inventurlisten1", "C999"}) {
        ui->PC->setCurrentWidget(ui->TS3);
        act(name)->trigger();
        h.processEvents();
        EXPECT_EQ(w<QTabWidget>("PC2")->currentIndex(), 3);
        EXPECT_EQ(TFBerichte::itemIndex(page->group("RG1")), 1);
        EXPECT_TRUE(w<QCheckBox>("CInventur")->isChecked());
        EXPECT_EQ(TFBerichte::itemIndex(page->group("RG3")), 0);
        EXPECT_EQ(QApplication::focusWidget(), w<QListWidget>("LB_5"));
    }
    // Every report item is in its menu and visible.
    for (const char *name : {"S1r1", "DruEinr1"})
        EXPECT_TRUE(act(name)->isVisible()) << name;
    EXPECT_TRUE(ui->Berichte1->menuAction()->isVisible());
    EXPECT_TRUE(ui->Druck->menuAction()->isVisible());
}

// DruSA2 prints the selected person's loans and prompts when nobody is selected. SLK1 prints the
// person list as shown.
TEST_F(ReportsPage, PersonListPopupItems) {
    auto *slk = h.main()->findChild<QAction *>("SLK1");
    auto *dru = h.main()->findChild<QAction *>("DruSA2");
    ASSERT_NE(slk, nullptr);
    ASSERT_NE(dru, nullptr);
    // The sort submenu stays last in the person list's popup.
    auto *pm = h.main()->findChild<QMenu *>("PMSchu1");
    EXPECT_EQ(pm->actions().last()->menu()->objectName(), "Bcheranzahl1");
    EXPECT_TRUE(pm->actions().contains(slk));
    h.prompts.expect("Wählen Sie erst einen Schüler!");
    dru->trigger();
    const QStringList names = h.column(ui->LVSchue, 1);
    // The index of Anna's row is the distance to the first name containing "Zander". If there is
    // no such name, find_if returns end and the index equals size, which the ASSERT catches.
    const int anna = int(std::find_if(names.begin(), names.end(),
                                      [](const QString &n) { return n.contains("Zander"); }) -
                         names.begin());
    ASSERT_LT(anna, names.size());
    h.clickRow(ui->LVSchue, anna);
    dru->trigger();
    ASSERT_EQ(target.jobs.size(), 1u);
    // The person list as shown, two columns without classes.
    reportMenusOf(*h.main())->frage2 = [] {
        return std::optional<Frage2Antwort>(Frage2Antwort{true, false});
    };
    slk->trigger();
    ASSERT_EQ(target.jobs.size(), 2u);
    EXPECT_EQ(target.jobs[1].title, S(u"Schülerliste"));
    EXPECT_EQ(target.jobs[1].canvas->findText("Kl."), nullptr);
}

// The shown list holds DE000010's copies in the order 5, 4, 3, 2, 1.
TEST_F(ReportsPage, CopyListOptionsDialog) {
    TBuchSatz *b = h.g().Buchliste.FindBySignatur("DE000010");
    QList<const TExemplar *> shown;
    for (int n : {5, 4, 3, 2, 1})
        shown.append(b->FindExemplar(n));
    // The lambda drives the TFFrage3 dialog once it opens. Option 1 forces CAusl on and disables
    // it, option 0 hides CAusl, and Button2 closes the dialog.
    h.onModal<TFFrage3>([](TFFrage3 *d) {
        d->rg()->button(1)->click();
        EXPECT_TRUE(d->findChild<QCheckBox *>("CAusl")->isChecked());
        EXPECT_FALSE(d->findChild<QCheckBox *>("CAusl")->isEnabled());
        d->rg()->button(0)->click();
        EXPECT_FALSE(d->findChild<QCheckBox *>("CAusl")->isVisibleTo(d));
        d->findChild<QPushButton *>("Button2")->click();
    });
    reportMenusOf(*h.main())->ExDru1Click(h.main(), false, shown);
    ASSERT_EQ(target.jobs.size(), 1u);
    const RecordingCanvas &c = *target.jobs[0].canvas;
    EXPECT_NE(c.findText(S(u"Eigenschaften der ausgeliehenen Exemplare des Buchsatzes DE000010:")),
              nullptr);
    // Withdrawn copy 4 first (as shown), then 3, 2, 1.
    QStringList nrs;
    // Copy numbers are the canvas texts that start with "000". Copy 5 does not appear, and the
    // others keep the order of the shown list.
    for (const auto *k : c.texts())
        if (k->text.startsWith("000"))
            nrs.append(k->text);
    EXPECT_EQ(nrs, (QStringList{"0004", "0003", "0002", "0001"}));
}

// Pictures of the four pages with their previews filled, for a look by eye.
TEST_F(ReportsPage, PagesAsPictures) {
    // A fixed window size of 1100 x 800 gives pictures of the same size on every run.
    h.main()->resize(1100, 800);
    enter();
    auto *pc2 = w<QTabWidget>("PC2");
    w<QLineEdit>("Edit1")->setFocus();
    h.type("1");
    w<QTreeWidget>("LVBBericht")->topLevelItem(0)->setSelected(true);
    pc2->setCurrentIndex(2);
    click("RGr3_0");
    w<QComboBox>("CBWahl")->hidePopup();
    choose("CBWahl", "5a");
    pc2->setCurrentIndex(3);
    click("RG1_1");
    click("CBestand");
    const QString dir = QDir::current().absoluteFilePath("report-pages");
    QDir().mkpath(dir);
    // Each PC2 page is grabbed into report-pages under the current directory. A file over 1000
    // bytes shows that something was drawn and saved.
    for (int i = 0; i < 4; ++i) {
        pc2->setCurrentIndex(i);
        h.processEvents();
        const QString file = dir + QStringLiteral("/TS4-page%1.png").arg(i);
        ASSERT_TRUE(h.main()->grab().save(file)) << file.toStdString();
        EXPECT_GT(QFileInfo(file).size(), 1000);
    }
    // The inventory picture of page 3 is taken separately, after CInventur changes the page.
    click("CInventur");
    h.processEvents();
    ASSERT_TRUE(h.main()->grab().save(dir + QStringLiteral("/TS4-page3-inventur.png")));
}
