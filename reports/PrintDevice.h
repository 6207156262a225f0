#pragma once
// The current printer and the page: resolution, paper, the printer's
// unprintable edges, the user's four page margins and the printable area that
// results, all in cm. The computations take a set of device capabilities and
// need no GUI; the printer itself is reached through PrintTarget.

#include <QString>
#include <QStringList>

#include <optional>

class Canvas;
class Prompts;
class TGlobals;

// The device capabilities of a printer, in printer pixels.
struct DeviceCaps {
    int dpiX = 0, dpiY = 0;       // LOGPIXELSX, LOGPIXELSY
    int horzRes = 0, vertRes = 0; // printable part of the paper
    int physWidth = 0, physHeight = 0;
    int offsetX = 0, offsetY = 0; // unprintable left and top edges
};

// Margins in hundredths of a millimetre, as the page-setup dialog handles them.
struct PageSetupMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct PageSetupRequest {
    PageSetupMargins margins;
    PageSetupMargins minMargins{100, 100, 100, 100};
    bool marginsOnly = false;   // printer and paper cannot be changed
    bool choosePrinter = false; // the printer is chosen first, among the service's printers
};

struct PageSetupResult {
    PageSetupMargins margins;
    QString deviceName; // printer chosen in the dialog (empty in margins-only mode)
};

// What the print service said of the current printer, read before a job.
struct PrinterCheck {
    enum class State {
        Ready,    // it takes jobs (or there never was a printer: a PDF file as always)
        Gone,     // it is gone or the service does not answer: said, then a PDF file
        Refusing, // its queue takes no jobs: said, nothing printed
    };
    State state = State::Ready;
    QString text; // what happened, naming the printer
};

struct PrinterQuery;

// Judges the service's answer for the current printer. A current printer
// that is empty (none known yet) takes the service's default, or its first.
PrinterCheck JudgePrinter(const PrinterQuery &q, QString &current, int limitSeconds);
// What is said when a finished document did not reach the printer.
QString JobNotTakenText(const QString &printer, const QString &title, bool timedOut,
                        const QString &error, int limitSeconds);

// The printer object: the installed printers, the current one, its
// capabilities, the page-setup dialog and the document operations.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    virtual QStringList printerNames() const = 0;
    virtual QString currentPrinter() const = 0;
    virtual void setCurrentPrinter(const QString &name) = 0;
    // Capabilities of the current printer; nullopt when it cannot be used.
    virtual std::optional<DeviceCaps> caps() = 0;
    // Whether the current printer gives device data the page setup can change.
    virtual bool hasDeviceData() const = 0;
    // Shows the page-setup dialog; nullopt when cancelled.
    virtual std::optional<PageSetupResult> pageSetup(const PageSetupRequest &req) = 0;

    // Begins a document with the spooler title; nullptr when no job could be
    // started (nothing is printed then). `fileName` is the name (without
    // extension) proposed when the job goes to a file; empty: the title.
    virtual Canvas *beginDoc(const QString &title, const QString &fileName) = 0;
    virtual void endDoc() = 0;
    // Drops the device state so that the next job starts with fresh settings.
    virtual void resetDevice() {}

    // Reads the print service again before a job.
    virtual PrinterCheck checkPrinter() { return {}; }
    // The words of the command that prints next, said when its job's end fails.
    virtual void setJobWords(const QString &) {}
    // The printer chosen in an earlier run, taken when it is still there.
    virtual void restorePrinter(const QString &name) {
        if (printerNames().contains(name))
            setCurrentPrinter(name);
    }
};

class PrintDevice {
public:
    explicit PrintDevice(TGlobals &g) : m_g(g) {}

    // Reads the current printer into the state below; false (with the fallback
    // values in place) when the printer did not answer.
    bool ReadPrinterMetrics(PrintTarget &target);
    // Takes a set of capabilities (or the fallback when nullopt); the result
    // is as for ReadPrinterMetrics.
    bool ApplyCaps(const std::optional<DeviceCaps> &caps);

    // Compares the margins with the printer's unprintable edges and offers to
    // correct them; true if and only if they were corrected.
    bool CheckSeitenraender(Prompts &prompts, int helpContext = 0);

    // Shows the page-setup dialog and takes over printer, paper and margins;
    // with `choosePrinter` the printer is chosen first.
    bool ExecPageSetupDialog(PrintTarget &target, Prompts &prompts, int helpContext = 0,
                             bool choosePrinter = false);

    // Reads the printer before a print command. When it cannot take the job,
    // `words` (the command's own) and what happened are said: a printer that
    // is gone or does not answer leaves the job to a PDF file, one that
    // refuses jobs prints nothing (false). False with `words` alone when the
    // printer cannot be read at all, as ReadPrinterMetrics.
    bool DruckerPruefen(PrintTarget &target, Prompts &prompts, const QString &words);
    // The same without saying anything when the printer cannot be read at all.
    enum class Lage { Bereit, Abgelehnt, Unlesbar };
    Lage PruefeDrucker(PrintTarget &target, Prompts &prompts, const QString &words);

    // Recomputes the printable area from the paper and the current margins.
    void UpdateDruckbereich();

    // Conversions from cm to printer pixels (nearest, halves to even).
    int CmToPixelX(double w) const;
    int CmToPixelY(double h) const;
    int PosToPixelX(double x) const;
    int PosToPixelY(double y) const;

    double &SeitenrandLinks() const;
    double &SeitenrandRechts() const;
    double &SeitenrandOben() const;
    double &SeitenrandUnten() const;

    DeviceCaps Caps;
    int DpiX = 0, DpiY = 0;
    int DruckerOffsetX = 0, DruckerOffsetY = 0;
    int RandRechtsPixel = 0, RandUntenPixel = 0;
    double PapierBreite = 0, PapierHoehe = 0;
    double RandMinLinks = 0, RandMinRechts = 0, RandMinOben = 0, RandMinUnten = 0;
    double DruckbereichBreite = 0, DruckbereichHoehe = 0;
    double PixelProCmX = 0, PixelProCmY = 0;
    double PixelVerhaeltnis = 1;
    bool SeitenraenderGeaendert = false;
    bool DruckerEingerichtet = false;
    // The last page setup was closed with OK.
    bool SeiteBestaetigt = false;
    // The last reading of the printer succeeded (false until one did).
    bool MetrikenOk = false;

    // Capabilities used when no printer answers: 300 dpi, 21.02 × 29.73 cm.
    static DeviceCaps FallbackCaps();
    // A4 at 600 dpi without unprintable edges: the PDF file printer.
    static DeviceCaps PdfCaps();

private:
    TGlobals &m_g;
};

// Margins of the page-setup dialog: cm to hundredths of a millimetre and back.
int CmToHundredthsMm(double cm);
