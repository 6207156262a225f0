// The copy list of the book-set dialog: row texts, counters and every
// column's sort in both directions, with and without "withdrawn last".

#include "app/BookSetCommands.h"
#include "app/BookSetCopyList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// 1 lent to Anna Zander (5a, no. 7) on 1.9., comment "b"
// 2 lent to Bernd Meyer (7b, no. 3) on 5.9.
// 3 lent to the unknown no. 99 on 1.9., comment "a"
// 4 withdrawn from stock today
// 5 in stock, back from Anna on 1.10., comment "c"
// 6 in stock, never lent, no date
// 7 in stock, re-inducted on 2.10.
// 8 in stock, last borrower Bernd, no return date
struct CopyListFixture : ::testing::Test {
    TestWorld w;
    TBuchSatz *b = nullptr;
    void SetUp() override {
        w.addSchueler(7, "Anna", "Zander", "5a");
        w.addSchueler(3, "Bernd", "Meyer", "7b");
        b = w.addSet("DE000010", 8);
        auto set = [&](int nr, int who, const char *k, TDateTime aus, TDateTime rueck, bool in) {
            *b->FindExemplar(nr) = TExemplar(nr, who, QLatin1String(k), aus, rueck, 1, in, b);
        };
        set(1, 7, "b", Day(2026, 9, 1), 0, false);
        set(2, 3, "", Day(2026, 9, 5), 0, false);
        set(3, 99, "a", Day(2026, 9, 1), 0, false);
        set(4, -1, "", Day(2026, 12, 12), Day(2026, 8, 1), false);
        set(5, 7, "c", Day(2026, 9, 1), Day(2026, 10, 1), true);
        set(6, 0, "", 0, 0, true);
        set(7, -1, "", Day(2026, 9, 1), Day(2026, 10, 2), true);
        set(8, 3, "", Day(2026, 9, 1), 0, true);
        b->Exemplare.SortExemplare();
    }
    QList<int> order(int column, int d) {
        const CopyList::Rows r = CopyList::Build(*w.g, *b);
        QList<int> out;
        for (int i : CopyList::SortOrder(*w.g, *b, r.rows, column, d))
            out << r.rows[size_t(i)].key.exemplar;
        return out;
    }
};
} // namespace

TEST_F(CopyListFixture, RowTextsAndCounters) {
    const CopyList::Rows r = CopyList::Build(*w.g, *b);
    QList<QStringList> byNumber(9);
    for (const ListRow &row : r.rows)
        byNumber[row.key.exemplar] = row.texts;
    EXPECT_EQ(byNumber[1], (QStringList{"0001", "5a", "Zander, Anna", "b", "01.09.26", ""}));
    EXPECT_EQ(byNumber[2], (QStringList{"0002", "7b", "Meyer, Bernd", "", "05.09.26", ""}));
    EXPECT_EQ(byNumber[3], (QStringList{"0003", "???", "unbekannt", "a", "01.09.26", ""}));
    EXPECT_EQ(byNumber[4], (QStringList{"0004", "", "ausgemustert", "", "12.12.26", ""}));
    EXPECT_EQ(byNumber[5], (QStringList{"0005", "5a", "", "c", "01.10.26", "Zander, Anna"}));
    EXPECT_EQ(byNumber[6], (QStringList{"0006", "", "", "", "", ""}));
    EXPECT_EQ(byNumber[7], (QStringList{"0007", "", "", "", "02.10.26", "war ausgemustert"}));
    EXPECT_EQ(byNumber[8], (QStringList{"0008", "7b", "", "", "unbekannt", "Meyer, Bernd"}));
    EXPECT_EQ(r.counters.anzahl, 8);
    EXPECT_EQ(r.counters.ausgeliehen, 3);
    EXPECT_EQ(r.counters.ausgemustert, 1);
    EXPECT_EQ(r.counters.verfuegbar, 4);
    // The rows are in the set's copy order and keep keys only.
    EXPECT_EQ(r.rows[0].key.exemplar, 4);
    EXPECT_EQ(r.rows[0].key.signatur, "DE000010");
    // Borrower numbers in place of classes.
    w.g->SNR_KL = true;
    QStringList col1;
    for (int nr = 1; nr <= 8; ++nr) {
        const TExemplar *e = b->FindExemplar(nr);
        col1 << CopyList::Column1Text(*w.g, *e, w.g->Schuelerliste.FindByNummer(e->Schueler));
    }
    EXPECT_EQ(col1, (QStringList{"007", "003", "099", "-1", "007", "", "-1", "003"}));
    EXPECT_EQ(CopyList::Column1Caption(true), "FT-Nr.");
    EXPECT_EQ(CopyList::Column1Caption(false), "Kl.");
}

