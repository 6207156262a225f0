/*
 * Tests the text builders behind the report previews and the print commands' decisions, using a
 * ReportWorld with persons, lent copies and FakePrompts. The builders return rows or plain string
 * lists, and their tab-separated fields are compared exactly. Each row carries a BerichtKey, which
 * PersonOf resolves again whenever it is needed. The Commands fixture starts with Anna and Bert in
 * class 7a and Anna holding copy 1 of AB000123. Every message a command must show is queued with
 * expect or expectFull before the call, and printed jobs are checked on the fake target.
 */
#include "reports/ReportCommands.h"
#include "reports/UDruckenBogen.h"
#include "tests/reports/ReportFixture.h"

#include <gtest/gtest.h>

#include <array>

namespace {
// Builds strings that contain umlauts or ® from UTF-16 literals, so the expected texts do not
// depend on how narrow literals are read.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Adds one special-list entry with the given kind, number, signature and holder, keeping every
// other constructor value fixed. The list is re-sorted by person after each add, so it is in
// person order before any builder reads it.
void AddEintrag(TGlobals &g, quint8 art, quint16 id, const QString &sig, quint16 schueler) {
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(sig, 1, id, 0, Day(2026, 10, 2), schueler, 65535,
                                                   QString(), 0, art));
    g.Sonderliste.SortBySchueler();
}

// Collects the rows' keys in row order, turning a shown list into the selection that the commands
// and PersonOf take.
QList<BerichtKey> Keys(const PreviewRows &rows) {
    QList<BerichtKey> k;
    for (const PreviewRow &r : rows)
        k.append(r.key);
    return k;
}
} // namespace

// One loan and one special entry of kind 0: the single list counts one book,
// the group list counts loans and kind-1 entries.
TEST(Previews, LendingListCounts) {
    ReportWorld r;
    TGlobals &g = *r.w.g;
    const TSchueler *anna = r.w.addSchueler(7, "Anna", "Muster", "7a");
    r.w.addSchueler(8, "Bert", "Beispiel", "7a");
    r.lend("AB000123", 2, 2, 7, Day(2026, 9, 1));
    // A kind-0 entry with number 4 for CD000456, held by person 7, next to Anna's one real loan.
    AddEintrag(g, 0, 4, "CD000456", 7);

    const EinzelpersonPreview p = BuildEinzelperson(g, anna);
    EXPECT_EQ(p.name, "Anna Muster");
    // The kind-0 entry is listed in the lines below but adds nothing to zahl.
    EXPECT_EQ(p.zahl, "1");
    EXPECT_EQ(p.lines,
              (QStringList{"AB000123-0002 / Titel AB000123", S(u" ® a-004 / CD000456-Ausleihe")}));
    // Each lent line gains an "O\t" box to tick, and the closing count is in the singular for one
    // book.
    EXPECT_EQ(AusleihListeEinzel(*anna, p, true),
              (QStringList{S(u"Liste der ausgeliehenen Bücher für Anna Muster"),
                           "Bitte diese Bücher abgeben, mitgebrachte auf der Liste ankreuzen.",
                           "O\tAB000123-0002 / Titel AB000123",
                           S(u"O\t ® a-004 / CD000456-Ausleihe"), "1 Buch ist ausgeliehen."}));

    const GruppenAuswahl grp = BuildGruppe(g, 1, 0, "7a", false);
    EXPECT_EQ(grp.anzahlText, S(u"Die Klasse hat 2 Schülerinnen und Schüler."));
    // Rows are ordered by surname, so Bert comes before Anna although he was added after her.
    EXPECT_EQ(TextsOf(grp.rows), (QStringList{"Beispiel, Bert", "Muster, Anna"}));
    QList<const TSchueler *> beide;
    for (const BerichtKey &k : Keys(grp.rows))
        beide.append(PersonOf(g, k));
    // The group list splits signature and copy with " / ", marks a person without loans with one
    // line, and closes every block with dashes.
    EXPECT_EQ(
        AusleihListeGruppe(g, beide, false, false),
        (QStringList{"Bert Beispiel (8), 7a", "\t- keine Ausleihe registriert", "-------------",
                     "Anna Muster (7), 7a", "\tAB000123 / 0002 / Titel AB000123",
                     S(u"\t ® a-004 / CD000456-Ausleihe"), S(u"1 Bücher sind ausgeliehen"),
                     "-------------"}));
    // Members without books are skipped with Cx4.
    EXPECT_EQ(AusleihListeGruppe(g, beide, false, true).first(), "Anna Muster (7), 7a");
    // A removed person's row is skipped, never followed.
    DeleteSchueler(g, g.Schuelerliste.FindByNummer(8));
    // The row still holds only the key, and PersonOf looks it up afresh, so the removed person
    // yields nullptr.
    EXPECT_EQ(PersonOf(g, grp.rows[0].key), nullptr);
}

