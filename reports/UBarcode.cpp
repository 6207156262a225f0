/*
 * A dialog for printing barcode labels that sits over BarcodeEtiketten, which holds the chosen
 * set, range and layout; the dialog shows that object's texts and passes each button on to it.
 * m_shown pairs the logic's FormShow and FormHide, even when the dialog is destroyed while still
 * visible. The set is chosen through the callback m_waehle, then the range through TFAuswahl;
 * TFEinricht edits the layout, and BitBtn4 opens the single-picture dialog with the shared
 * SchuelerBarcodeBild.
 */
#include "reports/UBarcode.h"

#include "platform/Services.h"
#include "records/Globals.h"
#include "reports/BarcodeEtiketten.h"
#include "reports/PrintDevice.h"
#include "reports/UBarcodeDialoge.h"
#include "reports/USchueBarcode.h"
#include "ui_UBarcode.h"

#include <QKeyEvent>

TFBarcode::TFBarcode(BarcodeEtiketten &logic, SchuelerBarcodeBild &bild, TGlobals &g,
                     Prompts &prompts, Help &help, PrintTarget &target, BuchsatzWahl waehle,
                     QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFBarcode>()), m_logic(logic), m_bild(bild),
      m_g(g), m_prompts(prompts), m_help(help), m_target(target), m_waehle(std::move(waehle)) {
    m_ui->setupUi(this);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(m_ui->SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // reject hides the dialog, so hideEvent still runs FormHide.
    connect(m_ui->BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
}

TFBarcode::~TFBarcode() {
    // A dialog destroyed without being hidden still gives the logic its FormHide.
    if (m_shown)
        FormHide();
}

void TFBarcode::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Window-system shows such as a restore are skipped, and m_shown keeps FormShow to one call
    // per real show.
    if (!e->spontaneous() && !m_shown)
        FormShow();
}

void TFBarcode::hideEvent(QHideEvent *e) {
    if (!e->spontaneous() && m_shown)
        FormHide();
    QDialog::hideEvent(e);
}

void TFBarcode::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F1) {
        // F1 opens this dialog's help context and is not passed on to the base class.
        m_help.showContext(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFBarcode::FormShow() {
    m_shown = true;
    m_logic.FormShow();
    ShowLayout();
    showRange();
    m_ui->Label1->setText(m_target.currentPrinter());
}

void TFBarcode::FormHide() {
    m_shown = false;
    m_logic.FormHide();
}

void TFBarcode::ShowLayout() {
    const BarcodeEtiketten::LayoutTexts t = m_logic.ShowLayout();
    m_ui->Edit8->setText(t.Edit8);
    m_ui->Edit9->setText(t.Edit9);
    m_ui->Edit10->setText(t.Edit10);
}

// The chosen set and range as they are now: a set deleted meanwhile, or one
// of another data file, shows no longer.
void TFBarcode::showRange() {
    const TBuchSatz *set = m_logic.BarcodeBuchSatz();
    m_ui->Edit6->setText(set ? set->Signatur : QString());
    m_ui->Edit7->setText(set ? m_logic.Edit7Text() : QString());
    m_ui->Edit11->setText(set ? m_logic.Edit11Text() : QString());
}

void TFBarcode::BitBtn1Click() {
    // Without a callback the button does nothing.
    if (!m_waehle)
        return;
    const TBuchSatz *bisher = m_logic.BarcodeBuchSatz();
    const std::optional<QString> chosen = m_waehle(bisher ? bisher->Signatur : QString());
    if (!chosen)
        return;
    m_logic.SetBuchSatz(*chosen);
    // Read again after SetBuchSatz: an unknown signature gives no set, which clears Edit6 and
    // skips the range dialog.
    const TBuchSatz *set = m_logic.BarcodeBuchSatz();
    m_ui->Edit6->setText(set ? set->Signatur : QString());
    if (!set)
        return;
    TFAuswahl auswahl(*set, m_prompts, this);
    if (auswahl.exec() == QDialog::Accepted) {
        // The range changes only on OK; cancelling keeps the previous one.
        m_logic.BereichBestaetigt(auswahl.Bereich().first, auswahl.Bereich().second);
        showRange();
    }
}

void TFBarcode::SpeedButton2Click() {
    TFEinricht einricht(m_g, m_prompts, this);
    // The layout dialog starts from the current values.
    einricht.Preset(m_logic.Spalten, m_logic.Zeilen, m_logic.StartSpalte, m_logic.StartZeile);
    if (einricht.exec() != QDialog::Accepted)
        return;
    m_logic.EinrichtOk(einricht.Spalten(), einricht.Zeilen(), einricht.StartSpalte(),
                       einricht.StartZeile());
    // EinrichtOk may change the layout texts, so Edit8 to Edit10 are refilled.
    ShowLayout();
}

void TFBarcode::BitBtn2Click() {
    m_logic.Drucken();
    // The printer was read again: the window names the one the print went to.
    m_ui->Label1->setText(m_target.currentPrinter());
}

void TFBarcode::BitBtn4Click() {
    TFSchueBarcode dlg(m_bild, m_prompts, m_help, this);
    dlg.exec();
}
