// The lending and return chains of the group desks, driven through the core
// with the copy, the person and the answers as a table.

#include "lending/DeskRules.h"
#include "tests/lending/KursFixture.h"

namespace {

const QString kZuHoch = QStringLiteral(
    "Möchten Sie dem Buchsatz MA012 Exemplare hinzufügen?\r\rJA: Exemplare 11 bis 012 ergänzen\r"
    "NEIN: Ausleihe-Sondereintrag erzeugen\rABBRECHEN: Eingabe verwerfen");
// Builds the "copy does not exist" question with the booking kind spliced in: "Ausleihe" in the
// lending cases and "Rückgabe" in the return cases, both from the Gap setup where copy 10 is
// absent.
const QString kFehlt(const QString &w) {
    return QStringLiteral("Das angebenen Exemplar existiert nicht.\rMöchten Sie für diese "
                          "Exemplarnummer einen ") +
           w + QStringLiteral("-Sondereintrag erzeugen?");
}
// Expected only when Anna (17) already holds the very copy typed, as in doubleEntry and doubleNo,
// where the request also says she has one.
const QString kDoppelt = QStringLiteral(
    "Nach aktuellem Stand hat Anna Berg genau diese Exemplar bereits erhalten!\rSie können daher "
    "auf die erneute Ausleihe verzichten oder einen Ausleihe-Sondereintrag einrichten.\r\r"
    "Möchten Sie einen Sondereintrag einrichten?");
// Asked when the person is flagged as already having a copy but the typed copy is free; answering
// No books nothing, yet the secondCopyNo case still expects the person field to be cleared.
const QString kZwei = QStringLiteral("Diese Person hat bereits ein Exemplar erhalten. Soll sie "
                                     "wirklich noch ein weiteres bekommen?");
// Return-side question for a copy that is in stock while a person is chosen; Yes leads to a return
// entry, not a booking.
const QString kNichtAusgeliehen =
    QStringLiteral("Dieses Exemplar nach ist aktuellem Stand nicht ausgeliehen!\rSoll trotzdem ein "
                   "Rückgabevermerk eingetragen werden?");
// Asked on a return without a chosen person when the copy is held by someone, withdrawn or held by
// an unknown number; Yes books the return.
const QString kUebernehmen =
    QStringLiteral("Soll dieses Buch wieder in den Bestand übernommen werden?");

// Frei changes nothing, so every copy stays as the fixture created it; the other values lend one
// copy before the chain runs, except Gap, which renumbers a copy.
enum class Setup { Frei, LentAnna, LentCarl, LentEva, Withdrawn, Unknown, Gap };

// Every lending setup uses the same day, so only the borrower differs; 999 is a borrower the
// return status later shows as "unbekannt (Nr. 999)", and Gap ignores nr entirely.
void prepare(KursWorld &k, Setup s, int nr) {
    switch (s) {
    case Setup::LentAnna:
        k.copy(nr)->Ausleihen(17, Day(2026, 9, 1));
        break;
    case Setup::LentCarl:
        k.copy(nr)->Ausleihen(23, Day(2026, 9, 1));
        break;
    case Setup::LentEva:
        k.copy(nr)->Ausleihen(30, Day(2026, 9, 1));
        break;
    case Setup::Withdrawn:
        k.copy(nr)->Ausleihen(kAusgeschieden, Day(2026, 9, 1));
        break;
    case Setup::Unknown:
        k.copy(nr)->Ausleihen(999, Day(2026, 9, 1));
        break;
    case Setup::Gap: // copy 10 becomes 11: 10 is missing below the highest number
        k.copy(10)->Nummer = 11;
        break;
    default:
        break;
    }
}

// One table row: the state before, the typed number and answers, then what the world must look
// like after GroupDeskCore::Lend.
struct LendCase {
    const char *name;
    Setup setup;
    QString nummer;
    // Passed on as hatSchonExemplar; it is what triggers kDoppelt or kZwei.
    bool schonEins;
    // Queued in order before the call, so the chain must ask exactly these texts in this sequence.
    std::vector<std::pair<QString, MsgButton>> prompts;
    int irrtum; // answer of FIrrtum; 0: not shown
    // expected
    int copyNr;
    int holder; // borrower of copyNr afterwards (0: in stock, -2: no such copy)
    // Exact status text; empty wherever nothing is booked and no entry is made.
    QString status;
    // Size of the special-entry list after the call; the fixture starts each case from a fresh
    // world.
    int entries;
    // Compared with GroupBooking::clearPerson; the tooHigh, missing and doubleNo cases that book
    // nothing expect false, while secondCopyNo expects true.
    bool personCleared;
};

} // namespace

