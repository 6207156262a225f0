/*
 * Checks TGlobals, the shared object of settings, formats and lists reached through w.g, with
 * GoogleTest cases. Most tests are table-driven: a local Case array is walked in a loop, and each
 * row prints its input when it fails. Most rows start from a fresh TestWorld, so settings changed
 * for one row do not carry into the next. The cases cover the number layout chosen by the
 * signature mode, packing of the option byte, grades read from class names and labels, barcode
 * splitting, signature order, backup and file-date paths, list filling, and surname particles.
 */
#include "records/Globals.h"
#include "tests/records/RecordsPrint.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(GlobalsLayout, NumberFormatsFollowTheSignatureMode) {
    // Construction alone sets an 8-digit signature length and adds a trailing slash to the program
    // folder, which also becomes the data folder.
    TGlobals fresh(nullptr, QStringLiteral("/prog"));
    EXPECT_EQ(fresh.SigLen, 8) << "the number layout is set at start";
    EXPECT_EQ(fresh.ProgDir, QStringLiteral("/prog/"));
    EXPECT_EQ(fresh.DatenPfad, fresh.ProgDir);

    struct Case {
        bool shortMode;
        const char *sigFormat;
        int sigLen;
        const char *nrFormat;
        int nrLen, barcodeLen;
        bool scanStartGross; // when it was True before
    };
    // Each barcode length is the signature length plus the copy-number length: short mode gives 5
    // + 3 = 8 and long mode gives 8 + 4 = 12.
    const Case cases[] = {{true, "%.3d", 5, "%.3d", 3, 8, false}, {false, "%.6d", 8, "%.4d", 4, 12, true}};
    for (const auto &c : cases) {
        TestWorld w;
        w.g->ShortSignatureMode = c.shortMode;
        // ScanStartGross is set before each call so the table can show that short mode clears it
        // and long mode keeps it.
        w.g->ScanStartGross = true;
        w.g->SetNummernFormate();
        EXPECT_EQ(w.g->SigFormat, QLatin1String(c.sigFormat));
        EXPECT_EQ(w.g->SigLen, c.sigLen);
        EXPECT_EQ(w.g->NrFormat, QLatin1String(c.nrFormat));
        EXPECT_EQ(w.g->NrLen, c.nrLen);
        EXPECT_EQ(w.g->BarcodeLen, c.barcodeLen);
        EXPECT_EQ(w.g->ScanStartGross, c.scanStartGross);
    }
    TestWorld w;
    // SNL 5 yields "%.5d", so 42 is padded to "00042". The copy number uses the default 4-digit
    // NrFormat, so 7 becomes "0007".
    w.g->SNL = 5;
    w.g->SetSchuelerNrFormat();
    EXPECT_EQ(w.g->SchuelerNrFormat, QStringLiteral("%.5d"));
    EXPECT_EQ(w.g->FormatSchuelerNr(42), QStringLiteral("00042"));
    EXPECT_EQ(w.g->FormatExemplarNr(7), QStringLiteral("0007"));
}

TEST(GlobalsLayout, OptionByteBits) {
    struct Case {
        quint8 byte;
        bool yz, speaker, shortMode, zaehlerAus, gross, komm, jahrgang, numeric;
    };
    // Reading the rows: 0x04 selects long signatures, and when it is clear short mode applies.
    // 0x08 clears NummerZaehlerAus, and 0x10 next to 0x04 clears ScanStartGross. Each other bit
    // maps to one flag.
    const Case cases[] = {
        {0x00, false, false, true, true, false /* forced off by the short mode */, false, false, false},
        {0x01, true, false, true, true, false, false, false, false},
        {0x02, false, true, true, true, false, false, false, false},
        {0x04, false, false, false, true, true, false, false, false},
        {0x08, false, false, true, false, false, false, false, false},
        {0x14, false, false, false, true, false, false, false, false},
        {0x20, false, false, true, true, false, true, false, false},
        {0x40, false, false, true, true, false, false, true, false},
        {0x80, false, false, true, true, false, false, false, true},
    };
    for (const auto &c : cases) {
        TestWorld w;
        w.g->OptionsFromByte(c.byte);
        EXPECT_EQ(w.g->ScannerYZ, c.yz) << int(c.byte);
        EXPECT_EQ(w.g->PCSpeakerTon, c.speaker) << int(c.byte);
        EXPECT_EQ(w.g->ShortSignatureMode, c.shortMode) << int(c.byte);
        EXPECT_EQ(w.g->NummerZaehlerAus, c.zaehlerAus) << int(c.byte);
        EXPECT_EQ(w.g->ScanStartGross, c.gross) << int(c.byte);
        EXPECT_EQ(w.g->KommBearbErlauben, c.komm) << int(c.byte);
        EXPECT_EQ(w.g->JahrgangsAusleihe, c.jahrgang) << int(c.byte);
        EXPECT_EQ(w.g->NumericSignatureSort, c.numeric) << int(c.byte);
        EXPECT_EQ(w.g->SigLen, c.shortMode ? 5 : 8) << int(c.byte);
    }
    // Packing gives the byte back, except that short mode always has "$" codes.
    for (int b = 0; b < 256; ++b) {
        TestWorld w;
        w.g->OptionsFromByte(quint8(b));
        // In short mode 0x10 always comes back set, so 0x00 packs to 0x10. With 0x04 set every
        // byte packs back unchanged, for example 0x14 to 0x14.
        const int expected = (b & 0x04) ? b : (b | 0x10);
        EXPECT_EQ(w.g->OptionsToByte(), expected) << b;
    }
}

