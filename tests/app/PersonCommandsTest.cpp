// The person commands without widgets: number proposals, the Ok checks and
// the storing of the borrower dialog, the merge of twins, and the matching
// of the two search dialogs.

#include "app/PersonCommands.h"
#include "tests/support/FakePrompts.h"
#include "tests/app/PersonTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
const auto S = U16;
const auto Lend = LendCopy;

// True when every neighbouring pair compares at most 0 under CompareExemplare; sets with zero or
// one copy count as sorted.
bool CopiesSorted(const TBuchSatz *b) {
    for (int i = 1; i < b->Exemplare.Count(); ++i)
        if (CompareExemplare(b->Exemplare[i - 1], b->Exemplare[i]) > 0)
            return false;
    return true;
}

// Shared by the tests in which the counter is at 32767, the highest number.
const QString kCounterMsg =
    S(u"Die höchste mögliche Schülernummer wurde bereits vergeben,\res muss jetzt eine alte "
      u"freigewordene wiederverwendet werden.");

// A fresh world per test; the password callback counts its calls and answers with passwordGranted,
// so a test can refuse or grant the password.
struct SchErg : ::testing::Test {
    TestWorld w;
    TGlobals &g = *w.g;
    FakePrompts prompts;
    int passwordAsked = 0;
    bool passwordGranted = true;
    // Declared after g and prompts, so both exist when logic is built.
    SchErgLogic logic{g, prompts, [this] {
                          ++passwordAsked;
                          return passwordGranted;
                      }};
    TBuchSatz *set = nullptr;
    // Every test has this set, from which the loans below are lent.
    void SetUp() override { set = w.addSet(QStringLiteral("DE000001"), 5); }
    // A person with fixed names in class 5a, only the number varies.
    void person(int nr) { w.addSchueler(nr, QStringLiteral("Vor"), QStringLiteral("Nach"), QStringLiteral("5a")); }
};
} // namespace

