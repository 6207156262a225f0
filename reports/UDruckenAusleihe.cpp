/*
 * Prints borrower lending lists. For one borrower, PrintAusleihliste makes a job headed with the
 * school's name. PrintAusleihlisten puts several borrowers in one job, either a page each or
 * packed one after another. Both use PrintAusleiherBlock, which prints the date, the borrower's
 * name, an optional instruction, a table of loans, the special entries and a count. When the page
 * is full mid-block, the block goes on behind a continuation head. The table columns come from
 * Spalten, which shifts them right for the tick column and for 8-character signatures.
 */
#include "reports/UDruckenAusleihe.h"

#include "platform/Prompts.h"
#include "platform/TextRules.h"
#include "records/Globals.h"

namespace {
const QString kTimes = QStringLiteral("Times New Roman");
const QString kArial = QStringLiteral("Arial");
const QString kCourier = QStringLiteral("Courier New");

struct Spalten {
    // o is the width of the tick column (0.5 cm with ticks). s is extra room for 8-character
    // signatures (0.7 cm). With both, the author column starts at 2.3 + 0.5 + 0.7 = 3.5 cm and the
    // title column at 8.0 cm.
    double o, s;
    double autor() const { return 2.3 + o + s; }
    double autorEnde() const { return 6.75 + o + s; }
    double titel() const { return 6.8 + o + s; }
};

Spalten SpaltenFor(const PrintLayout &pl, bool mitHaken) {
    return {mitHaken ? 0.5 : 0.0, pl.g().SigLen == 8 ? 0.7 : 0.0};
}

QString NameNummer(const TGlobals &g, const TSchueler &s) {
    // Gives, for example, "Name (Nr), Klasse 7b": the formatted pupil number, then the class
    // label.
    return s.GetName() + QStringLiteral(" (") + g.FormatSchuelerNr(s.Nummer) +
           QStringLiteral("), ") + KlassenLabel(g, s);
}

QString KurzDatum(TDateTime d) {
    return PrintLayout::FormatDatum(DateTimeToDate(d), false);
}

void Collect(const TGlobals &g, const TSchueler &s, QList<TExemplar *> &ausleihen,
             QList<TSoEintrag *> &eintraege) {
    // Loans are looked up by the signed pupil number, special entries by the plain number.
    g.Buchliste.CollectAusleihen(ausleihen, s.SignedNummer());
    g.Sonderliste.CollectForSchueler(eintraege, s.Nummer, true);
}

void PrintListenkopf(ReportEnv &env, PrintLayout &pl) {
    pl.SetFont(kTimes, 11, false, true);
    pl.PrintTextAt(env.SchulName + QStringLiteral(": Liste der ausgeliehenen Bücher für"), 0);
    // The borrower's name follows on the next line, printed by PrintAusleiherBlock.
    pl.ZeileY += pl.Zeilenhoehe;
}

bool SeiteVoll(const PrintLayout &pl) {
    // The page counts as full when less than one line of the current font fits below the cursor.
    return pl.CmToPixelY(pl.dev().DruckbereichHoehe - pl.ZeileY) < pl.ZeilenPixel();
}
} // namespace

double AusleiherBlockHoehe(qsizetype n, bool mitHaken, double zeilenhoehe) {
    // An empty block needs 2.1 lines. Otherwise it needs one line per entry plus 3.5 for the name,
    // the head and the count. Ticks add 2 lines for the instruction. Example: n = 4 with ticks and
    // a line of 0.5 cm gives (4 + 3.5) * 0.5 + 1 = 4.75 cm.
    double h = n == 0 ? 2.1 * zeilenhoehe : (double(n) + 3.5) * zeilenhoehe;
    if (mitHaken)
        h += 2 * zeilenhoehe;
    return h;
}

bool AusleiherBlockNeueSeite(double zeileY, double hoehe, double druckbereichHoehe) {
    // A block taller than the whole printable area never forces a new page; it starts where it is
    // and breaks inside the block.
    return hoehe < druckbereichHoehe && zeileY + hoehe > druckbereichHoehe;
}

QString KlassenLabel(const TGlobals &g, const TSchueler &s) {
    // Classes below grade 4 and labels that don't parse as a positive number are shown as they
    // stand. Grades below JgStart get "Klasse ". Numeric labels from JgStart up become "n.
    // Jahrgang".
    const int jg = g.JahrgangOfKlasse(s.Klasse);
    if (jg < 4)
        return s.Klasse;
    if (jg < g.JgStart)
        return QStringLiteral("Klasse ") + s.Klasse;
    bool ok = false;
    const int n = s.Klasse.toInt(&ok);
    if (ok && n >= 1)
        return s.Klasse + QStringLiteral(". Jahrgang");
    return s.Klasse;
}

