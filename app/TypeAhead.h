#pragma once
// Finding a row by typing in the main window's person list (LVSchue) and
// book-set list (BLV1). GUI-free: the window hands in the keys, the rows'
// texts and the selection, and carries out what a step says.

#include <QString>

#include <functional>

class TGlobals;

// What one key does to a list.
struct TypeAheadStep {
    bool swallow = false; // the key goes no further
    int select = -1;      // the row to focus, select and show (-1: none)
    bool beep = false;    // nothing matched: a standard beep
};

// The rows of a list for a search: their number and the text of row i.
struct TypeAheadRows {
    int count = 0;
    std::function<QString(int)> text;
};

// Person list. The buffer is the desk's label `lbSuch`; the window passes it in.
class PersonTypeAhead {
public:
    bool SchuelerSuchAktiv = false;

    enum class Down { Pass, Swallow, FocusEdSig };
    // Esc empties the buffer; Enter is swallowed and, with a selected person,
    // leads to the desk's signature field.
    Down KeyDown(QString &lbSuch, int qtKey, bool hasSelection) const;

    enum class Press { Pass, ToSuchNumm, Search };
    // Characters below 32 pass; '%' (a scanned borrower card) goes to the
    // number field; anything else is offered to the desk's scan start first,
    // then searched.
    static Press Classify(QChar key);
    // The search on the surnames (rows.text) from the selected row on, or
    // from the top when nothing is selected or the buffer is empty.
    TypeAheadStep Search(QString &lbSuch, QChar key, int selectedRow, const TypeAheadRows &rows);

    // A released key: ends a type-ahead unless it added a character, is
    // Shift or is a letter key.
    void KeyUp(QString &lbSuch, bool shiftKey, bool letterKey);
};

// Book-set list: the signature search and scanned copy labels.
class BookSetTypeAhead {
public:
    explicit BookSetTypeAhead(const TGlobals &g) : g(g) {}

    QString SuchPuffer;
    bool SuchAktiv = false;

    // Enter with a selected set: the copy the buffer names (a whole scanned
    // code of this set) or the book-set dialog.
    struct Enter {
        bool handled = false;    // the key was Enter on a selected set
        bool buchsatz = false;   // open the book-set dialog
        int exemplarNummer = -1; // open this copy's properties (-1: none)
    };
    // `selectedSignatur` is the selected set's (empty: none). Esc and
    // Backspace empty the buffer; `swallow` tells whether the key goes no further.
    Enter KeyDown(int qtKey, const QString &selectedSignatur, bool &swallow);
    // A character: '$' empties the buffer; while the copy-number part of a
    // scanned code is typed no search is made.
    TypeAheadStep KeyPress(QChar key, int selectedRow, const TypeAheadRows &rows);
    void KeyUp(bool ctrlAndAlt);
    // Leaving the list or a mouse click on it.
    void Clear() { SuchPuffer.clear(); }

private:
    const TGlobals &g;
};

// Letter keys do not end a person type-ahead when released (Qt key codes).
bool IsLetterKey(int qtKey);
