#pragma once
// The canvas over a QPainter: a printer, a PDF writer or an image.

#include "platform/gui/Canvas.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>

#include <functional>
#include <optional>

class QPainter;

class PainterCanvas : public Canvas {
public:
    // `newPage` begins the next page of the device (QPrinter::newPage); it may
    // be empty for single-page devices such as images.
    PainterCanvas(QPainter *painter, int dpiX, int dpiY, std::function<void()> newPage = {});

    int dpiX() const override { return m_dpiX; }
    int dpiY() const override { return m_dpiY; }
    void setFont(const CanvasFont &f) override;
    CanvasFont font() const override { return m_font; }
    void setTextAlign(int a) override { m_align = a; }
    int textAlign() const override { return m_align; }
    void setOpaqueBackground(bool opaque, QRgb colour) override {
        m_opaque = opaque;
        m_bk = colour;
    }
    void setPenWidth(int p) override;
    int penWidth() const override { return m_pen; }
    void textOut(int x, int y, const QString &text) override;
    void drawText(const QRect &r, const QString &text, int flags) override;
    void line(int x1, int y1, int x2, int y2) override;
    void fillRect(const QRect &r, QRgb colour) override;
    int textHeight(const QString &text) const override;
    int textWidth(const QString &text) const override;
    void newPage() override;

    // The text a one-line cell of the given width shows: the whole text when it
    // fits, else its beginning and an ellipsis.
    static QString elide(const QFontMetrics &fm, const QString &text, int width);

private:
    void applyPen();
    QPainter *m_p;
    int m_dpiX, m_dpiY;
    std::function<void()> m_newPage;
    CanvasFont m_font;
    QFont m_qfont;
    int m_align = 0;
    bool m_opaque = false;
    QRgb m_bk = qRgb(255, 255, 255);
    int m_pen = 1;
};
