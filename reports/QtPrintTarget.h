#pragma once
// The printer object over Qt: the print service's printers, drawn through
// QPrinter into a document that is then handed to the service (whose answer
// is checked), or, where there is no printer, a PDF file that the user names.

#include "reports/PrintDevice.h"

#include <QElapsedTimer>
#include <QPageLayout>

#include <functional>
#include <memory>
#include <optional>

class PainterCanvas;
class Printers;
class QPainter;
class QPdfWriter;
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
    PrinterCheck checkPrinter() override;
    void setJobWords(const QString &words) override { m_jobWords = words; }
    void restorePrinter(const QString &name) override;

    void setOwner(QWidget *owner) { m_owner = owner; }
    // The PDF file of the last job when printing went to a file.
    QString lastPdfFile() const { return m_lastPdf; }

    // Capabilities of a configured QPrinter (printable area at its minimum margins).
    static DeviceCaps CapsOf(QPrinter &printer);

    // The dialogs of the printer setup; tests put their own answers here.
    // The printer chosen among the names (nullopt: cancelled).
    std::function<std::optional<QString>(const QStringList &names, const QString &current)>
        choosePrinterDialog;
    // The page setup of a printer (false: cancelled).
    std::function<bool(QPrinter &printer)> pageSetupDialog;

private:
    void readServiceFirst();
    QPrinter &printer();
    bool toPdf() const { return m_toPdf; }
    void takeNames(const QStringList &names);
    void handOver(QPrinter &p, bool drawn);

    const Printers &m_printers;
    Prompts &m_prompts;
    QWidget *m_owner;
    QString m_current;   // the printer chosen (kept while it is gone, to be found again)
    QStringList m_names; // the service's printers as last read
    bool m_toPdf = true; // the next job goes to a PDF file
    QElapsedTimer m_answered; // since the service last answered (invalid: it did not)
    QString m_jobWords;  // said first when a job's end fails
    QString m_spoolFile; // the document of the running job, until handed over
    QString m_jobTitle;
    std::optional<QPageLayout> m_layout; // paper and orientation chosen in the page setup
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPdfWriter> m_pdf; // the document when there is no printer
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<PainterCanvas> m_canvas;
    QString m_lastPdf;
    QString m_pdfTarget; // file the running PDF job is for (written beside it first)
    int m_penWidth = 1;
};
