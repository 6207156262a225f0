/*
 * Tests the loan-sheet printers by running them against a fresh ReportWorld and checking what
 * reached the print target and the recording canvas. The sheets covered are the class sheet, the
 * grade-year sheet, the all-classes set sheet, the empty class list and the current-lending list.
 * Klasse fills a class and lends one copy to each of its first members. CountText and CountPrefix
 * count drawn texts, and Set looks up a book set by shelf mark. Each test builds its own
 * ReportWorld, so every job list starts empty. r.canvas(i) reads the canvas of the i-th job
 * started in that world.
 */
#include "reports/UDruckenBogen.h"
#include "tests/reports/ReportFixture.h"

#include <gtest/gtest.h>

namespace {
using Op = RecordingCanvas::Op;

// A class with `n` students numbered from `first`; the first `mitKopie` hold
// one copy each of `sig`.
void Klasse(ReportWorld &r, const QString &klasse, int first, int n, const QString &sig,
            int mitKopie, int ersteKopie = 1) {
    // Student numbers run from first to first+n-1, with names V<nr> and N<nr>. Copy numbers run
    // from ersteKopie, one per student, as lend's copy range from ersteKopie+i to ersteKopie+i.
    // For example, Klasse(r, "8a", 10, 2, sig, 1, 10) gives student 10 copy 10 and leaves student
    // 11 without a copy.
    for (int i = 0; i < n; ++i) {
        r.w.addSchueler(first + i, QStringLiteral("V%1").arg(first + i),
                        QStringLiteral("N%1").arg(first + i), klasse);
        if (i < mitKopie)
            r.lend(sig, ersteKopie + i, ersteKopie + i, first + i, Day(2026, 9, 1));
    }
}

// Adds the bool of each exact match, so every drawn text counts 0 or 1.
int CountText(const RecordingCanvas &c, const QString &t) {
    int n = 0;
    for (const auto *k : c.texts())
        n += k->text == t;
    return n;
}

// Matches by start only. With Klasse numbering from 100, the prefix "N1" catches every name from
// N100 to N124.
int CountPrefix(const RecordingCanvas &c, const QString &t) {
    int n = 0;
    for (const auto *k : c.texts())
        n += k->text.startsWith(t);
    return n;
}

// Every sheet call takes its sets from this lookup in the global book list.
const TBuchSatz *Set(ReportWorld &r, const char *sig) {
    return r.w.g->Buchliste.FindBySignatur(QString::fromLatin1(sig));
}
} // namespace

// Runs once without and once with the members who hold no copy. Of 25 students, 20 hold a copy. So
// 20 names are printed, or 25 with five "---" rows for the members without one.
TEST(Ausleihbogen, ClassWithAndWithoutMembersWithoutCopy) {
    for (bool mitOhne : {false, true}) {
        ReportWorld r;
        Klasse(r, QStringLiteral("7a"), 100, 25, QStringLiteral("AB000123"), 20);
        ASSERT_TRUE(PrintKlassenausleihe(r.env, QStringLiteral("7a"), {Set(r, "AB000123")}, mitOhne,
                                         false));
        // One call of the printer must start exactly one job.
        ASSERT_EQ(r.target.jobs.size(), 1u);
        EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Klassenausleihe für 7a"));
        const RecordingCanvas &c = r.canvas();
        EXPECT_EQ(CountPrefix(c, QStringLiteral("N1")), mitOhne ? 25 : 20);
        EXPECT_EQ(CountText(c, QStringLiteral("---")), mitOhne ? 5 : 0);
        EXPECT_NE(c.findText(QStringLiteral("Titel: Titel AB000123, Autor: Autor")), nullptr);
        EXPECT_NE(c.findText(QStringLiteral("Raum für")), nullptr);
        EXPECT_NE(c.findText(QStringLiteral("Rückgabe-Bemerkungen:")), nullptr);
        // The class label in the head is drawn on its base line, not from its top.
        const auto *kl = c.findText(QStringLiteral("7a"));
        ASSERT_NE(kl, nullptr);
        EXPECT_EQ(kl->align, TextAlign::Baseline);
        EXPECT_NE(c.findText(QStringLiteral("AB000123")), nullptr);
    }
}

