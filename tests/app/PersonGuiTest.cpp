// The person commands through the real main window: adding from the
// keyboard, the ID removal, a merge from the popup, the two searches, the
// promotion and the deletion of leavers and of single persons.

#include "app/MainListViews.h"
#include "app/PersonMenu.h"
#include "app/UBSuch.h"
#include "app/UDoppel.h"
#include "app/ULoeOpt.h"
#include "app/USSuch.h"
#include "app/USchErg.h"
#include "lending/DeskLogic.h"
#include "lending/UDesk.h"
#include "platform/FileOps.h"
#include "records/DataFile.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"
#include "ui_UBSuch.h"
#include "ui_UDoppel.h"
#include "ui_ULoeOpt.h"
#include "ui_UMain.h"
#include "ui_USSuch.h"
#include "ui_USchErg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Index of the first row whose text in column col equals text, -1 if none; column 1 holds the
// name.
int RowOf(ReportListView *list, const QString &text, int col = 1) {
    const auto &rows = list->listModel()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].texts.value(col) == text)
            return int(i);
    return -1;
}

// Reads the saved file into a fresh TGlobals, so assertions on it check what was written to disk,
// not what is in memory.
std::unique_ptr<TGlobals> OnDisk(GuiHarness &h) {
    auto g = std::make_unique<TGlobals>(nullptr, h.dir());
    QtFileOps ops;
    LoadDataFile(*g, h.dataFile(), ops, false);
    return g;
}

// The fixture plus a typed twin (57, two loans) of an imported person (212, ID 815).
void BuildTwins(TGlobals &g) {
    BuildMainFixture(g);
    // AddSorted keeps the list in order; the twin has no ID, only 212 gets one.
    g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(QStringLiteral("Tim"), QString(),
                                                          QStringLiteral("Tippe"),
                                                          QStringLiteral("7a"), 57));
    auto imp = std::make_unique<TSchueler>(QStringLiteral("Timo"), QString(),
                                           QStringLiteral("Import"), QStringLiteral("7c"), 212);
    imp->SchuelerID = 815;
    g.Schuelerliste.AddSorted(std::move(imp));
    TBuchSatz *en = g.Buchliste.FindBySignatur(QStringLiteral("EN000005"));
    for (int nr : {1, 2}) {
        TExemplar *e = en->FindExemplar(nr);
        e->Schueler = 57;
        // Copies 1 and 2 become loans to 57 and the copy list is sorted again after their person
        // changed.
        e->Zurueck = false;
    }
    en->Exemplare.SortExemplare();
    // An entry naming 57 as second person, checked after the merge.
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("MA000002"), 1, 3, 0,
                                                   Day(2026, 10, 2), 3, 57,
                                                   QStringLiteral("Zweitperson"), 1, 1));
    g.Sonderliste.SortBySchueler();
}

struct Persons : ::testing::Test {
    GuiHarness h;
    Ui::TFMain *ui = nullptr;
    // Writes the data file from build and then starts the main window on it.
    void start(const std::function<void(TGlobals &)> &build = BuildMainFixture) {
        h.writeDataFile(build);
        ASSERT_TRUE(h.start());
        ui = h.ui();
    }
    // Looks the action up by object name in the person popup PMSchu1.
    QAction *popupItem(const char *name) {
        return h.main()->findChild<QMenu *>(QStringLiteral("PMSchu1"))
            ->findChild<QAction *>(QLatin1String(name));
    }
    DeskModel &desk() { return h.main()->desk()->logic().model; }
    // A modal dialog takes the keyboard once its window is active.
    void activate(QWidget *d) {
        // waitFor polls until the window is active; processEvents then delivers the pending focus
        // events.
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(h.waitFor([d] { return QApplication::activeWindow() == d; }));
        h.processEvents();
    }
};
} // namespace

