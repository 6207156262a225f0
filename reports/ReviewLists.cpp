/*
 * Fills, sorts and handles double clicks on the check page's list. Its rows cover persons without
 * loans or with long or multiple loans, sets without lent copies, with a low lent share or fully
 * retired, and retired copies or those from CollectVerwaisteAusleihen. FillPruefListe dispatches
 * on tab * 10 + item to one Fill function. Each produces PruefRow values carrying display texts,
 * record keys (person number, signature, copy number), a numeric value wert and a count anzahl.
 * SortPruefListe orders the rows via CompareLvprueItems. PruefDoppelklick re-finds records through
 * the PruefSchueler/PruefBuchSatz/PruefExemplar helpers, and looks them up again after any prompt
 * before changing them.
 */
#include "reports/ReviewLists.h"

#include "platform/Prompts.h"
#include "platform/TextRules.h"
#include "records/RegFunc.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {
// Wraps a UTF-16 literal as a QString.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

QString LangDatum(TDateTime d) {
    return DateTimeToDate(d).toString(QStringLiteral("dd.MM.yyyy"));
}

// With nurKlassen, classes of grade below 5 or above JgEnde + 1 are left out, the range
// CB100Caption names. Without it, nothing is excluded.
bool Ausgeschlossen(const TGlobals &g, const QString &klasse, bool nurKlassen) {
    if (!nurKlassen)
        return false;
    const int jg = g.JahrgangOfKlasse(klasse);
    return jg < 5 || jg > g.JgEnde + 1;
}

QString ExemplarText(const TGlobals &g, const TExemplar &e, const QString &trenner) {
    return e.BuchSatz->Signatur + trenner + g.FormatExemplarNr(e.Nummer);
}

// A person row with one of the person's copies (long and multiple loans).
PruefRow PersonExemplarRow(const TGlobals &g, int nummer, const TSchueler *p, const TExemplar &e) {
    // The six texts match the person columns for items above 0. wert holds the whole-day part of
    // Ausleihdatum, so the "seit" column sorts by day. An unknown person shows "unbekannt" with an
    // empty class.
    PruefRow r;
    r.schueler = nummer;
    r.signatur = e.BuchSatz->Signatur;
    r.exemplar = e.Nummer;
    r.wert = qint64(std::trunc(e.Ausleihdatum));
    r.texts << g.FormatSchuelerNr(nummer) << (p ? p->GetNameKomma() : S(u"unbekannt"))
            << (p ? p->Klasse : QString()) << ExemplarText(g, e, QStringLiteral("-"))
            << e.BuchSatz->Titel
            << (e.Ausleihdatum != 0 ? LangDatum(e.Ausleihdatum) : S(u"unbekannt"));
    return r;
}

// The third text is supplied by the caller: the author, or the formatted borrower number. anzahl
// keeps the raw count, so -1 ("unbekannt") sorts before 0 in column 4.
PruefRow ExemplarRow(const TGlobals &g, const TExemplar &e, const QString &third) {
    PruefRow r;
    r.signatur = e.BuchSatz->Signatur;
    r.exemplar = e.Nummer;
    r.wert = qint64(std::trunc(e.Ausleihdatum));
    r.anzahl = e.AnzahlAusleihen;
    r.texts << ExemplarText(g, e, QStringLiteral(" - ")) << e.BuchSatz->Titel << third
            << (e.Ausleihdatum != 0 ? LangDatum(e.Ausleihdatum) : S(u"unbekannt"))
            << (e.AnzahlAusleihen == -1 ? S(u"unbekannt") : QString::number(e.AnzahlAusleihen));
    return r;
}

