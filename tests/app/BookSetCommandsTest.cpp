// The rules of the book-set commands without widgets: the new set, added
// copies, copy properties, withdrawing/deleting and the book-set accept.

#include "app/BookSetCommands.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace BookSet;

namespace {
// Turns a UTF-16 literal into a QString so texts with umlauts compare exactly.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
// (Functions: a date computed before main() would miss Qt's date tables.)
#define kHeute Day(2026, 12, 12)
// The lending date used by Lend and AddEntry.
#define kLent Day(2026, 9, 1)

// Lends copy `nr` of `b` to borrower `who` on 1.9.2026.
void Lend(TBuchSatz *b, int nr, int who) {
    // The copy must exist; FindExemplar's result is used without a check.
    b->FindExemplar(nr)->Ausleihen(who, kLent);
}
// Adds one special entry for copy nr of the set sig with the given id and partner, then re-sorts
// the list by borrower so later lookups by index see the sorted order.
void AddEntry(TGlobals &g, const QString &sig, int nr, quint16 id, quint16 partner = 0) {
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(sig, quint16(nr), id, partner, kLent, 1,
                                                   kKeinSchueler2, QStringLiteral("x"), 0, 1));
    g.Sonderliste.SortBySchueler();
}
} // namespace

// The long mode pads the digits after two letters to six, the short mode to three: "DE12" becomes
// "DE000012" or "DE012". "D1", "DE" and "" are not two letters with digits and stay as typed.
TEST(BookSetNew, SignatureIsPaddedOnLeavingInBothModes) {
    struct Case {
        bool shortMode;
        const char *typed, *expected;
    } cases[] = {{false, "DE12", "DE000012"},
                 {true, "DE12", "DE012"},
                 {false, "DE000012", "DE000012"},
                 {true, "DE1", "DE001"},
                 {false, "D1", "D1"},
                 {false, "DE", "DE"},
                 {false, "", ""},
                 {true, "DE012", "DE012"}};
    for (const Case &c : cases) {
        TestWorld w(c.shortMode);
        EXPECT_EQ(NormalizeSignatur(*w.g, QLatin1String(c.typed)), QLatin1String(c.expected))
            << c.typed;
    }
    TestWorld w;
    // Copy numbers are padded to four digits in the long mode and three in the short mode; an
    // empty number stays empty.
    EXPECT_EQ(NormalizeNummer(*w.g, "7"), "0007");
    EXPECT_EQ(NormalizeNummer(*w.g, "0007"), "0007");
    EXPECT_EQ(NormalizeNummer(*w.g, ""), "");
    TestWorld s(true);
    EXPECT_EQ(NormalizeNummer(*s.g, "12"), "012");
}

// Letters are accepted only at positions 0 and 1, in either case, and digits only from position 2
// on; backspace is accepted anywhere, while "-", blank and "ä" never are.
TEST(BookSetNew, SignatureKeysFollowTheCaret) {
    struct Case {
        QChar ch;
        int caret;
        bool ok;
    } cases[] = {{u'd', 0, true},  {u'E', 1, true},  {u'x', 2, false}, {u'1', 0, false},
                 {u'1', 1, false}, {u'1', 2, true},  {u'9', 7, true},  {u'-', 3, false},
                 {u' ', 0, false}, {u'\b', 0, true}, {u'\b', 5, true}, {u'ä', 0, false}};
    for (const Case &c : cases)
        EXPECT_EQ(SignaturKeyAccepted(c.ch, c.caret), c.ok)
            << QString(c.ch).toStdString() << c.caret;
}

