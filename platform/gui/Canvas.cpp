/*
 * Holds the drawing defaults shared by every canvas and the recording canvas used by tests. Each
 * RecordingCanvas call becomes a Call that base() fills with the current page, font, background,
 * pen and background colour. The drawing method then adds its own rectangle, text and alignment.
 */
#include "platform/gui/Canvas.h"

#include <QStringList>

#include <cmath>

int Canvas::pointsToPixels(double points) const {
    // A point is 1/72 inch: at 600 dpi, 10 pt is 10×600/72 = 83.3, which rounds to 83 pixels.
    return int(std::nearbyint(points * dpiY() / 72.0));
}

RecordingCanvas::Call RecordingCanvas::base(Op op) const {
    Call c;
    c.op = op;
    c.page = m_page;
    c.font = m_font;
    c.opaque = m_opaque;
    c.penWidth = m_pen;
    // For most calls colour holds the text background colour; fillRect overwrites it with the fill
    // colour.
    c.colour = m_bk;
    return c;
}

void RecordingCanvas::textOut(int x, int y, const QString &text) {
    Call c = base(Op::Text);
    c.rect = QRect(x, y, 0, 0);
    c.text = text;
    c.align = m_align;
    calls.push_back(c);
}

void RecordingCanvas::drawText(const QRect &r, const QString &text, int flags) {
    Call c = base(Op::Cell);
    c.rect = r;
    c.text = text;
    c.align = flags;
    calls.push_back(c);
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2) {
    Call c = base(Op::Line);
    // QRect keeps the two points as given, so a line drawn right to left has left() greater than
    // right().
    c.rect = QRect(QPoint(x1, y1), QPoint(x2, y2));
    calls.push_back(c);
}

void RecordingCanvas::fillRect(const QRect &r, QRgb colour) {
    Call c = base(Op::Fill);
    c.rect = r;
    c.colour = colour;
    calls.push_back(c);
}

void RecordingCanvas::frameRect(const QRect &r) {
    Call c = base(Op::Frame);
    c.rect = r;
    calls.push_back(c);
}

// Fills the rectangle white, then draws four pen lines. The lines also cover the right and bottom
// edges, which fillRect leaves out.
void Canvas::frameRect(const QRect &r) {
    fillRect(r, qRgb(255, 255, 255));
    line(r.left(), r.top(), r.right(), r.top());
    line(r.right(), r.top(), r.right(), r.bottom());
    line(r.right(), r.bottom(), r.left(), r.bottom());
    line(r.left(), r.bottom(), r.left(), r.top());
}

// Greedy layout. A word wider than the width still takes a line of its own, and an empty text
// counts as one line. Example: width 100, space 5 and words 60 and 40 give 60+5+40 = 105 > 100, so
// two lines.
int Canvas::wrappedTextHeight(const QString &text, int width) const {
    const int space = textWidth(QStringLiteral(" "));
    int lines = 1, used = 0;
    for (const QString &w : text.split(u' ', Qt::SkipEmptyParts)) {
        const int ww = textWidth(w);
        if (used > 0 && used + space + ww > width) {
            ++lines;
            used = ww;
        } else {
            used += (used > 0 ? space : 0) + ww;
        }
    }
    return lines * textHeight(text);
}

int RecordingCanvas::textHeight(const QString &) const {
    // At 600 dpi, 10 pt is 83 px, so the height is 83×1.15 = 95.45, rounded to 95. The width of
    // "abc" is 83×0.5×3 = 124.5, which nearbyint rounds to 124.
    return int(std::nearbyint(pointsToPixels(m_font.pointSize) * 1.15));
}

int RecordingCanvas::textWidth(const QString &text) const {
    return int(std::nearbyint(pointsToPixels(m_font.pointSize) * 0.5 * text.size()));
}

void RecordingCanvas::newPage() {
    calls.push_back(base(Op::NewPage));
    // base() reads the page number before the increment, so a NewPage call carries the number of
    // the page it ends.
    ++m_page;
}

// The pointers point into calls and become invalid once calls grows.
std::vector<const RecordingCanvas::Call *> RecordingCanvas::texts() const {
    std::vector<const Call *> r;
    for (const Call &c : calls)
        if (c.op == Op::Text || c.op == Op::Cell)
            r.push_back(&c);
    return r;
}

const RecordingCanvas::Call *RecordingCanvas::findText(const QString &text) const {
    for (const Call &c : calls)
        if ((c.op == Op::Text || c.op == Op::Cell) && c.text == text)
            return &c;
    return nullptr;
}
