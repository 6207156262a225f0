// The program LQT: one instance per user, the start password, the main window.

#include "app/UMain.h"
#include "app/UPassw.h"
#include "platform/CupsPrinters.h"
#include "platform/QSettingsStore.h"
#include "platform/gui/QtHelp.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtSound.h"
#include "platform/gui/QtTranslations.h"
#include "platform/gui/SingleInstance.h"
#include "records/Globals.h"
#include "records/UTPFCV.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QWidget>

#include <exception>

namespace {
// Tooltips ("hints") disappear after this many milliseconds.
constexpr int kHintHidePause = 3500;

class HintPause : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::ToolTip)
            if (auto *w = qobject_cast<QWidget *>(o); w && w->toolTipDuration() < 0)
                w->setToolTipDuration(kHintHidePause);
        return false;
    }
};

// Last net under every event handler: an exception that no handler caught
// is shown to the user instead of ending the program (and losing the desk's
// work). The handlers catch the errors they expect themselves.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    Prompts *prompts = nullptr;

    bool notify(QObject *receiver, QEvent *event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const LqtError &e) {
            report(e.message());
        } catch (const std::exception &e) {
            report(QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

private:
    void report(const QString &what) {
        // A handler that fails again while the message is up is not reported twice.
        if (!prompts || m_reporting)
            return;
        m_reporting = true;
        try {
            prompts->message({QStringLiteral("Ein unerwarteter Fehler ist aufgetreten:") +
                                  QStringLiteral("\r") + what,
                              QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
        } catch (const std::exception &) {
        }
        m_reporting = false;
    }
    bool m_reporting = false;
};
} // namespace

int main(int argc, char **argv) {
    GuardedApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InstallQtTranslations(QCoreApplication::applicationDirPath());
    QApplication::setOrganizationName(QStringLiteral("Quendelhaus"));
    QApplication::setApplicationName(QStringLiteral("LQT"));

    SingleInstance instance(QStringLiteral("LQT_Run1"));
    if (instance.otherInstanceActivated())
        return 0;

    HintPause hintPause;
    app.installEventFilter(&hintPause);

    TGlobals g(nullptr, QCoreApplication::applicationDirPath());
    g.DefName = QStringLiteral("Biblioth.bd");
    g.LehrerKlasse = QStringLiteral("Le");

    QSettingsStore settings;
    QtPrompts qtPrompts;
    qtPrompts.setApplicationTitle(QStringLiteral("Stapelhof"));
    TFPasswPrompts prompts(qtPrompts);
    app.prompts = &prompts;
    QtSound sound;
    QtHelp help(g.ProgDir, prompts);
    CupsPrinters printers;

    MainServices services;
    services.g = &g;
    services.prompts = &prompts;
    services.settings = &settings;
    services.sound = &sound;
    services.help = &help;
    services.printers = &printers;
    services.args = app.arguments().mid(1);

    TFMain w(services);
    qtPrompts.setParent(&w);
    // A later start raises this one, also while the start password is asked.
    QObject::connect(&instance, &SingleInstance::activationRequested, &w,
                     [&w] { SingleInstance::bringToFront(&w); });
    if (!w.FormCreate()) {
        app.prompts = nullptr;
        return 0;
    }
    w.show();
    const int rc = app.exec();
    app.prompts = nullptr;
    return rc;
}
