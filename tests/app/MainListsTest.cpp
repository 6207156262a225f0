// The four lists of the main window: header sorting, the row colours, the
// sort by number of books, double clicks and rows that outlive their records.

#include "app/MainListViews.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QImage>

namespace {
// Builds a QString from a UTF-16 literal, so names with umlauts compare exactly.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Each test starts the window on the data file written from BuildMainFixture.
struct MainLists : ::testing::Test {
    GuiHarness h;
    Ui::TFMain *ui = nullptr;
    void SetUp() override {
        h.writeDataFile(BuildMainFixture);
        ASSERT_TRUE(h.start());
        ui = h.ui();
    }
    // Makes the book page current and clicks a row of the set list. Right after an open the
    // signatures are ascending, so row 0 is DE000010.
    void showBooks(int setRow) {
        ui->PC->setCurrentWidget(ui->TS3);
        h.clickRow(ui->BLV1, setRow);
    }
};

// Pixels of a cell that are drawn in (nearly) the given colour.
int CountPixels(ReportListView *list, int row, int col, const QColor &c) {
    // Grabs the viewport as drawn and counts pixels of the cell whose channels each differ from c
    // by less than 40, to allow for shading. Example: (20,20,230) counts as blue (0,0,255) because
    // the differences are 20, 20 and 25.
    const QImage img = list->viewport()->grab().toImage();
    const QRect r = list->visualRect(list->listModel()->index(row, col));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
                std::abs(p.blue() - c.blue()) < 40)
                ++n;
        }
    return n;
}
} // namespace

TEST_F(MainLists, BookSetHeaderClickSortsAscendingThenDescending) {
    ui->PC->setCurrentWidget(ui->TS3);
    // The signature column starts ascending after an open, so its first click descends.
    h.clickHeader(ui->BLV1, 0);
    // For this list, the stored factors follow the last direction per column. Column 0 after one
    // click is -1 (descending), column 1 after two clicks is -1, and column 2 after one click is 1
    // (ascending).
    EXPECT_EQ(h.column(ui->BLV1, 0), (QStringList{"MA000002", "EN000005", "DE000010"}));
    EXPECT_EQ(h.main()->buchSort().factors, (std::vector<int>{-1, -1, -1, -1}));
    h.clickHeader(ui->BLV1, 1);
    EXPECT_EQ(h.column(ui->BLV1, 1), (QStringList{"Deutschbuch", "English", "Mathematik"}));
    h.clickHeader(ui->BLV1, 1);
    EXPECT_EQ(h.column(ui->BLV1, 1), (QStringList{"Mathematik", "English", "Deutschbuch"}));
    // Remarks: "" < "alt" < "neu".
    h.clickHeader(ui->BLV1, 2);
    EXPECT_EQ(h.column(ui->BLV1, 2), (QStringList{"", "alt", "neu"}));
    // A refill keeps the factors and reports column 0.
    h.main()->FillBuchsatzList(QString());
    EXPECT_EQ(h.main()->buchSort().column, 0);
    EXPECT_EQ(h.main()->buchSort().factors, (std::vector<int>{-1, -1, 1, -1}));
}

// The list holds only copies 1 to 3 of DE000010. Copy 3 is lent to number 99, which matches no
// person and shows as "unbekannt".
TEST_F(MainLists, BorrowerColumnPutsUnknownHoldersLastInBothDirections) {
    showBooks(0);
    h.clickHeader(ui->BLV2, 1);
    EXPECT_EQ(h.column(ui->BLV2, 1),
              (QStringList{S(u"Meyer, Bernd"), S(u"Zander, Anna"), "unbekannt"}));
    h.clickHeader(ui->BLV2, 1);
    EXPECT_EQ(h.column(ui->BLV2, 1),
              (QStringList{S(u"Zander, Anna"), S(u"Meyer, Bernd"), "unbekannt"}));
    h.clickHeader(ui->BLV2, 0);
    // A click on the number column sorts the copies ascending.
    EXPECT_EQ(h.column(ui->BLV2, 0), (QStringList{"0001", "0002", "0003"}));
}

// Copy 1 has the comment "Fleck", copies 2 and 3 have none. Ascending puts the empty comments
// first, with 3 before 2, then 1. That gives 0003, 0002, 0001.
TEST_F(MainLists, CommentColumnSortsAscendingWithEqualCommentsByDescendingNumber) {
    showBooks(0);
    h.clickHeader(ui->BLV2, 3);
    EXPECT_EQ(h.column(ui->BLV2, 0), (QStringList{"0003", "0002", "0001"}));
    EXPECT_EQ(h.main()->exemplarSort().factors, (std::vector<int>{-1, -1, -1}));
    h.clickHeader(ui->BLV2, 3); // always ascending
    EXPECT_EQ(h.column(ui->BLV2, 0), (QStringList{"0003", "0002", "0001"}));
    // A refill of the copies leaves them unsorted.
    h.main()->FillExemplarList();
    EXPECT_EQ(h.main()->exemplarSort().column, -1);
    EXPECT_EQ(h.column(ui->BLV2, 0), (QStringList{"0001", "0002", "0003"}));
}

