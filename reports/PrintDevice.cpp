/*
 * Turns a printer's device capabilities into the page geometry in cm that the reports draw with,
 * and runs the checks and dialogs around a print job. ApplyCaps fills the paper size, the
 * unprintable edges, the pixel scales and the printable area; UpdateDruckbereich must run again
 * whenever one of the four margins, which live in TGlobals, changes. ExecPageSetupDialog hands the
 * margins to PrintTarget::pageSetup in hundredths of a millimetre, takes them back, rereads the
 * printer and lets CheckSeitenraender correct margins that fall inside the unprintable edges.
 * JudgePrinter and PruefeDrucker classify the print service's answer before a job.
 */
#include "reports/PrintDevice.h"

#include "platform/Prompts.h"
#include "platform/Services.h"
#include "records/Globals.h"

#include <cmath>

namespace {
constexpr double kCmPerInch = 2.54;

double Round2(double v) {
    return std::nearbyint(v * 100.0) / 100.0;
}

// std::nearbyint in the default rounding mode rounds halves to even: 2.5 gives 2, 3.5 gives 4.
int RoundPx(double v) {
    return int(std::nearbyint(v));
}

// Names compared with the letters a to z taken as capitals.
bool SameDeviceName(const QString &a, const QString &b) {
    // Only a to z are folded, so "hp laser" matches "HP LASER", while any other letter must match
    // exactly; names of different length never match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = QChar(x.unicode() - 32);
        if (y >= u'a' && y <= u'z')
            y = QChar(y.unicode() - 32);
        if (x != y)
            return false;
    }
    return true;
}

// A paper of the given size in cm at one resolution, printable to its edges.
DeviceCaps WholePaper(double widthCm, double heightCm, int dpi) {
    DeviceCaps c;
    c.dpiX = c.dpiY = dpi;
    // At the fallback's 300 dpi, 21.02 cm gives 21.02 / 2.54 × 300 = 2482.7, so 2483 pixels, and
    // 29.73 cm gives 3511.4, so 3511.
    c.physWidth = c.horzRes = RoundPx(widthCm / kCmPerInch * dpi);
    c.physHeight = c.vertRes = RoundPx(heightCm / kCmPerInch * dpi);
    return c;
}
} // namespace

int CmToHundredthsMm(double cm) {
    // 1 cm is 10 mm, or 1000 hundredths of a millimetre, so 1.5 cm gives 1500.
    return RoundPx(cm * 1000.0);
}

DeviceCaps PrintDevice::FallbackCaps() {
    return WholePaper(21.02, 29.73, 300);
}

DeviceCaps PrintDevice::PdfCaps() {
    // 21 × 29.7 cm at 600 dpi comes to 4961 × 7016 pixels.
    return WholePaper(21.0, 29.7, 600);
}

// These const methods still give write access, because the margins are references into TGlobals;
// writing through them changes the stored margins for every PrintDevice that shares those globals.
double &PrintDevice::SeitenrandLinks() const {
    return m_g.SeitenrandLinks;
}
double &PrintDevice::SeitenrandRechts() const {
    return m_g.SeitenrandRechts;
}
double &PrintDevice::SeitenrandOben() const {
    return m_g.SeitenrandOben;
}
double &PrintDevice::SeitenrandUnten() const {
    return m_g.SeitenrandUnten;
}

bool PrintDevice::ReadPrinterMetrics(PrintTarget &target) {
    return ApplyCaps(target.caps());
}

