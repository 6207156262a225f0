#pragma once
// The administrator options ("Chef-Optionen", TFOptCh) without widgets: the
// values on activation, the dialog's limits, the data-file and folder
// choices and the Ok steps in their order (the backup renames are the
// data-file controller's, which knows whose backups they are).

#include "settings/OptionsHost.h"

#include <QString>

#include <optional>

// Pages of PageControl1.
enum class OptChPage {
    Exemplarbezeichnung = 0,
    Dateizugriff,
    Datensicherung,
    Schulart,
    Programmstart,
    PasswortSchutz,
    FtNr,
    Tests
};

// Shown in Edit7 while a start password exists; left as it is, it means "unchanged".
extern const QString kStartPasswortPlatzhalter;

// What the controls of TFOptCh hold.
struct OptChWerte {
    int RGSig = 0; // item 1: short signatures
    bool CB_SortZ = false;
    QString Edit1; // the data file
    bool NewDefaultFile = false;
    QString Edit2, Edit3; // import folder, backup-copy folder
    int UpDown1 = 5, UpDown2 = 3; // BkC, BkH
    int UpDownJGA = 12, UpDownJGE = 13;
    QString Edit7; // the start password, or the placeholder
    bool Ch1 = true, Ch2 = true, Ch3 = true;
    int UpDown3 = 3, UpDown4 = 34; // SNL, MinSch
    bool CB_neueSNR = false, CB9 = false, C1 = false, C2 = false;
};

// The parts of the dialog that follow the state, not the user.
struct OptChAnsicht {
    bool RGSigEnabled = true;
    OptChPage startPage = OptChPage::Dateizugriff;
    QString Label16, L3;
    bool C2Enabled = true;
    int snlMin = 3; // the lowest borrower-number length offered
    // After a refusal at Ok: the control whose value was refused.
    QString fehlerFeld;
};

// The dialog's limits.
constexpr int kBkCMax = 60, kBkHMax = 26;
constexpr int kJgEndeMin = 5, kJgEndeMax = 20, kJgStartMin = 5;
constexpr int kSnlMax = 5, kMinSchMax = 1000;
inline int JgStartMax(int jgEnde) { return jgEnde + 1; }
// The lowest SNL that keeps every borrower number typeable (never above the current one).
int SnlMinimum(const TGlobals &g);
// Empty when the values keep to the limits; otherwise the message naming the
// range, and in `feld` the name of the control that holds the refused value.
QString OptChLimitFehler(const TGlobals &g, const OptChWerte &w, QString *feld = nullptr);

QString Label20Text(int rgSig);

// FormActivate.
OptChWerte LoadOptCh(OptionsHost &host, OptChAnsicht *ansicht = nullptr);

// BtnFileClick: asks for a data file name; sets Edit1 (and NewDefaultFile for a new name).
// In the test phase a new name is refused, since nothing would be written.
void OptChBtnFile(OptionsHost &host, OptChWerte &w);
// Button2Click / Button3Click: the folder dialog; the chosen folder, or nullopt
// when cancelled or refused.
std::optional<QString> OptChImportOrdner(OptionsHost &host, const QString &current);
std::optional<QString> OptChSicherungsOrdner(OptionsHost &host, const QString &current);
// The backup-copy folder is on the floppy drive A: or B: (only where they exist).
bool IsFloppyFolder(const QString &folder);

// Two paths name the same file or folder (canonical paths; text when missing).
bool SamePath(const QString &a, const QString &b);

enum class OptChOk { Close, StayOpen, Refused };
// Ok (BtOkClick) steps 1-19; every entry of one Ok is applied, also when it
// opens another data file (then `w` and `ansicht` hold that file's values at
// the end). StayOpen: a new data file was made; `w` and `ansicht` hold the
// reloaded controls and the page "Exemplarbezeichnung". The test phase
// begins only once what is pending is saved.
OptChOk ApplyOptCh(OptionsHost &host, OptChWerte &w, OptChAnsicht *ansicht = nullptr);