// The class column orders by number, not by text: 5a, 7b, 14, with the non-numeric "Le" last.
TEST_F(MainLists, PersonListSortsByNumberClassAndKeepsItsSortThroughARefill) {
    h.clickHeader(ui->LVSchue, 2);
    EXPECT_EQ(h.column(ui->LVSchue, 2), (QStringList{"5a", "7b", "14", "Le"}));
    h.clickHeader(ui->LVSchue, 0);
    EXPECT_EQ(h.column(ui->LVSchue, 0), (QStringList{"1", "2", "3", "4"}));
    h.clickHeader(ui->LVSchue, 0);
    EXPECT_EQ(h.column(ui->LVSchue, 0), (QStringList{"4", "3", "2", "1"}));
    // The selected person stays selected through a sort.
    h.clickRow(ui->LVSchue, 1); // person 3
    h.clickHeader(ui->LVSchue, 1);
    ASSERT_EQ(h.selectedRows(ui->LVSchue).size(), 1);
    EXPECT_EQ(h.row(ui->LVSchue, h.selectedRows(ui->LVSchue)[0])[0], "3");
    // Descending numbers survive a refill.
    h.clickHeader(ui->LVSchue, 0);
    h.clickHeader(ui->LVSchue, 0);
    h.main()->RefillSchuelerListSorted(0);
    EXPECT_EQ(h.column(ui->LVSchue, 0), (QStringList{"4", "3", "2", "1"}));
}

