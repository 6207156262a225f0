#pragma once
// The state and rules of the label window (TFBarcode) and its small dialogs:
// the chosen book set (held by its signature), the copy range, the sheet
// layout, the label margins and the start field. No widgets here.

#include <QString>

#include <optional>

class PrintDevice;
class PrintTarget;
class Prompts;
class SettingsStore;
class TBuchSatz;
class TGlobals;

// What the label window works with.
struct BarcodeEnv {
    TGlobals &g;
    PrintDevice &dev;
    PrintTarget &target;
    SettingsStore &settings;
    Prompts &prompts;
};

class BarcodeEtiketten {
public:
    explicit BarcodeEtiketten(const BarcodeEnv &env) : m_e(env) {}

    // --- showing and hiding the window ---
    // Saves the page margins, reads the label values from the settings, sets
    // the start field to (1, 1) and reads the printer.
    void FormShow();
    // Gives the page margins back as they were at FormShow.
    void FormHide();

    // The layout fields: label size, columns × rows, start field.
    struct LayoutTexts {
        QString Edit8, Edit9, Edit10;
    };
    LayoutTexts ShowLayout();

    // --- the chosen set and range ---
    // The chosen set as it is now; nullptr when none was chosen, it was
    // deleted meanwhile or another data file was opened.
    TBuchSatz *BarcodeBuchSatz() const;
    QString BarcodeSignatur() const { return m_signatur; }
    // A set chosen in the book-set search (empty: none).
    void SetBuchSatz(const QString &signatur);
    // A range confirmed in TFAuswahl.
    void BereichBestaetigt(int erstes, int letztes);
    // Edit7 ("%.4d - %.4d" or "%.4d") and Edit11 (the count); empty while no range.
    QString Edit7Text() const;
    QString Edit11Text() const;

    // --- page setup (TFEinricht) ---
    static constexpr int kMaxFelder = 100;   // columns and rows of a sheet
    static constexpr int kMaxStartFeld = 20; // column and row of the start field
    // Empty when the four values keep to their limits; otherwise the refusal
    // naming the range, and in `feld` the name of the field that holds it.
    static QString EinrichtFehler(int spalten, int zeilen, int startSpalte, int startZeile,
                                  QString *feld = nullptr);
    // "Ok" with the four spin values; shows the warning for a start field
    // other than (1, 1) and writes the label values when a printer answers.
    void EinrichtOk(int spalten, int zeilen, int startSpalte, int startZeile);

    // --- printing (BitBtn2) ---
    // Prints the chosen range, or shows "Exemplare neu wählen!".
    void Drucken();

    bool SatzGewaehlt = false;
    double AlterRandOben = 0, AlterRandLinks = 0, AlterRandRechts = 0, AlterRandUnten = 0;
    double EtikettBreite = 0, EtikettHoehe = 0;
    int Spalten = 4, Zeilen = 15;
    int StartSpalte = 1, StartZeile = 1;
    int ErstesExemplar = -1, LetztesExemplar = -1;

    static constexpr int kMaxExemplarNummer = 65535;

private:
    void ReadSettings();
    BarcodeEnv m_e;
    QString m_signatur;
    QString m_datei; // the data file the set was chosen in
};

// --- TFAuswahl: the copy range ---

// The fields when the dialog comes up: lowest and highest copy number as
// "%.3d", empty for a set without copies.
struct AuswahlStart {
    QString Label2, Edit1, Edit2;
    bool focusOk = false; // a set without copies: the focus goes to "Ok"
};
AuswahlStart AuswahlActivate(const TBuchSatz &set);

// "Ok" outside the first field. Rewrites the fields as "%.3d"; the range, or
// nullopt with `cancelled` set (both fields empty) or the dialog staying open
// (a message for a field that is not a number from 0 to 65535, silently for
// a first number above the last).
std::optional<std::pair<int, int>> AuswahlOk(QString &edit1, QString &edit2, Prompts &prompts,
                                             bool &cancelled);

// --- TFEinricht and TFBarcodeRand: margins in millimetres ---

// A margin in cm as millimetres in the German number form ("15", "11,2").
QString RandMmText(double cm);
// A typed margin in millimetres (comma or point) as cm; `ersatzMm` when the
// text is not a number of 0 or more.
double RandAusMm(const QString &text, double ersatzMm);
