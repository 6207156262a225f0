/*
 * Runs the class and grade-year desk dialog TFKAusl as a view over KAuslLogic. Every widget
 * signal, key press and focus change follows the same round trip: pull() copies the carets of the
 * five line edits into the logic, the matching KAuslLogic handler runs, and sync() redraws every
 * widget from KAuslModel. m_syncing is set while sync() writes the widgets and while FormShow
 * runs, and the signal handlers and the event filter check it, so the dialog's own widget changes
 * are not fed back into the logic. m_fieldWidgets maps each KAuslField to its widget by position,
 * and fieldOf and widgetOf use it in both directions. The model's focus and scroll requests reach
 * the widgets only when their serial counters change.
 */
#include "lending/UKAusl.h"

#include "lending/DeskDialogs.h"
#include "lending/DeskWidgets.h"
#include "lending/UKurs.h"
#include "lending/UMultiRueck.h"
#include "lending/USoAnz.h"
#include "platform/Services.h"
#include "ui_UKAusl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

// Wires every widget signal into the pull, handler and sync round trip; the logic object is
// created in the initializer list, before setupUi builds the widgets.
TFKAusl::TFKAusl(DeskServices &s, Help &help, QWidget *parent)
    : QDialog(parent), GroupDeskDialogs(s, help, this), s(s), help(help),
      m_ui(std::make_unique<Ui::TFKAusl>()),
      m_logic(std::make_unique<KAuslLogic>(s, *this)) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Slot i of m_fieldWidgets holds the widget of KAuslField i, so these names must follow the
    // enum's order; the empty first name leaves slot 0 null, and a name findChild does not find
    // also leaves a null slot.
    for (const char *name :
         {"", "KlassenLB", "Edit1", "LvSc", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7",
          "ChBKoConstA", "ChBxKomment", "ChKommRueck", "RadioButton1", "RadioButton2", "Button1",
          "Button3"})
        m_fieldWidgets.append(*name ? findChild<QWidget *>(QLatin1String(name)) : nullptr);
    QTreeWidget *lv = m_ui->LvSc;
    lv->setHeaderLabels({QStringLiteral("SchNr."), QStringLiteral("Name"),
                         QStringLiteral("Exemplar(e)"), QString(QChar(0x00AE))});
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->header()->setStretchLastSection(false);
    lv->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lv->setColumnWidth(0, 60 + 16); // the check box sits in the number column
    lv->setColumnWidth(2, 80);
    lv->setColumnWidth(3, 40);
    lv->setMinimumWidth(440);
    lv->setMouseTracking(true);
    // Mouse moves and releases arrive at the viewports, not at the views, so the filter sits
    // there: for the cell hint of LvSc and for the class-list click that moves focus to Edit1.
    lv->viewport()->installEventFilter(this);
    m_ui->KlassenLB->viewport()->installEventFilter(this);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopMen"));
    Sond1 = m_popup->addAction(QStringLiteral("Sondereintrag anzeigen"));
    Sond1->setObjectName(QStringLiteral("Sond1"));
    Wechsel1 = m_popup->addAction(QString());
    Wechsel1->setObjectName(QStringLiteral("Wechsel1"));
    m_popup->addSeparator();
    KlDru2 = m_popup->addAction(QStringLiteral("Klassenliste drucken: Ausleihe wie angezeigt"));
    KlDru2->setObjectName(QStringLiteral("KlDru2"));
    LetzteAusleihenDrucken =
        m_popup->addAction(QStringLiteral("Liste drucken: nur letzte Ausleihen"));
    LetzteAusleihenDrucken->setObjectName(QStringLiteral("LetzteAusleihenDrucken"));
    m_popup->addSeparator();
    Auswahlaufheben1 = m_popup->addAction(QStringLiteral("Auswahl aufheben"));
    Auswahlaufheben1->setObjectName(QStringLiteral("Auswahlaufheben1"));
    lv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lv, &QWidget::customContextMenuRequested, this,
            [this, lv](const QPoint &p) { m_popup->popup(lv->viewport()->mapToGlobal(p)); });
    // Each menu action runs the same round trip as a widget signal: carets into the logic, the
    // handler, then a full redraw.
    auto act = [this](QAction *a, auto f) {
        connect(a, &QAction::triggered, this, [this, f] {
            pull();
            f();
            sync();
        });
    };
    act(Sond1, [this] { m_logic->Sond1Click(); });
    act(Wechsel1, [this] {
        m_logic->Wechsel1Click();
        // Resetting the seen serial makes the next sync() apply the model's focus again even if
        // Wechsel1Click left focusSerial unchanged; act's sync() runs right after this lambda.
        m_seenFocusSerial = -1;
    });
    act(KlDru2, [this] { m_logic->KlDru2Click(); });
    act(LetzteAusleihenDrucken, [this] { m_logic->LetzteAusleihenDruckenClick(); });
    act(Auswahlaufheben1, [this] { m_logic->Auswahlaufheben1Click(); });

    for (QObject *w : m_fieldWidgets)
        if (w)
            w->installEventFilter(this);
    // Only these five line edits report typed text; textEdited fires for user edits and not for
    // setText, and the m_syncing check covers anything else sync() might trigger.
    for (KAuslField f :
         {KAuslField::Edit1, KAuslField::Edit2, KAuslField::Edit3, KAuslField::Edit4,
          KAuslField::Edit7}) {
        QLineEdit *e = lineEditOf(f);
        connect(e, &QLineEdit::textEdited, this, [this, f, e](const QString &text) {
            if (m_syncing)
                return;
            pull();
            m_logic->TextEdited(f, text, e->cursorPosition());
            sync();
        });
    }
    // A class is chosen by selecting it (the list's own current row on focus is no choice).
    connect(m_ui->KlassenLB, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_syncing)
            return;
        const QList<QListWidgetItem *> sel = m_ui->KlassenLB->selectedItems();
        const int row = sel.isEmpty() ? -1 : m_ui->KlassenLB->row(sel.first());
        // Example: with model.klasse at 3, reselecting row 3 or a cleared selection (-1) returns
        // here, so only a move to another class reaches KlassenLBClick.
        if (row < 0 || row == m_logic->model.klasse)
            return;
        pull();
        m_logic->KlassenLBClick(row);
        sync();
    });
    connect(lv, &QTreeWidget::itemSelectionChanged, this, [this, lv] {
        if (m_syncing)
            return;
        const QList<QTreeWidgetItem *> sel = lv->selectedItems();
        pull();
        m_logic->LvScChange(sel.isEmpty() ? -1 : lv->indexOfTopLevelItem(sel.first()));
        sync();
    });
    connect(lv, &QTreeWidget::itemChanged, this, [this, lv](QTreeWidgetItem *it, int column) {
        // itemChanged fires for any data change of an item, so only column 0, where the check box
        // sits, is passed on as a check or uncheck.
        if (m_syncing || column != 0)
            return;
        pull();
        m_logic->LvScCheck(lv->indexOfTopLevelItem(it), it->checkState(0) == Qt::Checked);
        sync();
    });
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] {
        pull();
        m_logic->LvScDblClick();
        sync();
    });
    auto click = [this](QAbstractButton *b, auto f) {
        connect(b, &QAbstractButton::clicked, this, [this, f](bool checked) {
            if (m_syncing)
                return;
            pull();
            f(checked);
            sync();
        });
    };
    // RKlasse and RJhg share one handler with the choice as argument, as do RadioButton1 and
    // RadioButton2; sync() then sets both buttons of each pair from model.jahrgang and
    // model.einzel.
    click(m_ui->RKlasse, [this](bool) { m_logic->RJhgClick(false); });
    click(m_ui->RJhg, [this](bool) { m_logic->RJhgClick(true); });
    click(m_ui->ChBKoConstA, [this](bool c) { m_logic->ChBKoConstAClick(c); });
    click(m_ui->ChBxKomment, [this](bool c) { m_logic->ChBxKommentClick(c); });
    click(m_ui->ChKommRueck, [this](bool c) { m_logic->ChKommRueckClick(c); });
    click(m_ui->RadioButton1, [this](bool) { m_logic->RadioButton1Click(true); });
    click(m_ui->RadioButton2, [this](bool) { m_logic->RadioButton1Click(false); });
    click(m_ui->Button2, [this](bool) { m_logic->Button2Click(); });
    click(m_ui->BKorrektur, [this](bool) { m_logic->BKorrekturClick(); });
    click(m_ui->Button3, [this](bool) { m_logic->Button3Click(); });
    // Button1 skips the click helper because close6 does its own pull and sync.
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { close6(); });
    // focusChanged is application-wide, so onFocusChanged has to drop changes in other windows.
    connect(qApp, &QApplication::focusChanged, this, &TFKAusl::onFocusChanged);
}

