/*
 * Lets the user choose how a book set's copy list is printed, and prints it itself on Button2. The
 * copies shown are stored as keys when the dialog is built and looked up again when printing, so a
 * copy that is no longer found is skipped. The button group RG gives its three radio buttons ids 0
 * to 2, and antwort() returns that id together with the states of CAnz and CAusl.
 */
#include "reports/UFrage3.h"

#include "ui_UFrage3.h"

#include <QButtonGroup>

TFFrage3::TFFrage3(ReportEnv env, const QList<const TExemplar *> &gezeigt, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFFrage3>()), m_env(env) {
    m_ui->setupUi(this);
    for (const TExemplar *e : gezeigt)
        m_gezeigt.append(BerichtKey::exemplar(*e));
    m_rg = new QButtonGroup(this);
    m_rg->setObjectName(QStringLiteral("RG"));
    m_rg->addButton(m_ui->RG_0, 0);
    m_rg->addButton(m_ui->RG_1, 1);
    m_rg->addButton(m_ui->RG_2, 2);
    m_ui->RG_2->setChecked(true);
    // Called once by hand because setChecked does not emit idClicked, so CAusl's first state comes
    // from id 2.
    RGClick();
    connect(m_rg, &QButtonGroup::idClicked, this, [this] { RGClick(); });
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TFFrage3::~TFFrage3() = default;

Frage3Antwort TFFrage3::antwort() const {
    return {m_rg->checkedId(), m_ui->CAnz->isChecked(), m_ui->CAusl->isChecked()};
}

void TFFrage3::RGClick() {
    const int c = m_rg->checkedId();
    m_ui->CAusl->setVisible(c == 1 || c == 2);
    // Id 1 forces CAusl on and locks it. Id 2 unlocks it but keeps its check. Id 0 only hides it
    // and leaves its state as it was.
    if (c == 1) {
        m_ui->CAusl->setChecked(true);
        m_ui->CAusl->setEnabled(false);
    } else if (c == 2) {
        m_ui->CAusl->setEnabled(true);
    }
}

void TFFrage3::Button2Click() {
    QList<const TExemplar *> ex;
    for (const BerichtKey &k : m_gezeigt)
        if (const TExemplar *e = ExemplarOf(m_env.g, k))
            ex.append(e);
    Frage3Drucken(m_env, ex, antwort());
    accept();
}
