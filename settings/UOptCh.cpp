/*
 * The chief options dialog. LoadOptCh supplies both the values (OptChWerte) and the view data
 * (OptChAnsicht), such as limits, texts, enabled states and the start page; toControls applies
 * both, and fromControls reads the values back. On Ok, ApplyOptCh either closes the dialog,
 * refills it with corrected values and view data, or names a field to show. m_newDefaultFile is
 * carried from the file button to Ok, because no control shows it.
 */
#include "settings/UOptCh.h"

#include "platform/Services.h"
#include "platform/gui/QtPrompts.h"
#include "records/Globals.h"
#include "ui_UOptCh.h"

#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>

namespace {
// The page tabs: the caption on one line, bold on the active tab.
class BoldTabStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Draws the tab caption itself, centred on one line and bold when the tab is selected; every
    // other element goes to the base style.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
        if (element == CE_TabBarTabLabel) {
            if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
                QFont f = painter->font();
                f.setBold(tab->state & State_Selected);
                painter->save();
                painter->setFont(f);
                painter->setPen(tab->palette.color(QPalette::WindowText));
                painter->drawText(tab->rect, Qt::AlignCenter | Qt::TextSingleLine, tab->text);
                painter->restore();
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Adds 12 px to each tab, so the bold caption fits into a size computed for normal text.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_TabBarTab)
            s.rwidth() += 12; // room for the bold caption
        return s;
    }
};
} // namespace

TFOptCh::TFOptCh(OptionsHost &host, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFOptCh>()), m_host(host) {
    m_ui->setupUi(this);
    // The style is parented to the dialog because setStyle does not take ownership of it.
    auto *style = new BoldTabStyle;
    style->setParent(this);
    m_ui->PageControl1->tabBar()->setStyle(style);
    // Every page's tab is shown in full; the dialog is as wide as the row of tabs.
    m_ui->PageControl1->setUsesScrollButtons(false);
    m_ui->PageControl1->setElideMode(Qt::ElideNone);

    m_rgSig.addButton(m_ui->RGSigItem0, 0);
    m_rgSig.addButton(m_ui->RGSigItem1, 1);
    // setChecked does not emit idClicked, so toControls calls RGSigClick itself after checking the
    // button.
    connect(&m_rgSig, &QButtonGroup::idClicked, this, [this] { RGSigClick(); });
    connect(m_ui->BtnFile, &QPushButton::clicked, this, &TFOptCh::BtnFileClick);
    // Both folder buttons share Button1Click, which finds the matching edit from the button's
    // name.
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] { Button1Click(m_ui->Button2); });
    connect(m_ui->Button3, &QPushButton::clicked, this, [this] { Button1Click(m_ui->Button3); });
    connect(m_ui->BtOk, &QPushButton::clicked, this, &TFOptCh::BtOkClick);
    connect(m_ui->BtCa, &QPushButton::clicked, this, &QDialog::reject);
    // The number fields take what is typed; Ok checks each one and the grade pair.
    m_ui->UpDown1->setLimits(1, kBkCMax);
    m_ui->UpDown2->setLimits(1, kBkHMax);
    m_ui->UpDown4->setLimits(1, kMinSchMax);
    m_ui->UpDownJGE->setLimits(kJgEndeMin, kJgEndeMax);
    m_ui->UpDownJGA->setLimits(kJgStartMin, JgStartMax(kJgEndeMax));
    // The filter catches Del in Edit3.
    m_ui->Edit3->installEventFilter(this);
    // Typing into the placeholder replaces it.
    connect(m_ui->Edit7, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires only for user input, not for setText, so this cleanup does not trigger
        // itself. Every occurrence of the placeholder's first character is removed from the text.
        if (text.contains(kStartPasswortPlatzhalter.at(0))) {
            QString t = text;
            m_ui->Edit7->setText(t.remove(kStartPasswortPlatzhalter.at(0)));
        }
    });

    // FormCreate
    m_ui->L1->setText(QStringLiteral(
        "Normalerweise kann nur von Juni bis Dezember versetzt werden, und dies nur einmal "
        "innerhalb eines Kalenderjahres. Wenn Sie aus Testgründen die Versetzungssperre aufheben "
        "möchten, können Sie es hier tun. Die Versetzungssperre ist nach Öffnen einer neuen Datei "
        "oder Neustart des Programms wieder aktiviert."));
    m_ui->L2->setText(QStringLiteral(
        "Wenn Sie Änderungen an der aktuellen Datei nur zum Test vornehmen möchten ohne diese "
        "stets automatisch mit Backups zu speichern, setzen Sie hier den Haken. Um wieder regulär "
        "mit dem Programm arbeiten zu können, beenden Sie es und starten es erneut."));
    m_ui->L5->setText(QStringLiteral(
        "Beim Hinzugefügen einer einzelnen Person wird Ihnen die Vergabe einer FT-Nr. verweigert, "
        "wenn auf dieser noch Bücher ausgeliehen sind, obwohl es die Person nicht gibt. Wenn Sie "
        "aber eine versehentlich gelöschte Person, die noch Bücher hatte, wieder neu eingeben "
        "möchten, können Sie hier diese Sperre aufheben."));
    m_ui->CB_neueSNR->setToolTip(QtPrompts::displayText(QStringLiteral(
        "Empfehlung:\rSetzen Sie diese Option bei Verwendung eines Barcode-Scanners für "
        "dieSchülernummer.\r(Siehe auch Hilfetext zu Chefoptionen.)")));
}

