/*
 * Checks the borrower records: the name texts a borrower gives, lookup by number in the borrower
 * list, reading borrowers from a data stream of several file versions, promotion to the next
 * class, ordering by name and by class, and deleting a borrower along with what refers to him in
 * loans and special entries. Each test builds its own TestWorld, so no state passes from one test
 * to the next.
 */
#include "records/Globals.h"
#include "tests/records/RecordsPrint.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(SchuelerNames, Texts) {
    TestWorld w;
    struct Case {
        const char *vor, *zus, *nach, *klasse;
        const char *name, *komma, *nameKlasse, *sortKey;
    };
    // In the first case the name-part after the first name ("von") goes before the surname in
    // every text but the sort key, where it follows the surname. In the third case the class "Le"
    // is shown as "Lehrer(in)" by GetNameKlasse only. An empty part or class leaves neither a
    // double space nor a trailing comma.
    const Case cases[] = {
        {"Anna", "von", "Berg", "7b", "Anna von Berg", "von Berg, Anna", "Anna von Berg, 7b", "Berg von Anna"},
        {"Jörg", "", "Öztürk", "", "Jörg Öztürk", "Öztürk, Jörg", "Jörg Öztürk", "Öztürk Jörg"},
        {"Eva", "", "Lang", "Le", "Eva Lang", "Lang, Eva", "Eva Lang, Lehrer(in)", "Lang Eva"},
    };
    for (const auto &c : cases) {
        TSchueler s(QString::fromUtf8(c.vor), QString::fromUtf8(c.zus), QString::fromUtf8(c.nach),
                    QString::fromUtf8(c.klasse), 1);
        EXPECT_EQ(s.GetName(), QString::fromUtf8(c.name));
        EXPECT_EQ(s.GetNameKomma(), QString::fromUtf8(c.komma));
        EXPECT_EQ(s.GetNameKlasse(*w.g), QString::fromUtf8(c.nameKlasse));
        EXPECT_EQ(s.GetNameSortKey(), QString::fromUtf8(c.sortKey));
    }
}

TEST(SchuelerList, FindByNummer) {
    TestWorld w;
    EXPECT_EQ(w.g->Schuelerliste.FindByNummer(3), nullptr) << "empty list";
    // With no borrowers MaxNummer gives 65535, the value that stands for none elsewhere in these
    // tests; after 15, 3 and 8 are added out of order it gives 15.
    EXPECT_EQ(w.g->Schuelerliste.MaxNummer(), 65535);
    for (int n : {15, 3, 8})
        w.addSchueler(n, QStringLiteral("V"), QStringLiteral("N"), QStringLiteral("5a"));
    EXPECT_EQ(w.g->Schuelerliste.MaxNummer(), 15);
    for (int n : {3, 8, 15})
        ASSERT_NE(w.g->Schuelerliste.FindByNummer(n), nullptr) << n;
    EXPECT_EQ(w.g->Schuelerliste.FindByNummer(8)->Nummer, 8);
    // Misses below the smallest number, in the gaps, above the largest, and at 65535 itself.
    for (int n : {0, 2, 9, 16, 65535})
        EXPECT_EQ(w.g->Schuelerliste.FindByNummer(n), nullptr) << n;
}

TEST(SchuelerList, FindByNummerOnLongLists) {
    // Every count up to 40 with gaps: binary search against a plain walk.
    for (int count = 1; count <= 40; ++count) {
        TestWorld w;
        for (int i = 0; i < count; ++i)
            w.addSchueler(3 * i + 1 + (i % 2), QStringLiteral("V"), QStringLiteral("N"), QStringLiteral("5a"));
        // The upper bound 3*count+3 lies past the largest number (at most 3*count), so misses
        // after the end are checked too.
        for (int n = 0; n <= 3 * count + 3; ++n) {
            const TSchueler *expected = nullptr;
            for (const auto &s : w.g->Schuelerliste)
                if (s->Nummer == n)
                    expected = s.get();
            EXPECT_EQ(w.g->Schuelerliste.FindByNummer(n), expected) << count << "/" << n;
        }
    }
}

