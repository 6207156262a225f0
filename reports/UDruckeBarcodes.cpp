/*
 * Lays out and prints Code 128 copy labels on label sheets. BerechneEtikettenLayout divides the
 * printable area into equal fields and fits a symbol of n characters into the bar area of each
 * field. PrintExemplarBarcodes checks the printer and the layout, sets the global BarHeight, and
 * then walks the fields row by row, starting a new page each time the rows wrap.
 */
#include "reports/UDruckeBarcodes.h"

#include "platform/Prompts.h"
#include "platform/TextRules.h"
#include "records/Globals.h"
#include "reports/UCode128vollst.h"
#include "reports/UDrucken.h"
#include "reports/UDruckenAusleihe.h"

#include <cmath>

QString EtikettText(const TGlobals &g, const QString &signatur, int nummer) {
    const QString s = TextRules::upper(signatur);
    // Example: "abcdefgh" with number 7 gives "ABCDEFGH0007"; with 5-character signatures it gives
    // "$ABCDE007".
    if (g.SigLen == 8)
        return s + TextRules::padNumber(nummer, 4);
    return u'$' + s + TextRules::padNumber(nummer, 3);
}

bool EtikettenLayout::lesbar() const {
    // 0.12 cm in pixels, i.e. a bar height of at least 1.2 mm.
    return ModuleWidth >= 1 && BarHeight >= int(std::nearbyint(0.12 * py));
}

EtikettenLayout BerechneEtikettenLayout(const PrintDevice &dev, int sigLen, int rows, int columns) {
    EtikettenLayout l;
    l.px = dev.DpiX / 2.54;
    l.py = dev.DpiY / 2.54;
    if (rows < 1 || columns < 1 || l.px <= 0 || l.py <= 0)
        return l;
    l.W = dev.DruckbereichBreite / columns;
    l.H = dev.DruckbereichHoehe / rows;
    // Leaves 1.2 cm of width and 0.8 cm of height as margin, capped at 6 cm by 1.2 cm.
    l.bw = std::min(l.W - 1.2, 6.0);
    l.bh = std::min(l.H - 0.8, 1.2);
    l.n = sigLen == 8 ? 11 : 10;
    // 11 modules per character plus the 2-module terminating bar. Example: a 7 cm field at 300 dpi
    // gives bw = 5.8 and n = 10, so 5.8·118.11/112 ≈ 6.12, rounded to 6 px. bw then becomes
    // 672/118.11 ≈ 5.69 cm.
    const double mw = l.bw * l.px / (11 * l.n + 2);
    // A field narrower than the margins around the bars gives no module at all.
    l.ModuleWidth = mw > 0 ? int(std::nearbyint(mw)) : 0;
    l.bw = (11 * l.n + 2) * l.ModuleWidth / l.px;
    l.BarHeight = l.bh > 0 ? int(std::nearbyint(l.bh * l.py)) : 0;
    return l;
}

QString EtikettenZuKleinText() {
    return QStringLiteral("Auf diese Etiketten passt kein lesbarer Barcode.\r"
                          "Ein Etikett muss mindestens etwa 1,7 cm breit und 1 cm hoch sein. "
                          "Prüfen Sie die Zahl der Spalten und Zeilen und die Seitenränder "
                          "(Seite einrichten).");
}

bool PrintExemplarBarcodes(ReportEnv &env, const TBuchSatz &set, int first, int last,
                           int startColumn, int startRow, int rows, int columns) {
    PrintDevice &dev = env.dev;
    switch (dev.PruefeDrucker(env.target, env.prompts, QStringLiteral("Druckerproblem"))) {
    case PrintDevice::Lage::Bereit:
        break;
    case PrintDevice::Lage::Abgelehnt:
        return false;
    case PrintDevice::Lage::Unlesbar:
        env.prompts.info(QStringLiteral("Es konnte kein Drucker erkannt werden!"));
        return false;
    }
    const EtikettenLayout l = BerechneEtikettenLayout(dev, env.g.SigLen, rows, columns);
    if (!l.lesbar()) {
        env.prompts.info(EtikettenZuKleinText(), QString(), MsgIcon::Warning);
        return false;
    }
    BarHeight = l.BarHeight;
    // Start fields below 1 count as 1, and values past the sheet wrap around modulo the column or
    // row count.
    int column = (std::max(1, startColumn) - 1) % columns;
    int row = (std::max(1, startRow) - 1) % rows;

    PrintLayout pl(env.g, dev, env.target);
    if (!pl.BeginDoc(QStringLiteral("Barcodes für ") + set.Signatur))
        return false;
    for (int k = first; k <= last; ++k) {
        // Centres the symbol's real width horizontally in its field and places it 0.2 cm below the
        // field's top.
        const double x = (column + 0.5) * l.W - l.bw / 2;
        const double y = row * l.H + 0.2;
        TCode128vollst symbol(dev.PosToPixelX(x), dev.PosToPixelY(y),
                              EtikettText(env.g, set.Signatur, k), l.ModuleWidth);
        symbol.Draw(pl.canvas(), l.ModuleWidth, true);
        column = (column + 1) % columns;
        if (column == 0) {
            row = (row + 1) % rows;
            // Starts a page only when the rows wrap and labels remain, so a full last sheet leaves
            // no blank page.
            if (row == 0 && k < last)
                pl.NewPage();
        }
    }
    pl.EndDoc();
    return true;
}
