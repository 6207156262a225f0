// The "Extras" page in the running main window: the review lists through the
// user's clicks, their double-click actions checked in the saved data file,
// the menu items that jump to a list, and the desk's print commands.

#include "app/MainListViews.h"
#include "app/ReviewCommands.h"
#include "lending/UDesk.h"
#include "lending/USoAnz.h"
#include "lending/USoEintr.h"
#include "lending/USoPage.h"
#include "platform/FileOps.h"
#include "platform/QSettingsStore.h"
#include "records/DataFile.h"
#include "records/RegFunc.h"
#include "reports/PrintTargetRecording.h"
#include "reports/UPruef.h"
#include "tests/reports/ReviewSchool.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {
// Converts UTF-8 literals so texts like "Schüler" and "Einträge" match the widgets.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// Processing events after the click lets the page change handlers fill or clear the lists before
// the next check.
void ClickTab(QTabBar *bar, int index) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    QApplication::processEvents();
}

struct Extras : ::testing::Test {
    GuiHarness h{true};
    RecordingPrintTarget target;
    Ui::TFMain *ui = nullptr;
    TFPruefPage *page = nullptr;

    // The recording print target and the data file are both set up before the window starts, so
    // the window loads this data and prints to the recorder.
    void SetUp() override {
        h.printTarget = &target;
        h.writeDataFile(BuildReviewSchool);
        ASSERT_TRUE(h.start());
        ui = h.ui();
        page = h.main()->reviewCommands()->page();
    }
    // Looks up a child of the review page by object name. A missing widget records a failure and
    // returns null.
    template <class T> T *w(const char *name) {
        T *x = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(x, nullptr) << name;
        return x;
    }
    QTreeWidget *list() { return w<QTreeWidget>("lvprue"); }
    // The texts of one column over all top-level rows, top to bottom.
    QStringList column(int col) {
        QStringList r;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            r << list()->topLevelItem(i)->text(col);
        return r;
    }
    QStringList headers() {
        QStringList r;
        for (int i = 0; i < list()->columnCount(); ++i)
            r << list()->headerItem()->text(i);
        return r;
    }
    void enterPage() { ClickTab(ui->PC->tabBar(), ui->PC->indexOf(ui->TS5)); }
    void choose(const char *radio) {
        QTest::mouseClick(w<QRadioButton>(radio), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Clicks first so the row is current, then double-clicks at the same point, as a user would.
    void doubleClickRow(int row) {
        QTreeWidget *lv = list();
        const QRect r = lv->visualItemRect(lv->topLevelItem(row));
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
    }
    // The entry count, e.g. "4 Einträge" or, for one row, "1 Eintrag".
    QString label31() { return w<QLabel>("Label31")->text(); }
    bool printable() { return w<QPushButton>("AnzDru")->isEnabled(); }
    // The standard data file as it is on disk.
    std::unique_ptr<TGlobals> savedFile() {
        auto g = std::make_unique<TGlobals>(&h.clock, h.dir());
        QtFileOps ops;
        LoadDataFile(*g, h.dataFile(), ops);
        return g;
    }
};
} // namespace

TEST_F(Extras, EveryTabAndListThroughTheUsersClicks) {
    enterPage();
    ASSERT_EQ(ui->PC->currentWidget(), ui->TS5);
    EXPECT_EQ(ui->TS5->parentWidget()->parentWidget(), ui->PC);
    EXPECT_EQ(w<QTabBar>("TC2")->currentIndex(), 0);
    // No list chosen yet: item -1, zero entries, and printing disabled.
    EXPECT_EQ(page->item(), -1);
    EXPECT_EQ(label31(), U("0 Einträge"));
    EXPECT_FALSE(printable());
    EXPECT_EQ(w<QPushButton>("AnzDru")->toolTip(), U("Gewählter Drucker: Testdrucker"));
    EXPECT_EQ(w<QCheckBox>("CB100")->text(), U("Nur Klassen 5 bis 14"));

    // First tab, persons without a loan: four rows, now printable, and no period combo box.
    choose("PrueLB0");
    EXPECT_EQ(headers(), (QStringList{U("Nr."), U("Schüler"), U("Klasse")}));
    EXPECT_EQ(column(0), (QStringList{U("002"), U("003"), U("004"), U("007")}));
    EXPECT_EQ(label31(), U("4 Einträge"));
    EXPECT_TRUE(printable());
    EXPECT_FALSE(w<QComboBox>("CoBo1")->isVisible());
    // The class filter "Nur Klassen 5 bis 14" drops 003 and 007 and keeps 002 and 004.
    QTest::mouseClick(w<QCheckBox>("CB100"), Qt::LeftButton);
    EXPECT_EQ(column(0), (QStringList{U("002"), U("004")}));

    choose("PrueLB1");
    auto *combo = w<QComboBox>("CoBo1");
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(w<QLabel>("Label28")->text(), U("Ausleihe seit mindestens"));
    // Without stored settings the period starts at "1 Woche".
    EXPECT_EQ(combo->currentText(), U("1 Woche"));
    EXPECT_EQ(headers().value(3), U("Sign/Exempl"));
    EXPECT_EQ(column(3), (QStringList{U("AB001-001"), U("AB001-002"), U("CD002-004")}));
    EXPECT_EQ(label31(), U("3 Einträge"));
    // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted as a user's
    // choice would. The list shrinks to two loans, and the choice is stored under "lzx" as 4.
    combo->setCurrentIndex(4);
    emit combo->activated(4);
    EXPECT_EQ(column(3), (QStringList{U("AB001-001"), U("AB001-002")}));
    EXPECT_EQ(label31(), U("2 Einträge"));
    RegKey key;
    ASSERT_TRUE(RegOpenKeyRead(key, h.settings(), RegKeyPath()));
    EXPECT_EQ(RegReadInteger(key, QStringLiteral("lzx"), -1), 4);

    choose("PrueLB2");
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(column(3), (QStringList{U("CD002-001"), U("CD002-002"), U("CD002-003")}));
    // Header clicks sort ascending, and again ascending.
    QHeaderView *head = list()->header();
    // Both clicks on the header of column 3 must leave the ascending order unchanged.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(head->sectionViewportPosition(3) + 5, head->height() / 2));
        EXPECT_EQ(column(3), (QStringList{U("CD002-001"), U("CD002-002"), U("CD002-003")}));
    }
    w<QPushButton>("AnzDru")->click();
    ASSERT_EQ(target.jobs.size(), 1u);
    EXPECT_EQ(target.jobs[0].title, U("Schüler mit Mehrfachausleihe"));

