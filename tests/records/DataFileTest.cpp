// The data file: byte layout, every older version, repairs, damaged files and
// the safe writer.

#include "DataFileTestSupport.h"

#include "records/DataFile.h"
#include "records/Globals.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {
constexpr double D = 45000; // 14.03.2023

// One copy record as copy() writes it: rueck and zurueck only reach the bytes from version 3 on,
// and the way anzahl is written changes at version 6, so one CopyDef serves every version.
struct CopyDef {
    int nr, schueler;
    double datum, rueck;
    bool zurueck;
    int anzahl;
};

// Writes the copy's fields in the order the loader reads them for version v. An empty string
// always sits between the borrower and the first date. The borrower is masked to 16 bits, so the
// 65535 of a withdrawn copy is written unchanged.
void copy(Bytes &f, int v, const CopyDef &c) {
    f.w(c.nr).w(c.schueler & 0xFFFF).s("").date(c.datum, v);
    // Versions 1 and 2 hold one date per copy; the return date and the returned flag start with
    // version 3.
    if (v >= 3)
        f.date(c.rueck, v).b(c.zurueck ? 1 : 0);
    // From version 6 the loan count is masked like the borrower; before that it goes through i
    // unmasked.
    if (v >= 6)
        f.w(c.anzahl & 0xFFFF);
    else
        f.i(c.anzahl);
}

// Writes one borrower record for version v, with an empty string between first and last name. The
// id is present only from version 9 (v > 8) and the note from version 11, so older files load with
// id 0 and an empty note.
void schueler(Bytes &f, int v, const QByteArray &vor, const QByteArray &nach, int nr,
              const QByteArray &klasse, qint32 id, const QByteArray &bem) {
    f.s(vor).s("").s(nach).w(nr).s(klasse);
    if (v > 8)
        f.i(id);
    if (v >= 11)
        f.s(bem);
}

// The same library in the layout of version v: one set with a withdrawn, a
// lent and a returned copy, two borrowers, one special entry (from 10 on).
QByteArray sampleFile(int v) {
    // Header: the version, then one book set with title, two strings, the signature and a copy
    // count of 3.
    Bytes f;
    f.w(v).i(1).s("Mathe").s("Autor").s("Verlag").s("AB123").i(3);
    // Borrower 65535 marks the withdrawn copy; the loader sorts it first and, as the test expects,
    // does not count its loans up.
    const CopyDef withdrawn{3, 65535, D - 30, 0, false, 0};
    const CopyDef lent{2, 17, D, 0, false, 3};
    // Before version 3 a copy in stock stores its return date as the one date.
    const CopyDef inStock =
        v >= 3 ? CopyDef{1, 0, D - 20, D - 10, true, 2} : CopyDef{1, 0, D - 10, 0, true, 2};
    // From version 4 copies are stored sorted. Older files hold them in reverse, so the loader
    // must sort them to give the same order for every version.
    if (v >= 4) { // stored in sorted order
        copy(f, v, withdrawn);
        copy(f, v, lent);
        copy(f, v, inStock);
    } else {
        copy(f, v, inStock);
        copy(f, v, lent);
        copy(f, v, withdrawn);
    }
    // Price and note of the set follow its copies, then the borrower count.
    f.s("9,90").s("Bem");
    f.i(2);
    // From version 8 borrowers are stored in number order (17, 20); older files hold them
    // reversed, yet every version must load 17 before 20.
    if (v >= 8) {
        schueler(f, v, "Anna", "Alt", 17, "7a", 1234, "\r\n");
        schueler(f, v, "Bert", "Berg", 20, "8b", 99, "Notiz");
    } else {
        schueler(f, v, "Bert", "Berg", 20, "8b", 99, "Notiz");
        schueler(f, v, "Anna", "Alt", 17, "7a", 1234, "\r\n");
    }
    // One special entry, present from version 10; the test expects Id 5 and Datum D back from it.
    if (v >= 10)
        f.i(1).b(1).w(5).w(0).s("txt").s("AB123").w(2).w(int(D)).w(17).w(65535).b(0);
    // The trailing date exists from version 2 and becomes LetzteVersetzung; older files load 0.
    if (v >= 2)
        f.date(D - 100, v);
    // The number counter exists only from version 12; for older files the loader takes the highest
    // borrower number, here 20.
    if (v >= 12)
        f.w(250);
    return f.d;
}

