/*
 * Routes key, focus and mouse events of the main window's person list and book-set list to the
 * type-ahead rule objects and carries out what they decide. The event filter on LVSchue, BLV1 and
 * BLV1's viewport dispatches key presses, releases, focus loss to another control and viewport
 * clicks to the handler methods. The person search text lives in the desk's model when a desk
 * exists, otherwise in a local buffer, and after each key only the desk's lbSuch label is
 * refreshed. The book-set list can also open the book-set dialog or a copy's properties, then
 * writes the changed comment into the copy lists.
 */
#include "app/MainTypeAhead.h"

#include "app/MainListViews.h"
#include "app/UMain.h"
#include "lending/DeskLogic.h"
#include "lending/UDesk.h"
#include "platform/Services.h"
#include "records/Globals.h"
#include "ui_UMain.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {
// Tab and Backtab move the focus as always; they are no typing.
bool isFocusKey(const QKeyEvent *e) {
    return e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
}

// Leaving the list for another control of the window (not for a popup menu,
// a dialog or another program).
bool leavesForControl(const QFocusEvent *e) {
    // Popup and window-activation focus changes keep the search text, so opening a context menu or
    // switching programs does not reset typing.
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

void selectFound(ReportListView *list, int row) {
    list->selectRow(row); // the list's selection handlers follow
    // Scrolls after selecting so the found row is on screen.
    list->makeVisible(row);
}
} // namespace

MainTypeAhead *installTypeAhead(TFMain &w) {
    return new MainTypeAhead(w);
}

MainTypeAhead::MainTypeAhead(TFMain &window)
    : QObject(&window), bookSets(window.globals()), w(window) {
    setObjectName(QStringLiteral("MainTypeAhead"));
    Ui::TFMain *ui = w.ui();
    ui->LVSchue->installEventFilter(this);
    ui->BLV1->installEventFilter(this);
    // Mouse presses in a scroll view reach the viewport, not the view, so the viewport needs its
    // own filter.
    ui->BLV1->viewport()->installEventFilter(this);
}

bool MainTypeAhead::eventFilter(QObject *obj, QEvent *ev) {
    Ui::TFMain *ui = w.ui();
    const QEvent::Type t = ev->type();
    if (obj == ui->LVSchue) {
        if (t == QEvent::KeyPress)
            return LVSchueKeyPress(static_cast<QKeyEvent *>(ev));
        if (t == QEvent::KeyRelease)
            LVSchueKeyUp(static_cast<QKeyEvent *>(ev));
        else if (t == QEvent::FocusOut && leavesForControl(static_cast<QFocusEvent *>(ev)))
            LVSchueExit();
    } else if (obj == ui->BLV1) {
        if (t == QEvent::KeyPress)
            return SLV1KeyPress(static_cast<QKeyEvent *>(ev));
        if (t == QEvent::KeyRelease)
            SLV1KeyUp(static_cast<QKeyEvent *>(ev));
        else if (t == QEvent::FocusOut && leavesForControl(static_cast<QFocusEvent *>(ev)))
            SLV1Exit();
    } else if (obj == ui->BLV1->viewport() && t == QEvent::MouseButtonPress) {
        BLV1MouseDown();
    }
    return false;
}

// --- person list ---

QString &MainTypeAhead::lbSuch() {
    // Without a desk the text goes to m_noDesk, so typing still works and the returned reference
    // stays valid.
    return w.desk() ? w.desk()->logic().model.lbSuch : m_noDesk;
}

// Only the label: the whole desk need not follow every key.
void MainTypeAhead::showLbSuch() {
    if (!w.desk())
        return;
    if (auto *label = w.desk()->findChild<QLabel *>(QStringLiteral("lbSuch")))
        label->setText(lbSuch());
}

bool MainTypeAhead::LVSchueKeyPress(QKeyEvent *e) {
    if (isFocusKey(e))
        return false;
    ReportListView *list = w.ui()->LVSchue;
    // The key-down rules run first and can move the focus to the desk's signature field or eat the
    // key before any character is looked at.
    switch (person.KeyDown(lbSuch(), e->key(), list->hasSelection())) {
    case PersonTypeAhead::Down::FocusEdSig:
        if (w.desk()) {
            w.desk()->logic().SetFocus(DeskField::EdSig);
            w.desk()->refresh();
        }
        showLbSuch();
        return true;
    case PersonTypeAhead::Down::Swallow:
        showLbSuch();
        return true;
    case PersonTypeAhead::Down::Pass:
        break;
    }
    const QString text = e->text();
    if (text.isEmpty())
        return false; // arrows, Home, ... move in the list
    QChar key = text.at(0);
    switch (PersonTypeAhead::Classify(key)) {
    case PersonTypeAhead::Press::Pass:
        return false;
    case PersonTypeAhead::Press::ToSuchNumm:
        if (w.desk()) {
            w.desk()->logic().PersonListCardScan();
            w.desk()->refresh();
        }
        return true;
    case PersonTypeAhead::Press::Search:
        break;
    }
    // The desk may claim the character as the start of a scan; then no name search runs.
    if (w.desk() && w.desk()->logic().PersonListScanStart(key)) {
        w.desk()->refresh();
        return true;
    }
    const TGlobals &g = w.globals();
    // The rows are given as a count plus a lambda returning each person's surname, empty for a row
    // whose person no longer exists.
    const TypeAheadRows rows{list->rowCount(), [&](int i) {
                                 const TSchueler *p = SchuelerOfRow(g, list->row(i));
                                 return p ? p->Nachname : QString();
                             }};
    const TypeAheadStep step = person.Search(lbSuch(), key, list->selectedRow(), rows);
    if (step.beep)
        w.sound().beep();
    showLbSuch();
    if (step.select >= 0)
        selectFound(list, step.select);
    // Characters not swallowed go on to the list.
    return step.swallow;
}

