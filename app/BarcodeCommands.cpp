/*
 * Adds the barcode-label command to the main window. installBarcodeCommands creates one
 * BarcodeCommands object, parented to the window, and wires the menu item to it. That object
 * builds the label and picture objects once. Each click then opens a new TFBarcode dialog over the
 * same m_etiketten and m_bild, which live as long as the window does.
 */
#include "app/BarcodeCommands.h"

#include "app/UMain.h"
#include "platform/FileOps.h"
#include "reports/BarcodeEtiketten.h"
#include "reports/SchuelerBarcodeBild.h"
#include "reports/UBarcode.h"
#include "ui_UMain.h"

namespace {
// What the label window keeps between showings, owned by the main window.
class BarcodeCommands : public QObject {
public:
    explicit BarcodeCommands(TFMain &w)
        : QObject(&w), m_w(w), m_etiketten(BarcodeEnv{w.globals(), w.printDevice(), w.printTarget(),
                                                      w.settingsStore(), w.prompts()}),
          m_bild(w.globals(), DefaultFileOps(), w.prompts()) {}

    void BarcodeEtiketten1Click() {
        TFBarcode dlg(
            m_etiketten, m_bild, m_w.globals(), m_w.prompts(), m_w.help(), m_w.printTarget(),
            [this](const QString &preset) -> std::optional<QString> {
                // Without a hook set elsewhere there is no book-set chooser, so the dialog gets
                // nullopt.
                if (!m_w.hooks.buchsatzWaehlen)
                    return std::nullopt;
                return m_w.hooks.buchsatzWaehlen(preset);
            },
            &m_w);
        dlg.exec();
    }

private:
    TFMain &m_w;
    BarcodeEtiketten m_etiketten;
    SchuelerBarcodeBild m_bild;
};
} // namespace

void installBarcodeCommands(TFMain &w) {
    auto *c = new BarcodeCommands(w);
    w.wire(w.ui()->BarcodeEtiketten1, [c] { c->BarcodeEtiketten1Click(); });
}
