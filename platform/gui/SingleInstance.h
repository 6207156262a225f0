#pragma once
// One running program per user. The first start takes a lock file in the
// user's runtime folder (atomically: of two starts at the same moment only one
// gets it) and then listens on a local socket named after the tag and the
// user; a later start finds the lock taken, asks the first instance through
// the socket to come to the front and ends. A lock or socket left behind by a
// crashed instance is taken over.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &tag, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The per-user socket name built from the tag.
    static QString socketName(const QString &tag);
    // The lock file of the first instance.
    static QString lockFileName(const QString &tag);

    // True when another instance runs: it has been asked to come to the front
    // and this process should end. Otherwise this object now is the first
    // instance and listens for later starts.
    bool otherInstanceActivated(int timeoutMs = 1000);

    bool isListening() const;

    // Brings the program's window to the front: its open modal dialog when
    // there is one, else the main window (restored when minimised).
    static void bringToFront(QWidget *mainWindow);

signals:
    // A later start asked this instance to come to the front.
    void activationRequested();

private:
    void onNewConnection();
    QString m_name;
    QString m_lockName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
