#pragma once
// TFKurs: the course desk window. A thin dialog over KursLogic: it forwards
// keys, edits, focus and clicks, and shows KursModel after every event.

#include "lending/GroupDeskWidgets.h"

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <memory>
#include <optional>

class Help;
class QMenu;
class QAction;
class QTreeWidget;
class QLineEdit;

namespace Ui {
class TFKurs;
}

// The two mode glyphs of the desks: an arrow out of the shelf (lending) and
// back into it (return).
QPixmap KursGlyph(bool ausleihe);

class TFKurs : public QDialog, public GroupDeskDialogs {
    Q_OBJECT
public:
    TFKurs(DeskServices &s, Help &help, QWidget *parent = nullptr);
    ~TFKurs() override;

    // Shows the window modally in the given mode; the modal result (1, 2 or 500).
    int run(bool isAusleihe);
    KursLogic &logic() { return *m_logic; }
    Ui::TFKurs *ui() const { return m_ui.get(); }
    QMenu *PopM1() const { return m_popup; }
    QAction *Sond1 = nullptr, *Wechs1 = nullptr, *AuslDr1 = nullptr;

    // The grade-year sheet of the shown set; while unset AuslDr1 stays hidden.
    GroupSheetPrint printJahrgangsausleihe;
    // Shift state of Enter; offscreen platforms report no modifiers, so tests set it.
    std::function<bool()> shiftPressed;

    // The cell hint of a person list (also used by the class desk for its list).
    void LVMouseMove(QTreeWidget *lv, const QPoint &pos);
    QString cellHintText() const { return m_hintText; }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    KursField fieldOf(QObject *obj) const;
    QWidget *widgetOf(KursField f) const;
    QLineEdit *lineEditOf(KursField f) const;
    void reserveStateRows();
    void pull();
    void sync();
    void after(); // sync, then a requested close
    bool closeWith(int result);
    void onFocusChanged(QWidget *old, QWidget *now);
    bool handleKey(QObject *obj, class QKeyEvent *ev);

    DeskServices &s;
    Help &help;
    std::unique_ptr<Ui::TFKurs> m_ui;
    std::unique_ptr<KursLogic> m_logic;
    QMenu *m_popup = nullptr;
    QList<QObject *> m_fieldWidgets; // by KursField
    bool m_syncing = false;
    bool m_bypass = false;
    bool m_closing = false;
    int m_seenFocusSerial = -1;
    int m_seenScrollSerial = -1;
    int m_hintRow = -1, m_hintColumn = -1;
    QString m_hintText;
};
