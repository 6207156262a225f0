#pragma once
// What the lending desk needs from the window around it: the person list, the
// loan list, temporary files, the idle autosave, the status bar and the modal
// dialogs. The main window implements it; DefaultDeskHost serves tests and
// benchmarks.
//
// Contract: the methods below act silently. They never call back into the desk
// logic; the logic runs its own selection handlers where a change of its making
// needs them. The window forwards only the user's own selection changes
// (DeskLogic::LVSchueSelectItem, DeskLogic::LVBueSelectItem).

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/FileOps.h"

#include <functional>
#include <memory>
#include <optional>

class TBuchSatz;
class TExemplar;
class TGlobals;
class TSchueler;
class TSoEintrag;
class IrrtumLogic;
class SonderRueckLogic;
struct ReportEnv;

// One row of the loan list LVBue, by key: a loan (signature + copy number) or a
// special entry (entry id).
struct LoanRowRef {
    bool sonder = false;
    QString signatur;
    int nummer = 0;
    quint16 id = 0;
    bool operator==(const LoanRowRef &o) const {
        return sonder == o.sonder &&
               (sonder ? id == o.id : (signatur == o.signatur && nummer == o.nummer));
    }
};

// Results of the pending-input question.
enum class PendingAnswer { Ausfuehren = 1, Ignorieren = 5, Abbrechen = 2 };

class DeskHost {
public:
    virtual ~DeskHost() = default;

    // --- person list LVSchue ---
    virtual TSchueler *selectedPerson() const = 0;
    // Deselects every row; a non-empty text then selects (and focuses) the first
    // row whose number equals it. True when a row is selected afterwards.
    virtual bool selectSchuelerByNummer(const QString &nummerText) = 0;
    // Selects, focuses and scrolls to the person with this number (none: deselect).
    virtual void selectPerson(std::optional<int> nummer) = 0;
    // A character typed in the person field that belongs to the name search.
    virtual void typeAheadToPersonList(QChar ch) = 0;
    virtual void focusPersonList() = 0;

    // --- loan list LVBue ---
    virtual void fillAusleiheList() = 0;
    // The selected rows in list order.
    virtual QList<LoanRowRef> selectedLoanRows() const = 0;
    virtual void selectLoanRow(const QString &signatur,
                               int nummer) = 0; // select and scroll into view
    virtual void clearLoanSelection() = 0;
    virtual void setLoanMultiSelect(bool on) = 0;
    virtual bool loanListFocused() const = 0;

    // --- other lists and pages ---
    virtual void clearBookSetSelection() = 0; // BLV1 loses its selection
    virtual void setSonderPageVisible(bool visible) = 0;
    // Special entries were removed from Sonderliste (ids); every list showing
    // them must drop their rows before anything is refilled.
    virtual void sondereintraegeRemoved(const QList<quint16> &ids) = 0;
    virtual bool deskPageActive() const = 0;

    // --- saving ---
    virtual void saveTemp(const TBuchSatz &b) = 0;
    virtual void saveSonderTemp() = 0;
    virtual void saveWithBackups() = 0;
    virtual void restartTimer() = 0; // TMTimer.Restart
    virtual void enableTimer() = 0;  // Timer1 enabled

    // --- status bar ---
    virtual void setLetzteAktion(const QString &text) = 0; // "Letzte Aktion: " + text

    // --- modal dialogs ---
    // FIrrtum; returns 1, 2 or 6 (the dialog runs IrrtumLogic::Button2Click itself).
    virtual int showIrrtum(IrrtumLogic &logic) = 0;
    // FSonderRueck; the result is not used.
    virtual void showSonderRueck(SonderRueckLogic &logic) = 0;
    // FEinzlCloseQu with the given Tag and action word.
    virtual PendingAnswer askPendingInput(int tag, const QString &aktion) = 0;
    // Processes pending messages (after a booking from the pending-input question).
    virtual void processEvents() {}

    // --- printing (special-entry notes and lists) ---
    // The printer and the program state for a print job; nullptr: nothing is printed.
    virtual ReportEnv *reportEnv() { return nullptr; }
};

// A host that keeps the two lists in memory the way the main window shows them.
// Dialogs are answered by callbacks (default: cancel).
class DefaultDeskHost : public DeskHost {
public:
    explicit DefaultDeskHost(TGlobals &g) : g(g) {}

    TSchueler *selectedPerson() const override;
    bool selectSchuelerByNummer(const QString &nummerText) override;
    void selectPerson(std::optional<int> nummer) override;
    void typeAheadToPersonList(QChar ch) override { typeAhead += ch; }
    void focusPersonList() override { ++personListFocusCount; }

    void fillAusleiheList() override;
    QList<LoanRowRef> selectedLoanRows() const override;
    void selectLoanRow(const QString &signatur, int nummer) override;
    void clearLoanSelection() override { loanSelected.clear(); }
    void setLoanMultiSelect(bool on) override { loanMultiSelect = on; }
    bool loanListFocused() const override { return loanFocused; }

    void clearBookSetSelection() override { ++bookSetDeselectCount; }
    void setSonderPageVisible(bool visible) override { sonderPageVisible = visible; }
    void sondereintraegeRemoved(const QList<quint16> &ids) override;
    bool deskPageActive() const override { return deskActive; }

    void saveTemp(const TBuchSatz &b) override;
    void saveSonderTemp() override;
    void saveWithBackups() override { ++saveWithBackupsCount; }
    void restartTimer() override { ++timerRestarts; }
    void enableTimer() override { timerEnabled = true; }

    void setLetzteAktion(const QString &text) override {
        letzteAktion = QStringLiteral("Letzte Aktion: ") + text;
    }

    int showIrrtum(IrrtumLogic &logic) override;
    void showSonderRueck(SonderRueckLogic &logic) override;
    PendingAnswer askPendingInput(int tag, const QString &aktion) override;
    ReportEnv *reportEnv() override { return env; }

    // Selects loan rows by index into `rows`.
    void selectLoanRows(const QList<int> &indexes);

    TGlobals &g;
    std::optional<int> person;      // number of the selected person
    QList<LoanRowRef> rows;         // LVBue in list order
    QList<LoanRowRef> loanSelected; // selected rows
    bool loanMultiSelect = false;
    bool loanFocused = false;
    bool deskActive = true;
    bool sonderPageVisible = false;
    bool timerEnabled = false;
    int timerRestarts = 0;
    int fillCount = 0;
    int bookSetDeselectCount = 0;
    int personListFocusCount = 0;
    int saveWithBackupsCount = 0;
    bool writeFiles = true; // write the temporary files to DatenPfad
    QtFileOps fileOps;
    QStringList tempWrites; // signatures (and "Sondr") written, in order
    QString typeAhead;
    QString letzteAktion;
    QList<quint16> removedIds;
    // Dialog scripts; without one the dialog is cancelled (result 2).
    std::function<int(IrrtumLogic &)> onIrrtum;
    std::function<void(SonderRueckLogic &)> onSonderRueck;
    std::function<PendingAnswer(int, const QString &)> onPending;
    int irrtumCount = 0, sonderRueckCount = 0, pendingCount = 0;
    // Where print jobs go (unset: none).
    ReportEnv *env = nullptr;
};
