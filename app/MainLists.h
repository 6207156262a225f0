#pragma once
// The report-style lists of the main window: rows that hold keys of their
// records (never the records themselves), the fill routines, the header-click
// sort rule and the sort comparisons. No widgets here; the models and the
// row painter in MainListViews.h show these rows.

#include "records/Globals.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// What a row stands for. A row lives longer than a refill of the record lists
// may allow a record pointer to live, so it keeps the record's key and looks
// the record up when it needs it.
struct ListRowKey {
    enum Kind { None, Schueler, BuchSatz, Exemplar, SoEintrag };
    Kind kind = None;
    int schueler = 0; // Schueler rows: the borrower number; Exemplar rows: the copy's borrower
    QString signatur; // BuchSatz and Exemplar rows (and the signature of an entry)
    int exemplar = 0; // Exemplar rows: the copy number
    int id = 0;       // SoEintrag rows: the entry id
    bool holderFound = false; // BLV2: the copy's borrower exists (the sub-item's object)
    int count = 0;            // LVSchue: the book count of "Sortieren nach Bücheranzahl"
};

struct ListRow {
    QStringList texts; // caption, then the sub-items
    ListRowKey key;
};

struct ListColumn {
    QString caption;
    int width = 50;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Looking rows' records up.
TSchueler *SchuelerOfRow(const TGlobals &g, const ListRow &r);
TBuchSatz *BuchSatzOfRow(const TGlobals &g, const ListRow &r);
TExemplar *ExemplarOfRow(const TGlobals &g, const ListRow &r);
TSoEintrag *SoEintragOfRow(const TGlobals &g, const ListRow &r);
// A special-entry row of LVBue: the second character of its caption is "®".
bool IsSonderRow(const ListRow &r);

// --- column designs ---
QList<ListColumn> LVSchueColumns();
QList<ListColumn> LVBueColumns();
QList<ListColumn> BLV1Columns();
QList<ListColumn> BLV2Columns();

// --- row builders (the fill routines' content) ---
std::vector<ListRow> BuildSchuelerRows(const TGlobals &g);
std::vector<ListRow> BuildBuchsatzRows(const TGlobals &g);
struct ExemplarRowsResult {
    std::vector<ListRow> rows;
    QString label1;  // "%d Exemplare, %d verfügbar."
    QString label26; // "%d ausgeliehen, %d ausgemustert."
};
ExemplarRowsResult BuildExemplarRows(const TGlobals &g, const TBuchSatz &set);
struct AusleiheRowsResult {
    std::vector<ListRow> rows;
    int loans = 0; // n: the loan rows
};
AusleiheRowsResult BuildAusleiheRows(const TGlobals &g, int schuelerNummer);

// --- the header-click rule ---
struct ListSortState {
    int column = -1;
    std::vector<int> factors; // one +1/-1 per column slot

    explicit ListSortState(int slots = 3) : factors(size_t(slots), -1) {}
    // The clicked column's factor is negated, every other becomes -1.
    void click(int col) {
        column = col;
        for (size_t i = 0; i < factors.size(); ++i)
            factors[i] = (int(i) == col) ? -factors[i] : -1;
    }
    int factor(int i) const {
        return i >= 0 && size_t(i) < factors.size() ? factors[size_t(i)] : 1;
    }
};

// Copies compared by their holders: neither found -> copy numbers ascending;
// only a's missing -> a after b; only b's missing -> a before b; else the
// names times `factor`.
int CompareExemplarByAusleiher(const TExemplar *a, const TExemplar *b, const TSchueler *sa,
                               int factor, const TSchueler *sb);

// The sort comparisons of the three sortable lists. `param` is the column
// (and for LVSchue the flag 0x100 of the descending book count).
int CompareLVSchueItems(const TGlobals &g, const ListRow &ra, const TSchueler *a, const ListRow &rb,
                        const TSchueler *b, int param, const ListSortState &s);
int CompareBLV1Items(const ListRow &ra, const TBuchSatz *a, const ListRow &rb, const TBuchSatz *b,
                     int column, const ListSortState &s, const TGlobals &g);
int CompareBLV2Items(const TGlobals &g, const ListRow &ra, const ListRow &rb, int column,
                     const ListSortState &s);

// Orders of rows for the three lists (indexes into `rows`, stable).
std::vector<int> SortOrderLVSchue(const TGlobals &g, const std::vector<ListRow> &rows, int param,
                                  const ListSortState &s);
std::vector<int> SortOrderBLV1(const TGlobals &g, const std::vector<ListRow> &rows, int column,
                               const ListSortState &s);
std::vector<int> SortOrderBLV2(const TGlobals &g, const std::vector<ListRow> &rows, int column,
                               const ListSortState &s);

// Book count of "Sortieren nach Bücheranzahl": loans plus special entries of kind "A".
int BuecherAnzahl(const TGlobals &g, int schuelerNummer);
// The same count for every borrower number at once (numbers without books are missing).
QHash<int, int> BuecherAnzahlen(const TGlobals &g);
