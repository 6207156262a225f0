/*
 * Reads a delimited text file of borrowers, decodes it, lets the user map its columns to five
 * fields and merges the rows into the borrower list. ReadImportFile splits the raw bytes into
 * lines and cells, guesses the encoding and delimiter, and keeps every cell as bytes. ImportModel
 * decodes those bytes in the chosen encoding, tracks the mapping in FieldIdx and keeps it in the
 * settings. RunImportOk turns each row into an ImportKandidat, and ImportMerger matches the
 * candidates to stored borrowers, first by ID and then by name. Name clashes go through
 * DublettenChooser, and unmatched rows are added with fresh numbers.
 */
#include "settings/ImportLogic.h"

#include "platform/CodePage.h"
#include "platform/Cp850.h"
#include "platform/TextRules.h"
#include "records/RegFunc.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Bytes and cells

QString DecodeImportBytes(const QByteArray &raw, ImportEncoding enc) {
    // Windows, and any value outside the enum, falls through to CodePage::fromCp1252.
    switch (enc) {
    case ImportEncoding::Dos:
        return Cp850::fromCp850(raw);
    case ImportEncoding::Utf8:
        return QString::fromUtf8(raw);
    case ImportEncoding::Windows:
        break;
    }
    return CodePage::fromCp1252(raw);
}

namespace {

bool IsValidUtf8(const QByteArray &bytes) {
    // Stateless decoding over the whole array: any invalid sequence, including one cut off at the
    // end, sets the error flag.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(bytes);
    Q_UNUSED(s);
    return !dec.hasError();
}

// The order matters: when the delimiter is guessed, the first of these found in the first line
// wins.
const char kDelimiters[] = ";\t~#|!:,";

// The zero check is needed because strchr also finds the string's terminating null.
bool isDelimiterCandidate(char c) { return c != 0 && std::strchr(kDelimiters, c) != nullptr; }

QByteArray trimmedCell(const QByteArray &b) {
    qsizetype from = 0, to = b.size();
    // Every byte up to 0x20 counts as blank, so tabs and control bytes are trimmed too.
    while (from < to && uchar(b[from]) <= 0x20)
        ++from;
    while (to > from && uchar(b[to - 1]) <= 0x20)
        --to;
    return b.mid(from, to - from);
}

// One cell: blanks around it go, then one pair of quotes, then blanks inside them.
QByteArray AddField(const QByteArray &raw) {
    // Example: `  " Max "  ` trims to `" Max "`, loses its quotes to ` Max `, and trims to `Max`.
    // A lone `"` is kept, and each outer quote is removed on its own.
    QByteArray c = trimmedCell(raw);
    if (c.size() >= 2) {
        if (c.startsWith('"'))
            c.remove(0, 1);
        if (c.endsWith('"'))
            c.chop(1);
    }
    return trimmedCell(c);
}

// CR, LF and CRLF each end a line; the empty lines between two breaks are kept here and dropped by
// the caller. Example: "a\r\nb\n\nc" gives a, b, "", c.
QList<QByteArray> splitLines(const QByteArray &bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
}

bool containsUtf8Umlaut(const QByteArray &line) {
    static const char pairs[][3] = {"\xC3\xBC", "\xC3\xB6", "\xC3\xA4", "\xC3\x9C",
                                    "\xC3\x96", "\xC3\x84", "\xC3\x9F"};
    for (const auto &p : pairs)
        if (line.contains(p))
            return true;
    return false;
}

bool hasHighBytes(const QByteArray &b) {
    return std::any_of(b.begin(), b.end(), [](char c) { return uchar(c) >= 0x80; });
}

// The program's records hold what the data file can hold.
QString inRecordCharset(const QString &s) { return CodePage::fromCp1252(CodePage::toCp1252(s)); }

} // namespace

// A quote toggles the quoted state, so delimiters inside quotes do not split; the quotes stay in
// the cell until AddField strips one outer pair. With delimiter ';', `a;"b;c";d` gives a, b;c and
// d. Delimiter 0 keeps the whole line as one cell, and the result always has at least one cell.
QList<QByteArray> ImportModel::SplitLine(const QByteArray &lineIn, char delimiter, char lineEnd) {
    QByteArray line = lineIn;
    // A declared line-end character is removed once, from the end of the line only.
    if (lineEnd != 0 && line.endsWith(lineEnd))
        line.chop(1);
    QList<QByteArray> cells;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == delimiter && delimiter != 0 && !quoted) {
            cells.append(AddField(line.mid(start, i - start)));
            start = i + 1;
        }
    }
    cells.append(AddField(line.mid(start)));
    return cells;
}

