/*
 * Prints book-set lending sheets: for one set, a titled table of pupils with the copies each still
 * holds, the loan date and the comment, plus room for return remarks. Bogen draws one sheet.
 * PrintAusleihbogen runs it once per set, choosing between a pupil list the caller passes in and
 * one it builds for a class or grade year. The remaining functions each open one job. They pick
 * the classes, sets or group from a class name or a grade-year text, skip empty cases, and report
 * through bool or BogenDruck whether anything was printed.
 */
#include "reports/UDruckenBogen.h"

#include "platform/TextRules.h"
#include "records/Globals.h"

#include <algorithm>

namespace {
const QString kTimes = QStringLiteral("Times New Roman");
const QString kArial = QStringLiteral("Arial");

QList<const TExemplar *> KopienVon(const TBuchSatz &b, const TSchueler &s) {
    // Only copies not yet returned and held by this pupil's signed number are listed.
    QList<const TExemplar *> r;
    for (const auto &e : b.Exemplare)
        if (!e->Zurueck && e->Schueler == s.SignedNummer())
            r.append(e.get());
    return r;
}

// One sheet: the set `b` (nullptr: an empty class list for entries by hand).
void Bogen(PrintLayout &pl, QList<const TSchueler *> &L, bool eigeneListe, const QString &text,
           const TBuchSatz *b, bool mitOhne, int jahrgang) {
    const TGlobals &g = pl.g();
    const double W = pl.dev().DruckbereichBreite, line = pl.Zeilenhoehe;

    pl.SetFont(kTimes, 14, true);
    // The heading's height is converted from pixels to cm and added first. With baseline
    // alignment, the heading then sits on a line one text height below the previous cursor.
    pl.ZeileY += pl.canvas().textHeight(text) / pl.dev().PixelProCmY;
    pl.SetTextAlign(TextAlign::Left | TextAlign::Baseline);
    if (jahrgang == 0) {
        // The teachers' group is shown as "Lehrkräfte", and only on sheets with their own pupil
        // list.
        if (eigeneListe)
            pl.PrintTextAt(text == g.LehrerKlasse ? QStringLiteral("Lehrkräfte") : text, 1.3);
        else
            pl.PrintTextAt(text, 0);
    } else {
        // On grade-year sheets the number goes at 2.7 cm, after the "Jahrgangsstufe:" label.
        pl.PrintTextAt(QString::number(jahrgang), 2.7);
    }
    if (eigeneListe && b)
        pl.PrintTextAt(b->Signatur, 6.5);
    pl.SetFont(kTimes, 11, false, true);
    if (eigeneListe) {
        pl.PrintTextAt(
            jahrgang == 0 ? QStringLiteral("Klasse:") : QStringLiteral("Jahrgangsstufe:"), 0);
        if (b)
            pl.PrintTextAt(QStringLiteral("Buchsatz:"), 4.7);
    }
    pl.SetTextAlign(TextAlign::Right | TextAlign::Baseline);
    pl.PrintTextAt(QStringLiteral("Stand: ") + PrintLayout::FormatDatum(pl.GetStandDatum(), true),
                   W);
    pl.SetTextAlign(TextAlign::Left | TextAlign::Top);

    pl.ZeileY += 0.3 * line;
    if (b)
        pl.PrintCell(QStringLiteral("Titel: ") + b->Titel + QStringLiteral(", Autor: ") + b->Autor,
                     0, W);

    pl.SetFont(kArial, 10, false, true);
    pl.ZeileY += 0.5 * line;
    pl.SetTextAlign(TextAlign::Right);
    pl.PrintTextAt(QStringLiteral("Raum für"), W);
    pl.ZeileY += 0.8 * line;
    pl.SetTextAlign(TextAlign::Left);
    pl.PrintTextAt(QStringLiteral("Schüler"), 0);
    pl.PrintTextAt(QStringLiteral("Exemplar"), 6.1);
    pl.PrintTextAt(QStringLiteral("Ausleihdatum/Kommentar"), 7.9);
    pl.SetTextAlign(TextAlign::Right);
    pl.PrintTextAt(QStringLiteral("Rückgabe-Bemerkungen:"), W);
    pl.SetTextAlign(TextAlign::Left);
    pl.PrintHLine(0, W, pl.ZeileY + line);
    pl.ZeileY += 1.5 * line;
    pl.SetItalic(false);

    if (eigeneListe) {
        // Own lists take every pupil whose class equals `text`, or, for grade sheets, whose class
        // belongs to `jahrgang`. A list passed in by the caller is used as it is.
        for (const auto &s : g.Schuelerliste)
            if (jahrgang == 0 ? s->Klasse == text : g.JahrgangOfKlasse(s->Klasse) == jahrgang)
                L.append(s.get());
    }
    // The stable sort keeps the list order among pupils whose names compare equal.
    std::stable_sort(L.begin(), L.end(), [](const TSchueler *a, const TSchueler *c) {
        return CompareSchuelerByName(a, c) < 0;
    });

    QString titel = jahrgang == 0 ? QStringLiteral("Klasse ") + text
                                  : QStringLiteral("Jahrgangsstufe ") + QString::number(jahrgang);
    if (b)
        titel += QStringLiteral(", Ausleihe von ") + b->Signatur;
    // A counter of 0 means continuation pages carry "(Fortsetzung)" and no page number.
    int page = 0;
    for (qsizetype i = 0; i < L.size();) {
        const TSchueler *p = L[i];
        const QList<const TExemplar *> kopien = b ? KopienVon(*b, *p) : QList<const TExemplar *>();
        // Pupils without copies are removed from L itself. A list passed in by the caller
        // therefore stays pruned for later sets and after the call. i is not advanced, because the
        // next pupil moves into slot i.
        if (b && kopien.isEmpty() && !mitOhne) {
            L.removeAt(i);
            continue;
        }
        ++i;
        // The extra space covers the copy rows beyond the first, at 1.5 lines each. Three copies
        // with a 0.5 cm line ask for 2 * 1.5 * 0.5 = 1.5 cm more, so a pupil's rows are not split
        // across pages.
        pl.CheckSeitenumbruch(titel, page, std::max<qsizetype>(kopien.size() - 1, 0) * 1.5 * line);
        double nameEnde = 6.05;
        // On grade sheets, a class that differs from the bare grade number appears in parentheses,
        // and the name cell is shortened to make room.
        if (jahrgang > 0 && p->Klasse != QString::number(jahrgang)) {
            pl.PrintCell(u'(' + p->Klasse + u')', 5.2, 6.2);
            nameEnde = 5.15;
        }
        pl.PrintCell(p->GetNameKomma(), 0, nameEnde);
        // Without a set, each pupil gets one empty ruled row for entries by hand.
        if (!b) {
            pl.PrintHLine(0, W, pl.ZeileY + line);
            pl.ZeileY += 1.5 * line;
            continue;
        }
        if (kopien.isEmpty()) {
            pl.SetTextAlign(TextAlign::Center);
            pl.PrintTextAt(QStringLiteral("---"), 7.0);
            pl.SetTextAlign(TextAlign::Left);
            pl.PrintHLine(0, W, pl.ZeileY + line);
            pl.ZeileY += 1.5 * line;
            continue;
        }
        for (const TExemplar *e : kopien) {
            pl.SetTextAlign(TextAlign::Right);
            pl.PrintTextAt(g.FormatExemplarNr(e->Nummer), 7.3);
            pl.SetTextAlign(TextAlign::Left);
            if (e->Ausleihdatum != 0)
                pl.PrintCell(PrintLayout::FormatDatum(DateTimeToDate(e->Ausleihdatum), true), 7.9,
                             9.75);
            pl.PrintCell(e->Kommentar, 9.8, 15.2);
            // These rules start at 6.1 cm, so one pupil's copies are separated from each other but
            // not from the name.
            pl.PrintHLine(6.1, W, pl.ZeileY + line);
            pl.ZeileY += 1.5 * line;
        }
        // The rule sits one line below the last copy row, at the same height as that row's own
        // rule, and extends it under the name column.
        pl.PrintHLine(0, 6.1, pl.ZeileY - 0.5 * line);
    }
}

void NeueSeiteZwischen(PrintLayout &pl, bool neueSeite) {
    const double line = pl.Zeilenhoehe;
    // Besides a forced page break, a new page starts when less than three lines plus one text line
    // remain, too little for the next sheet's heading.
    if (neueSeite ||
        pl.CmToPixelY(pl.dev().DruckbereichHoehe - (pl.ZeileY + 3 * line)) < pl.ZeilenPixel())
        pl.NewPage();
}
} // namespace

