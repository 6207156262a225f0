/*
 * Moves the settings of the program's key between the store and TGlobals. Each row of the
 * RegTable.h tables is matched by name to a Binding in kBindings, whose setter and getter convert
 * through a Val. applyRow reads a row with the reader for its RegKind, takes the default its
 * RegDefault names, calls the setter and then enforces the row's range. LoadSettingsOnShow handles
 * the on-show rows, treating the design block and the window position apart, and
 * LoadSettingsOnActivate handles the main rows. WriteSetting writes one bound row back, and
 * SaveSettingsOnClose writes the design block and the position.
 */
#include "records/SettingsLoad.h"

#include "records/Globals.h"
#include "records/RegFunc.h"

#include <QtEndian>

#include <algorithm>

namespace {

// A setting's value on its way between the store and the program state.
struct Val {
    // A qint64 holds every integer kind, so both quint32 colours and negative qint32 positions fit
    // unchanged.
    qint64 n = 0; // DWORD, Boolean, byte
    double d = 0; // double
    QString s;    // text
};

// Where a row of the settings table lives in the program state. The setter
// also makes the corrections that belong to the variable (paths get their
// trailing separator, empty names keep the current one, ...).
struct Binding {
    std::string_view name;
    // The getter serves as the source of RegDefault::Current defaults, as the value for the range
    // check, and as the value WriteSetting stores.
    void (*set)(TGlobals &, const Val &);
    Val (*get)(const TGlobals &);
};

// Each builder fills only the member its kind uses; the others stay zero or empty.
Val num(qint64 n) {
    return Val{n, 0, QString()};
}
Val dbl(double d) {
    return Val{0, d, QString()};
}
Val str(const QString &s) {
    return Val{0, 0, s};
}

// Folder settings: empty means the program folder (when `progDirIfEmpty`),
// otherwise the folder with its trailing separator.
QString folder(const TGlobals &g, const QString &s, bool progDirIfEmpty) {
    // An empty DatenPfad becomes the program folder, while an empty SichrgPfad stays empty.
    if (s.isEmpty())
        return progDirIfEmpty ? g.ProgDir : QString();
    return TGlobals::AddBackslash(s);
}

// The grade range of the options dialog; a stored value outside it cannot come
// from the program and would break the grade arithmetic.
qint32 gradeInRange(qint64 v) {
    // A stored -3 becomes 0 and 250 becomes 100.
    return qint32(std::clamp<qint64>(v, 0, 100));
}

void setLabel(TGlobals &g, int i, const QString &s) {
    // Pads the list to four entries, so indexes 0 to 3 exist whatever order the labels arrive in
    // and however short the list was.
    while (g.GradeLabels.size() < 4)
        g.GradeLabels.append(QString());
    g.GradeLabels[i] = s;
}

// The setter narrows to TYPE, so a stored 70000 for the quint16 "BkC" becomes 4464. The later
// range check then sees 4464 and falls back to 5.
#define NUM_FIELD(NAME, FIELD, TYPE)                                                               \
    Binding {                                                                                      \
        NAME, [](TGlobals &g, const Val &v) { g.FIELD = TYPE(v.n); },                              \
            [](const TGlobals &g) { return num(qint64(g.FIELD)); }                                 \
    }
// Only the low byte is tested, as in RegReadBool; the getter gives 0 or 1.
#define BOOL_FIELD(NAME, FIELD)                                                                    \
    Binding {                                                                                      \
        NAME, [](TGlobals &g, const Val &v) { g.FIELD = (v.n & 0xFF) != 0; },                      \
            [](const TGlobals &g) { return num(g.FIELD ? 1 : 0); }                                 \
    }
#define DOUBLE_FIELD(NAME, FIELD)                                                                  \
    Binding {                                                                                      \
        NAME, [](TGlobals &g, const Val &v) { g.FIELD = v.d; },                                    \
            [](const TGlobals &g) { return dbl(g.FIELD); }                                         \
    }
// The getter uses value(), which gives an empty text for a label the list does not hold yet.
#define LABEL_FIELD(NAME, I)                                                                       \
    Binding {                                                                                      \
        NAME, [](TGlobals &g, const Val &v) { setLabel(g, I, v.s); },                              \
            [](const TGlobals &g) { return str(g.GradeLabels.value(I)); }                          \
    }

// Every table row except "design", "PosTop" and "PosLeft" needs an entry here, with the exact name
// of its row; LoadSettingsOnShow handles those three directly.
const Binding kBindings[] = {
    DOUBLE_FIELD("Oben", SeitenrandOben),
    DOUBLE_FIELD("Links", SeitenrandLinks),
    DOUBLE_FIELD("Rechts", SeitenrandRechts),
    DOUBLE_FIELD("Unten", SeitenrandUnten),
    NUM_FIELD("ColA", ColA, quint32),
    NUM_FIELD("ColR", ColR, quint32),
    BOOL_FIELD("M1R", M1R),
    Binding{"ScaYZ", [](TGlobals &g, const Val &v) { g.OptionsFromByte(quint8(v.n)); },
            [](const TGlobals &g) { return num(g.OptionsToByte()); }},
    Binding{"JgStart", [](TGlobals &g, const Val &v) { g.JgStart = gradeInRange(v.n); },
            [](const TGlobals &g) { return num(g.JgStart); }},
    Binding{"JgEnde", [](TGlobals &g, const Val &v) { g.JgEnde = gradeInRange(v.n); },
            [](const TGlobals &g) { return num(g.JgEnde); }},
    BOOL_FIELD("PwV", PwV),
    BOOL_FIELD("PwL", PwL),
    BOOL_FIELD("PwB", PwB),
    NUM_FIELD("BkC", BkC, quint16),
    NUM_FIELD("MinSch", MinSch, quint16),
    Binding{"SNL",
            [](TGlobals &g, const Val &v) {
                // SetSchuelerNrFormat is called after SNL is assigned, so it works from the value
                // just read.
                g.SNL = quint8(v.n);
                g.SetSchuelerNrFormat();
            },
            [](const TGlobals &g) { return num(g.SNL); }},
    BOOL_FIELD("SNR_KL", SNR_KL),
    BOOL_FIELD("Ausg_End", Ausg_End),
    NUM_FIELD("BkH", BkH, quint16),
    Binding{"ImportPfad", [](TGlobals &g, const Val &v) { g.ImportPfad = folder(g, v.s, true); },
            [](const TGlobals &g) { return str(g.ImportPfad); }},
    Binding{"DatenPfad", [](TGlobals &g, const Val &v) { g.DatenPfad = folder(g, v.s, true); },
            [](const TGlobals &g) { return str(g.DatenPfad); }},
    Binding{"SichrgPfad", [](TGlobals &g, const Val &v) { g.SichrgPfad = folder(g, v.s, false); },
            [](const TGlobals &g) { return str(g.SichrgPfad); }},
    Binding{"DefName",
            [](TGlobals &g, const Val &v) {
                // An empty stored name keeps the current one. Because this row's default is also
                // the current value, a missing value changes nothing.
                if (!v.s.isEmpty())
                    g.DefName = v.s;
            },
            [](const TGlobals &g) { return str(g.DefName); }},
    Binding{"Leh-Kl",
            [](TGlobals &g, const Val &v) {
                if (!v.s.isEmpty())
                    g.LehrerKlasse = v.s;
            },
            [](const TGlobals &g) { return str(g.LehrerKlasse); }},
    NUM_FIELD("lzx", lzx, qint32),
    NUM_FIELD("Flags", Flags, quint8),
    LABEL_FIELD("st10", 0),
    LABEL_FIELD("st11", 1),
    LABEL_FIELD("st12", 2),
    LABEL_FIELD("st13", 3),
    BOOL_FIELD("Stufenwahl", Stufenwahl),
    BOOL_FIELD("KLV", KLV),
    BOOL_FIELD("KCA", KCA),
    BOOL_FIELD("KBV", KBV),
    BOOL_FIELD("KBVk", KBVk),
    BOOL_FIELD("SoDruck", SondereintragDrucken),
};

#undef NUM_FIELD
#undef BOOL_FIELD
#undef DOUBLE_FIELD
#undef LABEL_FIELD

// Exact, case-sensitive name match; the first match wins.
const Binding *findBinding(std::string_view name) {
    for (const Binding &b : kBindings)
        if (b.name == name)
            return &b;
    return nullptr;
}

// Searches the main table first, then the on-show table; only WriteSetting uses it.
const RegSetting *findRow(std::string_view name) {
    for (const RegSetting &r : kRegSettings)
        if (r.name == name)
            return &r;
    for (const RegSetting &r : kRegSettingsOnShow)
        if (r.name == name)
            return &r;
    return nullptr;
}

// The table names are ASCII, so the Latin-1 conversion is exact; the view's size is used because
// it need not end in a zero.
QString qname(std::string_view n) {
    return QString::fromLatin1(n.data(), qsizetype(n.size()));
}

// Reads one row from the open key (missing value: the row's default) and applies it.
void applyRow(TGlobals &g, const RegKey &key, const RegSetting &row) {
    const Binding *b = findBinding(row.name);
    Q_ASSERT(b);
    // Debug builds stop at the assertion; other builds skip a row that has no binding.
    if (!b)
        return;
    const QString name = qname(row.name);
    // Taken before the read, so it supplies the defaults of rows marked RegDefault::Current.
    const Val current = b->get(g);
    Val v;
    switch (row.kind) {
    case RegKind::Double:
        v.d =
            RegReadDouble(key, name, row.defaultFrom == RegDefault::Current ? current.d : row.def);
        break;
    case RegKind::DWord:
        // Numbers in `def` such as ColA's fit qint32, so the conversion keeps their value.
        v.n = RegReadInteger(key, name,
                             row.defaultFrom == RegDefault::Current ? qint32(current.n)
                                                                    : qint32(row.def));
        break;
    case RegKind::Bool:
        v.n = RegReadBool(key, name,
                          row.defaultFrom == RegDefault::Current ? current.n != 0 : row.def != 0);
        break;
    case RegKind::Byte: {
        // With OptionBits, ScannerYZ on and PCSpeakerTon off give the default 0x01.
        quint8 def = quint8(row.def);
        if (row.defaultFrom == RegDefault::Current)
            def = quint8(current.n);
        else if (row.defaultFrom == RegDefault::OptionBits)
            def = quint8((g.ScannerYZ ? 0x01 : 0) | (g.PCSpeakerTon ? 0x02 : 0));
        v.n = RegReadByte(key, name, def);
        break;
    }
    case RegKind::String: {
        // The Empty rows keep this empty default. A ProgDir row whose value is stored empty still
        // ends at the program folder through folder().
        QString def;
        if (row.defaultFrom == RegDefault::ProgDir)
            def = g.ProgDir;
        else if (row.defaultFrom == RegDefault::Current)
            def = current.s;
        v.s = RegReadString(key, name, def);
        break;
    }
    case RegKind::Binary:
        // Blocks leave before the setter and the range check, so nothing in TGlobals changes.
        return; // blocks are read by their users
    }
    b->set(g, v);
    // Rows with rangeMin > rangeMax (1 and 0 in the tables) have no range. The check reads the
    // value back through the getter, so it sees it after narrowing; a BkH of 27 becomes 3.
    if (row.rangeMin <= row.rangeMax) {
        const qint64 now = b->get(g).n;
        if (now < row.rangeMin || now > row.rangeMax)
            b->set(g, num(row.fallback));
    }
}

} // namespace

