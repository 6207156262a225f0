#pragma once
// The core shared by the group desks (course desk, class desk): the person
// rows with their two copy columns, and the lending and return chains with
// their conflict questions. Records are held by key (borrower number,
// signature + copy number); what differs between the desks comes in as input.
// GUI-free: the windows show what the desks compute.

#include "lending/DeskLogic.h"
#include "lending/SpecialEntries.h"
#include "reports/BogenDruck.h"

#include <QList>
#include <QString>

#include <functional>

// One row of a group desk's person list.
struct GroupRow {
    int nummer = 0;    // borrower number
    QString nr;        // SchuelerNrFormat of the number
    QString name;      // GetNameKomma
    QString exemplare; // "Exmpl.": copies of the shown set lent to the person
    QString sonder;    // "®": open main entries of the person for the set
    bool checked = false; // the class desk's check mark: still to be served
};

// A sheet print of a desk: the group's label (class or grade year) and the
// set's signature (empty: none); what became of the print.
using GroupSheetPrint = std::function<BogenDruck(const QString &gruppe, const QString &signatur)>;

// The persons of a grade-year choice of the course desk: item 0 is the
// teachers (and grade 4), item i >= 1 grade i + 4; sorted by name.
QList<GroupRow> GroupRowsForJahrgang(const TGlobals &g, int itemIndex);
// Recomputes both copy columns of every row from the records.
void RefreshGroupColumns(const TGlobals &g, QList<GroupRow> &rows, const TBuchSatz *b);
// The copy numbers of a column text that are exactly one: the number, else none.
std::optional<int> SingleCopyOf(const QString &exemplare);
// The entry ids named by a "®" text ("A05, R07").
QList<quint16> EntryIdsOf(const QString &sonder);

// What a booking asks of the desk around it afterwards.
struct GroupBooking {
    enum Focus { Copy, Person };
    bool clearCopy = false;   // the copy field is emptied
    bool clearPerson = false; // the person field is emptied (list deselected)
    Focus focus = Copy;
    bool changed = false;             // loans or entries changed: recompute the columns
    bool booked = false;              // a copy was lent or returned
    bool deselect = false;            // the person list loses its selection
    bool finish = false;              // restart and enable the idle autosave when Modified
    QString status;                   // the "Letzte Aktion" text; empty: unchanged
    std::optional<QString> kommentar; // new text of the comment field
};

// A lending of the shown set to one person (the conflict part: the desk has
// checked set, person and copy number before).
struct GroupLendRequest {
    QString signatur;                // the shown set
    QString nummerText;              // the copy field
    int person = 0;                  // borrower number
    QString kommentar;               // the new comment
    bool kommentarSetzen = true;     // the copy gets the comment (off: comment kept)
    bool fragenWennSchonEins = true; // "2 Exemplare für eine Person" when the row has copies
    bool hatSchonExemplar = false;
    QString nrFormat; // copy numbers in the status texts (empty: plain number)
};

// A return of the shown set.
struct GroupReturnRequest {
    QString signatur;
    QString nummerText;
    std::optional<int> person; // the person chosen at the desk
    QString kommentar;         // the new comment field
    bool kommentarErsetzen = false;
    bool problemShown = false; // the problem panel is visible
    bool offerEntries = true;  // special entries when copy or person do not fit
    QString nrFormat;          // copy numbers in the status text (empty: "%.4d")
};

// Clears a desk's Bereit flag for the program's own changes of fields and
// lists, and restores it afterwards.
struct NotReady {
    explicit NotReady(bool &b) : b(b), old(b) { b = false; }
    ~NotReady() { b = old; }
    bool &b;
    bool old;
};

// The edit mechanics of the group desks' fields.
namespace GroupEdit {
// The program sets a text (caret at its end); false when it was the text already.
bool Replace(DeskEdit &e, const QString &text);
// The user edited the field; false when the text did not change.
bool Edited(DeskEdit &e, const QString &text, int cursor);
// Caret and selection as the user left them.
void Caret(DeskEdit &e, int cursor, int selStart, int selLength);
} // namespace GroupEdit

// The group desks' notices that are the same at both desks.
namespace GroupTexts {
// Enter in a comment holding a '$' typed in '$' mode.
void DollarImKommentar(Prompts &p);
// Correction without a set, and without a person holding a copy.
void KeinKorrekturSatz(Prompts &p);
void KeineKorrekturPerson(Prompts &p);
// What became of a grade-year print, told where the user must know: an
// unreadable printer, or a grade year in which nothing was printed (`signatur`
// empty: the list without a set). A job the printer did not start needs no word.
void JahrgangsDruck(Prompts &p, const TGlobals &g, BogenDruck d, const QString &jahrgang,
                    const QString &signatur);
} // namespace GroupTexts

class GroupDeskCore {
public:
    explicit GroupDeskCore(DeskServices &s) : s(s) {}

    GroupBooking Lend(const GroupLendRequest &r);
    GroupBooking Return(const GroupReturnRequest &r);

    // The status texts of the bookings.
    QString LendStatus(const TExemplar &x, const TSchueler &p, const QString &nrFormat = {}) const;
    QString ReturnStatus(const TExemplar &x, const QString &nrFormat = {}) const;
    QString EntryStatus(QChar art, const QString &signatur, const QString &nummer,
                        const TSchueler &p) const;

    DeskServices &s;

private:
    void saveSet(const QString &signatur);
    GroupBooking regularReturn(const GroupReturnRequest &r, TExemplar &x);
};
