/*
 * Tests the Code 128 symbols of TCode128vollst against fixed expectations and then against a real
 * decoder. It checks the width table, the value sequences, check values and module counts for
 * sample texts, and where bars and characters land. It also checks the draw calls with and without
 * the text line, and the texts the encoder rejects. The last test renders every label and card
 * text to PNG files and reads them back with zbarimg. The global BarHeight feeds the bar height of
 * every symbol, so tests change it only through BarHeightScope.
 */
#include "platform/TextRules.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/CanvasPainter.h"
#include "reports/UCode128vollst.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {
struct BarHeightScope {
    // The member initialiser runs before the constructor body, so the previous BarHeight is saved
    // before it is overwritten; the destructor puts it back for later tests.
    int old = BarHeight;
    explicit BarHeightScope(int h) { BarHeight = h; }
    ~BarHeightScope() { BarHeight = old; }
};
} // namespace

TEST(Code128, WidthTableIsTheStandardOne) {
    std::set<std::array<std::uint8_t, 6>> distinct;
    // Each row holds six element widths in modules, alternating bar and space and starting with a
    // bar; every character then spans 11 modules.
    for (const auto &row : kCode128Breiten) {
        int sum = 0, bars = 0;
        for (int i = 0; i < 6; ++i) {
            EXPECT_GE(row[size_t(i)], 1);
            EXPECT_LE(row[size_t(i)], 4);
            sum += row[size_t(i)];
            if (i % 2 == 0)
                bars += row[size_t(i)];
        }
        EXPECT_EQ(sum, 11);
        EXPECT_EQ(bars % 2, 0); // an even number of bar modules per character
        distinct.insert(row);
    }
    // All 107 rows must differ, or two values would draw the same pattern.
    EXPECT_EQ(distinct.size(), 107u);
    EXPECT_EQ(kCode128Breiten[0], (std::array<std::uint8_t, 6>{2, 1, 2, 2, 2, 2}));
    EXPECT_EQ(kCode128Breiten[104], (std::array<std::uint8_t, 6>{2, 1, 1, 2, 1, 4}));
    EXPECT_EQ(kCode128Breiten[106], (std::array<std::uint8_t, 6>{2, 3, 3, 1, 1, 1}));
}

TEST(Code128, EncodingExamples) {
    struct Case {
        const char *text;
        // A check of -1 leaves the value unpinned: it is then taken from Pruefzeichen and proved
        // only by the weighted sum below.
        std::vector<int> werte; // start .. stop, check included
        int check;
        int modules;
    };
    const Case cases[] = {
        {"$AB123001", {104, 4, 33, 34, 99, 12, 30, 1, 95, 106}, 95, 112},
        {"AB1234560001", {104, 33, 34, 99, 12, 34, 56, 0, 1, 34, 106}, 34, 123},
        {"AB12345", {104, 33, 34, 17, 99, 23, 45, 7, 106}, 7, 101},
        {"12", {105, 12, 14, 106}, 14, 46},
        {"123", {104, 17, 18, 19, 8, 106}, 8, 68},
        {"1234A", {105, 12, 34, 100, 33, 102, 106}, 102, 79},
        {"A1234567", {104, 33, 99, 12, 34, 56, 100, 23, 3, 106}, 3, 112},
        // A run of 4 digits inside the text stays in code set B; 4 at the end switch.
        {"AB1234C", {104, 33, 34, 17, 18, 19, 20, 35, -1, 106}, -1, 112},
        {"1234", {105, 12, 34, -1, 106}, -1, 57},
        {"%0007", {104, 5, 99, 0, 7, -1, 106}, -1, 79},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        // The arguments 5 and 7 are the position and 2 is the module width; none of them affects
        // the values or the module count.
        TCode128vollst c(5, 7, QString::fromLatin1(k.text), 2);
        ASSERT_TRUE(c.Built);
        std::vector<int> w = c.Werte();
        std::vector<int> expected = k.werte;
        if (k.check >= 0) {
            EXPECT_EQ(c.Pruefzeichen(), k.check);
        }
        // Writing the computed check into the slot before the stop value lets the whole sequence
        // be compared, even for cases whose check is -1.
        expected[expected.size() - 2] = c.Pruefzeichen();
        EXPECT_EQ(w, expected);
        // Pos counts modules: 11 for each value plus a 2-module final bar, so "12" with 4 values
        // gives 4 × 11 + 2 = 46.
        EXPECT_EQ(c.Pos, k.modules);
        // The check value is the weighted sum of what precedes it.
        long sum = w[0];
        // The start value has weight 1 and the data values weights 1, 2, …; the check and stop are
        // excluded. For "1234A": 105 + 12·1 + 34·2 + 100·3 + 33·4 = 617, and 617 % 103 = 102.
        for (size_t i = 1; i + 2 < w.size(); ++i)
            sum += long(w[i]) * long(i);
        EXPECT_EQ(c.Pruefzeichen(), sum % 103);
    }
}

