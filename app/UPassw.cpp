/*
 * A masked password dialog and the prompts adapter that uses it. setTexts (or setProgrammstart)
 * stores the caption and prompt, and every show applies them again while emptying and focusing the
 * field. TFPasswPrompts::password builds a fresh dialog for each question and returns the typed
 * text only when the dialog is accepted.
 */
#include "app/UPassw.h"

#include "records/Passwords.h"
#include "ui_UPassw.h"

TFPassw::TFPassw(QWidget *parent) : QDialog(parent), ui(new Ui::TFPassw) {
    ui->setupUi(this);
    ui->Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // shown as "*"
    connect(ui->Button1, &QPushButton::clicked, this, &TFPassw::Button1Click);
}

TFPassw::~TFPassw() {
    delete ui;
}

void TFPassw::setProgrammstart(bool on) {
    Programmstart = on;
    setTexts(PasswortCaption(on), PasswortPrompt(on));
}

void TFPassw::setTexts(const QString &caption, const QString &prompt) {
    m_caption = caption;
    m_prompt = prompt;
    setWindowTitle(caption);
    ui->Label1->setText(prompt);
}

QString TFPassw::passwort() const {
    return ui->Edit1->text();
}

void TFPassw::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TFPassw::FormActivate() {
    ui->Edit1->clear();
    ui->Edit1->setFocus();
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    ui->Label1->setText(m_prompt);
}

void TFPassw::Button1Click() {
    accept();
}

std::optional<QString> TFPasswPrompts::password(const QString &caption, const QString &prompt) {
    TFPassw dlg(m_parent);
    dlg.setTexts(caption, prompt);
    // Closing the window or pressing Escape rejects the dialog, which gives no value instead of an
    // empty password.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.passwort();
}
