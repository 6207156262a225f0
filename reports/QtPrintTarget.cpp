#include "reports/QtPrintTarget.h"

#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/gui/CanvasPainter.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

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
    return int(std::nearbyint(mm * 100.0));
}
} // namespace

QtPrintTarget::QtPrintTarget(const Printers &printers, Prompts &prompts, QWidget *owner)
    : m_printers(printers), m_prompts(prompts), m_owner(owner) {
    m_current = m_printers.defaultPrinter();
    if (m_current.isEmpty())
        m_current = m_printers.printerNames().value(0);
}

QtPrintTarget::~QtPrintTarget() {
    if (m_painter)
        endDoc();
}

QStringList QtPrintTarget::printerNames() const {
    return m_printers.printerNames();
}

QString QtPrintTarget::currentPrinter() const {
    return toPdf() ? QString() : m_current;
}

void QtPrintTarget::setCurrentPrinter(const QString &name) {
    m_current = name;
    m_printer.reset();
}

bool QtPrintTarget::toPdf() const {
    return m_printers.printerNames().isEmpty();
}

bool QtPrintTarget::hasDeviceData() const {
    return !toPdf();
}

QPrinter &QtPrintTarget::printer() {
    if (!m_printer) {
        if (toPdf()) {
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setResolution(600);
            m_printer->setFullPage(true);
            m_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                 QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        } else {
            m_printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(m_current),
                                                   QPrinter::HighResolution);
            if (m_layout) {
                m_printer->setPageSize(m_layout->pageSize());
                m_printer->setPageOrientation(m_layout->orientation());
            }
            QPageLayout l = m_printer->pageLayout();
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
    if (p.fullPage()) {
        c.horzRes = c.physWidth;
        c.vertRes = c.physHeight;
    } else {
        c.horzRes = page.width();
        c.vertRes = page.height();
        c.offsetX = page.left() - paper.left();
        c.offsetY = page.top() - paper.top();
    }
    return c;
}

std::optional<DeviceCaps> QtPrintTarget::caps() {
    if (toPdf())
        return PrintDevice::PdfCaps();
    QPrinter &p = printer();
    if (!p.isValid())
        return std::nullopt;
    return CapsOf(p);
}

std::optional<PageSetupResult> QtPrintTarget::pageSetup(const PageSetupRequest &req) {
    QPrinter &p = printer();
    QPageLayout layout = p.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMinimumMargins(QMarginsF(req.minMargins.left / 100.0, req.minMargins.top / 100.0,
                                       req.minMargins.right / 100.0,
                                       req.minMargins.bottom / 100.0));
    layout.setMargins(QMarginsF(req.margins.left / 100.0, req.margins.top / 100.0,
                                req.margins.right / 100.0, req.margins.bottom / 100.0));
    p.setPageLayout(layout);
    QPageSetupDialog dlg(&p, m_owner);
    const bool ok = dlg.exec() == QDialog::Accepted;
    const QPageLayout chosen = p.pageLayout();
    // The printer keeps its minimum margins; the chosen ones belong to the user's margins.
    m_printer.reset();
    if (!ok)
        return std::nullopt;
    PageSetupResult r;
    const QMarginsF m = chosen.margins(QPageLayout::Millimeter);
    auto clampMin = [](int v, int min) { return std::max(v, min); };
    r.margins = {clampMin(HundredthsMm(m.left()), req.minMargins.left),
                 clampMin(HundredthsMm(m.top()), req.minMargins.top),
                 clampMin(HundredthsMm(m.right()), req.minMargins.right),
                 clampMin(HundredthsMm(m.bottom()), req.minMargins.bottom)};
    if (!req.marginsOnly) {
        m_layout = chosen;
        r.deviceName = m_current;
    }
    return r;
}

Canvas *QtPrintTarget::beginDoc(const QString &title, const QString &fileName) {
    if (m_painter)
        endDoc();
    QPrinter &p = printer();
    if (toPdf()) {
        FileRequest req;
        req.title = QStringLiteral("Ausdruck als PDF-Datei speichern");
        req.fileName = SafeFileName(fileName.isEmpty() ? title : fileName) + QStringLiteral(".pdf");
        req.filter = QStringLiteral("PDF-Dateien (*.pdf)|*.pdf|Alle Dateien (*.*)|*.*");
        req.defaultExt = QStringLiteral("pdf");
        const std::optional<QString> file = m_prompts.saveFile(req);
        if (!file)
            return nullptr;
        // The document goes to a file beside the chosen one and takes its name
        // only once it is complete: an aborted job leaves no half-written PDF.
        m_pdfTarget = FollowLinks(*file);
        p.setOutputFileName(m_pdfTarget + QStringLiteral(".neu"));
        p.setOutputFormat(QPrinter::PdfFormat);
    }
    p.setDocName(title);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&p)) {
        m_painter.reset();
        if (toPdf())
            DefaultFileOps().remove(p.outputFileName());
        m_prompts.info(toPdf() ? pdfFehler(std::exchange(m_pdfTarget, QString()))
                               : QStringLiteral("Der Drucker \"") + m_current +
                                     QStringLiteral("\" konnte nicht angesprochen werden."),
                       QString(), MsgIcon::Error);
        return nullptr;
    }
    QPrinter *raw = &p;
    m_canvas = std::make_unique<PainterCanvas>(m_painter.get(), p.logicalDpiX(), p.logicalDpiY(),
                                               [raw] { raw->newPage(); });
    // The pen keeps its width from job to job, as the printer's canvas does.
    m_canvas->setPenWidth(m_penWidth);
    return m_canvas.get();
}

void QtPrintTarget::endDoc() {
    if (m_canvas)
        m_penWidth = m_canvas->penWidth();
    m_canvas.reset();
    if (m_painter) {
        const bool ok = m_painter->end();
        m_painter.reset();
        if (!m_pdfTarget.isEmpty()) {
            const QString target = std::exchange(m_pdfTarget, QString());
            const QString neu = target + QStringLiteral(".neu");
            FileOps &ops = DefaultFileOps();
            if (ok && PutInPlace(ops, neu, target)) {
                m_lastPdf = target;
            } else {
                ops.remove(neu);
                m_prompts.info(pdfFehler(target), QString(), MsgIcon::Error);
            }
        }
    }
}

void QtPrintTarget::resetDevice() {
    if (!m_painter)
        m_printer.reset();
}
