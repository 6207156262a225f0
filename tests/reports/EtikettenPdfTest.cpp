/*
 * Prints the copy labels of one set to PDF through a print target with no printers, so the job
 * lands in the file given to the prompt. Each page is rasterised with pdftoppm and its barcodes
 * are decoded. The test then checks two things: the page yields exactly the labels whose slots
 * fall on it, and each field crop yields only the label meant for that field.
 */
#include "platform/Services.h"
#include "reports/QtPrintTarget.h"
#include "reports/UDruckeBarcodes.h"
#include "tests/reports/BarcodeDecode.h"
#include "tests/reports/ReportFixture.h"

#include <QImageReader>

namespace {
struct SheetCase {
    const char *name;
    bool shortMode;
    double left, top, right, bottom; // margins, cm
    int rows, columns, startColumn, startRow, first, last;
    std::vector<int> perPage;
    // Pixels per module come from dpi; the smallest fields need 1200 dpi.
    int dpi = 600; // rendering resolution: at least two pixels to a module
};

// Prints a sheet to PDF, renders every page at the printer's 600 dpi and
// checks that each label decodes to its exact text inside its own field.
void CheckSheet(const SheetCase &c) {
    SCOPED_TRACE(c.name);
    const QString pdftoppm = NeededTool("pdftoppm", "poppler-utils");
    ASSERT_FALSE(pdftoppm.isEmpty());
    ReportWorld r(c.shortMode);
    TGlobals &g = *r.w.g;
    // The comma operators set all four margins, in centimetres, in one statement.
    g.SeitenrandLinks = c.left, g.SeitenrandOben = c.top, g.SeitenrandRechts = c.right,
    g.SeitenrandUnten = c.bottom;
    FixedPrinters keine;
    QtPrintTarget target(keine, r.prompts);
    ReportEnv env{g, r.dev, target, r.prompts, QString()};
    const QString sig = c.shortMode ? QStringLiteral("AB123") : QStringLiteral("CD004711");
    TBuchSatz *set = r.w.addSet(sig, 0);
    const QString pdf = r.w.path(QStringLiteral("etiketten.pdf"));
    r.prompts.fileAnswers.push_back(pdf);
    ASSERT_TRUE(PrintExemplarBarcodes(env, *set, c.first, c.last, c.startColumn, c.startRow, c.rows,
                                      c.columns));
    ASSERT_EQ(target.lastPdfFile(), pdf);

    // W and H are field sizes in centimetres, since they are added to margins in cm below.
    const double W = r.dev.DruckbereichBreite / c.columns, H = r.dev.DruckbereichHoehe / c.rows;
    const int perSheet = c.rows * c.columns;
    // Offset counts the slots skipped before the start field. For start (3, 2) with 4 columns it
    // is 1 × 4 + 2 = 6, giving (6 + 119) / 60 + 1 = 3 sheets of 54, 60 and 6 labels.
    const int offset = (c.startRow - 1) * c.columns + (c.startColumn - 1);
    const int sheets = (offset + c.last - c.first) / perSheet + 1;
    ASSERT_EQ(sheets, int(c.perPage.size()));
    ASSERT_EQ(r.prompts.fileRequests.size(), 1u);
    const double px = c.dpi / 2.54;
    const int pageWidth = int(21.0 * px);
    for (int p = 0; p < sheets; ++p) {
        SCOPED_TRACE(QStringLiteral("page %1").arg(p + 1).toStdString());
        // The rows of the page that hold labels, rendered at c.dpi.
        const int firstSlot = std::max(0, offset - p * perSheet);
        // These are the slot range used on page p. For the default case, page 0 spans 6..59 and
        // page 2 spans 0..5.
        const int lastSlot = std::min(perSheet - 1, offset + c.last - c.first - p * perSheet);
        const int y0 = int((c.top + firstSlot / c.columns * H) * px);
        // Only the band of label rows is rendered; the + 1 keeps the last pixel row that rounding
        // could drop.
        const int y1 = int((c.top + (lastSlot / c.columns + 1) * H) * px) + 1;
        const QString prefix = r.w.path(QStringLiteral("seite%1").arg(p + 1));
        RunTool(pdftoppm, {QStringLiteral("-f"),
                           QString::number(p + 1),
                           QStringLiteral("-l"),
                           QString::number(p + 1),
                           QStringLiteral("-singlefile"),
                           QStringLiteral("-r"),
                           QString::number(c.dpi),
                           QStringLiteral("-x"),
                           QStringLiteral("0"),
                           QStringLiteral("-y"),
                           QString::number(y0),
                           QStringLiteral("-W"),
                           QString::number(pageWidth),
                           QStringLiteral("-H"),
                           QString::number(y1 - y0),
                           QStringLiteral("-gray"),
                           QStringLiteral("-aa"),
                           QStringLiteral("no"),
                           QStringLiteral("-aaVector"),
                           QStringLiteral("no"),
                           QStringLiteral("-png"),
                           pdf,
                           prefix});
        // With -singlefile, pdftoppm writes prefix + ".png" without a page suffix.
        const QString pageFile = prefix + QStringLiteral(".png");

        // The whole page: every label of the page once, with its exact text.
        QStringList found = DecodeBarcodes({pageFile}).front();
        QStringList expected;
        // A copy belongs to page p when its slot, offset + k − first, divided by perSheet gives p.
        for (int k = c.first; k <= c.last; ++k)
            if ((offset + k - c.first) / perSheet == p)
                expected.append(EtikettText(g, sig, k));
        EXPECT_EQ(found.size(), c.perPage[size_t(p)]);
        // The count is checked before sorting so that duplicates fail; sorting makes the
        // comparison independent of the decoder's order.
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected);

        // Each field on its own: the label meant for it, whole, and no other.
        QImageReader::setAllocationLimit(0);
        const QImage page(pageFile);
        ASSERT_FALSE(page.isNull());
        QStringList crops, want;
        // The loop starts at the beginning of the first used row, so fields before the start field
        // are checked too; they must decode to nothing.
        for (int slot = firstSlot / c.columns * c.columns; slot <= lastSlot; ++slot) {
            const int k = c.first + p * perSheet + slot - offset;
            const int row = slot / c.columns, col = slot % c.columns;
            const QRect field =
                QRectF((c.left + col * W) * px, (c.top + row * H) * px - y0, W * px, H * px)
                    .toRect();
            const QString crop = r.w.path(QStringLiteral("feld-%1-%2.png").arg(p).arg(slot));
            ASSERT_TRUE(page.copy(field).save(crop));
            crops.append(crop);
            want.append(k >= c.first && k <= c.last ? EtikettText(g, sig, k) : QString());
        }
        const std::vector<QStringList> perField = DecodeBarcodes(crops);
        for (qsizetype i = 0; i < crops.size(); ++i)
            EXPECT_EQ(perField[size_t(i)].join(u'|'), want[i]) << "field " << i;
    }
}
} // namespace

TEST(EtikettenPdf, DefaultSheetFromAPartlyUsedStart) {
    CheckSheet(
        {"short, 4 × 15 from (3, 2)", true, 2.0, 1.5, 1.5, 2.0, 15, 4, 3, 2, 1, 120, {54, 60, 6}});
}

TEST(EtikettenPdf, LongSignaturesAndSmallestFields) {
    CheckSheet({"long, 4 × 15", false, 2.0, 1.5, 1.5, 2.0, 15, 4, 1, 1, 1, 12, {12}});
    CheckSheet(
        {"short, smallest fields", true, 1.5, 1.5, 1.5, 2.0, 28, 12, 1, 1, 1, 40, {40}, 1200});
    CheckSheet(
        {"long, smallest fields", false, 1.5, 1.5, 1.5, 2.0, 28, 12, 5, 3, 998, 1030, {33}, 1200});
}