QString SondereintragText(const TGlobals &g, const TSoEintrag &e) {
    const QString nr = g.FormatExemplarNr(e.Exemplar);
    const QChar art = SoArtChar(e.Art);
    QString prefix;
    // The kind character picks the prefix. 'a', 'A' and 'r' have their own prefixes. Every other
    // kind, 'R' included, reads as a return.
    switch (art.unicode()) {
    case u'a':
        prefix = QStringLiteral("Hinweis: ") + e.Signatur + u'-' + nr + u' ';
        break;
    case u'A':
        prefix = e.Signatur + QStringLiteral("-Ausleihe: ") + nr + u' ';
        break;
    case u'r':
        prefix = QStringLiteral("Notiz: ") + e.Signatur + u'-' + nr + u' ';
        break;
    default:
        prefix = e.Signatur + QStringLiteral("-Rückgabe: ") + nr + u' ';
        break;
    }
    // The second pupil may be unknown. The text then says "Unbekannt" or "UNBEKANNT" with the
    // padded number instead of a name and class.
    const TSchueler *other = g.Schuelerliste.FindByNummer(e.Schueler2);
    const QString otherNr = TextRules::padNumber(e.Schueler2, 3);
    auto ausgeliehenAn = [&]() {
        if (!other)
            return QStringLiteral("ist ausgeliehen an Unbekannt (") + otherNr +
                   QStringLiteral(").");
        return QStringLiteral("ist ausgeliehen an ") + other->GetName() + QStringLiteral(" (") +
               otherNr + QStringLiteral("), ") + other->Klasse;
    };
    QString state;
    // For 'a' and 'A' the order is as follows. Zustand 2 means the copy does not exist. No second
    // pupil means the copy is retired. 'A' says who holds the copy, and 'a' says who should have
    // received it.
    if (art == u'a' || art == u'A') {
        if (e.Zustand == 2)
            state = QStringLiteral("existiert nicht.");
        else if (e.Schueler2 == kKeinSchueler2)
            state = QStringLiteral("ist ausgemustert.");
        else if (art == u'A')
            state = ausgeliehenAn();
        else if (!other)
            state =
                QStringLiteral("ist angeblich bei UNBEKANNT (") + otherNr + QStringLiteral(").");
        else
            state = QStringLiteral("sollte ") + other->GetName() + QStringLiteral(" (") + otherNr +
                    QStringLiteral("), ") + other->Klasse + QStringLiteral(", erhalten");
    } else {
        // Return-type kinds also check Zustand 1 (not borrowed) before the retired case.
        if (e.Zustand == 2)
            state = QStringLiteral("existiert nicht.");
        else if (e.Zustand == 1)
            state = QStringLiteral("ist nicht ausgeliehen");
        else if (e.Schueler2 == kKeinSchueler2)
            state = QStringLiteral("ist ausgemustert.");
        else if (art == u'R')
            state = ausgeliehenAn();
        else {
            const TExemplar *ex = e.GetExemplar(g.Buchliste);
            // "angeblich" is added unless the copy is found and marked as returned.
            const QString w = (ex && ex->Zurueck) ? QString() : QStringLiteral("angeblich ");
            if (!other)
                state = QStringLiteral("ist ") + w +
                        QStringLiteral("zurückgegeben von UNBEKANNT (") + otherNr +
                        QStringLiteral(").");
            else
                state = QStringLiteral("ist ") + w + QStringLiteral("von ") + other->GetName() +
                        QStringLiteral(" (") + otherNr + QStringLiteral("), ") + other->Klasse +
                        QStringLiteral(", zurückgegeben");
        }
    }
    return prefix + state;
}

void PrintAusleihTabellenkopf(PrintLayout &pl, bool mitHaken) {
    // The column headings share the line, and "Ausleihdatum" is right-aligned at the page edge.
    // The rule goes one line below them. The cursor then moves 1.2 lines, plus half a line with
    // ticks, and italics are switched off for the rows.
    const Spalten sp = SpaltenFor(pl, mitHaken);
    const double breite = pl.dev().DruckbereichBreite;
    pl.SetFont(kArial, 10, false, true);
    pl.PrintTextAt(QStringLiteral("Signatur/Nr."), sp.o);
    pl.PrintTextAt(QStringLiteral("Autor(in)"), sp.autor());
    pl.PrintTextAt(QStringLiteral("Titel"), sp.titel());
    pl.PrintTextAt(QStringLiteral("Kommentar"), 13.7);
    pl.SetTextAlign(TextAlign::Right);
    pl.PrintTextAt(QStringLiteral("Ausleihdatum"), breite);
    pl.SetTextAlign(TextAlign::Left);
    pl.PrintHLine(0, breite, pl.ZeileY + pl.Zeilenhoehe);
    pl.SetItalic(false);
    pl.ZeileY += 1.2 * pl.Zeilenhoehe;
    if (mitHaken)
        pl.ZeileY += 0.5 * pl.Zeilenhoehe;
}