TFOptCh::~TFOptCh() = default;

// Reloads from the settings before each showing.
int TFOptCh::run() {
    FormActivate();
    return exec();
}

// The values and the view data come from a single LoadOptCh call, and the focus starts on Cancel.
void TFOptCh::FormActivate() {
    OptChAnsicht a;
    const OptChWerte w = LoadOptCh(m_host, &a);
    toControls(w, a);
    m_ui->BtCa->setFocus();
}

// Ch2's caption names the leavers' year, so with JgEnde 13 it reads "Jahrgang 14". UpDown3 gets
// its limits before its value, so the value is not clamped by the earlier limits. The start page
// comes from the view data, and RGSigClick is called after checking the RGSig button so that
// Label20 matches.
void TFOptCh::toControls(const OptChWerte &w, const OptChAnsicht &a) {
    const TGlobals &g = m_host.globals();
    m_newDefaultFile = w.NewDefaultFile;
    m_ui->Edit1->setText(w.Edit1);
    m_ui->Edit2->setText(w.Edit2);
    m_ui->Edit3->setText(w.Edit3);
    m_ui->Edit7->setText(w.Edit7);
    m_ui->Ch1->setChecked(w.Ch1);
    m_ui->Ch2->setChecked(w.Ch2);
    m_ui->Ch3->setChecked(w.Ch3);
    m_ui->Ch2->setText(QStringLiteral("Löschen der Schüler im Jahrgang ") +
                       QString::number(g.JgEnde + 1));
    m_ui->CB_SortZ->setChecked(w.CB_SortZ);
    m_ui->CB_neueSNR->setChecked(w.CB_neueSNR);
    m_ui->UpDown1->setValue(w.UpDown1);
    m_ui->UpDown2->setValue(w.UpDown2);
    m_ui->UpDown3->setLimits(a.snlMin, kSnlMax);
    m_ui->UpDown3->setValue(w.UpDown3);
    m_ui->UpDown4->setValue(w.UpDown4);
    m_ui->L3->setText(a.L3);
    m_ui->Label17->setText(QtPrompts::displayText(QStringLiteral(
        "Legen Sie hier fest, ab wann die Schüler statt einer Klasse einer Jahrgangstufe "
        "zugeordnet werden. Beispiele:\rGymnasium G9: Jahrganganfang=12 und "
        "Jahrgangende=13,\rGymnasium G8: Jahrganganfang=11, Jahrgangende=12.\rRealschulen mit "
        "Klassen 5 bis 10: Jahrganganfang=11 (d.h. keine Jahrgangsstufe) und "
        "Jahrgangende=10.\rDie Jahrgangsstufe Jahrgangende+1 ist für Abgänger vorgesehen: Bei "
        "Versetzung aus der letzten Klasse oder Löschen trotz entliehener Bücher gelangen Schüler "
        "in diese Abgängerklasse. (Die unterste Klasse ist auf 5a festgesetzt.)")));
    m_ui->C2->setChecked(w.C2);
    m_ui->C2->setEnabled(a.C2Enabled);
    m_ui->C1->setChecked(w.C1);
    m_ui->CB9->setChecked(w.CB9);
    m_ui->RGSig->setEnabled(a.RGSigEnabled);
    m_ui->PageControl1->setCurrentIndex(int(a.startPage));
    m_ui->Label16->setText(a.Label16);
    m_rgSig.button(w.RGSig)->setChecked(true);
    RGSigClick();
    m_ui->UpDownJGE->setValue(w.UpDownJGE);
    m_ui->UpDownJGA->setValue(w.UpDownJGA);
}

