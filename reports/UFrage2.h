#pragma once
// TFFrage2: one or two columns, with or without the class, for the printed
// person list of the main window.

#include "reports/ReportCommands.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFFrage2;
}

class TFFrage2 : public QDialog {
    Q_OBJECT
public:
    explicit TFFrage2(QWidget *parent = nullptr);
    ~TFFrage2() override;

    Ui::TFFrage2 *ui() const { return m_ui.get(); }
    Frage2Antwort antwort() const;
    // Shows the dialog; the answer on "Drucken", nullopt otherwise.
    std::optional<Frage2Antwort> ask();

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::unique_ptr<Ui::TFFrage2> m_ui;
};
