/*
 * Fetches a text over HTTP on a worker thread, reads a version number out of it and turns the
 * comparison with the program's own version into a message for the user. HttpGetText completes the
 * address, runs Fetch in a QThread while WaitWithoutUserInput waits for it, and maps the outcome
 * to an empty text, a "Status: " line or the body decoded by BodyText. UpdateCheckMessage takes
 * that result, cuts out the text after "lqtver =" and parses it and the own version with
 * ParseVersion into two 32-bit words each, which CompareVersion orders. A Fetched value carries
 * the worker's result back to the caller.
 */
#include "settings/UpdateCheck.h"

#include "platform/CodePage.h"
#include "platform/InputFreeWait.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>

QString DefaultUpdateUrl() { return QStringLiteral("http://www.example.com/script/myjs.js"); }

namespace {

// The outcome of one request, filled on the worker thread and read by HttpGetText only after the
// wait for the worker has returned.
struct Fetched {
    bool answered = false; // an HTTP answer came (possibly cut at maxBytes)
    // Stays 0 when the reply carried no HTTP status, for example when the connection failed, and
    // answered then stays false.
    int status = 0;
    QByteArray body;
};

// Runs in a thread of its own with its own event loop.
Fetched Fetch(const QString &url, const HttpOptions &o) {
    Fetched f;
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("InetURL:/1.0"));
    // These four settings ask for a network fetch and keep no stored copy, so a newly published
    // version is seen at once.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setRawHeader("Cache-Control", "no-cache");
    req.setRawHeader("Pragma", "no-cache");
    // Redirects are followed only while they do not lead from https to http, and at most 10 of
    // them.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(10);
    // This timeout ends a transfer that stalls; the deadline timer below bounds the whole request,
    // connection included.
    req.setTransferTimeout(o.timeoutMs);
    QNetworkReply *reply = nam.get(req);
    QEventLoop loop;
    bool full = false, timedOut = false;
    // Each read takes only what is left of the byte budget. With maxBytes 1048576 and 1048000
    // bytes held, at most 576 are read; reaching the budget sets full and aborts, and later
    // signals are ignored.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (full)
            return;
        f.body += reply->read(o.maxBytes - f.body.size());
        if (f.body.size() >= o.maxBytes) {
            full = true;
            reply->abort();
        }
    });
    // Leaves the loop once the reply finishes, whether it completed normally or was aborted by one
    // of the two handlers.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    // The single shot starts after the request is sent, so it counts connection time as well as
    // transfer time.
    deadline.start(o.timeoutMs);
    // Skips the loop when the reply has already finished, since the finished signal would not come
    // again.
    if (!reply->isFinished())
        loop.exec();
    // Collects bytes still buffered after the last readyRead; after a cut, a timeout or an error
    // nothing more is taken.
    if (!full && !timedOut && reply->error() == QNetworkReply::NoError)
        f.body += reply->read(o.maxBytes - f.body.size());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    f.status = status.isValid() ? status.toInt() : 0;
    // Counts as answered when no timeout struck, a status came, and the body was complete, cut on
    // purpose, or the status was not 200. A 404, which Qt reports as an error, is answered and
    // becomes "Status: 404"; a 200 broken off mid-transfer is not.
    f.answered = !timedOut && f.status != 0 &&
                 (full || reply->error() == QNetworkReply::NoError || f.status != 200);
    // The reply is freed here, before the manager that made it goes out of scope.
    delete reply;
    return f;
}

// The body as the program read it: chunks of at most 4095 bytes, each ending
// at its first zero byte.
QString BodyText(const QByteArray &body) {
    // Each 4095-byte chunk keeps only the bytes before its first zero. With a zero at byte 10,
    // bytes 10 to 4094 are dropped, but the chunk starting at 4095 is still added.
    QByteArray text;
    for (qsizetype i = 0; i < body.size(); i += 4095) {
        QByteArray chunk = body.mid(i, 4095);
        const qsizetype z = chunk.indexOf('\0');
        if (z >= 0)
            chunk.truncate(z);
        text += chunk;
    }
    return CodePage::fromCp1252(text);
}

} // namespace