// Ok needs a full signature, a first copy of at least 1 not above the last, a title that is not
// only blanks, and no existing set with that signature.
TEST(BookSetNew, OkStateNeedsRangeSignatureTitleAndNoExistingSet) {
    struct Case {
        const char *sig, *von, *bis, *titel;
        bool exists, ok;
    } cases[] = {
        {"DE000012", "0001", "0010", "Titel", false, true},
        {"DE000012", "0007", "0007", "Titel", false, true},
        {"DE000012", "0005", "0003", "Titel", false, false}, // first above last
        {"DE000012", "", "0003", "Titel", false, false},     // cleared field
        {"DE000012", "0001", "", "Titel", false, false},
        {"DE000012", "0001", "0000", "Titel", false, false}, // as the dialog opens
        {"DE000012", "0000", "0003", "Titel", false, false}, // copies start at 1
        {"DE000012", "0001", "0003", "   ", false, false},   // a title of blanks
        {"DE000012", "0001", "0003", "", false, false},
        {"DE000012", "0001", "0003", "Titel", true, false}, // "Diese Signatur gibt es bereits"
        {"D1", "0001", "0003", "Titel", false, false},
        {"DE", "0001", "0003", "Titel", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuchHinzuOkEnabled(QLatin1String(c.sig), QLatin1String(c.von),
                                     QLatin1String(c.bis), QLatin1String(c.titel), c.exists),
                  c.ok)
            << c.sig << " " << c.von << "-" << c.bis << " '" << c.titel << "'";
}

// Two sets sorting after "DE" are made first, so the new set's index 0 shows it is filed in
// signature order.
TEST(BookSetNew, CreatesOneCopyPerNumberAndFilesTheSetInOrder) {
    TestWorld w;
    w.addSet("MA000001", 1);
    w.addSet("ZZ000001", 1);
    NewSetData d;
    d.signatur = "DE12";
    d.titel = "  Deutsch ";
    d.autor = " Goethe ";
    d.preis = " 9,90 ";
    d.bemerkung = " as typed ";
    d.kommentar = "   ";
    d.von = 7;
    d.bis = 9;
    d.zaehlen = false;
    // The signature is normalized and author and price are trimmed, while title and remark stay as
    // typed; copies 7 to 9 give three copies.
    TBuchSatz *b = CreateBuchSatz(*w.g, d);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Signatur, "DE000012");
    EXPECT_EQ(b->Titel, "  Deutsch ");
    EXPECT_EQ(b->Autor, "Goethe");
    EXPECT_EQ(b->Preis, "9,90");
    EXPECT_EQ(b->Bemerkung, " as typed ");
    EXPECT_EQ(w.g->Buchliste.IndexOf(b), 0);
    ASSERT_EQ(b->Exemplare.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TExemplar *e = b->Exemplare[i];
        EXPECT_EQ(e->Nummer, 7 + i);
        EXPECT_EQ(e->Schueler, 0);
        EXPECT_TRUE(e->Zurueck);
        EXPECT_EQ(e->Kommentar, "");
        // Without counting a copy's lending count is -1; with counting, below, it starts at 0.
        EXPECT_EQ(e->AnzahlAusleihen, -1);
        EXPECT_EQ(e->Rueckgabedatum, kHeute);
        EXPECT_EQ(e->Ausleihdatum, 0);
        EXPECT_EQ(e->BuchSatz, b);
    }
    // An existing signature creates nothing.
    d.signatur = "DE000012";
    // A signature already in the list makes no set, and the book list keeps its three sets.
    EXPECT_EQ(CreateBuchSatz(*w.g, d), nullptr);
    EXPECT_EQ(w.g->Buchliste.Count(), 3);
    d.signatur = "DE000013";
    d.zaehlen = true;
    d.von = 7;
    d.bis = 7;
    d.kommentar = " neu ";
    TBuchSatz *one = CreateBuchSatz(*w.g, d);
    ASSERT_EQ(one->Exemplare.Count(), 1);
    EXPECT_EQ(one->Exemplare[0]->AnzahlAusleihen, 0);
    EXPECT_EQ(one->Exemplare[0]->Kommentar, "neu");
    // Suggestion 0 gives the last comment entered, 1 the date text of kHeute, 2 an empty text.
    EXPECT_EQ(KommentarVorschlag(*w.g, 0), "neu");
    EXPECT_EQ(KommentarVorschlag(*w.g, 1), "12.12.2026");
    EXPECT_EQ(KommentarVorschlag(*w.g, 2), "");
}