bool PrintDevice::ApplyCaps(const std::optional<DeviceCaps> &caps) {
    // A printer that reports no resolution or no paper is as good as none.
    const bool ok =
        caps && caps->dpiX > 0 && caps->dpiY > 0 && caps->physWidth > 0 && caps->physHeight > 0;
    // An unusable reading still leaves usable numbers, since the fallback caps are applied; only
    // MetrikenOk and the result tell the difference.
    Caps = ok ? *caps : FallbackCaps();
    DpiX = Caps.dpiX;
    DpiY = Caps.dpiY;
    DruckerOffsetX = Caps.offsetX;
    DruckerOffsetY = Caps.offsetY;
    // The right and bottom edges are what is left of the paper after the left offset and the
    // printable part: 2480 − 2380 − 50 = 50 pixels.
    RandRechtsPixel = Caps.physWidth - Caps.horzRes - Caps.offsetX;
    RandUntenPixel = Caps.physHeight - Caps.vertRes - Caps.offsetY;
    PapierBreite = double(Caps.physWidth) / DpiX * kCmPerInch;
    PapierHoehe = double(Caps.physHeight) / DpiY * kCmPerInch;
    // Example at 300 dpi: an offset of 50 pixels is 50 / 300 × 2.54 = 0.4233 cm, kept as 0.42;
    // CheckSeitenraender writes this value into a margin that is too small.
    RandMinLinks = Round2(double(DruckerOffsetX) / DpiX * kCmPerInch);
    RandMinRechts = Round2(double(RandRechtsPixel) / DpiX * kCmPerInch);
    RandMinOben = Round2(double(DruckerOffsetY) / DpiY * kCmPerInch);
    RandMinUnten = Round2(double(RandUntenPixel) / DpiY * kCmPerInch);
    // UpdateDruckbereich reads the new PapierBreite and PapierHoehe, so it must come after them.
    UpdateDruckbereich();
    PixelProCmX = DpiX / kCmPerInch;
    PixelProCmY = DpiY / kCmPerInch;
    PixelVerhaeltnis = double(DpiY) / DpiX;
    MetrikenOk = ok;
    return ok;
}

void PrintDevice::UpdateDruckbereich() {
    DruckbereichBreite = PapierBreite - SeitenrandLinks() - SeitenrandRechts();
    DruckbereichHoehe = PapierHoehe - SeitenrandOben() - SeitenrandUnten();
}

int PrintDevice::CmToPixelX(double w) const {
    return RoundPx(w * PixelProCmX);
}

int PrintDevice::CmToPixelY(double h) const {
    return RoundPx(h * PixelProCmY);
}

int PrintDevice::PosToPixelX(double x) const {
    // Positions count from the margin, while the printer's pixel 0 lies at its unprintable offset:
    // with a 2 cm margin, x = 1 cm, 118.11 px/cm and an offset of 50, this gives 3 × 118.11 − 50 =
    // 304.3, so 304.
    return RoundPx((x + SeitenrandLinks()) * PixelProCmX - DruckerOffsetX);
}

int PrintDevice::PosToPixelY(double y) const {
    return RoundPx((y + SeitenrandOben()) * PixelProCmY) - DruckerOffsetY;
}

bool PrintDevice::CheckSeitenraender(Prompts &prompts, int helpContext) {
    Q_UNUSED(helpContext);
    // Without a reading of the printer there is nothing to compare with, so nothing is asked.
    if (DpiX <= 0 || DpiY <= 0)
        return false;
    // The edges are compared unrounded, but a correction uses the rounded RandMin values.
    const double edge[4] = {
        double(DruckerOffsetX) / DpiX * kCmPerInch, double(RandRechtsPixel) / DpiX * kCmPerInch,
        double(DruckerOffsetY) / DpiY * kCmPerInch, double(RandUntenPixel) / DpiY * kCmPerInch};
    double *margin[4] = {&SeitenrandLinks(), &SeitenrandRechts(), &SeitenrandOben(),
                         &SeitenrandUnten()};
    const double rounded[4] = {RandMinLinks, RandMinRechts, RandMinOben, RandMinUnten};
    bool tooSmall[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        // A tiny allowance keeps a difference of exactly 0.01 cm from counting.
        tooSmall[i] = edge[i] - *margin[i] > 0.01 + 1e-9;
        any = any || tooSmall[i];
    }
    if (!any)
        return false;
    const MsgButton answer =
        prompts.ask(QStringLiteral("Die Seitenränder sind z.T. zu klein eingestellt.\r"
                                   "Sollen sie automatisch korrigiert werden?"),
                    QString(), MsgButtons::YesNo, MsgButton::None, MsgIcon::Warning);
    // Only the margins found too small are replaced, and the printable area is then recomputed
    // from them.
    if (answer == MsgButton::Yes) {
        for (int i = 0; i < 4; ++i)
            if (tooSmall[i])
                *margin[i] = rounded[i];
        UpdateDruckbereich();
        prompts.info(QStringLiteral("Die Seitenränder wurden korrigiert\r\rRufen Sie den "
                                    "Seiteeinrichten-Dialog erneut auf, um die geänderten "
                                    "Einstellungen zu sehen."),
                     QString(), MsgIcon::Information);
        return true;
    }
    // Any answer other than Yes leaves the margins as they are, and the result is false.
    prompts.info(QStringLiteral("Die Seitenränder wurden nicht korrigiert.\r\rRufen Sie den "
                                "Seiteeinrichten-Dialog erneut auf, um die Einstellungen von Hand "
                                "zu ändern.\r\rMit zu kleinen Seitenrändern können die Ausdrucke "
                                "fehlerhaft werden."),
                 QString(), MsgIcon::Warning);
    return false;
}

