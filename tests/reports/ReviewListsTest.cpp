/*
 * Tests the review lists against the small school that BuildReviewSchool creates afresh in SetUp
 * for each test, with "today" set to 12.12.2026. The Fill functions build rows of texts, and Col
 * pulls out one column so that whole lists can be compared in their shown order. The tests cover
 * persons without loans, long-term and multiple loans, book set and copy lists, and the due-date
 * arithmetic. They also cover per-column sorting and how the period choice is stored. Double-click
 * handling is driven through scripted prompts and a FakeHost that counts the host calls it
 * receives.
 */
#include "reports/ReviewLists.h"
#include "records/RegFunc.h"
#include "tests/reports/ReviewSchool.h"
#include "tests/support/FakePrompts.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// QStringList::value returns an empty string past the end, so a row with fewer texts shows "" in
// that column instead of failing.
QStringList Col(const QList<PruefRow> &rows, int col) {
    QStringList r;
    for (const PruefRow &x : rows)
        r << x.texts.value(col);
    return r;
}

struct ReviewTest : ::testing::Test {
    TestWorld w{true};
    // Bound after w is built, since members initialise in declaration order; all tests reach the
    // school's lists through g.
    TGlobals &g = *w.g;
    // The person order passed to the person lists: all eight fixture numbers, ascending.
    QList<int> personen{1, 2, 3, 4, 5, 6, 7, 8};
    void SetUp() override { BuildReviewSchool(g); }
};
} // namespace

// gtest uses this overload to print QString values readably in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

TEST_F(ReviewTest, PersonsWithoutLoansLeaveOutEntriesAndFollowTheClassFilter) {
    const auto all = FillOhneAusleihe(g, personen, false);
    // Emil has only a special entry and is left out.
    EXPECT_EQ(Col(all, 0), (QStringList{U("002"), U("003"), U("004"), U("007")}));
    // Row layout: zero-padded number, "surname, first name", class.
    EXPECT_EQ(all[0].texts, (QStringList{U("002"), U("Bach, Bert"), U("7a")}));
    // CB100 drops the teacher and the class without grade, keeps the leaver.
    EXPECT_EQ(Col(FillOhneAusleihe(g, personen, true), 0), (QStringList{U("002"), U("004")}));
    // The shown order of the person list is kept.
    EXPECT_EQ(Col(FillOhneAusleihe(g, {7, 4, 2}, false), 0),
              (QStringList{U("007"), U("004"), U("002")}));
    EXPECT_EQ(CB100Caption(g), U("Nur Klassen 5 bis 14"));
}

TEST_F(ReviewTest, LongAndMultipleLoans) {
    // Choice 4 is two months: 01.09.2026 falls due 01.11.2026 and 01.01.2025 long before today.
    // The loan of 12.11.2026 is not due until 12.01.2027, so only AB001-001 and AB001-002 qualify.
    const auto lang = FillLangzeitAusleihe(g, personen, false, 4);
    ASSERT_EQ(lang.size(), 2);
    EXPECT_EQ(lang[0].texts, (QStringList{U("001"), U("Alt, Anna"), U("7a"), U("AB001-001"),
                                          U("Algebra"), U("01.09.2026")}));
    EXPECT_EQ(Col(lang, 3), (QStringList{U("AB001-001"), U("AB001-002")}));
    // "1 Monat": the loan of 12.11. falls due today.
    EXPECT_EQ(Col(FillLangzeitAusleihe(g, personen, false, 3), 3),
              (QStringList{U("AB001-001"), U("AB001-002"), U("CD002-004")}));
    // A stored choice out of range counts as "2 Monaten".
    EXPECT_EQ(Col(FillLangzeitAusleihe(g, personen, false, 99), 3), Col(lang, 3));

    const auto mehr = FillMehrfachAusleihe(g, false);
    // Three copies of one set give three rows, copies of different sets none;
    // a run lent to a number nobody has shows the number and "unbekannt".
    EXPECT_EQ(Col(mehr, 3), (QStringList{U("CD002-001"), U("CD002-002"), U("CD002-003"),
                                         U("EF003-001"), U("EF003-003")}));
    EXPECT_EQ(mehr[0].texts, (QStringList{U("006"), U("Fink, Fritz"), U("9c"), U("CD002-001"),
                                          U("Chemie"), U("10.12.2026")}));
    EXPECT_EQ(mehr[3].texts, (QStringList{U("099"), U("unbekannt"), QString(), U("EF003-001"),
                                          U("Englisch"), U("05.05.2026")}));
    // With the class filter on, the 099 rows drop out, leaving only Fritz in class 9c.
    EXPECT_EQ(Col(FillMehrfachAusleihe(g, true), 0), (QStringList{U("006"), U("006"), U("006")}));
}

