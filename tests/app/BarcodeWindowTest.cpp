// The label window from the main menu: choosing a set and a range, the page
// setup with its margin dialog, printing, and the card pictures.

#include "platform/QSettingsStore.h"
#include "reports/PrintTargetRecording.h"
#include "reports/UBarcode.h"
#include "reports/UBarcodeDialoge.h"
#include "reports/USchueBarcode.h"
#include "tests/app/MainFixture.h"
#include "tests/reports/BarcodeDecode.h"
#include "tests/support/GuiHarness.h"
#include "ui_UAuswahl.h"
#include "ui_UBarcode.h"
#include "ui_UBarcodeRand.h"
#include "ui_UEinricht.h"
#include "ui_UMain.h"
#include "ui_USchueBarcode.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTest>

namespace {
// Turns a UTF-16 literal into a QString, so texts with umlauts and "×" compare character for
// character.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// A printer that the print service can lose: then it is read as gone and
// named no longer, as the real one.
struct LosablePrinter : RecordingPrintTarget {
    // Set by a test between steps so that the next printer check reports the printer as gone.
    bool gone = false;
    // While the printer is present an empty check is returned; once gone, current is cleared,
    // which is why the window then names no printer.
    PrinterCheck checkPrinter() override {
        if (!gone)
            return {};
        current.clear();
        return {PrinterCheck::State::Gone, QStringLiteral("Der Drucker ist fort.")};
    }
};

// Each test starts the application on the main fixture data with the recording printer, and
// replaces the book-set choice by a hook that records its preset and answers with chosen.
struct BarcodeWindow : ::testing::Test {
    LosablePrinter printer;
    GuiHarness h;
    Ui::TFMain *ui = nullptr;
    QStringList presets;
    // The signature the hook hands back; a test can change it before the next choice.
    std::optional<QString> chosen = QStringLiteral("MA000002");

