#pragma once
// Small services the program uses beside prompts: sounds, help and the printer
// list. Production implementations live in platform/gui; tests use fakes.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class Sound {
public:
    virtual ~Sound() = default;
    // A tone of the PC speaker (frequency in Hz, duration in ms).
    virtual void tone(int frequency, int durationMs) = 0;
    // The system's default beep (MessageBeep).
    virtual void beep() = 0;
};

class Help {
public:
    virtual ~Help() = default;
    // Opens "LQT.chm" at a context id; 0 shows the table of contents.
    virtual void showContext(int contextId) = 0;
};

// One printer as the print service describes it.
struct PrinterState {
    QString name;
    bool accepting = true; // the queue takes new jobs
};

// What the print service answered when asked for its printers.
struct PrinterQuery {
    enum class Answer {
        Ok,        // the service answered (its list may be empty)
        NoService, // no print service is reachable (none installed, or it is down)
        NoAnswer,  // the service did not answer within the time limit
    };
    Answer answer = Answer::Ok;
    QList<PrinterState> printers;
    QString defaultPrinter;
    QString error; // the service's own words when it could not be asked

    QStringList names() const {
        QStringList r;
        for (const PrinterState &p : printers)
            r.append(p.name);
        return r;
    }
    const PrinterState *find(const QString &name) const {
        for (const PrinterState &p : printers)
            if (p.name == name)
                return &p;
        return nullptr;
    }
};

// What became of a document handed to a printer.
struct PrintJobResult {
    bool taken = false;
    bool timedOut = false; // the service did not answer within the time limit
    QString error;         // the service's words when the job was not taken
};

using PrintJobOptions = QList<QPair<QByteArray, QByteArray>>;

// The print service: its printers, their state, and the jobs handed to them.
// Every request has a time limit, so a service that hangs cannot hold the
// program.
class Printers {
public:
    virtual ~Printers() = default;
    virtual PrinterQuery query() const = 0;
    // Hands a finished document (a PDF file) to a printer.
    virtual PrintJobResult submit(const QString &printer, const QString &file, const QString &title,
                                  const PrintJobOptions &options) const = 0;
    // The time limit of one request, in seconds.
    virtual int timeLimitSeconds() const { return 0; }

    QStringList printerNames() const { return query().names(); }
    QString defaultPrinter() const { return query().defaultPrinter; }
};

// Records what was asked of it; used by tests and headless runs.
class RecordingSound : public Sound {
public:
    struct Event {
        int frequency;
        int durationMs;
    }; // frequency 0: system beep
    void tone(int f, int d) override { events.push_back({f, d}); }
    void beep() override { events.push_back({0, 0}); }
    std::vector<Event> events;
};

class NullHelp : public Help {
public:
    void showContext(int contextId) override { shown.append(contextId); }
    QList<int> shown;
};

// A print service for tests: fixed printers whose state the test sets, and
// the jobs handed to them.
class FixedPrinters : public Printers {
public:
    struct Job {
        QString printer, title;
        PrintJobOptions options;
        QByteArray document;
    };
    explicit FixedPrinters(QStringList names = {}) : names(std::move(names)) {}
    PrinterQuery query() const override {
        ++queries;
        PrinterQuery q;
        q.answer = answer;
        if (answer != PrinterQuery::Answer::Ok)
            return q;
        for (const QString &n : names)
            q.printers.append({n, !refusing.contains(n)});
        q.defaultPrinter = names.value(0);
        return q;
    }
    PrintJobResult submit(const QString &printer, const QString &file, const QString &title,
                          const PrintJobOptions &options) const override;
    int timeLimitSeconds() const override { return 5; }

    QStringList names;
    QStringList refusing;           // printers whose queue takes no jobs
    mutable int submitRefusals = 0; // jobs refused at their end (after the printer was read)
    PrinterQuery::Answer answer = PrinterQuery::Answer::Ok;
    mutable QList<Job> jobs;
    mutable int queries = 0;
};
