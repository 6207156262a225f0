// The class desk's bookings and commands: lending with the walk over the
// checked persons, the return panel (single and total return), correction,
// special entries, the prints and closing.

#include "lending/KAuslLogic.h"

#include "lending/DeskHost.h"
#include "lending/DeskRules.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/TextRules.h"

using DeskRules::ParseNumber;
using TextRules::formatInt;

// ---------------------------------------------------------------- lending

void KAuslLogic::Button2Click() {
    TGlobals &g = s.g;
    m_scanGestartet = false;
    restart();
    if (model.Panel4Visible)
        beep();
    // A negative klasse means no class is chosen in the class list.
    if (model.klasse < 0) {
        s.sound.beep();
        s.prompts.info(QStringLiteral("Wählen Sie bitte eine Klasse aus."));
        SetFocus(KAuslField::KlassenLB);
        return;
    }
    TBuchSatz *b = AktBuchSatz();
    if (!b) {
        s.prompts.info(QStringLiteral("Geben Sie bitte eine gültige Signatur ein!"));
        SetFocus(KAuslField::Edit1);
        return;
    }
    const GroupRow *r = selectedRow();
    if (!r) {
        // With no row selected, an empty copy field sends the focus on; a typed copy number asks
        // for a person instead.
        if (model.Edit2.text.isEmpty())
            SetFocus(KAuslField::Button1); // the class is done
        else
            s.prompts.info(
                QStringLiteral("Wählen Sie einen Schüler aus, der das Exemplar erhalten soll."));
        return;
    }
    if (model.Edit2.text.isEmpty()) {
        s.prompts.info(QStringLiteral("Geben Sie eine Exemplarnummer ein."));
        SetFocus(KAuslField::Edit2);
        return;
    }
    // An unchecked row needs a Yes (No is the default); on No nothing is lent and the selection
    // moves to the row NextChecked gives, if there is one.
    if (!r->checked &&
        s.prompts.ask(QStringLiteral("Bei dieser Person ist das Häkchen nicht gesetzt.\rSoll sie "
                                     "trotzdem das angegebene Exemplar erhalten?"),
                      QStringLiteral("Ausleihe nicht vorgesehen"), MsgButtons::YesNo,
                      MsgButton::No) != MsgButton::Yes) {
        if (const int next = NextChecked(model.selected); next >= 0)
            selectRow(next);
        return;
    }
    const int person = r->nummer;
    GroupLendRequest q;
    q.signatur = b->Signatur;
    q.nummerText = model.Edit2.text;
    q.person = person;
    q.kommentar = model.Edit3.text;
    // With KommentarKonstant set, the copy keeps its stored comment.
    q.kommentarSetzen = !g.KommentarKonstant;
    q.nrFormat = g.NrFormat;
    // The person's copies as the records have them now, not as the row last showed them.
    if (const TSchueler *p = g.Schuelerliste.FindByNummer(person))
        q.hatSchonExemplar = !FillExemplarColumns(g, *p, b).exemplare.isEmpty();
    // Lend asks the conflict questions and books; its result says which fields to clear, what
    // status to show and whether to move on.
    const GroupBooking out = core.Lend(q);
    if (!out.status.isEmpty())
        model.status = QStringLiteral("Letzte Aktion: ") + out.status;
    if (out.kommentar) {
        NotReady nr(m_bereit);
        setText(KAuslField::Edit3, *out.kommentar);
    }
    // In grade-year mode each person served is collected for the print of the latest lendings.
    if (out.booked && model.jahrgang)
        addNeuAusleiher(person);
    // Whatever happened, the columns show the records (a rebooking or a new
    // entry changes other rows too).
    RefreshChecks(false);
    // Served, refused with an entry, or not given a second copy: on to the next person.
    const bool weiter = out.booked || out.clearPerson || !out.status.isEmpty();
    // Nothing booked, the person kept and no status: the user stays on the copy field, its text
    // selected for correction.
    if (!weiter) {
        if (out.clearCopy)
            setText(KAuslField::Edit2, QString());
        SetFocus(KAuslField::Edit2);
        model.Edit2.selectAll();
        return;
    }
    // walkOn moves to the next person; the copy field is then emptied for the next number.
    walkOn();
    setText(KAuslField::Edit2, QString());
    m_ersteAusleihe = false;
    SetFocus(KAuslField::Edit2);
    model.Edit2.selectAll();
    // The comment is emptied after each lending unless its check box or KommentarKonstant keeps
    // it; NotReady marks the change as the program's own.
    if (!model.ChBxKommentChecked && !g.KommentarKonstant) {
        NotReady nr(m_bereit);
        setText(KAuslField::Edit3, QString());
    }
    finish();
}

