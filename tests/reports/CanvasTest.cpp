/*
 * Checks PainterCanvas drawing on a QImage and RecordingCanvas's wrapping model. Covered are
 * elision inside a cell, right-aligned text, framed rectangles and wrapped text heights. Also
 * checks how QtPrintTarget::CapsOf turns a printer's page layout into device pixels.
 */
#include "platform/gui/CanvasPainter.h"
#include "reports/QtPrintTarget.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {
// Looks for any dark pixel (gray below 128) at column x or right of it, in any row.
bool InkRightOf(const QImage &img, int x) {
    for (int y = 0; y < img.height(); ++y)
        for (int i = x; i < img.width(); ++i)
            if (qGray(img.pixel(i, y)) < 128)
                return true;
    return false;
}
} // namespace

TEST(PainterCanvas, CellEndsInEllipsisInsideTheCell) {
    QImage img(800, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QString lang = QStringLiteral("Ein sehr langer Titel, der niemals in die Zelle passt");
    {
        QPainter p(&img);
        PainterCanvas c(&p, 300, 300);
        c.setFont(CanvasFont{QStringLiteral("Arial"), 10, false, false});
        const QFontMetrics fm(p.font(), &img);
        // Text that is too long is cut to a prefix ending in U+2026; text that fits comes back
        // unchanged.
        const QString shown = PainterCanvas::elide(fm, lang, 300);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_TRUE(lang.startsWith(shown.chopped(1)));
        EXPECT_EQ(PainterCanvas::elide(fm, QStringLiteral("Kurz"), 300), QStringLiteral("Kurz"));
        c.drawText(QRect(10, 10, 300, 50), lang, CellFlags::EndEllipsis | CellFlags::ModifyString);
    }
    // The cell spans x 10 to 310, so the text reaches past 200 but leaves no ink past 310.
    EXPECT_TRUE(InkRightOf(img, 200));
    EXPECT_FALSE(InkRightOf(img, 310));
}

TEST(PainterCanvas, TextAlignment) {
    QImage img(600, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PainterCanvas c(&p, 300, 300);
    c.setFont(CanvasFont{QStringLiteral("Arial"), 12, false, false});
    const int w = c.textWidth(QStringLiteral("Stand"));
    ASSERT_GT(w, 20);
    c.setTextAlign(TextAlign::Right);
    c.textOut(300, 20, QStringLiteral("Stand"));
    p.end();
    // Right alignment at x 300 ends the text there: ink past its midpoint, none past 302.
    EXPECT_TRUE(InkRightOf(img, 300 - w / 2));
    EXPECT_FALSE(InkRightOf(img, 302));
}

TEST(QtPrintTarget, CapsOfAPrinterWithUnprintableEdges) {
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setResolution(600);
    // At 600 dpi these margins come to about 100, 120, 60 and 200 px, e.g. 4.233 / 25.4 × 600 ≈
    // 100; A4's 210 × 297 mm gives 4961 × 7016.
    p.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                QMarginsF(4.233, 5.08, 2.54, 8.467), QPageLayout::Millimeter));
    const DeviceCaps c = QtPrintTarget::CapsOf(p);
    EXPECT_EQ(c.dpiX, 600);
    EXPECT_EQ(c.dpiY, 600);
    // Qt keeps page sizes and margins in points: a few pixels of rounding.
    EXPECT_NEAR(c.physWidth, 4961, 4);
    EXPECT_NEAR(c.physHeight, 7016, 4);
    EXPECT_NEAR(c.offsetX, 100, 4);
    EXPECT_NEAR(c.offsetY, 120, 4);
    EXPECT_NEAR(c.physWidth - c.horzRes - c.offsetX, 60, 4);
    EXPECT_NEAR(c.physHeight - c.vertRes - c.offsetY, 200, 4);
}

// The framed rectangle of the inventory grid: outlined, white inside, over what
// was there; and the height a title takes when wrapped into a column.
TEST(PainterCanvas, FrameAndWrappedHeight) {
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QPainter p(&img);
    PainterCanvas c(&p, 300, 300);
    c.setPenWidth(2);
    // The frame paints its inside white over the gray background; only the outline is dark.
    c.frameRect(QRect(10, 10, 50, 30));
    EXPECT_LT(qGray(img.pixel(10, 20)), 64);   // the outline
    EXPECT_EQ(img.pixel(30, 25), qRgb(255, 255, 255)); // white inside
    EXPECT_EQ(img.pixel(100, 25), QColor(Qt::gray).rgb()); // untouched outside
    c.setFont(CanvasFont{QStringLiteral("Arial"), 10, false, false});
    const QString titel = QStringLiteral("Ein recht langer Titel für eine schmale Spalte");
    const int one = c.textHeight(titel);
    EXPECT_EQ(c.wrappedTextHeight(QStringLiteral("Kurz"), 400), one);
    EXPECT_GE(c.wrappedTextHeight(titel, 150), 3 * one);
    // The recording canvas wraps by its fixed width model (21 px per character at 10 pt here).
    RecordingCanvas r(300, 300);
    r.setFont(CanvasFont{QStringLiteral("Arial"), 10, false, false});
    // 9 × 21 = 189 px holds "aaaa bbbb" (9 characters) exactly, so "cccc" falls onto a second
    // line.
    EXPECT_EQ(r.wrappedTextHeight(QStringLiteral("aaaa bbbb cccc"), 9 * 21), 2 * r.textHeight(QString()));
}
