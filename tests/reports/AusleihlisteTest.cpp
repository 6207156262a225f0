/*
 * Checks the borrowed-books report for one pupil (PrintAusleihliste) and for several pupils
 * (PrintAusleihlisten) against a ReportWorld fixture. Each test lends copies, may add special
 * entries, prints, and compares the recorded canvas texts. TextLines renders those texts as
 * "page:x:y:text" lines, and c.texts() follows the same order, so an index into one matches the
 * other. Fonts, clipping rects and rule lines are checked too. The pure helpers for block height,
 * page breaks, class labels and special-entry texts are checked directly with worked numbers.
 */
#include "tests/reports/ReportFixture.h"

#include <gtest/gtest.h>

namespace {
// Adds one special entry for pupil schueler, naming schueler2 as the other pupil, with the fixed
// date 2 Oct 2026 (printed as "02.10.26"). The list is re-sorted by pupil after each insertion, so
// the order of calls does not matter.
void AddEintrag(TGlobals &g, quint8 art, quint16 id, const QString &sig, quint16 nr,
                quint16 schueler, quint16 schueler2, quint8 zustand = 0,
                const QString &text = QString()) {
    // The constructor takes its arguments in a different order from this helper's parameters:
    // signature, number, id, 0, date, pupils, text, zustand, art.
    g.Sonderliste.Add(std::make_unique<TSoEintrag>(sig, nr, id, 0, Day(2026, 10, 2), schueler,
                                                   schueler2, text, zustand, art));
    g.Sonderliste.SortBySchueler();
}

// Turns a brace list of pupils into the QList that PrintAusleihlisten takes.
QList<const TSchueler *> Liste(std::initializer_list<const TSchueler *> l) {
    return QList<const TSchueler *>(l);
}
} // namespace

