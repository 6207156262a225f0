#pragma once
// Small services the program uses beside prompts: sounds, help and the printer
// list. Production implementations live in platform/gui; tests use fakes.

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

class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList printerNames() const = 0;
    virtual QString defaultPrinter() const = 0;
};

// Records what was asked of it; used by tests and headless runs.
class RecordingSound : public Sound {
public:
    struct Event { int frequency; int durationMs; }; // frequency 0: system beep
    void tone(int f, int d) override { events.push_back({f, d}); }
    void beep() override { events.push_back({0, 0}); }
    std::vector<Event> events;
};

class NullHelp : public Help {
public:
    void showContext(int contextId) override { shown.append(contextId); }
    QList<int> shown;
};

class FixedPrinters : public Printers {
public:
    explicit FixedPrinters(QStringList names = {}) : names(std::move(names)) {}
    QStringList printerNames() const override { return names; }
    QString defaultPrinter() const override { return names.value(0); }
    QStringList names;
};