// Reduces compareLocale's result to -1, 0 or 1 so it can be chained like CompareInt.
int CompareText(const QString &a, const QString &b) {
    const int r = TextRules::compareLocale(a, b, false);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Every lent copy by its borrower (the signed number of the copy record), in
// the order of the book list and of each set's copies: one pass instead of a
// search of every set for every person.
QHash<int, QList<const TExemplar *>> AusleihenJeSchueler(const TGlobals &g) {
    // Returned copies and retired ones (kAusgeschieden) are left out, so the marker never becomes
    // a key.
    QHash<int, QList<const TExemplar *>> r;
    for (const auto &b : g.Buchliste)
        for (const auto &e : b->Exemplare)
            if (!e->Zurueck && e->Schueler != kAusgeschieden)
                r[e->Schueler].append(e.get());
    return r;
}

// A day that does not exist in the month, such as day 31 in a 30-day month, rolls to the 1st of
// the next month. December rolls to January 1 of the next year.
QDate DayOfMonthOrNext(int y, int m, int d) {
    const QDate date(y, m, d);
    if (date.isValid())
        return date;
    return m == 12 ? QDate(y + 1, 1, 1) : QDate(y, m + 1, 1);
}
} // namespace

// Item order matches the item numbers FillPruefListe dispatches on. Every tab other than persons
// and sets gets the two copy items.
QStringList PrueLBItems(int tab) {
    switch (tab) {
    case Pruef::Personen:
        return {S(u"ohne Ausleihe"), S(u"mit Langzeitausleihe"), S(u"mit Mehrfachausleihe")};
    case Pruef::Buchsaetze:
        return {S(u"kein Buch entliehen"), S(u"Ausleihe bis zu p%"), S(u"komplett ausgemustert")};
    default:
        return {S(u"ausgemustert"), S(u"bei unbekanntem Entleiher")};
    }
}

QString PrueLBCaption(int tab) {
    switch (tab) {
    case Pruef::Personen:
        return S(u"Anzeigen: Personen ... ");
    case Pruef::Buchsaetze:
        return S(u"Buchsätze anzeigen: ");
    default:
        return S(u"Exemplare anzeigen: ");
    }
}

// The 15 entries are indices 0–14, the range LangzeitIndex accepts and the size of kZahl.
QStringList LangzeitChoices() {
    return {S(u"1 Woche"),   S(u"2 Wochen"),  S(u"3 Wochen"), S(u"1 Monat"),  S(u"2 Monaten"),
            S(u"3 Monaten"), S(u"6 Monaten"), S(u"1 Jahr"),   S(u"2 Jahren"), S(u"3 Jahren"),
            S(u"4 Jahren"),  S(u"5 Jahren"),  S(u"6 Jahren"), S(u"7 Jahren"), S(u"8 Jahren")};
}

QStringList ProzentChoices() {
    return {S(u"2%"), S(u"5%"), S(u"10%"), S(u"30%"), S(u"50%"), S(u"80%"), S(u"100%")};
}

// Person item 0 (or none) has three columns; other person items have six, matching
// PersonExemplarRow. The set tab's right-aligned fourth header depends on the item. The copy tab's
// third column is the invalid number for item 1 and the author otherwise.
QList<PruefColumn> PruefColumns(const TGlobals &, int tab, int item) {
    if (tab == Pruef::Personen) {
        if (item <= 0)
            return {{S(u"Nr."), 40}, {S(u"Schüler"), 200}, {S(u"Klasse"), 60}};
        return {{S(u"Nr."), 40},         {S(u"Schüler"), 170}, {S(u"Klasse"), 50},
                {S(u"Sign/Exempl"), 94}, {S(u"Titel"), 220},   {S(u"seit"), 80}};
    }
    if (tab == Pruef::Buchsaetze) {
        QString vierte;
        if (item == 1)
            vierte = S(u"Ausleihe (%)");
        else if (item == 0 || item == 2)
            vierte = S(u"seit");
        return {{S(u"Sign."), 65},
                {S(u"Titel"), 220},
                {S(u"Autor"), 220},
                {vierte, 80, Qt::AlignRight}};
    }
    return {{S(u"Exemplar"), 100},
            {S(u"Titel"), 196},
            item == 1 ? PruefColumn{S(u"ungültige Schülernummer"), 196, Qt::AlignHCenter}
                      : PruefColumn{S(u"Autor"), 196, Qt::AlignLeft},
            {S(u"Datum"), 80},
            {S(u"Ausleihanzahl"), 90}};
}

