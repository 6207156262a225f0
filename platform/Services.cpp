/*
 * FixedPrinters::submit imitates the print service's answers to a job in a fixed order: service
 * reachable, printer known, queue accepting, document readable. Only a job passing all four is
 * recorded, with the file's bytes, in jobs.
 */
#include "platform/Services.h"

#include <QFile>

#include <algorithm>

PrintJobResult FixedPrinters::submit(const QString &printer, const QString &file,
                                     const QString &title, const PrintJobOptions &options) const {
    PrintJobResult r;
    if (answer != PrinterQuery::Answer::Ok) {
        r.timedOut = answer == PrinterQuery::Answer::NoAnswer;
        r.error = QStringLiteral("service-unavailable");
        return r;
    }
    if (!names.contains(printer)) {
        r.error = QStringLiteral("client-error-not-found");
        return r;
    }
    // Each refusal here uses up one of submitRefusals, even when the printer is also in refusing;
    // with submitRefusals at 2 the next two jobs to known printers are refused and the third is
    // taken.
    if (refusing.contains(printer) || submitRefusals > 0) {
        submitRefusals = std::max(0, submitRefusals - 1);
        r.error = QStringLiteral("server-error-not-accepting-jobs");
        return r;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("client-error-document-access-error");
        return r;
    }
    jobs.append({printer, title, options, f.readAll()});
    r.taken = true;
    return r;
}
