/*
 * Asks for a range of new copy numbers for one set, given as start, end and count, plus their
 * comment. Start and count drive the end, and the end drives the count; Aktualisierung stops each
 * of these updates from firing the other in return. Every show resets the fields from MinStart
 * through FormActivate, and Ok runs ExErgCheck on the range before accepting. The caller reads the
 * result through von, bis and kommentar.
 */
#include "app/UExErg.h"

#include "platform/Prompts.h"
#include "platform/TextRules.h"
#include "ui_UExErg.h"

#include <QKeyEvent>

namespace {
// Typed start and end numbers have at most four digits (the proposed start
// of a full set, 10000, is shown whole and then refused).
constexpr int kTypedDigits = 4;
} // namespace

TFExErg::TFExErg(const TGlobals &g, Prompts &prompts, QWidget *parent)
    : QDialog(parent), g(g), m_prompts(prompts), m_ui(std::make_unique<Ui::TFExErg>()) {
    m_ui->setupUi(this);
    connect(m_ui->BOk, &QPushButton::clicked, this, &TFExErg::BOkClick);
    connect(m_ui->BCa, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, &TFExErg::startOrCountChanged);
    connect(m_ui->Edit3, &QLineEdit::textChanged, this, &TFExErg::startOrCountChanged);
    connect(m_ui->Edit5, &QLineEdit::textChanged, this, &TFExErg::startOrCountChanged);
    connect(m_ui->Edit2, &QLineEdit::textChanged, this, &TFExErg::endChanged);
    connect(m_ui->RB1, &QRadioButton::clicked, this,
            [this] { m_ui->Edit5->setText(BookSet::KommentarVorschlag(this->g, 0)); });
    connect(m_ui->RB2, &QRadioButton::clicked, this,
            [this] { m_ui->Edit5->setText(BookSet::KommentarVorschlag(this->g, 1)); });
    connect(m_ui->RB3, &QRadioButton::clicked, this, [this] {
        m_ui->Edit5->setFocus();
        m_ui->Edit5->selectAll();
    });
    // Edit5 gets no filter, so the comment takes any key.
    for (QLineEdit *e : {m_ui->Edit1, m_ui->Edit2, m_ui->Edit3})
        e->installEventFilter(this);
}

TFExErg::~TFExErg() = default;

void TFExErg::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Runs on every show, since the dialog lives for the whole run; the radio choice and Edit5 are
    // not reset here.
    FormActivate();
}

void TFExErg::FormActivate() {
    Aktualisierung = true;
    // Start is MinStart and end is one below it, with count 0, e.g. MinStart 5 gives 5, 4 and 0.
    // The flag keeps this seeding from recomputing the other fields.
    m_ui->Edit1->setText(g.FormatExemplarNr(MinStart));
    m_ui->Edit2->setText(g.FormatExemplarNr(MinStart - 1));
    m_ui->Edit3->setText(QStringLiteral("0"));
    Aktualisierung = false;
    m_ui->Edit3->setFocus();
    m_ui->Edit3->selectAll();
    updateOk();
}

void TFExErg::setLinked(QLineEdit *edit, const QString &text) {
    Aktualisierung = true;
    edit->setText(text);
    Aktualisierung = false;
}

void TFExErg::startOrCountChanged() {
    if (Aktualisierung)
        return;
    // Both start and count must be non-empty before the end is derived.
    if (!m_ui->Edit3->text().isEmpty() && !m_ui->Edit1->text().isEmpty())
        setLinked(m_ui->Edit2, BookSet::ExErgEndText(g, m_ui->Edit1->text(), m_ui->Edit3->text()));
    updateOk();
}

void TFExErg::endChanged() {
    if (Aktualisierung)
        return;
    // The count is derived from start and end once both hold text.
    if (!m_ui->Edit2->text().isEmpty() && !m_ui->Edit1->text().isEmpty())
        setLinked(m_ui->Edit3, BookSet::ExErgCountText(m_ui->Edit1->text(), m_ui->Edit2->text()));
    updateOk();
}

void TFExErg::updateOk() {
    const bool ok =
        BookSet::ExErgOkEnabled(m_ui->Edit1->text(), m_ui->Edit2->text(), m_ui->Edit3->text());
    m_ui->BOk->setEnabled(ok);
    // Ok is the default button only while it is enabled; otherwise Enter goes to Cancel.
    m_ui->BOk->setDefault(ok);
    m_ui->BCa->setDefault(!ok);
}

bool TFExErg::StartNummerExists() const {
    return BuchSatz && BuchSatz->FindExemplar(von());
}

int TFExErg::von() const {
    // Clamped to 99999 before the cast to int.
    return int(std::min<qint64>(BookSet::NumberOf(m_ui->Edit1->text()), 99999));
}
int TFExErg::bis() const {
    return int(std::min<qint64>(BookSet::NumberOf(m_ui->Edit2->text()), 99999));
}
QString TFExErg::kommentar() const {
    return m_ui->Edit5->text().trimmed();
}

void TFExErg::BOkClick() {
    // A returned message means the range is refused: the message is shown and the dialog stays
    // open.
    if (auto msg =
            BookSet::ExErgCheck(g, BuchSatz, MinStart, m_ui->Edit1->text(), m_ui->Edit2->text())) {
        m_prompts.info(*msg);
        return;
    }
    accept();
}

bool TFExErg::eventFilter(QObject *obj, QEvent *ev) {
    if (ev->type() == QEvent::FocusOut && (obj == m_ui->Edit1 || obj == m_ui->Edit2)) {
        auto *e = static_cast<QLineEdit *>(obj);
        if (!e->text().isEmpty()) {
            // On leaving start or end, the number is rewritten in NrFormat, and only when the text
            // actually changes.
            const QString t = TextRules::formatInt(g.NrFormat, BookSet::NumberOf(e->text()));
            if (t != e->text())
                e->setText(t);
        }
    } else if (ev->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        const QString text = k->text();
        if (text.size() == 1 && text[0].isPrint()) {
            const QChar ch = text[0];
            // Any printable non-digit is dropped in all three filtered fields.
            if (ch < u'0' || ch > u'9')
                return true;
            auto *e = static_cast<QLineEdit *>(obj);
            // The length minus the selection is what stays after typing over it. "1234" with
            // nothing selected is refused; with "34" selected, 2 characters remain and the digit
            // is taken. The count field has no limit.
            if (obj != m_ui->Edit3 && e->text().size() - e->selectedText().size() >= kTypedDigits)
                return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}