    void SetUp() override {
        // Set before start, so the started application prints into the recording printer.
        h.printTarget = &printer;
        h.writeDataFile(BuildMainFixture);
        ASSERT_TRUE(h.start());
        ui = h.ui();
        // Each call appends the preset offered to presets and returns chosen, so a test can check
        // both what was offered and what was picked.
        h.main()->hooks.buchsatzWaehlen = [this](const QString &preset) {
            presets.append(preset);
            return chosen;
        };
    }
    // Opens the window from the menu, runs `act` in it and closes it.
    void inWindow(const std::function<void(TFBarcode *)> &act) {
        // Set only inside the handler, so a window that never opened fails the test below.
        bool ran = false;
        // The handler is registered before the menu action, because the window runs modally inside
        // trigger and the handler must be waiting for it.
        h.onModal<TFBarcode>([&](TFBarcode *d) {
            act(d);
            ran = true;
            // BitBtn3 closes the window, which lets trigger return.
            d->ui()->BitBtn3->click();
        });
        ui->BarcodeEtiketten1->trigger();
        EXPECT_TRUE(ran);
    }
    static void pressKey(QWidget *w, int key) {
        // sendEvent delivers at once, so the help call can be checked on the next line.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
};
} // namespace

TEST_F(BarcodeWindow, ChooseARangePrintAndKeepItForTheNextShowing) {
    EXPECT_TRUE(ui->Druck->actions().contains(ui->BarcodeEtiketten1));
    EXPECT_TRUE(ui->BarcodeEtiketten1->isVisible());
    EXPECT_EQ(ui->BarcodeEtiketten1->text(), QStringLiteral("Barcode-Etiketten"));
    TGlobals &g = h.g();
    // Kept to show that printing labels leaves the report margins in the globals unchanged.
    const double margins[4] = {g.SeitenrandLinks, g.SeitenrandOben, g.SeitenrandRechts,
                               g.SeitenrandUnten};

    inWindow([&](TFBarcode *d) {
        EXPECT_EQ(d->windowTitle(), S(u"Barcode-Etiketten für LQT drucken"));
        // Edit9 shows columns × rows of the sheet and Edit10 the start field as (column | row).
        EXPECT_EQ(d->ui()->Edit9->text(), S(u"4 × 15"));
        EXPECT_EQ(d->ui()->Edit10->text(), QStringLiteral("(1 | 1)"));
        EXPECT_EQ(d->ui()->Label1->text(), QStringLiteral("Testdrucker"));
        pressKey(d, Qt::Key_F1);
        EXPECT_EQ(h.help.shown.value(0), 7145);

        // Printing before a choice asks for one.
        h.prompts.expect(S(u"Exemplare neu wählen!"));
        d->ui()->BitBtn2->click();

        // BitBtn1 first asks the hook for a set, then opens this range dialog with the set's
        // copies; the handler must be in place before that click.
        h.onModal<TFAuswahl>([&](TFAuswahl *a) {
            EXPECT_EQ(a->ui()->Label2->text(), QStringLiteral("MA000002 - Mathematik"));
            EXPECT_EQ(a->ui()->Edit1->text(), QStringLiteral("001"));
            EXPECT_EQ(a->ui()->Edit2->text(), QStringLiteral("003"));
            a->ui()->Edit1->setFocus();
            // Typed as "2", the range comes back as "0002" with four digits, and from 2 to 2 the
            // count in Edit11 is 1.
            a->ui()->Edit1->setText(QStringLiteral("2"));
            // Enter in the first field goes on to the second.
            QTest::keyClick(a->ui()->Edit1, Qt::Key_Return);
            EXPECT_TRUE(a->isVisible());
            EXPECT_EQ(a->focusWidget(), a->ui()->Edit2);
            a->ui()->Edit2->setText(QStringLiteral("2"));
            QTest::keyClick(a->ui()->Edit2, Qt::Key_Return);
        });
        d->ui()->BitBtn1->click();
        // The first choice is offered an empty preset, since no set was chosen before.
        EXPECT_EQ(presets, QStringList{QString()});
        EXPECT_EQ(d->ui()->Edit6->text(), QStringLiteral("MA000002"));
        EXPECT_EQ(d->ui()->Edit7->text(), QStringLiteral("0002"));
        EXPECT_EQ(d->ui()->Edit11->text(), QStringLiteral("1"));
        d->ui()->BitBtn2->click();
    });
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].title, QStringLiteral("Barcodes für MA000002"));
    // The printed label writes the signature's letters and digits apart, followed by the copy
    // number.
    EXPECT_NE(printer.jobs[0].canvas->findText(QStringLiteral("MA 000002 - 0002")), nullptr);
    EXPECT_EQ(g.SeitenrandLinks, margins[0]);
    EXPECT_EQ(g.SeitenrandOben, margins[1]);
    EXPECT_EQ(g.SeitenrandRechts, margins[2]);
    EXPECT_EQ(g.SeitenrandUnten, margins[3]);

    // The next showing keeps the set and the single-copy range.
    inWindow([&](TFBarcode *d) {
        EXPECT_EQ(d->ui()->Edit6->text(), QStringLiteral("MA000002"));
        EXPECT_EQ(d->ui()->Edit7->text(), QStringLiteral("0002"));
        // A new choice cancelled in the range dialog keeps the old range.
        chosen = QStringLiteral("EN000005");
        // Button2 cancels the range dialog.
        h.onModal<TFAuswahl>([](TFAuswahl *a) { a->ui()->Button2->click(); });
        d->ui()->BitBtn1->click();
        // The second choice is offered the set chosen before.
        EXPECT_EQ(presets.value(1), QStringLiteral("MA000002"));
        // The set is replaced while the cancelled range keeps 0002, so the next job prints EN
        // 000005 - 0002.
        EXPECT_EQ(d->ui()->Edit6->text(), QStringLiteral("EN000005"));
        d->ui()->BitBtn2->click();
    });
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_NE(printer.jobs[1].canvas->findText(QStringLiteral("EN 000005 - 0002")), nullptr);
}

