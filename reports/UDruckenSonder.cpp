/*
 * Builds the texts and printouts of special entries: conflicts recorded when a loan or return
 * could not be booked, each with a kind letter from SoArtChar, an id, a set signature and copy
 * number, two person numbers and a state in Zustand. Bit 2 of Art marks a return, and bit 0
 * chooses which person field is the affected person. SondereintragProblem and
 * SondereintragListenText check the entry against the current book and person lists in the same
 * order and turn the first problem they find into text. PrintSondereintrag prints a notice for one
 * entry, PrintSondereintraege a legend and list of entries, and PrintKategorieListe the rows of a
 * check tab.
 */
#include "reports/UDruckenSonder.h"

#include "platform/Prompts.h"
#include "platform/TextRules.h"
#include "records/Globals.h"

namespace {
// Builds QStrings from UTF-16 literals, so that umlauts and other special characters are kept.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
const QString kTimes = QStringLiteral("Times New Roman");
const QString kArial = QStringLiteral("Arial");
const QString kCourier = QStringLiteral("Courier New");
// The partner column's head: a double arrow, in a font that has one.
const QString kPfeilFont = QStringLiteral("DejaVu Sans");
const QString kPfeil = QString(QChar(0x2194));

QString Datum(TDateTime d, bool longYear) {
    return PrintLayout::FormatDatum(DateTimeToDate(d), longYear);
}

// A date of 0 prints "unbekannt".
QString DatumOderUnbekannt(TDateTime d) {
    return d != 0 ? Datum(d, true) : S(u"unbekannt");
}

// "Name (007), Klasse 7b"
QString PersonText(const TGlobals &g, const TSchueler &p) {
    return p.GetName() + S(u" (") + g.FormatSchuelerNr(p.Nummer) + S(u"), Klasse ") + p.Klasse;
}

// The other person of a list row: found, or "UNBEKANNT! (nr)".
QString AndererText(const TGlobals &g, int nummer) {
    if (const TSchueler *o = g.Schuelerliste.FindByNummer(nummer))
        return PersonText(g, *o);
    return S(u"UNBEKANNT! (") + g.FormatSchuelerNr(nummer) + u')';
}

QChar PartnerChar(const TGlobals &g, const TSoEintrag &e) {
    const TSoEintrag *p = g.Sonderliste.FindById(e.Partner);
    // The partner is the same kind of conflict seen from the other side.
    const int art = p ? p->Art : (e.Art ^ 1);
    return SoArtChar(art);
}
} // namespace

bool DruckerBereit(ReportEnv &env) {
    // Printer check with "Druckerproblem" as the title of its messages.
    return env.dev.DruckerPruefen(env.target, env.prompts, S(u"Druckerproblem"));
}

// The first failing check gives L1: unknown signature, unknown copy number, copy missing at the
// time (Zustand 2), "R" entry of a copy that was not lent (Zustand 1), withdrawn copy. Otherwise
// L2 names the other holder and L3 may hold the loan date.
SondereintragBeschreibung SondereintragProblem(const TGlobals &g, const TSoEintrag &e) {
    SondereintragBeschreibung d;
    const TBuchSatz *b = g.Buchliste.FindBySignatur(e.Signatur);
    const TExemplar *x = b ? b->FindExemplar(e.Exemplar) : nullptr;
    const QChar art = SoArtChar(e.Art);
    if (!b) {
        d.L1 = S(u"Die Signatur ist ungültig.");
    } else if (!x) {
        d.L1 = S(u"Ein Exemplar mit dieser Nummer existiert nicht.");
    } else if (e.Zustand == 2) {
        d.L1 = S(u"Das Exemplar existierte zum Zeitpunkt der Bearbeitung nicht!");
    } else if (art == u'R' && e.Zustand == 1) {
        d.L1 = S(u"Das Exemplar war nicht ausgeliehen!");
        d.L2 = S(u"Letzte Rückgabe: ") + DatumOderUnbekannt(x->Rueckgabedatum);
    } else if (e.Schueler2 == kKeinSchueler2) {
        d.L1 = S(u"Das Exemplar war ausgemustert.");
    } else {
        // The holder is the opposite person field to the one the notice is about: Schueler2 when
        // bit 0 of Art is set, else Schueler.
        const int q = (e.Art & 1) ? e.Schueler2 : e.Schueler;
        const TSchueler *qs = g.Schuelerliste.FindByNummer(q);
        if (qs)
            d.L2 = qs->GetName() + S(u" (") + g.FormatSchuelerNr(q) + S(u"), Klasse ") +
                   qs->Klasse + u'.';
        else
            d.L2 = S(u"UNBEKANNT! (") + g.FormatSchuelerNr(q) + u')';
        const QString ausleihdatum = S(u"Ausleihdatum: ") + DatumOderUnbekannt(x->Ausleihdatum);
        QString w;
        // A loan conflict reads "bereits" and always gives the loan date; a return conflict reads
        // "aber" and gives it only for Zustand 0.
        if (!(e.Art & 2)) {
            w = S(u"bereits");
            d.L3 = ausleihdatum;
        } else {
            w = S(u"aber");
            if (e.Zustand == 0)
                d.L3 = ausleihdatum;
        }
        d.L1 = S(u"Das Exemplar war ") + w + S(u" ausgeliehen an");
        // An unknown holder's placeholder moves up into L1, so the sentence ends on the same line.
        if (!qs) {
            d.L1 += u' ' + d.L2;
            d.L2.clear();
        }
    }
    return d;
}

