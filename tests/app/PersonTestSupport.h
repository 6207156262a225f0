#pragma once
// Small builders of the person tests.

#include "records/Globals.h"

#include <QString>

// Lends copy `copy` of the set to borrower `schueler`, keeping the copy order.
inline void LendCopy(TBuchSatz *b, int copy, int schueler) {
    TExemplar *e = b->FindExemplar(copy);
    e->Schueler = schueler;
    e->Zurueck = false;
    b->Exemplare.SortExemplare();
}

inline QString U16(const char16_t *s) {
    return QString::fromUtf16(s);
}
