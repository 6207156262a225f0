/*
 * Dialog around ChangePwOk: Ok passes both field texts and whether the first field has focus, and
 * the returned step decides focus, clearing, accept or reject. run() clears the fields before
 * every exec. Enter is routed to the focused button or, from a field, to Ok.
 */
#include "settings/UChangePw.h"

#include "platform/Services.h"
#include "settings/ChangePwLogic.h"
#include "ui_UChangePw.h"

#include <QKeyEvent>
#include <QPushButton>

TFChangePw::TFChangePw(TPasswoerter &pw, SettingsStore &store, Prompts &prompts, Help *help,
                       QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFChangePw>()), m_pw(pw), m_store(store),
      m_prompts(prompts), m_help(help) {
    m_ui->setupUi(this);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TFChangePw::Button2Click);
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
}

TFChangePw::~TFChangePw() = default;

// Runs before each exec, so no typed text survives from an earlier run.
void TFChangePw::FormActivate() {
    m_ui->Edit2->clear();
    m_ui->Edit3->clear();
    m_ui->Edit2->setFocus();
}

int TFChangePw::run() {
    FormActivate();
    return exec();
}

void TFChangePw::keyPressEvent(QKeyEvent *e) {
    // Without a Help, F1 goes on to QDialog's own handling.
    if (e->key() == Qt::Key_F1 && m_help) {
        m_help->showContext(7515);
        return;
    }
    // Enter presses Ok from the fields (Ok decides by the focus), a focused
    // button presses that button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()))
            b->click();
        else
            Button2Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFChangePw::Button2Click() {
    // ZuEdit3 moves to the repeat field with its text selected, and Leeren empties both fields.
    // Gespeichert accepts, so run() returns Accepted, while Fehlgeschlagen rejects.
    switch (ChangePwOk(m_ui->Edit2->hasFocus(), m_ui->Edit2->text(), m_ui->Edit3->text(), m_pw,
                       m_store, m_prompts)) {
    case ChangePwSchritt::ZuEdit3:
        m_ui->Edit3->setFocus();
        m_ui->Edit3->selectAll();
        break;
    case ChangePwSchritt::Leeren:
        m_ui->Edit2->clear();
        m_ui->Edit3->clear();
        m_ui->Edit2->setFocus();
        break;
    case ChangePwSchritt::ZurueckEdit2:
        m_ui->Edit2->setFocus();
        break;
    case ChangePwSchritt::Gespeichert:
        accept();
        break;
    case ChangePwSchritt::Fehlgeschlagen:
        reject();
        break;
    }
}