ImportFile ReadImportFile(QByteArray bytes) {
    ImportFile f;
    QList<QByteArray> lines;
    // Empty lines, and lines made only of the byte 0x1A, are dropped.
    for (QByteArray &l : splitLines(bytes))
        if (!l.isEmpty() && l != QByteArray("\x1A"))
            lines.append(std::move(l));
    if (lines.isEmpty())
        return f;

    // Encoding. A byte order mark or a file that is UTF-8 throughout settles it;
    // otherwise the bytes of the German letters decide as far as they can.
    if (lines.first().startsWith("\xEF\xBB\xBF")) {
        lines.first().remove(0, 3);
        // A first line that held only the byte order mark is removed.
        if (lines.first().isEmpty())
            lines.removeFirst();
        f.encoding = ImportEncoding::Utf8;
        f.encodingCertain = true;
    } else if (hasHighBytes(bytes) && IsValidUtf8(bytes)) {
        f.encoding = ImportEncoding::Utf8;
        f.encodingCertain = true;
    } else {
        // Bit 1 marks a line that is not valid UTF-8, and bit 2 a line holding byte 0xDF or 0xDC.
        // A line containing one of the listed two-byte pairs sets state to 4, and one with byte
        // 0x81 sets it to 8; either value overwrites the bits and ends the scan.
        int state = 0;
        for (const QByteArray &l : lines) {
            if (state >= 4)
                break;
            if (containsUtf8Umlaut(l))
                state = 4;
            else if (l.contains('\x81'))
                state = 8;
            else {
                if (!IsValidUtf8(l))
                    state |= 1;
                if (l.contains('\xDF') || l.contains('\xDC'))
                    state |= 2;
            }
        }
        // The allowed flags rule out an encoding only through bits 1 and 2, so after state 4 or 8
        // both remain allowed.
        f.dosAllowed = !(state & 2);
        f.utf8Allowed = !(state & 1);
        if (state == 4) {
            f.encoding = ImportEncoding::Utf8;
            f.encodingCertain = true;
        } else if (state == 8) {
            f.encoding = ImportEncoding::Dos;
            f.encodingCertain = true;
        } else if (state == 3) {
            f.encodingCertain = true;
        }
    }
    // A file holding only a byte order mark ends here.
    if (lines.isEmpty())
        return f;

    // Delimiter: a first line of one or two candidates declares it (and the line end).
    const QByteArray first = lines.first();
    // A one-character line such as ";" declares the delimiter, and a two-character line such as
    // ";|" declares the delimiter and the line end; either line is then removed.
    if (first.size() == 1 && isDelimiterCandidate(first[0])) {
        f.delimiter = first[0];
        lines.removeFirst();
    } else if (first.size() == 2 && isDelimiterCandidate(first[0]) && isDelimiterCandidate(first[1])) {
        f.delimiter = first[0];
        f.lineEnd = first[1];
        lines.removeFirst();
    } else {
        // Otherwise the first candidate found anywhere in the first line is used, e.g.
        // "Name,Vorname;Klasse" picks ';' because it comes before ','. With no candidate,
        // ImportFile's default delimiter stays.
        for (const char *c = kDelimiters; *c; ++c)
            if (first.contains(*c)) {
                f.delimiter = *c;
                break;
            }
    }
    if (lines.isEmpty())
        return f;

    f.hasLines = true;
    f.header = ImportModel::SplitLine(lines.first(), f.delimiter, f.lineEnd);
    // The header is usable only when none of its cells is empty.
    f.headerUsable = std::none_of(f.header.begin(), f.header.end(), [](const QByteArray &c) { return c.isEmpty(); });
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QList<QByteArray> cells = ImportModel::SplitLine(lines[i], f.delimiter, f.lineEnd);
        // Rows made only of empty cells, such as ";;;", are skipped.
        if (std::all_of(cells.begin(), cells.end(), [](const QByteArray &c) { return c.isEmpty(); }))
            continue;
        f.rows.append(std::move(cells));
    }
    return f;
}

