/*
 * Runs the dialog that previews the barcode of a borrower number and saves it through the shared
 * SchuelerBarcodeBild. Typing in Edit1, or toggling CheckBox1 or CheckBox3, copies the check boxes
 * into the picture object and repaints the preview. Edit2, enabled by CheckBox2, holds a second
 * number and drives Button1's caption, which in turn decides whether a series is saved. Both edits
 * take digits only, enforced twice: the key filter drops printable non-digit keys, and textEdited
 * strips pasted text.
 */
#include "reports/USchueBarcode.h"

#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/gui/CanvasPainter.h"
#include "reports/SchuelerBarcodeBild.h"
#include "ui_USchueBarcode.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
// Background of Edit2 while it is disabled.
const QColor kSilber(0xC0, 0xC0, 0xC0);

// Changes the Base role, the background of a line edit's text area, on a copy of the palette.
void SetFieldColour(QLineEdit *e, const QColor &c) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}
} // namespace

TFSchueBarcode::TFSchueBarcode(SchuelerBarcodeBild &bild, Prompts &prompts, Help &help,
                               QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFSchueBarcode>()), m_bild(bild),
      m_prompts(prompts), m_help(help) {
    m_ui->setupUi(this);
    m_ui->Image1->setToolTip(QStringLiteral(
        "Sie können das Bild (wmf-Format)\nmit MS-Paint bearbeiten und im bmp-Format speichern,\n"
        "Sie können es auch unverändert in Texte übernehmen."));
    // Events sent to both edits and to the dialog itself pass through eventFilter, which handles
    // F1 for all three and restricts input on the edits.
    m_ui->Edit1->installEventFilter(this);
    m_ui->Edit2->installEventFilter(this);
    installEventFilter(this);
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(m_ui->Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    // Pasted text keeps its digits only.
    for (QLineEdit *e : {m_ui->Edit1, m_ui->Edit2})
        connect(e, &QLineEdit::textEdited, this, [e](const QString &t) {
            QString d;
            for (QChar c : t)
                if (c >= u'0' && c <= u'9')
                    d.append(c);
            if (d != t)
                e->setText(d);
        });
    connect(m_ui->CheckBox1, &QCheckBox::clicked, this, [this] { Edit1Change(); });
    connect(m_ui->CheckBox3, &QCheckBox::clicked, this, [this] { Edit1Change(); });
    connect(m_ui->CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The check boxes start from the picture object's settings; FormShow does not reset them.
    m_ui->CheckBox1->setChecked(m_bild.Klarschrift);
    m_ui->CheckBox3->setChecked(m_bild.Prozent);
}

TFSchueBarcode::~TFSchueBarcode() = default;

void TFSchueBarcode::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, so only a show requested by the program
    // resets the form.
    if (!e->spontaneous())
        FormShow();
}

void TFSchueBarcode::FormShow() {
    // Both edits are limited to the number length that the picture object allows.
    const int max = m_bild.MaxLength();
    m_ui->Edit1->clear();
    m_ui->Edit1->setMaxLength(max);
    m_ui->Edit2->clear();
    m_ui->Edit2->setMaxLength(max);
    // Edit2 starts grey, empty and disabled, the same state CheckBox2Click sets when the box is
    // switched off.
    SetFieldColour(m_ui->Edit2, kSilber);
    m_ui->CheckBox2->setChecked(false);
    m_ui->Edit2->setEnabled(false);
    // Clearing an edit that is already empty emits no textChanged, so the preview is redrawn
    // explicitly.
    Edit1Change();
    m_ui->Edit1->setFocus();
}

void TFSchueBarcode::Edit1Change() {
    m_bild.Klarschrift = m_ui->CheckBox1->isChecked();
    m_bild.Prozent = m_ui->CheckBox3->isChecked();
    // A fresh image is made on every change; its height comes from the picture class.
    m_preview = QImage(313, SchuelerBarcodeBild::kBildHoehe, QImage::Format_RGB32);
    {
        QPainter p(&m_preview);
        PainterCanvas c(&p, 96, 96);
        bool ok = false;
        const int n = m_ui->Edit1->text().toInt(&ok);
        // Empty or non-numeric text draws number 0.
        m_bild.DrawPreview(c, ok ? n : 0, palette().color(QPalette::Window).rgb());
    }
    m_ui->Image1->setPixmap(QPixmap::fromImage(m_preview));
}

void TFSchueBarcode::Edit2Change() {
    m_ui->Button1->setText(
        SchuelerBarcodeBild::ButtonCaption(m_ui->Edit1->text(), m_ui->Edit2->text()));
}

void TFSchueBarcode::CheckBox2Click() {
    const bool on = m_ui->CheckBox2->isChecked();
    m_ui->Edit2->setEnabled(on);
    // Switching on restores the palette's normal base colour.
    SetFieldColour(m_ui->Edit2, on ? palette().color(QPalette::Base) : kSilber);
    if (!on) {
        m_ui->Button1->setText(QStringLiteral("Bild speichern ..."));
        m_ui->Edit2->clear();
    }
}

void TFSchueBarcode::Button1Click() {
    FileRequest req;
    // The proposed file name is the number from Edit1.
    req.fileName = m_ui->Edit1->text();
    req.filter = QStringLiteral("Windows-Metafile (*.wmf)|*.wmf|Alle Dateien (*.*)|*.*");
    req.defaultExt = QStringLiteral("wmf");
    // An empty optional means the user cancelled.
    const std::optional<QString> file = m_prompts.saveFile(req);
    if (!file)
        return;
    // A series is saved only when CheckBox2 is on and Button1's caption, set by Edit2Change
    // through ButtonCaption, contains "der"; otherwise a single picture is saved.
    const bool serie =
        m_ui->CheckBox2->isChecked() && m_ui->Button1->text().contains(QStringLiteral("der"));
    m_bild.Speichern(m_ui->Edit1->text(), m_ui->Edit2->text(), serie, *file);
}

bool TFSchueBarcode::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->key() == Qt::Key_F1) {
        // F1 is consumed on every filtered object.
        m_help.showContext(kHelpContext);
        return true;
    }
    if (o == m_ui->Edit1 || o == m_ui->Edit2) {
        // Digits and Backspace only; other characters are swallowed.
        const QString t = k->text();
        // Keys with no text or a non-printable first character (Backspace, arrows, Delete) pass
        // through; returning true drops the key.
        if (!t.isEmpty() && t[0].isPrint() && !(t[0] >= u'0' && t[0] <= u'9'))
            return true;
    }
    return QDialog::eventFilter(o, e);
}
