/*
 * Connects the book-set commands of the main window: adding a set, editing, deleting and
 * withdrawing whole sets, withdrawing single copies, and context menus on the set, copy and loan
 * lists. BookSetFamily keeps one copy-properties dialog and one book-set dialog for the window's
 * lifetime. Before each exec it hands the record over in a field, and it clears that field
 * afterwards. It also fills two hooks of the main window so other code can open those dialogs. The
 * whole-set commands change records through BookSet functions, then refill the lists, clear the
 * desk's copy fields and save with backups.
 */
#include "app/BookSetMenus.h"

#include "app/BookSetCommands.h"
#include "app/MainListViews.h"
#include "app/UBearbB.h"
#include "app/UBuchHinzu.h"
#include "app/UExmplCmmt.h"
#include "app/UMain.h"
#include "lending/UDesk.h"
#include "platform/Prompts.h"
#include "ui_UMain.h"

#include <QMenu>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
QAction *AddItem(QMenu *menu, const char *name, const QString &text) {
    QAction *a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}
void AttachPopup(ReportListView *list, QMenu *menu) {
    // Right clicks reach the popup through the custom menu policy. The position is mapped from the
    // viewport, the widget in whose coordinates the signal reports it.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        list, &QWidget::customContextMenuRequested, menu,
        [list, menu](const QPoint &p) { menu->popup(list->viewport()->mapToGlobal(p)); });
}
} // namespace

BookSetFamily *installBookSetCommands(TFMain &main) {
    return new BookSetFamily(main);
}

BookSetFamily::BookSetFamily(TFMain &main) : QObject(&main), m_main(main) {
    setObjectName(QStringLiteral("BookSetFamily"));
    TGlobals &g = main.globals();
    // The comment dialog saves the edited set through saveTemp; both dialogs are children of the
    // main window and live as long as it does.
    m_cmmt = new TFExmplCmmt(
        g, [this](const TBuchSatz &b) { m_main.saveTemp(b); }, &main);
    m_cmmt->setObjectName(QStringLiteral("FExmplCmmt"));
    // The book-set dialog opens copy properties through ShowEigenschaften, so it shares m_cmmt
    // with the main window's hook.
    m_bearbB = new TFBearbB(
        main, [this](TExemplar &e, bool ro) { return ShowEigenschaften(e, ro); }, &main);
    m_bearbB->setObjectName(QStringLiteral("FBearbB"));

    Ui::TFMain *ui = main.ui();
    connect(ui->BHinzu, &QPushButton::clicked, this, &BookSetFamily::BHinzuClick);
    main.wire(ui->Buchhinzu1, [this] { Buchhinzu1Click(); });
    main.wire(ui->Buchbearb1, [this] { Buchbearb1Click(); });
    main.wire(ui->Buchsatzloeschen1, [this] { Buchsatzloeschen1Click(); });
    main.wire(ui->Ausmust1, [this] { Ausmust1Click(); });
    // The menu item mirrors g.SigAendZulassen as a check box, and its click passes the new checked
    // state on.
    ui->SigAendZulassen->setCheckable(true);
    ui->SigAendZulassen->setChecked(g.SigAendZulassen);
    main.wire(ui->SigAendZulassen,
              [this, ui] { SigAendZulassenClick(ui->SigAendZulassen->isChecked()); });
    setUpPopups();

    main.hooks.bearbeiteBuchsatz = [this](TBuchSatz &set, bool &geaendert) {
        // The dialog reads the set from BuchSatz during exec; the pointer is cleared afterwards,
        // so no set is kept between showings.
        m_bearbB->BuchSatz = &set;
        const bool ok = m_bearbB->exec() == QDialog::Accepted;
        // geaendert takes the dialog's flag whether or not the dialog was accepted.
        geaendert = m_bearbB->Geaendert;
        m_bearbB->BuchSatz = nullptr;
        // The main list's rows know the set by its signature.
        if (m_bearbB->SignaturGeaendert)
            m_main.FillBuchsatzList(set.Signatur);
        // The desk knows its copy by signature and number too.
        if (m_bearbB->ExemplareGeloescht || m_bearbB->SignaturGeaendert)
            clearDeskCopyFields();
        return ok;
    };
    main.hooks.exemplarEigenschaften = [this](TExemplar &copy,
                                              bool nurLesen) -> std::optional<QString> {
        // Returns nullopt on Cancel; on Ok it returns the comment as it stands after the dialog,
        // which may be unchanged.
        if (!ShowEigenschaften(copy, nurLesen))
            return std::nullopt;
        // A comment changed from the main window is a booking: autosave follows.
        m_main.restartTimer();
        m_main.enableTimer();
        return copy.Kommentar;
    };
}

