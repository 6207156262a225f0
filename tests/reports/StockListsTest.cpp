/*
 * Tests the stock lists: the inventory grid of a set, the student list in one or two columns, the
 * book-set list, the borrowers of chosen copies, and the copy list. Each test prints into a fresh
 * ReportWorld and checks titles, texts, positions and drawing calls on the recording canvas.
 * SetWith builds a set from chosen copy numbers, so that gaps in the numbering can be made. Alle
 * turns a set into the copy list several printers take.
 */
#include "reports/UDruckenListen.h"
#include "tests/reports/ReportFixture.h"

#include <gtest/gtest.h>

namespace {
using Op = RecordingCanvas::Op;

// The texts drawn below the line y (pixels), as "text@x".
QStringList TextsBelow(const RecordingCanvas &c, int y) {
    // Only texts strictly below y are taken, so the legend line itself is left out. The result
    // keeps the drawing order.
    QStringList r;
    for (const auto *k : c.texts())
        if (k->y() > y)
            r.append(k->text + u'@' + QString::number(k->x()));
    return r;
}

// Counts the canvas calls of one kind, such as frames or lines.
int Count(const RecordingCanvas &c, Op op) {
    int n = 0;
    for (const auto &k : c.calls)
        n += k.op == op;
    return n;
}

TBuchSatz *SetWith(ReportWorld &r, const QString &sig, std::initializer_list<int> nummern) {
    // The set starts with no copies, so only the listed numbers exist. It is sorted once they are
    // in, and the lists read the copies in that order.
    TBuchSatz *b = r.w.addSet(sig, 0);
    for (int n : nummern)
        b->AddExemplar(std::make_unique<TExemplar>(n, 0, QString(), 0, 0, 0, true, nullptr));
    b->Exemplare.SortExemplare();
    return b;
}

// The pointers belong to the set and stay valid only while it does.
QList<const TExemplar *> Alle(const TBuchSatz &b) {
    QList<const TExemplar *> l;
    for (const auto &e : b.Exemplare)
        l.append(e.get());
    return l;
}
} // namespace

// The grid runs on in tens; a break in the numbers gets a gap marker in the
// next column and the following number after it.
TEST(Inventurliste, GridWithGaps) {
    // An entry "text@col" names a grid column. A number selects InventurZahlX for that column, and
    // "L" plus a number selects InventurLueckeX. Both are turned into pixels so the exact x can be
    // compared.
    struct Case {
        std::initializer_list<int> nummern;
        QStringList erwartet; // text@column ("L" marks a gap column)
    };
    // For 1 to 12 and 14: 10 fills column 9, 11 wraps to column 0, and the missing 13 puts the
    // marker in gap column 2 with 14 after it in column 3. For 1, 2, 3, 5: the marker lands in gap
    // column 3 and 5 in column 4.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14},
         {"1@0", "2@1", "3@2", "4@3", "5@4", "6@5", "7@6", "8@7", "9@8", "10@9", "11@0", "12@1",
          "––@L2", "14@3"}},
        {{1, 2, 3, 5}, {"1@0", "2@1", "3@2", "––@L3", "5@4"}},
    };
    for (const Case &cs : cases) {
        ReportWorld r;
        TBuchSatz *b = SetWith(r, QStringLiteral("AB000123"), cs.nummern);
        ASSERT_TRUE(PrintInventurliste(r.env, *b));
        ASSERT_EQ(r.target.jobs.size(), 1u);
        EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Inventurliste"));
        EXPECT_TRUE(r.target.jobs[0].ended);
        const RecordingCanvas &c = r.canvas();
        const double W = r.dev.DruckbereichBreite;
        QStringList expected;
        for (const QString &e : cs.erwartet) {
            const QString text = e.section(u'@', 0, 0);
            const QString col = e.section(u'@', 1);
            const int x = col.startsWith(u'L')
                              ? r.dev.PosToPixelX(InventurLueckeX(W, col.mid(1).toInt()))
                              : r.dev.PosToPixelX(InventurZahlX(W, col.toInt()));
            expected.append(text + u'@' + QString::number(x));
        }
        const auto *legend = c.findText(QStringLiteral("–– = Nummern nicht fortlaufend"));
        ASSERT_NE(legend, nullptr);
        // The whole sequence must match, so the grid must be drawn in number order with nothing
        // else below the legend.
        EXPECT_EQ(TextsBelow(c, legend->y()), expected);
        // The tick of the legend.
        const auto *tick = c.findText(QString(QChar(0x2713)));
        ASSERT_NE(tick, nullptr);
        EXPECT_EQ(tick->font.name, QStringLiteral("Wingdings"));
    }
}