// A failed write is reported by EXPECT_TRUE but the path is still returned, so the test goes on
// and fails on the load.
QString writeFile(TestWorld &w, const QString &name, const QByteArray &data) {
    const QString p = w.path(name);
    EXPECT_TRUE(WriteBytes(p, data));
    return p;
}
} // namespace

// An empty library must give these 18 bytes both from BuildDataImage and on disk, and reloading
// them must give version 12.
TEST(DataFileFormat, EmptyLibraryIsEighteenBytes) {
    TestWorld w;
    const QByteArray want = QByteArray::fromHex("0c00"
                                                "00000000"
                                                "00000000"
                                                "00000000"
                                                "0000"
                                                "ffff");
    EXPECT_EQ(BuildDataImage(*w.g), want);

    FakePrompts prompts;
    ASSERT_TRUE(SaveDataFile(*w.g, w.path("leer.bd"), DefaultFileOps(), &prompts));
    EXPECT_EQ(ReadBytes(w.path("leer.bd")), want);

    LoadDataFile(*w.g, w.path("leer.bd"), DefaultFileOps());
    EXPECT_EQ(w.g->FileVersion, 12);
    EXPECT_EQ(w.g->NummerZaehler, 65535); // counter off and no borrowers
}

// Checks the byte layout of a single copy record inside the image of one set.
TEST(DataFileFormat, CopyRecordIsThirteenBytes) {
    TestWorld w(true);
    auto b = std::make_unique<TBuchSatz>("T", "", "", "AB123", "", "");
    b->AddExemplar(std::make_unique<TExemplar>(1, 0, QString(), 0, 45000, 0, true, nullptr));
    w.g->Buchliste.Add(std::move(b));
    const QByteArray image = BuildDataImage(*w.g);
    // version, count, "T", "", "", "AB123", copy count
    const int at = 2 + 4 + 3 + 2 + 2 + 7 + 4;
    // The 13 bytes follow copy() for version 12: number, borrower, empty string, two dates,
    // returned flag, loan count.
    EXPECT_EQ(image.mid(at, 13), QByteArray::fromHex("0100"
                                                     "0000"
                                                     "0000"
                                                     "0000"
                                                     "c8af"
                                                     "01"
                                                     "0000"));
}