TEST(BookSetCopies, LinkedNumberFieldsNeverOverflowNorCutTheEnd) {
    TestWorld w;
    // End = start + count − 1, padded like a copy number: 13 + 3 − 1 = 15 gives "0015"; a count of
    // 0 gives 12.
    EXPECT_EQ(ExErgEndText(*w.g, "0013", "3"), "0015");
    EXPECT_EQ(ExErgEndText(*w.g, "0013", "0"), "0012");
    EXPECT_EQ(ExErgEndText(*w.g, "0013", ""), "");
    EXPECT_EQ(ExErgEndText(*w.g, "", "3"), "");
    // A wider result is not cut to four digits: 13 + 100000 − 1 = 100012.
    EXPECT_EQ(ExErgEndText(*w.g, "0013", "100000"), "100012"); // shown whole
    // The count is held at 10^18, so 9999 + 10^18 − 1 gives 1000000000000009998 without overflow.
    EXPECT_EQ(ExErgEndText(*w.g, "9999", "99999999999999999999999"),
              "1000000000000009998"); // no overflow
    // Count = end − start + 1: 15 − 13 + 1 = 3; an end below the start gives 0, not a negative
    // count.
    EXPECT_EQ(ExErgCountText("0013", "0015"), "3");
    EXPECT_EQ(ExErgCountText("0020", "0018"), "0");
    EXPECT_EQ(ExErgCountText("0013", ""), "");
    TestWorld s(true);
    EXPECT_EQ(ExErgEndText(*s.g, "13", "3"), "015");
    struct Ok {
        const char *start, *end, *count;
        bool ok;
    } oks[] = {{"0013", "0015", "3", true}, {"0013", "0012", "0", true},
               {"", "0015", "3", false},    {"0013", "", "3", false},
               {"0013", "0015", "", false}, {"0000", "0000", "1", false}};
    for (const Ok &o : oks)
        EXPECT_EQ(ExErgOkEnabled(o.start, o.end, o.count), o.ok) << o.start << o.end << o.count;
}

TEST(BookSetCopies, RangeRulesOfTheAddCopiesDialog) {
    TestWorld w;
    TBuchSatz *b = w.addSet("DE000010", 12);
    // Removing index 4 leaves a gap at copy 5 while the highest number stays 12, so the smallest
    // regular start is 13.
    b->Exemplare.Extract(4); // copy 5 was deleted earlier
    const QString highest = S(u"Die bisherige größte Exemplarnummer ist 12\rWenn Sie ein Exemplar "
                              u"mit einer kleineren einfügen wollen,\rersetzen Sie offenbar ein "
                              u"ausgemustertes Exemplar. Sie müssen dann\reine noch nicht "
                              u"existierende Startnummer wählen und können nur 1\rExemplar zur "
                              u"Zeit ergänzen!");
    const QString range = S(u"Bitte korrigieren Sie den Bereich der Exemplarnummern!\r(Die "
                            u"kleinste Startnummer ist 13, die Endnummer darf nicht kleiner "
                            u"sein,\rdie Eingaben für die Nummern dürfen nicht leer bleiben.)");
    const QString tooHigh =
        S(u"Die Endnummer darf höchstens 9999 sein,\rExemplarnummern haben höchstens 4 Ziffern.");
    struct Case {
        const char *start, *end;
        QString msg; // empty: accepted
    } cases[] = {
        {"0013", "0015", ""},      {"0005", "0005", ""},       {"0005", "0006", highest},
        {"0004", "0004", highest}, // copy 4 exists
        {"0020", "0018", range},   {"", "0018", range},        {"0013", "", range},
        {"0000", "0000", range}, // copies start at 1
        {"9998", "9999", ""},      {"9998", "10000", tooHigh}, {"0013", "1000000000012", tooHigh}};
    for (const Case &c : cases) {
        // An empty optional means the range is accepted; otherwise it holds the message to show.
        const auto m = ExErgCheck(*w.g, b, 13, QLatin1String(c.start), QLatin1String(c.end));
        EXPECT_EQ(m.value_or(QString()).toStdString(), c.msg.toStdString())
            << c.start << "-" << c.end;
    }
    TestWorld s(true);
    TBuchSatz *sb = s.addSet("DE010", 1);
    EXPECT_EQ(
        ExErgCheck(*s.g, sb, 2, "998", "1000").value_or(QString()),
        S(u"Die Endnummer darf höchstens 999 sein,\rExemplarnummern haben höchstens 3 Ziffern."));
    EXPECT_FALSE(ExErgCheck(*s.g, sb, 2, "998", "999"));

    // The copies: counted, in stock, returned today, in copy order.
    Lend(b, 3, 7);
    // One copy is added; the fraction of the day in the date is dropped, so its return date equals
    // kHeute.
    EXPECT_EQ(AddExemplare(*b, 5, 5, " neu ", kHeute + 0.5), 1);
    const TExemplar *e5 = b->FindExemplar(5);
    EXPECT_EQ(e5->AnzahlAusleihen, 0);
    EXPECT_EQ(e5->Rueckgabedatum, kHeute);
    EXPECT_EQ(e5->Kommentar, "neu");
    // The lent copy 3 is ordered before the copies in stock, so copy 5 lands at index 4, after 1,
    // 2 and 4.
    EXPECT_EQ(b->Exemplare[0]->Nummer, 3); // the lent copy stays in front
    EXPECT_EQ(b->Exemplare[4]->Nummer, 5);
}

