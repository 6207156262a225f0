/*
 * Owns the course window, which is created on first use, kept and deleted with the desk; each
 * opening hands over the grade-year print hook and runs the window modally.
 */
#include "lending/KursDesk.h"

#include "lending/UKurs.h"

KursDesk::KursDesk(TGlobals &g, Prompts &prompts, Sound &sound, Help &help, DeskHost &host,
                   QWidget *parent)
    : m_s{g, prompts, sound, host}, m_help(help), m_parent(parent) {}

KursDesk::~KursDesk() {
    delete m_window.data();
}

TFKurs *KursDesk::window() {
    if (!m_window)
        m_window = new TFKurs(m_s, m_help, m_parent);
    return m_window;
}

int KursDesk::open(bool ausleihe) {
    TFKurs *w = window();
    w->printJahrgangsausleihe = printJahrgangsausleihe;
    return w->run(ausleihe);
}

bool KursDesk::isAusleihe() const {
    // No window yet counts as lending mode.
    return !m_window || m_window->logic().model.isAusleihe;
}