TEST_F(Persons, AddingFromTheKeyboardWithTheTakenNumberProposal) {
    start();
    EXPECT_TRUE(ui->Schhinzu1->isVisible());
    EXPECT_EQ(ui->Bearb->actions().value(0), ui->Schhinzu1);
    // Started from the books page, the command ends on the person page.
    ui->PC->setCurrentWidget(ui->TS3);
    bool shown = false;
    h.onModal<TFSchErg>([&](TFSchErg *d) {
        shown = true;
        activate(d);
        EXPECT_EQ(d->windowTitle(), S(u"Schüler hinzufügen"));
        // The proposal starts at MinSch; in reuse mode the field stays editable.
        EXPECT_EQ(d->ui()->ENumm->text(), QStringLiteral("034")); // from MinSch
        EXPECT_FALSE(d->ui()->BOk->isEnabled());
        EXPECT_TRUE(d->ui()->EVorn->hasFocus());
        // Return moves the focus field by field: first name, surname, class, number, Ok.
        h.type(QStringLiteral("Nina\r"));
        EXPECT_TRUE(d->ui()->ENach->hasFocus());
        h.type(QStringLiteral("Neumann\r6c\r"));
        EXPECT_TRUE(d->ui()->ENumm->hasFocus()); // reuse mode: the number is editable
        EXPECT_TRUE(d->ui()->BOk->isEnabled());
        h.type(QStringLiteral("2\r"));
        EXPECT_TRUE(d->ui()->BOk->hasFocus());
        h.prompts.expect(S(u"Die Schülernummer 2 ist bereits für Bernd Meyer vergeben.\rEs wird "
                           u"Ihnen die nächstgrößere vorgeschlagen, die verfügbar ist!"));
        // Number 2 is taken and 3 and 4 are taken too, so the next larger free one, 5, is written
        // back as "005".
        h.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->ui()->ENumm->text(), QStringLiteral("005"));
        EXPECT_TRUE(d->ui()->ENumm->hasFocus());
        // Return in the number field moves to Ok; Return there accepts.
        h.type(QStringLiteral("\r"));
        h.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
    ui->Schhinzu1->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS2);
    const TSchueler *p = h.g().Schuelerliste.FindByNummer(5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetNameKomma(), S(u"Neumann, Nina"));
    EXPECT_EQ(p->Klasse, QStringLiteral("6c"));
    const int sel = ui->LVSchue->selectedRow();
    ASSERT_GE(sel, 0);
    EXPECT_EQ(h.row(ui->LVSchue, sel)[1], S(u"Neumann, Nina"));
    // Modified is false because the new person was saved at once, as the file on disk shows.
    EXPECT_FALSE(h.g().Modified); // saved
    EXPECT_NE(OnDisk(h)->Schuelerliste.FindByNummer(5), nullptr);
}

// Menu commands never rely on what the popup left behind.
TEST_F(Persons, MenuCommandsDecideByTheCurrentState) {
    // An empty file: no persons and nothing selected.
    start([](TGlobals &) {});
    ASSERT_EQ(ui->LVSchue->rowCount(), 0);
    QMenu *popup = h.main()->findChild<QMenu *>(QStringLiteral("PMSchu1"));
    emit popup->aboutToShow();
    EXPECT_FALSE(popupItem("SHinzu")->isEnabled());
    EXPECT_FALSE(popupItem("SB2")->isEnabled());
    // Doppel1 is hidden when no person is selected.
    EXPECT_FALSE(popupItem("Doppel1")->isVisible());
    QStringList names;
    for (QAction *a : popup->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names.mid(0, 8), (QStringList{QStringLiteral("SHinzu"), QStringLiteral("SB2"),
                                            QStringLiteral("SL2"), QStringLiteral("-"),
                                            QStringLiteral("DruSA2"), QStringLiteral("SLK1"),
                                            QStringLiteral("Doppel1"), QStringLiteral("-")}));

    // "Einzelne Person hinzufügen ..." opens the dialog in the empty list; Cancel adds nobody.
    bool shown = false;
    h.onModal<TFSchErg>([&](TFSchErg *d) {
        shown = true;
        EXPECT_EQ(d->ui()->ENumm->text(), QStringLiteral("034"));
        d->ui()->BAbbr->click();
    });
    ui->Schhinzu1->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(h.g().Schuelerliste.IsEmpty());

    // "Personendaten bearbeiten ..." without a selection: the hint.
    EXPECT_FALSE(ui->Schbearb1->isEnabled());
    h.prompts.expect(
        S(u"Wählen Sie die Person aus, Sie können mit einem Doppelklick ihre Daten bearbeiten."));
    Schbearb1Click(*h.main());
}

