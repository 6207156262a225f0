/*
 * Tests the import of borrowers from delimited text files. ImportModel keeps the raw bytes,
 * detects encoding, delimiter, line end and whether the first line is a header, lets fields be
 * assigned to columns, and saves or restores that assignment under the ImportS key.
 * BuildSchuelerFromRow and BuildKandidaten turn rows into candidate borrowers. ImportMerger
 * matches the candidates to existing borrowers by ID or by name, asks a DublettenChooser when the
 * choice is open, and numbers the new ones. RunImportOk joins these steps behind the Ok button.
 * FakePrompts and ScriptedChooser answer every dialog, so each expected message and choice is
 * checked.
 */
#include "records/DataFile.h"
#include "settings/ImportLogic.h"

#include "tests/settings/ImportTestSupport.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Encodes a UTF-16 literal as UTF-8 bytes, so test files contain real UTF-8.
QByteArray U8(const char16_t *s) { return QString::fromUtf16(s).toUtf8(); }
QString Q(const char16_t *s) { return QString::fromUtf16(s); }

// Loads the bytes with nothing preset, so everything the tests check is detected from the bytes
// alone.
ImportModel modelOf(const QByteArray &bytes) {
    ImportModel m;
    m.Load(bytes);
    return m;
}

// Answers the duplicate choice with a script: each entry acts on the dialog's logic.
class ScriptedChooser : public DublettenChooser {
public:
    // Each opening of the duplicate dialog takes the first step and removes it; seenImp and
    // seenVorh record the lists as "name/class" and as borrower numbers.
    std::vector<std::function<bool(DublettenWahlLogic &)>> steps;
    std::vector<QStringList> seenImp, seenVorh;
    bool Choose(DublettenWahlLogic &w) override {
        QStringList imp, vorh;
        for (auto *s : w.Importierte)
            imp << s->GetName() + u'/' + s->Klasse;
        for (auto *s : w.Vorhandene)
            vorh << QString::number(s->Nummer);
        seenImp.push_back(imp);
        seenVorh.push_back(vorh);
        // Choice is reset and PreselectMatch is called before the step runs, so the step sees
        // whatever preselection finds, for example SelVorh 0 and Choice 0 in the other-grade test.
        w.Choice = -1;
        w.PreselectMatch();
        // A dialog opened with no step left fails the test and returns false, which the merger
        // treats like a closed window.
        if (steps.empty()) {
            ADD_FAILURE() << "unexpected duplicate choice";
            return false;
        }
        auto step = steps.front();
        steps.erase(steps.begin());
        return step(w);
    }
};

} // namespace

// --- encodings --------------------------------------------------------------

TEST(ImportRead, EncodingIsDetectedFromTheBytes) {
    // certain means the bytes settle the encoding; dos and utf8 say which readings remain
    // possible, and they are compared only when the encoding is not certain.
    struct Case {
        const char *what;
        QByteArray bytes;
        ImportEncoding enc;
        bool certain, dos, utf8;
        QString firstCell; // row 0, column 0 as decoded
    };
    // As the cases show, an uncertain file and a plain ASCII file both read as Windows. A lone u
    // umlaut leaves DOS possible, so it is not certain. A file that only DOS would fit without its
    // u umlaut still falls back to Windows and yields a quotation mark in the name.
    const Case cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" + U8(u"Name;Vorname\r\nMüller;Jörg\r\n"), ImportEncoding::Utf8, true,
         true, true, Q(u"Müller")},
        {"UTF-8 with umlaut", U8(u"Name;Vorname\nKöhler;Ann\n"), ImportEncoding::Utf8, true, true, true,
         Q(u"Köhler")},
        {"UTF-8, Polish name before the first umlaut", U8(u"Name;Vorname\nNowak;Łukasz\nMüller;Jörg\n"),
         ImportEncoding::Utf8, true, true, true, Q(u"Nowak")},
        {"UTF-8 without umlauts", U8(u"Vorname;Name\nŁukasz;Nowak\nRenée;Dubois\n"), ImportEncoding::Utf8, true,
         true, true, Q(u"Łukasz")},
        {"Windows-1252 with sharp s", "Name;Vorname\nStra\xDF" "er;Anna\n", ImportEncoding::Windows, true, false,
         false, Q(u"Straßer")},
        {"Windows-1252 with u umlaut only", "Name;Vorname\nM\xFCller;Anna\n", ImportEncoding::Windows, false, true,
         false, Q(u"Müller")},
        {"DOS with u umlaut", "Name;Vorname\nM\x81ller;J\x94rg\n", ImportEncoding::Dos, true, true, true,
         Q(u"Müller")},
        {"DOS without u umlaut", "Name;Vorname\nK\x94hler;Anna\n", ImportEncoding::Windows, false, true, false,
         Q(u"K”hler")},
        {"plain ASCII", "Name;Vorname\nBerg;Anna\n", ImportEncoding::Windows, false, true, true, Q(u"Berg")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ImportModel m = modelOf(c.bytes);
        ASSERT_TRUE(m.File().hasLines);
        EXPECT_EQ(m.Encoding(), c.enc);
        EXPECT_EQ(m.File().encodingCertain, c.certain);
        if (!c.certain) {
            EXPECT_EQ(m.File().dosAllowed, c.dos);
            EXPECT_EQ(m.File().utf8Allowed, c.utf8);
        }
        // Every case has a header line, so cell (0, 0) is the first data row decoded with the
        // detected encoding.
        EXPECT_EQ(m.Cell(0, 0), c.firstCell);
    }
}

// The byte order mark has to be removed before the header is split, and the mark alone is enough
// to make UTF-8 certain.
TEST(ImportRead, ByteOrderMarkIsRemovedFromTheHeader) {
    const ImportModel m = modelOf("\xEF\xBB\xBF" "Name;Vorname\nBerg;Anna\n");
    EXPECT_EQ(m.FieldName(0), QStringLiteral("Name"));
    EXPECT_EQ(m.Encoding(), ImportEncoding::Utf8);
    EXPECT_TRUE(m.File().encodingCertain);
}

// SetEncoding decodes again from the kept raw bytes, so passing through UTF-8 and back to DOS
// gives exactly the first DOS reading and nothing is lost along the way.
TEST(ImportRead, ChangingTheEncodingDecodesAgainFromTheRawBytes) {
    ImportModel m = modelOf("Name;Vorname\nK\x94hler;\x8E" "nne\n");
    ASSERT_FALSE(m.File().encodingCertain);
    m.SetEncoding(ImportEncoding::Dos);
    EXPECT_EQ(m.Cell(0, 0), Q(u"Köhler"));
    EXPECT_EQ(m.Cell(0, 1), Q(u"Änne"));
    m.SetEncoding(ImportEncoding::Windows);
    EXPECT_EQ(m.Cell(0, 0), Q(u"K”hler"));
    m.SetEncoding(ImportEncoding::Utf8);
    m.SetEncoding(ImportEncoding::Dos);
    EXPECT_EQ(m.Cell(0, 0), Q(u"Köhler"));
    EXPECT_EQ(m.Cell(0, 1), Q(u"Änne"));
}