TEST(Previews, GroupChoices) {
    ReportWorld r;
    TGlobals &g = *r.w.g;
    for (auto [n, k] : {std::pair{1, "7a"}, {2, "Le"}, {3, "AG"}, {4, "8b"}, {5, "12"}})
        r.w.addSchueler(n, "V", QStringLiteral("N%1").arg(n), QString::fromLatin1(k));
    // Group kind 2 takes the grade text with its leading space; only the person in "12" is
    // counted.
    EXPECT_EQ(BuildGruppe(g, 2, 7, " 12", false).anzahlText,
              S(u"Diese Jahrgangsstufe hat 1 Schülerinnen und Schüler."));
    const GruppenAuswahl alle = BuildGruppe(g, 3, 0, "alle", false);
    EXPECT_EQ(alle.anzahlText,
              S(u"Diese Auswahl hat nur 1 Eintrag.")); // "AG"; teachers have a grade
    EXPECT_EQ(TextsOf(alle.rows), QStringList{"N3, V"});
    r.w.addSchueler(6, "W", "N6", "Le");
    // With two matches, the count switches to the plural "Einträge".
    EXPECT_EQ(BuildGruppe(g, 3, 1, "Le", false).anzahlText, S(u"Diese Auswahl hat 2 Einträge."));
    // An index of -1 with no text selects nobody.
    EXPECT_TRUE(BuildGruppe(g, 1, -1, QString(), false).rows.isEmpty());
}

TEST(Previews, LendersOfSets) {
    ReportWorld r;
    TGlobals &g = *r.w.g;
    r.w.addSchueler(7, "Anna", "Muster", "7a");
    r.w.addSchueler(8, "Bert", "Beispiel", "8b");
    TBuchSatz *b = r.w.addSet("AB000123", 4);
    r.lend("AB000123", 1, 1, 7, Day(2026, 9, 1));
    // Copy 2 is lent with a date of 0, and copy 3 goes to person 99, who does not exist.
    r.lend("AB000123", 2, 2, 8, 0);
    r.lend("AB000123", 3, 3, 99, Day(2026, 9, 3));
    // Copy 4 is withdrawn. SortExemplare runs again because holder fields were changed after
    // lending.
    b->FindExemplar(4)->Schueler = kAusgeschieden;
    b->FindExemplar(4)->Zurueck = false;
    b->Exemplare.SortExemplare();

    AusleiherPreview p = BuildAusleiher(g, {b}, {}, 0, false);
    EXPECT_EQ(p.autor, "Autor: Autor");
    EXPECT_EQ(p.anzahlen, "Exemplare: 4");
    // The first row names the set. The unknown holder shows "unbekannt" with no class, and the 0
    // date leaves its field empty.
    EXPECT_EQ(TextsOf(p.rows),
              (QStringList{"AB000123 - Titel AB000123", "0002\tBeispiel, Bert\t(8b)\t\t",
                           "0001\tMuster, Anna\t(7a)\t01.09.2026.\t",
                           "0003\tunbekannt\t\t03.09.2026.\t"}));
    // The footer counts the three lent copies, while anzahlen counts all four, the withdrawn copy
    // included.
    EXPECT_EQ(p.footer, S(u"Bericht über 3 Exemplare"));
    // The set's heading row carries no person key.
    EXPECT_EQ(p.rows[0].key.kind, BerichtKey::None);

    // Withdrawn copies only on request, first when sorted by copy number... last here.
    p = BuildAusleiher(g, {b}, {}, 2, true);
    EXPECT_EQ(p.rows.last().text, "0004\tausgemustert\t\t\t");
    EXPECT_EQ(p.exemplare, 4);

    // Class filter: one copy, the footer in the singular.
    p = BuildAusleiher(g, {b}, {AusleiherFilter::Klasse, 0, "7a"}, 0, true);
    // Only Anna's copy 1 passes the class filter "7a".
    EXPECT_EQ(p.exemplare, 1);
    EXPECT_EQ(p.footer, S(u"Bericht über 1 Exemplar"));
    // Grade filter by the combo's index (grade = index + 5).
    p = BuildAusleiher(g, {b}, {AusleiherFilter::Jahrgang, 3, " 8"}, 0, true);
    // Index 3 is grade 8, so only Bert in 8b passes.
    EXPECT_EQ(p.exemplare, 1);
    // The grade text is used as given, so its leading space gives a double space after "der".
    EXPECT_EQ(AusleiherUntertitel("", " 8", -1, ""), S(u"von der  8. Jahrgangsstufe"));
    EXPECT_EQ(AusleiherUntertitel("7a", "", -1, ""), "von Klasse 7a");
    // Group index 0 with "alle" is named "Sonstige".
    EXPECT_EQ(AusleiherUntertitel("", "", 0, "alle"), "von der Gruppe Sonstige");
    EXPECT_EQ(AusleiherUntertitel("", "", -1, ""), "");
}

