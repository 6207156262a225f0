/*
 * Tests the printouts of special entries: the problem lines of a single note and its page layout,
 * the one-line texts of the entry list, and the list itself with legend, partner column and page
 * breaks. It also covers the review lists built by FillPruefListe and printed by
 * PrintKategorieListe, real PDF output read back as text, and the message for an unusable printer.
 * The SonderDruck fixture fills its globals with BuildReviewSchool in SetUp, so every test sees
 * the same students, sets and copies. AddEntry puts notes into g.Sonderliste with a fixed date,
 * and the printers then read them from there by reference or by id.
 */
#include "platform/Services.h"
#include "reports/QtPrintTarget.h"
#include "reports/UDruckenSonder.h"
#include "tests/reports/ReportFixture.h"
#include "tests/reports/ReviewSchool.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
// The test strings hold umlauts, "®" and typographic quotes, which must be read as UTF-8 to
// compare equal to the printed texts.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// The fields follow the order the cases list them in. partner stays 0 unless a case names the id
// of a partner entry.
struct Entry {
    const char *sig;
    int nr, art, zustand, schueler, schueler2;
    int partner = 0;
};

// The id becomes the entry's own id. The numbers are narrowed to quint16 and zustand and art to
// quint8. The date is fixed to 1 Oct 2026, which is where "PROBLEM vom 01.10.2026" in the layout
// and "01.10.26" in the list come from. The returned pointer belongs to g.Sonderliste.
TSoEintrag *AddEntry(TGlobals &g, quint16 id, const Entry &e, const char *text = "") {
    return g.Sonderliste.Add(std::make_unique<TSoEintrag>(
        U(e.sig), quint16(e.nr), id, quint16(e.partner), Day(2026, 10, 1), quint16(e.schueler),
        quint16(e.schueler2), U(text), quint8(e.zustand), quint8(e.art)));
}

struct SonderDruck : ::testing::Test {
    ReportWorld r{true};
    TGlobals &g = *r.w.g;
    void SetUp() override { BuildReviewSchool(g); }
};

// Runs pdftotext in layout mode, writing to standard output via "-", and waits up to 30 s. A
// missing tool fails the expectation but still returns empty text, so the callers' contains checks
// fail next with the text printed.
QString PdfText(const QString &pdf) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed for this test";
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// Every branch of the note's description, first match wins.
TEST_F(SonderDruck, NoteDescriptions) {
    // Each case gives the up to three lines of the note's problem text. An empty QString is a line
    // the description leaves unused.
    struct Case {
        Entry e;
        QString L1, L2, L3;
    };
    const Case cases[] = {
        // A: the other person holds the copy.
        {{"AB001", 1, 1, 0, 2, 1},
         U("Das Exemplar war bereits ausgeliehen an"),
         U("Anna Alt (001), Klasse 7a."),
         U("Ausleihdatum: 01.09.2026")},
        // ... whose number no person has: one line.
        {{"AB001", 1, 1, 0, 2, 77},
         U("Das Exemplar war bereits ausgeliehen an UNBEKANNT! (077)"),
         QString(),
         U("Ausleihdatum: 01.09.2026")},
        // r with the copy in stock: "aber", no date line.
        {{"AB001", 1, 2, 1, 1, 2},
         U("Das Exemplar war aber ausgeliehen an"),
         U("Anna Alt (001), Klasse 7a."),
         QString()},
        // R with the copy lent: the date line.
        {{"AB001", 3, 3, 0, 2, 8},
         U("Das Exemplar war aber ausgeliehen an"),
         U("Hans Hahn (008), Klasse 10a."),
         U("Ausleihdatum: 12.12.2026")},
        // R with the copy in stock: the last return.
        {{"MN007", 1, 3, 1, 2, 8},
         U("Das Exemplar war nicht ausgeliehen!"),
         U("Letzte Rückgabe: 15.06.2026"),
         QString()},
        {{"GH004", 1, 3, 1, 2, 8},
         U("Das Exemplar war nicht ausgeliehen!"),
         U("Letzte Rückgabe: unbekannt"),
         QString()},
        {{"ZZ999", 1, 1, 2, 2, 65535}, U("Die Signatur ist ungültig."), QString(), QString()},
        {{"AB001", 9, 1, 2, 2, 65535},
         U("Ein Exemplar mit dieser Nummer existiert nicht."),
         QString(),
         QString()},
        {{"AB001", 4, 1, 2, 2, 65535},
         U("Das Exemplar existierte zum Zeitpunkt der Bearbeitung nicht!"),
         QString(),
         QString()},
        {{"EF003", 2, 1, 0, 2, 65535}, U("Das Exemplar war ausgemustert."), QString(), QString()},
    };
    // Ids count up from 10, so each case becomes its own entry in the list.
    quint16 id = 10;
    for (const Case &c : cases) {
        const TSoEintrag *e = AddEntry(g, id++, c.e);
        const SondereintragBeschreibung d = SondereintragProblem(g, *e);
        // The shelf mark and art identify the failing case in the message.
        EXPECT_EQ(d.L1, c.L1) << c.e.sig << " art " << c.e.art;
        EXPECT_EQ(d.L2, c.L2) << c.e.sig << " art " << c.e.art;
        EXPECT_EQ(d.L3, c.L3) << c.e.sig << " art " << c.e.art;
    }
}