TEST(SchuelerList, EveryFileIsSortedByNumberOnRead) {
    // Versions before 8 did not keep the number order; later files may have
    // lost it as well, and the lookup by number needs it.
    for (int version : {7, 8, 12}) {
        TDatenStream s;
        s.WriteInteger(2);
        // The numbers are written out of order, 20 before 10, so a reader that kept file order
        // would fail the check on list[0].
        for (quint16 nr : {20, 10}) {
            s.WriteString(QStringLiteral("V"));
            s.WriteString(QString());
            s.WriteString(QStringLiteral("N"));
            s.WriteWord(nr);
            s.WriteString(QStringLiteral("5a"));
            // Versions above 8 carry one more integer per borrower and versions from 11 on one
            // more string; version 7 has neither, version 8 only the base fields.
            if (version > 8)
                s.WriteInteger(0);
            if (version >= 11)
                s.WriteString(QString());
        }
        s.SetPosition(0);
        TSchuelerliste list(s, version);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list[0]->Nummer, 10);
        // The reader must use up exactly the bytes written for its version; a field read but not
        // written, or left unread, shows here.
        EXPECT_EQ(s.Position(), s.Size());
    }
}

TEST(SchuelerPromotion, DefaultGrades) {
    TestWorld w; // JgStart 12, JgEnde 13, labels E, QI, QII
    const QString history = QStringLiteral("Aus Klasse %1, 12.12.2026");
    struct Case {
        const char *klasse, *after, *vorname;
        bool historyLine;
    };
    // A leading number goes up by one and keeps its suffix (5a to 6a, 9b10 to 10b10), except that
    // reaching 12 drops the suffix (11c to 12). From 13 the borrower leaves: class 14, a history
    // line naming the old class, and any suffix moves into the first name. Classes without a
    // leading number, 14 itself, and an empty class stay, while E1 and QI are changed as listed.
    const Case cases[] = {
        {"5a", "6a", "Anna", false},   {"11c", "12", "Anna", false}, {"12", "13", "Anna", false},
        {"13", "14", "Anna", true},    {"13a", "14", "Anna(13a)", true},
        {"14", "14", "Anna", false},   {"Le", "Le", "Anna", false},  {"AG Chor", "AG Chor", "Anna", false},
        {"", "", "Anna", false},       {"10", "11", "Anna", false},  {"E1", "11E1", "Anna", false},
        {"QI", "12", "Anna", false},   {"9b10", "10b10", "Anna", false},
    };
    for (const auto &c : cases) {
        TSchueler s(QStringLiteral("Anna"), QString(), QStringLiteral("Berg"), QString::fromLatin1(c.klasse), 1);
        s.Versetzen(*w.g);
        EXPECT_EQ(s.Klasse, QLatin1String(c.after)) << c.klasse;
        EXPECT_EQ(s.Vorname, QLatin1String(c.vorname)) << c.klasse;
        EXPECT_EQ(s.Bemerkung, c.historyLine ? history.arg(QLatin1String(c.klasse)) : QString()) << c.klasse;
    }
}

TEST(SchuelerPromotion, HistoryLineGoesInFrontOfTheNote) {
    TestWorld w;
    TSchueler s(QStringLiteral("Anna"), QString(), QStringLiteral("Berg"), QStringLiteral("13"), 1);
    s.Bemerkung = QStringLiteral("Bücher vollständig");
    s.Versetzen(*w.g);
    // The history line is put before the existing note, joined by CR LF.
    EXPECT_EQ(s.Bemerkung, QStringLiteral("Aus Klasse 13, 12.12.2026\r\nBücher vollständig"));
}

TEST(SchuelerOrder, ByNameAndByClass) {
    TestWorld w;
    auto *a = w.addSchueler(1, QStringLiteral("Anna"), QStringLiteral("Zeller"), QStringLiteral("10"));
    auto *b = w.addSchueler(2, QStringLiteral("Bernd"), QStringLiteral("Adler"), QStringLiteral("5a"));
    auto *c = w.addSchueler(3, QStringLiteral("Carla"), QStringLiteral("Adler"), QStringLiteral("Le"));
    auto *d = w.addSchueler(4, QStringLiteral("Bernd"), QStringLiteral("Adler"), QStringLiteral("AG"));
    EXPECT_LT(CompareSchuelerByName(b, c), 0);
    EXPECT_LT(CompareSchuelerByName(c, a), 0);
    // When the names are equal the borrower number decides, and the result is exactly -1 or 1.
    EXPECT_EQ(CompareSchuelerByName(b, d), -1) << "same name: the number decides";
    EXPECT_EQ(CompareSchuelerByName(d, b), 1);
    // 5a (5) < 10 (10) < Le (15) < AG (100)
    EXPECT_LT(CompareSchuelerByKlasse(*w.g, b, a), 0);
    EXPECT_LT(CompareSchuelerByKlasse(*w.g, a, c), 0);
    EXPECT_LT(CompareSchuelerByKlasse(*w.g, c, d), 0);
}

