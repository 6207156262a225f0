#pragma once
// TFDoppel: merges the selected person with its twin of the other kind (one
// typed by hand without an ID, one imported with an ID).

#include <QDialog>

#include <memory>

class TGlobals;

namespace Ui {
class TFDoppel;
}

class TFDoppel : public QDialog {
    Q_OBJECT
public:
    // `person`: the number of the person selected in the main window.
    TFDoppel(TGlobals &g, int person, QWidget *parent = nullptr);
    ~TFDoppel() override;

    Ui::TFDoppel *ui() const { return m_ui.get(); }
    int SortSpalte() const { return m_sortSpalte; }
    // After Ok: the number the two persons go on under.
    int Survivor() const { return m_survivor; }
    // Fills LV with the partners, sorted by SortSpalte.
    void FillList();

private:
    void FormActivate();
    void BOkClick();

    std::unique_ptr<Ui::TFDoppel> m_ui;
    TGlobals &g;
    int m_person;
    int m_sortSpalte = 0;
    int m_survivor = 0;
};
