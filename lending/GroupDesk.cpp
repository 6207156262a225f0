/*
 * Books group loans and returns and builds the person rows of a year group with their copy and
 * special-entry columns. Lend and Return take a request and answer with a GroupBooking that tells
 * the desk what to clear, where to focus, what status to show and whether data changed. Conflicts
 * go through DeskServices: prompts, host dialogs and sound. After any dialog that may change the
 * lists, set, copy and person are looked up again by signature and numbers. regularReturn is the
 * booking step shared by the return paths.
 */
#include "lending/GroupDesk.h"

#include "lending/DeskHost.h"
#include "lending/DeskRules.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/TextRules.h"

#include <algorithm>

using DeskRules::CopyState;
using TextRules::formatInt;

// Item index i selects year group i + 4, so item 2 gives 6. Item 0 also takes the teacher class,
// compared case-insensitively.
QList<GroupRow> GroupRowsForJahrgang(const TGlobals &g, int itemIndex) {
    QList<const TSchueler *> taken;
    for (const auto &p : g.Schuelerliste)
        if (g.JahrgangOfKlasse(p->Klasse) == itemIndex + 4 ||
            (itemIndex == 0 && p->Klasse.compare(g.LehrerKlasse, Qt::CaseInsensitive) == 0))
            taken.append(p.get());
    // stable_sort keeps list order among persons whose names compare equal.
    std::stable_sort(taken.begin(), taken.end(), [](const TSchueler *a, const TSchueler *b) {
        return CompareSchuelerByName(a, b) < 0;
    });
    QList<GroupRow> rows;
    rows.reserve(taken.size());
    for (const TSchueler *p : taken)
        rows.append({p->Nummer, g.FormatSchuelerNr(p->Nummer), p->GetNameKomma(), {}, {}});
    return rows;
}

void RefreshGroupColumns(const TGlobals &g, QList<GroupRow> &rows, const TBuchSatz *b) {
    for (GroupRow &r : rows) {
        // Rows keep only the person number, so a person no longer in the list gets empty columns.
        const TSchueler *p = g.Schuelerliste.FindByNummer(r.nummer);
        const ExemplarColumns c = p ? FillExemplarColumns(g, *p, b) : ExemplarColumns{};
        r.exemplare = c.exemplare;
        r.sonder = c.sonder;
    }
}

// Only a lone number counts: "12" gives 12, while "12, 15" or "" give nothing.
std::optional<int> SingleCopyOf(const QString &exemplare) {
    if (exemplare.isEmpty() || exemplare.contains(u','))
        return std::nullopt;
    return DeskRules::ParseNumber(exemplare.trimmed());
}

