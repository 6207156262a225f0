/*
 * Shows the properties of one copy and lets the user edit its comment. FormActivate fills every
 * label from MakeExemplarTexts on each show and sets up the buttons for read-only or edit mode.
 * Button2 stores a changed comment, writes the set's temporary file and marks the data modified;
 * the dialog is accepted only in that case.
 */
#include "app/UExmplCmmt.h"

#include "ui_UExmplCmmt.h"

TFExmplCmmt::TFExmplCmmt(TGlobals &g, std::function<void(const TBuchSatz &)> saveTemp,
                         QWidget *parent)
    : QDialog(parent), g(g), m_saveTemp(std::move(saveTemp)),
      m_ui(std::make_unique<Ui::TFExmplCmmt>()) {
    m_ui->setupUi(this);
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TFExmplCmmt::Button2Click);
    // Only user edits enable saving, so the text set by FormActivate leaves Button2 disabled.
    connect(m_ui->Edit1, &QLineEdit::textEdited, this, [this] {
        m_ui->Button2->setEnabled(true);
        m_ui->Button1->setDefault(false);
        m_ui->Button2->setDefault(true);
    });
}

TFExmplCmmt::~TFExmplCmmt() = default;

void TFExmplCmmt::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TFExmplCmmt::FormActivate() {
    // Without a copy, the previous contents stay.
    if (!Exemplar)
        return;
    const BookSet::ExemplarTexts t = BookSet::MakeExemplarTexts(g, *Exemplar);
    setWindowTitle(t.caption);
    m_ui->S1->setText(t.S1);
    m_ui->S2->setText(t.S2);
    m_ui->S3->setText(t.S3);
    m_ui->S4->setText(t.S4);
    m_ui->M1->setText(t.M1);
    m_ui->LState->setVisible(t.lStateVisible);
    m_ui->LState->setText(t.LState);
    m_ui->ST1->setText(t.ST1);
    m_ui->ST2->setText(t.ST2);
    m_ui->LSnr->setText(t.LSnr);
    m_ui->Label3->setText(t.Label3);
    m_ui->LRD->setText(t.LRD);
    m_ui->LAD->setText(t.LAD);
    m_ui->LAA->setText(t.LAA);
    m_ui->Edit1->setText(t.Edit1);
    m_ui->Edit1->setReadOnly(NurLesen);
    QPalette pal = m_ui->Edit1->palette();
    // Read-only mode shows a grey field; otherwise the dialog's own base colour is restored, since
    // the dialog is reused.
    pal.setColor(QPalette::Base,
                 NurLesen ? QColor(0xD0, 0xD0, 0xD0) : palette().color(QPalette::Base));
    m_ui->Edit1->setPalette(pal);
    // Read-only mode hides Button1 and leaves Button2 as the way to close.
    if (NurLesen) {
        m_ui->Button1->setVisible(false);
        m_ui->Button2->setEnabled(true);
        m_ui->Button2->setDefault(true);
        m_ui->Button2->setFocus();
    } else {
        m_ui->Button1->setVisible(true);
        m_ui->Button1->setDefault(true);
        m_ui->Button2->setDefault(false);
        m_ui->Button2->setEnabled(false);
        m_ui->Edit1->setFocus();
        m_ui->Edit1->selectAll();
    }
}

void TFExmplCmmt::Button2Click() {
    // The dialog is accepted only when the comment is editable and ApplyKommentar reports a
    // change; every other case rejects, read-only included.
    if (!NurLesen && Exemplar && BookSet::ApplyKommentar(*Exemplar, m_ui->Edit1->text())) {
        if (Exemplar->BuchSatz && m_saveTemp)
            m_saveTemp(*Exemplar->BuchSatz);
        g.Modified = true;
        accept();
        return;
    }
    reject();
}
