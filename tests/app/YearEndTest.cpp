// The year end without widgets: the promotion guard, the move to the
// leavers' class, the deletion of the leavers and the single deletion's texts.

#include "app/PersonCommands.h"
#include "app/YearEnd.h"
#include "platform/SettingsStore.h"
#include "reports/ReportPreviews.h"
#include "settings/ImportLogic.h"
#include "tests/app/PersonTestSupport.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

namespace {
const auto S = U16;
const auto Lend = LendCopy;

void Entry(TGlobals &g, quint16 id, quint16 schueler, quint8 art, quint16 copy = 9,
           quint16 schueler2 = kKeinSchueler2) {
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("DE000001"), copy, id, 0,
                                                   Day(2026, 10, 1), schueler, schueler2,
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
// A school's persons: number, names, class and the ID an import stored.
struct Person {
    int nr;
    const char *vor, *nach, *klasse;
    qint32 id;
};
void AddPeople(TestWorld &w, std::initializer_list<Person> people, bool ids = true) {
    for (const Person &p : people)
        w.addSchueler(p.nr, QString::fromUtf8(p.vor), QString::fromUtf8(p.nach),
                      QString::fromUtf8(p.klasse))
            ->SchuelerID = ids ? p.id : 0;
}

struct School {
    TestWorld w;
    TGlobals &g = *w.g;
    TBuchSatz *set = w.addSet(QStringLiteral("DE000001"), 9);
    School() {
        AddPeople(w, {
                         {1, "Anna", "Berg", "5a", 101},  {2, "Ben", "Kurz", "7b", 102},
                         {3, "Clara", "Ott", "7b", 103}, // repeats grade 7
                         {4, "Dora", "Lang", "12", 104},  {5, "Emil", "Wolf", "13", 105},
                         {6, "Finn", "Roth", "13b", 106}, {7, "Hans", "Hahn", "Le", 0},
                         {8, "Ute", "Sommer", "Le", 0},
                     });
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

// --- the README's year end, case by case ---

// A class name counts as a grade when it begins with a grade label (case
// matters) or holds a digit; the teachers' class counts too. Both ways act on
// such a class; a group named without a digit and without a label keeps its
// members.
TEST(YearEnd, ClassNamesThatCountAsAGrade) {
    struct Case {
        const char *klasse;
        int grade; // 0: none
        const char *promoted;
    } cases[] = {
        {"7b", 7, "8b"},
        {"10a", 10, "11a"},
        {"11a", 11, "12"}, // the grade before Jahrganganfang loses its letter
        {"12", 12, "13"},
        {"E1", 10, "11E1"}, // named by a label: the new number goes in front
        {"Le", 15, "Le"},
        {"Erzieher", 10, "11Erzieher"}, // begins with the label "E"
        {"Elternbeirat", 10, "11Elternbeirat"},
        {"Chor 5/6", 5, "Chor 6/6"}, // holds a digit
        {"erzieher", 0, "erzieher"}, // labels are matched with their case
        {"Ganztag", 0, "Ganztag"},
        {"Schulelternbeirat", 0, "Schulelternbeirat"},
        {"AG Chor", 0, "AG Chor"},
        {"Chor Unterstufe", 0, "Chor Unterstufe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.klasse);
        const QString klasse = QString::fromUtf8(c.klasse);
        TestWorld w;
        TGlobals &g = *w.g;
        const int grade = g.JahrgangOfKlasse(klasse);
        if (c.grade)
            EXPECT_EQ(grade, c.grade);
        else
            EXPECT_GE(grade, 100);
        w.addSchueler(1, QStringLiteral("Eva"), QStringLiteral("Engel"), klasse);
        // With the lists: moved to the leavers' class and deleted with them.
        AlleInAbgaengerKlasse(g);
        EXPECT_EQ(LoescheAbgaenger(g, LoeschOption::NichtLoeschen), c.grade ? 1 : 0);
        // Without them: the promotion.
        TestWorld w2;
        TSchueler *p = w2.addSchueler(1, QStringLiteral("Eva"), QStringLiteral("Engel"), klasse);
        VersetzeAlle(*w2.g);
        EXPECT_EQ(p->Klasse, QString::fromUtf8(c.promoted));
        EXPECT_EQ(p->Vorname, QStringLiteral("Eva"));
    }
}

// The deletion keeps a leaver only for a copy lent to his number. One whose
// only book is a special entry goes, whatever the kind, and his entries with
// him; booked to him at the desk ("Umbuchen"), the copy keeps him.
TEST(YearEnd, ALeaverWhoseOnlyBookIsASpecialEntry) {
    for (LoeschOption option : {LoeschOption::NichtLoeschen, LoeschOption::LoeschenBuecherBleiben,
                                LoeschOption::LoeschenUndAusmustern}) {
        for (quint8 art : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(art) << " option " << int(option));
            TestWorld w;
            TGlobals &g = *w.g;
            TBuchSatz *b = w.addSet(QStringLiteral("DE000001"), 9);
            w.addSchueler(2, QStringLiteral("Ben"), QStringLiteral("Kurz"), QStringLiteral("8b"));
            w.addSchueler(6, QStringLiteral("Jonas"), QStringLiteral("Weber"), QStringLiteral("14"));
            Lend(b, 5, 2); // booked to Ben, held by Jonas
            Entry(g, 1, 6, art, 5, 2);
            EXPECT_EQ(LoescheAbgaenger(g, option), 1);
            EXPECT_EQ(g.Schuelerliste.FindByNummer(6), nullptr);
            EXPECT_EQ(g.Sonderliste.FindById(1), nullptr);
            EXPECT_EQ(b->FindExemplar(5)->Schueler, 2);
        }
    }
    TestWorld w;
    TBuchSatz *b = w.addSet(QStringLiteral("DE000001"), 9);
    w.addSchueler(6, QStringLiteral("Jonas"), QStringLiteral("Weber"), QStringLiteral("14"));
    Entry(*w.g, 1, 6, 1, 5, 2);
    Lend(b, 5, 6); // the copy rebooked to him
    EXPECT_EQ(LoescheAbgaenger(*w.g, LoeschOption::NichtLoeschen), 0);
    EXPECT_EQ(w.g->Schuelerliste.FindByNummer(6)->Klasse, QStringLiteral("14"));
    EXPECT_EQ(b->FindExemplar(5)->Schueler, 6);
}

namespace {
// "Schüler zuordnen" answered as the README says, with the person list
// printed before the move ("Berichte" > "Personenliste", sorted by name, with
// the class): the library's person is the one whose old class fits the new
// one (one grade below, or the same grade for a repeater). Persons of one name
// stand in the window in the order of their numbers, as on the printed list.
// The students who stay are matched first; the rest are added as new.
class PrintedListChooser : public DublettenChooser {
public:
    PrintedListChooser(const TGlobals &g, QStringList printed) : m_g(g), m_printed(std::move(printed)) {}
    int asked = 0;
    QHash<QString, int> marked; // imported "name class" -> the number the window marked first
    QSet<QString> shownClasses; // of the library's persons in the window
    FakePrompts prompts; // the answers below leave nothing to ask

    bool Choose(DublettenWahlLogic &w) override {
        ++asked;
        const TSchueler *first = w.Importierte.value(0);
        w.Choice = -1;
        const bool found = w.PreselectMatch();
        marked[first->GetName() + u' ' + first->Klasse] =
            found ? int(w.Vorhandene[w.SelVorh]->Nummer) : 0;
        struct Old {
            int nr;
            QString klasse;
        };
        QList<Old> old;
        for (const QString &row : m_printed) {
            const QStringList cells = row.split(u'\t');
            if (cells.value(2) == first->GetNameKomma())
                old.append({cells[0].toInt(), cells[1]});
        }
        EXPECT_EQ(old.size(), w.Vorhandene.size());
        for (int i = 0; i < std::min(old.size(), w.Vorhandene.size()); ++i) {
            shownClasses.insert(w.Vorhandene[i]->Klasse);
            EXPECT_EQ(int(w.Vorhandene[i]->Nummer), old[i].nr) << "the window's order is the list's";
        }
        for (;;) {
            int imp = -1, vorh = -1;
            for (int i = 0; i < w.Importierte.size() && imp < 0; ++i)
                for (int j = 0; j < old.size() && imp < 0; ++j) {
                    const int d = m_g.JahrgangOfKlasse(w.Importierte[i]->Klasse) -
                                  m_g.JahrgangOfKlasse(old[j].klasse);
                    if (d == 0 || d == 1) {
                        imp = i;
                        vorh = j;
                    }
                }
            if (imp < 0) {
                w.SelectChoice(1); // "importierte(n) Schüler neu hinzufügen"
                return w.Button1Click(prompts) == DublettenWahlLogic::Outcome::Ok;
            }
            w.SelImp = imp;
            w.SelectVorh(vorh); // "markierte Schüler stimmen überein"
            old.removeAt(vorh);
            if (w.Button1Click(prompts) == DublettenWahlLogic::Outcome::Ok)
                return true;
        }
    }

private:
    const TGlobals &m_g;
    QStringList m_printed;
};

// A school before the year end (Jahrgangende 13, Jahrganganfang 12). Max
// Müller leaves and a new pupil of that name comes into 5c; Emil leaves;
// Finn repeats 13b; Jonas leaves holding copy 5, which is still booked to
// Ben (a special entry "A"); two students are called Tim Lang, and a third
// comes into 5c; Eva's group has a name without a grade.
struct YearEndSchool {
    TestWorld w;
    TGlobals &g = *w.g;
    TBuchSatz *set = w.addSet(QStringLiteral("DE000001"), 9);
    explicit YearEndSchool(bool ids) {
        AddPeople(w,
                  {
                      {1, "Anna", "Berg", "5a", 101},   {2, "Ben", "Kurz", "7b", 102},
                      {3, "Lea", "Stein", "11a", 103},  {4, "Max", "Müller", "13", 104},
                      {5, "Finn", "Roth", "13b", 105},  {6, "Jonas", "Weber", "13a", 106},
                      {7, "Tim", "Lang", "9c", 107},    {8, "Tim", "Lang", "6a", 108},
                      {9, "Hans", "Hahn", "Le", 0},     {10, "Eva", "Engel", "Ganztag", 0},
                      {11, "Emil", "Wolf", "13", 111},
                  },
                  ids);
        Lend(set, 1, 4);
        Lend(set, 2, 5);
        Lend(set, 3, 1);
        Lend(set, 4, 9);
        Lend(set, 5, 2);
        Lend(set, 6, 7);
        Lend(set, 7, 8);
        Entry(g, 1, 6, 1, 5, 2);
    }
    TSchueler *nr(int n) const { return g.Schuelerliste.FindByNummer(n); }
    QString klasse(int n) const { return nr(n) ? nr(n)->Klasse : QStringLiteral("(gelöscht)"); }
    // "Berichte" > "Personenliste": persons sorted by name, with the class.
    QStringList printedList() const {
        return BuildPersonenliste(g, PersonenFuerListe(g, nullptr, 0), false, true);
    }
    // The classes of the persons of a name, in the order of their numbers.
    QStringList named(const QString &name) const {
        QStringList r;
        for (const auto &s : g.Schuelerliste)
            if (s->GetName() == name)
                r.append(s->Klasse);
        return r;
    }
    // The README's step before the deletion: the copy a leaver holds only by a
    // special entry is booked to him at the desk ("Umbuchen").
    void rebookSpecialEntries() {
        for (const auto &e : g.Sonderliste)
            if (e->Art == 1 && g.JahrgangOfKlasse(klasse(e->Schueler)) == g.JgEnde + 1)
                Lend(set, e->Exemplar, e->Schueler);
    }
    // Everybody in the class the README leads to, and every copy with its holder.
    void expectTheNewYear(const char *finnsClass = "13b") const {
        EXPECT_EQ(klasse(1), "6a");
        EXPECT_EQ(klasse(2), "8b");
        EXPECT_EQ(klasse(3), "12");
        EXPECT_EQ(klasse(4), "14") << "the leaver who holds a book stays in the leavers' class";
        EXPECT_EQ(nr(4)->Vorname, "Max");
        EXPECT_EQ(klasse(5), finnsClass);
        EXPECT_EQ(klasse(6), "14");
        EXPECT_EQ(klasse(7), "10c");
        EXPECT_EQ(klasse(8), "7a");
        EXPECT_EQ(klasse(9), "Le");
        EXPECT_EQ(klasse(10), "Ganztag");
        EXPECT_EQ(klasse(11), "(gelöscht)");
        const int holders[] = {4, 5, 1, 9, 6, 7, 8, 0, 0};
        for (int copy = 1; copy <= 9; ++copy)
            EXPECT_EQ(set->FindExemplar(copy)->Schueler, holders[copy - 1]) << "copy " << copy;
    }
};

const QList<ImportField> kNamesClassId{kFeldNachname, kFeldVorname, kFeldKlasse, kFeldSchuelerID};
} // namespace

// With the school office's lists, as the README leads: the person list
// printed (or the IDs stored by an import of the current classes), everybody
// moved into the leavers' class, the list of those who stay imported, the
// teachers put back, the special entries of the leavers settled, the
// leavers' class deleted.
TEST(YearEnd, TheReadmesYearEndWithTheSchoolOfficesLists) {
    struct Case {
        const char *name;
        bool idColumn;
        const char *idPrefix; // of the IDs in the office's lists
        int asked;            // "Schüler zuordnen" after the move
    } cases[] = {
        {"names only, the person list printed", false, "", 6},
        // Asked for the two new pupils who have namesakes, each with the list's
        // namesakes beside him.
        {"IDs stored by an import of the current classes", true, "", 2},
        {"IDs that are no whole numbers count as none", true, "S-", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        YearEndSchool s(false);
        const bool idColumn = c.idColumn;
        const bool wholeIds = idColumn && !*c.idPrefix;
        // The office spells Ben's name otherwise; without IDs the library's spelling.
        const char *ben = wholeIds ? "Benjamin" : "Ben";
        // The office's students: their classes now and in the new year ("" for
        // none: a leaver, a new pupil).
        const struct {
            const char *nach, *vor, *jetzt, *neu;
            int id;
        } office[] = {
            {"Berg", "Anna", "5a", "6a", 101},    {"Kurz", ben, "7b", "8b", 102},
            {"Stein", "Lea", "11a", "12", 103},   {"Müller", "Max", "13", "", 104},
            {"Roth", "Finn", "13b", "13b", 105},  {"Weber", "Jonas", "13a", "", 106},
            {"Lang", "Tim", "9c", "10c", 107},    {"Lang", "Tim", "6a", "7a", 108},
            {"Wolf", "Emil", "13", "", 111},      {"Müller", "Max", "", "5c", 200},
            {"Neu", "Gina", "", "5c", 201},       {"Lang", "Tim", "", "5c", 202},
        };
        auto officeList = [&](bool newYear) {
            QByteArray r = idColumn ? "Nachname;Vorname;Klasse;ID\n" : "Nachname;Vorname;Klasse\n";
            for (const auto &o : office) {
                const char *klasse = newYear ? o.neu : o.jetzt;
                if (!*klasse)
                    continue;
                r += QByteArray(o.nach) + ';' + o.vor + ';' + klasse;
                if (idColumn)
                    r += ';' + QByteArray(c.idPrefix) + QByteArray::number(o.id);
                r += '\n';
            }
            return r;
        };
        const QList<ImportField> columns =
            idColumn ? kNamesClassId : QList<ImportField>{kFeldNachname, kFeldVorname, kFeldKlasse};
        const QStringList printed = s.printedList();

        if (idColumn) { // the first year: the current classes with their IDs
            PrintedListChooser before(s.g, printed);
            const ImportErgebnis erg = Import(s.g, before, officeList(false), columns);
            EXPECT_EQ(erg.zugeordnet, wholeIds ? 8 : 9);
            EXPECT_EQ(erg.neu, wholeIds ? 1 : 0);
            EXPECT_EQ(before.asked, 1); // the two Tim Lang, each marked in his class
            if (wholeIds) { // Ben, spelled otherwise, added again and merged
                int twin = 0;
                for (const auto &p : s.g.Schuelerliste)
                    if (p->GetName() == "Benjamin Kurz")
                        twin = p->Nummer;
                EXPECT_EQ(MergeSchueler(s.g, 2, twin, true, false), 2);
                EXPECT_EQ(s.g.Schuelerliste.Count(), 11);
            }
            for (int n : {1, 2, 4, 7, 8, 11})
                EXPECT_EQ(s.nr(n)->SchuelerID, wholeIds ? 100 + n : 0) << n;
        }

        EXPECT_EQ(AlleInAbgaengerKlasse(s.g), 10); // everyone but Eva's group
        PrintedListChooser chooser(s.g, printed);
        const ImportErgebnis erg = Import(s.g, chooser, officeList(true), columns);
        EXPECT_EQ(chooser.asked, c.asked);
        if (c.asked > 1) { // nothing else to tell them apart
            EXPECT_EQ(chooser.shownClasses, QSet<QString>{"14"});
        }
        EXPECT_EQ(erg.zugeordnet, 6);
        EXPECT_EQ(erg.neu, 3);
        // The leaver is the only Max Müller: the window marks him for the new pupil.
        EXPECT_EQ(chooser.marked.value(S(u"Max Müller 5c")), 4);
        EXPECT_EQ(s.named(S(u"Max Müller")), (QStringList{"14", "5c"}));

        PrintedListChooser teachers(s.g, printed);
        Import(s.g, teachers, "Nachname;Vorname\nHahn;Hans\n", {kFeldNachname, kFeldVorname},
               s.g.LehrerKlasse);
        EXPECT_EQ(teachers.asked, 1);

        s.rebookSpecialEntries();
        EXPECT_EQ(LoescheAbgaenger(s.g, LoeschOption::NichtLoeschen), 1); // Emil
        s.expectTheNewYear();
        EXPECT_EQ(s.g.Schuelerliste.Count(), 13); // Max, Gina and Tim of 5c added
        EXPECT_EQ(s.named(QStringLiteral("Tim Lang")), (QStringList{"10c", "7a", "5c"}));
    }
}

// Without lists, as the README leads: the promotion, the repeater of the
// lettered last grade corrected (his first name without "(13b)"), the
// special entries of the leavers settled, the leavers' class deleted.
TEST(YearEnd, TheReadmesYearEndWithoutLists) {
    enum class Fix { ByHand, ImportById, NameCleanedThenImport, ImportWithoutCleaning };
    struct Case {
        const char *name;
        Fix fix;
        const char *finnsClass; // of his old entry, which holds his copy
    } cases[] = {
        {"by hand: class and first name", Fix::ByHand, "13b"},
        {"import found by ID, which takes the list's first name", Fix::ImportById, "13b"},
        {"first name cleaned by hand, then imported by name", Fix::NameCleanedThenImport, "13b"},
        {"imported by name as \"Finn\" while he is \"Finn(13b)\"", Fix::ImportWithoutCleaning, "14"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        YearEndSchool s(c.fix == Fix::ImportById);
        VersetzeAlle(s.g);
        const std::pair<int, const char *> promoted[] = {
            {1, "6a"}, {2, "8b"},  {3, "12"}, {4, "14"},  {5, "14"},     {6, "14"},
            {7, "10c"}, {8, "7a"}, {9, "Le"}, {10, "Ganztag"}, {11, "14"}};
        for (const auto &[n, klasse] : promoted)
            EXPECT_EQ(s.klasse(n), klasse) << n;
        EXPECT_EQ(s.nr(4)->Bemerkung, "Aus Klasse 13, 12.12.2026");
        EXPECT_EQ(s.nr(5)->GetName(), "Finn(13b) Roth");
        EXPECT_EQ(s.nr(5)->Bemerkung, "Aus Klasse 13b, 12.12.2026");

        FakePrompts prompts;
        auto byHand = [&](const QString &vorname, const QString &klasse) {
            SchErgLogic edit(s.g, prompts, [] { return true; });
            edit.editNummer = 5;
            ASSERT_TRUE(edit.Activate());
            edit.vorname = vorname;
            edit.klasse = klasse;
            edit.FieldChanged();
            EXPECT_EQ(edit.BOkClick(), SchErgLogic::OkResult::Close);
            EXPECT_EQ(edit.Store(), 5);
        };
        ConfirmingChooser chooser;
        switch (c.fix) {
        case Fix::ByHand:
            byHand(QStringLiteral("Finn"), QStringLiteral("13b"));
            break;
        case Fix::ImportById:
            Import(s.g, chooser, "Nachname;Vorname;Klasse;ID\nRoth;Finn;13b;105\n", kNamesClassId);
            EXPECT_EQ(chooser.asked, 0);
            break;
        case Fix::NameCleanedThenImport:
            byHand(QStringLiteral("Finn"), QStringLiteral("14"));
            Import(s.g, chooser, "Nachname;Vorname;Klasse\nRoth;Finn;13b\n",
                   {kFeldNachname, kFeldVorname, kFeldKlasse});
            EXPECT_EQ(chooser.asked, 1);
            break;
        case Fix::ImportWithoutCleaning:
            Import(s.g, chooser, "Nachname;Vorname;Klasse\nRoth;Finn;13b\n",
                   {kFeldNachname, kFeldVorname, kFeldKlasse});
            EXPECT_EQ(chooser.asked, 0);
            break;
        }

        s.rebookSpecialEntries();
        EXPECT_EQ(LoescheAbgaenger(s.g, LoeschOption::NichtLoeschen), 1); // Emil
        if (c.fix == Fix::ImportWithoutCleaning) { // a second Finn, without his loan
            EXPECT_EQ(s.nr(5)->GetName(), "Finn(13b) Roth");
            EXPECT_EQ(s.named(QStringLiteral("Finn Roth")), QStringList{"13b"});
            EXPECT_EQ(s.g.Schuelerliste.Count(), 11);
        } else {
            EXPECT_EQ(s.nr(5)->GetName(), "Finn Roth");
            EXPECT_EQ(s.g.Schuelerliste.Count(), 10);
        }
        s.expectTheNewYear(c.finnsClass);
    }
}
