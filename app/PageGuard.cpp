/*
 * Turns the user's page changes on a QTabWidget into requests that can be refused. An event filter
 * on both the tab widget and its tab bar catches clicks, arrow keys, wheel turns, mnemonics and
 * Ctrl+Tab, and works out the target page with nextPage. It then hands the target to
 * requestChange, which asks the changing callback, checks the page again, sets the index and calls
 * changed. Consumed events never reach QTabBar or QTabWidget, so they cannot switch the page on
 * their own.
 */
#include "app/PageGuard.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QShortcutEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

// Filters both the tab widget (for Ctrl+Tab) and its bar; the guard is a child of the tab widget
// and is deleted with it.
PageChangeGuard::PageChangeGuard(QTabWidget *pages)
    : QObject(pages), pages(pages), bar(pages->tabBar()) {
    pages->installEventFilter(this);
    bar->installEventFilter(this);
}

bool PageChangeGuard::selectable(int index) const {
    return index >= 0 && index < pages->count() && pages->isTabEnabled(index) &&
           pages->isTabVisible(index);
}

// Walks at most count() steps. Example with 4 pages, from 3, step +1 and wrap: i becomes 4 and
// wraps to 0; if pages 0 to 2 are all unusable, the walk reaches 3 again and gives -1. Without
// wrap, the first step past either end gives -1.
int PageChangeGuard::nextPage(int from, int step, bool wrap) const {
    const int n = pages->count();
    int i = from;
    for (int pass = 0; pass < n; ++pass) {
        i += step;
        if (i < 0 || i >= n) {
            if (!wrap)
                return -1;
            i = (i + n) % n;
        }
        if (i == from)
            return -1;
        if (selectable(i))
            return i;
    }
    return -1;
}

bool PageChangeGuard::requestChange(int to) {
    const int from = pages->currentIndex();
    if (to == from || !selectable(to))
        return false;
    // An empty changing callback lets every change through.
    if (changing && !changing(from, to))
        return false;
    // The question may have run a booking with its own dialogs: look again.
    if (!selectable(to) || pages->currentIndex() == to)
        return false;
    pages->setCurrentIndex(to);
    if (changed)
        changed(to);
    return true;
}

bool PageChangeGuard::eventFilter(QObject *obj, QEvent *ev) {
    // Only input is looked at (the widgets may be half destroyed for other events).
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::Shortcut:
        break;
    default:
        return false;
    }
    if (obj == bar) {
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *me = static_cast<QMouseEvent *>(ev);
            if (me->button() != Qt::LeftButton)
                return false;
            const int index = bar->tabAt(me->position().toPoint());
            // Right clicks, clicks beside the tabs and clicks on the current or an unusable tab
            // are passed on untouched.
            if (index < 0 || index == pages->currentIndex() || !selectable(index))
                return false;
            requestChange(index);
            // Returning true keeps QTabBar from switching the page itself, even when the request
            // was refused.
            return true;
        }
        case QEvent::KeyPress: {
            auto *ke = static_cast<QKeyEvent *>(ev);
            if (ke->key() != Qt::Key_Left && ke->key() != Qt::Key_Right)
                return false;
            // In a right-to-left layout the Right key is the step back.
            const bool back = ke->key() == (bar->isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
            const int to = nextPage(pages->currentIndex(), back ? -1 : 1, false);
            if (to >= 0)
                requestChange(to);
            // Left and Right are consumed even at the first or last page, where nextPage without
            // wrap gives -1 and nothing changes.
            return true;
        }
        case QEvent::Wheel: {
            auto *we = static_cast<QWheelEvent *>(ev);
            if (!bar->style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, bar))
                return false;
            // Touch pads with pixel deltas only scroll the tab strip.
            if (we->device() &&
                we->device()->capabilities().testFlag(QInputDevice::Capability::PixelScroll))
                return false;
            // The larger axis decides: angleDelta (10, 120) is read as vertical 120 and goes one
            // page back, and (-120, 30) is read as horizontal -120 and goes one page forward.
            const bool vertical = qAbs(we->angleDelta().y()) > qAbs(we->angleDelta().x());
            const int delta = vertical ? we->angleDelta().y() : we->angleDelta().x();
            // A wheel event without any turn is swallowed, not passed to the bar.
            if (delta == 0)
                return true;
            const int to = nextPage(pages->currentIndex(), delta > 0 ? -1 : 1, false);
            if (to >= 0)
                requestChange(to);
            return true;
        }
        case QEvent::Shortcut: {
            auto *se = static_cast<QShortcutEvent *>(ev);
            for (int i = 0; i < pages->count(); ++i)
                if (!se->key().isEmpty() &&
                    QKeySequence::mnemonic(pages->tabText(i)) == se->key()) {
                    requestChange(i);
                    return true;
                }
            return false;
        }
        default:
            return false;
        }
    }
    // Ctrl+Tab and Ctrl+Shift+Tab reach the tab widget itself, not the bar; here the search wraps
    // round past either end.
    if (obj == pages && ev->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(ev);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) &&
            ke->modifiers().testFlag(Qt::ControlModifier) && pages->count() > 1) {
            const bool back =
                ke->key() == Qt::Key_Backtab || ke->modifiers().testFlag(Qt::ShiftModifier);
            const int to = nextPage(pages->currentIndex(), back ? -1 : 1, true);
            if (to >= 0)
                requestChange(to);
            return true;
        }
    }
    return false;
}
