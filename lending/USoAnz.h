#pragma once
// The filterable, sortable list of special entries (FSoAnz). Callers set the
// filter before showing it.

#include "lending/SoListView.h"

#include <QDialog>

#include <memory>

class Help;
namespace Ui {
class TFSoAnz;
}

class TFSoAnz : public QDialog {
    Q_OBJECT
public:
    TFSoAnz(DeskServices &s, QWidget *parent = nullptr, Help *help = nullptr);
    ~TFSoAnz() override;

    SoAnzFilter filter;
    int sortColumn = 0; // remembered column, shared with page TS6
    SoListView &list() { return *m_list; }
    int run();
    void FormActivate();

protected:
    bool event(QEvent *ev) override;

private:
    std::unique_ptr<Ui::TFSoAnz> ui;
    SoListView *m_list;
    Help *help;
};
