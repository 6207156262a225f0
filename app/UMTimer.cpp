/*
 * Runs the autosave after a quiet period. A single QTimer is armed by SetEnabled and re-counted by
 * Restart. On timeout it stops itself and saves only if the data is marked modified, showing the
 * notice during the save. The notice window is created on first need and hidden again when the
 * save returns or throws.
 */
#include "app/UMTimer.h"

#include "app/UHinweisSp.h"
#include "records/Globals.h"

TMTimer::TMTimer(TGlobals &globals, std::function<void()> saveWithBackups, QObject *parent,
                 int intervalMs)
    : QObject(parent), g(globals), m_save(std::move(saveWithBackups)), m_interval(intervalMs) {
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(false);
    // The timer is created idle; nothing runs until SetEnabled(true).
    Timer1.setInterval(0);
    connect(&Timer1, &QTimer::timeout, this, &TMTimer::Timer1Timer);
}

TMTimer::~TMTimer() = default;

void TMTimer::Restart() {
    const bool running = Timer1.isActive();
    Timer1.stop();
    Timer1.setInterval(0);
    Timer1.setInterval(m_interval);
    // Only a timer that was running is started again, now with the full interval.
    if (running)
        Timer1.start();
}

void TMTimer::SetEnabled(bool on) {
    if (!on)
        Timer1.stop();
    else if (!Timer1.isActive())
        Timer1.start(m_interval);
}

void TMTimer::Timer1Timer() {
    // The timer is stopped first so that each quiet period saves at most once; the next SetEnabled
    // arms it again.
    Timer1.stop();
    if (!g.Modified || !m_save)
        return;
    if (!m_notice)
        m_notice = std::make_unique<TFHinweisSp>();
    m_notice->ShowNotice();
    // The destructor hides the notice both when m_save returns and when it throws.
    struct Hide {
        TMTimer *t;
        ~Hide() { t->HideNotice(); }
    } hide{this};
    m_save();
}

void TMTimer::HideNotice() {
    if (m_notice)
        m_notice->hide();
}
