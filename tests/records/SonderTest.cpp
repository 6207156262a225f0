/*
 * Unit tests for the special-entry records and their list: category codes, kind letters, free ids,
 * deleting paired entries, collecting entries per borrower or per copy in display order, and
 * sorting. Each test builds a small TSoListe from `entry` records and checks the list's answers,
 * often by id order through `ids`.
 */
#include "records/Globals.h"
#include "tests/records/RecordsPrint.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// Builds one entry whose defaults are kind 1, no partner (0), no second borrower (65535), state 0,
// signature "AB000001" and copy 1; tests override only the fields a case needs.
std::unique_ptr<TSoEintrag> entry(quint16 id, quint16 schueler, quint8 art = 1, quint16 partner = 0,
                                  quint16 schueler2 = 65535, quint8 zustand = 0,
                                  const QString &sig = QStringLiteral("AB000001"), quint16 ex = 1) {
    return std::make_unique<TSoEintrag>(sig, ex, id, partner, Day(2026, 11, 2), schueler, schueler2,
                                        QStringLiteral("Text"), zustand, art);
}

// Returns the entries' ids in list order, so order checks compare plain numbers; the overload
// below does the same for collected pointer lists.
QList<int> ids(const TSoListe &l) {
    QList<int> r;
    for (const auto &e : l)
        r.append(e->Id);
    return r;
}
QList<int> ids(const QList<TSoEintrag *> &l) {
    QList<int> r;
    for (const auto *e : l)
        r.append(e->Id);
    return r;
}
} // namespace

TEST(SonderEntry, KategorieCodes) {
    struct Case {
        quint8 art, zustand;
        quint16 partner, schueler2, code;
    };
    // Each row maps kind, state, partner and second borrower to the expected code; with state 2
    // the code depends only on the kind: 256 for kinds 0 and 1, 384 for kinds 2 and 3.
    const Case cases[] = {
        {0, 2, 5, 8, 256}, {1, 2, 0, 65535, 256}, {0, 0, 5, 65535, 1}, {1, 1, 0, 65535, 1},
        {0, 0, 5, 8, 20},  {0, 1, 0, 8, 16},      {1, 0, 5, 8, 12},    {1, 1, 0, 8, 8},
        {2, 2, 5, 8, 384}, {3, 2, 0, 65535, 384}, {2, 0, 0, 65535, 129}, {3, 1, 5, 65535, 129},
        {2, 0, 5, 8, 148}, {2, 1, 0, 8, 144},     {3, 0, 5, 8, 140},   {3, 1, 0, 8, 138},
        {3, 0, 0, 8, 136},
    };
    for (const auto &c : cases) {
        auto e = entry(1, 7, c.art, c.partner, c.schueler2, c.zustand);
        EXPECT_EQ(e->GetKategorie(), c.code)
            << "Art " << int(c.art) << " Zustand " << int(c.zustand) << " Partner " << c.partner;
    }
}

TEST(SonderEntry, KindLetters) {
    // Kinds 3 and above, including 7 and 255, all map to 'R'.
    const std::pair<int, char16_t> cases[] = {{0, u'a'}, {1, u'A'}, {2, u'r'}, {3, u'R'}, {7, u'R'}, {255, u'R'}};
    int counter = 0;
    for (const auto &[art, letter] : cases) {
        EXPECT_EQ(SoArtChar(art), QChar(letter)) << art;
        EXPECT_EQ(SoArtCharCount(counter, art), QChar(letter)) << art;
    }
    // One shared counter across all six cases: only the kind-1 case increments it, so it ends at
    // 1.
    EXPECT_EQ(counter, 1) << "only kind 1 is counted";
}

TEST(SonderList, NextFreeIdLeavesTheOrderAlone) {
    struct Case {
        QList<int> ids;
        int next;
    };
    // The expected id is the smallest positive id not taken, whatever the order: {4, 1, 2} gives
    // 3, {2, 3} gives 1, and an empty list gives 1.
    const Case cases[] = {
        {{}, 1}, {{1, 2, 4}, 3}, {{1, 2, 3}, 4}, {{2, 3}, 1}, {{4, 1, 2}, 3}, {{3, 1, 2}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.ids.size() << " ids, expecting " << c.next);
        TSoListe l;
        // Borrower numbers in falling id order, so that the list's order is not the id order.
        int n = 100;
        for (int id : c.ids)
            l.Add(entry(quint16(id), quint16(n--)));
        // Insertion order gives falling borrower numbers, so sorting by borrower reverses it and
        // the list is no longer in id order.
        l.SortBySchueler();
        const QList<int> before = ids(l);
        EXPECT_EQ(l.NextFreeId(), c.next);
        EXPECT_EQ(ids(l), before) << "the list must keep its order";
    }
}

TEST(SonderList, NextFreeIdWhenEveryIdIsTaken) {
    TSoListe l;
    // Fills all 65535 ids from 1 upward, so no id is left free.
    for (int id = 65535; id >= 1; --id)
        l.Add(entry(quint16(id), 1));
    EXPECT_EQ(l.NextFreeId(), 0) << "0: no free id";
    l.DeleteEintrag(l.FindById(40000));
    EXPECT_EQ(l.NextFreeId(), 40000);
}