QString ImportFieldLabel(int k) {
    static const char16_t *labels[] = {u"Vorname", u"Namenszusatz", u"Nachname", u"Klasse", u"Schüler-ID"};
    // Any k outside 0 to kImportFieldCount-1 yields an empty string.
    return k >= 0 && k < kImportFieldCount ? QString::fromUtf16(labels[k]) : QString();
}

// ---------------------------------------------------------------------------
// ImportModel

void ImportModel::Load(const QByteArray &bytes) {
    m_file = ReadImportFile(bytes);
    m_encoding = m_file.encoding;
    // The first line counts as data when the header has an empty cell or no rows follow it, as in
    // a one-line file.
    m_firstLineIsData = m_file.hasLines && (!m_file.headerUsable || m_file.rows.isEmpty());
    // The previous file's mapping is dropped before any restore can run.
    ClearMapping();
    MappingRestored = false;
    decodeAll();
}

void ImportModel::decodeAll() {
    // The raw bytes stay in m_file, so a later encoding change decodes afresh from them without
    // loss.
    m_header.clear();
    for (const QByteArray &c : m_file.header)
        m_header.append(DecodeImportBytes(c, m_encoding));
    m_rows.clear();
    m_rows.reserve(m_file.rows.size());
    for (const auto &r : m_file.rows) {
        QStringList row;
        row.reserve(r.size());
        for (const QByteArray &c : r)
            row.append(DecodeImportBytes(c, m_encoding));
        m_rows.append(std::move(row));
    }
}

void ImportModel::SetEncoding(ImportEncoding e) {
    if (e == m_encoding)
        return;
    m_encoding = e;
    decodeAll();
}

// When the first line is data, it is row 0 and all file rows move down by one.
int ImportModel::RowCount() const { return int(m_rows.size()) + (m_firstLineIsData && m_file.hasLines ? 1 : 0); }

int ImportModel::CellCount(int row) const {
    if (m_firstLineIsData) {
        if (row == 0)
            return int(m_header.size());
        --row;
    }
    return row >= 0 && row < m_rows.size() ? int(m_rows[row].size()) : 0;
}

QString ImportModel::Cell(int row, int col) const {
    if (m_firstLineIsData) {
        if (row == 0)
            return m_header.value(col);
        --row;
    }
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows[row].value(col);
}

bool ImportModel::IsAssigned(int col) const {
    return std::find(FieldIdx.begin(), FieldIdx.end(), col) != FieldIdx.end();
}

QList<int> ImportModel::UnassignedColumns() const {
    QList<int> r;
    for (int c = 0; c < ColumnCount(); ++c)
        if (!IsAssigned(c))
            r.append(c);
    return r;
}

bool ImportModel::Assign(int k, int col) {
    // Each field takes one column and each column serves one field; a field that already has a
    // column must be unassigned or moved first.
    if (k < 0 || k >= kImportFieldCount || col < 0 || col >= ColumnCount() || FieldIdx[size_t(k)] >= 0 ||
        IsAssigned(col))
        return false;
    FieldIdx[size_t(k)] = col;
    return true;
}

bool ImportModel::MoveField(int from, int to) {
    // A field can be moved only to a field that has no column yet.
    if (from < 0 || from >= kImportFieldCount || to < 0 || to >= kImportFieldCount || from == to ||
        FieldIdx[size_t(from)] < 0 || FieldIdx[size_t(to)] >= 0)
        return false;
    FieldIdx[size_t(to)] = FieldIdx[size_t(from)];
    FieldIdx[size_t(from)] = -1;
    return true;
}

void ImportModel::Unassign(int k) {
    if (k >= 0 && k < kImportFieldCount)
        FieldIdx[size_t(k)] = -1;
}

QString ImportModel::KeyPath() { return RegKeyPath(QStringLiteral("Import") + kKeySuffix); }