void PrintAusleihFortsetzungskopf(PrintLayout &pl, const TSchueler &schueler, bool mitTabellenkopf,
                                  bool mitHaken) {
    pl.NewPage();
    // The heading keeps the point size already in use, not a fixed one.
    const double size = pl.canvas().font().pointSize;
    pl.SetFont(kTimes, size, false, true);
    pl.PrintTextAt(QStringLiteral("Fortsetzung der Ausleiheliste für:"), 0);
    pl.SetFont(kTimes, size, true, false);
    pl.PrintTextAt(NameNummer(pl.g(), schueler), 5.2);
    pl.ZeileY += pl.Zeilenhoehe;
    pl.SetBold(false);
    if (mitTabellenkopf)
        PrintAusleihTabellenkopf(pl, mitHaken);
}

void PrintAusleiherBlock(PrintLayout &pl, const TSchueler &schueler,
                         const QList<TExemplar *> &ausleihen, const QList<TSoEintrag *> &eintraege,
                         bool mitHaken) {
    const TGlobals &g = pl.g();
    const double breite = pl.dev().DruckbereichBreite;
    const qsizetype n = ausleihen.size() + eintraege.size();
    Canvas &c = pl.canvas();

    // The pen is set to 0.015 cm, converted to pixels, for the rules in this block.
    c.setPenWidth(pl.CmToPixelX(0.015));
    pl.SetTextAlign(TextAlign::Right);
    pl.PrintTextAt(QStringLiteral("Stand: ") + PrintLayout::FormatDatum(pl.GetStandDatum(), true),
                   breite);
    pl.SetTextAlign(TextAlign::Left);

    // The face and size in use are kept, and only the name is set bold.
    CanvasFont f = c.font();
    f.italic = false;
    f.bold = true;
    c.setFont(f);
    pl.PrintTextAt(NameNummer(g, schueler), 0);
    f.bold = false;
    c.setFont(f);
    pl.ZeileY += 1.1 * pl.Zeilenhoehe;

    pl.SetFont(kArial, 10);
    // The instruction takes two lines and appears only when there are rows to tick.
    if (mitHaken && n > 0) {
        pl.PrintWrapped(
            QStringLiteral("Bitte in der ersten Spalte (O) ankreuzen, welche der Bücher "
                           "abgegeben werden und DIESE LISTE unbedingt zusammen mit den "
                           "SORTIERTEN Büchern zurückgeben!"),
            0, breite, 2 * pl.Zeilenhoehe);
        pl.ZeileY += 2 * pl.Zeilenhoehe;
    }

    pl.SetItalic(true);
    // With no entries, the block ends after this message without moving the cursor past it.
    if (n == 0) {
        pl.PrintTextAt(QStringLiteral("Für ") + schueler.GetName() +
                           QStringLiteral(" sind keine Ausleihen registriert."),
                       0);
        return;
    }

    PrintAusleihTabellenkopf(pl, mitHaken);
    const Spalten sp = SpaltenFor(pl, mitHaken);
    for (qsizetype i = 0; i < ausleihen.size(); ++i) {
        const TExemplar *e = ausleihen[i];
        const TBuchSatz *b = e->BuchSatz;
        pl.SetFont(kArial, 10);
        if (mitHaken)
            pl.PrintTextAt(QStringLiteral("O"), 0);
        pl.SetFont(kCourier, 10);
        pl.PrintTextAt(b->Signatur + u'-' + g.FormatExemplarNr(e->Nummer), sp.o);
        pl.SetFont(kArial, 10);
        pl.PrintCell(b->Autor, sp.autor(), sp.autorEnde());
        pl.PrintCell(b->Titel, sp.titel(), 13.65);
        // An Ausleihdatum of 0 means no date. The comment cell then runs to the page edge instead
        // of stopping at 17.25 cm.
        const bool mitDatum = e->Ausleihdatum != 0;
        pl.PrintCell(e->Kommentar, 13.7, mitDatum ? 17.25 : breite);
        if (mitDatum) {
            pl.SetTextAlign(TextAlign::Right);
            pl.PrintTextAt(KurzDatum(e->Ausleihdatum), breite);
            pl.SetTextAlign(TextAlign::Left);
        }
        // With ticks, each row is 1.5 lines tall, leaving room to mark the "O".
        pl.ZeileY += mitHaken ? 1.5 * pl.Zeilenhoehe : pl.Zeilenhoehe;
        // The table head is repeated only if more loans follow. Special entries continue without
        // one.
        if (SeiteVoll(pl))
            PrintAusleihFortsetzungskopf(pl, schueler, i + 1 < ausleihen.size(), mitHaken);
    }

    for (const TSoEintrag *e : eintraege) {
        pl.SetFont(kCourier, 10);
        pl.PrintTextAt(
            QStringLiteral(" ® ") + SoArtChar(e->Art) + u'-' + TextRules::padNumber(e->Id, 3), 0);
        pl.SetFont(kTimes, 10);
        pl.PrintCell(SondereintragText(g, *e), 1.9, 13.4);
        pl.SetFont(kArial, 10);
        pl.PrintTextAt(KurzDatum(e->Datum), 13.5);
        pl.PrintCell(e->Text, 15.0, breite);
        pl.ZeileY += pl.Zeilenhoehe;
        if (SeiteVoll(pl))
            PrintAusleihFortsetzungskopf(pl, schueler, false, mitHaken);
    }

    int anzahl = int(ausleihen.size());
    // Only special entries of Art 1 count as books on loan, along with every regular loan.
    for (const TSoEintrag *e : eintraege)
        if (e->Art == 1)
            ++anzahl;
    pl.SetItalic(true);
    pl.PrintHLine(0, breite, pl.ZeileY);
    pl.ZeileY += 0.2 * pl.Zeilenhoehe;
    pl.PrintTextAt(
        QString::number(anzahl) +
            (anzahl == 1 ? QStringLiteral(" Buch ist") : QStringLiteral(" Bücher sind")) +
            QStringLiteral(" ausgeliehen."),
        0);
    pl.SetItalic(false);
}

