#pragma once
// Rules that every lending desk shares (the single desk and the group desks):
// reading typed numbers, scan starts, the Y/Z swap of scanners, the split of
// scanned copy codes, the '$' rule of comment fields and the state of a typed
// copy. GUI-free.

#include <QString>

#include <optional>

class TBuchSatz;
class TExemplar;
class TGlobals;

namespace DeskRules {

// A typed number: digits only (at least one) and at most `max`. Anything
// else (letters, an overlong scanned code) is no number.
std::optional<int> ParseNumber(const QString &text, int max = 65535);

bool IsDigit(QChar c);
// A letter equal to its own upper-case form (the first character of a scan
// in upper-case mode).
bool IsCapitalLetter(QChar c);
// The key that starts a scan: a capital letter in upper-case mode, '$' else.
bool IsScanStartKey(const TGlobals &g, QChar key);

// A scanned copy code split into signature and copy number (in NrFormat).
struct ScannedCopy {
    bool ok = false;
    QString signatur, nummer;
};
ScannedCopy SplitScannedCopy(const TGlobals &g, const QString &code);

// A '$' typed into a comment field in '$' mode: a scan start when the
// comment (and, where the desk says so, the copy field) is empty; otherwise the
// '$' stays in the comment and the next Enter is held back.
enum class CommentDollar { None, ScanStart, Kept };
CommentDollar CommentDollarKey(const TGlobals &g, QChar key, bool fieldsEmpty);

// What a copy field names within a set.
enum class CopyState {
    Empty,     // no text, or text beginning with a letter (a scan in progress)
    InStock,   // the copy is there
    Lent,      // lent to a borrower number >= 1 (or 0 when never recorded)
    Withdrawn, // borrower -1
    TooHigh,   // above the highest copy number of the set
    Missing,   // no such copy
    NoSet      // no set resolved
};
struct CopyLookup {
    CopyState state = CopyState::Empty;
    TExemplar *exemplar = nullptr;
};
// `text` is the copy field; `b` the resolved set (or none).
CopyLookup LookupCopy(const TBuchSatz *b, const QString &text);

} // namespace DeskRules
