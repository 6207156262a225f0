/*
 * Writes metafile pictures byte by byte. MetafileCanvas takes Canvas's drawing calls and keeps the
 * current brush, pen, font and text state, emitting a record only when one of them differs from
 * what was last written. WmfCanvas and EmfCanvas turn these emit calls into records of their own
 * format and append them to a buffer. bytes() then puts a header in front, because the header
 * needs totals known only at the end: the size, the record count or largest record, and the object
 * slots. Object handles come from a shared slot table, and text widths come from a fixed table of
 * Arial advances.
 */
#include "reports/UMetafile.h"

#include "platform/CodePage.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Little-endian byte builder.
struct Bytes {
    // Each method appends to b and returns *this, so a record's fields can be chained in file
    // order.
    QByteArray b;
    Bytes &u8(quint8 v) {
        b.append(char(v));
        return *this;
    }
    Bytes &u16(quint16 v) {
        char d[2];
        qToLittleEndian<quint16>(v, d);
        b.append(d, 2);
        return *this;
    }
    // Values outside the 16-bit signed range are clamped before their bits are written, e.g. 40000
    // becomes 32767 and -40000 becomes -32768.
    Bytes &i16(int v) { return u16(quint16(qint16(std::clamp(v, -32768, 32767)))); }
    Bytes &u32(quint32 v) {
        char d[4];
        qToLittleEndian<quint32>(v, d);
        b.append(d, 4);
        return *this;
    }
    Bytes &i32(qint32 v) { return u32(quint32(v)); }
    // Writes the float's own bit pattern, not a value converted to an integer.
    Bytes &f32(float v) {
        quint32 u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    Bytes &raw(const QByteArray &d) {
        b.append(d);
        return *this;
    }
    // Appends zeros until the whole buffer's length is a multiple of the given size; an aligned
    // buffer stays unchanged. Because it measures from the buffer's start, it only aligns
    // correctly in a Bytes that holds one record.
    Bytes &pad(int multiple) {
        while (b.size() % multiple)
            b.append('\0');
        return *this;
    }
};

// COLORREF: red in the low byte.
quint32 ColorRef(QRgb c) {
    return quint32(qRed(c)) | (quint32(qGreen(c)) << 8) | (quint32(qBlue(c)) << 16);
}

// Arial's advance widths in units of 1/2048 em.
int ArialAdvance(QChar c) {
    if (c == u' ')
        return 569;
    if (c == u'%')
        return 1821;
    if (c == u'-')
        return 682;
    return 1139; // digits, and every other character taken as one
}

// Face name of a font: at most 31 characters and a terminating zero.
QByteArray FaceName(const QString &name, int size) {
    // At most size - 1 characters are converted and the rest is zero-filled to exactly size bytes,
    // so a zero always ends the name; with size 32, a 5-letter name gives 5 bytes and 27 zeros.
    QByteArray f = CodePage::toCp1252(name.left(size - 1));
    f.append(QByteArray(size - f.size(), '\0'));
    return f;
}

// Background modes written by both formats; opaque fills behind text with the background colour.
constexpr int kOpaque = 2, kTransparent = 1;

} // namespace

bool IsWmfName(const QString &fileName) {
    return fileName.endsWith(QStringLiteral(".wmf"), Qt::CaseInsensitive);
}

// --- shared state handling ---

int MetafileCanvas::takeSlot() {
    // Reuses the lowest free index first. Only when every slot is taken does the table grow, and
    // maxSlots() reports that size.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (!m_slots[i]) {
            m_slots[i] = true;
            return int(i);
        }
    m_slots.push_back(true);
    return int(m_slots.size()) - 1;
}

void MetafileCanvas::freeSlot(int slot) {
    // Negative or out-of-range slots, such as the -1 of an object never created, are ignored.
    if (slot >= 0 && size_t(slot) < m_slots.size())
        m_slots[size_t(slot)] = false;
}

void MetafileCanvas::setFont(const CanvasFont &f) {
    Canvas::setFont(f);
    // Only marks the font as changed. The font record is written by ensureState on the next text,
    // so several setFont calls between two texts emit one font.
    m_fontDone = false;
}

// Called before each text. Writes a font if it changed, and one set of text state records when
// alignment, background mode or colour differ from those last written; the initial alignment of -1
// forces the first text to write the state.
void MetafileCanvas::ensureState() {
    if (!m_fontDone) {
        emitFont(m_font, std::max(1, pointsToPixels(m_font.pointSize)));
        m_fontDone = true;
    }
    if (m_stateAlign != m_align || m_stateOpaque != m_opaque || m_stateBk != m_bk) {
        emitTextState(m_align, m_opaque, m_bk);
        m_stateAlign = m_align;
        m_stateOpaque = m_opaque;
        m_stateBk = m_bk;
    }
}

