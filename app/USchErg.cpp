/*
 * A dialog that mirrors a SchErgLogic. push copies the logic's values and flags into the widgets,
 * and pull copies the edited texts back. Each edit pulls and lets the logic check again. Ok pulls,
 * lets the logic decide, pushes the result, and then either closes or stays open. An event filter
 * turns Enter into a move to the next field and catches a Shift+right click on the id label.
 */
#include "app/USchErg.h"

#include "ui_USchErg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

#include <algorithm>

TFSchErg::TFSchErg(SchErgLogic &logic, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFSchErg>()), m(logic) {
    m_ui->setupUi(this);
    // Only digits are accepted, and an empty field also passes.
    m_ui->ENumm->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    for (QLineEdit *e : {m_ui->EVorn, m_ui->EZusa, m_ui->ENach, m_ui->ENumm, m_ui->EKlas}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { fieldChanged(); });
    }
    m_ui->Memo1->installEventFilter(this);
    connect(m_ui->Memo1, &QPlainTextEdit::textChanged, this, [this] { fieldChanged(); });
    m_ui->L_ID->installEventFilter(this);
    connect(m_ui->BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(m_ui->BAbbr, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->SB1, &QPushButton::clicked, this, [this] { m.SB1Click(); });
    push();
}

TFSchErg::~TFSchErg() = default;

void TFSchErg::push() {
    // m_busy stops the setText calls below from running fieldChanged. Its pull would otherwise
    // copy half-updated widgets back over the logic's values.
    m_busy = true;
    setWindowTitle(m.caption);
    // Setting only texts that changed avoids needless change signals and leaves the caret where it
    // is.
    auto set = [](QLineEdit *e, const QString &t) {
        if (e->text() != t)
            e->setText(t);
    };
    // Without a limit the field takes what fits a number, never the
    // widget's default of 32767 characters in one number.
    // The limit holds for typing only: a longer number set by the program is
    // shown whole (a line edit would cut it).
    const int limit = m.nummerMaxLength > 0 && !m.editMode() ? m.nummerMaxLength : 10;
    // Example: a limit of 6 outside edit mode and a program-set number "12345678" give a maximum
    // length of 8. In edit mode the limit is 10.
    m_ui->ENumm->setMaxLength(std::max(limit, int(m.nummer.size())));
    set(m_ui->EVorn, m.vorname);
    set(m_ui->EZusa, m.zusatz);
    set(m_ui->ENach, m.nachname);
    set(m_ui->ENumm, m.nummer);
    set(m_ui->EKlas, m.klasse);
    if (m_ui->Memo1->toPlainText() != m.memo)
        m_ui->Memo1->setPlainText(m.memo);
    m_ui->L_ID->setText(m.idText);
    m_ui->L_ID->setVisible(m.lIdVisible);
    m_ui->SB1->setVisible(m.sb1Visible);
    for (QLineEdit *e : {m_ui->EVorn, m_ui->EZusa, m_ui->ENach, m_ui->EKlas})
        e->setReadOnly(m.fieldsReadOnly);
    m_ui->Memo1->setReadOnly(m.fieldsReadOnly);
    m_ui->ENumm->setReadOnly(m.nummerReadOnly);
    // A read-only number field gets one of two backgrounds, chosen by edit mode; an editable field
    // gets white.
    if (m.nummerReadOnly)
        m_ui->ENumm->setStyleSheet(m.editMode() ? QStringLiteral("background-color: #c0c0c0;")
                                                : QStringLiteral("background-color: #dedede;"));
    else
        m_ui->ENumm->setStyleSheet(QStringLiteral("background-color: white;"));
    m_ui->BOk->setEnabled(m.okEnabled);
    m_busy = false;
}

void TFSchErg::pull() {
    m.vorname = m_ui->EVorn->text();
    m.zusatz = m_ui->EZusa->text();
    m.nachname = m_ui->ENach->text();
    m.nummer = m_ui->ENumm->text();
    m.klasse = m_ui->EKlas->text();
    m.memo = m_ui->Memo1->toPlainText();
}

void TFSchErg::fieldChanged() {
    if (m_busy)
        return;
    pull();
    // The logic recomputes okEnabled from the pulled texts. Only the button is refreshed here, not
    // the fields.
    m.FieldChanged();
    m_ui->BOk->setEnabled(m.okEnabled);
}

void TFSchErg::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Only the first show moves the focus to the first-name field; later shows leave the focus
    // alone.
    if (m_shown)
        return;
    m_shown = true;
    focusEdit(m_ui->EVorn);
    m_ui->BOk->setEnabled(m.okEnabled);
}

void TFSchErg::focusEdit(QWidget *w) {
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
}

void TFSchErg::BOkClick() {
    pull();
    // Pulling first makes the logic check the current texts. The push afterwards shows anything
    // the logic changed, even when the dialog stays open.
    const SchErgLogic::OkResult r = m.BOkClick();
    push();
    if (r == SchErgLogic::OkResult::Close)
        accept();
    else if (r == SchErgLogic::OkResult::StayFocusNumm)
        focusEdit(m_ui->ENumm);
}

void TFSchErg::enterPressed(QObject *field) {
    // Enter goes to Ok while Ok is enabled, and to Cancel otherwise.
    QWidget *buttonTarget = m_ui->BOk->isEnabled() ? static_cast<QWidget *>(m_ui->BOk) : m_ui->BAbbr;
    // Enter moves from first name or suffix to surname, then to class. From class it goes to the
    // number, or to the memo when the number cannot be typed. From the number or the memo it goes
    // to a button, so Enter never adds a new line to the memo.
    if (field == m_ui->EVorn || field == m_ui->EZusa)
        focusEdit(m_ui->ENach);
    else if (field == m_ui->ENach)
        focusEdit(m_ui->EKlas);
    else if (field == m_ui->EKlas)
        focusEdit(m.editMode() || m.nummerReadOnly ? static_cast<QWidget *>(m_ui->Memo1)
                                                   : m_ui->ENumm);
    else
        buttonTarget->setFocus();
}

bool TFSchErg::eventFilter(QObject *obj, QEvent *ev) {
    if (ev->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter moves on; it never confirms the dialog from a field.
            enterPressed(obj);
            return true;
        }
    } else if (obj == m_ui->L_ID && ev->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(ev);
        // Shift with the right button on the id label lets the logic remove the id, and push then
        // shows the new state.
        if (me->button() == Qt::RightButton && (me->modifiers() & Qt::ShiftModifier)) {
            m.RemoveIdClick();
            push();
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}