TEST(Code128, ElementsOfASymbol) {
    BarHeightScope bh(50);
    TCode128vollst c(10, 20, QStringLiteral("12"), 3);
    // One object per value plus the final bar, which is a plain TBalken rather than a character.
    ASSERT_EQ(c.Objekte.Count(), 5); // start, 12, check, stop, final bar
    int x = 10;
    const int values[] = {105, 12, 14, 106};
    for (int i = 0; i < 4; ++i) {
        auto *z = dynamic_cast<TZeichenCode128 *>(c.Objekte[i]);
        ASSERT_TRUE(z);
        EXPECT_EQ(z->X, x);
        EXPECT_EQ(z->Breite, 11);
        ASSERT_EQ(z->Balken.Count(), 6);
        for (int j = 0; j < 6; ++j) {
            auto *b = dynamic_cast<TBalken *>(z->Balken[j]);
            EXPECT_EQ(b->X, x);
            EXPECT_EQ(b->Y, 20);
            EXPECT_EQ(b->Breite, kCode128Breiten[size_t(values[i])][size_t(j)]);
            EXPECT_EQ(b->Hoehe, 50);
            EXPECT_EQ(b->Farbe, j % 2 == 0 ? kSchwarz : kWeiss);
            // The x position advances by module width × module count, so each character is 11 × 3
            // = 33 pixels wide.
            x += 3 * b->Breite;
        }
    }
    auto *end = dynamic_cast<TBalken *>(c.Objekte[4]);
    ASSERT_TRUE(end);
    // Four characters of 11 modules put the final bar at 10 + 44 × 3 = 142.
    EXPECT_EQ(end->X, 10 + 44 * 3);
    EXPECT_EQ(end->Breite, 2);
    EXPECT_EQ(end->Farbe, kSchwarz);

    RecordingCanvas canvas(300, 300);
    c.Draw(canvas, 3, false);
    // 4 characters × 6 elements + 1 final bar = 25 fills, so the white spaces are drawn as well.
    // With the text flag false, no text call follows.
    ASSERT_EQ(canvas.calls.size(), 25u);
    EXPECT_EQ(canvas.calls[0].rect, QRect(10, 20, 6, 50)); // 2 modules of start C
    EXPECT_EQ(canvas.calls[0].colour, kSchwarz);
    EXPECT_EQ(canvas.calls.back().rect, QRect(142, 20, 6, 50));
}

TEST(Code128, UnencodableTexts) {
    // These texts are rejected: nothing is built, and Draw draws nothing even when the text line
    // is asked for.
    for (const QString &t : {QString(), QStringLiteral("AB12") + QChar(127),
                             QStringLiteral("AB12\t"), QStringLiteral("Ä1")}) {
        TCode128vollst c(0, 0, t, 2);
        EXPECT_FALSE(c.Built);
        EXPECT_EQ(c.Objekte.Count(), 0);
        RecordingCanvas canvas;
        c.Draw(canvas, 2, true);
        EXPECT_TRUE(canvas.calls.empty());
    }
}

