/*
 * Tests for book sets and their copies: lending and returning a copy, the order a set keeps its
 * copies in, collecting a borrower's loans from one set or from the whole book list, finding sets
 * by signature, reading an old copy record, and reusing pooled memory slots. Sets are built
 * directly from TBuchSatz and TExemplar, or through TestWorld, which adds sets to the global book
 * list. Results are checked against fixed values or against a plain walk over the copies.
 */
#include "records/Globals.h"
#include "tests/records/RecordsPrint.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {
// A copy in a set of its own, so that lending and returning can re-sort.
struct OneCopy {
    // e is only assigned in the constructor body and points at a copy owned by set, so it stays
    // valid as long as this OneCopy lives.
    TBuchSatz set{QStringLiteral("T"), QString(), QString(), QStringLiteral("AB000001"), QString(), QString()};
    TExemplar *e;
    OneCopy(int counter, TDateTime ausleih, TDateTime rueckgabe, const QString &kommentar = QString()) {
        // Copy number 1 with no borrower (0) and in stock; the counter and both dates come from
        // the caller.
        e = set.AddExemplar(std::make_unique<TExemplar>(1, 0, kommentar, ausleih, rueckgabe, counter,
                                                        true, nullptr));
    }
};

// Copy numbers in the order the set holds its copies right now, used to check sorting.
QList<int> nummern(const TBuchSatz &b) {
    QList<int> r;
    for (const auto &e : b.Exemplare)
        r.append(e->Nummer);
    return r;
}
} // namespace

TEST(ExemplarLending, SameDayReturnUndoesTheLending) {
    const TDateTime today = Day(2026, 12, 12), earlier = Day(2026, 9, 1), first = Day(2026, 3, 1);
    struct Case {
        const char *what;
        int counter;
        TDateTime ausleih, rueckgabe;
        int counterAfter;
        TDateTime ausleihAfter, rueckgabeAfter;
    };
    // In the uncounted new case the previous return date is 0, so the lending date falls back to 0
    // while the return date still becomes today.
    const Case cases[] = {
        // Counter 3 after the lending goes back to 2; the lending date is the previous return.
        {"counted", 2, first, earlier, 2, earlier, earlier},
        // A new copy ends with return date and lending date today.
        {"new copy", 0, 0, 0, 0, today, today},
        // Not counted: stays -1, the lending date falls back to the return date.
        {"uncounted", -1, first, earlier, -1, earlier, earlier},
        {"uncounted new", -1, 0, 0, -1, 0, today},
    };
    for (const auto &c : cases) {
        OneCopy o(c.counter, c.ausleih, c.rueckgabe, QStringLiteral("neu"));
        o.e->Ausleihen(17, today + 0.4); // the time of day is dropped
        EXPECT_EQ(o.e->Ausleihdatum, today) << c.what;
        EXPECT_FALSE(o.e->Zurueck);
        // 0.4 and 0.9 are fractions of a day, so lending and return fall on the same day and the
        // return undoes the lending.
        o.e->Zurueckgeben(today + 0.9);
        EXPECT_TRUE(o.e->Zurueck) << c.what;
        // The borrower stays recorded even after the lending is undone.
        EXPECT_EQ(o.e->Schueler, 17) << c.what;
        EXPECT_EQ(o.e->AnzahlAusleihen, c.counterAfter) << c.what;
        EXPECT_EQ(o.e->Ausleihdatum, c.ausleihAfter) << c.what;
        EXPECT_EQ(o.e->Rueckgabedatum, c.rueckgabeAfter) << c.what;
        EXPECT_EQ(o.e->Kommentar, QStringLiteral("neu")) << c.what << ": an undone lending keeps the comment";
    }
}