// Restores the mapping only when the first line is a header, the stored encoding is 0 to 2, and
// every stored column exists, is used once and carries a caption equal to that header cell as
// decoded. Any failure leaves FieldIdx untouched.
bool ImportModel::RestoreMapping(SettingsStore &store, ImportEncoding *encoding) {
    MappingRestored = false;
    RegKey key;
    if (m_firstLineIsData || !RegOpenKeyRead(key, store, KeyPath()))
        return false;
    const qint32 ascii = RegReadInteger(key, QStringLiteral("ASCII"), -1);
    // SaveMapping writes the model's encoding as this integer.
    if (ascii < 0 || ascii > 2)
        return false;
    // Captions are compared in the encoding the file will be shown in: the
    // stored one, unless the file settles its encoding or rules the stored one out.
    ImportEncoding shown = ImportEncoding(ascii);
    if (m_file.encodingCertain || (shown == ImportEncoding::Dos && !m_file.dosAllowed) ||
        (shown == ImportEncoding::Utf8 && !m_file.utf8Allowed))
        shown = m_file.encoding;
    std::array<int, kImportFieldCount> idx{};
    for (int k = 0; k < kImportFieldCount; ++k) {
        // -5 marks a missing value and fails the restore, while -1 is a field stored as
        // unassigned.
        const qint32 col = RegReadInteger(key, QStringLiteral("#") + QString::number(k), -5);
        if (col == -1) {
            idx[size_t(k)] = -1;
            continue;
        }
        if (col < 0 || col >= ColumnCount())
            return false;
        if (std::find(idx.begin(), idx.begin() + k, col) != idx.begin() + k)
            return false;
        if (RegReadString(key, QStringLiteral("s") + QString::number(k), QString()) !=
            DecodeImportBytes(m_file.header[col], shown))
            return false;
        idx[size_t(k)] = col;
    }
    FieldIdx = idx;
    MappingRestored = true;
    // The out value tells the caller which encoding the captions matched; m_encoding is not
    // changed here.
    if (encoding)
        *encoding = shown;
    return true;
}

// Every field is written even after a failed write, and the result is false if any write failed.
// Unassigned fields lose their stored caption, which RestoreMapping would otherwise compare.
bool ImportModel::SaveMapping(SettingsStore &store) const {
    RegKey key;
    if (!RegCreateKeyWrite(key, store, KeyPath()))
        return false;
    bool ok = true;
    for (int k = 0; k < kImportFieldCount; ++k) {
        const int col = FieldIdx[size_t(k)];
        ok = RegWriteInteger(key, QStringLiteral("#") + QString::number(k), col) && ok;
        const QString sName = QStringLiteral("s") + QString::number(k);
        if (col >= 0)
            ok = RegWriteString(key, sName, FieldName(col)) && ok;
        else
            RegDeleteValue(key, sName);
    }
    return RegWriteInteger(key, QStringLiteral("ASCII"), int(m_encoding)) && ok;
}

ImportKandidat ImportModel::BuildSchuelerFromRow(const TGlobals &g, int row, const QString &defaultKlasse) const {
    std::array<QString, kImportFieldCount> v;
    for (int k = 0; k < kImportFieldCount; ++k)
        if (FieldIdx[size_t(k)] >= 0)
            v[size_t(k)] = inRecordCharset(Cell(row, FieldIdx[size_t(k)]).trimmed());
    QString vorname = v[kFeldVorname], zusatz = v[kFeldNamenszusatz], nachname = v[kFeldNachname];

    ImportKandidat r;
    // A row without a surname gets its row number instead, e.g. "7"; nachnameAusDatei false then
    // keeps the merge by ID from writing that name over a stored one.
    if (nachname.isEmpty()) {
        nachname = QString::number(row);
        r.nachnameAusDatei = false;
    }
    // The default class from the caller is used only when no column is mapped to the class.
    QString klasse = FieldIdx[kFeldKlasse] < 0 ? inRecordCharset(defaultKlasse.trimmed()) : v[kFeldKlasse];
    // Upper-level labels of the office's software name the last two grades.
    if (klasse == QLatin1String("S1") || klasse == QLatin1String("S2"))
        klasse = QString::number(g.JgEnde - 1);
    else if (klasse == QLatin1String("S3") || klasse == QLatin1String("S4"))
        klasse = QString::number(g.JgEnde);

    // Without a Zusatz column value, " von" in the first name splits it, e.g. "Maria von der"
    // gives first name "Maria" and Zusatz "von der"; otherwise SplitNamensZusatz works on the
    // surname.
    if (zusatz.isEmpty()) {
        const qsizetype p = vorname.indexOf(QLatin1String(" von"));
        if (p >= 0) {
            zusatz = vorname.mid(p + 1).trimmed();
            vorname = vorname.left(p).trimmed();
        } else {
            SplitNamensZusatz(zusatz, nachname);
        }
    }
    zusatz = zusatz.trimmed();

    bool ok = false;
    qint32 id = v[kFeldSchuelerID].toInt(&ok);
    // A missing or non-numeric ID becomes 0, which the merge treats as having no ID.
    if (!ok)
        id = 0;

    r.s = std::make_unique<TSchueler>(vorname, zusatz, nachname, klasse, quint16(0xFFFF));
    r.s->SchuelerID = id;
    // Marks the candidate as unmatched for the merge.
    r.s->Zugeordnet = false;
    return r;
}