TEST_F(ReviewTest, BookSetLists) {
    // Sets with no copy lent. Column 3 holds the last return date, or "Anfang" when no copy was
    // ever returned.
    const auto kein = FillBuchsaetze(g, false);
    EXPECT_EQ(kein.size(), 2);
    EXPECT_EQ(kein[0].texts, (QStringList{U("GH004"), U("Geschichte"), U("Golo"), U("Anfang")}));
    EXPECT_EQ(kein[1].texts, (QStringList{U("MN007"), U("Musik"), U("Mahler"), U("15.06.2026")}));
    // A set without copies is "komplett ausgemustert", not "kein Buch entliehen".
    const auto aus = FillBuchsaetze(g, true);
    EXPECT_EQ(Col(aus, 0), (QStringList{U("IJ005"), U("KL006")}));
    // KL006 shows the one known withdrawal date; IJ005 has no copies and so no date.
    EXPECT_EQ(Col(aus, 3), (QStringList{U("Anfang"), U("03.03.2020")}));

    // The percentage is lent copies over copies not withdrawn. AB001 is 3/4 = 75%, CD002 4/5 =
    // 80%, and EF003 2/2 = 100% because its withdrawn copy is left out. IJ005 and KL006 have no
    // base and never appear.
    const auto p10 = FillAusleiheBisProzent(g, 10);
    EXPECT_EQ(Col(p10, 0), (QStringList{U("GH004"), U("MN007")}));
    EXPECT_EQ(p10[0].texts.value(3), U("0,00%"));
    // 100 % lists every set with a copy lent or in stock; all withdrawn: never.
    const auto p100 = FillAusleiheBisProzent(g, 100);
    EXPECT_EQ(Col(p100, 0),
              (QStringList{U("AB001"), U("CD002"), U("EF003"), U("GH004"), U("MN007")}));
    EXPECT_EQ(Col(p100, 3),
              (QStringList{U("75,00%"), U("80,00%"), U("100,00%"), U("0,00%"), U("0,00%")}));
    // wert holds the percentage times 100, so 75,00% sorts as 7500.
    EXPECT_EQ(p100[0].wert, 7500);
    // The bound is inclusive: AB001 at exactly 75% is listed.
    EXPECT_EQ(Col(FillAusleiheBisProzent(g, 75), 0),
              (QStringList{U("AB001"), U("GH004"), U("MN007")}));
}

TEST_F(ReviewTest, CopyLists) {
    const auto aus = FillAusgemusterteExemplare(g);
    EXPECT_EQ(Col(aus, 0), (QStringList{U("EF003 - 002"), U("KL006 - 001"), U("KL006 - 002")}));
    // Columns are copy, title, author, withdrawal date and lending count; a withdrawal date of 0
    // shows as "unbekannt".
    EXPECT_EQ(aus[1].texts,
              (QStringList{U("KL006 - 001"), U("Kunst"), U("Klee"), U("03.03.2020"), U("0")}));
    EXPECT_EQ(aus[0].texts.value(3), U("unbekannt"));

    const auto verwaist = FillVerwaisteAusleihen(g);
    EXPECT_EQ(Col(verwaist, 0), (QStringList{U("EF003 - 001"), U("EF003 - 003")}));
    EXPECT_EQ(verwaist[0].texts,
              (QStringList{U("EF003 - 001"), U("Englisch"), U("099"), U("05.05.2026"), U("1")}));
    // Without orphan loans: one row without a record.
    g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(U("X"), QString(), U("Y"), U("5a"), 99));
    const auto ok = FillVerwaisteAusleihen(g);
    ASSERT_EQ(ok.size(), 1);
    EXPECT_FALSE(ok[0].hasData);
    EXPECT_EQ(ok[0].texts, (QStringList{U("keins"), U("Diese Liste ist leer: ALLES OK!")}));
    // Only exactly 1 takes the singular; 0 uses the plural.
    EXPECT_EQ(PruefAnzahlText(1), U("1 Eintrag"));
    EXPECT_EQ(PruefAnzahlText(0), U("0 Einträge"));
    EXPECT_EQ(PruefAnzahlText(5), U("5 Einträge"));
}

