#pragma once
// The course desk as the main window opens it: the window is created at its
// first use and kept; each opening shows it modally in the chosen mode.

#include "lending/GroupDesk.h"
#include "lending/SpecialEntries.h"

#include <QPointer>

#include <functional>

class Help;
class QWidget;
class TFKurs;

class KursDesk {
public:
    KursDesk(TGlobals &g, Prompts &prompts, Sound &sound, Help &help, DeskHost &host,
             QWidget *parent);
    ~KursDesk();

    // Shows the desk modally; returns its modal result (500: change to the single desk).
    int open(bool ausleihe);
    // The mode the desk was in when it closed (the user may switch it).
    bool isAusleihe() const;
    TFKurs *window();

    // The grade-year sheet of a set; while unset the print item stays hidden.
    GroupSheetPrint printJahrgangsausleihe;

private:
    DeskServices m_s;
    Help &m_help;
    QWidget *m_parent;
    QPointer<TFKurs> m_window;
};