void PrintAusleihbogen(PrintLayout &pl, QList<const TSchueler *> *schueler, const QString &text,
                       const BuchSatzListe &saetze, bool mitOhne, int jahrgang, bool neueSeite) {
    // Each call starts at the top. Callers that put several classes in one job call NewPage
    // between them.
    pl.ZeileY = 0;
    QList<const TSchueler *> eigene;
    QList<const TSchueler *> &L = schueler ? *schueler : eigene;
    for (qsizetype k = 0; k < saetze.size(); ++k) {
        if (k > 0)
            NeueSeiteZwischen(pl, neueSeite);
        Bogen(pl, L, schueler == nullptr, text, saetze[k], mitOhne, jahrgang);
        // An own list is rebuilt for every set, because Bogen appends to it and prunes it.
        if (!schueler)
            eigene.clear();
    }
}

namespace {
// One job holding the sheets of a class, a group or a grade year.
bool BogenJob(ReportEnv &env, const QString &titel, const QString &text,
              const BuchSatzListe &saetze, bool mitOhne, int jahrgang, bool neueSeite) {
    PrintLayout pl(env.g, env.dev, env.target);
    if (!pl.BeginDoc(titel))
        return false;
    PrintAusleihbogen(pl, nullptr, text, saetze, mitOhne, jahrgang, neueSeite);
    pl.EndDoc();
    return true;
}
} // namespace

