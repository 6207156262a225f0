/*
 * Matches file names against Windows-style wildcards by recursion over the pattern and name
 * positions, with each result memoised. FindFiles lists a folder through FileOps and keeps the
 * matching names, sorted.
 */
#include "platform/Wildcard.h"

#include "platform/FileOps.h"

#include <QList>

namespace {
// Compares case-folded forms, so 'A' matches 'a'.
bool sameChar(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Matches pattern[p..] against name[n..]; memo avoids exponential work on "*".
bool match(const QString &pat, qsizetype p, const QString &name, qsizetype n,
           QList<signed char> &memo) {
    // memo is a (pattern+1)×(name+1) table indexed p*cols+n, holding -1 for unknown, 0 for no and
    // 1 for yes. Each cell is worked out once, which keeps backtracking on "*" polynomial.
    const qsizetype cols = name.size() + 1;
    signed char &m = memo[p * cols + n];
    if (m >= 0)
        return m == 1;
    bool r = false;
    if (p == pat.size()) {
        r = n == name.size();
    } else {
        const QChar c = pat[p];
        // A "*" first matches nothing, then takes one character and stays on the star.
        if (c == u'*') {
            r = match(pat, p + 1, name, n, memo) ||
                (n < name.size() && match(pat, p, name, n + 1, memo));
        } else if (c == u'?') {
            // One character, or nothing at the end of the name or before a dot.
            if (n < name.size() && name[n] != u'.' && match(pat, p + 1, name, n + 1, memo))
                r = true;
            else if (n == name.size() || name[n] == u'.')
                r = match(pat, p + 1, name, n, memo);
            else
                r = false;
        } else {
            r = n < name.size() && sameChar(c, name[n]) && match(pat, p + 1, name, n + 1, memo);
        }
    }
    m = r ? 1 : 0;
    return r;
}
} // namespace

bool WildcardMatch(const QString &pattern, const QString &name) {
    // One cell for every pair of positions, from 0 up to and including each length.
    QList<signed char> memo((pattern.size() + 1) * (name.size() + 1), -1);
    return match(pattern, 0, name, 0, memo);
}

QStringList FindFiles(FileOps &ops, const QString &dir, const QString &pattern) {
    QStringList r;
    for (const QString &name : ops.listFiles(dir))
        if (WildcardMatch(pattern, name))
            r.append(name);
    // Sorted case-sensitively by code unit, which is QStringList's default.
    r.sort();
    return r;
}