bool PrintDevice::DruckerPruefen(PrintTarget &target, Prompts &prompts, const QString &words) {
    const Lage l = PruefeDrucker(target, prompts, words);
    // Only an unreadable printer is reported here, with the command's words alone; PruefeDrucker
    // has already reported a refusing or gone printer.
    if (l == Lage::Unlesbar)
        prompts.info(words);
    return l == Lage::Bereit;
}

PrintDevice::Lage PrintDevice::PruefeDrucker(PrintTarget &target, Prompts &prompts,
                                             const QString &words) {
    const PrinterCheck c = target.checkPrinter();
    if (c.state == PrinterCheck::State::Refusing) {
        prompts.info(words + QStringLiteral("\r\r") + c.text, QString(), MsgIcon::Warning);
        return Lage::Abgelehnt;
    }
    // A gone printer is reported but not stopped: the job words are set and the metrics read as
    // for a ready one.
    if (c.state == PrinterCheck::State::Gone)
        prompts.info(words + QStringLiteral("\r\r") + c.text +
                         QStringLiteral("\r\rDer Ausdruck kann stattdessen als PDF-Datei "
                                        "gespeichert werden."),
                     QString(), MsgIcon::Warning);
    // The words are set before the metrics are read, so that a failing end of this job names this
    // command.
    target.setJobWords(words);
    return ReadPrinterMetrics(target) ? Lage::Bereit : Lage::Unlesbar;
}

PrinterCheck JudgePrinter(const PrinterQuery &q, QString &current, int limitSeconds) {
    PrinterCheck c;
    const QString named = QStringLiteral("der Drucker \"") + current + u'"';
    if (q.answer != PrinterQuery::Answer::Ok) {
        // Without any printer known in this run the document goes to a file, as always.
        if (current.isEmpty())
            return c;
        // With a printer known, a service that did not answer and one that failed get different
        // texts, each naming the printer.
        c.state = PrinterCheck::State::Gone;
        c.text = q.answer == PrinterQuery::Answer::NoAnswer
                     ? QStringLiteral("Der Druckdienst hat nicht innerhalb von %1 Sekunden "
                                      "geantwortet: ")
                               .arg(limitSeconds) +
                           named + QStringLiteral(" ist nicht erreichbar.")
                     : QStringLiteral("Der Druckdienst ist nicht erreichbar: ") + named +
                           QStringLiteral(" kann nicht drucken.");
        return c;
    }
    if (current.isEmpty()) {
        // The first listed name is taken only when the service names no default; with no printers
        // at all value(0) gives an empty name and the state stays Ready.
        current = q.defaultPrinter.isEmpty() ? q.names().value(0) : q.defaultPrinter;
        return c;
    }
    const PrinterState *p = q.find(current);
    if (!p) {
        c.state = PrinterCheck::State::Gone;
        c.text = QStringLiteral("Der Drucker \"") + current +
                 QStringLiteral("\" ist nicht mehr vorhanden. Einen anderen Drucker wählen Sie "
                                "unter \"Datei\" → \"Drucker einrichten ...\".");
    } else if (!p->accepting) {
        // The printer is listed but its queue takes no jobs.
        c.state = PrinterCheck::State::Refusing;
        c.text = QStringLiteral("Der Drucker \"") + current +
                 QStringLiteral("\" nimmt zurzeit keine Aufträge an. Es wurde nichts gedruckt.");
    }
    // A listed printer that accepts jobs leaves the default: Ready, with an empty text.
    return c;
}