TEST(BookSetCopies, PropertyTexts) {
    TestWorld w;
    w.addSchueler(7, "Anna", "Zander", "5a");
    TBuchSatz *b = w.addSet("DE000010", 6, "Deutsch");
    b->Bemerkung = "Bem";
    auto copy = [&](int nr) { return b->FindExemplar(nr); };
    // 1 never lent, created on 1.8.2026
    copy(1)->Rueckgabedatum = Day(2026, 8, 1);
    // 2 lent to Anna
    Lend(b, 2, 7);
    // 3 lent to an unknown borrower
    Lend(b, 3, 99);
    // 4 withdrawn out of stock
    Ausmustern(*copy(4), kHeute);
    // 5 returned by Anna, counted twice
    *copy(5) = TExemplar(5, 7, "Fleck", Day(2026, 9, 1), Day(2026, 10, 1), 2, true, b);
    // 6 re-inducted, not counted: no former holder is named
    *copy(6) = TExemplar(6, -1, "", Day(2026, 9, 1), Day(2026, 10, 2), -1, true, b);
    // One row of expected texts per copy state, from never lent to re-inducted.
    struct Row {
        int nr;
        bool lStateVisible;
        const char16_t *LState, *ST1, *ST2, *LSnr, *Label3, *LRD, *LAD, *LAA;
    } rows[] = {
        {1, true, u"Das Buch ist verfügbar.", u"", u"", u"0", u"Eingerichtet:", u"01.08.2026",
         u"unbekannt", u"0"},
        {2, true, u"Ausgeliehen an", u"Zander, Anna", u"5a", u"007", u"Rückgabedatum:",
         u"unbekannt", u"01.09.2026", u"1"},
        {3, true, u"Ausgeliehen an", u"unbekannt", u"", u"99", u"Rückgabedatum:", u"unbekannt",
         u"01.09.2026", u"1"},
        {4, false, u"Ausgeliehen an", u"ausgemustert", u"", u"-1", u"Rückgabedatum:", u"unbekannt",
         u"12.12.2026", u"0"},
        {5, true, u"Verfügbar, zurückgegeben von:", u"Zander, Anna", u"5a", u"007",
         u"Rückgabedatum:", u"01.10.2026", u"01.09.2026", u"2"},
        {6, false, u"Das Buch ist verfügbar.", u"", u"", u"-1", u"Rückgabedatum:", u"02.10.2026",
         u"01.09.2026", u"unbekannt"},
    };
    for (const Row &r : rows) {
        const ExemplarTexts t = MakeExemplarTexts(*w.g, *copy(r.nr));
        SCOPED_TRACE(r.nr);
        // The caption pads the copy number to four digits, so copy 1 appears as 0001.
        EXPECT_EQ(t.caption, S(u"Eigenschaften von DE000010 - 000") + QString::number(r.nr));
        EXPECT_EQ(t.S1, "Deutsch");
        EXPECT_EQ(t.M1, "Bem");
        EXPECT_EQ(t.lStateVisible, r.lStateVisible);
        EXPECT_EQ(t.LState, S(r.LState));
        EXPECT_EQ(t.ST1, S(r.ST1));
        EXPECT_EQ(t.ST2, S(r.ST2));
        EXPECT_EQ(t.LSnr, S(r.LSnr));
        EXPECT_EQ(t.Label3, S(r.Label3));
        EXPECT_EQ(t.LRD, S(r.LRD));
        EXPECT_EQ(t.LAD, S(r.LAD));
        EXPECT_EQ(t.LAA, S(r.LAA));
    }
    EXPECT_EQ(MakeExemplarTexts(*w.g, *copy(5)).Edit1, "Fleck");
    // The comment: only a change after trimming counts.
    EXPECT_FALSE(ApplyKommentar(*copy(5), "  Fleck "));
    EXPECT_TRUE(ApplyKommentar(*copy(5), " Riss "));
    EXPECT_EQ(copy(5)->Kommentar, "Riss");
}