TEST(Ausleihliste, OneBorrowerExactLayout) {
    ReportWorld r;
    TGlobals &g = *r.w.g;
    const TSchueler *anna =
        r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("7b"));
    // Bert borrows nothing. He is the other pupil named in the special entry, so his name and
    // class appear in its text.
    r.w.addSchueler(9, QStringLiteral("Bert"), QStringLiteral("Beispiel"), QStringLiteral("8a"));
    // The two numbers are the first and last copy numbers lent, here copy 3 only; the date prints
    // as "01.09.26".
    r.lend(QStringLiteral("AB000012"), 3, 3, 7, Day(2026, 9, 1));
    // A zero date leaves the date cell empty, so this row's comment may run to the right edge
    // (t[15] below).
    r.lend(QStringLiteral("CD000034"), 1, 1, 7, 0);
    g.Buchliste.FindBySignatur(QStringLiteral("CD000034"))->Exemplare[0]->Kommentar =
        QStringLiteral("Einband lose");
    // Entry with art 1 and id 5 prints as " ® A-005". The count of 3 books includes this entry
    // along with the two loans. The art 0 entry in LongListContinuesWithHeads leaves its count at
    // 50.
    AddEintrag(g, 1, 5, QStringLiteral("EF000056"), 2, 7, 9, 0, QStringLiteral("Notiz"));

    // false: no tick column. The job title takes the pupil's surname.
    PrintAusleihliste(r.env, *anna, false);
    ASSERT_EQ(r.target.jobs.size(), 1u);
    EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Ausleihe für Muster"));
    EXPECT_TRUE(r.target.jobs[0].ended);
    const RecordingCanvas &c = r.canvas();
    // Rows advance by 50 from 315; the special entry's date and note columns (1550, 1700) differ
    // from the loan columns.
    EXPECT_EQ(
        TextLines(c),
        (QStringList{
            QStringLiteral("1:200:150:Testschule: Liste der ausgeliehenen Bücher für"),
            QStringLiteral("1:1950:200:Stand: 12.12.2026"),
            QStringLiteral("1:200:200:Anna Muster (007), Klasse 7b"),
            QStringLiteral("1:200:255:Signatur/Nr."),
            QStringLiteral("1:500:255:Autor(in)"),
            QStringLiteral("1:950:255:Titel"),
            QStringLiteral("1:1570:255:Kommentar"),
            QStringLiteral("1:1950:255:Ausleihdatum"),
            QStringLiteral("1:200:315:AB000012-0003"),
            QStringLiteral("1:500:315:Autor"),
            QStringLiteral("1:950:315:Titel AB000012"),
            QStringLiteral("1:1950:315:01.09.26"),
            QStringLiteral("1:200:365:CD000034-0001"),
            QStringLiteral("1:500:365:Autor"),
            QStringLiteral("1:950:365:Titel CD000034"),
            QStringLiteral("1:1570:365:Einband lose"),
            QStringLiteral("1:200:415: ® A-005"),
            QStringLiteral(
                "1:390:415:EF000056-Ausleihe: 0002 ist ausgeliehen an Bert Beispiel (009), 8a"),
            QStringLiteral("1:1550:415:02.10.26"),
            QStringLiteral("1:1700:415:Notiz"),
            QStringLiteral("1:200:475:3 Bücher sind ausgeliehen."),
        }));
    // Indices match the order of the expected lines: 2 is the pupil line, 3 the first table head,
    // 8 the first signature, 17 the special entry's text and 20 the count.
    const auto t = c.texts();
    EXPECT_EQ(t[2]->font, (CanvasFont{QStringLiteral("Times New Roman"), 11, true, false}));
    EXPECT_EQ(t[3]->font, (CanvasFont{QStringLiteral("Arial"), 10, false, true}));
    EXPECT_EQ(t[8]->font.name, QStringLiteral("Courier New"));
    // Each cell is clipped a few pixels short of the next column's x (950, 1570, 1550) and the
    // page edge (1950).
    EXPECT_EQ(t[9]->rect.right(), 944);   // author cell ends at 6.75 + 0.7
    EXPECT_EQ(t[10]->rect.right(), 1564); // title at 13.65
    EXPECT_EQ(t[15]->rect.right(), 1949); // no lending date: the comment reaches the edge
    EXPECT_EQ(t[17]->font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(t[17]->rect.right(), 1539);
    EXPECT_EQ(t[20]->font, (CanvasFont{QStringLiteral("Arial"), 10, false, true}));
    // Rules under the table head and above the count, 0.15 mm wide.
    std::vector<QRect> lines;
    // Only two rules are expected: y 305 lies between the head (255) and the first row (315), and
    // y 465 lies between the last row (415) and the count (475).
    for (const auto &k : c.calls)
        if (k.op == RecordingCanvas::Op::Line) {
            lines.push_back(k.rect);
            EXPECT_EQ(k.penWidth, 2); // 1.5 px, halves to even
        }
    EXPECT_EQ(lines, (std::vector<QRect>{QRect(QPoint(200, 305), QPoint(1950, 305)),
                                         QRect(QPoint(200, 465), QPoint(1950, 465))}));
}