TEST(ExemplarLending, LaterReturnKeepsBorrowerAndClearsOnlyNeu) {
    // Only the exact lower-case "neu" is cleared on return; "Neu" and any other remark are kept,
    // so the comparison is case-sensitive.
    for (const QString &komm : {QStringLiteral("neu"), QStringLiteral("Neu"), QStringLiteral("Umschlag fehlt")}) {
        OneCopy o(4, 0, Day(2026, 1, 5), komm);
        o.e->Ausleihen(23, Day(2026, 9, 1));
        // Lending raises the counter from 4 to 5; the return must not raise it again.
        EXPECT_EQ(o.e->AnzahlAusleihen, 5);
        EXPECT_EQ(o.e->Rueckgabedatum, Day(2026, 1, 5)) << "lending leaves the return date";
        EXPECT_EQ(o.e->Kommentar, komm) << "lending leaves the comment";
        o.e->Zurueckgeben(Day(2026, 12, 12));
        EXPECT_EQ(o.e->Schueler, 23);
        EXPECT_EQ(o.e->AnzahlAusleihen, 5);
        EXPECT_EQ(o.e->Ausleihdatum, Day(2026, 9, 1));
        EXPECT_EQ(o.e->Rueckgabedatum, Day(2026, 12, 12));
        EXPECT_EQ(o.e->Kommentar, komm == QStringLiteral("neu") ? QString() : komm);
    }
}

TEST(ExemplarLending, CounterLimits) {
    OneCopy uncounted(-1, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // Each return is a day after its lending (1 to 2 Jan, 3 to 4, 5 to 6), so none is a
        // same-day undo and each would count if the copy were counted.
        uncounted.e->Ausleihen(5, Day(2026, 1, 1 + 2 * i));
        uncounted.e->Zurueckgeben(Day(2026, 1, 2 + 2 * i));
    }
    EXPECT_EQ(uncounted.e->AnzahlAusleihen, -1);

    // 32767 is the largest signed 16-bit value; lending must leave the counter there.
    OneCopy full(32767, 0, 0);
    full.e->Ausleihen(5, Day(2026, 1, 1));
    EXPECT_EQ(full.e->AnzahlAusleihen, 32767) << "a full counter must not wrap negative";
}

TEST(ExemplarOrder, WithdrawnThenLentByBorrowerThenInStock) {
    TBuchSatz b(QString(), QString(), QString(), QStringLiteral("AB000001"), QString(), QString());
    // Copy 3 is in stock, 1 is lent to borrower 17, 2 is withdrawn and 4 is lent to borrower 5.
    b.AddExemplar(std::make_unique<TExemplar>(3, 0, QString(), 0, 0, 0, true, nullptr));
    b.AddExemplar(std::make_unique<TExemplar>(1, 17, QString(), 0, 0, 1, false, nullptr));
    b.AddExemplar(std::make_unique<TExemplar>(2, kAusgeschieden, QString(), 0, 0, 0, false, nullptr));
    b.AddExemplar(std::make_unique<TExemplar>(4, 5, QString(), 0, 0, 1, false, nullptr));
    b.Exemplare.SortExemplare();
    // Withdrawn copy 2 comes first, then lent copies by rising borrower number (4 for borrower 5,
    // then 1 for 17), then copy 3 in stock.
    EXPECT_EQ(nummern(b), (QList<int>{2, 4, 1, 3}));

    // Lending and returning re-sort at once.
    b.FindExemplar(3)->Ausleihen(1, Day(2026, 12, 1));
    // Copy 3, now lent to borrower 1, moves ahead of borrowers 5 and 17.
    EXPECT_EQ(nummern(b), (QList<int>{2, 3, 4, 1}));
    b.FindExemplar(4)->Zurueckgeben(Day(2026, 12, 12));
    // Returned copy 4 moves to the in-stock part at the end.
    EXPECT_EQ(nummern(b), (QList<int>{2, 3, 1, 4}));
}