bool PrintKlassenausleihe(ReportEnv &env, const QString &klasse, const BuchSatzListe &saetze,
                          bool mitOhne, bool neueSeite) {
    // Without sets, no job is started and the result is false.
    if (saetze.isEmpty())
        return false;
    return BogenJob(env, QStringLiteral("Klassenausleihe für ") + klasse, klasse, saetze, mitOhne,
                    0, neueSeite);
}

bool PrintLeereKlassenliste(ReportEnv &env, const QString &klasse) {
    PrintLayout pl(env.g, env.dev, env.target);
    if (!pl.BeginDoc(QStringLiteral("Klassenausleihe für ") + klasse))
        return false;
    QList<const TSchueler *> eigene;
    // A null set with mitOhne true gives one blank sheet listing every pupil of the class.
    Bogen(pl, eigene, true, klasse, nullptr, true, 0);
    pl.EndDoc();
    return true;
}

QStringList KlassenDerStufe(const TGlobals &g, int jahrgang) {
    QStringList alle, r;
    // Of all the classes FillKlassenList returns, only those in the given grade year are kept.
    g.FillKlassenList(alle, true);
    for (const QString &k : alle)
        if (g.JahrgangOfKlasse(k) == jahrgang)
            r.append(k);
    return r;
}

namespace {
// The group a grade-year text names: the teachers' group, the classes of a
// grade with class letters, or an upper grade with its members.
struct Jahrgangsgruppe {
    enum Art { Lehrer, Klassen, Stufe } art;
    int jahrgang = 0;
};

Jahrgangsgruppe GruppeVon(const TGlobals &g, const QString &text) {
    // The teachers' group is checked first. Otherwise, a grade below JgStart is printed class by
    // class, and a higher grade as one group of its members.
    if (text == g.LehrerKlasse)
        return {Jahrgangsgruppe::Lehrer, 0};
    const int jg = g.JahrgangOfLabel(text);
    return {jg < g.JgStart ? Jahrgangsgruppe::Klassen : Jahrgangsgruppe::Stufe, jg};
}

BogenDruck Ergebnis(bool jobGelaufen) {
    return jobGelaufen ? BogenDruck::Gedruckt : BogenDruck::Abgebrochen;
}
} // namespace

BogenDruck PrintJahrgangsausleihe(ReportEnv &env, const QString &text, const BuchSatzListe &saetze,
                                  bool mitOhne, bool neueSeite) {
    if (saetze.isEmpty())
        return BogenDruck::NichtsZuDrucken;
    const Jahrgangsgruppe gr = GruppeVon(env.g, text);
    switch (gr.art) {
    case Jahrgangsgruppe::Lehrer:
        // The teachers' group is printed like a class: sheets whose pupils are those with that
        // class name.
        return Ergebnis(BogenJob(env, QStringLiteral("Ausleihe für die Gruppe ") + text, text,
                                 saetze, mitOhne, 0, neueSeite));
    case Jahrgangsgruppe::Klassen:
        // Lower grades become per-class sheets, limited to the sets passed in.
        return PrintBuchsaetzeKlassenstufe(env, KlassenDerStufe(env.g, gr.jahrgang), mitOhne,
                                           &saetze, neueSeite);
    case Jahrgangsgruppe::Stufe:
        break;
    }
    return Ergebnis(
        BogenJob(env, QStringLiteral("Jahrgangsausleihe für ") + QString::number(gr.jahrgang),
                 QString(), saetze, mitOhne, gr.jahrgang, neueSeite));
}

