// The book-set commands in the running main window: a new set typed key by
// key, the book-set dialog with its copies, the copy properties, and the
// withdrawals and deletions from the main lists.

#include "app/BookSetMenus.h"
#include "app/MainListViews.h"
#include "app/UBearbB.h"
#include "app/UBuchHinzu.h"
#include "app/UExErg.h"
#include "app/UExmplCmmt.h"
#include "lending/UDesk.h"
#include "platform/FileOps.h"
#include "platform/QSettingsStore.h"
#include "records/DataFile.h"
#include "records/RegFunc.h"
#include "records/TempFiles.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UBearbB.h"
#include "ui_UBuchHinzu.h"
#include "ui_UExErg.h"
#include "ui_UExmplCmmt.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
QString FocusName() {
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

struct BookSetGui : ::testing::Test {
    GuiHarness h;
    Ui::TFMain *ui = nullptr;
    void SetUp() override {
        h.writeDataFile(BuildMainFixture);
        ASSERT_TRUE(h.start());
        ui = h.ui();
    }
    QAction *action(const char *name) {
        auto *a = h.main()->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // Selects a book set on page TS3.
    void selectSet(const QString &sig) {
        ui->PC->setCurrentWidget(ui->TS3);
        h.clickRow(ui->BLV1, h.column(ui->BLV1, 0).indexOf(sig));
    }
    void selectPerson(const QString &name) {
        ui->PC->setCurrentWidget(ui->TS2);
        h.clickRow(ui->LVSchue, h.column(ui->LVSchue, 1).indexOf(name));
    }
    // The saved data file, read back.
    std::unique_ptr<TGlobals> saved() {
        auto g = std::make_unique<TGlobals>(&h.clock, h.dir());
        QtFileOps ops;
        LoadDataFile(*g, h.dataFile(), ops);
        return g;
    }
    static int rowOfCopy(ReportListView *lv, int nr) {
        for (int i = 0; i < lv->rowCount(); ++i)
            if (lv->row(i).key.exemplar == nr)
                return i;
        return -1;
    }
};
} // namespace

// Drives the new-set dialog by keystrokes alone. It checks how the signature field filters and
// pads input, the warning for an existing set, the copy-range fields, and that Enter moves focus
// instead of confirming.
TEST_F(BookSetGui, NewSetTypedKeyByKey) {
    selectSet("EN000005");
    bool shown = false;
    // The handler runs once the modal dialog opens. The shown flag proves it ran, since otherwise
    // none of the expectations inside would be checked.
    h.onModal<TFBuchHinzu>([&](TFBuchHinzu *d) {
        shown = true;
        Ui::TFBuchHinzu *u = d->ui();
        EXPECT_EQ(d->windowTitle(), "Neuer Buchsatz");
        EXPECT_EQ(u->Label1->text(), "Fachbezeichnung (2 Buchstaben) und Nummer (6 Ziffern):");
        EXPECT_EQ(u->Edit3->text(), "0001");
        EXPECT_EQ(u->Edit4->text(), "0000");
        EXPECT_EQ(FocusName(), "Edit1");
        // A digit at the start and a letter after the two letters are dropped.
        h.type("1dex-1a0");
        EXPECT_EQ(u->Edit1->text(), "DE10");
        EXPECT_FALSE(u->BOk->isEnabled());
        // Leaving pads the number to six digits, giving "DE000010". That set exists in the
        // fixture, so Label2 is shown and focus moves on to Edit3.
        h.type("\r"); // leaving: padded, and the set exists
        EXPECT_EQ(u->Edit1->text(), "DE000010");
        EXPECT_FALSE(u->Label2->isHidden());
        EXPECT_EQ(FocusName(), "Edit3");
        u->Edit1->setFocus();
        u->Edit1->selectAll();
        // "de12" is padded to "DE000012", which the fixture lacks, so Label2 hides again.
        h.type("de12\r");
        EXPECT_EQ(u->Edit1->text(), "DE000012");
        EXPECT_TRUE(u->Label2->isHidden());
        // Edit3 enters with "0001" selected, so the typed "7" replaces it and is padded to four
        // digits.
        h.type("7\r"); // the selected "0001" is replaced
        EXPECT_EQ(u->Edit3->text(), "0007");
        EXPECT_EQ(FocusName(), "Edit4");
        // Up and Down move focus between the number fields like Shift+Tab and Tab.
        h.key(Qt::Key_Up);
        EXPECT_EQ(FocusName(), "Edit3");
        h.key(Qt::Key_Down);
        // "x" is dropped and "9" becomes "0009". Copies 7 to 9 make the three copies asserted
        // after the dialog closes.
        h.type("x9\r");
        EXPECT_EQ(u->Edit4->text(), "0009");
        EXPECT_EQ(FocusName(), "ETitel");
        h.type("   ");
        EXPECT_FALSE(u->BOk->isEnabled()); // a title of blanks
        // The leading blanks of the title are kept ("   Neu" below), while the blanks around
        // author and price are not stored. Each Enter moves focus, ending in EBemerk.
        h.type("Neu\r Goethe \r\r 9,90 \r");
        EXPECT_EQ(FocusName(), "EBemerk");
        EXPECT_TRUE(u->BOk->isEnabled());
        h.type("\r"); // Enter never confirms
        EXPECT_TRUE(d->isVisible());
        // RB1 fills Edit5 with "neu", which becomes the comment of the first copy (number 7).
        u->RB1->click();
        EXPECT_EQ(u->Edit5->text(), "neu");
        // Enter on the radio button moves focus to BOk, and the next Enter presses it, which is
        // the only key path to confirm.
        u->RB1->setFocus();
        h.type("\r");
        EXPECT_EQ(FocusName(), "BOk");
        h.type("\r");
    });
    ui->BHinzu->click();
    ASSERT_TRUE(shown);
    // Once the dialog is closed, the set is looked up in the live list, with copies 7 to 9 in
    // order.
    TBuchSatz *b = h.g().Buchliste.FindBySignatur("DE000012");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Titel, "   Neu");
    EXPECT_EQ(b->Autor, "Goethe");
    EXPECT_EQ(b->Preis, "9,90");
    ASSERT_EQ(b->Exemplare.Count(), 3);
    EXPECT_EQ(b->Exemplare[0]->Nummer, 7);
    EXPECT_EQ(b->Exemplare[0]->Kommentar, "neu");
    // Listed, selected and saved at once.
    EXPECT_EQ(h.column(ui->BLV1, 0), (QStringList{"DE000010", "DE000012", "EN000005", "MA000002"}));
    EXPECT_EQ(h.selectedRows(ui->BLV1), (QList<int>{1}));
    EXPECT_EQ(h.main()->statusPanelText(2), S(u"Anzahl der Buchsätze: 4"));
    EXPECT_NE(saved()->Buchliste.FindBySignatur("DE000012"), nullptr);
    EXPECT_FALSE(h.g().Modified);

    // Cancel creates nothing; the menu item goes the same way from any page.
    ui->PC->setCurrentWidget(ui->TS2);
    h.onModal<TFBuchHinzu>([&](TFBuchHinzu *d) { d->ui()->BCanc->click(); });
    action("Buchhinzu1")->trigger();
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
    EXPECT_EQ(h.g().Buchliste.Count(), 4);
}