TEST(ExemplarOrder, CountsAndMaxNumber) {
    TBuchSatz b(QString(), QString(), QString(), QStringLiteral("AB000001"), QString(), QString());
    // Seeding both outputs with -7 shows CountAusgeliehen assigns them rather than adding to them.
    int aus = -7, leih = -7;
    b.CountAusgeliehen(aus, leih);
    EXPECT_EQ(aus, 0);
    EXPECT_EQ(leih, 0);
    // An empty set reports 0 as its highest copy number.
    EXPECT_EQ(b.MaxExemplarNummer(), 0);

    for (int n : {1, 2, 9})
        b.AddExemplar(std::make_unique<TExemplar>(n, 0, QString(), 0, 0, 0, true, nullptr));
    b.CountAusgeliehen(aus, leih);
    EXPECT_EQ(aus + leih, 0) << "all in stock";
    // The highest number is 9 even though numbers 3 to 8 are absent.
    EXPECT_EQ(b.MaxExemplarNummer(), 9);

    b.AddExemplar(std::make_unique<TExemplar>(4, kAusgeschieden, QString(), 0, 0, 0, false, nullptr));
    b.AddExemplar(std::make_unique<TExemplar>(5, 30, QString(), 0, 0, 1, false, nullptr));
    b.AddExemplar(std::make_unique<TExemplar>(6, 12, QString(), 0, 0, 1, false, nullptr));
    b.Exemplare.SortExemplare();
    b.CountAusgeliehen(aus, leih);
    // One withdrawn copy (4) goes to the first output, the two lent copies (5 and 6) to the
    // second.
    EXPECT_EQ(aus, 1);
    EXPECT_EQ(leih, 2);
    EXPECT_EQ(b.FindExemplar(6)->Schueler, 12);
    EXPECT_EQ(b.FindExemplar(7), nullptr);
}

TEST(ExemplarCollect, BinarySearchFindsEveryBorrowersCopies) {
    // Sets of many sizes with loans spread over a few borrowers, withdrawn
    // copies in front and copies in stock behind: the search must give exactly
    // what a plain walk gives, for every borrower number around them.
    std::mt19937 rng(4711);
    for (int size : {0, 1, 2, 3, 4, 5, 8, 17, 64, 200}) {
        TBuchSatz b(QString(), QString(), QString(), QStringLiteral("AB000001"), QString(), QString());
        for (int n = 1; n <= size; ++n) {
            // About one copy in ten is withdrawn, three in ten are in stock, and the rest are lent
            // to borrowers 1 to 12.
            const int kind = int(rng() % 10);
            const int who = kind == 0 ? kAusgeschieden : kind < 4 ? 0 : 1 + int(rng() % 12);
            const bool inStock = who == 0;
            b.AddExemplar(std::make_unique<TExemplar>(n, who, QString(), 0, 0, 0, inStock, nullptr));
        }
        b.Exemplare.SortExemplare();
        // Borrowers 13 and 14 never have loans, so the search is also tried above every borrower
        // present.
        for (int who = 1; who <= 14; ++who) {
            QList<TExemplar *> expected, found;
            for (const auto &e : b.Exemplare)
                if (!e->Zurueck && e->Schueler == who)
                    expected.append(e.get());
            b.CollectAusleihen(found, who);
            EXPECT_EQ(found, expected) << "size " << size << " borrower " << who;
        }
    }
}

TEST(ExemplarCollect, ListCollectsOverAllSetsInOrder) {
    TestWorld w;
    // Five copies in the first set and three in the second, eight in all.
    TBuchSatz *a = w.addSet(QStringLiteral("AB000001"), 5);
    TBuchSatz *b = w.addSet(QStringLiteral("CD000001"), 3);
    // Copies 4 and 1 are lent to borrower 9 in that order; the result must still list copy 1
    // first.
    for (int n : {4, 1})
        a->FindExemplar(n)->Ausleihen(9, w.g->Heute());
    b->FindExemplar(2)->Ausleihen(9, w.g->Heute());
    // Copy 2 of the first set goes to borrower 10 and must not show up for borrower 9.
    a->FindExemplar(2)->Ausleihen(10, w.g->Heute());

    QList<TExemplar *> list;
    // With no loans for borrower 8 the call returns false; it returns true once any copy is found.
    EXPECT_FALSE(w.g->Buchliste.CollectAusleihen(list, 8));
    EXPECT_TRUE(w.g->Buchliste.CollectAusleihen(list, 9));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], a->FindExemplar(1));
    EXPECT_EQ(list[1], a->FindExemplar(4));
    EXPECT_EQ(list[2], b->FindExemplar(2));
    // The total counts every copy, lent or in stock.
    EXPECT_EQ(w.g->Buchliste.ExemplarCount(), 8);
}

