// The person on the lending desk after the program itself changed him: an
// import, an edit, a merge, the year end and the move to the leavers from the
// "Extras" page. The panel "Ausleihe für" shows what the library now holds,
// and nobody once the person is gone.

#include "app/MainListViews.h"
#include "app/ReviewCommands.h"
#include "app/UDoppel.h"
#include "app/ULoeOpt.h"
#include "app/USchErg.h"
#include "app/YearEnd.h"
#include "lending/UDesk.h"
#include "records/DataFileController.h"
#include "reports/UPruef.h"
#include "settings/ImportLogic.h"
#include "settings/UImport.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UDoppel.h"
#include "ui_ULoeOpt.h"
#include "ui_UMain.h"
#include "ui_USchErg.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {
// Converts a UTF-16 literal to a QString, so texts with umlauts such as "Müller, Dieter" and
// "Abgängerklasse" compare exactly with what the window shows.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// The main fixture plus a repeater of 13b moved up with the others (7, ID
// 4711, one loan) and two entries of one girl, typed by hand in 6b (57, one
// loan) and imported into 6c (212, ID 815).
void BuildSchool(TGlobals &g) {
    // The main fixture comes first, and the persons below join its person list through AddSorted.
    BuildMainFixture(g);
    // The first name carries "(13b)", so the list shows "Weber, Finn(13b)" until the import by ID
    // 4711 sets the first name to "Finn" and the class to 13b; the desk number stays 007.
    auto finn = std::make_unique<TSchueler>(S(u"Finn(13b)"), QString(), S(u"Weber"),
                                            QStringLiteral("14"), 7);
    finn->SchuelerID = 4711;
    g.Schuelerliste.AddSorted(std::move(finn));
    // The hand-typed Lena: number 57 and no ID. After the merge the desk still shows 057 but with
    // the imported class 6c.
    g.Schuelerliste.AddSorted(
        std::make_unique<TSchueler>(S(u"Lena"), QString(), S(u"Kurz"), QStringLiteral("6b"), 57));
    // The imported twin, found by the merge dialog through its ID 815.
    auto lena =
        std::make_unique<TSchueler>(S(u"Lena"), QString(), S(u"Kurz"), QStringLiteral("6c"), 212);
    lena->SchuelerID = 815;
    g.Schuelerliste.AddSorted(std::move(lena));
    // Copies 1 and 2 of this set go to persons 7 and 57, so both repeater and girl hold one loan
    // whose row count each case compares before and after.
    TBuchSatz *en = g.Buchliste.FindBySignatur(QStringLiteral("EN000005"));
    for (auto [nr, who] : {std::pair{1, 7}, std::pair{2, 57}}) {
        TExemplar *e = en->FindExemplar(nr);
        e->Schueler = quint16(who);
        e->Zurueck = false;
    }
}

// The harness plus the main window's generated UI. The test sets ui after start succeeds, and
// every helper reads widgets through it.
struct Window {
    GuiHarness h;
    Ui::TFMain *ui = nullptr;