// Runs a full editing session in the book-set dialog: title and signature take-over, added copies,
// withdrawal, re-induction and deletion. It then checks the main window and the saved file after
// closing.
TEST_F(BookSetGui, BookSetDialogEditsTitleSignatureAndCopies) {
    // Signature changes need the switch, and the switch the password.
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    action("SigAendZulassen")->trigger();
    EXPECT_TRUE(h.g().SigAendZulassen);
    selectSet("DE000010");
    bool shown = false;
    h.onModal<TFBearbB>([&](TFBearbB *d) {
        shown = true;
        Ui::TFBearbB *u = d->ui();
        ReportListView *lv = u->BLV3;
        EXPECT_EQ(d->windowTitle(), "Buchsatz bearbeiten");
        // The counters add up: 3 lent, 1 withdrawn and 1 available make the 5 listed copies.
        EXPECT_EQ(lv->rowCount(), 5);
        EXPECT_EQ(u->BLExAnz->text(), "5");
        EXPECT_EQ(u->BLExAusl->text(), "3");
        EXPECT_EQ(u->BLExAusm->text(), "1");
        EXPECT_EQ(u->BLExVorh->text(), "1");
        // Sorted by borrower: Meyer, Zander, then the unknown and the withdrawn copy.
        EXPECT_EQ(h.column(lv, 2), (QStringList{"Meyer, Bernd", "Zander, Anna", "unbekannt",
                                                S(u"ausgemustert"), ""}));
        // The close button reads "Schließen" while nothing is pending and changes to "Abbrechen"
        // once a field is edited.
        EXPECT_EQ(u->BBCancel->text(), S(u"Schließen"));
        EXPECT_FALSE(u->BBOk->isEnabled());
        EXPECT_FALSE(u->EdSig->isReadOnly());

        // A changed field locks the copy buttons until it is taken over.
        u->BETitel->setFocus();
        u->BETitel->selectAll();
        h.type("Neues Deutschbuch");
        EXPECT_TRUE(u->BBOk->isEnabled());
        EXPECT_FALSE(u->BExHinzu->isEnabled());
        EXPECT_FALSE(u->Label5->isHidden());
        EXPECT_EQ(u->BBCancel->text(), "Abbrechen");
        u->BUebenehm->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->Geaendert);
        EXPECT_TRUE(u->BExHinzu->isEnabled());
        EXPECT_EQ(h.row(ui->BLV1, h.selectedRows(ui->BLV1).value(0)).value(1), "Neues Deutschbuch");
        EXPECT_EQ(saved()->Buchliste.FindBySignatur("DE000010")->Titel, "Neues Deutschbuch");

        // An existing signature is refused and reset.
        u->EdSig->setFocus();
        u->EdSig->selectAll();
        h.type("ma000002");
        EXPECT_EQ(u->EdSig->text(), "MA000002");
        h.prompts.expect(S(u"Ein Buchsatz mit der Signatur MA000002 existiert bereits,\rIhre "
                           u"Signaturänderung wird nicht akzeptiert,\rIhre Eingabe wurde auf die "
                           u"bisherige Signatur zurück gesetzt."));
        u->BUebenehm->click();
        EXPECT_EQ(u->EdSig->text(), "DE000010");
        // A free signature is accepted. The set stays at index 0 of Buchliste, now under the new
        // signature.
        u->EdSig->selectAll();
        h.type("DE000011");
        u->BUebenehm->click();
        EXPECT_EQ(h.g().Buchliste[0]->Signatur, "DE000011");

        // Three copies more.
        h.onModal<TFExErg>([&](TFExErg *x) {
            EXPECT_EQ(x->ui()->Edit1->text(), "0006");
            EXPECT_EQ(x->ui()->Edit2->text(), "0005");
            EXPECT_EQ(FocusName(), "Edit3");
            h.type("3");
            EXPECT_EQ(x->ui()->Edit2->text(), "0008");
            x->ui()->BOk->click();
        });
        // Three more copies give 8 rows and 1+3=4 available. The temporary file is named after the
        // new signature.
        u->BExHinzu->click();
        EXPECT_EQ(lv->rowCount(), 8);
        EXPECT_EQ(u->BLExVorh->text(), "4");
        EXPECT_TRUE(QFileInfo::exists(h.dir() + "~DE000011.tmp"));

        // Withdraw copies 5 and 6.
        h.clickRow(lv, rowOfCopy(lv, 5));
        h.clickRow(lv, rowOfCopy(lv, 6), Qt::ControlModifier);
        h.prompts.expectFull({S(u"Sie beabsichtigen, die 2 markierten Exemplare auszumustern."),
                              MsgButton::Ok, S(u"Ausmusterung"), MsgButtons::OkCancel,
                              MsgButton::None});
        h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
        u->BBAusmust->click();
        EXPECT_EQ(u->BLExAusm->text(), "3");
        EXPECT_EQ(h.row(lv, rowOfCopy(lv, 5)).value(2), "ausgemustert");
        EXPECT_EQ(h.row(lv, rowOfCopy(lv, 5)).value(4), "12.12.26");

        // Re-induct copy 5.
        h.clickRow(lv, rowOfCopy(lv, 5));
        // aboutToShow is emitted directly so the popup sets its actions for the selected row
        // without opening. ein_must is visible for the withdrawn copy 5.
        emit d->PoMenu()->aboutToShow();
        QAction *ein = d->findChild<QAction *>("ein_must");
        EXPECT_TRUE(ein->isVisible());
        ein->trigger();
        // Re-inducting marks column 5 and lowers the withdrawn count from 3 to 2.
        EXPECT_EQ(h.row(lv, rowOfCopy(lv, 5)).value(5), "war ausgemustert");
        EXPECT_EQ(u->BLExAusm->text(), "2");

        // Delete copy 8: two beeps, the question, the password.
        h.sound.events.clear();
        h.clickRow(lv, rowOfCopy(lv, 8));
        h.prompts.expectFull({S(u"Möchten Sie wirklich das markierte Exemplar LÖSCHEN?"),
                              MsgButton::Yes, S(u"Exemplar(e) unwiederbringlich entfernen"),
                              MsgButtons::YesNo, MsgButton::No});
        h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
        // The order is two sounds, the Yes/No question with No as default, then the password.
        // Deleting copy 8 leaves 8-1=7 copies.
        u->BLoeschen->click();
        EXPECT_EQ(h.sound.events.size(), 2u);
        EXPECT_EQ(rowOfCopy(lv, 8), -1);
        EXPECT_EQ(u->BLExAnz->text(), "7");
        // Closing with BBCancel after taken-over changes keeps them. The checks below show they
        // were saved, with Modified false.
        u->BBCancel->click();
    });
    ui->BBestand->click();
    ASSERT_TRUE(shown);
    // The main list follows the new signature; closing saved the copies.
    EXPECT_EQ(h.column(ui->BLV1, 0), (QStringList{"DE000011", "EN000005", "MA000002"}));
    EXPECT_FALSE(h.g().Modified);
    auto g = saved();
    const TBuchSatz *b = g->Buchliste.FindBySignatur("DE000011");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Exemplare.Count(), 7);
    EXPECT_TRUE(b->FindExemplar(6)->IsAusgeschieden());
    // The re-inducted copy 5 is marked Zurueck and has no borrower (Schueler -1). Copy 8 is gone
    // from the file.
    EXPECT_TRUE(b->FindExemplar(5)->Zurueck);
    EXPECT_EQ(b->FindExemplar(5)->Schueler, -1);
    EXPECT_EQ(b->FindExemplar(8), nullptr);
    // The copy list of the main window shows the set's lent copies (re-inducted ones sort behind).
    EXPECT_EQ(h.column(ui->BLV2, 0), (QStringList{"0001", "0002", "0003"}));
}