// The window names the printer as it was read at the last print.
TEST_F(BarcodeWindow, ThePrinterNamedIsTheOneReadAtThePrint) {
    inWindow([&](TFBarcode *d) {
        EXPECT_EQ(d->ui()->Label1->text(), QStringLiteral("Testdrucker"));
        h.onModal<TFAuswahl>([](TFAuswahl *a) {
            a->ui()->Edit2->setFocus();
            // Enter in the second field accepts the range and closes the dialog.
            a->ui()->Edit2->setText(QStringLiteral("1"));
            QTest::keyClick(a->ui()->Edit2, Qt::Key_Return);
        });
        d->ui()->BitBtn1->click();
        // Switched after the choice, so only the printer check at printing time sees the lost
        // printer.
        printer.gone = true;
        // The message puts the printer check's own text between the heading and the offer to save
        // a PDF instead.
        h.prompts.expect(S(u"Druckerproblem\r\rDer Drucker ist fort.\r\rDer Ausdruck kann "
                           u"stattdessen als PDF-Datei gespeichert werden."));
        d->ui()->BitBtn2->click();
        // Exactly one job is expected after this print, and the printer label is emptied because
        // the check cleared current.
        EXPECT_EQ(printer.jobs.size(), 1u);
        EXPECT_EQ(d->ui()->Label1->text(), QString());
    });
}

TEST_F(BarcodeWindow, PageSetupWithMarginsInMillimetres) {
    inWindow([&](TFBarcode *d) {
        // SpeedButton2 opens the page setup; its handler must be registered before the click.
        h.onModal<TFEinricht>([&](TFEinricht *e) {
            EXPECT_EQ(e->windowTitle(), QStringLiteral("Seite einrichten"));
            // Columns and rows from 1 to 100: never a sheet without fields.
            EXPECT_EQ(e->ui()->Edit1->lowerLimit(), 1);
            EXPECT_EQ(e->ui()->Edit2->upperLimit(), 100);
            EXPECT_EQ(e->ui()->Edit3->upperLimit(), 20);
            EXPECT_EQ(e->ui()->Edit1->value(), 4);
            EXPECT_EQ(e->ui()->Edit6->text(), QStringLiteral("20"));
            // Button1 opens the margin dialog from inside the page setup, so its handler is nested
            // in this one.
            h.onModal<TFBarcodeRand>([](TFBarcodeRand *r) {
                EXPECT_EQ(r->ui()->EdO->text(), QStringLiteral("15"));
                // Only the left margin is a number here; the fields afterwards are expected as
                // 11,2, 7,5, 10 and 11 millimetres, the values the label size below uses in
                // centimetres.
                r->ui()->EdO->setText(QStringLiteral("abc"));
                r->ui()->EdL->setText(QStringLiteral("7,5"));
                r->ui()->EdR->setText(QStringLiteral("abc"));
                r->ui()->EdU->setText(QStringLiteral("abc"));
                r->ui()->B_ok->click();
            });
            e->ui()->Button1->click();
            EXPECT_EQ(e->ui()->Edit7->text(), QStringLiteral("11,2"));
            EXPECT_EQ(e->ui()->Edit6->text(), QStringLiteral("7,5"));
            EXPECT_EQ(e->ui()->Edit8->text(), QStringLiteral("10"));
            EXPECT_EQ(e->ui()->Edit9->text(), QStringLiteral("11"));
            // Start column 6 with only 3 columns: the window shows the start field as (3 | 1), the
            // column held to the column count.
            e->ui()->Edit3->setValue(6);
            e->ui()->Edit1->setValue(3);
            e->ui()->Edit2->setValue(10);
            // The laser-printer warning comes with the accepting click and must be expected before
            // it.
            h.prompts.expect(S(u"Verwenden Sie nie auf einem Laserdrucker ein Etikettenpapier, von "
                               u"dem Sie bereits einige Etiketten abgelöst haben. Das gewachste "
                               u"Papier, das die Etiketten trägt, könnte die Walze beschädigen."));
            e->ui()->Button2->click();
        });
        d->ui()->SpeedButton2->click();
        EXPECT_EQ(d->ui()->Edit9->text(), S(u"3 × 10"));
        EXPECT_EQ(d->ui()->Edit10->text(), QStringLiteral("(3 | 1)"));
        // Label size = (page − margins) / count: (21.0 − 0.75 − 1.0) / 3 ≈ 6.42 cm wide and (29.7
        // − 1.12 − 1.1) / 10 ≈ 2.75 cm high, formatted with two decimals in the current locale.
        EXPECT_EQ(d->ui()->Edit8->text(),
                  QLocale().toString((21.0 - 0.75 - 1.0) / 3, 'f', 2) + S(u"cm × ") +
                      QLocale().toString((29.7 - 1.12 - 1.1) / 10, 'f', 2) + QStringLiteral("cm"));
    });
    // The label values were written; the report margins are back.
    const auto v = h.settings().value(QString(), QStringLiteral("EtRL"));
    ASSERT_TRUE(v);
    double d;
    // The first 8 bytes are read as a double in the machine's byte order.
    memcpy(&d, v->data.constData(), 8);
    EXPECT_EQ(d, 0.75);
    // EtSp's first byte holds the column count.
    EXPECT_EQ(h.settings().value(QString(), QStringLiteral("EtSp"))->data.at(0), 3);
    // After the window closes, the report margin in the globals is no longer the label's left
    // margin.
    EXPECT_NE(h.g().SeitenrandLinks, 0.75);

    // The next showing reads them back; the start field is (1, 1) again.
    inWindow([&](TFBarcode *d) {
        // While the window is open the stored label margins are in the globals again, and the
        // start field is back at (1 | 1).
        EXPECT_EQ(h.g().SeitenrandLinks, 0.75);
        EXPECT_EQ(d->ui()->Edit9->text(), S(u"3 × 10"));
        EXPECT_EQ(d->ui()->Edit10->text(), QStringLiteral("(1 | 1)"));
    });
}

