#pragma once
// The class desk as the main window opens it: the window is created at its
// first use and kept; each opening shows it modally in the chosen mode.

#include "lending/KAuslLogic.h"

#include <QPointer>

class Help;
class KursDesk;
class QWidget;
class TFKAusl;

class KAuslDesk {
public:
    KAuslDesk(TGlobals &g, Prompts &prompts, Sound &sound, Help &help, DeskHost &host,
              KursDesk &kurs, QWidget *parent);
    ~KAuslDesk();

    // Shows the desk modally in lending (true) or return mode.
    int open(bool ausleihe);
    TFKAusl *window();

    KAuslPrints prints; // handed to the window at every opening
    bool trace = false; // command-line switch "t"

private:
    DeskServices m_s;
    Help &m_help;
    KursDesk &m_kurs;
    QWidget *m_parent;
    QPointer<TFKAusl> m_window;
};