// Deletes two copies of MA000002, one lent to the selected person and one with special entry 1. It
// then checks that the loan list, the copy list, the desk fields and the special-entry list all
// drop them.
TEST_F(BookSetGui, DeletedCopiesLeaveEveryListAndTheirEntriesGoToo) {
    selectPerson(S(u"Zander, Anna"));
    ASSERT_EQ(ui->LVBue->rowCount(), 4);
    // The desk shows the copy about to go.
    auto *edSig = h.main()->desk()->findChild<QLineEdit *>("EdSig");
    auto *edNum = h.main()->desk()->findChild<QLineEdit *>("EdNum");
    edSig->setFocus();
    h.processEvents();
    h.type("MA000002");
    h.type("0003");
    ASSERT_EQ(edNum->text(), "0003");
    selectSet("MA000002");
    h.onModal<TFBearbB>([&](TFBearbB *d) {
        ReportListView *lv = d->ui()->BLV3;
        h.clickRow(lv, rowOfCopy(lv, 2));                      // Anna's loan
        h.clickRow(lv, rowOfCopy(lv, 3), Qt::ControlModifier); // with special entry 1
        // With special entries among the marked copies, the question gains a closing line warning
        // that they will be deleted.
        h.prompts.expect(S(u"Möchten Sie wirklich die 2 markierten Exemplare LÖSCHEN?\r\r"
                           u"(Sondereinträge zum Exemplar werden gelöscht.)"),
                         MsgButton::Yes);
        h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
        d->ui()->BLoeschen->click();
        EXPECT_EQ(lv->rowCount(), 1);
        // The special-entry list changed, so its temporary file is written.
        EXPECT_TRUE(QFileInfo::exists(h.dir() + "~Sondr.tmp"));
        // Rejecting the dialog does not undo the deletions, as the checks after it show.
        d->reject();
    });
    ui->BBestand->click();
    EXPECT_EQ(h.g().Sonderliste.Count(), 1);
    // Anna's loan list: the deleted copy and its entry are gone.
    EXPECT_EQ(h.column(ui->LVBue, 0), (QStringList{"DE000010", S(u" ® a")}));
    EXPECT_EQ(ui->BLV2->rowCount(), 0);
    EXPECT_EQ(h.g().Buchliste.FindBySignatur("MA000002")->Exemplare.Count(), 1);
    EXPECT_EQ(edSig->text(), "");
    EXPECT_EQ(edNum->text(), "");
}