TEST_F(SonderDruck, NoteLayout) {
    const TSoEintrag *e = AddEntry(g, 7, {"AB001", 1, 1, 0, 2, 1}, "am Fenster");
    PrintSondereintrag(r.env, *e);
    ASSERT_EQ(r.target.jobs.size(), 1u);
    EXPECT_EQ(r.target.jobs[0].title, U("Sondereintrag"));
    EXPECT_TRUE(r.target.jobs[0].ended);
    // Each line reads page:x:y:text. The left column starts at 200, and the date and kind are
    // right-aligned at 1950. Lines are 50 apart except the 60 after the book line, and the comment
    // line only appears because the entry has a text.
    EXPECT_EQ(TextLines(r.canvas()),
              (QStringList{
                  U("1:200:150:Lehrbuch-Bücherei"),
                  U("1:1950:150:12.12.2026"),
                  U("1:200:250:Folgendes Problem bitte umgehend klären, dann Rückmeldung an die "
                    "Bücherei:"),
                  U("1:1950:250:(® A 007)"),
                  U("1:200:325:BETRIFFT:"),
                  U("1:200:375:Bert Bach (002), Klasse 7a,"),
                  U("1:200:425:AUSLEIHE des Buches AB001-001 „Algebra“"),
                  U("1:200:485:Kommentar: am Fenster"),
                  U("1:200:535:PROBLEM vom 01.10.2026:"),
                  U("1:200:585:Das Exemplar war bereits ausgeliehen an"),
                  U("1:200:635:Anna Alt (001), Klasse 7a."),
                  U("1:200:685:Ausleihdatum: 01.09.2026"),
              }));
    // The kind marker joins the kind letter to the entry id padded to three digits: art 1 with id
    // 7 gives "(® A 007)".
    const auto *kind = r.canvas().findText(U("(® A 007)"));
    EXPECT_EQ(kind->font.name, U("Courier New"));
    EXPECT_EQ(kind->align, TextAlign::Right);
    // A secondary entry names the other party first; an unknown one as "Unbekannt".
    const TSoEintrag *a = AddEntry(g, 8, {"ZZ999", 3, 0, 2, 1, 55});
    // This second note is the second job, so it is read from canvas(1).
    PrintSondereintrag(r.env, *a);
    EXPECT_NE(r.canvas(1).findText(U("Unbekannt (055)")), nullptr);
    EXPECT_NE(r.canvas(1).findText(U("AUSLEIHE des Buches ZZ999-003 „Ungültige Signatur!“")),
              nullptr);
}

