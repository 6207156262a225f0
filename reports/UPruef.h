#pragma once
// Content of the main window's page "Extras": the review lists. The lists
// are computed in ReviewLists; this widget shows them, sorts them, acts on a
// double click and prints them.

#include "reports/ReviewLists.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class SettingsStore;
struct ReportEnv;
namespace Ui {
class TFPruefPage;
}

class TFPruefPage : public QWidget {
    Q_OBJECT
public:
    TFPruefPage(ReportEnv &env, SettingsStore &store, PruefHost &host, QWidget *parent = nullptr);
    ~TFPruefPage() override;

    Ui::TFPruefPage *ui() const { return m_ui.get(); }
    int tab() const;
    int item() const;
    const QList<PruefRow> &rows() const { return m_rows; }

    // --- handlers ---
    void TC2Change();
    void PrueLBClick();
    void CoBo1Change();
    void CB100Click();
    void lvprueColumnClick(int column);
    void lvprueDblClick();
    void AnzDruClick();

    // --- the page ---
    // Entering the page: the persons tab, its change handling, the printer hint.
    void PageEnter();
    // Leaving the page: no rows, no columns.
    void PageLeave();
    // The data changed under the page (a file opened, records deleted): the
    // shown list is built again from the records.
    void DataChanged();
    // Menu jumps: the tab (with its change handling when it changes) and the
    // list item (with its click handling when it changes).
    void selectTab(int tab);
    void chooseItem(int item);
    void focusItem(int item);
    void focusCB100();

private:
    void setItem(int item);
    void setColumns(const QList<PruefColumn> &cols);
    void showRows();
    void finishFill();
    void fill();

    std::unique_ptr<Ui::TFPruefPage> m_ui;
    ReportEnv &env;
    SettingsStore &store;
    PruefHost &host;
    QButtonGroup *m_group;
    QList<PruefColumn> m_columns;
    QList<PruefRow> m_rows;
    bool m_busy = false;
};