void PrintAusleihliste(ReportEnv &env, const TSchueler &schueler, bool mitHaken) {
    QList<TExemplar *> ausleihen;
    QList<TSoEintrag *> eintraege;
    Collect(env.g, schueler, ausleihen, eintraege);
    // An empty list is printed only if the user answers Yes.
    if (ausleihen.isEmpty() && eintraege.isEmpty() &&
        env.prompts.ask(QStringLiteral("Die Ausleihliste ist leer. Soll dennoch gedruckt werden?"),
                        QStringLiteral("Drucken ..."), MsgButtons::YesNo) != MsgButton::Yes)
        return;
    PrintLayout pl(env.g, env.dev, env.target);
    // A job that does not start prints nothing. No job is open, so nothing needs ending.
    if (!pl.BeginDoc(QStringLiteral("Ausleihe für ") + schueler.Nachname))
        return;
    PrintListenkopf(env, pl);
    PrintAusleiherBlock(pl, schueler, ausleihen, eintraege, mitHaken);
    pl.EndDoc();
}

void PrintAusleihlisten(ReportEnv &env, const QList<const TSchueler *> &schueler,
                        bool seiteJeSchueler, bool mitHaken, bool leereDrucken,
                        const QString &titel) {
    if (schueler.isEmpty())
        return;
    // A single pupil goes through PrintAusleihliste, which uses its own title and empty-list
    // prompt. seiteJeSchueler, leereDrucken and titel are then not used.
    if (schueler.size() == 1) {
        PrintAusleihliste(env, *schueler.front(), mitHaken);
        return;
    }
    PrintLayout pl(env.g, env.dev, env.target);
    if (!pl.BeginDoc(QStringLiteral("Ausleihe für ") + titel))
        return;
    bool erster = true;
    for (const TSchueler *s : schueler) {
        QList<TExemplar *> ausleihen;
        QList<TSoEintrag *> eintraege;
        Collect(env.g, *s, ausleihen, eintraege);
        const qsizetype n = ausleihen.size() + eintraege.size();
        // A skipped empty borrower leaves erster unchanged, so the first printed block still has
        // no page or gap before it.
        if (n == 0 && !leereDrucken)
            continue;
        pl.SetFont(kTimes, 11, false, true);
        if (seiteJeSchueler) {
            // Each borrower gets a page of their own with the school heading. The first one uses
            // the job's first page.
            if (!erster)
                pl.NewPage();
            PrintListenkopf(env, pl);
        } else {
            // Packed blocks are two lines apart. A block that would run off the page starts on a
            // new one, judged by its estimated height.
            if (!erster)
                pl.ZeileY += 2 * pl.Zeilenhoehe;
            const double h = AusleiherBlockHoehe(n, mitHaken, pl.Zeilenhoehe);
            if (AusleiherBlockNeueSeite(pl.ZeileY, h, env.dev.DruckbereichHoehe))
                pl.NewPage();
        }
        erster = false;
        PrintAusleiherBlock(pl, *s, ausleihen, eintraege, mitHaken);
    }
    pl.EndDoc();
}
