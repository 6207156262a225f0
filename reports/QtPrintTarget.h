#pragma once
// The printer object over Qt: the platform's printers through QPrinter, or,
// where the platform lists none, a PDF file that the user names.

#include "reports/PrintDevice.h"

#include <QPageLayout>

#include <memory>
#include <optional>

class PainterCanvas;
class Printers;
class QPainter;
class QPrinter;
class QWidget;

class QtPrintTarget : public PrintTarget {
public:
    QtPrintTarget(const Printers &printers, Prompts &prompts, QWidget *owner = nullptr);
    ~QtPrintTarget() override;

    QStringList printerNames() const override;
    QString currentPrinter() const override;
    void setCurrentPrinter(const QString &name) override;
    std::optional<DeviceCaps> caps() override;
    bool hasDeviceData() const override;
    std::optional<PageSetupResult> pageSetup(const PageSetupRequest &req) override;
    Canvas *beginDoc(const QString &title, const QString &fileName) override;
    void endDoc() override;
    void resetDevice() override;

    void setOwner(QWidget *owner) { m_owner = owner; }
    // The PDF file of the last job when printing went to a file.
    QString lastPdfFile() const { return m_lastPdf; }

    // Capabilities of a configured QPrinter (printable area at its minimum margins).
    static DeviceCaps CapsOf(QPrinter &printer);

private:
    QPrinter &printer();
    bool toPdf() const;

    const Printers &m_printers;
    Prompts &m_prompts;
    QWidget *m_owner;
    QString m_current;
    std::optional<QPageLayout> m_layout; // paper and orientation chosen in the page setup
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<PainterCanvas> m_canvas;
    QString m_lastPdf;
    QString m_pdfTarget; // file the running PDF job is for (written beside it first)
    int m_penWidth = 1;
};
