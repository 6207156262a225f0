/*
 * The user options dialog. toControls copies an OptionenWerte from LoadOptionen into the widgets,
 * fromControls reads them back, and on Ok ApplyOptionen decides whether the dialog may close.
 * Three button groups give their radios ids 0 and 1, which are the stored values. m_loading keeps
 * the changes toControls makes from counting as user edits of the year-group aliases. The two
 * colour shapes keep their colour as a BGR number in a widget property and open a colour dialog
 * when clicked.
 */
#include "settings/UOpt.h"

#include "platform/Services.h"
#include "platform/gui/QtPrompts.h"
#include "ui_UOpt.h"

#include <QColorDialog>
#include <QProxyStyle>
#include <QTabBar>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Splits a $00BBGGRR value: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor colourOf(quint32 c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
// The inverse of colourOf; the alpha channel is dropped.
quint32 bgrOf(const QColor &c) {
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// Page tabs with less room beside their captions, so that all nine fit in one row.
class CompactTabStyle : public QProxyStyle {
public:
    // Only the horizontal padding of the tabs is reduced, to 10 px; every other metric comes from
    // the base style.
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        if (metric == PM_TabBarTabHSpace)
            return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
} // namespace

TFOptionen::TFOptionen(OptionsHost &host, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFOptionen>()), m_host(host) {
    m_ui->setupUi(this);
    m_radioGroup1.addButton(m_ui->RadioGroup1Item0, 0);
    m_radioGroup1.addButton(m_ui->RadioGroup1Item1, 1);
    m_rgSc.addButton(m_ui->RGScItem0, 0);
    m_rgSc.addButton(m_ui->RGScItem1, 1);
    m_rgJhgWahl.addButton(m_ui->RG_jhgWahlItem0, 0);
    m_rgJhgWahl.addButton(m_ui->RG_jhgWahlItem1, 1);

    // Each of the four combo boxes lists the sizes of its own list font, so a stored size that is
    // missing from that list finds no entry in toControls.
    QComboBox *combos[] = {m_ui->ComboBox1, m_ui->ComboBox2, m_ui->ComboBox3, m_ui->ComboBox4};
    for (int i = 0; i < 4; ++i)
        for (int size : OptionenFontSizes(OptionenFontFromEight(OptionList(i))))
            combos[i]->addItem(QString::number(size));

    // Four fixed rows for years 10 to 13. The year column is enabled but not editable; only the
    // name column can be changed.
    QTableWidget *t = m_ui->ValueListEditor1;
    t->setColumnCount(2);
    t->setRowCount(4);
    t->setHorizontalHeaderLabels({QStringLiteral("Jahrgang"), QStringLiteral("Bezeichnung")});
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < 4; ++r) {
        auto *key = new QTableWidgetItem(QString::number(10 + r));
        key->setFlags(Qt::ItemIsEnabled);
        t->setItem(r, 0, key);
        t->setItem(r, 1, new QTableWidgetItem);
    }
    // A change counts as an edit only outside toControls, which sets m_loading while it runs.
    connect(t, &QTableWidget::itemChanged, this, [this] {
        if (!m_loading)
            m_aliasesEdited = true;
    });

    // Clicks on the shapes reach eventFilter.
    for (QFrame *shape : {m_ui->Shape1, m_ui->Shape2}) {
        shape->setMinimumSize(60, 24);
        shape->setCursor(Qt::PointingHandCursor);
        shape->installEventFilter(this);
    }
    connect(m_ui->Button1, &QPushButton::clicked, this,
            [this] { m_host.playHinweisTon(m_ui->CBsound->isChecked()); });
    connect(m_ui->BOk, &QPushButton::clicked, this, &TFOptionen::BOkClick);
    connect(m_ui->BCanc, &QPushButton::clicked, this, &QDialog::reject);
    // Every page's tab is shown in full, in one row that fits a 1024 px screen.
    auto *tabStyle = new CompactTabStyle;
    // setStyle does not take ownership of a style, so parenting the style to the dialog deletes it
    // together with the dialog.
    tabStyle->setParent(this);
    m_ui->PageControl1->tabBar()->setStyle(tabStyle);
    m_ui->PageControl1->setUsesScrollButtons(false);
    m_ui->PageControl1->setElideMode(Qt::ElideNone);
    m_ui->PageControl1->setCurrentIndex(0);
}

