// The update check: version parsing and the messages from a table, and the
// fetch against a small HTTP server of the test's own on 127.0.0.1.

#include "settings/ExportCommands.h"
#include "settings/UpdateCheck.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include "platform/FileOps.h"
#include "platform/SettingsStore.h"
#include "records/RegFunc.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Compared whole in the fetch test, so a change in the message's wording must be made here as
// well.
const QString kNotFound = QStringLiteral("Die Version im Netz konnte nicht gefunden werden.");
// The expected up-to-date message. Its parts are joined with '\r', not '\n', so the test strings
// must use the same separator.
QString UpToDate(const QString &net, const QString &own) {
    return QStringLiteral("Version im Netz: ") + net + QStringLiteral("\rIhre Version: ") + own +
           QStringLiteral("\rIhre Version ist bereits auf neuestem Stand.");
}
// The expected newer-version message: headline, then network version, then own version.
QString Newer(const QString &net, const QString &own) {
    return QStringLiteral("Eine neuere Version ist im Netz verfügbar!\rVersion im Netz: ") + net +
           QStringLiteral("\rIhre Version: ") + own;
}

TEST(UpdateCheck, MessagesFromTheFetchedText) {
    struct Case {
        const char *fetched;
        const char *own;
        QString expected; // a newer-version message is compared by its start
    } cases[] = {
        {"var a = 1;\nvar lqtver = \"1.2.3.4\"; var b = 2;", "1.2.3.4", UpToDate("1.2.3.4", "1.2.3.4")},
        {"var lqtver = \"1.2.3.5\";\nvar b;", "1.2.3.4", Newer("1.2.3.5", "1.2.3.4")},
        {"var lqtver = \"1.2.3\"; var b;", "1.2.2.9", Newer("1.2.3", "1.2.2.9")},   // three parts read
        {"var lqtver = \"1.5\"; var b;", "1.5.0.0", UpToDate("1.5", "1.5.0.0")},     // 1.5 is 1.5.0.0
        {"var lqtver = \"1.5\"; var b;", "1.4.9.9", Newer("1.5", "1.4.9.9")},
        {"<html>nothing here</html>", "1.0.0", kNotFound},                          // no token
        {"var lqtver = \"beta\"; var b;", "1.0.0", kNotFound},                       // no number
        {"var lqtver = \"1.70000\"; var b;", "1.0.0", kNotFound},                    // part out of range
        {"", "1.0.0", kNotFound},
        {"Status: 404", "1.0.0",
         QStringLiteral("Offenbar konnte die Versionsnummer auf der Quendelhaus-Homepage nicht gefunden "
                        "werden.\r\rMeldung:\rStatus: 404")},
    };
    for (const Case &c : cases) {
        // Both inputs are decoded as UTF-8 before the message is built.
        const QString m = UpdateCheckMessage(QString::fromUtf8(c.fetched), QString::fromUtf8(c.own));
        // On a failure the fetched text and the message produced are both printed.
        EXPECT_TRUE(m.startsWith(c.expected)) << c.fetched << "\n-> " << m.toStdString();
    }
    // ParseVersion packs the dotted parts into two 32-bit words of 16 bits each. "1.2.3" gives ms
    // = 1<<16 | 2 and ls = 3<<16, with the missing fourth part as 0. This is also why "1.70000"
    // above is rejected: 70000 is more than 65535.
    quint32 ms = 0, ls = 0;
    ASSERT_TRUE(ParseVersion(ms, ls, QStringLiteral("1.2.3")));
    EXPECT_EQ(ms, (1u << 16) | 2u);
    EXPECT_EQ(ls, 3u << 16);
    // The first version, with high word 0x80000000 (major part 0x8000), must rank above major 0
    // minor 1. A signed comparison would read the set top bit as negative and rank it lower.
    EXPECT_EQ(CompareVersion(0x80000000u, 0, 1, 0), 1) << "compared unsigned";
}

