#pragma once
// Content of the main window's page TS6 "Sondereinträge": the filter box and
// the list LVso.

#include "lending/SoListView.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFSoPage;
}

class TFSoPage : public QWidget {
    Q_OBJECT
public:
    // `sortColumn` is FSoAnz's remembered column.
    TFSoPage(DeskServices &s, int &sortColumn, QWidget *parent = nullptr);
    ~TFSoPage() override;

    SoListView &list() { return *m_list; }
    SoAnzFilter filter() const { return m_filter; }
    // Change handler of the four filter edits.
    void leTypFiltChange();
    // Entering the page: the filters are emptied and reset, the list filled
    // and sorted by the remembered column.
    void PageEnter();
    // The print button (TFMain.Button1Click): the list as shown.
    void Button1Click();
    Ui::TFSoPage *ui() const { return m_ui.get(); }

private:
    void clearFilterEdits();
    std::unique_ptr<Ui::TFSoPage> m_ui;
    DeskServices &s;
    int &sortColumn;
    SoListView *m_list;
    SoAnzFilter m_filter;
    bool busy = false;
};
