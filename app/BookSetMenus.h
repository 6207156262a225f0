#pragma once
// The book-set and copy commands of the main window: adding a set, the
// book-set dialog, copy properties, withdrawing and deleting sets and single
// copies, and the switch for signature changes. Installed once on the window.

#include <QObject>

class QMenu;
class TBuchSatz;
class TExemplar;
class TFBearbB;
class TFExmplCmmt;
class TFMain;

class BookSetFamily : public QObject {
    Q_OBJECT
public:
    explicit BookSetFamily(TFMain &main);

    TFBearbB *bearbB() const { return m_bearbB; }
    TFExmplCmmt *exmplCmmt() const { return m_cmmt; }

    void BHinzuClick();
    void Buchhinzu1Click();
    void Buchbearb1Click();
    void Buchsatzloeschen1Click();
    void Ausmust1Click();
    // From LVBue (aus_must1) or BLV2 (aus_must2).
    void aus_must1Click(bool fromLoanList);
    void SigAendZulassenClick(bool checked);
    // The copy properties; read-only whenever the open file is. True when
    // the comment changed.
    bool ShowEigenschaften(TExemplar &copy, bool nurLesen);

private:
    void setUpPopups();
    // The set selected on TS3 for a whole-set command (after switching to
    // TS3 and the standard-file question); nullptr: nothing to do.
    TBuchSatz *setForWholeSetCommand();
    // After copies left their set: no list or desk field may show them.
    void clearDeskCopyFields();
    void afterEntriesRemoved(const QList<quint16> &ids);

    TFMain &m_main;
    TFBearbB *m_bearbB = nullptr;
    TFExmplCmmt *m_cmmt = nullptr;
    QMenu *m_pmBu1 = nullptr;
    QMenu *m_pmAuslB = nullptr;
    QMenu *m_pmAuslS = nullptr;
};

// Creates the family on the window (owned by it) and wires its menu items,
// popups and hooks.
BookSetFamily *installBookSetCommands(TFMain &main);
