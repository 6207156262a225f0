#pragma once
#include <QByteArray>
#include <QString>

// Windows-1252 ("ANSI") conversion at file boundaries. Bytes that Windows-1252
// leaves undefined (81, 8D, 8F, 90, 9D) map to the C1 controls of the same value,
// so every byte sequence survives a round trip. Characters Windows-1252 cannot
// hold are written as "?" (one per character, surrogate pairs included).
namespace CodePage {
QByteArray toCp1252(const QString &text);
QString fromCp1252(const QByteArray &bytes);
QString fromCp1252(const char *bytes, qsizetype n);
// Encodes `n` UTF-16 units into `out` (room for min(n, maxBytes) bytes) and
// returns the number of bytes written, at most `maxBytes`. Same result as
// toCp1252, cut to maxBytes.
qsizetype encodeCp1252(const QChar *text, qsizetype n, char *out, qsizetype maxBytes);
bool isCp1252Char(char32_t ch);
// Length in encoded bytes (equals the number of code points).
qsizetype cp1252Length(const QString &text);
} // namespace CodePage
