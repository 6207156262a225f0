// The user options: what Ok takes over, and what it writes.

#include "records/RegFunc.h"
#include "records/SettingsLoad.h"
#include "settings/OptionenLogic.h"
#include "tests/settings/OptionsTestSupport.h"

#include <gtest/gtest.h>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// The value names that one Ok with any change must write; the round-trip test checks each of them
// in the settings key.
const QStringList kWritten = {"ScaYZ", "KCA", "KLV", "KBV", "KBVk", "M1R", "ColA", "ColR",
                              "Leh-Kl", "Stufenwahl", "SoDruck", "st10", "st11", "st12", "st13"};

// Each test starts from the values the dialog would show for a fresh host, loaded in SetUp, and
// ok() stands for pressing Ok on them.
struct Optionen : ::testing::Test {
    FakeOptionsHost h;
    OptionenWerte w;
    void SetUp() override { w = LoadOptionen(h); }
    bool ok() { return ApplyOptionen(h, w); }
};
} // namespace

// With nothing changed, Ok succeeds, the settings key is never created and none of the three
// window refreshes is called.
TEST_F(Optionen, OkWithoutChangesWritesNothing) {
    EXPECT_TRUE(ok());
    EXPECT_FALSE(h.store.keyExists());
    EXPECT_EQ(h.hinweis + h.gradeChoices + h.groupChoices, 0);
}

// The font size and the groups-tab flag reach the host only; neither is a reason to write the
// settings.
TEST_F(Optionen, FontSizeAndGroupsTabApplyButWriteNothing) {
    w.fontSizes[size_t(OptionList::BLV2)] = 14;
    w.CheckBox1 = false;
    EXPECT_TRUE(ok());
    EXPECT_EQ(h.fonts[size_t(OptionList::BLV2)], 14);
    EXPECT_FALSE(h.groupsTab);
    EXPECT_FALSE(h.store.keyExists());
}

// Sizes that the combo of that list does not offer load as 0, and applying a 0 leaves the host's
// font as it was, while the offered 9 loads as itself; the size list for true runs 8 to 18 without
// 17.
TEST_F(Optionen, AFontSizeTheComboDoesNotOfferLeavesTheFont) {
    h.fonts[size_t(OptionList::LVSchue)] = 8; // its combo begins with 9
    h.fonts[size_t(OptionList::BLV1)] = 17;
    w = LoadOptionen(h);
    EXPECT_EQ(w.fontSizes[size_t(OptionList::LVSchue)], 0);
    EXPECT_EQ(w.fontSizes[size_t(OptionList::BLV1)], 0);
    EXPECT_EQ(w.fontSizes[size_t(OptionList::LVBue)], 9);
    EXPECT_TRUE(ok());
    EXPECT_EQ(h.fonts[size_t(OptionList::LVSchue)], 8);
    EXPECT_EQ(h.fonts[size_t(OptionList::BLV1)], 17);
    EXPECT_EQ(OptionenFontSizes(true),
              (QList<int>{8, 9, 10, 11, 12, 13, 14, 15, 16, 18}));
}

// Four changes, any of which alone causes a full write; the value types are checked on a few
// names, then a second world reads the same store.
TEST_F(Optionen, OneChangeWritesEveryValueWithItsStoredTypeAndAFreshLoadReadsThemBack) {
    w.Edit1 = QStringLiteral("  Leh ");
    w.ChkKmtAusl = true;         // KBV
    w.aliases[3] = QStringLiteral("Q4");
    w.AliasesEdited = true;
    w.Shape1 = 0x00FF0000;       // blue
    ASSERT_TRUE(ok());
    EXPECT_EQ(h.g.LehrerKlasse, QStringLiteral("Leh")); // trimmed
    EXPECT_EQ(h.groupChoices, 1);
    for (const QString &n : kWritten)
        EXPECT_TRUE(h.store.value(QString(), n).has_value()) << n.toStdString();
    EXPECT_EQ(h.store.value(QString(), "ScaYZ")->type, RegType::Binary);
    EXPECT_EQ(h.store.value(QString(), "ScaYZ")->data.size(), 1);
    EXPECT_EQ(h.store.value(QString(), "KCA")->type, RegType::DWord);
    EXPECT_EQ(h.store.value(QString(), "Leh-Kl")->type, RegType::String);
    EXPECT_EQ(h.store.value(QString(), "st13")->type, RegType::String);

    // The fresh world shares only the store with the host, so what it reads proves what was
    // written; ColA reads back as the written blue with 0x02000000 added, and the untouched label
    // at index 1 keeps its default.
    TestWorld fresh;
    QByteArray design;
    LoadSettingsOnShow(*fresh.g, h.store, design);
    ASSERT_TRUE(LoadSettingsOnActivate(*fresh.g, h.store));
    EXPECT_EQ(fresh.g->LehrerKlasse, QStringLiteral("Leh"));
    EXPECT_TRUE(fresh.g->KBV);
    EXPECT_EQ(fresh.g->KLV, h.g.KLV);
    EXPECT_EQ(fresh.g->GradeLabels.value(3), QStringLiteral("Q4"));
    EXPECT_EQ(fresh.g->GradeLabels.value(1), QStringLiteral("QI"));
    EXPECT_EQ(fresh.g->ColA, 0x02FF0000u); // the palette flag on top
    EXPECT_EQ(fresh.g->ColR, 0x02E0D0E8u);
    EXPECT_EQ(fresh.g->Stufenwahl, h.g.Stufenwahl);
}