void KAuslLogic::BKorrekturClick() {
    restart();
    TBuchSatz *b = AktBuchSatz();
    if (!b) {
        GroupTexts::KeinKorrekturSatz(s.prompts);
        SetFocus(KAuslField::Edit1);
        return;
    }
    // The columns are refreshed first, so the test below sees the copies the records hold now.
    RefreshChecks(false);
    const GroupRow *r = selectedRow();
    if (!r || r->exemplare.isEmpty()) {
        GroupTexts::KeineKorrekturPerson(s.prompts);
        SetFocus(KAuslField::LvSc);
        return;
    }
    // The last argument is true only when the return comment option is on and the return comment
    // field is empty.
    const bool returned = RunGroupCorrection(s, dialogs, b->Signatur, r->nummer,
                                             model.ChKommRueckChecked && model.Edit4.text.isEmpty());
    RefreshChecks(false);
    // Edit2Change re-evaluates the copy field against the records as the correction left them.
    Edit2Change();
    if (returned)
        model.status = QStringLiteral("Letzte Aktion: Korrektur ausgeführt");
    SetFocus(KAuslField::Edit2);
    finish();
}

void KAuslLogic::Sond1Click() {
    TBuchSatz *b = AktBuchSatz();
    if (!b || !selectedRow())
        return;
    RefreshChecks(false); // the entries as they are now
    ShowGroupRowEntries(s.g, dialogs, b->Signatur, *selectedRow());
    // Refreshed again, as the entry dialog can add or remove entries.
    RefreshChecks(false);
}

// ---------------------------------------------------------------- return panel

void KAuslLogic::UpdateRueckgabeMode() {
    // The Label12 notice shows in total-return mode; the Edit7 copy field shows only in
    // single-return mode after a scan has started.
    model.einzel = s.g.Einzelrueckgabe;
    model.Label12Visible = !model.einzel;
    model.Edit7Visible = model.einzel && m_scanGestartet;
}

void KAuslLogic::RadioButton1Click(bool einzel) {
    restart();
    s.g.Einzelrueckgabe = einzel;
    if (s.g.ScanLaeuft)
        m_scanGestartet = true;
    UpdateRueckgabeMode();
    // A number scanned while Edit7 was hidden is moved into Edit7 and checked now; it is cleared
    // either way.
    if (!m_gescannteNummer.isEmpty() && AktBuchSatz() && m_scanGestartet) {
        setText(KAuslField::Edit7, m_gescannteNummer);
        SetFocus(KAuslField::Edit7);
        m_scanGestartet = false;
        CheckRueckgabeExemplar();
    }
    m_gescannteNummer.clear();
}

void KAuslLogic::ChKommRueckClick(bool checked) {
    restart();
    model.ChKommRueckChecked = checked;
    NotReady nr(m_bereit);
    // Checking the box empties the return comment; unchecking it brings back the text held in
    // Edit6.
    setText(KAuslField::Edit4, checked ? QString() : model.Edit6);
}

