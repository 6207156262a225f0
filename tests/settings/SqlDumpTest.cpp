// The SQL dump: literal forms, statement splitting, the script's frame, and
// the whole script loaded into a private MariaDB server in strict mode.

#include "settings/ExportCommands.h"
#include "settings/SqlDump.h"
#include "tests/settings/ExportFixture.h"
#include "tests/support/FakePrompts.h"

#include "platform/FileOps.h"
#include "platform/SettingsStore.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QThread>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Each expectation pins one helper: QuoteSqlString doubles a single quote and a backslash and
// writes a tab as \t inside the quotes, so O'Neil becomes 'O''Neil'; a null QString is NULL
// through SqlStringOrNull but '' through QuoteSqlString. SqlIntLiteral's second argument decides
// whether 0 is a value: with true, 0 gives 0 and -1 gives NULL; with false, 0 gives NULL and 17
// gives 17.
TEST(SqlLiterals, FormsOfEveryKind) {
    EXPECT_EQ(QuoteSqlString(QStringLiteral("O'Neil \\ a\tb")), QStringLiteral("'O''Neil \\\\ a\\tb'"));
    EXPECT_EQ(SqlStringOrNull(QString()), QStringLiteral("NULL"));
    EXPECT_EQ(QuoteSqlString(QString()), QStringLiteral("''"));
    EXPECT_EQ(SqlIntLiteral(-1, true), QStringLiteral("NULL"));
    EXPECT_EQ(SqlIntLiteral(0, true), QStringLiteral("0"));
    EXPECT_EQ(SqlIntLiteral(0, false), QStringLiteral("NULL"));
    EXPECT_EQ(SqlIntLiteral(17, false), QStringLiteral("17"));
    EXPECT_EQ(SqlYesNoLiteral(true), QStringLiteral("'y'"));
    // A date of 0 is NULL; Day(2026, 9, 1) comes out as midnight of that day in the text form of a
    // DATETIME.
    EXPECT_EQ(SqlDateTimeLiteral(0), QStringLiteral("NULL"));
    EXPECT_EQ(SqlDateTimeLiteral(Day(2026, 9, 1)), QStringLiteral("'2026-09-01 00:00:00'"));
    // CR and LF each become a backslash escape, so a two-line value turns into one line holding
    // a\r\nb as plain characters.
    EXPECT_EQ(EscapeSqlLineBreaks(QStringLiteral("a\r\nb")), QStringLiteral("a\\r\\nb"));
}

// script() rebuilds the fixture in w with the given number of copies and renders the dump with a
// fixed version and creation time, so header lines can be compared word for word; the dump's UTF-8
// bytes are turned back into a QString.
struct Dump : ::testing::Test {
    TestWorld w;
    QString script(int copies = 700) {
        BuildExportFixture(w, copies);
        return QString::fromUtf8(
            BuildSqlDump(*w.g, QStringLiteral("1.0.0"), QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3))));
    }
};

