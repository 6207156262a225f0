/*
 * Runs the three small dialogs of the label window. The copy-range dialog fills its fields from
 * AuswahlActivate, hands the typed texts to AuswahlOk and keeps a range only when one is returned.
 * The page-setup dialog presets and reads four spin fields, shows the margins held in the shared
 * TGlobals and edits them through the margins dialog. Its Ok leaves the checking to
 * BarcodeEtiketten::EinrichtFehler. Both fill their fields on every program-caused show, so each
 * exec() starts from current data.
 */
#include "reports/UBarcodeDialoge.h"

#include "platform/Prompts.h"
#include "records/Globals.h"
#include "reports/BarcodeEtiketten.h"
#include "ui_UAuswahl.h"
#include "ui_UBarcodeRand.h"
#include "ui_UEinricht.h"

#include <QShowEvent>

// --- TFAuswahl ---

TFAuswahl::TFAuswahl(const TBuchSatz &set, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFAuswahl>()), m_set(set), m_prompts(prompts) {
    m_ui->setupUi(this);
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TFAuswahl::~TFAuswahl() = default;

void TFAuswahl::showEvent(QShowEvent *e) {
    // Only a show the program causes (show or exec) refills the fields; a spontaneous show from
    // the window system, such as a restore, leaves typed input alone.
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate();
}

void TFAuswahl::FormActivate() {
    // focusOk decides whether Ok gets the focus or the first field is selected for typing at once.
    const AuswahlStart a = AuswahlActivate(m_set);
    m_ui->Label2->setText(a.Label2);
    m_ui->Edit1->setText(a.Edit1);
    m_ui->Edit2->setText(a.Edit2);
    if (a.focusOk) {
        m_ui->Button1->setFocus();
    } else {
        m_ui->Edit1->setFocus();
        m_ui->Edit1->selectAll();
    }
}

void TFAuswahl::Button1Click() {
    // Enter in the first field goes on to the second.
    if (focusWidget() == m_ui->Edit1) {
        m_ui->Edit2->setFocus();
        m_ui->Edit2->selectAll();
        return;
    }
    QString e1 = m_ui->Edit1->text(), e2 = m_ui->Edit2->text();
    bool cancelled = false;
    // The texts go to AuswahlOk as variables and are written back below, so any change it makes to
    // them shows in the fields.
    const auto r = AuswahlOk(e1, e2, m_prompts, cancelled);
    if (cancelled) {
        reject();
        return;
    }
    m_ui->Edit1->setText(e1);
    m_ui->Edit2->setText(e2);
    // Without a result the dialog stays open for correction; Bereich keeps {-1, -1} until a range
    // has been accepted.
    if (r) {
        m_bereich = *r;
        accept();
    }
}

// --- TFEinricht ---

TFEinricht::TFEinricht(TGlobals &g, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFEinricht>()), m_g(g), m_prompts(prompts) {
    m_ui->setupUi(this);
    // The numbers take what is typed; Ok checks them.
    m_ui->Edit1->setLimits(1, BarcodeEtiketten::kMaxFelder);
    m_ui->Edit2->setLimits(1, BarcodeEtiketten::kMaxFelder);
    m_ui->Edit3->setLimits(1, BarcodeEtiketten::kMaxStartFeld);
    m_ui->Edit4->setLimits(1, BarcodeEtiketten::kMaxStartFeld);
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TFEinricht::~TFEinricht() = default;

void TFEinricht::Preset(int spalten, int zeilen, int startSpalte, int startZeile) {
    m_ui->Edit1->setValue(spalten);
    m_ui->Edit2->setValue(zeilen);
    m_ui->Edit3->setValue(startSpalte);
    m_ui->Edit4->setValue(startZeile);
}

int TFEinricht::Spalten() const {
    return m_ui->Edit1->value();
}
int TFEinricht::Zeilen() const {
    return m_ui->Edit2->value();
}
int TFEinricht::StartSpalte() const {
    return m_ui->Edit3->value();
}
int TFEinricht::StartZeile() const {
    return m_ui->Edit4->value();
}

void TFEinricht::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TFEinricht::FormShow() {
    m_ui->Edit6->setText(RandMmText(m_g.SeitenrandLinks));
    m_ui->Edit7->setText(RandMmText(m_g.SeitenrandOben));
    m_ui->Edit8->setText(RandMmText(m_g.SeitenrandRechts));
    m_ui->Edit9->setText(RandMmText(m_g.SeitenrandUnten));
}

void TFEinricht::Button1Click() {
    TFBarcodeRand rand(this);
    rand.ui()->EdO->setText(RandMmText(m_g.SeitenrandOben));
    rand.ui()->EdL->setText(RandMmText(m_g.SeitenrandLinks));
    rand.ui()->EdR->setText(RandMmText(m_g.SeitenrandRechts));
    rand.ui()->EdU->setText(RandMmText(m_g.SeitenrandUnten));
    if (rand.exec() != QDialog::Accepted)
        return;
    // Only after Ok are the margins written into the shared TGlobals, so the change outlives this
    // dialog; FormShow then refreshes the four display fields.
    m_g.SeitenrandOben = RandAusMm(rand.ui()->EdO->text(), 11.2);
    m_g.SeitenrandLinks = RandAusMm(rand.ui()->EdL->text(), 10.1);
    m_g.SeitenrandRechts = RandAusMm(rand.ui()->EdR->text(), 10.0);
    m_g.SeitenrandUnten = RandAusMm(rand.ui()->EdU->text(), 11.0);
    FormShow();
}

void TFEinricht::Button2Click() {
    QString name;
    const QString fehler =
        BarcodeEtiketten::EinrichtFehler(Spalten(), Zeilen(), StartSpalte(), StartZeile(), &name);
    if (fehler.isEmpty()) {
        accept();
        return;
    }
    m_prompts.message({fehler, windowTitle(), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
    // When the name matches no spin box, findChild gives null and the focus stays where it was.
    if (auto *feld = findChild<QSpinBox *>(name)) {
        feld->setFocus();
        feld->selectAll();
    }
}

// --- TFBarcodeRand ---

TFBarcodeRand::TFBarcodeRand(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFBarcodeRand>()) {
    m_ui->setupUi(this);
    // The caller reads the margin fields itself after exec(); this dialog only accepts or rejects.
    connect(m_ui->B_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->B_canc, &QPushButton::clicked, this, &QDialog::reject);
}

TFBarcodeRand::~TFBarcodeRand() = default;
