/*
 * Builds the copy-list rows of one book set and orders them for a column sort. Build turns each
 * copy into a ListRow with six display texts and counts copies by state. The row key holds the
 * signature, copy number, borrower number and whether the borrower was found. SortOrder maps keys
 * back to copies through a hash on copy number and looks up each person again. It then
 * stable-sorts row indexes with CompareBLV3Items, so rows carry no record pointers between builds.
 */
#include "app/BookSetCopyList.h"

#include "platform/TextRules.h"

#include <QHash>

#include <numeric>

namespace CopyList {
namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
int Sign(int v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
QString ShortDate(TDateTime t) {
    // A zero date shows as empty text.
    return t == 0 ? QString() : DateTimeToDate(t).toString(QStringLiteral("dd.MM.yy"));
}
int Numbers(const TExemplar &a, const TExemplar &b) {
    return CompareInt(a.Nummer, b.Nummer);
}
// Two things of which only one qualifies: the qualified one first.
int FirstIf(bool a, bool b) {
    return a == b ? 0 : (a ? -1 : 1);
}
} // namespace

QList<ListColumn> Columns() {
    return {{S(u"Nr."), 44, Qt::AlignLeft},
            {S(u"Kl."), 44, Qt::AlignLeft},
            {S(u"Ausgeliehen an"), 150, Qt::AlignLeft},
            {S(u"Kommentar"), 110, Qt::AlignLeft},
            {S(u"seit"), 64, Qt::AlignLeft},
            {S(u"zurück von"), 150, Qt::AlignLeft}};
}

QString Column1Caption(bool snrKl) {
    return snrKl ? S(u"FT-Nr.") : S(u"Kl.");
}

QString Column1Text(const TGlobals &g, const TExemplar &e, const TSchueler *p, bool *beep) {
    if (e.Schueler == kAusgeschieden)
        return g.SNR_KL ? QStringLiteral("-1") : QString();
    if (e.Schueler == 0)
        return QString();
    if (g.SNR_KL)
        return g.FormatSchuelerNr(e.Schueler);
    if (p)
        return p->Klasse;
    if (!e.Zurueck) {
        if (beep)
            *beep = true;
        return QStringLiteral("???");
    }
    return QString();
}

Rows Build(const TGlobals &g, const TBuchSatz &set) {
    Rows out;
    out.rows.reserve(size_t(set.Exemplare.Count()));
    for (const auto &ep : set.Exemplare) {
        const TExemplar &e = *ep;
        const TSchueler *p = e.Schueler > 0 ? g.Schuelerliste.FindByNummer(e.Schueler) : nullptr;
        ListRow r;
        r.key.kind = ListRowKey::Exemplar;
        r.key.signatur = set.Signatur;
        r.key.exemplar = e.Nummer;
        r.key.schueler = e.Schueler;
        r.key.holderFound = p != nullptr;
        QString c2, c4, c5;
        // Withdrawn is tested first. Ausmustern leaves Zurueck false, so without this order a
        // withdrawn copy would be counted as lent.
        if (e.IsAusgeschieden()) {
            c2 = S(u"ausgemustert");
            c4 = ShortDate(e.Ausleihdatum);
            ++out.counters.ausgemustert;
        } else if (!e.Zurueck) {
            c2 = p ? p->GetNameKomma() : S(u"unbekannt");
            c4 = ShortDate(e.Ausleihdatum);
            ++out.counters.ausgeliehen;
        } else {
            // For a copy in stock, column 4 is the return date. Without one, it reads 'unbekannt'
            // only when a person is known and otherwise stays empty. Column 5 names the last
            // borrower or notes a former withdrawal.
            if (e.Rueckgabedatum != 0)
                c4 = ShortDate(e.Rueckgabedatum);
            else if (p)
                c4 = S(u"unbekannt");
            if (p)
                c5 = p->GetNameKomma();
            else if (e.Schueler == kAusgeschieden)
                c5 = S(u"war ausgemustert");
            ++out.counters.verfuegbar;
        }
        r.texts = QStringList{
            g.FormatExemplarNr(e.Nummer), Column1Text(g, e, p), c2, e.Kommentar, c4, c5};
        out.rows.push_back(std::move(r));
    }
    // Each copy falls into exactly one branch above, so anzahl equals the sum of the three state
    // counters.
    out.counters.anzahl = set.Exemplare.Count();
    return out;
}

const TSchueler *PersonOf(const TGlobals &g, const ListRow &r) {
    // holderFound saves a lookup for rows whose person was missing when the rows were built.
    return r.key.holderFound ? g.Schuelerliste.FindByNummer(r.key.schueler) : nullptr;
}

int CompareBLV3Items(const TGlobals &g, const TExemplar &a, const TSchueler *pa, const TExemplar &b,
                     const TSchueler *pb, int column, int d) {
    // With Ausg_End, withdrawn copies go to the end in every column, ordered there by ascending
    // number whatever d is.
    if (g.Ausg_End) {
        const bool wa = a.IsAusgeschieden(), wb = b.IsAusgeschieden();
        if (wa && wb)
            return Numbers(a, b);
        if (wa != wb)
            return wa ? 1 : -1;
    }
    const bool outA = !a.Zurueck, outB = !b.Zurueck; // lent (or withdrawn): not in stock
    int c = 0;
    switch (column) {
    case 0:
        // Column 0 is the only column where the copy number itself follows d.
        return Numbers(a, b) * d;
    case 1:
        // Lent copies come before copies in stock whatever d is; ties fall back to ascending
        // number.
        c = FirstIf(outA, outB);
        if (c != 0)
            return c;
        if (g.SNR_KL) {
            if (!outA) { // both in stock: a borrower number 0 goes last
                c = FirstIf(a.Schueler != 0, b.Schueler != 0);
                if (c != 0)
                    return c;
            }
            c = CompareInt(a.Schueler, b.Schueler) * d;
        } else {
            c = FirstIf(pa != nullptr, pb != nullptr);
            // Reached only with both persons or with neither, because FirstIf has already settled
            // the one-sided cases; so pb is non-null whenever pa is.
            if (c == 0 && pa)
                c = Sign(g.CompareKlassen(pa->Klasse, pb->Klasse)) * d;
        }
        return c != 0 ? c : Numbers(a, b);
    case 2:
        // Two lent copies compare by borrower; with one lent and one in stock, the lent copy comes
        // first.
        if (outA && outB)
            return CompareExemplarByAusleiher(&a, &b, pa, d, pb);
        c = FirstIf(outA, outB);
        return c != 0 ? c : Numbers(a, b);
    case 3: {
        // Empty comments go last in both directions.
        const bool ea = a.Kommentar.isEmpty(), eb = b.Kommentar.isEmpty();
        if (ea != eb)
            return ea ? 1 : -1;
        c = Sign(TextRules::compareLocale(a.Kommentar, b.Kommentar)) * d;
        return c != 0 ? c : Numbers(a, b);
    }
    case 4: {
        c = FirstIf(outA, outB);
        if (c != 0)
            return c;
        // A lent copy is compared by its lending date and a copy in stock by its return date.
        // Unknown (0) dates go last, and the remaining days compare in direction d.
        const TDateTime da = outA ? a.Ausleihdatum : a.Rueckgabedatum;
        const TDateTime db = outB ? b.Ausleihdatum : b.Rueckgabedatum;
        c = FirstIf(da != 0, db != 0);
        if (c == 0)
            c = CompareInt(DateDay(da), DateDay(db)) * d;
        return c != 0 ? c : Numbers(a, b);
    }
    case 5: {
        // Both in stock: copies with a last borrower compare by that borrower, and those with
        // borrower 0 follow.
        if (!outA && !outB) {
            const bool na = a.Schueler != 0, nb = b.Schueler != 0;
            if (na && nb)
                return CompareExemplarByAusleiher(&a, &b, pa, d, pb);
            c = FirstIf(na, nb);
            return c != 0 ? c : Numbers(a, b);
        }
        if (outA && outB)
            return CompareExemplarByAusleiher(&a, &b, pa, d, pb);
        // A copy in stock with a borrower number before a copy not in stock;
        // one with borrower number 0 after every other copy.
        if (!outA)
            return a.Schueler != 0 ? -1 : 1;
        return b.Schueler != 0 ? 1 : -1;
    }
    default:
        return Numbers(a, b);
    }
}

std::vector<int> SortOrder(const TGlobals &g, const TBuchSatz &set,
                           const std::vector<ListRow> &rows, int column, int d) {
    QHash<int, const TExemplar *> copies;
    copies.reserve(set.Exemplare.Count());
    for (const auto &e : set.Exemplare)
        copies.insert(e->Nummer, e.get());
    struct Item {
        const TExemplar *e;
        const TSchueler *p;
    };
    std::vector<Item> items;
    items.reserve(rows.size());
    for (const ListRow &r : rows)
        items.push_back({copies.value(r.key.exemplar), PersonOf(g, r)});
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps the current order of rows that compare equal. The result lists row
    // indexes, so {2, 0, 1} puts row 2 first.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const Item &a = items[size_t(x)], &b = items[size_t(y)];
        if (!a.e || !b.e) // a row whose copy is gone sorts last
            return !b.e && a.e;
        return CompareBLV3Items(g, *a.e, a.p, *b.e, b.p, column, d) < 0;
    });
    return order;
}

} // namespace CopyList