QString JobNotTakenText(const QString &printer, const QString &title, bool timedOut,
                        const QString &error, int limitSeconds) {
    // After a timeout it is unknown whether the job arrived, so the text tells the user to look at
    // the printer instead of saying that nothing was printed.
    if (timedOut)
        return QStringLiteral("Der Druckdienst hat nicht innerhalb von %1 Sekunden geantwortet: "
                              "ob der Drucker \"")
                   .arg(limitSeconds) +
               printer + QStringLiteral("\" den Auftrag \"") + title +
               QStringLiteral("\" angenommen hat, ist nicht bekannt. Sehen Sie am Drucker nach, "
                              "bevor Sie noch einmal drucken.");
    return QStringLiteral("Der Drucker \"") + printer + QStringLiteral("\" hat den Auftrag \"") +
           title + QStringLiteral("\" nicht angenommen (") + error +
           QStringLiteral("). Es wurde nichts gedruckt.");
}

bool PrintDevice::ExecPageSetupDialog(PrintTarget &target, Prompts &prompts, int helpContext,
                                      bool choosePrinter) {
    const QStringList names = target.printerNames();
    // Margins-only mode applies when the service lists no printers or the target gives no device
    // data; printer and paper cannot be changed then.
    const bool marginsOnly = names.isEmpty() || !target.hasDeviceData();
    if (marginsOnly)
        prompts.info(QStringLiteral("Es werden nur die Seitenränder ausgewertet.\r"
                                    "Auf Drucker-Eigenschaften konnte nicht zugegriffen werden."));

    PageSetupRequest req;
    req.marginsOnly = marginsOnly;
    req.choosePrinter = choosePrinter && !marginsOnly;
    // The request holds the margins as left, top, right, bottom: 2.5 cm becomes 2500.
    req.margins = {CmToHundredthsMm(SeitenrandLinks()), CmToHundredthsMm(SeitenrandOben()),
                   CmToHundredthsMm(SeitenrandRechts()), CmToHundredthsMm(SeitenrandUnten())};

    // Cleared before the dialog, so a cancelled setup leaves all three false.
    DruckerEingerichtet = false;
    SeitenraenderGeaendert = false;
    SeiteBestaetigt = false;
    const std::optional<PageSetupResult> res = target.pageSetup(req);
    if (!res)
        return false;
    SeiteBestaetigt = true;

    if (!marginsOnly) {
        for (const QString &n : names) {
            // The dialog's device name is matched to a listed printer with a to z folded;
            // setCurrentPrinter runs only on a change, because QtPrintTarget drops its printer
            // object on every such call.
            if (SameDeviceName(n, res->deviceName)) {
                if (n != target.currentPrinter())
                    target.setCurrentPrinter(n);
                break;
            }
        }
    }

    auto take = [this](double &margin, int hundredthsMm) {
        // Dividing hundredths of a millimetre by 1000 gives cm, so 2500 becomes 2.5; an unchanged
        // value does not set SeitenraenderGeaendert.
        const double v = hundredthsMm / 1000.0;
        if (v != margin) {
            margin = v;
            SeitenraenderGeaendert = true;
        }
    };
    take(SeitenrandLinks(), res->margins.left);
    take(SeitenrandOben(), res->margins.top);
    take(SeitenrandRechts(), res->margins.right);
    take(SeitenrandUnten(), res->margins.bottom);
    UpdateDruckbereich();

    if (!marginsOnly) {
        DruckerEingerichtet = true;
        // Printer or paper may have changed, so the printer is read again and its new edges are
        // compared with the margins just taken.
        ReadPrinterMetrics(target);
        if (CheckSeitenraender(prompts, helpContext))
            SeitenraenderGeaendert = true;
    }
    // A confirmed margins-only setup that left the margins unchanged returns false;
    // SeiteBestaetigt still records the confirmation.
    return SeitenraenderGeaendert || DruckerEingerichtet;
}
