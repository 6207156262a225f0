// The multiple-return dialog's logic: the person's copies from the records,
// the two modes, the answers without a selection and the comment edit.

#include "tests/lending/KursFixture.h"

namespace {
QStringList captions(const MultiRueckLogic &m) {
    QStringList r;
    for (const auto &row : m.rows)
        r << row.caption + (row.checked ? QStringLiteral("+") : QString());
    return r;
}
} // namespace

// Runs the same records in the short and the long layout. Three copies are lent to person 17 and
// one to person 23. Only person 17's three rows may appear, all checked. Their copy numbers are
// padded to three digits in the short layout and to four in the long one.
TEST(MultiRueck, CopiesComeFromTheRecordsInBothLayouts) {
    for (bool shortMode : {true, false}) {
        KursWorld k(shortMode);
        // Renumbering the tenth copy to 12 makes the caption 012 or 0012. The row therefore takes
        // the copy's stored number, not its position in the set.
        k.copy(10)->Nummer = 12;
        for (int nr : {3, 7, 12})
            k.ma->FindExemplar(nr)->Ausleihen(17, Day(2026, 9, 1));
        // Lent to another person, so it must not show up in person 17's list.
        k.ma->FindExemplar(1)->Ausleihen(23, Day(2026, 9, 1));
        MultiRueckLogic m(k.s);
        // With false as the second argument the dialog is in return mode, and every copy the
        // person holds starts checked.
        m.Prepare(17, false, k.sig, false);
        EXPECT_EQ(m.Label4, QStringLiteral("Anna Berg"));
        EXPECT_EQ(m.Label5, k.sig);
        EXPECT_EQ(captions(m), shortMode ? QStringList({"003+", "007+", "012+"})
                                         : QStringList({"0003+", "0007+", "0012+"}));
    }
    // Five copies in the long layout (a column text of 28 characters).
    KursWorld k(false);
    for (int nr : {1, 2, 4, 8, 9})
        k.copy(nr)->Ausleihen(17, 0);
    MultiRueckLogic m(k.s);
    m.Prepare(17, false, k.sig, false);
    ASSERT_EQ(m.rows.size(), 5);
    EXPECT_EQ(m.rows[4].datum, QStringLiteral("unbekannt"));
}

// In correction mode only the lending of the fixture's current day starts checked, and its date
// reads "heute". Confirming marks that copy returned and also takes the lending back, so its count
// drops to 0. The older lending stays unchecked and untouched.
TEST(MultiRueck, CorrectionChecksTodaysLendingAndUndoesIt) {
    KursWorld k;
    k.copy(3)->Ausleihen(17, Day(2026, 12, 12));
    k.copy(4)->Ausleihen(17, Day(2026, 12, 5));
    MultiRueckLogic m(k.s);
    m.Prepare(17, true, k.sig, true);
    EXPECT_EQ(captions(m), QStringList({"003+", "004"}));
    EXPECT_EQ(m.rows[0].datum, QStringLiteral("heute"));
    EXPECT_EQ(m.rows[1].datum, QStringLiteral("05.12.2026"));
    const auto t = m.FormActivate();
    EXPECT_EQ(t.caption, QStringLiteral("Ausleihe-Korrektur"));
    EXPECT_TRUE(t.Button1Visible);
    EXPECT_TRUE(m.CheckBox1);
    // Button2Click gives 1 when the dialog closes and 0 when it stays open, as the tests below
    // also show.
    EXPECT_EQ(m.Button2Click(), 1);
    EXPECT_TRUE(k.copy(3)->Zurueck);
    EXPECT_EQ(k.copy(3)->AnzahlAusleihen, 0); // the lending is undone
    EXPECT_FALSE(k.copy(4)->Zurueck);
    EXPECT_TRUE(m.Changed);
}

// With every check cleared, confirming asks first. In return mode Yes keeps the dialog open and No
// closes it without returning anything. In correction mode with no lending of the current day, a
// notice with only an Ok button is shown and the dialog stays open.
TEST(MultiRueck, NoSelectionAnswers) {
    KursWorld k;
    k.copy(3)->Ausleihen(17, Day(2026, 9, 1));
    k.copy(4)->Ausleihen(17, Day(2026, 9, 1));
    MultiRueckLogic m(k.s);
    m.Prepare(17, false, k.sig, false);
    EXPECT_FALSE(m.FormActivate().Button1Visible);
    for (auto &r : m.rows)
        r.checked = false;
    const QString q =
        QStringLiteral("Sie haben kein Exemplar ausgewählt.\rMöchten Sie die Auswahl korrigieren?");
    // This prompt also checks the caption, unlike the shorter expectation below.
    k.prompts.expectFull(ask(q, MsgButton::Yes, QStringLiteral("Hinweis:")));
    EXPECT_EQ(m.Button2Click(), 0); // stays
    k.prompts.expect(q, MsgButton::No);
    EXPECT_EQ(m.Button2Click(), 1); // closes, nothing returned
    EXPECT_FALSE(k.copy(3)->Zurueck);
    EXPECT_FALSE(m.Changed);
    MultiRueckLogic c(k.s);
    c.Prepare(17, true, k.sig, true); // nothing of today: nothing checked
    k.prompts.expectFull(
        ask(QStringLiteral("Sie haben kein Exemplar ausgewählt."), MsgButton::Ok, "Hinweis:"));
    EXPECT_EQ(c.Button2Click(), 0);
}

// A comment edited for a row is written to its copy even when the row ends up unchecked, trimmed
// of surrounding spaces. The other, still checked copy is returned.
TEST(MultiRueck, EditedCommentStaysWithAnUncheckedCopy) {
    KursWorld k;
    k.copy(3)->Ausleihen(17, Day(2026, 9, 1));
    k.copy(4)->Ausleihen(17, Day(2026, 9, 1));
    k.copy(3)->Kommentar = QStringLiteral("alt");
    MultiRueckLogic m(k.s);
    m.Prepare(17, false, k.sig, true);
    m.FormActivate();
    EXPECT_EQ(m.CommentPrompt(0), QStringLiteral("Kommentar für Exemplar 003"));
    m.SetComment(0, QStringLiteral("  Seite 4 fehlt "));
    // In return mode CheckBox1 is still unset after the comment edit.
    EXPECT_FALSE(m.CheckBox1);
    m.rows[0].checked = false;
    EXPECT_EQ(m.Button2Click(), 1);
    EXPECT_FALSE(k.copy(3)->Zurueck);
    EXPECT_EQ(k.copy(3)->Kommentar, QStringLiteral("Seite 4 fehlt"));
    EXPECT_TRUE(k.copy(4)->Zurueck);
}
