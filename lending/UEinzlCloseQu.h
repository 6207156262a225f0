#pragma once
// The pending-input question of the desks (FEinzlCloseQu).

#include "lending/DeskHost.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFEinzlCloseQu;
}

class TFEinzlCloseQu : public QDialog {
    Q_OBJECT
public:
    explicit TFEinzlCloseQu(QWidget *parent = nullptr);
    ~TFEinzlCloseQu() override;
    // Tag: 0 window, 1 program, 2 field. Esc or closing means "stay".
    PendingAnswer ask(int tag, const QString &aktion);

private:
    std::unique_ptr<Ui::TFEinzlCloseQu> ui;
};
