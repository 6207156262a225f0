#pragma once
#include <QString>

// Text rules of the program's locale (German, Windows-1252).
namespace TextRules {
// Upper-case one character the way the Windows-1252 locale does: the result is
// a single Windows-1252 character or the character itself (ß and µ stay).
QChar upperChar(QChar c);
QString upper(const QString &s);
QChar lowerChar(QChar c);
bool isLowerLetter(QChar c);

// Locale comparison (German collation) with a deterministic tie-break on the
// code units. caseSensitive=false compares like lstrcmpiA and may return 0 for
// texts that differ in case only.
int compareLocale(const QString &a, const QString &b, bool caseSensitive = true);

// printf-style integer formatting as "%d", "%.Nd", "%Nd" and "%0Nd" do in C:
// "%.3d" of -1 is "-001". Anything else in fmt is copied literally.
QString formatInt(const QString &fmt, qint64 value);
// Zero-padded to at least `digits` digits, sign in front ("%.Nd").
QString padNumber(qint64 value, int digits);

// The refusal of a number outside its limits, naming the field and the range:
// "<what>: erlaubt sind die Werte von <lo> bis <hi>."
QString rangeText(const QString &what, int lo, int hi);
} // namespace TextRules