TEST(SchuelerDelete, RemovesTheBorrowerAndHisReferences) {
    TestWorld w;
    TSchueler *s = w.addSchueler(7, QStringLiteral("Max"), QStringLiteral("Muster"), QStringLiteral("6a"));
    w.addSchueler(8, QStringLiteral("Eva"), QStringLiteral("Muster"), QStringLiteral("6a"));
    TBuchSatz *b = w.addSet(QStringLiteral("AB000001"), 3);
    // Borrower 7 holds copy 1 still, returned copy 2; copy 3 was borrowed and returned by 8, which
    // must be left as it is.
    b->FindExemplar(1)->Ausleihen(7, Day(2026, 9, 1)); // still lent to 7
    b->FindExemplar(2)->Ausleihen(7, Day(2026, 9, 1));
    b->FindExemplar(2)->Zurueckgeben(Day(2026, 10, 1)); // returned by 7
    b->FindExemplar(3)->Ausleihen(8, Day(2026, 9, 1));
    b->FindExemplar(3)->Zurueckgeben(Day(2026, 10, 1)); // returned by 8

    auto &so = w.g->Sonderliste;
    const TDateTime d = Day(2026, 11, 1);
    // Entries 1 and 2 name each other in the argument after their id; entry 1 belongs to 7, entry
    // 2 belongs to 8 with 7 as second borrower, entry 3 involves only 8, entry 4 belongs to 7 in
    // another set.
    so.Add(std::make_unique<TSoEintrag>(QStringLiteral("AB000001"), 1, 1, 2, d, 7, 8, QString(), 0, 1));
    so.Add(std::make_unique<TSoEintrag>(QStringLiteral("AB000001"), 1, 2, 1, d, 8, 7, QString(), 0, 0));
    so.Add(std::make_unique<TSoEintrag>(QStringLiteral("AB000001"), 3, 3, 0, d, 8, 65535, QString(), 1, 3));
    so.Add(std::make_unique<TSoEintrag>(QStringLiteral("AB000009"), 1, 4, 0, d, 7, 65535, QString(), 2, 1));
    // Sorted here so the entries are in borrower order when DeleteSchueler runs.
    so.SortBySchueler();

    DeleteSchueler(*w.g, s);

    EXPECT_EQ(w.g->Schuelerliste.Count(), 1);
    EXPECT_EQ(w.g->Schuelerliste.FindByNummer(7), nullptr);
    EXPECT_EQ(b->FindExemplar(1)->Schueler, 7) << "a copy still lent stays an orphan loan";
    EXPECT_FALSE(b->FindExemplar(1)->Zurueck);
    EXPECT_EQ(b->FindExemplar(2)->Schueler, 0);
    EXPECT_EQ(b->FindExemplar(3)->Schueler, 8);
    ASSERT_EQ(so.Count(), 2);
    // Entries owned by 7 are gone; entry 2 stays, but both its link to the deleted entry 1 and its
    // reference to 7 are set to 0.
    EXPECT_EQ(so.FindById(1), nullptr);
    EXPECT_EQ(so.FindById(4), nullptr);
    EXPECT_EQ(so.FindById(2)->Partner, 0);
    EXPECT_EQ(so.FindById(2)->Schueler2, 0) << "0, not the none value 65535";
    EXPECT_EQ(so.FindById(3)->Schueler2, 65535);
}

TEST(SchuelerDelete, RepeatedEntryIdsInADamagedFileDeleteOnlyTheBorrowersEntries) {
    // Entry id 5 twice: once for borrower 8 (sorted first), once for 7.
    TestWorld w;
    TSchueler *s = w.addSchueler(7, QStringLiteral("Max"), QStringLiteral("Muster"), QStringLiteral("6a"));
    w.addSchueler(8, QStringLiteral("Eva"), QStringLiteral("Muster"), QStringLiteral("6a"));
    auto &so = w.g->Sonderliste;
    const TDateTime d = Day(2026, 11, 1);
    so.Add(std::make_unique<TSoEintrag>(QStringLiteral("AB000001"), 1, 5, 0, d, 8, 65535, QStringLiteral("Eva"), 0, 1));
    so.Add(std::make_unique<TSoEintrag>(QStringLiteral("AB000001"), 2, 5, 0, d, 7, 65535, QStringLiteral("Max"), 0, 1));
    so.Add(std::make_unique<TSoEintrag>(QStringLiteral("AB000001"), 3, 6, 0, d, 7, 65535, QStringLiteral("Max"), 0, 1));

    DeleteSchueler(*w.g, s);

    // Of the two entries with id 5 only the one of borrower 7 goes, with his entry 6; the entry of
    // 8, sorted first, keeps both its borrower and its text.
    ASSERT_EQ(so.Count(), 1);
    EXPECT_EQ(so[0]->Schueler, 8);
    EXPECT_EQ(so[0]->Text, QStringLiteral("Eva"));
}
