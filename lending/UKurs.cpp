/*
 * Runs the course desk dialog TFKurs as a view over KursLogic with the same round trip as the
 * class desk: pull() hands the line-edit carets to the logic, the handler runs, then after()
 * redraws from KursModel through sync() and closes the dialog when the logic has set modalResult
 * to KursLogic::AusleiheWechsel. Closing by button, Esc or the close box goes through closeWith,
 * where FormCloseQuery can refuse. m_syncing makes the dialog's own widget changes come back as
 * no-ops, and while m_bypass is set the event filter passes everything. KursGlyph draws the mode
 * picture both desks show, and LVMouseMove shows the full text of a clipped list cell as a tool
 * tip.
 */
#include "lending/UKurs.h"

#include "lending/DeskDialogs.h"
#include "lending/DeskWidgets.h"
#include "lending/UMultiRueck.h"
#include "lending/USoAnz.h"
#include "platform/Services.h"
#include "ui_UKurs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

// Draws a 32-by-32 picture: a blue book for lending or a red one for return, with a horizontal
// arrow shaft from x 17 to x 29 at y 17.
QPixmap KursGlyph(bool ausleihe) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A book ...
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ausleihe ? QColor(0, 120, 215) : QColor(200, 60, 60));
    p.drawRect(3, 8, 12, 18);
    // ... and an arrow leaving it (lending) or coming back to it (return).
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(17, 17, 29, 17);
    // For lending the head sits at x 29 with barbs back to x 24, pointing away from the book; for
    // return it sits at x 17 with barbs to x 22, pointing at it. Example: lending draws (29,17) to
    // (24,12) and (29,17) to (24,22).
    const int tip = ausleihe ? 29 : 17;
    const int back = ausleihe ? 24 : 22;
    p.drawLine(tip, 17, back, 12);
    p.drawLine(tip, 17, back, 22);
    return pm;
}