TEST_F(SonderDruck, ListDescriptions) {
    struct Case {
        Entry e;
        QString text;
    };
    // Copy 2 of GH004 is withdrawn before the cases run, which changes the GH004 texts below.
    Withdraw(g.Buchliste.FindBySignatur("GH004")->FindExemplar(2)); // not in stock, not lent
    const Case cases[] = {
        {{"AB001", 1, 0, 0, 1, 2},
         U("Bert Bach (002), Klasse 7a wollte dieses Exemplar ausleihen.")},
        {{"AB001", 1, 2, 0, 1, 2},
         U("Bert Bach (002), Klasse 7a hat dieses Exemplar angeblich zurückgegeben.")},
        {{"GH004", 1, 2, 1, 1, 2},
         U("Bert Bach (002), Klasse 7a hat dieses Exemplar zurückgegeben.")},
        {{"AB001", 1, 1, 0, 2, 1},
         U("Das Exemplar war bereits ausgeliehen an Anna Alt (001), Klasse 7a.")},
        {{"AB001", 1, 1, 0, 2, 77}, U("Das Exemplar war bereits ausgeliehen an UNBEKANNT! (077).")},
        {{"GH004", 1, 3, 0, 2, 8},
         U("Das Exemplar war bei Hans Hahn (008), Klasse 10a (jetzt verfügbar).")},
        {{"AB001", 3, 3, 0, 2, 8}, U("Das Exemplar ist bei Hans Hahn (008), Klasse 10a.")},
        {{"GH004", 2, 3, 0, 2, 8}, U("Das Exemplar war bei Hans Hahn (008), Klasse 10a.")},
        {{"MN007", 1, 3, 1, 2, 8}, U("Das Exemplar war nicht ausgeliehen.")},
        {{"ZZ999", 1, 1, 2, 2, 65535}, U("Die Signatur ist ungültig.")},
        {{"AB001", 9, 1, 2, 2, 65535}, U("Die Exemplarnummer ist ungültig.")},
        {{"AB001", 4, 3, 2, 2, 65535},
         U("Zum Zeitpunkt der Bearbeitung war die Exemplarbezeichnung ungültig.")},
        {{"EF003", 2, 1, 0, 2, 65535}, U("Das Exemplar war ausgemustert.")},
    };
    // Ids start at 20, away from those of the other tests. Each case is added and described at
    // once.
    quint16 id = 20;
    for (const Case &c : cases)
        EXPECT_EQ(SondereintragListenText(g, *AddEntry(g, id++, c.e)), c.text)
            << c.e.sig << " art " << c.e.art;
}

