#pragma once
// The problem note of one special entry, the printed list of special entries
// with its legend, and the printed review lists of the "Extras" page.

#include "reports/ReviewLists.h"
#include "reports/UDruckenAusleihe.h"

#include <QList>

// Reads the current printer's metrics; says "Druckerproblem" and gives false
// when the printer cannot be used.
bool DruckerBereit(ReportEnv &env);

// The note for the entry with this id, as a job of its own.
void PrintSondereintrag(ReportEnv &env, const TSoEintrag &e);
// The entries in the given order, each with its person, as one job.
void PrintSondereintraege(ReportEnv &env, const QList<quint16> &ids);
// The head of a review list.
QString KategorieKopf(int tab, int item, const QString &text);
// A review list as shown (tab, list item, rows, the text of the combo box).
void PrintKategorieListe(ReportEnv &env, int tab, int item, const QList<PruefRow> &rows,
                         const QString &text);

// The lines of a note's description (empty lines are not printed).
struct SondereintragBeschreibung {
    QString L1, L2, L3;
};
SondereintragBeschreibung SondereintragProblem(const TGlobals &g, const TSoEintrag &e);
// The description line of an entry in the printed list.
QString SondereintragListenText(const TGlobals &g, const TSoEintrag &e);