void BookSetFamily::setUpPopups() {
    Ui::TFMain *ui = m_main.ui();
    m_pmBu1 = new QMenu(&m_main);
    m_pmBu1->setObjectName(QStringLiteral("PMBu1"));
    QAction *bb1 = AddItem(m_pmBu1, "BB1", S(u"Buchsatz bearbeiten"));
    QAction *bloe2 = AddItem(m_pmBu1, "BLoe2", S(u"Buchsatz löschen ..."));
    QAction *buloe1 = AddItem(m_pmBu1, "BuLoe1", S(u"Buchsatz ausmustern ..."));
    connect(bb1, &QAction::triggered, this, [this] { m_main.BBestandClick(); });
    connect(bloe2, &QAction::triggered, this, [this] { Buchsatzloeschen1Click(); });
    connect(buloe1, &QAction::triggered, this, [this] { Ausmust1Click(); });
    // After UpdateBuchsatzMenus refreshes the main window's controls, their enabled states are
    // copied, so popup and menu agree. Withdrawing follows the delete item's state.
    connect(m_pmBu1, &QMenu::aboutToShow, this, [this, bb1, bloe2, buloe1] {
        m_main.UpdateBuchsatzMenus();
        bb1->setEnabled(m_main.ui()->BBestand->isEnabled());
        bloe2->setEnabled(m_main.ui()->Buchsatzloeschen1->isEnabled());
        buloe1->setEnabled(m_main.ui()->Buchsatzloeschen1->isEnabled());
    });
    AttachPopup(ui->BLV1, m_pmBu1);

    m_pmAuslB = new QMenu(&m_main);
    m_pmAuslB->setObjectName(QStringLiteral("PMAuslB"));
    QAction *aus2 = AddItem(m_pmAuslB, "aus_must2", S(u"Exemplar ausmustern ..."));
    connect(aus2, &QAction::triggered, this, [this] { aus_must1Click(false); });
    connect(m_pmAuslB, &QMenu::aboutToShow, this,
            [this, aus2] { aus2->setEnabled(m_main.ui()->BLV2->hasSelection()); });
    AttachPopup(ui->BLV2, m_pmAuslB);

    m_pmAuslS = new QMenu(&m_main);
    m_pmAuslS->setObjectName(QStringLiteral("PMAuslS"));
    QAction *eig = AddItem(m_pmAuslS, "Eig", S(u"Weitere Eigenschaften anzeigen"));
    QAction *aus1 = AddItem(m_pmAuslS, "aus_must1", S(u"Exemplar ausmustern ..."));
    connect(eig, &QAction::triggered, this, [this] { m_main.LVBueDblClick(m_main.ui()->LVBue); });
    connect(aus1, &QAction::triggered, this, [this] { aus_must1Click(true); });
    // With one row selected, the first item opens it like a double click. For a special-entry row
    // that item is renamed and withdrawing is hidden.
    connect(m_pmAuslS, &QMenu::aboutToShow, this, [this, eig, aus1] {
        ReportListView *lv = m_main.ui()->LVBue;
        const bool one = lv->selectedCount() == 1;
        const bool sonder = one && IsSonderRow(lv->row(lv->selectedRow()));
        eig->setEnabled(one);
        aus1->setVisible(one && !sonder);
        eig->setText(one && sonder ? S(u"Sondereintrag anzeigen")
                                   : S(u"Weitere Eigenschaften anzeigen"));
    });
    AttachPopup(ui->LVBue, m_pmAuslS);
}

bool BookSetFamily::ShowEigenschaften(TExemplar &copy, bool nurLesen) {
    // A view-only file takes no comment: it would leave a temporary file
    // beside the standard file.
    m_cmmt->NurLesen = nurLesen || m_main.globals().ReadOnlyFile;
    // The copy is set only for this exec and cleared afterwards, so the dialog keeps no copy
    // pointer between showings.
    m_cmmt->Exemplar = &copy;
    const bool ok = m_cmmt->exec() == QDialog::Accepted;
    m_cmmt->Exemplar = nullptr;
    return ok;
}