    // The book tab resets the chosen item to -1 and hides the class filter; the first radio
    // button's text changes to "kein Buch entliehen".
    ClickTab(w<QTabBar>("TC2"), 1);
    EXPECT_EQ(page->item(), -1);
    EXPECT_FALSE(w<QCheckBox>("CB100")->isVisible());
    EXPECT_EQ(w<QRadioButton>("PrueLB0")->text(), U("kein Buch entliehen"));
    EXPECT_EQ(headers(), (QStringList{U("Sign."), U("Titel"), U("Autor"), QString()}));
    // Here the combo box holds percentages, defaulting to 10%; index 6 widens the list to five
    // sets.
    choose("PrueLB1");
    EXPECT_EQ(combo->currentText(), U("10%"));
    EXPECT_EQ(headers().value(3), U("Ausleihe (%)"));
    EXPECT_EQ(column(0), (QStringList{U("GH004"), U("MN007")}));
    combo->setCurrentIndex(6);
    emit combo->activated(6);
    EXPECT_EQ(label31(), U("5 Einträge"));
    choose("PrueLB2");
    EXPECT_EQ(column(0), (QStringList{U("IJ005"), U("KL006")}));
    EXPECT_EQ(headers().value(3), U("seit"));

    // On the copies tab there is no third list; PrueLB1 lists copies lent to invalid person
    // numbers.
    ClickTab(w<QTabBar>("TC2"), 2);
    EXPECT_FALSE(w<QRadioButton>("PrueLB2")->isVisible());
    choose("PrueLB1");
    EXPECT_EQ(headers().value(2), U("ungültige Schülernummer"));
    EXPECT_EQ(column(0), (QStringList{U("EF003 - 001"), U("EF003 - 003")}));
    choose("PrueLB0");
    EXPECT_EQ(label31(), U("3 Einträge"));