// The singular is used only for exactly 1; 0 gives "0 Einträge".
QString PruefAnzahlText(int rows) {
    if (rows == 1)
        return S(u"1 Eintrag");
    return QString::number(rows) + S(u" Einträge");
}

QString CB100Caption(const TGlobals &g) {
    return S(u"Nur Klassen 5 bis ") + QString::number(g.JgEnde + 1);
}

// An index outside 0–14 falls back to 4.
int LangzeitIndex(int lzx) {
    return lzx >= 0 && lzx <= 14 ? lzx : 4;
}

// Choices 0–2 are weeks: 7 × (k + 1) days. Choices 3–6 add months; for example, 3 months from
// month 11 gives month 14, which becomes month 2 of the next year. The day is then clamped by
// DayOfMonthOrNext. Choices 7–14 add years, and a leap day landing in a non-leap year becomes
// March 1.
QDate LangzeitFaelligkeit(const QDate &l, int k) {
    k = LangzeitIndex(k);
    if (k <= 2)
        return l.addDays(7 * (k + 1));
    // The number the choice's text begins with: "1 Monat", "2 Monaten", ..., "8 Jahren".
    static const int kZahl[15] = {1, 2, 3, 1, 2, 3, 6, 1, 2, 3, 4, 5, 6, 7, 8};
    const int n = kZahl[k];
    if (k <= 6) {
        int m = l.month() + n, y = l.year();
        if (m > 12) {
            m -= 12;
            ++y;
        }
        return DayOfMonthOrNext(y, m, l.day());
    }
    const QDate d(l.year() + n, l.month(), l.day());
    return d.isValid() ? d : QDate(l.year() + n, 3, 1);
}

// A loan counts from its due day onward, inclusive.
bool IsLangzeitAusleihe(const QDate &l, int k, const QDate &heute) {
    return heute >= LangzeitFaelligkeit(l, k);
}

// Input order is kept, and unknown numbers are skipped. A person is listed only if no lent copy is
// keyed by their signed number and CollectForSchueler returns false.
QList<PruefRow> FillOhneAusleihe(const TGlobals &g, const QList<int> &personen, bool nurKlassen) {
    QList<PruefRow> rows;
    const auto loans = AusleihenJeSchueler(g);
    QList<TSoEintrag *> entries;
    for (int nummer : personen) {
        const TSchueler *p = g.Schuelerliste.FindByNummer(nummer);
        if (!p || Ausgeschlossen(g, p->Klasse, nurKlassen))
            continue;
        // The list is emptied before each person's collection.
        entries.clear();
        if (loans.contains(p->SignedNummer()) ||
            g.Sonderliste.CollectForSchueler(entries, p->Nummer, true))
            continue;
        PruefRow r;
        r.schueler = p->Nummer;
        r.texts << g.FormatSchuelerNr(p->Nummer) << p->GetNameKomma() << p->Klasse;
        rows.append(r);
    }
    return rows;
}

// Each long-running copy gives its own row. Copies without a loan date are never counted.
QList<PruefRow> FillLangzeitAusleihe(const TGlobals &g, const QList<int> &personen, bool nurKlassen,
                                     int k) {
    QList<PruefRow> rows;
    const QDate heute = g.CurrentDate();
    const auto loans = AusleihenJeSchueler(g);
    for (int nummer : personen) {
        const TSchueler *p = g.Schuelerliste.FindByNummer(nummer);
        if (!p || Ausgeschlossen(g, p->Klasse, nurKlassen))
            continue;
        for (const TExemplar *e : loans.value(p->SignedNummer()))
            if (e->Ausleihdatum != 0 &&
                IsLangzeitAusleihe(DateTimeToDate(e->Ausleihdatum), k, heute))
                rows.append(PersonExemplarRow(g, p->Nummer, p, *e));
    }
    return rows;
}