TEST(BookSetWithdraw, EveryWithdrawalAndReInductionKeepsTheCopyOrder) {
    TestWorld w;
    TBuchSatz *b = w.addSet("DE000010", 5);
    Lend(b, 2, 7);
    Lend(b, 4, 3);
    // Withdrawing a lent copy keeps its lending date and ends the loan; one in
    // stock gets today as the withdrawal date.
    const CopyChange c = AusmusternExemplare(*w.g, *b, {4, 5}, false, kHeute + 0.3);
    EXPECT_EQ(c.changed, 2);
    EXPECT_EQ(b->FindExemplar(4)->Ausleihdatum, kLent);
    EXPECT_EQ(b->FindExemplar(5)->Ausleihdatum, kHeute);
    EXPECT_TRUE(b->FindExemplar(4)->IsAusgeschieden());
    QList<TExemplar *> loans;
    b->CollectAusleihen(loans, 3);
    EXPECT_TRUE(loans.isEmpty());
    auto order = [&] {
        QList<int> out;
        for (const auto &e : b->Exemplare)
            out << e->Nummer;
        return out;
    };
    // Withdrawn copies move to the front, then the lent copy 2, then the copies in stock 1 and 3.
    EXPECT_EQ(order(), (QList<int>{4, 5, 2, 1, 3}));
    int w1 = 0, l1 = 0;
    // The test expects 2 and 1 here: the two withdrawn copies and the one lent copy.
    b->CountAusgeliehen(w1, l1);
    EXPECT_EQ(w1, 2);
    EXPECT_EQ(l1, 1);
    // A re-inducted copy goes back among the copies in stock: the loans behind it stay found.
    EXPECT_TRUE(EinmusternExemplar(*b, 4, kHeute));
    EXPECT_FALSE(EinmusternExemplar(*b, 1, kHeute)); // not withdrawn
    EXPECT_EQ(order(), (QList<int>{5, 2, 1, 3, 4}));
    const TExemplar *e4 = b->FindExemplar(4);
    EXPECT_TRUE(e4->Zurueck);
    EXPECT_EQ(e4->Schueler, -1);
    EXPECT_EQ(e4->Rueckgabedatum, kHeute);
    loans.clear();
    b->CollectAusleihen(loans, 7);
    ASSERT_EQ(loans.size(), 1);
    EXPECT_EQ(loans[0]->Nummer, 2);
}

// Deleting copies 2 and 3 with the note removes their entries 1 and 2 in that order, partners of
// each other, and leaves entry 3 of copy 4.
TEST(BookSetWithdraw, DeletingCopiesDeletesTheirSpecialEntriesFirst) {
    TestWorld w;
    TBuchSatz *b = w.addSet("DE000010", 4);
    AddEntry(*w.g, "DE000010", 2, 1, 2);
    AddEntry(*w.g, "DE000010", 3, 2, 1); // partner of 1
    AddEntry(*w.g, "DE000010", 4, 3);
    const CopyChange c = LoescheExemplare(*w.g, *b, {2, 3}, true);
    EXPECT_EQ(c.changed, 2);
    EXPECT_EQ(c.removedEntries, (QList<quint16>{1, 2}));
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(w.g->Sonderliste[0]->Id, 3);
    EXPECT_EQ(b->Exemplare.Count(), 2);
    EXPECT_EQ(b->FindExemplar(2), nullptr);
    // Without the note the entries stay.
    const CopyChange d = LoescheExemplare(*w.g, *b, {4}, false);
    EXPECT_TRUE(d.removedEntries.isEmpty());
    EXPECT_EQ(w.g->Sonderliste.Count(), 1);
    // Withdrawing with "Yes" deletes only the withdrawn copies' entries.
    AddEntry(*w.g, "DE000010", 1, 4);
    // Withdrawing copy 1 with "Yes" removes only its entry 4, leaving one entry again.
    const CopyChange e = AusmusternExemplare(*w.g, *b, {1}, true, kHeute);
    EXPECT_EQ(e.removedEntries, (QList<quint16>{4}));
    EXPECT_EQ(w.g->Sonderliste.Count(), 1);
}

