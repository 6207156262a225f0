#pragma once
// Stock and borrower lists: who holds the copies of book sets, persons, book
// sets, the properties of chosen copies and the inventory sheet of a set.
// The caller has read the printer metrics; each routine is one job.

#include "reports/UDruckenAusleihe.h"

#include <QList>
#include <QString>

class TBuchSatz;
class TExemplar;
class TSchueler;

// Kinds of a copy list.
enum class ExemplarlistenArt { Ausgeliehen = 0, Verfuegbar = 1, Alle = 2 };

// The copies with their borrowers, a head per book set. An empty list prints nothing.
bool PrintBuchsatzAusleihen(ReportEnv &env, const QList<const TExemplar *> &exemplare,
                            const QString &untertitel);
bool PrintSchuelerliste(ReportEnv &env, const QList<const TSchueler *> &personen, bool zweiSpaltig,
                        bool mitKlasse);
bool PrintBuecherliste(ReportEnv &env, const QList<const TBuchSatz *> &saetze, bool mitAnzahlen,
                       bool mitBemerkung, bool mitVerlagPreis);
// The copies in the order shown; the set is that of the first copy. No copy:
// a message and no job.
bool PrintExemplarliste(ReportEnv &env, const QList<const TExemplar *> &exemplare, bool mitAnzahl,
                        bool mitLetztem, ExemplarlistenArt art);
// A set without copies is refused with a message.
bool PrintInventurliste(ReportEnv &env, const TBuchSatz &satz);

// The counts line of a book set in the book list and its preview.
QString BestandText(const TBuchSatz &satz);
// Columns of the inventory grid: where the numbers and the gap markers stand.
double InventurZahlX(double breite, int spalte);
double InventurLueckeX(double breite, int spalte);
