/*
 * Opens LQT.chm from the program folder through an opener that can be swapped. A missing file or a
 * failed opening is reported through Prompts, with the path in native separators. The context
 * number is ignored.
 */
#include "platform/gui/QtHelp.h"

#include "platform/Prompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QtHelp::QtHelp(const QString &progDir, Prompts &prompts, std::function<bool(const QUrl &)> open)
    : m_progDir(progDir), m_prompts(prompts), m_open(std::move(open)) {
    // By default the opener is the desktop's handler for the file's type.
    if (!m_open)
        m_open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QString QtHelp::helpFile() const {
    return QDir(m_progDir).filePath(QStringLiteral("LQT.chm"));
}

void QtHelp::showContext(int) {
    // A general viewer cannot be sent to a topic: it opens the file itself.
    const QString file = helpFile();
    const QString shown = QDir::toNativeSeparators(file);
    // isFile is also false for a folder named LQT.chm, so that case is reported as not found.
    if (!QFileInfo(file).isFile()) {
        m_prompts.info(QStringLiteral("Die Hilfedatei „LQT.chm“ wurde nicht gefunden.\r"
                                      "Sie wurde im Programmordner gesucht:\r") +
                           shown,
                       QStringLiteral("Hilfe"), MsgIcon::Warning);
        return;
    }
    // The open callback's false result is the only sign of failure; nothing is shown for a
    // success.
    if (!m_open(QUrl::fromLocalFile(file)))
        m_prompts.info(QStringLiteral("Die Hilfedatei „LQT.chm“ konnte nicht geöffnet werden:\r") +
                           shown +
                           QStringLiteral("\rAuf diesem Rechner ist kein Programm eingerichtet, "
                                          "das Hilfedateien im CHM-Format anzeigen kann."),
                       QStringLiteral("Hilfe"), MsgIcon::Warning);
}