TEST_F(Dump, FrameHeadAndTail) {
    const QString s = script(5);
    const QStringList lines = s.split(QLatin1Char('\n'));
    // The creation time 2026-03-05 09:07:03 is written as a German long date with dots in the
    // time; the day has no leading zero, the hour keeps its zero.
    EXPECT_EQ(lines.mid(0, 5), (QStringList{QStringLiteral("SET NAMES utf8mb4;"),
                                            QStringLiteral("-- LQT: SQL Dump"),
                                            QStringLiteral("-- LQT-Version: 1.0.0"), QStringLiteral("--"),
                                            QStringLiteral("-- Erstellungszeit: 5. März 2026, 09.07.03")}));
    // The script ends with a fixed three-line comment, each line ended by LF.
    EXPECT_TRUE(s.endsWith(QStringLiteral("--\n-- Ende\n-- ---------------\n")));
    EXPECT_FALSE(s.contains(QLatin1Char('\r'))) << "LF line ends only";
    // No special entries: the table is created, but gets no INSERT statement.
    EXPECT_TRUE(s.contains(QStringLiteral("CREATE TABLE IF NOT EXISTS `Konflikte` (")));
    EXPECT_FALSE(s.contains(QStringLiteral("INSERT INTO `Konflikte`")));
    // The 60-character title widens its column; the usual widths stay otherwise.
    EXPECT_TRUE(s.contains(QStringLiteral("  `Titel` varchar(60) NOT NULL,")));
    EXPECT_TRUE(s.contains(QStringLiteral("  `Autor` varchar(45) DEFAULT NULL,")));
    // An empty title is '' (the column is NOT NULL), the lost copy's loan goes to person id 3.
    EXPECT_TRUE(s.contains(QStringLiteral("(5, 'DE000002', NULL, '', 'Autor', 'Verlag', '12,50', NULL)")));
    // Both ENGINE forms must occur, one with two blanks before DEFAULT and one with one, so at
    // least one table ends each way.
    EXPECT_TRUE(s.contains(QStringLiteral(") ENGINE=InnoDB  DEFAULT CHARSET=latin1 AUTO_INCREMENT=7 ;")));
    EXPECT_TRUE(s.contains(QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=latin1 AUTO_INCREMENT=7 ;")));
}

// Every INSERT INTO `Exemplare` statement of a 2500-copy dump is measured from its start up to the
// first ";\n" after it.
TEST_F(Dump, LongTablesAreSplitIntoStatementsOfAtMost51200Bytes) {
    const QByteArray s = script(2500).toUtf8();
    const QByteArray insert = "INSERT INTO `Exemplare` (";
    int statements = 0;
    for (qsizetype at = s.indexOf(insert); at >= 0; at = s.indexOf(insert, at + 1)) {
        ++statements;
        const qsizetype end = s.indexOf(";\n", at);
        ASSERT_GT(end, at);
        // The running count takes one byte for each row's separator (",\n" is two).
        const QByteArray statement = s.mid(at, end - at);
        // A statement of 51000 bytes holding 400 row separators counts as 50600 against
        // kSqlStatementLimit; every statement, the last one included, must also exceed half the
        // limit, so none is cut short.
        EXPECT_LE(statement.size() - statement.count(",\n"), kSqlStatementLimit);
        EXPECT_GT(statement.size(), kSqlStatementLimit / 2);
        if (statements == 1) {
            // Nothing may stand between the first statement's end and the next INSERT: the second
            // statement starts right on the following line.
            EXPECT_TRUE(s.mid(end, 2 + insert.size()) == ";\n" + insert)
                << "split right after the first";
        }
    }
    // 2500 copies must not fit into a single statement.
    EXPECT_GE(statements, 2);
}

TEST_F(Dump, QuestionNamesTheSpecialEntriesAndCommandWritesTheFileWhole) {
    BuildExportFixture(w, 5);
    FakePrompts prompts;
    MemorySettingsStore store;
    ExportCommands c(*w.g, prompts, store, DefaultFileOps());
    const QString file = w.path(QStringLiteral("buch.sql"));
    // The question comes with this caption and Yes/No buttons and is answered Yes; the file
    // request that follows takes file from fileAnswers.
    prompts.expectFull({SqlDumpQuestion(), MsgButton::Yes, QStringLiteral("EXPORT in MySQL-Syntax"),
                        MsgButtons::YesNo, std::nullopt});
    prompts.fileAnswers.push_back(file);
    c.MySQLDump1Click();
    EXPECT_TRUE(SqlDumpQuestion().contains(QStringLiteral("(einschließlich eventueller Sondereinträge)")));
    EXPECT_TRUE(SqlDumpQuestion().contains(QStringLiteral("`Nutzer`, `Konflikte`.")));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    // The save dialog carries this title, and the written file starts with the same frame that
    // BuildSqlDump produces.
    EXPECT_EQ(prompts.fileRequests[0].title, QStringLiteral("Speichern für MySQL"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("SET NAMES utf8mb4;\n-- LQT: SQL Dump\n"));

    // An unwritable target is reported by name; No to the question does nothing.
    const QString bad = w.path(QStringLiteral("fehlt/buch.sql"));
    prompts.expect(SqlDumpQuestion(), MsgButton::Yes);
    prompts.fileAnswers.push_back(bad);
    // Expected in order: the question answered Yes, the file answer bad, then a message naming
    // bad, whose folder does not exist.
    prompts.expect(QStringLiteral("Die Datei \"") + bad + QStringLiteral("\" konnte nicht geschrieben werden."));
    c.MySQLDump1Click();
    prompts.expect(SqlDumpQuestion(), MsgButton::No);
    c.MySQLDump1Click();
    // The run answered No asks for no file, so only the first two runs made a request.
    EXPECT_EQ(prompts.fileRequests.size(), 2u);
}

// A private MariaDB server in a temporary folder, stopped when the test ends.
class MariaDb {
public:
    // The constructor sets up a data folder with mariadb-install-db, starts mariadbd on a socket
    // in the temporary folder with networking off and STRICT_ALL_TABLES, then pings it through
    // mariadb-admin up to 150 times, sleeping 100 ms after each failed ping. m_up becomes true
    // only on a ping that exits with 0; every failure is recorded with ADD_FAILURE, and tests
    // check up() before sending SQL.
    MariaDb() {
        const QString d = m_dir.path();
        QStringList user;
        // mariadbd refuses to run as root unless given --user, so both tools get --user=root when
        // the test runs as root.
        if (geteuid() == 0)
            user << QStringLiteral("--user=root");
        // --no-defaults keeps option files of the machine from changing the private server's
        // setup.
        RunTool(QStringLiteral("mariadb-install-db"),
                QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + d + QStringLiteral("/data"),
                            QStringLiteral("--auth-root-authentication-method=normal"),
                            QStringLiteral("--skip-test-db"),
                            // A private server needs no host names: set it up without looking any up.
                            QStringLiteral("--skip-name-resolve"), QStringLiteral("--force")} +
                    user);
        m_server.start(QStringLiteral("mariadbd"),
                       QStringList{QStringLiteral("--no-defaults"),
                                   QStringLiteral("--datadir=") + d + QStringLiteral("/data"),
                                   QStringLiteral("--socket=") + socket(),
                                   QStringLiteral("--pid-file=") + d + QStringLiteral("/mariadb.pid"),
                                   QStringLiteral("--log-error=") + d + QStringLiteral("/error.log"),
                                   QStringLiteral("--skip-networking"), QStringLiteral("--skip-name-resolve"),
                                   QStringLiteral("--sql-mode=STRICT_ALL_TABLES")} +
                           user);
        // If the process never starts, m_up stays false and up() reports it.
        if (!m_server.waitForStarted(10000)) {
            ADD_FAILURE() << "mariadbd cannot be started";
            return;
        }
        for (int i = 0; i < 150 && !m_up; ++i) {
            QProcess ping;
            ping.start(QStringLiteral("mariadb-admin"),
                       {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket(),
                        QStringLiteral("-uroot"), QStringLiteral("ping")});
            m_up = ping.waitForFinished(5000) && ping.exitCode() == 0;
            if (!m_up)
                QThread::msleep(100);
        }
        if (!m_up)
            ADD_FAILURE() << "mariadbd did not come up";
    }
    // The body runs before the members are destroyed, so the server is stopped before
    // QTemporaryDir deletes its data folder; it gets 20 seconds after terminate before it is
    // killed.
    ~MariaDb() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(20000))
                m_server.kill();
        }
    }
    bool up() const { return m_up; }
    QString socket() const { return m_dir.path() + QStringLiteral("/mariadb.sock"); }
    // --batch with -N prints each row as one tab-separated line without a header; with database
    // empty, no default database is selected and the script picks its own.
    QByteArray sql(const QByteArray &script, const QString &database = {}) {
        QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket(),
                         QStringLiteral("-uroot"), QStringLiteral("--batch"), QStringLiteral("-N"),
                         QStringLiteral("--default-character-set=utf8mb4")};
        if (!database.isEmpty())
            args << database;
        return RunTool(QStringLiteral("mariadb"), args, script);
    }
    // Rows of a query, cells split at TAB (texts are selected as HEX, so none holds one).
    QList<QStringList> rows(const QString &query) {
        QList<QStringList> out;
        // Empty lines, such as the one after the last row, are dropped.
        for (const QByteArray &line : sql(query.toUtf8(), QStringLiteral("buch")).split('\n'))
            if (!line.isEmpty())
                out << QString::fromUtf8(line).split(QLatin1Char('\t'));
        return out;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_up = false;
};

