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

    void setFont(const CanvasFont &f) override;
    void setPenWidth(int p) override;
    void textOut(int x, int y, const QString &text) override;
    void drawText(const QRect &r, const QString &text, int flags) override;
    void line(int x1, int y1, int x2, int y2) override;
    void fillRect(const QRect &r, QRgb colour) override;
    void frameRect(const QRect &r) override;
    int textHeight(const QString &text) const override;
    int textWidth(const QString &text) const override;
    int wrappedTextHeight(const QString &text, int width) const override;
    void newPage() override;

    // The text a one-line cell of the given width shows: the whole text when it
    // fits, else its beginning and an ellipsis.
    static QString elide(const QFontMetrics &fm, const QString &text, int width);

private:
    void applyPen();
    QPainter *m_p;
    std::function<void()> m_newPage;
    QFont m_qfont;
};