void PrintSondereintrag(ReportEnv &env, const TSoEintrag &e) {
    const TGlobals &g = env.g;
    PrintLayout pl(env.g, env.dev, env.target);
    if (!pl.BeginDoc(S(u"Sondereintrag")))
        return;
    const double W = env.dev.DruckbereichBreite;
    const double line = pl.Zeilenhoehe;
    // The notice starts at the very top with its own head line instead of PrintSeitenkopf; the
    // date on the right comes from GetStandDatum.
    pl.ZeileY = 0;
    pl.SetFont(kTimes, 11, false, true);
    pl.PrintTextAt(S(u"Lehrbuch-Bücherei"), 0);
    pl.SetTextAlign(TextAlign::Right);
    pl.PrintTextAt(PrintLayout::FormatDatum(pl.GetStandDatum(), true), W);
    pl.SetTextAlign(TextAlign::Left);
    pl.ZeileY += 2 * line;

    pl.SetItalic(false);
    pl.PrintTextAt(S(u"Folgendes Problem bitte umgehend klären, dann Rückmeldung an die Bücherei:"),
                   0);
    pl.SetFont(kCourier, 12);
    pl.SetTextAlign(TextAlign::Right);
    // The tag on the right pairs the kind letter with the id padded to 3 places, as in the list of
    // entries.
    pl.PrintTextAt(S(u"(® ") + SoArtChar(e.Art) + u' ' + TextRules::padNumber(e.Id, 3) + u')', W);
    pl.SetTextAlign(TextAlign::Left);

    pl.SetFont(kTimes, 11);
    pl.ZeileY += 1.5 * line;
    pl.SetItalic(true);
    pl.PrintTextAt(S(u"BETRIFFT:"), 0);
    pl.SetItalic(false);
    pl.ZeileY += line;

    // The person the notice is for: Schueler when bit 0 of Art is set, else Schueler2.
    const int p = (e.Art & 1) ? e.Schueler : e.Schueler2;
    if (const TSchueler *ps = g.Schuelerliste.FindByNummer(p))
        pl.PrintTextAt(ps->GetName() + S(u" (") + g.FormatSchuelerNr(p) + S(u"), Klasse ") +
                           ps->Klasse + u',',
                       0);
    else
        pl.PrintTextAt(S(u"Unbekannt (") + g.FormatSchuelerNr(p) + u')', 0);
    pl.ZeileY += line;

    const TBuchSatz *b = g.Buchliste.FindBySignatur(e.Signatur);
    // Bit 2 of Art decides between return and loan; a signature that is not found is still
    // printed, followed by a warning in place of the title.
    pl.PrintCell(((e.Art & 2) ? S(u"RÜCKGABE") : S(u"AUSLEIHE")) + S(u" des Buches ") + e.Signatur +
                     u'-' + TextRules::padNumber(e.Exemplar, 3) + S(u" „") +
                     (b ? b->Titel : S(u"Ungültige Signatur!")) + S(u"“"),
                 0, W);
    pl.ZeileY += 1.2 * line;
    if (!e.Text.isEmpty()) {
        pl.PrintTextAt(S(u"Kommentar: ") + e.Text, 0);
        pl.ZeileY += line;
    }
    pl.PrintTextAt(S(u"PROBLEM vom ") + Datum(e.Datum, true) + u':', 0);
    pl.ZeileY += line;

    const SondereintragBeschreibung d = SondereintragProblem(g, e);
    pl.PrintTextAt(d.L1, 0);
    // L1 is always printed; L2 and L3 each add a line only when they are not empty.
    for (const QString &l : {d.L2, d.L3})
        if (!l.isEmpty()) {
            pl.ZeileY += line;
            pl.PrintTextAt(l, 0);
        }
    pl.EndDoc();
}

