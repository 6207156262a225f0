/*
 * Tests the settings loader against an in-memory key store and against a file-backed one. Each
 * test writes values through the RegWrite* calls or WriteSetting, then calls LoadSettingsOnShow
 * for the layout record and window position, or LoadSettingsOnActivate for everything else, and
 * checks the TGlobals fields that result. A value only counts as present once RegCreateKeyWrite
 * has made the settings key; without that key both loaders leave the state alone. The cases cover
 * table defaults, range clamping, fallbacks for empty strings, byte- and bit-sized values, and a
 * write-then-read round trip into a second fresh state.
 */
#include "records/SettingsLoad.h"

#include "platform/QSettingsStore.h"
#include "records/Globals.h"
#include "records/RegFunc.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own state g and an empty store. w stays unbound until withKey creates the
// settings key, so a test that never calls it sees a store with no key at all.
struct SettingsLoadTest : ::testing::Test {
    TestWorld world;
    TGlobals &g = *world.g;
    MemorySettingsStore store;
    RegKey w;

    // Creates the settings key in store and binds w to it, so the RegWrite* calls have somewhere
    // to write.
    void withKey() { ASSERT_TRUE(RegCreateKeyWrite(w, store, RegKeyPath())); }
    QString s(const char *t) { return QString::fromUtf8(t); }
};

// With no key, both loaders report failure and change nothing. ScannerYZ, set by hand here,
// survives, and the layout record is still brought up to its full size of kDesignSize.
TEST_F(SettingsLoadTest, WithoutKeyEverythingKeepsItsStartValue) {
    g.ScannerYZ = true;
    QByteArray design;
    const ShowSettings show = LoadSettingsOnShow(g, store, design);
    EXPECT_FALSE(show.keyOpened);
    EXPECT_FALSE(show.designRead);
    EXPECT_FALSE(LoadSettingsOnActivate(g, store));
    EXPECT_TRUE(g.Stufenwahl);
    EXPECT_EQ(g.MinSch, 34);
    EXPECT_EQ(g.lzx, 0);
    EXPECT_EQ(g.SeitenrandLinks, 2.0);
    EXPECT_TRUE(g.ScannerYZ);
    EXPECT_FALSE(g.ShortSignatureMode);
    EXPECT_EQ(g.GradeLabels, QStringList({s("E"), s("QI"), s("QII"), QString()}));
    // The working states follow the start values all the same.
    EXPECT_TRUE(g.KommentarErsetzen);
    EXPECT_FALSE(g.KommentarVorschlagen);
    EXPECT_FALSE(g.KommentarKonstant);
    EXPECT_EQ(design.size(), kDesignSize);
    EXPECT_FALSE(show.positionUsable());
}

