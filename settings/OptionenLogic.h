#pragma once
// The user options ("Anwender-Optionen", TFOptionen) without widgets: what
// the dialog shows on activation, and its Ok in order. Settings are written
// only when one of them changed, each with its stored type.

#include "settings/OptionsHost.h"

#include <QString>

#include <array>
#include <initializer_list>

class Prompts;
class SettingsStore;
class TGlobals;

// What the controls of TFOptionen hold.
struct OptionenWerte {
    bool ChkKmtRueck = false;      // KLV
    bool ChkKmtAusl = false;       // KBV
    bool ChBKommConstA = false;    // KCA
    bool KommBearbErlauben = false;
    int RadioGroup1 = 1;           // item 0 iff M1R
    bool ChKlausMitJg = false;     // JahrgangsAusleihe
    bool ChkKmtAuslK = false;      // KBVk
    bool CheckBox1 = true;         // the page tab "Gruppen"
    quint32 Shape1 = 0, Shape2 = 0; // colours as $00BBGGRR
    QString Edit1;                 // LehrerKlasse
    bool CB_YZ = false;            // ScannerYZ
    int RGSc = 0;                  // item 1 iff ScanStartGross
    bool RGScVisible = true;       // hidden in short-signature mode
    bool CBsound = false;          // PCSpeakerTon
    std::array<int, 4> fontSizes{}; // chosen size per OptionList, 0: none
    std::array<QString, 4> aliases; // grade labels of grades 10 to 13
    bool AliasesEdited = false;
    int RG_jhgWahl = 0;            // item 1 iff Stufenwahl
    bool ChSoDruck = false;        // SondereintragDrucken
};

// The sizes a font combo offers: 9 (or 8) to 16, then 18.
QList<int> OptionenFontSizes(bool fromEight);
// Whether the combo of a list begins with 8 (LVBue and BLV2).
bool OptionenFontFromEight(OptionList list);

// A colour as it is stored: the palette flag $02 in the top byte.
quint32 StoredColour(quint32 colour);

// Empty when `text` may name the teachers; otherwise the message that refuses it.
QString LehrerKlasseFehler(const TGlobals &g, const QString &text);

// FormActivate: the controls from the settings.
OptionenWerte LoadOptionen(OptionsHost &host);

// Ok (BOkClick). False: refused with a message (the teachers' class); the
// dialog stays open and w.Edit1 holds the old class again.
bool ApplyOptionen(OptionsHost &host, OptionenWerte &w);

// Writes settings of the settings table in this order, each with its stored
// type. False when the key cannot be opened or a write fails.
bool WriteOptionSettings(SettingsStore &store, const TGlobals &g,
                         std::initializer_list<const char *> names);
// Tells the user that changed settings could not be stored (they hold for this run).
void ReportSettingsNotStored(Prompts &prompts, const QString &caption);
