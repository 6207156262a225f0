/*
 * Prints stock and borrower reports as print jobs: the holders of copies grouped by book set,
 * person lists in one or two columns, book set lists with optional extra lines, a copy list in
 * three kinds and the inventory grid of one set. Each entry point builds a Job, opens the document
 * with BeginDoc, prints a page head, then walks its list, moving pl.ZeileY down row by row. Before
 * each row or block it calls CheckSeitenumbruch with the head text, the page counter and the room
 * still needed, and it closes with EndDoc. X positions are measured from the left edge of the
 * print area, which is W wide.
 */
#include "reports/UDruckenListen.h"

#include "platform/Prompts.h"
#include "records/Globals.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kTimes = QStringLiteral("Times New Roman");
const QString kArial = QStringLiteral("Arial");
const QString kCourier = QStringLiteral("Courier New");

// Date with the long year; KurzDatum below passes false to the same formatter.
QString LangDatum(TDateTime d) {
    return PrintLayout::FormatDatum(DateTimeToDate(d), true);
}
QString KurzDatum(TDateTime d) {
    return PrintLayout::FormatDatum(DateTimeToDate(d), false);
}

// The job frame with its page counter: begins the document, ends it when done.
struct Job {
    ReportEnv &env;
    PrintLayout pl;
    // Starts at 1 and is passed by reference to each CheckSeitenumbruch, so all page breaks of one
    // job share a single count.
    int page = 1;
    Job(ReportEnv &e) : env(e), pl(e.g, e.dev, e.target) {}
    // Print area width in the units of ZeileY and the column positions; PrintBuecherliste converts
    // pixel heights to these units with PixelProCmY.
    double W() const { return env.dev.DruckbereichBreite; }
    double line() const { return pl.Zeilenhoehe; }
};

// Column heads are Arial 10 italic; each caller switches italics off again after its heads, and
// the rows then use that font.
void Italic10Head(PrintLayout &pl) {
    pl.SetFont(kArial, 10, false, true);
}
} // namespace

// --- set lenders ---

