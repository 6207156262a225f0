// "Drucker einrichten ...": the printer list of the setup, offscreen.

#include "platform/Services.h"
#include "reports/QtPrintTarget.h"
#include "tests/support/FakePrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

// The list offers the service's printers with the current one chosen; OK
// takes the one chosen there, Cancel keeps the current printer.
TEST(PrinterSetupDialog, OffersTheServicesPrintersAndTakesTheChosenOne) {
    FixedPrinters service({QStringLiteral("Buero"), QStringLiteral("SchulDrucker")});
    FakePrompts prompts;
    QtPrintTarget target(service, prompts);
    // This callable takes over the page dialog step and always accepts, so only the printer list
    // decides the outcome.
    target.pageSetupDialog = [](QPrinter &) { return true; };
    PageSetupRequest req;
    req.choosePrinter = true;

    // The first pass cancels and the second accepts. Because cancelling keeps Buero, the second
    // pass again finds Buero preselected.
    for (const bool ok : {false, true}) {
        QStringList shown;
        QString preselected;
        // The zero-delay timer fires only once the modal dialog inside pageSetup runs its event
        // loop. It records the list, picks the second printer and then closes the dialog.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Drucker einrichten"));
            auto *list = dlg->findChild<QComboBox *>(QStringLiteral("Drucker"));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                shown.append(list->itemText(i));
            preselected = list->currentText();
            list->setCurrentIndex(1);
            ok ? dlg->accept() : dlg->reject();
        });
        // pageSetup returns only after the timer has closed the dialog. An empty result means the
        // dialog was cancelled.
        const std::optional<PageSetupResult> r = target.pageSetup(req);
        EXPECT_EQ(shown, service.names);
        EXPECT_EQ(preselected, QStringLiteral("Buero"));
        EXPECT_EQ(r.has_value(), ok);
        EXPECT_EQ(target.currentPrinter(),
                  ok ? QStringLiteral("SchulDrucker") : QStringLiteral("Buero"));
        if (r)
            EXPECT_EQ(r->deviceName, QStringLiteral("SchulDrucker"));
    }
}