// Disconnecting stops focus changes during teardown from reaching this dialog; setting m_syncing
// makes every remaining handler and sync() return at once while the child widgets are deleted.
TFKAusl::~TFKAusl() {
    disconnect(qApp, &QApplication::focusChanged, this, &TFKAusl::onFocusChanged);
    m_syncing = true;
}

// m_syncing stays set while FormShow fills the model, so no widget signal reaches the logic
// half-prepared; resetting m_seenFocusSerial to -1 lets the first sync() place focus whatever
// serial the model holds.
int TFKAusl::run(bool isAusleihe) {
    m_closing = false;
    m_syncing = true;
    m_logic->FormShow(isAusleihe);
    m_syncing = false;
    m_seenFocusSerial = -1;
    sync();
    FitToScreenHeight(this);
    return exec();
}

// --- closing: no question; the data are saved when anything changed ---

void TFKAusl::close6() {
    // m_closing makes a second call return at once and also keeps closeEvent from calling
    // FormClose again.
    if (m_closing)
        return;
    m_closing = true;
    pull();
    m_logic->FormClose();
    sync();
    m_ui->StatusBar1->clearMessage();
    done(6);
}

// The close-box path: FormClose runs without pull() or sync(), and the dialog ends with 2 instead
// of 6; after close6 has set m_closing, the event is only accepted.
void TFKAusl::closeEvent(QCloseEvent *e) {
    if (!m_closing) {
        m_closing = true;
        m_logic->FormClose();
        done(2);
    }
    e->accept();
}