TEST_F(SonderDruck, ListWithLegendPartnerColumnAndPageBreaks) {
    // Entries 3 and 7 name each other as partners. Entry 9 has the unknown shelf mark ZZ999 and
    // the person number 77.
    AddEntry(g, 3, {"AB001", 1, 1, 0, 2, 1, 7}, "Kommentar A");
    AddEntry(g, 7, {"AB001", 1, 0, 0, 1, 2, 3});
    AddEntry(g, 9, {"ZZ999", 2, 1, 2, 77, 65535});
    // The list is printed from ids, not entry pointers, in the order given.
    PrintSondereintraege(r.env, {3, 7, 9});
    ASSERT_EQ(r.target.jobs.size(), 1u);
    EXPECT_EQ(r.target.jobs[0].title, U("Bücherei: Sondereinträge"));
    const RecordingCanvas &c = r.canvas();
    QStringList texts;
    for (const auto *k : c.texts())
        texts << k->text;
    for (const char *s : {"Sondereinträge",
                          "Typ-Erklärung:",
                          "® A -",
                          "® R -",
                          "® a -",
                          "® r -",
                          "Typ",
                          "ID",
                          "Datum",
                          "Buch",
                          "Schüler",
                          "Kommentar",
                          "® A",
                          "003",
                          "AB001-001",
                          "01.10.26",
                          "Bert Bach (002), Klasse 7a",
                          "Kommentar A",
                          "Algebra (Adam)",
                          "® a",
                          "007",
                          "ZZ999-002",
                          "Die Signatur ist ungültig."})
        EXPECT_TRUE(texts.contains(U(s))) << s;
    // The legend: the kinds in Courier New at 2.7 cm, their texts beside them.
    const auto *A = c.findText(U("® A -"));
    // The kind marker is drawn at 470 and its text at 620, on one shared line. "® r -" is the
    // fourth legend row after A, R and a, so it sits three rows of 50 below: 150.
    const auto *Atext = c.findText(U("Ausleihe war nicht möglich (Exemplar nicht verfügbar)."));
    EXPECT_EQ(A->x(), 470);
    EXPECT_EQ(Atext->x(), 620);
    EXPECT_EQ(A->y(), Atext->y());
    EXPECT_EQ(c.findText(U("® r -"))->y(), A->y() + 150);
    // The legend heading shares the first legend row's line.
    EXPECT_EQ(c.findText(U("Typ-Erklärung:"))->y(), A->y());
    // The partner column: an arrow at the head, "a7" and "A3" right-aligned at the edge.
    const auto *arrow = c.findText(QString(QChar(0x2194)));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->font.name, U("DejaVu Sans"));
    // The partner cell holds the partner's kind letter and id. Entry 3 points to entry 7, printed
    // as "® a", so it shows "a7", and entry 7 shows "A3" for entry 3.
    const auto *a7 = c.findText(U("a7"));
    ASSERT_NE(a7, nullptr);
    EXPECT_EQ(a7->x(), 1950);
    EXPECT_EQ(a7->align, TextAlign::Right);
    EXPECT_NE(c.findText(U("A3")), nullptr);
    // An unknown person prints no name; an unknown set no title line.
    EXPECT_EQ(c.findText(U("Unbekannt (077)")), nullptr);

    // A long list continues on further pages with the head and the page number.
    for (quint16 id = 100; id < 160; ++id)
        AddEntry(g, id, {"AB001", 1, 1, 0, 2, 1});
    QList<quint16> ids;
    for (quint16 id = 100; id < 160; ++id)
        ids << id;
    PrintSondereintraege(r.env, ids);
    const RecordingCanvas &lang = r.canvas(1);
    EXPECT_GE(lang.page(), 3);
    const auto *seite2 = lang.findText(U("Seite 2"));
    ASSERT_NE(seite2, nullptr);
    EXPECT_EQ(seite2->page, 2);
    // The largest y on page 1 must stay at or above 150 + 2620, which holds the first page's rows
    // within that bound.
    int lastY = 0;
    for (const auto *k : lang.texts())
        if (k->page == 1)
            lastY = std::max(lastY, k->y());
    EXPECT_LE(lastY, 150 + 2620);
}

