/*
 * Maps letter case, compares text in the German locale and formats integers the way C's printf
 * does, all kept within the Windows-1252 code page. upperChar and lowerChar handle ASCII by
 * arithmetic. Other characters change only when both the character and Qt's mapping of it lie in
 * the code page. upper() applies upperChar to each code unit, and compareLocale reuses it as its
 * case-insensitive tie-break. formatInt hands its zero-padded forms to padNumber.
 */
#include "platform/TextRules.h"

#include "platform/CodePage.h"

#include <QCollator>
#include <QLocale>

namespace TextRules {

QChar upperChar(QChar c) {
    // ASCII needs no table: 'a' (0x61) minus 32 gives 'A' (0x41).
    if (c.unicode() < 0x80)
        return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
    // Only characters of the code page have a mapping, and only onto the code page.
    if (!CodePage::isCp1252Char(c.unicode()))
        return c;
    // Qt's mapping may leave the code page. µ maps to Greek capital Mu, which is outside it, so µ
    // comes back unchanged.
    QChar u = c.toUpper();
    if (u != c && CodePage::isCp1252Char(u.unicode()))
        return u;
    return c;
}

QString upper(const QString &s) {
    QString r = s;
    for (auto &ch : r)
        ch = upperChar(ch);
    return r;
}

QChar lowerChar(QChar c) {
    if (c.unicode() < 0x80)
        return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
    if (!CodePage::isCp1252Char(c.unicode()))
        return c;
    QChar l = c.toLower();
    if (l != c && CodePage::isCp1252Char(l.unicode()))
        return l;
    return c;
}

// Unlike the mappings above, this uses Qt's Unicode category with no code-page check.
bool isLowerLetter(QChar c) { return c.isLower(); }

namespace {
// Each collator is built once, on first use, and kept for the life of the program.
const QCollator &collator(bool caseSensitive) {
    static const QCollator cs = [] {
        QCollator c{QLocale(QLocale::German, QLocale::Germany)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    static const QCollator ci = [] {
        QCollator c{QLocale(QLocale::German, QLocale::Germany)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return caseSensitive ? cs : ci;
}
// The collator may return any magnitude; callers get only -1, 0 or 1.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
} // namespace

int compareLocale(const QString &a, const QString &b, bool caseSensitive) {
    int r = sign(collator(caseSensitive).compare(a, b));
    if (r != 0)
        return r;
    // When the collator calls two texts equal, the case-sensitive form compares code units, so it
    // returns 0 only for identical texts. The case-insensitive form compares the upper() results,
    // so "abc" and "ABC" give 0.
    if (caseSensitive)
        return sign(QString::compare(a, b, Qt::CaseSensitive));
    return sign(QString::compare(upper(a), upper(b), Qt::CaseSensitive));
}

// Pads the magnitude, then adds the sign: (-1, 3) gives "1", then "001", then "-001".
QString padNumber(qint64 value, int digits) {
    QString d = QString::number(value < 0 ? -value : value);
    if (d.size() < digits)
        d.prepend(QString(digits - d.size(), u'0'));
    return value < 0 ? u'-' + d : d;
}

QString rangeText(const QString &what, int lo, int hi) {
    return what + QStringLiteral(": erlaubt sind die Werte von ") + QString::number(lo) +
           QStringLiteral(" bis ") + QString::number(hi) + u'.';
}

// Scans fmt once. A '%' in the last position is copied as it is. An unknown conversion such as
// "%x" copies only the '%', and the 'x' follows on the next pass. Examples: "%4d" of 7 gives "
// 7", and "%05d" of -42 gives "-0042".
QString formatInt(const QString &fmt, qint64 value) {
    QString out;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != u'%' || i + 1 >= fmt.size()) {
            out += fmt[i];
            continue;
        }
        qsizetype j = i + 1;
        bool precision = false, zeroPad = false;
        if (fmt[j] == u'.') {
            precision = true;
            ++j;
        } else if (fmt[j] == u'0') {
            zeroPad = true;
            ++j;
        }
        int width = 0;
        while (j < fmt.size() && fmt[j].isDigit())
            width = width * 10 + fmt[j++].digitValue();
        if (j < fmt.size() && fmt[j] == u'd') {
            QString num;
            if (precision || zeroPad) {
                // With "%0Nd" the sign counts toward the width, but with "%.Nd" it does not. So a
                // negative number that is zero-padded gets one digit less: width 5 pads -42 to 4
                // digits.
                num = padNumber(value, zeroPad && value < 0 ? width - 1 : width);
            } else {
                num = QString::number(value);
                if (num.size() < width)
                    num.prepend(QString(width - num.size(), u' '));
            }
            out += num;
            i = j;
        } else if (fmt[j] == u'%') {
            out += u'%';
            i = j;
        } else {
            out += fmt[i];
        }
    }
    return out;
}

} // namespace TextRules