bool PrintBuchsatzAusleihen(ReportEnv &env, const QList<const TExemplar *> &exemplare,
                            const QString &untertitel) {
    // No copies means no job, so no empty document is opened.
    if (exemplare.isEmpty())
        return false;
    Job j(env);
    PrintLayout &pl = j.pl;
    if (!pl.BeginDoc(QStringLiteral("Buchsatz-Ausleiher")))
        return false;
    const TGlobals &g = env.g;
    pl.PrintSeitenkopf(QStringLiteral("Buchsatz-Ausleihe"));
    // The set of the previous row: a new set head is printed only when the set changes, so copies
    // of one set should arrive next to each other, or their head repeats.
    const TBuchSatz *vorher = nullptr;
    for (const TExemplar *e : exemplare) {
        const TBuchSatz *b = e->BuchSatz;
        const QString titel = QStringLiteral("Ausleihen des Buchsatzes ") + b->Signatur;
        if (b != vorher) {
            vorher = b;
            // A rule four times the current pen width separates the sets; the following
            // SetPenWidth puts the pen back to its old width.
            const int pen = pl.PenWidth();
            pl.SetPenWidth(4 * pen);
            pl.PrintHLine(0, j.W(), pl.ZeileY);
            pl.ZeileY += 0.2;
            pl.SetPenWidth(4 * pen / 4);
            // Room for the set head block: the title line and the column heads, plus one line each
            // for a subtitle-driven title line and for an author. With both, that is 4 lines plus
            // the 0.2 gap.
            const double need =
                (2 + (untertitel.isEmpty() ? 0 : 1) + (b->Autor.isEmpty() ? 0 : 1)) * j.line() +
                0.2;
            pl.CheckSeitenumbruch(titel, j.page, need);
            pl.SetFont(kTimes, 11, false, true);
            pl.SetTextAlign(TextAlign::Left);
            // Without a subtitle the set title stands in the head line; with one, the head names
            // the subtitle and the title moves to a line of its own below.
            if (untertitel.isEmpty())
                pl.PrintTextAt(QStringLiteral("Exemplare des Buchsatzes ") + b->Signatur +
                                   QStringLiteral(": ") + b->Titel,
                               0);
            else
                pl.PrintTextAt(QStringLiteral("Exemplare des Buchsatzes ") + b->Signatur +
                                   QStringLiteral(", ausgeliehen ") + untertitel,
                               0);
            pl.ZeileY += j.line();
            if (!untertitel.isEmpty()) {
                pl.SetItalic(false);
                pl.PrintTextAt(QStringLiteral("Titel: ") + b->Titel, 0);
                pl.ZeileY += j.line();
            }
            if (!b->Autor.isEmpty()) {
                pl.PrintTextAt(QStringLiteral("Autor: ") + b->Autor, 0);
                pl.ZeileY += j.line();
            }
            Italic10Head(pl);
            pl.PrintTextAt(QStringLiteral("Exempl."), 0);
            pl.PrintTextAt(QStringLiteral("Ausleiher"), 2.2);
            pl.PrintTextAt(QStringLiteral("Klasse"), 8.2);
            pl.PrintTextAt(QStringLiteral("Ausleihdatum/Kommentar"), 9.7);
            pl.SetItalic(false);
            pl.PrintHLine(0, j.W(), pl.ZeileY + j.line());
            pl.ZeileY += 1.2 * j.line();
        }
        // Each copy row checks for a page break with no extra room needed.
        pl.CheckSeitenumbruch(titel, j.page, 0);
        pl.SetTextAlign(TextAlign::Right);
        // Copy numbers are right-aligned so that they end at 1.3.
        pl.PrintTextAt(g.FormatExemplarNr(e->Nummer), 1.3);
        pl.SetTextAlign(TextAlign::Left);
        // Withdrawn copies print "ausgemustert"; a holder number missing from Schuelerliste prints
        // "unbekannt" and leaves the class column empty.
        if (e->Schueler == kAusgeschieden) {
            pl.PrintTextAt(QStringLiteral("ausgemustert"), 2.2);
        } else if (const TSchueler *s = g.Schuelerliste.FindByNummer(e->Schueler)) {
            pl.PrintCell(s->GetNameKomma(), 2.2, 8.15);
            pl.PrintCell(s->Klasse, 8.2, 9.65);
        } else {
            pl.PrintTextAt(QStringLiteral("unbekannt"), 2.2);
        }
        // A date of 0 means none is known, so the cell stays empty.
        if (e->Ausleihdatum != 0)
            pl.PrintCell(LangDatum(e->Ausleihdatum), 9.7, 12.05);
        if (!e->Kommentar.isEmpty())
            pl.PrintCell(e->Kommentar, 12.1, j.W());
        pl.ZeileY += j.line();
    }
    pl.EndDoc();
    return true;
}

// --- persons ---