TEST(Ausleihliste, TickColumnAndShortSignatures) {
    ReportWorld r(true);
    const TSchueler *s =
        r.w.addSchueler(12, QStringLiteral("Carl"), QStringLiteral("Kurz"), QStringLiteral("Le"));
    // With the five-character signature the copy number is padded to three digits ("001") rather
    // than the four seen with "AB000012".
    r.lend(QStringLiteral("AB123"), 1, 1, 12, Day(2026, 9, 1));
    // true: the tick column is on. The "O" sits at x 200, all table columns move right, and a
    // wrapped instruction comes before the table.
    PrintAusleihliste(r.env, *s, true);
    const QStringList l = TextLines(r.canvas());
    // Skips the school head and the date line. The class "Le" is printed unchanged, without
    // "Klasse".
    EXPECT_EQ(l.mid(2),
              (QStringList{
                  QStringLiteral("1:200:200:Carl Kurz (012), Le"),
                  QStringLiteral("1:200:255:Bitte in der ersten Spalte (O) ankreuzen, welche "
                                 "der Bücher abgegeben werden und DIESE LISTE unbedingt "
                                 "zusammen mit den SORTIERTEN Büchern zurückgeben!"),
                  QStringLiteral("1:250:355:Signatur/Nr."),
                  QStringLiteral("1:480:355:Autor(in)"),
                  QStringLiteral("1:930:355:Titel"),
                  QStringLiteral("1:1570:355:Kommentar"),
                  QStringLiteral("1:1950:355:Ausleihdatum"),
                  QStringLiteral("1:200:440:O"),
                  QStringLiteral("1:250:440:AB123-001"),
                  QStringLiteral("1:480:440:Autor"),
                  QStringLiteral("1:930:440:Titel AB123"),
                  QStringLiteral("1:1950:440:01.09.26"),
                  QStringLiteral("1:200:525:1 Buch ist ausgeliehen."),
              }));
    const auto t = r.canvas().texts();
    EXPECT_EQ(t[3]->align, CellFlags::WordBreak);
    // The instruction cell spans the full width and ends one pixel above the table head at 355.
    EXPECT_EQ(t[3]->rect, QRect(QPoint(200, 255), QPoint(1949, 354)));
}

TEST(Ausleihliste, EmptyListAsksFirst) {
    ReportWorld r;
    const TSchueler *s =
        r.w.addSchueler(3, QStringLiteral("Dora"), QStringLiteral("Leer"), QStringLiteral("12"));
    const QString frage =
        QStringLiteral("Die Ausleihliste ist leer. Soll dennoch gedruckt werden?");
    // The first answer is No, which prints nothing. The question carries the caption "Drucken ..."
    // and Yes/No buttons.
    r.prompts.expectFull(
        {frage, MsgButton::No, QStringLiteral("Drucken ..."), MsgButtons::YesNo, {}});
    PrintAusleihliste(r.env, *s, true);
    EXPECT_TRUE(r.target.jobs.empty());

    // Answering Yes prints a page with only the pupil line and the "keine Ausleihen" note: no
    // table head and no count.
    r.prompts.expect(frage, MsgButton::Yes);
    PrintAusleihliste(r.env, *s, true);
    ASSERT_EQ(r.target.jobs.size(), 1u);
    EXPECT_EQ(
        TextLines(r.canvas()).mid(2),
        (QStringList{QStringLiteral("1:200:200:Dora Leer (003), 12. Jahrgang"),
                     QStringLiteral("1:200:255:Für Dora Leer sind keine Ausleihen registriert.")}));
}