std::vector<ImportKandidat> ImportModel::BuildKandidaten(const TGlobals &g, const QString &defaultKlasse) const {
    std::vector<ImportKandidat> list;
    const int n = RowCount();
    list.reserve(size_t(n));
    // One candidate per RowCount row, the header row included when it counts as data.
    for (int row = 0; row < n; ++row)
        list.push_back(BuildSchuelerFromRow(g, row, defaultKlasse));
    return list;
}

ImportMapped ImportMapped::FromFieldIdx(const std::array<int, kImportFieldCount> &idx) {
    // Records which fields had a column, so the merge never blanks a stored field the file cannot
    // supply.
    ImportMapped m;
    m.vorname = idx[kFeldVorname] >= 0;
    m.zusatz = idx[kFeldNamenszusatz] >= 0;
    m.nachname = idx[kFeldNachname] >= 0;
    m.klasse = idx[kFeldKlasse] >= 0;
    m.id = idx[kFeldSchuelerID] >= 0;
    return m;
}

// ---------------------------------------------------------------------------
// Matching

namespace {
// A matched borrower takes the file's class and, when the file has one, its ID.
void uebernimmKlasseUndId(TSchueler *vorhanden, TSchueler *s) {
    // The class is always taken and the ID only when it is non-zero; both records are marked
    // matched.
    vorhanden->Klasse = s->Klasse;
    if (s->SchuelerID != 0)
        vorhanden->SchuelerID = s->SchuelerID;
    vorhanden->Zugeordnet = true;
    s->Zugeordnet = true;
}
} // namespace

const QString DublettenWahlLogic::kErklaerung = QStringLiteral(
    "Beim Import wurden Schüler gleichen Names gefunden.\rWählen Sie in der Liste aus, welcher Schüler mit dem aus "
    "der importierten Datei tatsächlich übereinstimmt.Wenn ein Schüler auf Grund der Klassenbezeichnung oder der "
    "Klassenstufe besonders wahrscheinlich erscheint, ist er bereits markiert. Überprüfen Sie dann die Auswahl.\r\r"
    "Wenn es jedoch ein neu aufgenommener Schüler ist (oder Sie sich nicht entscheiden können), wählen Sie im "
    "Auswahlfeld \"hinzufügen\".");
const QString DublettenWahlLogic::kKeineAuswahl = QStringLiteral(
    "Wählen Sie einen Namen in der rechten Liste aus\roder entscheiden Sie sich für das Hinzufügen des Schülers.");
const QString DublettenWahlLogic::kImpFehlt = QStringLiteral("Sie müssen einen der importierten Schüler auswählen!");
const QString DublettenWahlLogic::kVorhFehlt = QStringLiteral("Sie müssen einen der vorhandenen Schüler auswählen!");

DublettenWahlLogic::DublettenWahlLogic(const TGlobals &g, QList<TSchueler *> vorhandene,
                                       QList<TSchueler *> importierte)
    : Vorhandene(std::move(vorhandene)), Importierte(std::move(importierte)), m_g(g) {}