// The page setup's numbers typed key by key: every digit stays in sight, Enter
// refuses a value outside the field's range by name and goes back to the
// field; the corrected layout is taken.
TEST_F(BarcodeWindow, TypedPageSetupNumbersKeepEveryDigitAndAreCheckedAtOk) {
    // One refused value per spin box: what is typed, the refusal expected at Enter, and the valid
    // value typed after it.
    struct Case {
        const char *typed;
        const char16_t *message;
        const char *corrected;
    };
    // The boxes are the start column and start row (1 to 20) and the columns and rows (1 to 100),
    // in the order of boxes below.
    const Case cases[] = {
        {"25", u"Spalte des Start-Felds: erlaubt sind die Werte von 1 bis 20.", "2"},
        {"0", u"Zeile des Start-Felds: erlaubt sind die Werte von 1 bis 20.", "3"},
        {"150", u"Spalten: erlaubt sind die Werte von 1 bis 100.", "5"},
        {"0", u"Zeilen: erlaubt sind die Werte von 1 bis 100.", "12"},
    };
    inWindow([&](TFBarcode *d) {
        h.onModal<TFEinricht>([&](TFEinricht *e) {
            QSpinBox *boxes[] = {e->ui()->Edit3, e->ui()->Edit4, e->ui()->Edit1, e->ui()->Edit2};
            auto typeInto = [&](QSpinBox *box, const char *text) {
                box->setFocus();
                // Selecting everything makes the typed text replace the old value instead of
                // adding to it.
                box->selectAll();
                h.type(QString::fromLatin1(text));
            };
            for (int i = 0; i < 4; ++i) {
                const Case &c = cases[i];
                SCOPED_TRACE(i);
                typeInto(boxes[i], c.typed);
                // "150" stays visible in full while typed; the spin box does not cut or clamp it
                // before Ok.
                EXPECT_EQ(boxes[i]->text(), QString::fromLatin1(c.typed));
                h.prompts.expect(S(c.message));
                // Enter works as Ok: the refusal names the field, the dialog stays open, focus
                // returns to the box and its text is unchanged.
                h.key(Qt::Key_Return);
                ASSERT_TRUE(e->isVisible());
                EXPECT_TRUE(boxes[i]->hasFocus());
                EXPECT_EQ(boxes[i]->text(), QString::fromLatin1(c.typed));
                typeInto(boxes[i], c.corrected);
            }
            h.prompts.expect(S(u"Verwenden Sie nie auf einem Laserdrucker ein Etikettenpapier, von "
                               u"dem Sie bereits einige Etiketten abgelöst haben. Das gewachste "
                               u"Papier, das die Etiketten trägt, könnte die Walze beschädigen."));
            // With all four values valid, Enter shows the warning and the layout is taken.
            h.key(Qt::Key_Return);
        });
        d->ui()->SpeedButton2->click();
        EXPECT_EQ(d->ui()->Edit9->text(), S(u"5 × 12"));
        // The corrected values give 5 columns, 12 rows and the start field at column 2, row 3,
        // which lies inside the sheet.
        EXPECT_EQ(d->ui()->Edit10->text(), QStringLiteral("(2 | 3)"));
    });
}

