#pragma once
// TFChangePw "Passwort ändern": the new administrator password, typed twice.

#include <QDialog>

#include <memory>

class Help;
class Prompts;
class SettingsStore;
struct TPasswoerter;

namespace Ui {
class TFChangePw;
}

class TFChangePw : public QDialog {
    Q_OBJECT
public:
    TFChangePw(TPasswoerter &pw, SettingsStore &store, Prompts &prompts, Help *help,
               QWidget *parent = nullptr);
    ~TFChangePw() override;
    Ui::TFChangePw *ui() const { return m_ui.get(); }

    // FormActivate, then the dialog; QDialog::Accepted when the password was changed.
    int run();
    void Button2Click();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void FormActivate();
    std::unique_ptr<Ui::TFChangePw> m_ui;
    TPasswoerter &m_pw;
    SettingsStore &m_store;
    Prompts &m_prompts;
    Help *m_help;
};
