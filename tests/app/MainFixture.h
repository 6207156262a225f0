#pragma once
// A small library for the main-window tests (long signature layout):
//   persons 1 Anna Zander 5a, 2 Bernd Meyer 14 (leaver), 3 Clara Adler Le, 4 Dieter Müller 7b
//   DE000010 "Deutschbuch" (remark "neu"): 1 lent to 1 ("Fleck"), 2 lent to 2,
//            3 lent to 99 (nobody), 4 withdrawn, 5 in stock
//   MA000002 "Mathematik" (remark "alt"): 2 lent to 1; 1 and 3 in stock
//   EN000005 "English": 1 and 2 in stock
//   special entry 1: "A" of person 1 on MA000002-0003, text "Konflikt";
//   special entry 2: "a" of person 1 on EN000005-0001 (secondary, not counted)

#include "records/Globals.h"

#include <memory>

inline void AddSet(TGlobals &g, const QString &sig, const QString &titel, const QString &bemerkung,
                   const QList<std::tuple<int, int, QString>> &copies) {
    auto b = std::make_unique<TBuchSatz>(titel, QStringLiteral("Autor"), QStringLiteral("Verlag"),
                                         sig, QStringLiteral("9,90"), bemerkung);
    const TDateTime lentOn = DateToDateTime(QDate(2026, 9, 1));
    for (const auto &[nr, who, kommentar] : copies) {
        const bool inStock = who == 0;
        b->AddExemplar(std::make_unique<TExemplar>(nr, who, kommentar, who > 0 ? lentOn : 0, 0, 1,
                                                   inStock, nullptr));
    }
    b->Exemplare.SortExemplare();
    g.Buchliste.Add(std::move(b));
    g.SortBuchliste();
}

inline void BuildMainFixture(TGlobals &g) {
    auto person = [&g](int nr, const char16_t *vor, const char16_t *nach, const char16_t *klasse) {
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
            QString::fromUtf16(vor), QString(), QString::fromUtf16(nach),
            QString::fromUtf16(klasse), quint16(nr)));
    };
    person(1, u"Anna", u"Zander", u"5a");
    person(2, u"Bernd", u"Meyer", u"14");
    person(3, u"Clara", u"Adler", u"Le");
    person(4, u"Dieter", u"Müller", u"7b");
    AddSet(g, QStringLiteral("DE000010"), QStringLiteral("Deutschbuch"), QStringLiteral("neu"),
           {{1, 1, QStringLiteral("Fleck")},
            {2, 2, QString()},
            {3, 99, QString()},
            {4, -1, QString()},
            {5, 0, QString()}});
    AddSet(g, QStringLiteral("MA000002"), QStringLiteral("Mathematik"), QStringLiteral("alt"),
           {{1, 0, QString()}, {2, 1, QString()}, {3, 0, QString()}});
    AddSet(g, QStringLiteral("EN000005"), QStringLiteral("English"), QString(),
           {{1, 0, QString()}, {2, 0, QString()}});
    const TDateTime day = DateToDateTime(QDate(2026, 10, 1));
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("MA000002"), 3, 1, 0, day, 1,
                                                   kKeinSchueler2, QStringLiteral("Konflikt"), 1,
                                                   1));
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("EN000005"), 1, 2, 0, day, 1,
                                                   kKeinSchueler2, QStringLiteral("Zweiter"), 1,
                                                   0));
    g.Sonderliste.SortBySchueler();
}