// Preselects for the first imported row: the first existing borrower with the same class text,
// else one in the same grade, else one within one grade, else the only existing one. For an
// imported grade 7 with no match in class or grade, a borrower in grade 8 is picked. Returns
// whether one was selected.
bool DublettenWahlLogic::PreselectMatch() {
    SelImp = Importierte.isEmpty() ? -1 : 0;
    SelVorh = -1;
    if (SelImp >= 0 && !Vorhandene.isEmpty()) {
        const TSchueler *imp = Importierte[SelImp];
        const int grade = m_g.JahrgangOfKlasse(imp->Klasse);
        auto pick = [&](auto pred) {
            for (int i = 0; i < Vorhandene.size(); ++i)
                if (pred(Vorhandene[i]))
                    return i;
            return -1;
        };
        int r = pick([&](const TSchueler *v) { return v->Klasse == imp->Klasse; });
        if (r < 0)
            r = pick([&](const TSchueler *v) { return m_g.JahrgangOfKlasse(v->Klasse) == grade; });
        if (r < 0)
            r = pick([&](const TSchueler *v) { return std::abs(m_g.JahrgangOfKlasse(v->Klasse) - grade) < 2; });
        if (r < 0 && Vorhandene.size() == 1)
            r = 0;
        SelectVorh(r);
    }
    return SelVorh >= 0;
}

void DublettenWahlLogic::SelectVorh(int row) {
    // An out-of-range row clears the selection, and a valid one switches the choice back to
    // matching.
    SelVorh = row >= 0 && row < Vorhandene.size() ? row : -1;
    if (SelVorh >= 0)
        Choice = 0;
}

void DublettenWahlLogic::SelectChoice(int item) {
    Choice = item;
    // Choosing to add clears the existing borrower's selection.
    if (item == 1)
        SelVorh = -1;
}

DublettenWahlLogic::Outcome DublettenWahlLogic::Button1Click(Prompts &prompts) {
    // Adding marks every remaining existing borrower as matched, so the imported rows left open
    // find no name match later and are added as new.
    if (Choice == 1) {
        for (TSchueler *v : Vorhandene)
            v->Zugeordnet = true;
        return Outcome::Ok;
    }
    // Any other choice value keeps the dialog open.
    if (Choice != 0)
        return Outcome::StayOpen;
    if (SelImp < 0) {
        prompts.info(kImpFehlt);
        return Outcome::StayOpen;
    }
    if (SelVorh < 0) {
        prompts.info(kVorhFehlt);
        return Outcome::StayOpen;
    }
    uebernimmKlasseUndId(Vorhandene[SelVorh], Importierte[SelImp]);
    Vorhandene.removeAt(SelVorh);
    Importierte.removeAt(SelImp);
    SelVorh = SelImp = -1;
    // After a match the dialog stays open while both lists still hold borrowers, with the next
    // pair preselected if possible.
    if (!Vorhandene.isEmpty() && !Importierte.isEmpty()) {
        if (!PreselectMatch())
            prompts.info(kKeineAuswahl);
        return Outcome::StayOpen;
    }
    return Outcome::Ok;
}

namespace {
// The order of the imported borrowers: name, then grade, then class text.
struct ImportSortKey {
    QString name;
    int grade;
    // Moving the owning unique_ptr does not move the borrower itself, so this pointer survives the
    // reordering in Run.
    const QString *klasse;
    ImportSortKey(const TGlobals &g, const TSchueler *s)
        : name(s->GetName()), grade(g.JahrgangOfKlasse(s->Klasse)), klasse(&s->Klasse) {}
};

int compareSortKeys(const ImportSortKey &a, const ImportSortKey &b) {
    // Locale order of the name first, then the grade number, then the class text.
    int r = TextRules::compareLocale(a.name, b.name);
    if (r == 0)
        r = CompareInt(a.grade, b.grade);
    if (r == 0)
        r = TextRules::compareLocale(*a.klasse, *b.klasse);
    return r;
}
} // namespace

int CompareImportSchueler(const TGlobals &g, const TSchueler *a, const TSchueler *b) {
    return compareSortKeys(ImportSortKey(g, a), ImportSortKey(g, b));
}

const QString ImportMerger::kKeineNummer =
    QStringLiteral("Es ist keine weitere Schülernummer mehr verfügbar, der Import muss abgebrochen werden.");

ImportMerger::ImportMerger(TGlobals &g, Prompts &prompts, DublettenChooser &chooser, ImportMapped mapped)
    : m_g(g), m_prompts(prompts), m_chooser(chooser), m_mapped(mapped) {}