bool KAuslLogic::Edit1KeyDownReturn() {
    TGlobals &g = s.g;
    if (g.ScanLaeuft) {
        // A scanned code is split into signature and copy number; the number goes into Edit7 if it
        // is shown, otherwise it waits in m_gescannteNummer.
        const DeskRules::ScannedCopy c = DeskRules::SplitScannedCopy(g, model.Edit1.text);
        if (c.ok) {
            setText(KAuslField::Edit1, c.signatur);
            if (model.Edit7Visible)
                setText(KAuslField::Edit7, c.nummer);
            else
                m_gescannteNummer = c.nummer;
            // A failed check keeps the user on Edit7 with its text selected, unless the check
            // moved the focus to the class list.
            if (model.einzel && !CheckRueckgabeExemplar()) {
                if (model.focus != KAuslField::KlassenLB)
                    SetFocus(KAuslField::Edit7);
                model.Edit7.selectAll();
                return true;
            }
        }
    }
    if (!AktBuchSatz())
        return true;
    // Without a set nothing more happens; otherwise the focus goes to the return mode choice, the
    // comment or straight to the return.
    if (!model.einzel) {
        SetFocus(KAuslField::RadioButton2);
    } else if (m_scanGestartet) {
        if (model.ChKommRueckChecked)
            SetFocus(KAuslField::Edit4);
        else if (model.Button3Enabled)
            Button3Click();
    } else {
        SetFocus(KAuslField::RadioButton1);
    }
    return true;
}

void KAuslLogic::Edit7Change() {
    restart();
    // The copy checked before no longer holds once the field changes, so Button3Click cannot
    // return a stale copy.
    m_aktExemplar.reset();
}

bool KAuslLogic::Edit7KeyDown() {
    const bool hadSet = AktBuchSatz() != nullptr;
    // A text of the barcode length is taken as a scanned code; without a set beforehand, this
    // Enter only chooses the set.
    if (model.Edit7.text.size() == s.g.BarcodeLen) {
        if (!scannedCode(KAuslField::Edit7, QStringLiteral("Rückgabe"),
                         QStringLiteral("eingelesene")))
            return true;
        if (!hadSet)
            return true; // the set is now chosen; the next Enter checks the copy
    }
    const QString t = model.Edit7.text;
    // Copy numbers have at most four characters; longer text is not checked.
    if (t.isEmpty() || t.size() > 4 || !CheckRueckgabeExemplar())
        return true;
    if (model.ChKommRueckChecked)
        SetFocus(KAuslField::Edit4);
    else if (model.Button3Enabled)
        Button3Click();
    return true;
}

// Returns true only when the copy is lent to a person of the class that was already chosen. When
// this call chose the class from the holder's class, it selects the row but returns false, so the
// user confirms with a second Enter.
bool KAuslLogic::CheckRueckgabeExemplar() {
    TGlobals &g = s.g;
    TBuchSatz *b = AktBuchSatz();
    if (!b)
        return false;
    const std::optional<int> n = ParseNumber(model.Edit7.text);
    const TExemplar *x = n ? b->FindExemplar(*n) : nullptr;
    m_aktExemplar = x ? std::optional<int>(x->Nummer) : std::nullopt;
    if (!x) {
        s.prompts.info(QStringLiteral("Das angegebene Exemplar existiert nicht."));
        return false;
    }
    if (x->Zurueck) {
        s.prompts.info(QStringLiteral("Das Exemplar ist laut Datenstand nicht ausgeliehen."));
        model.Edit7.selectAll();
        m_aktExemplar.reset();
        return false;
    }
    const int nr = x->Nummer;
    const QString sig = b->Signatur;
    const TSchueler *h = g.Schuelerliste.FindByNummer(x->Schueler);
    const bool chosenBefore = model.klasse >= 0;
    if (h && !chosenBefore)
        if (const int i = int(model.klassen.indexOf(h->Klasse)); i >= 0)
            KlassenLBClick(i);
    if (model.klasse < 0) {
        s.prompts.info(QStringLiteral("Wählen Sie eine Klasse!"));
        SetFocus(KAuslField::KlassenLB);
        return false;
    }
    // A holder not found in the person list, or in another class, gets the refusal below.
    if (h && klassenLabel() == h->Klasse) {
        selectRow(rowOf(h->Nummer));
        m_aktExemplar = nr;
        return chosenBefore;
    }
    s.prompts.info(QStringLiteral("Das Exemplar ") + sig + u'-' + formatInt(g.NrFormat, nr) +
                   QStringLiteral(" ist nicht in dieser Klasse ausgeliehen.") +
                   QStringLiteral("\rDie Rückgabe wird nicht ausgeführt."));
    // The copy field is emptied so the refused number cannot be returned by mistake.
    setText(KAuslField::Edit7, QString());
    return false;
}