// Checks that the version ends at its line or statement, and that a megabyte of trailing text
// never gets into the message.
TEST(UpdateCheck, TheVersionEndsAtItsLineAndStaysShort) {
    // A script that goes on for a long way after the version without another
    // "var" statement: only the version is shown and compared.
    const QByteArray tail(1 << 20, 'x');
    // A half-megabyte comment line and a function follow the version's line, leaving nothing there
    // that looks like the version token.
    const QByteArray lines = QByteArray("\n// ") + QByteArray(1 << 19, 'y') + "\nfunction f() {}\n";
    struct Case {
        const char *what;
        QByteArray fetched;
        QString expected;
    } cases[] = {
        {"next line", "lqtver = \"99.0.0.1\";\n" + tail, Newer("99.0.0.1", "1.0.0")},
        {"Windows line end", "lqtver = \"99.0.0.1\";\r\n" + tail, Newer("99.0.0.1", "1.0.0")},
        {"more lines", "var a;\nvar lqtver = \"0.9.1\";" + lines, UpToDate("0.9.1", "1.0.0")},
        {"comment after the statement", "lqtver = \"1.0.0\"; // Stand: Mai\nvar b;", UpToDate("1.0.0", "1.0.0")},
        {"same line after the statement", "lqtver = \"99.0.0.1\";" + tail, Newer("99.0.0.1", "1.0.0")},
        {"no line end, no statement end", "lqtver = 99.0.0.1 " + tail, // shown cut short
         QStringLiteral("Eine neuere Version ist im Netz verfügbar!\rVersion im Netz: 99.0.0.1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString m = UpdateCheckMessage(QString::fromLatin1(c.fetched), QStringLiteral("1.0.0"));
        EXPECT_TRUE(m.startsWith(c.expected)) << m.left(200).toStdString();
        // The 400-character bound shows that none of the trailing megabyte ended up in the
        // message.
        EXPECT_LT(m.size(), 400);
    }
}

// A small HTTP server in a thread of its own (the fetch blocks the calling
// thread's events). Paths: /ok, /old, /404, /redirect, /hang, /big, /runaway,
// /plain.
class TestServer : public QThread {
public:
    // Spins until run() has published the listening port; m_port stays 0 until then, so url() is
    // only valid once the constructor has returned.
    TestServer() {
        start();
        while (!m_port.loadAcquire())
            QThread::msleep(5);
    }
    ~TestServer() override {
        // quit ends the thread's event loop and wait joins it, so the QTcpServer in run() is
        // destroyed on its own thread.
        quit();
        wait();
    }
    QString url(const char *path) const {
        return QStringLiteral("127.0.0.1:%1%2").arg(m_port.loadAcquire()).arg(QString::fromLatin1(path));
    }
    // `requests` counts complete request headers; `lastRequest` keeps the raw bytes of the latest
    // one.
    QAtomicInt requests;
    QByteArray lastRequest;

protected:
    void run() override {
        QTcpServer server;
        // Port 0 lets the system pick a free port.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket *s = server.nextPendingConnection();
            // Bytes are collected per connection because a request can arrive over several reads;
            // the buffer is freed on disconnect.
            auto *buf = new QByteArray;
            QObject::connect(s, &QTcpSocket::readyRead, [this, s, buf] {
                *buf += s->readAll();
                // Only the headers up to the blank line are waited for; the requests are GETs, so
                // no body is read.
                if (!buf->contains("\r\n\r\n"))
                    return;
                requests.ref();
                lastRequest = *buf;
                // "GET /ok HTTP/1.1" split on spaces has the path at index 1; with fewer parts
                // value() gives an empty path, which gets no answer.
                const QByteArray path = buf->split(' ').value(1);
                answer(s, path);
            });
            QObject::connect(s, &QTcpSocket::disconnected, [s, buf] {
                delete buf;
                s->deleteLater();
            });
        });
        // storeRelease pairs with loadAcquire in the constructor, so the port is seen only after
        // the connection handler is set up.
        m_port.storeRelease(server.serverPort());
        exec();
    }

private:
    static void reply(QTcpSocket *s, const QByteArray &status, const QByteArray &body,
                      const QByteArray &extra = {}) {
        // Content-Length comes from the body, and `extra` header lines (such as Location) go
        // before the blank line. Disconnecting after the write lets the client see the end of the
        // stream.
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: application/javascript\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body);
        s->disconnectFromHost();
    }
    void answer(QTcpSocket *s, const QByteArray &path) {
        // The version sits on its own line between other statements, as in a real script.
        const QByteArray script = "var x = 1;\nvar lqtver = \"2.0.0.1\";\nvar y = 2;\n";
        if (path == "/ok")
            reply(s, "200 OK", script);
        else if (path == "/old")
            reply(s, "200 OK", "var lqtver = \"0.9\"; var y;");
        else if (path == "/404")
            reply(s, "404 Not Found", "nope");
        else if (path == "/redirect")
            reply(s, "302 Found", "", "Location: /ok\r\n");
        else if (path == "/big")
            reply(s, "200 OK", script + QByteArray(3 << 20, 'x'));
        else if (path == "/runaway")
            reply(s, "200 OK", "var lqtver = \"99.0.0.1\";\n" + QByteArray(1 << 20, 'x'));
        else if (path == "/plain")
            reply(s, "200 OK", "hello");
        // "/hang": no answer at all
    }
    QAtomicInt m_port;
};