// The uncertain file is first read as Windows, which splits the two UTF-8 bytes into two
// characters; choosing UTF-8 by hand works even though another line is not valid UTF-8.
TEST(ImportRead, ChoosingUtf8ByHandDecodesUtf8) {
    // One line is not UTF-8, so nothing is certain; the other holds UTF-8 for é.
    ImportModel m = modelOf("Name;Vorname\nJos\xC3\xA9;Anna\nM\xFCller;Bea\n");
    ASSERT_FALSE(m.File().encodingCertain);
    EXPECT_EQ(m.Cell(0, 0), Q(u"JosÃ©"));
    m.SetEncoding(ImportEncoding::Utf8);
    EXPECT_EQ(m.Cell(0, 0), Q(u"José"));
}

TEST(ImportRead, EmptyFilesHaveNoLines) {
    // No bytes, blank lines only, an end-of-file character, and a line that only declares a
    // delimiter: each gives no lines, rows or columns.
    for (const QByteArray &b : {QByteArray(), QByteArray("\r\n\r\n"), QByteArray("\x1A"), QByteArray("\n\x1A\n"),
                                QByteArray(";\n")}) {
        const ImportModel m = modelOf(b);
        EXPECT_FALSE(m.File().hasLines) << b.toHex().toStdString();
        EXPECT_EQ(m.RowCount(), 0);
        EXPECT_EQ(m.ColumnCount(), 0);
    }
}

// --- delimiters and quoting ------------------------------------------------