TEST_F(Persons, IdRemovalWaitsForOk) {
    start([](TGlobals &g) {
        BuildMainFixture(g);
        g.Schuelerliste.FindByNummer(4)->SchuelerID = 4711;
    });
    const int row = RowOf(ui->LVSchue, S(u"Müller, Dieter"));
    const FakePrompts::Expect question{
        S(u"Möchten Sie die Schüler-ID löschen?\r\r(Dies kann nur in ganz seltenen Fällen "
          u"sinnvoll sein!)\r\rKlicken Sie zum Löschen  der ID auf 'Ja' und dann auf OK."),
        MsgButton::Yes, S(u"Löschen der Schüler-ID ist möglich ..."), MsgButtons::YesNo,
        MsgButton::No};
    // Cancel first, then Ok, on the same person: only Ok clears the ID in memory and on disk.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        h.onModal<TFSchErg>([&](TFSchErg *d) {
            EXPECT_EQ(d->windowTitle(), S(u"Schülerdaten bearbeiten"));
            EXPECT_EQ(d->ui()->L_ID->text(), QStringLiteral("ID: 4711"));
            EXPECT_TRUE(d->ui()->ENumm->isReadOnly());
            EXPECT_FALSE(d->ui()->BOk->isEnabled());
            // A right click without Shift does nothing.
            QTest::mouseClick(d->ui()->L_ID, Qt::RightButton);
            h.prompts.expectFull(question);
            // Only Shift with a right click asks; the scripted answer is Yes, which clears the ID
            // text and enables Ok.
            QTest::mouseClick(d->ui()->L_ID, Qt::RightButton, Qt::ShiftModifier);
            EXPECT_TRUE(d->ui()->L_ID->text().isEmpty());
            EXPECT_TRUE(d->ui()->BOk->isEnabled());
            (ok ? d->ui()->BOk : d->ui()->BAbbr)->click();
        });
        // The row stays valid across both runs because editing does not change the name.
        h.doubleClickRow(ui->LVSchue, row);
        EXPECT_EQ(h.g().Schuelerliste.FindByNummer(4)->SchuelerID, ok ? 0 : 4711);
        EXPECT_EQ(OnDisk(h)->Schuelerliste.FindByNummer(4)->SchuelerID, ok ? 0 : 4711);
    }
}

// A number longer than the field's typing limit is shown whole.
TEST_F(Persons, LongNumbersAreShownWhole) {
    start([](TGlobals &g) {
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
            QStringLiteral("Lang"), QString(), QStringLiteral("Nummer"), QStringLiteral("5a"), 12345));
    });
    // SNL is 3, yet the five-digit number is shown whole.
    ASSERT_EQ(h.g().SNL, 3);
    h.onModal<TFSchErg>([&](TFSchErg *d) {
        EXPECT_EQ(d->ui()->ENumm->text(), QStringLiteral("12345"));
        d->ui()->BAbbr->click();
    });
    h.doubleClickRow(ui->LVSchue, 0);
}

