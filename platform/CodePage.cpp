/*
 * Converts between QString and Windows-1252 bytes by hand. Code points below 0x80 and from 0xA0 to
 * 0xFF are the same byte in both directions; only 0x80 to 0x9F go through the 32-entry table
 * kHigh, searched linearly when encoding and indexed when decoding. Any other character becomes
 * one '?'.
 */
#include "platform/CodePage.h"

#include <QList>

#include <algorithm>

#include <array>

namespace {
// 0x80..0x9F of Windows-1252; undefined positions map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int encodeOne(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return int(ch);
    for (int i = 0; i < 32; ++i)
        if (kHigh[size_t(i)] == ch)
            return 0x80 + i;
    return -1;
}
} // namespace

namespace CodePage {

bool isCp1252Char(char32_t ch) { return encodeOne(ch) >= 0; }

QByteArray toCp1252(const QString &text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    // One byte per UTF-16 unit is the most encodeCp1252 can write, since a surrogate pair gives
    // one byte; truncate drops the unused tail.
    out.truncate(encodeCp1252(text.constData(), text.size(), out.data(), text.size()));
    return out;
}

qsizetype encodeCp1252(const QChar *text, qsizetype n, char *out, qsizetype maxBytes) {
    const char16_t *s = reinterpret_cast<const char16_t *>(text);
    char *d = out;
    const qsizetype most = std::min(n, maxBytes);
    qsizetype i = 0;
    // Stops at n units or min(n, maxBytes) bytes, whichever comes first; each pass writes exactly
    // one byte.
    while (i < n && d - out < most) {
        const char16_t c = s[i++];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) { // ASCII and Latin-1: the same byte
            *d++ = char(c);
            continue;
        }
        // A surrogate pair is one character, and none Windows-1252 knows.
        if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(s[i])) {
            ++i;
            *d++ = '?';
            continue;
        }
        const int b = encodeOne(c);
        *d++ = b >= 0 ? char(b) : '?';
    }
    return d - out;
}

QString fromCp1252(const QByteArray &bytes) { return fromCp1252(bytes.constData(), bytes.size()); }

QString fromCp1252(const char *bytes, qsizetype n) {
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i)
        ascii &= uchar(bytes[i]) < 0x80;
    // All-ASCII input takes the Latin-1 path, which gives the same characters faster.
    if (ascii)
        return QString::fromLatin1(bytes, n);
    // Windows-1252 is Latin-1 but for 80..9F.
    QString out(n, Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = uchar(bytes[i]);
        // Unsigned wrap-around makes the range test one compare: for b = 0x85, b - 0x80 is 5 and
        // the table is used; for b = 0x41 it wraps to a huge value and b is taken as is.
        d[i] = b - 0x80u < 0x20u ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

qsizetype cp1252Length(const QString &text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair counts once, like the one '?' it encodes to; a lone surrogate counts as one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

} // namespace CodePage
