#pragma once
// Lending sheets of a class, a grade year or another group: per book set the
// members with the copies they hold, and room for return remarks. The caller
// has read the printer metrics. Each entry point returns whether a job ran;
// those of grade years also why none ran.

#include "reports/BogenDruck.h"
#include "reports/UDruckenAusleihe.h"

#include <QList>
#include <QString>
#include <QStringList>

class TBuchSatz;
class TSchueler;

using BuchSatzListe = QList<const TBuchSatz *>;

// The sheets of all sets into the running job. `schueler`: the caller's list
// (sorted by name here, skipped members removed) or nullptr for the group of
// `text` (grade 0) or of grade `jahrgang`.
void PrintAusleihbogen(PrintLayout &pl, QList<const TSchueler *> *schueler, const QString &text,
                       const BuchSatzListe &saetze, bool mitOhne, int jahrgang, bool neueSeite);

// No sets, no job. `leerBogen` prints the class without a set: one empty row
// per member, for entries by hand.
bool PrintKlassenausleihe(ReportEnv &env, const QString &klasse, const BuchSatzListe &saetze,
                          bool mitOhne, bool neueSeite);
bool PrintLeereKlassenliste(ReportEnv &env, const QString &klasse);
// The teachers' group, the classes of a grade with class letters (only
// those holding a copy of the sets) or an upper grade, as the text names it.
BogenDruck PrintJahrgangsausleihe(ReportEnv &env, const QString &jahrgangText,
                                  const BuchSatzListe &saetze, bool mitOhne, bool neueSeite);
// The same group without a set, for entries by hand: every member, empty
// copy columns; below the first upper grade one sheet per class of the grade.
BogenDruck PrintLeereJahrgangsliste(ReportEnv &env, const QString &jahrgangText);
// `saetze` nullptr: every set lent in the class. A job only when a class has a sheet.
BogenDruck PrintBuchsaetzeKlassenstufe(ReportEnv &env, const QStringList &klassen, bool mitOhne,
                                       const BuchSatzListe *saetze, bool neueSeite);
bool PrintAktuelleAusleihe(ReportEnv &env, const QString &titel,
                           const QList<const TSchueler *> &schueler, const TBuchSatz &satz);

// The sets lent in a class that the sheets of "alle Klassen" would print
// (restricted to `saetze` when given), in signature order.
BuchSatzListe SaetzeDerKlasse(const TGlobals &g, const QString &klasse,
                              const BuchSatzListe *saetze);
// The class names of a grade with class letters (grades 5 to JgStart - 1).
QStringList KlassenDerStufe(const TGlobals &g, int jahrgang);