// Withdraws a lent copy from the person page's loan-list popup. It first checks how the popup
// adapts to loan and entry rows, then that a view-only file refuses the withdrawal.
TEST_F(BookSetGui, CopyWithdrawnFromTheLoanList) {
    selectPerson(S(u"Zander, Anna"));
    // The popup: loan rows offer the withdrawal, entry rows show the entry.
    QMenu *pm = h.main()->findChild<QMenu *>("PMAuslS");
    ASSERT_NE(pm, nullptr);
    // Row 2 is an entry row, so the withdrawal item hides and Eig offers the special entry. Row 0
    // is a loan row and shows the copy's properties instead.
    h.clickRow(ui->LVBue, 2);
    emit pm->aboutToShow();
    EXPECT_FALSE(action("aus_must1")->isVisible());
    EXPECT_EQ(action("Eig")->text(), "Sondereintrag anzeigen");
    h.clickRow(ui->LVBue, 0);
    emit pm->aboutToShow();
    EXPECT_TRUE(action("aus_must1")->isVisible());
    EXPECT_EQ(action("Eig")->text(), "Weitere Eigenschaften anzeigen");

    ui->PC->setCurrentWidget(ui->TS3);
    // Filling BLV2 with DE000010's three lent copies first lets the test see that list shrink to
    // two after the withdrawal.
    h.clickRow(ui->BLV1, 0); // DE000010: its copy list shows the copy
    ASSERT_EQ(ui->BLV2->rowCount(), 3);
    ui->PC->setCurrentWidget(ui->TS2);
    // Autosave is off before the withdrawal. Afterwards Modified is set, the set's temporary file
    // exists and autosave runs, instead of the file being saved at once.
    EXPECT_FALSE(h.main()->autosaveActive());
    // The default button is Cancel, but the queued answer is OK, so the withdrawal goes ahead.
    h.prompts.expectFull({S(u"Das gewählte Exemplar wird ausgemustert."), MsgButton::Ok,
                          S(u"Exemplar DE000010-0001 ausmustern:"), MsgButtons::OkCancel,
                          MsgButton::Cancel});
    action("aus_must1")->trigger();
    const TExemplar *e = h.g().Buchliste.FindBySignatur("DE000010")->FindExemplar(1);
    EXPECT_TRUE(e->IsAusgeschieden());
    EXPECT_EQ(h.g().Buchliste.FindBySignatur("DE000010")->Exemplare[0], e); // re-sorted
    EXPECT_TRUE(h.g().Modified);
    // Like a booking: the set's temporary file and the autosave.
    EXPECT_TRUE(QFileInfo::exists(h.dir() + "~DE000010.tmp"));
    EXPECT_TRUE(h.main()->autosaveActive());
    // The withdrawn copy leaves the person's loan list, so MA000002 moves up to the first row.
    EXPECT_EQ(h.column(ui->LVBue, 0), (QStringList{"MA000002", S(u" ® A"), S(u" ® a")}));
    EXPECT_EQ(h.column(ui->BLV2, 0), (QStringList{"0002", "0003"}));

    // A view-only file takes no withdrawal.
    h.g().ReadOnlyFile = true;
    h.clickRow(ui->LVBue, 0);
    h.prompts.expectFull({S(u"Sie können hier keine Änderungen vornehmen."), MsgButton::Ok,
                          S(u"Datei nur zur Ansicht!"), MsgButtons::Ok, MsgButton::None});
    action("aus_must1")->trigger();
    EXPECT_FALSE(h.g().Buchliste.FindBySignatur("MA000002")->FindExemplar(2)->IsAusgeschieden());
}