ImportErgebnis ImportMerger::Run(std::vector<ImportKandidat> &list) {
    m_erg = {};
    m_stop = false;
    // Sorting by name puts rows of one name next to each other; the keys are
    // worked out once.
    std::vector<std::pair<ImportSortKey, size_t>> keys;
    keys.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        keys.emplace_back(ImportSortKey(m_g, list[i].s.get()), i);
    // A stable sort keeps the file order among equal keys.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return compareSortKeys(a.first, b.first) < 0; });
    std::vector<ImportKandidat> sorted;
    sorted.reserve(list.size());
    for (const auto &k : keys)
        sorted.push_back(std::move(list[k.second]));
    list = std::move(sorted);

    m_byName.clear();
    m_byId.clear();
    // Every stored borrower starts the run unmatched and is indexed by name and, when non-zero, by
    // ID; several borrowers may share a key.
    for (const auto &s : m_g.Schuelerliste) {
        s->Zugeordnet = false;
        m_byName[s->GetName()].append(s.get());
        if (s->SchuelerID != 0)
            m_byId[s->SchuelerID].append(s.get());
    }
    m_verwaist.clear();
    // Numbers still held by orphaned loans are collected, so no new borrower gets one of them.
    m_g.CollectVerwaisteAusleihen(m_verwaist);
    // The reuse search starts at MinSch read as qint16, and at 1 at the lowest.
    m_n = std::max<int>(qint16(m_g.MinSch), 1);

    for (size_t i = 0; i < list.size() && !m_stop; ++i)
        MergeSchueler(list, i);
    return m_erg;
}

void ImportMerger::MergeSchueler(std::vector<ImportKandidat> &list, size_t i) {
    TSchueler *s = list[i].s.get();
    // Rows already matched in an earlier dialog are skipped.
    if (s->Zugeordnet)
        return;

    // By ID: the first borrower with that ID not yet matched in this run takes
    // the row's names and class; a field the file has no column for never
    // blanks what is stored (the class of Edit1 counts when it is not empty).
    if (s->SchuelerID != 0) {
        for (TSchueler *v : m_byId.value(s->SchuelerID)) {
            if (v->Zugeordnet)
                continue;
            if (m_mapped.vorname)
                v->Vorname = s->Vorname;
            if (m_mapped.nachname && list[i].nachnameAusDatei) {
                v->Zusatz = s->Zusatz;
                v->Nachname = s->Nachname;
            }
            // The class is overwritten when the file maps a class or the row's class, possibly
            // from the default, is not empty.
            if (m_mapped.klasse || !s->Klasse.isEmpty())
                v->Klasse = s->Klasse;
            v->Zugeordnet = true;
            s->Zugeordnet = true;
            ++m_erg.zugeordnet;
            return;
        }
    }

    // By name.
    const QString name = s->GetName();
    QList<TSchueler *> a;
    for (TSchueler *v : m_byName.value(name))
        if (!v->Zugeordnet)
            a.append(v);
    // Because the list is sorted, the later rows with the same name follow this one directly.
    QList<TSchueler *> b{s};
    for (size_t j = i + 1; j < list.size(); ++j) {
        TSchueler *t = list[j].s.get();
        if (t->GetName() != name)
            break;
        if (!t->Zugeordnet)
            b.append(t);
    }
    // A silent match needs exactly one open borrower and one open row of that name in the same
    // grade; for example, a stored Anna Meier in grade 8 and one row in grade 9 go to the dialog.
    if (a.size() == 1 && b.size() == 1 && m_g.JahrgangOfKlasse(a[0]->Klasse) == m_g.JahrgangOfKlasse(s->Klasse)) {
        uebernimmKlasseUndId(a[0], s);
        ++m_erg.zugeordnet;
        return;
    }
    if (!a.isEmpty()) {
        DublettenWahlLogic wahl(m_g, a, b);
        m_chooser.Choose(wahl);
        // Counts every row matched in the dialog, including later rows, which then return early
        // when their turn comes.
        for (TSchueler *t : b)
            if (t->Zugeordnet)
                ++m_erg.zugeordnet;
        // Rows matched in the dialog are done, also when it was closed afterwards.
        if (s->Zugeordnet)
            return;
    }

    const int n = NeueNummer();
    if (n < 0) {
        m_prompts.info(kKeineNummer);
        m_stop = true;
        m_erg.erschoepft = true;
        return;
    }
    auto neu = std::make_unique<TSchueler>(s->Vorname, s->Zusatz, s->Nachname, s->Klasse, quint16(n));
    neu->SchuelerID = s->SchuelerID;
    neu->Zugeordnet = true;
    m_g.Schuelerliste.AddSorted(std::move(neu));
    // The counter rises to the highest number handed out.
    if (n > int(qint16(m_g.NummerZaehler)))
        m_g.NummerZaehler = quint16(n);
    ++m_erg.neu;
}