    // Leaving the page empties the list.
    ClickTab(ui->PC->tabBar(), ui->PC->indexOf(ui->TS3));
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(list()->columnCount(), 0);
}

TEST_F(Extras, EmptyOrphanListAndAPrinterProblem) {
    // Everybody known: the orphan list is "ALLES OK!" and cannot be printed.
    h.g().Schuelerliste.AddSorted(
        std::make_unique<TSchueler>(U("X"), QString(), U("Y"), U("5a"), 99));
    enterPage();
    ClickTab(w<QTabBar>("TC2"), 2);
    choose("PrueLB1");
    EXPECT_EQ(column(0), QStringList{U("keins")});
    EXPECT_EQ(column(1), QStringList{U("Diese Liste ist leer: ALLES OK!")});
    EXPECT_EQ(label31(), U("1 Eintrag"));
    EXPECT_FALSE(printable());
    // No prompt is expected, so any dialog from this double click would fail the test.
    doubleClickRow(0); // nothing happens
    choose("PrueLB0");
    // A printer without readable device capabilities must produce "Druckerproblem" and no job.
    target.deviceCaps = std::nullopt;
    h.prompts.expect(U("Druckerproblem"));
    w<QPushButton>("AnzDru")->click();
    EXPECT_TRUE(target.jobs.empty());
}

TEST_F(Extras, DoubleClicksChangeTheSavedFile) {
    enterPage();
    choose("PrueLB0");
    // Answering Yes moves Bert Bach, number 2, to class 14. The saved file already shows this
    // while Modified stays false, so the move is written at once.
    h.prompts.expectFull({U("Diese Person hat kein Buch ausgeliehen.\rSoll sie in die "
                            "Abgängerklasse verlegt werden?"),
                          MsgButton::Yes, U("Vielleicht Abgänger?"), MsgButtons::YesNo,
                          MsgButton::No});
    doubleClickRow(0); // Bert Bach
    EXPECT_EQ(savedFile()->Schuelerliste.FindByNummer(2)->Klasse, U("14"));
    EXPECT_FALSE(h.g().Modified);
    EXPECT_EQ(column(2), (QStringList{U("14"), U("Le"), U("14"), QString()}));

    // A leaver goes to the person delete command, selected in the person list.
    int deletes = 0;
    // The hook replaces the delete command, and the test checks that person 4 is selected when it
    // runs.
    h.main()->hooks.schuelerLoeschen = [&] {
        ++deletes;
        EXPECT_EQ(h.main()->selectedPerson()->Nummer, 4);
    };
    doubleClickRow(2); // Dora Dorn
    EXPECT_EQ(deletes, 1);
    // Without the command the person page comes to the front with the person selected.
    h.main()->hooks.schuelerLoeschen = nullptr;
    doubleClickRow(2);
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS2);
    EXPECT_EQ(h.main()->selectedPerson()->Nummer, 4);

    // An orphan loan withdrawn: saved at once.
    enterPage();
    ClickTab(w<QTabBar>("TC2"), 2);
    choose("PrueLB1");
    // Yes withdraws copy 1 of EF003. The saved copy is marked withdrawn, dated 12.12.2026, and
    // only copy 3 remains in the list.
    h.prompts.expect(U("Dieses Exemplar kann keinem Schüler zugeordnet werden.\rMöchten Sie es "
                       "ausmustern?"),
                     MsgButton::Yes);
    doubleClickRow(0);
    const auto saved = savedFile();
    const TExemplar *e = saved->Buchliste.FindBySignatur(U("EF003"))->FindExemplar(1);
    EXPECT_TRUE(e->IsAusgeschieden());
    EXPECT_EQ(e->Ausleihdatum, Day(2026, 12, 12));
    EXPECT_EQ(column(0), QStringList{U("EF003 - 003")});

    // Withdrawn copies and the copies of long loans show their properties.
    QList<bool> nurLesen;
    // The hook stands in for the properties dialog; a withdrawn copy must open read-only, exactly
    // once.
    h.main()->hooks.exemplarEigenschaften = [&](TExemplar &x, bool ro) -> std::optional<QString> {
        EXPECT_TRUE(x.IsAusgeschieden());
        nurLesen.append(ro);
        return std::nullopt;
    };
    choose("PrueLB0");
    doubleClickRow(0);
    EXPECT_EQ(nurLesen, QList<bool>{true});
    // Book sets: the counts.
    ClickTab(w<QTabBar>("TC2"), 1);
    choose("PrueLB2");
    h.prompts.expect(U("Titel:\rInformatik\r\rAutor:\rIto\r\rausgeliehen:\t0 von 0\r"
                       "ausgemustert:\t0\rverfügbar:\t0\rinsgesamt:\t0"));
    doubleClickRow(0);
}

