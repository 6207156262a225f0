#pragma once
// TFKAusl: the class and grade-year desk window. A thin dialog over
// KAuslLogic: it forwards keys, edits, focus, check marks and clicks, and
// shows KAuslModel after every event.

#include "lending/GroupDeskWidgets.h"
#include "lending/KAuslLogic.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class Help;
class QAction;
class QLineEdit;
class QMenu;
class QTreeWidget;

namespace Ui {
class TFKAusl;
}

class TFKAusl : public QDialog, public GroupDeskDialogs {
    Q_OBJECT
public:
    TFKAusl(DeskServices &s, Help &help, QWidget *parent = nullptr);
    ~TFKAusl() override;

    // Shows the window modally in the given mode (TFKAusl.IsAusleihe); the
    // modal result (6 after "S&chließen").
    int run(bool isAusleihe);
    KAuslLogic &logic() { return *m_logic; }
    Ui::TFKAusl *ui() const { return m_ui.get(); }
    QMenu *PopMen() const { return m_popup; }
    QAction *Sond1 = nullptr, *Wechsel1 = nullptr, *KlDru2 = nullptr,
            *LetzteAusleihenDrucken = nullptr, *Auswahlaufheben1 = nullptr;

    // The cell hint of the person list (the course desk's).
    std::function<void(QTreeWidget *lv, const QPoint &pos)> cellHint;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    KAuslField fieldOf(QObject *obj) const;
    QWidget *widgetOf(KAuslField f) const;
    QLineEdit *lineEditOf(KAuslField f) const;
    void pull();
    void sync();
    void close6();
    void onFocusChanged(QWidget *old, QWidget *now);
    bool handleKey(QObject *obj, class QKeyEvent *ev);

    DeskServices &s;
    Help &help;
    std::unique_ptr<Ui::TFKAusl> m_ui;
    std::unique_ptr<KAuslLogic> m_logic;
    QMenu *m_popup = nullptr;
    QList<QObject *> m_fieldWidgets; // by KAuslField
    bool m_syncing = false;
    bool m_bypass = false;
    bool m_closing = false;
    int m_seenFocusSerial = -1;
    int m_seenScrollSerial = -1;
};
