#pragma once
// Runs the real main window offscreen on a temporary program/data folder and
// a temporary settings file. Prompts are scripted (FakePrompts), the start
// password is answered, the modal questions of the data-file commands are
// answered by callbacks, and input goes key by key to the focused widget.
//
//   GuiHarness h;                       // empty folder, no settings
//   h.writeDataFile([](TGlobals &g) { ... build records ... });
//   ASSERT_TRUE(h.start());
//   h.select(h.ui()->LVSchue, 0);
//   EXPECT_EQ(h.column(h.ui()->LVBue, 0), QStringList{...});

#include "app/UMain.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "tests/support/FakePrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

class FileOps;
class PrintTarget;
class QSettingsStore;
class ReportListView;
class TGlobals;

namespace Ui {
class TFMain;
}

// Answers of the main window's modal questions. An unexpected question
// fails the test.
class ScriptedMainDialogs : public MainDialogs {
public:
    Frage1Result askFrage1(QWidget *, const Frage1Texts &texts) override;
    bool askTempFiles(QWidget *, QList<TempFileEntry> &rows, const QString &label1,
                      const QString &label2, bool takeOver) override;
    void showSavingNotice(bool visible) override;
    int showIrrtum(QWidget *, IrrtumLogic &logic) override;
    void showSonderRueck(QWidget *, SonderRueckLogic &logic) override;
    PendingAnswer askPendingInput(QWidget *, int tag, const QString &aktion) override;

    std::function<Frage1Result(const Frage1Texts &)> onFrage1;
    // Gets the rows (with their check marks) and may change the marks; returns OK or not.
    std::function<bool(QList<TempFileEntry> &, const QString &)> onTempFiles;
    QList<QList<TempFileEntry>> tempFileRowsShown;
    QStringList tempFileLabel1Shown;
    QList<bool> tempFileTakeOverShown;
    // The desk's dialogs (FIrrtum, FSonderRueck, FEinzlCloseQu).
    std::function<int(IrrtumLogic &)> onIrrtum;
    std::function<void(SonderRueckLogic &)> onSonderRueck;
    std::function<PendingAnswer(int tag, const QString &aktion)> onPendingInput;
    int noticeShown = 0, noticeHidden = 0;
};

class GuiHarness {
public:
    explicit GuiHarness(bool shortSignatureMode = false);
    ~GuiHarness();

    // The program folder, which is also the data folder ("DatenPfad").
    QString dir() const;
    QString dataFile() const; // dir + "Biblioth.bd"
    QString settingsFile() const;

    // Builds records in a scratch program state and writes them as the
    // standard data file.
    void writeDataFile(const std::function<void(TGlobals &)> &build);

    // Creates the main window, answers the start password (unless
    // startPassword is empty), shows the window and waits for its first
    // activation. False when the window refused to start.
    bool start(const QStringList &args = {});
    // Closes the window as the user would (close box); true when it closed.
    bool close();

    TFMain *main() const { return m_main.get(); }
    Ui::TFMain *ui() const;
    TGlobals &g() const { return *m_g; }
    QSettingsStore &settings() const { return *m_settings; }

    // --- input ---
    // Each character goes as one key press and release to the widget that has
    // the focus at that moment ('\r' is Enter).
    void type(const QString &text);
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString &text = QString());
    // A mouse click on a row (selects it as the user does), a double click, a header click.
    void clickRow(ReportListView *list, int row, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void doubleClickRow(ReportListView *list, int row);
    void clickHeader(ReportListView *list, int column);
    // At the desk, as the user does: the desk page, the person `name` in the
    // borrower list, the copy typed (signature, over the last one, then
    // number), then BAction.
    void bookAtDesk(const QString &name, const QString &signatur, const QString &nummer);
    // Lets queued events run.
    void processEvents(int ms = 0);
    bool waitFor(const std::function<bool()> &cond, int timeoutMs = 3000);

    // Runs `act` on the next modal dialog of type T once it is up (the
    // dialog's exec() is then running; `act` fills it and closes it).
    // The dialog is acted on once it is shown and is the active window, so
    // that typed keys reach its focused field even on a busy machine.
    template <class T> void onModal(std::function<void(T *)> act) {
        m_modalPoll.disconnect();
        m_modalPoll.setInterval(10);
        auto waited = std::make_shared<int>(0);
        QObject::connect(&m_modalPoll, &QTimer::timeout, [this, act, waited] {
            auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            if (QApplication::activeWindow() != d && ++*waited < 100) {
                d->activateWindow();
                return;
            }
            m_modalPoll.stop();
            act(d);
        });
        m_modalPoll.start();
    }

    // Opens a modal dialog of type T with `opener`, runs `act` on it once it
    // is up and holds the focus, then closes it with its button `closeButton`
    // unless `act` closed it. False when no such dialog came up.
    template <class T>
    bool runDialog(QAbstractButton *opener, const char *closeButton, std::function<void(T *)> act) {
        bool ran = false;
        onModal<T>([&ran, this, act, closeButton](T *d) {
            ran = true;
            d->activateWindow();
            if (!waitFor([d] {
                    return QApplication::focusWidget() != nullptr &&
                           QApplication::focusWidget()->window() == d;
                }))
                ADD_FAILURE() << "the dialog never got the focus";
            act(d);
            if (d->isVisible()) {
                auto *close = d->template findChild<QAbstractButton *>(QLatin1String(closeButton));
                if (close)
                    close->click();
                else
                    ADD_FAILURE() << "no button " << closeButton;
            }
        });
        opener->click();
        return ran;
    }

    // --- reading the lists back ---
    QStringList column(ReportListView *list, int col) const;
    QStringList row(ReportListView *list, int r) const;
    QList<int> selectedRows(ReportListView *list) const;

    // --- parts of the world ---
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0))};
    FakePrompts prompts;
    RecordingSound sound;
    NullHelp help;
    FixedPrinters printers{QStringList{QStringLiteral("Testdrucker")}};
    ScriptedMainDialogs dialogs;
    // Where print jobs go; nullptr: the window's own (PDF without a printer).
    // Tests set a RecordingPrintTarget here before start().
    PrintTarget *printTarget = nullptr;
    // The file system the window works on; nullptr: the real one. Tests that
    // let writes fail set theirs here before start().
    FileOps *fileOps = nullptr;
    // Typed at the start question; empty: no answer is scripted (the start
    // password is expected to be empty).
    QString startPassword = QStringLiteral("kolm");

private:
    QTimer m_modalPoll;
    QTemporaryDir m_dir;
    std::unique_ptr<TGlobals> m_g;
    std::unique_ptr<QSettingsStore> m_settings;
    std::unique_ptr<TFMain> m_main;
    bool m_shortMode;
};