TEST_F(CopyListFixture, EveryColumnInBothDirections) {
    struct Case {
        int column, d;
        bool snrKl;
        QList<int> expected;
    } cases[] = {
        {0, 1, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0, -1, false, {8, 7, 6, 5, 4, 3, 2, 1}},
        // Lent before in stock; classes, an unknown person last; ties by number.
        {1, 1, false, {1, 2, 3, 4, 5, 8, 6, 7}},
        {1, -1, false, {2, 1, 3, 4, 8, 5, 6, 7}},
        // Borrower numbers; in stock a number 0 last.
        {1, 1, true, {4, 2, 1, 3, 7, 8, 5, 6}},
        {1, -1, true, {3, 1, 2, 4, 5, 8, 7, 6}},
        // Holders by name (unknown ones by number); copies in stock by number.
        {2, 1, false, {2, 1, 3, 4, 5, 6, 7, 8}},
        {2, -1, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        // Comments; empty ones last by number.
        {3, 1, false, {3, 1, 5, 2, 4, 6, 7, 8}},
        {3, -1, false, {5, 1, 3, 2, 4, 6, 7, 8}},
        // Lent by lending date, in stock by return date; undated last.
        {4, 1, false, {1, 3, 2, 4, 5, 7, 6, 8}},
        {4, -1, false, {4, 2, 1, 3, 7, 5, 6, 8}},
        // Last borrowers of copies in stock, then the copies out, a number 0 last of all.
        {5, 1, false, {8, 5, 7, 2, 1, 3, 4, 6}},
        {5, -1, false, {5, 8, 7, 1, 2, 3, 4, 6}},
    };
    for (const Case &c : cases) {
        w.g->SNR_KL = c.snrKl;
        EXPECT_EQ(order(c.column, c.d), c.expected)
            << "column " << c.column << " d " << c.d << " snr " << c.snrKl;
    }
}

TEST_F(CopyListFixture, WithdrawnCopiesStayLastWhenAsked) {
    // A second withdrawn copy, once lent.
    b->AddExemplar(std::make_unique<TExemplar>(9, -1, QStringLiteral("z"), Day(2026, 1, 1), 0, 1,
                                               false, nullptr));
    b->Exemplare.SortExemplare();
    for (int column = 0; column < 6; ++column)
        for (int d : {1, -1})
            for (bool snr : {false, true}) {
                w.g->SNR_KL = snr;
                w.g->Ausg_End = false;
                QList<int> plain = order(column, d);
                plain.removeAll(4);
                plain.removeAll(9);
                w.g->Ausg_End = true;
                const QList<int> last = order(column, d);
                EXPECT_EQ(last.mid(0, 7), plain) << column << d << snr;
                EXPECT_EQ(last.mid(7), (QList<int>{4, 9})) << column << d << snr;
            }
}

TEST_F(CopyListFixture, RowsOfDeletedCopiesSortLastInsteadOfCrashing) {
    const CopyList::Rows r = CopyList::Build(*w.g, *b);
    BookSet::LoescheExemplare(*w.g, *b, {1}, false);
    QList<int> out;
    for (int i : CopyList::SortOrder(*w.g, *b, r.rows, 0, 1))
        out << r.rows[size_t(i)].key.exemplar;
    EXPECT_EQ(out, (QList<int>{2, 3, 4, 5, 6, 7, 8, 1}));
    EXPECT_EQ(CopyList::Columns().value(5).caption, S(u"zurück von"));
}
