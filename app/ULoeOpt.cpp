/*
 * Offers three delete options as radio buttons; B2 confirms and B1 cancels, and the caller reads
 * and sets the choice as an index.
 */
#include "app/ULoeOpt.h"

#include "ui_ULoeOpt.h"

TFLoeOpt::TFLoeOpt(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TFLoeOpt>()) {
    m_ui->setupUi(this);
    connect(m_ui->B2, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->B1, &QPushButton::clicked, this, &QDialog::reject);
}

TFLoeOpt::~TFLoeOpt() = default;

int TFLoeOpt::itemIndex() const {
    if (m_ui->RG0->isChecked())
        return 0;
    if (m_ui->RG1->isChecked())
        return 1;
    if (m_ui->RG2->isChecked())
        return 2;
    return -1;
}

void TFLoeOpt::setItemIndex(int i) {
    QRadioButton *b[3] = {m_ui->RG0, m_ui->RG1, m_ui->RG2};
    // An index outside 0 to 2 changes nothing, so the previous choice stays.
    if (i >= 0 && i < 3)
        b[i]->setChecked(true);
}