TEST(SonderList, DeletingOneOfAPairClearsThePartner) {
    TSoListe l;
    l.Add(entry(1, 7, 1, 2, 8));
    l.Add(entry(2, 8, 0, 1, 7));
    l.Add(entry(3, 9, 1, 44, 8)); // partner that no longer exists
    l.DeleteEintrag(l.FindById(1));
    EXPECT_EQ(ids(l), (QList<int>{2, 3}));
    // Deleting entry 1 sets its partner's Partner field to 0; entry 3 points at id 44, which is
    // not in the list, and deleting it must still work.
    EXPECT_EQ(l.FindById(2)->Partner, 0);
    l.DeleteEintrag(l.FindById(3));
    EXPECT_EQ(ids(l), (QList<int>{2}));
}

TEST(SonderList, CollectForSchuelerFindsAndOrdersForDisplay) {
    // Several borrowers with several entries each, some with none; the
    // binary search must find exactly the entries of the asked borrower.
    TSoListe l;
    int id = 1;
    // Borrower `who` gets who % 4 + 1 entries (3 gets four, 5 gets two, 12 gets one), with kinds
    // cycling through (who + k) % 4; borrowers between them get none.
    for (int who : {3, 5, 6, 9, 12, 13, 20})
        for (int k = 0; k < who % 4 + 1; ++k)
            l.Add(entry(quint16(id++), quint16(who), quint8((who + k) % 4)));
    l.SortBySchueler();
    for (int who = 0; who <= 22; ++who) {
        for (bool all : {true, false}) {
            QList<TSoEintrag *> expected, found;
            for (const auto &e : l)
                if (e->Schueler == who && (all || e->Art == 1))
                    expected.append(e.get());
            // The expected list is filtered and stable-sorted with the same comparison, so it
            // matches only if the collection applies the display order.
            std::stable_sort(expected.begin(), expected.end(),
                             [](auto *a, auto *b) { return CompareSoForAnzeige(a, b) < 0; });
            // The return value is true exactly when at least one entry matched.
            EXPECT_EQ(l.CollectForSchueler(found, who, all), !expected.isEmpty()) << who;
            EXPECT_EQ(found, expected) << who << (all ? " all" : " kind 1");
        }
    }
}

TEST(SonderList, DisplayOrderIsKind1_3_0_2ThenId) {
    TSoListe l;
    const std::pair<int, int> idArt[] = {{1, 2}, {2, 0}, {3, 3}, {4, 1}, {5, 1}, {6, 0}};
    for (const auto &[i, art] : idArt)
        l.Add(entry(quint16(i), 7, quint8(art)));
    QList<TSoEintrag *> found;
    ASSERT_TRUE(l.CollectForSchueler(found, 7, true));
    // Kind 1 comes first (ids 4, 5), then kind 3 (3), kind 0 (2, 6), kind 2 (1); ids break ties
    // within a kind.
    EXPECT_EQ(ids(found), (QList<int>{4, 5, 3, 2, 6, 1}));
    found.clear();
    ASSERT_TRUE(l.CollectForSchueler(found, 7, false));
    EXPECT_EQ(ids(found), (QList<int>{4, 5}));
}

TEST(SonderList, EntriesAndTheirCopies) {
    TestWorld w;
    TBuchSatz *b = w.addSet(QStringLiteral("AB000001"), 3);
    auto &l = w.g->Sonderliste;
    l.Add(entry(1, 7, 1, 0, 65535, 0, QStringLiteral("AB000001"), 2));
    // Entry 2 differs only in the signature's case, which lets GetExemplar and
    // ExemplarHasSondereintrag show their different matching rules.
    l.Add(entry(2, 8, 1, 0, 65535, 0, QStringLiteral("ab000001"), 2));
    l.Add(entry(3, 9, 1, 0, 65535, 2, QStringLiteral("XY000099"), 2)); // set does not exist
    TExemplar *e2 = b->FindExemplar(2);

    EXPECT_EQ(l.FindById(1)->GetExemplar(w.g->Buchliste), e2);
    EXPECT_EQ(l.FindById(2)->GetExemplar(w.g->Buchliste), e2) << "the set is found without regard to case";
    EXPECT_EQ(l.FindById(3)->GetExemplar(w.g->Buchliste), nullptr);

    QList<TSoEintrag *> found;
    EXPECT_TRUE(l.CollectForExemplar(found, e2, w.g->Buchliste));
    EXPECT_EQ(ids(found), (QList<int>{1, 2}));
    found.clear();
    EXPECT_FALSE(l.CollectForExemplar(found, b->FindExemplar(3), w.g->Buchliste));
    EXPECT_FALSE(l.CollectForExemplar(found, nullptr, w.g->Buchliste)) << "no copy, no entries";

    EXPECT_TRUE(ExemplarHasSondereintrag(l, e2));
    l.DeleteEintrag(l.FindById(1));
    // Entry 2's lowercase signature no longer matches once entry 1 is gone.
    EXPECT_FALSE(ExemplarHasSondereintrag(l, e2)) << "the signature is compared exactly";
    EXPECT_EQ(l.Count(), 2) << "an entry without a copy is kept";
}

TEST(SonderList, OrderIsBorrowerThenId) {
    TSoListe l;
    l.Add(entry(5, 9));
    l.Add(entry(2, 9));
    l.Add(entry(7, 3));
    l.Add(entry(1, 40000)); // above 32767: sorts as a negative number
    l.SortBySchueler();
    // Borrower 40000 is -25536 as a signed 16-bit value, so its entry comes before borrower 3; the
    // two entries of borrower 9 follow in id order.
    EXPECT_EQ(ids(l), (QList<int>{1, 7, 2, 5}));
}