TEST(Previews, ClassSheets) {
    ReportWorld r;
    TGlobals &g = *r.w.g;
    r.w.addSchueler(1, "Anna", "Alpha", "7a");
    r.w.addSchueler(2, "Bert", "Beta", "7a");
    r.w.addSchueler(3, "Cleo", "Gamma", "7b");
    r.lend("AB000123", 1, 1, 1, Day(2026, 9, 1));
    TBuchSatz *ab = g.Buchliste.FindBySignatur("AB000123");
    ab->FindExemplar(1)->Kommentar = "Knick";
    // Copy 5 of CD000456 goes to Cleo in 7b with a date of 0.
    r.lend("CD000456", 5, 5, 3, 0);
    const TBuchSatz *cd = g.Buchliste.FindBySignatur("CD000456");

    const KlassenSaetze k = BuildKlassenSaetze(g, 0, 0, "7a", {});
    EXPECT_EQ(k.headline, S(u"Ausgeliehene Buchsätze in Klasse 7a:"));
    // CD000456 is held only in 7b, so the 7a list names AB000123 alone.
    EXPECT_EQ(TextsOf(k.rows), QStringList{"AB000123\tTitel AB000123"});

    // A set nobody of the class holds gives no head, even with persons without copy.
    EXPECT_EQ(BuildKlassenPreview(g, 0, 0, "7a", {ab, cd}, true),
              (QStringList{"Klasse 7a", "         AUSLEIHE DES BUCHSATZES  AB000123",
                           "NAME\tEXEMPLAR\tAusleihdatum/KOMMENTAR",
                           "Alpha, Anna\t1\t01.09.2026, Knick", "Beta, Bert\t---\t---"}));
    // All classes: each class of the grade with a separator.
    const QString sep(55, QChar(0xAF));
    // For all classes, each class with a lent set gets its own block and a separator. Bert is
    // absent here, with the last argument false.
    const QStringList alle = BuildKlassenPreview(g, 1, -1, QString(), {ab, cd}, false);
    EXPECT_EQ(
        alle,
        (QStringList{"Klasse 7a", "         AUSLEIHE DES BUCHSATZES  AB000123",
                     "NAME\tEXEMPLAR\tAusleihdatum/KOMMENTAR", "Alpha, Anna\t1\t01.09.2026, Knick",
                     sep, "Klasse 7b", "         AUSLEIHE DES BUCHSATZES  CD000456",
                     "NAME\tEXEMPLAR\tAusleihdatum/KOMMENTAR", "Gamma, Cleo\t5\t", sep}));
    EXPECT_EQ(BuildKlassenSaetze(g, 1, -1, QString(), {"7a", "7b"}).headline,
              S(u"Buchsätze in Klassen 5 bis 11"));
    // Teachers as another group.
    r.w.addSchueler(9, "Lea", "Lehrer", "Le");
    r.lend("AB000123", 2, 2, 9, 0);
    // A teacher holding a copy makes group kind 3 index 0 open with the group's name instead of a
    // class.
    EXPECT_EQ(BuildKlassenPreview(g, 3, 0, "Le", {ab}, false).first(), S(u"Gruppe: Lehrkräfte"));
}