TFOptionen::~TFOptionen() = default;

// Reloads from the settings before each showing, so a cancelled run leaves nothing behind for the
// next one.
int TFOptionen::run() {
    FormActivate();
    return exec();
}

void TFOptionen::FormActivate() {
    m_ui->Label3->setText(QtPrompts::displayText(QStringLiteral(
        "Welche Klassen-Bezeichnung möchten Sie für Lehrerinnen und Lehrer verwenden?\r\nDiese "
        "Gruppe finden Sie dann auch bei den Jahrgangsstufen, wenn Sie die Ausleihe oder Rückgabe "
        "für einen Kurs bearbeiten.\r\n\r\n(Empfehlenswert: 01 oder Le oder Leh - jedenfalls kurz "
        "und einprägsam!)")));
    m_ui->Label6->setText(QStringLiteral(
        "Wenn ihr Scanner für eine US-Tastatur statt für eine deutsche konfiguriert ist, gibt er "
        "für ein gescanntes Z ein Y aus (und umgekehrt). Statt den Scanner zu konfigurieren, "
        "können Sie hier den Tausch einschalten, was aber nur nötig ist, falls Ihre Signaturen Y "
        "oder Z enthalten:"));
    m_ui->Label9->setText(QStringLiteral(
        "Bei Tastatureingabe werden Signatur und Exemplarnummer in getrennte Felder eingegeben, "
        "oft auch nur eine Exemplarnummer. Der Scanner liest stets beides zusammen ein, daher "
        "soll die Scannereingabe automatisch erkannt werden. 2 Möglichkeiten:"));
    // The controls are loaded after the label texts are set, and the focus starts on Cancel.
    toControls(LoadOptionen(m_host));
    m_ui->BCanc->setFocus();
}

// Sets every control while m_loading is true, and button(id) expects the stored radio ids to be 0
// or 1. A font size of 0 clears the combo to index -1, and a size that is not in the list also
// ends at -1 because findText returns -1. m_aliasesEdited is reset after the table is filled.
void TFOptionen::toControls(const OptionenWerte &w) {
    m_loading = true;
    m_ui->ChkKmtRueck->setChecked(w.ChkKmtRueck);
    m_ui->ChkKmtAusl->setChecked(w.ChkKmtAusl);
    m_ui->ChBKommConstA->setChecked(w.ChBKommConstA);
    m_ui->KommBearbErlauben->setChecked(w.KommBearbErlauben);
    m_radioGroup1.button(w.RadioGroup1)->setChecked(true);
    m_ui->ChKlausMitJg->setChecked(w.ChKlausMitJg);
    m_ui->ChkKmtAuslK->setChecked(w.ChkKmtAuslK);
    m_ui->CheckBox1->setChecked(w.CheckBox1);
    setShapeColour(m_ui->Shape1, w.Shape1);
    setShapeColour(m_ui->Shape2, w.Shape2);
    m_ui->Edit1->setText(w.Edit1);
    m_ui->CB_YZ->setChecked(w.CB_YZ);
    m_rgSc.button(w.RGSc)->setChecked(true);
    // The visibility of RGSc is kept in a member so that fromControls returns it unchanged,
    // whether the group is hidden or not.
    m_rgScVisible = w.RGScVisible;
    m_ui->RGSc->setVisible(w.RGScVisible);
    m_ui->Label9->setVisible(w.RGScVisible);
    m_ui->CBsound->setChecked(w.CBsound);
    QComboBox *combos[] = {m_ui->ComboBox1, m_ui->ComboBox2, m_ui->ComboBox3, m_ui->ComboBox4};
    for (int i = 0; i < 4; ++i)
        combos[i]->setCurrentIndex(
            w.fontSizes[size_t(i)] > 0 ? combos[i]->findText(QString::number(w.fontSizes[size_t(i)]))
                                       : -1);
    for (int r = 0; r < 4; ++r)
        m_ui->ValueListEditor1->item(r, 1)->setText(w.aliases[size_t(r)]);
    m_aliasesEdited = false;
    m_rgJhgWahl.button(w.RG_jhgWahl)->setChecked(true);
    m_ui->ChSoDruck->setChecked(w.ChSoDruck);
    m_loading = false;
}