// Esc: the desk has no cancel button; it closes through "S&chließen" or the close box.
void TFKAusl::reject() {}

// --- model <-> widgets ---

KAuslField TFKAusl::fieldOf(QObject *obj) const {
    // Slot 0 is null, so i > 0 rejects both an unknown object (-1) and the placeholder; the null
    // check keeps a null obj from matching a null slot.
    const qsizetype i = obj ? m_fieldWidgets.indexOf(obj) : -1;
    return i > 0 ? KAuslField(i) : KAuslField::None;
}

QWidget *TFKAusl::widgetOf(KAuslField f) const {
    // QList::value returns nullptr for an index outside the list, so a field without a slot maps
    // to no widget.
    return static_cast<QWidget *>(m_fieldWidgets.value(qsizetype(f)));
}

QLineEdit *TFKAusl::lineEditOf(KAuslField f) const {
    // qobject_cast returns nullptr for any widget that is not a QLineEdit, such as the lists, the
    // check boxes or the buttons.
    return qobject_cast<QLineEdit *>(widgetOf(f));
}

// Runs before each handler so that handlers that change text work from the caret and selection the
// user currently sees.
void TFKAusl::pull() {
    for (KAuslField f : {KAuslField::Edit1, KAuslField::Edit2, KAuslField::Edit3,
                         KAuslField::Edit4, KAuslField::Edit7}) {
        const EditCaret c = ReadCaret(lineEditOf(f));
        m_logic->SetCaret(f, c.cursor, c.selStart, c.selLength);
    }
}

