/*
 * Builds the rows of the main window's report lists from the global record lists, looks their
 * records up again by the keys the rows carry, and orders the rows for the header-click sort. Each
 * builder turns a record into a ListRow whose texts fill the columns and whose key holds a number,
 * signature, copy number or entry id, which the lookup functions resolve each time a record is
 * needed. The Compare functions reduce results to signs, scale them by the ListSortState factor of
 * the clicked column and break ties in a fixed order. The SortOrder functions resolve each row's
 * record once and then run those comparisons through a stable sort over row indexes.
 */
#include "app/MainLists.h"

#include "platform/CodePage.h"
#include "platform/TextRules.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {
// Wraps a u"" literal as a QString; the captions with umlauts are written as UTF-16 literals.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Reduces any comparison result to -1, 0 or 1, so multiplying by a +1/-1 factor and testing
// against zero stays exact; a compare result of 37 becomes 1.
int Sign(int v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Compares texts by their Windows-1252 codes with only the ASCII letters
// folded, a-z to A-Z (as the comment column does): "_" sorts after "a".
int CompareAsciiNoCase(const QString &a, const QString &b) {
    // Both texts go through the code page first, so the bytes compared are Windows-1252 codes, not
    // UTF-16 units.
    const QByteArray ba = CodePage::toCp1252(a), bb = CodePage::toCp1252(b);
    const qsizetype n = std::min(ba.size(), bb.size());
    for (qsizetype i = 0; i < n; ++i) {
        uchar ca = uchar(ba[i]), cb = uchar(bb[i]);
        // Subtracting 32 maps 'q' (113) to 'Q' (81); bytes from 128 up, such as umlauts, keep
        // their codes.
        if (ca >= 'a' && ca <= 'z')
            ca = uchar(ca - 32);
        if (cb >= 'a' && cb <= 'z')
            cb = uchar(cb - 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When all shared bytes are equal the shorter text sorts first, so "AB" comes before "abc".
    return CompareInt(ba.size(), bb.size());
}
} // namespace

// --- lookups ---

TSchueler *SchuelerOfRow(const TGlobals &g, const ListRow &r) {
    // Only person rows and copy rows carry a borrower number; a copy row whose holder was not
    // found at build time yields nullptr even if a person with that number exists later.
    switch (r.key.kind) {
    case ListRowKey::Schueler:
        return g.Schuelerliste.FindByNummer(r.key.schueler);
    case ListRowKey::Exemplar:
        return r.key.holderFound ? g.Schuelerliste.FindByNummer(r.key.schueler) : nullptr;
    default:
        return nullptr;
    }
}

TBuchSatz *BuchSatzOfRow(const TGlobals &g, const ListRow &r) {
    // Copy rows carry their set's signature too, so both kinds resolve to the book set; the lookup
    // runs each time, so a set removed since the build gives nullptr.
    if (r.key.kind != ListRowKey::BuchSatz && r.key.kind != ListRowKey::Exemplar)
        return nullptr;
    return g.Buchliste.FindBySignatur(r.key.signatur);
}

TExemplar *ExemplarOfRow(const TGlobals &g, const ListRow &r) {
    if (r.key.kind != ListRowKey::Exemplar)
        return nullptr;
    TBuchSatz *b = g.Buchliste.FindBySignatur(r.key.signatur);
    // A missing set and a copy number not in the set both give nullptr.
    return b ? b->FindExemplar(r.key.exemplar) : nullptr;
}

TSoEintrag *SoEintragOfRow(const TGlobals &g, const ListRow &r) {
    if (r.key.kind != ListRowKey::SoEintrag)
        return nullptr;
    // The key stores the id as int; the lookup narrows it to quint16.
    return g.Sonderliste.FindById(quint16(r.key.id));
}

bool IsSonderRow(const ListRow &r) {
    const QString c = r.texts.value(0);
    // Looks only at the caption text: BuildAusleiheRows starts an entry's caption with " ® ", so
    // index 1 holds the mark; a caption shorter than two characters is never a special row.
    return c.size() >= 2 && c[1] == QChar(0x00AE);
}

// --- designs ---

QList<ListColumn> LVSchueColumns() {
    // The column order must match the order of the texts BuildSchuelerRows produces: number, name,
    // class.
    return {{S(u"Nr."), 40, Qt::AlignLeft},
            {S(u"Name"), 210, Qt::AlignLeft},
            {S(u"Klasse"), 46, Qt::AlignRight}};
}
QList<ListColumn> LVBueColumns() {
    // Matches the loan rows of BuildAusleiheRows (signature, copy number, title, comment);
    // special-entry rows put their mark, id, description and text in the same four columns.
    return {{S(u"Sign."), 68, Qt::AlignLeft},
            {S(u"Nr."), 44, Qt::AlignHCenter},
            {S(u"Titel"), 208, Qt::AlignLeft},
            {S(u"Kommentar"), 100, Qt::AlignLeft}};
}
QList<ListColumn> BLV1Columns() {
    return {{S(u"Sign."), 60, Qt::AlignLeft},
            {S(u"Titel"), 246, Qt::AlignLeft},
            {S(u"Bemerkung"), 85, Qt::AlignLeft}};
}
// Column 3 is the comment that openCopy rewrites after a comment is edited.
QList<ListColumn> BLV2Columns() {
    return {{S(u"Exempl."), 60, Qt::AlignLeft},
            {S(u"Ausgeliehen an:"), 177, Qt::AlignLeft},
            {S(u"Klasse"), 55, Qt::AlignLeft},
            {S(u"Kommentar"), 90, Qt::AlignLeft}};
}

// --- rows ---

std::vector<ListRow> BuildSchuelerRows(const TGlobals &g) {
    std::vector<ListRow> rows;
    // The row keeps the person's number, not the pointer, so it stays usable after the person list
    // is refilled.
    rows.reserve(size_t(g.Schuelerliste.Count()));
    for (const auto &s : g.Schuelerliste) {
        ListRow r;
        r.texts = QStringList{QString::number(s->Nummer), s->GetNameKomma(), s->Klasse};
        r.key.kind = ListRowKey::Schueler;
        r.key.schueler = s->Nummer;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<ListRow> BuildBuchsatzRows(const TGlobals &g) {
    std::vector<ListRow> rows;
    rows.reserve(size_t(g.Buchliste.Count()));
    for (const auto &b : g.Buchliste) {
        ListRow r;
        r.texts = QStringList{b->Signatur, b->Titel, b->Bemerkung};
        r.key.kind = ListRowKey::BuchSatz;
        // The signature is both the first text and the key; SortOrderBLV1 and the type-ahead find
        // the set by it.
        r.key.signatur = b->Signatur;
        rows.push_back(std::move(r));
    }
    return rows;
}

ExemplarRowsResult BuildExemplarRows(const TGlobals &g, const TBuchSatz &set) {
    ExemplarRowsResult res;
    for (const auto &e : set.Exemplare) {
        if (e->Zurueck)
            break; // the lent and withdrawn copies come first in a copy list
        // Copies in the front part without a borrower number (0 or below) get no row, so only lent
        // copies are listed.
        if (e->Schueler <= 0)
            continue;
        ListRow r;
        r.key.kind = ListRowKey::Exemplar;
        r.key.signatur = set.Signatur;
        r.key.exemplar = e->Nummer;
        r.key.schueler = e->Schueler;
        const TSchueler *s = g.Schuelerliste.FindByNummer(e->Schueler);
        // Lets SchuelerOfRow tell a holder that was never found from one that was; an unknown
        // borrower shows as "unbekannt" with an empty class.
        r.key.holderFound = s != nullptr;
        r.texts =
            QStringList{g.FormatExemplarNr(e->Nummer), s ? s->GetNameKomma() : S(u"unbekannt"),
                        s ? s->Klasse : QString(), e->Kommentar};
        res.rows.push_back(std::move(r));
    }
    // The counts cover the whole copy list, not just the listed rows; with 10 copies, 3 lent and 1
    // withdrawn the labels read "10 Exemplare, 6 verfügbar." and "3 ausgeliehen, 1 ausgemustert."
    int w = 0, l = 0;
    set.CountAusgeliehen(w, l);
    const int c = set.Exemplare.Count();
    res.label1 =
        QString::number(c) + S(u" Exemplare, ") + QString::number(c - l - w) + S(u" verfügbar.");
    res.label26 =
        QString::number(l) + S(u" ausgeliehen, ") + QString::number(w) + S(u" ausgemustert.");
    return res;
}

AusleiheRowsResult BuildAusleiheRows(const TGlobals &g, int schuelerNummer) {
    AusleiheRowsResult res;
    QList<TExemplar *> loans;
    // The copies lent to this borrower come first and the special entries follow; res.loans marks
    // where the loan rows end.
    g.Buchliste.CollectAusleihen(loans, schuelerNummer);
    for (const TExemplar *e : loans) {
        const TBuchSatz *b = e->BuchSatz;
        ListRow r;
        r.key.kind = ListRowKey::Exemplar;
        // A copy without a set link still gets a row, with an empty signature and title.
        r.key.signatur = b ? b->Signatur : QString();
        r.key.exemplar = e->Nummer;
        r.key.schueler = e->Schueler;
        // The borrower is the one the caller asked for, so the holder counts as found without a
        // lookup.
        r.key.holderFound = true;
        r.texts = QStringList{b ? b->Signatur : QString(), g.FormatExemplarNr(e->Nummer),
                              b ? b->Titel : QString(), e->Kommentar};
        res.rows.push_back(std::move(r));
    }
    res.loans = int(res.rows.size());
    QList<TSoEintrag *> entries;
    g.Sonderliste.CollectForSchueler(entries, schuelerNummer, true);
    for (const TSoEintrag *so : entries) {
        ListRow r;
        r.key.kind = ListRowKey::SoEintrag;
        r.key.id = so->Id;
        r.key.signatur = so->Signatur;
        r.key.exemplar = so->Exemplar;
        r.key.schueler = so->Schueler;
        // The " ® " prefix is what IsSonderRow tests; the third column reads signature, copy
        // number and "-Rückgabe" for kinds 2 and up, "-Ausleihe" below.
        r.texts = QStringList{S(u" \u00AE ") + SoArtChar(so->Art), QString::number(so->Id),
                              so->Signatur + u'-' + g.FormatExemplarNr(so->Exemplar) +
                                  (so->Art >= 2 ? S(u"-Rückgabe") : S(u"-Ausleihe")),
                              so->Text};
        res.rows.push_back(std::move(r));
    }
    return res;
}

int BuecherAnzahl(const TGlobals &g, int schuelerNummer) {
    QList<TExemplar *> loans;
    g.Buchliste.CollectAusleihen(loans, schuelerNummer);
    QList<TSoEintrag *> entries;
    g.Sonderliste.CollectForSchueler(entries, schuelerNummer, true);
    // Only kind 1 entries add to the count: 2 loans plus entries of kinds 1, 1 and 2 give 4.
    int n = int(loans.size());
    for (const TSoEintrag *e : entries)
        if (e->Art == 1)
            ++n;
    return n;
}

QHash<int, int> BuecherAnzahlen(const TGlobals &g) {
    QHash<int, int> counts;
    // One pass over all copies; only copies not returned and with a borrower number of at least 1
    // count, and operator[] creates a borrower's entry at 0 on first use.
    for (const auto &b : g.Buchliste)
        for (const auto &e : b->Exemplare)
            if (!e->Zurueck && e->Schueler >= 1)
                ++counts[e->Schueler];
    // Each kind 1 special entry adds one to its borrower's count.
    for (const auto &e : g.Sonderliste)
        if (e->Art == 1)
            ++counts[e->Schueler];
    return counts;
}

// --- comparisons ---

namespace {
// The factor scales only the name comparison, so rows with missing holders stay at the end
// whichever way the column sorts.
int CompareByAusleiher(int na, int nb, const TSchueler *sa, int factor, const TSchueler *sb) {
    if (!sa && !sb)
        return CompareInt(na, nb);
    if (!sa)
        return 1;
    if (!sb)
        return -1;
    return Sign(CompareSchuelerByName(sa, sb)) * factor;
}
} // namespace

int CompareExemplarByAusleiher(const TExemplar *a, const TExemplar *b, const TSchueler *sa,
                               int factor, const TSchueler *sb) {
    // A null copy counts as number 0, so it sorts before any numbered copy when neither holder
    // exists.
    return CompareByAusleiher(a ? a->Nummer : 0, b ? b->Nummer : 0, sa, factor, sb);
}

int CompareLVSchueItems(const TGlobals &g, const ListRow &ra, const TSchueler *a, const ListRow &rb,
                        const TSchueler *b, int param, const ListSortState &s) {
    if (!a || !b) // a row whose person is gone sorts last
        return CompareInt(a ? 0 : 1, b ? 0 : 1);
    // The low byte is the column; the 0x100 bit matters only for column 4.
    const int column = param & 0xFF;
    // SignedNummer order is the last tie-break of every column; in columns 1, 2 and 4 it is not
    // scaled by the factor, so equal names keep the same number order in both directions.
    const int numbers = CompareInt(a->SignedNummer(), b->SignedNummer());
    switch (column) {
    case 0:
        return numbers * s.factor(0);
    case 1: {
        const int c = CompareSchuelerByName(a, b) * s.factor(1);
        return c != 0 ? c : numbers;
    }
    case 2: {
        int c = Sign(g.CompareKlassen(a->Klasse, b->Klasse)) * s.factor(2);
        if (c == 0)
            c = CompareSchuelerByName(a, b);
        return c != 0 ? c : numbers;
    }
    case 4: {
        // The counts come from key.count, which the caller fills; with the flag set b minus a
        // gives descending order, so counts 5 and 2 give -3 and a comes first. This column ignores
        // the factor.
        int c = (param & 0x100) ? rb.key.count - ra.key.count : ra.key.count - rb.key.count;
        c = Sign(c);
        if (c == 0)
            c = CompareSchuelerByName(a, b);
        return c != 0 ? c : numbers;
    }
    default:
        // Column 3 and any other give 0, so the stable sort keeps the input order.
        return 0;
    }
}

int CompareBLV1Items(const ListRow &ra, const TBuchSatz *a, const ListRow &rb, const TBuchSatz *b,
                     int column, const ListSortState &s, const TGlobals &g) {
    // The signature comes from the row text, not the record, so a row still sorts when its set is
    // gone.
    const QString &ca = ra.texts.value(0), &cb = rb.texts.value(0);
    switch (column) {
    case 0:
        return Sign(g.CompareSignaturen(ca, cb)) * s.factor(0);
    case 1:
        return Sign(TextRules::compareLocale(a ? a->Titel : ra.texts.value(1),
                                             b ? b->Titel : rb.texts.value(1), false)) *
               s.factor(1);
    case 2: {
        const int c = Sign(TextRules::compareLocale(a ? a->Bemerkung : ra.texts.value(2),
                                                    b ? b->Bemerkung : rb.texts.value(2), false)) *
                      s.factor(2);
        // Equal remarks fall back to the signatures in ascending locale order, neither through
        // CompareSignaturen nor scaled by the factor.
        return c != 0 ? c : Sign(TextRules::compareLocale(ca, cb, false));
    }
    default:
        return 0;
    }
}

int CompareBLV2Items(const TGlobals &g, const ListRow &ra, const ListRow &rb, int column,
                     const ListSortState &s) {
    // The copy numbers from the keys drive column 0 and every tie-break.
    const int na = ra.key.exemplar, nb = rb.key.exemplar;
    switch (column) {
    case 0:
        return CompareInt(na, nb) * s.factor(0);
    case 1:
    case 2: {
        const TSchueler *sa = SchuelerOfRow(g, ra), *sb = SchuelerOfRow(g, rb);
        if (column == 1)
            return CompareByAusleiher(na, nb, sa, s.factor(1), sb);
        // The class column compares the shown texts; equal classes fall back to the holder order,
        // always ascending (factor 1).
        const int c = Sign(g.CompareKlassen(ra.texts.value(2), rb.texts.value(2))) * s.factor(2);
        return c != 0 ? c : CompareByAusleiher(na, nb, sa, 1, sb);
    }
    default: {
        const TExemplar *a = ExemplarOfRow(g, ra), *b = ExemplarOfRow(g, rb);
        // Comment column: Windows-1252 compare with ASCII folding and no factor; equal comments
        // order by copy number under column 0's factor.
        const int c = CompareAsciiNoCase(a ? a->Kommentar : ra.texts.value(3),
                                         b ? b->Kommentar : rb.texts.value(3));
        return c != 0 ? c : CompareInt(na, nb) * s.factor(0);
    }
    }
}

namespace {
// Sorts index positions rather than rows; stable_sort keeps the current order of rows that compare
// equal, and cmp must give a strict weak order once reduced to < 0.
template <class Cmp> std::vector<int> StableOrder(size_t n, Cmp cmp) {
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return cmp(x, y) < 0; });
    return order;
}
} // namespace

std::vector<int> SortOrderLVSchue(const TGlobals &g, const std::vector<ListRow> &rows, int param,
                                  const ListSortState &s) {
    // Each row's person is looked up once up front instead of twice per comparison.
    std::vector<const TSchueler *> rec(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rec[i] = SchuelerOfRow(g, rows[i]);
    const int column = param & 0xFF;
    if (column != 1)
        return StableOrder(rows.size(), [&](int x, int y) {
            return CompareLVSchueItems(g, rows[size_t(x)], rec[size_t(x)], rows[size_t(y)],
                                       rec[size_t(y)], param, s);
        });
    // By name: the names' sort keys are built once, not at every comparison
    // (the order is that of CompareSchuelerByName).
    std::vector<QString> keys(rows.size());
    // Rows without a person keep an empty key; the null check in the comparison handles them
    // before any keys are compared.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rec[i])
            keys[i] = rec[i]->GetNameSortKey();
    const int f = s.factor(1);
    return StableOrder(rows.size(), [&](int x, int y) {
        const TSchueler *a = rec[size_t(x)], *b = rec[size_t(y)];
        if (!a || !b)
            return CompareInt(a ? 0 : 1, b ? 0 : 1);
        // Equal name keys fall back to CompareSchuelerByNummer before the factor is applied, so
        // that tie flips with the direction, while SignedNummer is the final, unscaled tie-break.
        int c = Sign(TextRules::compareLocale(keys[size_t(x)], keys[size_t(y)], true));
        if (c == 0)
            c = CompareSchuelerByNummer(a, b);
        c *= f;
        return c != 0 ? c : CompareInt(a->SignedNummer(), b->SignedNummer());
    });
}

std::vector<int> SortOrderBLV1(const TGlobals &g, const std::vector<ListRow> &rows, int column,
                               const ListSortState &s) {
    // A signature-to-set map built once turns each row's lookup into a hash probe; for a duplicate
    // signature the last set inserted wins, because QHash::insert replaces.
    QHash<QString, const TBuchSatz *> bySig;
    bySig.reserve(g.Buchliste.Count());
    for (const auto &b : g.Buchliste)
        bySig.insert(b->Signatur, b.get());
    std::vector<const TBuchSatz *> rec(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rec[i] = bySig.value(rows[i].key.signatur, nullptr);
    return StableOrder(rows.size(), [&](int x, int y) {
        return CompareBLV1Items(rows[size_t(x)], rec[size_t(x)], rows[size_t(y)], rec[size_t(y)],
                                column, s, g);
    });
}

std::vector<int> SortOrderBLV2(const TGlobals &g, const std::vector<ListRow> &rows, int column,
                               const ListSortState &s) {
    // No pre-lookup here: CompareBLV2Items looks up persons and copies on every comparison.
    return StableOrder(rows.size(), [&](int x, int y) {
        return CompareBLV2Items(g, rows[size_t(x)], rows[size_t(y)], column, s);
    });
}