// Only positions w to w + l - 1 of each set's copy list are scanned, capped at the list size. In
// that range, adjacent copies with the same Schueler value form a run, and runs of 2 or more are
// taken. Values 7,7,9,4,4,4 give rows for both 7s and all three 4s. Equal borrowers separated by
// another copy are not joined.
QList<PruefRow> FillMehrfachAusleihe(const TGlobals &g, bool nurKlassen) {
    QList<const TExemplar *> collected;
    for (const auto &b : g.Buchliste) {
        int w = 0, l = 0;
        b->CountAusgeliehen(w, l);
        const int end = std::min(w + l, int(b->Exemplare.Count()));
        int i = w;
        while (i < end) {
            int j = i + 1;
            while (j < end && b->Exemplare[j]->Schueler == b->Exemplare[i]->Schueler)
                ++j;
            if (j - i >= 2)
                for (int x = i; x < j; ++x)
                    collected.append(b->Exemplare[x]);
            i = j;
        }
    }
    QList<PruefRow> rows;
    for (const TExemplar *e : collected) {
        // The stored value is read as unsigned 16-bit, so -1 becomes 65535.
        const int nummer = int(quint16(e->Schueler));
        const TSchueler *p = g.Schuelerliste.FindByNummer(nummer);
        if (Ausgeschlossen(g, p ? p->Klasse : QString(), nurKlassen))
            continue;
        rows.append(PersonExemplarRow(g, nummer, p, *e));
    }
    return rows;
}

// A set is complete when it has no copies or its last copy is retired. Retired mode lists complete
// sets, with "seit" the latest Ausleihdatum. Otherwise it lists incomplete sets where no copy is
// out, with "seit" the latest Rueckgabedatum. A seit of 0 shows "Anfang".
QList<PruefRow> FillBuchsaetze(const TGlobals &g, bool ausgemustert) {
    QList<PruefRow> rows;
    for (const auto &b : g.Buchliste) {
        const int c = b->Exemplare.Count();
        const bool komplett = c == 0 || b->Exemplare[c - 1]->IsAusgeschieden();
        TDateTime seit = 0;
        if (ausgemustert) {
            if (!komplett)
                continue;
            for (const auto &e : b->Exemplare)
                seit = std::max(seit, e->Ausleihdatum);
        } else {
            if (komplett)
                continue;
            bool lent = false;
            for (const auto &e : b->Exemplare) {
                if (!e->Zurueck && !e->IsAusgeschieden())
                    lent = true;
                seit = std::max(seit, e->Rueckgabedatum);
            }
            if (lent)
                continue;
        }
        PruefRow r;
        r.signatur = b->Signatur;
        r.wert = qint64(std::trunc(seit));
        r.texts << b->Signatur << b->Titel << b->Autor
                << (seit != 0 ? LangDatum(seit) : S(u"Anfang"));
        rows.append(r);
    }
    return rows;
}

// l counts copies that are out with Schueler above 0, and f counts returned ones. Sets with
// neither are skipped. wert keeps the share in hundredths of a percent as an integer: l = 1 and f
// = 2 give 3333 and the text "33,33%".
QList<PruefRow> FillAusleiheBisProzent(const TGlobals &g, int prozent) {
    QList<PruefRow> rows;
    for (const auto &b : g.Buchliste) {
        int l = 0, f = 0;
        for (const auto &e : b->Exemplare) {
            if (e->Zurueck)
                ++f;
            else if (e->Schueler > 0)
                ++l;
        }
        if (l + f == 0)
            continue;
        const double anteil = l * 100.0 / (l + f);
        if (anteil > double(prozent))
            continue;
        PruefRow r;
        r.signatur = b->Signatur;
        r.wert = qint64(l) * 10000 / (l + f);
        QString p = QString::number(anteil, 'f', 2);
        p.replace(u'.', u',');
        r.texts << b->Signatur << b->Titel << b->Autor << p + u'%';
        rows.append(r);
    }
    return rows;
}