TEST(GlobalsGrades, JahrgangOfKlasse) {
    TestWorld w;
    // Rows show where the grade comes from: a digit run gives the grade, even after letters ("Kurs
    // 9", "e1") and with zeros in front ("007"). "E" gives 10 and "QI"/"QII" give 11/12. "Le"
    // gives 15, but "le" does not match. Names without a grade, and "0", give 100.
    const std::pair<const char *, int> cases[] = {
        {"7b", 7},      {"10", 10},    {"E2", 10},   {"QII", 12}, {"QI", 11},   {"QI2", 11},
        {"AG Chor", 100}, {"", 100},   {"Le", 15},   {"le", 100}, {"14", 14},   {"13a", 13},
        {"e1", 1},      {"Kurs 9", 9}, {"0", 100},   {"7b2", 7},  {"007", 7},
        // More digits than 32 bits hold: no grade, never an error.
        {"99999999999a", 100}, {"4294967296", 100}, {"4294967303b", 100}, {"2147483648b", 100}, {"2147483647", 2147483647},
    };
    for (const auto &[klasse, grade] : cases) {
        int r = 0;
        // EXPECT_NO_THROW records a throw for this class name and lets the loop go on to the next
        // row.
        EXPECT_NO_THROW(r = w.g->JahrgangOfKlasse(QString::fromLatin1(klasse))) << klasse;
        EXPECT_EQ(r, grade) << klasse;
    }
    // Label index 3 stands for grade 13, so "Abi" maps to 13. With the teacher class set to "L"
    // and JgEnde to 12, "L" gives 14 and "Le" drops to 100.
    w.g->GradeLabels[3] = QStringLiteral("Abi");
    w.g->LehrerKlasse = QStringLiteral("L");
    w.g->JgEnde = 12;
    EXPECT_EQ(w.g->JahrgangOfKlasse(QStringLiteral("Abi")), 13);
    EXPECT_EQ(w.g->JahrgangOfKlasse(QStringLiteral("L")), 14);
    EXPECT_EQ(w.g->JahrgangOfKlasse(QStringLiteral("Le")), 100);
}

TEST(GlobalsGrades, JahrgangOfLabel) {
    TestWorld w;
    // Label lookup ignores case and leading spaces. The empty text matches the empty label at
    // index 3, giving 13. Unknown text or an overlong number gives 0, not the 100 that
    // JahrgangOfKlasse uses.
    const std::pair<const char *, int> cases[] = {
        {"", 13} /* label 3 is empty */, {"E", 10}, {"qii", 12}, {"QI", 11},
        {" 5", 5}, {"14", 14}, {"Chor", 0}, {"99999999999", 0},
    };
    for (const auto &[text, grade] : cases)
        EXPECT_EQ(w.g->JahrgangOfLabel(QString::fromLatin1(text)), grade) << text;
}

TEST(GlobalsGrades, FillJahrgangList) {
    TestWorld w;
    // The list starts with "alt" to show that filling replaces the old content rather than
    // appending to it.
    QStringList items{QStringLiteral("alt")};
    w.g->Stufenwahl = false;
    w.g->FillJahrgangList(items);
    // Without Stufenwahl the grades 5 to 14 appear as numbers padded to two characters. With it,
    // grades 10 to 12 show their labels instead.
    EXPECT_EQ(items, QStringList({" 5", " 6", " 7", " 8", " 9", "10", "11", "12", "13", "14"}));
    w.g->Stufenwahl = true;
    w.g->FillJahrgangList(items);
    EXPECT_EQ(items, QStringList({" 5", " 6", " 7", " 8", " 9", "E", "QI", "QII", "13", "14"}));
    // Every entry reads back as its grade.
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(w.g->JahrgangOfLabel(items[i]), 5 + i) << items[i].toStdString();
    // A JgEnde of 3 lies below the first grade, 5, so no entry is produced.
    w.g->JgEnde = 3;
    w.g->FillJahrgangList(items);
    EXPECT_TRUE(items.isEmpty());
}