TEST(Inventurliste, SymbolsAndCounts) {
    ReportWorld r;
    r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("7b"));
    TBuchSatz *b = SetWith(r, QStringLiteral("AB000123"), {1, 2, 3, 4});
    r.lend(QStringLiteral("AB000123"), 2, 2, 7, Day(2026, 9, 1));
    // Copy 4 is withdrawn by its person and return fields, and the set is sorted again after the
    // change.
    TExemplar *w = b->FindExemplar(4);
    w->Schueler = kAusgeschieden;
    w->Zurueck = false;
    b->Exemplare.SortExemplare();
    ASSERT_TRUE(PrintInventurliste(r.env, *b));
    const RecordingCanvas &c = r.canvas();
    // Of 4 copies, 1 is lent and 1 withdrawn, which leaves 2 available.
    EXPECT_NE(c.findText(QStringLiteral("Anzahl: 4, ausgeliehen: 1, ausgemustert: 1")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("verfügbar: 2")), nullptr);
    // Legend: one rectangle and a cross; grid: one rectangle (lent) and a cross (withdrawn).
    EXPECT_EQ(Count(c, Op::Frame), 2);
    // Cross lines are the Line calls whose top and bottom differ. Two crosses of two strokes each
    // give 4.
    int crossLines = 0;
    for (const auto &k : c.calls)
        crossLines += k.op == Op::Line && k.rect.top() != k.rect.bottom();
    EXPECT_EQ(crossLines, 4);
    // The rectangle of copy 2 lies around its number.
    const auto *zwei = c.findText(QStringLiteral("2"));
    ASSERT_NE(zwei, nullptr);
    const RecordingCanvas::Call *frame = nullptr;
    // The last Frame call is taken as the grid's, which requires the legend's frame to be drawn
    // before it.
    for (const auto &k : c.calls)
        if (k.op == Op::Frame)
            frame = &k;
    EXPECT_LT(frame->rect.left(), zwei->x());
    EXPECT_GT(frame->rect.right(), zwei->x());
}

TEST(Inventurliste, EmptySetIsRefused) {
    ReportWorld r;
    TBuchSatz *b = r.w.addSet(QStringLiteral("AB000123"), 0);
    // An empty set must show this exact message with its Ok button and title, and must start no
    // job.
    r.prompts.expectFull({QStringLiteral("Dieser Buchsatz enthält keine Exemplare."), MsgButton::Ok,
                          QStringLiteral("Leerer Buchsatz"), std::nullopt, std::nullopt});
    EXPECT_FALSE(PrintInventurliste(r.env, *b));
    EXPECT_TRUE(r.target.jobs.empty());
}

// Two columns run down the left column first.
TEST(Schuelerliste, TwoColumnSplits) {
    struct Case {
        int n;
        QStringList rows;
    };
    // Five names split 3 and 2, four split 2 and 2, so the left column takes the larger half. Zero
    // students still print successfully, with no rows.
    const Case cases[] = {{5, {"1|4", "2|5", "3|"}}, {4, {"1|3", "2|4"}}, {0, {}}};
    for (const Case &cs : cases) {
        ReportWorld r;
        QList<const TSchueler *> p;
        for (int i = 1; i <= cs.n; ++i)
            p.append(r.w.addSchueler(i, QStringLiteral("V"), QStringLiteral("N%1").arg(i),
                                     QStringLiteral("7a")));
        ASSERT_TRUE(PrintSchuelerliste(r.env, p, true, true));
        const RecordingCanvas &c = r.canvas();
        EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Schülerliste"));
        // Name cells per line: left and right.
        QMap<int, QStringList> byLine;
        // Name cells are grouped by their y. The number is cut out between "N" and the comma, so
        // "N4, V" gives "4". QMap keeps the lines in top-down order.
        for (const auto *k : c.texts())
            if (k->op == Op::Cell && k->text.startsWith(u'N'))
                byLine[k->y()].append(k->text.mid(1, k->text.indexOf(u',') - 1));
        QStringList rows;
        for (const QStringList &l : byLine)
            rows.append(l.value(0) + u'|' + l.value(1));
        EXPECT_EQ(rows, cs.rows) << cs.n;
        // The right column starts 2.2 cm past the middle of the printable width.
        const int right = r.dev.PosToPixelX(r.dev.DruckbereichBreite / 2 + 2.2);
        if (cs.n == 5) {
            EXPECT_EQ(c.findText(QStringLiteral("N4, V"))->x(), right);
        }
    }
}

