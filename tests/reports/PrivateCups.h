#pragma once
// A print service of the test's own: cupsd with its configuration, spool and
// socket in a temporary folder, and printers whose jobs a small backend writes
// to files there. The test process and the tools it runs talk to it through
// CUPS_SERVER.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

class PrivateCups {
public:
    // The test process talks to this service from here on, even before it runs.
    PrivateCups() : m_dir(QStringLiteral("/tmp/lqtcups-XXXXXX")) {
        qputenv("CUPS_SERVER", socket().toUtf8());
    }
    ~PrivateCups() { stop(); }

    QString socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString output(const QString &printer) const {
        return m_dir.filePath(QStringLiteral("out/") + printer);
    }

    // Starts the service; every test process talks to this one from now on.
    bool start() {
        const QString cupsd =
            QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
        if (cupsd.isEmpty()) {
            ADD_FAILURE() << "cupsd (package cups-daemon) is needed for this test";
            return false;
        }
        if (!m_dir.isValid())
            return false;
        const QString d = m_dir.path();
        // cupsd runs the backend as the user lp: it must reach the folder.
        QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                     QFile::ExeOther);
        for (const char *sub : {"spool", "cache", "state", "log", "ppd", "bin/backend", "out"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(d + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
        // The service's own programs, with a backend that writes each job to a file.
        for (const QFileInfo &fi :
             QDir(QStringLiteral("/usr/lib/cups")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (fi.fileName() != QStringLiteral("backend"))
                QFile::link(fi.filePath(), d + QStringLiteral("/bin/") + fi.fileName());
        write(QStringLiteral("bin/backend/lqtdatei"),
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct lqtdatei \"Unknown\" \"LQT-Testdrucker\"'; exit "
              "0; fi\n"
              "out=${DEVICE_URI#lqtdatei:}\n"
              "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.tmp\"; else cat > \"$out.tmp\"; fi\n"
              "chmod 644 \"$out.tmp\"; mv \"$out.tmp\" \"$out\"\n");
        QFile::setPermissions(d + QStringLiteral("/bin/backend/lqtdatei"),
                              QFileDevice::Permissions(0x7555));
        write(QStringLiteral("cupsd.conf"),
              ("Listen " + socket().toUtf8() +
               "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
               "  </Limit>\n</Policy>\n"));
        const QByteArray p = d.toUtf8();
        write(QStringLiteral("cups-files.conf"),
              "ServerRoot " + p + "\nServerBin " + p + "/bin\nRequestRoot " + p +
                  "/spool\nTempDir " + p + "/spool\nCacheDir " + p + "/cache\nStateDir " + p +
                  "/state\nAccessLog " + p + "/log/access_log\nErrorLog " + p +
                  "/log/error_log\nPageLog " + p + "/log/page_log\nSystemGroup root\n");
        m_cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + "/cupsd.conf",
                              QStringLiteral("-s"), d + "/cups-files.conf"});
        if (!m_cupsd.waitForStarted(10000)) {
            ADD_FAILURE() << "cupsd cannot be started";
            return false;
        }
        return waitUntilAnswering();
    }

    bool waitUntilAnswering() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (QFile::exists(socket()) && tool(QStringLiteral("lpstat"), {QStringLiteral("-r")}))
                return true;
            QThread::msleep(100);
        }
        ADD_FAILURE() << "cupsd did not come up: " << log().toStdString();
        return false;
    }

    // A printer whose jobs land in output(name).
    bool addPrinter(const QString &name) {
        return tool(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("lqtdatei:") + output(name)});
    }

    // Runs a CUPS tool against this service; true when it succeeded.
    bool tool(const QString &program, const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(20000)) {
            ADD_FAILURE() << program.toStdString() << " did not finish";
            return false;
        }
        m_lastOutput = p.readAll();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The document that reached a printer, waiting for it up to `ms`.
    QByteArray job(const QString &printer, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        do {
            QFile f(output(printer));
            if (f.open(QIODevice::ReadOnly))
                return f.readAll();
            QThread::msleep(100);
        } while (t.elapsed() < ms);
        return QByteArray();
    }

    // The service stops answering (it is held, not ended), and goes on.
    void hold() { ::kill(pid_t(m_cupsd.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_cupsd.processId()), SIGCONT); }

    void stop() {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        resume();
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

    QString log() const {
        QFile f(m_dir.filePath(QStringLiteral("log/error_log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QByteArray lastOutput() const { return m_lastOutput; }

private:
    void write(const QString &rel, const QByteArray &text) {
        QFile f(m_dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QByteArray m_lastOutput;
};
