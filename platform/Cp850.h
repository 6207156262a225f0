#pragma once
#include <QByteArray>
#include <QString>

// DOS code page 850 ("OEM" text of the school office's older programs).
// Every byte has a character: 00-7F are ASCII (controls included), 80-FF the
// accented letters, box drawing and symbols of the DOS Latin-1 page.
// Characters the page does not hold are written as "?".
namespace Cp850 {
QString fromCp850(const QByteArray &bytes);
QByteArray toCp850(const QString &text);
// The character of one byte.
char16_t charOf(uchar b);
// The byte of one character, or -1 when the page does not hold it.
int byteOf(char32_t ch);
} // namespace Cp850
