/*
 * TFIrrtum shows the conflict dialog for an IrrtumLogic held by reference. run() fills every
 * widget from logic.FormActivate() and then runs modally. Button1 ends with Ok and Button3 with
 * Cancel. Button2 hands the comment edit to logic.Button2Click and closes with Entry only when
 * that returns Entry; otherwise the dialog stays open.
 */
#include "lending/UIrrtum.h"

#include "ui_UIrrtum.h"

TFIrrtum::TFIrrtum(IrrtumLogic &logic, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFIrrtum>()), logic(logic) {
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, [this] { done(DeskResult::Ok); });
    connect(ui->Button2, &QPushButton::clicked, this, &TFIrrtum::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, [this] { done(DeskResult::Cancel); });
    // With autoDefault off, a focused button does not become the dialog's default, so Enter in
    // Edit1 does not press it.
    for (QPushButton *b : {ui->Button1, ui->Button2, ui->Button3})
        b->setAutoDefault(false);
}

TFIrrtum::~TFIrrtum() = default;

void TFIrrtum::FormActivate() {
    const IrrtumLogic::Texts t = logic.FormActivate();
    setWindowTitle(t.caption);
    ui->Label3->setText(t.Label3);
    ui->Label1->setText(t.Label1);
    ui->Label2->setText(t.Label2);
    ui->L6->setText(t.L6);
    ui->Label4->setText(t.Label4);
    ui->Label5->setText(t.Label5);
    ui->Label7->setText(t.Label7);
    ui->Label13->setVisible(t.Label13Visible);
    // Label14 shares Label13's visibility flag, and Label11 shares Button1's.
    ui->Label14->setVisible(t.Label13Visible);
    ui->Label14->setText(t.Label14);
    ui->Label9->setText(t.Label9);
    ui->L1->setText(t.L1);
    ui->L2->setText(t.L2);
    ui->L1->setVisible(t.L1L2Visible);
    ui->L2->setVisible(t.L1L2Visible);
    ui->L5->setText(t.L5);
    ui->Label11->setText(t.Label11);
    ui->Label12->setText(t.Label12);
    ui->Button1->setText(t.Button1);
    ui->Button1->setVisible(t.Button1Visible);
    ui->Label11->setVisible(t.Button1Visible);
    ui->Button2->setText(t.Button2);
    ui->Edit1->setText(t.Edit1);
    ui->Button3->setFocus();
}

void TFIrrtum::Button2Click() {
    if (logic.Button2Click(ui->Edit1->text()) == DeskResult::Entry)
        done(DeskResult::Entry);
}

int TFIrrtum::run() {
    FormActivate();
    // Any code other than Ok or Entry, such as the rejected result from Esc, is returned as
    // Cancel.
    const int r = exec();
    // Esc and the close box cancel.
    return r == DeskResult::Ok || r == DeskResult::Entry ? r : DeskResult::Cancel;
}