TEST_F(Persons, MergeFromThePopupRefreshesListsAndDesk) {
    start(BuildTwins);
    // The copies of EN000005 are shown on the books page.
    ui->PC->setCurrentWidget(ui->TS3);
    // The EN000005 copies are lent to 57 and show its name on the books page.
    h.clickRow(ui->BLV1, RowOf(ui->BLV1, QStringLiteral("EN000005"), 0));
    ASSERT_EQ(h.column(ui->BLV2, 1), (QStringList{S(u"Tippe, Tim"), S(u"Tippe, Tim")}));
    ui->PC->setCurrentWidget(ui->TS2);
    // Selecting 57 puts it on the desk with its two loans.
    h.clickRow(ui->LVSchue, RowOf(ui->LVSchue, S(u"Tippe, Tim")));
    ASSERT_EQ(ui->LVBue->rowCount(), 2);
    ASSERT_EQ(desk().ESuchNumm.text, QStringLiteral("057"));

    QMenu *popup = h.main()->findChild<QMenu *>(QStringLiteral("PMSchu1"));
    // aboutToShow updates the popup items for the selected person.
    emit popup->aboutToShow();
    EXPECT_TRUE(popupItem("Doppel1")->isVisible());
    EXPECT_TRUE(popupItem("Doppel1")->isEnabled());
    bool shown = false;
    h.onModal<TFDoppel>([&](TFDoppel *d) {
        shown = true;
        EXPECT_EQ(d->ui()->St_Name->text(), S(u"Tippe, Tim"));
        // 57 has no ID, so its ID label is hidden.
        EXPECT_FALSE(d->ui()->St_ID->isVisible());
        ASSERT_EQ(d->ui()->LV->rowCount(), 1);
        EXPECT_EQ(h.row(d->ui()->LV, 0),
                  (QStringList{S(u"Import, Timo"), QStringLiteral("7c"), QStringLiteral("212"),
                               QStringLiteral("815")}));
        // Ok waits for a partner to be chosen.
        EXPECT_FALSE(d->ui()->BOk->isEnabled());
        h.clickRow(d->ui()->LV, 0);
        EXPECT_TRUE(d->ui()->BOk->isEnabled());
        d->ui()->BOk->click();
    });
    popupItem("Doppel1")->trigger();
    ASSERT_TRUE(shown);
    // 57 survives with the ID, the imported name and class; 212 is gone.
    const TSchueler *s = h.g().Schuelerliste.FindByNummer(57);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SchuelerID, 815);
    EXPECT_EQ(s->GetNameKomma(), S(u"Import, Timo"));
    EXPECT_EQ(h.g().Schuelerliste.FindByNummer(212), nullptr);
    // Lists, desk and the books page are refreshed with the merged data.
    EXPECT_EQ(RowOf(ui->LVSchue, S(u"Tippe, Tim")), -1);
    EXPECT_GE(RowOf(ui->LVSchue, S(u"Import, Timo")), 0);
    // The entry that named 212's twin as second person still names 57.
    EXPECT_EQ(h.g().Sonderliste.FindById(3)->Schueler2, 57);
    // The merged person stays on the desk, as the library now holds him.
    const QList<int> sel = h.selectedRows(ui->LVSchue);
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(h.row(ui->LVSchue, sel[0]).value(1), S(u"Import, Timo"));
    EXPECT_EQ(ui->LVBue->rowCount(), 2);
    EXPECT_EQ(desk().ESuchNumm.text, QStringLiteral("057"));
    EXPECT_EQ(desk().lbKlasse, QStringLiteral("7c"));
    EXPECT_EQ(h.column(ui->BLV2, 1), (QStringList{S(u"Import, Timo"), S(u"Import, Timo")}));
    auto disk = OnDisk(h);
    EXPECT_EQ(disk->Schuelerliste.FindByNummer(57)->SchuelerID, 815);
    EXPECT_EQ(disk->Schuelerliste.FindByNummer(212), nullptr);
}