void BookSetFamily::BHinzuClick() {
    // A new set needs the standard file; a false result cancels before the dialog opens.
    if (!m_main.EnsureStandardFile())
        return;
    TGlobals &g = m_main.globals();
    TFBuchHinzu dlg(g, &m_main);
    dlg.setObjectName(QStringLiteral("FBuchHinzu"));
    dlg.help = &m_main.help();
    if (dlg.exec() != QDialog::Accepted)
        return;
    const BookSet::NewSetData d = dlg.data();
    TBuchSatz *set = BookSet::CreateBuchSatz(g, d);
    // nullptr means the signature was refused and nothing was created.
    if (!set) {
        m_main.prompts().info(S(u"Diese Signatur gibt es bereits"));
        return;
    }
    const ListSortState before = m_main.buchSort();
    m_main.FillBuchsatzList(set->Signatur);
    // Sorted by signature: a descending sort by signature stays descending.
    const int target = before.column == 0 ? before.factor(0) : 1;
    // Clicking column 0 toggles its direction. If the factor differs from the target, one click
    // sets it. If the list was sorted by signature descending (target -1 already in place), two
    // clicks re-apply the descending sort so the new set lands in order.
    if (m_main.buchSort().factor(0) != target) {
        m_main.BLV1ColumnClick(0);
    } else if (target == -1) {
        m_main.BLV1ColumnClick(0);
        m_main.BLV1ColumnClick(0);
    }
    m_main.SaveWithBackups();
    m_main.ui()->BLV1->setFocus();
}

void BookSetFamily::Buchhinzu1Click() {
    // The command runs only when showPageForCommand reports that page TS3 is shown.
    if (m_main.showPageForCommand(m_main.ui()->TS3))
        BHinzuClick();
}

void BookSetFamily::Buchbearb1Click() {
    Ui::TFMain *ui = m_main.ui();
    if (!m_main.showPageForCommand(ui->TS3))
        return;
    if (ui->BBestand->isEnabled())
        m_main.BBestandClick();
    else
        m_main.prompts().info(S(u"Wählen Sie den Buchsatz aus, den Sie bearbeiten möchten."));
}

void BookSetFamily::SigAendZulassenClick(bool checked) {
    TGlobals &g = m_main.globals();
    // Turning changes on needs the admin password. A refusal unticks the item again and leaves the
    // setting off; turning changes off needs no password.
    if (checked && !m_main.askAdminPassword()) {
        m_main.ui()->SigAendZulassen->setChecked(false);
        return;
    }
    g.SigAendZulassen = checked;
}

void BookSetFamily::clearDeskCopyFields() {
    // With no desk there is nothing to clear. Otherwise both copy fields are emptied through the
    // desk logic as if typed, and the desk is redrawn.
    if (TFDesk *desk = m_main.desk()) {
        desk->logic().TextEdited(DeskField::EdSig, QString(), 0);
        desk->logic().TextEdited(DeskField::EdNum, QString(), 0);
        desk->refresh();
    }
}

void BookSetFamily::afterEntriesRemoved(const QList<quint16> &ids) {
    // Nothing is saved or refreshed when no entry was removed.
    if (ids.isEmpty())
        return;
    m_main.saveSonderTemp();
    m_main.sondereintraegeRemoved(ids);
    // The special-entry page is hidden once the list is empty.
    m_main.setSonderPageVisible(!m_main.globals().Sonderliste.IsEmpty());
}

TBuchSatz *BookSetFamily::setForWholeSetCommand() {
    Ui::TFMain *ui = m_main.ui();
    if (ui->PC->currentWidget() != ui->TS3) {
        m_main.showPageForCommand(ui->TS3); // the command acts on its next use
        return nullptr;
    }
    if (!ui->BLV1->hasSelection() || !m_main.EnsureStandardFile())
        return nullptr;
    // Looked up after the question: it may have opened the standard file.
    const int row = ui->BLV1->selectedRow();
    return row >= 0 ? BuchSatzOfRow(m_main.globals(), ui->BLV1->row(row)) : nullptr;
}

void BookSetFamily::Buchsatzloeschen1Click() {
    TBuchSatz *set = setForWholeSetCommand();
    if (!set)
        return;
    TGlobals &g = m_main.globals();
    // The signature is copied because LoescheBuchSatz frees the set, after which it cannot be
    // read.
    const QString sig = set->Signatur;
    // Both the question and the admin password must pass; any answer other than Yes, or a failed
    // password, leaves everything unchanged.
    if (m_main.prompts().ask(BookSet::BuchsatzLoeschFrage(*set, m_main.SondereintraegeExist(sig)),
                             S(u"Buchsatz komplett löschen"), MsgButtons::YesNo,
                             MsgButton::No) != MsgButton::Yes ||
        !m_main.askAdminPassword())
        return;
    m_main.DeleteSondereintraegeOfSignatur(sig);
    BookSet::LoescheBuchSatz(g, sig);
    m_main.FillBuchsatzList(QString()); // panels, sort column 0, menus, copy list
    m_main.FillAusleiheList();
    clearDeskCopyFields();
    m_main.setSonderPageVisible(!g.Sonderliste.IsEmpty());
    m_main.SaveWithBackups();
}

