#pragma once
// The lending desk of page TS2 (panel pnAuslRueck with its tab strip). A thin
// widget over DeskLogic: it forwards keys, edits, focus and clicks, and shows
// DeskModel after every event. The main window embeds it into TS2 and passes
// its DeskHost.

#include "lending/DeskLogic.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QTabBar;

namespace Ui {
class TFDesk;
}

class TFDesk : public QWidget {
    Q_OBJECT
public:
    TFDesk(TGlobals &g, Prompts &prompts, Sound &sound, DeskHost &host, QWidget *parent = nullptr);
    ~TFDesk() override;

    DeskLogic &logic() { return *m_logic; }
    Ui::TFDesk *ui() const { return m_ui.get(); }
    QTabBar *TabCtrlAuslRueck() const { return m_tabs; }

    // Shows the model again (after the window called into the logic itself).
    void refresh();
    // The window's entry points: each runs the handler and shows the result.
    void personSelectionChanged();      // user changed the LVSchue selection
    void loanSelectionChanged();        // user changed the LVBue selection
    bool checkPendingInput(int reason); // leaving TS2 (2) or closing (1)
    void resetPanel();                  // first activation of the window
    // Sets the mode as the stored layout says (runs the mode switch).
    void setMode(int index);

    // Shift state of Enter; offscreen platforms report no modifiers, so tests set it.
    std::function<bool()> shiftPressed;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void reserveStateRows();
    DeskField fieldOf(QObject *obj) const;
    QWidget *widgetOf(DeskField f) const;
    QLineEdit *lineEditOf(DeskField f) const;
    void pull();
    void sync();
    void onFocusChanged(QWidget *old, QWidget *now);
    bool handleKey(QObject *obj, class QKeyEvent *ev);

    std::unique_ptr<Ui::TFDesk> m_ui;
    std::unique_ptr<DeskLogic> m_logic;
    QTabBar *m_tabs = nullptr;
    bool m_syncing = false;
    bool m_bypass = false;
    int m_seenFocusSerial = -1;
};
