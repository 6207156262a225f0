#pragma once
// The main window as a whole: the captions and help contexts of its six
// pages, the type-ahead of its lists, the print items of its popups (hidden
// until the print commands exist) and the about box. Installed once.

#include <QList>
#include <QString>

class TFMain;

struct PageCaption {
    const char *page; // object name of the page
    QString caption;
    int helpContext;
};
// In page order. "Bücher " ends with a blank, "Berichte" and "Extras" with a
// no-break space.
QList<PageCaption> MainPageCaptions();

void installMainFrame(TFMain &w);
