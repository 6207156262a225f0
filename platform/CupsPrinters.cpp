#include "platform/CupsPrinters.h"

#include "platform/InputFreeWait.h"

#include <QElapsedTimer>
#include <QThread>

#include <cups/cups.h>

#include <memory>

namespace {

// Called while a request waits for the service: go on waiting until the
// question's time limit has passed, then give up. The limit holds for the
// whole question, not for each of its requests.
struct Deadline {
    QElapsedTimer clock;
    qint64 ms = 0;
    bool passed = false;
};

int WaitOrGiveUp(http_t *, void *data) {
    auto *d = static_cast<Deadline *>(data);
    d->passed = d->passed || d->clock.elapsed() >= d->ms;
    return d->passed ? 0 : 1;
}

// One connection to the service, closed when it goes.
class Connection {
public:
    Connection(const QString &server, int limitSeconds) {
        if (!server.isEmpty())
            cupsSetServer(server.toLocal8Bit().constData()); // this thread only
        m_deadline.clock.start();
        m_deadline.ms = limitSeconds * 1000;
        int cancel = 0;
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              limitSeconds * 1000, &cancel);
        if (!m_http) {
            // A refused connection comes back at once; one that hangs uses up the limit.
            m_deadline.passed = m_deadline.clock.elapsed() >= m_deadline.ms - 100;
            return;
        }
        httpSetTimeout(m_http, 0.25, WaitOrGiveUp, &m_deadline);
    }
    ~Connection() {
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    http_t *http() const { return m_http; }
    bool timedOut() const { return m_deadline.passed; }

private:
    http_t *m_http = nullptr;
    Deadline m_deadline;
};

bool Failed(ipp_status_t s) {
    return s > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The status of the last request by its standard name
// ("server-error-not-accepting-jobs"), which no locale changes.
QString LastError() {
    return QString::fromLatin1(ippErrorString(cupsLastError()));
}

// Runs `work` in a thread of its own; the program's window keeps painting but
// takes no input meanwhile. The work ends by the time limit of its requests.
template <class F> void InOwnThread(F work) {
    std::unique_ptr<QThread> t(QThread::create(work));
    t->start();
    WaitWithoutUserInput(*t);
}

PrinterQuery QueryNow(const QString &server, int limit) {
    PrinterQuery q;
    Connection c(server, limit);
    if (!c.http()) {
        q.answer = c.timedOut() ? PrinterQuery::Answer::NoAnswer : PrinterQuery::Answer::NoService;
        q.error = LastError();
        return q;
    }
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(c.http(), &dests);
    const ipp_status_t s = cupsLastError();
    if (c.timedOut() || (n == 0 && Failed(s) && s != IPP_STATUS_ERROR_NOT_FOUND)) {
        q.answer = c.timedOut() ? PrinterQuery::Answer::NoAnswer : PrinterQuery::Answer::NoService;
        q.error = LastError();
        cupsFreeDests(n, dests);
        return q;
    }
    for (int i = 0; i < n; ++i) {
        const cups_dest_t &d = dests[i];
        if (d.instance) // an instance is another set of options for the same queue
            continue;
        PrinterState p;
        p.name = QString::fromLocal8Bit(d.name);
        const char *accepting =
            cupsGetOption("printer-is-accepting-jobs", d.num_options, d.options);
        p.accepting = !accepting || qstrcmp(accepting, "false") != 0;
        q.printers.append(p);
        if (d.is_default)
            q.defaultPrinter = p.name;
    }
    cupsFreeDests(n, dests);
    return q;
}

PrintJobResult SubmitNow(const QString &server, int limit, const QString &printer,
                         const QString &file, const QString &title,
                         const PrintJobOptions &options) {
    PrintJobResult r;
    Connection c(server, limit);
    if (!c.http()) {
        r.timedOut = c.timedOut();
        r.error = LastError();
        return r;
    }
    int n = 0;
    cups_option_t *opts = nullptr;
    for (const auto &[name, value] : options)
        n = cupsAddOption(name.constData(), value.constData(), n, &opts);
    const int job =
        cupsPrintFile2(c.http(), printer.toLocal8Bit().constData(), file.toLocal8Bit().constData(),
                       title.toUtf8().constData(), n, opts);
    cupsFreeOptions(n, opts);
    r.taken = job > 0 && !c.timedOut();
    r.timedOut = c.timedOut();
    if (!r.taken)
        r.error = LastError();
    return r;
}

} // namespace

CupsPrinters::CupsPrinters(int timeLimitSeconds, QString server)
    : m_limit(timeLimitSeconds), m_server(std::move(server)) {}

PrinterQuery CupsPrinters::query() const {
    PrinterQuery q;
    InOwnThread([&] { q = QueryNow(m_server, m_limit); });
    return q;
}

PrintJobResult CupsPrinters::submit(const QString &printer, const QString &file,
                                    const QString &title, const PrintJobOptions &options) const {
    PrintJobResult r;
    InOwnThread([&] { r = SubmitNow(m_server, m_limit, printer, file, title, options); });
    return r;
}