QString HttpGetText(const QString &address, const HttpOptions &options) {
    QString url = address.trimmed();
    if (!url.contains(QStringLiteral("://")))
        url.prepend(QStringLiteral("http://"));
    // The request goes through the system's proxy settings.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    Fetched f;
    // The worker writes f through the reference capture; f is read only after the wait below
    // returns, and the QThread object is destroyed when the function ends.
    std::unique_ptr<QThread> worker(QThread::create([&] { f = Fetch(url, options); }));
    worker->start();
    WaitWithoutUserInput(*worker);
    if (!f.answered)
        return QString();
    // A 302 is treated like a 200 and its body is returned; redirects are followed first, so this
    // status stays only when a redirect was not taken.
    if (f.status != 200 && f.status != 302)
        return QStringLiteral("Status: ") + QString::number(f.status);
    return BodyText(f.body);
}

bool ParseVersion(quint32 &ms, quint32 &ls, const QString &text) {
    ms = ls = 0;
    const QStringList dots = text.split(QLatin1Char('.'));
    quint32 part[4] = {0, 0, 0, 0};
    bool anyNumber = false;
    for (int i = 0; i < 4 && i < dots.size(); ++i) {
        // The last part takes the rest of the text.
        const QString p = (i == 3 ? dots.mid(3).join(QLatin1Char('.')) : dots[i]).trimmed();
        bool ok = false;
        const qlonglong v = p.toLongLong(&ok);
        if (!ok)
            continue;
        // The range check comes before the shift below, so each part fits its 16 bits; ms and ls
        // are already 0 when false is returned.
        if (v < 0 || v > 65535)
            return false;
        part[i] = quint32(v);
        anyNumber = true;
    }
    if (!anyNumber)
        return false;
    ms = part[0] << 16 | part[1];
    ls = part[2] << 16 | part[3];
    return true;
}

// The high word decides first: 1.2 against 1.10 compares 65538 with 65546 and gives -1.
int CompareVersion(quint32 ms1, quint32 ls1, quint32 ms2, quint32 ls2) {
    if (ms1 != ms2)
        return ms1 > ms2 ? 1 : -1;
    if (ls1 != ls2)
        return ls1 > ls2 ? 1 : -1;
    return 0;
}

QString UpdateCheckMessage(const QString &fetched, const QString &ownVersion) {
    const QString notFound = QStringLiteral("Die Version im Netz konnte nicht gefunden werden.");
    // HttpGetText's answer for a status other than 200 or 302, such as "Status: 404", is shown
    // with the fixed explanation in front.
    if (fetched.startsWith(QStringLiteral("Status")))
        return QStringLiteral("Offenbar konnte die Versionsnummer auf der Quendelhaus-Homepage "
                              "nicht gefunden werden.\r\rMeldung:\r") +
               fetched;
    const QString token = QStringLiteral("lqtver =");
    const qsizetype p = fetched.indexOf(token);
    // An empty text, as HttpGetText returns when nothing was fetched, also ends here.
    if (fetched.isEmpty() || p < 0)
        return notFound;
    // The version ends with its statement (";"), its line or the next "var";
    // and whatever the server sends, no more than a version's length is shown.
    constexpr qsizetype kMaxVersionText = 32;
    // Skips the token and the one character after it, and looks at no more than 4096 characters.
    QString t = fetched.mid(p + token.size() + 1, 4096);
    for (const QString &end : {QStringLiteral("var"), QStringLiteral("\n"), QStringLiteral("\r"),
                               QStringLiteral(";")}) {
        const qsizetype v = t.indexOf(end);
        if (v >= 0)
            t.truncate(v);
    }
    t = t.trimmed().left(kMaxVersionText).trimmed();
    t.remove(QLatin1Char('"'));
    quint32 ms = 0, ls = 0, oms = 0, ols = 0;
    if (!ParseVersion(ms, ls, t))
        return notFound;
    ParseVersion(oms, ols, ownVersion);
    // A published version equal to or older than the own one is reported as up to date.
    if (CompareVersion(ms, ls, oms, ols) <= 0)
        return QStringLiteral("Version im Netz: ") + t + QStringLiteral("\rIhre Version: ") +
               ownVersion + QStringLiteral("\rIhre Version ist bereits auf neuestem Stand.");
    return QStringLiteral("Eine neuere Version ist im Netz verfügbar!\rVersion im Netz: ") + t +
           QStringLiteral("\rIhre Version: ") + ownVersion +
           QStringLiteral("\r\rBitte beenden Sie dieses Programm, laden Sie die Setup-Datei der "
                          "neuen Version von der Quendelhaus-Homepage herunter und führen Sie "
                          "sie aus.");
}
