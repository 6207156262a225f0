/*
 * TFDesk is a thin Qt widget over DeskLogic, and every user event (an edit, key, click, tab change
 * or focus move) follows the same pattern: pull(), then a logic handler, then sync(). pull()
 * copies the caret and selection of the four line edits into the logic. sync() writes the whole
 * DeskModel back into the widgets, including focus and caret. m_syncing stops re-entry: the edit
 * and tab handlers, onFocusChanged and sync() itself return early while it is set, and the
 * destructor sets it for good. Keys reach handleKey through an event filter, and keys the logic
 * does not consume are re-sent to their widget with m_bypass set, so the filter lets them through.
 */
#include "lending/UDesk.h"

#include "lending/DeskWidgets.h"

#include "ui_UDesk.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>

namespace {
// The colour keeps red in the low byte, green in the next and blue in the third; for example,
// 0x0000FF gives "#ff0000".
QString colorName(quint32 c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)).name();
}
} // namespace

// The rows that show the state of a scan keep their place whether they are
// shown, hidden or empty: scanning never moves a field under the user's eye,
// and the window never grows with the red panel. (The red panel and the
// "available" line take turns in one place.)
void TFDesk::reserveStateRows() {
    // One line of height for each state label keeps its row in place when its text is empty.
    const int line = fontMetrics().lineSpacing();
    for (QLabel *l : {m_ui->lbSuch, m_ui->lbAusleiher, m_ui->lbKlasse, m_ui->STTitel,
                      m_ui->LabelK, m_ui->Lvorhanden, m_ui->lbInfo1, m_ui->lbInfo2,
                      m_ui->lbInfo3})
        l->setMinimumHeight(line);
    m_ui->Label43->setMinimumHeight(2 * line); // the hint, up to two lines
    // With the size kept when hidden, swapping pnInfo and Lvorhanden, or hiding lbKeiner or the
    // checkbox, leaves the space in the layout, so no other row moves.
    for (QWidget *w : {static_cast<QWidget *>(m_ui->pnInfo),
                       static_cast<QWidget *>(m_ui->Lvorhanden),
                       static_cast<QWidget *>(m_ui->lbKeiner),
                       static_cast<QWidget *>(m_ui->ChBAuslKomConst)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

TFDesk::TFDesk(TGlobals &g, Prompts &prompts, Sound &sound, DeskHost &host, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TFDesk>()),
      m_logic(std::make_unique<DeskLogic>(g, prompts, sound, host)) {
    m_ui->setupUi(this);
    // The tab bar is built in code and put at the top of deskLayout. Tab 0 is lending and tab 1 is
    // return, and each tab gets its own colour, g.ColA or g.ColR.
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabCtrlAuslRueck"));
    m_tabs->addTab(QStringLiteral("&Ausleihe"));
    m_tabs->addTab(QStringLiteral("&Rückgabe"));
    m_tabs->setDrawBase(false);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab:first { background: ") + colorName(g.ColA) +
        QStringLiteral("; padding: 3px 12px; } QTabBar::tab:last { background: ") +
        colorName(g.ColR) + QStringLiteral("; padding: 3px 12px; }"));
    m_ui->deskLayout->insertWidget(0, m_tabs);
    reserveStateRows();

    // The default reads the live keyboard state; handleKey ORs it with the event's own modifiers.
    shiftPressed = [] {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    };

    // The filter sends key presses of these widgets to handleKey, and mouse releases on ESuchNumm
    // to the logic.
    for (QWidget *w :
         {static_cast<QWidget *>(m_ui->ESuchNumm), static_cast<QWidget *>(m_ui->EdSig),
          static_cast<QWidget *>(m_ui->EdNum), static_cast<QWidget *>(m_ui->EdKomment),
          static_cast<QWidget *>(m_ui->ChBAuslKomConst), static_cast<QWidget *>(m_ui->ChkKomment)})
        w->installEventFilter(this);

    const DeskField edits[] = {DeskField::ESuchNumm, DeskField::EdSig, DeskField::EdNum,
                               DeskField::EdKomment};
    for (DeskField f : edits) {
        QLineEdit *e = lineEditOf(f);
        connect(e, &QLineEdit::textEdited, this, [this, f, e](const QString &text) {
            // Edits raised while sync() writes the model back are not user input and must not
            // reach the logic.
            if (m_syncing)
                return;
            pull();
            // The caret is passed as it stands after the edit, so the logic sees the text and its
            // cursor together.
            m_logic->TextEdited(f, text, e->cursorPosition());
            sync();
        });
    }
    connect(m_ui->ChBAuslKomConst, &QCheckBox::clicked, this, [this](bool checked) {
        pull();
        m_logic->ChBAuslKomConstClick(checked);
        sync();
    });
    connect(m_ui->ChkKomment, &QCheckBox::clicked, this, [this](bool checked) {
        pull();
        m_logic->ChkKommentClick(checked);
        sync();
    });
    connect(m_ui->SpeedButton1, &QPushButton::clicked, this, [this] {
        pull();
        m_logic->SpeedButton1Click();
        sync();
    });
    connect(m_ui->BAction, &QPushButton::clicked, this, [this] {
        pull();
        m_logic->BActionClick();
        sync();
    });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // setCurrentIndex in sync() also emits currentChanged, and this check keeps that from
        // running the mode switch a second time.
        if (m_syncing)
            return;
        pull();
        m_logic->TabCtrlAuslRueckChange(index);
        sync();
    });
    // focusChanged is application-wide, so onFocusChanged filters it down to this window.
    connect(qApp, &QApplication::focusChanged, this, &TFDesk::onFocusChanged);
    sync();
}

TFDesk::~TFDesk() {
    // Children are destroyed after this point and move the focus: no more calls into the logic.
    disconnect(qApp, &QApplication::focusChanged, this, &TFDesk::onFocusChanged);
    for (QWidget *w :
         {static_cast<QWidget *>(m_ui->ESuchNumm), static_cast<QWidget *>(m_ui->EdSig),
          static_cast<QWidget *>(m_ui->EdNum), static_cast<QWidget *>(m_ui->EdKomment),
          static_cast<QWidget *>(m_ui->ChBAuslKomConst), static_cast<QWidget *>(m_ui->ChkKomment)})
        w->removeEventFilter(this);
    // From here on, sync(), onFocusChanged and the edit and tab handlers return at once.
    m_syncing = true;
}

void TFDesk::refresh() {
    sync();
}

void TFDesk::personSelectionChanged() {
    pull();
    m_logic->LVSchueSelectItem();
    sync();
}

void TFDesk::loanSelectionChanged() {
    pull();
    m_logic->LVBueSelectItem();
    sync();
}

bool TFDesk::checkPendingInput(int reason) {
    pull();
    const bool r = m_logic->CheckPendingInput(reason);
    sync();
    return r;
}

void TFDesk::resetPanel() {
    m_logic->ResetAuslRueckPanel();
    sync();
}

void TFDesk::setMode(int index) {
    pull();
    m_logic->TabCtrlAuslRueckChange(index);
    sync();
}

// A null or unknown widget maps to DeskField::None.
DeskField TFDesk::fieldOf(QObject *obj) const {
    for (DeskField f :
         {DeskField::ESuchNumm, DeskField::EdSig, DeskField::EdNum, DeskField::EdKomment,
          DeskField::ChBAuslKomConst, DeskField::ChkKomment, DeskField::BAction})
        if (obj && obj == widgetOf(f))
            return f;
    return DeskField::None;
}

QWidget *TFDesk::widgetOf(DeskField f) const {
    switch (f) {
    case DeskField::ESuchNumm:
        return m_ui->ESuchNumm;
    case DeskField::EdSig:
        return m_ui->EdSig;
    case DeskField::EdNum:
        return m_ui->EdNum;
    case DeskField::EdKomment:
        return m_ui->EdKomment;
    case DeskField::ChBAuslKomConst:
        return m_ui->ChBAuslKomConst;
    case DeskField::ChkKomment:
        return m_ui->ChkKomment;
    case DeskField::BAction:
        return m_ui->BAction;
    default:
        return nullptr;
    }
}

QLineEdit *TFDesk::lineEditOf(DeskField f) const {
    // This is null for the checkboxes and BAction, which are not line edits.
    return qobject_cast<QLineEdit *>(widgetOf(f));
}

// Only caret and selection are copied; text changes reach the logic through TextEdited.
void TFDesk::pull() {
    for (DeskField f :
         {DeskField::ESuchNumm, DeskField::EdSig, DeskField::EdNum, DeskField::EdKomment}) {
        const EditCaret c = ReadCaret(lineEditOf(f));
        m_logic->SetCaret(f, c.cursor, c.selStart, c.selLength);
    }
}

void TFDesk::sync() {
    if (m_syncing)
        return;
    m_syncing = true;
    const DeskModel &m = m_logic->model;
    auto edit = [&](DeskField f, const DeskEdit &d) { ShowDeskEdit(lineEditOf(f), d); };
    edit(DeskField::ESuchNumm, m.ESuchNumm);
    edit(DeskField::EdSig, m.EdSig);
    edit(DeskField::EdNum, m.EdNum);
    edit(DeskField::EdKomment, m.EdKomment);

    m_ui->STTitel->setText(m.STTitel);
    m_ui->STTitel->setStyleSheet(m.STTitelColor == DeskColor::Red ? QStringLiteral("color: red;")
                                 : m.STTitelColor == DeskColor::Navy
                                     ? QStringLiteral("color: navy;")
                                     : QString());
    m_ui->LabelK->setText(m.LabelK);
    m_ui->Lvorhanden->setText(m.Lvorhanden);
    m_ui->Lvorhanden->setVisible(m.LvorhandenVisible);
    m_ui->pnInfo->setVisible(m.pnInfoVisible);
    m_ui->lbInfo1->setText(m.lbInfo1);
    m_ui->lbInfo2->setText(m.lbInfo2);
    m_ui->lbInfo3->setText(m.lbInfo3);
    m_ui->lbAusleiher->setText(m.lbAusleiher);
    m_ui->lbKlasse->setText(m.lbKlasse);
    m_ui->lbSuch->setText(m.lbSuch);
    m_ui->lbKeiner->setVisible(m.lbKeinerVisible);
    m_ui->LHint->setText(m.LHint);
    m_ui->Label43->setText(m.Label43);
    m_ui->BAction->setText(m.BActionCaption);
    m_ui->BAction->setEnabled(m.BActionEnabled);
    m_ui->ChBAuslKomConst->setVisible(m.ChBAuslKomConstVisible);
    m_ui->ChBAuslKomConst->setChecked(m.ChBAuslKomConstChecked);
    m_ui->ChkKomment->setChecked(m.ChkKommentChecked);
    m_ui->ChkKomment->setEnabled(m.ChkKommentEnabled);
    m_ui->ChkKomment->setText(m.ChkKommentCaption);
    m_ui->pnAuslRueck->setStyleSheet(QStringLiteral("QFrame#pnAuslRueck { background: ") +
                                     colorName(m.panelColor) + QStringLiteral("; }"));
    // The index is set only when it differs, so no currentChanged is emitted needlessly.
    if (m_tabs->currentIndex() != m.mode)
        m_tabs->setCurrentIndex(m.mode);

    // Focus is moved only when the logic raised focusSerial, so a repeated sync() does not pull
    // the focus back after the user has moved it.
    if (m.focusSerial != m_seenFocusSerial) {
        m_seenFocusSerial = m.focusSerial;
        if (QWidget *w = widgetOf(m.focus))
            if (QApplication::focusWidget() != w)
                w->setFocus(Qt::OtherFocusReason);
    }
    // Caret and selection as the logic left them.
    for (DeskField f :
         {DeskField::ESuchNumm, DeskField::EdSig, DeskField::EdNum, DeskField::EdKomment}) {
        // Carets are set last, because setting a QLineEdit's text moves its cursor to the end.
        const DeskEdit &d = f == DeskField::ESuchNumm ? m.ESuchNumm
                            : f == DeskField::EdSig   ? m.EdSig
                            : f == DeskField::EdNum   ? m.EdNum
                                                      : m.EdKomment;
        ShowDeskCaret(lineEditOf(f), d);
    }
    m_syncing = false;
}

void TFDesk::onFocusChanged(QWidget *, QWidget *now) {
    if (m_syncing)
        return;
    // Another window (a question, a dialog) or another program taking the focus
    // leaves the desk's current field as it is: no leave handler runs, as none
    // does when the focus comes back.
    if (!now || now->window() != window())
        return;
    const DeskField f = fieldOf(now);
    // The focus moved to a widget of this window outside the desk. With no desk field focused in
    // the model there is nothing to leave. Otherwise FocusChanged(None) runs the logic's leave
    // handling.
    if (f == DeskField::None && !isAncestorOf(now)) {
        // The focus left the desk.
        if (m_logic->model.focus == DeskField::None || !widgetOf(m_logic->model.focus))
            return;
    }
    pull();
    m_logic->FocusChanged(f);
    sync();
}

bool TFDesk::eventFilter(QObject *obj, QEvent *ev) {
    // Key events that handleKey re-sends itself pass unfiltered.
    if (m_bypass)
        return false;
    if (ev->type() == QEvent::KeyPress)
        return handleKey(obj, static_cast<QKeyEvent *>(ev));
    // The logic acts on the caret placed by the click; the release still reaches the edit.
    if (ev->type() == QEvent::MouseButtonRelease && obj == m_ui->ESuchNumm) {
        pull();
        m_logic->ESuchNummMouseUp();
        sync();
    }
    return false;
}

bool TFDesk::handleKey(QObject *obj, QKeyEvent *ev) {
    const DeskField f = fieldOf(obj);
    // Tab and Backtab stay with Qt's focus chain and reach the logic through onFocusChanged.
    if (f == DeskField::None || ev->key() == Qt::Key_Tab || ev->key() == Qt::Key_Backtab)
        return false;
    pull();
    // The logic is told of the focus first, so its field handlers run for the field that got the
    // key.
    if (m_logic->model.focus != f)
        m_logic->FocusChanged(f);
    const bool shift =
        ev->modifiers().testFlag(Qt::ShiftModifier) || (shiftPressed && shiftPressed());
    int key = ev->key();
    const int original = key;
    // KeyDown may consume the key, or change the key it leaves for delivery.
    if (m_logic->KeyDown(f, key, shift)) {
        sync();
        return true;
    }
    // The key is re-sent without Shift and with m_bypass set, so this filter does not catch it
    // again.
    auto deliver = [&](int k, const QString &text) {
        sync();
        QWidget *target = widgetOf(f);
        QKeyEvent copy(QEvent::KeyPress, k, ev->modifiers() & ~Qt::ShiftModifier, text);
        m_bypass = true;
        QCoreApplication::sendEvent(target, &copy);
        m_bypass = false;
    };
    if (key != original) { // Enter became Right
        deliver(key, QString());
        // After delivery the edit's new caret is read back into the logic.
        pull();
        sync();
        return true;
    }
    QChar ch = KeyChar(key, *ev);
    if (ch.isNull()) {
        sync();
        return false; // keys without a character (arrows, Home, ...) act as usual
    }
    if (m_logic->KeyPress(f, ch)) {
        sync();
        return true;
    }
    // Neither the application nor the logic has this field focused any more, so the character is
    // swallowed.
    if (QApplication::focusWidget() != widgetOf(f) &&
        widgetOf(m_logic->model.focus) != widgetOf(f)) {
        sync();
        return true;
    }
    // The widget gets the model's text and caret before the character is typed into it.
    sync();
    SendCharKey(widgetOf(f), *ev, ch, m_bypass);
    sync();
    return true;
}
