#pragma once
// Borrower import without widgets: reading the school office's text file
// (encoding, delimiter, quoted cells), the column mapping with its stored form,
// building borrowers from rows, and matching them with the library's borrowers
// and numbering the new ones.

#include "platform/Prompts.h"
#include "platform/SettingsStore.h"
#include "records/Globals.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The choices of the encoding radio group, in its order.
enum class ImportEncoding { Dos = 0, Windows = 1, Utf8 = 2 };

// Text of raw file bytes in the given encoding.
QString DecodeImportBytes(const QByteArray &raw, ImportEncoding enc);

// What reading a file found out. Cells keep their raw bytes; they are decoded
// for display and import in the encoding chosen at the time.
struct ImportFile {
    bool hasLines = false;
    ImportEncoding encoding = ImportEncoding::Windows;
    bool encodingCertain = false; // the radio group is locked on `encoding`
    bool dosAllowed = true;       // "DOS-Text" may be chosen
    bool utf8Allowed = true;      // "UTF-8" may be chosen
    char delimiter = 0;
    char lineEnd = 0;
    QList<QByteArray> header;        // cells of the first line
    QList<QList<QByteArray>> rows;   // cells of the data lines (lengths may differ)
    bool headerUsable = true;        // no empty header cell
};

ImportFile ReadImportFile(QByteArray bytes);

// Target fields of the mapping, in the order of the panels P0..P4.
enum ImportField { kFeldVorname = 0, kFeldNamenszusatz = 1, kFeldNachname = 2, kFeldKlasse = 3, kFeldSchuelerID = 4 };
constexpr int kImportFieldCount = 5;
// Captions of the labels L0..L4.
QString ImportFieldLabel(int k);

// A borrower built from one row, before matching. `nachnameAusDatei` is False
// when the surname cell was empty and the row number stands in for it.
struct ImportKandidat {
    std::unique_ptr<TSchueler> s;
    bool nachnameAusDatei = true;
};

// The state of the import dialog apart from its widgets.
class ImportModel {
public:
    // The mapping lives in the settings key Software\Quendelhaus\LQT\Import + kKeySuffix.
    static inline const QString kKeySuffix = QStringLiteral("S");
    static QString KeyPath();

    // One line split into cells at `delimiter` (0: the line is one cell); a double
    // quote toggles quoting, so a quoted delimiter stays inside its cell. A declared
    // line-end character (0: none) is cut from the end first. Cells are trimmed of
    // blanks and control characters and lose one pair of surrounding quotes.
    static QList<QByteArray> SplitLine(const QByteArray &line, char delimiter, char lineEnd);

    void Load(const QByteArray &bytes);
    const ImportFile &File() const { return m_file; }

    // --- encoding ---
    ImportEncoding Encoding() const { return m_encoding; }
    // Decodes every cell again from its raw bytes.
    void SetEncoding(ImportEncoding e);

    // --- table ---
    int ColumnCount() const { return int(m_file.header.size()); }
    // The header cell of a column (the name shown in LBFelder and the panels).
    QString FieldName(int col) const { return m_header.value(col); }
    bool FirstLineIsData() const { return m_firstLineIsData; }
    void SetFirstLineIsData(bool on) { m_firstLineIsData = on; }
    // Rows as the list shows them: with the header line on top while it is data.
    int RowCount() const;
    // A cell of a shown row; empty beyond the row's end.
    QString Cell(int row, int col) const;
    int CellCount(int row) const;

    // --- mapping ---
    std::array<int, kImportFieldCount> FieldIdx{-1, -1, -1, -1, -1};
    bool MappingRestored = false;
    bool IsAssigned(int col) const;
    QList<int> UnassignedColumns() const;
    bool Assign(int k, int col); // only onto an empty field, with an unassigned column
    bool MoveField(int from, int to);
    void Unassign(int k);
    void ClearMapping() { FieldIdx.fill(-1); }

    // Takes the mapping stored by an earlier import when it fits this file's
    // header. Sets MappingRestored; `encoding` receives the encoding to show the
    // file in: the stored one, unless the file settled its own or rules it out.
    bool RestoreMapping(SettingsStore &store, ImportEncoding *encoding = nullptr);
    // Stores the mapping; false when the key cannot be written.
    bool SaveMapping(SettingsStore &store) const;

