#pragma once
// The person commands without their widgets: the borrower dialog's number
// proposal, its Ok checks and the storing (TFSchErg), the merge of a typed
// record with its imported twin (TFDoppel), and the matching of the two
// search dialogs (TFSSuch, TFBSuch).

#include "app/MainLists.h"
#include "platform/Prompts.h"
#include "records/Globals.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The highest borrower number (numbers are signed 16-bit, 0 is no number).
constexpr int kMaxSchuelerNummer = 32767;

// A typed borrower number: nullopt when empty or not digits only; values
// above 32767 come back as 32768 (never wrapped, however long the text).
std::optional<int> ParseSchuelerNummer(const QString &text);

// Lowest number >= `from` (at least 1) that no person holds and no orphan loan
// uses; 0 when none up to 32767 is left.
int FreieSchuelerNummer(const TGlobals &g, const QList<TExemplar *> &verwaist, int from);

// --- TFSchErg ---

class SchErgLogic {
public:
    // `askPassword` asks the administrator password (true when granted).
    SchErgLogic(TGlobals &g, Prompts &prompts, std::function<bool()> askPassword);

    // Set by the caller before Activate: the person to edit (edit mode) or none (add mode).
    std::optional<int> editNummer;
    bool editMode() const { return editNummer.has_value(); }

    // The fields as the dialog shows them.
    QString vorname, zusatz, nachname, nummer, klasse, memo, idText;
    QString caption;
    int nummerMaxLength = 0; // 0: unlimited
    bool nummerReadOnly = false, fieldsReadOnly = false;
    bool sb1Visible = false, lIdVisible = false, okEnabled = false;
    bool zaehlerErschoepft = false;
    // Shift + right click on L_ID was answered Yes: the ID goes with Ok.
    bool idEntfernen = false;

    // Activation; false when no number is left for a new person (the dialog
    // then closes without adding anyone).
    bool Activate();
    // A text field or the memo changed.
    void FieldChanged();
    enum class OkResult { Stay, StayFocusNumm, Close };
    OkResult BOkClick();
    // Shift + right mouse button on L_ID.
    void RemoveIdClick();
    void SB1Click();
    // After Ok: writes the record (nothing for a view-only file). Returns the
    // stored person's number, 0 when nothing was stored.
    int Store();

    static const QString kUnvollstaendig, kSB1, kKeineNummerFrei, kNullUngueltig;

private:
    std::optional<int> proposal(int from);
    TGlobals &g;
    Prompts &prompts;
    std::function<bool()> askPassword;
    QList<TExemplar *> m_verwaist;
};

// --- TFDoppel ---

// The partner list's compare: 0 name, 1 class, 2 number, 3 ID ascending (ties by name).
int CompareSchuelerColumn(const TGlobals &g, const TSchueler *a, const TSchueler *b, int column);
// The partner rows for `person`: every person whose has-ID state differs,
// sorted by `column` (caption name, then class, number, ID; key the number).
std::vector<ListRow> DoppelRows(const TGlobals &g, const TSchueler &person, int column);
// Every copy lent or last lent to `alt` gets `neu`; the copy lists stay in copy order.
void RenumberAusleihen(TGlobals &g, int alt, int neu);
// Every special entry naming `alt` as person or second person names `neu`; re-sorted.
void RenumberSondereintraege(TGlobals &g, int alt, int neu);
// Merges `person` with `partner` (one of them has an ID). cb1: name and class
// from the person with ID; cb2: the number of the person with ID. Returns the
// survivor's number, 0 when nothing was merged.
int MergeSchueler(TGlobals &g, int person, int partner, bool cb1, bool cb2);
// Label2's text of TFDoppel.
QString DoppelLabel2(bool personHatId);

// --- searches ---

// Trimmed, lower-cased, blank runs reduced, split at blanks (no empty words).
QStringList SplitSearchWords(const QString &text);
// TFBSuch's filter: a set is listed when every criterion is empty, or when it
// matches a non-empty one (signature prefix, words in title + author, words in the remark).
bool BuchSatzPasst(const TBuchSatz &b, const QString &sigPrefix, const QStringList &titelWords,
                   const QStringList &bemerkungWords);
// The rows of FillSchuelerListView: every person whose surname begins with
// `namePrefix` (any case), sorted by name; caption the formatted number.
std::vector<ListRow> SchuelerSuchRows(const TGlobals &g, const QString &namePrefix);
// The first row whose caption read as a number equals the typed number; -1 with none.
int RowOfSchuelerNummer(const std::vector<ListRow> &rows, const QString &typed);
