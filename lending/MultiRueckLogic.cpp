/*
 * Backs the multiple-return dialog: Prepare lists the copies of one set still lent to one person,
 * FormActivate picks the texts for return or correction mode, Button2Click returns the checked
 * copies, and SetComment writes a comment into a copy. Rows keep only copy numbers, so every
 * change looks the copy up again through copyOf. Prepare must run first, since the other methods
 * rely on the person, signature and mode it stores.
 */
#include "lending/MultiRueckLogic.h"

#include "platform/Prompts.h"

// Looks the set up by signature on every call; null when either the set or the copy number is not
// found.
TExemplar *MultiRueckLogic::copyOf(int nummer) const {
    TBuchSatz *b = s.g.Buchliste.FindBySignatur(m_signatur);
    return b ? b->FindExemplar(nummer) : nullptr;
}

void MultiRueckLogic::Prepare(int schueler, bool korrektur, const QString &signatur,
                              bool kommentarLoeschen) {
    const TSchueler *p = s.g.Schuelerliste.FindByNummer(schueler);
    Label4 = p ? p->GetName() : QString();
    Label5 = signatur;
    m_schueler = schueler;
    m_signatur = signatur;
    m_korrektur = korrektur;
    m_kommentarLoeschen = kommentarLoeschen;
    Changed = false;
    Returned = 0;
    // Rows are cleared before the set is looked up, so an unknown signature leaves an empty list
    // rather than the previous person's rows.
    rows.clear();
    const TBuchSatz *b = s.g.Buchliste.FindBySignatur(signatur);
    if (!b)
        return;
    const TDateTime heute = s.g.Heute();
    for (const auto &x : b->Exemplare) {
        if (x->Zurueck || x->Schueler != schueler)
            continue;
        Row r;
        r.nummer = x->Nummer;
        r.caption = s.g.FormatExemplarNr(x->Nummer);
        // In return mode every row starts checked; in correction mode only today's lendings are
        // checked.
        r.checked = !korrektur;
        // Only the day parts are compared, so a copy lent at any time today shows "heute".
        if (DateDay(x->Ausleihdatum) == DateDay(heute)) {
            r.datum = QStringLiteral("heute");
            if (korrektur)
                r.checked = true;
        } else if (x->Ausleihdatum == 0) {
            r.datum = QStringLiteral("unbekannt");
        } else {
            r.datum = DateTimeToDate(x->Ausleihdatum).toString(QStringLiteral("dd.MM.yyyy"));
        }
        r.kommentar = x->Kommentar;
        rows.append(r);
    }
}

MultiRueckLogic::Texts MultiRueckLogic::FormActivate() {
    CheckBox1 = m_kommentarLoeschen;
    Texts t;
    t.Button1Visible = m_korrektur;
    if (m_korrektur) {
        t.caption = QStringLiteral("Ausleihe-Korrektur");
        t.Label1 = QStringLiteral("Legen Sie hier durch ein Häkchen fest, welche(s) Exemplar(e) "
                                  "zurückgenommen werden soll(en):");
    } else {
        t.caption = QStringLiteral("Rückgabe: Mehrere Exemplare eines Buches");
        t.Label1 = QStringLiteral("Exemplare, die zurückgegeben werden, sind durch ein Häkchen "
                                  "gekennzeichnet (gegebenenfalls ändern):");
    }
    return t;
}

int MultiRueckLogic::Button2Click() {
    bool any = false;
    for (const Row &r : rows)
        any = any || r.checked;
    if (!any) {
        // With nothing checked, correction mode keeps the dialog open after the notice; return
        // mode keeps it open on Yes and closes it on No without returning anything.
        if (m_korrektur) {
            s.prompts.info(QStringLiteral("Sie haben kein Exemplar ausgewählt."),
                           QStringLiteral("Hinweis:"));
            return 0;
        }
        const MsgButton a =
            s.prompts.ask(QStringLiteral("Sie haben kein Exemplar ausgewählt.\rMöchten Sie die "
                                         "Auswahl korrigieren?"),
                          QStringLiteral("Hinweis:"), MsgButtons::YesNo);
        return a == MsgButton::Yes ? 0 : 1;
    }
    for (const Row &r : rows) {
        if (!r.checked)
            continue;
        TExemplar *x = copyOf(r.nummer);
        // The copy is checked again because it may have been returned or lent to someone else
        // after Prepare.
        if (!x || x->Zurueck || x->Schueler != m_schueler)
            continue; // taken back meanwhile
        if (CheckBox1)
            x->Kommentar.clear();
        x->Zurueckgeben(s.g.Heute());
        Changed = true;
        ++Returned;
        ShowSonderRueckForExemplar(s, *x);
    }
    return 1;
}

QString MultiRueckLogic::CommentPrompt(int row) const {
    // rows.value yields an empty Row for an index out of range, so the prompt then ends without a
    // caption.
    return QStringLiteral("Kommentar für Exemplar ") + rows.value(row).caption;
}

void MultiRueckLogic::SetComment(int row, const QString &text) {
    if (row < 0 || row >= rows.size())
        return;
    TExemplar *x = copyOf(rows[row].nummer);
    if (!x)
        return;
    // The trimmed text goes into the copy and is mirrored into the row, so the list shows what was
    // stored.
    x->Kommentar = text.trimmed();
    rows[row].kommentar = x->Kommentar;
    CheckBox1 = false; // the edited comment stays with the copy
    Changed = true;
}