TEST(Previews, PersonAndBookSetLists) {
    ReportWorld r;
    TGlobals &g = *r.w.g;
    QList<const TSchueler *> p;
    for (int i = 1; i <= 5; ++i)
        p.append(r.w.addSchueler(i, "V", QStringLiteral("N%1").arg(i), "7a"));
    // Five persons are laid out in two columns filled downwards: three rows, with 1 to 3 on the
    // left and 4 and 5 on the right. Numbers are padded to three digits.
    EXPECT_EQ(BuildPersonenliste(g, p, true, false),
              (QStringList{"001\tN1, V\t004\tN4, V", "002\tN2, V\t005\tN5, V", "003\tN3, V"}));
    // With both flags turned the other way, there is a single column with the class between number
    // and name.
    EXPECT_EQ(BuildPersonenliste(g, p.mid(0, 1), false, true), QStringList{"001\t7a\tN1, V"});

    TBuchSatz *a = r.w.addSet("AB000123", 1, "Zebra");
    TBuchSatz *b = r.w.addSet("CD000456", 1, "Apfel");
    a->Autor = QString(45, u'x');
    b->Autor = QString(46, u'y');
    b->Bemerkung = "Neu";
    // Mode 1 orders by title, so Apfel comes before Zebra.
    EXPECT_EQ(TextsOf(BuildBuchsatzAuswahl(g, "", 1)),
              (QStringList{"CD000456\tApfel", "AB000123\tZebra"}));
    // A text of "AB" keeps only signatures that start with it.
    EXPECT_EQ(TextsOf(BuildBuchsatzAuswahl(g, "AB", 0)), QStringList{"AB000123\tZebra"});
    // An author of 45 characters stays whole, and one of 46 is cut to 45 plus "...". The remark
    // field appears only when a remark is set.
    EXPECT_EQ(BuildBuchsatzliste({a, b}, true, true, false),
              (QStringList{"AB000123\t" + QString(45, u'x') +
                               "\tZebra\t1 Exemplare, davon 0 ausgeliehen, 1 verfügbar.",
                           "CD000456\t" + QString(45, u'y') +
                               "...\tApfel\tNeu\t1 Exemplare, davon 0 ausgeliehen, 1 verfügbar."}));
}

// --- the print commands' decisions ---

struct Commands : ::testing::Test {
    ReportWorld r;
    TGlobals &g = *r.w.g;
    void SetUp() override {
        r.w.addSchueler(7, "Anna", "Muster", "7a");
        r.w.addSchueler(8, "Bert", "Beispiel", "7a");
        r.lend("AB000123", 1, 1, 7, Day(2026, 9, 1));
    }
    // Keys of class 7a in surname order: Bert first, Anna second.
    QList<BerichtKey> klasse7a() { return Keys(BuildGruppe(g, 1, 0, "7a", false).rows); }
};

TEST_F(Commands, PersonsPageRefusals) {
    Seite0Auswahl a;
    r.prompts.expect(
        S(u"Sie haben noch keinen Schüler gewählt, für den die Ausleihe gedruckt werden soll!"));
    // With nothing chosen, the result's folge sends the caller back to choosing a person.
    EXPECT_EQ(BDruSeite0(r.env, a).folge, BDruFolge::SWahl);
    a.rg = 1;
    r.prompts.expect(S(u"Es sind noch keine Schüler gewählt, deren Ausleihe gedruckt werden soll.\r"
                       u"Wählen Sie in der Aufklappliste die Schülergruppe!"));
    // With rg set to 1, the caller is sent to the group combo instead.
    EXPECT_EQ(BDruSeite0(r.env, a).folge, BDruFolge::FokusC1);
    // Cx3 with nothing marked: No prints nothing, Yes prints everybody and unticks Cx3.
    a.lb = klasse7a();
    a.cx3 = true;
    FakePrompts::Expect q{S(u"Ihre Auswahl ist leer. Möchten Sie alle Listen drucken?"),
                          MsgButton::No, S(u"Häkchen für Auswahl gesetzt..."), MsgButtons::YesNo,
                          MsgButton::No};
    r.prompts.expectFull(q);
    // Answering No prints nothing, and no job is opened on the target.
    EXPECT_FALSE(BDruSeite0(r.env, a).gedruckt);
    EXPECT_TRUE(r.target.jobs.empty());
    q.answer = MsgButton::Yes;
    r.prompts.expectFull(q);
    const BDruErgebnis yes = BDruSeite0(r.env, a);
    EXPECT_TRUE(yes.gedruckt);
    // Answering Yes prints every member and asks the caller to clear Cx3.
    EXPECT_TRUE(yes.cx3Aus);
    ASSERT_EQ(r.target.jobs.size(), 1u);
    // Bert is printed even though he holds nothing, with his number padded to three digits.
    EXPECT_NE(r.canvas().findText("Bert Beispiel (008), Klasse 7a"), nullptr);
    // Nothing to print: every member skipped.
    a.cx3 = false;
    a.cx4 = true;
    // Keys are in surname order, so lb[0] is Bert. With Cx4 he is skipped and nothing is left.
    a.lb = {a.lb[0]}; // Bert holds nothing
    r.prompts.expect(S(u"Sie haben die Optionen so eingestellt, dass es nichts zu drucken gibt."));
    EXPECT_FALSE(BDruSeite0(r.env, a).gedruckt);
}