// Empty, non-digit and signed text give nullopt; leading zeros are dropped ("007" is 7). Anything
// above 32767 gives 32768 instead of wrapping: "65536" would wrap to 0 in 16 bits, and the
// 23-digit value would overflow an int.
TEST(SchuelerNummer, ParsingNeverWrapsOrThrows) {
    struct Case {
        const char *text;
        std::optional<int> value;
    } cases[] = {{"", std::nullopt},   {"0", 0},           {"007", 7},
                 {"32767", 32767},     {"32768", 32768},   {"65536", 32768},
                 {"99999999999999999999999", 32768},       {"12a", std::nullopt},
                 {"-5", std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(ParseSchuelerNummer(QString::fromLatin1(c.text)), c.value) << c.text;
}

// The proposals of the add mode: reuse, counter, counter used up, unset counter, MinSch 0.
TEST_F(SchErg, ProposalsByNumberingMode) {
    struct Case {
        const char *name;
        bool reuse;
        quint16 zaehler;
        quint16 minSch;
        QString expected;
        bool readOnly, erschoepft, message;
    } cases[] = {
        {"reuse skips persons and orphan loans", true, 65535, 50, QStringLiteral("053"), false, false, false},
        {"counter proposes the next number", false, 120, 50, QStringLiteral("121"), true, false, false},
        {"counter used up reuses a free number", false, 32767, 50, QStringLiteral("053"), true, true, true},
        {"unset counter starts at MinSch", false, 65535, 50, QStringLiteral("053"), true, false, false},
        {"MinSch 0 never proposes 0", true, 65535, 0, QStringLiteral("001"), false, false, false},
    };
    // Numbers 50 and 51 are persons and 52 is an orphan loan, so the first free number from MinSch
    // 50 is 53, shown as "053".
    person(50);
    person(51);
    Lend(set, 1, 52); // an orphan loan
    // The same logic object is activated for every case, so Activate must recompute every field
    // from the globals.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counter 120 proposes 121 and locks the field; 32767 is used up, so a free number is
        // reused with a message; 65535 counts as unset and the search starts at MinSch; MinSch 0
        // still starts at 1.
        g.NummerZaehlerAus = c.reuse;
        g.NummerZaehler = c.zaehler;
        g.MinSch = c.minSch;
        // Only the used-up counter shows the message.
        if (c.message)
            prompts.expect(kCounterMsg);
        ASSERT_TRUE(logic.Activate());
        EXPECT_EQ(logic.nummer, c.expected);
        EXPECT_EQ(logic.nummerReadOnly, c.readOnly);
        EXPECT_EQ(logic.zaehlerErschoepft, c.erschoepft);
        EXPECT_EQ(logic.caption, S(u"Schüler hinzufügen"));
        EXPECT_TRUE(logic.sb1Visible);
        EXPECT_FALSE(logic.lIdVisible);
        // In add mode Ok starts disabled; the tests below call BOkClick directly.
        EXPECT_FALSE(logic.okEnabled);
    }
}

// With MinSch 1 and nothing taken, the reused number is 1, shown as "001".
TEST_F(SchErg, CounterUsedUpAcceptsTheReusedNumberAndNoNumberLeftAddsNobody) {
    g.NummerZaehlerAus = false;
    g.NummerZaehler = 32767;
    g.MinSch = 1;
    prompts.expect(kCounterMsg);
    ASSERT_TRUE(logic.Activate());
    EXPECT_EQ(logic.nummer, QStringLiteral("001"));
    logic.nachname = QStringLiteral("Neu");
    // The reused number is accepted although it is below the counter.
    EXPECT_EQ(logic.BOkClick(), SchErgLogic::OkResult::Close); // no counter rule
    EXPECT_EQ(logic.Store(), 1);
    EXPECT_EQ(g.NummerZaehler, 32767); // 1 does not raise it

    // Every number is taken: a clear message and no dialog.
    for (int n = 2; n <= 32767; ++n)
        g.Schuelerliste.Add(std::make_unique<TSchueler>(QString(), QString(), QStringLiteral("X"),
                                                        QString(), quint16(n)));
    // With reuse on, no free number is left either, and Activate reports it and returns false.
    g.NummerZaehlerAus = true;
    prompts.expect(SchErgLogic::kKeineNummerFrei);
    EXPECT_FALSE(logic.Activate());
}

TEST_F(SchErg, OkChecksInOrder) {
    g.NummerZaehlerAus = true;
    // Five-digit format, so the proposal below reads "00063".
    g.SNL = 5;
    g.SetSchuelerNrFormat();
    g.MinSch = 1;
    // Taken: persons 60 and 61, orphan loans 62 and 70; 64 stays free.
    person(60);
    person(61);
    Lend(set, 1, 62);
    Lend(set, 2, 70);
    ASSERT_TRUE(logic.Activate());
    logic.nachname = QStringLiteral("Neu");
    struct Case {
        const char *nummer;
        QString message;
        SchErgLogic::OkResult result;
        QString nummerAfter;
    } cases[] = {
        {"", SchErgLogic::kUnvollstaendig, SchErgLogic::OkResult::Stay, QString()},
        {"40000", S(u"Die Schülernummer ist ungültig. Wählen Sie eine kleinere als 32768!"),
         SchErgLogic::OkResult::StayFocusNumm, QStringLiteral("40000")},
        {"0", SchErgLogic::kNullUngueltig, SchErgLogic::OkResult::StayFocusNumm, QStringLiteral("0")},
        {"60",
         S(u"Die Schülernummer 60 ist bereits für Vor Nach vergeben.\rEs wird Ihnen die "
           u"nächstgrößere vorgeschlagen, die verfügbar ist!"),
         SchErgLogic::OkResult::StayFocusNumm, QStringLiteral("00063")},
        {"70",
         S(u"Für die angegebene Schülernummer gibt es zwar noch keinen Schüler, aber es sind auf "
           u"diese Nummer Bücher ausgeliehen.\rWählen Sie eine andere Schülernummer."),
         SchErgLogic::OkResult::StayFocusNumm, QStringLiteral("70")},
        {"64", QString(), SchErgLogic::OkResult::Close, QStringLiteral("64")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nummer);
        logic.nummer = QString::fromLatin1(c.nummer);
        if (!c.message.isEmpty())
            prompts.expect(c.message);
        EXPECT_EQ(logic.BOkClick(), c.result);
        EXPECT_EQ(logic.nummer, c.nummerAfter);
    }
    // A cleared surname after Ok was enabled.
    logic.nummer = QStringLiteral("64");
    // Blanks only count as empty, so the surname is checked trimmed.
    logic.nachname = QStringLiteral("  ");
    prompts.expect(SchErgLogic::kUnvollstaendig);
    EXPECT_EQ(logic.BOkClick(), SchErgLogic::OkResult::Stay);
}

// With the counter at 120, a lower number such as 100 is refused and the message names counter
// plus one.
TEST_F(SchErg, CounterRuleAndOrphanLoanQuestion) {
    g.NummerZaehlerAus = false;
    g.NummerZaehler = 120;
    ASSERT_TRUE(logic.Activate());
    logic.nachname = QStringLiteral("Neu");
    logic.nummer = QStringLiteral("100");
    prompts.expect(S(u"Die Einstellungen sehen vor, dass keine bisher verwendete Schülernummer "
                     u"wiederverwendet werden darf.Wählen Sie als Schülernummer bitte 121!"));
    EXPECT_EQ(logic.BOkClick(), SchErgLogic::OkResult::Stay);
    logic.nummer = QStringLiteral("121");
    EXPECT_EQ(logic.BOkClick(), SchErgLogic::OkResult::Close);
    // Storing a number above the counter raises the counter to it.
    EXPECT_EQ(logic.Store(), 121);
    EXPECT_EQ(g.NummerZaehler, 121);

    // Orphan loans with the lock off: a question and the password.
    g.NummerZaehlerAus = true;
    // With the counter off and the lock off, an orphan-loan number leads to a Yes/No question
    // instead of a plain refusal.
    g.NummerSperreAus = true;
    Lend(set, 3, 130);
    ASSERT_TRUE(logic.Activate());
    logic.nachname = QStringLiteral("Wieder");
    logic.nummer = QStringLiteral("130");
    const FakePrompts::Expect q{
        S(u"Für die angegebene Schülernummer ist bereits mindestens 1 Buch ausgeliehen, obwohl in "
          u"der Schülerliste kein Schüler mit dieser Nummer existiert (siehe Menü "
          u"Extras/Prüfen).\rMöchten Sie diese Nummer dennoch verwenden?\r\r(Dies ist Ihnen mit "
          u"großen Bedenken nur aus einem Grund gestattet:\rSie können so einen versehentlich "
          u"gelöschten Schüler, der noch Bücher ausgeliehen hat, leicht wieder neu eingeben.\rSie "
          u"benötigen für diese Aktion das Chef-Passwort, wenn ein solches deklariert ist!)"),
        MsgButton::No, S(u"VORSICHT!"), MsgButtons::YesNo, MsgButton::No};
    prompts.expectFull(q);
    // No: the dialog stays and the password is not asked.
    EXPECT_EQ(logic.BOkClick(), SchErgLogic::OkResult::Stay);
    EXPECT_EQ(passwordAsked, 0);
    FakePrompts::Expect yes = q;
    yes.answer = MsgButton::Yes;
    passwordGranted = false;
    prompts.expectFull(yes);
    // Yes but the password refused: the dialog stays with the focus on the number.
    EXPECT_EQ(logic.BOkClick(), SchErgLogic::OkResult::StayFocusNumm);
    passwordGranted = true;
    prompts.expectFull(yes);
    EXPECT_EQ(logic.BOkClick(), SchErgLogic::OkResult::Close);
    // Asked once for each Yes.
    EXPECT_EQ(passwordAsked, 2);
    EXPECT_EQ(logic.Store(), 130);
    QList<TExemplar *> loans;
    g.Buchliste.CollectAusleihen(loans, 130);
    // Number 130 is reused, so the loan lent to it now belongs to the new person.
    EXPECT_EQ(loans.size(), 1); // the new person holds the loan
}

TEST_F(SchErg, EditStoresTrimmedFieldsAndRemovesTheIdOnlyOnOk) {
    TSchueler *s = w.addSchueler(7, QStringLiteral("Eva"), QStringLiteral("Klein"), QStringLiteral("6b"));
    s->SchuelerID = 4711;
    // A non-zero editNummer switches the logic to editing that person.
    logic.editNummer = 7;
    ASSERT_TRUE(logic.Activate());
    EXPECT_EQ(logic.caption, S(u"Schülerdaten bearbeiten"));
    EXPECT_EQ(logic.idText, QStringLiteral("ID: 4711"));
    EXPECT_EQ(logic.nummer, QStringLiteral("7"));
    EXPECT_TRUE(logic.nummerReadOnly);
    const FakePrompts::Expect q{
        S(u"Möchten Sie die Schüler-ID löschen?\r\r(Dies kann nur in ganz seltenen Fällen sinnvoll "
          u"sein!)\r\rKlicken Sie zum Löschen  der ID auf 'Ja' und dann auf OK."),
        MsgButton::No, S(u"Löschen der Schüler-ID ist möglich ..."), MsgButtons::YesNo,
        MsgButton::No};
    prompts.expectFull(q);
    // Answered No: the ID stays shown.
    logic.RemoveIdClick();
    EXPECT_EQ(logic.idText, QStringLiteral("ID: 4711"));
    FakePrompts::Expect yes = q;
    yes.answer = MsgButton::Yes;
    prompts.expectFull(yes);
    logic.RemoveIdClick();
    EXPECT_TRUE(logic.idText.isEmpty());
    // Removing the ID is a change, so Ok becomes enabled.
    EXPECT_TRUE(logic.okEnabled);
    EXPECT_EQ(s->SchuelerID, 4711); // not before Ok

    // A view-only file keeps everything.
    g.ReadOnlyFile = true;
    // Store returns 0 and changes nothing while the file is view-only.
    EXPECT_EQ(logic.Store(), 0);
    EXPECT_EQ(s->SchuelerID, 4711);
    g.ReadOnlyFile = false;
    // The leading "von" of the trimmed surname is stored as Zusatz, the rest as surname; the class
    // is trimmed too.
    logic.nachname = QStringLiteral("  von Klein ");
    logic.klasse = QStringLiteral(" 7b ");
    EXPECT_EQ(logic.Store(), 7);
    EXPECT_EQ(s->SchuelerID, 0);
    EXPECT_EQ(s->Zusatz, QStringLiteral("von"));
    EXPECT_EQ(s->Nachname, QStringLiteral("Klein"));
    EXPECT_EQ(s->Klasse, QStringLiteral("7b"));
}

// --- merging ---

namespace {
// Not a gtest fixture: the constructor runs SetUp, so a loop can build a fresh world for every
// run.
struct MergeWorld {
    MergeWorld() { SetUp(); }
    TestWorld w;
    TGlobals &g = *w.g;
    // Two sets, so merged loans must come from both.
    TBuchSatz *de = nullptr, *ma = nullptr;
    void SetUp() {
        de = w.addSet(QStringLiteral("DE000001"), 6);
        ma = w.addSet(QStringLiteral("MA000001"), 6);
        w.addSchueler(57, QStringLiteral("Tim"), QStringLiteral("Tippe"), QStringLiteral("7a"));
        TSchueler *imp =
            w.addSchueler(212, QStringLiteral("Timo"), QStringLiteral("Import"), QStringLiteral("7c"));
        // Only 212 has an ID; 57 is its twin without one.
        imp->SchuelerID = 815;
        w.addSchueler(300, QStringLiteral("Zoe"), QStringLiteral("Andere"), QStringLiteral("8a"));
        Lend(de, 1, 57);
        Lend(ma, 2, 57);
        Lend(de, 3, 212);
        Lend(de, 4, 100); // somebody between the two numbers
        Lend(de, 5, 300);
        // Special entries naming each number in either person field.
        auto entry = [this](quint16 id, quint16 s1, quint16 s2) {
            g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("DE000001"), 6, id, 0,
                                                           Day(2026, 10, 1), s1, s2,
                                                           QStringLiteral("x"), 1, 1));
        };
        // Entries 1 and 2 name 57 in either person field; entry 3 names 212 with no second person.
        entry(1, 57, 300);
        entry(2, 300, 57);
        entry(3, 212, kKeinSchueler2);
        g.Sonderliste.SortBySchueler();
    }
    // Copy numbers of the person's loans, plus 100 for the MA set: 102 is copy 2 of MA000001.
    QList<int> loansOf(int nr) {
        QList<TExemplar *> l;
        g.Buchliste.CollectAusleihen(l, nr);
        QList<int> out;
        for (TExemplar *e : l)
            out << e->Nummer + (e->BuchSatz == ma ? 100 : 0);
        return out;
    }
};
} // namespace

