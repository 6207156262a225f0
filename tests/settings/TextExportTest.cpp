// The text export read back by Python's csv module, cell by cell.

#include "settings/ExportCommands.h"
#include "settings/TextExport.h"
#include "tests/settings/ExportFixture.h"
#include "tests/support/FakePrompts.h"

#include "platform/FileOps.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The rows of a tab-separated Windows-1252 file as Python's csv module reads them.
QList<QStringList> ReadCsv(const QString &file) {
    // python3 reads the file as Windows-1252 with newline='' so the csv module handles line ends
    // itself, and strict=True turns bad quoting into an error. The rows come back as a JSON array
    // of string arrays; if Python fails, parsing yields an empty array and the comparisons fail.
    const QByteArray json = RunTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                        "    rows = list(csv.reader(f, delimiter='\\t', quotechar='\"', strict=True))\n"
                        "print(json.dumps(rows))\n"),
         file});
    QList<QStringList> rows;
    for (const QJsonValue &r : QJsonDocument::fromJson(json).array()) {
        QStringList cells;
        for (const QJsonValue &c : r.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}

// Only CR LF becomes a blank here, matching what TextCell does to the fixture's texts; a lone CR
// or LF would stay.
QString OneLine(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return s;
}

// SetUp builds a five-copy fixture and an empty export folder; each test queues its answers before
// calling DExpClick.
struct TextExport : ::testing::Test {
    TestWorld w;
    FakePrompts prompts;
    MemorySettingsStore store;
    std::unique_ptr<ExportCommands> c;
    QString folder;
    QString question = QStringLiteral(
        "Der Datenexport ist für den Fall vorgesehen, dass Sie Ihre Bücher- und Schülerdaten mit "
        "einem anderen Programm verwalten möchten. Mit diesem Export haben Sie die Chance, "
        "eventuell dann nicht alle Daten von Hand neu eingeben zu müssen. Der Export liefert "
        "folgende Tabellen im Textformat:\r\rSchülertabelle\rBuchsatztabelle\rExemplartabellen "
        "für jeden Buchsatz\r\rWir wünschen Ihnen, dass Sie beim Umsteigen auf ein anderes System "
        "diese exportierten Daten nutzen können!\rMöchten Sie diesen Export jetzt vornehmen?");
    // %1 is the number of copy-table files, one per book set; the fixture has two.
    QString copiesQuestion(int sets) {
        return QStringLiteral("Es werden jetzt die %1 Dateien für die Exemplare der Buchsätze angelegt.\r"
                              "Ausgemusterte/verschollene Bücher werden nicht mit exportiert.\r"
                              "Auf ausreichende Festplattenkapazität für diesen Vorgang prüft das "
                              "Programm nicht!")
            .arg(sets);
    }
    void SetUp() override {
        BuildExportFixture(w, 5);
        folder = w.path(QStringLiteral("export"));
        QDir().mkpath(folder);
        c = std::make_unique<ExportCommands>(*w.g, prompts, store, DefaultFileOps());
    }
    QString file(const QString &name) const { return folder + QLatin1Char('/') + name; }
};

TEST_F(TextExport, EveryCellReadsBackThroughACsvParser) {
    // Answers are queued up front: the folder to use, Yes to the question, Ok to the copies
    // question.
    prompts.folderAnswers.push_back(folder);
    prompts.expectFull({question, MsgButton::Yes, QStringLiteral("EXPORT in Form vieler Tabellen"),
                        MsgButtons::YesNo, std::nullopt});
    prompts.expectFull({copiesQuestion(2), MsgButton::Ok, QStringLiteral("Rückfrage..."),
                        MsgButtons::OkCancel, std::nullopt});
    c->DExpClick();
    ASSERT_EQ(prompts.folderRequests.size(), 1u);
    EXPECT_EQ(prompts.folderRequests[0].caption, QStringLiteral("DatenExport"));
    EXPECT_EQ(prompts.folderRequests[0].prompt, QStringLiteral("Wählen Sie den Ordner für die Textdateien."));
    EXPECT_EQ(prompts.folderRequests[0].start, w.g->DatenPfad);
    EXPECT_TRUE(prompts.folderRequests[0].allowNewFolder);

    const TGlobals &g = *w.g;
    QList<QStringList> persons{{QStringLiteral("Nachname"), QStringLiteral("Vorname"), QStringLiteral("SNR"),
                                QStringLiteral("ID"), QStringLiteral("Klasse"), QStringLiteral("Notiz")}};
    // A Zusatz goes before the surname with one blank, e.g. von and Goethe give von Goethe; an
    // empty one leaves the surname alone.
    for (const auto &p : g.Schuelerliste)
        persons << QStringList{p->Zusatz.isEmpty() ? p->Nachname : p->Zusatz + QLatin1Char(' ') + p->Nachname,
                               OneLine(p->Vorname), QString::number(p->Nummer), QString::number(p->SchuelerID),
                               p->Klasse, OneLine(p->Bemerkung)};
    EXPECT_EQ(ReadCsv(file(QStringLiteral("Schü2026.txt"))), persons);
    EXPECT_EQ(persons[2][0], QStringLiteral("von Goethe"));
    EXPECT_EQ(persons[1][5], QStringLiteral("Zeile 1 Zeile 2 mit 50 % und a_b"));

    QList<QStringList> sets{{QStringLiteral("Nr"), QStringLiteral("Sig"), QStringLiteral("Autor"),
                             QStringLiteral("Titel"), QStringLiteral("Verlag"), QStringLiteral("Preis"),
                             QStringLiteral("Bemerkung")}};
    int pos = 0;
    // Nr counts from 1 in list order.
    for (const auto &b : g.Buchliste)
        sets << QStringList{QString::number(++pos), b->Signatur, b->Autor, b->Titel, b->Verlag, b->Preis,
                            OneLine(b->Bemerkung)};
    EXPECT_EQ(ReadCsv(file(QStringLiteral("Büch2026.txt"))), sets);

    // Copies: the never lent ones and the returned one are there; the withdrawn
    // and the lost one (lent to number 77, whom nobody has) are not; an unset
    // date is an empty cell.
    const QStringList head{QStringLiteral("Buchsatz-Nr"), QStringLiteral("Sig"), QStringLiteral("Exemplar-Nr"),
                           QStringLiteral("vorhanden"), QStringLiteral("Ausleiher"), QStringLiteral("Ausleihdatum"),
                           QStringLiteral("Rückgabedatum"), QStringLiteral("Kommentar")};
    const QList<QStringList> ma = ReadCsv(file(QStringLiteral("MA/MA000001.txt")));
    // The header plus three copies.
    ASSERT_EQ(ma.size(), 4);
    EXPECT_EQ(ma[0], head);
    // The parser undoes the doubled quotes of the comment; vorhanden 0 with Ausleiher 1 is a copy
    // that is out.
    EXPECT_EQ(ma[1], (QStringList{"2", "MA000001", "1", "0", "1", "01.09.2026", "", "Ecke \"geknickt\" und Fleck"}));
    EXPECT_EQ(ma[2], (QStringList{"2", "MA000001", "2", "1", "2", "20.08.2026", "02.11.2026", ""}));
    EXPECT_EQ(ma[3], (QStringList{"2", "MA000001", "5", "1", "0", "", "", ""}));
    EXPECT_EQ(ReadCsv(file(QStringLiteral("DE/DE000002.txt"))).size(), 4);

    QFile raw(file(QStringLiteral("Büch2026.txt")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The euro sign is the byte 0x80 in Windows-1252, so the price cell holds that raw byte inside
    // its quotes.
    EXPECT_TRUE(bytes.contains("\"12,50 \x80\"")) << "Windows-1252";
    // Three CR LF: the header and two book sets; a line break inside a cell would add more.
    EXPECT_EQ(bytes.count("\r\n"), 3) << "CR LF line ends, none inside a cell";
}

// Declining the overwrite skips only the person table; the other tables are still written.
TEST_F(TextExport, DeclinedOverwriteKeepsThatFileAndSubFolderFallsBackToTheFolder) {
    QFile old(file(QStringLiteral("Schü2026.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    // A plain file where the sub-folder would go: the table lands in the folder itself.
    QFile blocker(file(QStringLiteral("MA")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    prompts.folderAnswers.push_back(folder);
    prompts.expect(question, MsgButton::Yes);
    prompts.expectFull({QStringLiteral("Soll die bestehende Datei Schü2026.txt überschrieben werden?"),
                        MsgButton::No, QStringLiteral("Überschreiben?"), MsgButtons::YesNo, std::nullopt});
    prompts.expect(copiesQuestion(2), MsgButton::Ok);
    c->DExpClick();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("alt"));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("Büch2026.txt"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("MA000001.txt"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("DE/DE000002.txt"))));
}

TEST_F(TextExport, BadSignatureIsSkippedAndReportedAndFailedWriteStopsWithItsName) {
    w.g->Buchliste[0]->Signatur = QStringLiteral("../../x");
    prompts.folderAnswers.push_back(folder);
    prompts.expect(question, MsgButton::Yes);
    prompts.expect(copiesQuestion(2), MsgButton::Ok);
    prompts.expect(QStringLiteral("Für diese Buchsätze wurde keine Exemplartabelle angelegt, weil ihre "
                                  "Signatur ungültig ist:\r../../x"));
    c->DExpClick();
    // The signature with ../ must not lead to a file outside the chosen folder.
    EXPECT_FALSE(QFile::exists(w.path(QStringLiteral("x.txt"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("MA/MA000001.txt"))));

    // A folder that is gone: the first file is named, nothing is claimed done.
    folder = w.path(QStringLiteral("weg"));
    prompts.folderAnswers.push_back(folder);
    prompts.expect(question, MsgButton::Yes);
    prompts.expect(QStringLiteral("Die Datei \"") + file(QStringLiteral("Schü2026.txt")) +
                   QStringLiteral("\" konnte nicht geschrieben werden."));
    c->DExpClick();
}

TEST(TextCells, QuotesDoubledAndEveryLineBreakABlank) {
    // TextCell quotes the cell, doubles an inner quote and turns CR LF, CR and LF each into one
    // blank, so a"b CR LF c CR d LF e gives "a""b c d e".
    EXPECT_EQ(TextCell(QStringLiteral("a\"b\r\nc\rd\ne")), QStringLiteral("\"a\"\"b c d e\""));
}

} // namespace
