/*
 * Turns key events of the person list and the book-set list into steps that the window carries
 * out. Each list has a buffer of typed characters and a flag that a character press sets. KeyDown
 * runs first, then the press (Search or KeyPress), then KeyUp, which reads the flag to decide
 * whether the buffer survives. Both searches use FindFrom, a linear prefix scan that starts at the
 * selected row and does not wrap.
 */
#include "app/TypeAhead.h"

#include "platform/TextRules.h"
#include "records/Globals.h"

#include <Qt>

namespace {
// Applies TextRules::lowerChar to each character, so the prefix is folded the same way as the
// rows' texts in Search.
QString lower(const QString &s) {
    QString out = s;
    for (QChar &c : out)
        c = TextRules::lowerChar(c);
    return out;
}

// The first row from `start` whose text begins with `prefix` once `fold` is
// applied to each of its characters.
template <class Fold>
int FindFrom(const TypeAheadRows &rows, int start, const QString &prefix, Fold fold) {
    // Rows shorter than the prefix are skipped, and an empty prefix matches the first row from
    // start. The result is -1 when no row from start to the end matches.
    const qsizetype n = prefix.size();
    for (int i = std::max(0, start); i < rows.count; ++i) {
        const QString t = rows.text(i);
        if (t.size() < n)
            continue;
        qsizetype k = 0;
        while (k < n && fold(t.at(k)) == prefix.at(k))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

bool IsLetterKey(int qtKey) {
    // Qt::Key_A to Qt::Key_Z are the plain letters; the Latin-1 range below excludes the two
    // non-letter code points in it.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return true;
    // Latin-1 letters (Ä, Ö, Ü, ...) have their character's code as key code.
    return qtKey >= 0xC0 && qtKey <= 0xFF && qtKey != 0xD7 && qtKey != 0xF7;
}

// --- person list ---

PersonTypeAhead::Down PersonTypeAhead::KeyDown(QString &lbSuch, int qtKey,
                                               bool hasSelection) const {
    if (qtKey == Qt::Key_Escape) {
        lbSuch.clear();
        return Down::Swallow;
    }
    if (isEnter(qtKey))
        return hasSelection ? Down::FocusEdSig : Down::Swallow;
    return Down::Pass;
}

PersonTypeAhead::Press PersonTypeAhead::Classify(QChar key) {
    if (key.unicode() < 32)
        return Press::Pass;
    return key == u'%' ? Press::ToSuchNumm : Press::Search;
}

TypeAheadStep PersonTypeAhead::Search(QString &lbSuch, QChar key, int selectedRow,
                                      const TypeAheadRows &rows) {
    TypeAheadStep step;
    step.swallow = true;
    SchuelerSuchAktiv = true;
    // The search continues from the selected row only while a type-ahead is under way. With "m" in
    // the buffer, row 3 selected and "e" typed, rows 3 onwards are scanned for "me"; a fresh
    // buffer starts at row 0.
    const int start = (selectedRow >= 0 && !lbSuch.isEmpty()) ? selectedRow : 0;
    lbSuch += TextRules::lowerChar(key);
    const QString prefix = lower(lbSuch);
    step.select = FindFrom(rows, start, prefix, TextRules::lowerChar);
    // A miss empties the buffer, so the next key starts a new search from the top.
    if (step.select < 0) {
        step.beep = true;
        lbSuch.clear();
    }
    return step;
}

void PersonTypeAhead::KeyUp(QString &lbSuch, bool shiftKey, bool letterKey) {
    // The release of the key that just searched only clears the flag and keeps the buffer. A later
    // release of a key that is neither Shift nor a letter, such as an arrow, empties it.
    if (SchuelerSuchAktiv)
        SchuelerSuchAktiv = false;
    else if (!shiftKey && !letterKey)
        lbSuch.clear();
}

// --- book-set list ---

BookSetTypeAhead::Enter BookSetTypeAhead::KeyDown(int qtKey, const QString &selectedSignatur,
                                                  bool &swallow) {
    Enter r;
    swallow = false;
    if (isEnter(qtKey) && !selectedSignatur.isEmpty()) {
        swallow = true;
        r.handled = true;
        // A full-length buffer whose first SigLen characters, upper-cased, equal the selected
        // signature is a scanned copy label. The next NrLen characters give the copy number, or -1
        // (nothing opens) when they are not all digits. A buffer of any other length opens the
        // book-set dialog.
        if (SuchPuffer.size() == g.BarcodeLen) {
            if (TextRules::upper(SuchPuffer.left(g.SigLen)) == selectedSignatur) {
                const QString nr = SuchPuffer.mid(g.SigLen, g.NrLen);
                bool digits = !nr.isEmpty();
                for (QChar c : nr)
                    digits = digits && c >= u'0' && c <= u'9';
                r.exemplarNummer = digits ? nr.toInt() : -1;
            }
        } else {
            r.buchsatz = true;
        }
        SuchPuffer.clear();
        return r;
    }
    if (qtKey == Qt::Key_Escape || qtKey == Qt::Key_Backspace) {
        SuchPuffer.clear();
        swallow = true;
    }
    return r;
}

TypeAheadStep BookSetTypeAhead::KeyPress(QChar key, int selectedRow, const TypeAheadRows &rows) {
    TypeAheadStep step;
    step.swallow = true;
    // Control characters are swallowed here, unlike in the person list, where Classify lets them
    // pass.
    if (key.unicode() < 32)
        return step;
    if (key == u'$') {
        SuchPuffer.clear();
        return step;
    }
    SuchAktiv = true;
    const int start = (selectedRow >= 0 && !SuchPuffer.isEmpty()) ? selectedRow : 0;
    SuchPuffer += TextRules::lowerChar(key);
    const int len = int(SuchPuffer.size());
    // For example, with SigLen 4 and BarcodeLen 7, characters 5 to 7 are the copy number and make
    // no search; the first four characters and any eighth one do.
    if (len >= g.SigLen + 1 && len <= g.BarcodeLen)
        return step; // the copy number of a scanned code: the set stays
    // The buffer is stored in lower case but compared in upper case against the row texts, which
    // are not folded.
    const QString prefix = TextRules::upper(SuchPuffer);
    step.select = FindFrom(rows, start, prefix, [](QChar c) { return c; });
    if (step.select < 0) {
        step.beep = true;
        SuchPuffer.clear();
    }
    return step;
}

void BookSetTypeAhead::KeyUp(bool ctrlAndAlt) {
    // While a search is active, only a release with Ctrl and Alt held ends it; with none active,
    // any release empties the buffer.
    if (SuchAktiv) {
        if (ctrlAndAlt)
            SuchAktiv = false;
    } else {
        SuchPuffer.clear();
    }
}