bool PrintSchuelerliste(ReportEnv &env, const QList<const TSchueler *> &personen, bool zweiSpaltig,
                        bool mitKlasse) {
    Job j(env);
    PrintLayout &pl = j.pl;
    if (!pl.BeginDoc(QStringLiteral("Schülerliste")))
        return false;
    const QString head = QStringLiteral("Liste der Schülerinnen und Schüler:");
    pl.PrintSeitenkopf(head);
    const double W = j.W();
    // The name column starts at 2.2 when a class column (from 1.3 to 2.15) comes before it,
    // otherwise at 1.3.
    const double N = mitKlasse ? 2.2 : 1.3;
    Italic10Head(pl);
    auto heads = [&](double o) {
        pl.SetTextAlign(TextAlign::Right);
        pl.PrintTextAt(QStringLiteral("Nr."), o + 1.1);
        pl.SetTextAlign(TextAlign::Left);
        if (mitKlasse)
            pl.PrintTextAt(QStringLiteral("Kl."), o + 1.3);
        pl.PrintTextAt(QStringLiteral("Name"), o + N);
    };
    heads(0);
    // In two-column mode the second set of heads starts at half the width.
    if (zweiSpaltig)
        heads(W / 2);
    pl.ZeileY += j.line();
    pl.PrintHLine(0, W, pl.ZeileY - 0.05);
    pl.SetItalic(false);

    const qsizetype n = personen.size();
    // Two columns are filled down, then across: for 7 persons rows = 4, the left column holds
    // indices 0 to 3 and the right one 4 to 6, with no right cell in the last row. The split
    // covers the whole list and is not made per page.
    const qsizetype rows = zweiSpaltig ? (n + 1) / 2 : n;
    auto person = [&](const TSchueler *s, double o, double nameEnde) {
        pl.SetTextAlign(TextAlign::Right);
        pl.PrintTextAt(env.g.FormatSchuelerNr(s->Nummer), o + 1.1);
        pl.SetTextAlign(TextAlign::Left);
        if (mitKlasse)
            pl.PrintCell(s->Klasse, o + 1.3, o + 2.15);
        pl.PrintCell(s->GetNameKomma(), o + N, nameEnde);
    };
    for (qsizetype i = 0; i < rows; ++i) {
        pl.CheckSeitenumbruch(head, j.page, 0);
        person(personen[i], 0, zweiSpaltig ? W / 2 : W);
        if (zweiSpaltig && i + rows < n)
            person(personen[i + rows], W / 2, W);
        pl.ZeileY += j.line();
    }
    pl.EndDoc();
    return true;
}

// --- book sets ---

QString BestandText(const TBuchSatz &b) {
    // CountAusgeliehen fills w with the withdrawn copies and l with the lent ones; what is left is
    // available. With 30 copies, 12 lent and 2 withdrawn the text reads "30 Exemplare, davon 12
    // ausgeliehen, 16 verfügbar, 2 ausgemustert.".
    int w = 0, l = 0;
    b.CountAusgeliehen(w, l);
    const int n = b.Exemplare.Count();
    QString t = QString::number(n) + QStringLiteral(" Exemplare, davon ") + QString::number(l) +
                QStringLiteral(" ausgeliehen, ") + QString::number(n - l - w) +
                QStringLiteral(" verfügbar");
    // The withdrawn part is added only when there are any.
    if (w != 0)
        t += QStringLiteral(", ") + QString::number(w) + QStringLiteral(" ausgemustert");
    return t + u'.';
}