void MetafileCanvas::textOut(int x, int y, const QString &text) {
    if (text.isEmpty())
        return;
    ensureState();
    // At least one pixel, so even a zero point size gives an advance.
    const int px = std::max(1, pointsToPixels(m_font.pointSize));
    std::vector<int> adv;
    long sum = 0;
    int placed = 0;
    // Each advance is the difference of rounded running totals, so rounding errors don't add up.
    // At 13 px, two digits end at 7 (7.23) and 14 (14.46), giving advances 7 and 7, which match
    // textWidth's total of 14.
    for (QChar c : text) {
        sum += ArialAdvance(c);
        const int end = int(std::nearbyint(double(sum) * px / 2048.0));
        adv.push_back(end - placed);
        placed = end;
    }
    emitText(x, y, text, adv);
}

void MetafileCanvas::drawText(const QRect &r, const QString &text, int) {
    // The rectangle's size and the flags are ignored: the text starts at the top-left corner with
    // left/top alignment. The caller's alignment is restored afterwards, so the next text writes
    // it again.
    const int old = m_align;
    m_align = TextAlign::Left | TextAlign::Top;
    textOut(r.left(), r.top(), text);
    m_align = old;
}

void MetafileCanvas::line(int x1, int y1, int x2, int y2) {
    // m_pen is compared with the last width written, which starts at -1, so a pen record is
    // written only when the width changes.
    if (m_penDone != m_pen) {
        emitPen(m_pen);
        m_penDone = m_pen;
    }
    emitLine(x1, y1, x2, y2);
}

void MetafileCanvas::fillRect(const QRect &r, QRgb colour) {
    // Empty or inverted rectangles write nothing, not even a brush.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // m_haveBrush handles the first fill, because any colour, 0 included, could equal the initial
    // m_brush.
    if (!m_haveBrush || m_brush != colour) {
        emitBrush(colour);
        m_haveBrush = true;
        m_brush = colour;
    }
    emitFill(r);
}

int MetafileCanvas::textHeight(const QString &) const {
    // Ascent and descent of Arial: 1854 + 434 units.
    return int(std::nearbyint(std::max(1, pointsToPixels(m_font.pointSize)) * 2288 / 2048.0));
}

int MetafileCanvas::textWidth(const QString &text) const {
    // Uses the same table and pixel size as textOut but rounds once over the total, which equals
    // the sum of textOut's advances.
    long sum = 0;
    for (QChar c : text)
        sum += ArialAdvance(c);
    return int(
        std::nearbyint(double(sum) * std::max(1, pointsToPixels(m_font.pointSize)) / 2048.0));
}

// --- Windows metafile ---

namespace Wmf {
// Record function numbers of the Windows metafile format.
constexpr quint16 SetBkColor = 0x0201, SetBkMode = 0x0102, SetTextAlign = 0x012E,
                  SetTextColor = 0x0209, SetWindowOrg = 0x020B, SetWindowExt = 0x020C,
                  SetMapMode = 0x0103, CreateBrushIndirect = 0x02FC, CreatePenIndirect = 0x02FA,
                  CreateFontIndirect = 0x02FB, SelectObject = 0x012D, DeleteObject = 0x01F0,
                  PatBlt = 0x061D, MoveTo = 0x0214, LineTo = 0x0213, TextOut = 0x0521, Eof = 0x0000;
constexpr quint32 PatCopy = 0x00F00021;
} // namespace Wmf

WmfCanvas::WmfCanvas(int width, int height) : MetafileCanvas(width, height) {
    record(Wmf::SetMapMode, Bytes().u16(1).b); // MM_TEXT: one unit, one pixel
    record(Wmf::SetWindowOrg, Bytes().i16(0).i16(0).b);
    // Parameters are stored in reverse order, height before width; MoveTo, LineTo, PatBlt and
    // TextOut below follow the same order.
    record(Wmf::SetWindowExt, Bytes().i16(height).i16(width).b);
}

void WmfCanvas::record(quint16 function, const QByteArray &params) {
    // Size in 16-bit words: 2 for the size field, 1 for the function, and the parameters rounded
    // up to whole words. For example, 5 parameter bytes give 3 + 3 = 6 words.
    const quint32 words = 3 + quint32(params.size() + 1) / 2;
    Bytes r;
    r.u32(words).u16(function).raw(params).pad(2);
    m_records.append(r.b);
    // The largest record goes into the header's maximum record size.
    m_maxRecord = std::max(m_maxRecord, words);
}