TEST(ReviewDueDates, MonthEndsAndLeapDays) {
    struct Case {
        QDate loan;
        int k;
        QDate due;
    };
    // k picks the period: 0..2 are one to three weeks, 3..6 are 1, 2, 3 and 6 months, and 7, 10,
    // 11 and 14 are 1, 4, 5 and 8 years. A day missing in the target month rolls over to the 1st
    // of the next, so 31.01.2026 plus one month gives 01.03.2026. Out-of-range k (-1, 15) acts
    // like 4.
    const Case cases[] = {
        {{2016, 2, 29}, 0, {2016, 3, 7}},    {{2026, 3, 15}, 1, {2026, 3, 29}},
        {{2026, 3, 15}, 2, {2026, 4, 5}},    {{2016, 2, 29}, 3, {2016, 3, 29}},
        {{2026, 1, 31}, 3, {2026, 3, 1}},    {{2026, 3, 31}, 3, {2026, 5, 1}},
        {{2026, 12, 31}, 3, {2027, 1, 31}},  {{2026, 1, 31}, 4, {2026, 3, 31}},
        {{2026, 10, 31}, 4, {2026, 12, 31}}, {{2026, 11, 30}, 5, {2027, 3, 1}},
        {{2026, 12, 31}, 5, {2027, 3, 31}},  {{2026, 8, 31}, 6, {2027, 3, 1}},
        {{2016, 2, 29}, 7, {2017, 3, 1}},    {{2024, 2, 29}, 10, {2028, 2, 29}},
        {{2024, 2, 29}, 11, {2029, 3, 1}},   {{2026, 3, 15}, 14, {2034, 3, 15}},
        {{2026, 1, 31}, -1, {2026, 3, 31}},  {{2026, 1, 31}, 15, {2026, 3, 31}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LangzeitFaelligkeit(c.loan, c.k), c.due)
            << c.loan.toString().toStdString() << " k=" << c.k;
        // The due day itself already counts as long-term; the day before does not.
        EXPECT_TRUE(IsLangzeitAusleihe(c.loan, c.k, c.due));
        EXPECT_FALSE(IsLangzeitAusleihe(c.loan, c.k, c.due.addDays(-1)));
    }
}

TEST_F(ReviewTest, EveryColumnSortsAscending) {
    struct Case {
        int tab, item, column;
        QStringList firstColumn;
    };
    // Fritz's loans spread the person columns: AB001-002 (01.01.2025), CD002-001..003.
    g.Buchliste.FindBySignatur("CD002")->FindExemplar(2)->Ausleihdatum = Day(2026, 1, 1);
    // With one month, the long-term list holds AB001-001 (01.09.2026), AB001-002 (01.01.2025),
    // CD002-002 (01.01.2026) and CD002-004 (12.11.2026). By date this gives AB001-002, CD002-002,
    // AB001-001, CD002-004.
    const Case cases[] = {
        {0, 0, 0, {U("002"), U("003"), U("004"), U("007")}},
        {0, 0, 1, {U("002"), U("003"), U("004"), U("007")}},
        // Classes by grade: 7a, the leavers (14), the teachers (15), no grade (100).
        {0, 0, 2, {U("002"), U("004"), U("003"), U("007")}},
        {0, 1, 0, {U("001"), U("006"), U("006"), U("008")}},
        {0, 1, 3, {U("AB001-001"), U("AB001-002"), U("CD002-002"), U("CD002-004")}},
        {0, 1, 5, {U("AB001-002"), U("CD002-002"), U("AB001-001"), U("CD002-004")}},
        {1, 1, 0, {U("AB001"), U("CD002"), U("EF003"), U("GH004"), U("MN007")}},
        {1, 1, 1, {U("AB001"), U("CD002"), U("EF003"), U("GH004"), U("MN007")}},
        {1, 1, 2, {U("AB001"), U("CD002"), U("EF003"), U("GH004"), U("MN007")}},
        {1, 1, 3, {U("GH004"), U("MN007"), U("AB001"), U("CD002"), U("EF003")}},
        {2, 0, 2, {U("EF003 - 002"), U("KL006 - 001"), U("KL006 - 002")}},
        {2, 0, 3, {U("EF003 - 002"), U("KL006 - 002"), U("KL006 - 001")}},
    };
    for (const Case &c : cases) {
        // The long-term lists with "1 Monat", the percentage list with "100%".
        QList<PruefRow> rows =
            FillPruefListe(g, c.tab, c.item, personen, false, c.tab == 1 ? 6 : 3);
        // Reversing first makes sure each sort really reorders instead of passing on the fill
        // order.
        std::reverse(rows.begin(), rows.end());
        SortPruefListe(g, c.tab, rows, c.column);
        // The person-list columns from 3 on are checked by copy signature, because person numbers
        // repeat there.
        EXPECT_EQ(Col(rows, c.tab == 0 && c.column >= 3 ? 3 : 0), c.firstColumn)
            << c.tab << "/" << c.item << " column " << c.column;
        // A second click gives the same order.
        QList<PruefRow> again = rows;
        SortPruefListe(g, c.tab, again, c.column);
        // Sorting is not a toggle: a repeated click on the same column keeps ascending order.
        EXPECT_EQ(Col(again, 0), Col(rows, 0));
    }
    // Names and titles sort by the locale, not by code units.
    QList<PruefRow> lang = FillPruefListe(g, 0, 1, personen, false, 3);
    SortPruefListe(g, 0, lang, 1);
    EXPECT_EQ(Col(lang, 1).first(), U("Alt, Anna"));
    SortPruefListe(g, 0, lang, 4);
    EXPECT_EQ(Col(lang, 4), (QStringList{U("Algebra"), U("Algebra"), U("Chemie"), U("Chemie")}));
    // Copies by lending count.
    Lend(g, "GH004", 1, 2, Day(2026, 1, 1));
    Withdraw(g.Buchliste.FindBySignatur("GH004")->FindExemplar(1), Day(2026, 1, 1));
    QList<PruefRow> aus = FillAusgemusterteExemplare(g);
    SortPruefListe(g, 2, aus, 4);
    EXPECT_EQ(Col(aus, 0).last(), U("GH004 - 001"));
}