// One copy of a row back (as the column names it); true when it was returned.
bool KAuslLogic::returnOne(int row, int nummer, bool &returned) {
    GroupReturnRequest q;
    q.signatur = m_aktSig;
    q.nummerText = QString::number(nummer);
    q.person = model.rows[row].nummer;
    q.kommentar = model.Edit4.text;
    q.kommentarErsetzen = model.ChKommRueckChecked;
    // No special-entry questions during the return walk.
    q.offerEntries = false;
    q.nrFormat = s.g.NrFormat;
    const GroupBooking out = core.Return(q);
    // If nothing was booked, the row stays checked and selected; only the columns are refreshed.
    if (!out.booked) {
        RefreshChecks(false);
        return false;
    }
    returned = true;
    model.status = QStringLiteral("Letzte Aktion: ") + out.status;
    if (out.kommentar) {
        NotReady nr(m_bereit);
        setText(KAuslField::Edit4, *out.kommentar);
        model.Edit4.selectAll();
    }
    // A returned row loses its check mark; the selection is set to it so walkOn moves on from this
    // row.
    model.rows[row].checked = false;
    RefreshChecks(false);
    model.selected = row;
    walkOn();
    return true;
}

// Several copies of a row: the multiple-return dialog decides.
bool KAuslLogic::returnSeveral(int row, bool &returned) {
    MultiRueckLogic multi(s);
    multi.Prepare(model.rows[row].nummer, false, m_aktSig,
                  model.ChKommRueckChecked && model.Edit4.text.isEmpty());
    const int result = dialogs.showMultiRueck(multi);
    // Every change the dialog made is written, whatever its result.
    if (multi.Changed) {
        if (TBuchSatz *b = AktBuchSatz())
            s.host.saveTemp(*b);
        s.g.Modified = true;
    }
    RefreshChecks(false);
    // On cancel the row stays checked and the walk does not move on.
    if (result != DeskResult::Ok)
        return false;
    returned = returned || multi.Returned > 0;
    model.rows[row].checked = false;
    model.selected = row;
    walkOn();
    return true;
}

void KAuslLogic::Button3Click() {
    m_scanGestartet = false;
    m_gescannteNummer.clear();
    restart();
    TBuchSatz *b = AktBuchSatz();
    if (!b)
        return;
    const QString sig = b->Signatur;
    bool returned = false;
    RefreshChecks(false); // the columns as the records are now
    if (model.einzel) {
        const GroupRow *r = selectedRow();
        if (!r) {
            s.prompts.info(QStringLiteral("Es ist kein Schüler gewählt."));
            return;
        }
        // Rows that are unchecked or hold no copy are passed over by walkOn.
        if (!r->checked || r->exemplare.isEmpty()) {
            // A copy the user named is never skipped without a word.
            if (!r->checked && m_aktExemplar && !model.Edit7.text.isEmpty()) {
                s.prompts.info(QStringLiteral("Bei dieser Person ist das Häkchen nicht gesetzt.\r"
                                              "Die Rückgabe von ") +
                               sig + u'-' + formatInt(s.g.NrFormat, *m_aktExemplar) +
                               QStringLiteral(" wird nicht ausgeführt."));
                setText(KAuslField::Edit7, QString());
                m_aktExemplar.reset();
                return;
            }
            walkOn();
            return;
        }
        const int row = model.selected;
        // Exactly one copy in the column is returned directly; any other count goes to the
        // multiple-return dialog.
        if (const auto one = SingleCopyOf(r->exemplare))
            returnOne(row, *one, returned);
        else
            returnSeveral(row, returned);
        const GroupRow *now = selectedRow();
        if (model.ChKommRueckChecked && now && SingleCopyOf(now->exemplare))
            SetFocus(KAuslField::Edit4);
        setText(KAuslField::Edit7, QString());
        m_aktExemplar.reset();
        // Focus goes back to Edit7 while checked rows remain and it is shown, or to Button1 once
        // the walk has left the list.
        if (NextChecked(-1) >= 0 && model.Edit7Visible)
            SetFocus(KAuslField::Edit7);
        else if (!selectedRow())
            SetFocus(KAuslField::Button1);
    } else {
        {
            NotReady nr(m_bereit);
            // Trimmed once, so every return of the class gets the same comment.
            setText(KAuslField::Edit4, model.Edit4.text.trimmed());
        }
        // Every checked row is visited by index, so walkOn's moves of the selection inside the
        // returns do not skip rows; checked rows without copies are just unchecked.
        for (int i = 0; i < model.rows.size(); ++i) {
            GroupRow &r = model.rows[i];
            if (!r.checked)
                continue;
            if (r.exemplare.isEmpty()) {
                r.checked = false;
                continue;
            }
            if (const auto one = SingleCopyOf(r.exemplare)) {
                returnOne(i, *one, returned);
            } else {
                selectRow(i);
                returnSeveral(i, returned);
            }
        }
        // The class status is set even when no copy came back.
        model.status = QStringLiteral("Letzte Aktion: Klassenrückgabe von ") + sig +
                       QStringLiteral(" durch ") + klassenLabel();
    }
    // Each return has written the set's temporary file already.
    if (returned)
        s.g.Modified = true;
    finish();
}