TEST(Ausleihliste, LongListContinuesWithHeads) {
    ReportWorld r;
    const TSchueler *s =
        r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("7b"));
    r.lend(QStringLiteral("AB000012"), 1, 50, 7, Day(2026, 9, 1));
    // An art 0 note about copy 99 with no second pupil. It prints as a lowercase " ® a-001" with
    // "ausgemustert" and does not add to the count.
    AddEintrag(*r.w.g, 0, 1, QStringLiteral("AB000012"), 99, 7, kKeinSchueler2);
    PrintAusleihliste(r.env, *s, false);
    const RecordingCanvas &c = r.canvas();
    // Rows from 1.65 cm in steps of 0.5: after the 49th row (26.15 cm) less than
    // one line is left, so the 50th row begins page 2 after the heads.
    const QStringList l = TextLines(c);
    // Row 49 is at 315 + 48 × 50 = 2715, the last that fits on page 1.
    EXPECT_TRUE(l.contains(QStringLiteral("1:200:2715:AB000012-0049")));
    // On page 2 the continuation head and the pupil line share y 150. The table head follows at
    // 200 and row 50 at 260, the same 60 below the head as on page 1.
    const qsizetype i = l.indexOf(QStringLiteral("2:200:150:Fortsetzung der Ausleiheliste für:"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(l[i + 1], QStringLiteral("2:720:150:Anna Muster (007), Klasse 7b"));
    EXPECT_EQ(l[i + 2], QStringLiteral("2:200:200:Signatur/Nr."));
    EXPECT_TRUE(l.contains(QStringLiteral("2:200:260:AB000012-0050")));
    EXPECT_TRUE(l.contains(QStringLiteral("2:200:310: ® a-001")));
    EXPECT_TRUE(l.contains(QStringLiteral("2:390:310:Hinweis: AB000012-0099 ist ausgemustert.")));
    EXPECT_TRUE(l.contains(QStringLiteral("2:200:370:50 Bücher sind ausgeliehen.")));
    const auto t = c.texts();
    // The continuation head and the pupil line share size 10 but differ in the two flags.
    EXPECT_EQ(t[size_t(i)]->font, (CanvasFont{QStringLiteral("Times New Roman"), 10, false, true}));
    EXPECT_EQ(t[size_t(i + 1)]->font,
              (CanvasFont{QStringLiteral("Times New Roman"), 10, true, false}));
}

TEST(Ausleihliste, LastLoanAtPageEndGetsHeadWithoutTable) {
    ReportWorld r;
    const TSchueler *s =
        r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("7b"));
    // 49 rows fill page 1 exactly. Page 2 then carries only the continuation head and the count,
    // 60 below the head at 210, with no table head.
    r.lend(QStringLiteral("AB000012"), 1, 49, 7, Day(2026, 9, 1));
    PrintAusleihliste(r.env, *s, false);
    const QStringList l = TextLines(r.canvas());
    EXPECT_EQ(l.mid(l.size() - 3),
              (QStringList{QStringLiteral("2:200:150:Fortsetzung der Ausleiheliste für:"),
                           QStringLiteral("2:720:150:Anna Muster (007), Klasse 7b"),
                           QStringLiteral("2:200:210:49 Bücher sind ausgeliehen.")}));
}

TEST(Ausleihlisten, PackedBlockHeightRule) {
    // Zero loans still need 1.05. Turning on the tick column adds 1.0 for the same four loans.
    EXPECT_DOUBLE_EQ(AusleiherBlockHoehe(4, false, 0.5), 3.75);
    EXPECT_DOUBLE_EQ(AusleiherBlockHoehe(0, false, 0.5), 1.05);
    EXPECT_DOUBLE_EQ(AusleiherBlockHoehe(4, true, 0.5), 4.75);
    // 21.5 + 3.75 = 25.25 exceeds the limit 25, so the block moves to a new page.
    EXPECT_TRUE(AusleiherBlockNeueSeite(21.5, 3.75, 25));
    EXPECT_FALSE(AusleiherBlockNeueSeite(21.25, 3.75, 25)); // exactly 25.0 fits
    EXPECT_FALSE(AusleiherBlockNeueSeite(3, 30, 25));       // taller than a page: stays
}

TEST(Ausleihlisten, PackedMovesABlockThatDoesNotFit) {
    // 40 and 41 loans lie on either side of the page-break decision for Bert's block.
    for (int loans : {40, 41}) {
        SCOPED_TRACE(loans);
        ReportWorld r;
        const TSchueler *a =
            r.w.addSchueler(1, QStringLiteral("Anna"), QStringLiteral("A"), QStringLiteral("7b"));
        const TSchueler *leer =
            r.w.addSchueler(2, QStringLiteral("Leo"), QStringLiteral("Leer"), QStringLiteral("7b"));
        const TSchueler *b =
            r.w.addSchueler(3, QStringLiteral("Bert"), QStringLiteral("B"), QStringLiteral("7b"));
        r.lend(QStringLiteral("AB000012"), 1, loans, 1, Day(2026, 9, 1));
        r.lend(QStringLiteral("CD000034"), 1, 4, 3, Day(2026, 9, 1));
        // Leo has no loans and, with these flags, is left out entirely. The job title takes the
        // last argument.
        PrintAusleihlisten(r.env, Liste({a, leer, b}), false, false, false, QStringLiteral("7b"));
        ASSERT_EQ(r.target.jobs.size(), 1u);
        EXPECT_EQ(r.target.jobs[0].title, QStringLiteral("Ausleihe für 7b"));
        const QStringList l = TextLines(r.canvas());
        // No head line of its own: the first block starts at the top.
        EXPECT_EQ(l[0], QStringLiteral("1:1950:150:Stand: 12.12.2026"));
        EXPECT_EQ(l[1], QStringLiteral("1:200:150:Anna A (001), Klasse 7b"));
        // Anna's block ends at 21.25 (40 loans) or 21.75; after the gap Bert
        // needs 3.75 cm of 26.2.
        EXPECT_TRUE(l.contains(loans == 40 ? QStringLiteral("1:200:2375:Bert B (003), Klasse 7b")
                                           : QStringLiteral("2:200:150:Bert B (003), Klasse 7b")));
        EXPECT_FALSE(l.join(u'|').contains(QStringLiteral("Leo Leer")));
    }
}