TEST_F(Commands, LendersAndClassPagesRefusals) {
    Seite1Auswahl a;
    r.prompts.expect(S(u"Wählen Sie einen Buchsatz aus!"));
    // With no set chosen, focus goes back to the set list.
    EXPECT_EQ(BDruSeite1(r.env, a).folge, BDruFolge::FokusPC2);
    a.gewaehlteSaetze = 1;
    // A set count without any lenders is refused with its own message.
    r.prompts.expect(S(u"Die Liste der Ausleiher ist leer, es wird nichts gedruckt."));
    BDruSeite1(r.env, a);

    Seite2Auswahl k;
    const QString nichts = S(u"Es können bei dieser Schüler-Auswahl\rkeine ausgeliehenen Buchsätze "
                             u"gefunden werden,\rdeshalb wird nichts gedruckt.");
    k.rgr3 = 0;
    k.wahlText = "7a";
    r.prompts.expect(nichts);
    // Class 7a with no sets passed is refused, and focus goes to the set list.
    EXPECT_EQ(BDruSeite2(r.env, k).folge, BDruFolge::FokusPC2);
    k.saetze = Keys(BuildKlassenSaetze(g, 0, 0, "7a", {}).rows);
    k.rb2 = true;
    // Even with 7a's sets passed, rb2 set still ends in the same refusal.
    r.prompts.expect(nichts);
    BDruSeite2(r.env, k);
    // "Alle Klassen" with nothing marked is refused too, instead of printing an empty job.
    k.rgr3 = 1;
    r.prompts.expect(nichts);
    EXPECT_FALSE(BDruSeite2(r.env, k).gedruckt);
    EXPECT_TRUE(r.target.jobs.empty());
    k.rb2 = false;
    // Once rb2 is cleared, the same selection prints one job under the grade-year title.
    EXPECT_TRUE(BDruSeite2(r.env, k).gedruckt);
    EXPECT_EQ(r.target.jobs[0].title, S(u"Buchsätze in einer Klassenstufe"));
    // A grade year in which no class holds a copy of the sets says so instead of printing nothing.
    r.w.addSchueler(9, "Cora", "Clement", "9a");
    k.rgr3 = 2;
    k.wahlText = " 9";
    r.prompts.expect(nichts);
    // Cora's grade has no lent copy, so nothing is printed and the job count stays at 1.
    EXPECT_FALSE(BDruSeite2(r.env, k).gedruckt);
    EXPECT_EQ(r.target.jobs.size(), 1u);
    k.wahlText = " 7";
    // Grade " 7" holds Anna's copy and prints a second job.
    EXPECT_TRUE(BDruSeite2(r.env, k).gedruckt);
    EXPECT_EQ(r.target.jobs.size(), 2u);
}

TEST_F(Commands, ListPageRefusals) {
    Seite3Auswahl a;
    r.prompts.expect(S(u"Sie haben sich noch nicht entschieden, ob Sie die\rSchülerliste oder die "
                       u"Bücherliste drucken wollen."));
    // With rg1 not yet chosen, the command only asks for a decision.
    BDruSeite3(r.env, a);
    a.rg1 = 1;
    r.prompts.expectFull({S(u"Die Liste ist leer,\rder Druckauftrag wird ignoriert."),
                          MsgButton::Ok, S(u"Nichts zu tun ..."), std::nullopt, std::nullopt});
    // rg1 = 1 on an empty list is ignored, with an OK-only message.
    BDruSeite3(r.env, a);
    a.inventur = true;
    a.lb5 = Keys(BuildBuchsatzAuswahl(g, "", 0));
    r.prompts.expectFull(
        {S(u"Bitte wählen Sie die Buchsätze aus, für die Sie eine Inventurliste drucken möchten."),
         MsgButton::Ok, S(u"Kein Buchsatz markiert"), std::nullopt, std::nullopt});
    // An inventory with listed but unmarked sets sends focus to LB5.
    EXPECT_EQ(BDruSeite3(r.env, a).folge, BDruFolge::FokusLB5);
    a.markiert5 = {0};
    // Marking the first listed set prints a job titled "Inventurliste".
    EXPECT_TRUE(BDruSeite3(r.env, a).gedruckt);
    EXPECT_EQ(r.target.jobs.back().title, "Inventurliste");
    a.rg1 = 0;
    a.cb4 = true;
    a.klassenMarkiert = {"7a"};
    a.rg2 = 2;
    // rg1 = 0 prints the person list for the marked class.
    EXPECT_TRUE(BDruSeite3(r.env, a).gedruckt);
    EXPECT_EQ(r.target.jobs.back().title, S(u"Schülerliste"));
}

