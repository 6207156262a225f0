#pragma once
// The copy list of the book-set dialog (BLV3) without its widget: the rows of
// one set (keys and texts), the counters, the column sort and the switch
// between borrower number and class. Rows keep the copy's key (signature and
// number) and whether its person was found; records are looked up when needed.

#include "app/MainLists.h"

#include <QString>

#include <vector>

namespace CopyList {

QList<ListColumn> Columns();
// Caption of column 1: "FT-Nr." / "Kl." when the dialog opens.
QString Column1Caption(bool snrKl);

struct Counters {
    int anzahl = 0, ausgeliehen = 0, verfuegbar = 0, ausgemustert = 0;
};
struct Rows {
    std::vector<ListRow> rows;
    Counters counters;
};
// FillExemplarList: one row per copy in the set's copy order.
Rows Build(const TGlobals &g, const TBuchSatz &set);
// Column 1 of one row for the current SNR_KL. `beep` is set when a class of
// an unknown person is wanted ("???").
QString Column1Text(const TGlobals &g, const TExemplar &e, const TSchueler *p,
                    bool *beep = nullptr);

// The person of a row (its column-2 object), nullptr when none was found.
const TSchueler *PersonOf(const TGlobals &g, const ListRow &r);

// CompareBLV3Items: copies A and B with their row persons, column `column`
// in direction d (+1/-1); a negative result puts A first.
int CompareBLV3Items(const TGlobals &g, const TExemplar &a, const TSchueler *pa, const TExemplar &b,
                     const TSchueler *pb, int column, int d);

// The order of the rows for a column and direction (indexes into rows, stable).
std::vector<int> SortOrder(const TGlobals &g, const TBuchSatz &set,
                           const std::vector<ListRow> &rows, int column, int d);

} // namespace CopyList
