// Printing through a real print service (cupsd of the test's own) with two
// printers: the chosen printer gets the job, and a printer that refuses jobs,
// has gone or does not answer is said in the command's words.

#include "platform/CupsPrinters.h"
#include "platform/SettingsStore.h"
#include "reports/BarcodeEtiketten.h"
#include "reports/QtPrintTarget.h"
#include "reports/ReportCommands.h"
#include "reports/UDruckenAusleihe.h"
#include "tests/reports/PrivateCups.h"
#include "tests/reports/ReportFixture.h"

#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

const QString kNichtVerfuegbar = S(u"Drucker nicht verfügbar!\r\r");
const QString kPdfStatt = S(u"\r\rDer Ausdruck kann stattdessen als PDF-Datei gespeichert werden.");

QString PdfText(const QByteArray &pdf) {
    QTemporaryFile f;
    if (!f.open())
        return QString();
    f.write(pdf);
    f.flush();
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
    if (!p.waitForFinished(30000)) {
        ADD_FAILURE() << "pdftotext (poppler-utils) is needed for this test";
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A school with the printers "Buero" (the service's default) and
// "SchulDrucker", and a lending list to print.
class CupsPrint : public ::testing::Test {
protected:
    bool up(bool startService = true) {
        if (startService && !startPrinters())
            return false;
        service = std::make_unique<CupsPrinters>(2);
        target = std::make_unique<QtPrintTarget>(*service, r.prompts);
        env = std::make_unique<ReportEnv>(
            ReportEnv{*r.w.g, r.dev, *target, r.prompts, QStringLiteral("Testschule")});
        anna = r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"),
                               QStringLiteral("7b"));
        r.lend(QStringLiteral("AB000012"), 3, 3, 7, Day(2026, 9, 1));
        return true;
    }
    bool startPrinters() {
        return cups.start() && cups.addPrinter(QStringLiteral("Buero")) &&
               cups.addPrinter(QStringLiteral("SchulDrucker")) &&
               cups.tool(QStringLiteral("lpadmin"),
                         {QStringLiteral("-d"), QStringLiteral("Buero")});
    }
    // "Drucken" on the reports page: the printer is read, then the list printed.
    bool drucken() {
        if (!BDruDrucker(*env))
            return false;
        PrintAusleihliste(*env, *anna, true);
        return true;
    }
    bool reached(const QString &printer, int ms = 20000) {
        const QByteArray job = cups.job(printer, ms);
        return job.startsWith("%PDF") && PdfText(job).contains(QStringLiteral("Anna Muster (007)"));
    }

    PrivateCups cups;
    ReportWorld r;
    std::unique_ptr<CupsPrinters> service;
    std::unique_ptr<QtPrintTarget> target;
    std::unique_ptr<ReportEnv> env;
    const TSchueler *anna = nullptr;
};
} // namespace

// "Drucker einrichten ..." offers the service's printers; the one chosen gets
// every job, the other none, and it is the printer of the next start too.
TEST_F(CupsPrint, TheChosenPrinterGetsTheJob) {
    ASSERT_TRUE(up());
    EXPECT_EQ(target->currentPrinter(), QStringLiteral("Buero"));
    QStringList offered;
    target->choosePrinterDialog = [&](const QStringList &names, const QString &current) {
        offered = names;
        EXPECT_EQ(current, QStringLiteral("Buero"));
        return std::optional<QString>(QStringLiteral("SchulDrucker"));
    };
    QString setUp;
    target->pageSetupDialog = [&](QPrinter &p) {
        setUp = p.printerName();
        return true;
    };
    MemorySettingsStore store;
    EXPECT_EQ(DruEinr1Click(*env, store), S(u"Gewählter Drucker: SchulDrucker"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Buero"), QStringLiteral("SchulDrucker")}));
    // The page setup is the chosen printer's.
    EXPECT_EQ(setUp, QStringLiteral("SchulDrucker"));

    ASSERT_TRUE(drucken());
    EXPECT_TRUE(reached(QStringLiteral("SchulDrucker"))) << cups.log().toStdString();
    EXPECT_FALSE(QFile::exists(cups.output(QStringLiteral("Buero"))));
    // One job, handed over once.
    ASSERT_TRUE(cups.tool(QStringLiteral("lpstat"),
                          {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")}));
    EXPECT_EQ(cups.lastOutput().count('\n'), 1) << cups.lastOutput().toStdString();

    // A cancelled setup keeps the printer.
    target->choosePrinterDialog = [](const QStringList &, const QString &) {
        return std::optional<QString>(QStringLiteral("Buero"));
    };
    target->pageSetupDialog = [](QPrinter &) { return false; };
    EXPECT_EQ(DruEinr1Click(*env, store), std::nullopt);
    EXPECT_EQ(target->currentPrinter(), QStringLiteral("SchulDrucker"));

    // The next start takes the chosen printer while it is there.
    QtPrintTarget next(*service, r.prompts);
    EXPECT_EQ(next.currentPrinter(), QStringLiteral("Buero"));
    GewaehltenDruckerLesen(next, store);
    EXPECT_EQ(next.currentPrinter(), QStringLiteral("SchulDrucker"));
    ASSERT_TRUE(cups.tool(QStringLiteral("lpadmin"),
                          {QStringLiteral("-x"), QStringLiteral("SchulDrucker")}));
    QtPrintTarget later(*service, r.prompts);
    GewaehltenDruckerLesen(later, store);
    EXPECT_EQ(later.currentPrinter(), QStringLiteral("Buero"));
}

// A queue that takes no jobs is said before the job, and when it stops taking
// them while the job is drawn, at the job's end; nothing reaches it either way.
// A paused printer takes the job and says nothing.
TEST_F(CupsPrint, ARefusedJobIsSaid) {
    ASSERT_TRUE(up());
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsreject"), {QStringLiteral("Buero")}));
    r.prompts.expect(kNichtVerfuegbar + S(u"Der Drucker \"Buero\" nimmt zurzeit keine Aufträge an. "
                                          u"Es wurde nichts gedruckt."));
    EXPECT_FALSE(drucken());

    ASSERT_TRUE(cups.tool(QStringLiteral("cupsaccept"), {QStringLiteral("Buero")}));
    ASSERT_TRUE(BDruDrucker(*env));
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsreject"), {QStringLiteral("Buero")}));
    r.prompts.expect(kNichtVerfuegbar +
                     S(u"Der Drucker \"Buero\" hat den Auftrag \"Ausleihe für Muster\" nicht "
                       u"angenommen (server-error-not-accepting-jobs). Es wurde nichts gedruckt."));
    PrintAusleihliste(*env, *anna, true);
    EXPECT_FALSE(reached(QStringLiteral("Buero"), 1500));
    EXPECT_FALSE(QFile::exists(cups.output(QStringLiteral("SchulDrucker"))));

    // A paused printer is no refusal: it holds the job and prints it when it goes on.
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsaccept"), {QStringLiteral("Buero")}));
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsdisable"), {QStringLiteral("Buero")}));
    ASSERT_TRUE(drucken());
    EXPECT_FALSE(reached(QStringLiteral("Buero"), 1500));
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsenable"), {QStringLiteral("Buero")}));
    EXPECT_TRUE(reached(QStringLiteral("Buero"))) << cups.log().toStdString();
}

// A printer that has gone is said first, then the list goes to a PDF file as
// where there is no printer; once it is back it is found again.
TEST_F(CupsPrint, AGonePrinterIsSaidThenThePdfIsOffered) {
    ASSERT_TRUE(up());
    ASSERT_TRUE(
        cups.tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("Buero")}));
    r.prompts.expect(kNichtVerfuegbar +
                     S(u"Der Drucker \"Buero\" ist nicht mehr vorhanden. Einen anderen Drucker "
                       u"wählen Sie unter \"Datei\" → \"Drucker einrichten ...\".") +
                     kPdfStatt);
    const QString pdf = r.w.path(QStringLiteral("liste.pdf"));
    r.prompts.fileAnswers.push_back(pdf);
    ASSERT_TRUE(drucken());
    EXPECT_EQ(target->currentPrinter(), QString());
    ASSERT_EQ(r.prompts.fileRequests.size(), 1u);
    EXPECT_EQ(r.prompts.fileRequests[0].title, QStringLiteral("Ausdruck als PDF-Datei speichern"));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(cups.output(QStringLiteral("SchulDrucker"))));

    ASSERT_TRUE(cups.addPrinter(QStringLiteral("Buero")));
    ASSERT_TRUE(drucken());
    EXPECT_EQ(target->currentPrinter(), QStringLiteral("Buero"));
    EXPECT_TRUE(reached(QStringLiteral("Buero"))) << cups.log().toStdString();
}

// A service that holds without answering is given up after the time limit and
// said; the window is not held longer. When it answers again, it prints.
TEST_F(CupsPrint, AServiceThatDoesNotAnswerIsSaidWithinTheLimit) {
    ASSERT_TRUE(up());
    cups.hold();
    r.prompts.expect(kNichtVerfuegbar +
                     S(u"Der Druckdienst hat nicht innerhalb von 2 Sekunden geantwortet: der "
                       u"Drucker \"Buero\" ist nicht erreichbar.") +
                     kPdfStatt);
    r.prompts.fileAnswers.push_back(std::nullopt);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(drucken());
    EXPECT_LT(t.elapsed(), 8000);
    cups.resume();
    ASSERT_TRUE(drucken());
    EXPECT_TRUE(reached(QStringLiteral("Buero"))) << cups.log().toStdString();
}

// Nor do "Seite einrichten ..." and the label window wait for a service that
// holds: the page setup says it and opens no dialog, the label window opens
// without the printer.
TEST_F(CupsPrint, AServiceThatDoesNotAnswerHoldsNoSetup) {
    ASSERT_TRUE(up());
    ASSERT_TRUE(drucken());
    QtPrintTarget labels(*service, r.prompts);
    cups.hold();
    target->pageSetupDialog = [](QPrinter &) {
        ADD_FAILURE() << "no page setup without the service";
        return false;
    };
    r.prompts.expect(S(u"Der Druckdienst hat nicht innerhalb von 2 Sekunden geantwortet: der "
                       u"Drucker \"Buero\" ist nicht erreichbar."));
    MemorySettingsStore store;
    QElapsedTimer t;
    t.start();
    S1r1Click(*env, store);
    EXPECT_LT(t.elapsed(), 8000);

    BarcodeEtiketten etiketten{BarcodeEnv{*r.w.g, r.dev, labels, store, r.prompts}};
    t.restart();
    etiketten.FormShow();
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_EQ(labels.currentPrinter(), QString());
    cups.resume();
}

// Started while the service was down, the program finds the printer once the
// service answers; the hint then names it.
TEST_F(CupsPrint, AServiceThatCameBackIsFoundAgain) {
    ASSERT_TRUE(up(false));
    EXPECT_EQ(target->currentPrinter(), QString());
    ASSERT_TRUE(startPrinters());
    ASSERT_TRUE(drucken());
    EXPECT_EQ(target->currentPrinter(), QStringLiteral("Buero"));
    EXPECT_TRUE(reached(QStringLiteral("Buero"))) << cups.log().toStdString();
}
