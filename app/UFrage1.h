#pragma once
// TFFrage1: "Standard-Buchdatei neu einrichten?" - asked before a viewed file
// may be changed. Button1 answers OK, Button2 Yes, B3 and closing Cancel.

#include "records/DataFileController.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFFrage1;
}

class TFFrage1 : public QDialog {
    Q_OBJECT
public:
    explicit TFFrage1(const Frage1Texts &texts, QWidget *parent = nullptr);
    ~TFFrage1() override;

    Frage1Result result() const { return m_result; }
    // Shows the question modally and frees it afterwards.
    static Frage1Result Ask(const Frage1Texts &texts, QWidget *parent = nullptr);

    Ui::TFFrage1 *ui() const { return m_ui.get(); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormActivate();
    std::unique_ptr<Ui::TFFrage1> m_ui;
    Frage1Texts m_texts;
    Frage1Result m_result = Frage1Result::Cancel;
};
