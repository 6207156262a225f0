/*
 * Implements PrintTarget for tests and runs without a printer. It reports the capabilities it was
 * given and answers page setup with a prepared result, recording every setup request, job and
 * device reset for inspection. Each beginDoc appends a Job with its own RecordingCanvas, and
 * endDoc marks the last one ended, so calls must come in begin/end pairs.
 */
#pragma once
// A printer that records: fixed capabilities, every job drawn on a
// RecordingCanvas. For tests and headless runs.

#include "platform/gui/Canvas.h"
#include "reports/PrintDevice.h"

#include <memory>
#include <vector>

class RecordingPrintTarget : public PrintTarget {
public:
    struct Job {
        QString title;
        std::unique_ptr<RecordingCanvas> canvas;
        bool ended = false;
    };

    // current is read from the member, because the parameter has already been moved; an empty list
    // gives an empty current printer.
    explicit RecordingPrintTarget(std::optional<DeviceCaps> c = PrintDevice::PdfCaps(),
                                  QStringList names = {QStringLiteral("Testdrucker")})
        : deviceCaps(c), names(std::move(names)), current(this->names.value(0)) {}

    QStringList printerNames() const override { return names; }
    QString currentPrinter() const override { return current; }
    void setCurrentPrinter(const QString &n) override { current = n; }
    std::optional<DeviceCaps> caps() override { return deviceCaps; }
    // Device data needs both a listed printer and deviceData set.
    bool hasDeviceData() const override { return !names.isEmpty() && deviceData; }
    std::optional<PageSetupResult> pageSetup(const PageSetupRequest &req) override {
        setupRequests.push_back(req);
        // Without a prepared answer the setup counts as cancelled, but the request is still
        // recorded.
        if (!setupAnswer)
            return std::nullopt;
        PageSetupResult r = *setupAnswer;
        // Outside margins-only mode the result always names a printer: the current one, when the
        // prepared answer leaves it empty.
        if (r.deviceName.isEmpty() && !req.marginsOnly)
            r.deviceName = current;
        return r;
    }
    Canvas *beginDoc(const QString &title, const QString &) override {
        jobs.push_back({title,
                        std::make_unique<RecordingCanvas>(deviceCaps ? deviceCaps->dpiX : 300,
                                                          deviceCaps ? deviceCaps->dpiY : 300),
                        false});
        return jobs.back().canvas.get();
    }
    void endDoc() override { jobs.back().ended = true; }
    void resetDevice() override { ++resets; }

    std::optional<DeviceCaps> deviceCaps;
    QStringList names;
    QString current;
    bool deviceData = true;
    std::optional<PageSetupResult> setupAnswer;
    std::vector<PageSetupRequest> setupRequests;
    std::vector<Job> jobs;
    int resets = 0;
};