qint16 DesignWord(const QByteArray &design, int index) {
    // Word i occupies bytes 2i and 2i+1, little-endian, so word 18 is bytes 36 and 37; a word that
    // does not fit in the block reads as 0.
    if (index < 0 || 2 * index + 1 >= design.size())
        return 0;
    return qFromLittleEndian<qint16>(design.constData() + 2 * index);
}

void SetDesignWord(QByteArray &design, int index, qint16 value) {
    if (index < 0 || index >= kDesignWords)
        return;
    // A shorter block is zero-padded to kDesignSize first, so the write stays inside it; an index
    // outside kDesignWords is ignored.
    if (design.size() < kDesignSize)
        design.append(QByteArray(kDesignSize - design.size(), '\0'));
    qToLittleEndian<qint16>(value, design.data() + 2 * index);
}

ShowSettings LoadSettingsOnShow(TGlobals &g, SettingsStore &store, QByteArray &design) {
    ShowSettings r;
    // Bringing the block to exactly kDesignSize lets RegReadBinary copy into it and keeps later
    // word accesses inside it.
    if (design.size() != kDesignSize)
        design.resize(kDesignSize, '\0');
    RegKey key;
    if (RegOpenKeyRead(key, store, RegKeyPath())) {
        r.keyOpened = true;
        for (const RegSetting &row : kRegSettingsOnShow) {
            if (row.name == "design") {
                r.designRead = RegReadBinary(key, qname(row.name), design.data(), kDesignSize);
                // The read fails when the value is missing or longer than kDesignSize; words 18
                // and 19 then get 10 and 9, and the rest of the block is left as it was. A shorter
                // stored block counts as read and overwrites only its own bytes.
                if (!r.designRead) {
                    SetDesignWord(design, 18, 10);
                    SetDesignWord(design, 19, 9);
                }
            } else if (row.name == "PosTop") {
                // The position keeps the row's fixed default of -40 and gets no range check.
                r.PosTop = RegReadInteger(key, qname(row.name), qint32(row.def));
            } else if (row.name == "PosLeft") {
                r.PosLeft = RegReadInteger(key, qname(row.name), qint32(row.def));
            } else {
                applyRow(g, key, row);
            }
        }
        RegCloseKey(key);
    }
    // These copies run even when the key is missing, so the three flags always follow KLV, KBV and
    // KCA.
    g.KommentarErsetzen = g.KLV;
    g.KommentarVorschlagen = g.KBV;
    g.KommentarKonstant = g.KCA;
    return r;
}