// Each version gets a fresh world, so nothing carries over between versions. All twelve layouts of
// sampleFile must load into the same library, apart from fields the older layouts lack.
TEST(DataFileVersions, EveryVersionReadsTheSameLibrary) {
    for (int v = 1; v <= 12; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        TestWorld w; // starts in the long layout
        LoadDataFile(*w.g, writeFile(w, "v.bd", sampleFile(v)), DefaultFileOps());
        TGlobals &g = *w.g;
        EXPECT_EQ(g.FileVersion, v);
        EXPECT_TRUE(g.ShortSignatureMode);
        EXPECT_EQ(g.SigLen, 5);
        ASSERT_EQ(g.Buchliste.Count(), 1);
        TBuchSatz *b = g.Buchliste[0];
        EXPECT_EQ(b->Signatur, "AB123");
        EXPECT_EQ(b->Preis, "9,90");
        EXPECT_EQ(b->Bemerkung, "Bem");
        ASSERT_EQ(b->Exemplare.Count(), 3);
        // Sorted: withdrawn (-1), lent to 17, in stock.
        const TExemplar *c = b->Exemplare[0], *lent = b->Exemplare[1], *stock = b->Exemplare[2];
        EXPECT_EQ(c->Nummer, 3);
        EXPECT_TRUE(c->IsAusgeschieden());
        EXPECT_EQ(c->AnzahlAusleihen, 0); // a withdrawn copy is not counted up
        EXPECT_EQ(lent->Nummer, 2);
        EXPECT_EQ(lent->Schueler, 17);
        EXPECT_FALSE(lent->Zurueck);
        EXPECT_EQ(lent->Ausleihdatum, D);
        EXPECT_EQ(lent->Rueckgabedatum, 0);
        EXPECT_EQ(lent->AnzahlAusleihen, 3);
        EXPECT_EQ(lent->BuchSatz, b);
        EXPECT_EQ(stock->Nummer, 1);
        EXPECT_TRUE(stock->Zurueck);
        EXPECT_EQ(stock->Schueler, 0);
        EXPECT_EQ(stock->Rueckgabedatum, D - 10);
        // Before version 3 the one stored date becomes the return date, so the lending date of a
        // copy in stock is 0.
        EXPECT_EQ(stock->Ausleihdatum, v >= 3 ? D - 20 : 0);
        EXPECT_EQ(stock->AnzahlAusleihen, 2);

        ASSERT_EQ(g.Schuelerliste.Count(), 2);
        EXPECT_EQ(g.Schuelerliste[0]->Nummer, 17);
        EXPECT_EQ(g.Schuelerliste[1]->Nummer, 20);
        EXPECT_EQ(g.Schuelerliste[0]->SchuelerID, v > 8 ? 1234 : 0);
        EXPECT_EQ(g.Schuelerliste[0]->Bemerkung, ""); // a note of just CR LF is empty
        EXPECT_EQ(g.Schuelerliste[1]->Bemerkung, v >= 11 ? "Notiz" : "");

        EXPECT_EQ(g.Sonderliste.Count(), v >= 10 ? 1 : 0);
        if (v >= 10) {
            EXPECT_EQ(g.Sonderliste[0]->Id, 5);
            EXPECT_EQ(g.Sonderliste[0]->Datum, D);
        }
        EXPECT_EQ(g.LetzteVersetzung, v >= 2 ? D - 100 : 0);
        // 250 as stored; older files have no counter: the highest number.
        EXPECT_EQ(g.NummerZaehler, v >= 12 ? 250 : 20);
    }
}

TEST(DataFileVersions, DateWidthChangesBetweenFourAndFive) {
    // The same file differs exactly by the date fields: 8 bytes before 5, 2 from 5 on.
    const QByteArray v4 = sampleFile(4), v5 = sampleFile(5);
    // 3 copies with 2 dates each and the trailer date; v5 also stores the
    // counter as integer like v4, so only the dates differ.
    EXPECT_EQ(v4.size() - v5.size(), (3 * 2 + 1) * 6);
    EXPECT_EQ(v4.mid(0, 2), QByteArray::fromHex("0400"));
}

// A loan count of 0 on a lent copy is raised to 1 on loading, while a returned copy keeps 0.
TEST(DataFileVersions, LentCopyWithoutCounterCountsOnce) {
    TestWorld w;
    Bytes f;
    f.w(12).i(1).s("T").s("").s("").s("AB123").i(2);
    copy(f, 12, {1, 17, D, 0, false, 0});
    copy(f, 12, {2, 0, 0, D, true, 0});
    // Tail after the set: price, note, no borrowers, no special entries, the date, and counter
    // 65535.
    f.s("").s("").i(0).i(0).w(0).w(65535);
    LoadDataFile(*w.g, writeFile(w, "z.bd", f.d), DefaultFileOps());
    const TBuchSatz *b = w.g->Buchliste[0];
    EXPECT_EQ(b->FindExemplar(1)->AnzahlAusleihen, 1);
    EXPECT_EQ(b->FindExemplar(2)->AnzahlAusleihen, 0);
}