// The first character of each comma part is dropped and the rest parsed. Parts shorter than two
// characters, unparsable parts and id 0 are skipped, so "x12, y0, z" gives only 12.
QList<quint16> EntryIdsOf(const QString &sonder) {
    QList<quint16> ids;
    for (const QString &part : sonder.split(u',', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (t.size() < 2)
            continue;
        if (const auto id = DeskRules::ParseNumber(t.mid(1)); id && *id > 0)
            ids.append(quint16(*id));
    }
    return ids;
}

// ---------------------------------------------------------------- status texts

namespace {
// Without a format, the plain number is shown.
QString nrText(const QString &nrFormat, int nr) {
    return nrFormat.isEmpty() ? QString::number(nr) : formatInt(nrFormat, nr);
}
} // namespace

QString GroupDeskCore::LendStatus(const TExemplar &x, const TSchueler &p,
                                  const QString &nrFormat) const {
    return QStringLiteral("Ausleihe von ") + x.BuchSatz->Signatur + u'-' +
           nrText(nrFormat, x.Nummer) + QStringLiteral(" an ") + p.GetName();
}

QString GroupDeskCore::ReturnStatus(const TExemplar &x, const QString &nrFormat) const {
    QString who;
    // The holder is named as withdrawn, as the found person, or by the bare number if nobody has
    // it.
    if (x.Schueler == kAusgeschieden)
        who = QStringLiteral("(ausgemustert)");
    else if (const TSchueler *h = s.g.Schuelerliste.FindByNummer(x.Schueler))
        who = h->GetName();
    else
        who = QStringLiteral("unbekannt (Nr. ") + QString::number(x.Schueler) + u')';
    // Unlike LendStatus, a desk without a format gets "%.4d" here instead of the plain number.
    return QStringLiteral("Rückgabe von ") + x.BuchSatz->Signatur + u'-' +
           formatInt(nrFormat.isEmpty() ? QStringLiteral("%.4d") : nrFormat, x.Nummer) +
           QStringLiteral(" durch ") + who;
}

QString GroupDeskCore::EntryStatus(QChar art, const QString &signatur, const QString &nummer,
                                   const TSchueler &p) const {
    return QStringLiteral("Sondereintrag (") + art + QStringLiteral(") über ") + signatur + u'-' +
           nummer + QStringLiteral(" bei ") + p.GetName();
}

// The set is saved only if its signature still resolves, but Modified is set in any case.
void GroupDeskCore::saveSet(const QString &signatur) {
    if (TBuchSatz *b = s.g.Buchliste.FindBySignatur(signatur))
        s.host.saveTemp(*b);
    s.g.Modified = true;
}

namespace {
// A copy field that names no copy of the set (an unfinished scan): nothing is booked.
void tellNoCopy(DeskServices &s) {
    s.prompts.info(QStringLiteral("Die Eingabe bezeichnet kein Exemplar dieses Buchsatzes.\r"
                                  "Es wurde nichts gebucht."),
                   QStringLiteral("Hinweis"));
}
} // namespace

// ---------------------------------------------------------------- lending

GroupBooking GroupDeskCore::Lend(const GroupLendRequest &r) {
    GroupBooking out;
    TBuchSatz *b = s.g.Buchliste.FindBySignatur(r.signatur);
    TSchueler *p = s.g.Schuelerliste.FindByNummer(r.person);
    // If set or person is gone, nothing is booked and focus returns to the person field.
    if (!b || !p) {
        out.focus = GroupBooking::Person;
        return out;
    }
    // A copy keeps its borrower as a signed 16-bit number: a loan to a
    // number outside 1..32767 would come back from the file as no loan.
    if (p->SignedNummer() < 1) {
        s.prompts.info(QStringLiteral("Die Schülernummer ist ungültig."));
        out.focus = GroupBooking::Person;
        return out;
    }
    DeskRules::CopyLookup c = DeskRules::LookupCopy(b, r.nummerText);
    // Empty means no text or an unfinished scan: only a notice is shown.
    if (c.state == CopyState::Empty) {
        tellNoCopy(s);
        return out;
    }
    // For an absent copy, the dialog may create the copy (Added) or record a special entry
    // (Entry). It may also clear nummer, which the desk then clears too.
    if (c.state == CopyState::TooHigh || c.state == CopyState::Missing) {
        QString nummer = r.nummerText;
        quint16 id = 0;
        const int a = AskFehlendesExemplar(s, *b, nummer, *p, r.kommentar, id, true);
        out.clearCopy = nummer.isEmpty();
        if (a == DeskResult::Entry) {
            out.clearCopy = out.changed = true;
            NotifySondereintragAdded(s, id);
            out.status = EntryStatus(u'A', b->Signatur, r.nummerText, *p);
            return out;
        }
        // Only Added continues: the new copy is looked up again and lent below.
        if (a != DeskResult::Added)
            return out;
        out.changed = true;
        c = DeskRules::LookupCopy(b, r.nummerText);
        if (!c.exemplar)
            return out;
    }
    TExemplar *x = c.exemplar;
    const QString sig = b->Signatur;
    const int nr = x->Nummer;
    // A copy already lent to this same person is never lent twice; at most a special entry is
    // recorded.
    if (!x->Zurueck && x->Schueler == p->Nummer) {
        quint16 id = 0;
        if (AskDoppelteAusleihe(s, *x, *p, r.kommentar, id)) {
            out.clearCopy = out.changed = true;
            NotifySondereintragAdded(s, id);
            // The copy as the desk shows copy numbers (a desk without a format: as typed).
            out.status = EntryStatus(
                u'A', sig, r.nrFormat.isEmpty() ? r.nummerText : nrText(r.nrFormat, nr), *p);
        }
        return out;
    }
    bool book = true;
    // A copy lent to someone else or withdrawn goes to the Irrtum dialog. Ok books the loan, Entry
    // records an entry with book false, and any other answer stops.
    if (!x->Zurueck) {
        IrrtumLogic irrtum(s, p->Nummer, sig, nr, true, r.kommentar.trimmed());
        const int a = s.host.showIrrtum(irrtum);
        if (a == DeskResult::Entry) {
            out.changed = true;
            NotifySondereintragAdded(s, irrtum.Eintrag);
            out.status = EntryStatus(u'A', sig, nrText(r.nrFormat, nr), *p);
            book = false;
        } else if (a != DeskResult::Ok) {
            return out;
        }
        // The dialog may have changed the lists: look everything up again.
        b = s.g.Buchliste.FindBySignatur(sig);
        p = s.g.Schuelerliste.FindByNummer(r.person);
        x = b ? b->FindExemplar(nr) : nullptr;
        // After an entry the lookups may fail and the fields are still cleared below; only a
        // booking needs person and copy.
        if (book && (!p || !x))
            return out;
    }
    if (book) {
        // The question comes only when the desk asks for it and the person already holds a copy. A
        // No clears the person and books nothing.
        if (r.fragenWennSchonEins && r.hatSchonExemplar &&
            s.prompts.ask(QStringLiteral("Diese Person hat bereits ein Exemplar erhalten. Soll sie "
                                         "wirklich noch ein weiteres bekommen?"),
                          QStringLiteral("2 Exemplare für eine Person"),
                          MsgButtons::YesNo) != MsgButton::Yes) {
            out.clearPerson = true;
            out.focus = GroupBooking::Person;
            return out;
        }
        // The comment is replaced only when the desk requests it, and the trimmed text is echoed
        // back.
        x->Ausleihen(p->Nummer, s.g.Heute());
        if (r.kommentarSetzen) {
            x->Kommentar = r.kommentar.trimmed();
            out.kommentar = x->Kommentar;
        }
        out.status = LendStatus(*x, *p, r.nrFormat);
        saveSet(sig);
        out.changed = out.booked = true;
    }
    // Reached after a booking or an Irrtum entry: both fields are cleared and the desk finishes
    // the step.
    out.clearCopy = out.clearPerson = true;
    out.focus = GroupBooking::Person;
    out.finish = true;
    return out;
}

// ---------------------------------------------------------------- return

GroupBooking GroupDeskCore::regularReturn(const GroupReturnRequest &r, TExemplar &x) {
    GroupBooking out;
    const QString sig = x.BuchSatz->Signatur;
    // The status is built before Zurueckgeben so the holder can still be named.
    out.status = ReturnStatus(x, r.nrFormat);
    x.Zurueckgeben(s.g.Heute());
    if (r.kommentarErsetzen) {
        x.Kommentar = r.kommentar.trimmed();
        out.kommentar = x.Kommentar;
    }
    // The dialog of the copy's entries may change the lists: x is not used after it.
    ShowSonderRueckForExemplar(s, x);
    saveSet(sig);
    out.changed = out.booked = out.deselect = true;
    out.clearCopy = true;
    // With a person chosen, the person is cleared and focused; otherwise focus stays on the copy
    // for the next scan.
    out.clearPerson = r.person.has_value();
    out.focus = r.person ? GroupBooking::Person : GroupBooking::Copy;
    out.finish = true;
    return out;
}

// With a chosen person, the copy is checked against that person. Without one, either the problem
// question runs (problemShown) or a lent copy is returned plainly.
GroupBooking GroupDeskCore::Return(const GroupReturnRequest &r) {
    GroupBooking out;
    TBuchSatz *b = s.g.Buchliste.FindBySignatur(r.signatur);
    if (!b)
        return out;
    const DeskRules::CopyLookup c = DeskRules::LookupCopy(b, r.nummerText);
    TExemplar *x = c.exemplar;
    TSchueler *p = r.person ? s.g.Schuelerliste.FindByNummer(*r.person) : nullptr;
    if (p) {
        if (c.state == CopyState::Empty) {
            tellNoCopy(s);
            return out;
        }
        // No copy found: special entries are offered only when offerEntries allows them.
        if (!x) {
            if (!r.offerEntries) {
                tellNoCopy(s);
                return out;
            }
            QString nummer = r.nummerText;
            quint16 id = 0;
            const int a = AskFehlendesExemplar(s, *b, nummer, *p, r.kommentar, id, false);
            out.clearCopy = nummer.isEmpty();
            out.changed = a == DeskResult::Added;
            if (a == DeskResult::Entry) {
                out.clearCopy = out.changed = true;
                NotifySondereintragAdded(s, id);
                out.status = EntryStatus(u'R', b->Signatur, r.nummerText, *p);
            }
            return out;
        }
        // A copy already in stock can only get a return entry for this person.
        if (x->Zurueck) {
            quint16 id = 0;
            if (r.offerEntries && AskRueckgabeEintrag(s, *x, *p, r.kommentar, id)) {
                out.clearCopy = out.changed = true;
                NotifySondereintragAdded(s, id);
                out.status = EntryStatus(u'R', b->Signatur, QString::number(x->Nummer), *p);
            }
            return out;
        }
        // The copy is held by the chosen person: plain return.
        if (x->Schueler == p->Nummer)
            return regularReturn(r, *x);
        if (!r.offerEntries) { // another holder: nothing is booked
            tellNoCopy(s);
            return out;
        }
        const QString sig = b->Signatur;
        const int nr = x->Nummer;
        // Another holder: the Irrtum dialog decides. Cancel stops; Ok returns the copy if it still
        // exists; Entry records an entry. Unless cancelled, the set is saved and both fields are
        // cleared.
        IrrtumLogic irrtum(s, p->Nummer, sig, nr, false, r.kommentar.trimmed());
        const int a = s.host.showIrrtum(irrtum);
        if (a == DeskResult::Cancel)
            return out;
        b = s.g.Buchliste.FindBySignatur(sig);
        x = b ? b->FindExemplar(nr) : nullptr;
        p = s.g.Schuelerliste.FindByNummer(*r.person);
        if (a == DeskResult::Ok && x) {
            // Called without nrFormat, so the status uses ReturnStatus's default format.
            out.status = ReturnStatus(*x);
            x->Zurueckgeben(s.g.Heute());
            out.booked = true;
            ShowSonderRueckForExemplar(s, *x);
        } else if (a == DeskResult::Entry) {
            NotifySondereintragAdded(s, irrtum.Eintrag);
            if (p)
                out.status = EntryStatus(u'R', sig, QString::number(nr), *p);
        }
        saveSet(sig);
        out.changed = true;
        out.clearCopy = out.clearPerson = true;
        out.finish = true;
        return out;
    }
    // No person but problemShown: a lent or withdrawn copy may be taken back into stock, with No
    // as the default answer. Otherwise the user is told an entry needs a person.
    if (r.problemShown) {
        if (x && !x->Zurueck) {
            QString caption = QStringLiteral("Zurück von UNBEKANNT");
            if (x->Schueler == kAusgeschieden)
                caption = QStringLiteral("Ausgemustertes Exemplar!");
            else if (const TSchueler *h = s.g.Schuelerliste.FindByNummer(x->Schueler))
                caption = h->GetNameKlasse(s.g);
            if (s.prompts.ask(
                    QStringLiteral("Soll dieses Buch wieder in den Bestand übernommen werden?"),
                    caption, MsgButtons::YesNo, MsgButton::No) == MsgButton::Yes)
                return regularReturn(r, *x);
            out.finish = true;
            return out;
        }
        s.sound.beep();
        s.prompts.info(QStringLiteral("Es ist kein Schüler gewählt, für den ein\rRückgabe-"
                                      "Sondereintrag über dieses nicht\rentliehene Buch erfolgen "
                                      "könnte."));
        return out;
    }
    if (r.nummerText.isEmpty()) {
        s.prompts.info(
            QStringLiteral("Es ist kein Exemplar angegeben, dessen Rückgabe erfolgen soll."));
        return out;
    }
    // Without a person, only a copy that exists and is lent is returned; anything else books
    // nothing.
    if (!x || x->Zurueck) {
        tellNoCopy(s);
        return out;
    }
    return regularReturn(r, *x);
}

// ---------------------------------------------------------------- shared notices

namespace GroupTexts {

void DollarImKommentar(Prompts &p) {
    p.info(QStringLiteral("Wenn der Kommentar ein $-Zeichen enthält, kann er nicht mit der "
                          "Eingabetaste übernommen werden.\rWeitere Info erhalten Sie in der "
                          "Hilfe zum Einsatz eines Barcode-Scanners."),
           QStringLiteral("Hinweis"));
}

void KeinKorrekturSatz(Prompts &p) {
    p.info(QStringLiteral("Es ist kein Buchsatz angegeben, für den eine Ausleihe korrigiert "
                          "werden könnte"),
           QStringLiteral("Ausleihe-Korrektur"));
}

void KeineKorrekturPerson(Prompts &p) {
    p.info(QStringLiteral("Wählen Sie erst eine Person, die ein Exemplar\rdieses Buchsatzes "
                          "entliehen hat.\rDann können Sie diese Ausleihe zurücknehmen, dabei "
                          "sind\rAusleihen von heute bereits markiert."),
           QStringLiteral("Ausleihe rückgängig machen..."));
}

void JahrgangsDruck(Prompts &p, const TGlobals &g, BogenDruck d, const QString &jahrgang,
                    const QString &signatur) {
    // Only these two outcomes show a notice; any other BogenDruck value shows nothing.
    if (d == BogenDruck::Druckerproblem) {
        p.info(QStringLiteral("Druckerproblem"));
    } else if (d == BogenDruck::NichtsZuDrucken) {
        if (signatur.isEmpty())
            p.info(QStringLiteral("Im gewählten Jahrgang sind keine Schüler registriert,\rdaher "
                                  "wird der Druckauftrag abgelehnt."));
        else
            p.info(QStringLiteral("In keiner Klasse des Jahrgangs ") +
                       QString::number(g.JahrgangOfLabel(jahrgang)) +
                       QStringLiteral(" ist ein Exemplar des Buchsatzes ") + signatur +
                       QStringLiteral(" ausgeliehen."),
                   QStringLiteral("Es wird nichts gedruckt:"));
    }
}

} // namespace GroupTexts

// ---------------------------------------------------------------- edits

namespace GroupEdit {

// Returns true only when the text changed, and then puts the caret at the end.
bool Replace(DeskEdit &e, const QString &text) {
    if (e.text == text)
        return false;
    e.text = text;
    e.caretAt(int(text.size()));
    return true;
}

// The user's cursor is clamped into the new text. An unchanged text keeps the old caret and
// returns false.
bool Edited(DeskEdit &e, const QString &text, int cursor) {
    if (text == e.text)
        return false;
    e.text = text;
    e.caretAt(std::clamp(cursor, 0, int(text.size())));
    return true;
}

void Caret(DeskEdit &e, int cursor, int selStart, int selLength) {
    e.cursor = cursor;
    // Without a selection, selStart follows the cursor, matching DeskEdit::caret.
    e.selStart = selLength > 0 ? selStart : cursor;
    e.selLength = selLength;
}

} // namespace GroupEdit
