/*
 * Creates one ExportMenu as a child of the main window to hold the export and update-check
 * commands, gives those commands a waiting callback and wires three menu items to them.
 * exportCommandsOf finds that object again by its object name among the window's direct children.
 * So the name set in installExportCommands must stay the same in both places, and installation
 * must come before any lookup.
 */
#include "app/ExportMenu.h"

#include "app/UMain.h"
#include "platform/FileOps.h"
#include "settings/ExportCommands.h"
#include "ui_UMain.h"

#include <QLabel>
#include <QObject>

namespace {
// Owns the commands as a child of the window.
class ExportMenu : public QObject {
public:
    ExportMenu(TFMain &w)
        : QObject(&w), commands(w.globals(), w.prompts(), w.settingsStore(), DefaultFileOps()),
          m_w(w) {}
    ExportCommands commands;

    // While the update check waits: hourglass, a notice over the window that
    // keeps painting, and no autosave in between.
    void waiting(bool on) {
        m_w.setHourglass(on);
        m_w.holdAutosave(on);
        // Switching off only hides the notice; the label is kept and shown again on the next wait.
        if (!on) {
            if (m_notice)
                m_notice->hide();
            return;
        }
        // Built on the first wait, as a child of the window, so Qt deletes it along with the
        // window.
        if (!m_notice) {
            m_notice = new QLabel(
                QStringLiteral("Es wird im Netz nach einer neuen Version gesucht.\nBitte warten ..."),
                &m_w);
            m_notice->setObjectName(QStringLiteral("UpdateNotice"));
            m_notice->setAlignment(Qt::AlignCenter);
            m_notice->setFrameStyle(QFrame::Panel | QFrame::Raised);
            m_notice->setLineWidth(2);
            m_notice->setMargin(16);
            m_notice->setAutoFillBackground(true);
            m_notice->adjustSize();
        }
        // Recentred on every show, so the notice follows any resize of the window between waits.
        m_notice->move(m_w.rect().center() - m_notice->rect().center());
        m_notice->raise();
        m_notice->show();
    }

private:
    TFMain &m_w;
    QLabel *m_notice = nullptr;
};
} // namespace

ExportCommands &installExportCommands(TFMain &w) {
    auto *menu = new ExportMenu(w);
    menu->setObjectName(QStringLiteral("ExportMenu"));
    ExportCommands &c = menu->commands;
    c.waiting = [menu](bool on) { menu->waiting(on); };
    // c is a reference into the menu object; the menu and these handlers both belong to the
    // window.
    w.wire(w.ui()->MySQLDump1, [&c] { c.MySQLDump1Click(); });
    w.wire(w.ui()->DExp, [&c] { c.DExpClick(); });
    w.wire(w.ui()->Version1, [&c] { c.Version1Click(); });
    return c;
}

ExportCommands *exportCommandsOf(TFMain &w) {
    // Only direct children are searched; the static_cast relies on "ExportMenu" naming no other
    // direct child.
    auto *menu = w.findChild<QObject *>(QStringLiteral("ExportMenu"), Qt::FindDirectChildrenOnly);
    return menu ? &static_cast<ExportMenu *>(menu)->commands : nullptr;
}
