/*
 * Asks one question with three answers, with the labels filled from Frage1Texts. Each button
 * stores its answer before closing, and every show resets the answer to Cancel, so closing the
 * window any other way reads as Cancel. Ask runs the dialog modally and returns the answer.
 */
#include "app/UFrage1.h"

#include "ui_UFrage1.h"

TFFrage1::TFFrage1(const Frage1Texts &texts, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFFrage1>()), m_texts(texts) {
    m_ui->setupUi(this);
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] {
        m_result = Frage1Result::Ok;
        accept();
    });
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] {
        m_result = Frage1Result::Yes;
        accept();
    });
    connect(m_ui->B3, &QPushButton::clicked, this, [this] {
        m_result = Frage1Result::Cancel;
        reject();
    });
    FormActivate();
}

TFFrage1::~TFFrage1() = default;

void TFFrage1::FormActivate() {
    m_ui->L2->setText(m_texts.L2);
    m_ui->L3->setText(m_texts.L3);
    // The texts use CR as line break.
    m_ui->Label1->setText(QString(m_texts.Label1).replace(u'\r', u'\n'));
    m_ui->Label2->setText(m_texts.Label2);
    m_ui->Label3->setText(m_texts.Label3);
}

void TFFrage1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    m_result = Frage1Result::Cancel;
    FormActivate();
    // Focus starts on the Cancel button.
    m_ui->B3->setFocus();
}

Frage1Result TFFrage1::Ask(const Frage1Texts &texts, QWidget *parent) {
    // The dialog lives on the stack and is gone once Ask returns.
    TFFrage1 dlg(texts, parent);
    dlg.exec();
    return dlg.result();
}