// ---------------------------------------------------------------- prints

void KAuslLogic::KlDru2Click() {
    if (model.klasse < 0) {
        s.prompts.info(QStringLiteral("Wählen Sie zum Drucken eine Klasse!"));
        return;
    }
    TBuchSatz *b = AktBuchSatz();
    // Without a valid set the user may print an empty class list to fill in by hand; the signature
    // is then empty.
    if (!b && s.prompts.ask(QStringLiteral("Sie haben keine gültige Buchsignatur gewählt,\rum die "
                                           "Ausleihe der Exemplare zu drucken.\r\rMöchten Sie eine "
                                           "ansonsten leere Klassenliste drucken,\rin der von Hand "
                                           "Ausleihen / Rückgaben eingetragen werden können?"),
                            QStringLiteral("Signatur fehlt"), MsgButtons::YesNo,
                            MsgButton::No) != MsgButton::Yes)
        return;
    const GroupSheetPrint &print =
        model.jahrgang ? prints.jahrgangsausleihe : prints.klassenausleihe;
    const QString sig = b ? b->Signatur : QString();
    // A missing print function counts as a printer problem.
    const BogenDruck d = print ? print(klassenLabel(), sig) : BogenDruck::Druckerproblem;
    // Grade-year prints report through JahrgangsDruck; class prints report only a printer problem.
    if (model.jahrgang)
        GroupTexts::JahrgangsDruck(s.prompts, s.g, d, klassenLabel(), sig);
    else if (d == BogenDruck::Druckerproblem)
        s.prompts.info(QStringLiteral("Druckerproblem"));
}

void KAuslLogic::LetzteAusleihenDruckenClick() {
    // m_neuAusleiher is filled by grade-year lendings and emptied when the window closes.
    if (m_neuAusleiher.isEmpty()) {
        s.prompts.info(QStringLiteral("Seit dem letzten Anzeigen dieses Fensters wurden keine "
                                      "neuen Ausleihen eingegeben."),
                       QStringLiteral("Es wird nichts gedruckt:"));
        return;
    }
    TBuchSatz *b = AktBuchSatz();
    if (!b)
        return;
    const QDateTime now = s.g.clock().now();
    // The title carries the set, the grade-year label and the time of printing as dd.MM.yy and
    // hh:mm:ss.
    const QString titel = QStringLiteral("Ausleiher von ") + b->Signatur +
                          QStringLiteral(" aus Jhg. ") + klassenLabel() + QStringLiteral(" am ") +
                          now.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(" um ") +
                          now.toString(QStringLiteral("hh:mm:ss"));
    if (!prints.aktuelleAusleihe ||
        prints.aktuelleAusleihe(titel, m_neuAusleiher, b->Signatur) == BogenDruck::Druckerproblem)
        s.prompts.info(QStringLiteral("Druckerproblem"));
}

// ---------------------------------------------------------------- closing

void KAuslLogic::FormClose() {
    // The Bereit flag is cleared and not restored, so emptying the rows counts as the program's
    // own change.
    m_bereit = false;
    model.rows.clear();
    model.selected = -1;
    // Unsaved changes are written with backups before the window's state is dropped.
    if (s.g.Modified)
        s.host.saveWithBackups();
    m_neuAusleiher.clear();
    model.status.clear();
}