// The hint above the list and the rows that show the state of a copy keep
// their place whether they are shown, hidden or empty: choosing a person or
// typing a copy number never moves a field or a list row under the cursor.
void TFKurs::reserveStateRows() {
    // A minimum of one line spacing keeps an emptied label from collapsing, and
    // retainSizeWhenHidden keeps a hidden widget's layout slot, so setVisible(false) in sync()
    // does not shift the rows below.
    for (QLabel *l : {m_ui->LTitel, m_ui->Label12, m_ui->LSu, m_ui->Label16, m_ui->Label7,
                      m_ui->Label17, m_ui->L10, m_ui->L19, m_ui->Label10, m_ui->L20})
        l->setMinimumHeight(l->fontMetrics().lineSpacing());
    for (QWidget *w : {static_cast<QWidget *>(m_ui->Label18), static_cast<QWidget *>(m_ui->LError),
                       static_cast<QWidget *>(m_ui->Label15), static_cast<QWidget *>(m_ui->Panel3),
                       static_cast<QWidget *>(m_ui->Panel4)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

// Builds widgets, the menu and the connections, and gives shiftPressed a default that may be
// replaced later.
TFKurs::TFKurs(DeskServices &s, Help &help, QWidget *parent)
    : QDialog(parent), GroupDeskDialogs(s, help, this), s(s), help(help),
      m_ui(std::make_unique<Ui::TFKurs>()),
      m_logic(std::make_unique<KursLogic>(s, *this)) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The widget of each field, by the field's order; each has the field's name.
    for (const char *name : {"", "ComboBox1", "Edit1", "Edit2", "LV", "Edit3", "Edit4", "Edit6",
                             "Edit8", "ChBKoConstA", "ChBxKomment", "ChKommRueck"})
        m_fieldWidgets.append(*name ? findChild<QWidget *>(QLatin1String(name)) : nullptr);
    m_ui->LTitel->clear();
    // This must follow setupUi, because it reads the label fonts and size policies that setupUi
    // sets.
    reserveStateRows();
    QTreeWidget *lv = m_ui->LV;
    lv->setHeaderLabels({QStringLiteral("SchNr."), QStringLiteral("Name"), QStringLiteral("Exmpl."),
                         QString(QChar(0x00AE))});
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    // "Name" takes the room the other columns leave.
    lv->header()->setStretchLastSection(false);
    lv->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lv->setColumnWidth(0, 60);
    lv->setColumnWidth(2, 70);
    lv->setColumnWidth(3, 40);
    lv->setMinimumWidth(420);
    lv->setMouseTracking(true);
    lv->viewport()->installEventFilter(this);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopM1"));
    Sond1 = m_popup->addAction(QStringLiteral("Sondereintrag anzeigen"));
    Sond1->setObjectName(QStringLiteral("Sond1"));
    Wechs1 = m_popup->addAction(QString());
    Wechs1->setObjectName(QStringLiteral("Wechs1"));
    m_popup->addSeparator();
    AuslDr1 =
        m_popup->addAction(QStringLiteral("Ausleihe des Buchsatzes in diesem Jahrgang drucken"));
    AuslDr1->setObjectName(QStringLiteral("AuslDr1"));
    lv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lv, &QWidget::customContextMenuRequested, this,
            [this, lv](const QPoint &p) { m_popup->popup(lv->viewport()->mapToGlobal(p)); });
    // act wraps a handler into the pull, handler, after() round trip, so a menu action can also
    // end the dialog.
    auto act = [this](auto f) {
        return [this, f] {
            pull();
            f();
            after();
        };
    };
    connect(Sond1, &QAction::triggered, this, act([this] { m_logic->Sond1Click(); }));
    connect(Wechs1, &QAction::triggered, this, act([this] { m_logic->Wechs1Click(); }));
    // printJahrgangsausleihe is read through this when the action fires, so a value set after
    // construction is the one printed.
    connect(AuslDr1, &QAction::triggered, this,
            act([this] { m_logic->AuslDr1Click(printJahrgangsausleihe); }));

    // The default asks Qt for the live modifier state; handleKey uses it alongside the event's own
    // modifiers.
    shiftPressed = [] {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    };
    // ChKommRueck gets no filter, so its keys never reach handleKey and Qt handles them.
    for (QObject *w : m_fieldWidgets)
        if (w && w != m_ui->ChKommRueck)
            w->installEventFilter(this);
    for (KursField f : {KursField::Edit1, KursField::Edit2, KursField::Edit3, KursField::Edit4,
                        KursField::Edit6, KursField::Edit8}) {
        QLineEdit *e = lineEditOf(f);
        connect(e, &QLineEdit::textEdited, this, [this, f, e](const QString &text) {
            if (m_syncing)
                return;
            pull();
            m_logic->TextEdited(f, text, e->cursorPosition());
            after();
        });
    }
    // Choosing the year already in the model, or the -1 of a cleared combo box, changes nothing.
    connect(m_ui->ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_syncing || index < 0 || index == m_logic->model.jahrgang)
            return;
        pull();
        m_logic->ComboBox1Change(index);
        after();
    });
    connect(lv, &QTreeWidget::itemSelectionChanged, this, [this, lv] {
        if (m_syncing)
            return;
        const QList<QTreeWidgetItem *> sel = lv->selectedItems();
        pull();
        m_logic->LVChange(sel.isEmpty() ? -1 : lv->indexOfTopLevelItem(sel.first()));
        after();
    });
    // LVClick runs with neither pull() nor an m_syncing check.
    connect(lv, &QTreeWidget::itemClicked, this, [this] {
        m_logic->LVClick();
        after();
    });
    // Unlike the class desk, clicks carry no m_syncing check; clicked is not emitted by
    // setChecked, so sync() does not raise them.
    auto click = [this](QAbstractButton *b, auto f) {
        connect(b, &QAbstractButton::clicked, this, [this, f](bool checked) {
            pull();
            f(checked);
            after();
        });
    };
    click(m_ui->ChBKoConstA, [this](bool c) { m_logic->ChBKoConstAClick(c); });
    click(m_ui->ChBxKomment, [this](bool c) { m_logic->ChBxKommentClick(c); });
    click(m_ui->ChKommRueck, [this](bool c) { m_logic->ChKommRueckClick(c); });
    click(m_ui->BAusl, [this](bool) { m_logic->BAuslClick(); });
    click(m_ui->BRueckg, [this](bool) { m_logic->BRueckgClick(); });
    click(m_ui->BKorr, [this](bool) { m_logic->BKorrClick(); });
    click(m_ui->SpeedButton1, [this](bool) { m_logic->SpeedButton1Click(); });
    // BClos asks for result 1, and closeWith may still refuse.
    connect(m_ui->BClos, &QPushButton::clicked, this, [this] { closeWith(1); });
    connect(qApp, &QApplication::focusChanged, this, &TFKurs::onFocusChanged);
}