// The set's author fills the third column.
QList<PruefRow> FillAusgemusterteExemplare(const TGlobals &g) {
    QList<PruefRow> rows;
    for (const auto &b : g.Buchliste)
        for (const auto &e : b->Exemplare)
            if (e->Schueler == kAusgeschieden)
                rows.append(ExemplarRow(g, *e, b->Autor));
    return rows;
}

// The third column shows the formatted borrower number. An empty result becomes one placeholder
// row with hasData false, which the row lookups and PruefDoppelklick ignore.
QList<PruefRow> FillVerwaisteAusleihen(const TGlobals &g) {
    QList<TExemplar *> list;
    g.CollectVerwaisteAusleihen(list);
    QList<PruefRow> rows;
    for (const TExemplar *e : list)
        rows.append(ExemplarRow(g, *e, g.FormatSchuelerNr(e->Schueler)));
    if (rows.isEmpty()) {
        PruefRow r;
        r.hasData = false;
        r.texts << S(u"keins") << S(u"Diese Liste ist leer: ALLES OK!");
        rows.append(r);
    }
    return rows;
}

QList<PruefRow> FillPruefListe(const TGlobals &g, int tab, int item, const QList<int> &personen,
                               bool nurKlassen, int k) {
    // For example, tab 1 with item 1 gives 11. Unknown combinations give no rows.
    switch (tab * 10 + item) {
    case 0:
        return FillOhneAusleihe(g, personen, nurKlassen);
    case 1:
        return FillLangzeitAusleihe(g, personen, nurKlassen, k);
    case 2:
        return FillMehrfachAusleihe(g, nurKlassen);
    case 10:
        return FillBuchsaetze(g, false);
    // k outside the choices falls back to index 2. The "%" is cut off before toInt, so "30%" gives
    // 30.
    case 11: {
        const QStringList c = ProzentChoices();
        const QString t = c.value(k < 0 || k >= c.size() ? 2 : k);
        return FillAusleiheBisProzent(g, t.left(t.size() - 1).toInt());
    }
    case 12:
        return FillBuchsaetze(g, true);
    case 20:
        return FillAusgemusterteExemplare(g);
    case 21:
        return FillVerwaisteAusleihen(g);
    default:
        return {};
    }
}

// --- sorting ---