    // Finds the desk's label by object name; a wrong name crashes the test instead of failing it.
    QString deskLabel(const char *name) const {
        return h.main()->desk()->findChild<QLabel *>(QLatin1String(name))->text();
    }
    QString personField() const {
        return h.main()->desk()->findChild<QLineEdit *>(QStringLiteral("ESuchNumm"))->text();
    }
    // Row of a "Surname, First name" text in column 1 of the person list, or -1 when absent.
    int rowOf(const QString &name) const { return int(h.column(ui->LVSchue, 1).indexOf(name)); }
    // The name of the person selected in the list, empty with none.
    QString selectedName() const {
        const QList<int> rows = h.selectedRows(ui->LVSchue);
        return rows.isEmpty() ? QString() : h.row(ui->LVSchue, rows.first()).value(1);
    }
    // Clicks the centre of the tab's rectangle, so the page change takes the same path as a user's
    // click, then lets its handlers run.
    void clickTab(QWidget *page) {
        QTabBar *bar = ui->PC->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->tabRect(ui->PC->indexOf(page)).center());
        h.processEvents();
    }

    // Writes the import file into the harness directory. The file dialog answer returns that path.
    // The handler for the import dialog is registered before the menu item is triggered, because
    // the dialog runs modally inside the trigger.
    void import(const QByteArray &content) {
        const QString file = h.dir() + QStringLiteral("klassen.txt");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        h.prompts.fileAnswers = {file};
        h.onModal<TFImport>([](TFImport *d) {
            // Assigns the four fields in the order of the file's header line: surname, first name,
            // class, ID.
            for (int field : {kFeldNachname, kFeldVorname, kFeldKlasse, kFeldSchuelerID})
                d->P0DragDrop(field, {true, 0});
            d->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
        });
        ui->ImpNeuS->trigger();
    }
    // Sets first name and class in the person dialog that Schbearb1 opens, then confirms it.
    void edit(const QString &vorname, const QString &klasse) {
        h.onModal<TFSchErg>([=](TFSchErg *d) {
            d->ui()->EVorn->setText(vorname);
            d->ui()->EKlas->setText(klasse);
            d->ui()->BOk->click();
        });
        ui->Schbearb1->trigger();
    }
    // The popup's "Doppelte Personen zusammenführen ..." with the twin of the
    // other kind, name and class taken from the one with the ID.
    void mergeWithTwin(const QString &twin) {
        // Captured by reference; the modal dialog runs inside the trigger, so the flag is set
        // before this function returns and proves the dialog appeared.
        bool shown = false;
        h.onModal<TFDoppel>([&](TFDoppel *d) {
            shown = true;
            const int row = int(h.column(d->ui()->LV, 0).indexOf(twin));
            ASSERT_GE(row, 0);
            h.clickRow(d->ui()->LV, row);
            // The test requires CB1 to be checked once the twin is chosen; according to the
            // comment above the helper, that is the option taking name and class from the one with
            // the ID.
            ASSERT_TRUE(d->ui()->CB1->isChecked());
            d->ui()->BOk->click();
        });
        QMenu *popup = h.main()->findChild<QMenu *>(QStringLiteral("PMSchu1"));
        // Emitting aboutToShow lets the popup prepare its items as it would when opened, before
        // Doppel1 is triggered.
        emit popup->aboutToShow();
        popup->findChild<QAction *>(QStringLiteral("Doppel1"))->trigger();
        EXPECT_TRUE(shown);
    }
    void promote() {
        // The prompts are expected in order: the question built from JgEnde, answered Yes, then
        // the password, then the notice. The test later checks that none is left over.
        h.prompts.expect(YearEndTexts::VersetzenFrage(h.g().JgEnde), MsgButton::Yes);
        h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
        h.prompts.expect(YearEndTexts::kVersetztHinweis);
        ui->SV1->trigger();
    }
    // The option is the index in the delete options dialog. The cases use 0, where the desk ends
    // up empty, and 2, where Meyer keeps his books and stays in class 14.
    void deleteLeavers(int option) {
        h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
        h.onModal<TFLoeOpt>([option](TFLoeOpt *d) {
            d->setItemIndex(option);
            d->ui()->B2->click();
        });
        ui->SchL1->trigger();
    }
    // "Extras", persons without a loan: a double click offers the leavers' class.
    void moveToLeaversFromExtras(const QString &name) {
        // TS5 is the "Extras" page, and PrueLB0 lists the persons without a loan.
        clickTab(ui->TS5);
        TFPruefPage *page = h.main()->reviewCommands()->page();
        QTest::mouseClick(page->findChild<QRadioButton *>(QStringLiteral("PrueLB0")),
                          Qt::LeftButton);
        h.processEvents();
        QTreeWidget *lv = page->findChild<QTreeWidget *>(QStringLiteral("lvprue"));
        const QList<QTreeWidgetItem *> rows = lv->findItems(name, Qt::MatchExactly, 1);
        // Exactly one row must match, so the double click cannot hit a namesake.
        ASSERT_EQ(rows.size(), 1);
        const QPoint at = lv->visualItemRect(rows.first()).center();
        h.prompts.expect(S(u"Diese Person hat kein Buch ausgeliehen.\rSoll sie in die "
                           u"Abgängerklasse verlegt werden?"),
                         MsgButton::Yes);
        // The single click makes the row current before the double click acts on it.
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        h.processEvents();
        // Back on the person page, where the desk and the person list are checked.
        clickTab(ui->TS2);
    }
};
} // namespace