bool PrintBuecherliste(ReportEnv &env, const QList<const TBuchSatz *> &saetze, bool mitAnzahlen,
                       bool mitBemerkung, bool mitVerlagPreis) {
    Job j(env);
    PrintLayout &pl = j.pl;
    if (!pl.BeginDoc(QStringLiteral("Bücherliste")))
        return false;
    // The head says "all sets" only when the list is as long as the whole book list.
    const QString head = saetze.size() == env.g.Buchliste.Count()
                             ? QStringLiteral("Liste der Buchsätze:")
                             : QStringLiteral("Liste ausgewählter Buchsätze");
    pl.PrintSeitenkopf(head);
    const double W = j.W(), line = j.line();
    Italic10Head(pl);
    pl.PrintTextAt(QStringLiteral("Signatur"), 0);
    pl.PrintTextAt(mitVerlagPreis ? QStringLiteral("Autor/Verlag") : QStringLiteral("Autor"), 2.0);
    pl.PrintTextAt(mitVerlagPreis ? QStringLiteral("Titel/Preis") : QStringLiteral("Titel"), 7.5);
    pl.ZeileY += line;
    pl.PrintHLine(0, W, pl.ZeileY - 0.05);
    pl.SetItalic(false);
    // Number of extra lines under each title, from 0 to 3; when there are any, the title lines are
    // set in bold to stand out from them.
    const int m = int(mitAnzahlen) + int(mitBemerkung) + int(mitVerlagPreis);
    for (const TBuchSatz *b : saetze) {
        if (m > 0)
            pl.SetBold(true);
        // A title may wrap over several lines between 7.5 and W; its height comes back in pixels
        // and is turned into ZeileY units.
        const int h = pl.WrappedHeight(b->Titel, 7.5, W);
        const double hCm = h / env.dev.PixelProCmY;
        // The room asked for reaches the top of the last extra line: the title height, then 0.9
        // line per extra line after the first. The Verlag/Preis line is counted even when it is
        // skipped below.
        pl.CheckSeitenumbruch(head, j.page, hCm + 0.9 * line * (m - 1));
        if (m > 0)
            pl.SetBold(true);
        pl.PrintCell(b->Autor, 2.0, 7.45);
        pl.PrintWrapped(b->Titel, 7.5, W, hCm);
        pl.SetBold(false);
        pl.SetFont(kCourier, 11);
        // The signature goes on the first title line in Courier; the extras that follow go back to
        // Arial 10.
        pl.PrintTextAt(b->Signatur, 0);
        pl.SetFont(kArial, 10);
        // Moves to the last line of the wrapped title, so each extra line lands 0.9 line below the
        // previous one.
        pl.ZeileY += hCm - 0.9 * line;
        if (mitVerlagPreis && (!b->Verlag.isEmpty() || !b->Preis.isEmpty())) {
            pl.ZeileY += 0.9 * line;
            pl.PrintCell(b->Verlag, 2.0, 7.45);
            pl.PrintTextAt(b->Preis, 7.5);
        }
        if (mitBemerkung) {
            pl.ZeileY += 0.9 * line;
            pl.PrintCell(b->Bemerkung, 2.0, W);
        }
        if (mitAnzahlen) {
            pl.ZeileY += 0.9 * line;
            pl.PrintTextAt(BestandText(*b), 2.0);
        }
        // A slightly larger step separates one set from the next.
        pl.ZeileY += 1.1 * line;
    }
    pl.EndDoc();
    return true;
}

// --- copies of one set ---