// Reads all controls back. An unselected font combo gives 0, the same value toControls treats as
// no size, and a radio group with no checked button gives -1 from checkedId.
OptionenWerte TFOptionen::fromControls() const {
    OptionenWerte w;
    w.ChkKmtRueck = m_ui->ChkKmtRueck->isChecked();
    w.ChkKmtAusl = m_ui->ChkKmtAusl->isChecked();
    w.ChBKommConstA = m_ui->ChBKommConstA->isChecked();
    w.KommBearbErlauben = m_ui->KommBearbErlauben->isChecked();
    w.RadioGroup1 = m_radioGroup1.checkedId();
    w.ChKlausMitJg = m_ui->ChKlausMitJg->isChecked();
    w.ChkKmtAuslK = m_ui->ChkKmtAuslK->isChecked();
    w.CheckBox1 = m_ui->CheckBox1->isChecked();
    w.Shape1 = shapeColour(m_ui->Shape1);
    w.Shape2 = shapeColour(m_ui->Shape2);
    w.Edit1 = m_ui->Edit1->text();
    w.CB_YZ = m_ui->CB_YZ->isChecked();
    w.RGSc = m_rgSc.checkedId();
    w.RGScVisible = m_rgScVisible;
    w.CBsound = m_ui->CBsound->isChecked();
    const QComboBox *combos[] = {m_ui->ComboBox1, m_ui->ComboBox2, m_ui->ComboBox3,
                                 m_ui->ComboBox4};
    for (int i = 0; i < 4; ++i)
        w.fontSizes[size_t(i)] = combos[i]->currentIndex() >= 0 ? combos[i]->currentText().toInt() : 0;
    for (int r = 0; r < 4; ++r)
        w.aliases[size_t(r)] = m_ui->ValueListEditor1->item(r, 1)->text();
    w.AliasesEdited = m_aliasesEdited;
    w.RG_jhgWahl = m_rgJhgWahl.checkedId();
    w.ChSoDruck = m_ui->ChSoDruck->isChecked();
    return w;
}

// ApplyOptionen decides. On refusal the dialog stays open on the teachers' page with Edit1
// selected, so new typing replaces it.
void TFOptionen::BOkClick() {
    OptionenWerte w = fromControls();
    if (ApplyOptionen(m_host, w)) {
        accept();
        return;
    }
    // Refused: the old teachers' class is shown again.
    m_ui->Edit1->setText(w.Edit1);
    m_ui->PageControl1->setCurrentWidget(m_ui->TabLehrer);
    m_ui->Edit1->setFocus();
    m_ui->Edit1->selectAll();
}

// Reads the value that setShapeColour stored; a shape that was never set gives 0.
quint32 TFOptionen::shapeColour(QFrame *shape) const {
    return shape->property("lqtColour").toUInt();
}

// The value is kept in the property exactly as given and is drawn through the Window palette role.
void TFOptionen::setShapeColour(QFrame *shape, quint32 colour) {
    shape->setProperty("lqtColour", colour);
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, colourOf(colour));
    shape->setPalette(p);
}

// The custom colour slots are reset to white before each opening, and Qt's own dialog is used
// instead of the native one. Only an accepted choice is stored, converted back to BGR.
void TFOptionen::Shape1MouseDown(QFrame *shape) {
    QColorDialog dlg(colourOf(shapeColour(shape)), this);
    dlg.setObjectName(QStringLiteral("ColorDialog1"));
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(Qt::white));
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dlg.exec() == QDialog::Accepted)
        setShapeColour(shape, bgrOf(dlg.currentColor()));
}

// A press of any mouse button on either shape opens the colour dialog and is consumed.
bool TFOptionen::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::MouseButtonPress && (o == m_ui->Shape1 || o == m_ui->Shape2)) {
        Shape1MouseDown(static_cast<QFrame *>(o));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// F1 opens the help when the host has one and is consumed either way; other keys get the default
// handling.
void TFOptionen::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F1) {
        if (Help *h = m_host.help())
            h->showContext(7505);
        return;
    }
    QDialog::keyPressEvent(e);
}