TEST(BookSetWithdraw, WholeSetAndItsRemark) {
    TestWorld w;
    TBuchSatz *b = w.addSet("DE000010", 3);
    Lend(b, 3, 7);
    // The whole set is withdrawn; an empty remark gets the withdrawal date, the lent copy keeps
    // its lending date, and copy order stays 1, 2, 3.
    AusmusternBuchSatz(*b, kHeute);
    EXPECT_EQ(b->Bemerkung, "ausgemustert am 12.12.2026");
    for (const auto &e : b->Exemplare)
        EXPECT_TRUE(e->IsAusgeschieden());
    EXPECT_EQ(b->Exemplare[0]->Nummer, 1);
    EXPECT_EQ(b->FindExemplar(3)->Ausleihdatum, kLent);
    TBuchSatz *m = w.addSet("MA000001", 1);
    m->Bemerkung = "alt";
    AusmusternBuchSatz(*m, kHeute);
    // A remark that is not empty is kept.
    EXPECT_EQ(m->Bemerkung, "alt");
    // A set is deleted by signature; an unknown signature changes nothing.
    LoescheBuchSatz(*w.g, "DE000010");
    EXPECT_EQ(w.g->Buchliste.Count(), 1);
    LoescheBuchSatz(*w.g, "XX000001"); // nothing
    EXPECT_EQ(w.g->Buchliste.Count(), 1);
}

TEST(BookSetWithdraw, QuestionTexts) {
    TestWorld w;
    TBuchSatz *b = w.addSet("DE000010", 3, "Deutsch");
    // The texts choose singular or plural by the count and add the note about special entries only
    // when asked.
    EXPECT_EQ(AusmustWhat(1), "das markierte Exemplar");
    EXPECT_EQ(AusmustWhat(3), "die 3 markierten Exemplare");
    EXPECT_EQ(LoeschFrage(2, true), S(u"Möchten Sie wirklich die 2 markierten Exemplare LÖSCHEN?"
                                      u"\r\r(Sondereinträge zum Exemplar werden gelöscht.)"));
    EXPECT_EQ(LoeschFrage(1, false), S(u"Möchten Sie wirklich das markierte Exemplar LÖSCHEN?"));
    EXPECT_EQ(AusmustFrage(1, false),
              S(u"Sie beabsichtigen, das markierte Exemplar auszumustern."));
    EXPECT_EQ(AusmustFrage(3, true),
              S(u"Sie beabsichtigen, die 3 markierten Exemplare auszumustern.\r\rMöchten Sie beim "
                u"Ausmustern alle Sondereinträge zum betroffenen Exemplar löschen?"));
    EXPECT_EQ(BuchsatzLoeschFrage(*b, true),
              S(u"Möchten Sie den Buchsatz\r\rDeutsch\r\r(Signatur DE000010) wirklich löschen?\r\r"
                u"(Alle Sondereinträge zu diesem Buchsatz werden ebenfalls gelöscht.)"));
    EXPECT_EQ(
        BuchsatzAusmustFrage(*b),
        S(u"Möchten Sie den Buchsatz\r\rDeutsch\r\r(Signatur DE000010) komplett ausmustern?"));
    EXPECT_EQ(EinzelAusmustFrage(false, false), S(u"Das gewählte Exemplar wird ausgemustert."));
    EXPECT_EQ(EinzelAusmustFrage(true, true),
              S(u"Zu diesem Exemplar gibt es Sondereinträge.\rMöchten Sie diese beim Ausmustern "
                u"löschen?\r\r(siehe auch Kontextmenü der Buchsatzliste und\rSchalter 'Buchsatz "
                u"bearbeiten')"));
    EXPECT_EQ(EinzelAusmustCaption(*w.g, *b->FindExemplar(2)),
              "Exemplar DE000010-0002 ausmustern:");
}