TFKurs::~TFKurs() {
    disconnect(qApp, &QApplication::focusChanged, this, &TFKurs::onFocusChanged);
    m_syncing = true;
}

int TFKurs::run(bool isAusleihe) {
    m_closing = false;
    m_syncing = true;
    m_logic->FormShow(isAusleihe);
    m_syncing = false;
    // The panel colours are set once per showing here, after FormShow.
    SetPanelColor(m_ui->Panel1, s.g.ColA);
    SetPanelColor(m_ui->Panel2, s.g.ColR);
    m_seenFocusSerial = -1;
    sync();
    FitToScreenHeight(this);
    const int r = exec();
    // Clearing the status bar after exec makes the next showing start without the last message.
    m_ui->SB->clearMessage();
    return r;
}

// --- closing ---

bool TFKurs::closeWith(int result) {
    // Returns whether the dialog closes; FormCloseQuery decides after the carets are pulled, and
    // sync() shows any message it set. On refusal, modalResult goes back to 0 so after() does not
    // retry the AusleiheWechsel close on every later event. Example: closeWith(2) with
    // FormCloseQuery false keeps the dialog open and returns false.
    if (m_closing)
        return true;
    pull();
    const bool may = m_logic->FormCloseQuery();
    sync();
    if (!may) {
        m_logic->model.modalResult = 0;
        return false;
    }
    m_closing = true;
    done(result);
    return true;
}

void TFKurs::closeEvent(QCloseEvent *e) {
    // Ignoring the event keeps the window open when the logic refuses.
    if (m_closing || closeWith(2))
        e->accept();
    else
        e->ignore();
}

void TFKurs::reject() {
    // Esc takes the same route as the close box, result 2, so the logic may refuse it too.
    closeWith(2);
}

void TFKurs::after() {
    sync();
    // The m_closing check keeps a close that is already under way from being asked for again by
    // the redraws that follow it.
    if (m_logic->model.modalResult == KursLogic::AusleiheWechsel && !m_closing)
        closeWith(KursLogic::AusleiheWechsel);
}

// --- model <-> widgets ---

KursField TFKurs::fieldOf(QObject *obj) const {
    // Slot 0 is null, so i > 0 rejects both an unknown object and the placeholder.
    const qsizetype i = obj ? m_fieldWidgets.indexOf(obj) : -1;
    return i > 0 ? KursField(i) : KursField::None;
}

QWidget *TFKurs::widgetOf(KursField f) const {
    // An index outside the list yields nullptr.
    return static_cast<QWidget *>(m_fieldWidgets.value(qsizetype(f)));
}

QLineEdit *TFKurs::lineEditOf(KursField f) const {
    return qobject_cast<QLineEdit *>(widgetOf(f));
}

// Runs before each handler so the logic works from the caret and selection of all six edits as the
// user sees them.
void TFKurs::pull() {
    for (KursField f : {KursField::Edit1, KursField::Edit2, KursField::Edit3, KursField::Edit4,
                        KursField::Edit6, KursField::Edit8}) {
        const EditCaret c = ReadCaret(lineEditOf(f));
        m_logic->SetCaret(f, c.cursor, c.selStart, c.selLength);
    }
}