// One student holding copies 1 and 2 gives two copy rows, each with its four-digit copy number,
// but only one name cell.
TEST(Ausleihbogen, TwoCopiesGiveTwoRowsAndOneName) {
    ReportWorld r;
    r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("7a"));
    r.lend(QStringLiteral("AB000123"), 1, 2, 7, Day(2026, 9, 1));
    ASSERT_TRUE(
        PrintKlassenausleihe(r.env, QStringLiteral("7a"), {Set(r, "AB000123")}, false, false));
    const RecordingCanvas &c = r.canvas();
    EXPECT_EQ(CountText(c, QStringLiteral("Muster, Anna")), 1);
    EXPECT_EQ(CountText(c, QStringLiteral("0001")), 1);
    EXPECT_EQ(CountText(c, QStringLiteral("0002")), 1);
    // Rules: under the heads, one per copy row (from 6.1), one closing the name column.
    const int x61 = r.dev.PosToPixelX(6.1), x0 = r.dev.PosToPixelX(0);
    int kopie = 0, name = 0;
    for (const auto &k : c.calls)
        if (k.op == Op::Line) {
            kopie += k.rect.left() == x61;
            name += k.rect.left() == x0 && k.rect.right() == x61;
        }
    EXPECT_EQ(kopie, 2);
    EXPECT_EQ(name, 1);
}

// The grade label at index 2 is set to "Q1". Printing grade "12" takes the students of class "Q1"
// and of class "12" but not those of class "11". A class label in parentheses appears only where
// it differs from the grade asked for.
TEST(Ausleihbogen, GradeYearShowsForeignClassLabels) {
    ReportWorld r;
    r.w.g->GradeLabels[2] = QStringLiteral("Q1");
    r.w.addSchueler(1, QStringLiteral("Anna"), QStringLiteral("Alpha"), QStringLiteral("Q1"));
    r.w.addSchueler(2, QStringLiteral("Bert"), QStringLiteral("Beta"), QStringLiteral("12"));
    r.w.addSchueler(3, QStringLiteral("Cleo"), QStringLiteral("Gamma"), QStringLiteral("11"));
    r.lend(QStringLiteral("AB000123"), 1, 1, 1, Day(2026, 9, 1));
    r.lend(QStringLiteral("AB000123"), 2, 2, 2, Day(2026, 9, 1));
    r.lend(QStringLiteral("AB000123"), 3, 3, 3, Day(2026, 9, 1));
    ASSERT_EQ(
        PrintJahrgangsausleihe(r.env, QStringLiteral("12"), {Set(r, "AB000123")}, false, false),
        BogenDruck::Gedruckt);
    EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Jahrgangsausleihe für 12"));
    const RecordingCanvas &c = r.canvas();
    EXPECT_NE(c.findText(QStringLiteral("(Q1)")), nullptr);
    EXPECT_EQ(c.findText(QStringLiteral("(12)")), nullptr);
    EXPECT_EQ(c.findText(QStringLiteral("Gamma, Cleo")), nullptr);
    const auto *alpha = c.findText(QStringLiteral("Alpha, Anna"));
    const auto *beta = c.findText(QStringLiteral("Beta, Bert"));
    // QRect::right() is inclusive, hence the -1. A name followed by a class label must end at 5.15
    // cm, and a name without one at 6.05 cm.
    EXPECT_EQ(alpha->rect.right(), r.dev.PosToPixelX(5.15) - 1);
    EXPECT_EQ(beta->rect.right(), r.dev.PosToPixelX(6.05) - 1);
    EXPECT_NE(c.findText(QStringLiteral("Jahrgangsstufe:")), nullptr);
}

