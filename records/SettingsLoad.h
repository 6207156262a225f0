#pragma once
// Applying the stored settings to the program state at start, and writing
// them back, following the settings table (records/RegTable.h).
//
// Order at start: the passwords (records/Passwords.h) when the main window is
// created, LoadSettingsOnShow when it is shown, LoadSettingsOnActivate at its
// first activation.

#include "platform/SettingsStore.h"
#include "records/RegTable.h"

#include <QByteArray>

#include <string_view>

class TGlobals;
class RegKey;

// The main window's layout record "design": 36 signed 16-bit words, little-endian.
constexpr int kDesignSize = 72;
constexpr int kDesignWords = kDesignSize / 2;
qint16 DesignWord(const QByteArray &design, int index);
void SetDesignWord(QByteArray &design, int index, qint16 value);

struct ShowSettings {
    bool keyOpened = false;  // the program's key exists
    bool designRead = false; // "design" was found (and read into the caller's record)
    qint32 PosTop = -40;
    qint32 PosLeft = -40;
    // The stored position is used only when both edges are -19 or more.
    bool positionUsable() const { return PosTop >= -19 && PosLeft >= -19; }
};

// What the main window reads when it is shown: "KLV", "KCA", "KBV", "KBVk",
// "SoDruck", the layout record into `design` (resized to 72 bytes; a shorter
// stored record replaces only its own bytes; without a stored record words 18
// and 19 become 10 and 9) and "PosTop"/"PosLeft". Then, whether the key exists
// or not, the working states KommentarErsetzen, KommentarVorschlagen and
// KommentarKonstant are set from KLV, KBV and KCA.
ShowSettings LoadSettingsOnShow(TGlobals &g, SettingsStore &store, QByteArray &design);

// What the main window reads at its first activation: every row of
// kRegSettings in table order. Returns whether the key exists; without it
// nothing changes. The caller then sets what depends on the values (menu
// captions from JgEnde, the class-lending hint from JahrgangsAusleihe).
bool LoadSettingsOnActivate(TGlobals &g, SettingsStore &store);

// Writes one setting of the tables (kRegSettings, kRegSettingsOnShow) from
// the program state, with its stored type ("ScaYZ" is OptionsToByte, "SNL"
// one byte, "BkC" a DWORD, ...). False for a name the state does not hold
// ("design", "PosTop", "PosLeft") and for a failed write.
bool WriteSetting(const RegKey &key, const TGlobals &g, std::string_view name);

// What the main window writes when it closes: the layout record and, when
// the window state is normal (writePosition), its top and left edge.
// False when the key cannot be opened for writing or a write fails.
bool SaveSettingsOnClose(SettingsStore &store, const QByteArray &design, bool writePosition,
                         qint32 top, qint32 left);