TEST_F(SettingsLoadTest, KeyWithoutValuesGivesTheTableDefaults) {
    // Once the key exists, each absent value takes its table default. The Y/Z swap, PC speaker,
    // DefName, LehrerKlasse and Flags are the exceptions: they keep what was set before the load.
    withKey();
    g.ScannerYZ = true;
    g.PCSpeakerTon = true;
    g.NummerZaehlerAus = false;
    g.ScanStartGross = true;
    g.JahrgangsAusleihe = true;
    g.Flags = 3;
    g.DefName = s("Schule.bd");
    g.LehrerKlasse = s("Lehrer");
    ASSERT_TRUE(LoadSettingsOnActivate(g, store));

    EXPECT_FALSE(g.Stufenwahl);
    EXPECT_EQ(g.MinSch, 50);
    EXPECT_EQ(g.lzx, 4);
    EXPECT_EQ(g.SeitenrandOben, 1.5);
    EXPECT_EQ(g.SeitenrandLinks, 1.5);
    EXPECT_EQ(g.SeitenrandRechts, 1.0);
    EXPECT_EQ(g.SeitenrandUnten, 1.5);
    EXPECT_EQ(g.ColA, 0x02D0E8D0u);
    EXPECT_EQ(g.ColR, 0x02E0D0E8u);
    EXPECT_EQ(g.BkC, 5);
    EXPECT_EQ(g.BkH, 3);
    EXPECT_EQ(g.JgStart, 12);
    EXPECT_EQ(g.JgEnde, 13);
    EXPECT_TRUE(g.PwV && g.PwL && g.PwB);
    EXPECT_FALSE(g.M1R);
    // Option byte: short layout, counter off, "$" start forced by short mode,
    // other bits off; Y/Z swap and PC speaker keep their values.
    EXPECT_TRUE(g.ShortSignatureMode);
    // In short mode the signature length is 5. The stored-values test shows 8 when short mode is
    // off.
    EXPECT_EQ(g.SigLen, 5);
    EXPECT_TRUE(g.NummerZaehlerAus);
    EXPECT_FALSE(g.ScanStartGross);
    EXPECT_FALSE(g.JahrgangsAusleihe);
    EXPECT_FALSE(g.KommBearbErlauben);
    EXPECT_FALSE(g.NumericSignatureSort);
    EXPECT_TRUE(g.ScannerYZ);
    EXPECT_TRUE(g.PCSpeakerTon);
    // Folders and names.
    EXPECT_EQ(g.DatenPfad, g.ProgDir);
    EXPECT_EQ(g.ImportPfad, g.ProgDir);
    EXPECT_EQ(g.SichrgPfad, QString());
    EXPECT_EQ(g.DefName, s("Schule.bd"));
    EXPECT_EQ(g.LehrerKlasse, s("Lehrer"));
    EXPECT_EQ(g.Flags, 3);
    // SNL 3 yields the format %.3d, so student numbers are padded to three digits.
    EXPECT_EQ(g.SNL, 3);
    EXPECT_EQ(g.SchuelerNrFormat, s("%.3d"));
    EXPECT_EQ(g.GradeLabels, QStringList({QString(), QString(), QString(), QString()}));
}

TEST_F(SettingsLoadTest, BackupCountsAreKeptInRange) {
    withKey();
    struct Case {
        qint32 bkc, bkh, wantC, wantH;
    };
    // Traced through the cases: BkC keeps 1 to 60 and BkH keeps 1 to 26, and each falls back on
    // its own to 5 or 3, so {60, 27} gives 60 and 3. 65537 is 0x10001; only its low 16 bits, which
    // are 1, are checked, and 1 is in range for both.
    const Case cases[] = {
        {0, 0, 5, 3},   {61, 31, 5, 3}, {60, 27, 60, 3},
        {1, 26, 1, 26}, {-1, -1, 5, 3}, {65537, 65537, 1, 1}, // 16 bits kept, then checked
    };
    for (const Case &c : cases) {
        RegWriteInteger(w, s("BkC"), c.bkc);
        RegWriteInteger(w, s("BkH"), c.bkh);
        LoadSettingsOnActivate(g, store);
        EXPECT_EQ(g.BkC, c.wantC) << c.bkc;
        EXPECT_EQ(g.BkH, c.wantH) << c.bkh;
    }
}