TEST_F(Persons, PersonSearchSwitchesBetweenItsFields) {
    start();
    std::optional<int> chosen;
    bool shown = false;
    // The person search opens with the focus in the name field (Edit2) and all four persons
    // listed.
    h.onModal<TFSSuch>([&](TFSSuch *d) {
        shown = true;
        activate(d);
        auto *ui2 = d->ui();
        EXPECT_TRUE(ui2->Edit2->hasFocus());
        EXPECT_EQ(ui2->LV->rowCount(), 4);
        // A letter in the empty number field searches surnames.
        ui2->Edit1->setFocus();
        // A letter typed into the empty number field goes to the name field.
        h.type(QStringLiteral("m"));
        EXPECT_TRUE(ui2->Edit2->hasFocus());
        EXPECT_EQ(ui2->Edit2->text(), QStringLiteral("m"));
        // Two surnames start with m; Button2 stays disabled until exactly one person is found.
        EXPECT_EQ(h.column(ui2->LV, 1), (QStringList{S(u"Meyer, Bernd"), S(u"Müller, Dieter")}));
        EXPECT_FALSE(ui2->Button2->isEnabled());
        // A digit in the empty name field searches numbers.
        ui2->Edit2->clear();
        // A digit in the empty name field goes to the number field; no one has number 9, so the
        // not-found label shows.
        h.type(QStringLiteral("9%")); // "%" is dropped in the number field
        EXPECT_TRUE(ui2->Edit1->hasFocus());
        EXPECT_EQ(ui2->Edit1->text(), QStringLiteral("9"));
        EXPECT_TRUE(ui2->Edit2->text().isEmpty());
        EXPECT_TRUE(ui2->Label4->isVisible()); // "nicht vorhanden"
        EXPECT_FALSE(ui2->Button2->isEnabled());
        h.key(Qt::Key_Backspace);
        // "#" is dropped like "%"; 3 exists, so its row is selected and Button2 enabled.
        h.type(QStringLiteral("#3"));
        EXPECT_EQ(ui2->Edit1->text(), QStringLiteral("3"));
        EXPECT_FALSE(ui2->Label4->isVisible());
        EXPECT_EQ(ui2->LV->rowCount(), 4);
        ASSERT_TRUE(ui2->Button2->isEnabled());
        EXPECT_EQ(h.row(ui2->LV, ui2->LV->selectedRow())[1], S(u"Adler, Clara"));
        ui2->Button2->click();
    });
    // chooseSchueler returns the number of the person picked with Button2.
    chosen = h.main()->hooks.chooseSchueler();
    ASSERT_TRUE(shown);
    EXPECT_EQ(chosen, 3);
}

TEST_F(Persons, BookSetSearchSelectsTheSetInTheList) {
    start();
    ui->PC->setCurrentWidget(ui->TS3);
    EXPECT_EQ(ui->BBuchSuchen->text(), S(u"Buchsatz s&uchen ..."));
    bool shown = false;
    h.onModal<TFBSuch>([&](TFBSuch *d) {
        shown = true;
        activate(d);
        auto *u = d->ui();
        EXPECT_EQ(u->lv->rowCount(), 3); // nothing typed: every set
        // A signature has eight characters.
        EXPECT_EQ(u->E1->maxLength(), 8);
        // Words in title and author; a click shows the whole signature.
        u->E2->setFocus();
        h.type(QStringLiteral("deutsch autor"));
        ASSERT_EQ(u->lv->rowCount(), 1);
        // A click fills E1 with the full signature without searching again.
        h.clickRow(u->lv, 0);
        EXPECT_EQ(u->E1->text(), QStringLiteral("DE000010"));
        EXPECT_EQ(u->lv->rowCount(), 1); // no new search
        // The signature prefix, in any case.
        u->E1->setFocus();
        // Focusing the signature field clears the title words.
        EXPECT_TRUE(u->E2->text().isEmpty());
        u->E1->clear();
        h.type(QStringLiteral("ma"));
        // Typed letters are shown in upper case; the prefix matches one set.
        EXPECT_EQ(u->E1->text(), QStringLiteral("MA"));
        ASSERT_EQ(u->lv->rowCount(), 1);
        EXPECT_TRUE(u->Button2->isEnabled());
        u->Button2->click();
    });
    ui->BBuchSuchen->click();
    ASSERT_TRUE(shown);
    const int sel = ui->BLV1->selectedRow();
    ASSERT_GE(sel, 0);
    EXPECT_EQ(h.row(ui->BLV1, sel)[0], QStringLiteral("MA000002"));
    // Choosing selects the set in BLV1, gives it the focus and shows its copies.
    EXPECT_EQ(h.main()->focusWidget(), ui->BLV1);
    EXPECT_EQ(h.column(ui->BLV2, 1), QStringList{S(u"Zander, Anna")}); // the set's lent copy
    EXPECT_FALSE(ui->Label1->text().isEmpty());
}