class GroupLend : public ::testing::TestWithParam<LendCase> {};

// A new KursWorld per case keeps the cases independent; nothing carries over between rows.
TEST_P(GroupLend, ChainStep) {
    const LendCase &c = GetParam();
    KursWorld k;
    // For Gap the copyNr is irrelevant to preparing, but it still names the copy checked
    // afterwards (10, which then must not exist).
    prepare(k, c.setup, c.copyNr);
    for (const auto &[text, answer] : c.prompts)
        k.prompts.expect(text, answer);
    int irrtumShown = 0;
    // Replaces the conflict dialog: it counts how often it opens, checks that it opened for a
    // lending and returns the case's answer.
    k.host.onIrrtum = [&](IrrtumLogic &l) {
        ++irrtumShown;
        EXPECT_TRUE(l.IsAusleihe);
        // With answer 6 the dialog's own Button2Click is run on its Edit1 and must itself yield 6,
        // so its entry path executes before the answer reaches the core; otherEntry then expects
        // two entries while Carl (23) keeps copy 3.
        if (c.irrtum == 6) {
            EXPECT_EQ(l.Button2Click(l.Edit1), 6);
        }
        return c.irrtum;
    };
    GroupLendRequest r;
    r.signatur = k.sig;
    r.nummerText = c.nummer;
    // Always Anna Berg; the status texts and the holder 17 in the table depend on it.
    r.person = 17;
    // The surrounding spaces test trimming: a booked copy must carry exactly "neu".
    r.kommentar = QStringLiteral(" neu ");
    r.hatSchonExemplar = c.schonEins;
    const GroupBooking out = GroupDeskCore(k.s).Lend(r);
    // The conflict dialog opens exactly once when an answer is given and never otherwise.
    EXPECT_EQ(irrtumShown, c.irrtum ? 1 : 0);
    // Looked up after the call, so in tooHighAdd copy 12 exists only because Yes added it, while
    // in tooHighEntry the same lookup must find nothing.
    TExemplar *x = k.copy(c.copyNr);
    if (c.holder == -2) {
        EXPECT_EQ(x, nullptr);
    } else {
        ASSERT_NE(x, nullptr);
        // An in-stock copy counts as holder 0 whatever Schueler still holds; secondCopyNo relies
        // on this for copy 4.
        EXPECT_EQ(x->Zurueck ? 0 : x->Schueler, c.holder);
    }
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(k.w.g->Sonderliste.Count(), c.entries);
    EXPECT_EQ(out.clearPerson, c.personCleared);
    // Only a real booking must trim the comment, write the signature's temporary file, mark the
    // data modified and finish; entries and cancels skip these checks.
    if (out.booked) {
        EXPECT_EQ(x->Kommentar, QStringLiteral("neu"));
        EXPECT_TRUE(k.host.tempWrites.contains(k.sig));
        EXPECT_TRUE(k.w.g->Modified);
        EXPECT_TRUE(out.finish);
    }
}