// Every direct print command reports an unusable printer.
TEST_F(Commands, UnusablePrinterIsReported) {
    // Without device capabilities, each command below fails at the printer check.
    r.target.deviceCaps = std::nullopt;
    const TSchueler *anna = g.Schuelerliste.FindByNummer(7);
    const TBuchSatz *ab = g.Buchliste.FindBySignatur("AB000123");
    r.prompts.expect("Drucker nicht verfügbar!");
    EXPECT_FALSE(BDruDrucker(r.env));
    r.prompts.expect("Druckerproblem");
    DruSA1Click(r.env, anna);
    r.prompts.expect("Druckerproblem");
    Inventurliste2Click(r.env, ab);
    // Dru1Click's message ends with "!", unlike the others.
    r.prompts.expect("Druckerproblem!");
    Dru1Click(r.env, {ab->FindExemplar(1)});
    // This command asks before printing. After Yes it still reports the printer problem.
    r.prompts.expect(S(u"Soll diese Buschsatzliste (unabhängig von Markierungen) jetzt auf dem "
                       u"eingestellten Drucker ausgedruckt werden?"),
                     MsgButton::Yes);
    r.prompts.expect("Druckerproblem");
    DieseListedrucken1Click(r.env, {ab}, true);
    r.prompts.expect("Druckerproblem");
    Frage3Drucken(r.env, {ab->FindExemplar(1)}, {});
    // None of the commands opened a job.
    EXPECT_TRUE(r.target.jobs.empty());
}