TEST(Buecherliste, HeadsAndCounts) {
    ReportWorld r;
    r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("7b"));
    TBuchSatz *a = r.w.addSet(QStringLiteral("AB000123"), 10);
    r.w.addSet(QStringLiteral("CD000456"), 1);
    // Copies 1 to 3 go to student 7 and copy 10 is withdrawn. That gives 3 lent, 1 withdrawn and 6
    // available of 10, so withdrawn copies stay in the total.
    r.lend(QStringLiteral("AB000123"), 1, 3, 7, Day(2026, 9, 1));
    TExemplar *w = a->FindExemplar(10);
    w->Schueler = kAusgeschieden;
    w->Zurueck = false;
    a->Exemplare.SortExemplare();
    const QList<const TBuchSatz *> alle{a, r.w.g->Buchliste.FindBySignatur("CD000456")};
    // The first call is given two sets and the first and third flags on. The second is given one
    // set with all three flags off. Each becomes its own job.
    ASSERT_TRUE(PrintBuecherliste(r.env, alle, true, false, true));
    ASSERT_TRUE(PrintBuecherliste(r.env, {a}, false, false, false));
    const RecordingCanvas &c0 = r.canvas(0), &c1 = r.canvas(1);
    EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Bücherliste"));
    EXPECT_NE(c0.findText(QStringLiteral("Liste der Buchsätze:")), nullptr);
    EXPECT_NE(c1.findText(QStringLiteral("Liste ausgewählter Buchsätze")), nullptr);
    EXPECT_NE(c0.findText(QStringLiteral("Autor/Verlag")), nullptr);
    EXPECT_NE(c0.findText(QStringLiteral("Titel/Preis")), nullptr);
    EXPECT_NE(c1.findText(QStringLiteral("Autor")), nullptr);
    EXPECT_NE(c0.findText(QStringLiteral(
                  "10 Exemplare, davon 3 ausgeliehen, 6 verfügbar, 1 ausgemustert.")),
              nullptr);
    // With no copy withdrawn, the sentence has no "ausgemustert" part.
    EXPECT_NE(c0.findText(QStringLiteral("1 Exemplare, davon 0 ausgeliehen, 1 verfügbar.")),
              nullptr);
    // The title is wrapped in bold when options are on, plain without.
    const auto *t0 = c0.findText(QStringLiteral("Titel AB000123"));
    const auto *t1 = c1.findText(QStringLiteral("Titel AB000123"));
    EXPECT_TRUE(t0->font.bold);
    EXPECT_FALSE(t1->font.bold);
    // align holds cell flags here, and the title cell must wrap words.
    EXPECT_TRUE(t0->align & CellFlags::WordBreak);
    // The publisher line follows the wrapped title (one line, 0.4 cm here).
    EXPECT_EQ(c0.findText(QStringLiteral("Verlag"))->y(), t0->y() + 40);
}

TEST(BuchsatzAusleihen, TwoSetsWithCaptionAndUnusualBorrowers) {
    ReportWorld r;
    r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("7b"));
    TBuchSatz *a = r.w.addSet(QStringLiteral("AB000123"), 3);
    r.lend(QStringLiteral("AB000123"), 1, 1, 7, Day(2026, 9, 1));
    // Copy 2 goes to student 99, whom the school does not have, with date 0, and must print as
    // "unbekannt".
    r.lend(QStringLiteral("AB000123"), 2, 2, 99, 0);
    a->FindExemplar(3)->Schueler = kAusgeschieden;
    a->FindExemplar(3)->Zurueck = false;
    a->Exemplare.SortExemplare();
    r.lend(QStringLiteral("CD000456"), 4, 4, 7, Day(2026, 9, 2));
    // AB000123's three copies and one CD000456 copy give one head per set, each ending with the
    // caption passed in.
    QList<const TExemplar *> ex = Alle(*a);
    ex.append(r.w.g->Buchliste.FindBySignatur("CD000456")->FindExemplar(4));
    ASSERT_TRUE(PrintBuchsatzAusleihen(r.env, ex, QStringLiteral("von Klasse 7b")));
    const RecordingCanvas &c = r.canvas();
    EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Buchsatz-Ausleiher"));
    QStringList heads;
    for (const auto *k : c.texts())
        if (k->text.startsWith(QStringLiteral("Exemplare des Buchsatzes")))
            heads.append(k->text);
    EXPECT_EQ(heads, (QStringList{"Exemplare des Buchsatzes AB000123, ausgeliehen von Klasse 7b",
                                  "Exemplare des Buchsatzes CD000456, ausgeliehen von Klasse 7b"}));
    EXPECT_NE(c.findText(QStringLiteral("Titel: Titel AB000123")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("ausgemustert")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("unbekannt")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("Muster, Anna")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("01.09.2026")), nullptr);
    // Heavy rule over each set head.
    int heavy = 0;
    // Pen width 4 marks the heavy rule. One per set head gives 2.
    for (const auto &k : c.calls)
        heavy += k.op == Op::Line && k.penWidth == 4;
    EXPECT_EQ(heavy, 2);

    // No copies: no job.
    EXPECT_FALSE(PrintBuchsatzAusleihen(r.env, {}, QString()));
    EXPECT_EQ(r.target.jobs.size(), 1u);
}