TEST_F(BarcodeWindow, CardPictures) {
    h.g().NummerZaehlerAus = false;
    // The folder where the saved card pictures are expected.
    const QString karten = h.dir() + QStringLiteral("/Karten");
    ASSERT_TRUE(QDir().mkpath(karten));
    inWindow([&](TFBarcode *d) {
        h.onModal<TFSchueBarcode>([&](TFSchueBarcode *s) {
            auto *u = s->ui();
            EXPECT_EQ(s->windowTitle(), S(u"Barcode für Schülernummer erzeugen"));
            EXPECT_EQ(u->Edit1->maxLength(), 5);
            EXPECT_FALSE(u->Edit2->isEnabled());
            QTest::keyClicks(u->Edit1, QStringLiteral("12a-3"));
            // The field takes at most 5 characters and only digits: "12a-3" ends as "123".
            EXPECT_EQ(u->Edit1->text(), QStringLiteral("123"));
            // The preview as the window shows it.
            const QImage shown = u->Image1->grab().toImage();
            EXPECT_EQ(shown.size(), QSize(313, 80));
            // The preview is decoded with the number padded to four digits, "0123".
            EXPECT_EQ(DecodePadded(shown, h.dir()), QStringList{QStringLiteral("0123")});
            // Ticking enables the end number; 123 to 125 then saves three pictures, each named
            // with four digits.
            u->CheckBox2->click();
            EXPECT_TRUE(u->Edit2->isEnabled());
            QTest::keyClicks(u->Edit2, QStringLiteral("125"));
            EXPECT_EQ(u->Button1->text(), QStringLiteral("Bilder speichern ..."));
            h.prompts.fileAnswers.push_back(karten + QStringLiteral("/0123.wmf"));
            u->Button1->click();
            // The file dialog is offered the typed number and the wmf extension.
            EXPECT_EQ(h.prompts.fileRequests.back().fileName, QStringLiteral("123"));
            EXPECT_EQ(h.prompts.fileRequests.back().defaultExt, QStringLiteral("wmf"));
            EXPECT_EQ(QDir(karten).entryList(QDir::Files),
                      (QStringList{QStringLiteral("0123.wmf"), QStringLiteral("0124.wmf"),
                                   QStringLiteral("0125.wmf")}));
            // Unticked: one picture again.
            u->CheckBox2->click();
            EXPECT_EQ(u->Button1->text(), QStringLiteral("Bild speichern ..."));
            // Unticking clears the end number, and the button names a single picture again.
            EXPECT_TRUE(u->Edit2->text().isEmpty());
            h.prompts.fileAnswers.push_back(karten + QStringLiteral("/einzeln.emf"));
            u->Button1->click();
            EXPECT_TRUE(QFile::exists(karten + QStringLiteral("/einzeln.emf")));
            pressKey(u->Edit1, Qt::Key_F1);
            // F1 in the card window shows help context 7146, not the label window's 7145.
            EXPECT_EQ(h.help.shown.value(0), 7146);
            // Button2 closes the card window; BitBtn4 is what opened it.
            u->Button2->click();
        });
        d->ui()->BitBtn4->click();
    });
}
