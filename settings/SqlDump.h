#pragma once
// The whole library as one MySQL/MariaDB script (UTF-8, LF line ends), built
// in memory: loans, book sets, copies, persons and special entries.

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TGlobals;

// Literal forms of the script.
QString QuoteSqlString(const QString &text);
QString SqlStringOrNull(const QString &text);
QString SqlDateTimeLiteral(double dateTime);
QString SqlIntLiteral(qint64 value, bool zeroAllowed);
QString SqlYesNoLiteral(bool value);
// CR becomes backslash + r, LF backslash + n.
QString EscapeSqlLineBreaks(const QString &row);

// Rows of one INSERT statement are split so that no statement grows beyond this.
constexpr int kSqlStatementLimit = 51200;

// The script. `version` goes into its head, `now` is the creation time.
QByteArray BuildSqlDump(const TGlobals &g, const QString &version, const QDateTime &now);

// The question before the dump.
QString SqlDumpQuestion();
