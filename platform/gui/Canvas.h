#pragma once
// A small drawing surface in device pixels, as the reports and the barcode
// builder use it: fonts by name and point size, text with the alignment rules
// of the printer's text output, clipped cells, lines and filled rectangles.
// One implementation draws with QPainter (printer, PDF, image); the recording
// one keeps every call for tests.

#include <QRect>
#include <QRgb>
#include <QString>

#include <vector>

struct CanvasFont {
    QString name = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const CanvasFont &o) const {
        return name == o.name && pointSize == o.pointSize && bold == o.bold && italic == o.italic;
    }
};

// Text alignment for textOut (values as the printer's text output knows them).
namespace TextAlign {
constexpr int Left = 0;
constexpr int Right = 2;
constexpr int Center = 6;
constexpr int Top = 0;
constexpr int Bottom = 8;
constexpr int Baseline = 24;
constexpr int HorizontalMask = 6;
constexpr int VerticalMask = 24;
} // namespace TextAlign

// Flags of drawText into a rectangle.
namespace CellFlags {
constexpr int Left = 0;
constexpr int Right = 0x0002;
constexpr int WordBreak = 0x0010;
constexpr int EndEllipsis = 0x8000;
constexpr int ModifyString = 0x10000;
} // namespace CellFlags

class Canvas {
public:
    Canvas(int dpiX, int dpiY) : m_dpiX(dpiX), m_dpiY(dpiY) {}
    virtual ~Canvas() = default;

    int dpiX() const { return m_dpiX; }
    int dpiY() const { return m_dpiY; }

    virtual void setFont(const CanvasFont &f) { m_font = f; }
    CanvasFont font() const { return m_font; }
    void setTextAlign(int align) { m_align = align; }
    int textAlign() const { return m_align; }
    // Text background: transparent, or filled with a colour behind each text.
    void setOpaqueBackground(bool opaque, QRgb colour = qRgb(255, 255, 255)) {
        m_opaque = opaque;
        m_bk = colour;
    }
    virtual void setPenWidth(int pixels) { m_pen = pixels; }
    int penWidth() const { return m_pen; }

    // Text at a point with the current alignment; nothing is clipped.
    virtual void textOut(int x, int y, const QString &text) = 0;
    // Text into a rectangle (CellFlags): one line with an ellipsis where it does
    // not fit, or word-wrapped.
    virtual void drawText(const QRect &r, const QString &text, int flags) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // Fills the rectangle, right and bottom edge excluded.
    virtual void fillRect(const QRect &r, QRgb colour) = 0;
    // A rectangle outlined with the pen and filled white (the printer's Rectangle).
    virtual void frameRect(const QRect &r);

    // Height in pixels of a text in the current font (the font's line height).
    virtual int textHeight(const QString &text) const = 0;
    virtual int textWidth(const QString &text) const = 0;
    // Height in pixels of a text word-wrapped into the given width (at least one
    // line); by default words are laid out greedily with textWidth.
    virtual int wrappedTextHeight(const QString &text, int width) const;

    // Ends the current page and begins the next one.
    virtual void newPage() = 0;

    // Pixel size of a point size at this canvas's vertical resolution.
    int pointsToPixels(double points) const;

protected:
    int m_dpiX, m_dpiY;
    CanvasFont m_font;
    int m_align = 0;
    bool m_opaque = false;
    QRgb m_bk = qRgb(255, 255, 255);
    int m_pen = 1;
};

// Keeps every call. Text extents follow a fixed model (height 1.15 × the
// font's pixel size, width 0.5 × the pixel size per character) so that
// layouts come out the same on every machine.
class RecordingCanvas : public Canvas {
public:
    enum class Op { Text, Cell, Line, Fill, Frame, NewPage };
    struct Call {
        Op op;
        int page = 1;
        QRect rect; // Text: (x, y) in topLeft; Line: from topLeft to bottomRight points
        QString text;
        CanvasFont font;
        int align = 0; // Text: alignment; Cell: flags
        bool opaque = false;
        int penWidth = 1;
        QRgb colour = 0;
        int x() const { return rect.left(); }
        int y() const { return rect.top(); }
    };

    RecordingCanvas(int dpiX = 600, int dpiY = 600) : Canvas(dpiX, dpiY) {}

    void textOut(int x, int y, const QString &text) override;
    void drawText(const QRect &r, const QString &text, int flags) override;
    void line(int x1, int y1, int x2, int y2) override;
    void fillRect(const QRect &r, QRgb colour) override;
    void frameRect(const QRect &r) override;
    int textHeight(const QString &text) const override;
    int textWidth(const QString &text) const override;
    void newPage() override;

    int page() const { return m_page; }
    // The texts drawn (textOut and cells) in call order.
    std::vector<const Call *> texts() const;
    // The first text call whose text is exactly `text`; nullptr when none.
    const Call *findText(const QString &text) const;

    std::vector<Call> calls;

private:
    Call base(Op op) const;
    int m_page = 1;
};