TEST(GlobalsScanner, SplitBarcode) {
    struct Case {
        bool shortMode;
        const char *code, *sig, *nr;
        bool ok;
    };
    // The signature part is cut to the mode's length and upper-cased. A shorter number part is
    // zero-padded ("17" becomes "0017"). A missing or non-digit number part returns false and
    // leaves nr as zeros in NrFormat.
    const Case cases[] = {
        {false, "ab0000120017", "AB000012", "0017", true},
        {false, "AB000012001x", "AB000012", "0000", false},
        {false, "AB000012", "AB000012", "0000", false},
        {false, "AB00001217", "AB000012", "0017", true},
        {true, "ab012005", "AB012", "005", true},
        {true, "AB012-05", "AB012", "000", false},
        {true, "AB012 12", "AB012", "000", false},
    };
    for (const auto &c : cases) {
        TestWorld w(c.shortMode);
        QString sig, nr;
        EXPECT_EQ(w.g->SplitBarcode(QString::fromLatin1(c.code), sig, nr), c.ok) << c.code;
        EXPECT_EQ(sig, QLatin1String(c.sig)) << c.code;
        EXPECT_EQ(nr, QLatin1String(c.nr)) << c.code;
    }
}

TEST(GlobalsScanner, FixScannerYZ) {
    TestWorld w;
    // Only Y and Z, in either case, are swapped. A digit, "$" and a non-ASCII letter pass through
    // unchanged.
    const char16_t in[] = {u'Y', u'Z', u'y', u'z', u'A', u'1', u'$', u'Ü'};
    const char16_t swapped[] = {u'Z', u'Y', u'z', u'y', u'A', u'1', u'$', u'Ü'};
    for (size_t i = 0; i < std::size(in); ++i) {
        w.g->ScannerYZ = false;
        EXPECT_EQ(w.g->FixScannerYZ(QChar(in[i])), QChar(in[i]));
        w.g->ScannerYZ = true;
        EXPECT_EQ(w.g->FixScannerYZ(QChar(in[i])), QChar(swapped[i]));
    }
}

TEST(GlobalsSignatures, CompareAndSortBuchliste) {
    TestWorld w;
    // The lambda re-sorts Buchliste and returns the signatures in order, so one set can be checked
    // under both sort modes.
    auto order = [&] {
        w.g->SortBuchliste();
        QStringList r;
        for (const auto &b : w.g->Buchliste)
            r.append(b->Signatur);
        return r;
    };
    for (const char *s : {"CD000012", "AB000100", "", "AB000012", "ZZ000001"})
        w.addSet(QString::fromLatin1(s), 0);
    // Plain order puts the empty signature first, then the rest alphabetically.
    EXPECT_EQ(order(), QStringList({"", "AB000012", "AB000100", "CD000012", "ZZ000001"}));
    w.g->NumericSignatureSort = true;
    // Numeric order ranks by the number part, 1, 12, 12, 100, and breaks ties by the text. The
    // empty signature stays first.
    EXPECT_EQ(order(), QStringList({"", "ZZ000001", "AB000012", "CD000012", "AB000100"}));

    EXPECT_EQ(w.g->CompareSignaturen(QStringLiteral("AB000100"), QStringLiteral("CD000012")), 1);
    EXPECT_EQ(w.g->CompareSignaturen(QStringLiteral("CD000012"), QStringLiteral("AB000012")), 1);
    EXPECT_EQ(w.g->CompareSignaturen(QStringLiteral("AB0000x1"), QStringLiteral("AB000000")), 1)
        << "a number part that is no number counts 0; the texts decide";
    w.g->NumericSignatureSort = false;
    EXPECT_EQ(w.g->CompareSignaturen(QStringLiteral("ab000012"), QStringLiteral("AB000012")), 0)
        << "plain order ignores case";
    // The same pair that gave 1 in numeric mode gives -1 here, because "AB" sorts before "CD".
    EXPECT_EQ(w.g->CompareSignaturen(QStringLiteral("AB000100"), QStringLiteral("CD000012")), -1);
}

