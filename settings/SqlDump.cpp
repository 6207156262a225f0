/*
 * Builds a MySQL script of the whole library in memory. First one pass over book sets, copies,
 * persons and special entries turns each record into a row string, and Widths keeps the longest
 * text per column. Only then does Script receive the header and, for each table, its CREATE
 * statement (varchar widths taken from Widths) and its rows, which InsertPart splits into INSERT
 * statements. This order matters because a column's width must be known before its CREATE line is
 * written. Ids come from list positions: persons 4 + i, book sets 5 + i, copies counting from 23,
 * and each AUTO_INCREMENT value follows the same offset.
 */
#include "settings/SqlDump.h"

#include "platform/CodePage.h"
#include "records/Globals.h"

#include <QLocale>

#include <algorithm>
#include <map>

namespace {

// Texts as the data file holds them: what Windows-1252 cannot hold is "?".
QString Ansi(const QString &s) { return CodePage::fromCp1252(CodePage::toCp1252(s)); }

// Collects the script as UTF-8 bytes; line() ends each text with a single LF, and raw() appends
// bytes unchanged.
class Script {
public:
    void line(const QString &text) {
        m_out += text.toUtf8();
        m_out += '\n';
    }
    void empty() { m_out += '\n'; }
    void raw(const QByteArray &b) { m_out += b; }
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

// One INSERT part: the INSERT line, the rows split into statements of at most
// kSqlStatementLimit bytes, then ";" and an empty line. A table without rows
// gets no INSERT part.
class InsertPart {
public:
    InsertPart(Script &s, const QString &insertLine) : m_s(s), m_insert(insertLine.toUtf8()) {}
    // m_len counts the bytes of the open statement: the INSERT line plus LF, then each row plus
    // one. Once a row pushes the count past kSqlStatementLimit, the statement is closed with ";"
    // and a new INSERT line starts with that row. Example: a 100-byte INSERT line starts at 101,
    // and a 200-byte row that overflows restarts the count at 100 + 200 + 2 = 302.
    void AddInsertRow(const QString &row) {
        // Line breaks are escaped here, on the finished row, so each row stays on one line of the
        // script.
        const QByteArray r = EscapeSqlLineBreaks(row).toUtf8();
        if (!m_open) {
            m_s.raw(m_insert + '\n');
            m_len = m_insert.size() + 1;
            m_first = true;
            m_open = true;
        }
        m_len += r.size() + 1;
        if (m_len > kSqlStatementLimit) {
            m_s.raw(";\n" + m_insert + '\n');
            m_len = m_insert.size() + r.size() + 2;
            m_first = true;
        }
        // The first row of each statement gets no leading comma.
        if (!m_first)
            m_s.raw(",\n");
        m_s.raw(r);
        m_first = false;
    }
    // Without any row m_open stays false, so an empty table writes nothing here, not even the
    // closing ";".
    void finish() {
        if (m_open) {
            m_s.raw(";\n");
            m_s.empty();
        }
    }

private:
    Script &m_s;
    QByteArray m_insert;
    // Bytes counted for the statement now open; reset at each split.
    qint64 m_len = 0;
    // True until a row has been written in the current statement.
    bool m_first = true;
    // Set once the first INSERT line is out; finish() closes only then.
    bool m_open = false;
};

// Column widths: the usual width, or the longest value written when that is longer.
class Widths {
public:
    // operator[] starts an unseen column at 0. Widths count characters of the Ansi-converted text.
    void see(const char *col, const QString &value) {
        int &w = m_w[col];
        w = std::max(w, int(value.size()));
    }
    // The declared width is the larger of the minimum and the longest value. Example: minimum 45
    // and a 60-character title give varchar(60); a column never seen gets its minimum.
    QString varchar(const char *col, int minimum) const {
        auto it = m_w.find(col);
        const int w = it == m_w.end() ? minimum : std::max(minimum, it->second);
        return QStringLiteral("varchar(%1)").arg(w);
    }

private:
    std::map<std::string, int> m_w;
};

// Joins already formatted literals as "(a, b, c)"; the cells must be quoted or NULL before they
// get here.
QString Row(std::initializer_list<QString> cells) {
    QString r = QStringLiteral("(");
    bool first = true;
    for (const QString &c : cells) {
        if (!first)
            r += QStringLiteral(", ");
        r += c;
        first = false;
    }
    return r + QLatin1Char(')');
}

QString Num(qint64 v) { return QString::number(v); }

void TableHead(Script &s, const QString &table) {
    s.line(QStringLiteral("--"));
    s.line(QStringLiteral("-- Tabellenstruktur für Tabelle `%1`").arg(table));
    s.line(QStringLiteral("--"));
    s.empty();
}

void DataHead(Script &s, const QString &table) {
    s.empty();
    s.line(QStringLiteral("--"));
    s.line(QStringLiteral("-- Daten für Tabelle `%1`").arg(table));
    s.line(QStringLiteral("--"));
    s.empty();
}

// Cuts comments to 45 characters, since those Kommentar columns are declared varchar(45) and are
// not widened by Widths.
QString Left45(const QString &s) { return s.left(45); }

} // namespace

// Doubles single quotes and backslashes and writes tab as \t; neither replacement introduces the
// other's character, so their order does not matter. Example: O'Neil becomes 'O''Neil'. CR and LF
// are left for EscapeSqlLineBreaks.
QString QuoteSqlString(const QString &text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// An empty text becomes NULL; NOT NULL columns (Signatur, Titel, Name, Sig) call QuoteSqlString
// directly, so an empty value there stays ''.
QString SqlStringOrNull(const QString &text) {
    return text.isEmpty() ? QStringLiteral("NULL") : QuoteSqlString(text);
}

QString SqlDateTimeLiteral(double dateTime) {
    // A date value of 0 means "no date" and becomes NULL.
    if (dateTime == 0)
        return QStringLiteral("NULL");
    return QLatin1Char('\'') +
           DateTimeToQDateTime(dateTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
           QLatin1Char('\'');
}

// Negative values always become NULL, and zero does too unless zeroAllowed. Example: a borrower
// number of -1 gives NULL, while a loan count of 0 with zeroAllowed gives 0.
QString SqlIntLiteral(qint64 value, bool zeroAllowed) {
    if (value > 0)
        return QString::number(value);
    if (value == 0 && zeroAllowed)
        return QStringLiteral("0");
    return QStringLiteral("NULL");
}

// Matches the char(1) flag columns, which take 'y' or 'n'.
QString SqlYesNoLiteral(bool value) { return value ? QStringLiteral("'y'") : QStringLiteral("'n'"); }

// Applied to whole rows, so a break inside a quoted text turns into the \r or \n escape that MySQL
// reads back as that character.
QString EscapeSqlLineBreaks(const QString &row) {
    QString r = row;
    r.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    r.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return r;
}

// "\r" separates the lines of the message.
QString SqlDumpQuestion() {
    return QStringLiteral(
        "Dieser Datenexport dient dazu, eine MySQL-Datenbank mit allen Ihren Büchereidaten "
        "(einschließlich eventueller Sondereinträge) zu erzeugen.\r"
        "Das könnte sinnvoll sein, wenn Sie ein Programm oder PHP-Webseiten entwickeln möchten, um "
        "damit zukünftig die Bücherei zu verwalten. Der Export liefert eine Textdatei mit allen "
        "MySQL-Befehlen zur Erzeugung der Datenbank `buch` mit den Tabellen `Ausleihe`, "
        "`Buchsaetze`, `Exemplare`, `Nutzer`, `Konflikte`.\r\r"
        "Möchten Sie diesen Export jetzt vornehmen?");
}

QByteArray BuildSqlDump(const TGlobals &g, const QString &version, const QDateTime &now) {
    const TBuchliste &bl = g.Buchliste;
    const TSchuelerliste &sl = g.Schuelerliste;
    const TSoListe &so = g.Sonderliste;

    // The person ids by borrower number (4 + position in the number-ordered list).
    std::map<int, int> idNutzer;
    // emplace keeps the first entry, so when two persons share a number, the earlier one keeps the
    // id.
    for (int i = 0; i < sl.Count(); ++i)
        idNutzer.emplace(sl[i]->SignedNummer(), 4 + i);
    // Total copy count, used later for the Exemplare AUTO_INCREMENT.
    int copyCount = 0;
    for (const auto &b : bl)
        copyCount += b->Exemplare.Count();

    // The rows first: the column widths follow from them.
    Widths w;
    QStringList ausleihe, saetze, exemplare, nutzer, konflikte;
    // Copy ids run from 23 in book-set order, then copy order, and every copy takes one, whether
    // lent or not.
    int idExemplar = 23;
    for (int i = 0; i < bl.Count(); ++i) {
        const TBuchSatz *b = bl[i];
        const int idBuchsatz = 5 + i;
        // Values are passed through Ansi before measuring, so the widths fit exactly the text that
        // is written.
        const QString sig = Ansi(b->Signatur), titel = Ansi(b->Titel), autor = Ansi(b->Autor),
                      verlag = Ansi(b->Verlag), preis = Ansi(b->Preis), bem = Ansi(b->Bemerkung);
        w.see("Signatur", sig);
        w.see("Titel", titel);
        w.see("Autor", autor);
        w.see("Verlag", verlag);
        w.see("Preis", preis);
        w.see("BKommentar", bem);
        // The ISBN column is always NULL.
        saetze << Row({Num(idBuchsatz), QuoteSqlString(sig), QStringLiteral("NULL"),
                       QuoteSqlString(titel), SqlStringOrNull(autor), SqlStringOrNull(verlag),
                       SqlStringOrNull(preis), SqlStringOrNull(bem)});
        for (const auto &e : b->Exemplare) {
            // A loan row is written only for a copy that is not returned and is lent to a positive
            // number. A number with no person maps to NutzerID 3; example: a copy lent to number
            // 17 that is not in the list gives (idExemplar, 3).
            if (!e->Zurueck && e->Schueler > 0) {
                auto it = idNutzer.find(e->Schueler);
                ausleihe << Row({Num(idExemplar), Num(it == idNutzer.end() ? 3 : it->second)});
            }
            const QString komm = Left45(Ansi(e->Kommentar));
            // ausgemustert is 'y' exactly when Schueler is -1, and NutzerID gets the borrower
            // number itself, with 0 and negatives as NULL. imLager mirrors Zurueck.
            exemplare << Row({Num(idExemplar), Num(idBuchsatz), Num(e->Nummer), SqlStringOrNull(komm),
                              SqlYesNoLiteral(e->Schueler == -1),
                              SqlIntLiteral(e->Schueler, false), SqlYesNoLiteral(e->Zurueck),
                              SqlDateTimeLiteral(e->Rueckgabedatum),
                              SqlDateTimeLiteral(e->Ausleihdatum),
                              SqlIntLiteral(e->AnzahlAusleihen, true)});
            ++idExemplar;
        }
    }
    // The person ids 4 + i here match the ones put in idNutzer above.
    for (int i = 0; i < sl.Count(); ++i) {
        const TSchueler *s = sl[i];
        const QString name = Ansi(s->Nachname), vor = Ansi(s->Vorname), zus = Ansi(s->Zusatz),
                      kl = Ansi(s->Klasse), bem = Ansi(s->Bemerkung);
        w.see("Name", name);
        w.see("Vorname", vor);
        w.see("Zusatz", zus);
        w.see("Klasse", kl);
        w.see("NKommentar", bem);
        // SchNr is an unsigned column: the number goes in as the unsigned word it is.
        nutzer << Row({Num(4 + i), QuoteSqlString(name), SqlStringOrNull(vor), SqlStringOrNull(zus),
                       SqlStringOrNull(kl), SqlStringOrNull(bem), Num(s->Nummer),
                       Num(s->SchuelerID)});
    }
    // Special entries keep their own Id rather than a position. Schueler is read as a signed
    // 16-bit value, so a word with the top bit set comes out negative; a Schueler2 of zero or
    // below becomes NULL.
    for (const auto &e : so) {
        const QString sig = Ansi(e->Signatur);
        w.see("Sig", sig);
        konflikte << Row({Num(e->Id), QuoteSqlString(sig), Num(e->Exemplar), Num(e->Partner),
                          SqlDateTimeLiteral(e->Datum), Num(qint16(e->Schueler)),
                          SqlIntLiteral(qint16(e->Schueler2), false),
                          SqlStringOrNull(Left45(Ansi(e->Text))), Num(e->Zustand), Num(e->Art)});
    }

    Script s;
    // The script bytes are UTF-8, and SET NAMES makes the server read them as such.
    s.line(QStringLiteral("SET NAMES utf8mb4;"));
    s.line(QStringLiteral("-- LQT: SQL Dump"));
    s.line(QStringLiteral("-- LQT-Version: ") + version);
    s.line(QStringLiteral("--"));
    // The German locale gives German month names in the header line.
    s.line(QStringLiteral("-- Erstellungszeit: ") +
           QLocale(QLocale::German).toString(now, QStringLiteral("d. MMMM yyyy, hh.mm.ss")));
    s.line(QStringLiteral("--"));
    s.empty();
    s.line(QStringLiteral("--"));
    s.line(QStringLiteral("-- Datenbank: `buch`"));
    s.line(QStringLiteral("--"));
    s.empty();
    s.line(QStringLiteral(
        "CREATE DATABASE IF NOT EXISTS `buch` DEFAULT CHARACTER SET utf8 COLLATE utf8_general_ci;"));
    s.line(QStringLiteral("USE `buch`;"));
    s.empty();
    s.line(QStringLiteral("-- ") + QString(56, QLatin1Char('-')));
    s.empty();

    // Each table gets its own InsertPart, so splitting restarts per table and an empty list
    // produces no INSERT.
    auto rows = [&](const QString &insert, const QStringList &list) {
        InsertPart part(s, insert);
        for (const QString &r : list)
            part.AddInsertRow(r);
        part.finish();
    };
    // Tables with an AUTO_INCREMENT id end with this, followed by the next free id.
    const QString closing2 = QStringLiteral(") ENGINE=InnoDB  DEFAULT CHARSET=latin1 AUTO_INCREMENT=");

    TableHead(s, QStringLiteral("Ausleihe"));
    s.line(QStringLiteral("CREATE TABLE IF NOT EXISTS `Ausleihe` ("));
    s.line(QStringLiteral("  `ExemplarID` int(11) NOT NULL,"));
    s.line(QStringLiteral("  `NutzerID` int(11) NOT NULL,"));
    s.line(QStringLiteral("  PRIMARY KEY (`ExemplarID`)"));
    s.line(QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=latin1;"));
    DataHead(s, QStringLiteral("Ausleihe"));
    rows(QStringLiteral("INSERT INTO `Ausleihe` (`ExemplarID`, `NutzerID`) VALUES"), ausleihe);

    TableHead(s, QStringLiteral("Buchsaetze"));
    s.line(QStringLiteral("CREATE TABLE IF NOT EXISTS `Buchsaetze` ("));
    s.line(QStringLiteral("  `idBuchsatz` int(11) NOT NULL AUTO_INCREMENT,"));
    s.line(QStringLiteral("  `Signatur` %1 NOT NULL,").arg(w.varchar("Signatur", 10)));
    s.line(QStringLiteral("  `ISBN` varchar(22) DEFAULT NULL,"));
    s.line(QStringLiteral("  `Titel` %1 NOT NULL,").arg(w.varchar("Titel", 45)));
    s.line(QStringLiteral("  `Autor` %1 DEFAULT NULL,").arg(w.varchar("Autor", 45)));
    s.line(QStringLiteral("  `Verlag` %1 DEFAULT NULL,").arg(w.varchar("Verlag", 30)));
    s.line(QStringLiteral("  `Preis` %1 DEFAULT NULL,").arg(w.varchar("Preis", 15)));
    s.line(QStringLiteral("  `Kommentar` %1 DEFAULT NULL,").arg(w.varchar("BKommentar", 45)));
    s.line(QStringLiteral("  PRIMARY KEY (`idBuchsatz`)"));
    // The next free id follows the last one written: 3 sets have ids 5, 6 and 7, so AUTO_INCREMENT
    // is 8.
    s.line(closing2 + Num(bl.Count() + 5) + QStringLiteral(" ;"));
    DataHead(s, QStringLiteral("Buchsaetze"));
    rows(QStringLiteral("INSERT INTO `Buchsaetze` (`idBuchsatz`, `Signatur`, `ISBN`, `Titel`, "
                        "`Autor`, `Verlag`, `Preis`, `Kommentar`) VALUES"),
         saetze);

    TableHead(s, QStringLiteral("Exemplare"));
    s.line(QStringLiteral("CREATE TABLE IF NOT EXISTS `Exemplare` ("));
    s.line(QStringLiteral("  `idExemplar` int(11) NOT NULL AUTO_INCREMENT,"));
    s.line(QStringLiteral("  `BuchsatzID` int(11) DEFAULT NULL,"));
    s.line(QStringLiteral("  `Nummer` int(11) NOT NULL,"));
    s.line(QStringLiteral("  `Kommentar` varchar(45) DEFAULT NULL,"));
    s.line(QStringLiteral("  `ausgemustert` char(1) NOT NULL DEFAULT 'n',"));
    s.line(QStringLiteral("  `NutzerID` int(11) DEFAULT NULL,"));
    s.line(QStringLiteral("  `imLager` char(1) NOT NULL DEFAULT 'y',"));
    s.line(QStringLiteral("  `RueckDat` datetime DEFAULT NULL,"));
    s.line(QStringLiteral("  `AuslDat` datetime DEFAULT NULL,"));
    s.line(QStringLiteral("  `Ausleihanzahl` int(11) DEFAULT NULL,"));
    s.line(QStringLiteral("  PRIMARY KEY (`idExemplar`),"));
    s.line(QStringLiteral("  KEY `buchsatz` (`BuchsatzID`,`Nummer`)"));
    // Copies use ids 23 to 22 + copyCount, so the next one is copyCount + 23.
    s.line(closing2 + Num(copyCount + 23) + QStringLiteral(" ;"));
    DataHead(s, QStringLiteral("Exemplare"));
    rows(QStringLiteral("INSERT INTO `Exemplare` (`idExemplar`, `BuchsatzID`, `Nummer`, `Kommentar`, "
                        "`ausgemustert`, `NutzerID`, `imLager`, `RueckDat`, `AuslDat`, "
                        "`Ausleihanzahl`) VALUES"),
         exemplare);

    TableHead(s, QStringLiteral("Nutzer"));
    s.line(QStringLiteral("CREATE TABLE IF NOT EXISTS `Nutzer` ("));
    s.line(QStringLiteral("  `idNutzer` int(11) NOT NULL AUTO_INCREMENT,"));
    s.line(QStringLiteral("  `Name` %1 NOT NULL,").arg(w.varchar("Name", 45)));
    s.line(QStringLiteral("  `Vorname` %1 DEFAULT NULL,").arg(w.varchar("Vorname", 45)));
    s.line(QStringLiteral("  `Zusatz` %1 DEFAULT NULL,").arg(w.varchar("Zusatz", 15)));
    s.line(QStringLiteral("  `Klasse` %1 DEFAULT NULL,").arg(w.varchar("Klasse", 10)));
    s.line(QStringLiteral("  `Kommentar` %1 DEFAULT NULL,").arg(w.varchar("NKommentar", 45)));
    s.line(QStringLiteral("  `SchNr` int(10) unsigned NOT NULL,"));
    s.line(QStringLiteral("  `VerwaltungID` int(11) DEFAULT NULL,"));
    s.line(QStringLiteral("  PRIMARY KEY (`idNutzer`)"));
    s.line(QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=latin1 AUTO_INCREMENT=") +
           Num(sl.Count() + 4) + QStringLiteral(" ;"));
    DataHead(s, QStringLiteral("Nutzer"));
    rows(QStringLiteral("INSERT INTO `Nutzer` (`idNutzer`, `Name`, `Vorname`, `Zusatz`, `Klasse`, "
                        "`Kommentar`, `SchNr`, `VerwaltungID`) VALUES"),
         nutzer);

    // The foreign key is added only after Buchsaetze and Exemplare both exist and hold their rows.
    s.line(QStringLiteral("--"));
    s.line(QStringLiteral("-- Constraints der Tabelle `Exemplare`"));
    s.line(QStringLiteral("--"));
    s.line(QStringLiteral("ALTER TABLE `Exemplare`"));
    s.line(QStringLiteral("  ADD CONSTRAINT `buchsatz` FOREIGN KEY (`BuchsatzID`) REFERENCES "
                          "`Buchsaetze` (`idBuchsatz`) ON DELETE NO ACTION;"));

    TableHead(s, QStringLiteral("Konflikte"));
    s.line(QStringLiteral("CREATE TABLE IF NOT EXISTS `Konflikte` ("));
    s.line(QStringLiteral("  `idKonflikt` int(11) NOT NULL,"));
    // Sig is at least varchar(45), or wider when a longer signature was seen.
    s.line(QStringLiteral("  `Sig` %1 NOT NULL,").arg(w.varchar("Sig", 45)));
    s.line(QStringLiteral("  `Exm` int(11) NOT NULL,"));
    s.line(QStringLiteral("  `coID` int(11) DEFAULT NULL,"));
    s.line(QStringLiteral("  `Datum` datetime DEFAULT NULL,"));
    s.line(QStringLiteral("  `EignerID` int(11) DEFAULT NULL,"));
    s.line(QStringLiteral("  `AusleiherID` int(11) DEFAULT NULL,"));
    s.line(QStringLiteral("  `Kommentar` varchar(45),"));
    s.line(QStringLiteral("  `imLager` tinyint(3) unsigned DEFAULT NULL,"));
    s.line(QStringLiteral("  `typ` tinyint(3) unsigned NOT NULL,"));
    s.line(QStringLiteral("  PRIMARY KEY (`idKonflikt`)"));
    s.line(QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=latin1;"));
    DataHead(s, QStringLiteral("Konflikte"));
    rows(QStringLiteral("INSERT INTO `Konflikte` (`idKonflikt`, `Sig`, `Exm`, `coID`, `Datum`, "
                        "`EignerID`, `AusleiherID`, `Kommentar`, `imLager`, `typ` ) VALUES"),
         konflikte);

    // The closing lines are already bytes and go in unchanged.
    s.raw("--\n-- Ende\n-- ---------------\n");
    return s.take();
}
