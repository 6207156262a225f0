/*
 * Checks PrintLayout against the recording canvas and fake print target from ReportFixture.
 * Positions are given in centimetres and come out as device pixels; TextLines shows each text as
 * page:x:y:text. The traced values fit 100 px per cm, with offsets of 200 px on the left and 150
 * px at the top. BeginDoc comes before any drawing and EndDoc closes the job. CheckSeitenumbruch
 * starts a new page with a head once the next line would no longer fit.
 */
#include "reports/UDrucken.h"
#include "tests/reports/ReportFixture.h"

#include <gtest/gtest.h>

TEST(PrintLayout, SeitenkopfAndCells) {
    ReportWorld r;
    PrintLayout pl(*r.w.g, r.dev, r.target);
    ASSERT_TRUE(pl.BeginDoc(QStringLiteral("Titel")));
    pl.PrintSeitenkopf(QStringLiteral("Bücherliste"));
    // The head is drawn at y = 150 and leaves ZeileY at 0.5 cm, so the next row lands at y = 150 +
    // 50 = 200.
    EXPECT_DOUBLE_EQ(pl.ZeileY, 0.5);
    pl.PrintCell(QString(), 1, 2); // nothing for an empty text
    // x 2.3 gives 200 + 230 = 430, and x2 6.75 gives 875; the cell's rect stops one pixel short,
    // at 874.
    pl.PrintCell(QStringLiteral("Lang"), 2.3, 6.75);
    pl.PrintCellRight(QStringLiteral("R"), 13.7, 17.5);
    // The third argument places the line: 150 + 1.0 × 100 = 250. It spans 200 to 200 + 1750 =
    // 1950.
    pl.PrintHLine(0, 17.5, 1.0);
    pl.EndDoc();

    const RecordingCanvas &c = r.canvas();
    EXPECT_EQ(TextLines(c),
              (QStringList{QStringLiteral("1:200:150:Bücherliste"),
                           QStringLiteral("1:1950:150:Stand: 12.12.2026"),
                           QStringLiteral("1:430:200:Lang"), QStringLiteral("1:1570:200:R")}));
    const auto t = c.texts();
    EXPECT_EQ(t[0]->font, (CanvasFont{QStringLiteral("Times New Roman"), 11, false, true}));
    EXPECT_EQ(t[1]->align, TextAlign::Right);
    // Cells: one line of the line height, ending before x2, with an ellipsis.
    EXPECT_EQ(t[2]->rect, QRect(QPoint(430, 200), QPoint(874, 249)));
    EXPECT_EQ(t[2]->align, CellFlags::EndEllipsis | CellFlags::ModifyString);
    EXPECT_EQ(t[3]->align, 0x18002);
    const RecordingCanvas::Call &line = c.calls.back();
    EXPECT_EQ(line.op, RecordingCanvas::Op::Line);
    EXPECT_EQ(line.rect, QRect(QPoint(200, 250), QPoint(1950, 250)));
    EXPECT_TRUE(r.target.jobs[0].ended);
    // EndDoc marked the job as ended and reset the target exactly once.
    EXPECT_EQ(r.target.resets, 1);
}

TEST(PrintLayout, StandDatumOfAFileOpenedForViewing) {
    ReportWorld r;
    r.w.g->ReadOnlyFile = true;
    // With ReadOnlyFile set, the head shows this Today instead of the 12.12.2026 seen in the first
    // test.
    r.w.g->Today = Day(2008, 3, 3);
    PrintLayout pl(*r.w.g, r.dev, r.target);
    pl.BeginDoc(QStringLiteral("x"));
    pl.PrintSeitenkopf(QStringLiteral("Liste"));
    EXPECT_TRUE(r.canvas().findText(QStringLiteral("Stand: 03.03.2008")));
}

TEST(PrintLayout, PageBreakAndContinuationHeads) {
    ReportWorld r;
    PrintLayout pl(*r.w.g, r.dev, r.target);
    pl.BeginDoc(QStringLiteral("x"));
    pl.SetFont(QStringLiteral("Arial"), 10); // "Mfy" is 40 px high here
    int page = 0;
    // 26.2 − (25.3 + 0.5) = 0.4 cm = 40 px: still room.
    pl.ZeileY = 25.3;
    EXPECT_FALSE(pl.CheckSeitenumbruch(QStringLiteral("Liste"), page, 0.5));
    // 39 px left: a new page with "(Fortsetzung)" and no page number.
    pl.ZeileY = 25.31;
    EXPECT_TRUE(pl.CheckSeitenumbruch(QStringLiteral("Liste"), page, 0.5));
    // A page counter of 0 is left unchanged by the break.
    EXPECT_EQ(page, 0);
    // The continuation head leaves ZeileY at 0.5 cm, just as PrintSeitenkopf does.
    EXPECT_DOUBLE_EQ(pl.ZeileY, 0.5);
    EXPECT_EQ(r.canvas().page(), 2);

    int numbered = 1;
    // With a counter of 1, the break raises it to 2. The head then shows "Seite 2" and the short
    // date instead of "(Fortsetzung)".
    pl.ZeileY = 26.0;
    EXPECT_TRUE(pl.CheckSeitenumbruch(QStringLiteral("Liste"), numbered, 0));
    EXPECT_EQ(numbered, 2);
    EXPECT_EQ(
        TextLines(r.canvas()),
        (QStringList{QStringLiteral("2:200:150:Liste"), QStringLiteral("2:1950:150:(Fortsetzung)"),
                     QStringLiteral("3:200:150:Liste"), QStringLiteral("3:1950:150:12.12.26"),
                     QStringLiteral("3:1512:150:Seite 2")}));
    // After the head, the caller's Arial 10 and left alignment are back in force, not the head's
    // Times New Roman.
    EXPECT_EQ(r.canvas().font(), (CanvasFont{QStringLiteral("Arial"), 10, false, false}));
    EXPECT_EQ(r.canvas().textAlign(), TextAlign::Left);
}
