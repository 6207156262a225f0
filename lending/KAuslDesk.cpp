/*
 * Builds the class desk window on first use, routes its cell hint to the course desk's window, and
 * reuses it; each open() copies the print hooks and trace switch into its logic, then runs it.
 */
#include "lending/KAuslDesk.h"

#include "lending/KursDesk.h"
#include "lending/UKAusl.h"
#include "lending/UKurs.h"

KAuslDesk::KAuslDesk(TGlobals &g, Prompts &prompts, Sound &sound, Help &help, DeskHost &host,
                     KursDesk &kurs, QWidget *parent)
    : m_s{g, prompts, sound, host}, m_help(help), m_kurs(kurs), m_parent(parent) {}

KAuslDesk::~KAuslDesk() {
    // The guarded pointer reads null once the window was destroyed elsewhere.
    delete m_window.data();
}

TFKAusl *KAuslDesk::window() {
    if (!m_window) {
        m_window = new TFKAusl(m_s, m_help, m_parent);
        // The cell hint is the course desk's.
        m_window->cellHint = [this](QTreeWidget *lv, const QPoint &pos) {
            m_kurs.window()->LVMouseMove(lv, pos);
        };
    }
    return m_window;
}

int KAuslDesk::open(bool ausleihe) {
    TFKAusl *w = window();
    w->logic().prints = prints;
    w->logic().trace = trace;
    return w->run(ausleihe);
}
