#pragma once
// The settings the main window reads at start: one table of name, stored type,
// default and range. The reader applies it in table order.

#include <array>
#include <string_view>

enum class RegKind { Double, DWord, Bool, Byte, String, Binary };

// Where the default of a value comes from when the key exists but the value does not.
enum class RegDefault {
    Fixed,      // the number in `def`
    Current,    // the variable keeps its current value
    ProgDir,    // the program folder
    Empty,      // the empty text
    OptionBits, // "ScaYZ": current ScannerYZ and PCSpeakerTon, other bits 0
};

struct RegSetting {
    std::string_view name;
    RegKind kind;
    RegDefault defaultFrom;
    double def;      // default for numbers and Booleans
    int rangeMin;    // with rangeMin <= rangeMax: outside the range gives `fallback`
    int rangeMax;
    int fallback;
    int size;        // bytes of a binary block
};


// Rows read at the first activation, in this order.
inline constexpr std::array kRegSettings = {
    RegSetting{"Oben", RegKind::Double, RegDefault::Fixed, 1.5, 1, 0, 0, 8},
    RegSetting{"Links", RegKind::Double, RegDefault::Fixed, 1.5, 1, 0, 0, 8},
    RegSetting{"Rechts", RegKind::Double, RegDefault::Fixed, 1.0, 1, 0, 0, 8},
    RegSetting{"Unten", RegKind::Double, RegDefault::Fixed, 1.5, 1, 0, 0, 8},
    RegSetting{"ColA", RegKind::DWord, RegDefault::Fixed, double(0x02D0E8D0), 1, 0, 0, 4},
    RegSetting{"ColR", RegKind::DWord, RegDefault::Fixed, double(0x02E0D0E8), 1, 0, 0, 4},
    RegSetting{"M1R", RegKind::Bool, RegDefault::Fixed, 0, 1, 0, 0, 4},
    RegSetting{"ScaYZ", RegKind::Byte, RegDefault::OptionBits, 0, 1, 0, 0, 1},
    RegSetting{"JgStart", RegKind::DWord, RegDefault::Fixed, 12, 1, 0, 0, 4},
    RegSetting{"JgEnde", RegKind::DWord, RegDefault::Fixed, 13, 1, 0, 0, 4},
    RegSetting{"PwV", RegKind::Bool, RegDefault::Fixed, 1, 1, 0, 0, 4},
    RegSetting{"PwL", RegKind::Bool, RegDefault::Fixed, 1, 1, 0, 0, 4},
    RegSetting{"PwB", RegKind::Bool, RegDefault::Fixed, 1, 1, 0, 0, 4},
    RegSetting{"BkC", RegKind::DWord, RegDefault::Fixed, 5, 1, 60, 5, 4},
    RegSetting{"MinSch", RegKind::DWord, RegDefault::Fixed, 50, 1, 0, 0, 4},
    RegSetting{"SNL", RegKind::Byte, RegDefault::Fixed, 3, 1, 0, 0, 1},
    RegSetting{"SNR_KL", RegKind::Byte, RegDefault::Fixed, 0, 1, 0, 0, 1},
    RegSetting{"Ausg_End", RegKind::Byte, RegDefault::Fixed, 0, 1, 0, 0, 1},
    // Letters past Z would reach "[", "\" and so on: the lettered chain stops at Z.
    RegSetting{"BkH", RegKind::DWord, RegDefault::Fixed, 3, 1, 26, 3, 4},
    RegSetting{"ImportPfad", RegKind::String, RegDefault::ProgDir, 0, 1, 0, 0, 0},
    RegSetting{"DatenPfad", RegKind::String, RegDefault::ProgDir, 0, 1, 0, 0, 0},
    RegSetting{"SichrgPfad", RegKind::String, RegDefault::Empty, 0, 1, 0, 0, 0},
    RegSetting{"DefName", RegKind::String, RegDefault::Current, 0, 1, 0, 0, 0},
    RegSetting{"Leh-Kl", RegKind::String, RegDefault::Current, 0, 1, 0, 0, 0},
    RegSetting{"lzx", RegKind::DWord, RegDefault::Fixed, 4, 1, 0, 0, 4},
    RegSetting{"Flags", RegKind::Byte, RegDefault::Current, 0, 1, 0, 0, 1},
    RegSetting{"st10", RegKind::String, RegDefault::Empty, 0, 1, 0, 0, 0},
    RegSetting{"st11", RegKind::String, RegDefault::Empty, 0, 1, 0, 0, 0},
    RegSetting{"st12", RegKind::String, RegDefault::Empty, 0, 1, 0, 0, 0},
    RegSetting{"st13", RegKind::String, RegDefault::Empty, 0, 1, 0, 0, 0},
    RegSetting{"Stufenwahl", RegKind::Bool, RegDefault::Fixed, 0, 1, 0, 0, 4},
};

// Rows read when the main window is shown, before the table above.
inline constexpr std::array kRegSettingsOnShow = {
    RegSetting{"KLV", RegKind::Bool, RegDefault::Fixed, 1, 1, 0, 0, 4},
    RegSetting{"KCA", RegKind::Bool, RegDefault::Fixed, 0, 1, 0, 0, 4},
    RegSetting{"KBV", RegKind::Bool, RegDefault::Fixed, 0, 1, 0, 0, 4},
    RegSetting{"KBVk", RegKind::Bool, RegDefault::Fixed, 1, 1, 0, 0, 4},
    RegSetting{"SoDruck", RegKind::Bool, RegDefault::Fixed, 0, 1, 0, 0, 4},
    RegSetting{"design", RegKind::Binary, RegDefault::Current, 0, 1, 0, 0, 72},
    RegSetting{"PosTop", RegKind::DWord, RegDefault::Fixed, -40, 1, 0, 0, 4},
    RegSetting{"PosLeft", RegKind::DWord, RegDefault::Fixed, -40, 1, 0, 0, 4},
};

constexpr const char *kRegKey = "Software\\Quendelhaus\\LQT";
constexpr const char *kRegImportSubkey = "ImportS";