// The setters below emit selection, check and index signals; with m_syncing set, those handlers
// return at once, and a nested sync() call does too.
void TFKAusl::sync() {
    if (m_syncing)
        return;
    m_syncing = true;
    const KAuslModel &m = m_logic->model;
    const KAuslPrints &p = m_logic->prints;
    setWindowTitle(m.caption);
    m_ui->Image1->setPixmap(KursGlyph(m.isAusleihe));
    SetPanelColor(m_ui->Panel1, s.g.ColA);
    SetPanelColor(m_ui->Panel2, s.g.ColR);
    Wechsel1->setText(m.Wechsel1Caption);
    Sond1->setVisible(m.Sond1Visible);
    // The prints stay hidden while nothing prints them.
    KlDru2->setVisible(bool(m.jahrgang ? p.jahrgangsausleihe : p.klassenausleihe));
    LetzteAusleihenDrucken->setVisible(m.LetzteVisible && bool(p.aktuelleAusleihe));
    m_ui->RKlasse->setVisible(m.RVisible);
    m_ui->RJhg->setVisible(m.RVisible);
    m_ui->RKlasse->setChecked(!m.jahrgang);
    m_ui->RJhg->setChecked(m.jahrgang);
    m_ui->Label1->setText(m.Label1);
    QListWidget *lb = m_ui->KlassenLB;
    QStringList shown;
    for (int i = 0; i < lb->count(); ++i)
        shown.append(lb->item(i)->text());
    // The list is rebuilt only when its texts differ, which keeps its scroll position and current
    // item across ordinary redraws.
    if (shown != m.klassen) {
        lb->clear();
        lb->addItems(m.klassen);
    }
    // The current row is set only when the row or its selection differs from model.klasse, so a
    // redraw does not reselect a class already chosen.
    if (m.klasse < 0)
        lb->clearSelection();
    else if (lb->currentRow() != m.klasse || !lb->item(m.klasse)->isSelected())
        lb->setCurrentRow(m.klasse);
    // The last argument makes FillGroupRows scroll only when the logic raised scrollSerial since
    // the last redraw; otherwise the user's scroll position stays.
    FillGroupRows(m_ui->LvSc, m.rows, m.selected, true,
                  m.scrollSerial != m_seenScrollSerial);
    m_seenScrollSerial = m.scrollSerial;
    m_ui->Label4->setText(m.Label4);
    m_ui->Label4->setVisible(m.Label4Visible);
    m_ui->Anzahl->setText(m.Anzahl);
    for (KAuslField f : {KAuslField::Edit1, KAuslField::Edit2, KAuslField::Edit3,
                         KAuslField::Edit4, KAuslField::Edit7}) {
        const DeskEdit &d = f == KAuslField::Edit1   ? m.Edit1
                            : f == KAuslField::Edit2 ? m.Edit2
                            : f == KAuslField::Edit3 ? m.Edit3
                            : f == KAuslField::Edit4 ? m.Edit4
                                                     : m.Edit7;
        ShowDeskEdit(lineEditOf(f), d);
        ShowDeskCaret(lineEditOf(f), d);
    }
    m_ui->Edit5->setText(m.Edit5);
    m_ui->Edit6->setText(m.Edit6);
    m_ui->LError->setVisible(m.LErrorVisible);
    m_ui->LTitel->setText(m.LTitel);
    m_ui->LName->setText(m.LName);
    m_ui->Stack->setCurrentWidget(m.isAusleihe ? m_ui->Panel1 : m_ui->Panel2);
    m_ui->Panel4->setVisible(m.Panel4Visible);
    m_ui->Label7->setVisible(m.Label7Visible);
    m_ui->L1->setText(m.L1);
    m_ui->L2->setText(m.L2);
    m_ui->L3->setText(m.L3);
    m_ui->ChBKoConstA->setChecked(m.ChBKoConstAChecked);
    m_ui->ChBxKomment->setChecked(m.ChBxKommentChecked);
    m_ui->ChBxKomment->setEnabled(m.ChBxKommentEnabled);
    m_ui->RadioButton1->setChecked(m.einzel);
    m_ui->RadioButton2->setChecked(!m.einzel);
    m_ui->Label12->setVisible(m.Label12Visible);
    m_ui->Edit7->setVisible(m.Edit7Visible);
    m_ui->Label6->setVisible(m.Edit7Visible);
    m_ui->Button3->setEnabled(m.Button3Enabled);
    m_ui->ChKommRueck->setChecked(m.ChKommRueckChecked);
    m_ui->Edit4->setEnabled(m.ChKommRueckChecked);
    if (m.status.isEmpty())
        m_ui->StatusBar1->clearMessage();
    else if (m_ui->StatusBar1->currentMessage() != m.status)
        m_ui->StatusBar1->showMessage(m.status);
    // Focus moves only on a new focusSerial, so a redraw does not pull focus away from where the
    // user clicked; a hidden target, such as Edit7 when Edit7Visible is false, is skipped.
    if (m.focusSerial != m_seenFocusSerial) {
        m_seenFocusSerial = m.focusSerial;
        if (QWidget *w = widgetOf(m.focus))
            if (QApplication::focusWidget() != w && w->isVisible())
                w->setFocus(Qt::OtherFocusReason);
    }
    m_syncing = false;
}

