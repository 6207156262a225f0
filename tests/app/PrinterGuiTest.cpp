// The reports page's print button over the print service (a fake one): each
// print reads the printer first, says a printer that refuses jobs or has gone,
// hands the finished list to the printer, and its hint names the printer read.

#include "app/ReportMenus.h"
#include "reports/UBerichte.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

struct PrinterOnReportsPage : ::testing::Test {
    GuiHarness h;
    TFBerichte *page = nullptr;

    void SetUp() override {
        h.printers.names = {QStringLiteral("Buero"), QStringLiteral("SchulDrucker")};
        h.writeDataFile(BuildMainFixture);
        ASSERT_TRUE(h.start());
        page = reportMenusOf(*h.main())->page();
        ASSERT_NE(page, nullptr);
        QTabBar *bar = h.ui()->PC->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->tabRect(h.ui()->PC->indexOf(h.ui()->TS4)).center());
        h.processEvents();
        // The lending lists of class 5a.
        page->findChild<QAbstractButton *>(QStringLiteral("RG_1"))->click();
        auto *c1 = page->findChild<QComboBox *>(QStringLiteral("C1"));
        c1->hidePopup();
        const int i = c1->findText(QStringLiteral("5a"));
        ASSERT_GE(i, 0);
        c1->setCurrentIndex(i);
        emit c1->activated(i);
        h.processEvents();
    }
    QPushButton *bdru() { return page->findChild<QPushButton *>(QStringLiteral("BDru")); }
    void printNow() {
        page->timer1().stop();
        bdru()->setEnabled(true);
        bdru()->click();
        h.processEvents();
    }
};
} // namespace

TEST_F(PrinterOnReportsPage, EveryPrintReadsThePrinterFirst) {
    EXPECT_EQ(bdru()->toolTip(), S(u"Gewählter Drucker: Buero"));
    printNow();
    ASSERT_EQ(h.printers.jobs.size(), 1);
    EXPECT_EQ(h.printers.jobs[0].printer, QStringLiteral("Buero"));
    EXPECT_EQ(h.printers.jobs[0].title, QStringLiteral("Ausleihe für Zander"));
    EXPECT_TRUE(h.printers.jobs[0].document.startsWith("%PDF"));

    // A queue that takes no jobs: said, nothing printed.
    h.printers.refusing = {QStringLiteral("Buero")};
    h.prompts.expect(S(u"Drucker nicht verfügbar!\r\rDer Drucker \"Buero\" nimmt zurzeit keine "
                       u"Aufträge an. Es wurde nichts gedruckt."));
    printNow();
    EXPECT_EQ(h.printers.jobs.size(), 1);

    // A printer gone: said, then the PDF file is offered; the hint names none.
    h.printers.refusing.clear();
    h.printers.names = {QStringLiteral("SchulDrucker")};
    h.prompts.expect(S(u"Drucker nicht verfügbar!\r\rDer Drucker \"Buero\" ist nicht mehr "
                       u"vorhanden. Einen anderen Drucker wählen Sie unter \"Datei\" → \"Drucker "
                       u"einrichten ...\".\r\rDer Ausdruck kann stattdessen als PDF-Datei "
                       u"gespeichert werden."));
    h.prompts.fileAnswers.push_back(std::nullopt);
    printNow();
    EXPECT_EQ(h.prompts.fileRequests.back().title, S(u"Ausdruck als PDF-Datei speichern"));
    EXPECT_EQ(bdru()->toolTip(), S(u"Gewählter Drucker: "));
    EXPECT_EQ(h.printers.jobs.size(), 1);

    // Back again: found, and the hint follows it.
    h.printers.names = {QStringLiteral("Buero"), QStringLiteral("SchulDrucker")};
    printNow();
    EXPECT_EQ(bdru()->toolTip(), S(u"Gewählter Drucker: Buero"));
    ASSERT_EQ(h.printers.jobs.size(), 2);
    EXPECT_EQ(h.printers.jobs[1].printer, QStringLiteral("Buero"));
}

// A job the service does not take at its end is said with the command's words;
// nothing claims it printed.
TEST_F(PrinterOnReportsPage, AJobNotTakenAtItsEndIsSaid) {
    h.printers.submitRefusals = 1;
    h.prompts.expect(
        S(u"Drucker nicht verfügbar!\r\rDer Drucker \"Buero\" hat den Auftrag "
          u"\"Ausleihe für Zander\" nicht angenommen (server-error-not-accepting-jobs). "
          u"Es wurde nichts gedruckt."));
    printNow();
    EXPECT_TRUE(h.printers.jobs.isEmpty());
}