// KommBearbErlauben allows editing the copy comment. Double-clicking the first loan row opens the
// properties dialog, titled with signature and copy number.
TEST_F(BookSetGui, CopyPropertiesAreReadOnlyOnAViewOnlyFileFromEveryCaller) {
    h.g().KommBearbErlauben = true;
    selectPerson(S(u"Zander, Anna"));
    h.onModal<TFExmplCmmt>([&](TFExmplCmmt *d) {
        EXPECT_FALSE(d->NurLesen);
        EXPECT_EQ(d->windowTitle(), "Eigenschaften von DE000010 - 0001");
        EXPECT_EQ(d->ui()->ST1->text(), "Zander, Anna");
        // Focus reaches Edit1 after the dialog is shown, so the test waits for it. Button2 stays
        // disabled until something is typed.
        EXPECT_TRUE(h.waitFor([] { return FocusName() == "Edit1"; }));
        EXPECT_FALSE(d->ui()->Button2->isEnabled());
        h.type("Riss");
        d->ui()->Button2->click();
    });
    h.doubleClickRow(ui->LVBue, 0);
    // Column 3 of the loan list shows the new comment. As with a booking, the temporary file and
    // autosave follow.
    EXPECT_EQ(h.row(ui->LVBue, 0).value(3), "Riss");
    EXPECT_TRUE(QFileInfo::exists(h.dir() + "~DE000010.tmp"));
    EXPECT_TRUE(h.main()->autosaveActive());

    // View-only: the main list, the book-set dialog's list and the menu all show it read-only.
    ASSERT_TRUE(h.main()->SaveWithBackups());
    h.g().ReadOnlyFile = true;
    auto readOnly = [&](TFExmplCmmt *d) {
        EXPECT_TRUE(d->NurLesen);
        EXPECT_TRUE(d->ui()->Edit1->isReadOnly());
        EXPECT_TRUE(d->ui()->Button1->isHidden());
        d->ui()->Button2->click();
    };
    h.onModal<TFExmplCmmt>(readOnly);
    h.doubleClickRow(ui->LVBue, 0);
    selectSet("DE000010");
    // Opening the book-set dialog on a view-only file first shows this message. The dialog then
    // disables withdrawal and adding and makes EdSig read-only.
    h.prompts.expect(S(u"Die aktuelle Datei ist nur zur Ansicht geöffnet, Sie können keine "
                       u"Änderungen am Buchsatz übernehmen, bevor Sie nicht die aktuelle Datei "
                       u"als Standardbuchdatei eingerichtet haben (siehe Menü/Datei)."));
    h.onModal<TFBearbB>([&](TFBearbB *d) {
        EXPECT_FALSE(d->ui()->BBAusmust->isEnabled());
        EXPECT_FALSE(d->ui()->BExHinzu->isEnabled());
        EXPECT_TRUE(d->ui()->EdSig->isReadOnly());
        h.onModal<TFExmplCmmt>(readOnly);
        h.doubleClickRow(d->ui()->BLV3, 0);
        d->reject();
    });
    action("Buchbearb1")->trigger();
    // The read-only passes left the comment as typed before the file was made view-only.
    EXPECT_EQ(h.g().Buchliste.FindBySignatur("DE000010")->FindExemplar(1)->Kommentar, "Riss");
}

