// The year end without widgets: the promotion guard, the move to the
// leavers' class, the deletion of the leavers and the single deletion's texts.

#include "app/YearEnd.h"
#include "tests/app/PersonTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
const auto S = U16;
const auto Lend = LendCopy;

void Entry(TGlobals &g, quint16 id, quint16 schueler, quint8 art) {
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("DE000001"), 9, id, 0,
                                                   Day(2026, 10, 1), schueler, kKeinSchueler2,
                                                   QStringLiteral("x"), 1, art));
    g.Sonderliste.SortBySchueler();
}
} // namespace

TEST(YearEnd, PromotionGuardAcrossMonthsAndYears) {
    struct Case {
        TDateTime letzte;
        QDate heute;
        bool immer, allowed;
    } cases[] = {
        {0, QDate(2026, 6, 1), false, true},         // never promoted: June to December
        {0, QDate(2026, 12, 31), false, true},
        {0, QDate(2026, 5, 31), false, false},       // January to May: never
        {0, QDate(2027, 1, 10), false, false},
        {Day(2026, 8, 20), QDate(2026, 12, 12), false, false}, // twice in one year
        {Day(2025, 9, 1), QDate(2026, 8, 1), false, true},
        {Day(2025, 9, 1), QDate(2026, 3, 1), false, false},
        {Day(2027, 1, 1), QDate(2026, 9, 1), false, false},    // a date in the future
        {Day(2026, 8, 20), QDate(2026, 3, 1), true, true},     // VersetzungImmer
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersetzungErlaubt(c.letzte, c.heute, c.immer), c.allowed)
            << c.heute.toString(Qt::ISODate).toStdString() << " last " << c.letzte;
}

TEST(YearEnd, PromotionAndMoveToLeavers) {
    TestWorld w;
    TGlobals &g = *w.g;
    w.addSchueler(1, QStringLiteral("A"), QStringLiteral("Fuenf"), QStringLiteral("5a"));
    w.addSchueler(2, QStringLiteral("B"), QStringLiteral("Lehrer"), g.LehrerKlasse);
    w.addSchueler(3, QStringLiteral("C"), QStringLiteral("AG"), QStringLiteral("AG Chor"));
    w.addSchueler(4, QStringLiteral("D"), QStringLiteral("Abgang"), QStringLiteral("14"));
    VersetzeAlle(g);
    EXPECT_EQ(g.Schuelerliste.FindByNummer(1)->Klasse, QStringLiteral("6a"));
    EXPECT_EQ(g.LetzteVersetzung, g.Heute());
    EXPECT_FALSE(VersetzungErlaubt(g.LetzteVersetzung, g.CurrentDate(), false));

    EXPECT_EQ(AlleInAbgaengerKlasse(g), 3);
    EXPECT_EQ(g.Schuelerliste.FindByNummer(1)->Klasse, QStringLiteral("14"));
    EXPECT_EQ(g.Schuelerliste.FindByNummer(2)->Klasse, QStringLiteral("14")); // teachers too
    EXPECT_EQ(g.Schuelerliste.FindByNummer(3)->Klasse, QStringLiteral("AG Chor"));
    EXPECT_EQ(g.Schuelerliste.FindByNummer(4)->Klasse, QStringLiteral("14"));
}

// The leavers' deletion with TFLoeOpt's three items.
TEST(YearEnd, DeletingLeaversByOption) {
    struct Case {
        LoeschOption option;
        bool holderDeleted;
        int copyHolder; // afterwards, on the held copy
    } cases[] = {
        {LoeschOption::LoeschenBuecherBleiben, true, 10},
        {LoeschOption::LoeschenUndAusmustern, true, kAusgeschieden},
        {LoeschOption::NichtLoeschen, false, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.option));
        TestWorld w;
        TGlobals &g = *w.g;
        TBuchSatz *b = w.addSet(QStringLiteral("DE000001"), 9);
        w.addSchueler(10, QStringLiteral("Hat"), QStringLiteral("Buch"), QStringLiteral("14"));
        w.addSchueler(11, QStringLiteral("Ohne"), QStringLiteral("Buch"), QStringLiteral("14b"));
        w.addSchueler(12, QStringLiteral("Bleibt"), QStringLiteral("Hier"), QStringLiteral("13"));
        w.addSchueler(13, QStringLiteral("Auch"), QStringLiteral("Ohne"), QStringLiteral("14"));
        Lend(b, 2, 10);
        Lend(b, 5, 10);
        Lend(b, 3, 12);
        Entry(g, 1, 11, 1);
        Entry(g, 2, 10, 1);
        EXPECT_EQ(LoescheAbgaenger(g, c.option), c.holderDeleted ? 3 : 2);
        EXPECT_EQ(g.Schuelerliste.FindByNummer(10) != nullptr, !c.holderDeleted);
        EXPECT_EQ(g.Schuelerliste.FindByNummer(11), nullptr);
        EXPECT_EQ(g.Schuelerliste.FindByNummer(13), nullptr);
        EXPECT_NE(g.Schuelerliste.FindByNummer(12), nullptr);
        EXPECT_EQ(g.Sonderliste.FindById(1), nullptr); // the entries go with the person
        EXPECT_EQ(g.Sonderliste.FindById(2) != nullptr, !c.holderDeleted);
        EXPECT_EQ(b->FindExemplar(2)->Schueler, c.copyHolder);
        EXPECT_EQ(b->FindExemplar(5)->Schueler, c.copyHolder);
        EXPECT_FALSE(b->FindExemplar(5)->Zurueck);
        EXPECT_EQ(b->FindExemplar(3)->Schueler, 12);
        for (int i = 1; i < b->Exemplare.Count(); ++i)
            EXPECT_LE(CompareExemplare(b->Exemplare[i - 1], b->Exemplare[i]), 0);
    }
}