TEST_F(Commands, ContextMenuCommands) {
    const TBuchSatz *ab = g.Buchliste.FindBySignatur("AB000123");
    r.prompts.expect("Wählen Sie erst einen Schüler!");
    DruSA1Click(r.env, nullptr);
    r.prompts.expect(S(u"Es ist kein Buchsatz ausgewählt."));
    Inventurliste2Click(r.env, nullptr);
    r.prompts.expect(S(u"Von diesem Buchsatz sind keine Exemplare ausgeliehen,\rdarum wird keine "
                       u"Liste gedruckt."));
    // An empty copy list counts as nothing lent.
    Dru1Click(r.env, {});
    r.prompts.expect("Die Liste ist leer und wird nicht gedruckt.");
    DieseListedrucken1Click(r.env, {}, false);
    // The lent sets as a book list, with publisher and price for the second item only.
    const QString frage =
        S(u"Soll diese Buschsatzliste (unabhängig von Markierungen) jetzt auf dem "
          u"eingestellten Drucker ausgedruckt werden?");
    for (bool verlag : {false, true}) {
        r.prompts.expectFull({frage, MsgButton::Yes, S(u"Liste der ausgeliehenen Buchsätze"),
                              MsgButtons::YesNo, std::nullopt});
        DieseListedrucken1Click(r.env, {ab}, verlag);
        // Publisher text appears in the list only when the second argument is true.
        EXPECT_EQ(r.target.jobs.back().canvas->findText("Autor/Verlag") != nullptr, verlag);
        EXPECT_EQ(r.target.jobs.back().canvas->findText("Verlag") != nullptr, verlag);
    }
    r.prompts.expect(frage, MsgButton::No);
    DieseListedrucken1Click(r.env, {ab}, true);
    // The No answer printed nothing, so only the two loop jobs exist.
    EXPECT_EQ(r.target.jobs.size(), 2u);
    // The jobs are cleared, so the SLK1Click job below is index 0 and ListeDr1Click's job is index
    // 1.
    r.target.jobs.clear();
    r.prompts.expect(S(u"Eine leere Schülerliste zu drucken lohnt sich nicht!"));
    // An empty list is refused before the dialog callback is reached.
    SLK1Click(r.env, {}, [] { return std::optional<Frage2Antwort>(); });
    // Cancelling TFFrage2 prints nothing.
    SLK1Click(r.env, {g.Schuelerliste.FindByNummer(7)},
              [] { return std::optional<Frage2Antwort>(); });
    EXPECT_TRUE(r.target.jobs.empty());
    SLK1Click(r.env, {g.Schuelerliste.FindByNummer(7)}, [] {
        return std::optional<Frage2Antwort>(Frage2Antwort{true, false});
    });
    // An answer from the dialog prints exactly one job.
    EXPECT_EQ(r.target.jobs.size(), 1u);
    // The book list as shown, without options.
    r.prompts.expectFull(
        {S(u"Möchten Sie die Liste der Buchsätze so drucken,\rwie sie angezeigt sind?\r\r"
           u"(Sonst brechen Sie ab und wählen auf der Registerkarte\r'Berichte' die "
           u"gewünschten Optionen)"),
         MsgButton::Ok, S(u"Drucken ..."), MsgButtons::OkCancel, std::nullopt});
    ListeDr1Click(r.env);
    EXPECT_EQ(r.target.jobs.back().title, S(u"Bücherliste"));
    EXPECT_NE(r.canvas(1).findText(S(u"Liste der Buchsätze:")), nullptr);
    // ExDru1 while the book-set dialog holds changes: no dialog, no print.
    bool shown = false;
    r.prompts.expectFull(
        {S(u"Sie haben Änderungen am Buchsatz vorgenommen,\rdie noch nicht mit 'Ok' "
           u"übernommen wurden.\r\rKlicken Sie bitte im Fenster zur "
           u"Buchsatzbearbeitung auf 'Ok'\roder brechen Sie die Bearbeitung am "
           u"Buchsatz ab,\röffnen Sie dann erneut die Anzeige dieser "
           u"Exemplarliste,\rum dann den aktuellen Stand zu drucken."),
         MsgButton::Ok, S(u"Damit klar ist, was gedruckt wird ..."), std::nullopt, std::nullopt});
    ExDru1Click(r.env, true, [&] { shown = true; });
    // With unapplied set changes, the show callback is never called.
    EXPECT_FALSE(shown);
    ExDru1Click(r.env, false, [&] { shown = true; });
    // Without pending changes, the list is shown.
    EXPECT_TRUE(shown);
    // Copy list choices: lent copies include withdrawn ones, available ones are in stock.
    TBuchSatz *b = r.w.addSet("EF000789", 3);
    b->FindExemplar(3)->Schueler = kAusgeschieden;
    b->FindExemplar(3)->Zurueck = false;
    b->Exemplare.SortExemplare();
    QList<const TExemplar *> shownOrder{b->FindExemplar(3), b->FindExemplar(1), b->FindExemplar(2)};
    // Art 0 yields only copy 3, the withdrawn one, which counts among the lent copies.
    EXPECT_EQ(ExemplareFuerArt(shownOrder, 0).size(), 1);
    EXPECT_EQ(ExemplareFuerArt(shownOrder, 1),
              (QList<const TExemplar *>{b->FindExemplar(1), b->FindExemplar(2)}));
    // Art 2 returns every copy in the shown order.
    EXPECT_EQ(ExemplareFuerArt(shownOrder, 2), shownOrder);
}

#include "platform/SettingsStore.h"
#include "records/RegFunc.h"

