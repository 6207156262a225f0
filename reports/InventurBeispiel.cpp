/*
 * Renders a sample inventory sheet into an image instead of onto paper: a one-page ImageTarget
 * stands in for the printer, a PrintDevice reads its fixed 60 dpi capabilities, and the list for a
 * made-up set is drawn by the same printing call as the real list. The user's four margins in
 * TGlobals are saved first and written back after printing. Only a band at the top of the page is
 * cut out and scaled to the requested width.
 */
#include "reports/InventurBeispiel.h"

#include "platform/Prompts.h"
#include "platform/gui/CanvasPainter.h"
#include "records/Globals.h"
#include "reports/UDruckenListen.h"

#include <QPainter>

namespace {
// A one-page printer drawing into an image.
class ImageTarget : public PrintTarget {
public:
    // The image has exactly the physical paper size in pixels, so one image pixel is one printer
    // pixel.
    explicit ImageTarget(DeviceCaps c)
        : m_caps(c), image(c.physWidth, c.physHeight, QImage::Format_RGB32) {}
    QStringList printerNames() const override { return {QStringLiteral("Bild")}; }
    QString currentPrinter() const override { return QStringLiteral("Bild"); }
    void setCurrentPrinter(const QString &) override {}
    std::optional<DeviceCaps> caps() override { return m_caps; }
    bool hasDeviceData() const override { return false; }
    std::optional<PageSetupResult> pageSetup(const PageSetupRequest &) override {
        return std::nullopt;
    }
    // Each document starts on a fresh white image; everything drawn lands on this one page.
    Canvas *beginDoc(const QString &, const QString &) override {
        image.fill(Qt::white);
        m_painter = std::make_unique<QPainter>(&image);
        m_painter->setRenderHint(QPainter::Antialiasing);
        m_painter->setRenderHint(QPainter::TextAntialiasing);
        m_canvas = std::make_unique<PainterCanvas>(m_painter.get(), m_caps.dpiX, m_caps.dpiY);
        return m_canvas.get();
    }
    // The canvas goes before the painter it points to; ending the painter finishes the drawing
    // before the image is read.
    void endDoc() override {
        m_canvas.reset();
        m_painter.reset();
    }

    DeviceCaps m_caps;
    QImage image;

private:
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<PainterCanvas> m_canvas;
};

} // namespace

QImage InventurBeispielBild(TGlobals &g, Prompts &prompts, int breitePixel) {
    // A4 at 60 dpi without unprintable edges.
    DeviceCaps c;
    c.dpiX = c.dpiY = 60;
    // 21 cm / 2.54 × 60 = 496.06 gives 496 pixels and 29.7 cm gives 701.57, so 702; with the
    // printable size equal to the paper size and zero offsets there is no unprintable edge.
    c.physWidth = c.horzRes = 496;
    c.physHeight = c.vertRes = 702;
    ImageTarget target(c);
    PrintDevice dev(g);
    const double links = dev.SeitenrandLinks(), rechts = dev.SeitenrandRechts(),
                 oben = dev.SeitenrandOben(), unten = dev.SeitenrandUnten();
    dev.ReadPrinterMetrics(target);
    ReportEnv env{g, dev, target, prompts, QString()};

    TBuchSatz satz(QStringLiteral("Beispielbuch"), QStringLiteral("Autorin"), QString(),
                   g.ShortSignatureMode ? QStringLiteral("XY123") : QStringLiteral("XY000123"),
                   QString(), QString());
    // Number 13 is left out, so the list shows a gap; copies 3, 8 and 14 get Schueler 1 and are
    // not back, and copy 11 gets kAusgeschieden.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}) {
        auto e = std::make_unique<TExemplar>(n, 0, QString(), 0, 0, 0, true, nullptr);
        if (n == 3 || n == 8 || n == 14) {
            e->Schueler = 1;
            e->Zurueck = false;
        } else if (n == 11) {
            e->Schueler = kAusgeschieden;
            e->Zurueck = false;
        }
        satz.AddExemplar(std::move(e));
    }
    satz.Exemplare.SortExemplare();
    PrintInventurliste(env, satz);
    // The margins are the user's: the example leaves them as they were.
    dev.SeitenrandLinks() = links;
    dev.SeitenrandRechts() = rechts;
    dev.SeitenrandOben() = oben;
    dev.SeitenrandUnten() = unten;

    // The band starts 0.2 cm left of the printable area and 0.6 cm below the top margin, is 0.4 cm
    // wider than the printable width and 5.2 cm high: at 60 dpi that is 5.2 × 23.62 = 122.8, so
    // 123 pixels.
    const QRect oberteil(dev.PosToPixelX(-0.2), dev.PosToPixelY(0.6),
                         dev.CmToPixelX(dev.DruckbereichBreite + 0.4), dev.CmToPixelY(5.2));
    return target.image.copy(oberteil).scaledToWidth(breitePixel, Qt::SmoothTransformation);
}