// The title is checked first; the signature only when changes are allowed and the field was
// modified, and then it must be two letters and six digits and not another set's.
TEST(BookSetAccept, TitleAndSignatureRules) {
    const QString eight = S(u"Geben Sie die geänderte Signatur bitte mit 8 Zeichen\r(2 Buchstaben "
                            u"vor 6 Ziffern) ein!");
    const QString exists = S(u"Ein Buchsatz mit der Signatur MA000001 existiert bereits,\rIhre "
                             u"Signaturänderung wird nicht akzeptiert,\rIhre Eingabe wurde auf die "
                             u"bisherige Signatur zurück gesetzt.");
    struct Case {
        bool zulassen, modified;
        const char *sig, *titel;
        AcceptError error;
        QString msg;
        const char *resultSig;
    } cases[] = {
        {true, true, "DE123456", "  ", AcceptError::TitelLeer,
         S(u"Der Buchtitel darf nicht leer sein."), "DE000010"},
        {false, true, "D1234567", "T", AcceptError::None, "", "DE000010"}, // never examined
        {true, false, "D1234567", "T", AcceptError::None, "", "DE000010"}, // not modified
        {true, true, "DE12345", "T", AcceptError::SignaturFormat, eight, "DE000010"},
        {true, true, "D1234567", "T", AcceptError::SignaturFormat, eight, "DE000010"},
        {true, true, "DE1234567", "T", AcceptError::SignaturFormat, eight, "DE000010"},
        {true, true, "MA000001", "T", AcceptError::SignaturExistiert, exists, "DE000010"},
        {true, true, "DE123456", "T", AcceptError::None, "", "DE123456"},
        {true, true, "DE000010", "T", AcceptError::None, "", "DE000010"}, // unchanged
    };
    for (const Case &c : cases) {
        TestWorld w;
        TBuchSatz *b = w.addSet("DE000010", 2, "Alt");
        w.addSet("MA000001", 1);
        w.g->SigAendZulassen = c.zulassen;
        BuchSatzFelder f{QLatin1String(c.titel), " Autorin ", " V ", " 1,00 ", " B ",
                         QLatin1String(c.sig),   c.modified};
        // On any error the signature stays DE000010; on success author is trimmed while title and
        // remark keep what was entered.
        const AcceptResult r = AcceptBuchSatz(*w.g, *b, f);
        SCOPED_TRACE(c.sig);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.message.toStdString(), c.msg.toStdString());
        EXPECT_EQ(b->Signatur, QLatin1String(c.resultSig));
        if (c.error == AcceptError::None) {
            EXPECT_EQ(b->Titel, "T");
            EXPECT_EQ(b->Autor, "Autorin");
            EXPECT_EQ(b->Bemerkung, " B ");
            EXPECT_TRUE(r.geaendert);
        } else {
            EXPECT_EQ(b->Titel, "Alt");
        }
    }
    // The new signature re-sorts the book list; an unchanged title changes nothing.
    TestWorld w;
    TBuchSatz *b = w.addSet("DE000010", 1, "T");
    w.addSet("MA000001", 1);
    w.g->SigAendZulassen = true;
    // " T " equals the title "T" after trimming, so nothing is reported as changed.
    EXPECT_FALSE(AcceptBuchSatz(*w.g, *b, {" T ", "", "", "", "", "DE000010", false}).geaendert);
    EXPECT_TRUE(AcceptBuchSatz(*w.g, *b, {"T", "", "", "", "", "ZZ000001", true}).signaturChanged);
    // The new signature ZZ000001 sorts after MA000001, so the set moves to index 1.
    EXPECT_EQ(w.g->Buchliste.IndexOf(b), 1);
}