// The layout is chosen from the first set alone. A second signature of the other length does not
// change it: "ZZ000001" gives lengths 8 and 4, "ZZ123" gives 5 and 3.
TEST(DataFileVersions, FirstSetInTheFileDecidesTheSignatureLayout) {
    struct Case {
        QByteArray first, second;
        bool shortMode;
        int sigLen, nrLen;
    };
    for (const Case &c :
         {Case{"ZZ000001", "AA123", false, 8, 4}, Case{"ZZ123", "AA000001", true, 5, 3}}) {
        TestWorld w(!c.shortMode);
        Bytes f;
        f.w(12).i(2);
        // Each set is title, two strings, signature, copy count 0, price and note.
        f.s("T").s("").s("").s(c.first).i(0).s("").s("");
        f.s("T").s("").s("").s(c.second).i(0).s("").s("");
        f.i(0).i(0).w(0).w(65535);
        LoadDataFile(*w.g, writeFile(w, "s.bd", f.d), DefaultFileOps());
        EXPECT_EQ(w.g->ShortSignatureMode, c.shortMode);
        EXPECT_EQ(w.g->SigLen, c.sigLen);
        EXPECT_EQ(w.g->NrLen, c.nrLen);
    }
}

// "zz123" is stored first in lower case. Loading upper-cases it and sorts the sets, so "AB123"
// ends up first.
TEST(DataFileVersions, SignaturesAreUpperCasedAndSetsSorted) {
    TestWorld w(true);
    Bytes f;
    f.w(12).i(2);
    f.s("T").s("").s("").s("zz123").i(0).s("").s("");
    f.s("T").s("").s("").s("AB123").i(0).s("").s("");
    f.i(0).i(0).w(0).w(65535);
    LoadDataFile(*w.g, writeFile(w, "u.bd", f.d), DefaultFileOps());
    EXPECT_EQ(w.g->Buchliste[0]->Signatur, "AB123");
    EXPECT_EQ(w.g->Buchliste[1]->Signatur, "ZZ123");
}

// With the last argument true, classes are repaired on loading: "05a" becomes "5a", "1" and "001"
// become "01", and "12-" and "13-" lose the dash. With false the stored "05a" is kept.
TEST(DataFileVersions, ClassRepairOfTheZeroSwitch) {
    TestWorld w;
    Bytes f;
    // No book sets, then five borrowers numbered 1 to 5.
    f.w(12).i(0).i(5);
    const QList<QByteArray> klassen{"05a", "1", "12-", "001", "13-"};
    for (int i = 0; i < klassen.size(); ++i)
        schueler(f, 12, "V", "N", i + 1, klassen[i], 0, "");
    f.i(0).w(0).w(65535);
    const QString p = writeFile(w, "k.bd", f.d);
    LoadDataFile(*w.g, p, DefaultFileOps(), true);
    QStringList got;
    for (const auto &s : w.g->Schuelerliste)
        got << s->Klasse;
    EXPECT_EQ(got, QStringList({"5a", "01", "12", "01", "13"}));
    LoadDataFile(*w.g, p, DefaultFileOps(), false);
    EXPECT_EQ(w.g->Schuelerliste[0]->Klasse, "05a");
}

// Umlauts, the euro sign, typographic quotes and a CR LF note must survive saving and loading. The
// reloaded library must then build exactly the first image again.
TEST(DataFileFormat, SaveAndLoadGiveTheSameBytes) {
    TestWorld w;
    TBuchSatz *b = w.addSet("AB000012", 3, QStringLiteral("Grüße € „Zitat“"));
    b->Exemplare[0]->Ausleihen(7, Day(2026, 9, 1));
    w.addSchueler(7, "Jörg", "Öz", "7a")->Bemerkung = "Zeile1\r\nZeile2";
    w.addSchueler(3, "Ina", "Um", "Le")->SchuelerID = 42;
    w.g->Sonderliste.Add(
        std::make_unique<TSoEintrag>("AB000012", 1, 1, 0, Day(2026, 9, 2), 7, 3, "Text", 1, 3));
    w.g->LetzteVersetzung = Day(2026, 7, 31);
    w.g->NummerZaehlerAus = false;
    w.g->NummerZaehler = 300;
    const QByteArray first = BuildDataImage(*w.g);
    ASSERT_TRUE(SaveDataFile(*w.g, w.path("r.bd"), DefaultFileOps(), nullptr));

    TestWorld w2;
    // The counter is switched on here as in the first world, so the stored 300 is loaded and
    // written back; the empty-library test expects 65535 when it is off.
    w2.g->NummerZaehlerAus = false;
    LoadDataFile(*w2.g, w.path("r.bd"), DefaultFileOps());
    EXPECT_EQ(w2.g->NummerZaehler, 300);
    EXPECT_EQ(BuildDataImage(*w2.g), first);
}