int CompareLvprueItems(const TGlobals &g, int tab, const PruefRow &a, const PruefRow &b,
                       int column) {
    auto sig = [](const PruefRow &x, const PruefRow &y) {
        return CompareText(x.signatur, y.signatur);
    };
    auto nr = [](const PruefRow &x, const PruefRow &y) {
        return CompareInt(x.exemplar, y.exemplar);
    };
    if (tab == Pruef::Personen) {
        const TSchueler *pa = g.Schuelerliste.FindByNummer(a.schueler);
        const TSchueler *pb = g.Schuelerliste.FindByNummer(b.schueler);
        auto name = [&] {
            if (pa && pb)
                return CompareSchuelerByName(pa, pb);
            // When either person is missing, only known-versus-unknown decides; two unknown
            // persons compare equal here.
            return CompareInt(pa ? 0 : 1, pb ? 0 : 1); // unknown persons last
        };
        auto klasse = [&] {
            return g.CompareKlassen(pa ? pa->Klasse : QString(), pb ? pb->Klasse : QString());
        };
        auto nummer = [&] { return CompareInt(a.schueler, b.schueler); };
        int r = 0;
        switch (column) {
        case 0:
            return nummer();
        case 1:
            if ((r = name()) || (r = klasse()))
                return r;
            return nummer();
        case 2:
            if ((r = klasse()) || (r = name()))
                return r;
            return nummer();
        case 3:
            if ((r = sig(a, b)))
                return r;
            return nr(a, b);
        case 4:
            if ((r = CompareText(a.texts.value(4), b.texts.value(4))) || (r = sig(a, b)))
                return r;
            return nr(a, b);
        case 5:
            if ((r = CompareInt(a.wert, b.wert)) || (r = name()) || (r = klasse()))
                return r;
            return nummer();
        default:
            return 0;
        }
    }
    int r = 0;
    if (tab == Pruef::Buchsaetze) {
        switch (column) {
        case 0:
            return sig(a, b);
        case 1:
        case 2:
            if ((r = CompareText(a.texts.value(column), b.texts.value(column))))
                return r;
            return sig(a, b);
        case 3:
            if ((r = CompareInt(a.wert, b.wert)))
                return r;
            return sig(a, b);
        default:
            return 0;
        }
    }
    switch (column) {
    // Column 0 holds "signature - copy", so sorting by signature and copy number gives the same
    // order.
    case 0:
        break;
    case 1:
    case 2:
        r = CompareText(a.texts.value(column), b.texts.value(column));
        break;
    case 3:
        r = CompareInt(a.wert, b.wert);
        break;
    case 4:
        r = CompareInt(a.anzahl, b.anzahl);
        break;
    default:
        return 0;
    }
    if (r || (r = sig(a, b)))
        return r;
    return nr(a, b);
}

void SortPruefListe(const TGlobals &g, int tab, QList<PruefRow> &rows, int column) {
    // Stable, so rows equal under the chosen column keep the order their Fill function produced.
    std::stable_sort(rows.begin(), rows.end(), [&](const PruefRow &a, const PruefRow &b) {
        return CompareLvprueItems(g, tab, a, b, column) < 0;
    });
}

// --- rows' records ---

TSchueler *PruefSchueler(const TGlobals &g, const PruefRow &r) {
    // Placeholder rows (hasData false) resolve to nullptr.
    return r.hasData ? g.Schuelerliste.FindByNummer(r.schueler) : nullptr;
}

TBuchSatz *PruefBuchSatz(const TGlobals &g, const PruefRow &r) {
    return r.hasData && !r.signatur.isEmpty() ? g.Buchliste.FindBySignatur(r.signatur) : nullptr;
}

TExemplar *PruefExemplar(const TGlobals &g, const PruefRow &r) {
    // An exemplar value of 0 means the row carries no copy key.
    const TBuchSatz *b = r.exemplar != 0 ? PruefBuchSatz(g, r) : nullptr;
    return b ? b->FindExemplar(r.exemplar) : nullptr;
}

void StoreLangzeitIndex(TGlobals &g, SettingsStore &store, int k) {
    // A negative or unchanged index does nothing. Otherwise g.lzx is updated and "lzx" is written
    // under RegKeyPath. The key is closed even when opening it failed.
    if (k == g.lzx || k < 0)
        return;
    g.lzx = k;
    RegKey key;
    if (RegCreateKeyWrite(key, store, RegKeyPath()))
        RegWriteInteger(key, QStringLiteral("lzx"), k);
    RegCloseKey(key);
}

// --- double click ---