// Called from page TS2, the delete command only switches to the book sets, and all three sets
// remain.
TEST_F(BookSetGui, WholeSetDeletedAndWithdrawnFromTheMenu) {
    selectPerson(S(u"Zander, Anna"));
    // From another page the command only shows the book sets.
    h.main()->findChild<BookSetFamily *>("BookSetFamily")->Buchsatzloeschen1Click();
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
    EXPECT_EQ(h.g().Buchliste.Count(), 3);
    h.clickRow(ui->BLV1, 2); // MA000002 with Anna's loan and entry 1
    // The question quotes the set's title and signature and defaults to No. The answer Yes and the
    // queued password carry out the deletion.
    h.prompts.expectFull({S(u"Möchten Sie den Buchsatz\r\rMathematik\r\r(Signatur MA000002) "
                            u"wirklich löschen?\r\r(Alle Sondereinträge zu diesem Buchsatz werden "
                            u"ebenfalls gelöscht.)"),
                          MsgButton::Yes, S(u"Buchsatz komplett löschen"), MsgButtons::YesNo,
                          MsgButton::No});
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    action("Buchsatzloeschen1")->trigger();
    // Two sets remain and panel 3 recounts the books as 7. The person's MA000002 loan and entry
    // disappear, and the saved file already holds 2 sets and 1 entry.
    EXPECT_EQ(h.column(ui->BLV1, 0), (QStringList{"DE000010", "EN000005"}));
    EXPECT_EQ(h.main()->statusPanelText(2), S(u"Anzahl der Buchsätze: 2"));
    EXPECT_EQ(h.main()->statusPanelText(3), S(u"Bücheranzahl: 7"));
    EXPECT_EQ(h.column(ui->LVBue, 0), (QStringList{"DE000010", S(u" ® a")}));
    EXPECT_EQ(saved()->Buchliste.Count(), 2);
    EXPECT_EQ(saved()->Sonderliste.Count(), 1);

    // Withdrawing the English set (entry 2): the remark, and the entries on request.
    h.clickRow(ui->BLV1, 1);
    // Withdrawing EN000005 asks in turn: the confirmation, the password, then whether to delete
    // the set's special entries. Yes empties Sonderliste, which hides the TS6 tab.
    h.prompts.expect(S(u"Möchten Sie den Buchsatz\r\rEnglish\r\r(Signatur EN000005) komplett "
                       u"ausmustern?"),
                     MsgButton::Yes);
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    h.prompts.expectFull({S(u"Es gibt Sondereinträge zu dem jetzt ausgemusterten Buchsatz.\r"
                            u"Möchten Sie alle auf diesen Buchsatz bezogenenen Sondereinträge "
                            u"löschen?"),
                          MsgButton::Yes, S(u"Sondereinträge zum Buchsatz EN000005"),
                          MsgButtons::YesNo, MsgButton::None});
    action("BuLoe1")->trigger();
    // The withdrawn set stays listed, with the withdrawal remark in column 2.
    EXPECT_EQ(h.row(ui->BLV1, 1).value(2), "ausgemustert am 12.12.2026");
    EXPECT_TRUE(h.g().Sonderliste.IsEmpty());
    EXPECT_FALSE(ui->PC->isTabVisible(ui->PC->indexOf(ui->TS6)));
    auto g = saved();
    EXPECT_TRUE(g->Buchliste.FindBySignatur("EN000005")->FindExemplar(2)->IsAusgeschieden());
}

