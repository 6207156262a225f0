#pragma once
// Borrower lending lists: one borrower as a job of its own, or a group of
// borrowers in one job, a page each or packed several to a page.

#include "reports/UDrucken.h"

#include <QList>
#include <QString>

class Prompts;
class TExemplar;
class TGlobals;
class TSchueler;
class TSoEintrag;

// What a report command needs: the program state, the printer metrics (read
// by the caller), the printer and the prompts. The school's name heads a
// single lending list.
struct ReportEnv {
    TGlobals &g;
    PrintDevice &dev;
    PrintTarget &target;
    Prompts &prompts;
    QString SchulName;
};

void PrintAusleihliste(ReportEnv &env, const TSchueler &schueler, bool mitHaken);
void PrintAusleihlisten(ReportEnv &env, const QList<const TSchueler *> &schueler,
                        bool seiteJeSchueler, bool mitHaken, bool leereDrucken,
                        const QString &titel);

// One borrower's block at the current line (inner part of the two above).
void PrintAusleiherBlock(PrintLayout &pl, const TSchueler &schueler,
                         const QList<TExemplar *> &ausleihen, const QList<TSoEintrag *> &eintraege,
                         bool mitHaken);
void PrintAusleihTabellenkopf(PrintLayout &pl, bool mitHaken);
void PrintAusleihFortsetzungskopf(PrintLayout &pl, const TSchueler &schueler, bool mitTabellenkopf,
                                  bool mitHaken);

QString KlassenLabel(const TGlobals &g, const TSchueler &schueler);
// The text of a special entry in a lending list.
QString SondereintragText(const TGlobals &g, const TSoEintrag &e);

// Packed lists: the expected height of a block with n lines (loans and special
// entries), and whether it must begin on a new page at the line y.
double AusleiherBlockHoehe(qsizetype n, bool mitHaken, double zeilenhoehe);
bool AusleiherBlockNeueSeite(double zeileY, double hoehe, double druckbereichHoehe);
