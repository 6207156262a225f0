/*
 * Draws a Canvas through a QPainter. The canvas font becomes a QFont sized in pixels from the
 * canvas dpi. The pen is kept black with flat caps and at least 1 pixel wide. Text calls switch to
 * a plain black pen and then call applyPen to restore it. Metrics come from QFontMetrics on the
 * painter's device, and newPage goes to the callback given.
 */
#include "platform/gui/CanvasPainter.h"

#include <QPainter>
#include <QPen>

PainterCanvas::PainterCanvas(QPainter *painter, int dpiX, int dpiY, std::function<void()> newPage)
    : Canvas(dpiX, dpiY), m_p(painter), m_newPage(std::move(newPage)) {
    // Passes the default font and pen to the painter, so the first drawing already uses the canvas
    // state.
    setFont(m_font);
    applyPen();
}

void PainterCanvas::setFont(const CanvasFont &f) {
    m_font = f;
    m_qfont = QFont(f.name);
    // Sized in pixels from the canvas dpi, not in points, and never below 1 pixel.
    m_qfont.setPixelSize(std::max(1, pointsToPixels(f.pointSize)));
    m_qfont.setBold(f.bold);
    m_qfont.setItalic(f.italic);
    m_qfont.setHintingPreference(QFont::PreferNoHinting);
    m_p->setFont(m_qfont);
}

void PainterCanvas::setPenWidth(int p) {
    m_pen = p;
    applyPen();
}

void PainterCanvas::applyPen() {
    QPen pen(Qt::black);
    pen.setWidth(std::max(1, m_pen));
    pen.setCapStyle(Qt::FlatCap);
    m_p->setPen(pen);
}

// Horizontally, x is the left edge, the right end (Right) or the middle (Center). Vertically, y is
// the top (the default), the baseline, or the bottom less the descent. Example: Right|Bottom with
// width 120 and descent 5 at (500, 300) gives left 380 and baseline 295.
void PainterCanvas::textOut(int x, int y, const QString &text) {
    QFontMetrics fm(m_qfont, m_p->device());
    const int w = fm.horizontalAdvance(text);
    int left = x;
    switch (m_align & TextAlign::HorizontalMask) {
    case TextAlign::Right:
        left = x - w;
        break;
    case TextAlign::Center:
        left = x - w / 2;
        break;
    default:
        break;
    }
    int baseline = y + fm.ascent();
    switch (m_align & TextAlign::VerticalMask) {
    case TextAlign::Baseline:
        baseline = y;
        break;
    case TextAlign::Bottom:
        baseline = y - fm.descent();
        break;
    default:
        break;
    }
    // The background covers the advance width and the full font height, starting at the top of the
    // text.
    if (m_opaque)
        m_p->fillRect(QRect(left, baseline - fm.ascent(), w, fm.height()), QColor(m_bk));
    m_p->setPen(Qt::black);
    m_p->drawText(QPoint(left, baseline), text);
    applyPen();
}

QString PainterCanvas::elide(const QFontMetrics &fm, const QString &text, int width) {
    // Text that fits comes back unchanged.
    if (fm.horizontalAdvance(text) <= width)
        return text;
    return fm.elidedText(text, Qt::ElideRight, width);
}

void PainterCanvas::drawText(const QRect &r, const QString &text, int flags) {
    if (text.isEmpty())
        return;
    QFontMetrics fm(m_qfont, m_p->device());
    // save and restore keep the clip and the pen change inside this call.
    m_p->save();
    m_p->setPen(Qt::black);
    m_p->setClipRect(r);
    // Word-wrapped cells ignore Right and EndEllipsis; only single-line cells apply them.
    if (flags & CellFlags::WordBreak) {
        m_p->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    } else {
        const QString shown = (flags & CellFlags::EndEllipsis) ? elide(fm, text, r.width()) : text;
        const Qt::Alignment h = (flags & CellFlags::Right) ? Qt::AlignRight : Qt::AlignLeft;
        m_p->drawText(r, h | Qt::AlignTop | Qt::TextSingleLine, shown);
    }
    m_p->restore();
}

void PainterCanvas::line(int x1, int y1, int x2, int y2) {
    m_p->drawLine(x1, y1, x2, y2);
}

void PainterCanvas::fillRect(const QRect &r, QRgb colour) {
    m_p->fillRect(r, QColor(colour));
}

void PainterCanvas::frameRect(const QRect &r) {
    m_p->save();
    m_p->setBrush(Qt::white);
    // A 1-pixel pen outline extends one pixel past the rectangle. Shrinking by one keeps the frame
    // inside r.
    m_p->drawRect(r.adjusted(0, 0, -1, -1));
    m_p->restore();
}

int PainterCanvas::wrappedTextHeight(const QString &text, int width) const {
    QFontMetrics fm(m_qfont, m_p->device());
    // Wraps into a width of at least 1. The result is never less than one line, even for empty
    // text.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width), fm.height()),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return std::max(fm.height(), r.height());
}

int PainterCanvas::textHeight(const QString &) const {
    return QFontMetrics(m_qfont, m_p->device()).height();
}

int PainterCanvas::textWidth(const QString &text) const {
    return QFontMetrics(m_qfont, m_p->device()).horizontalAdvance(text);
}

void PainterCanvas::newPage() {
    // With no callback, newPage does nothing, as single-page devices need.
    if (m_newPage)
        m_newPage();
}
