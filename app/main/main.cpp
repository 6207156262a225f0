// The program LQT: one instance per user, the start password, the main window.

#include "app/UMain.h"
#include "app/UPassw.h"
#include "platform/QSettingsStore.h"
#include "platform/gui/QtHelp.h"
#include "platform/gui/QtPrinters.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtSound.h"
#include "platform/gui/SingleInstance.h"
#include "records/Globals.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QWidget>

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
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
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
    QtSound sound;
    QtHelp help(g.ProgDir);
    QtPrinters printers;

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
    if (!w.FormCreate())
        return 0;
    w.show();
    return app.exec();
}