TEST_F(ReviewTest, PeriodChoiceIsStoredWhenItChanges) {
    MemorySettingsStore store;
    g.lzx = 4;
    // Storing the value already in g.lzx writes nothing, as the next check shows.
    StoreLangzeitIndex(g, store, 4);
    RegKey key;
    EXPECT_FALSE(store.value(QString(), QStringLiteral("lzx")).has_value());
    // A changed choice updates g.lzx and writes it under "lzx" in the registry path.
    StoreLangzeitIndex(g, store, 7);
    EXPECT_EQ(g.lzx, 7);
    ASSERT_TRUE(RegOpenKeyRead(key, store, RegKeyPath()));
    EXPECT_EQ(RegReadInteger(key, QStringLiteral("lzx"), 0), 7);
}

namespace {
// Records every host call so that tests can check which actions a double-click triggered.
// allowEnsure decides whether the switch to the standard file succeeds.
struct FakeHost : PruefHost {
    QList<int> personOrder() const override { return {}; }
    bool ensureStandardFile() override {
        ++ensures;
        return allowEnsure;
    }
    void saveWithBackups() override { ++saves; }
    void refillPersonList() override { ++refills; }
    void showExemplar(TExemplar &copy, bool nurLesen) override {
        // Recorded as signature and unpadded copy number, such as "CD002-2".
        shown.append(copy.BuchSatz->Signatur + u'-' + QString::number(copy.Nummer));
        readOnly.append(nurLesen);
    }
    void deletePerson(int nummer) override { deleted.append(nummer); }
    bool allowEnsure = true;
    int ensures = 0, saves = 0, refills = 0;
    QStringList shown;
    QList<bool> readOnly;
    QList<int> deleted;
};
} // namespace