TEST_F(SettingsLoadTest, StoredValuesAreApplied) {
    withKey();
    RegWriteDouble(w, s("Oben"), 0.8);
    RegWriteInteger(w, s("ColA"), qint32(0xFF0000));
    RegWriteBool(w, s("M1R"), true);
    // Four bits of the option byte are set at once. The expectations from ShortSignatureMode down
    // to ScannerYZ fix which flags these bits turn on and off.
    RegWriteByte(w, s("ScaYZ"), 0x04 | 0x08 | 0x40 | 0x80);
    RegWriteInteger(w, s("JgStart"), 11);
    RegWriteInteger(w, s("JgEnde"), 12);
    RegWriteBool(w, s("PwB"), false);
    RegWriteInteger(w, s("MinSch"), 100);
    RegWriteByte(w, s("SNL"), 4);
    RegWriteByte(w, s("SNR_KL"), 1);
    // An empty import folder falls back to ProgDir, and an empty DefName falls back to
    // Biblioth.bd, as the checks below show.
    RegWriteString(w, s("ImportPfad"), QString());
    // Stored without a trailing slash; the load adds one, giving /daten/.
    RegWriteString(w, s("DatenPfad"), s("/daten"));
    RegWriteString(w, s("SichrgPfad"), s("/sicher/"));
    RegWriteString(w, s("DefName"), QString());
    RegWriteString(w, s("Leh-Kl"), s("Lk"));
    RegWriteInteger(w, s("lzx"), 2);
    RegWriteByte(w, s("Flags"), 1);
    RegWriteString(w, s("st10"), s("EF"));
    RegWriteString(w, s("st11"), s("Q1"));
    RegWriteInteger(w, s("Stufenwahl"), 256); // low byte 0
    ASSERT_TRUE(LoadSettingsOnActivate(g, store));

    EXPECT_EQ(g.SeitenrandOben, 0.8);
    EXPECT_EQ(g.ColA, 0xFF0000u);
    EXPECT_TRUE(g.M1R);
    EXPECT_FALSE(g.ShortSignatureMode);
    EXPECT_EQ(g.SigLen, 8);
    EXPECT_EQ(g.NrLen, 4);
    EXPECT_FALSE(g.NummerZaehlerAus);
    EXPECT_TRUE(g.ScanStartGross);
    EXPECT_TRUE(g.JahrgangsAusleihe);
    EXPECT_TRUE(g.NumericSignatureSort);
    EXPECT_FALSE(g.ScannerYZ);
    EXPECT_EQ(g.JgStart, 11);
    EXPECT_EQ(g.JgEnde, 12);
    EXPECT_FALSE(g.PwB);
    EXPECT_EQ(g.MinSch, 100);
    EXPECT_EQ(g.SchuelerNrFormat, s("%.4d"));
    // SNL 4 gives %.4d, so 7 is formatted as 0007.
    EXPECT_EQ(g.FormatSchuelerNr(7), s("0007"));
    EXPECT_TRUE(g.SNR_KL);
    EXPECT_EQ(g.ImportPfad, g.ProgDir);
    EXPECT_EQ(g.DatenPfad, s("/daten/"));
    EXPECT_EQ(g.SichrgPfad, s("/sicher/"));
    EXPECT_EQ(g.DefName, s("Biblioth.bd"));
    EXPECT_EQ(g.LehrerKlasse, s("Lk"));
    EXPECT_EQ(g.lzx, 2);
    EXPECT_EQ(g.Flags, 1);
    EXPECT_EQ(g.GradeLabels, QStringList({s("EF"), s("Q1"), QString(), QString()}));
    EXPECT_FALSE(g.Stufenwahl);
}

// Values outside what the options accept are clamped on load: -5 becomes 0, and the largest 32-bit
// integer becomes 100.
TEST_F(SettingsLoadTest, GradeRangeThatNoDialogWritesIsClamped) {
    withKey();
    RegWriteInteger(w, s("JgStart"), -5);
    RegWriteInteger(w, s("JgEnde"), 2147483647);
    LoadSettingsOnActivate(g, store);
    EXPECT_EQ(g.JgStart, 0);
    EXPECT_EQ(g.JgEnde, 100);
    EXPECT_EQ(g.JahrgangOfKlasse(g.LehrerKlasse), 102);
}