void TFKAusl::onFocusChanged(QWidget *, QWidget *now) {
    // Changes caused by sync(), arriving while the dialog is hidden, or arriving during closing
    // are ignored; a widget outside m_fieldWidgets reaches the logic as Other.
    if (m_syncing || !isVisible() || m_closing)
        return;
    if (!now || now->window() != this)
        return;
    const KAuslField f = fieldOf(now);
    pull();
    m_logic->FocusChanged(f == KAuslField::None ? KAuslField::Other : f);
    sync();
}

// --- keys and mouse ---

bool TFKAusl::eventFilter(QObject *obj, QEvent *ev) {
    // Every event is passed on except the key presses that handleKey consumes.
    if (m_syncing)
        return false;
    if (obj == m_ui->LvSc->viewport() && ev->type() == QEvent::MouseMove) {
        if (cellHint)
            cellHint(m_ui->LvSc, static_cast<QMouseEvent *>(ev)->position().toPoint());
        return false;
    }
    // A left click in the class list hands focus to Edit1, and the release still goes on so the
    // list handles the click itself.
    if (obj == m_ui->KlassenLB->viewport() && ev->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(ev)->button() == Qt::LeftButton) {
            m_logic->SetFocus(KAuslField::Edit1);
            sync();
        }
        return false;
    }
    if (ev->type() == QEvent::KeyPress)
        return handleKey(obj, static_cast<QKeyEvent *>(ev));
    return false;
}

bool TFKAusl::handleKey(QObject *obj, QKeyEvent *ev) {
    if (ev->key() == Qt::Key_F1) {
        help.showContext(m_logic->HelpContext());
        return true;
    }
    // Widgets outside the field list keep Qt's default key handling, as do Tab and Backtab, so Qt
    // moves focus between fields.
    const KAuslField f = fieldOf(obj);
    if (f == KAuslField::None || ev->key() == Qt::Key_Tab || ev->key() == Qt::Key_Backtab)
        return false;
    // While m_bypass is set, key presses pass unfiltered; the flag is handed to SendCharKey below.
    if (m_bypass)
        return false;
    pull();
    // The logic learns of the focused field first if it still holds another one, so KeyDown and
    // KeyPress act on the field that received the key.
    if (m_logic->model.focus != f)
        m_logic->FocusChanged(f);
    // Key codes go to KeyDown first; only keys it leaves and that KeyChar turns into a character
    // reach KeyPress.
    if (m_logic->KeyDown(f, ev->key())) {
        sync();
        return true;
    }
    QChar ch = KeyChar(ev->key(), *ev);
    if (ch.isNull()) {
        sync();
        return false; // arrows, Home, ... act as usual
    }
    if (m_logic->KeyPress(f, ch)) {
        sync();
        return true;
    }
    if (!lineEditOf(f) || lineEditOf(f)->isReadOnly()) {
        sync();
        return false; // lists, buttons and check boxes handle the key themselves
    }
    // The edit is redrawn from the model before the character is sent, so the character lands at
    // the caret the logic set; the second sync() shows the result.
    sync();
    SendCharKey(widgetOf(f), *ev, ch, m_bypass);
    sync();
    return true;
}