// Opening a file while the page is in front builds the list again from the new records.
TEST_F(Extras, OpeningAFileRefillsTheShownList) {
    enterPage();
    choose("PrueLB0");
    ASSERT_EQ(column(0).size(), 4);
    // The new file holds only person 42, while the "Extras" page stays in front and its list is
    // rebuilt to that one row.
    h.writeDataFile([](TGlobals &g) {
        g.Schuelerliste.AddSorted(
            std::make_unique<TSchueler>(U("Neu"), QString(), U("Nils"), U("6b"), 42));
    });
    h.prompts.fileAnswers.push_back(h.dataFile());
    ASSERT_TRUE(h.main()->files().MIOpenClick(OpenSender::MIOpen));
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS5);
    EXPECT_EQ(column(0), QStringList{U("042")});
    // Answering No leaves the person in place; this only shows that the row refers to the new
    // file's person.
    h.prompts.expect(U("Diese Person hat kein Buch ausgeliehen.\rSoll sie in die "
                       "Abgängerklasse verlegt werden?"),
                     MsgButton::No);
    doubleClickRow(0); // the row's person is the new file's
    // A person deleted by another command: the list follows the refilled person list.
    DeleteSchueler(h.g(), h.g().Schuelerliste.FindByNummer(42));
    h.main()->RefillSchuelerListSorted(0);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(label31(), U("0 Einträge"));
    EXPECT_FALSE(printable());
}

TEST_F(Extras, MenuItemsJumpToTheirList) {
    // Each menu item brings the "Extras" page to the front with its tab, its list and the focus
    // widget set.
    ui->ExSch3->trigger();
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS5);
    EXPECT_EQ(page->tab(), 0);
    EXPECT_EQ(page->item(), 2);
    EXPECT_EQ(QApplication::focusWidget(), w<QCheckBox>("CB100"));
    // Sorted by the name column.
    EXPECT_EQ(column(1).first(), U("Fink, Fritz"));
    ui->B_0002->trigger();
    EXPECT_EQ(page->item(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w<QRadioButton>("PrueLB1"));
    ui->D_003->trigger();
    EXPECT_EQ(page->tab(), 1);
    EXPECT_EQ(page->item(), 2);
    EXPECT_EQ(column(0), (QStringList{U("IJ005"), U("KL006")}));
    ui->Ex1->trigger();
    EXPECT_EQ(page->tab(), 2);
    EXPECT_EQ(page->item(), 0);
    auto *existenz = h.main()->findChild<QAction *>(QStringLiteral("Existenz1"));
    ASSERT_NE(existenz, nullptr);
    existenz->trigger();
    EXPECT_EQ(page->item(), 1);
    EXPECT_EQ(column(0), (QStringList{U("EF003 - 001"), U("EF003 - 003")}));
    for (const char *name : {"ungltig", "E002", "Mehrf3", "ExBu1", "E001"})
        EXPECT_TRUE(h.main()->findChild<QAction *>(QLatin1String(name))->isVisible()) << name;
    EXPECT_TRUE(ui->Optionen1->menuAction()->isVisible());
    // The test requires this help context value on the options menu.
    EXPECT_EQ(ui->Optionen1->property("helpContext").toInt(), 7400);
    // From another page the jump passes the page's own change handling.
    ClickTab(ui->PC->tabBar(), ui->PC->indexOf(ui->TS3));
    ui->ExSch1->trigger();
    EXPECT_EQ(page->tab(), 0);
    EXPECT_EQ(column(0).size(), 4);
}

// --- the desk's print commands ---

