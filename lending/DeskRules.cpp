/*
 * Implements the desk rules by strict digit parsing, scan-start and '$' checks that depend on
 * g.ScanStartGross, and a lookup that sorts a typed copy text into a CopyState. LookupCopy builds
 * on ParseNumber, and scanned codes are split by TGlobals::SplitBarcode.
 */
#include "lending/DeskRules.h"

#include "platform/TextRules.h"
#include "records/Globals.h"

namespace DeskRules {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The nine-digit cap keeps n * 10 within int before the max check. For example, "00042" gives 42,
// "4a" and "" give nothing, and "70000" fails the default max of 65535.
std::optional<int> ParseNumber(const QString &text, int max) {
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int n = 0;
    for (QChar c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    if (n > max)
        return std::nullopt;
    return n;
}

bool IsCapitalLetter(QChar c) {
    // Digits and '$' equal their own upper case, so the isLetter test keeps them out.
    return c.isLetter() && TextRules::upperChar(c) == c;
}

bool IsScanStartKey(const TGlobals &g, QChar key) {
    return g.ScanStartGross ? IsCapitalLetter(key) : key == u'$';
}

ScannedCopy SplitScannedCopy(const TGlobals &g, const QString &code) {
    ScannedCopy r;
    r.ok = g.SplitBarcode(code, r.signatur, r.nummer);
    return r;
}

CommentDollar CommentDollarKey(const TGlobals &g, QChar key, bool fieldsEmpty) {
    // A '$' only counts when scans start with '$' (ScanStartGross false). Whether it starts a scan
    // or stays in the comment depends only on fieldsEmpty.
    if (key != u'$' || g.ScanStartGross)
        return CommentDollar::None;
    return fieldsEmpty ? CommentDollar::ScanStart : CommentDollar::Kept;
}

CopyLookup LookupCopy(const TBuchSatz *b, const QString &text) {
    CopyLookup r;
    // A leading letter is a scan still being typed, so the state stays Empty with no copy.
    if (text.isEmpty() || text[0].isLetter())
        return r;
    if (!b) {
        r.state = CopyState::NoSet;
        return r;
    }
    const std::optional<int> n = ParseNumber(text);
    r.exemplar = n ? b->FindExemplar(*n) : nullptr;
    if (!r.exemplar) {
        // Unparsable text, such as an overlong code, counts as TooHigh just like a number above
        // the set's maximum. With maximum 120, "130" is TooHigh and an absent copy 57 is Missing.
        r.state = (!n || *n > b->MaxExemplarNummer()) ? CopyState::TooHigh : CopyState::Missing;
        return r;
    }
    const TExemplar &x = *r.exemplar;
    // Zurueck wins: a returned copy is InStock whatever Schueler still holds.
    r.state = x.Zurueck ? CopyState::InStock
                        : (x.Schueler == kAusgeschieden ? CopyState::Withdrawn : CopyState::Lent);
    return r;
}

} // namespace DeskRules