TEST_F(SonderDruck, ReviewListsPrintTheirRows) {
    // Persons 1 to 8 are the pool the review lists are filled from.
    const QList<int> personen{1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        int tab, item, k;
        QString text, head;
        QStringList expected;
    };
    // Each case gives tab, item and k for FillPruefListe, the text passed to the printer, the
    // expected job title and texts that must appear. In the percentage cases the text "10%" shows
    // up in the head.
    const Case cases[] = {
        {0,
         0,
         0,
         QString(),
         U("Schüler ohne Ausleihe"),
         {U("Schüler"), U("Klasse"), U("002"), U("Bach, Bert"), U("7a")}},
        {0,
         2,
         4,
         QString(),
         U("Schüler mit Mehrfachausleihe"),
         {U("Sign/Exempl"), U("Titel"), U("seit"), U("006"), U("Fink, Fritz"), U("CD002-001"),
          U("Chemie"), U("10.12.26"), U("099"), U("unbekannt"), U("EF003-003"), U("05.05.26")}},
        {1,
         1,
         2,
         U("10%"),
         U("Buchsätze mit Ausleihe bis zu 10%"),
         {U("Signatur"), U("Ausleihe"), U("GH004"), U("Geschichte"), U("Golo"), U("0,00%")}},
        {1,
         2,
         2,
         U("10%"),
         U("Ausgemusterte Buchsätze "),
         {U("seit"), U("IJ005"), U("Anfang"), U("KL006"), U("03.03.2020")}},
        {2,
         0,
         0,
         QString(),
         U("Ausgemusterte Exemplare"),
         {U("Exemplar"), U("Autor"), U("Ausleihanzahl"), U("KL006-001"), U("Kunst"), U("Klee"),
          U("03.03.2020"), U("0")}},
        {2,
         1,
         0,
         QString(),
         U("Ausleihen mit ungültiger Schülernummer"),
         {U("Schülernummer"), U("EF003-001"), U("Englisch"), U("099"), U("05.05.2026"), U("1")}},
    };
    size_t job = 0;
    for (const Case &c : cases) {
        // FillPruefListe builds the rows and PrintKategorieListe prints them, one job per case, so
        // the job index follows the case index.
        const QList<PruefRow> rows = FillPruefListe(g, c.tab, c.item, personen, false, c.k);
        PrintKategorieListe(r.env, c.tab, c.item, rows, c.text);
        ASSERT_EQ(r.target.jobs.size(), job + 1);
        EXPECT_EQ(r.target.jobs[job].title, c.head);
        QStringList texts;
        for (const auto *k : r.canvas(job).texts())
            texts << k->text;
        // value(0) yields an empty string on an empty canvas, failing the compare instead of
        // reading out of range. The head must be the first text drawn.
        EXPECT_EQ(texts.value(0), c.head);
        for (const QString &s : c.expected)
            EXPECT_TRUE(texts.contains(s)) << c.head.toStdString() << ": " << s.toStdString();
        ++job;
    }
    // Shelf marks in Courier New; the "seit" date right-aligned at the edge.
    const auto *sig = r.canvas(1).findText(U("CD002-001"));
    EXPECT_EQ(sig->font.name, U("Courier New"));
    EXPECT_EQ(sig->x(), 200 + 730);
    const auto *seit = r.canvas(1).findText(U("10.12.26"));
    EXPECT_EQ(seit->x(), 1950);
    EXPECT_EQ(seit->align, TextAlign::Right);
}

