/*
 * Collects the data for one new book set in a dialog and keeps its Ok button in step with the
 * fields. FormActivate fills in the limits and defaults on the first show only. Text changes in
 * the signature or the number fields run Edit1Change or Edit3Change, which ask BookSet whether Ok
 * may be enabled, and Label2 marks a signature that already exists. An event filter on the fields
 * normalizes the signature and the numbers when focus leaves them, swallows keys that are not
 * allowed, and turns Enter into a move to the next field. data() hands the field contents to the
 * caller after Ok.
 */
#include "app/UBuchHinzu.h"

#include "platform/Services.h"
#include "platform/TextRules.h"
#include "ui_UBuchHinzu.h"

#include <QKeyEvent>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
// Where a typed character would land: a selection is replaced by it, so the selection's start
// counts, otherwise the cursor.
int Caret(const QLineEdit *e) {
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
} // namespace

TFBuchHinzu::TFBuchHinzu(const TGlobals &g, QWidget *parent)
    : QDialog(parent), g(g), m_ui(std::make_unique<Ui::TFBuchHinzu>()) {
    m_ui->setupUi(this);
    m_ui->Label2->setVisible(false);
    // Label2 keeps its place while hidden: the fields below must not move.
    QSizePolicy sp = m_ui->Label2->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    m_ui->Label2->setSizePolicy(sp);
    connect(m_ui->BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->BCanc, &QPushButton::clicked, this, &QDialog::reject);

    // textEdited fires only on the user's typing, so the setText below does not call this lambda
    // again. setText moves the cursor to the end, so the old position is put back.
    connect(m_ui->Edit1, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString up = TextRules::upper(t);
        if (up != t) {
            const int pos = m_ui->Edit1->cursorPosition();
            m_ui->Edit1->setText(up);
            m_ui->Edit1->setCursorPosition(pos);
        }
    });
    // textChanged also fires for text set by the program (FormActivate, normalization), so the Ok
    // state follows those changes too.
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    for (QLineEdit *e : {m_ui->Edit3, m_ui->Edit4, m_ui->ETitel})
        connect(e, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
    // The first two choices overwrite the comment with a proposal; the third only focuses the
    // comment for typing.
    connect(m_ui->RB1, &QRadioButton::clicked, this,
            [this] { m_ui->Edit5->setText(BookSet::KommentarVorschlag(this->g, 0)); });
    connect(m_ui->RB2, &QRadioButton::clicked, this,
            [this] { m_ui->Edit5->setText(BookSet::KommentarVorschlag(this->g, 1)); });
    connect(m_ui->RB3, &QRadioButton::clicked, this, [this] { focusField(m_ui->Edit5); });

    for (QWidget *w : std::initializer_list<QWidget *>{
             m_ui->Edit1, m_ui->Edit3, m_ui->Edit4, m_ui->ETitel, m_ui->EAutor, m_ui->EVerlag,
             m_ui->EPreis, m_ui->EBemerk, m_ui->C, m_ui->RB1, m_ui->RB2, m_ui->RB3, m_ui->Edit5})
        w->installEventFilter(this);
}

TFBuchHinzu::~TFBuchHinzu() = default;

void TFBuchHinzu::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // FormActivate runs on the first show only; later shows keep what the fields hold.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

bool TFBuchHinzu::event(QEvent *e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1 && help) {
        help->showContext(4120);
        return true;
    }
    return QDialog::event(e);
}

