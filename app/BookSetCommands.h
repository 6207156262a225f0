#pragma once
// The rules of the book-set and copy commands without their widgets: the new
// set and its copy ranges, the added copies, the copy properties, withdrawing,
// re-inducting and deleting copies and whole sets, and the question texts.
// Everything here runs without a QApplication.

#include "records/Globals.h"

#include <QList>
#include <QString>

#include <optional>

namespace BookSet {

// --- a new book set (TFBuchHinzu) ---

// Edit1KeyPress: letters only at caret 0 and 1, digits from caret 2 on,
// Backspace always; every other character is dropped.
bool SignaturKeyAccepted(QChar ch, int caret);
// Edit1Exit: a valid signature shorter than SigLen gets its number padded
// (DE12 -> DE000012, or DE012 in short mode); anything else stays.
QString NormalizeSignatur(const TGlobals &g, const QString &text);
// Edit3Exit: a non-empty number whose length differs from NrLen in NrFormat.
QString NormalizeNummer(const TGlobals &g, const QString &text);
// Both numbers given and the first not above the last.
bool RangeValid(const QString &von, const QString &bis);
// The Ok state of the new-set dialog. A title of blanks and a first number
// of 0 keep it disabled (copies are numbered from 1).
bool BuchHinzuOkEnabled(const QString &signatur, const QString &von, const QString &bis,
                        const QString &titel, bool existsShown);
// The comment proposal of the radio buttons: 0 "neu", 1 today's date, else empty.
QString KommentarVorschlag(const TGlobals &g, int choice);

struct NewSetData {
    QString signatur, titel, autor, verlag, preis, bemerkung, kommentar;
    int von = 1, bis = 0;
    bool zaehlen = true; // "Anzahl der Ausleihen ab heute werden gezählt"
};
// Creates the set with one copy per number, files it into Buchliste (sorted)
// and returns it; nullptr (nothing created) for an invalid or existing signature.
TBuchSatz *CreateBuchSatz(TGlobals &g, const NewSetData &d);

// --- more copies (TFExErg) ---

// The largest copy number: 999, or 9,999 in long mode.
int MaxNummer(const TGlobals &g);
// A number field's value; texts too long for 64 bits count as very large.
qint64 NumberOf(const QString &digits);
// Edit2 from start and count (start + count - 1, never cut); empty when one is empty.
QString ExErgEndText(const TGlobals &g, const QString &start, const QString &count);
// Edit3 from start and end: max(0, end - start + 1); empty when one is empty.
QString ExErgCountText(const QString &start, const QString &end);
bool ExErgOkEnabled(const QString &start, const QString &end, const QString &count);
// BOkClick: the message that refuses the range, or nothing when it is accepted.
std::optional<QString> ExErgCheck(const TGlobals &g, const TBuchSatz *set, int minStart,
                                  const QString &start, const QString &end);
// Appends copies von..bis (in stock, counted, returned today) and sorts the copies.
int AddExemplare(TBuchSatz &set, int von, int bis, const QString &kommentar, TDateTime heute);

// --- the copy properties (TFExmplCmmt) ---

struct ExemplarTexts {
    QString caption, S1, S2, S3, S4, M1;
    bool lStateVisible = true;
    QString LState, ST1, ST2, LSnr, Label3, LRD, LAD, LAA, Edit1;
};
ExemplarTexts MakeExemplarTexts(const TGlobals &g, const TExemplar &e);
// Button2Click: a changed trimmed comment is taken over (true); else nothing.
bool ApplyKommentar(TExemplar &e, const QString &text);

// --- withdrawing, re-inducting, deleting ---

// Marks the copy withdrawn (borrower -1, out of stock). A copy in stock gets
// today as its withdrawal date; a lent one keeps its lending date. No sort.
void Ausmustern(TExemplar &e, TDateTime heute);
// Back in stock with today as return date; the borrower stays -1. No sort.
void Einmustern(TExemplar &e, TDateTime heute);
// Removes every special entry of the copy (found while the copy is still in
// its set); the ids of the removed entries.
QList<quint16> DeleteSondereintraegeOfExemplar(TGlobals &g, const TExemplar &e);

struct CopyChange {
    int changed = 0;               // copies withdrawn or deleted
    QList<quint16> removedEntries; // special entries deleted with them
};
// Withdraws the copies with these numbers (optionally with their special
// entries) and re-sorts the set's copies.
CopyChange AusmusternExemplare(TGlobals &g, TBuchSatz &set, const QList<int> &nummern,
                               bool deleteEntries, TDateTime heute);
// Deletes the copies with these numbers: their special entries first (while
// they can still be found), then the copies; the set's copies re-sorted.
CopyChange LoescheExemplare(TGlobals &g, TBuchSatz &set, const QList<int> &nummern,
                            bool deleteEntries);
// Re-inducts one copy and re-sorts the set's copies; false when it is not withdrawn.
bool EinmusternExemplar(TBuchSatz &set, int nummer, TDateTime heute);
// Withdraws every copy of the set; an empty remark becomes "ausgemustert am dd.mm.yyyy".
void AusmusternBuchSatz(TBuchSatz &set, TDateTime heute);
// Removes the set from Buchliste and frees it with its copies.
void LoescheBuchSatz(TGlobals &g, const QString &signatur);

// --- question texts ---
// "das markierte Exemplar" / "die N markierten Exemplare".
QString AusmustWhat(int selected);
QString LoeschFrage(int selected, bool hasEntries);
QString AusmustFrage(int selected, bool hasEntries);
QString BuchsatzLoeschFrage(const TBuchSatz &set, bool hasEntries);
QString BuchsatzAusmustFrage(const TBuchSatz &set);
// The single-copy withdrawal from the main lists.
QString EinzelAusmustFrage(bool hasEntries, bool fromCopyList);
QString EinzelAusmustCaption(const TGlobals &g, const TExemplar &e);

// --- accepting the book-set dialog's fields ---

struct BuchSatzFelder {
    QString titel, autor, verlag, preis, bemerkung, signatur;
    bool signaturModified = false;
};
enum class AcceptError { None, TitelLeer, SignaturFormat, SignaturExistiert };
struct AcceptResult {
    AcceptError error = AcceptError::None;
    QString message;
    bool geaendert = false; // title or signature changed
    bool signaturChanged = false;
};
// BBOkClick: checks and takes the fields over (title trimmed, the signature
// only while SigAendZulassen is on), re-sorting Buchliste on a new signature.
AcceptResult AcceptBuchSatz(TGlobals &g, TBuchSatz &set, const BuchSatzFelder &f);

} // namespace BookSet
