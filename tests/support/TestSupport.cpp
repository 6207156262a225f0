/*
 * Sets up a fresh program state for tests, on the fixed clock and a temporary directory, and adds
 * small builders that put book sets with numbered copies and pupils into its lists.
 */
#include "tests/support/TestSupport.h"

TestWorld::TestWorld(bool shortMode) {
    // The clock and dir members are declared before g, so they outlive the TGlobals that holds
    // them.
    g = std::make_unique<TGlobals>(&clock, dir.path());
    g->ShortSignatureMode = shortMode;
    g->SetNummernFormate();
}

TBuchSatz *TestWorld::addSet(const QString &signatur, int copies, const QString &titel) {
    // An empty title becomes "Titel " plus the signature, e.g. "Titel A1".
    auto b = std::make_unique<TBuchSatz>(titel.isEmpty() ? QStringLiteral("Titel ") + signatur : titel,
                                         QStringLiteral("Autor"), QStringLiteral("Verlag"),
                                         signatur, QStringLiteral("12,50"), QString());
    // Copies are numbered from 1 to copies, so a count of zero or less gives a set with no copies.
    for (int i = 1; i <= copies; ++i)
        b->AddExemplar(std::make_unique<TExemplar>(i, 0, QString(), 0, 0, 0, true, nullptr));
    TBuchSatz *p = g->Buchliste.Add(std::move(b));
    g->SortBuchliste();
    return p;
}

TSchueler *TestWorld::addSchueler(int nummer, const QString &vorname, const QString &nachname,
                                  const QString &klasse) {
    return g->Schuelerliste.AddSorted(
        std::make_unique<TSchueler>(vorname, QString(), nachname, klasse, quint16(nummer)));
}

TDateTime Day(int y, int m, int d) { return DateToDateTime(QDate(y, m, d)); }