TEST(DataFileFormat, BookSetsWrittenBySeveralThreadsGiveTheSameBytes) {
    // Sets of very different sizes (empty ones, one holding most copies),
    // comments and loans: every split into runs gives the bytes of the list
    // written in one go, also with more writers than sets. A large library
    // takes this way in BuildDataImage.
    TestWorld w;
    const int sizes[] = {0, 3, 250, 0, 1, 40, 7, 0, 90, 2};
    for (int i = 0; i < int(std::size(sizes)); ++i) {
        TBuchSatz *b = w.addSet(QStringLiteral("AB%1").arg(i + 1, 6, 10, QLatin1Char('0')), sizes[i],
                                QStringLiteral("Titel „%1“ €").arg(i));
        for (int c = 0; c < b->Exemplare.Count(); c += 3)
            b->Exemplare[c]->Kommentar = QStringLiteral("Knick %1").arg(c);
        if (b->Exemplare.Count() > 1)
            b->Exemplare[1]->Ausleihen(i + 1, Day(2026, 9, 1));
    }
    TDatenStream whole;
    w.g->Buchliste.SaveToStream(whole);
    // The writer counts include one per set (10) and more writers than sets (16); each split must
    // match the single-stream bytes.
    for (int writers : {1, 2, 3, 4, 7, 10, 16}) {
        for (int round = 0; round < 2; ++round) { // the second reuses the threads' room
            TDatenStream split;
            WriteBookSets(w.g->Buchliste, split, writers);
            ASSERT_EQ(split.Data(), whole.Data()) << writers << " writers";
        }
    }
    // An empty list must also give identical bytes when split among four writers.
    TBuchliste empty;
    TDatenStream none, noneSplit;
    empty.SaveToStream(none);
    WriteBookSets(empty, noneSplit, 4);
    EXPECT_EQ(noneSplit.Data(), none.Data());
}

