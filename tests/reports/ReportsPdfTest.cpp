/*
 * Prints each report through a QtPrintTarget that has no printers, so output goes to a PDF file,
 * then reads the file back as text with pdftotext. The tests check for expected fragments and page
 * counts. PdfRun pairs the usual ReportWorld data with that target. Each run() queues a fresh file
 * name as the answer to the file question, calls the given print function, and returns the
 * extracted text. The tests build pupils and lent copies first, because each report reads the
 * global lists at print time.
 */
#include "platform/Services.h"
#include "reports/QtPrintTarget.h"
#include "reports/UDruckenBogen.h"
#include "reports/UDruckenListen.h"
#include "tests/reports/ReportFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
// Prints one report to a PDF file and reads its text back.
struct PdfRun {
    ReportWorld r;
    // An empty printer service, so the target offers no printer.
    FixedPrinters keine;
    QtPrintTarget target{keine, r.prompts};
    ReportEnv env{*r.w.g, r.dev, target, r.prompts, QStringLiteral("Testschule")};
    int n = 0;

    PdfRun() { EXPECT_TRUE(r.dev.ReadPrinterMetrics(target)); }

    QString run(const std::function<bool(ReportEnv &)> &print) {
        // Each run gets its own numbered file (bericht1.pdf, bericht2.pdf, …), so a missing file
        // cannot be mistaken for an earlier report.
        const QString pdf = r.w.path(QStringLiteral("bericht%1.pdf").arg(++n));
        // This queued path answers the file question the print target asks.
        r.prompts.fileAnswers.push_back(pdf);
        EXPECT_TRUE(print(env));
        EXPECT_TRUE(QFile::exists(pdf));
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is needed for this test";
        QProcess p;
        // -layout keeps columns on their lines, and "-" writes the text to standard output.
        p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

int Pages(const QString &text) {
    // pdftotext ends every page with a form feed, so counting form feeds gives the number of
    // pages.
    return int(text.count(u'\f'));
}

void ExpectAll(const QString &text, std::initializer_list<const char *> parts) {
    for (const char *s : parts)
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}
} // namespace

TEST(ReportsPdf, EveryReportReadsBack) {
    PdfRun p;
    ReportWorld &r = p.r;
    TGlobals &g = *r.w.g;
    // Pupils 1–35 go into 7a and 36–70 into 8b. Two-digit names (Name01 … Name70) keep the name
    // order equal to the number order.
    for (int i = 1; i <= 70; ++i)
        r.w.addSchueler(i, QStringLiteral("Vorname%1").arg(i),
                        QStringLiteral("Name%1").arg(i, 2, 10, QChar(u'0')),
                        i <= 35 ? QStringLiteral("7a") : QStringLiteral("8b"));
    // All 35 copies are first lent to pupil 1. The loop below then gives copy i to pupil i, so
    // each row shows a different borrower, and the list is sorted again.
    r.lend(QStringLiteral("AB000123"), 1, 35, 1, Day(2026, 9, 1));
    TBuchSatz *ab = g.Buchliste.FindBySignatur(QStringLiteral("AB000123"));
    for (int i = 1; i <= 35; ++i)
        ab->FindExemplar(i)->Schueler = i;
    ab->Exemplare.SortExemplare();
    // Copy 37 is added and is not among the lent copies. This makes 36 copies, 35 of them lent,
    // with number 36 missing, which the inventory shows as a gap.
    ab->AddExemplar(std::make_unique<TExemplar>(37, 0, QString(), 0, 0, 0, true, nullptr));
    ab->Exemplare.SortExemplare();

    // Set lenders: 35 rows fit one page.
    QList<const TExemplar *> ex;
    // Only copies not marked Zurueck go into the list, which leaves the 35 lent ones.
    for (const auto &e : ab->Exemplare)
        if (!e->Zurueck)
            ex.append(e.get());
    QString t = p.run([&](ReportEnv &env) {
        return PrintBuchsatzAusleihen(env, ex, QStringLiteral("von Klasse 7a"));
    });
    ExpectAll(t, {"Buchsatz-Ausleihe", "Stand: 12.12.2026",
                  "Exemplare des Buchsatzes AB000123, ausgeliehen von Klasse 7a",
                  "Titel: Titel AB000123", "Autor: Autor", "Exempl.", "Ausleiher", "Klasse",
                  "Ausleihdatum/Kommentar", "Name01, Vorname1", "01.09.2026"});
    EXPECT_EQ(Pages(t), 1);

    // Persons, one column: 70 rows need a second page with its head.
    QList<const TSchueler *> personen;
    for (const auto &s : g.Schuelerliste)
        personen.append(s.get());
    t = p.run([&](ReportEnv &env) { return PrintSchuelerliste(env, personen, false, true); });
    ExpectAll(t, {"Liste der Schülerinnen und Schüler:", "Nr.", "Kl.", "Name", "001",
                  "Name70, Vorname70", "Seite 2"});
    // 70 rows do not fit one page, so the second page carries its own head and "Seite 2".
    EXPECT_EQ(Pages(t), 2);

    // Book list with counts.
    t = p.run([&](ReportEnv &env) { return PrintBuecherliste(env, {ab}, true, true, true); });
    ExpectAll(t, {"Liste der Buchsätze:", "Autor/Verlag", "Titel/Preis", "AB000123", "Verlag",
                  "12,50", "36 Exemplare, davon 35 ausgeliehen, 1 verfügbar."});

    // Copy list.
    t = p.run([&](ReportEnv &env) {
        // Only the first three lent copies are printed.
        return PrintExemplarliste(env, ex.mid(0, 3), true, false, ExemplarlistenArt::Ausgeliehen);
    });
    ExpectAll(t, {"Eigenschaften der ausgeliehenen Exemplare des Buchsatzes AB000123:",
                  "Ausgeliehen an", "Schülernr. / Klasse", "Ausleihen", "0001", "Name01, Vorname1",
                  "001 / 7a", "01.09.26"});

    // Inventory with its tick and a gap.
    t = p.run([&](ReportEnv &env) { return PrintInventurliste(env, *ab); });
    ExpectAll(t, {"Inventurliste", "Signatur:", "Anzahl: 36, ausgeliehen: 35, ausgemustert: 0",
                  "verfügbar: 1", "✓", "= vorhanden", "= ausgeliehen", "= ausgemustert",
                  "–– = Nummern nicht fortlaufend", "35", "––", "37"});
    // The inventory marks the missing number with "––" between 35 and 37.
    EXPECT_EQ(Pages(t), 1);

    // Class sheet: 35 rows at 1.5 lines need a continuation page.
    t = p.run([&](ReportEnv &env) {
        return PrintKlassenausleihe(env, QStringLiteral("7a"), {ab}, true, false);
    });
    ExpectAll(t, {"7a", "AB000123", "Klasse:", "Buchsatz:", "Stand: 12.12.2026",
                  "Titel: Titel AB000123, Autor: Autor", "Raum für",
                  "Rückgabe-Bemerkungen:", "Schüler", "Exemplar", "Name01, Vorname1", "0001",
                  "01.09.2026", "Klasse 7a, Ausleihe von AB000123", "(Fortsetzung)"});
    // At 1.5 line spacing, the 35 pupils of 7a spill onto a page marked "(Fortsetzung)".
    EXPECT_EQ(Pages(t), 2);
}

TEST(ReportsPdf, SheetsReadBack) {
    PdfRun p;
    ReportWorld &r = p.r;
    TGlobals &g = *r.w.g;
    // Le is the teachers' group, 12 and QII fall under one year group, and 8a and 8b are separate
    // classes.
    r.w.addSchueler(1, "Anna", "Alpha", "Le");
    r.w.addSchueler(2, "Bert", "Beta", "12");
    r.w.addSchueler(3, "Cleo", "Gamma", "QII");
    r.w.addSchueler(4, "Dora", "Delta", "8a");
    r.w.addSchueler(5, "Emil", "Epsilon", "8b");
    r.lend("AB000123", 1, 5, 1, Day(2026, 9, 1));
    TBuchSatz *ab = g.Buchliste.FindBySignatur("AB000123");
    for (int i = 2; i <= 5; ++i)
        ab->FindExemplar(i)->Schueler = i;
    ab->Exemplare.SortExemplare();

    QString t = p.run(
        [&](ReportEnv &env) {
            return PrintJahrgangsausleihe(env, "Le", {ab}, false, false) == BogenDruck::Gedruckt;
        });
    ExpectAll(t, {"Lehrkräfte", "Klasse:", "Buchsatz:", "AB000123", "Alpha, Anna", "0001"});
    t = p.run(
        [&](ReportEnv &env) {
            return PrintJahrgangsausleihe(env, "12", {ab}, false, false) == BogenDruck::Gedruckt;
        });
    // The sheet for year 12 also lists the QII pupil, with the class in brackets.
    ExpectAll(t, {"Jahrgangsstufe:", "12", "Beta, Bert", "Gamma, Cleo", "(QII)", "0002", "0003"});
    t = p.run([&](ReportEnv &env) {
        return PrintBuchsaetzeKlassenstufe(env, {"8a", "8b"}, false, nullptr, false) ==
               BogenDruck::Gedruckt;
    });
    ExpectAll(t, {"8a", "8b", "Delta, Dora", "Epsilon, Emil"});
    // Two classes give one sheet each.
    EXPECT_EQ(Pages(t), 2);
    t = p.run([&](ReportEnv &env) {
        return PrintAktuelleAusleihe(env, "Ausleiher von AB000123 aus Jhg. 8",
                                     {g.Schuelerliste.FindByNummer(4)}, *ab);
    });
    ExpectAll(t, {"Ausleiher von AB000123 aus Jhg. 8", "Delta, Dora", "0004"});
    t = p.run([&](ReportEnv &env) { return PrintLeereKlassenliste(env, "8a"); });
    ExpectAll(t, {"8a", "Klasse:", "Raum für", "Rückgabe-Bemerkungen:", "Delta, Dora"});
    // The empty class list names the pupils but no book set.
    EXPECT_FALSE(t.contains("AB000123"));
}