void TFKurs::sync() {
    if (m_syncing)
        return;
    m_syncing = true;
    const KursModel &m = m_logic->model;
    setWindowTitle(m.caption);
    m_ui->Image1->setPixmap(KursGlyph(m.isAusleihe));
    Wechs1->setText(m.Wechs1Caption);
    Sond1->setVisible(m.Sond1Visible);
    AuslDr1->setVisible(bool(printJahrgangsausleihe));
    m_ui->Label3->setText(m.Label3);
    // The label's mnemonic jumps to Edit2 while lending and to Edit6 while returning.
    m_ui->Label3->setBuddy(m.isAusleihe ? static_cast<QWidget *>(m_ui->Edit2) : m_ui->Edit6);
    // Only the count is compared, so the combo box is refilled when the number of years changes,
    // not when names change at an equal count.
    if (m_ui->ComboBox1->count() != m.jahrgaenge.size()) {
        m_ui->ComboBox1->clear();
        m_ui->ComboBox1->addItems(m.jahrgaenge);
    }
    // This runs under m_syncing, so the currentIndexChanged handler ignores it.
    m_ui->ComboBox1->setCurrentIndex(m.jahrgang);
    auto edit = [&](KursField f, const DeskEdit &d) {
        ShowDeskEdit(lineEditOf(f), d);
        ShowDeskCaret(lineEditOf(f), d);
    };
    edit(KursField::Edit1, m.Edit1);
    edit(KursField::Edit2, m.Edit2);
    edit(KursField::Edit3, m.Edit3);
    edit(KursField::Edit4, m.Edit4);
    edit(KursField::Edit6, m.Edit6);
    edit(KursField::Edit8, m.Edit8);
    m_ui->Edit5->setText(m.Edit5);
    m_ui->Edit7->setText(m.Edit7);
    m_ui->Label4->setVisible(m.isAusleihe);
    m_ui->Edit2->setVisible(true);
    m_ui->LTitel->setText(m.LTitel);
    m_ui->LError->setVisible(m.LErrorVisible);
    m_ui->Label12->setText(m.Label12);
    m_ui->LSu->setText(m.LSu);
    m_ui->Label18->setVisible(m.Label18Visible);
    m_ui->Stack->setCurrentWidget(m.isAusleihe ? m_ui->Panel1 : m_ui->Panel2);
    m_ui->Label15->setVisible(m.Label15Visible);
    m_ui->Panel3->setVisible(m.Panel3Visible);
    m_ui->Label16->setText(m.Label16);
    m_ui->Label7->setText(m.Label7);
    m_ui->Label17->setText(m.Label17);
    m_ui->ChBKoConstA->setChecked(m.ChBKoConstAChecked);
    m_ui->ChBxKomment->setChecked(m.ChBxKommentChecked);
    m_ui->ChBxKomment->setEnabled(m.ChBxKommentEnabled);
    m_ui->BKorr->setEnabled(m.BKorrEnabled);
    m_ui->L10->setText(m.L10);
    m_ui->Panel4->setVisible(m.Panel4Visible);
    m_ui->L19->setText(m.L19);
    m_ui->Label10->setText(m.Label10);
    m_ui->L20->setText(m.L20);
    m_ui->ChKommRueck->setChecked(m.ChKommRueckChecked);
    m_ui->Edit8->setEnabled(m.Edit8Enabled);
    FillGroupRows(m_ui->LV, m.rows, m.selected, false,
                  m.scrollSerial != m_seenScrollSerial);
    m_seenScrollSerial = m.scrollSerial;
    // Comparing first avoids re-posting an unchanged message; an empty status is posted as an
    // empty message.
    if (m_ui->SB->currentMessage() != m.status)
        m_ui->SB->showMessage(m.status);
    // Unlike the class desk, the target is focused without a visibility check.
    if (m.focusSerial != m_seenFocusSerial) {
        m_seenFocusSerial = m.focusSerial;
        if (QWidget *w = widgetOf(m.focus))
            if (QApplication::focusWidget() != w)
                w->setFocus(Qt::OtherFocusReason);
    }
    m_syncing = false;
}

void TFKurs::onFocusChanged(QWidget *, QWidget *now) {
    // There is no m_closing check here; after() handles any close request the focus change
    // produced.
    if (m_syncing || !isVisible())
        return;
    if (!now || now->window() != this)
        return;
    const KursField f = fieldOf(now);
    pull();
    m_logic->FocusChanged(f == KursField::None ? KursField::Other : f);
    after();
}

// --- keys and mouse ---

bool TFKurs::eventFilter(QObject *obj, QEvent *ev) {
    // While m_bypass is set, every event passes unfiltered, including mouse moves and key
    // releases.
    if (m_bypass)
        return false;
    if (obj == m_ui->LV->viewport() && ev->type() == QEvent::MouseMove) {
        LVMouseMove(m_ui->LV, static_cast<QMouseEvent *>(ev)->position().toPoint());
        return false;
    }
    if (ev->type() == QEvent::KeyPress)
        return handleKey(obj, static_cast<QKeyEvent *>(ev));
    // Key releases in the list go to KeyUp and are still passed on.
    if (ev->type() == QEvent::KeyRelease && obj == m_ui->LV) {
        m_logic->KeyUp(KursField::LV, static_cast<QKeyEvent *>(ev)->key());
        sync();
    }
    // A click in Edit1 selects its whole text, so the next typed character replaces it.
    if (ev->type() == QEvent::MouseButtonRelease && obj == m_ui->Edit1)
        m_ui->Edit1->selectAll();
    return false;
}