// Whatever order a file keeps its borrowers in, and whatever numbers they
// carry, each of them is found by number after loading; a file in number
// order is written back byte for byte, any other in number order.
TEST(DataFileBorrowers, EveryBorrowerIsFoundByNumberWhateverTheStoredOrder) {
    // Numbers 1 to 33,000 cross 32,767, where the borrower order in the written file turns, as the
    // sort below shows.
    QList<int> upTo33000;
    for (int n = 1; n <= 33000; ++n)
        upTo33000 << n;
    struct Case {
        const char *what;
        int version;
        QList<int> stored;
        QList<int> absent;
    } cases[] = {
        {"1 to 33,000 ascending", 12, upTo33000, {0, 33001, 65535}},
        {"descending", 12, {9, 7, 5, 3, 1}, {0, 2, 4, 8, 10}},
        {"shuffled, version 8", 8, {20, 3, 15, 8, 1, 30}, {2, 9, 16, 31}},
        {"above 32,767 only", 11, {40000, 32768, 65000}, {1, 32767, 40001}},
        {"mixed around 32,767", 12, {32767, 32768, 1, 65534, 100}, {0, 2, 32766, 32769, 65535}},
        {"in number order", 12, {1, 2, 10, 32767}, {0, 3, 32768}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f;
        f.w(c.version).i(0).i(int(c.stored.size()));
        for (int n : c.stored)
            schueler(f, c.version, "V", "N" + QByteArray::number(n), n, "5a", 0, "");
        // Mirrors the tail of sampleFile: special count from version 10, the date, the counter
        // from version 12.
        if (c.version >= 10)
            f.i(0);
        f.date(0, c.version);
        if (c.version >= 12)
            f.w(65535);
        TestWorld w;
        // Reads the bytes in memory instead of from a file, then installs the result into the
        // world.
        InstallDataContents(*w.g, ReadDataImage(f.d));
        const TSchuelerliste &list = w.g->Schuelerliste;
        ASSERT_EQ(list.Count(), c.stored.size());
        for (int n : c.stored) {
            const TSchueler *s = list.FindByNummer(n);
            ASSERT_NE(s, nullptr) << n;
            ASSERT_EQ(s->Nachname, "N" + QString::number(n));
        }
        for (int n : c.absent)
            EXPECT_EQ(list.FindByNummer(n), nullptr) << n;

        // Written back: in the order the lists keep (the file's own when it was in order).
        QList<int> sorted = c.stored;
        // Sorting by the value cast to qint16 puts numbers above 32,767 first. {32767, 32768, 1,
        // 65534, 100} becomes -32768, -2, 1, 100, 32767, so it is written as 32768, 65534, 1, 100,
        // 32767.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](int a, int b) { return qint16(a) < qint16(b); });
        Bytes want;
        want.w(12).i(0).i(int(sorted.size()));
        for (int n : sorted)
            schueler(want, 12, "V", "N" + QByteArray::number(n), n, "5a", 0, "");
        // The expected image holds no sets, the borrowers in that order, no special entries, date
        // 0 and the counter as loaded, which is written once the counter is switched on.
        want.i(0).w(0).w(w.g->NummerZaehler);
        w.g->NummerZaehlerAus = false;
        EXPECT_EQ(BuildDataImage(*w.g), want.d);
    }
}

// A refused version must leave the loaded library and FileVersion as they were. The error must
// name the path and the version number.
TEST(DataFileErrors, UnknownVersionsAreRefusedAndNothingChanges) {
    for (int v : {0, 13, 65535}) {
        TestWorld w;
        w.addSet("XY000999", 1);
        w.g->FileVersion = 12;
        QByteArray data = sampleFile(12);
        // The version is written low byte first into the first two bytes of an otherwise valid
        // file.
        data[0] = char(v & 0xFF);
        data[1] = char(v >> 8);
        const QString p = writeFile(w, "neu.bd", data);
        try {
            LoadDataFile(*w.g, p, DefaultFileOps());
            ADD_FAILURE() << "version " << v << " was read";
        } catch (const LqtError &e) {
            EXPECT_TRUE(e.message().contains(p)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Dateiversion ") + QString::number(v)));
        }
        ASSERT_EQ(w.g->Buchliste.Count(), 1);
        EXPECT_EQ(w.g->Buchliste[0]->Signatur, "XY000999");
        EXPECT_EQ(w.g->FileVersion, 12);
    }
}

// Every prefix of a valid file, the empty one included, must throw and leave the existing set and
// borrower in place.
TEST(DataFileErrors, EveryTruncationFailsCleanlyAndKeepsTheData) {
    const QByteArray full = sampleFile(12);
    TestWorld w;
    w.addSet("XY000999", 1);
    w.addSchueler(1, "A", "B", "5a");
    const QString p = w.path("kurz.bd");
    for (qsizetype n = 0; n < full.size(); ++n) {
        ASSERT_TRUE(WriteBytes(p, full.left(n)));
        try {
            LoadDataFile(*w.g, p, DefaultFileOps());
            ADD_FAILURE() << "a file cut after " << n << " bytes was read";
        } catch (const LqtError &e) {
            EXPECT_TRUE(e.message().contains(p));
        }
        ASSERT_EQ(w.g->Buchliste.Count(), 1);
        ASSERT_EQ(w.g->Schuelerliste.Count(), 1);
    }
    // Bytes after a complete file are not read, so the load succeeds.
    ASSERT_TRUE(WriteBytes(p, full + QByteArray("trailing bytes are ignored")));
    EXPECT_NO_THROW(LoadDataFile(*w.g, p, DefaultFileOps()));
}

// Each count is far beyond what the file can hold, or negative, and must be refused with LqtError;
// a missing file must be refused the same way.
TEST(DataFileErrors, AbsurdCountsAreRejectedBeforeAllocating) {
    TestWorld w;
    const QList<QByteArray> files{
        Bytes().w(12).i(0x7FFFFFFF).d,                                    // book sets
        Bytes().w(12).i(-1).d,                                            // negative
        Bytes().w(12).i(0).i(0x40000000).d,                               // borrowers
        Bytes().w(12).i(0).i(0).i(0x10000000).w(0).d,                     // special entries
        Bytes().w(12).i(1).s("T").s("").s("").s("AB123").i(0x7FFFFFFF).d, // copies
    };
    for (const QByteArray &data : files) {
        const QString p = writeFile(w, "gross.bd", data);
        EXPECT_THROW(LoadDataFile(*w.g, p, DefaultFileOps()), LqtError);
    }
    EXPECT_THROW(LoadDataFile(*w.g, w.path("fehlt.bd"), DefaultFileOps()), LqtError);
}

// Each fault stops the save at a different step. The user sees one error message with Ok, the old
// file keeps its bytes, and no other file remains in the directory.
TEST(DataFileSave, AFailingWriteLeavesTheOldFile) {
    for (auto fault : {FaultyFileOps::Fault::Create, FaultyFileOps::Fault::Write,
                       FaultyFileOps::Fault::Flush, FaultyFileOps::Fault::Rename}) {
        TestWorld w;
        const QString p = writeFile(w, "alt.bd", sampleFile(12));
        w.addSet("XY000999", 2);
        FaultyFileOps ops;
        ops.fault = fault;
        FakePrompts prompts;
        prompts.expectFull({QStringLiteral("Fehler beim Speichern!"), MsgButton::Ok, QString(),
                            MsgButtons::Ok, std::nullopt});
        EXPECT_FALSE(SaveDataFile(*w.g, p, ops, &prompts));
        EXPECT_EQ(ReadBytes(p), sampleFile(12));
        EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files), QStringList({"alt.bd"}));
    }
}