    // Borrowers of every shown row, top to bottom.
    std::vector<ImportKandidat> BuildKandidaten(const TGlobals &g, const QString &defaultKlasse) const;
    ImportKandidat BuildSchuelerFromRow(const TGlobals &g, int row, const QString &defaultKlasse) const;

private:
    void decodeAll();
    ImportFile m_file;
    ImportEncoding m_encoding = ImportEncoding::Windows;
    bool m_firstLineIsData = false;
    QStringList m_header;
    QList<QStringList> m_rows;
};

// Which target fields came from a column of the file.
struct ImportMapped {
    bool vorname = true, zusatz = true, nachname = true, klasse = true, id = true;
    static ImportMapped FromFieldIdx(const std::array<int, kImportFieldCount> &idx);
};

// The duplicate choice: existing borrowers and imported rows of one name.
// Kept free of widgets so the merge can be driven by tests.
class DublettenWahlLogic {
public:
    DublettenWahlLogic(const TGlobals &g, QList<TSchueler *> vorhandene, QList<TSchueler *> importierte);

    QList<TSchueler *> Vorhandene; // rows of ListViewVorh
    QList<TSchueler *> Importierte; // rows of ListViewImp
    int SelImp = -1;
    int SelVorh = -1;
    int Choice = -1; // RadioGroup1: 0 match, 1 add

    static const QString kErklaerung;
    static const QString kKeineAuswahl;
    static const QString kImpFehlt;
    static const QString kVorhFehlt;

    // Selects the first imported row and the most likely existing one; false
    // when no existing row could be picked.
    bool PreselectMatch();
    void SelectVorh(int row); // -1: none; a selection picks "match"
    void SelectChoice(int item);
    bool Button1Enabled() const { return SelVorh >= 0 || Choice == 1; }
    enum class Outcome { StayOpen, Ok };
    Outcome Button1Click(Prompts &prompts);

private:
    const TGlobals &m_g;
};

// Shows the duplicate choice; returns true for Ok, false when the window was closed.
class DublettenChooser {
public:
    virtual ~DublettenChooser() = default;
    virtual bool Choose(DublettenWahlLogic &wahl) = 0;
};

int CompareImportSchueler(const TGlobals &g, const TSchueler *a, const TSchueler *b);

struct ImportErgebnis {
    int neu = 0;          // borrowers added
    int zugeordnet = 0;   // existing borrowers updated
    bool erschoepft = false; // the number space ran out
};

// Matches the imported borrowers with Schuelerliste and numbers the new ones.
class ImportMerger {
public:
    static const QString kKeineNummer;

    ImportMerger(TGlobals &g, Prompts &prompts, DublettenChooser &chooser, ImportMapped mapped);
    ImportErgebnis Run(std::vector<ImportKandidat> &list);

private:
    void MergeSchueler(std::vector<ImportKandidat> &list, size_t i);
    bool NummerFrei(int n) const;
    int NeueNummer(); // -1 when none is left

    TGlobals &m_g;
    Prompts &m_prompts;
    DublettenChooser &m_chooser;
    ImportMapped m_mapped;
    QList<TExemplar *> m_verwaist;
    int m_n = 0; // running candidate of the reuse search
    bool m_stop = false;
    ImportErgebnis m_erg;
    // Unmatched existing borrowers do not change, so they are indexed once.
    QHash<QString, QList<TSchueler *>> m_byName;
    QHash<qint32, QList<TSchueler *>> m_byId;
};

// The checks and work of the dialog's Ok button.
enum class ImportOkResult { StayOpen, Cancel, Ok };
struct ImportOkTexts {
    static const QString kNachnameFehlt, kNachnameFehltTitel, kVornameFehlt, kVornameFehltTitel;
};
ImportOkResult RunImportOk(ImportModel &model, TGlobals &g, Prompts &prompts, DublettenChooser &chooser,
                           SettingsStore &store, const QString &defaultKlasse,
                           ImportErgebnis *ergebnis = nullptr, const std::function<void(bool)> &busy = {});
