/*
 * Asks how the person list is to be printed. RadioButton1 starts checked, BOk accepts and BAb
 * rejects. ask() turns the modal result into the check states of RB and CB, or into nothing when
 * the dialog is not accepted.
 */
#include "reports/UFrage2.h"

#include "ui_UFrage2.h"

TFFrage2::TFFrage2(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TFFrage2>()) {
    m_ui->setupUi(this);
    m_ui->RadioButton1->setChecked(true);
    m_ui->Label2->setText(
        QStringLiteral("Sie können die Schülerliste wie angezeigt drucken. Wenn Ihnen die "
                       "Sortierung nicht zusagt, brechen Sie ab und sortieren die Liste nach einem "
                       "anderen Kriterium:"));
    connect(m_ui->BAb, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->BOk, &QPushButton::clicked, this, &QDialog::accept);
}

TFFrage2::~TFFrage2() = default;

Frage2Antwort TFFrage2::antwort() const {
    return {m_ui->RB->isChecked(), m_ui->CB->isChecked()};
}

std::optional<Frage2Antwort> TFFrage2::ask() {
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return antwort();
}

void TFFrage2::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Runs after the base handler so that BOk gets the focus once the dialog is on screen.
    m_ui->BOk->setFocus();
}