// Saving into the directory named A with FakeDriveA keeps the written image in memory. Verifying
// with true compares the file on disk against it and drops the image afterwards.
TEST(DataFileSave, ImageOnDriveAIsKeptForTheCheck) {
    TestWorld w;
    w.addSet("AB000001", 2);
    QDir(w.dir.path()).mkdir("A");
    const QString target = w.path("A/BIB.bd");
    FakeDriveA media;
    ASSERT_TRUE(SaveDataFile(*w.g, target, DefaultFileOps(), nullptr, &media));
    ASSERT_TRUE(w.g->SaveImage);
    EXPECT_TRUE(VerifyDataFile(*w.g, target, true, DefaultFileOps()));
    EXPECT_FALSE(w.g->SaveImage);

    ASSERT_TRUE(SaveDataFile(*w.g, target, DefaultFileOps(), nullptr, &media));
    const QByteArray full = ReadBytes(target);
    ASSERT_TRUE(WriteBytes(target, full.left(full.size() - 1)));
    // A file one byte short of the image fails the check.
    EXPECT_FALSE(VerifyDataFile(*w.g, target, true, DefaultFileOps()));

    // A longer file with the same start still passes; Verify false always does.
    ASSERT_TRUE(SaveDataFile(*w.g, target, DefaultFileOps(), nullptr, &media));
    ASSERT_TRUE(WriteBytes(target, full + "x"));
    EXPECT_TRUE(VerifyDataFile(*w.g, target, true, DefaultFileOps()));
    ASSERT_TRUE(SaveDataFile(*w.g, target, DefaultFileOps(), nullptr, &media));
    ASSERT_TRUE(WriteBytes(target, "kaputt"));
    EXPECT_TRUE(VerifyDataFile(*w.g, target, false, DefaultFileOps()));
    EXPECT_FALSE(w.g->SaveImage);

    // Elsewhere no image is kept.
    ASSERT_TRUE(SaveDataFile(*w.g, w.path("C.bd"), DefaultFileOps(), nullptr, &media));
    EXPECT_FALSE(w.g->SaveImage);
}