bool PrintExemplarliste(ReportEnv &env, const QList<const TExemplar *> &exemplare, bool mitAnzahl,
                        bool mitLetztem, ExemplarlistenArt art) {
    // With no copies there is a message instead of a job.
    if (exemplare.isEmpty()) {
        env.prompts.info(QStringLiteral("Keine Exemplare entsprechen der gewählten Auswahl,\r"
                                        "deshalb wird nichts gedruckt."),
                         QStringLiteral("Exemplarliste"));
        return false;
    }
    const TGlobals &g = env.g;
    // The head and the file title name the set of the first copy only.
    const TBuchSatz *b = exemplare.first()->BuchSatz;
    Job j(env);
    PrintLayout &pl = j.pl;
    if (!pl.BeginDoc(QStringLiteral("Exemplarliste für ") + b->Signatur))
        return false;
    const double W = j.W(), line = j.line();
    const QString welche = art == ExemplarlistenArt::Ausgeliehen  ? QStringLiteral(" ausgeliehenen")
                           : art == ExemplarlistenArt::Verfuegbar ? QStringLiteral(" verfügbaren")
                                                                  : QString();
    pl.PrintSeitenkopf(QStringLiteral("Eigenschaften der") + welche +
                       QStringLiteral(" Exemplare des Buchsatzes ") + b->Signatur + u':');
    pl.SetFont(kTimes, 11);
    pl.PrintCell(QStringLiteral("Titel: ") + b->Titel + QStringLiteral(", Autor: ") + b->Autor, 0,
                 W);
    pl.ZeileY += 1.5 * line;
    // Only the list of all copies with the last returner marks each row "a" or "v", so it alone
    // prints the legend for these letters.
    const bool alleMitLetztem = art == ExemplarlistenArt::Alle && mitLetztem;
    if (alleMitLetztem) {
        pl.SetFont(kArial, 9);
        pl.PrintTextAt(QStringLiteral("„a”: ausgeliehen, „v”: verfügbar"), 0);
        pl.ZeileY += line;
    }
    Italic10Head(pl);
    pl.PrintTextAt(QStringLiteral("Exempl."), 0);
    // Start of the name column; it moves to 2.0 when the "a"/"v" letter at 1.45 needs room before
    // it.
    double N = 1.6;
    switch (art) {
    case ExemplarlistenArt::Ausgeliehen:
        pl.PrintTextAt(QStringLiteral("Ausgeliehen an"), 1.6);
        pl.PrintTextAt(QStringLiteral("Ausleihdatum/Kommentar"), 10.7);
        break;
    case ExemplarlistenArt::Verfuegbar:
        pl.PrintTextAt(QStringLiteral("Zurückgegeben von (falls bekannt)"), 1.6);
        pl.PrintTextAt(QStringLiteral("Rückgabedatum/Kommentar"), 10.7);
        break;
    case ExemplarlistenArt::Alle:
        if (mitLetztem) {
            N = 2.0;
            pl.PrintTextAt(QStringLiteral("Ausgeliehen an / zurück von"), 2.0);
        } else {
            pl.PrintTextAt(QStringLiteral("Ausgeliehen an"), 1.6);
        }
        pl.PrintTextAt(QStringLiteral("Datum/Kommentar"), 10.9);
        break;
    }
    pl.PrintTextAt(QStringLiteral("Schülernr. / Klasse"), 7.5);
    // Right limit for the comment column; with counts, the last 2.0 of the width holds the loan
    // count.
    double R = W;
    if (mitAnzahl) {
        R = W - 2.0;
        pl.PrintTextAt(QStringLiteral("Ausleihen"), R);
    }
    pl.ZeileY += line;
    pl.SetItalic(false);
    pl.PrintHLine(0, W, pl.ZeileY);
    pl.ZeileY += 0.5 * line;

    auto nrKlasse = [&](const TSchueler *s) {
        return g.FormatSchuelerNr(s->Nummer) + QStringLiteral(" / ") + s->Klasse;
    };
    for (const TExemplar *e : exemplare) {
        pl.CheckSeitenumbruch(QStringLiteral("Exemplareigenschaften von ") + b->Signatur, j.page,
                              0);
        pl.PrintCell(g.FormatExemplarNr(e->Nummer), 0.1, 2.5);
        if (alleMitLetztem)
            pl.PrintTextAt(e->Zurueck ? QStringLiteral("v") : QStringLiteral("a"), 1.45);
        // A copy not returned shows its holder, class and loan date. A returned copy shows its
        // last returner only when mitLetztem is set, otherwise just its comment.
        if (!e->Zurueck) {
            // A withdrawn copy says so; "unbekannt" would read as a loan to an unknown borrower.
            const TSchueler *s =
                e->Schueler == kAusgeschieden ? nullptr : g.Schuelerliste.FindByNummer(e->Schueler);
            if (e->Schueler == kAusgeschieden)
                pl.PrintCell(QStringLiteral("ausgemustert"), N, 8.45);
            else if (s)
                pl.PrintCell(s->GetNameKomma(), N, 8.45);
            else
                pl.PrintCell(QStringLiteral("unbekannt"), N, 8.45);
            if (s)
                pl.PrintCell(nrKlasse(s), 8.5, 10.55);
            if (e->Ausleihdatum != 0)
                pl.PrintTextAt(KurzDatum(e->Ausleihdatum), 10.6);
        } else if (mitLetztem) {
            // A returner is looked up only for numbers of 1 and above; otherwise the name is left
            // empty.
            const TSchueler *s =
                e->Schueler >= 1 ? g.Schuelerliste.FindByNummer(e->Schueler) : nullptr;
            const QString name = s ? s->GetNameKomma() : QString();
            // In the list of all copies the returner is set smaller, right-aligned in the name
            // column and 0.01 lower, so it reads apart from the holders; font and line position
            // are restored after the class cell.
            if (art == ExemplarlistenArt::Alle) {
                pl.SetFont(kArial, 9);
                pl.ZeileY += 0.01;
                pl.PrintCellRight(name, N, 8.0);
            } else {
                pl.PrintCell(name, N, 8.4);
            }
            if (s)
                pl.PrintCell(nrKlasse(s), 8.5, 10.55);
            if (art == ExemplarlistenArt::Alle) {
                pl.SetFont(kArial, 10);
                pl.ZeileY -= 0.01;
            }
            if (e->Rueckgabedatum != 0)
                pl.PrintTextAt(KurzDatum(e->Rueckgabedatum), 10.6);
        }
        // The comment is printed for every copy, whatever its state.
        pl.PrintCell(e->Kommentar, 12.12, R + 0.6);
        if (mitAnzahl)
            pl.PrintTextAt(QString::number(e->AnzahlAusleihen), R + 0.7);
        pl.ZeileY += line;
    }
    pl.EndDoc();
    return true;
}