// Status formats differ by path: a lending prints the copy number without leading zeros
// ("MA012-12"), an entry keeps it as typed ("MA012-012"). The case names become test names, so
// each must be unique and made of letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Steps, GroupLend,
    ::testing::Values(LendCase{"free",
                               Setup::Frei,
                               "003",
                               false,
                               {},
                               0,
                               3,
                               17,
                               "Ausleihe von MA012-3 an Anna Berg",
                               0,
                               true},
                      LendCase{"tooHighAdd",
                               Setup::Frei,
                               "012",
                               false,
                               {{kZuHoch, MsgButton::Yes}},
                               0,
                               12,
                               17,
                               "Ausleihe von MA012-12 an Anna Berg",
                               0,
                               true},
                      LendCase{"tooHighEntry",
                               Setup::Frei,
                               "012",
                               false,
                               {{kZuHoch, MsgButton::No}},
                               0,
                               12,
                               -2,
                               "Sondereintrag (A) über MA012-012 bei Anna Berg",
                               1,
                               false},
                      LendCase{"tooHighCancel",
                               Setup::Frei,
                               "012",
                               false,
                               {{kZuHoch, MsgButton::Cancel}},
                               0,
                               12,
                               -2,
                               "",
                               0,
                               false},
                      LendCase{"missingNo",
                               Setup::Gap,
                               "010",
                               false,
                               {{kFehlt("Ausleihe"), MsgButton::No}},
                               0,
                               10,
                               -2,
                               "",
                               0,
                               false},
                      LendCase{"missingEntry",
                               Setup::Gap,
                               "010",
                               false,
                               {{kFehlt("Ausleihe"), MsgButton::Yes}},
                               0,
                               10,
                               -2,
                               "Sondereintrag (A) über MA012-010 bei Anna Berg",
                               1,
                               false},
                      LendCase{"doubleEntry",
                               Setup::LentAnna,
                               "003",
                               true,
                               {{kDoppelt, MsgButton::Yes}},
                               0,
                               3,
                               17,
                               "Sondereintrag (A) über MA012-003 bei Anna Berg",
                               1,
                               false},
                      LendCase{"doubleNo",
                               Setup::LentAnna,
                               "003",
                               true,
                               {{kDoppelt, MsgButton::No}},
                               0,
                               3,
                               17,
                               "",
                               0,
                               false},
                      LendCase{"otherRebook",
                               Setup::LentCarl,
                               "003",
                               false,
                               {},
                               1,
                               3,
                               17,
                               "Ausleihe von MA012-3 an Anna Berg",
                               0,
                               true},
                      LendCase{
                          "otherCancel", Setup::LentCarl, "003", false, {}, 2, 3, 23, "", 0, false},
                      LendCase{"otherEntry",
                               Setup::LentCarl,
                               "003",
                               false,
                               {},
                               6,
                               3,
                               23,
                               "Sondereintrag (A) über MA012-3 bei Anna Berg",
                               2,
                               true},
                      LendCase{"withdrawnRebook",
                               Setup::Withdrawn,
                               "003",
                               false,
                               {},
                               1,
                               3,
                               17,
                               "Ausleihe von MA012-3 an Anna Berg",
                               0,
                               true},
                      LendCase{"secondCopyNo",
                               Setup::Frei,
                               "004",
                               true,
                               {{kZwei, MsgButton::No}},
                               0,
                               4,
                               0,
                               "",
                               0,
                               true},
                      LendCase{"secondCopyYes",
                               Setup::Frei,
                               "004",
                               true,
                               {{kZwei, MsgButton::Yes}},
                               0,
                               4,
                               17,
                               "Ausleihe von MA012-4 an Anna Berg",
                               0,
                               true}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {
// One return row: state before, the typed number, whether Anna is chosen and the problem panel is
// up, the answers, then the expected outcome of GroupDeskCore::Return.
struct ReturnCase {
    const char *name;
    Setup setup;
    QString nummer;
    bool withPerson;   // Anna chosen at the desk
    bool problemShown; // the problem panel is up
    std::vector<std::pair<QString, MsgButton>> prompts;
    QString caption; // caption of the first question, when checked
    // Conflict dialog answer, 0 when the dialog is not expected; 6 also queues the follow-up
    // question answered No.
    int irrtum;
    int copyNr;
    int holder; // afterwards; 0 in stock
    QString status;
    int entries;
    // Compared with whether the host wrote the signature's temporary file, which happens for
    // booked returns and in otherEntry.
    bool tempWritten;
};
} // namespace

class GroupReturn : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(GroupReturn, ChainStep) {
    const ReturnCase &c = GetParam();
    KursWorld k;
    prepare(k, c.setup, c.copyNr);
    for (const auto &[text, answer] : c.prompts)
        k.prompts.expect(text, answer);
    if (c.irrtum == 6) // the entry dialog asks whether to take the copy back as well
        k.prompts.expect(QStringLiteral("Bei Anna Berg und Carl Dorn wird ein Sondereintrag "
                                        "erzeugt.\r\rSoll außerdem das Exemplar als wieder "
                                        "verfügbar in den Bestand übernommen werden?"),
                         MsgButton::No);
    // Unlike the lending test, shows are not counted here; the dialog must only open in return
    // mode.
    k.host.onIrrtum = [&](IrrtumLogic &l) {
        EXPECT_FALSE(l.IsAusleihe);
        if (c.irrtum == 6) {
            EXPECT_EQ(l.Button2Click(l.Edit1), 6);
        }
        return c.irrtum;
    };
    GroupReturnRequest r;
    r.signatur = k.sig;
    r.nummerText = c.nummer;
    // Without withPerson the request keeps its default person, which drives the noPerson and
    // otherGrade paths.
    if (c.withPerson)
        r.person = 17;
    r.problemShown = c.problemShown;
    // Trailing space plus kommentarErsetzen: a booked return without a dialog must leave exactly
    // "Fleck" on the copy.
    r.kommentar = QStringLiteral("Fleck ");
    r.kommentarErsetzen = true;
    const GroupBooking out = GroupDeskCore(k.s).Return(r);
    // Only the caption of the first shown prompt is compared, and only when the case names one.
    if (!c.caption.isEmpty()) {
        ASSERT_FALSE(k.prompts.shown.empty());
        EXPECT_EQ(k.prompts.shown.front().caption, c.caption);
    }
    // The copy may be absent (Gap's copy 10), in which case the holder is not checked at all.
    if (TExemplar *x = k.copy(c.copyNr)) {
        EXPECT_EQ(x->Zurueck ? 0 : x->Schueler, c.holder);
    }
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(k.w.g->Sonderliste.Count(), c.entries);
    EXPECT_EQ(k.host.tempWrites.contains(k.sig), c.tempWritten);
    // After a conflict dialog the comment is not checked, since the dialog path decides what is
    // written.
    if (out.booked && c.irrtum == 0) {
        EXPECT_EQ(k.copy(c.copyNr)->Kommentar, QStringLiteral("Fleck"));
    }
}

// Regular returns print the copy with four digits ("MA012-0003") while entries keep the typed form
// ("MA012-3", "MA012-010"); withdrawn and unknown holders get their own wording in the status.
INSTANTIATE_TEST_SUITE_P(
    Steps, GroupReturn,
    ::testing::Values(
        ReturnCase{"ownCopy",
                   Setup::LentAnna,
                   "003",
                   true,
                   false,
                   {},
                   "",
                   0,
                   3,
                   0,
                   "Rückgabe von MA012-0003 durch Anna Berg",
                   0,
                   true},
        ReturnCase{"otherRegular",
                   Setup::LentCarl,
                   "003",
                   true,
                   true,
                   {},
                   "",
                   1,
                   3,
                   0,
                   "Rückgabe von MA012-0003 durch Carl Dorn",
                   0,
                   true},
        ReturnCase{
            "otherCancel", Setup::LentCarl, "003", true, true, {}, "", 2, 3, 23, "", 0, false},
        ReturnCase{"otherEntry",
                   Setup::LentCarl,
                   "003",
                   true,
                   true,
                   {},
                   "",
                   6,
                   3,
                   23,
                   "Sondereintrag (R) über MA012-3 bei Anna Berg",
                   2,
                   true},
        ReturnCase{"inStockEntry",
                   Setup::Frei,
                   "003",
                   true,
                   true,
                   {{kNichtAusgeliehen, MsgButton::Yes}},
                   "Rückgabe-Eintrag erzeugen?",
                   0,
                   3,
                   0,
                   "Sondereintrag (R) über MA012-3 bei Anna Berg",
                   1,
                   false},
        ReturnCase{"missingEntry",
                   Setup::Gap,
                   "010",
                   true,
                   true,
                   {{kFehlt("Rückgabe"), MsgButton::Yes}},
                   "",
                   0,
                   10,
                   0,
                   "Sondereintrag (R) über MA012-010 bei Anna Berg",
                   1,
                   false},
        ReturnCase{"otherGradeYes",
                   Setup::LentEva,
                   "003",
                   false,
                   true,
                   {{kUebernehmen, MsgButton::Yes}},
                   "Eva Fink, 13",
                   0,
                   3,
                   0,
                   "Rückgabe von MA012-0003 durch Eva Fink",
                   0,
                   true},
        ReturnCase{"otherGradeNo",
                   Setup::LentEva,
                   "003",
                   false,
                   true,
                   {{kUebernehmen, MsgButton::No}},
                   "Eva Fink, 13",
                   0,
                   3,
                   30,
                   "",
                   0,
                   false},
        ReturnCase{"withdrawnYes",
                   Setup::Withdrawn,
                   "003",
                   false,
                   true,
                   {{kUebernehmen, MsgButton::Yes}},
                   "Ausgemustertes Exemplar!",
                   0,
                   3,
                   0,
                   "Rückgabe von MA012-0003 durch (ausgemustert)",
                   0,
                   true},
        ReturnCase{"unknownHolder",
                   Setup::Unknown,
                   "003",
                   false,
                   true,
                   {{kUebernehmen, MsgButton::Yes}},
                   "Zurück von UNBEKANNT",
                   0,
                   3,
                   0,
                   "Rückgabe von MA012-0003 durch unbekannt (Nr. 999)",
                   0,
                   true},
        ReturnCase{"noPersonInStock",
                   Setup::Frei,
                   "003",
                   false,
                   true,
                   {{"Es ist kein Schüler gewählt, für den ein\rRückgabe-Sondereintrag über "
                     "dieses nicht\rentliehene Buch erfolgen könnte.",
                     MsgButton::Ok}},
                   "",
                   0,
                   3,
                   0,
                   "",
                   0,
                   false},
        ReturnCase{
            "noPersonNoCopy",
            Setup::Frei,
            "",
            false,
            false,
            {{"Es ist kein Exemplar angegeben, dessen Rückgabe erfolgen soll.", MsgButton::Ok}},
            "",
            0,
            3,
            0,
            "",
            0,
            false}),
    [](const auto &info) { return std::string(info.param.name); });

// The copy numbers of a desk row come from the records; the status shows four
// digits in the short layout too, and no leading zeros after a lending.
TEST(GroupDesk, ColumnsAndLongLayout) {
    // Built with false; judging by the status expected below, the signature in this world reads
    // MA000012.
    KursWorld k(false);
    // Both loans go to person 17, so the first desk row must list two copies.
    for (int nr : {3, 7})
        k.copy(nr)->Ausleihen(17, Day(2026, 9, 1));
    QList<GroupRow> rows = GroupRowsForJahrgang(*k.w.g, 8);
    RefreshGroupColumns(*k.w.g, rows, k.ma);
    ASSERT_EQ(rows.size(), 3); // grade 12, by name: Berg, Bohm, Dorn
    EXPECT_EQ(rows[0].nummer, 17);
    // Copies are joined with ", " and padded to four digits even though they were lent as 3 and 7.
    EXPECT_EQ(rows[0].exemplare, QStringLiteral("0003, 0007"));
    // A cell naming two copies yields no single copy, whereas a one-copy cell parses to its number
    // with the zeros dropped.
    EXPECT_EQ(SingleCopyOf(rows[0].exemplare), std::nullopt);
    EXPECT_EQ(SingleCopyOf(QStringLiteral("0007")), 7);
    // The kind letter and padding are stripped: "A05, R17" gives ids 5 and 17 in cell order.
    EXPECT_EQ(EntryIdsOf(QStringLiteral("A05, R17")), (QList<quint16>{5, 17}));
    // A twelve-digit scanned code names no copy (and no person).
    EXPECT_EQ(DeskRules::LookupCopy(k.ma, QStringLiteral("123456789012")).exemplar, nullptr);
    // This ten-digit string gives no number, while "0017" parses to 17 despite its leading zeros.
    EXPECT_EQ(DeskRules::ParseNumber(QStringLiteral("4294967313")), std::nullopt);
    EXPECT_EQ(DeskRules::ParseNumber(QStringLiteral("0017")), 17);
    // Brace-initialised in member order: the signature, the copy "0003" and person 17, with the
    // remaining members left empty or set by the flags shown.
    GroupReturnRequest r{k.sig, QStringLiteral("0003"), 17, QString(), false, false, true, {}};
    // The copy is already lent to 17, so the return books straight away and the status shows the
    // long signature with the four-digit copy.
    EXPECT_EQ(GroupDeskCore(k.s).Return(r).status,
              QStringLiteral("Rückgabe von MA000012-0003 durch Anna Berg"));
}

// Item 0 lists the teachers (any case of the label) and grade 4.
TEST(GroupDesk, TeachersItemListsGradeFour) {
    KursWorld k;
    // Item 0 of the list, not a grade number, is what selects the teachers here.
    const QList<GroupRow> rows = GroupRowsForJahrgang(*k.w.g, 0);
    QList<int> nrs;
    // The numbers are collected in returned order, so the comparison below checks the order as
    // well as the members.
    for (const GroupRow &r : rows)
        nrs.append(r.nummer);
    EXPECT_EQ(nrs, (QList<int>{41, 40})); // Klein, Lehr
}