// A latin1 column selected as HEX back to the text (NULL stays "NULL").
QString Hex(const QString &cell) {
    if (cell == QLatin1String("NULL"))
        return cell;
    return CodePage::fromCp1252(QByteArray::fromHex(cell.toLatin1()));
}
// An empty expected text becomes NULL, since the dump writes empty optional texts as NULL.
QString OrNull(const QString &s) { return s.isEmpty() ? QStringLiteral("NULL") : s; }
// A date of 0 reads back as NULL; any other is formatted the way the client prints a DATETIME
// column.
QString Date(double t) {
    return t == 0 ? QStringLiteral("NULL")
                  : DateTimeToQDateTime(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The 1500-copy dump is loaded in one client run, then every table is read back in id order and
// compared field by field with the data it came from.
TEST_F(Dump, LoadsIntoMariaDbInStrictModeAndEveryFieldReadsBack) {
    const QByteArray s = script(1500).toUtf8();
    MariaDb db;
    ASSERT_TRUE(db.up());
    db.sql(s);
    const TGlobals &g = *w.g;

    const auto nutzer = db.rows(QStringLiteral(
        "SELECT idNutzer, HEX(Name), HEX(Vorname), HEX(Zusatz), HEX(Klasse), HEX(Kommentar), SchNr, "
        "VerwaltungID FROM Nutzer ORDER BY idNutzer"));
    // Person ids start at 4: the person at list index i has idNutzer 4 + i.
    ASSERT_EQ(nutzer.size(), g.Schuelerliste.Count());
    for (int i = 0; i < nutzer.size(); ++i) {
        const TSchueler *p = g.Schuelerliste[i];
        const QStringList &r = nutzer[i];
        EXPECT_EQ(r[0], QString::number(4 + i));
        EXPECT_EQ((QStringList{Hex(r[1]), Hex(r[2]), Hex(r[3]), Hex(r[4]), Hex(r[5]), r[6], r[7]}),
                  (QStringList{p->Nachname, OrNull(p->Vorname), OrNull(p->Zusatz), OrNull(p->Klasse),
                               OrNull(p->Bemerkung), QString::number(p->Nummer),
                               QString::number(p->SchuelerID)}));
    }

    const auto saetze = db.rows(QStringLiteral(
        "SELECT idBuchsatz, HEX(Signatur), ISBN, HEX(Titel), HEX(Autor), HEX(Verlag), HEX(Preis), "
        "HEX(Kommentar) FROM Buchsaetze ORDER BY idBuchsatz"));
    // Book-set ids start at 5 and ISBN is always NULL; the NOT NULL title is compared without
    // OrNull, as an empty title reads back as an empty cell.
    ASSERT_EQ(saetze.size(), g.Buchliste.Count());
    int copies = 0;
    for (int i = 0; i < saetze.size(); ++i) {
        const TBuchSatz *b = g.Buchliste[i];
        const QStringList &r = saetze[i];
        EXPECT_EQ((QStringList{r[0], Hex(r[1]), r[2], Hex(r[3]), Hex(r[4]), Hex(r[5]), Hex(r[6]), Hex(r[7])}),
                  (QStringList{QString::number(5 + i), b->Signatur, QStringLiteral("NULL"), b->Titel,
                               OrNull(b->Autor), OrNull(b->Verlag), OrNull(b->Preis), OrNull(b->Bemerkung)}));
        copies += b->Exemplare.Count();
    }

    const auto exemplare = db.rows(QStringLiteral(
        "SELECT idExemplar, BuchsatzID, Nummer, HEX(Kommentar), ausgemustert, NutzerID, imLager, RueckDat, "
        "AuslDat, Ausleihanzahl FROM Exemplare ORDER BY idExemplar"));
    ASSERT_EQ(exemplare.size(), copies);
    QList<QStringList> expectedLoans;
    // Copy ids start at 23 and run through the book sets in list order and each set's copies in
    // order, so copy id sits in row id - 23.
    int id = 23;
    for (int i = 0; i < g.Buchliste.Count(); ++i) {
        for (const auto &e : g.Buchliste[i]->Exemplare) {
            const QStringList &r = exemplare[id - 23];
            // Schueler == -1 marks a withdrawn copy with 'y'; only a positive Schueler becomes a
            // NutzerID; a negative loan count is NULL.
            EXPECT_EQ((QStringList{r[0], r[1], r[2], Hex(r[3]), r[4], r[5], r[6], r[7], r[8], r[9]}),
                      (QStringList{QString::number(id), QString::number(5 + i), QString::number(e->Nummer),
                                   OrNull(e->Kommentar), e->Schueler == -1 ? QStringLiteral("y") : QStringLiteral("n"),
                                   e->Schueler > 0 ? QString::number(e->Schueler) : QStringLiteral("NULL"),
                                   e->Zurueck ? QStringLiteral("y") : QStringLiteral("n"),
                                   Date(e->Rueckgabedatum), Date(e->Ausleihdatum),
                                   e->AnzahlAusleihen < 0 ? QStringLiteral("NULL")
                                                          : QString::number(e->AnzahlAusleihen)}));
            // Only a copy that is out to a positive number gets a loan row; its person id is 4
            // plus the index of the person with that number, or 3 when nobody has it.
            if (!e->Zurueck && e->Schueler > 0) {
                const TSchueler *p = g.Schuelerliste.FindByNummer(e->Schueler);
                expectedLoans << QStringList{QString::number(id),
                                             QString::number(p ? 4 + g.Schuelerliste.IndexOf(p) : 3)};
            }
            ++id;
        }
    }
    EXPECT_EQ(db.rows(QStringLiteral("SELECT ExemplarID, NutzerID FROM Ausleihe ORDER BY ExemplarID")),
              expectedLoans);
    EXPECT_EQ(expectedLoans.size(), 3); // two loans to persons, one to a number nobody has
    // With no special entries the table holds no row.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT COUNT(*) FROM Konflikte")), (QList<QStringList>{{QStringLiteral("0")}}));
}

} // namespace
