#pragma once
// TFBearbB "Buchsatz bearbeiten": edits one book set and its copies (add,
// properties, withdraw, re-induct, delete). Lives for the whole run; every
// showing rebuilds the fields and the copy list from the set.

#include "app/BookSetCommands.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QMenu;
class TFExErg;
class TFMain;

namespace Ui {
class TFBearbB;
}

class TFBearbB : public QDialog {
    Q_OBJECT
public:
    // `eigenschaften` shows the copy properties (comment editable unless the
    // second argument says read-only); true when the comment was changed.
    TFBearbB(TFMain &main, std::function<bool(TExemplar &, bool)> eigenschaften,
             QWidget *parent = nullptr);
    ~TFBearbB() override;

    Ui::TFBearbB *ui() const { return m_ui.get(); }
    QMenu *PoMenu() const { return m_poMenu; }
    TFExErg *exErg() const { return m_exErg; }

    TBuchSatz *BuchSatz = nullptr; // set by the caller before showing
    bool Geaendert = false;
    bool FelderGeaendert = false;
    int SortSpalte = 2;
    std::array<int, 6> SortRichtung{-1, -1, -1, -1, -1, -1};
    // Set while showing when the signature changed or copies were deleted.
    bool SignaturGeaendert = false;
    bool ExemplareGeloescht = false;

    void FillExemplarList();
    void UpdateButtons();
    void BBOkClick(QObject *sender);
    void BVerwerfClick();
    void BBearbClick();
    void BExHinzuClick();
    void BBAusmustClick(bool loeschen);
    void ein_mustClick();
    void SNRKLClick();
    void AusgEnd1Click();
    void BLV3ColumnClick(int column);
    void PoMenuPopup();
    // The selected rows' copy numbers in list order.
    QList<int> selectedNummern() const;

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool event(QEvent *e) override;

private:
    void FormActivate();
    void sortList();
    void fieldChanged();
    void afterCopyChange(const BookSet::CopyChange &c);
    void ExDru1Click();
    TExemplar *selectedExemplar() const;

    TFMain &m_main;
    TGlobals &g;
    std::function<bool(TExemplar &, bool)> m_eigenschaften;
    std::unique_ptr<Ui::TFBearbB> m_ui;
    QMenu *m_poMenu = nullptr;
    TFExErg *m_exErg = nullptr;
};
