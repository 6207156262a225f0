#pragma once
// A small school for the review lists (short signatures, today 12.12.2026):
//
//   1 Anna Alt 7a       AB001-001 since 01.09.2026
//   2 Bert Bach 7a      nothing
//   3 Carl Christ Le    nothing (teacher)
//   4 Dora Dorn 14      nothing (leaver)
//   5 Emil Eck 8b       a special entry only
//   6 Fritz Fink 9c     AB001-002 since 01.01.2025, CD002-001..003 since 10.12.2026
//   7 Gina Gans ""      nothing (class without grade)
//   8 Hans Hahn 10a     AB001-003 since 12.12.2026, CD002-004 since 12.11.2026
//   number 99 (nobody)  EF003-001 and -003 since 05.05.2026; EF003-002 withdrawn
//   GH004 2 copies never lent, IJ005 no copies, KL006 both copies withdrawn
//   (one on 03.03.2020), MN007 one copy returned on 15.06.2026.

#include "records/Globals.h"
#include "tests/support/TestSupport.h"

inline void Withdraw(TExemplar *e, TDateTime datum = 0) {
    e->Schueler = kAusgeschieden;
    e->Zurueck = false;
    e->Ausleihdatum = datum;
    e->BuchSatz->Exemplare.SortExemplare();
}

inline void Lend(TGlobals &g, const QString &sig, int nr, int schueler, TDateTime datum) {
    TExemplar *e = g.Buchliste.FindBySignatur(sig)->FindExemplar(nr);
    e->Ausleihen(schueler, datum);
}

inline void BuildReviewSchool(TGlobals &g) {
    auto person = [&](int n, const char *v, const char *nn, const char *k) {
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(QString::fromUtf8(v), QString(),
                                                              QString::fromUtf8(nn),
                                                              QString::fromUtf8(k), quint16(n)));
    };
    person(1, "Anna", "Alt", "7a");
    person(2, "Bert", "Bach", "7a");
    person(3, "Carl", "Christ", "Le");
    person(4, "Dora", "Dorn", "14");
    person(5, "Emil", "Eck", "8b");
    person(6, "Fritz", "Fink", "9c");
    person(7, "Gina", "Gans", "");
    person(8, "Hans", "Hahn", "10a");
    auto set = [&](const char *sig, int copies, const char *titel, const char *autor) {
        auto b = std::make_unique<TBuchSatz>(QString::fromUtf8(titel), QString::fromUtf8(autor),
                                             QStringLiteral("Verlag"), QString::fromUtf8(sig),
                                             QString(), QString());
        for (int i = 1; i <= copies; ++i)
            b->AddExemplar(std::make_unique<TExemplar>(i, 0, QString(), 0, 0, 0, true, nullptr));
        g.Buchliste.Add(std::move(b));
    };
    set("AB001", 4, "Algebra", "Adam");
    set("CD002", 5, "Chemie", "Curie");
    set("EF003", 3, "Englisch", "Eliot");
    set("GH004", 2, "Geschichte", "Golo");
    set("IJ005", 0, "Informatik", "Ito");
    set("KL006", 2, "Kunst", "Klee");
    set("MN007", 1, "Musik", "Mahler");
    g.SortBuchliste();
    Lend(g, "AB001", 1, 1, Day(2026, 9, 1));
    Lend(g, "AB001", 2, 6, Day(2025, 1, 1));
    Lend(g, "AB001", 3, 8, Day(2026, 12, 12));
    for (int i = 1; i <= 3; ++i)
        Lend(g, "CD002", i, 6, Day(2026, 12, 10));
    Lend(g, "CD002", 4, 8, Day(2026, 11, 12));
    Lend(g, "EF003", 1, 99, Day(2026, 5, 5));
    Lend(g, "EF003", 3, 99, Day(2026, 5, 5));
    Withdraw(g.Buchliste.FindBySignatur("EF003")->FindExemplar(2));
    Withdraw(g.Buchliste.FindBySignatur("KL006")->FindExemplar(1), Day(2020, 3, 3));
    Withdraw(g.Buchliste.FindBySignatur("KL006")->FindExemplar(2));
    g.Buchliste.FindBySignatur("MN007")->FindExemplar(1)->Rueckgabedatum = Day(2026, 6, 15);
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("AB001"), 4, 1, 0,
                                                   Day(2026, 10, 1), 5, kKeinSchueler2,
                                                   QStringLiteral("fehlt"), 2, 1));
    g.Sonderliste.SortBySchueler();
}
