#pragma once
// One running program per user. The first start listens on a local socket
// named after the tag and the user; a later start finds it, asks it to come
// to the front and ends. A socket left behind by a crashed instance is
// removed and taken over.

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &tag, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The per-user socket name built from the tag.
    static QString socketName(const QString &tag);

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
    QLocalServer *m_server = nullptr;
};
