#pragma once
// TFFrage3: how the copy list of a book set is to be printed. It is given the
// set's copies in the order the book-set dialog shows them (kept by key) and
// prints on "Drucken".

#include "reports/ReportCommands.h"

#include <QDialog>

#include <memory>

class QButtonGroup;

namespace Ui {
class TFFrage3;
}

class TFFrage3 : public QDialog {
    Q_OBJECT
public:
    TFFrage3(ReportEnv env, const QList<const TExemplar *> &gezeigt, QWidget *parent = nullptr);
    ~TFFrage3() override;

    Ui::TFFrage3 *ui() const { return m_ui.get(); }
    QButtonGroup *rg() const { return m_rg; }
    Frage3Antwort antwort() const;

    void RGClick();
    void Button2Click();

private:
    std::unique_ptr<Ui::TFFrage3> m_ui;
    ReportEnv m_env;
    QList<BerichtKey> m_gezeigt;
    QButtonGroup *m_rg;
};