// Checks in the same order as SondereintragProblem, but returns a single line. The other person
// here is always Schueler2.
QString SondereintragListenText(const TGlobals &g, const TSoEintrag &e) {
    const TBuchSatz *b = g.Buchliste.FindBySignatur(e.Signatur);
    const TExemplar *x = b ? b->FindExemplar(e.Exemplar) : nullptr;
    const QChar art = SoArtChar(e.Art);
    if (!b)
        return S(u"Die Signatur ist ungültig.");
    if (!x)
        return S(u"Die Exemplarnummer ist ungültig.");
    if (e.Zustand == 2)
        return S(u"Zum Zeitpunkt der Bearbeitung war die Exemplarbezeichnung ungültig.");
    if (art == u'R' && e.Zustand == 1)
        return S(u"Das Exemplar war nicht ausgeliehen.");
    if (e.Schueler2 == kKeinSchueler2)
        return S(u"Das Exemplar war ausgemustert.");
    const QString o = AndererText(g, e.Schueler2);
    switch (art.unicode()) {
    case u'a':
        return o + S(u" wollte dieses Exemplar ausleihen.");
    case u'r':
        // "angeblich" is added while the copy is still not back now.
        return o + S(u" hat dieses Exemplar ") + (x->Zurueck ? QString() : S(u"angeblich ")) +
               S(u"zurückgegeben.");
    case u'A':
        return S(u"Das Exemplar war bereits ausgeliehen an ") + o + u'.';
    default:
        // Covers "R" and any other letter: a copy returned by now "war bei" the person; one still
        // held by Schueler2 "ist bei"; otherwise it "war bei" them. The quint16 cast compares the
        // holder with the 16-bit person field.
        if (x->Zurueck)
            return S(u"Das Exemplar war bei ") + o + S(u" (jetzt verfügbar).");
        if (quint16(x->Schueler) == e.Schueler2)
            return S(u"Das Exemplar ist bei ") + o + u'.';
        return S(u"Das Exemplar war bei ") + o + u'.';
    }
}

