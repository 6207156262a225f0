// "Auf Update prüfen" against a server that never answers: while the check
// waits the window keeps painting and timers run, user input stays out, no
// second check starts and no autosave runs; the check ends by its timeout.

#include "app/ExportMenu.h"
#include "records/RegFunc.h"
#include "platform/QSettingsStore.h"
#include "settings/ExportCommands.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Counts its own paint events, so the test can tell whether the window still repaints while the
// check is blocked in its wait.
class PaintProbe : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST(UpdateCheckWait, WindowPaintsButTakesNoInputWhileTheServerIsSilent) {
    // The proxy variables are cleared so the request goes straight to the local server; through a
    // proxy the server would see no connection and connections would stay 0.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    QTcpServer silent; // takes the connection, never answers
    // Port 0 lets the system pick a free port, which serverPort() then puts into the update URL.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { ++connections; });

    GuiHarness h;
    h.writeDataFile(BuildMainFixture);
    ASSERT_TRUE(h.start());
    RegKey key;
    ASSERT_TRUE(RegCreateKeyWrite(key, h.settings(), RegKeyPath()));
    ASSERT_TRUE(RegWriteString(key, QString::fromLatin1(kUpdateUrlSetting),
                               QStringLiteral("127.0.0.1:%1/script/myjs.js").arg(silent.serverPort())));
    ExportCommands *commands = exportCommandsOf(*h.main());
    ASSERT_NE(commands, nullptr);
    // A 600 ms timeout bounds the wait, so the check must take between 500 and 5000 ms.
    commands->http.timeoutMs = 600;

    auto *probe = new PaintProbe(h.main());
    probe->setGeometry(0, 0, 40, 40);
    probe->show();
    auto *button = new QPushButton(QStringLiteral("Probe"), h.main());
    button->setGeometry(50, 0, 60, 30);
    button->show();
    auto *edit = new QLineEdit(h.main());
    edit->setGeometry(120, 0, 60, 30);
    edit->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // The autosave is started here so the test can see it paused during the check and running
    // again afterwards.
    h.main()->restartAutosave();
    h.processEvents();

    bool checking = false, zeroTimerInCheck = false, autosaveDuring = true, noticeShown = false;
    int paintsBefore = -1, paintsDuring = -1;
    // These timers are queued before the check starts, so they can only fire if the check runs an
    // event loop while it waits; checking tells whether they fired inside it.
    QTimer::singleShot(0, [&] { zeroTimerInCheck = checking; });
    // At 100 ms inside the check, this records the paint count, asks for a repaint and reads the
    // notice and the autosave state. It then tries a click, a keystroke and a second check, none
    // of which may have any effect.
    QTimer::singleShot(100, [&] {
        if (!checking)
            return;
        paintsBefore = probe->paints;
        probe->update();
        auto *notice = h.main()->findChild<QLabel *>(QStringLiteral("UpdateNotice"));
        noticeShown = notice && notice->isVisible() &&
                      notice->text() == QStringLiteral("Es wird im Netz nach einer neuen Version "
                                                       "gesucht.\nBitte warten ...");
        autosaveDuring = h.main()->autosaveActive();
        QTest::mouseClick(button, Qt::LeftButton);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("x"));
        h.ui()->Version1->trigger(); // no second check inside the first
    });
    // The update() from the 100 ms timer must have been painted by now, so the count here has to
    // exceed the earlier one.
    QTimer::singleShot(300, [&] {
        if (checking)
            paintsDuring = probe->paints;
    });
    h.prompts.expect(QStringLiteral("Die Version im Netz konnte nicht gefunden werden."));
    bool noticeAtMessage = true;
    // The failure message comes at the end of the check, and by then the notice must already be
    // hidden.
    h.prompts.onMessage = [&](const MessageRequest &) {
        auto *notice = h.main()->findChild<QLabel *>(QStringLiteral("UpdateNotice"));
        noticeAtMessage = notice && notice->isVisible();
    };

    QElapsedTimer t;
    t.start();
    // The flag is true only while the blocking trigger runs, so any timer that sees it true ran
    // inside the check.
    checking = true;
    h.ui()->Version1->trigger();
    checking = false;
    const qint64 took = t.elapsed();

    EXPECT_TRUE(zeroTimerInCheck) << "timers run while the check waits";
    EXPECT_GE(paintsBefore, 0) << "a timer of 100 ms fired inside the check";
    EXPECT_GT(paintsDuring, paintsBefore) << "the window repaints while the check waits";
    EXPECT_TRUE(noticeShown);
    EXPECT_FALSE(noticeAtMessage) << "the notice is gone before the answer shows";
    EXPECT_FALSE(autosaveDuring) << "no autosave inside the check";
    EXPECT_TRUE(h.main()->autosaveActive()) << "the autosave runs again afterwards";
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->text(), QString());
    // Exactly one connection shows that the trigger at 100 ms started no second request.
    EXPECT_EQ(connections, 1);
    EXPECT_GE(took, 500);
    EXPECT_LT(took, 5000);
    h.processEvents();
}

} // namespace