void MainTypeAhead::LVSchueKeyUp(QKeyEvent *e) {
    // Auto-repeat releases are skipped, so a held key reports its release once.
    if (e->isAutoRepeat())
        return;
    person.KeyUp(lbSuch(), e->key() == Qt::Key_Shift, IsLetterKey(e->key()));
    showLbSuch();
}

void MainTypeAhead::LVSchueExit() {
    lbSuch().clear();
    showLbSuch();
    // The focus may leave while the desk shows its fields: show it once more after.
    QTimer::singleShot(0, this, [this] { showLbSuch(); });
}

// --- book-set list ---

bool MainTypeAhead::SLV1KeyPress(QKeyEvent *e) {
    if (isFocusKey(e))
        return false;
    ReportListView *list = w.ui()->BLV1;
    const int sel = list->selectedRow();
    // The selected row's signature, empty when nothing is selected.
    const QString signatur = sel >= 0 ? list->row(sel).key.signatur : QString();
    bool swallow = false;
    // KeyDown sets swallow by reference and may ask for the book-set dialog or a copy by number;
    // either opens before swallow is checked.
    const BookSetTypeAhead::Enter enter = bookSets.KeyDown(e->key(), signatur, swallow);
    if (enter.buchsatz)
        w.BBestandClick();
    else if (enter.exemplarNummer >= 0)
        openCopy(enter.exemplarNummer);
    if (swallow)
        return true;
    const QString text = e->text();
    if (text.isEmpty())
        return false;
    const TypeAheadRows rows{list->rowCount(), [list](int i) { return list->row(i).key.signatur; }};
    const TypeAheadStep step = bookSets.KeyPress(text.at(0), sel, rows);
    if (step.beep)
        w.sound().beep();
    if (step.select >= 0)
        selectFound(list, step.select);
    return step.swallow;
}

void MainTypeAhead::openCopy(int nummer) {
    ReportListView *list = w.ui()->BLV1;
    const int sel = list->selectedRow();
    // The copy is looked up in the currently selected set; with no selection, no set or no such
    // copy nothing opens.
    TBuchSatz *set = sel >= 0 ? BuchSatzOfRow(w.globals(), list->row(sel)) : nullptr;
    TExemplar *copy = set ? set->FindExemplar(nummer) : nullptr;
    if (!copy || !w.hooks.exemplarEigenschaften)
        return;
    const QString signatur = set->Signatur;
    // The second argument is the inverse of the comment-edit permission; an empty result leaves
    // the lists untouched.
    const auto comment = w.hooks.exemplarEigenschaften(*copy, !w.globals().KommBearbErlauben);
    if (!comment)
        return;
    // The lists that show this copy show its new comment.
    for (ReportListView *lv : {w.ui()->BLV2, w.ui()->LVBue}) {
        ReportListModel *m = lv->listModel();
        // Rows are matched by kind, signature and copy number, so special entries with equal
        // numbers stay untouched; column 3 holds the comment in BLV2 and in LVBue's loan rows.
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->row(r).key.kind == ListRowKey::Exemplar && m->row(r).key.signatur == signatur &&
                m->row(r).key.exemplar == nummer)
                m->setText(r, 3, comment->trimmed());
    }
}

void MainTypeAhead::SLV1KeyUp(QKeyEvent *e) {
    const Qt::KeyboardModifiers m = e->modifiers();
    // On key release only whether Ctrl and Alt are both held is passed on.
    bookSets.KeyUp(m.testFlag(Qt::ControlModifier) && m.testFlag(Qt::AltModifier));
}

void MainTypeAhead::SLV1Exit() {
    // Leaving for another control, like a click into the list, resets the book-set search.
    bookSets.Clear();
}

void MainTypeAhead::BLV1MouseDown() {
    bookSets.Clear();
}