void PrintSondereintraege(ReportEnv &env, const QList<quint16> &ids) {
    const TGlobals &g = env.g;
    PrintLayout pl(env.g, env.dev, env.target);
    int page = 1;
    const QString title = S(u"Sondereinträge");
    if (!pl.BeginDoc(S(u"Bücherei: Sondereinträge")))
        return;
    const double W = env.dev.DruckbereichBreite;
    const double line = pl.Zeilenhoehe;
    pl.PrintSeitenkopf(title);

    pl.SetFont(kTimes, 10);
    pl.PrintTextAt(S(u"Typ-Erklärung:"), 0);
    pl.SetFont(kCourier, 10);
    // The four kind codes are stacked at 2.7; ZeileY then goes back 3 lines, the four lines minus
    // one, so the explanations at 4.2 line up beside them.
    const QStringList arten{S(u"® A -"), S(u"® R -"), S(u"® a -"), S(u"® r -")};
    for (int i = 0; i < arten.size(); ++i) {
        if (i > 0)
            pl.ZeileY += line;
        pl.PrintTextAt(arten[i], 2.7);
    }
    pl.ZeileY -= 3 * line;
    pl.SetFont(kTimes, 10);
    const QStringList erklaerungen{
        S(u"Ausleihe war nicht möglich (Exemplar nicht verfügbar)."),
        S(u"Rückgabe war nicht durch diesem Schüler möglich (Buch war z.B. bei einem anderen)."),
        S(u"Das Exemplar bei diesem Schüler wollte ein anderer ausleihen."),
        S(u"Bei diesem Schüler befand sich das Exemplar, das ein anderer zurückzugeben "
          u"versuchte.")};
    for (int i = 0; i < erklaerungen.size(); ++i) {
        if (i > 0)
            pl.ZeileY += line;
        pl.PrintTextAt(erklaerungen[i], 4.2);
    }
    pl.ZeileY += line;

    pl.SetFont(kArial, 10, false, true);
    pl.PrintTextAt(S(u"Typ"), 0);
    pl.PrintTextAt(S(u"ID"), 0.9);
    pl.PrintTextAt(S(u"Datum"), 1.7);
    pl.PrintTextAt(S(u"Buch"), 3.3);
    pl.PrintTextAt(S(u"Schüler"), 6.3);
    pl.PrintTextAt(S(u"Kommentar"), W - 4.5);
    pl.SetFont(kPfeilFont, 10);
    pl.SetTextAlign(TextAlign::Right);
    pl.PrintTextAt(kPfeil, W);
    pl.SetFont(kArial, 10);
    pl.SetTextAlign(TextAlign::Left);
    pl.ZeileY += line;
    pl.PrintHLine(0, W, pl.ZeileY - 0.05);

    // Ids with no entry are skipped without a row.
    for (quint16 id : ids) {
        const TSoEintrag *e = g.Sonderliste.FindById(id);
        if (!e)
            continue;
        const TBuchSatz *b = g.Buchliste.FindBySignatur(e->Signatur);
        // More room is asked for when the set exists, because its title line is added below the
        // row.
        pl.CheckSeitenumbruch(title, page, b ? 2.2 : 1.2);
        pl.SetFont(kCourier, 10);
        pl.PrintTextAt(S(u"® ") + SoArtChar(e->Art), 0);
        // The partner is shown at the right edge, under the double-arrow head, as the partner's
        // kind letter and id.
        if (e->Partner != 0) {
            pl.SetTextAlign(TextAlign::Right);
            pl.PrintTextAt(PartnerChar(g, *e) + QString::number(e->Partner), W);
            pl.SetTextAlign(TextAlign::Left);
        }
        pl.PrintTextAt(TextRules::padNumber(e->Id, 3), 0.9);
        pl.PrintTextAt(e->Signatur + u'-' + g.FormatExemplarNr(e->Exemplar), 3.3);

        pl.SetFont(kArial, 10);
        pl.PrintTextAt(Datum(e->Datum, false), 1.7);
        // A person not found leaves the Schüler cell empty.
        if (const TSchueler *p = g.Schuelerliste.FindByNummer(e->Schueler))
            pl.PrintCell(PersonText(g, *p), 6.3, W - 4.45);
        // The comment ends 1.1 before the right edge, leaving room for the partner tag.
        pl.PrintCell(e->Text, W - 4.5, W - 1.1);
        if (b) {
            pl.SetFont(kTimes, 10);
            pl.ZeileY += 0.9 * line;
            pl.PrintCell(b->Titel + S(u" (") + b->Autor + u')', 3.3, W);
            pl.SetFont(kArial, 10);
        }
        pl.ZeileY += 0.9 * line;
        // The problem text goes on its own line, indented to the ID column.
        pl.PrintTextAt(SondereintragListenText(g, *e), 0.9);
        pl.ZeileY += 1.2 * line;
    }
    pl.EndDoc();
}

// Heads for check results. For persons the item is clamped to 0 to 2, so 5 gives "mit
// Mehrfachausleihe". For sets, item 1 adds `text` after "bis zu", 2 means withdrawn sets and
// anything else sets without loans. All other tabs give the invalid student numbers for item 1,
// otherwise withdrawn copies.
QString KategorieKopf(int tab, int item, const QString &text) {
    if (tab == Pruef::Personen) {
        const QString s[] = {S(u"ohne Ausleihe"), S(u"mit Langzeitausleihe"),
                             S(u"mit Mehrfachausleihe")};
        return S(u"Schüler ") + s[qBound(0, item, 2)];
    }
    if (tab == Pruef::Buchsaetze) {
        if (item == 1)
            return S(u"Buchsätze ") + S(u"mit Ausleihe bis zu ") + text;
        if (item == 2)
            return S(u"Ausgemusterte ") + S(u"Buchsätze ");
        return S(u"Buchsätze ") + S(u"ohne Ausleihe");
    }
    return item == 1 ? S(u"Ausleihen mit ungültiger Schülernummer") : S(u"Ausgemusterte Exemplare");
}

