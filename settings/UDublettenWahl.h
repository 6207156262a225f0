#pragma once
// "Schüler zuordnen": picks which existing borrower an imported row of the same
// name is, or adds the imported rows as new borrowers.

#include "settings/ImportLogic.h"

#include <QButtonGroup>
#include <QDialog>

#include <memory>

namespace Ui {
class TFDublettenWahl;
}

class TFDublettenWahl : public QDialog, public DublettenChooser {
    Q_OBJECT
public:
    TFDublettenWahl(Prompts &prompts, QWidget *parent = nullptr);
    ~TFDublettenWahl() override;

    // Shows the choice modally; true when it ended with Ok.
    bool Choose(DublettenWahlLogic &wahl) override;

    // Prepares the dialog for `wahl` (run when shown; tests call it directly).
    void FormActivate(DublettenWahlLogic &wahl);
    void ListViewVorhChange();
    void RadioGroup1Click(int item);
    void Button1Click();

    Ui::TFDublettenWahl *ui() const { return m_ui.get(); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillLists();
    void syncSelection();
    std::unique_ptr<Ui::TFDublettenWahl> m_ui;
    Prompts &m_prompts;
    DublettenWahlLogic *m_wahl = nullptr;
    QButtonGroup m_choice;
    bool m_busy = false;
    bool m_activatePending = false;
};
