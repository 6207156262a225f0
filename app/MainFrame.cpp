/*
 * Sets up the main window in one call: page captions and help contexts, type-ahead, the enabling
 * of the loan list's print item and the about box. Captions come from MainPageCaptions and are
 * matched to pages by object name.
 */
#include "app/MainFrame.h"

#include "app/MainListViews.h"
#include "app/MainTypeAhead.h"
#include "app/UMain.h"
#include "app/Uinfo.h"
#include "records/Globals.h"
#include "ui_UMain.h"

#include <QMenu>

namespace {
// Builds QStrings from UTF-16 literals, so umlauts and the no-break space keep their exact
// characters.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Looks only at the menu's own actions; nullptr when no action has that object name.
QAction *itemNamed(QMenu *menu, const char *name) {
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

void setUpPages(TFMain &w) {
    QTabWidget *pc = w.ui()->PC;
    for (const PageCaption &p : MainPageCaptions())
        if (auto *page = pc->findChild<QWidget *>(QLatin1String(p.page))) {
            pc->setTabText(pc->indexOf(page), p.caption);
            page->setProperty("helpContext", p.helpContext);
        }
}

// The print items of the popups come from the reports family; the loan
// list's print item is enabled whenever the list has rows.
void setUpPopupPrintItems(TFMain &w) {
    // If the popup or its DruSA1 item is missing, nothing is connected.
    if (auto *pm = w.findChild<QMenu *>(QStringLiteral("PMAuslS")))
        if (QAction *dru = itemNamed(pm, "DruSA1"))
            QObject::connect(pm, &QMenu::aboutToShow, &w,
                             [&w, dru] { dru->setEnabled(w.ui()->LVBue->rowCount() > 0); });
}
} // namespace

QList<PageCaption> MainPageCaptions() {
    // The doubled ampersand shows as one "&" in the tab caption instead of marking a shortcut
    // letter.
    return {{"TS2", S(u"Person && Buch"), 2100},  {"TS1", S(u"Gruppen"), 3100},
            {"TS3", S(u"Bücher "), 4100},         {"TS4", S(u"Berichte\u00A0"), 5100},
            {"TS5", S(u"Extras\u00A0"), 6100},    {"TS6", S(u"Sondereinträge"), 8100}};
}

void installMainFrame(TFMain &w) {
    setUpPages(w);
    installTypeAhead(w);
    setUpPopupPrintItems(w);
    // The version string is read when the item is clicked, not when it is wired.
    w.wire(w.ui()->Info2,
           [&w] { Info2Click(&w, w.globals().VersionString, w.prompts()); });
}