// --- inventory ---

double InventurZahlX(double breite, int c) {
    // Right edge of the number in grid column c, 10 columns from 1.0 onwards. For a width of 18,
    // column 0 ends at 1.0 and column 9 at 17.8.
    return c * (breite - 1.2) / 9 + 1.0;
}

// Position of the gap marker in column c; it spreads over a slightly wider range, so for a width
// of 18 column 9 sits at 18.0 and column 3 at about 6.67 instead of 6.6.
double InventurLueckeX(double breite, int c) {
    return c * (breite - 1.0) / 9 + 1.0;
}

bool PrintInventurliste(ReportEnv &env, const TBuchSatz &b) {
    // A set without copies gets a message and no job.
    if (b.Exemplare.IsEmpty()) {
        env.prompts.info(QStringLiteral("Dieser Buchsatz enthält keine Exemplare."),
                         QStringLiteral("Leerer Buchsatz"));
        return false;
    }
    // Copies in number order; the grid and its gap markers depend on this order.
    QList<const TExemplar *> ex;
    for (const auto &e : b.Exemplare)
        ex.append(e.get());
    std::stable_sort(ex.begin(), ex.end(),
                     [](const TExemplar *a, const TExemplar *c) { return a->Nummer < c->Nummer; });
    // The box and cross of a cell reach 0.15 further left unless ShortSignatureMode is on.
    const double s = env.g.ShortSignatureMode ? 0 : 0.15;
    Job j(env);
    PrintLayout &pl = j.pl;
    // Each set's sheet gets a file name of its own; the signature is only part
    // of a path when it is a well-formed one.
    const QString datei = IsValidSignatur(b.Signatur)
                              ? QStringLiteral("Inventurliste ") + b.Signatur
                              : QString();
    // An empty file name is passed when the signature is not well-formed.
    if (!pl.BeginDoc(QStringLiteral("Inventurliste"), datei))
        return false;
    const double W = j.W(), line = j.line();
    pl.PrintSeitenkopf(QStringLiteral("Inventurliste"));
    pl.ZeileY += 0.5 * line;
    pl.PrintTextAt(QStringLiteral("Signatur:"), 0);
    pl.PrintTextAt(QStringLiteral("Titel:"), 3.5);
    pl.PrintTextAt(QStringLiteral("Autor:"), 11.0);
    pl.ZeileY += line;
    pl.SetFont(kCourier, 14, true);
    pl.PrintTextAt(b.Signatur, 0);
    pl.SetFont(kArial, 10, true);
    pl.PrintCell(b.Titel, 3.5, 10.9);
    pl.PrintCell(b.Autor, 11.0, W);
    pl.ZeileY += 1.2 * line;
    // Same counts as in BestandText: w withdrawn, l lent, the rest available.
    int w = 0, l = 0;
    b.CountAusgeliehen(w, l);
    const int n = b.Exemplare.Count();
    pl.SetTextAlign(TextAlign::Right);
    pl.PrintTextAt(QStringLiteral("verfügbar: ") + QString::number(n - l - w), W);
    pl.SetTextAlign(TextAlign::Left);
    pl.SetBold(false);
    pl.PrintTextAt(QStringLiteral("Anzahl: ") + QString::number(n) +
                       QStringLiteral(", ausgeliehen: ") + QString::number(l) +
                       QStringLiteral(", ausgemustert: ") + QString::number(w),
                   0);
    pl.SetPenWidth(pl.CmToPixelX(0.02));
    pl.ZeileY += 1.2 * line;
    const double y = pl.ZeileY, h = 0.8 * line;
    pl.SetFont(QStringLiteral("Wingdings"), 10);
    pl.PrintTextAt(QString(QChar(0x2713)), 0);
    pl.SetFont(kArial, 10);
    pl.PrintTextAt(QStringLiteral("= vorhanden"), 0.4);
    // The legend draws the same marks as the grid: a box for lent copies and two crossed lines for
    // withdrawn ones.
    pl.PrintRect(3.4, y, 4.1, y + h);
    pl.PrintTextAt(QStringLiteral("= ausgeliehen"), 4.2);
    pl.PrintLine(8.1, y, 7.5, y + h);
    pl.PrintLine(8.1, y + h, 7.5, y);
    pl.PrintTextAt(QStringLiteral("= ausgemustert"), 8.2);
    pl.SetTextAlign(TextAlign::Right);
    pl.PrintTextAt(QStringLiteral("–– = Nummern nicht fortlaufend"), W);
    pl.SetTextAlign(TextAlign::Left);
    pl.ZeileY += 0.8 * line;
    pl.PrintHLine(0, W, pl.ZeileY + 0.9 * line);

    // Builds rows of 10 cells. A cell holds a copy number or, when the previous number is not
    // followed by its successor, a "––" marker that uses up a cell of its own. Copies 1, 2, 3, 7
    // give the cells 1, 2, 3, ––, 7.
    bool fortlaufend = true;
    qsizetype i = 0;
    const QString titel = QStringLiteral("Inventurliste für ") + b.Signatur;
    while (i < ex.size()) {
        pl.ZeileY += 1.5 * line;
        pl.SetTextAlign(TextAlign::Left);
        // After a page break the first row moves down another half line.
        if (pl.CheckSeitenumbruch(titel, j.page, 0))
            pl.ZeileY += 0.5 * line;
        pl.SetFont(kArial, 11);
        // Turns the opaque text background off before the numbers are drawn over boxes and
        // crosses.
        pl.canvas().setOpaqueBackground(false);
        pl.SetTextAlign(TextAlign::Right);
        const double zy = pl.ZeileY, zh = 0.9 * line;
        for (int c = 0; c < 10 && i < ex.size(); ++c) {
            if (fortlaufend) {
                const TExemplar *e = ex[i];
                const double x = InventurZahlX(W, c);
                // Withdrawn copies get a cross and copies held by a person a box; available copies
                // show the bare number.
                if (e->IsAusgeschieden()) {
                    pl.PrintLine(x + 0.1, zy, x - 0.6 - s, zy + zh);
                    pl.PrintLine(x + 0.1, zy + zh, x - 0.6 - s, zy);
                } else if (!e->Zurueck && e->Schueler > 0) {
                    pl.PrintRect(x - 0.8 - s, zy, x + 0.1, zy + zh);
                }
                pl.PrintTextAt(QString::number(e->Nummer), x);
                ++i;
                // Once the last copy is printed the inner loop stops on i, so no marker follows
                // it.
                fortlaufend = i < ex.size() && ex[i]->Nummer == e->Nummer + 1;
            } else {
                pl.PrintTextAt(QStringLiteral("––"), InventurLueckeX(W, c));
                // The marker uses up this column; the next copy goes into the following one.
                fortlaufend = true;
            }
        }
    }
    pl.SetTextAlign(TextAlign::Left);
    pl.EndDoc();
    return true;
}