// Four classes share copy numbers 1, 2, 10, 20, 21, 30 and 31 of two sets. Only 8a and 8b hold
// AB000123 copies; 8c holds CD000456 only.
TEST(Ausleihbogen, TeachersGradeEightAndNoGrade) {
    ReportWorld r;
    Klasse(r, QStringLiteral("Le"), 1, 2, QStringLiteral("AB000123"), 2, 1);
    // Only the first of the two 8a students gets a copy, copy 10.
    Klasse(r, QStringLiteral("8a"), 10, 2, QStringLiteral("AB000123"), 1, 10);
    Klasse(r, QStringLiteral("8b"), 20, 2, QStringLiteral("AB000123"), 2, 20);
    Klasse(r, QStringLiteral("8c"), 30, 2, QStringLiteral("CD000456"), 2, 30);
    const BuchSatzListe ab{Set(r, "AB000123")};

    // "Le" is printed as a group titled by its name, with the "Lehrkräfte" head on the sheet.
    ASSERT_EQ(PrintJahrgangsausleihe(r.env, QStringLiteral("Le"), ab, false, false),
              BogenDruck::Gedruckt);
    EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Ausleihe für die Gruppe Le"));
    EXPECT_NE(r.canvas(0).findText(QStringLiteral("Lehrkräfte")), nullptr);

    // Grade 8: a sheet for each class holding copies of the set, each on a new page.
    ASSERT_EQ(PrintJahrgangsausleihe(r.env, QStringLiteral("8"), ab, false, false),
              BogenDruck::Gedruckt);
    EXPECT_EQ(r.target.jobs[1].title, QStringLiteral("Buchsätze in einer Klassenstufe"));
    const RecordingCanvas &c = r.canvas(1);
    // Two classes give two pages, and 8c, which holds none of the passed set, adds none.
    EXPECT_EQ(c.page(), 2);
    EXPECT_EQ(c.findText(QStringLiteral("8a"))->page, 1);
    EXPECT_EQ(c.findText(QStringLiteral("8b"))->page, 2);
    EXPECT_EQ(c.findText(QStringLiteral("8c")), nullptr);

    // Neither a number nor a grade label: nothing is printed; no sets: no job.
    EXPECT_EQ(PrintJahrgangsausleihe(r.env, QStringLiteral("xyz"), ab, false, false),
              BogenDruck::NichtsZuDrucken);
    EXPECT_EQ(PrintJahrgangsausleihe(r.env, QStringLiteral("8"), {}, false, false),
              BogenDruck::NichtsZuDrucken);
    EXPECT_FALSE(PrintKlassenausleihe(r.env, QStringLiteral("8a"), {}, false, false));
    EXPECT_EQ(r.target.jobs.size(), 2u);
}

// "Alle Klassen" without a single lent set starts no job.
TEST(Ausleihbogen, AllClassesWithoutLoansStartsNoJob) {
    ReportWorld r;
    r.w.addSchueler(1, QStringLiteral("Anna"), QStringLiteral("Alpha"), QStringLiteral("7a"));
    r.w.addSet(QStringLiteral("AB000123"), 3);
    // A set without any loan is not enough to print. The same call succeeds once a single copy is
    // lent.
    EXPECT_EQ(PrintBuchsaetzeKlassenstufe(r.env, {QStringLiteral("7a")}, true, nullptr, false),
              BogenDruck::NichtsZuDrucken);
    EXPECT_TRUE(r.target.jobs.empty());
    r.lend(QStringLiteral("AB000123"), 1, 1, 1, Day(2026, 9, 1));
    EXPECT_EQ(PrintBuchsaetzeKlassenstufe(r.env, {QStringLiteral("7a")}, true, nullptr, false),
              BogenDruck::Gedruckt);
    EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Für alle Klassen: Buchsätze"));
}

TEST(Ausleihbogen, TwoSetsShareAPageUnlessAskedOtherwise) {
    // Runs once with the second set sharing the page and once forcing it onto a new page.
    for (bool neueSeite : {false, true}) {
        ReportWorld r;
        Klasse(r, QStringLiteral("7a"), 1, 3, QStringLiteral("AB000123"), 3);
        // Student 1 holds copies of both sets, so both sets have rows for class 7a.
        r.lend(QStringLiteral("CD000456"), 1, 1, 1, Day(2026, 9, 1));
        ASSERT_TRUE(PrintKlassenausleihe(r.env, QStringLiteral("7a"),
                                         {Set(r, "AB000123"), Set(r, "CD000456")}, false,
                                         neueSeite));
        EXPECT_EQ(r.canvas().findText(QStringLiteral("CD000456"))->page, neueSeite ? 2 : 1);
    }
}

