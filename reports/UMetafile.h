#pragma once
// Metafile pictures drawn on a canvas: a placeable Windows metafile (".wmf")
// or an enhanced metafile, both written by ourselves. Coordinates are pixels
// of a 96-dpi screen; the picture has a fixed size given at creation.
//
// Text extents follow Arial's advance widths (digits, '%', blank; other
// characters count as a digit), so a picture comes out the same everywhere.

#include "platform/gui/Canvas.h"

#include <QByteArray>
#include <QRgb>

#include <vector>

class FileOps;

class MetafileCanvas : public Canvas {
public:
    MetafileCanvas(int width, int height) : Canvas(96, 96), m_width(width), m_height(height) {}

    int width() const { return m_width; }
    int height() const { return m_height; }

    void setFont(const CanvasFont &f) override;
    void textOut(int x, int y, const QString &text) override;
    void drawText(const QRect &r, const QString &text, int flags) override;
    void line(int x1, int y1, int x2, int y2) override;
    void fillRect(const QRect &r, QRgb colour) override;
    int textHeight(const QString &text) const override;
    int textWidth(const QString &text) const override;
    void newPage() override {}

    // The finished file's bytes.
    virtual QByteArray bytes() const = 0;

protected:
    // The records of one kind of metafile.
    virtual void emitBrush(QRgb colour) = 0;
    virtual void emitFill(const QRect &r) = 0;
    virtual void emitPen(int width) = 0;
    virtual void emitLine(int x1, int y1, int x2, int y2) = 0;
    virtual void emitFont(const CanvasFont &f, int pixelHeight) = 0;
    virtual void emitTextState(int align, bool opaque, QRgb bk) = 0;
    virtual void emitText(int x, int y, const QString &text, const std::vector<int> &advances) = 0;

    // Object slots as the players count them: an object takes the lowest free slot.
    int takeSlot();
    void freeSlot(int slot);
    int maxSlots() const { return int(m_slots.size()); }

    int m_width, m_height;

private:
    void ensureState();
    std::vector<bool> m_slots;
    bool m_haveBrush = false;
    QRgb m_brush = 0;
    int m_penDone = -1;
    bool m_fontDone = false;
    int m_stateAlign = -1;
    bool m_stateOpaque = false;
    QRgb m_stateBk = 0;
};

// A placeable Windows metafile: the key, the bounding box in pixels, 96 units
// per inch and the header's checksum, then the records.
class WmfCanvas : public MetafileCanvas {
public:
    WmfCanvas(int width, int height);
    QByteArray bytes() const override;

protected:
    void emitBrush(QRgb colour) override;
    void emitFill(const QRect &r) override;
    void emitPen(int width) override;
    void emitLine(int x1, int y1, int x2, int y2) override;
    void emitFont(const CanvasFont &f, int pixelHeight) override;
    void emitTextState(int align, bool opaque, QRgb bk) override;
    void emitText(int x, int y, const QString &text, const std::vector<int> &advances) override;

private:
    void record(quint16 function, const QByteArray &params);
    QByteArray m_records;
    quint32 m_maxRecord = 3; // in 16-bit words
    int m_brushSlot = -1, m_penSlot = -1, m_fontSlot = -1;
};

// An enhanced metafile with a 96-dpi screen as its reference device.
class EmfCanvas : public MetafileCanvas {
public:
    EmfCanvas(int width, int height);
    QByteArray bytes() const override;

protected:
    void emitBrush(QRgb colour) override;
    void emitFill(const QRect &r) override;
    void emitPen(int width) override;
    void emitLine(int x1, int y1, int x2, int y2) override;
    void emitFont(const CanvasFont &f, int pixelHeight) override;
    void emitTextState(int align, bool opaque, QRgb bk) override;
    void emitText(int x, int y, const QString &text, const std::vector<int> &advances) override;

private:
    void record(quint32 type, const QByteArray &params);
    QByteArray m_records;
    quint32 m_count = 0;
    int m_brushSlot = -1, m_penSlot = -1, m_fontSlot = -1;
};

// The kind of picture a file name asks for: a name ending in ".wmf" (any
// case) is a placeable Windows metafile, any other an enhanced metafile.
bool IsWmfName(const QString &fileName);