TEST(ImportRead, DelimiterLineEndAndCells) {
    struct Case {
        const char *what;
        QByteArray bytes;
        // 0 means no delimiter or no declared line end.
        char delimiter, lineEnd;
        QStringList header;
        QList<QStringList> rows;
    };
    // A first line made only of delimiter characters declares them, and "X;" stays the header
    // because of its letter. When several candidates occur, semicolon beats comma. Quotes protect
    // delimiters, and blanks around quotes are dropped. Blank, all-empty and end-of-file lines are
    // skipped, a bare carriage return ends a line, and rows keep their own lengths.
    const Case cases[] = {
        {"declared semicolon", ";\nName;Vorname\nBerg;Anna\n", ';', 0, {"Name", "Vorname"}, {{"Berg", "Anna"}}},
        {"declared line end", ";|\nName;Vorname|\nBerg;Anna|\nOtt;Udo\n", ';', '|', {"Name", "Vorname"},
         {{"Berg", "Anna"}, {"Ott", "Udo"}}},
        {"letter and semicolon stay the header", "X;\nBerg;Anna\n", ';', 0, {"X", ""}, {{"Berg", "Anna"}}},
        {"tab", "Name\tVorname\r\nBerg\tAnna\r\n", '\t', 0, {"Name", "Vorname"}, {{"Berg", "Anna"}}},
        {"first candidate in order wins", "Name,Zusatz;Vorname\nBerg,x;Anna\n", ';', 0, {"Name,Zusatz", "Vorname"},
         {{"Berg,x", "Anna"}}},
        {"comma", "Name,Vorname\nBerg,Anna\n", ',', 0, {"Name", "Vorname"}, {{"Berg", "Anna"}}},
        {"no delimiter", "Name\nBerg\n", 0, 0, {"Name"}, {{"Berg"}}},
        {"quoted delimiter", "\"Name\";\"Klasse\"\n\"Berg; Anna\";\"7a\"\n", ';', 0, {"Name", "Klasse"},
         {{"Berg; Anna", "7a"}}},
        {"quotes after blanks", "Name; Klasse\n \"Berg\" ; \" 7a \"\n", ';', 0, {"Name", "Klasse"},
         {{"Berg", "7a"}}},
        {"empty and end-of-file lines", "Name;Vorname\n\n;;\nBerg;Anna\n\x1A\n", ';', 0, {"Name", "Vorname"},
         {{"Berg", "Anna"}}},
        {"carriage returns only", "Name;Vorname\rBerg;Anna\rOtt;Udo", ';', 0, {"Name", "Vorname"},
         {{"Berg", "Anna"}, {"Ott", "Udo"}}},
        {"rows differ in length", "A;B;C\n1\n1;2;3;4\n", ';', 0, {"A", "B", "C"}, {{"1"}, {"1", "2", "3", "4"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ImportModel m = modelOf(c.bytes);
        EXPECT_EQ(m.File().delimiter, c.delimiter);
        EXPECT_EQ(m.File().lineEnd, c.lineEnd);
        QStringList header;
        for (int i = 0; i < m.ColumnCount(); ++i)
            header << m.FieldName(i);
        EXPECT_EQ(header, c.header);
        QList<QStringList> rows;
        // When the first line counts as data, row 0 is that header line itself; it is already
        // compared as the header, so the rows start after it.
        const int first = m.FirstLineIsData() ? 1 : 0;
        for (int r = first; r < m.RowCount(); ++r) {
            QStringList row;
            for (int i = 0; i < m.CellCount(r); ++i)
                row << m.Cell(r, i);
            rows << row;
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// Quotes count only as a whole cell: a lone quote stays a quote, two quotes give an empty cell,
// and quotes inside a cell keep the delimiter from splitting but stay in the text. Blanks, tabs
// and control characters around a cell are dropped.
TEST(ImportRead, QuoteRulesOfOneCell) {
    struct Case { QByteArray line; QList<QByteArray> cells; };
    const Case cases[] = {
        {"\"a\"", {"a"}},
        {"\"", {"\""}},
        {"\"\"", {""}},
        {"\"a;b\";c", {"a;b", "c"}},
        {"a\"b;c\"d;e", {"a\"b;c\"d", "e"}},
        {"  x \t;\x01y", {"x", "y"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImportModel::SplitLine(c.line, ';', 0), c.cells) << c.line.toStdString();
}

// --- header switch -------------------------------------------------------------

TEST(ImportModelTest, HeaderSwitch) {
    // An empty header cell makes the header the first data row.
    ImportModel m = modelOf("Name;;Klasse\nBerg;Anna;7a\n");
    EXPECT_FALSE(m.File().headerUsable);
    EXPECT_TRUE(m.FirstLineIsData());
    EXPECT_EQ(m.RowCount(), 2);
    EXPECT_EQ(m.Cell(0, 0), QStringLiteral("Name"));
    EXPECT_EQ(m.Cell(1, 2), QStringLiteral("7a"));
    m.SetFirstLineIsData(false);
    EXPECT_EQ(m.RowCount(), 1);
    EXPECT_EQ(m.Cell(0, 0), QStringLiteral("Berg"));

    // A header without data rows is data itself.
    const ImportModel only = modelOf("Berg;Anna\n");
    EXPECT_TRUE(only.FirstLineIsData());
    EXPECT_EQ(only.RowCount(), 1);

    const ImportModel normal = modelOf("Name;Vorname\nBerg;Anna\n");
    EXPECT_FALSE(normal.FirstLineIsData());
}

// --- mapping and stored mapping -------------------------------------------------

TEST(ImportModelTest, AssignMoveAndUnassign) {
    ImportModel m = modelOf("Name;Vorname;Klasse\nBerg;Anna;7a\n");
    // The rules shown: a column serves only one field, a field takes a column only while it is
    // empty, and column 3 does not exist in a three-column file.
    EXPECT_TRUE(m.Assign(kFeldNachname, 0));
    EXPECT_FALSE(m.Assign(kFeldVorname, 0)) << "a column serves one field";
    EXPECT_FALSE(m.Assign(kFeldNachname, 1)) << "only onto an empty field";
    EXPECT_FALSE(m.Assign(kFeldVorname, 3));
    EXPECT_TRUE(m.Assign(kFeldVorname, 1));
    EXPECT_EQ(m.UnassignedColumns(), QList<int>{2});
    // MoveField succeeds only onto an empty field; Unassign gives the column back, and
    // UnassignedColumns lists the free columns in ascending order.
    EXPECT_TRUE(m.MoveField(kFeldVorname, kFeldKlasse));
    EXPECT_EQ(m.FieldIdx[kFeldVorname], -1);
    EXPECT_EQ(m.FieldIdx[kFeldKlasse], 1);
    EXPECT_FALSE(m.MoveField(kFeldKlasse, kFeldNachname));
    m.Unassign(kFeldKlasse);
    EXPECT_EQ(m.UnassignedColumns(), (QList<int>{1, 2}));
}

namespace {
// Builds the 4-byte DWORD payload with the low byte first: dw(1) gives bytes 01 00 00 00, and
// dw(-1) gives four FF bytes.
RegValue dw(qint32 v) {
    QByteArray d(4, 0);
    for (int i = 0; i < 4; ++i)
        d[i] = char((quint32(v) >> (8 * i)) & 0xFF);
    return {RegType::DWord, d};
}
} // namespace

// Each field n is stored as a DWORD "#n" that holds its column or -1. Each assigned field also
// gets a string "sn" with that column's header text, and "ASCII" holds the encoding, 2 for this
// UTF-8 file. Five "#" values and only the assigned "s" values exist.
TEST(ImportModelTest, StoredMappingRoundTrip) {
    const QByteArray file = U8(u"Vorname;Name;Klasse;Schüler-Nr\nAnna;Berg;7a;12\n");
    CountingStore store;
    ImportModel m = modelOf(file);
    m.Assign(kFeldVorname, 0);
    m.Assign(kFeldNachname, 1);
    m.Assign(kFeldSchuelerID, 3);
    ASSERT_TRUE(m.SaveMapping(store));
    EXPECT_EQ(store.value("ImportS", "#2")->data, dw(1).data);
    EXPECT_EQ(store.value("ImportS", "#1")->data, dw(-1).data);
    EXPECT_EQ(store.value("ImportS", "#3")->data, dw(-1).data);
    EXPECT_FALSE(store.value("ImportS", "s3").has_value());
    EXPECT_EQ(QString::fromUtf8(store.value("ImportS", "s4")->data), Q(u"Schüler-Nr"));
    EXPECT_EQ(store.value("ImportS", "ASCII")->data, dw(2).data);
    for (const char *n : {"ASCII", "#0", "#1", "#2", "#3", "#4"})
        EXPECT_EQ(store.value("ImportS", n)->type, RegType::DWord) << n;
    for (const char *n : {"s0", "s2", "s4"})
        EXPECT_EQ(store.value("ImportS", n)->type, RegType::String) << n;

    ImportModel again = modelOf(file);
    ImportEncoding stored = ImportEncoding::Dos;
    // The stored encoding is returned through the pointer; starting it at Dos shows that it gets
    // overwritten.
    ASSERT_TRUE(again.RestoreMapping(store, &stored));
    EXPECT_TRUE(again.MappingRestored);
    EXPECT_EQ(again.FieldIdx, m.FieldIdx);
    EXPECT_EQ(stored, ImportEncoding::Utf8);

    // Another file: its header differs, so nothing is restored.
    ImportModel other = modelOf("Vorname;Nachname;Klasse;ID\nAnna;Berg;7a;12\n");
    // A different header makes the restore fail, and every field stays at -1.
    EXPECT_FALSE(other.RestoreMapping(store));
    EXPECT_EQ(other.FieldIdx, (std::array<int, 5>{-1, -1, -1, -1, -1}));

    // A file whose header is data gets no stored mapping.
    ImportModel noHeader = modelOf("Anna;;7a\n");
    EXPECT_FALSE(noHeader.RestoreMapping(store));

    // A column index beyond this file's columns.
    store.setValue("ImportS", "#0", dw(9));
    // Column 9 does not exist in a four-column file, so the whole restore fails.
    EXPECT_FALSE(modelOf(file).RestoreMapping(store));
    // No key, no "ASCII".
    MemorySettingsStore empty;
    // Restoring fails both without the ImportS key and with the key but no ASCII value.
    EXPECT_FALSE(modelOf(file).RestoreMapping(empty));
    empty.createKey("ImportS");
    EXPECT_FALSE(modelOf(file).RestoreMapping(empty));
}

// The stored encoding is reported only when the file's own bytes leave the encoding open and still
// allow the stored one; otherwise the file's own encoding wins.
TEST(ImportModelTest, StoredEncodingAppliesOnlyWhenTheFileLeavesItOpen) {
    MemorySettingsStore store;
    {
        // Mapping saved from a DOS file whose header has an umlaut.
        ImportModel m = modelOf("Sch\x81ler;Vorname\nBerg;Anna\n");
        ASSERT_EQ(m.Encoding(), ImportEncoding::Dos);
        m.Assign(kFeldNachname, 0);
        m.Assign(kFeldVorname, 1);
        m.SaveMapping(store);
    }
    // Same header bytes in a file with no certain encoding: the DOS reading matches.
    ImportModel open = modelOf("Sch\x81ler;Vorname\nK\x94hler;Anna\n");
    ASSERT_TRUE(open.File().encodingCertain) << "0x81 settles DOS";
    ImportModel uncertain = modelOf("Name;Vorname\nK\x94hler;Anna\n");
    // Points the stored mapping at this file's header names: field 2 on column 0 "Name" and field
    // 0 on column 1 "Vorname". The stored encoding is still the DOS one saved above.
    store.setValue("ImportS", "s2", {RegType::String, QByteArray("Name")});
    store.setValue("ImportS", "#2", dw(0));
    store.setValue("ImportS", "#0", dw(1));
    store.setValue("ImportS", "s0", {RegType::String, QByteArray("Vorname")});
    ImportEncoding stored = ImportEncoding::Windows;
    ASSERT_TRUE(uncertain.RestoreMapping(store, &stored));
    EXPECT_EQ(stored, ImportEncoding::Dos);

    // A mapping saved for UTF-8 does not force UTF-8 onto a file that is no UTF-8.
    store.setValue("ImportS", "ASCII", dw(2));
    ImportModel notUtf8 = modelOf("Name;Vorname\nK\x94hler;Anna\n");
    ASSERT_FALSE(notUtf8.File().utf8Allowed);
    ASSERT_FALSE(notUtf8.File().encodingCertain);
    ASSERT_TRUE(notUtf8.RestoreMapping(store, &stored));
    EXPECT_EQ(stored, ImportEncoding::Windows);
    // 0 is the value stored for DOS; the UTF-8 file below is certain and keeps UTF-8 and its
    // decoding.
    store.setValue("ImportS", "ASCII", dw(0));

    // A UTF-8 file keeps UTF-8 although the mapping was saved for DOS text.
    ImportModel utf8 = modelOf(U8(u"Name;Vorname\nKöhler;Anna\n"));
    ASSERT_TRUE(utf8.RestoreMapping(store, &stored));
    EXPECT_EQ(stored, ImportEncoding::Utf8);
    EXPECT_EQ(utf8.Encoding(), ImportEncoding::Utf8);
    EXPECT_EQ(utf8.Cell(0, 0), Q(u"Köhler"));
}

// --- building borrowers -------------------------------------------------------

TEST(ImportBuild, NameRulesClassLabelsAndIds) {
    struct Case {
        QString vorname, zusatz, nachname, klasse, id;
        QString eVorname, eZusatz, eNachname, eKlasse;
        qint32 eId;
    };
    // Name particles move into Zusatz: a trailing "von" in the first name, a leading "von" or
    // "van" in the surname (only "van" of "van der"), and "Goethe, von". Lowercase surnames, a
    // surname that is only a particle, and a given Zusatz are left as they are. With JgEnde 12, S1
    // and S2 become 11 and S3 and S4 become 12, while "s3" and "S10" stay. A non-numeric ID gives
    // 0.
    const Case cases[] = {
        {"Anna von", "", "Berg", "7a", "12", "Anna", "von", "Berg", "7a", 12},
        {"Anna", "", "von Berg", "7a", "", "Anna", "von", "Berg", "7a", 0},
        {"Anna", "", "van der Berg", "7a", "", "Anna", "van", "der Berg", "7a", 0},
        {"Anna", "", "Goethe, von", "7a", "x1", "Anna", "von", "Goethe", "7a", 0},
        {"Anna", "", "müller", "7a", "", "Anna", "", "müller", "7a", 0},
        {"Anna", "", "de", "7a", "", "Anna", "", "de", "7a", 0},
        {"Anna", "van der", "von Berg", "7a", "", "Anna", "van der", "von Berg", "7a", 0},
        {"Udo", "", "Ott", "S1", "-5", "Udo", "", "Ott", "11", -5},
        {"Udo", "", "Ott", "S2", "", "Udo", "", "Ott", "11", 0},
        {"Udo", "", "Ott", "S3", "", "Udo", "", "Ott", "12", 0},
        {"Udo", "", "Ott", "S4", "", "Udo", "", "Ott", "12", 0},
        {"Udo", "", "Ott", "s3", "", "Udo", "", "Ott", "s3", 0},
        {"Udo", "", "Ott", "S10", "", "Udo", "", "Ott", "S10", 0},
    };
    TestWorld w;
    w.g->JgEnde = 12;
    for (const auto &c : cases) {
        SCOPED_TRACE((c.vorname + u'|' + c.nachname + u'|' + c.klasse).toStdString());
        const QString line = QStringList{c.vorname, c.zusatz, c.nachname, c.klasse, c.id}.join(u';');
        ImportModel m = modelOf(QByteArray("V;Z;N;K;I\n") + line.toUtf8() + '\n');
        // Assigning field k to column k works because the header columns are in field index order.
        for (int k = 0; k < kImportFieldCount; ++k)
            m.Assign(k, k);
        const ImportKandidat r = m.BuildSchuelerFromRow(*w.g, 0, "01");
        EXPECT_EQ(r.s->Vorname, c.eVorname);
        EXPECT_EQ(r.s->Zusatz, c.eZusatz);
        EXPECT_EQ(r.s->Nachname, c.eNachname);
        EXPECT_EQ(r.s->Klasse, c.eKlasse);
        EXPECT_EQ(r.s->SchuelerID, c.eId);
        // Every built candidate starts unmatched; matching sets Zugeordnet.
        EXPECT_FALSE(r.s->Zugeordnet);
    }
}

TEST(ImportBuild, ShortRowsUnmappedFieldsAndEmptySurnames) {
    TestWorld w;
    ImportModel m = modelOf("Name;Vorname;Klasse;ID\nBerg\n;Anna;5b\n");
    m.Assign(kFeldNachname, 0);
    m.Assign(kFeldVorname, 1);
    m.Assign(kFeldSchuelerID, 3);
    // With Klasse unassigned, every row takes the class passed in, trimmed of its blanks.
    auto list = m.BuildKandidaten(*w.g, " 9c ");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].s->Nachname, QStringLiteral("Berg"));
    EXPECT_EQ(list[0].s->Vorname, QString());
    EXPECT_EQ(list[0].s->SchuelerID, 0);
    EXPECT_EQ(list[0].s->Klasse, QStringLiteral("9c")) << "the class of Edit1";
    EXPECT_TRUE(list[0].nachnameAusDatei);
    // An empty surname cell is filled with the row number, and nachnameAusDatei false tells the
    // merger that it is not file data.
    EXPECT_EQ(list[1].s->Nachname, QStringLiteral("1")) << "the row number stands in";
    EXPECT_FALSE(list[1].nachnameAusDatei);
    // Characters the data file cannot hold become "?" as they would on saving.
    ImportModel u = modelOf(U8(u"Name;Vorname\nNowak;Łukasz\n"));
    u.Assign(kFeldNachname, 0);
    u.Assign(kFeldVorname, 1);
    // A character the data file cannot hold is turned into "?" already when the candidate is
    // built.
    EXPECT_EQ(u.BuildSchuelerFromRow(*w.g, 0, "01").s->Vorname, QStringLiteral("?ukasz"));
}

// --- matching -----------------------------------------------------------------

namespace {
struct MergeFixture {
    TestWorld w;
    FakePrompts prompts;
    ScriptedChooser chooser;
    std::vector<ImportKandidat> rows;
    ImportMapped mapped;

    // With MinSch 50 and the counter off, new borrowers get free numbers from 50 upward.
    MergeFixture() {
        w.g->MinSch = 50;
        w.g->NummerZaehlerAus = true;
    }
    TSchueler *existing(int nr, const QString &vor, const QString &nach, const QString &kl, qint32 id = 0) {
        TSchueler *s = w.addSchueler(nr, vor, nach, kl);
        s->SchuelerID = id;
        return s;
    }
    // Builds a candidate directly, without ImportModel, so merge tests control each value and
    // whether the surname counts as file data.
    void row(const QString &vor, const QString &nach, const QString &kl, qint32 id = 0, bool nachAusDatei = true) {
        ImportKandidat k;
        k.s = std::make_unique<TSchueler>(vor, QString(), nach, kl, quint16(0xFFFF));
        k.s->SchuelerID = id;
        k.nachnameAusDatei = nachAusDatei;
        rows.push_back(std::move(k));
    }
    ImportErgebnis run() {
        ImportMerger m(*w.g, prompts, chooser, mapped);
        return m.Run(rows);
    }
    // Looks up a borrower by number, giving nullptr when there is none.
    TSchueler *nr(int n) const { return w.g->Schuelerliste.FindByNummer(n); }
};
} // namespace

// vorname and klasse are unmapped, so the ID match keeps the old first name and takes the new
// surname. An empty class leaves 7a. The second row's row-number surname is ignored, but its class
// "01" is taken.
TEST(ImportMerge, ByIdTakesTheFileValuesItHas) {
    MergeFixture f;
    f.existing(7, "Anna", "Berg", "7a", 4711);
    f.existing(8, "Udo", "Ott", "8b", 4712);
    f.existing(9, "Eva", "Kurz", "9c", 4713);
    f.mapped.vorname = false;
    f.mapped.klasse = false;
    f.row("", "Berg-Lahn", "", 4711);                   // married name; no first name, Edit1 emptied
    f.row("", "3", "01", 4712, /*nachAusDatei*/ false); // empty surname cell; the class of Edit1
    const auto erg = f.run();
    EXPECT_EQ(erg.zugeordnet, 2);
    EXPECT_EQ(erg.neu, 0);
    EXPECT_EQ(f.nr(7)->Vorname, QStringLiteral("Anna"));
    EXPECT_EQ(f.nr(7)->Nachname, QStringLiteral("Berg-Lahn"));
    EXPECT_EQ(f.nr(7)->Klasse, QStringLiteral("7a"));
    EXPECT_EQ(f.nr(8)->Nachname, QStringLiteral("Ott"));
    EXPECT_EQ(f.nr(8)->Klasse, QStringLiteral("01")) << "all imported persons go into the class of Edit1";
    EXPECT_EQ(f.nr(9)->Nachname, QStringLiteral("Kurz"));
    EXPECT_EQ(f.w.g->Schuelerliste.Count(), 3);
}

TEST(ImportMerge, ByIdWithAllFieldsAndTwoRowsOfOneId) {
    MergeFixture f;
    f.existing(7, "Anna", "Berg", "7a", 4711);
    f.row("Anna", "Schmidt", "8a", 4711);
    f.row("Bea", "Zorn", "8a", 4711);
    const auto erg = f.run();
    // The first row in name order lands on the borrower; the second becomes new.
    EXPECT_EQ(f.nr(7)->GetName(), QStringLiteral("Anna Schmidt"));
    EXPECT_EQ(f.nr(7)->Klasse, QStringLiteral("8a"));
    EXPECT_EQ(erg.zugeordnet, 1);
    EXPECT_EQ(erg.neu, 1);
    ASSERT_NE(f.nr(50), nullptr);
    EXPECT_EQ(f.nr(50)->GetName(), QStringLiteral("Bea Zorn"));
    EXPECT_EQ(f.nr(50)->SchuelerID, 4711);
}

TEST(ImportMerge, ByNameSameGradeTakesClassAndKeepsAStoredId) {
    MergeFixture f;
    f.existing(7, "Anna", "Berg", "7a", 4711);
    f.existing(8, "Udo", "Ott", "8b", 0);
    f.row("Anna", "Berg", "7c", 0);
    f.row("Udo", "Ott", "8a", 99);
    const auto erg = f.run();
    EXPECT_EQ(erg.zugeordnet, 2);
    EXPECT_EQ(f.nr(7)->Klasse, QStringLiteral("7c"));
    // Matching by name in the same grade takes the new class, and a file ID of 99 replaces a
    // stored 0.
    EXPECT_EQ(f.nr(7)->SchuelerID, 4711) << "an ID of 0 never overwrites";
    EXPECT_EQ(f.nr(8)->SchuelerID, 99);
    EXPECT_EQ(f.w.g->Schuelerliste.Count(), 2);
}

TEST(ImportMerge, OtherGradeAsksAndPreselectsANearGrade) {
    MergeFixture f;
    f.existing(7, "Anna", "Berg", "7a");
    f.row("Anna", "Berg", "8a", 5);
    int preselected = -2;
    // Grade 8 against 7a is not the same grade, so the chooser opens. PreselectMatch selects the
    // only borrower, and clicking Ok matches them and takes class 8a and ID 5.
    f.chooser.steps.push_back([&](DublettenWahlLogic &w) {
        preselected = w.SelVorh;
        EXPECT_EQ(w.Choice, 0);
        return w.Button1Click(f.prompts) == DublettenWahlLogic::Outcome::Ok;
    });
    const auto erg = f.run();
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(erg.zugeordnet, 1);
    EXPECT_EQ(f.nr(7)->Klasse, QStringLiteral("8a"));
    EXPECT_EQ(f.nr(7)->SchuelerID, 5);
}

TEST(ImportMerge, SortOrderOfTheImportedRows) {
    TestWorld w;
    struct Case { const char *nameA, *klasseA, *nameB, *klasseB; int expect; };
    // Grades compare as numbers, so 9a comes before 10a even though "10a" sorts first as text;
    // only equal grades fall back to the class text.
    const Case cases[] = {
        {"Berg", "9a", "Ott", "5a", -1},   // names first
        {"Berg", "9a", "Berg", "10a", -1}, // then grades, not class texts
        {"Berg", "7b", "Berg", "7a", 1},   // then class texts
        {"Berg", "7a", "Berg", "7a", 0},
    };
    for (const auto &c : cases) {
        const TSchueler a("Anna", "", c.nameA, c.klasseA, 1), b("Anna", "", c.nameB, c.klasseB, 2);
        EXPECT_EQ(CompareImportSchueler(*w.g, &a, &b), c.expect) << c.nameA << c.klasseA << " " << c.nameB << c.klasseB;
        EXPECT_EQ(CompareImportSchueler(*w.g, &b, &a), -c.expect);
    }
}

TEST(ImportMerge, TwoRowsOfOneNameAreOfferedTogether) {
    // The second row of the name is the file's last row after sorting.
    MergeFixture f;
    f.existing(7, "Anna", "Berg", "7a");
    f.row("Abel", "Adam", "5a");
    f.row("Anna", "Berg", "9b");
    // After sorting, both rows of the name are offered in one dialog. Matching 7b to 7a leaves the
    // 9b row with no borrower, so Ok ends the dialog, and the new borrowers are numbered in sort
    // order: Adam 50, Berg 51.
    f.row("Anna", "Berg", "7b"); // sorted before the 9b row
    f.chooser.steps.push_back([&](DublettenWahlLogic &w) {
        EXPECT_EQ(w.SelImp, 0);
        EXPECT_EQ(w.SelVorh, 0) << "7a matches the grade of 7b";
        // Match, the lists then hold the 9b row and nobody: Ok.
        return w.Button1Click(f.prompts) == DublettenWahlLogic::Outcome::Ok;
    });
    const auto erg = f.run();
    ASSERT_EQ(f.chooser.seenImp.size(), 1u);
    EXPECT_EQ(f.chooser.seenImp[0], (QStringList{"Anna Berg/7b", "Anna Berg/9b"}));
    EXPECT_EQ(f.nr(7)->Klasse, QStringLiteral("7b"));
    EXPECT_EQ(erg.neu, 2); // Abel Adam and the 9b row
    EXPECT_EQ(erg.zugeordnet, 1);
    EXPECT_EQ(f.nr(50)->GetName(), QStringLiteral("Abel Adam"));
    EXPECT_EQ(f.nr(51)->GetName(), QStringLiteral("Anna Berg"));
    EXPECT_EQ(f.nr(51)->Klasse, QStringLiteral("9b"));
}

TEST(ImportMerge, DuplicateChoiceAddOrClose) {
    {
        MergeFixture f;
        f.existing(7, "Anna", "Berg", "7a");
        f.existing(8, "Anna", "Berg", "9a");
        f.row("Anna", "Berg", "5a");
        f.row("Anna", "Berg", "5b");
        f.chooser.steps.push_back([&](DublettenWahlLogic &w) {
            // Choice 1 adds the row as new; Button1 is enabled even though no borrower is
            // selected.
            w.SelectChoice(1);
            EXPECT_TRUE(w.Button1Enabled());
            EXPECT_EQ(w.SelVorh, -1);
            return w.Button1Click(f.prompts) == DublettenWahlLogic::Outcome::Ok;
        });
        const auto erg = f.run();
        EXPECT_EQ(erg.neu, 2) << "after 'add' the second row is not offered the same borrowers";
        EXPECT_EQ(f.nr(7)->Klasse, QStringLiteral("7a"));
    }
    {
        MergeFixture f;
        f.existing(7, "Anna", "Berg", "7a");
        f.row("Anna", "Berg", "12");
        f.chooser.steps.push_back([](DublettenWahlLogic &w) {
            EXPECT_EQ(w.SelVorh, 0) << "the only row";
            // Closing the window adds the open row as new and leaves the borrower unchanged.
            return false; // window closed
        });
        const auto erg = f.run();
        EXPECT_EQ(erg.neu, 1);
        EXPECT_EQ(f.nr(7)->Klasse, QStringLiteral("7a"));
    }
    {
        // A row matched in the dialog stays matched when the window is closed
        // afterwards; it is not added a second time.
        MergeFixture f;
        f.existing(7, "Anna", "Berg", "5a");
        f.existing(8, "Anna", "Berg", "9a");
        f.row("Anna", "Berg", "5b");
        f.row("Anna", "Berg", "9b");
        f.chooser.steps.push_back([&](DublettenWahlLogic &w) {
            // The first click matches 5b to 5a and keeps the dialog open for the 9b row.
            EXPECT_EQ(w.Button1Click(f.prompts), DublettenWahlLogic::Outcome::StayOpen);
            return false; // closed with the 9b row still open
        });
        const auto erg = f.run();
        EXPECT_EQ(erg.neu, 0);
        EXPECT_EQ(erg.zugeordnet, 2) << "the 9b row then matches the one borrower left";
        EXPECT_EQ(f.nr(7)->Klasse, QStringLiteral("5b"));
        EXPECT_EQ(f.nr(8)->Klasse, QStringLiteral("9b"));
        EXPECT_EQ(f.w.g->Schuelerliste.Count(), 2);
    }
}

TEST(ImportMerge, DuplicateChoiceMessagesAndRepeatedMatching) {
    TestWorld w;
    FakePrompts prompts;
    TSchueler *a = w.addSchueler(1, "Anna", "Berg", "5a");
    TSchueler *b = w.addSchueler(2, "Anna", "Berg", "9a");
    TSchueler i1("Anna", "", "Berg", "5b", 0xFFFF), i2("Anna", "", "Berg", "9b", 0xFFFF);
    i2.SchuelerID = 77;
    // Drives the dialog logic without a window: Button1 is disabled until PreselectMatch finds a
    // candidate of the same grade.
    DublettenWahlLogic wahl(*w.g, {a, b}, {&i1, &i2});
    EXPECT_FALSE(wahl.Button1Enabled());
    ASSERT_TRUE(wahl.PreselectMatch());
    EXPECT_EQ(wahl.SelVorh, 0) << "grade 5 like 5b";
    wahl.SelectVorh(-1);
    prompts.expect(DublettenWahlLogic::kVorhFehlt);
    // No borrower selected: the kVorhFehlt message is shown, and the dialog stays open.
    EXPECT_EQ(wahl.Button1Click(prompts), DublettenWahlLogic::Outcome::StayOpen);
    wahl.SelectVorh(0);
    // A match removes both partners from the lists, leaving 9b and the 9a borrower. The next click
    // matches them, takes class and ID, and returns Ok because the lists are done.
    EXPECT_EQ(wahl.Button1Click(prompts), DublettenWahlLogic::Outcome::StayOpen);
    EXPECT_EQ(wahl.Vorhandene, QList<TSchueler *>{b});
    EXPECT_EQ(wahl.Importierte, QList<TSchueler *>{&i2});
    EXPECT_EQ(wahl.SelVorh, 0);
    EXPECT_EQ(wahl.Button1Click(prompts), DublettenWahlLogic::Outcome::Ok);
    EXPECT_EQ(a->Klasse, QStringLiteral("5b"));
    EXPECT_EQ(b->Klasse, QStringLiteral("9b"));
    EXPECT_EQ(b->SchuelerID, 77);
    EXPECT_TRUE(a->Zugeordnet && b->Zugeordnet && i1.Zugeordnet && i2.Zugeordnet);

    // No imported row selected; and a grade far off with two candidates preselects nothing.
    TSchueler c("Udo", "", "Ott", "5a", 3), d("Udo", "", "Ott", "6a", 4), j("Udo", "", "Ott", "12", 0xFFFF);
    // Grade 12 is near neither 5 nor 6, so nothing is preselected, and with no imported row
    // selected the kImpFehlt message is shown.
    DublettenWahlLogic far(*w.g, {&c, &d}, {&j});
    EXPECT_FALSE(far.PreselectMatch());
    far.SelectVorh(1);
    far.SelImp = -1;
    prompts.expect(DublettenWahlLogic::kImpFehlt);
    EXPECT_EQ(far.Button1Click(prompts), DublettenWahlLogic::Outcome::StayOpen);
}

// --- numbering ----------------------------------------------------------------

TEST(ImportNumbers, CounterMode) {
    struct Case { quint16 zaehler; quint16 minSch; QList<int> used; QList<int> orphan; QList<int> expect; };
    // In counter mode numbering continues after NummerZaehler but never below MinSch, and 65535
    // means no counter yet. Numbers held by a borrower or by loans to an unknown number are
    // skipped, and with MinSch 0 the first number is 1. The counter ends at the last number given.
    const Case cases[] = {
        {49, 50, {}, {}, {50, 51}},
        {120, 50, {}, {}, {121, 122}},
        {120, 50, {121}, {122}, {123, 124}}, // in use or holding loans: skipped
        {65535, 50, {}, {}, {50, 51}},       // no counter yet
        {65535, 0, {}, {}, {1, 2}},          // 0 is "nobody" for copies, never a borrower
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zaehler);
        MergeFixture f;
        f.w.g->NummerZaehlerAus = false;
        f.w.g->NummerZaehler = c.zaehler;
        f.w.g->MinSch = c.minSch;
        for (int n : c.used)
            f.existing(n, "X", "Used" + QString::number(n), "5a");
        if (!c.orphan.isEmpty()) {
            // Lending copies to numbers no borrower has makes those numbers unavailable as well.
            TBuchSatz *set = f.w.addSet("AB000001", c.orphan.size());
            for (int i = 0; i < c.orphan.size(); ++i)
                set->Exemplare[i]->Ausleihen(c.orphan[i], f.w.g->Heute());
        }
        f.row("Anna", "Neu", "5a");
        f.row("Bea", "Neu", "5a");
        f.run();
        for (int i = 0; i < c.expect.size(); ++i)
            ASSERT_NE(f.nr(c.expect[i]), nullptr) << c.expect[i];
        EXPECT_EQ(f.nr(c.expect[0])->Vorname, QStringLiteral("Anna"));
        EXPECT_EQ(f.w.g->NummerZaehler, quint16(c.expect.last()));
    }
}

TEST(ImportNumbers, ReuseModeSkipsUsedNumbersAndLoans) {
    MergeFixture f;
    // In reuse mode the search starts at MinSch 50: 50 and 52 are borrowers and 51 has a loan, so
    // the rows get 53 and 54, and the counter rises from 52 to 54.
    f.w.g->NummerZaehlerAus = true;
    f.w.g->NummerZaehler = 52;
    f.existing(50, "A", "Fünfzig", "5a");
    f.existing(52, "B", "Zweiundfünfzig", "5a");
    TBuchSatz *set = f.w.addSet("AB000001", 1);
    set->Exemplare[0]->Ausleihen(51, f.w.g->Heute());
    f.row("Anna", "Neu", "5a", 31);
    f.row("Bea", "Neu", "5a");
    const auto erg = f.run();
    EXPECT_EQ(erg.neu, 2);
    ASSERT_NE(f.nr(53), nullptr);
    EXPECT_EQ(f.nr(53)->Vorname, QStringLiteral("Anna"));
    EXPECT_EQ(f.nr(53)->SchuelerID, 31);
    EXPECT_TRUE(f.nr(53)->Zugeordnet);
    EXPECT_EQ(f.nr(54)->Vorname, QStringLiteral("Bea"));
    EXPECT_EQ(f.w.g->NummerZaehler, 54) << "the counter never stays below a number given";
    EXPECT_EQ(f.nr(51), nullptr);
}

TEST(ImportNumbers, CounterAtTheEndFallsBackAndThenStops) {
    MergeFixture f;
    f.w.g->NummerZaehlerAus = false;
    // Only 32766 and 32767 are free above the existing 32765, so the third row gets no number:
    // kKeineNummer is shown, erschoepft is set, and the row is not added.
    f.w.g->NummerZaehler = 32765;
    f.w.g->MinSch = 32765;
    f.existing(32765, "X", "Alt", "5a");
    f.row("A", "Eins", "5a");
    f.row("B", "Zwei", "5a");
    f.row("C", "Drei", "5a");
    f.prompts.expect(ImportMerger::kKeineNummer);
    const auto erg = f.run();
    EXPECT_EQ(erg.neu, 2);
    EXPECT_TRUE(erg.erschoepft);
    EXPECT_EQ(f.nr(32766)->Vorname, QStringLiteral("A"));
    EXPECT_EQ(f.nr(32767)->Vorname, QStringLiteral("B"));
    EXPECT_EQ(f.w.g->Schuelerliste.Count(), 3);
}

TEST(ImportNumbers, NumbersInUseAreSkippedWhateverOrderTheFileKeptItsBorrowersIn) {
    // A version-12 file with borrowers stored in the given order.
    const auto file = [](const QList<int> &numbers, quint16 zaehler) {
        TDatenStream s;
        s.WriteWord(12);
        s.WriteInteger(0);
        s.WriteInteger(qint32(numbers.size()));
        for (int n : numbers) {
            TSchueler(QStringLiteral("X"), QString(), QStringLiteral("Alt%1").arg(n), QStringLiteral("5a"),
                      quint16(n))
                .SaveToStream(s);
        }
        s.WriteInteger(0);
        s.WriteDate(0);
        s.WriteWord(zaehler);
        return s.Data();
    };
    QList<int> upTo33000, down;
    for (int n = 1; n <= 33000; ++n)
        upTo33000 << n;
    for (int n = 60; n >= 1; --n)
        down << n;
    struct Case {
        const char *what;
        QList<int> stored;
        quint16 zaehler;
        bool aus;
        QList<int> expect; // the numbers given to the five rows; empty: none left
    } cases[] = {
        {"1 to 33,000 ascending, counter", upTo33000, 33, false, {}},
        {"1 to 33,000 ascending, reuse", upTo33000, 65535, true, {}},
        {"60 down to 1, counter", down, 10, false, {61, 62, 63, 64, 65}},
        {"60 down to 1, reuse", down, 10, true, {61, 62, 63, 64, 65}},
        {"above 32,767 beside low numbers", {1, 40000, 2, 33000}, 65535, false, {50, 51, 52, 53, 54}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MergeFixture f;
        InstallDataContents(*f.w.g, ReadDataImage(file(c.stored, c.zaehler)));
        f.w.g->NummerZaehlerAus = c.aus;
        for (const char *vor : {"A", "B", "C", "D", "E"})
            f.row(vor, "Neu", "5a");
        if (c.expect.isEmpty())
            f.prompts.expect(ImportMerger::kKeineNummer);
        const auto erg = f.run();
        EXPECT_EQ(erg.neu, c.expect.size());
        EXPECT_EQ(erg.erschoepft, c.expect.isEmpty());
        QSet<int> seen;
        // Every number must be unique among all borrowers, both those read and those just added.
        for (const auto &s : f.w.g->Schuelerliste) {
            EXPECT_FALSE(seen.contains(s->Nummer)) << "number given twice: " << s->Nummer;
            seen.insert(s->Nummer);
        }
        EXPECT_EQ(f.w.g->Schuelerliste.Count(), c.stored.size() + c.expect.size());
        for (int i = 0; i < c.expect.size(); ++i) {
            ASSERT_NE(f.nr(c.expect[i]), nullptr) << c.expect[i];
            EXPECT_EQ(f.nr(c.expect[i])->Nachname, QStringLiteral("Neu"));
        }
        for (int n : c.stored)
            ASSERT_NE(f.nr(n), nullptr) << n;
    }
}

// --- the Ok button ------------------------------------------------------------

TEST(ImportOk, MissingFieldsAreAskedFor) {
    TestWorld w;
    MemorySettingsStore store;
    ScriptedChooser chooser;
    ImportModel m = modelOf("Name;Vorname\nBerg;Anna\n");
    // A missing surname asks a Yes/No question with No as the default. No keeps the window open,
    // and Yes, unlike for a missing first name, cancels the import.
    const FakePrompts::Expect nachname{ImportOkTexts::kNachnameFehlt, MsgButton::No, QStringLiteral("Nachname fehlt"),
                                       MsgButtons::YesNo, MsgButton::No};
    {
        FakePrompts p;
        p.expectFull(nachname);
        EXPECT_EQ(RunImportOk(m, *w.g, p, chooser, store, "01"), ImportOkResult::StayOpen);
        auto yes = nachname;
        yes.answer = MsgButton::Yes;
        p.expectFull(yes);
        EXPECT_EQ(RunImportOk(m, *w.g, p, chooser, store, "01"), ImportOkResult::Cancel);
    }
    m.Assign(kFeldNachname, 0);
    {
        FakePrompts p;
        p.expectFull({ImportOkTexts::kVornameFehlt, MsgButton::No, QStringLiteral("Vorname fehlt"), MsgButtons::YesNo,
                      MsgButton::No});
        // No keeps the window open without merging anything or storing a mapping; Yes runs the
        // import and then saves the mapping.
        EXPECT_EQ(RunImportOk(m, *w.g, p, chooser, store, "01"), ImportOkResult::StayOpen);
        EXPECT_EQ(w.g->Schuelerliste.Count(), 0);
        EXPECT_FALSE(store.keyExists("ImportS"));
        p.expect(ImportOkTexts::kVornameFehlt, MsgButton::Yes);
        ImportErgebnis erg;
        EXPECT_EQ(RunImportOk(m, *w.g, p, chooser, store, "01", &erg), ImportOkResult::Ok);
        EXPECT_EQ(erg.neu, 1);
        EXPECT_TRUE(store.keyExists("ImportS"));
    }
}

TEST(ImportOk, RestoredMappingIsNotWrittenAgain) {
    TestWorld w;
    CountingStore store;
    ScriptedChooser chooser;
    FakePrompts p;
    const QByteArray file("Name;Vorname\nBerg;Anna\n");
    ImportModel first = modelOf(file);
    first.Assign(kFeldNachname, 0);
    first.Assign(kFeldVorname, 1);
    ASSERT_EQ(RunImportOk(first, *w.g, p, chooser, store, "01"), ImportOkResult::Ok);
    // CountingStore counts writes. The second run uses the restored mapping, and the count must
    // stay the same, so an unchanged mapping is not stored again.
    const int writes = store.writes;
    ASSERT_GT(writes, 0);

    TestWorld w2;
    ImportModel second = modelOf(file);
    ASSERT_TRUE(second.RestoreMapping(store));
    ASSERT_EQ(RunImportOk(second, *w2.g, p, chooser, store, "01"), ImportOkResult::Ok);
    EXPECT_EQ(store.writes, writes);
    EXPECT_EQ(w2.g->Schuelerliste.Count(), 1);
}

TEST(ImportOk, AStoreThatCannotBeWrittenIsNoFailure) {
    TestWorld w;
    MemorySettingsStore store;
    // Every write fails, yet the import still returns Ok and adds the borrower; only the mapping
    // is not stored.
    store.failWrites = true;
    ScriptedChooser chooser;
    FakePrompts p;
    ImportModel m = modelOf("Name;Vorname\nBerg;Anna\n");
    m.Assign(kFeldNachname, 0);
    m.Assign(kFeldVorname, 1);
    EXPECT_EQ(RunImportOk(m, *w.g, p, chooser, store, "01"), ImportOkResult::Ok);
    EXPECT_EQ(w.g->Schuelerliste.Count(), 1);
    EXPECT_FALSE(store.keyExists("ImportS"));
}
