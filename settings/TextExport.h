#pragma once
// The library as tab-separated text tables (Windows-1252, CR LF): one table
// of persons, one of book sets and one of copies per book set. Every text
// cell is quoted with inner quotes doubled; line breaks become one blank.

#include <QByteArray>
#include <QString>

class TBuchSatz;
class TGlobals;

QString TextCell(const QString &text);   // quoted, quotes doubled, line breaks as blanks
QByteArray BuildPersonsTable(const TGlobals &g);
QByteArray BuildBookSetsTable(const TGlobals &g);
// `position` counts the sets from 1 in list order. Withdrawn copies and lost
// ones (lent, not returned, to a number no person has) are left out.
QByteArray BuildCopiesTable(const TGlobals &g, int position, const TBuchSatz &b);

QString PersonsFileName(int year); // "Schü" + year + ".txt"
QString BookSetsFileName(int year); // "Büch" + year + ".txt"