TEST_F(Persons, PromotionAndLeaverDeletionFromTheMenu) {
    start();
    EXPECT_EQ(ui->alleNach14->text(), S(u"Alle Schüler nach 14 versetzen")); // no settings key
    h.prompts.expectFull({S(u"Alle Schüler der Klassen 5 bis 13 werden in die nächste Klasse "
                            u"bzw.\rJahrgangsstufe versetzt,\r\rEinverstanden?\r\r(Diese Aktion "
                            u"ist nur für den Fall gedacht, dass Sie die\rSchüler am "
                            u"Schuljahresbeginn nicht durch erneuten Import\rin die neuen Klassen "
                            u"bringen können!)"),
                          MsgButton::Yes, S(u"Versetzen?"), MsgButtons::YesNo, MsgButton::No});
    // The password dialog is answered from this queue, between the question and the hint.
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    h.prompts.expectFull({S(u"Sie haben alle Schüler versetzt. Beachten Sie, dass bei einzelnen "
                            u"Schülern jetzt die Klasse korrigiert werden muss, sei es wegen "
                            u"Nichtversetzung oder Wechsel in eine Parallelklasse.\r\rDiese "
                            u"Korrekturen können auch durch Schüler-Import aus einer "
                            u"aktualisierten Datenbank erfolgen."),
                          MsgButton::Ok, S(u"Hinweis"), std::nullopt, std::nullopt});
    ui->SV1->trigger();
    // All four persons are still listed with their new classes.
    EXPECT_EQ(h.column(ui->LVSchue, 2).size(), 4);
    EXPECT_GE(RowOf(ui->LVSchue, QStringLiteral("6a"), 2), 0);
    EXPECT_GE(RowOf(ui->LVSchue, QStringLiteral("8b"), 2), 0);
    {
        auto disk = OnDisk(h);
        EXPECT_EQ(disk->Schuelerliste.FindByNummer(1)->Klasse, QStringLiteral("6a"));
        // The promotion day is saved, which blocks a second promotion in the same year.
        EXPECT_EQ(disk->LetzteVersetzung, h.g().Heute());
    }
    // A second promotion this year is refused.
    h.prompts.expectFull({S(u"Versetzungen können nur einmal im Jahr durchgeführt werden.\rDies "
                            u"muss im Zeitraum August bis Dezember geschehen."),
                          MsgButton::Ok, S(u"Schutz vor versehentlicher Versetzung:"),
                          std::nullopt, std::nullopt});
    ui->SV1->trigger();

    // The leavers go; Bernd's book becomes a withdrawn copy.
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    bool shown = false;
    h.onModal<TFLoeOpt>([&](TFLoeOpt *d) {
        shown = true;
        // The dialog opens on item 2; item 1 is chosen here, and the leaver's lent copy is then
        // withdrawn.
        EXPECT_EQ(d->itemIndex(), 2);
        d->setItemIndex(1);
        d->ui()->B2->click();
    });
    ui->SchL1->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(RowOf(ui->LVSchue, S(u"Meyer, Bernd")), -1);
    auto disk = OnDisk(h);
    // Only the leaver in class 14 (number 2) is removed.
    EXPECT_EQ(disk->Schuelerliste.Count(), 3);
    EXPECT_EQ(disk->Schuelerliste.FindByNummer(2), nullptr);
    const TExemplar *copy = disk->Buchliste.FindBySignatur(QStringLiteral("DE000010"))->FindExemplar(2);
    EXPECT_TRUE(copy->IsAusgeschieden());
}