TEST(Merge, BothDirectionsMoveLoansAndEntries) {
    struct Case {
        bool cb1, cb2;
        int survivor, gone;
        QString nachname, klasse;
    } cases[] = {
        {true, false, 57, 212, QStringLiteral("Import"), QStringLiteral("7c")},
        {false, false, 57, 212, QStringLiteral("Tippe"), QStringLiteral("7a")},
        {true, true, 212, 57, QStringLiteral("Import"), QStringLiteral("7c")},
        {false, true, 212, 57, QStringLiteral("Tippe"), QStringLiteral("7a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "cb1 " << c.cb1 << " cb2 " << c.cb2);
        // Started from either person: the result is the same.
        for (int start : {57, 212}) {
            // The merge changes the world, so each run gets a new one.
            MergeWorld t;
            const int partner = start == 57 ? 212 : 57;
            EXPECT_EQ(MergeSchueler(t.g, start, partner, c.cb1, c.cb2), c.survivor);
            const TSchueler *s = t.g.Schuelerliste.FindByNummer(c.survivor);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(t.g.Schuelerliste.FindByNummer(c.gone), nullptr);
            EXPECT_EQ(s->SchuelerID, 815);
            EXPECT_EQ(s->Nachname, c.nachname);
            EXPECT_EQ(s->Klasse, c.klasse);
            // Three persons minus the merged one.
            EXPECT_EQ(t.g.Schuelerliste.Count(), 2);
            QList<int> loans = t.loansOf(c.survivor);
            std::sort(loans.begin(), loans.end());
            // Copies 1 and 102 of 57 plus copy 3 of 212; the loans of 100 and 300 stay where they
            // were.
            EXPECT_EQ(loans, (QList<int>{1, 3, 102}));
            EXPECT_TRUE(t.loansOf(c.gone).isEmpty());
            EXPECT_TRUE(CopiesSorted(t.de));
            EXPECT_TRUE(CopiesSorted(t.ma));
            // Every entry names the survivor, in the list's order.
            EXPECT_EQ(t.g.Sonderliste.FindById(1)->Schueler, c.survivor);
            EXPECT_EQ(t.g.Sonderliste.FindById(2)->Schueler2, c.survivor);
            EXPECT_EQ(t.g.Sonderliste.FindById(3)->Schueler, c.survivor);
            // Renumbered entries keep the list sorted by person.
            for (int i = 1; i < t.g.Sonderliste.Count(); ++i)
                EXPECT_LE(CompareSoBySchueler(t.g.Sonderliste[i - 1], t.g.Sonderliste[i]), 0);
        }
    }
}

TEST(Merge, PartnerListHoldsOnlyTheOtherKind) {
    MergeWorld t;
    TGlobals &g = t.g;
    const TSchueler *typed = g.Schuelerliste.FindByNummer(57);
    // For 57, which has no ID, only persons with an ID are offered: 212 alone.
    std::vector<ListRow> rows = DoppelRows(g, *typed, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts, (QStringList{QStringLiteral("Import, Timo"), QStringLiteral("7c"),
                                          QStringLiteral("212"), QStringLiteral("815")}));
    // For 212, which has an ID, the persons without one are offered, in number order: 57, then
    // 300.
    rows = DoppelRows(g, *g.Schuelerliste.FindByNummer(212), 2);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key.schueler, 57);
    EXPECT_EQ(rows[1].key.schueler, 300);
    // Nobody with an ID: nothing to merge.
    g.Schuelerliste.FindByNummer(212)->SchuelerID = 0;
    EXPECT_TRUE(DoppelRows(g, *typed, 0).empty());
    // Without an ID on either side MergeSchueler returns 0 and nobody is removed.
    EXPECT_EQ(MergeSchueler(g, 57, 300, true, false), 0);
    EXPECT_EQ(g.Schuelerliste.Count(), 3);
}

// --- searches ---

TEST(Search, SplitSearchWords) {
    // Lower-cased, split at runs of blanks, no empty words.
    EXPECT_EQ(SplitSearchWords(QStringLiteral("  Mathe   KLASSE ")),
              (QStringList{QStringLiteral("mathe"), QStringLiteral("klasse")}));
    EXPECT_TRUE(SplitSearchWords(QStringLiteral("    ")).isEmpty());
    EXPECT_TRUE(SplitSearchWords(QString()).isEmpty());
}

TEST(Search, BookSetCriteria) {
    TBuchSatz m(QStringLiteral("Mathematik Klasse 7"), QStringLiteral("Lambacher"), QString(),
                QStringLiteral("MA000007"), QString(), QStringLiteral("Neuauflage 2020"));
    TBuchSatz d(QStringLiteral("Deutschbuch"), QStringLiteral("Klasse Verlag"), QString(),
                QStringLiteral("DE000001"), QString(), QString());
    struct Case {
        const char *sig, *titel, *bem;
        // Every word must occur as a substring: signature as a case-insensitive prefix, title
        // words in title joined directly to author, remark words in the remark. "buchklasse"
        // matches the end of "Deutschbuch" followed by the start of "Klasse Verlag"; "auflage
        // 2019" fails because 2019 is missing.
        bool m, d;
    } cases[] = {
        {"", "", "", true, true},                   // nothing typed: every set
        {"", "   ", "", true, true},                // blanks only: every set
        {"de", "", "", false, true},                // signature prefix, any case
        {"DE0000", "", "", false, true},
        {"", "mathe klasse", "", true, false},      // both words
        {"", "klasse mathe", "", true, false},      // in any order
        {"", "klasse", "", true, true},             // title plus author
        {"", "buchklasse", "", false, true},        // title followed directly by author
        {"", "mathe deutsch", "", false, false},
        {"", "", "auflage", true, false},
        {"", "", "auflage 2019", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sig << "|" << c.titel << "|" << c.bem);
        const QString sig = QString::fromLatin1(c.sig);
        const QStringList t = SplitSearchWords(QString::fromLatin1(c.titel));
        const QStringList b = SplitSearchWords(QString::fromLatin1(c.bem));
        EXPECT_EQ(BuchSatzPasst(m, sig, t, b), c.m);
        EXPECT_EQ(BuchSatzPasst(d, sig, t, b), c.d);
    }
}

TEST(Search, PersonRowsAndNumberLookup) {
    TestWorld w;
    w.addSchueler(7, QStringLiteral("Max"), QStringLiteral("Müller"), QStringLiteral("5a"));
    w.addSchueler(12, QStringLiteral("Mia"), QStringLiteral("meier"), QStringLiteral("6a"));
    w.addSchueler(3, QStringLiteral("Ben"), QStringLiteral("Adam"), QStringLiteral("7a"));
    // "M" matches surnames starting with m in any case; sorted by name, "meier" comes before
    // "Müller" and 3 ("Adam") is left out.
    std::vector<ListRow> rows = SchuelerSuchRows(*w.g, QStringLiteral("M"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts, (QStringList{QStringLiteral("012"), QStringLiteral("meier, Mia"),
                                          QStringLiteral("6a")}));
    EXPECT_EQ(rows[1].key.schueler, 7);
    rows = SchuelerSuchRows(*w.g, QString());
    EXPECT_EQ(rows.size(), 3u);
    // With all three rows sorted by name, 7 is the third row; "0003" still finds 3 in row 0; an
    // absent, overlong or empty number gives -1.
    EXPECT_EQ(RowOfSchuelerNummer(rows, QStringLiteral("7")), 2);
    EXPECT_EQ(RowOfSchuelerNummer(rows, QStringLiteral("0003")), 0);
    EXPECT_EQ(RowOfSchuelerNummer(rows, QStringLiteral("8")), -1);
    EXPECT_EQ(RowOfSchuelerNummer(rows, QStringLiteral("7777777777777777777777")), -1);
    EXPECT_EQ(RowOfSchuelerNummer(rows, QString()), -1);
}