TEST(Ausleihlisten, FirstPrintedBorrowerStartsAtTheTop) {
    ReportWorld r;
    const TSchueler *leer =
        r.w.addSchueler(2, QStringLiteral("Leo"), QStringLiteral("Leer"), QStringLiteral("7b"));
    const TSchueler *b =
        r.w.addSchueler(3, QStringLiteral("Bert"), QStringLiteral("B"), QStringLiteral("7b"));
    r.lend(QStringLiteral("CD000034"), 1, 1, 3, Day(2026, 9, 1));
    // Covers both modes: packed (false) and one page per borrower (true).
    for (bool seiteJe : {false, true}) {
        // Starts each pass with no recorded jobs.
        r.target.jobs.clear();
        PrintAusleihlisten(r.env, Liste({leer, b}), seiteJe, false, false, QStringLiteral("7b"));
        const RecordingCanvas &c = r.canvas();
        EXPECT_EQ(c.page(), 1);
        const QStringList l = TextLines(c);
        // With a page per borrower, the school head at y 150 comes before the name, which moves to
        // third place at y 200. When packed, the name is second, at the top. Leo is skipped in
        // both modes.
        EXPECT_EQ(l[seiteJe ? 2 : 1], seiteJe
                                          ? QStringLiteral("1:200:200:Bert B (003), Klasse 7b")
                                          : QStringLiteral("1:200:150:Bert B (003), Klasse 7b"));
    }
}

TEST(Ausleihlisten, PagePerBorrowerWithEmptyOnes) {
    ReportWorld r;
    const TSchueler *a =
        r.w.addSchueler(1, QStringLiteral("Anna"), QStringLiteral("A"), QStringLiteral("5a"));
    const TSchueler *leer =
        r.w.addSchueler(2, QStringLiteral("Leo"), QStringLiteral("Leer"), QStringLiteral("5a"));
    r.lend(QStringLiteral("AB000012"), 1, 1, 1, Day(2026, 9, 1));
    // Each pupil gets a page, so empty Leo still appears on page 2 with the school head.
    PrintAusleihlisten(r.env, Liste({a, leer}), true, true, true, QStringLiteral("5a"));
    const QStringList l = TextLines(r.canvas());
    EXPECT_EQ(r.canvas().page(), 2);
    EXPECT_TRUE(
        l.contains(QStringLiteral("2:200:150:Testschule: Liste der ausgeliehenen Bücher für")));
    EXPECT_TRUE(l.contains(QStringLiteral("2:200:200:Leo Leer (002), Klasse 5a")));
    // An empty borrower gets neither the tick note nor a table.
    EXPECT_EQ(l.last(), QStringLiteral("2:200:255:Für Leo Leer sind keine Ausleihen registriert."));
}