void WmfCanvas::emitBrush(QRgb colour) {
    // The new brush is created and selected before the old one is deleted, so a brush stays
    // selected. Its slot is taken before the old one is freed, so the two never share a handle.
    const int slot = takeSlot();
    record(Wmf::CreateBrushIndirect, Bytes().u16(0).u32(ColorRef(colour)).u16(0).b); // BS_SOLID
    record(Wmf::SelectObject, Bytes().u16(quint16(slot)).b);
    if (m_brushSlot >= 0) {
        record(Wmf::DeleteObject, Bytes().u16(quint16(m_brushSlot)).b);
        freeSlot(m_brushSlot);
    }
    m_brushSlot = slot;
}

void WmfCanvas::emitFill(const QRect &r) {
    // PATCOPY fills exactly the rectangle with the brush, right and bottom edge excluded.
    record(Wmf::PatBlt,
           Bytes().u32(Wmf::PatCopy).i16(r.height()).i16(r.width()).i16(r.top()).i16(r.left()).b);
}

void WmfCanvas::emitPen(int width) {
    const int slot = takeSlot();
    record(Wmf::CreatePenIndirect, Bytes().u16(0).i16(width).i16(0).u32(0).b); // PS_SOLID, black
    record(Wmf::SelectObject, Bytes().u16(quint16(slot)).b);
    if (m_penSlot >= 0) {
        record(Wmf::DeleteObject, Bytes().u16(quint16(m_penSlot)).b);
        freeSlot(m_penSlot);
    }
    m_penSlot = slot;
}

void WmfCanvas::emitLine(int x1, int y1, int x2, int y2) {
    record(Wmf::MoveTo, Bytes().i16(y1).i16(x1).b);
    record(Wmf::LineTo, Bytes().i16(y2).i16(x2).b);
}

void WmfCanvas::emitFont(const CanvasFont &f, int pixelHeight) {
    const int slot = takeSlot();
    Bytes p;
    // A negative height asks for a character height of pixelHeight rather than a cell height; the
    // weight is 700 for bold and 400 otherwise.
    p.i16(-pixelHeight).i16(0).i16(0).i16(0).i16(f.bold ? 700 : 400);
    p.u8(f.italic ? 1 : 0).u8(0).u8(0).u8(0); // italic, underline, strike-out, ANSI charset
    p.u8(0).u8(0).u8(0).u8(0);                // precisions, quality, pitch and family
    p.raw(FaceName(f.name, 32));
    record(Wmf::CreateFontIndirect, p.b);
    record(Wmf::SelectObject, Bytes().u16(quint16(slot)).b);
    if (m_fontSlot >= 0) {
        record(Wmf::DeleteObject, Bytes().u16(quint16(m_fontSlot)).b);
        freeSlot(m_fontSlot);
    }
    m_fontSlot = slot;
}

void WmfCanvas::emitTextState(int align, bool opaque, QRgb bk) {
    record(Wmf::SetTextAlign, Bytes().u16(quint16(align)).b);
    record(Wmf::SetBkMode, Bytes().u16(opaque ? kOpaque : kTransparent).b);
    record(Wmf::SetBkColor, Bytes().u32(ColorRef(bk)).b);
    record(Wmf::SetTextColor, Bytes().u32(0).b);
}

// The advances are dropped because this record holds only a length-prefixed code page 1252 string,
// padded to a word, followed by y and x; the player spaces the text with its own font.
void WmfCanvas::emitText(int x, int y, const QString &text, const std::vector<int> &) {
    const QByteArray s = CodePage::toCp1252(text);
    Bytes p;
    p.i16(int(s.size())).raw(s).pad(2).i16(y).i16(x);
    record(Wmf::TextOut, p.b);
}

QByteArray WmfCanvas::bytes() const {
    // Works on a copy so the end-of-file record can be added without changing the canvas, and
    // bytes() can be called more than once.
    QByteArray records = m_records;
    records.append(Bytes().u32(3).u16(Wmf::Eof).b);
    // Total in words: 9 for the 18-byte standard header plus the records; the 22-byte placeable
    // header in front is not counted.
    const quint32 totalWords = 9 + quint32(records.size()) / 2;

    Bytes place;
    place.u32(0x9AC6CDD7).u16(0);                   // key, handle
    place.i16(0).i16(0).i16(m_width).i16(m_height); // bounding box in pixels
    place.u16(96).u32(0);                           // units per inch, reserved
    quint16 check = 0;
    // The checksum is the XOR of the ten 16-bit words written so far, the first 20 bytes of the
    // placeable header.
    for (int i = 0; i < 10; ++i)
        check ^= qFromLittleEndian<quint16>(place.b.constData() + 2 * i);
    place.u16(check);

    Bytes head;
    head.u16(1).u16(9).u16(0x0300).u32(totalWords);
    // At least one object slot is declared, even when no object was created.
    head.u16(quint16(std::max(1, maxSlots()))).u32(m_maxRecord).u16(0);
    return place.b + head.b + records;
}