TEST(ExemplarCollect, LoansFollowEveryChangeOfTheCopies) {
    // Lending, returning, withdrawing, adding, removing and replacing copies in
    // random order; borrowers 3, 259 and 515 share a place in the set's summary
    // of lenders. After every step each borrower's loans are what a plain walk
    // over the copies finds.
    std::mt19937 rng(2026);
    TBuchSatz b(QString(), QString(), QString(), QStringLiteral("AB000001"), QString(), QString());
    // kAusgeschieden is checked too: a withdrawn copy is not in stock and carries that value as
    // borrower, so the walk finds it and CollectAusleihen must return it as well.
    const int borrowers[] = {1, 2, 3, 4, 259, 515, 600, kAusgeschieden};
    const auto check = [&](int step) {
        for (int who : borrowers) {
            QList<TExemplar *> expected, found;
            for (const auto &e : b.Exemplare)
                if (!e->Zurueck && e->Schueler == who)
                    expected.append(e.get());
            // The loans are expected in ascending copy number, whatever order the list holds them
            // in.
            std::sort(expected.begin(), expected.end(),
                      [](const TExemplar *x, const TExemplar *y) { return x->Nummer < y->Nummer; });
            b.CollectAusleihen(found, who);
            // ASSERT_EQ leaves only the lambda, so a failure ends this check and the loop goes on
            // with the next step.
            ASSERT_EQ(found, expected) << "step " << step << " borrower " << who;
        }
    };
    int next = 1;
    const TDateTime day = Day(2026, 12, 12);
    for (int step = 0; step < 600; ++step) {
        const int count = b.Exemplare.Count();
        TExemplar *e = count ? b.Exemplare[int(rng() % unsigned(count))] : nullptr;
        // While the set has fewer than three copies, every step adds one.
        switch (count < 3 ? 0 : int(rng() % 6)) {
        case 0:
            b.AddExemplar(std::make_unique<TExemplar>(next++, 0, QString(), 0, 0, 0, true, nullptr));
            b.Exemplare.SortExemplare();
            break;
        case 1:
        case 2:
            if (e->Zurueck)
                e->Ausleihen(borrowers[rng() % 7], day - double(rng() % 3));
            else if (e->Schueler > 0)
                e->Zurueckgeben(day);
            break;
        case 3: // withdrawn, then in stock again
            // An in-stock copy becomes withdrawn; a lent or withdrawn copy goes back to stock with
            // borrower 0. These fields are set directly instead of through lending, so the list is
            // sorted explicitly.
            e->Zurueck = !(e->Zurueck && e->Schueler != kAusgeschieden);
            e->Schueler = e->Zurueck ? 0 : kAusgeschieden;
            b.Exemplare.SortExemplare();
            break;
        case 4:
            // Removes one copy at a random position without re-sorting the rest.
            b.Exemplare.Extract(int(rng() % unsigned(count)));
            break;
        default: { // the copies of another set take their place
            // New objects with the same numbers, borrowers and stock flags replace the old ones by
            // move assignment; the loans must then come from the new copies.
            TExemplarliste other;
            for (const auto &c : b.Exemplare)
                other.Add(std::make_unique<TExemplar>(c->Nummer, c->Schueler, QString(), 0, 0, 0,
                                                      c->Zurueck, &b));
            b.Exemplare = std::move(other);
            break;
        }
        }
        check(step);
    }
}

TEST(BuchSignatur, FindBySignaturFollowsTheList) {
    TestWorld w;
    TBuchliste &list = w.g->Buchliste;
    TBuchSatz *a = w.addSet(QStringLiteral("AB000012"), 1);
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("AB000012")), a);
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("CD000001")), nullptr);
    // A set added later, one taken away, a signature changed.
    TBuchSatz *c = w.addSet(QStringLiteral("CD000001"), 1);
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("cd000001")), c);
    // Remove hands the set back; it is added to another list further down.
    auto gone = list.Remove(a);
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("AB000012")), nullptr);
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("CD000001")), c);
    c->Signatur = QStringLiteral("AA000001");
    // After a signature changes, the list is sorted again before lookup, and the old signature is
    // no longer found.
    w.g->SortBuchliste();
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("CD000001")), nullptr);
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("AA000001")), c);
    // Another list in its place, as after opening a file.
    TBuchliste other;
    TBuchSatz *d = other.Add(std::move(gone));
    // Move-assigning a whole list replaces the contents that lookups see.
    list = std::move(other);
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("AB000012")), d);
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("AA000001")), nullptr);
    // Two sets with one signature (a damaged file): the first one is found.
    TBuchSatz *e = list.Add(std::make_unique<TBuchSatz>(QString(), QString(), QString(),
                                                       QStringLiteral("AB000012"), QString(), QString()));
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("AB000012")), d);
    // d was added first, so removing index 0 leaves e as the only set with that signature.
    list.Extract(0);
    EXPECT_EQ(list.FindBySignatur(QStringLiteral("AB000012")), e);
}

