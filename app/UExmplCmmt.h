#pragma once
// TFExmplCmmt: the properties of one copy and of its set, with the copy's
// comment editable unless NurLesen. Lives for the run.

#include "app/BookSetCommands.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFExmplCmmt;
}

class TFExmplCmmt : public QDialog {
    Q_OBJECT
public:
    // `saveTemp` writes the set's temporary file after a changed comment.
    TFExmplCmmt(TGlobals &g, std::function<void(const TBuchSatz &)> saveTemp,
                QWidget *parent = nullptr);
    ~TFExmplCmmt() override;

    Ui::TFExmplCmmt *ui() const { return m_ui.get(); }

    TExemplar *Exemplar = nullptr; // set by the caller before showing
    bool NurLesen = false;

    void Button2Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormActivate();

    TGlobals &g;
    std::function<void(const TBuchSatz &)> m_saveTemp;
    std::unique_ptr<Ui::TFExmplCmmt> m_ui;
};