BogenDruck PrintLeereJahrgangsliste(ReportEnv &env, const QString &text) {
    const TGlobals &g = env.g;
    const Jahrgangsgruppe gr = GruppeVon(g, text);
    QStringList klassen;
    QString titel;
    switch (gr.art) {
    case Jahrgangsgruppe::Lehrer:
        klassen = QStringList{text};
        titel = QStringLiteral("Ausleihe für die Gruppe ") + text;
        break;
    case Jahrgangsgruppe::Klassen:
        klassen = KlassenDerStufe(g, gr.jahrgang);
        titel = QStringLiteral("Klassenlisten der Jahrgangsstufe ") + QString::number(gr.jahrgang);
        break;
    case Jahrgangsgruppe::Stufe:
        titel = QStringLiteral("Jahrgangsausleihe für ") + QString::number(gr.jahrgang);
        break;
    }
    // The teachers' group always has its one name, so it is never empty. An upper grade is empty
    // only when no pupil belongs to it.
    bool leer = klassen.isEmpty();
    if (gr.art == Jahrgangsgruppe::Stufe)
        for (const auto &s : g.Schuelerliste)
            leer = leer && g.JahrgangOfKlasse(s->Klasse) != gr.jahrgang;
    if (leer)
        return BogenDruck::NichtsZuDrucken;
    PrintLayout pl(env.g, env.dev, env.target);
    if (!pl.BeginDoc(titel))
        return BogenDruck::Abgebrochen;
    // A list with one null set makes each PrintAusleihbogen call print one blank sheet.
    const BuchSatzListe ohneSatz{nullptr};
    // The upper grade prints a single sheet. Its class list is empty, so the loop below adds
    // nothing.
    if (gr.art == Jahrgangsgruppe::Stufe)
        PrintAusleihbogen(pl, nullptr, QString(), ohneSatz, true, gr.jahrgang, false);
    for (qsizetype i = 0; i < klassen.size(); ++i) {
        if (i > 0)
            pl.NewPage();
        PrintAusleihbogen(pl, nullptr, klassen[i], ohneSatz, true, 0, false);
    }
    pl.EndDoc();
    return BogenDruck::Gedruckt;
}

BuchSatzListe SaetzeDerKlasse(const TGlobals &g, const QString &klasse,
                              const BuchSatzListe *saetze) {
    QStringList sigs;
    g.AddSignaturenForKlasse(klasse, sigs);
    // The signatures are sorted and duplicates removed with the same comparison, so duplicates end
    // up next to each other before std::unique drops them.
    std::sort(sigs.begin(), sigs.end(), [](const QString &a, const QString &b) {
        return TextRules::compareLocale(a, b, false) < 0;
    });
    sigs.erase(std::unique(sigs.begin(), sigs.end(),
                           [](const QString &a, const QString &b) {
                               return TextRules::compareLocale(a, b, false) == 0;
                           }),
               sigs.end());
    BuchSatzListe r;
    for (const QString &sig : sigs) {
        const TBuchSatz *b = g.Buchliste.FindBySignatur(sig);
        // Signatures with no set are skipped. So are sets outside the given list, when one is
        // given.
        if (!b || (saetze && !saetze->contains(b)))
            continue;
        r.append(b);
    }
    return r;
}

BogenDruck PrintBuchsaetzeKlassenstufe(ReportEnv &env, const QStringList &klassen, bool mitOhne,
                                       const BuchSatzListe *saetze, bool neueSeite) {
    if (klassen.isEmpty())
        return BogenDruck::NichtsZuDrucken;
    PrintLayout pl(env.g, env.dev, env.target);
    bool begonnen = false;
    // Classes without any set are skipped entirely, and each printed class after the first starts
    // on a new page.
    for (const QString &k : klassen) {
        const BuchSatzListe s = SaetzeDerKlasse(env.g, k, saetze);
        if (s.isEmpty())
            continue;
        if (!begonnen) {
            // The job starts with the first class that has a sheet.
            if (!pl.BeginDoc(saetze ? QStringLiteral("Buchsätze in einer Klassenstufe")
                                    : QStringLiteral("Für alle Klassen: Buchsätze")))
                return BogenDruck::Abgebrochen;
            begonnen = true;
        } else {
            pl.NewPage();
        }
        PrintAusleihbogen(pl, nullptr, k, s, mitOhne, 0, neueSeite);
    }
    // If no class had a set, no job was ever started, so there is none to end.
    if (!begonnen)
        return BogenDruck::NichtsZuDrucken;
    pl.EndDoc();
    return BogenDruck::Gedruckt;
}

bool PrintAktuelleAusleihe(ReportEnv &env, const QString &titel,
                           const QList<const TSchueler *> &schueler, const TBuchSatz &satz) {
    PrintLayout pl(env.g, env.dev, env.target);
    if (!pl.BeginDoc(QStringLiteral("Aktuelle Ausleihe")))
        return false;
    // Bogen prunes the list it gets, so it works on a copy, leaving the caller's list as it was.
    QList<const TSchueler *> L = schueler;
    // mitOhne is false, so only pupils who currently hold a copy of the set are printed.
    PrintAusleihbogen(pl, &L, titel, {&satz}, false, 0, false);
    pl.EndDoc();
    return true;
}