void TFBuchHinzu::FormActivate() {
    // The signature is two letters plus SigLen - 2 digits, so with SigLen 6 the label asks for 4
    // digits.
    m_ui->Edit1->setMaxLength(g.SigLen);
    m_ui->Label1->setText(S(u"Fachbezeichnung (2 Buchstaben) und Nummer (") +
                          QString::number(g.SigLen - 2) + S(u" Ziffern):"));
    m_ui->Edit3->setMaxLength(g.NrLen);
    m_ui->Edit4->setMaxLength(g.NrLen);
    m_ui->Edit1->clear();
    m_ui->Edit3->setText(g.FormatExemplarNr(1));
    m_ui->Edit4->setText(g.FormatExemplarNr(0));
    focusField(m_ui->Edit1);
    m_ui->RB2->setText(S(u"Heutiges Datum: ") +
                       g.CurrentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // The comment proposal follows whichever radio button is checked, with the third as the
    // fallback when neither of the first two is.
    const int choice = m_ui->RB1->isChecked() ? 0 : (m_ui->RB2->isChecked() ? 1 : 2);
    m_ui->Edit5->setText(BookSet::KommentarVorschlag(g, choice));
}

bool TFBuchHinzu::RangeValid() const {
    return BookSet::RangeValid(m_ui->Edit3->text(), m_ui->Edit4->text());
}

void TFBuchHinzu::Edit1Change() {
    TBuchSatz *b = nullptr;
    // A signature naming an existing set always disables Ok. Label2 appears only once the text has
    // full length, so a shorter text that matches on the way is not flagged yet.
    if (FindBuchSatzByText(g, b, m_ui->Edit1->text())) {
        if (m_ui->Edit1->text().size() == m_ui->Edit1->maxLength())
            m_ui->Label2->setVisible(true);
        m_ui->BOk->setEnabled(false);
    } else {
        m_ui->Label2->setVisible(false);
        // With no match the hint goes away and Ok is worked out again from all fields.
        Edit3Change();
    }
}

void TFBuchHinzu::Edit1Exit() {
    // Runs when focus leaves the signature field. The normalized text is written back only if it
    // differs, which fires Edit1Change once more.
    const QString t = BookSet::NormalizeSignatur(g, m_ui->Edit1->text());
    if (t != m_ui->Edit1->text())
        m_ui->Edit1->setText(t);
    TBuchSatz *b = nullptr;
    if (FindBuchSatzByText(g, b, t))
        m_ui->Label2->setVisible(true);
}

void TFBuchHinzu::Edit3Change() {
    // The visible Label2 is passed as the flag for an existing signature.
    m_ui->BOk->setEnabled(BookSet::BuchHinzuOkEnabled(m_ui->Edit1->text(), m_ui->Edit3->text(),
                                                      m_ui->Edit4->text(), m_ui->ETitel->text(),
                                                      !m_ui->Label2->isHidden()));
}

void TFBuchHinzu::Edit3Exit(QLineEdit *edit) {
    const QString t = BookSet::NormalizeNummer(g, edit->text());
    if (t != edit->text())
        edit->setText(t);
}

// A field focused by the program shows its text selected.
void TFBuchHinzu::focusField(QWidget *w) {
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
}

BookSet::NewSetData TFBuchHinzu::data() const {
    BookSet::NewSetData d;
    d.signatur = m_ui->Edit1->text();
    d.titel = m_ui->ETitel->text();
    d.autor = m_ui->EAutor->text();
    d.verlag = m_ui->EVerlag->text();
    d.preis = m_ui->EPreis->text();
    d.bemerkung = m_ui->EBemerk->text();
    d.kommentar = m_ui->Edit5->text();
    // NumberOf yields a 64-bit value; clamping before the cast keeps it in int range, e.g. the
    // text "123456" gives 99999.
    d.von = int(std::min<qint64>(BookSet::NumberOf(m_ui->Edit3->text()), 99999));
    d.bis = int(std::min<qint64>(BookSet::NumberOf(m_ui->Edit4->text()), 99999));
    d.zaehlen = m_ui->C->isChecked();
    return d;
}

// Enter moves on and never confirms the dialog; Up and Down move between
// the number fields. True when the key was used.
bool TFBuchHinzu::handleKey(QObject *obj, int key) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    auto next = [&](QWidget *w) {
        focusField(w);
        return true;
    };
    if (obj == m_ui->Edit1 && enter)
        return next(m_ui->Edit3);
    if (obj == m_ui->Edit3 && (enter || key == Qt::Key_Down))
        return next(m_ui->Edit4);
    if (obj == m_ui->Edit4 && enter)
        return next(m_ui->ETitel);
    if (obj == m_ui->Edit4 && key == Qt::Key_Up)
        return next(m_ui->Edit3);
    if (obj == m_ui->Edit5 && key == Qt::Key_Up)
        return next(m_ui->RB2);
    if (!enter)
        return false;
    if (obj == m_ui->ETitel)
        return next(m_ui->EAutor);
    if (obj == m_ui->EAutor)
        return next(m_ui->EVerlag);
    if (obj == m_ui->EVerlag)
        return next(m_ui->EPreis);
    if (obj == m_ui->EPreis)
        return next(m_ui->EBemerk);
    // Enter on the comment choices moves to Ok only when Ok is enabled, and the key is consumed
    // either way.
    if (obj == m_ui->RB1 || obj == m_ui->RB2 || obj == m_ui->RB3 || obj == m_ui->Edit5) {
        if (m_ui->BOk->isEnabled())
            m_ui->BOk->setFocus();
        return true;
    }
    return true; // Enter in any other field does nothing
}

bool TFBuchHinzu::eventFilter(QObject *obj, QEvent *ev) {
    // Focus leaving a field triggers its normalization; only the signature and the two number
    // fields have one.
    if (ev->type() == QEvent::FocusOut) {
        if (obj == m_ui->Edit1)
            Edit1Exit();
        else if (obj == m_ui->Edit3 || obj == m_ui->Edit4)
            Edit3Exit(static_cast<QLineEdit *>(obj));
    } else if (ev->type() == QEvent::FocusIn && obj == m_ui->Edit5) {
        // Entering the comment field in any way selects the third choice, the user's own text.
        m_ui->RB3->setChecked(true);
    } else if (ev->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        // Keys used for moving are consumed before the character checks below.
        if (handleKey(obj, k->key()))
            return true;
        const QString text = k->text();
        // Only a single printable character is checked, so Backspace, Delete and the arrow keys
        // pass through.
        if (text.size() == 1 && text[0].isPrint()) {
            const QChar ch = text[0];
            if (obj == m_ui->Edit1)
                return !BookSet::SignaturKeyAccepted(ch, Caret(m_ui->Edit1));
            if (obj == m_ui->Edit3 || obj == m_ui->Edit4)
                return !(ch >= u'0' && ch <= u'9');
        }
    }
    return QDialog::eventFilter(obj, ev);
}
