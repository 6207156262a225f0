#pragma once
// TFSchErg: adding a person or showing and editing one. The checks and the
// storing live in SchErgLogic; the dialog mirrors its fields.

#include "app/PersonCommands.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFSchErg;
}

class TFSchErg : public QDialog {
    Q_OBJECT
public:
    // `logic` has been activated (SchErgLogic::Activate) by the caller.
    explicit TFSchErg(SchErgLogic &logic, QWidget *parent = nullptr);
    ~TFSchErg() override;

    Ui::TFSchErg *ui() const { return m_ui.get(); }
    SchErgLogic &logic() { return m; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void push();
    void pull();
    void fieldChanged();
    void BOkClick();
    void enterPressed(QObject *field);
    void focusEdit(QWidget *w);

    std::unique_ptr<Ui::TFSchErg> m_ui;
    SchErgLogic &m;
    bool m_busy = false;
    bool m_shown = false;
};
