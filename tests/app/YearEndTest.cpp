// The year end without widgets: the promotion guard, the move to the
// leavers' class, the deletion of the leavers and the single deletion's texts.

#include "app/YearEnd.h"
#include "platform/SettingsStore.h"
#include "settings/ImportLogic.h"
#include "tests/app/PersonTestSupport.h"
#include "tests/support/FakePrompts.h"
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

// --- a school's year end, both ways, through the import as well ---

namespace {
// Confirms each duplicate choice as the dialog preselects it ("markierte
// Schüler stimmen überein", Ok) and counts how often it was asked.
class ConfirmingChooser : public DublettenChooser {
public:
    int asked = 0;
    bool Choose(DublettenWahlLogic &w) override {
        ++asked;
        w.Choice = -1;
        EXPECT_TRUE(w.PreselectMatch()) << w.Importierte.value(0)->GetName().toStdString();
        return w.Button1Click(prompts) == DublettenWahlLogic::Outcome::Ok;
    }
    FakePrompts prompts;
};

// The import dialog's Ok with the file's columns taken in their order.
ImportErgebnis Import(TGlobals &g, DublettenChooser &chooser, const QByteArray &file,
                      const QList<ImportField> &columns,
                      const QString &klasse = QStringLiteral("01")) {
    ImportModel m;
    m.Load(file);
    for (int col = 0; col < columns.size(); ++col)
        EXPECT_TRUE(m.Assign(columns[col], col));
    FakePrompts prompts;
    MemorySettingsStore store;
    ImportErgebnis erg;
    EXPECT_EQ(RunImportOk(m, g, prompts, chooser, store, klasse, &erg), ImportOkResult::Ok);
    return erg;
}

// A small school before its year end (Jahrgangende 13, teachers in "Le"):
// Anna holds copy 3, the leaver Finn copy 1, the teacher Hans copy 2.
struct School {
    TestWorld w;
    TGlobals &g = *w.g;
    TBuchSatz *set = w.addSet(QStringLiteral("DE000001"), 9);
    School() {
        struct P {
            int nr;
            const char *vor, *nach, *klasse;
            qint32 id;
        } people[] = {
            {1, "Anna", "Berg", "5a", 101},  {2, "Ben", "Kurz", "7b", 102},
            {3, "Clara", "Ott", "7b", 103}, // repeats grade 7
            {4, "Dora", "Lang", "12", 104},  {5, "Emil", "Wolf", "13", 105},
            {6, "Finn", "Roth", "13b", 106}, {7, "Hans", "Hahn", "Le", 0},
            {8, "Ute", "Sommer", "Le", 0},
        };
        for (const P &p : people)
            w.addSchueler(p.nr, p.vor, p.nach, p.klasse)->SchuelerID = p.id;
        Lend(set, 3, 1);
        Lend(set, 1, 6);
        Lend(set, 2, 7);
    }
    TSchueler *nr(int n) const { return g.Schuelerliste.FindByNummer(n); }
    QString klasse(int n) const { return nr(n) ? nr(n)->Klasse : QStringLiteral("(gelöscht)"); }
};

// The school office's list of the students who stay, in their new classes,
// with a new student.
const QByteArray kListeMitId = "Nachname;Vorname;Klasse;ID\nBerg;Anna;6a;101\nKurz;Ben;8b;102\n"
                               "Ott;Clara;7b;103\nLang;Dora;13;104\nNeu;Gina;5c;0\n";
const QByteArray kListeOhneId = "Nachname;Vorname;Klasse\nBerg;Anna;6a\nKurz;Ben;8b\nOtt;Clara;7b\n"
                                "Lang;Dora;13\nNeu;Gina;5c\n";
} // namespace