TEST(GlobalsPaths, BackupBaseName) {
    TestWorld w;
    // Only the last ".bd" is removed, so "Schule.2026" keeps its inner dot. A missing slash is
    // added, and a name without an extension stays whole.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"/daten", "Biblioth.bd", "/daten/Biblioth"},
        {"/daten/", "Biblioth.bd", "/daten/Biblioth"},
        {"/daten", "Schule.2026.bd", "/daten/Schule.2026"},
        {"/daten", "Biblioth", "/daten/Biblioth"},
    };
    for (const auto &[dir, name, base] : cases) {
        w.g->DatenPfad = QString::fromLatin1(dir);
        w.g->DefName = QString::fromLatin1(name);
        EXPECT_EQ(w.g->GetBackupBaseName(), QLatin1String(base));
    }
    EXPECT_EQ(TGlobals::JoinPath(QStringLiteral("/a"), QStringLiteral("b.bd")), QStringLiteral("/a/b.bd"));
    // An empty path stays empty rather than becoming a lone separator.
    EXPECT_EQ(TGlobals::AddBackslash(QString()), QString());
}

TEST(GlobalsPaths, GetDateiDatum) {
    TestWorld w;
    // The preset 123 shows that a missing file resets FileDateTime to 0 and returns an empty text.
    w.g->FileDateTime = 123;
    EXPECT_EQ(w.g->GetDateiDatum(w.path(QStringLiteral("fehlt.bd"))), QString());
    EXPECT_EQ(w.g->FileDateTime, 0);
    EXPECT_EQ(w.g->GetDateiDatum(w.dir.path()), QString()) << "a folder is no data file";

    QFile f(w.path(QStringLiteral("Biblioth.bd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(w.g->GetDateiDatum(f.fileName()), QStringLiteral("04.03.2026, 05:06:07"));
    // The fraction is seconds since midnight divided by 86400: (5·3600 + 6·60 + 7) / 86400. The
    // 890 ms are left out, as in the text.
    EXPECT_DOUBLE_EQ(w.g->FileDateTime, Day(2026, 3, 4) + (5 * 3600 + 6 * 60 + 7) / 86400.0);
}

TEST(GlobalsLists, KlassenSonderKlassenAndFach) {
    TestWorld w;
    // The list holds duplicates ("7b", "5a") and an empty class, to show that each class is listed
    // once.
    const char *klassen[] = {"7b", "10", "5a", "AG Chor", "Le", "13", "7b", "", "QI", "14", "5a", "Bibliothek"};
    int n = 1;
    for (const char *k : klassen)
        w.addSchueler(n++, QStringLiteral("V"), QStringLiteral("N"), QString::fromLatin1(k));

    QStringList all{QStringLiteral("vorher")};
    w.g->FillKlassenList(all, false);
    // New classes are appended after "vorher". Graded classes come by grade, 5, 7, 10, QI, 13, 14,
    // then "Le", then the grade-100 names alphabetically, the empty name first.
    EXPECT_EQ(all, QStringList({"vorher", "5a", "7b", "10", "QI", "13", "14", "Le", "", "AG Chor", "Bibliothek"}));
    QStringList lower;
    // With the second argument true the list stops at QI and leaves out 13, 14 and all special
    // classes.
    w.g->FillKlassenList(lower, true);
    EXPECT_EQ(lower, QStringList({"5a", "7b", "10", "QI"}));
    QStringList sonder;
    // The special-class list starts with "alle" and then holds only the classes without a normal
    // grade, in the same order as above.
    w.g->FillSonderKlassenList(sonder);
    EXPECT_EQ(sonder, QStringList({"alle", "Le", "", "AG Chor", "Bibliothek"}));

    for (const char *s : {"MA000002", "DE000001", "MA000001", "DE000003", "EN000001"})
        w.addSet(QString::fromLatin1(s), 0);
    QStringList fach;
    // Each subject is the two-letter prefix of a signature, taken in Buchliste order. Plain order
    // groups equal prefixes, so each subject appears once.
    w.g->FillFachList(fach);
    EXPECT_EQ(fach, QStringList({"DE", "EN", "MA"}));
    w.g->NumericSignatureSort = true; // DE1 EN1 MA1 MA2 DE3: only neighbours are merged
    w.g->SortBuchliste();
    fach.clear();
    w.g->FillFachList(fach);
    EXPECT_EQ(fach, QStringList({"DE", "EN", "MA", "DE"}));
}

TEST(GlobalsLists, SignaturenForJahrgangAndKlasse) {
    TestWorld w;
    w.addSchueler(1, QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("7a"));
    w.addSchueler(2, QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("7b"));
    w.addSchueler(3, QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("8a"));
    // Each set has three copies. The pupil in 7a holds DE and MA, the one in 7b holds DE, and the
    // one in 8a holds MA.
    TBuchSatz *de = w.addSet(QStringLiteral("DE000001"), 3);
    TBuchSatz *ma = w.addSet(QStringLiteral("MA000001"), 3);
    de->FindExemplar(1)->Ausleihen(1, w.g->Heute());
    de->FindExemplar(2)->Ausleihen(2, w.g->Heute());
    ma->FindExemplar(1)->Ausleihen(1, w.g->Heute());
    ma->FindExemplar(2)->Ausleihen(3, w.g->Heute());
    QStringList items;
    w.g->AddSignaturenForJahrgang(7, items);
    // Grade 7 collects one entry per loan held by its pupils. The order DE, MA, DE follows the
    // pupils, and the 8a loan adds nothing.
    EXPECT_EQ(items, QStringList({"DE000001", "MA000001", "DE000001"}));
    items.clear();
    w.g->AddSignaturenForKlasse(QStringLiteral("7b"), items);
    EXPECT_EQ(items, QStringList({"DE000001"}));
}

TEST(GlobalsLists, OrphanLoans) {
    TestWorld w;
    w.addSchueler(5, QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("7a"));
    TBuchSatz *b = w.addSet(QStringLiteral("AB000001"), 5);
    b->FindExemplar(1)->Ausleihen(5, w.g->Heute());  // borrower exists
    b->FindExemplar(2)->Ausleihen(6, w.g->Heute());  // orphan
    b->FindExemplar(3)->Ausleihen(9, w.g->Heute());  // orphan
    b->FindExemplar(4)->Ausleihen(7, w.g->Heute());
    b->FindExemplar(4)->Zurueckgeben(w.g->Heute() + 1); // returned: not a loan
    // Copy 5 is marked kAusgeschieden and still out. It must not count as an orphan.
    b->FindExemplar(5)->Schueler = kAusgeschieden;
    b->FindExemplar(5)->Zurueck = false;
    b->Exemplare.SortExemplare();

    QList<TExemplar *> orphans;
    // Only copies still out to a pupil number without a pupil record are collected. Returned
    // copies and kAusgeschieden copies are skipped.
    w.g->CollectVerwaisteAusleihen(orphans);
    ASSERT_EQ(orphans.size(), 2);
    EXPECT_EQ(orphans[0], b->FindExemplar(2));
    EXPECT_EQ(orphans[1], b->FindExemplar(3));
    // NummerUnbenutzt is true only when no collected copy holds that pupil number.
    EXPECT_FALSE(TGlobals::NummerUnbenutzt(6, orphans));
    EXPECT_FALSE(TGlobals::NummerUnbenutzt(9, orphans));
    EXPECT_TRUE(TGlobals::NummerUnbenutzt(5, orphans));
    EXPECT_TRUE(TGlobals::NummerUnbenutzt(7, orphans));
    EXPECT_TRUE(TGlobals::NummerUnbenutzt(6 + 65536, {})) << "empty list";
    EXPECT_FALSE(TGlobals::NummerUnbenutzt(6 + 65536, orphans)) << "compared as 16-bit values";
}

TEST(GlobalsNames, SplitNamensZusatz) {
    struct Case {
        const char *zusatz, *nachname, *zusatzAfter, *nachnameAfter;
    };
    const Case cases[] = {
        {"", "Goethe, von", "von", "Goethe"},
        {"", "  von Goethe ", "von", "Goethe"},
        {"", "van der Berg", "van", "der Berg"},
        {"", "de'Medici", "de", "Medici"},
        {"", "vonGoethe", "von", "Goethe"}, // no letter of the surname is lost
        {"", "Müller", "", "Müller"},
        {"", "müller", "", "müller"},       // only lower-case: unchanged
        {"", "über Berg", "über", "Berg"},
        {" zu ", " Guttenberg ", "zu", "Guttenberg"}, // a given particle wins
        {"", "", "", ""},
        {"", "   ", "", ""},
    };
    for (const auto &c : cases) {
        QString z = QString::fromUtf8(c.zusatz), n = QString::fromUtf8(c.nachname);
        // SplitNamensZusatz edits both strings in place. An existing particle is only trimmed, and
        // the surname is then left alone.
        SplitNamensZusatz(z, n);
        EXPECT_EQ(z, QString::fromUtf8(c.zusatzAfter)) << c.nachname;
        EXPECT_EQ(n, QString::fromUtf8(c.nachnameAfter)) << c.nachname;
    }
}
