#include "platform/gui/SingleInstance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace {
constexpr char kRaise[] = "raise\n";
}

SingleInstance::SingleInstance(const QString &tag, QObject *parent)
    : QObject(parent), m_name(socketName(tag)) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

QString SingleInstance::socketName(const QString &tag) {
    // The socket lives in a folder shared by all users: the user's home folder
    // makes the name personal without depending on a user-name variable.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    const QByteArray h = QCryptographicHash::hash((user + u'|' + QDir::homePath()).toUtf8(),
                                                  QCryptographicHash::Sha1)
                             .toHex()
                             .left(12);
    return tag + u'-' + QString::fromLatin1(h);
}

bool SingleInstance::otherInstanceActivated(int timeoutMs) {
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(timeoutMs)) {
            probe.write(kRaise);
            probe.waitForBytesWritten(timeoutMs);
            probe.disconnectFromServer();
            if (probe.state() != QLocalSocket::UnconnectedState)
                probe.waitForDisconnected(timeoutMs);
            return true;
        }
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Nobody answered, so a socket file that is still there was left by an
        // instance that ended abnormally.
        QLocalServer::removeServer(m_name);
        m_server->listen(m_name);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return false;
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            if (s->readAll().contains('\n'))
                emit activationRequested();
        });
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        if (s->bytesAvailable() > 0 && s->readAll().contains('\n'))
            emit activationRequested();
    }
}

void SingleInstance::bringToFront(QWidget *mainWindow) {
    if (mainWindow && mainWindow->isVisible()) {
        if (mainWindow->isMinimized()) // back to its state before, maximised or normal
            mainWindow->setWindowState(mainWindow->windowState() & ~Qt::WindowMinimized);
        mainWindow->raise();
        mainWindow->activateWindow();
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}
