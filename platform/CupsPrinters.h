#pragma once
// The print service of Linux and macOS (CUPS), asked directly: its printers,
// whether their queues take jobs, and the documents handed to them. Every
// request runs in a thread of its own with a time limit, so that a service
// that has stopped answering never holds the program's window.

#include "platform/Services.h"

class CupsPrinters : public Printers {
public:
    // `server`: the service to ask ("/path/to/socket" or "host:port");
    // empty: the one the system names (CUPS_SERVER, client.conf, the default).
    explicit CupsPrinters(int timeLimitSeconds = 5, QString server = QString());

    PrinterQuery query() const override;
    PrintJobResult submit(const QString &printer, const QString &file, const QString &title,
                          const PrintJobOptions &options) const override;
    int timeLimitSeconds() const override { return m_limit; }

private:
    int m_limit;
    QString m_server;
};
