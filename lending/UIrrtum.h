#pragma once
// The conflict dialog of the desks (FIrrtum): rebook / regular return, a
// special entry, or cancel. The decisions are IrrtumLogic's.

#include "lending/SpecialEntries.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFIrrtum;
}

class TFIrrtum : public QDialog {
    Q_OBJECT
public:
    TFIrrtum(IrrtumLogic &logic, QWidget *parent = nullptr);
    ~TFIrrtum() override;
    // Shows the dialog modally: 1 go ahead, 2 cancel, 6 special entry created.
    int run();

private:
    void FormActivate();
    void Button2Click();
    std::unique_ptr<Ui::TFIrrtum> ui;
    IrrtumLogic &logic;
};
