/*
 * Turns a printable ASCII text into a Code 128 symbol and draws it. TCode128vollst::Build picks
 * code set B or C, places one TZeichenCode128 per value with Place, and finishes with the check
 * value, the stop value and a 2-module terminating bar. Each TZeichenCode128 splits its value into
 * six TBalken, alternating black and white. Positions are counted in modules in Pos and turned
 * into pixels with ModuleWidth. The global BarHeight is read both when characters are built and
 * when the text line is drawn, so it must be set before construction and left unchanged until
 * drawing.
 */
#include "reports/UCode128vollst.h"

#include "platform/TextRules.h"
#include "platform/gui/Canvas.h"

#include <cmath>

// Default height, used until a caller sets its own.
int BarHeight = 80;

const std::array<std::array<std::uint8_t, 6>, 107> kCode128Breiten = {{
    {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1}, {1, 2, 1, 2, 2, 3}, // 0
    {1, 2, 1, 3, 2, 2}, {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3}, {1, 2, 2, 3, 1, 2}, // 4
    {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3}, {2, 2, 1, 3, 1, 2}, {2, 3, 1, 2, 1, 2}, // 8
    {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1}, {1, 1, 3, 2, 2, 2}, // 12
    {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1}, {2, 2, 1, 1, 3, 2}, // 16
    {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2}, {3, 1, 2, 1, 3, 1}, // 20
    {3, 1, 1, 2, 2, 2}, {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1}, {3, 1, 2, 2, 1, 2}, // 24
    {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1}, {2, 1, 2, 1, 2, 3}, {2, 1, 2, 3, 2, 1}, // 28
    {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3}, {1, 3, 1, 3, 2, 1}, // 32
    {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1}, {2, 1, 1, 3, 1, 3}, // 36
    {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3}, {1, 1, 2, 3, 3, 1}, // 40
    {1, 3, 2, 1, 3, 1}, {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1}, {1, 3, 3, 1, 2, 1}, // 44
    {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1}, {2, 3, 1, 1, 3, 1}, {2, 1, 3, 1, 1, 3}, // 48
    {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3}, {3, 1, 1, 3, 2, 1}, // 52
    {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1}, {3, 3, 2, 1, 1, 1}, // 56
    {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 4}, // 60
    {1, 1, 1, 4, 2, 2}, {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1}, {1, 4, 1, 1, 2, 2}, // 64
    {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4}, {1, 1, 2, 4, 1, 2}, {1, 2, 2, 1, 1, 4}, // 68
    {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1}, {2, 4, 1, 2, 1, 1}, // 72
    {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2}, {1, 3, 4, 1, 1, 1}, // 76
    {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1}, {1, 1, 4, 2, 1, 2}, // 80
    {1, 2, 4, 1, 1, 2}, {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2}, {4, 2, 1, 1, 1, 2}, // 84
    {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1}, {2, 1, 4, 1, 2, 1}, {4, 1, 2, 1, 2, 1}, // 88
    {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1}, {1, 1, 4, 1, 1, 3}, // 92
    {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1}, {1, 1, 3, 1, 4, 1}, // 96
    {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1}, {2, 1, 1, 4, 1, 2}, // 100
    {2, 1, 1, 2, 1, 4}, {2, 1, 1, 2, 3, 2}, {2, 3, 3, 1, 1, 1},                     // 104
}};

namespace {
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kCodeB = 100;
constexpr int kCodeC = 99;
constexpr int kStop = 106;
} // namespace

// Spaces are filled white rather than skipped, so the symbol also covers whatever lies underneath.
void TBalken::Draw(Canvas &canvas, int moduleWidth) const {
    canvas.fillRect(QRect(X, Y, moduleWidth * Breite, Hoehe), Farbe);
}

// The value indexes kCode128Breiten, so it must be below 107. The six widths always add up to the
// 11 modules passed to the base.
TZeichenCode128::TZeichenCode128(int x, int y, std::uint8_t value, int moduleWidth)
    : TBalkenobjekt(x, y, 11, 0), Value(value) {
    int offset = 0;
    for (int i = 0; i < 6; ++i) {
        const int w = kCode128Breiten[value][size_t(i)];
        Balken.Add(std::make_unique<TBalken>(x + offset * moduleWidth, y, w, BarHeight,
                                             i % 2 == 0 ? kSchwarz : kWeiss));
        offset += w;
    }
}

void TZeichenCode128::Draw(Canvas &canvas, int moduleWidth) const {
    for (const auto &b : Balken)
        b->Draw(canvas, moduleWidth);
}

TCode128vollst::TCode128vollst(int x, int y, const QString &text, int moduleWidth)
    : X(x), Y(y), Text(text), ModuleWidth(moduleWidth) {
    Build();
}

void TCode128vollst::Place(int value) {
    Objekte.Add(std::make_unique<TZeichenCode128>(X + Pos * ModuleWidth, Y, std::uint8_t(value),
                                                  ModuleWidth));
    Pos += 11;
}

