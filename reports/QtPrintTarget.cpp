/*
 * Implements PrintTarget with Qt printing behind a print-service interface, Printers. The service
 * is queried with a time limit before Qt's printing touches a printer, and a printer that is
 * missing, gone or unknown to Qt gets a PDF document instead. printer() builds the QPrinter
 * lazily, and it is dropped whenever the printer, the mode or the page layout changes; pageSetup
 * keeps the chosen paper and orientation in m_layout for the next build. A job runs beginDoc, then
 * drawing on the returned canvas, then endDoc: a PDF is written under a ".neu" name and moved into
 * place, while printer output is spooled to a temporary file and submitted in handOver.
 */
#include "reports/QtPrintTarget.h"

#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/gui/CanvasPainter.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cmath>
#include <utility>

namespace {
QString SafeFileName(const QString &title) {
    QString s = title;
    for (QChar &c : s)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    return s.trimmed().isEmpty() ? QStringLiteral("Ausdruck") : s.trimmed();
}

QString pdfFehler(const QString &file) {
    return QStringLiteral("Die Datei \"") + file +
           QStringLiteral("\" konnte nicht geschrieben werden.");
}

int HundredthsMm(double mm) {
    // Millimetres to hundredths of a millimetre: 12.5 gives 1250.
    return int(std::nearbyint(mm * 100.0));
}

// The page of a PDF document: A4 portrait unless another is chosen, no margins.
QPageLayout PdfLayout(const QPageSize &size = QPageSize(QPageSize::A4),
                      QPageLayout::Orientation o = QPageLayout::Portrait) {
    return QPageLayout(size, o, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// A printer object that writes a PDF document at 600 dpi on the whole page.
std::unique_ptr<QPrinter> PdfPrinter(const QPageLayout &layout) {
    // setResolution fixes 600 dpi, as PrintDevice::PdfCaps assumes, and full-page mode makes the
    // whole paper printable.
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setResolution(600);
    p->setFullPage(true);
    p->setPageLayout(layout);
    return p;
}

// "Drucker einrichten": the printer, among the service's printers.
std::optional<QString> ChoosePrinter(const QStringList &names, const QString &current,
                                     QWidget *owner) {
    QDialog dlg(owner);
    dlg.setWindowTitle(QStringLiteral("Drucker einrichten"));
    auto *form = new QFormLayout(&dlg);
    auto *list = new QComboBox(&dlg);
    list->setObjectName(QStringLiteral("Drucker"));
    list->addItems(names);
    // A current printer missing from the list gives index −1, so the first entry is selected.
    list->setCurrentIndex(std::max(0, int(names.indexOf(current))));
    form->addRow(QStringLiteral("&Drucker:"), list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    // Cancel gives nullopt; an empty list keeps the index at −1 and also gives nullopt.
    if (dlg.exec() != QDialog::Accepted || list->currentIndex() < 0)
        return std::nullopt;
    return list->currentText();
}

QPair<QByteArray, QByteArray> Option(const char *name, const QByteArray &value) {
    return {QByteArray(name), value};
}

// What the print service is told of the page, as Qt tells it of its own jobs.
PrintJobOptions JobOptions(const QPrinter &p) {
    PrintJobOptions o;
    o.append(Option("media", p.pageLayout().pageSize().key().toLocal8Bit()));
    // Copies are sent only when there are more than one.
    if (p.copyCount() > 1)
        o.append(Option("copies", QByteArray::number(p.copyCount())));
    const bool landscape = p.pageLayout().orientation() == QPageLayout::Landscape;
    switch (p.duplex()) {
    case QPrinter::DuplexNone:
        o.append(Option("sides", "one-sided"));
        break;
    case QPrinter::DuplexAuto:
        // With automatic duplex, landscape pages are bound on the short edge and portrait pages on
        // the long edge.
        o.append(Option("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge"));
        break;
    case QPrinter::DuplexLongSide:
        o.append(Option("sides", "two-sided-long-edge"));
        break;
    case QPrinter::DuplexShortSide:
        o.append(Option("sides", "two-sided-short-edge"));
        break;
    }
    if (landscape)
        o.append(Option("landscape", ""));
    return o;
}
} // namespace

QtPrintTarget::QtPrintTarget(const Printers &printers, Prompts &prompts, QWidget *owner)
    : m_printers(printers), m_prompts(prompts), m_owner(owner),
      m_jobWords(QStringLiteral("Druckerproblem")) {
    // One query at construction; only an Ok answer lets JudgePrinter fill an empty current printer
    // with the service's default, and its check result is not used here.
    const PrinterQuery q = m_printers.query();
    m_names = q.names();
    if (q.answer == PrinterQuery::Answer::Ok)
        JudgePrinter(q, m_current, m_printers.timeLimitSeconds());
    // An empty or unlisted current printer means PDF output from the start.
    m_toPdf = !m_names.contains(m_current);
}

QtPrintTarget::~QtPrintTarget() {
    // An open document is finished, not dropped, so its file is written or its spool handed over.
    if (m_painter)
        endDoc();
}

QStringList QtPrintTarget::printerNames() const {
    return m_names;
}

QString QtPrintTarget::currentPrinter() const {
    // In PDF mode no printer name is reported, even when m_current holds one to be looked up
    // later.
    return toPdf() ? QString() : m_current;
}

void QtPrintTarget::setCurrentPrinter(const QString &name) {
    m_current = name;
    // Any change of printer drops the QPrinter, so the next printer() builds one for the new
    // printer.
    m_toPdf = !m_names.contains(name);
    m_printer.reset();
}

void QtPrintTarget::restorePrinter(const QString &name) {
    if (name.isEmpty())
        return;
    if (m_names.contains(name))
        setCurrentPrinter(name);
    else if (m_names.isEmpty())
        m_current = name; // no service at start: it is looked for when one answers
}

PrinterCheck QtPrintTarget::checkPrinter() {
    const PrinterQuery q = m_printers.query();
    const QString before = m_current;
    const PrinterCheck c = JudgePrinter(q, m_current, m_printers.timeLimitSeconds());
    m_names = q.names();
    if (q.answer == PrinterQuery::Answer::Ok)
        m_answered.start();
    else
        m_answered.invalidate();
    // A gone printer, or one missing from the new list, switches to PDF; a change of mode or
    // printer drops the old QPrinter.
    const bool toPdf = c.state == PrinterCheck::State::Gone || !m_names.contains(m_current);
    if (toPdf != m_toPdf || before != m_current)
        m_printer.reset();
    m_toPdf = toPdf;
    return c;
}

bool QtPrintTarget::hasDeviceData() const {
    return !toPdf();
}

void QtPrintTarget::readServiceFirst() {
    // Qt's printing asks the service about the printer without a time limit:
    // unless the service has just answered, it is read first with one, and a
    // printer that does not answer gives a PDF document.
    if (!m_printer && !toPdf() && !(m_answered.isValid() && m_answered.elapsed() < 2000))
        checkPrinter();
}

QPrinter &QtPrintTarget::printer() {
    readServiceFirst();
    if (!m_printer) {
        if (toPdf()) {
            // In PDF mode no printer lookup is done; the page is A4 portrait without margins.
            m_printer = PdfPrinter(PdfLayout());
        } else if (const QPrinterInfo info = QPrinterInfo::printerInfo(m_current); info.isNull()) {
            // A printer the service lists but Qt's printing does not know:
            // a document without unprintable edges, as the PDF file.
            m_printer = PdfPrinter(m_layout ? PdfLayout(m_layout->pageSize(), m_layout->orientation())
                                            : PdfLayout());
        } else {
            m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            if (m_layout) {
                m_printer->setPageSize(m_layout->pageSize());
                m_printer->setPageOrientation(m_layout->orientation());
            }
            QPageLayout l = m_printer->pageLayout();
            // The margins are set to the printer's minimum ones, so the page rect is its printable
            // area and CapsOf gives its unprintable edges; the user's margins are kept in
            // PrintDevice.
            l.setMargins(l.minimumMargins());
            m_printer->setPageLayout(l);
        }
    }
    return *m_printer;
}

DeviceCaps QtPrintTarget::CapsOf(QPrinter &p) {
    DeviceCaps c;
    c.dpiX = p.logicalDpiX();
    c.dpiY = p.logicalDpiY();
    const QRect paper = p.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = p.pageRect(QPrinter::DevicePixel).toRect();
    c.physWidth = paper.width();
    c.physHeight = paper.height();
    // Full-page printers, such as the PDF ones, have no unprintable edge and zero offsets.
    if (p.fullPage()) {
        c.horzRes = c.physWidth;
        c.vertRes = c.physHeight;
    } else {
        c.horzRes = page.width();
        c.vertRes = page.height();
        // The edges are where the page rect begins inside the paper rect.
        c.offsetX = page.left() - paper.left();
        c.offsetY = page.top() - paper.top();
    }
    return c;
}

std::optional<DeviceCaps> QtPrintTarget::caps() {
    readServiceFirst();
    // PDF mode reports fixed caps without building a QPrinter.
    if (toPdf())
        return PrintDevice::PdfCaps();
    QPrinter &p = printer();
    // An invalid printer gives nullopt, and PrintDevice then falls back to its own caps.
    if (!p.isValid())
        return std::nullopt;
    return CapsOf(p);
}

std::optional<PageSetupResult> QtPrintTarget::pageSetup(const PageSetupRequest &req) {
    const QString before = m_current;
    // The printer is chosen first, and cancelling that choice cancels the whole setup;
    // choosePrinterDialog, when set, replaces the built-in chooser.
    if (req.choosePrinter) {
        const std::optional<QString> chosen = choosePrinterDialog
                                                  ? choosePrinterDialog(m_names, m_current)
                                                  : ChoosePrinter(m_names, m_current, m_owner);
        if (!chosen)
            return std::nullopt;
        if (*chosen != m_current)
            setCurrentPrinter(*chosen);
    }
    QPrinter &p = printer();
    QPageLayout layout = p.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    // The request is in hundredths of a millimetre and the layout in millimetres, so 100 becomes 1
    // mm.
    layout.setMinimumMargins(QMarginsF(req.minMargins.left / 100.0, req.minMargins.top / 100.0,
                                       req.minMargins.right / 100.0,
                                       req.minMargins.bottom / 100.0));
    layout.setMargins(QMarginsF(req.margins.left / 100.0, req.margins.top / 100.0,
                                req.margins.right / 100.0, req.margins.bottom / 100.0));
    p.setPageLayout(layout);
    bool ok = false;
    // pageSetupDialog, when set, replaces the Qt dialog.
    if (pageSetupDialog) {
        ok = pageSetupDialog(p);
    } else {
        QPageSetupDialog dlg(&p, m_owner);
        ok = dlg.exec() == QDialog::Accepted;
    }
    const QPageLayout chosen = p.pageLayout();
    // The printer keeps its minimum margins; the chosen ones belong to the user's margins.
    m_printer.reset();
    if (!ok) {
        // Only a printer switched in this call is undone.
        if (m_current != before)
            setCurrentPrinter(before); // a cancelled setup keeps the printer it found
        return std::nullopt;
    }
    PageSetupResult r;
    const QMarginsF m = chosen.margins(QPageLayout::Millimeter);
    auto clampMin = [](int v, int min) { return std::max(v, min); };
    // Margins below the request's minimum are raised to it: 0.5 mm gives 50, raised to 100.
    r.margins = {clampMin(HundredthsMm(m.left()), req.minMargins.left),
                 clampMin(HundredthsMm(m.top()), req.minMargins.top),
                 clampMin(HundredthsMm(m.right()), req.minMargins.right),
                 clampMin(HundredthsMm(m.bottom()), req.minMargins.bottom)};
    if (!req.marginsOnly) {
        // Paper and orientation are kept only from a setup that can change them, and the next
        // printer() uses them.
        m_layout = chosen;
        r.deviceName = m_current;
    }
    return r;
}

Canvas *QtPrintTarget::beginDoc(const QString &title, const QString &fileName) {
    if (m_painter)
        endDoc();
    QPagedPaintDevice *dev = nullptr;
    if (toPdf()) {
        FileRequest req;
        req.title = QStringLiteral("Ausdruck als PDF-Datei speichern");
        // The name comes from fileName or else the title, made fit for a file name, with ".pdf"
        // added.
        req.fileName = SafeFileName(fileName.isEmpty() ? title : fileName) + QStringLiteral(".pdf");
        req.filter = QStringLiteral("PDF-Dateien (*.pdf)|*.pdf|Alle Dateien (*.*)|*.*");
        req.defaultExt = QStringLiteral("pdf");
        const std::optional<QString> file = m_prompts.saveFile(req);
        // Cancelling the file dialog starts no job and reports nothing.
        if (!file)
            return nullptr;
        // The document goes to a file beside the chosen one and takes its name
        // only once it is complete: an aborted job leaves no half-written PDF.
        // Without a printer no printer object is made: that would ask the
        // print service, which may hang.
        m_pdfTarget = FollowLinks(*file);
        m_pdf = std::make_unique<QPdfWriter>(m_pdfTarget + QStringLiteral(".neu"));
        m_pdf->setResolution(600);
        m_pdf->setPageLayout(PdfLayout());
        m_pdf->setTitle(title);
        dev = m_pdf.get();
    } else {
        QPrinter &p = printer();
        // The document is drawn into a file of its own and handed to the
        // service at its end, whose answer is then checked.
        QTemporaryFile spool(QDir::tempPath() + QStringLiteral("/lqt-druck-XXXXXX"));
        // The file must outlive this scope, because the service reads it after endDoc; handOver
        // removes it.
        spool.setAutoRemove(false);
        // If the file cannot be created, m_spoolFile stays empty and the check below fails the
        // start with the printer message.
        if (spool.open())
            m_spoolFile = spool.fileName();
        p.setOutputFileName(m_spoolFile);
        p.setDocName(title);
        m_jobTitle = title;
        dev = &p;
    }
    m_painter = std::make_unique<QPainter>();
    if ((!toPdf() && m_spoolFile.isEmpty()) || !m_painter->begin(dev)) {
        // A failed start removes the half-made ".neu" or spool file and reports the file or the
        // printer; nullptr tells the caller that nothing is printed.
        m_painter.reset();
        m_pdf.reset();
        if (toPdf())
            DefaultFileOps().remove(m_pdfTarget + QStringLiteral(".neu"));
        else if (!m_spoolFile.isEmpty())
            QFile::remove(std::exchange(m_spoolFile, QString()));
        m_prompts.info(toPdf() ? pdfFehler(std::exchange(m_pdfTarget, QString()))
                               : QStringLiteral("Der Drucker \"") + m_current +
                                     QStringLiteral("\" konnte nicht angesprochen werden."),
                       QString(), MsgIcon::Error);
        return nullptr;
    }
    // The canvas breaks pages by calling newPage on the device.
    m_canvas = std::make_unique<PainterCanvas>(m_painter.get(), dev->logicalDpiX(),
                                               dev->logicalDpiY(), [dev] { dev->newPage(); });
    // The pen keeps its width from job to job, as the printer's canvas does.
    m_canvas->setPenWidth(m_penWidth);
    return m_canvas.get();
}

void QtPrintTarget::endDoc() {
    if (m_canvas)
        m_penWidth = m_canvas->penWidth();
    m_canvas.reset();
    if (m_painter) {
        // A failed end discards the PDF, and in handOver the spool is not submitted.
        const bool ok = m_painter->end();
        m_painter.reset();
        m_pdf.reset();
        if (!m_pdfTarget.isEmpty()) {
            const QString target = std::exchange(m_pdfTarget, QString());
            const QString neu = target + QStringLiteral(".neu");
            FileOps &ops = DefaultFileOps();
            // The finished ".neu" file replaces the chosen file only when drawing ended well and
            // PutInPlace succeeds; m_lastPdf remembers the written file.
            if (ok && PutInPlace(ops, neu, target)) {
                m_lastPdf = target;
            } else {
                ops.remove(neu);
                m_prompts.info(pdfFehler(target), QString(), MsgIcon::Error);
            }
        } else if (!m_spoolFile.isEmpty()) {
            handOver(*m_printer, ok);
        }
    }
}

void QtPrintTarget::handOver(QPrinter &p, bool drawn) {
    // The spool name is taken out, so the next job starts without one.
    const QString file = std::exchange(m_spoolFile, QString());
    QString failure;
    if (!drawn) {
        failure = QStringLiteral("Der Auftrag \"") + m_jobTitle +
                  QStringLiteral("\" für den Drucker \"") + m_current +
                  QStringLiteral("\" konnte nicht erstellt werden. Es wurde nichts gedruckt.");
    } else {
        // The page options Qt would send for its own jobs go along with the file.
        const PrintJobResult r = m_printers.submit(m_current, file, m_jobTitle, JobOptions(p));
        if (!r.taken)
            failure = JobNotTakenText(m_current, m_jobTitle, r.timedOut, r.error,
                                      m_printers.timeLimitSeconds());
    }
    // The spool file is removed whether or not the service took it.
    QFile::remove(file);
    if (!failure.isEmpty())
        m_prompts.info(m_jobWords + QStringLiteral("\r\r") + failure, QString(), MsgIcon::Error);
}

void QtPrintTarget::resetDevice() {
    // While a document is open the painter still draws on the QPrinter, so it is kept; otherwise
    // it is dropped and rebuilt with fresh settings.
    if (!m_painter)
        m_printer.reset();
}