// The class desk's empty list: every member one row, no set.
TEST(Ausleihbogen, EmptyClassListForEntriesByHand) {
    ReportWorld r;
    Klasse(r, QStringLiteral("7a"), 1, 3, QStringLiteral("AB000123"), 1);
    ASSERT_TRUE(PrintLeereKlassenliste(r.env, QStringLiteral("7a")));
    const RecordingCanvas &c = r.canvas();
    EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Klassenausleihe für 7a"));
    // Only the three names start with "N". All three rows appear, although only student 1 holds a
    // copy.
    EXPECT_EQ(CountPrefix(c, QStringLiteral("N")), 3);
    EXPECT_EQ(c.findText(QStringLiteral("Buchsatz:")), nullptr);
    EXPECT_EQ(CountPrefix(c, QStringLiteral("Titel:")), 0);
    EXPECT_EQ(c.findText(QStringLiteral("0001")), nullptr);
    EXPECT_EQ(c.findText(QStringLiteral("---")), nullptr);
}

TEST(Ausleihbogen, CurrentLendingUsesTheGivenStudents) {
    ReportWorld r;
    Klasse(r, QStringLiteral("12"), 1, 3, QStringLiteral("AB000123"), 2);
    // The students are passed in the order 2, 1, 3. Student 3 holds no copy and must be left out.
    QList<const TSchueler *> neu{r.w.g->Schuelerliste.FindByNummer(2),
                                 r.w.g->Schuelerliste.FindByNummer(1),
                                 r.w.g->Schuelerliste.FindByNummer(3)};
    ASSERT_TRUE(PrintAktuelleAusleihe(r.env, QStringLiteral("Ausleiher von AB000123"), neu,
                                      *Set(r, "AB000123")));
    EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Aktuelle Ausleihe"));
    const RecordingCanvas &c = r.canvas();
    // The caller's heading replaces the class head. It starts at the left edge, and no "Klasse:"
    // label is drawn.
    EXPECT_EQ(c.findText(QStringLiteral("Ausleiher von AB000123"))->x(), r.dev.PosToPixelX(0));
    EXPECT_EQ(c.findText(QStringLiteral("Klasse:")), nullptr);
    EXPECT_EQ(c.findText(QStringLiteral("N3, V3")), nullptr); // holds no copy
}

// The head's height is a vertical length: a printer with unequal resolutions
// puts the base line by its vertical one.
TEST(Ausleihbogen, HeadHeightUsesVerticalResolution) {
    ReportWorld r;
    DeviceCaps caps = CentimetrePrinter();
    // Only the horizontal resolution changes, with the printable width in pixels set to match it.
    caps.dpiX = 508;
    caps.physWidth = caps.horzRes = 4200;
    r.target.deviceCaps = caps;
    // Reloads r.dev's pixel metrics from the changed caps before anything is printed.
    ASSERT_TRUE(r.dev.ReadPrinterMetrics(r.target));
    Klasse(r, QStringLiteral("7a"), 1, 1, QStringLiteral("AB000123"), 1);
    ASSERT_TRUE(
        PrintKlassenausleihe(r.env, QStringLiteral("7a"), {Set(r, "AB000123")}, false, false));
    const RecordingCanvas &c = r.canvas();
    RecordingCanvas probe(508, 254);
    probe.setFont(CanvasFont{QStringLiteral("Times New Roman"), 14, true, false});
    // Measures the class label in the head font and converts it to centimetres by the vertical
    // pixels per centimetre. The label's base line must sit at that height, which the horizontal
    // factor would not give.
    const double cm = probe.textHeight(QStringLiteral("7a")) / r.dev.PixelProCmY;
    EXPECT_EQ(c.findText(QStringLiteral("7a"))->y(), r.dev.PosToPixelY(cm));
}