TEST(UpdateCheck, FetchAgainstALocalServer) {
    // Both proxy variables are cleared so the request goes straight to 127.0.0.1.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    TestServer server;
    const QString own = QStringLiteral("1.0.0");
    HttpOptions quick;
    quick.timeoutMs = 3000;

    const QString ok = HttpGetText(server.url("/ok"), quick);
    // Only the newer-version prefix is compared, since the message may go on after the own
    // version.
    EXPECT_EQ(UpdateCheckMessage(ok, own).left(Newer("2.0.0.1", own).size()), Newer("2.0.0.1", own));
    EXPECT_TRUE(server.lastRequest.contains("User-Agent: InetURL:/1.0\r\n")) << server.lastRequest.toStdString();
    EXPECT_TRUE(server.lastRequest.contains("Cache-Control: no-cache"));
    EXPECT_TRUE(server.lastRequest.startsWith("GET /ok HTTP/1.1"));

    EXPECT_EQ(UpdateCheckMessage(HttpGetText(server.url("/old"), quick), own), UpToDate("0.9", own));
    // A non-200 answer comes back as status text instead of the body; the first test shows the
    // message built from such text.
    EXPECT_EQ(HttpGetText(server.url("/404"), quick), QStringLiteral("Status: 404"));
    // The redirect is followed, so the result is exactly the /ok body.
    EXPECT_EQ(HttpGetText(server.url("/redirect"), quick), ok);
    EXPECT_EQ(UpdateCheckMessage(HttpGetText(server.url("/plain"), quick), own), kNotFound);
    const QString runaway = UpdateCheckMessage(HttpGetText(server.url("/runaway"), quick), own);
    EXPECT_TRUE(runaway.startsWith(Newer("99.0.0.1", own))) << runaway.left(200).toStdString();
    EXPECT_LT(runaway.size(), 400);

    // A server that never answers ends in time; an oversized body is read up to its bound.
    QElapsedTimer t;
    t.start();
    HttpOptions impatient;
    impatient.timeoutMs = 500;
    EXPECT_EQ(HttpGetText(server.url("/hang"), impatient), QString());
    // The 500 ms timeout must end the /hang request well within 5 s.
    EXPECT_LT(t.elapsed(), 5000);
    const QString big = HttpGetText(QStringLiteral("http://") + server.url("/big"), quick);
    // /big sends the script plus 3 MiB, but exactly 1<<20 = 1048576 characters come back.
    EXPECT_EQ(big.size(), 1 << 20);
    EXPECT_TRUE(big.startsWith(ok));

    // Nothing listens on a closed port.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(HttpGetText(QStringLiteral("127.0.0.1:%1/ok").arg(port), quick), QString());
}

// Version1Click reads the address from the settings key, fetches it once, and shows the up-to-date
// prompt, because the own version equals the server's 2.0.0.1.
TEST(UpdateCheck, MenuCommandReadsTheAddressFromTheSettings) {
    qunsetenv("http_proxy");
    TestServer server;
    TestWorld w;
    w.g->VersionString = QStringLiteral("2.0.0.1");
    FakePrompts prompts;
    MemorySettingsStore store;
    RegKey key;
    ASSERT_TRUE(RegCreateKeyWrite(key, store, RegKeyPath()));
    ASSERT_TRUE(RegWriteString(key, QString::fromLatin1(kUpdateUrlSetting), server.url("/ok")));
    ExportCommands c(*w.g, prompts, store, DefaultFileOps());
    int waiting = 0;
    // Every `on` adds one and every `off` subtracts one, so 0 afterwards means the waiting state
    // was switched off as often as on.
    c.waiting = [&](bool on) { waiting += on ? 1 : -1; };
    prompts.expect(UpToDate("2.0.0.1", "2.0.0.1"));
    c.Version1Click();
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(server.requests.loadAcquire(), 1);
    // The built-in default is unchanged by the setting written above.
    EXPECT_EQ(DefaultUpdateUrl(), QStringLiteral("http://www.example.com/script/myjs.js"));
}

} // namespace