TEST_F(SettingsLoadTest, WrittenSettingsReadBackIntoAFreshState) {
    g.SeitenrandUnten = 2.25;
    g.ColR = 0x00112233;
    g.ScannerYZ = true;
    g.ShortSignatureMode = false;
    g.KommBearbErlauben = true;
    g.JgEnde = 12;
    g.BkC = 9;
    g.BkH = 26;
    g.SNL = 5;
    g.SichrgPfad = s("/x/");
    g.LehrerKlasse = s("LuL");
    g.GradeLabels = QStringList({s("A"), s("B"), s("C"), s("D")});
    g.Stufenwahl = true;
    // With KLV off and KBV on, the fresh state is expected to come back suggesting comments rather
    // than replacing them, unlike the start values.
    g.KLV = false;
    g.KBV = true;
    g.SondereintragDrucken = true;
    withKey();
    for (const auto &row : kRegSettings)
        EXPECT_TRUE(WriteSetting(w, g, row.name)) << row.name;
    // The on-show rows succeed except for design, PosTop and PosLeft, which the caller writes
    // through SaveSettingsOnClose instead.
    for (const auto &row : kRegSettingsOnShow)
        EXPECT_EQ(WriteSetting(w, g, row.name),
                  row.name != "design" && row.name != "PosTop" && row.name != "PosLeft")
            << row.name;
    // Checks the stored types and sizes: the option byte as one byte equal to OptionsToByte, BkC
    // as a DWord, a margin as an 8-byte double, and SNL as one byte.
    EXPECT_EQ(store.value(QString(), s("ScaYZ"))->data, QByteArray(1, char(g.OptionsToByte())));
    EXPECT_EQ(int(store.value(QString(), s("BkC"))->type), int(RegType::DWord));
    EXPECT_EQ(store.value(QString(), s("Oben"))->data.size(), 8);
    EXPECT_EQ(store.value(QString(), s("SNL"))->data.size(), 1);

    // A second world starts from start values, so every match below must come from the store.
    TestWorld other;
    TGlobals &h = *other.g;
    QByteArray design;
    LoadSettingsOnShow(h, store, design);
    LoadSettingsOnActivate(h, store);
    EXPECT_EQ(h.SeitenrandUnten, 2.25);
    EXPECT_EQ(h.ColR, 0x00112233u);
    EXPECT_TRUE(h.ScannerYZ);
    EXPECT_FALSE(h.ShortSignatureMode);
    EXPECT_TRUE(h.KommBearbErlauben);
    EXPECT_EQ(h.JgEnde, 12);
    EXPECT_EQ(h.BkC, 9);
    EXPECT_EQ(h.BkH, 26);
    EXPECT_EQ(h.SchuelerNrFormat, s("%.5d"));
    EXPECT_EQ(h.SichrgPfad, s("/x/"));
    EXPECT_EQ(h.LehrerKlasse, s("LuL"));
    EXPECT_EQ(h.GradeLabels, g.GradeLabels);
    EXPECT_TRUE(h.Stufenwahl);
    EXPECT_FALSE(h.KommentarErsetzen);
    EXPECT_TRUE(h.KommentarVorschlagen);
    EXPECT_TRUE(h.SondereintragDrucken);
}