TEST_F(ReviewTest, DoubleClickActions) {
    FakePrompts prompts;
    FakeHost host;
    const QString leaverQ = U("Diese Person hat kein Buch ausgeliehen.\rSoll sie in die "
                              "Abgängerklasse verlegt werden?");
    // Returns a default PruefRow when no row matches.
    auto rowOf = [](const QList<PruefRow> &rows, int col, const QString &text) {
        for (const PruefRow &r : rows)
            if (r.texts.value(col) == text)
                return r;
        return PruefRow{};
    };
    const auto ohne = FillOhneAusleihe(g, personen, false);
    // No: nothing changes.
    prompts.expectFull(
        {leaverQ, MsgButton::No, U("Vielleicht Abgänger?"), MsgButtons::YesNo, MsgButton::No});
    EXPECT_EQ(PruefDoppelklick(g, prompts, host, 0, 0, rowOf(ohne, 0, U("002"))),
              PruefAktion::Nichts);
    EXPECT_EQ(g.Schuelerliste.FindByNummer(2)->Klasse, U("7a"));
    // A refused switch to the standard file changes nothing either.
    host.allowEnsure = false;
    prompts.expect(leaverQ, MsgButton::Yes);
    PruefDoppelklick(g, prompts, host, 0, 0, rowOf(ohne, 0, U("002")));
    EXPECT_EQ(g.Schuelerliste.FindByNummer(2)->Klasse, U("7a"));
    EXPECT_EQ(host.saves, 0);
    // Yes: the leavers' class, saved, the person list refilled.
    host.allowEnsure = true;
    prompts.expect(leaverQ, MsgButton::Yes);
    // Yes moves the person to class "14", saves once, refills the person list and returns Refill.
    EXPECT_EQ(PruefDoppelklick(g, prompts, host, 0, 0, rowOf(ohne, 0, U("002"))),
              PruefAktion::Refill);
    EXPECT_EQ(g.Schuelerliste.FindByNummer(2)->Klasse, U("14"));
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.refills, 1);
    // A leaver goes to the delete command.
    PruefDoppelklick(g, prompts, host, 0, 0, rowOf(ohne, 0, U("004")));
    EXPECT_EQ(host.deleted, QList<int>{4});
    // A row whose person is gone does nothing.
    PruefRow gone = rowOf(ohne, 0, U("007"));
    DeleteSchueler(g, g.Schuelerliste.FindByNummer(7));
    EXPECT_EQ(PruefDoppelklick(g, prompts, host, 0, 0, gone), PruefAktion::Nichts);

    // Person lists with copies: the copy properties, read-only unless comments may be edited.
    const auto mehr = FillMehrfachAusleihe(g, false);
    // Without comment editing the copy opens read-only; with it, editable; a read-only file forces
    // read-only again.
    PruefDoppelklick(g, prompts, host, 0, 2, mehr[1]);
    g.KommBearbErlauben = true;
    PruefDoppelklick(g, prompts, host, 0, 2, mehr[0]);
    g.ReadOnlyFile = true;
    PruefDoppelklick(g, prompts, host, 0, 2, mehr[0]);
    g.ReadOnlyFile = false;
    EXPECT_EQ(host.shown, (QStringList{U("CD002-2"), U("CD002-1"), U("CD002-1")}));
    EXPECT_EQ(host.readOnly, (QList<bool>{true, false, true}));

    // Book sets: the counts.
    prompts.expectFull({U("Titel:\rAlgebra\r\rAutor:\rAdam\r\rausgeliehen:\t3 von 4\r"
                          "ausgemustert:\t0\rverfügbar:\t1\rinsgesamt:\t4"),
                        MsgButton::Ok, U("Buchsatz: AB001"), MsgButtons::Ok, std::nullopt});
    PruefDoppelklick(g, prompts, host, 1, 1, FillAusleiheBisProzent(g, 100)[0]);
    prompts.expect(U("Titel:\rEnglisch\r\rAutor:\rEliot\r\rausgeliehen:\t2 von 2\r"
                     "ausgemustert:\t1\rverfügbar:\t0\rinsgesamt:\t3"));
    PruefDoppelklick(g, prompts, host, 1, 1, FillAusleiheBisProzent(g, 100)[2]);

    // Copies: withdrawn ones show their properties; an orphan loan may be withdrawn.
    host.shown.clear();
    PruefDoppelklick(g, prompts, host, 2, 0, FillAusgemusterteExemplare(g)[0]);
    const QString orphanQ = U("Dieses Exemplar kann keinem Schüler zugeordnet werden.\rMöchten "
                              "Sie es ausmustern?");
    const auto verwaist = FillVerwaisteAusleihen(g);
    prompts.expectFull(
        {orphanQ, MsgButton::No, U("Ungültige Schülernummer"), MsgButtons::YesNo, MsgButton::No});
    // Answering No to the orphan question opens the copy's properties instead; the second entry in
    // the check below is that copy.
    PruefDoppelklick(g, prompts, host, 2, 1, verwaist[0]);
    EXPECT_EQ(host.shown, (QStringList{U("EF003-2"), U("EF003-1")}));
    prompts.expect(orphanQ, MsgButton::Yes);
    const int saves = host.saves;
    // Yes withdraws the copy with today's date, saves once and returns Refill; only EF003-003
    // stays orphaned.
    EXPECT_EQ(PruefDoppelklick(g, prompts, host, 2, 1, verwaist[0]), PruefAktion::Refill);
    const TExemplar *e = g.Buchliste.FindBySignatur("EF003")->FindExemplar(1);
    EXPECT_TRUE(e->IsAusgeschieden());
    EXPECT_EQ(e->Ausleihdatum, Day(2026, 12, 12));
    EXPECT_EQ(host.saves, saves + 1);
    EXPECT_EQ(Col(FillVerwaisteAusleihen(g), 0), QStringList{U("EF003 - 003")});
    // The "keins" row does nothing.
    PruefRow keins;
    // The placeholder row without data ignores double-clicks.
    keins.hasData = false;
    EXPECT_EQ(PruefDoppelklick(g, prompts, host, 2, 1, keins), PruefAktion::Nichts);
}