// --- enhanced metafile ---

namespace Emf {
// Record type numbers of the enhanced metafile format.
constexpr quint32 Header = 1, Eof = 14, SetBkMode = 18, SetTextAlign = 22, SetTextColor = 24,
                  SetBkColor = 25, MoveToEx = 27, SelectObject = 37, CreatePen = 38,
                  CreateBrushIndirect = 39, DeleteObject = 40, LineTo = 54, BitBlt = 76,
                  ExtCreateFontIndirectW = 82, ExtTextOutW = 84;
constexpr quint32 PatCopy = 0x00F00021;
// The reference device: a 96-dpi screen of 960 × 960 pixels, 254 × 254 mm.
constexpr int DevicePixels = 960, DeviceMm = 254;
} // namespace Emf

EmfCanvas::EmfCanvas(int width, int height) : MetafileCanvas(width, height) {}

void EmfCanvas::record(quint32 type, const QByteArray &params) {
    Bytes r;
    // The size counts bytes: 8 for type and size, plus the parameters rounded up to four bytes.
    // For example, 10 parameter bytes give 8 + 12 = 20.
    r.u32(type).u32(quint32(8 + ((params.size() + 3) / 4) * 4)).raw(params).pad(4);
    m_records.append(r.b);
    // Counts this canvas's records only; the header adds its own record and the end-of-file
    // record.
    ++m_count;
}

void EmfCanvas::emitBrush(QRgb colour) {
    const int slot = takeSlot() + 1; // handle 0 is the metafile itself
    record(Emf::CreateBrushIndirect,
           Bytes().u32(quint32(slot)).u32(0).u32(ColorRef(colour)).u32(0).b);
    record(Emf::SelectObject, Bytes().u32(quint32(slot)).b);
    if (m_brushSlot >= 0) {
        record(Emf::DeleteObject, Bytes().u32(quint32(m_brushSlot)).b);
        // Handles are one-based and slots zero-based, hence the - 1 when freeing.
        freeSlot(m_brushSlot - 1);
    }
    m_brushSlot = slot;
}

void EmfCanvas::emitFill(const QRect &r) {
    // A pattern blit without a source bitmap: the brush fills the rectangle.
    Bytes p;
    p.i32(r.left()).i32(r.top()).i32(r.right()).i32(r.bottom()); // bounds, inclusive
    p.i32(r.left()).i32(r.top()).i32(r.width()).i32(r.height());
    p.u32(Emf::PatCopy).i32(0).i32(0);
    p.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0); // source transform
    p.u32(0).u32(0);                             // source background, colour usage
    p.u32(0).u32(0).u32(0).u32(0);               // no source bitmap
    record(Emf::BitBlt, p.b);
}

void EmfCanvas::emitPen(int width) {
    const int slot = takeSlot() + 1;
    record(Emf::CreatePen, Bytes().u32(quint32(slot)).u32(0).i32(width).i32(0).u32(0).b);
    record(Emf::SelectObject, Bytes().u32(quint32(slot)).b);
    if (m_penSlot >= 0) {
        record(Emf::DeleteObject, Bytes().u32(quint32(m_penSlot)).b);
        freeSlot(m_penSlot - 1);
    }
    m_penSlot = slot;
}

void EmfCanvas::emitLine(int x1, int y1, int x2, int y2) {
    record(Emf::MoveToEx, Bytes().i32(x1).i32(y1).b);
    record(Emf::LineTo, Bytes().i32(x2).i32(y2).b);
}