TEST_F(BookSetGui, SignatureSwitchAndEditMenuItem) {
    QAction *sw = action("SigAendZulassen");
    // A wrong password, then cancelled: the switch stays off.
    h.prompts.passwordAnswers.push_back(QStringLiteral("falsch"));
    h.prompts.passwordAnswers.push_back(std::nullopt);
    h.prompts.expect("falsches Passwort!");
    sw->trigger();
    EXPECT_FALSE(sw->isChecked());
    EXPECT_FALSE(h.g().SigAendZulassen);
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    sw->trigger();
    EXPECT_TRUE(sw->isChecked());
    EXPECT_TRUE(h.g().SigAendZulassen);
    // Turning the switch off asks nothing, since no answer is queued and none is used.
    sw->trigger(); // off without a question
    EXPECT_FALSE(h.g().SigAendZulassen);

    ui->PC->setCurrentWidget(ui->TS2);
    // With no set selected and the menus refreshed, the edit item only shows the hint and switches
    // to TS3.
    h.main()->clearBookSetSelection();
    h.main()->UpdateBuchsatzMenus();
    h.prompts.expect(S(u"Wählen Sie den Buchsatz aus, den Sie bearbeiten möchten."));
    action("Buchbearb1")->trigger();
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
}

TEST_F(BookSetGui, CopyListDisplaySwitchesAreStoredAtOnceAndARefusedPasswordChangesNothing) {
    selectSet("DE000010");
    h.onModal<TFBearbB>([&](TFBearbB *d) {
        ReportListView *lv = d->ui()->BLV3;
        ReportListModel *m = lv->listModel();
        EXPECT_EQ(m->columns().value(1).caption, "Kl.");
        EXPECT_EQ(h.row(lv, rowOfCopy(lv, 1)).value(1), "5a");
        // SNRKL swaps column 1 from class to a three-digit number and renames its caption and its
        // own menu text. The flag goes into h.g() at once.
        d->findChild<QAction *>("SNRKL")->trigger();
        EXPECT_TRUE(h.g().SNR_KL);
        EXPECT_EQ(m->columns().value(1).caption, "S.-Nr.");
        EXPECT_EQ(d->findChild<QAction *>("SNRKL")->text(), "Klasse anzeigen");
        EXPECT_EQ(h.row(lv, rowOfCopy(lv, 1)).value(1), "001");
        EXPECT_EQ(h.row(lv, rowOfCopy(lv, 4)).value(1), "-1");
        // Withdrawn copies last, whatever the column.
        d->findChild<QAction *>("AusgEnd1")->trigger();
        EXPECT_TRUE(h.g().Ausg_End);
        EXPECT_TRUE(d->findChild<QAction *>("AusgEnd1")->isChecked());
        h.clickHeader(lv, 0);
        h.clickHeader(lv, 0);
        EXPECT_EQ(h.column(lv, 0), (QStringList{"0005", "0003", "0002", "0001", "0004"}));
        // A refused password leaves the copies as they are.
        h.clickRow(lv, rowOfCopy(lv, 1));
        h.prompts.expect(S(u"Sie beabsichtigen, das markierte Exemplar auszumustern."));
        // A nullopt password cancels, so copy 1 keeps its borrower and Modified stays false.
        h.prompts.passwordAnswers.push_back(std::nullopt);
        d->ui()->BBAusmust->click();
        EXPECT_EQ(h.row(lv, rowOfCopy(lv, 1)).value(2), "Zander, Anna");
        EXPECT_FALSE(h.g().Modified);
        d->reject();
    });
    ui->BBestand->click();
    // Both switches are read back from the settings store as bytes with value 1. The default of 0
    // would show if they had not been written.
    RegKey key;
    ASSERT_TRUE(RegOpenKeyRead(key, h.settings(), RegKeyPath()));
    EXPECT_EQ(RegReadByte(key, "SNR_KL", 0), 1);
    EXPECT_EQ(RegReadByte(key, "Ausg_End", 0), 1);
    EXPECT_EQ(h.g().Buchliste.FindBySignatur("DE000010")->FindExemplar(1)->Schueler, 1);
}