TEST(Code128, TextLine) {
    EXPECT_EQ(TCode128vollst::Klarschrift(QStringLiteral("$AB123001")),
              QStringLiteral("AB123 - 001"));
    EXPECT_EQ(TCode128vollst::Klarschrift(QStringLiteral("AB1234560001")),
              QStringLiteral("AB 123456 - 0001"));
    // The "$" is dropped and letters are upper-cased; with no copy digits left, the line ends in "
    // - ".
    EXPECT_EQ(TCode128vollst::Klarschrift(QStringLiteral("$ab1")), QStringLiteral("AB1 - "));
    EXPECT_EQ(TCode128vollst::Klarschrift(QStringLiteral("0042")), QStringLiteral("00 42 - "));
    // Pixels per centimetre at 300 dpi. The second argument is a height in pixels: 142 px is about
    // 1.2 cm, 236 px about 2.0 cm and 71 px about 0.6 cm.
    const double py = 300 / 2.54;
    EXPECT_EQ(TCode128vollst::KlarschriftGroesse(QStringLiteral("AB123 - 001"), 142, py), 12);
    EXPECT_EQ(TCode128vollst::KlarschriftGroesse(QStringLiteral("AB123 - 001"), 236, py),
              14); // 20 mm
    EXPECT_EQ(TCode128vollst::KlarschriftGroesse(QStringLiteral("AB123 - 001"), 71, py),
              10); // 6 mm
    // The longer grouped text gets 10 points at the same height that gives 14 for the short text.
    EXPECT_EQ(TCode128vollst::KlarschriftGroesse(QStringLiteral("AB 123456 - 0001"), 236, py), 10);

    BarHeightScope bh(142);
    TCode128vollst c(100, 50, QStringLiteral("$AB123001"), 4);
    RecordingCanvas canvas(300, 300);
    c.Draw(canvas, 4, true);
    const RecordingCanvas::Call &t = canvas.calls.back();
    EXPECT_EQ(t.op, RecordingCanvas::Op::Text);
    EXPECT_EQ(t.text, QStringLiteral("AB123 - 001"));
    // The line is centred on the symbol: 112 modules × 4 px / 2 = 224 past x 100.
    EXPECT_EQ(t.x(), 100 + 112 * 4 / 2);
    // With Top alignment, the text starts 2 pixels above the bars' lower edge and covers their
    // foot; it is drawn opaque with kWeiss as the recorded colour.
    EXPECT_EQ(t.y(), 50 + 142 - 2); // 0.2 mm above the bars' lower edge
    EXPECT_EQ(t.align, TextAlign::Center | TextAlign::Top);
    EXPECT_EQ(t.font, (CanvasFont{QStringLiteral("Times New Roman"), 12, false, false}));
    EXPECT_TRUE(t.opaque);
    EXPECT_EQ(t.colour, kWeiss);
}