void EmfCanvas::emitFont(const CanvasFont &f, int pixelHeight) {
    const int slot = takeSlot() + 1;
    Bytes p;
    p.u32(quint32(slot));
    p.i32(-pixelHeight).i32(0).i32(0).i32(0).i32(f.bold ? 700 : 400);
    p.u8(f.italic ? 1 : 0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
    const QString face = f.name.left(31);
    for (int i = 0; i < 32; ++i)
        p.u16(i < face.size() ? face[i].unicode() : 0);
    record(Emf::ExtCreateFontIndirectW, p.b);
    record(Emf::SelectObject, Bytes().u32(quint32(slot)).b);
    if (m_fontSlot >= 0) {
        record(Emf::DeleteObject, Bytes().u32(quint32(m_fontSlot)).b);
        freeSlot(m_fontSlot - 1);
    }
    m_fontSlot = slot;
}

void EmfCanvas::emitTextState(int align, bool opaque, QRgb bk) {
    record(Emf::SetTextAlign, Bytes().u32(quint32(align)).b);
    record(Emf::SetBkMode, Bytes().u32(opaque ? kOpaque : kTransparent).b);
    record(Emf::SetBkColor, Bytes().u32(ColorRef(bk)).b);
    record(Emf::SetTextColor, Bytes().u32(0).b);
}

// Unlike WMF, this record carries one advance per character, so players keep the widths computed
// from the Arial table.
void EmfCanvas::emitText(int x, int y, const QString &text, const std::vector<int> &advances) {
    const int n = int(text.size());
    int w = 0;
    for (int a : advances)
        w += a;
    const int h = textHeight(text);
    // Bounds of the text as drawn with the current alignment.
    int left = x;
    // The bounds follow the alignment. For example, right alignment at x = 100 with w = 40 gives
    // bounds from 60 to 99.
    if ((m_align & TextAlign::HorizontalMask) == TextAlign::Right)
        left = x - w;
    else if ((m_align & TextAlign::HorizontalMask) == TextAlign::Center)
        left = x - w / 2;
    const int top = (m_align & TextAlign::VerticalMask) == TextAlign::Bottom ? y - h : y;

    constexpr int kFixed = 8 + 16 + 12 + 40; // header, bounds, mode and scales, EMRTEXT
    // The UTF-16 string is rounded up to four bytes, e.g. 3 characters take 6 bytes and then 8;
    // the advance array starts at kFixed + stringBytes.
    const int stringBytes = ((n * 2 + 3) / 4) * 4;
    Bytes p;
    p.i32(left).i32(top).i32(left + w - 1).i32(top + h - 1);
    p.u32(1).f32(0).f32(0); // GM_COMPATIBLE, no scaling
    // Reference point, character count and the string's offset from the start of the record,
    // including its 8-byte type and size.
    p.i32(x).i32(y).u32(quint32(n)).u32(kFixed);
    p.u32(0).i32(0).i32(0).i32(-1).i32(-1); // no options, no clipping rectangle
    p.u32(quint32(kFixed + stringBytes));
    for (QChar c : text)
        p.u16(c.unicode());
    p.pad(4);
    for (int a : advances)
        p.u32(quint32(a));
    record(Emf::ExtTextOutW, p.b);
}

QByteArray EmfCanvas::bytes() const {
    constexpr int kHeaderSize = 108;
    QByteArray records = m_records;
    // End-of-file record of 20 bytes: no palette entries, palette offset 16, and the size repeated
    // at its end.
    records.append(Bytes().u32(Emf::Eof).u32(20).u32(0).u32(16).u32(20).b);
    const quint32 total = kHeaderSize + quint32(records.size());

    // Frame in hundredths of a millimetre at 96 dpi: 96 pixels give 2540 units.
    const int frameW = int(std::nearbyint(m_width * 2540.0 / 96.0));
    const int frameH = int(std::nearbyint(m_height * 2540.0 / 96.0));
    Bytes h;
    h.u32(Emf::Header).u32(kHeaderSize);
    h.i32(0).i32(0).i32(m_width - 1).i32(m_height - 1); // bounds in pixels, inclusive
    h.i32(0).i32(0).i32(frameW - 1).i32(frameH - 1);    // frame in 0.01 mm, inclusive
    // The record count adds the header and end-of-file records to m_count.
    h.u32(0x464D4520).u32(0x10000).u32(total).u32(m_count + 2);
    // Handle count: the slots plus handle 0, which is the metafile itself.
    h.u16(quint16(maxSlots() + 1)).u16(0);
    h.u32(0).u32(0).u32(0);                                // description, palette
    h.i32(Emf::DevicePixels).i32(Emf::DevicePixels);       // reference device in pixels
    h.i32(Emf::DeviceMm).i32(Emf::DeviceMm);               // and in millimetres
    h.u32(0).u32(0).u32(0);                                // pixel format, OpenGL
    h.i32(Emf::DeviceMm * 1000).i32(Emf::DeviceMm * 1000); // and in micrometres
    return h.b + records;
}