TEST_F(Persons, DeletingASinglePersonRefreshesEverythingThatShowedHer) {
    start([](TGlobals &g) {
        BuildMainFixture(g);
        // The names contain printf markers; the question below shows them literally.
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
            QStringLiteral("%s"), QString(), QStringLiteral("Pro%dzent"), QStringLiteral("14"), 9));
        g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("EN000005"), 2, 3, 0,
                                                       Day(2026, 10, 2), 9, kKeinSchueler2,
                                                       QStringLiteral("x"), 1, 0));
        g.Sonderliste.SortBySchueler();
    });
    const int row = RowOf(ui->LVSchue, S(u"Pro%dzent, %s"));
    ASSERT_GE(row, 0);
    h.clickRow(ui->LVSchue, row);
    // Started from another page, the command only shows the person page.
    ui->PC->setCurrentWidget(ui->TS3);
    // The first trigger on another page only switches pages and deletes nobody.
    ui->SchuelerLoeschen->trigger();
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS2);
    EXPECT_NE(h.g().Schuelerliste.FindByNummer(9), nullptr);

    // One row: the person's single special entry.
    ASSERT_EQ(ui->LVBue->rowCount(), 1);
    // A leaver with only an "a" entry: the question, then TFLoeOpt without its cancel button.
    h.prompts.expectFull({S(u"Es muss noch 1 Sondereintrag gelöscht werden!\rWenn Sie "
                            u"fortfahren, wird \r\r%s Pro%dzent\rKlasse 14\rSchülernummer: 9\r\r"
                            u"gelöscht (Sie müssen entscheiden, ob \rausgeliehene Bücher "
                            u"ausgemustert werden).\r\rEinverstanden?"),
                          MsgButton::Yes, S(u"Person löschen"), MsgButtons::YesNo, MsgButton::No});
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    // Without an "A" entry the dialog hides its cancel button B1.
    h.onModal<TFLoeOpt>([&](TFLoeOpt *d) {
        EXPECT_EQ(d->windowTitle(), S(u"Löschen einer Person"));
        EXPECT_FALSE(d->ui()->B1->isVisible());
        d->setItemIndex(0);
        d->ui()->B2->click();
    });
    ui->SchuelerLoeschen->trigger();
    EXPECT_EQ(h.g().Schuelerliste.FindByNummer(9), nullptr);
    // Deleting the person removes its special entry 3.
    EXPECT_EQ(h.g().Sonderliste.FindById(3), nullptr);
    EXPECT_EQ(RowOf(ui->LVSchue, S(u"Pro%dzent, %s")), -1);
    // The row now at that place is selected, and the desk and loan list show it.
    const int sel = ui->LVSchue->selectedRow();
    ASSERT_GE(sel, 0);
    const int nr = ui->LVSchue->row(sel).key.schueler;
    EXPECT_EQ(desk().ESuchNumm.text, h.g().FormatSchuelerNr(nr));
    EXPECT_EQ(h.main()->statusPanelText(1), S(u"Personenanzahl: 4"));
    EXPECT_EQ(desk().focus, DeskField::ESuchNumm);
    EXPECT_EQ(OnDisk(h)->Schuelerliste.FindByNummer(9), nullptr);

    // A non-leaver with a book moves to the leavers' class instead.
    h.clickRow(ui->LVSchue, RowOf(ui->LVSchue, S(u"Zander, Anna")));
    // A person not in class 14 with books is moved to class 14 instead of being deleted, and the
    // old class is kept in the remark.
    h.prompts.expect(S(u"Es müssen noch 3 Bücher abgegeben und 1 Sondereintrag gelöscht "
                       u"werden!\rWenn Sie fortfahren, wird \r\rAnna Zander\rKlasse "
                       u"5a\rSchülernummer: 1\r\rdeshalb nicht gelöscht sondern nach '14' "
                       u"verschoben (Abgängergruppe).\r\rMöchten Sie dies tun?"),
                     MsgButton::Yes);
    ui->SchuelerLoeschen->trigger();
    const TSchueler *anna = h.g().Schuelerliste.FindByNummer(1);
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->Klasse, QStringLiteral("14"));
    EXPECT_EQ(anna->Bemerkung, QStringLiteral("Aus Klasse 5a, 12.12.2026"));
    ASSERT_GE(ui->LVSchue->selectedRow(), 0);
    // The moved person stays selected.
    EXPECT_EQ(ui->LVSchue->row(ui->LVSchue->selectedRow()).key.schueler, 1);
}