namespace {
// The texts of copy labels: "$" + signature + copy number in the short mode,
// signature + copy number in the long one, with the program's own formats.
QStringList LabelTexts(bool shortMode) {
    TestWorld w(shortMode);
    TGlobals &g = *w.g;
    QStringList r;
    const std::vector<int> sigNumbers =
        shortMode ? std::vector<int>{0, 123, 999} : std::vector<int>{0, 123456, 999999};
    for (const char *letters : {"AB", "ZZ"})
        for (int sigNr : sigNumbers) {
            const QString sig =
                QString::fromLatin1(letters) + TextRules::formatInt(g.SigFormat, sigNr);
            for (int k : {0, 1, 42, 999, 1000, 9999, 10000, 65535})
                r.append((shortMode ? QStringLiteral("$") : QString()) + sig +
                         g.FormatExemplarNr(k));
        }
    // Each text is kept only once, so no symbol is rendered twice per pass.
    r.removeDuplicates();
    return r;
}

// The texts of borrower cards: the number with 3, 4 or 5 digits, or "%" and 4 digits.
QStringList CardTexts() {
    TestWorld w;
    TGlobals &g = *w.g;
    QStringList r;
    const int numbers[] = {0, 7, 42, 999, 1000, 9999, 12345, 65534};
    for (quint8 snl : {3, 4, 5}) {
        g.SNL = snl;
        // The number format is rebuilt after each change of SNL, so the numbers below use that
        // digit count.
        g.SetSchuelerNrFormat();
        for (int n : numbers)
            r.append(g.FormatSchuelerNr(n));
    }
    for (int n : numbers)
        r.append(QStringLiteral("%") + TextRules::formatInt(QStringLiteral("%.4d"), n));
    r.removeDuplicates();
    return r;
}
} // namespace

// Every kind of symbol the program builds, copy labels in both signature modes
// and borrower cards, rendered as the label sheet draws them (4 px modules,
// 1.2 cm bars and the text line at 300 dpi) and as the card images do (3 px
// modules, 80 px bars, no text line), then read back by zbarimg.
TEST(Code128, SymbolsDecodeWithZbar) {
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    ASSERT_FALSE(zbarimg.isEmpty()) << "zbarimg (zbar-tools) is needed for this test";
    const QStringList texts = LabelTexts(true) + LabelTexts(false) + CardTexts();
    ASSERT_GE(texts.size(), 70);
    ASSERT_TRUE(texts.contains(QStringLiteral("$AB123001")));
    ASSERT_TRUE(texts.contains(QStringLiteral("AB1234560001")));
    ASSERT_TRUE(texts.contains(QStringLiteral("%0007")));
    QTemporaryDir dir;
    QStringList files;
    struct Render {
        int module;
        int barHeight;
        bool text;
    };
    const Render renders[] = {{4, 142, true}, {3, 80, false}};
    for (const Render &rd : renders) {
        BarHeightScope bh(rd.barHeight);
        for (const QString &t : texts) {
            // A quiet zone of 12 modules on each side; the image width adds it twice to the
            // symbol's Pos × module pixels.
            const int quiet = 12 * rd.module;
            TCode128vollst c(quiet, 10, t, rd.module);
            ASSERT_TRUE(c.Built) << t.toStdString();
            // The extra 80 rows hold the 10-pixel top offset and the text line under the bars.
            QImage img(c.Pos * rd.module + 2 * quiet, rd.barHeight + 80, QImage::Format_RGB32);
            img.setDotsPerMeterX(11811); // 300 dpi
            img.setDotsPerMeterY(11811);
            img.fill(Qt::white);
            {
                QPainter p(&img);
                PainterCanvas canvas(&p, 300, 300);
                c.Draw(canvas, rd.module, rd.text);
            }
            // Files are named by their index, so zbarimg's output order matches the order of the
            // texts across both passes.
            const QString f = dir.filePath(QString::number(files.size()) + QStringLiteral(".png"));
            ASSERT_TRUE(img.save(f));
            files.append(f);
        }
    }
    QProcess zbar;
    // The --raw option prints only the decoded data, one line per symbol; all symbologies except
    // Code 128 are disabled.
    zbar.start(zbarimg, QStringList{QStringLiteral("--raw"), QStringLiteral("--nodbus"),
                                    QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                                    QStringLiteral("-Scode128.enable")} +
                            files);
    ASSERT_TRUE(zbar.waitForFinished(120000));
    EXPECT_EQ(zbar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zbar.exitCode(), 0) << zbar.readAllStandardError().toStdString();
    const QStringList decoded =
        QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Each file must yield exactly its own text, once for the 4-pixel pass and once for the
    // 3-pixel pass.
    EXPECT_EQ(decoded, texts + texts);
}
