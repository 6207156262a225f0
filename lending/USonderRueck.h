#pragma once
// After a return: the copy's special entries, to delete those the return settled.

#include "lending/SpecialEntries.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFSonderRueck;
}

class TFSonderRueck : public QDialog {
    Q_OBJECT
public:
    TFSonderRueck(SonderRueckLogic &logic, QWidget *parent = nullptr);
    ~TFSonderRueck() override;
    int run();

private:
    void FormActivate();
    void FillList();
    void LVChange();
    void LVSelectItem();
    void Button2Click(bool all);
    QList<quint16> rowIds(bool checkedOnly) const;
    std::unique_ptr<Ui::TFSonderRueck> ui;
    SonderRueckLogic &logic;
};