PruefAktion PruefDoppelklick(TGlobals &g, Prompts &prompts, PruefHost &host, int tab, int item,
                             const PruefRow &row) {
    if (!row.hasData)
        return PruefAktion::Nichts;
    // Copies are shown read-only when comment editing is off or the file is read-only.
    const bool nurLesen = !g.KommBearbErlauben || g.ReadOnlyFile;
    // A person without loans already in the leaver grade (JgEnde + 1) is handed to
    // host.deletePerson. Otherwise the user may move them into that grade, which needs
    // ensureStandardFile and then a fresh lookup, since the record may be gone.
    if (tab == Pruef::Personen && item <= 0) {
        TSchueler *p = PruefSchueler(g, row);
        if (!p)
            return PruefAktion::Nichts;
        if (g.JahrgangOfKlasse(p->Klasse) == g.JgEnde + 1) {
            host.deletePerson(p->Nummer);
            return PruefAktion::Nichts;
        }
        if (prompts.ask(S(u"Diese Person hat kein Buch ausgeliehen.\rSoll sie in die "
                          u"Abgängerklasse verlegt werden?"),
                        S(u"Vielleicht Abgänger?"), MsgButtons::YesNo,
                        MsgButton::No) != MsgButton::Yes)
            return PruefAktion::Nichts;
        if (!host.ensureStandardFile())
            return PruefAktion::Nichts;
        // The question may have taken a while: the person is looked up again.
        p = PruefSchueler(g, row);
        if (!p)
            return PruefAktion::Refill;
        // The leaver class is named by the grade number alone. Modified is set before saving so
        // the save writes the change.
        p->Klasse = QString::number(g.JgEnde + 1);
        g.Modified = true;
        host.saveWithBackups();
        host.refillPersonList();
        return PruefAktion::Refill;
    }
    if (tab == Pruef::Personen) {
        if (TExemplar *e = PruefExemplar(g, row))
            host.showExemplar(*e, nurLesen);
        return PruefAktion::Nichts;
    }
    if (tab == Pruef::Buchsaetze) {
        const TBuchSatz *b = PruefBuchSatz(g, row);
        if (!b)
            return PruefAktion::Nichts;
        // w counts retired copies and l the copies out. With c = 10, w = 2 and l = 5, the box
        // shows "5 von 8" and verfügbar 3.
        int w = 0, l = 0;
        const int c = b->Exemplare.Count();
        for (const auto &e : b->Exemplare) {
            if (e->IsAusgeschieden())
                ++w;
            else if (!e->Zurueck)
                ++l;
        }
        const QString text = S(u"Titel:\r") + b->Titel + S(u"\r\rAutor:\r") + b->Autor +
                             S(u"\r\rausgeliehen:\t") + QString::number(l) + S(u" von ") +
                             QString::number(c - w) + S(u"\rausgemustert:\t") + QString::number(w) +
                             S(u"\rverfügbar:\t") + QString::number(c - w - l) +
                             S(u"\rinsgesamt:\t") + QString::number(c);
        prompts.info(text, S(u"Buchsatz: ") + b->Signatur, MsgIcon::Information);
        return PruefAktion::Nichts;
    }
    TExemplar *e = PruefExemplar(g, row);
    if (!e)
        return PruefAktion::Nichts;
    // For the invalid-number list, the user may retire the copy. After ensureStandardFile, the
    // copy is looked up again, marked kAusgeschieden, dated today and set not returned.
    if (item == 1) {
        const MsgButton a =
            prompts.ask(S(u"Dieses Exemplar kann keinem Schüler zugeordnet werden.\rMöchten Sie "
                          u"es ausmustern?"),
                        S(u"Ungültige Schülernummer"), MsgButtons::YesNo, MsgButton::No);
        if (a == MsgButton::Yes) {
            if (!host.ensureStandardFile())
                return PruefAktion::Nichts;
            e = PruefExemplar(g, row);
            if (!e)
                return PruefAktion::Refill;
            e->Schueler = kAusgeschieden;
            e->Zurueck = false;
            e->Ausleihdatum = g.Heute();
            // The set's copies are re-sorted after the change, since the other lists here read
            // positions and order in Exemplare.
            e->BuchSatz->Exemplare.SortExemplare();
            g.Modified = true;
            host.saveWithBackups();
            host.copiesChanged();
            return PruefAktion::Refill;
        }
    }
    // Reached when the retire question is declined, or for the retired-copies item.
    host.showExemplar(*e, nurLesen);
    return PruefAktion::Nichts;
}