void TCode128vollst::Build() {
    // A second call does nothing. Empty text, or any character outside 32..126 (which set B cannot
    // encode), leaves Built false, so Draw later draws nothing.
    if (Built || Text.isEmpty())
        return;
    for (QChar ch : Text)
        if (ch.unicode() < 32 || ch.unicode() > 126)
            return;

    const int len = int(Text.size());
    // 1-based positions as in the walk below.
    auto isDigitAt = [&](int p) {
        return p >= 1 && p <= len && Text[p - 1] >= u'0' && Text[p - 1] <= u'9';
    };
    int run = 0;
    bool runAtEnd = false;
    // Sets run to the length of the digit run starting at p, and runAtEnd when that run reaches
    // the end of the text.
    auto countDigits = [&](int p) {
        run = 0;
        while (isDigitAt(p + run))
            ++run;
        runAtEnd = p + run > len;
    };

    Pos = 0;
    bool setC = false;
    if (isDigitAt(1)) {
        countDigits(1);
        // Starts in set C for four or more leading digits, or for a text that is exactly two
        // digits; other cases start in B.
        setC = run >= 4 || (run == 2 && runAtEnd);
    }
    const int start = setC ? kStartC : kStartB;
    Place(start);
    // The check sum weights the start value by 1 and the n-th data or switch value by n. Example
    // "AB1234": 104 + 33·1 + 34·2 + 99·3 + 12·4 + 34·5 = 720, and 720 % 103 = 102.
    long sum = start;
    int weight = 1;
    auto placeData = [&](int value) {
        Place(value);
        sum += long(value) * weight;
        ++weight;
    };

    int p = 1;
    while (p <= len) {
        if (setC) {
            // Encodes the digits two at a time, run/2 pairs. An odd leftover digit is encoded in
            // set B after the switch below.
            for (int i = 0; i < run / 2; ++i) {
                const int v = (Text[p - 1].unicode() - u'0') * 10 + (Text[p].unicode() - u'0');
                placeData(v);
                p += 2;
            }
            // Stays in C only when an even run ends the text; otherwise it switches back to B for
            // the rest.
            if (!(run % 2 == 0 && runAtEnd)) {
                placeData(kCodeB);
                setC = false;
            }
        } else {
            placeData(Text[p - 1].unicode() - 32);
            ++p;
            if (p <= len && isDigitAt(p)) {
                countDigits(p);
                // Switches to C only when it saves space: six or more digits, or exactly four
                // digits that end the text.
                if (run >= 6 || (run == 4 && runAtEnd)) {
                    placeData(kCodeC);
                    setC = true;
                }
            }
        }
    }

    m_check = int(sum % 103);
    Place(m_check);
    Place(kStop);
    // The terminating bar after the stop value, not counted as a character; Werte skips it.
    Objekte.Add(std::make_unique<TBalken>(X + Pos * ModuleWidth, Y, 2, BarHeight, kSchwarz));
    Pos += 2;
    Built = true;
}

// Collects values only from TZeichenCode128 objects, so the terminating TBalken is left out.
std::vector<int> TCode128vollst::Werte() const {
    std::vector<int> r;
    for (const auto &o : Objekte)
        if (auto *z = dynamic_cast<const TZeichenCode128 *>(o.get()))
            r.push_back(z->Value);
    return r;
}

// Without "$", a " - " goes after the 8th character and a space after the 2nd, e.g. "ABCDEFGH0001"
// becomes "AB CDEFGH - 0001". Short texts get the insert at their end.
QString TCode128vollst::Klarschrift(const QString &text) {
    QString s = TextRules::upper(text);
    auto insertAt = [&s](qsizetype index, const QString &what) {
        s.insert(std::min(index, s.size()), what);
    };
    if (s.startsWith(u'$')) {
        s.remove(0, 1);
        insertAt(5, QStringLiteral(" - "));
    } else {
        insertAt(8, QStringLiteral(" - "));
        insertAt(2, QStringLiteral(" "));
    }
    return s;
}

// h is the bar height in millimetres. Example: 142 px at 300 dpi (118.1 px/cm) gives h ≈ 12.0, so
// size 12. Long texts (13 or more characters) and bars under 7 mm get size 10, and the size never
// exceeds 14.
int TCode128vollst::KlarschriftGroesse(const QString &grouped, int barHeight, double pixelProCmY) {
    if (grouped.size() >= 13 || pixelProCmY <= 0)
        return 10;
    const double h = barHeight * 10 / pixelProCmY;
    if (h < 7.0)
        return 10;
    return std::min(14, int(std::nearbyint(h)));
}

void TCode128vollst::Draw(Canvas &canvas, int moduleWidth, bool withText) const {
    if (!Built)
        return;
    for (const auto &o : Objekte)
        o->Draw(canvas, moduleWidth);
    if (!withText)
        return;
    const QString s = Klarschrift(Text);
    const double pixelProCmY = canvas.dpiY() / 2.54;
    canvas.setOpaqueBackground(true, kWeiss);
    canvas.setFont(CanvasFont{QStringLiteral("Times New Roman"),
                              double(KlarschriftGroesse(s, BarHeight, pixelProCmY)), false, false});
    const int oldAlign = canvas.textAlign();
    canvas.setTextAlign(TextAlign::Center | TextAlign::Top);
    // Centred under the full symbol width (Pos modules). The text starts 0.2 mm above the bar
    // bottom, and its opaque white background covers that strip of the bars.
    canvas.textOut(X + (Pos * ModuleWidth) / 2,
                   Y + BarHeight - int(std::nearbyint(0.02 * pixelProCmY)), s);
    canvas.setTextAlign(oldAlign);
    canvas.setOpaqueBackground(false);
}