// The page setup stores changed margins only; the resolution is taken over in every case.
TEST_F(Commands, PageSetupStoresChangedMargins) {
    MemorySettingsStore store;
    // Margins come in thousandths of a centimetre: 2000 is 2.0 cm. An answer equal to the margins
    // in force stores nothing.
    r.target.setupAnswer = PageSetupResult{{2000, 1500, 1500, 2000}, QString()};
    // PixelProCmX is zeroed so the next check proves that S1r1Click set it: 254 / 2.54 = 100 px
    // per cm.
    r.dev.PixelProCmX = 0;
    S1r1Click(r.env, store);
    EXPECT_FALSE(store.keyExists());
    EXPECT_DOUBLE_EQ(r.dev.PixelProCmX, 254 / 2.54);
    // Changing only the left margin to 2.5 cm stores all the margins, so Oben reads 1.5 as well.
    r.target.setupAnswer = PageSetupResult{{2500, 1500, 1500, 2000}, QString()};
    S1r1Click(r.env, store);
    RegKey key;
    ASSERT_TRUE(RegOpenKeyRead(key, store, RegKeyPath()));
    EXPECT_DOUBLE_EQ(RegReadDouble(key, "Links", 0), 2.5);
    EXPECT_DOUBLE_EQ(RegReadDouble(key, "Oben", 0), 1.5);
    // The printer setup names the printer for the print button.
    EXPECT_EQ(DruEinr1Click(r.env, store),
              std::optional<QString>(S(u"Gewählter Drucker: Testdrucker")));
    r.target.deviceCaps = std::nullopt;
    r.prompts.expect("Kein geeigneter Drucker!");
    // Without device capabilities, the setup reports it and returns no label.
    EXPECT_EQ(DruEinr1Click(r.env, store), std::nullopt);
}

// The printer setup shows the report margins in force and keeps what is typed
// there: a changed margin is used and stored, an unchanged one stores nothing,
// a cancelled setup changes nothing.
TEST_F(Commands, PrinterSetupShowsAndKeepsTheReportMargins) {
    MemorySettingsStore store;
    g.SeitenrandLinks = 2.5;
    g.SeitenrandOben = 1.2;
    g.SeitenrandRechts = 1.8;
    g.SeitenrandUnten = 2.2;
    // UpdateDruckbereich brings the print area in line with these margins before the setup is
    // opened.
    r.dev.UpdateDruckbereich();

    r.target.setupAnswer = PageSetupResult{{2500, 1200, 1800, 2200}, QString()};
    EXPECT_EQ(DruEinr1Click(r.env, store),
              std::optional<QString>(S(u"Gewählter Drucker: Testdrucker")));
    ASSERT_EQ(r.target.setupRequests.size(), 1u);
    const PageSetupMargins shown = r.target.setupRequests[0].margins;
    // The setup is shown the margins in force, converted to thousandths of a centimetre: 2.5
    // becomes 2500.
    EXPECT_EQ((std::array{shown.left, shown.top, shown.right, shown.bottom}),
              (std::array{2500, 1200, 1800, 2200}));
    // Only the chosen printer is kept, no margin.
    {
        RegKey key;
        ASSERT_TRUE(RegOpenKeyRead(key, store, RegKeyPath()));
        // An unchanged answer writes no margin; the default of -1 comes back.
        EXPECT_DOUBLE_EQ(RegReadDouble(key, "Links", -1), -1);
        EXPECT_EQ(RegReadString(key, "Drucker", QString()), QStringLiteral("Testdrucker"));
        RegCloseKey(key);
    }

    r.target.setupAnswer = PageSetupResult{{3000, 1200, 1800, 2600}, QString()};
    EXPECT_TRUE(DruEinr1Click(r.env, store));
    EXPECT_DOUBLE_EQ(g.SeitenrandLinks, 3.0);
    EXPECT_DOUBLE_EQ(g.SeitenrandUnten, 2.6);
    // The print area follows the new margins: 21.0 − 3.0 − 1.8 = 16.2 cm wide.
    EXPECT_NEAR(r.dev.DruckbereichBreite, 21.0 - 3.0 - 1.8, 1e-9);
    RegKey key;
    ASSERT_TRUE(RegOpenKeyRead(key, store, RegKeyPath()));
    EXPECT_DOUBLE_EQ(RegReadDouble(key, "Links", 0), 3.0);
    EXPECT_DOUBLE_EQ(RegReadDouble(key, "Oben", 0), 1.2);
    EXPECT_DOUBLE_EQ(RegReadDouble(key, "Rechts", 0), 1.8);
    EXPECT_DOUBLE_EQ(RegReadDouble(key, "Unten", 0), 2.6);
    RegCloseKey(key);

    r.target.setupAnswer = std::nullopt;
    // A cancelled setup returns nullopt and leaves the margins at the values accepted before.
    EXPECT_EQ(DruEinr1Click(r.env, store), std::nullopt);
    EXPECT_DOUBLE_EQ(g.SeitenrandLinks, 3.0);
    // The cancelled request still showed the 3.0 cm left margin accepted just before.
    EXPECT_EQ(r.target.setupRequests.back().margins.left, 3000);
}