// Each change runs in a new window loaded from a newly written data file, so no case sees
// another's result.
TEST(DeskPerson, ThePanelFollowsEveryChangeTheProgramMakesToThePersonOnIt) {
    struct Change {
        const char *name;
        QString onDesk; // chosen in the person list first
        std::function<void(Window &)> act;
        // What the desk shows afterwards: name, class, number (nobody: empty).
        QString lbAusleiher, lbKlasse, nummer;
    };
    // The expected number is the person number padded to three digits, e.g. 7 gives "007"; cases
    // ending with nobody on the desk expect three empty strings.
    const Change changes[] = {
        {"an import by ID gives the repeater his name and class back", S(u"Weber, Finn(13b)"),
         [](Window &w) { w.import("Name;Vorname;Klasse;ID\nWeber;Finn;13b;4711\n"); },
         S(u"Weber, Finn"), QStringLiteral("13b"), QStringLiteral("007")},
        {"the person edited", S(u"Weber, Finn(13b)"),
         [](Window &w) { w.edit(S(u"Finn"), QStringLiteral("13b")); }, S(u"Weber, Finn"),
         QStringLiteral("13b"), QStringLiteral("007")},
        {"namesakes merged: the one typed by hand takes the imported class", S(u"Kurz, Lena"),
         [](Window &w) { w.mergeWithTwin(S(u"Kurz, Lena")); }, S(u"Kurz, Lena"),
         QStringLiteral("6c"), QStringLiteral("057")},
        {"the promotion", S(u"Zander, Anna"), [](Window &w) { w.promote(); }, S(u"Zander, Anna"),
         QStringLiteral("6a"), QStringLiteral("001")},
        {"the leavers deleted, their books left lent", S(u"Meyer, Bernd"),
         [](Window &w) { w.deleteLeavers(0); }, QString(), QString(), QString()},
        {"the leavers deleted but those who hold books", S(u"Meyer, Bernd"),
         [](Window &w) { w.deleteLeavers(2); }, S(u"Meyer, Bernd"), QStringLiteral("14"),
         QStringLiteral("002")},
        {"moved to the leavers from the Extras page", S(u"Müller, Dieter"),
         [](Window &w) { w.moveToLeaversFromExtras(S(u"Müller, Dieter")); }, S(u"Müller, Dieter"),
         QStringLiteral("14"), QStringLiteral("004")},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        Window w;
        w.h.writeDataFile(BuildSchool);
        ASSERT_TRUE(w.h.start());
        w.ui = w.h.ui();
        // The person is found by the same text the desk's label must show before the change.
        const int row = w.rowOf(c.onDesk);
        ASSERT_GE(row, 0);
        w.h.clickRow(w.ui->LVSchue, row);
        ASSERT_EQ(w.deskLabel("LHint"), S(u"Ausleihe für"));
        ASSERT_EQ(w.deskLabel("lbAusleiher"), c.onDesk);
        // The loan count before the change; afterwards the same count is expected, or 0 when
        // nobody is left on the desk.
        const int loans = w.ui->LVBue->rowCount();

        c.act(w);
        w.h.processEvents();
        // Every expected prompt must have been shown, so a missing question or notice fails the
        // case.
        EXPECT_TRUE(w.h.prompts.expected.empty());
        // Compared as std::string so that gtest prints readable values on a mismatch.
        EXPECT_EQ(w.deskLabel("lbAusleiher").toStdString(), c.lbAusleiher.toStdString());
        EXPECT_EQ(w.deskLabel("lbKlasse").toStdString(), c.lbKlasse.toStdString());
        EXPECT_EQ(w.personField().toStdString(), c.nummer.toStdString());
        // The list shows the same person selected, the loan list his loans.
        EXPECT_EQ(w.selectedName().toStdString(), c.lbAusleiher.toStdString());
        EXPECT_EQ(w.ui->LVBue->rowCount(), c.lbAusleiher.isEmpty() ? 0 : loans);
        // Each command must have written its change already, leaving nothing unsaved.
        EXPECT_FALSE(w.h.g().Modified);
    }
}

// Another file opened: its persons are others, whatever their numbers.
TEST(DeskPerson, OpeningAFileLeavesNobodyOnTheDesk) {
    Window w;
    w.h.writeDataFile(BuildSchool);
    ASSERT_TRUE(w.h.start());
    w.ui = w.h.ui();
    w.h.clickRow(w.ui->LVSchue, w.rowOf(S(u"Zander, Anna")));
    ASSERT_EQ(w.deskLabel("lbAusleiher"), S(u"Zander, Anna"));
    // The new file holds only Nils with number 1, the number Anna had, so a desk that kept the
    // number would show the wrong person.
    w.h.writeDataFile([](TGlobals &g) {
        g.Schuelerliste.AddSorted(
            std::make_unique<TSchueler>(S(u"Nils"), QString(), S(u"Neu"), QStringLiteral("6b"), 1));
    });
    w.h.prompts.fileAnswers.push_back(w.h.dataFile());
    // MIOpenClick reports whether the file was opened; the file dialog answer supplies the path.
    ASSERT_TRUE(w.h.main()->files().MIOpenClick(OpenSender::MIOpen));
    w.h.processEvents();
    EXPECT_EQ(w.deskLabel("lbAusleiher").toStdString(), "");
    EXPECT_EQ(w.deskLabel("lbKlasse").toStdString(), "");
    EXPECT_EQ(w.personField().toStdString(), "");
    EXPECT_EQ(w.selectedName().toStdString(), "");
    EXPECT_EQ(w.ui->LVBue->rowCount(), 0);
}