TEST(Ausleihlisten, SingleBorrowerBehavesAsOneList) {
    ReportWorld r;
    const TSchueler *leer =
        r.w.addSchueler(2, QStringLiteral("Leo"), QStringLiteral("Leer"), QStringLiteral("7b"));
    // A list of one empty pupil asks the same question as PrintAusleihliste. Answering No yields
    // no job.
    r.prompts.expect(QStringLiteral("Die Ausleihliste ist leer. Soll dennoch gedruckt werden?"),
                     MsgButton::No);
    PrintAusleihlisten(r.env, Liste({leer}), false, false, true, QStringLiteral("7b"));
    EXPECT_TRUE(r.target.jobs.empty());
    // An empty list yields no job.
    PrintAusleihlisten(r.env, {}, false, false, true, QStringLiteral("7b"));
    EXPECT_TRUE(r.target.jobs.empty());
}

TEST(Ausleihliste, KlassenLabel) {
    TestWorld w;
    struct Case {
        const char *klasse;
        const char *label;
    };
    // Two digits give "N. Jahrgang", a digit followed by a letter gives "Klasse", and any other
    // class is printed as it stands.
    const Case cases[] = {{"7b", "Klasse 7b"},
                          {"12", "12. Jahrgang"},
                          {"13", "13. Jahrgang"},
                          {"Le", "Le"},
                          {"AG Theater", "AG Theater"}};
    for (const Case &k : cases) {
        TSchueler s(QStringLiteral("A"), QString(), QStringLiteral("B"),
                    QString::fromUtf8(k.klasse), 1);
        EXPECT_EQ(KlassenLabel(*w.g, s), QString::fromUtf8(k.label)) << k.klasse;
    }
}

TEST(Ausleihliste, SondereintragTexte) {
    ReportWorld r;
    TGlobals &g = *r.w.g;
    r.w.addSchueler(9, QStringLiteral("Bert"), QStringLiteral("Beispiel"), QStringLiteral("8a"));
    // Two copies exist, so copy 1 is found. Pupil 12 is never added and prints as Unbekannt or
    // UNBEKANNT.
    TBuchSatz *set = r.w.addSet(QStringLiteral("AB000012"), 2);
    struct Case {
        quint8 art;
        quint16 other;
        quint8 zustand;
        const char *text;
    };
    // Each row sets art, the other pupil and zustand. A known pupil adds name, number and class
    // with no final period, while the unknown and missing cases end in a period.
    const Case cases[] = {
        {1, 9, 2, "AB000012-Ausleihe: 0001 existiert nicht."},
        {1, kKeinSchueler2, 0, "AB000012-Ausleihe: 0001 ist ausgemustert."},
        {1, 12, 0, "AB000012-Ausleihe: 0001 ist ausgeliehen an Unbekannt (012)."},
        {0, 12, 0, "Hinweis: AB000012-0001 ist angeblich bei UNBEKANNT (012)."},
        {0, 9, 0, "Hinweis: AB000012-0001 sollte Bert Beispiel (009), 8a, erhalten"},
        {2, 9, 1, "Notiz: AB000012-0001 ist nicht ausgeliehen"},
        {3, kKeinSchueler2, 0, "AB000012-Rückgabe: 0001 ist ausgemustert."},
        {3, 9, 0, "AB000012-Rückgabe: 0001 ist ausgeliehen an Bert Beispiel (009), 8a"},
        {2, 12, 0, "Notiz: AB000012-0001 ist zurückgegeben von UNBEKANNT (012)."},
        {2, 9, 0, "Notiz: AB000012-0001 ist von Bert Beispiel (009), 8a, zurückgegeben"},
    };
    for (const Case &k : cases) {
        TSoEintrag e(QStringLiteral("AB000012"), 1, 1, 0, 0, 7, k.other, QString(), k.zustand,
                     k.art);
        EXPECT_EQ(SondereintragText(g, e), QString::fromUtf8(k.text));
    }
    // While the copy is out, the return is only alleged.
    set->FindExemplar(1)->Ausleihen(9, Day(2026, 9, 1));
    TSoEintrag e(QStringLiteral("AB000012"), 1, 1, 0, 0, 7, 12, QString(), 0, 2);
    EXPECT_EQ(
        SondereintragText(g, e),
        QStringLiteral("Notiz: AB000012-0001 ist angeblich zurückgegeben von UNBEKANNT (012)."));
}