TEST(BuchSignatur, SyntaxCheck) {
    // Valid cases are two upper-case ASCII letters followed by at least one digit; lower case, a
    // letter among the digits, a space, an umlaut or a missing number make a signature invalid.
    const std::pair<const char *, bool> cases[] = {
        {"AB1", true},     {"AB123", true},  {"AB000012", true}, {"AB1234567", true},
        {"Ab123", false},  {"AB12C", false}, {"AB", false},      {"", false},
        {"A1123", false},  {"AB 12", false}, {"ÄB123", false},   {"ab123", false},
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(IsValidSignatur(QString::fromUtf8(text)), valid) << text;
    // Arabic-Indic digits are rejected even though they are digits in Unicode.
    EXPECT_FALSE(IsValidSignatur(QStringLiteral("AB\u0661\u0662"))) << "only ASCII digits";
    // Upper-case letters are class 1, digits class 2, and other characters such as lower-case
    // letters class 0.
    EXPECT_EQ(SignaturCharClass(u'Z'), 1);
    EXPECT_EQ(SignaturCharClass(u'7'), 2);
    EXPECT_EQ(SignaturCharClass(u'z'), 0);
}

TEST(BuchSignatur, FindBySignaturIgnoresCase) {
    TestWorld w;
    TBuchSatz *b = w.addSet(QStringLiteral("AB000012"), 1);
    w.addSet(QStringLiteral("AB000013"), 1);
    EXPECT_EQ(w.g->Buchliste.FindBySignatur(QStringLiteral("ab000012")), b);
    EXPECT_EQ(w.g->Buchliste.FindBySignatur(QStringLiteral("AB000012")), b);
    // A prefix of a signature does not match; the whole signature is needed.
    EXPECT_EQ(w.g->Buchliste.FindBySignatur(QStringLiteral("AB00001")), nullptr);
}

TEST(BuchSignatur, FindBuchSatzByTextNormalisesTheNumber) {
    struct Case {
        bool shortMode;
        const char *typed;
        const char *found; // nullptr: not found
    };
    // In long mode the number is padded to six digits and in short mode to three, so AB12 becomes
    // AB000012 or AB012, and extra leading zeros are dropped.
    const Case cases[] = {
        {false, "AB12", "AB000012"},
        {false, "AB000012", "AB000012"},
        {false, "AB0000000012", "AB000012"},
        {true, "AB12", "AB012"},
        {true, "AB012", "AB012"},
        {false, "AB13", nullptr},
        {false, "ab12", nullptr}, // the caller upper-cases
        {false, "AB", nullptr},
        // More digits than 32 bits hold: simply not found, never an error.
        {false, "AB4294967296", nullptr},
        {false, "AB4294967308", nullptr}, // 2^32 + 12 must not wrap to 12
        {false, "AB0", "AB000000"},
        {false, "AB99999999999999999999999", nullptr},
        {true, "AB2147483648", nullptr},
    };
    for (const auto &c : cases) {
        TestWorld w(c.shortMode);
        w.addSet(c.shortMode ? QStringLiteral("AB012") : QStringLiteral("AB000012"), 1);
        // An overflow read as 0 would find this one.
        w.addSet(c.shortMode ? QStringLiteral("AB000") : QStringLiteral("AB000000"), 1);
        // The output starts as a non-null address so the test can see it is written on failure
        // too, where nullptr is expected.
        TBuchSatz *b = reinterpret_cast<TBuchSatz *>(&w); // must be overwritten
        bool ok = false;
        EXPECT_NO_THROW(ok = FindBuchSatzByText(*w.g, b, QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_EQ(ok, c.found != nullptr) << c.typed;
        if (c.found) {
            ASSERT_NE(b, nullptr) << c.typed;
            EXPECT_EQ(b->Signatur, QLatin1String(c.found));
        } else {
            EXPECT_EQ(b, nullptr) << c.typed;
        }
    }
}

TEST(ExemplarRecord, OldIntegerCounterDoesNotWrap) {
    // Version 5: dates as words, the counter still a 32-bit integer.
    for (const auto &[stored, read] : {std::pair{3, 3}, {-1, -1}, {40000, 32767}, {70000, 32767}}) {
        TDatenStream s;
        s.WriteWord(1);       // number
        s.WriteWord(0);       // borrower
        s.WriteString(QString());
        s.WriteDate(45000);   // lent
        s.WriteDate(45001);   // returned
        s.WriteByte(1);       // in stock
        s.WriteInteger(stored);
        // The record is read from the start of the bytes just written.
        s.SetPosition(0);
        TExemplar e(s, nullptr, 5);
        EXPECT_EQ(e.AnzahlAusleihen, read) << stored;
        // Reading must use up the whole record, including all four bytes of the old integer
        // counter.
        EXPECT_EQ(s.Position(), s.Size());
    }
}

// Copies live in slots that are handed out again once freed: a copy made in
// a reused slot is wholly the new copy, and a load over loaded data reads
// the same records back.
TEST(PooledCopies, AReusedSlotHoldsOnlyTheNewCopy) {
    using Pool = RecordPool<sizeof(TExemplar)>;
    std::vector<TExemplar *> old;
    std::set<const void *> places;
    // 3000 copies with non-zero fields and comments fill pool slots before they are freed.
    for (int i = 1; i <= 3000; ++i) {
        old.push_back(::new (Pool::Allocate()) TExemplar(i, 7, QStringLiteral("alt %1").arg(i), 40000,
                                                       40010, 5, false, nullptr));
        places.insert(old.back());
    }
    for (TExemplar *e : old) {
        e->~TExemplar();
        Pool::Release(e);
    }
    std::vector<TExemplar *> fresh;
    int reused = 0;
    for (int i = 1; i <= 3000; ++i) {
        fresh.push_back(::new (Pool::Allocate()) TExemplar(i + 1, 0, QString(), 0, 0, 0, true, nullptr));
        // Each fresh copy must land in a slot freed above, so all 3000 are counted.
        reused += int(places.count(fresh.back()));
    }
    EXPECT_EQ(reused, 3000);
    // Every field of a reused slot must hold the new copy's value, with nothing left over from the
    // old one.
    for (int i = 1; i <= 3000; ++i) {
        const TExemplar &e = *fresh[size_t(i - 1)];
        ASSERT_EQ(e.Nummer, i + 1);
        ASSERT_EQ(e.Schueler, 0);
        ASSERT_TRUE(e.Kommentar.isEmpty());
        ASSERT_TRUE(e.Zurueck);
        ASSERT_EQ(e.Ausleihdatum, 0);
        ASSERT_EQ(e.AnzahlAusleihen, 0);
    }
    for (TExemplar *e : fresh) {
        e->~TExemplar();
        Pool::Release(e);
    }

    TBuchSatz set(QStringLiteral("Titel"), QString(), QString(), QStringLiteral("AB000001"),
                  QString(), QString());
    for (int i = 1; i <= 500; ++i)
        set.AddExemplar(std::make_unique<TExemplar>(i, i % 3, QStringLiteral("k%1").arg(i), 45000,
                                                    45001, i % 5 + 1, i % 3 == 0, nullptr));
    TDatenStream image;
    set.SaveToStream(image);
    image.SetPosition(0);
    auto first = std::make_unique<TBuchSatz>(image, FileVersionCurrent);
    // Destroying the first load frees its copies' slots, so the second load reads into reused
    // slots.
    first.reset(); // its copies' slots serve the next load
    image.SetPosition(0);
    TBuchSatz again(image, FileVersionCurrent);
    TDatenStream back;
    again.SaveToStream(back);
    // Saving the second load must give the same bytes as the original image.
    EXPECT_EQ(back.Data(), image.Data());
}