void PrintKategorieListe(ReportEnv &env, int tab, int item, const QList<PruefRow> &rows,
                         const QString &text) {
    const TGlobals &g = env.g;
    const QString head = KategorieKopf(tab, item, text);
    PrintLayout pl(env.g, env.dev, env.target);
    if (!pl.BeginDoc(head))
        return;
    const double W = env.dev.DruckbereichBreite;
    const double line = pl.Zeilenhoehe;
    pl.PrintSeitenkopf(head);
    int page = 1;

    pl.SetFont(kTimes, 10);
    if (tab == Pruef::Personen) {
        pl.PrintCell(S(u"Schüler"), 1.0, 6.0);
        pl.PrintCell(S(u"Klasse"), 5.9, 7.2);
        // Person rows with item above 0 add the copy, its title and the loan date.
        if (item > 0) {
            pl.PrintTextAt(S(u"Sign/Exempl"), 7.3);
            pl.PrintCell(S(u"Titel"), 10.3, 17.0);
            pl.SetTextAlign(TextAlign::Right);
            pl.PrintTextAt(S(u"seit"), W);
            pl.SetTextAlign(TextAlign::Left);
        }
        pl.ZeileY += 1.2 * line;
    } else if (tab == Pruef::Buchsaetze) {
        pl.PrintTextAt(S(u"Signatur"), 0);
        pl.PrintTextAt(S(u"Titel"), 2.0);
        pl.PrintTextAt(S(u"Autor"), 10.0);
        pl.PrintTextAt(item == 1 ? S(u"Ausleihe") : S(u"seit"), W - 3.0);
        pl.ZeileY += 1.2 * line;
    } else {
        pl.PrintTextAt(S(u"Exemplar"), 0);
        pl.PrintTextAt(S(u"Titel"), 3.0);
        pl.PrintTextAt(item == 1 ? S(u"Schülernummer") : S(u"Autor"), 10.0);
        pl.PrintTextAt(S(u"Datum"), W - 4.5);
        pl.SetTextAlign(TextAlign::Right);
        pl.PrintTextAt(S(u"Ausleihanzahl"), W);
        pl.SetTextAlign(TextAlign::Left);
        pl.ZeileY += line;
    }

    for (const PruefRow &r : rows) {
        // Rows without data are skipped and take no line.
        if (!r.hasData)
            continue;
        pl.CheckSeitenumbruch(head, page, 0);
        pl.SetFont(kArial, 10);
        if (tab == Pruef::Personen) {
            // Where the record is no longer found, cells fall back to the texts stored in the row;
            // QList::value gives an empty string when an index is missing.
            const TSchueler *p = PruefSchueler(g, r);
            pl.PrintTextAt(g.FormatSchuelerNr(r.schueler), 0);
            pl.PrintCell(p ? p->GetNameKomma() : S(u"unbekannt"), 1.0, 6.0);
            pl.PrintCell(p ? p->Klasse : QString(), 5.9, 7.5);
            if (item > 0) {
                const TExemplar *x = PruefExemplar(g, r);
                pl.SetFont(kCourier, 10);
                pl.PrintTextAt(r.signatur + u'-' + g.FormatExemplarNr(r.exemplar), 7.3);
                pl.SetFont(kArial, 10);
                // For persons, the title falls back to stored text 4.
                pl.PrintCell(x ? x->BuchSatz->Titel : r.texts.value(4), 10.3, W - 1.8);
                pl.SetTextAlign(TextAlign::Right);
                pl.PrintTextAt(
                    x && x->Ausleihdatum != 0 ? Datum(x->Ausleihdatum, false) : S(u"unbekannt"), W);
                pl.SetTextAlign(TextAlign::Left);
            }
        } else if (tab == Pruef::Buchsaetze) {
            const TBuchSatz *b = PruefBuchSatz(g, r);
            pl.SetFont(kCourier, 10);
            pl.PrintTextAt(r.signatur, 0);
            pl.SetFont(kArial, 10);
            pl.PrintCell(b ? b->Titel : r.texts.value(1), 2.0, 9.9);
            pl.PrintCell(b ? b->Autor : r.texts.value(2), 10.0, W - 3.1);
            pl.PrintCell(r.texts.value(3), W - 3.0, W);
        } else {
            const TExemplar *x = PruefExemplar(g, r);
            pl.SetFont(kCourier, 10);
            pl.PrintTextAt(r.signatur + u'-' + g.FormatExemplarNr(r.exemplar), 0);
            pl.SetFont(kArial, 10);
            pl.PrintCell(x ? x->BuchSatz->Titel : r.texts.value(1), 3.0, 9.9);
            // For copies, column 10.0 shows the stored text 2 for item 1 or when the copy is gone,
            // otherwise the set's author.
            pl.PrintCell(item == 1 || !x ? r.texts.value(2) : x->BuchSatz->Autor, 10.0, W - 4.6);
            pl.PrintCell(r.texts.value(3), W - 4.5, W - 2.6);
            pl.SetTextAlign(TextAlign::Right);
            pl.PrintTextAt(r.texts.value(4), W);
            pl.SetTextAlign(TextAlign::Left);
        }
        pl.ZeileY += line;
    }
    pl.EndDoc();
}