// With the school office's lists: everybody into the leavers' class, the
// lists imported, then the leavers' class deleted. Matched by ID the import
// asks nothing; by name every student is asked for (all are in grade 14
// now). Teachers are moved too: put back into "Le" (here by an import of
// their names into that class) they stay, else those without a loan go.
TEST(YearEnd, ASchoolYearWithTheSchoolOfficesLists) {
    struct Case {
        const char *name;
        bool ids, teachersBack;
        int askedForStudents;
        QString ute, hans;
    } cases[] = {
        {"list with IDs, teachers put back", true, true, 0, "Le", "Le"},
        {"names only, teachers left in 14", false, false, 4, "(gelöscht)", "14"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        School s;
        EXPECT_EQ(AlleInAbgaengerKlasse(s.g), 8);
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(s.klasse(n), "14") << n;

        ConfirmingChooser chooser;
        const ImportErgebnis erg =
            c.ids ? Import(s.g, chooser, kListeMitId,
                           {kFeldNachname, kFeldVorname, kFeldKlasse, kFeldSchuelerID})
                  : Import(s.g, chooser, kListeOhneId, {kFeldNachname, kFeldVorname, kFeldKlasse});
        EXPECT_EQ(chooser.asked, c.askedForStudents);
        EXPECT_EQ(erg.zugeordnet, 4);
        EXPECT_EQ(erg.neu, 1);
        if (c.teachersBack) {
            ConfirmingChooser teachers;
            Import(s.g, teachers, "Nachname;Vorname\nHahn;Hans\nSommer;Ute\n",
                   {kFeldNachname, kFeldVorname}, s.g.LehrerKlasse);
            EXPECT_EQ(teachers.asked, 2);
        }

        EXPECT_EQ(LoescheAbgaenger(s.g, LoeschOption::NichtLoeschen), c.teachersBack ? 1 : 2);
        EXPECT_EQ(s.klasse(1), "6a");
        EXPECT_EQ(s.klasse(2), "8b");
        EXPECT_EQ(s.klasse(3), "7b");
        EXPECT_EQ(s.klasse(4), "13");
        EXPECT_EQ(s.klasse(5), "(gelöscht)");
        EXPECT_EQ(s.klasse(6), "14") << "a leaver who holds a book stays in the leavers' class";
        EXPECT_EQ(s.klasse(7), c.hans);
        EXPECT_EQ(s.klasse(8), c.ute);
        EXPECT_EQ(s.g.Schuelerliste.Count(), c.teachersBack ? 8 : 7); // Gina added
        EXPECT_EQ(s.set->FindExemplar(3)->Schueler, 1);
        EXPECT_EQ(s.set->FindExemplar(1)->Schueler, 6);
        EXPECT_EQ(s.set->FindExemplar(2)->Schueler, 7);
    }
}

// Without lists: the promotion, the correction of the student who repeats
// a year (here by an import with IDs), then the leavers' class deleted. The
// last grade goes into the leavers' class with a note of its old class;
// teachers and their loans stay as they are.
TEST(YearEnd, ASchoolYearWithoutLists) {
    School s;
    ASSERT_TRUE(VersetzungErlaubt(s.g.LetzteVersetzung, s.g.CurrentDate(), false));
    VersetzeAlle(s.g);
    EXPECT_FALSE(VersetzungErlaubt(s.g.LetzteVersetzung, s.g.CurrentDate(), false));
    EXPECT_EQ(s.klasse(1), "6a");
    EXPECT_EQ(s.klasse(2), "8b");
    EXPECT_EQ(s.klasse(3), "8b");
    EXPECT_EQ(s.klasse(4), "13");
    EXPECT_EQ(s.klasse(5), "14");
    EXPECT_EQ(s.nr(5)->Bemerkung, "Aus Klasse 13, 12.12.2026");
    EXPECT_EQ(s.klasse(6), "14");
    EXPECT_EQ(s.nr(6)->GetName(), "Finn(13b) Roth");
    EXPECT_EQ(s.nr(6)->Bemerkung, "Aus Klasse 13b, 12.12.2026");
    EXPECT_EQ(s.klasse(7), "Le");
    EXPECT_EQ(s.klasse(8), "Le");

    ConfirmingChooser chooser;
    const ImportErgebnis erg =
        Import(s.g, chooser, "Nachname;Vorname;Klasse;ID\nOtt;Clara;7b;103\n",
               {kFeldNachname, kFeldVorname, kFeldKlasse, kFeldSchuelerID});
    EXPECT_EQ(erg.zugeordnet, 1);
    EXPECT_EQ(s.klasse(3), "7b");

    EXPECT_EQ(LoescheAbgaenger(s.g, LoeschOption::LoeschenUndAusmustern), 2);
    EXPECT_EQ(s.klasse(5), "(gelöscht)");
    EXPECT_EQ(s.klasse(6), "(gelöscht)");
    EXPECT_EQ(s.set->FindExemplar(1)->Schueler, kAusgeschieden); // Finn's copy withdrawn
    EXPECT_EQ(s.g.Schuelerliste.Count(), 6);
    EXPECT_EQ(s.set->FindExemplar(2)->Schueler, 7);
    EXPECT_EQ(s.set->FindExemplar(3)->Schueler, 1);
}

// The two ways mixed (promotion, then everybody into the leavers' class):
// the deletion takes every student and teacher without a loan.
TEST(YearEnd, MovingEveryoneAfterThePromotionLeavesOnlyTheHoldersOfBooks) {
    School s;
    VersetzeAlle(s.g);
    AlleInAbgaengerKlasse(s.g);
    EXPECT_EQ(LoescheAbgaenger(s.g, LoeschOption::NichtLoeschen), 5);
    EXPECT_EQ(s.g.Schuelerliste.Count(), 3);
    for (int n : {1, 6, 7})
        EXPECT_EQ(s.klasse(n), "14") << n;
}
