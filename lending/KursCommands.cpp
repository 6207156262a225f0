// The course desk's bookings and commands: lending, return, correction,
// special entries, the print item and the close query.

#include "lending/KursLogic.h"

#include "platform/Prompts.h"
#include "platform/Services.h"

// ---------------------------------------------------------------- bookings

void KursLogic::finish() {
    // Runs only when the global data are marked modified: the idle timer is restarted and
    // re-enabled, so commands that changed nothing leave it alone.
    if (s.g.Modified) {
        restart();
        s.host.enableTimer();
    }
}

// Applies a core booking result in a fixed order: status line, comment text, copy field, person
// and selection, columns, first-lending flag, focus and finally the timer. The comment and person
// updates run inside NotReady scopes on m_bereit, the flag the change handlers test.
void KursLogic::apply(const GroupBooking &b, KursField comment) {
    if (!b.status.isEmpty())
        model.status = QStringLiteral("Letzte Aktion: ") + b.status;
    if (b.kommentar) {
        NotReady nr(m_bereit);
        setText(comment, *b.kommentar);
        // The selected return comment is replaced by the next typing.
        if (comment == KursField::Edit8)
            model.Edit8.selectAll();
    }
    if (b.clearCopy)
        setText(copyField(), QString());
    // Deselecting clears the name label, shows Label18 again in return mode and selects no row;
    // clearPerson also empties Edit2.
    if (b.clearPerson || b.deselect) {
        NotReady nr(m_bereit);
        if (b.clearPerson)
            setText(KursField::Edit2, QString());
        model.Label12.clear();
        if (!model.isAusleihe)
            model.Label18Visible = true;
        selectQuiet(-1);
    }
    if (b.changed)
        RefreshExemplarColumns();
    // After the first lending, Edit3KeyDown books directly on Enter when the same-comment box is
    // checked, instead of going to the comment field.
    if (model.isAusleihe && b.booked)
        m_ersteAusleihe = false;
    SetFocus(b.focus == GroupBooking::Person ? KursField::Edit2 : copyField());
    // Bookings and new entries alike: the idle autosave counts afresh.
    if (b.finish || b.changed)
        finish();
}

// The shown set; without one the user is told (special entries for an
// unknown signature are not offered at the group desks) and the signature
// field gets the focus.
TBuchSatz *KursLogic::setOrTell(const QString &vorgang) {
    if (TBuchSatz *b = AktBuchSatz())
        return b;
    // The text differs for an empty and an invalid signature; vorgang completes "Jahrgangs-" in
    // the second one.
    s.prompts.info(model.Edit1.text.isEmpty()
                       ? QStringLiteral("Bitte geben Sie eine Signatur ein.")
                       : QStringLiteral("Die Signatur ist ungültig, überprüfen Sie die "
                                        "Eingabe.\r\r(Sondereinträge dieser Art sind bei der "
                                        "Jahrgangs-") +
                             vorgang + QStringLiteral("\rnicht vorgesehen!)"));
    SetFocus(KursField::Edit1);
    return nullptr;
}

void KursLogic::BAuslClick() {
    restart();
    // Panel3 shows a problem copy; the beep warns, but the checks and the core call still run.
    if (model.Panel3Visible)
        beep();
    TBuchSatz *b = setOrTell(QStringLiteral("Ausleihe"));
    if (!b)
        return;
    const GroupRow *r = selectedRow();
    if (!r) {
        if (!model.Edit2.text.isEmpty())
            PromptSchuelerNotFound();
        else
            s.prompts.info(QStringLiteral("Wählen Sie einen Schüler aus."));
        // PromptSchuelerNotFound may have set the switch to the single desk; then the focus is
        // left alone.
        if (model.modalResult == 0)
            SetFocus(KursField::Edit2);
        return;
    }
    if (model.Edit3.text.isEmpty()) {
        s.prompts.info(QStringLiteral("Geben Sie eine Exemplarnummer ein."));
        SetFocus(KursField::Edit3);
        return;
    }
    GroupLendRequest q;
    q.signatur = b->Signatur;
    q.nummerText = model.Edit3.text;
    q.person = r->nummer;
    q.kommentar = model.Edit4.text;
    q.kommentarSetzen = !s.g.KommentarKonstant;
    // The person's copies as the records have them now, not as the row last showed them.
    const TSchueler *p = s.g.Schuelerliste.FindByNummer(r->nummer);
    // The flag is true when the person already holds a copy of this set, and false for an unknown
    // person.
    q.hatSchonExemplar = p && !FillExemplarColumns(s.g, *p, b).exemplare.isEmpty();
    apply(core.Lend(q), KursField::Edit4);
}

void KursLogic::BRueckgClick() {
    restart();
    if (model.Panel4Visible)
        beep();
    TBuchSatz *b = setOrTell(QStringLiteral("Rückgabe"));
    if (!b)
        return;
    GroupReturnRequest q;
    q.signatur = b->Signatur;
    q.nummerText = model.Edit6.text;
    // A person is passed only when a row is selected and the person field is not empty; a return
    // otherwise goes by the copy alone.
    if (const GroupRow *r = selectedRow(); r && !model.Edit2.text.isEmpty())
        q.person = r->nummer;
    q.kommentar = model.Edit8.text;
    q.kommentarErsetzen = model.ChKommRueckChecked;
    // core.Return learns whether the problem panel was showing for this copy.
    q.problemShown = model.Panel4Visible;
    apply(core.Return(q), KursField::Edit8);
}