TEST(Exemplarliste, AllCopiesWithLastBorrower) {
    ReportWorld r;
    r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("7b"));
    r.w.addSchueler(8, QStringLiteral("Bert"), QStringLiteral("Beispiel"), QStringLiteral("8a"));
    TBuchSatz *b = r.w.addSet(QStringLiteral("AB000123"), 3);
    r.lend(QStringLiteral("AB000123"), 1, 1, 7, Day(2026, 9, 1));
    // Copy 2 is in stock, last returned by student 8 on 20 July 2026 after 4 loans. Copy 3 is
    // withdrawn.
    TExemplar *zwei = b->FindExemplar(2);
    zwei->Schueler = 8;
    zwei->Rueckgabedatum = Day(2026, 7, 20);
    zwei->AnzahlAusleihen = 4;
    TExemplar *drei = b->FindExemplar(3);
    drei->Schueler = kAusgeschieden;
    drei->Zurueck = false;
    b->Exemplare.SortExemplare();
    ASSERT_TRUE(PrintExemplarliste(r.env, Alle(*b), true, true, ExemplarlistenArt::Alle));
    const RecordingCanvas &c = r.canvas();
    EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Exemplarliste für AB000123"));
    EXPECT_NE(c.findText(QStringLiteral("Eigenschaften der Exemplare des Buchsatzes AB000123:")),
              nullptr);
    EXPECT_NE(c.findText(QStringLiteral("„a”: ausgeliehen, „v”: verfügbar")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("Ausgeliehen an / zurück von")), nullptr);
    // Lent: "a", the borrower, number and class, the date.
    EXPECT_NE(c.findText(QStringLiteral("a")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("007 / 7b")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("01.09.26")), nullptr);
    // In stock: "v", the last borrower right-aligned in 9 point, the return date.
    EXPECT_NE(c.findText(QStringLiteral("v")), nullptr);
    const auto *last = c.findText(QStringLiteral("Beispiel, Bert"));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->align & CellFlags::Right);
    EXPECT_EQ(last->font.pointSize, 9);
    EXPECT_NE(c.findText(QStringLiteral("20.07.26")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("4")), nullptr);
    // A withdrawn copy says so; it is no loan to an unknown borrower.
    EXPECT_NE(c.findText(QStringLiteral("ausgemustert")), nullptr);
    // A withdrawn copy's person field is no student number, yet it must not print as an unknown
    // borrower.
    EXPECT_EQ(c.findText(QStringLiteral("unbekannt")), nullptr);
}

TEST(Exemplarliste, NoMatchingCopiesIsRefused) {
    ReportWorld r;
    // The message carries a "\r" line break and must match exactly. An empty selection then
    // returns false with no job.
    r.prompts.expect(QStringLiteral("Keine Exemplare entsprechen der gewählten Auswahl,\r"
                                    "deshalb wird nichts gedruckt."));
    EXPECT_FALSE(PrintExemplarliste(r.env, {}, true, false, ExemplarlistenArt::Ausgeliehen));
    EXPECT_TRUE(r.target.jobs.empty());
}

// A list that needs a second page numbers it and repeats its title.
TEST(Schuelerliste, SecondPageHead) {
    ReportWorld r;
    QList<const TSchueler *> p;
    // Eighty names padded to two digits, from N01 to N80, printed in one column without options,
    // fill exactly two pages.
    for (int i = 1; i <= 80; ++i)
        p.append(r.w.addSchueler(i, QStringLiteral("V"),
                                 QStringLiteral("N%1").arg(i, 2, 10, QChar(u'0')),
                                 QStringLiteral("7a")));
    ASSERT_TRUE(PrintSchuelerliste(r.env, p, false, false));
    const RecordingCanvas &c = r.canvas();
    EXPECT_EQ(c.page(), 2);
    const auto *seite = c.findText(QStringLiteral("Seite 2"));
    ASSERT_NE(seite, nullptr);
    EXPECT_EQ(seite->page, 2);
}
