#include "platform/gui/QtHelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString QtHelp::helpFile() const {
    return QDir(m_progDir).filePath(QStringLiteral("LQT.chm"));
}

void QtHelp::showContext(int) {
    // A general viewer cannot be sent to a topic: it opens the file itself.
    const QString file = helpFile();
    if (!QFileInfo(file).isFile())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