bool TFKurs::handleKey(QObject *obj, QKeyEvent *ev) {
    if (ev->key() == Qt::Key_F1) {
        help.showContext(m_logic->HelpContext());
        return true;
    }
    const KursField f = fieldOf(obj);
    if (f == KursField::None || ev->key() == Qt::Key_Tab || ev->key() == Qt::Key_Backtab)
        return false;
    pull();
    if (m_logic->model.focus != f)
        m_logic->FocusChanged(f);
    // Either the event's Shift modifier or the shiftPressed callback marks the key as shifted for
    // KeyDown.
    const bool shift =
        ev->modifiers().testFlag(Qt::ShiftModifier) || (shiftPressed && shiftPressed());
    int key = ev->key();
    if (m_logic->KeyDown(f, key, shift)) {
        after();
        return true;
    }
    QChar ch = KeyChar(key, *ev);
    if (ch.isNull()) {
        sync();
        return false; // arrows, Home, ... act as usual
    }
    if (m_logic->KeyPress(f, ch)) {
        after();
        return true;
    }
    if (f == KursField::LV) {
        sync();
        return true; // the list's own search is the logic's
    }
    if (!lineEditOf(f)) {
        sync();
        return false; // the combo box and the check boxes handle the key themselves
    }
    // The edit is redrawn from the model first so the character lands at the logic's caret;
    // after() then shows the result and honours any close request.
    sync();
    SendCharKey(widgetOf(f), *ev, ch, m_bypass);
    after();
    return true;
}

// The hint of a cell whose text is wider than its column.
void TFKurs::LVMouseMove(QTreeWidget *lv, const QPoint &pos) {
    // The hint shows only while no mouse button and no modifier is held; otherwise, or off any
    // item, it is hidden and the remembered cell is cleared.
    QTreeWidgetItem *item = lv->itemAt(pos);
    const bool free = QGuiApplication::mouseButtons() == Qt::NoButton &&
                      QGuiApplication::keyboardModifiers() == Qt::NoModifier;
    if (!item || !free) {
        QToolTip::hideText();
        m_hintRow = m_hintColumn = -1;
        m_hintText.clear();
        return;
    }
    const int row = lv->indexOfTopLevelItem(item);
    // The column comes from running sums of column widths, shifted by the horizontal scroll, 3
    // pixels of slack and 16 more on rows with a check box. Example: widths 60, 200 and 70, no
    // scroll and no check box: x above 327 is column 3, above 257 column 2, above 57 column 1,
    // else -1, so column 0 never gets a hint.
    const int w0 = lv->columnWidth(0), w1 = lv->columnWidth(1), w2 = lv->columnWidth(2);
    const bool checks = item->flags().testFlag(Qt::ItemIsUserCheckable);
    const int o = checks ? 16 : 0;
    const int x0 = -lv->horizontalScrollBar()->value();
    const int x = pos.x();
    int column = -1;
    if (x > x0 + w0 + w1 + w2 - 3 - o)
        column = 3;
    else if (x > x0 + w0 + w1 - 3 - o)
        column = 2;
    else if (x > x0 + w0 - 3 - o)
        column = 1;
    // A column past the list's last one counts as none.
    if (column >= lv->columnCount())
        column = -1;
    // Moving within the same cell keeps the current hint instead of showing it again.
    if (row == m_hintRow && column == m_hintColumn)
        return;
    m_hintRow = row;
    m_hintColumn = column;
    const QString text = column >= 1 ? item->text(column) : QString();
    // The hint appears only when the text is wider than the column less 12 pixels.
    if (column >= 1 && lv->fontMetrics().horizontalAdvance(text) > lv->columnWidth(column) - 12) {
        // left starts where column 1 begins and adds each column before the hovered one; the tip
        // is placed a font height above the row's top, moved down by 12.
        int left = w0 + x0 + 1 - o;
        for (int c = 1; c < column; ++c)
            left += lv->columnWidth(c);
        const QRect r = lv->visualItemRect(item);
        const QPoint at =
            lv->viewport()->mapToGlobal(QPoint(left, r.top() - lv->fontMetrics().height() + 12));
        m_hintText = text;
        QToolTip::showText(at, text, lv->viewport());
    } else {
        // Text that fits hides the hint and forgets the cell, so the next move there checks it
        // again.
        QToolTip::hideText();
        m_hintRow = m_hintColumn = -1;
        m_hintText.clear();
    }
}