void BookSetFamily::Ausmust1Click() {
    TBuchSatz *set = setForWholeSetCommand();
    if (!set)
        return;
    TGlobals &g = m_main.globals();
    if (m_main.prompts().ask(BookSet::BuchsatzAusmustFrage(*set),
                             S(u"Buchsatz komplett ausmustern"), MsgButtons::YesNo,
                             MsgButton::No) != MsgButton::Yes ||
        !m_main.askAdminPassword())
        return;
    // All copies are withdrawn before the second question, so answering No there keeps the special
    // entries but not the copies in stock.
    BookSet::AusmusternBuchSatz(*set, g.Heute());
    const QString sig = set->Signatur;
    if (m_main.SondereintraegeExist(sig) &&
        m_main.prompts().ask(S(u"Es gibt Sondereinträge zu dem jetzt ausgemusterten Buchsatz.\r"
                               u"Möchten Sie alle auf diesen Buchsatz bezogenenen Sondereinträge "
                               u"löschen?"),
                             S(u"Sondereinträge zum Buchsatz ") + sig,
                             MsgButtons::YesNo) == MsgButton::Yes) {
        m_main.DeleteSondereintraegeOfSignatur(sig);
        m_main.setSonderPageVisible(!g.Sonderliste.IsEmpty());
    }
    // Only the remark cell of the selected row is updated, since AusmusternBuchSatz may have
    // written a dated remark; the rows stay in place.
    m_main.ui()->BLV1->listModel()->setText(m_main.ui()->BLV1->selectedRow(), 2, set->Bemerkung);
    m_main.UpdateBuchsatzMenus();
    m_main.SaveWithBackups();
    m_main.FillExemplarList();
    m_main.FillAusleiheList();
    clearDeskCopyFields();
}

void BookSetFamily::aus_must1Click(bool fromLoanList) {
    TGlobals &g = m_main.globals();
    Prompts &p = m_main.prompts();
    // A view-only file is refused before any selection is read.
    if (g.ReadOnlyFile) {
        p.info(S(u"Sie können hier keine Änderungen vornehmen."), S(u"Datei nur zur Ansicht!"));
        return;
    }
    Ui::TFMain *ui = m_main.ui();
    // fromLoanList chooses the loan list LVBue, otherwise the copy list BLV2; the question adds
    // its hint about other commands only for the copy list.
    ReportListView *lv = fromLoanList ? ui->LVBue : ui->BLV2;
    if (lv->selectedCount() != 1)
        return;
    TExemplar *e = ExemplarOfRow(g, lv->row(lv->selectedRow()));
    if (!e || !e->BuchSatz) {
        p.info(S(u"Das Exemplar existiert nicht und kann daher nicht ausgemustert werden."));
        return;
    }
    const bool hasEntries = ExemplarHasSondereintrag(g.Sonderliste, e);
    // With special entries, the question offers Yes (delete them), No (keep them) and Cancel;
    // without them it offers Ok or Cancel. Only Yes deletes entries.
    const MsgButton answer =
        hasEntries ? p.ask(BookSet::EinzelAusmustFrage(true, !fromLoanList),
                           BookSet::EinzelAusmustCaption(g, *e), MsgButtons::YesNoCancel)
                   : p.ask(BookSet::EinzelAusmustFrage(false, !fromLoanList),
                           BookSet::EinzelAusmustCaption(g, *e), MsgButtons::OkCancel,
                           MsgButton::Cancel, MsgIcon::Information);
    if (answer == MsgButton::Cancel || answer == MsgButton::None)
        return;
    TBuchSatz &set = *e->BuchSatz;
    // Withdrawing overwrites Schueler with kAusgeschieden, so the former borrower is saved first;
    // below it decides whether the selected person's loan list must be refilled.
    const int former = e->Schueler;
    const BookSet::CopyChange c =
        BookSet::AusmusternExemplare(g, set, {e->Nummer}, answer == MsgButton::Yes, g.Heute());
    g.Modified = true;
    // A withdrawal is a booking: its temporary file at once, the autosave after it.
    m_main.saveTemp(set);
    afterEntriesRemoved(c.removedEntries);
    m_main.restartTimer();
    m_main.enableTimer();
    const int bRow = ui->BLV1->selectedRow();
    // The copy list is refilled only when it is showing this set.
    if (bRow >= 0 && BuchSatzOfRow(g, ui->BLV1->row(bRow)) == &set)
        m_main.FillExemplarList();
    const TSchueler *person = m_main.selectedPerson();
    if (person && person->Nummer == former)
        m_main.FillAusleiheList();
}