// A leaver whose books are withdrawn and whose special entries were the only ones.
TEST_F(Persons, DeletingALeaverRefreshesCopiesAndTheSpecialEntryPage) {
    start([](TGlobals &g) {
        BuildMainFixture(g);
        // Every special entry now names number 2, so deleting that person leaves the list empty.
        for (const auto &e : g.Sonderliste)
            e->Schueler = 2; // Bernd Meyer, class 14
        g.Sonderliste.SortBySchueler();
    });
    // The special entry tab is visible while the list has entries.
    ASSERT_TRUE(ui->PC->isTabVisible(ui->PC->indexOf(ui->TS6)));
    ui->PC->setCurrentWidget(ui->TS3);
    h.clickRow(ui->BLV1, RowOf(ui->BLV1, QStringLiteral("DE000010"), 0));
    ASSERT_TRUE(h.column(ui->BLV2, 1).contains(S(u"Meyer, Bernd")));
    ui->PC->setCurrentWidget(ui->TS2);
    h.clickRow(ui->LVSchue, RowOf(ui->LVSchue, S(u"Meyer, Bernd")));
    ASSERT_EQ(ui->LVBue->rowCount(), 3);
    h.prompts.expect(S(u"Es müssen noch 2 Bücher abgegeben und 1 Sondereintrag gelöscht "
                       u"werden!\rWenn Sie fortfahren, wird \r\rBernd Meyer\rKlasse "
                       u"14\rSchülernummer: 2\r\rgelöscht (Sie müssen entscheiden, ob "
                       u"\rausgeliehene Bücher ausgemustert werden).\r\rEinverstanden?"),
                     MsgButton::Yes);
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    h.onModal<TFLoeOpt>([&](TFLoeOpt *d) {
        EXPECT_TRUE(d->ui()->B1->isVisible()); // an "A" entry: the full dialog
        d->setItemIndex(1);
        d->ui()->B2->click();
    });
    // The popup items are updated before SL2 is triggered, as when the popup opens.
    emit h.main()->findChild<QMenu *>(QStringLiteral("PMSchu1"))->aboutToShow();
    popupItem("SL2")->trigger();
    EXPECT_EQ(h.g().Schuelerliste.FindByNummer(2), nullptr);
    EXPECT_TRUE(h.g().Sonderliste.IsEmpty());
    // An empty special entry list hides its tab.
    EXPECT_FALSE(ui->PC->isTabVisible(ui->PC->indexOf(ui->TS6)));
    EXPECT_FALSE(h.column(ui->BLV2, 1).contains(S(u"Meyer, Bernd")));
    auto disk = OnDisk(h);
    EXPECT_TRUE(disk->Buchliste.FindBySignatur(QStringLiteral("DE000010"))->FindExemplar(2)->IsAusgeschieden());
    EXPECT_TRUE(disk->Sonderliste.IsEmpty());
}

// The choosing mode of other windows: the preset set is preselected.
TEST_F(Persons, BookSetSearchChoosesWithAPreset) {
    start();
    h.onModal<TFBSuch>([&](TFBSuch *d) {
        EXPECT_EQ(d->ui()->lv->rowCount(), 3);
        // The preset signature selects its row and fills E1 with it selected.
        const int sel = d->ui()->lv->selectedRow();
        ASSERT_GE(sel, 0);
        EXPECT_EQ(h.row(d->ui()->lv, sel)[0], QStringLiteral("EN000005"));
        EXPECT_EQ(d->ui()->E1->text(), QStringLiteral("EN000005"));
        EXPECT_EQ(d->ui()->E1->selectedText(), QStringLiteral("EN000005"));
        d->ui()->Button2->click();
    });
    EXPECT_EQ(h.main()->hooks.chooseBuchSatz(QStringLiteral("EN000005")), QStringLiteral("EN000005"));
    // Cancelled: nothing chosen, and the next plain search starts without a preset.
    h.onModal<TFBSuch>([&](TFBSuch *d) {
        // An empty preset selects no row; Button1 cancels, and the call returns nullopt.
        EXPECT_LT(d->ui()->lv->selectedRow(), 0);
        d->ui()->Button1->click();
    });
    EXPECT_EQ(h.main()->hooks.chooseBuchSatz(QString()), std::nullopt);
}