TEST_F(Extras, DeskAsksToPrintNewEntries) {
    // With this option on, a new special entry offers to print itself. The error dialog handler
    // answers with Button2Click.
    h.g().SondereintragDrucken = true;
    h.dialogs.onIrrtum = [](IrrtumLogic &l) { return l.Button2Click(QString()); };
    auto *sig = h.main()->desk()->findChild<QLineEdit *>(QStringLiteral("EdSig"));
    // Bert wants Anna's copy: a lending conflict; Yes prints the note.
    h.clickRow(ui->LVSchue, h.column(ui->LVSchue, 1).indexOf(U("Bach, Bert")));
    // Copy 1 of AB001 is Anna's, so lending it to Bert makes a special entry and a print question.
    // Answering Yes prints one "Sondereintrag" job.
    h.prompts.expect(U("Soll der Sachverhalt des soeben erzeugten Sondereintrags\r(AB001-001 "
                       "entliehen an Bert Bach,\rProblem: Buch ist nicht verfügbar)\rausgedruckt "
                       "werden?"),
                     MsgButton::Yes);
    sig->setFocus();
    h.processEvents();
    h.type(U("AB001"));
    h.type(U("1\r\r")); // copy number, comment, lend
    ASSERT_EQ(target.jobs.size(), 1u);
    EXPECT_EQ(target.jobs[0].title, U("Sondereintrag"));
    // The next conflict answered No prints nothing.
    h.prompts.expect(U("Soll der Sachverhalt des soeben erzeugten Sondereintrags\r(AB001-003 "
                       "entliehen an Bert Bach,\rProblem: Buch ist nicht verfügbar)\rausgedruckt "
                       "werden?"),
                     MsgButton::No);
    sig->setFocus();
    h.processEvents();
    h.type(U("AB001"));
    h.type(U("3\r\r"));
    EXPECT_EQ(target.jobs.size(), 1u);
    // Answering No leaves a single job, and the special list ends with five entries.
    EXPECT_EQ(h.g().Sonderliste.Count(), 5);
}

TEST_F(Extras, SpecialEntryDialogsPrint) {
    DeskServices &s = h.main()->desk()->logic().services();
    // The detail dialog's "Drucken".
    SoEintrLogic logic(s, 1);
    // The detail dialog prints its entry through the same desk services as the window.
    TFSoEintr d(logic, h.main());
    d.findChild<QPushButton *>(QStringLiteral("BDr"))->click();
    ASSERT_EQ(target.jobs.size(), 1u);
    EXPECT_EQ(target.jobs[0].title, U("Sondereintrag"));
    // The list dialog's "Drucken (Liste)".
    TFSoAnz anz(s, h.main());
    // FormActivate runs before the list's print button is used.
    anz.FormActivate();
    auto *b1 = anz.findChild<QPushButton *>(QStringLiteral("Button1"));
    EXPECT_EQ(b1->text(), U("Drucken (Liste)"));
    b1->click();
    ASSERT_EQ(target.jobs.size(), 2u);
    EXPECT_EQ(target.jobs[1].title, U("Bücherei: Sondereinträge"));
    // The page's print button: the shown list; an empty list is refused.
    ClickTab(ui->PC->tabBar(), ui->PC->indexOf(ui->TS6));
    TFSoPage *so = h.main()->soPage();
    auto *print = so->findChild<QPushButton *>(QStringLiteral("Button1"));
    EXPECT_EQ(print->toolTip(), U("Gewählter Drucker: Testdrucker"));
    print->click();
    ASSERT_EQ(target.jobs.size(), 3u);
    // The number filter 77 leaves the shown list empty, so the print is refused with a message and
    // no job.
    so->findChild<QLineEdit *>(QStringLiteral("leNrFilt"))->setText(QStringLiteral("77"));
    h.prompts.expectFull({U("Eine leere Liste zu drucken ist nicht vorgesehen!"), MsgButton::Ok,
                          U("Drucken ..."), MsgButtons::Ok, std::nullopt});
    print->click();
    EXPECT_EQ(target.jobs.size(), 3u);
    // An unusable printer: "Druckerproblem", nothing printed.
    target.deviceCaps = std::nullopt;
    h.prompts.expect(U("Druckerproblem"));
    d.findChild<QPushButton *>(QStringLiteral("BDr"))->click();
    EXPECT_EQ(target.jobs.size(), 3u);
}
