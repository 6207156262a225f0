/*
 * Blocks the calling thread until a QThread has finished, while a nested event loop keeps paint,
 * timer and window-system events running. For the wait, an application-wide event filter drops
 * user input and refuses the window system's close requests. The filter lives on the stack of
 * WaitWithoutUserInput, so it is removed when the wait returns.
 */
#include "platform/InputFreeWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

namespace {

bool IsUserInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// Drops user input sent or posted to any object while it is installed (the
// window system's own input stays queued through ExcludeUserInputEvents), and
// keeps every window open against the window system's close requests.
class InputBlocker : public QObject {
public:
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *ev) override {
        // Only spontaneous closes, which come from the window system, are refused; a close() the
        // program calls itself passes.
        if (ev->type() == QEvent::Close && ev->spontaneous()) {
            ev->ignore();
            return true;
        }
        return IsUserInput(ev->type());
    }
};

} // namespace

void WaitWithoutUserInput(QThread &thread) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        thread.wait();
        return;
    }
    InputBlocker blocker;
    QEventLoop loop;
    // The connection is made before the isFinished check, so a finish after the check still quits
    // the loop once it runs.
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    if (!thread.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is emitted before the thread has fully ended, so this wait makes sure it has.
    thread.wait();
}
