#include "platform/gui/SingleInstance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

namespace {
constexpr char kRaise[] = "raise\n";
}

SingleInstance::SingleInstance(const QString &tag, QObject *parent)
    : QObject(parent), m_name(socketName(tag)), m_lockName(lockFileName(tag)) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
    // m_lock unlocks when it goes
}

QString SingleInstance::lockFileName(const QString &tag) {
    static const QString dir = [] {
        const QString d = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        return d.isEmpty() ? QDir::tempPath() : d;
    }();
    return QDir(dir).filePath(socketName(tag) + QStringLiteral(".lock"));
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

namespace {
// Asks the instance listening on `name` to come to the front.
bool raiseOther(const QString &name, int timeoutMs) {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(timeoutMs))
        return false;
    probe.write(kRaise);
    probe.waitForBytesWritten(timeoutMs);
    probe.disconnectFromServer();
    if (probe.state() != QLocalSocket::UnconnectedState)
        probe.waitForDisconnected(timeoutMs);
    return true;
}
} // namespace

bool SingleInstance::otherInstanceActivated(int timeoutMs) {
    m_lock = std::make_unique<QLockFile>(m_lockName);
    m_lock->setStaleLockTime(0); // stale only when its process is gone
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (held) {
            // The first instance runs; it may still be about to listen.
            QElapsedTimer t;
            t.start();
            while (!raiseOther(m_name, timeoutMs) && t.elapsed() < timeoutMs)
                QThread::msleep(20);
            return true;
        }
        // No lock can be taken here (the folder is not writable): the socket
        // alone tells whether another instance runs.
        if (raiseOther(m_name, timeoutMs))
            return true;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // This is the only instance, so a socket file that is still there was
        // left by an instance that ended abnormally.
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