// Real printing: a note, the entry list and one review list of each tab go to
// PDF files and are read back.
TEST_F(SonderDruck, PdfReadsBack) {
    // No fixed printers are known, so the Qt target writes PDF files. The file names come from the
    // prompts' queued answers.
    FixedPrinters keine;
    QtPrintTarget target(keine, r.prompts);
    ReportEnv env{g, r.dev, target, r.prompts, QString()};
    ASSERT_TRUE(DruckerBereit(env));
    // Queues the file name before printing, so the print call consumes it. The lambda then checks
    // that the file exists and returns its text.
    auto pdf = [&](const QString &name, const std::function<void()> &print) {
        const QString file = r.w.path(name);
        r.prompts.fileAnswers.push_back(file);
        print();
        EXPECT_TRUE(QFile::exists(file)) << name.toStdString();
        return PdfText(file);
    };

    // Entries 7 and 8 again point to each other, so the list must show "a8" and "A7".
    const TSoEintrag *e = AddEntry(g, 7, {"AB001", 1, 1, 0, 2, 1, 8}, "am Fenster");
    AddEntry(g, 8, {"AB001", 1, 0, 0, 1, 2, 7});
    const QString note = pdf(U("note.pdf"), [&] { PrintSondereintrag(env, *e); });
    for (const char *s : {"Lehrbuch-Bücherei", "12.12.2026", "Folgendes Problem bitte umgehend",
                          "(® A 007)", "BETRIFFT:", "Bert Bach (002), Klasse 7a,",
                          "AUSLEIHE des Buches AB001-001 „Algebra“", "Kommentar: am Fenster",
                          "PROBLEM vom 01.10.2026:", "Das Exemplar war bereits ausgeliehen an",
                          "Anna Alt (001), Klasse 7a.", "Ausleihdatum: 01.09.2026"})
        EXPECT_TRUE(note.contains(U(s))) << s << "\n" << note.toStdString();

    QList<quint16> ids{7, 8};
    // Fifty entries on copy 2 of CD002 by persons 8 and 6 push the list onto a second page.
    for (quint16 id = 100; id < 150; ++id) {
        AddEntry(g, id, {"CD002", 2, 3, 0, 8, 6});
        ids << id;
    }
    const QString liste = pdf(U("liste.pdf"), [&] { PrintSondereintraege(env, ids); });
    for (const char *s : {"Sondereinträge", "Typ-Erklärung:", "® A -",
                          "Ausleihe war nicht möglich (Exemplar "
                          "nicht verfügbar).",
                          "® r -", "Bei diesem Schüler befand sich das Exemplar", "↔", "a8", "A7",
                          "Das Exemplar war bereits ausgeliehen an Anna Alt (001), Klasse 7a.",
                          "Bert Bach (002), Klasse 7a wollte dieses Exemplar ausleihen.", "Seite 2",
                          "Das Exemplar ist bei Fritz Fink (006), Klasse 9c."})
        EXPECT_TRUE(liste.contains(U(s))) << s << "\n" << liste.toStdString();
    EXPECT_GE(liste.count(u'\f'), 2); // at least two pages

    const QList<int> personen{1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        int tab, item;
        QStringList expected;
    };
    const Case cases[] = {
        {0, 0, {U("Schüler ohne Ausleihe"), U("Stand: 12.12.2026"), U("002"), U("Bach, Bert")}},
        {1,
         0,
         {U("Buchsätze ohne Ausleihe"), U("GH004"), U("Geschichte"), U("Anfang"), U("15.06.2026")}},
        {2,
         1,
         {U("Ausleihen mit ungültiger Schülernummer"), U("EF003-001"), U("099"), U("05.05.2026")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // k is 0 here and no text is passed, unlike the layout test above.
        const QList<PruefRow> rows = FillPruefListe(g, c.tab, c.item, personen, false, 0);
        const QString text = pdf(QStringLiteral("pruef%1.pdf").arg(n++),
                                 [&] { PrintKategorieListe(env, c.tab, c.item, rows, QString()); });
        for (const QString &s : c.expected)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    }

    // A long review list goes on over pages with its head and the page number.
    QList<int> viele;
    // One hundred new students 200 to 299 in class 6a without loans fill the "without loan" list
    // past one page.
    for (int n = 200; n < 300; ++n) {
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
            QStringLiteral("V%1").arg(n), QString(), QStringLiteral("N%1").arg(n), U("6a"),
            quint16(n)));
        viele << n;
    }
    const QList<PruefRow> rows = FillOhneAusleihe(g, viele, false);
    const QString lang = pdf(U("lang.pdf"), [&] { PrintKategorieListe(env, 0, 0, rows, QString()); });
    // pdftotext separates pages by form feeds. Empty pieces are dropped, so pages holds only pages
    // with text.
    const QStringList pages = lang.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(U("200")) && pages[0].contains(U("N200, V200")));
    EXPECT_TRUE(pages[1].contains(U("Schüler ohne Ausleihe")));
    EXPECT_TRUE(pages[1].contains(U("Seite 2")));
    EXPECT_TRUE(pages.last().contains(U("N299, V299")));
    // The first student must open page 1 and the last must not appear there. Page 2 must repeat
    // the head and carry its number.
    EXPECT_FALSE(pages[0].contains(U("N299, V299")));
}

TEST_F(SonderDruck, UnusablePrinterSaysSo) {
    // A print target built with std::nullopt cannot be used. DruckerBereit must show the
    // "Druckerproblem" prompt, return false and start no job.
    RecordingPrintTarget broken(std::nullopt);
    ReportEnv env{g, r.dev, broken, r.prompts, QString()};
    r.prompts.expect(U("Druckerproblem"));
    EXPECT_FALSE(DruckerBereit(env));
    EXPECT_TRUE(broken.jobs.empty());
}