// Book counts are 3 for person 1 (two loans and the "A"), 1 for person 2 and 0 for persons 3 and
// 4. true sorts by count from high to low, selects row 0 and leaves no header column active.
TEST_F(MainLists, SortByNumberOfBooksCountsLoansAndMainLendingEntriesOnly) {
    h.main()->BuAnzSort1Click(true);
    // Person 1: two loans + one "A" (the "a" does not count); person 2: one loan.
    EXPECT_EQ(h.column(ui->LVSchue, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(h.selectedRows(ui->LVSchue), QList<int>{0});
    EXPECT_EQ(h.main()->schuelerSort().column, -1);
    h.main()->BuAnzSort1Click(false);
    // false sorts from low to high. The tie at 0 between persons 3 and 4 is broken by name, Adler
    // before Müller.
    EXPECT_EQ(h.column(ui->LVSchue, 0), (QStringList{"3", "4", "2", "1"})); // ties by name
    // The next refill falls back to the name order.
    h.main()->RefillSchuelerListSorted(0);
    EXPECT_EQ(h.column(ui->LVSchue, 1).first(), S(u"Adler, Clara"));
}

// Only a selected row changes the colours: focused gives (0,0x78,0xD7) with white text, unfocused
// gives (0x98,0xDC,0xFF) with black text. Unselected rows keep the list background and black text
// whether focused or not. The class cell is blue only for the value "14" in the "Klasse" column.
TEST(ListColors, RowAndCellRules) {
    const QColor bg = ListColors::ListBackground(), fg = Qt::black;
    struct Case {
        bool selected, focused;
        QColor brush, font;
    } cases[] = {{true, true, QColor(0, 0x78, 0xD7), Qt::white},
                 {true, false, QColor(0x98, 0xDC, 0xFF), Qt::black},
                 {false, true, bg, fg},
                 {false, false, bg, fg}};
    for (const Case &c : cases) {
        const RowColors rc = RowColorsFor(c.selected, c.focused, bg, fg);
        EXPECT_EQ(rc.brush, c.brush);
        EXPECT_EQ(rc.font, c.font);
        // The leavers' class is blue except in a selected row of the focused list.
        const QColor cell = CellTextColor(rc, c.selected, c.focused, S(u"Klasse"), "14", 14);
        EXPECT_EQ(cell, (c.selected && c.focused) ? rc.font : QColor(0, 0, 255));
        EXPECT_EQ(CellTextColor(rc, c.selected, c.focused, S(u"Klasse"), "13", 14), rc.font);
        EXPECT_EQ(CellTextColor(rc, c.selected, c.focused, S(u"Name"), "14", 14), rc.font);
    }
}

// Bernd Meyer is in class 14. His class cell is checked unselected, then selected in an unfocused
// list, then selected in the focused list.
TEST_F(MainLists, LeaverClassIsDrawnBlueUnlessSelectedInTheFocusedList) {
    ReportListView *lv = ui->LVSchue;
    const QColor blue(0, 0, 255);
    const int meyer = h.column(lv, 1).indexOf(S(u"Meyer, Bernd"));
    ASSERT_GE(meyer, 0);
    EXPECT_GT(CountPixels(lv, meyer, 2, blue), 0); // unselected
    lv->selectRow(meyer);
    // Moving the focus to the loan list leaves the person list unfocused. processEvents repaints
    // before the pixels are grabbed.
    ui->LVBue->setFocus();
    h.processEvents();
    ASSERT_FALSE(lv->hasFocus());
    EXPECT_GT(CountPixels(lv, meyer, 2, ListColors::SelectedUnfocused()), 0);
    EXPECT_GT(CountPixels(lv, meyer, 2, blue), 0);
    lv->setFocus();
    h.processEvents();
    ASSERT_TRUE(lv->hasFocus());
    EXPECT_GT(CountPixels(lv, meyer, 2, ListColors::SelectedFocused()), 0);
    EXPECT_EQ(CountPixels(lv, meyer, 2, blue), 0);
    // Other rows' classes are black.
    EXPECT_EQ(CountPixels(lv, h.column(lv, 1).indexOf(S(u"Zander, Anna")), 2, blue), 0);
}

// In name order, row 3 is Zander, Anna. In her loan list, row 2 is special entry 1 and row 0 is a
// loan. The hook returns "  Neu  " padded with spaces, and the cell shows "Neu", so the text is
// trimmed before it is displayed.
TEST_F(MainLists, DoubleClickOnASpecialEntryRowNeverOpensTheCopyDialog) {
    int copyDialogs = 0, entryDialogs = 0;
    h.main()->hooks.exemplarEigenschaften = [&](TExemplar &, bool) -> std::optional<QString> {
        ++copyDialogs;
        return QStringLiteral("  Neu  ");
    };
    h.main()->hooks.sonderEintrag = [&](quint16 id) {
        ++entryDialogs;
        EXPECT_EQ(id, 1);
        return 2; // nothing deleted
    };
    h.clickRow(ui->LVSchue, 3); // Zander, Anna
    h.doubleClickRow(ui->LVBue, 2);
    EXPECT_EQ(entryDialogs, 1);
    EXPECT_EQ(copyDialogs, 0);
    h.doubleClickRow(ui->LVBue, 0);
    EXPECT_EQ(copyDialogs, 1);
    EXPECT_EQ(h.row(ui->LVBue, 0)[3], "Neu");
}

// Anna's list holds two loans and two special entries. Deleting the entries of MA000002 removes
// only entry 1; her loan of MA000002-2 stays. That leaves the " ® a" row of entry 2, which still
// resolves to Id 2.
TEST_F(MainLists, DeletingSpecialEntriesDropsTheirRowsFirst) {
    h.clickRow(ui->LVSchue, 3);
    ASSERT_EQ(ui->LVBue->rowCount(), 4);
    EXPECT_TRUE(h.main()->SondereintraegeExist(QStringLiteral("MA000002")));
    h.main()->DeleteSondereintraegeOfSignatur(QStringLiteral("MA000002"));
    EXPECT_FALSE(h.main()->SondereintraegeExist(QStringLiteral("MA000002")));
    EXPECT_EQ(h.g().Sonderliste.Count(), 1);
    EXPECT_EQ(h.column(ui->LVBue, 0), (QStringList{"DE000010", "MA000002", S(u" ® a")}));
    // The rows left still find their records.
    ui->LVBue->selectRow(2);
    EXPECT_EQ(SoEintragOfRow(h.g(), ui->LVBue->row(2))->Id, 2);
}

// The row keeps pointing at the old list. Row 0 now resolves to the new copy 1, lent to person 4,
// and row 1 resolves to null. Sorting by comment with a missing record does not stop the refill,
// which shows Müller.
TEST_F(MainLists, RowsLookTheirRecordsUpAfterTheListsWereReplaced) {
    showBooks(0);
    ui->BLV2->selectRow(0);
    // The book sets are replaced (as an open or a recovery does) without a refill.
    h.g().Buchliste.Clear();
    AddSet(h.g(), QStringLiteral("DE000010"), QStringLiteral("Deutschbuch"), QString(),
           {{1, 4, QStringLiteral("neu")}});
    EXPECT_EQ(ExemplarOfRow(h.g(), ui->BLV2->row(0))->Schueler, 4);
    EXPECT_EQ(ExemplarOfRow(h.g(), ui->BLV2->row(1)), nullptr); // copy 2 is gone
    h.clickHeader(ui->BLV2, 3);                                 // sorting reads what is there
    h.main()->FillBuchsatzList(QStringLiteral("DE000010"));
    EXPECT_EQ(h.column(ui->BLV2, 1), QStringList{S(u"Müller, Dieter")});
}

// Nine persons with umlauts, case variants and repeated names are added, and one gets a Zusatz. In
// both directions every adjacent pair in the list order must be strictly ordered by
// CompareSchuelerByName, reversed when f is -1.
TEST(MainListsOrder, NameOrderOfThePersonListIsThatOfTheRecords) {
    TestWorld w;
    const char16_t *names[][2] = {{u"Ärger", u"Zoe"},   {u"Arm", u"Bea"},     {u"Müller", u"Anna"},
                                  {u"Muller", u"Anna"}, {u"Müller", u"Anna"}, {u"Maier", u"ab"},
                                  {u"Maier", u"Ab"},    {u"goethe", u"Jo"},   {u"Goethe", u"Jo"}};
    int nr = 1;
    for (auto &n : names)
        w.addSchueler(nr++, QString::fromUtf16(n[1]), QString::fromUtf16(n[0]),
                      QStringLiteral("5a"));
    w.g->Schuelerliste.Items(2)->Zusatz = QStringLiteral("von");
    const std::vector<ListRow> rows = BuildSchuelerRows(*w.g);
    for (int f : {1, -1}) {
        ListSortState s(3);
        // Only the factor of the name column (1) varies between the runs.
        s.factors = {-1, f, -1};
        const std::vector<int> order = SortOrderLVSchue(*w.g, rows, 1, s);
        for (size_t i = 1; i < order.size(); ++i) {
            const TSchueler *a = SchuelerOfRow(*w.g, rows[size_t(order[i - 1])]);
            const TSchueler *b = SchuelerOfRow(*w.g, rows[size_t(order[i])]);
            EXPECT_LT(CompareSchuelerByName(a, b) * f, 0) << i;
        }
    }
}

// Typing "1" into the desk's number field selects person 1 and fills her list with four rows.
// LLAnz reads 2, so the two special-entry rows are not counted.
TEST_F(MainLists, TypingAPersonNumberAtTheDeskSelectsThePersonAndShowsTheLoans) {
    QWidget *field = h.main()->findChild<QWidget *>(QStringLiteral("ESuchNumm"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    h.processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    h.type(QStringLiteral("1"));
    ASSERT_EQ(h.selectedRows(ui->LVSchue).size(), 1);
    EXPECT_EQ(h.row(ui->LVSchue, h.selectedRows(ui->LVSchue)[0])[1], S(u"Zander, Anna"));
    EXPECT_EQ(ui->LVBue->rowCount(), 4);
    EXPECT_EQ(ui->LLAnz->text(), "2");
}

TEST(MainListsOrder, CommentColumnFoldsOnlyAsciiLettersAndComparesWindows1252Codes) {
    TestWorld w;
    w.addSchueler(1, QStringLiteral("Anna"), QStringLiteral("Zander"), QStringLiteral("5a"));
    const QStringList comments{S(u"é"), QStringLiteral("_x"), QStringLiteral("b"), S(u"€5"),
                               QStringLiteral("A"), QString()};
    // Every copy is lent to person 1, so each comment gets its own row. The ASSERT on the row
    // count checks that.
    TBuchSatz *set = w.addSet(QStringLiteral("DE000010"), int(comments.size()));
    for (int i = 0; i < comments.size(); ++i) {
        TExemplar *e = set->FindExemplar(i + 1);
        e->Ausleihen(1, Day(2026, 9, 1));
        e->Kommentar = comments[i];
    }
    set->Exemplare.SortExemplare();
    const std::vector<ListRow> rows = BuildExemplarRows(*w.g, *set).rows;
    ASSERT_EQ(rows.size(), size_t(comments.size()));
    ListSortState s(3);
    // One click on column 3 sorts ascending. The comment column always sorts that way, as the
    // header test above shows.
    s.click(3);
    QStringList sorted;
    for (int i : SortOrderBLV2(*w.g, rows, 3, s))
        sorted << rows[size_t(i)].texts[3];
    // a-z count as A-Z, so "_" (5F) follows the letters; "€" is 80 and "é" E9.
    EXPECT_EQ(sorted, (QStringList{QString(), QStringLiteral("A"), QStringLiteral("b"),
                                   QStringLiteral("_x"), S(u"€5"), S(u"é")}));
}