void KursLogic::BKorrClick() {
    restart();
    TBuchSatz *b = AktBuchSatz();
    if (!b) {
        GroupTexts::KeinKorrekturSatz(s.prompts);
        SetFocus(KursField::Edit1);
        return;
    }
    // The columns are refreshed first so the test below sees the person's current copies.
    RefreshExemplarColumns();
    const GroupRow *r = selectedRow();
    if (!r || r->exemplare.isEmpty()) {
        GroupTexts::KeineKorrekturPerson(s.prompts);
        SetFocus(KursField::LV);
        return;
    }
    // The status changes only when the dialog was confirmed and at least one copy came back; the
    // columns are refreshed again either way.
    if (RunGroupCorrection(s, dialogs, b->Signatur, r->nummer, true))
        model.status = QStringLiteral("Letzte Aktion: Korrektur ausgeführt");
    RefreshExemplarColumns();
    SetFocus(KursField::Edit3);
    finish();
}

void KursLogic::Sond1Click() {
    TBuchSatz *b = AktBuchSatz();
    if (!b || !selectedRow())
        return;
    RefreshExemplarColumns(); // the entries as they are now
    // The row is fetched again after the refresh so that it carries the fresh entry column.
    const GroupRow *r = selectedRow();
    ShowGroupRowEntries(s.g, dialogs, b->Signatur, *r);
    RefreshExemplarColumns();
}

void KursLogic::AuslDr1Click(const GroupSheetPrint &print) {
    TBuchSatz *b = AktBuchSatz();
    if (!b) {
        s.prompts.info(QStringLiteral(
            "Wählen Sie die gültige Signatur,\rfür die Sie die Ausleihe drucken möchten."));
        SetFocus(KursField::Edit1);
        return;
    }
    if (model.rows.isEmpty()) {
        s.prompts.info(
            QStringLiteral("Im gewählten Jahrgang sind keine Schüler registriert,\rdaher "
                           "wird der Druckauftrag abgelehnt."));
        SetFocus(KursField::Edit1);
        return;
    }
    const QString jahrgang = model.jahrgaenge.value(model.jahrgang);
    // An unset print hook is reported like a printer problem.
    const BogenDruck d = print ? print(jahrgang, b->Signatur) : BogenDruck::Druckerproblem;
    GroupTexts::JahrgangsDruck(s.prompts, s.g, d, jahrgang, b->Signatur);
}

bool KursLogic::FormCloseQuery() {
    // Without a pending copy the idle autosave keeps the data; with one the
    // user decides about it and the data are saved at once.
    const bool pending = model.modalResult != AusleiheWechsel && AktExemplar();
    if (pending) {
        const QString aktion =
            model.isAusleihe ? QStringLiteral("Ausleihe") : QStringLiteral("Rückgabe");
        // Execute books the pending copy, Ignore drops it, and any other answer keeps the window
        // open.
        switch (s.host.askPendingInput(0, aktion)) {
        case PendingAnswer::Ausfuehren:
            if (model.isAusleihe)
                BAuslClick();
            else
                BRueckgClick();
            s.host.processEvents();
            break;
        case PendingAnswer::Ignorieren:
            break;
        default:
            return false;
        }
    }
    model.rows.clear();
    model.selected = -1;
    // The immediate save happens only after a pending query and only when data changed.
    if (pending && s.g.Modified)
        s.host.saveWithBackups();
    return true;
}

// ---------------------------------------------------------------- shared with the class desk

void ShowGroupRowEntries(const TGlobals &g, KursDialogs &dialogs, const QString &signatur,
                         const GroupRow &row) {
    const QList<quint16> ids = EntryIdsOf(row.sonder);
    // Several entries open the list filtered to this set and person; exactly one entry that still
    // exists opens it directly; otherwise nothing opens.
    if (ids.size() > 1) {
        SoAnzFilter f;
        f.signatur = signatur;
        // The person number is narrowed to quint16 for the filter.
        f.schueler = quint16(row.nummer);
        f.kinds = (1u << 1) | (1u << 3); // A and R
        dialogs.showSoAnz(f);
    } else if (ids.size() == 1 && g.Sonderliste.FindById(ids[0])) {
        dialogs.showSoEintr(ids[0]);
    }
}

bool RunGroupCorrection(DeskServices &s, KursDialogs &dialogs, const QString &signatur,
                        int person, bool kommentarLoeschen) {
    MultiRueckLogic multi(s);
    multi.Prepare(person, true, signatur, kommentarLoeschen);
    const int result = dialogs.showMultiRueck(multi);
    // A comment edited in the dialog is kept even when it was cancelled.
    if (multi.Changed) {
        if (TBuchSatz *set = s.g.Buchliste.FindBySignatur(signatur))
            s.host.saveTemp(*set);
        s.g.Modified = true;
    }
    // True only for a confirmed dialog that returned at least one copy.
    return result == DeskResult::Ok && multi.Returned > 0;
}