TEST(YearEnd, AllLeaversWithoutLoansEmptyTheList) {
    TestWorld w;
    for (int i = 1; i <= 5; ++i)
        w.addSchueler(i, QStringLiteral("V"), QStringLiteral("N"), QStringLiteral("14"));
    EXPECT_EQ(LoescheAbgaenger(*w.g, LoeschOption::NichtLoeschen), 5);
    EXPECT_TRUE(w.g->Schuelerliste.IsEmpty());
}

// Every text of "Einzelne Person löschen ...".
TEST(YearEnd, SingleDeletionTexts) {
    TestWorld w;
    TGlobals &g = *w.g;
    TBuchSatz *b = w.addSet(QStringLiteral("DE000001"), 9);
    // Names and classes are shown as typed, never read as a format.
    TSchueler *p = w.addSchueler(5, QStringLiteral("%s"), QStringLiteral("Pro%dzent"), QStringLiteral("7%s"));
    TSchueler *leaver = w.addSchueler(6, QStringLiteral("Lea"), QStringLiteral("Ab"), QStringLiteral("14"));
    const QString block = S(u"\r\r%s Pro%dzent\rKlasse 7%s\rSchülernummer: 5\r\r");
    const QString blockL = S(u"\r\rLea Ab\rKlasse 14\rSchülernummer: 6\r\r");
    const QString other = S(u" werden!\rWenn Sie fortfahren, wird ") + block +
                          S(u"deshalb nicht gelöscht sondern nach '14' verschoben "
                            u"(Abgängergruppe).\r\rMöchten Sie dies tun?");
    const QString leaving = S(u" werden!\rWenn Sie fortfahren, wird ") + blockL +
                            S(u"gelöscht (Sie müssen entscheiden, ob \rausgeliehene Bücher "
                              u"ausgemustert werden).\r\rEinverstanden?");
    struct Case {
        const char *name;
        int loans;
        QList<quint8> entries; // kinds: 0 "a", 1 "A", 2 "r", 3 "R"
        bool isLeaver;
        QString text;
        MsgIcon icon;
        bool aFlag;
    } cases[] = {
        {"nothing", 0, {}, false, S(u"Möchten Sie") + block + S(u"löschen?"), MsgIcon::Question, false},
        {"one book", 1, {}, false, S(u"Es muss noch 1 Buch abgegeben") + other, MsgIcon::Warning, false},
        {"two books", 2, {}, false, S(u"Es müssen noch 2 Bücher abgegeben") + other, MsgIcon::Warning, false},
        {"one entry a", 0, {0}, false, S(u"Es muss noch 1 Sondereintrag gelöscht") + other, MsgIcon::Warning, false},
        {"entries r R", 0, {2, 3}, false, S(u"Es müssen noch 2 Sondereinträge gelöscht") + other, MsgIcon::Warning, false},
        {"book, A and r", 1, {1, 2}, false,
         S(u"Es müssen noch 2 Bücher abgegeben und 1 Sondereintrag gelöscht") + other, MsgIcon::Warning, true},
        {"leaver with a book", 1, {}, true, S(u"Es muss noch 1 Buch abgegeben") + leaving, MsgIcon::Warning, false},
        {"leaver nothing", 0, {}, true, S(u"Möchten Sie") + blockL + S(u"löschen?"), MsgIcon::Question, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSchueler *who = c.isLeaver ? leaver : p;
        g.Sonderliste.Clear();
        for (const auto &e : b->Exemplare) {
            e->Zurueck = true;
            e->Schueler = 0;
        }
        for (int i = 1; i <= c.loans; ++i)
            Lend(b, i, who->Nummer);
        quint16 id = 1;
        for (quint8 art : c.entries)
            Entry(g, id++, who->Nummer, art);
        const PersonLoeschZeilen z = ZaehleLoeschZeilen(BuildAusleiheRows(g, who->Nummer).rows);
        EXPECT_EQ(z.aFlag, c.aFlag);
        const PersonLoeschFrage f = MakePersonLoeschFrage(g, *who, QString::number(who->Nummer), z);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.icon, c.icon);
        EXPECT_EQ(f.abgaenger, c.isLeaver);
    }
}

TEST(YearEnd, MoveToLeaversWritesTheHistoryLine) {
    TestWorld w;
    TSchueler *p = w.addSchueler(5, QStringLiteral("V"), QStringLiteral("N"), QStringLiteral("9c"));
    InAbgaengerKlasse(*w.g, *p);
    EXPECT_EQ(p->Klasse, QStringLiteral("14"));
    EXPECT_EQ(p->Bemerkung, QStringLiteral("Aus Klasse 9c, 12.12.2026"));
    p->Klasse = QStringLiteral("10a");
    InAbgaengerKlasse(*w.g, *p);
    EXPECT_EQ(p->Bemerkung, QStringLiteral("Aus Klasse 10a, 12.12.2026\r\nAus Klasse 9c, 12.12.2026"));
}