bool LoadSettingsOnActivate(TGlobals &g, SettingsStore &store) {
    RegKey key;
    // Without the key nothing is read and every field keeps its value.
    if (!RegOpenKeyRead(key, store, RegKeyPath()))
        return false;
    // Rows are applied in table order.
    for (const RegSetting &row : kRegSettings)
        applyRow(g, key, row);
    RegCloseKey(key);
    return true;
}

bool WriteSetting(const RegKey &key, const TGlobals &g, std::string_view name) {
    const RegSetting *row = findRow(name);
    const Binding *b = findBinding(name);
    // "design", "PosTop" and "PosLeft" have rows but no binding, so they fail here, as does an
    // unknown name.
    if (!row || !b)
        return false;
    const QString n = qname(name);
    const Val v = b->get(g);
    switch (row->kind) {
    case RegKind::Double:
        return RegWriteDouble(key, n, v.d);
    case RegKind::DWord:
        return RegWriteInteger(key, n, qint32(v.n));
    case RegKind::Bool:
        // Written as a DWORD 0 or 1, matching the Bool reader.
        return RegWriteBool(key, n, v.n != 0);
    case RegKind::Byte:
        return RegWriteByte(key, n, quint8(v.n));
    case RegKind::String:
        return RegWriteString(key, n, v.s);
    case RegKind::Binary:
        // Blocks are not written through the table.
        return false;
    }
    return false;
}

bool SaveSettingsOnClose(SettingsStore &store, const QByteArray &design, bool writePosition,
                         qint32 top, qint32 left) {
    RegKey key;
    if (!RegCreateKeyWrite(key, store, RegKeyPath()))
        return false;
    QByteArray d = design;
    // The copy is padded or cut to kDesignSize, so the stored block always has that size.
    if (d.size() != kDesignSize)
        d.resize(kDesignSize, '\0');
    bool ok = RegWriteBinary(key, QStringLiteral("design"), d.constData(), kDesignSize);
    if (writePosition) {
        // The write comes before `&& ok`, so a failed design write does not skip the position
        // writes; ok only collects failures.
        ok = RegWriteInteger(key, QStringLiteral("PosTop"), top) && ok;
        ok = RegWriteInteger(key, QStringLiteral("PosLeft"), left) && ok;
    }
    RegCloseKey(key);
    return ok;
}