bool ImportMerger::NummerFrei(int n) const {
    // A number is free only if no borrower holds it and no orphaned loan uses it.
    return !m_g.Schuelerliste.FindByNummer(n) && TGlobals::NummerUnbenutzt(n, m_verwaist);
}

int ImportMerger::NeueNummer() {
    const int zaehler = qint16(m_g.NummerZaehler);
    // In counter mode the search starts above both the counter and MinSch and runs up to 32767,
    // the largest qint16; e.g. counter 120 and MinSch 100 try 121 first. With the counter off, at
    // 32766 or above, or with nothing free, numbers are reused.
    if (!m_g.NummerZaehlerAus && zaehler < 32766) {
        int c = std::max({int(qint16(m_g.MinSch)), zaehler + 1, 1});
        while (c <= 32767 && !NummerFrei(c))
            ++c;
        if (c <= 32767)
            return c;
    }
    // Reuse: the lowest free number from where the last search stopped.
    while (m_n <= 32767 && !NummerFrei(m_n))
        ++m_n;
    if (m_n > 32767)
        return -1;
    // Post-increment makes the next reuse search start past the number just given out.
    return m_n++;
}

// ---------------------------------------------------------------------------
// Ok

const QString ImportOkTexts::kNachnameFehlt = QStringLiteral(
    "Sie müssen für den Nachnamen ein Feld aus der Datenbank auswählen!\rMöchten Sie den Import abbrechen?");
const QString ImportOkTexts::kNachnameFehltTitel = QStringLiteral("Nachname fehlt");
const QString ImportOkTexts::kVornameFehlt = QStringLiteral(
    "Sie haben noch kein Feld für den Vornamen gewählt.\rMöchten Sie wirklich ohne Vornamen fortfahren?");
const QString ImportOkTexts::kVornameFehltTitel = QStringLiteral("Vorname fehlt");

ImportOkResult RunImportOk(ImportModel &model, TGlobals &g, Prompts &prompts, DublettenChooser &chooser,
                           SettingsStore &store, const QString &defaultKlasse, ImportErgebnis *ergebnis,
                           const std::function<void(bool)> &busy) {
    if (model.FieldIdx[kFeldNachname] < 0) {
        // Without a surname column, Yes cancels the import and No (the default) keeps the dialog
        // open.
        const MsgButton b = prompts.ask(ImportOkTexts::kNachnameFehlt, ImportOkTexts::kNachnameFehltTitel,
                                        MsgButtons::YesNo, MsgButton::No);
        return b == MsgButton::Yes ? ImportOkResult::Cancel : ImportOkResult::StayOpen;
    }
    if (model.FieldIdx[kFeldVorname] < 0 &&
        prompts.ask(ImportOkTexts::kVornameFehlt, ImportOkTexts::kVornameFehltTitel, MsgButtons::YesNo,
                    MsgButton::No) != MsgButton::Yes)
        return ImportOkResult::StayOpen;

    // The busy state covers building the candidates and the merge, including any duplicate dialogs
    // inside it.
    if (busy)
        busy(true);
    std::vector<ImportKandidat> list = model.BuildKandidaten(g, defaultKlasse);
    ImportMerger merger(g, prompts, chooser, ImportMapped::FromFieldIdx(model.FieldIdx));
    const ImportErgebnis erg = merger.Run(list);
    if (ergebnis)
        *ergebnis = erg;
    if (busy)
        busy(false);
    // The data is marked modified even when the merge stopped early for lack of numbers.
    g.Modified = true;
    // The mapping is saved only for a file with a header whose mapping was not restored during
    // this load.
    if (!model.FirstLineIsData() && !model.MappingRestored)
        model.SaveMapping(store);
    return ImportOkResult::Ok;
}
