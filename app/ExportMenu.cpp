#include "app/ExportMenu.h"

#include "app/UMain.h"
#include "platform/FileOps.h"
#include "settings/ExportCommands.h"
#include "ui_UMain.h"

#include <QObject>

namespace {
// Owns the commands as a child of the window.
class ExportMenu : public QObject {
public:
    ExportMenu(TFMain &w)
        : QObject(&w), commands(w.globals(), w.prompts(), w.settingsStore(), DefaultFileOps()) {}
    ExportCommands commands;
};
} // namespace

ExportCommands &installExportCommands(TFMain &w) {
    auto *menu = new ExportMenu(w);
    menu->setObjectName(QStringLiteral("ExportMenu"));
    ExportCommands &c = menu->commands;
    c.hourglass = [&w](bool on) { w.setHourglass(on); };
    w.wire(w.ui()->MySQLDump1, [&c] { c.MySQLDump1Click(); });
    w.wire(w.ui()->DExp, [&c] { c.DExpClick(); });
    w.wire(w.ui()->Version1, [&c] { c.Version1Click(); });
    return c;
}
