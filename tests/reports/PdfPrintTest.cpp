#include "platform/Services.h"
#include "reports/QtPrintTarget.h"
#include "reports/UDruckenListen.h"
#include "tests/reports/ReportFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Without a printer a lending list goes to a PDF file that the user names.
TEST(PdfPrint, LendingListReadsBack) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed for this test";
    ReportWorld r;
    FixedPrinters keine;
    QtPrintTarget target(keine, r.prompts);
    ReportEnv env{*r.w.g, r.dev, target, r.prompts, QStringLiteral("Testschule")};
    ASSERT_TRUE(r.dev.ReadPrinterMetrics(target));
    EXPECT_EQ(r.dev.DpiX, 600);

    const TSchueler *anna =
        r.w.addSchueler(7, QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("7b"));
    r.lend(QStringLiteral("AB000012"), 3, 3, 7, Day(2026, 9, 1));
    r.lend(QStringLiteral("CD000034"), 1, 1, 7, Day(2026, 9, 2));
    const QString pdf = r.w.path(QStringLiteral("liste.pdf"));
    r.prompts.fileAnswers.push_back(pdf);
    PrintAusleihliste(env, *anna, true);
    ASSERT_EQ(r.prompts.fileRequests.size(), 1u);
    EXPECT_EQ(r.prompts.fileRequests[0].fileName, QStringLiteral("Ausleihe für Muster.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    // The job was written beside the file and then took its name.
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".neu")));
    EXPECT_EQ(target.lastPdfFile(), pdf);

    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *s :
         {"Testschule: Liste der ausgeliehenen Bücher für", "Stand: 12.12.2026",
          "Anna Muster (007), Klasse 7b", "Signatur/Nr.", "AB000012-0003", "CD000034-0001",
          "Titel AB000012", "01.09.26", "2 Bücher sind ausgeliehen.", "SORTIERTEN"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    // Cancelling the file choice prints nothing.
    r.prompts.fileAnswers.push_back(std::nullopt);
    QFile::remove(pdf);
    PrintAusleihliste(env, *anna, true);
    EXPECT_FALSE(QFile::exists(pdf));

    // A file that cannot be written is reported, not passed over in silence.
    const QString unwritable = r.w.path(QStringLiteral("fehlt/liste.pdf"));
    r.prompts.fileAnswers.push_back(unwritable);
    r.prompts.expect(QStringLiteral("Die Datei \"") + unwritable +
                     QStringLiteral("\" konnte nicht geschrieben werden."));
    PrintAusleihliste(env, *anna, true);
    EXPECT_FALSE(QFile::exists(unwritable));
}

// While a job runs the chosen file keeps what it held: the PDF takes its name
// only once it is complete.
TEST(PdfPrint, AnOldFileStaysWholeUntilTheNewDocumentIsComplete) {
    ReportWorld r;
    FixedPrinters keine;
    QtPrintTarget target(keine, r.prompts);
    const QString pdf = r.w.path(QStringLiteral("alt.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    r.prompts.fileAnswers.push_back(pdf);
    Canvas *c = target.beginDoc(QStringLiteral("Neu"), QString());
    ASSERT_NE(c, nullptr);
    auto contents = [&] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(contents(), QByteArray("alt"));
    target.endDoc();
    EXPECT_TRUE(contents().startsWith("%PDF"));
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".neu")));
}

// Inventory sheets of several sets saved one after the other never propose the
// same file: the name carries the set's signature, the job keeps its title.
TEST(PdfPrint, InventorySheetsProposeTheirSetsSignature) {
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    ASSERT_FALSE(pdfinfo.isEmpty()) << "pdfinfo (poppler-utils) is needed for this test";
    ReportWorld r(true);
    FixedPrinters keine;
    QtPrintTarget target(keine, r.prompts);
    ReportEnv env{*r.w.g, r.dev, target, r.prompts, QStringLiteral("Testschule")};
    ASSERT_TRUE(r.dev.ReadPrinterMetrics(target));
    TBuchSatz *ma = r.w.addSet(QStringLiteral("MA012"), 3);
    TBuchSatz *de = r.w.addSet(QStringLiteral("DE007"), 2);
    // A signature that is no signature (a damaged file) never becomes part of a path.
    TBuchSatz *kaputt = r.w.addSet(QStringLiteral("EN001"), 1);
    kaputt->Signatur = QStringLiteral("../EN001");

    const struct {
        TBuchSatz *set;
        const char *proposed;
    } cases[] = {{ma, "Inventurliste MA012.pdf"},
                 {de, "Inventurliste DE007.pdf"},
                 {kaputt, "Inventurliste.pdf"}};
    for (const auto &c : cases) {
        const QString pdf = r.w.path(QString::fromUtf8(c.proposed));
        r.prompts.fileAnswers.push_back(pdf);
        ASSERT_TRUE(PrintInventurliste(env, *c.set));
        EXPECT_EQ(r.prompts.fileRequests.back().fileName, QString::fromUtf8(c.proposed));
        QProcess p;
        p.start(pdfinfo, {pdf});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Inventurliste\\n"))))
            << info.toStdString();
    }
    EXPECT_EQ(r.prompts.fileRequests.size(), 3u);
}