TEST_F(SettingsLoadTest, LayoutRecordAndPosition) {
    withKey();
    QByteArray design(kDesignSize, '\0');
    // Word 18 is set to 7 so that the absent case shows the loader overwriting it.
    SetDesignWord(design, 18, 7);

    // Absent: words 18 and 19 become 10 and 9.
    ShowSettings show = LoadSettingsOnShow(g, store, design);
    EXPECT_TRUE(show.keyOpened);
    EXPECT_FALSE(show.designRead);
    EXPECT_EQ(DesignWord(design, 18), 10);
    EXPECT_EQ(DesignWord(design, 19), 9);
    // -40 is what an absent position reads as, and positionUsable rejects it.
    EXPECT_EQ(show.PosTop, -40);
    EXPECT_FALSE(show.positionUsable());

    // A shorter stored record replaces only its own bytes; a longer one is not taken.
    design.fill('\x01');
    RegWriteBinary(w, s("design"), "\x02\x00", 2);
    show = LoadSettingsOnShow(g, store, design);
    EXPECT_TRUE(show.designRead);
    EXPECT_EQ(DesignWord(design, 0), 2);
    // The stored record is only two bytes long, so word 1 keeps the 0x01 fill in both of its
    // bytes, giving 0x0101.
    EXPECT_EQ(DesignWord(design, 1), 0x0101);
    const QByteArray tooLong(kDesignSize + 2, '\x05');
    RegWriteBinary(w, s("design"), tooLong.constData(), int(tooLong.size()));
    EXPECT_FALSE(LoadSettingsOnShow(g, store, design).designRead);

    // Written at close: the position only for a normal window.
    SetDesignWord(design, 0, 2);
    // With false, the window is not a normal one, so only the layout is written and PosTop keeps
    // its absent value of -40.
    ASSERT_TRUE(SaveSettingsOnClose(store, design, false, 0, 0));
    QByteArray back;
    show = LoadSettingsOnShow(g, store, back);
    EXPECT_TRUE(show.designRead);
    EXPECT_EQ(back, design);
    EXPECT_EQ(show.PosTop, -40);
    ASSERT_TRUE(SaveSettingsOnClose(store, design, true, -19, 30));
    show = LoadSettingsOnShow(g, store, back);
    EXPECT_EQ(show.PosTop, -19);
    EXPECT_EQ(show.PosLeft, 30);
    EXPECT_TRUE(show.positionUsable());
    // -25 lies outside what positionUsable accepts, while -19 above lies within it.
    RegWriteInteger(w, s("PosTop"), -25);
    EXPECT_FALSE(LoadSettingsOnShow(g, store, back).positionUsable());

    // When writes fail, SaveSettingsOnClose reports false.
    store.failWrites = true;
    EXPECT_FALSE(SaveSettingsOnClose(store, design, true, 1, 1));
}

TEST(SettingsFile, SettingsSurviveARestart) {
    TestWorld world;
    TGlobals &g = *world.g;
    g.SeitenrandOben = 0.7;
    // Extremes must round-trip unchanged: every bit of ColA, 65535 for MinSch, and a data path
    // with a non-ASCII letter.
    g.ColA = 0xFFFFFFFF;
    g.ShortSignatureMode = false;
    g.JahrgangsAusleihe = true;
    g.BkH = 26;
    g.MinSch = 65535;
    g.SNL = 4;
    g.DatenPfad = QStringLiteral("/Schule/Bücher/");
    g.GradeLabels =
        QStringList({QStringLiteral("EF"), QStringLiteral("Q1"), QStringLiteral("Q2"), QString()});
    g.Stufenwahl = false;
    const QString file = world.path(QStringLiteral("cfg/LQT.conf"));
    {
        QSettingsStore store(file);
        RegKey w;
        ASSERT_TRUE(RegCreateKeyWrite(w, store, RegKeyPath()));
        for (const auto &row : kRegSettings)
            ASSERT_TRUE(WriteSetting(w, g, row.name)) << row.name;
    }
    QSettingsStore store(file);
    TestWorld other;
    TGlobals &h = *other.g;
    ASSERT_TRUE(LoadSettingsOnActivate(h, store));
    EXPECT_EQ(h.SeitenrandOben, 0.7);
    EXPECT_EQ(h.ColA, 0xFFFFFFFFu);
    EXPECT_FALSE(h.ShortSignatureMode);
    EXPECT_TRUE(h.JahrgangsAusleihe);
    EXPECT_EQ(h.BkH, 26);
    EXPECT_EQ(h.MinSch, 65535);
    EXPECT_EQ(h.SchuelerNrFormat, QStringLiteral("%.4d"));
    EXPECT_EQ(h.DatenPfad, QStringLiteral("/Schule/Bücher/"));
    EXPECT_EQ(h.GradeLabels, g.GradeLabels);
    EXPECT_FALSE(h.Stufenwahl);
}

TEST(SettingsTable, EveryRowIsWired) {
    // Each row of the tables reaches the program state (or, for the layout
    // rows, the caller): writing it from a fresh state must succeed.
    MemorySettingsStore store;
    RegKey w;
    ASSERT_TRUE(RegCreateKeyWrite(w, store, RegKeyPath()));
    TestWorld world;
    for (const auto &row : kRegSettings)
        EXPECT_TRUE(WriteSetting(w, *world.g, row.name)) << row.name;
}

} // namespace