// Reads back every value that toControls set; a signature group with no checked button gives -1.
OptChWerte TFOptCh::fromControls() const {
    OptChWerte w;
    w.RGSig = m_rgSig.checkedId();
    w.CB_SortZ = m_ui->CB_SortZ->isChecked();
    w.Edit1 = m_ui->Edit1->text();
    w.NewDefaultFile = m_newDefaultFile;
    w.Edit2 = m_ui->Edit2->text();
    w.Edit3 = m_ui->Edit3->text();
    w.UpDown1 = m_ui->UpDown1->value();
    w.UpDown2 = m_ui->UpDown2->value();
    w.UpDownJGA = m_ui->UpDownJGA->value();
    w.UpDownJGE = m_ui->UpDownJGE->value();
    w.Edit7 = m_ui->Edit7->text();
    w.Ch1 = m_ui->Ch1->isChecked();
    w.Ch2 = m_ui->Ch2->isChecked();
    w.Ch3 = m_ui->Ch3->isChecked();
    w.UpDown3 = m_ui->UpDown3->value();
    w.UpDown4 = m_ui->UpDown4->value();
    w.CB_neueSNR = m_ui->CB_neueSNR->isChecked();
    w.CB9 = m_ui->CB9->isChecked();
    w.C1 = m_ui->C1->isChecked();
    w.C2 = m_ui->C2->isChecked();
    return w;
}

// Label20Text turns the checked id into Label20's text.
void TFOptCh::RGSigClick() {
    m_ui->Label20->setText(Label20Text(m_rgSig.checkedId()));
}

// Only the default file and its flag are passed to OptChBtnFile. The result is written back into
// Edit1 and kept in m_newDefaultFile until Ok.
void TFOptCh::BtnFileClick() {
    OptChWerte w;
    w.Edit1 = m_ui->Edit1->text();
    w.NewDefaultFile = m_newDefaultFile;
    OptChBtnFile(m_host, w);
    m_ui->Edit1->setText(w.Edit1);
    m_newDefaultFile = w.NewDefaultFile;
}

// Button2 leads to Edit2 and Button3 to Edit3. Edit2 gets the import-folder choice and any other
// edit gets the backup-folder choice; a cancelled choice (nullopt) leaves the text unchanged.
void TFOptCh::Button1Click(QObject *sender) {
    // The edit that belongs to the button: "Edit" + the button's last digit.
    const QString name = QStringLiteral("Edit") + sender->objectName().right(1);
    auto *edit = findChild<QLineEdit *>(name);
    if (!edit)
        return;
    const std::optional<QString> folder = edit == m_ui->Edit2
                                              ? OptChImportOrdner(m_host, edit->text())
                                              : OptChSicherungsOrdner(m_host, edit->text());
    if (folder)
        edit->setText(*folder);
}

// Close accepts the dialog. StayOpen refills the controls with the values and view data that
// ApplyOptCh returned and shows the Exemplar page. Refused leaves the controls as they are and
// shows the field named in fehlerFeld.
void TFOptCh::BtOkClick() {
    OptChWerte w = fromControls();
    OptChAnsicht a;
    switch (ApplyOptCh(m_host, w, &a)) {
    case OptChOk::Close:
        accept();
        break;
    case OptChOk::StayOpen:
        toControls(w, a);
        m_ui->PageControl1->setCurrentWidget(m_ui->TabExemplar);
        break;
    case OptChOk::Refused:
        zeigeFeld(a.fehlerFeld);
        break;
    }
}

// Looks the field up by object name among the spin boxes; an empty or unknown name does nothing.
// The page that contains the field is made current before it is focused, and its text is selected
// so that typing replaces it.
void TFOptCh::zeigeFeld(const QString &name) {
    auto *feld = name.isEmpty() ? nullptr : findChild<QAbstractSpinBox *>(name);
    if (!feld)
        return;
    for (int i = 0; i < m_ui->PageControl1->count(); ++i)
        if (m_ui->PageControl1->widget(i)->isAncestorOf(feld))
            m_ui->PageControl1->setCurrentIndex(i);
    feld->setFocus();
    feld->selectAll();
}

// Del empties the whole field at once instead of deleting one character, and the key is consumed.
bool TFOptCh::eventFilter(QObject *o, QEvent *e) {
    // Del in the backup-copy folder: no second copy.
    if (o == m_ui->Edit3 && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
        m_ui->Edit3->clear();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// F1 opens the help when the host has one and is consumed either way; other keys get the default
// handling.
void TFOptCh::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F1) {
        if (Help *h = m_host.help())
            h->showContext(7510);
        return;
    }
    QDialog::keyPressEvent(e);
}