// A store that refuses every write still lets Ok succeed: the expected message is shown once and
// the new value stays in the globals.
TEST_F(Optionen, SettingsTheStoreRefusesAreReportedAndHoldForThisRun) {
    h.store.failWrites = true;
    w.ChSoDruck = true;
    h.fake.expect(S(u"Die Einstellungen konnten nicht gespeichert werden.\rSie gelten nur bis zum "
                    u"Ende des Programms."));
    EXPECT_TRUE(ok());
    EXPECT_TRUE(h.g.SondereintragDrucken);
}

// Both settings are flipped from whatever was loaded, so the test holds for any default.
TEST_F(Optionen, ChangesCallTheWindowForWhatFollowsThem) {
    w.ChKlausMitJg = !w.ChKlausMitJg;
    w.RG_jhgWahl = 1 - w.RG_jhgWahl;
    w.CBsound = true;
    // Captured before Ok because the refill is expected to receive the grade list as it was before
    // the change.
    QStringList before;
    h.g.FillJahrgangList(before);
    ASSERT_TRUE(ok());
    EXPECT_EQ(h.hinweis, 1);
    EXPECT_EQ(h.gradeChoices, 1);
    EXPECT_EQ(h.previousGrades, before);
    EXPECT_TRUE(h.g.PCSpeakerTon);
    EXPECT_TRUE(h.store.keyExists());
}

// With Stufenwahl on, the label Q4 changes the grade list, so the refill gets the old list, whose
// entry 8 is still 13; the second pass edits nothing new, so the refill count stays 1 although the
// key is written.
TEST_F(Optionen, EditedGradeLabelsRefillTheGradeChoicesOnlyWhenTheListChanges) {
    h.g.Stufenwahl = true;
    w = LoadOptionen(h);
    w.aliases[3] = QStringLiteral("Q4"); // grade 13 by its label now
    w.AliasesEdited = true;
    ASSERT_TRUE(ok());
    EXPECT_EQ(h.gradeChoices, 1);
    EXPECT_EQ(h.previousGrades.value(8), QStringLiteral("13"));
    w = LoadOptionen(h);
    w.AliasesEdited = true; // edited back to the same texts
    ASSERT_TRUE(ok());
    EXPECT_EQ(h.gradeChoices, 1);
    EXPECT_TRUE(h.store.keyExists()); // still written
}

// Constructing the host with true sets the short mode: the scanner start choice is hidden and a
// changed RGSc does not reach ScanStartGross, while other scanner options such as CB_YZ are still
// applied.
TEST(OptionenShort, InShortSignatureModeTheScannerStartIsHiddenAndKept) {
    FakeOptionsHost h(true);
    h.g.ScanStartGross = false;
    OptionenWerte w = LoadOptionen(h);
    EXPECT_FALSE(w.RGScVisible);
    w.RGSc = 1;
    w.CB_YZ = true;
    ASSERT_TRUE(ApplyOptionen(h, w));
    EXPECT_FALSE(h.g.ScanStartGross);
    EXPECT_TRUE(h.g.ScannerYZ);
}

// The teachers' class never takes the name of an ordinary class or of nobody.
TEST(OptionenLehrer, AClassNameThatWouldTurnBorrowersIntoTeachersIsRefused) {
    // Whether a text is refused depends on the classes and grades of the test world; blanks are
    // trimmed before the check.
    struct Case {
        const char16_t *text;
        bool refused;
    } cases[] = {{u"", true},     {u"   ", true},   {u"7b", true},  {u"5", true},
                 {u"14", true},   {u"E", true},     {u"QII", true}, {u"01", false},
                 {u"Leh", false}, {u"4a", false},   {u"15", false}, {u"AG Chor", false}};
    // A fresh host per case keeps one case's refusal or write out of the next.
    for (const Case &c : cases) {
        FakeOptionsHost h;
        OptionenWerte w = LoadOptionen(h);
        w.Edit1 = QString::fromUtf16(c.text);
        w.ChSoDruck = true;
        // A refused name expects exactly one prompt: the text built by LehrerKlasseFehler for the
        // trimmed input, an Ok button and the dialog title.
        if (c.refused)
            h.fake.expectFull({LehrerKlasseFehler(h.g, w.Edit1.trimmed()), MsgButton::Ok,
                               QStringLiteral("Anwender-Optionen"), std::nullopt, std::nullopt});
        const bool applied = ApplyOptionen(h, w);
        EXPECT_EQ(applied, !c.refused) << w.Edit1.toStdString();
        // On refusal Ok returns false, both the globals and the dialog field fall back to Le, the
        // other change in the same Ok is not taken over and nothing is stored.
        if (c.refused) {
            EXPECT_EQ(h.g.LehrerKlasse, QStringLiteral("Le"));
            EXPECT_EQ(w.Edit1, QStringLiteral("Le"));
            EXPECT_FALSE(h.g.SondereintragDrucken); // nothing taken over
            EXPECT_FALSE(h.store.keyExists());
        } else {
            EXPECT_EQ(h.g.LehrerKlasse, QString::fromUtf16(c.text).trimmed());
        }
    }
}

// For 7b the message names grade 7; the empty name has its own text, and both end by keeping Le.
TEST(OptionenLehrer, TheMessageNamesTheGradeOfTheRefusedClass) {
    FakeOptionsHost h;
    EXPECT_EQ(LehrerKlasseFehler(h.g, QStringLiteral("7b")),
              S(u"„7b“ ist der Name einer Klasse der Klassenstufe 7 und kann nicht die Lehrerinnen "
                u"und Lehrer bezeichnen, sonst würden alle Personen dieser Klasse zu Lehrern.\rEs "
                u"bleibt bei „Le“."));
    EXPECT_EQ(LehrerKlasseFehler(h.g, QString()),
              S(u"Die Klassen-Bezeichnung für Lehrerinnen und Lehrer darf nicht leer sein, sonst "
                u"würden alle Personen ohne Klasse zu Lehrern.\rEs bleibt bei „Le“."));
}