TEST_F(BookSetGui, AddCopiesDialogLinksItsFieldsAndRefusesBadRanges) {
    selectSet("EN000005");
    h.onModal<TFBearbB>([&](TFBearbB *d) {
        // EN000005's highest copy is 2, so the dialog starts at 0003, with end 0002 and count 0.
        h.onModal<TFExErg>([&](TFExErg *x) {
            Ui::TFExErg *u = x->ui();
            EXPECT_EQ(u->Edit1->text(), "0003");
            EXPECT_EQ(u->Edit2->text(), "0002");
            EXPECT_EQ(u->Edit3->text(), "0");
            EXPECT_TRUE(h.waitFor([] { return FocusName() == "Edit3"; }));
            // "x" is dropped. The end becomes 3+99999-1=100001, longer than four digits, so OK
            // shows the limit message and the dialog stays open.
            h.type("x99999"); // letters are dropped; the count has no limit
            EXPECT_EQ(u->Edit3->text(), "99999");
            EXPECT_EQ(u->Edit2->text(), "100001"); // never cut to the field's length
            EXPECT_TRUE(u->BOk->isDefault());
            h.prompts.expect(S(u"Die Endnummer darf höchstens 9999 sein,\rExemplarnummern haben "
                               u"höchstens 4 Ziffern."));
            u->BOk->click();
            EXPECT_TRUE(x->isVisible());
            // Typed end numbers stop at four digits.
            u->Edit2->setFocus();
            u->Edit2->selectAll();
            // The end field takes only four digits, giving 1234. The count is recomputed as
            // 1234-3+1=1232.
            h.type("123456");
            EXPECT_EQ(u->Edit2->text(), "1234");
            EXPECT_EQ(u->Edit3->text(), "1232");
            u->Edit1->setFocus();
            u->Edit1->selectAll();
            // Changing the start keeps the count and moves the end: 2+1232-1=1233. Leaving Edit1
            // pads it to "0002".
            h.type("2");
            EXPECT_EQ(u->Edit2->text(), "1233");
            u->Edit3->setFocus(); // leaving rewrites the number
            h.processEvents();
            EXPECT_EQ(u->Edit1->text(), "0002");
            // Start 2 is not above the highest existing number 2 while the count is above 1, so OK
            // is refused with this explanation.
            h.prompts.expect(S(u"Die bisherige größte Exemplarnummer ist 2\rWenn Sie ein Exemplar "
                               u"mit einer kleineren einfügen wollen,\rersetzen Sie offenbar ein "
                               u"ausgemustertes Exemplar. Sie müssen dann\reine noch nicht "
                               u"existierende Startnummer wählen und können nur 1\rExemplar zur "
                               u"Zeit ergänzen!"));
            u->BOk->click();
            // An empty count disables OK and makes BCa the default. Cancelling leaves the set at 2
            // copies and Modified false.
            u->Edit3->clear();
            EXPECT_FALSE(u->BOk->isEnabled());
            EXPECT_TRUE(u->BCa->isDefault());
            u->BCa->click();
        });
        d->ui()->BExHinzu->click();
        EXPECT_EQ(d->ui()->BLV3->rowCount(), 2);
        d->reject();
    });
    ui->BBestand->click();
    EXPECT_EQ(h.g().Buchliste.FindBySignatur("EN000005")->Exemplare.Count(), 2);
    EXPECT_FALSE(h.g().Modified);
}
