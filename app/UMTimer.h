#pragma once
// TMTimer: the idle autosave. Every booking calls Restart() and then
// SetEnabled(true); when no booking followed for the interval (30 s), the timer
// switches itself off and, if data changed, saves with the notice window shown.

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class TGlobals;
class TFHinweisSp;

class TMTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 30000;

    // `saveWithBackups` runs the program's save (TFMain.SaveWithBackups).
    TMTimer(TGlobals &g, std::function<void()> saveWithBackups, QObject *parent = nullptr,
            int intervalMs = kIntervalMs);
    ~TMTimer() override;

    // Starts the count afresh (interval 0, then the full interval).
    void Restart();
    void SetEnabled(bool on);
    bool Enabled() const { return Timer1.isActive(); }

    // The timer's event: the autosave.
    void Timer1Timer();

    QTimer Timer1;
    // The notice window, created on first use; it belongs to this object.
    TFHinweisSp *Notice() const { return m_notice.get(); }
    // Hides the notice (before a message of the save is shown).
    void HideNotice();

private:
    TGlobals &g;
    std::function<void()> m_save;
    int m_interval;
    std::unique_ptr<TFHinweisSp> m_notice;
};
