// The desk widget offscreen: scanner input key by key to whatever widget has
// the focus, from every field of the desk, in both scanner modes.

#include "lending/UDesk.h"
#include "tests/lending/DeskFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
// Adds a real, shown and active TFDesk to DeskWorld, so key clicks go through Qt's focus handling
// instead of straight to the logic. The shift hook reads the shift member, so a test can simulate
// a held Shift key. The counters are reset last, so sounds from setting up the window and mode are
// not counted.
struct DeskWidgetWorld : DeskWorld {
    explicit DeskWidgetWorld(bool shortMode = true, int mode = 0) : DeskWorld(shortMode) {
        widget = std::make_unique<TFDesk>(*w.g, prompts, sound, host);
        widget->shiftPressed = [this] { return shift; };
        widget->show();
        QApplication::setActiveWindow(widget.get());
        // EXPECT, not ASSERT: a window that fails to activate is reported, but the constructor
        // still finishes.
        EXPECT_TRUE(QTest::qWaitForWindowActive(widget.get()));
        widget->setMode(mode);
        resetCounters();
    }
    DeskLogic &logic() { return widget->logic(); }
    // Looks the child up by object name and reports a missing one with that name; the caller may
    // still get nullptr.
    template <class T = QWidget> T *child(const char *name) {
        T *c = widget->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QLineEdit *edit(const char *name) { return child<QLineEdit>(name); }
    QLabel *label(const char *name) { return child<QLabel>(name); }
    const DeskModel &dm() { return widget->logic().model; }
    // The program moves the focus (an edit then selects its text).
    void focusField(DeskField f) {
        logic().SetFocus(f);
        widget->refresh();
    }
    // Mimics a click in the person list. The focus change comes first, then the host selection,
    // then the selection handler, and finally refresh shows the result.
    void clickPerson(int nr) {
        logic().FocusChanged(DeskField::LVSchue);
        host.selectPerson(nr);
        logic().LVSchueSelectItem();
        widget->refresh();
    }
    // Scanner or keyboard: every character goes to the widget that has the focus now.
    void keys(const QString &text) {
        for (QChar c : text) {
            QWidget *target = QApplication::focusWidget();
            // On a missing focus widget, ASSERT leaves keys() early, so the remaining characters
            // are not sent.
            ASSERT_NE(target, nullptr);
            if (c == u'\r')
                QTest::keyClick(target, Qt::Key_Return);
            else if (c == u'\b')
                QTest::keyClick(target, Qt::Key_Backspace);
            else
                QTest::keyClick(target, char(c.unicode()));
        }
    }
    // Gives an empty string when no widget has the focus, so comparisons fail instead of crashing.
    QString focusName() const {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    // Read through the widget's shiftPressed hook each time it is asked.
    bool shift = false;
    std::unique_ptr<TFDesk> widget;
};

// One starting point for a scan: the object name used in the trace, the field to focus, and a
// comment text, which is empty in every start listed here.
struct Start {
    const char *name;
    DeskField field;
    QString komment; // text in the comment field before the scan
};
} // namespace

// A '$' scan is sent from each field of the desk with person 17 selected. The scan fills signature
// and copy number and shows the title, but does not book yet, because the closing Enter only moves
// on to the comment. The next Enter lends copy 4 to 17, empties the copy number, returns to the
// signature and ends the scan state.
TEST(DeskWidgetScan, DollarModeFromEveryField) {
    const std::vector<Start> starts = {
        {"ESuchNumm", DeskField::ESuchNumm, {}},
        {"EdSig", DeskField::EdSig, {}},
        {"EdNum", DeskField::EdNum, {}},
        {"EdKomment", DeskField::EdKomment, {}},
        {"ChBAuslKomConst", DeskField::ChBAuslKomConst, {}},
        {"ChkKomment", DeskField::ChkKomment, {}},
    };
    for (const Start &s : starts) {
        SCOPED_TRACE(s.name);
        DeskWidgetWorld d(true, 0);
        d.clickPerson(17);
        // An earlier signature is selected when the field gets the focus.
        d.focusField(DeskField::EdSig);
        // Five characters fill a short signature, so the focus moves on to the copy field by
        // itself.
        d.keys(QStringLiteral("DE005"));
        EXPECT_EQ(d.focusName(), QStringLiteral("EdNum"));
        d.focusField(s.field);
        d.keys(QStringLiteral("$MA012004\r"));
        EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA012"));
        EXPECT_EQ(d.edit("EdNum")->text(), QStringLiteral("004"));
        EXPECT_EQ(d.label("STTitel")->text(), QStringLiteral("Mathematik 7"));
        // The closing Enter acts as in the copy field: on to the comment.
        EXPECT_EQ(d.focusName(), QStringLiteral("EdKomment"));
        // Still marked as returned: the Enter at the end of the scan booked nothing.
        EXPECT_TRUE(d.copy(d.ma, 4)->Zurueck);
        d.keys(QStringLiteral("\r"));
        EXPECT_EQ(d.copy(d.ma, 4)->Schueler, 17);
        EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA012"));
        EXPECT_TRUE(d.edit("EdNum")->text().isEmpty());
        EXPECT_EQ(d.focusName(), QStringLiteral("EdSig"));
        EXPECT_FALSE(d.w.g->ScanLaeuft);
    }
}

// With text already in the comment, "gut$MA012004" stays as comment text and no scan starts. The
// signature keeps "MA012" from the earlier input, in which "MA012002" split itself across the two
// fields. The first Enter shows the barcode hint and books nothing; the second lends copy 2.
TEST(DeskWidgetScan, DollarInANonEmptyCommentIsNoScan) {
    DeskWidgetWorld d(true, 0);
    d.clickPerson(17);
    d.focusField(DeskField::EdSig);
    d.keys(QStringLiteral("MA012002"));
    d.focusField(DeskField::EdKomment);
    d.keys(QStringLiteral("gut$MA012004"));
    EXPECT_EQ(d.edit("EdKomment")->text(), QStringLiteral("gut$MA012004"));
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA012"));
    d.prompts.expect(QStringLiteral(
        "Der Inhalt des Kommentarfeldes lässt vermuten, dass hier ein Barcode eingescannt "
        "wurde.\rKorrigieren Sie den Kommentar oder übernehmen Sie ihn mit dem Schalter "
        "'Ausleihe ausführen' statt mit der Eingabetaste."));
    d.keys(QStringLiteral("\r"));
    EXPECT_TRUE(d.copy(d.ma, 2)->Zurueck);
    d.keys(QStringLiteral("\r"));
    EXPECT_EQ(d.copy(d.ma, 2)->Schueler, 17);
}

// In upper-case start mode a capital letter starts a scan without '$'. In the long layout,
// "MA0000120004" splits into an eight-character signature and a four-digit copy number. In return
// mode the desk finds holder 23 of copy 4, and one Enter books the return and records the
// last-action text. The comment field and keep-comment box are not among these starts; the box is
// hidden in return mode, and the other two are covered below.
TEST(DeskWidgetScan, UpperCaseModeFromEveryField) {
    const std::vector<Start> starts = {
        {"ESuchNumm", DeskField::ESuchNumm, {}},
        {"EdSig", DeskField::EdSig, {}},
        {"EdNum", DeskField::EdNum, {}},
        {"ChkKomment", DeskField::ChkKomment, {}},
    };
    for (const Start &s : starts) {
        SCOPED_TRACE(s.name);
        DeskWidgetWorld d(false, 1); // long layout, return mode
        d.w.g->ScanStartGross = true;
        d.lendTo(d.ma, 4, 23);
        d.focusField(DeskField::EdSig);
        // Eight characters fill a long signature, so this earlier input leaves the focus in the
        // copy field.
        d.keys(QStringLiteral("DE000005"));
        d.focusField(s.field);
        d.keys(QStringLiteral("MA0000120004"));
        EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA000012"));
        EXPECT_EQ(d.edit("EdNum")->text(), QStringLiteral("0004"));
        // The desk found the holder and selected the copy.
        EXPECT_EQ(d.host.person, std::optional<int>(23));
        EXPECT_EQ(d.label("lbAusleiher")->text(), QStringLiteral("Carl Dorn"));
        d.keys(QStringLiteral("\r"));
        EXPECT_TRUE(d.copy(d.ma, 4)->Zurueck);
        EXPECT_EQ(d.host.letzteAktion,
                  QStringLiteral("Letzte Aktion: Rückgabe von MA000012-0004 durch Carl Dorn, 8b"));
        EXPECT_EQ(d.focusName(), QStringLiteral("EdSig"));
    }
}

// The checkbox gets the focus directly through Qt, not through the logic. The scan from it still
// fills both fields and ends in the comment, and a second Enter lends copy 4 to 17.
TEST(DeskWidgetScan, UpperCaseModeFromTheKeepCommentBoxInLendingMode) {
    DeskWidgetWorld d(false, 0);
    d.w.g->ScanStartGross = true;
    d.clickPerson(17);
    d.child<QCheckBox>("ChBAuslKomConst")->setFocus();
    d.keys(QStringLiteral("MA0000120004\r"));
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA000012"));
    EXPECT_EQ(d.edit("EdNum")->text(), QStringLiteral("0004"));
    EXPECT_EQ(d.focusName(), QStringLiteral("EdKomment"));
    d.keys(QStringLiteral("\r"));
    EXPECT_EQ(d.copy(d.ma, 4)->Schueler, 17);
}

// In upper-case mode a capital typed into the comment field is plain comment text: the signature
// stays empty.
TEST(DeskWidgetScan, UpperCaseScanIntoTheCommentStaysThere) {
    DeskWidgetWorld d(false, 0);
    d.w.g->ScanStartGross = true;
    d.focusField(DeskField::EdKomment);
    d.keys(QStringLiteral("MA0000120004"));
    EXPECT_EQ(d.edit("EdKomment")->text(), QStringLiteral("MA0000120004"));
    EXPECT_TRUE(d.edit("EdSig")->text().isEmpty());
}

// In the copy field a lower-case letter is dropped and the focus stays. A capital starts a scan,
// moves to the signature with that letter and sets ScanLaeuft.
TEST(DeskWidgetScan, LowerCaseInTheCopyFieldIsSwallowedCapitalStartsAScan) {
    DeskWidgetWorld d(false, 0);
    d.w.g->ScanStartGross = true;
    d.focusField(DeskField::EdNum);
    d.keys(QStringLiteral("m"));
    EXPECT_EQ(d.focusName(), QStringLiteral("EdNum"));
    EXPECT_TRUE(d.edit("EdNum")->text().isEmpty());
    d.keys(QStringLiteral("M"));
    EXPECT_EQ(d.focusName(), QStringLiteral("EdSig"));
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("M"));
    EXPECT_TRUE(d.w.g->ScanLaeuft);
}

// With ScannerYZ on, Y and Z are swapped while a scan runs. "BY000001" becomes the signature of
// the set added as "BZ000001", which is complete, so the focus moves on.
TEST(DeskWidgetScan, ScannerSwapsYAndZWhileAScanRuns) {
    DeskWidgetWorld d(false, 0);
    d.w.g->ScanStartGross = true;
    d.w.g->ScannerYZ = true;
    d.w.addSet(QStringLiteral("BZ000001"), 3);
    d.focusField(DeskField::EdSig);
    d.keys(QStringLiteral("BY000001"));
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("BZ000001"));
    EXPECT_EQ(d.focusName(), QStringLiteral("EdNum"));
}

// A '%' in the empty signature field reads a borrower card. "%0017" selects person 17, keeps the
// focus in the signature and shows "017" in the person field, whose length in this short layout is
// 3.
TEST(DeskWidgetScan, BorrowerCardFromTheEmptySignatureField) {
    DeskWidgetWorld d(true, 0);
    d.focusField(DeskField::EdSig);
    d.keys(QStringLiteral("%0017\r"));
    EXPECT_EQ(d.host.person, std::optional<int>(17));
    EXPECT_EQ(d.focusName(), QStringLiteral("EdSig"));
    EXPECT_EQ(d.edit("ESuchNumm")->text(), QStringLiteral("017"));
    EXPECT_EQ(d.edit("ESuchNumm")->maxLength(), 3);
    EXPECT_EQ(d.label("lbAusleiher")->text(), QStringLiteral("Berg, Anna"));

    // A '%' in a signature that already holds text is no card: it is swallowed.
    d.keys(QStringLiteral("MA"));
    d.keys(QStringLiteral("%"));
    // The '%' after "MA" left the text unchanged and started no card reading.
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA"));
    EXPECT_EQ(d.focusName(), QStringLiteral("EdSig"));
}

// While the signature has fewer than two letters a digit is refused, and after the digits a letter
// is refused, so "m1a" gives "MA" and "x12" adds "12". Tab leaves the field and pads to "MA012".
// In the copy field the 'x' is dropped. Backspace at position 0 goes back to the signature and
// pads the number left behind ("7" becomes "007").
TEST(DeskWidgetKeys, SignatureCaretRulesAndNormalisation) {
    DeskWidgetWorld d(true, 0);
    d.focusField(DeskField::EdSig);
    d.keys(QStringLiteral("m1a")); // no digit among the two letters
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA"));
    d.keys(QStringLiteral("x12")); // no letter after them
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA12"));
    QTest::keyClick(d.edit("EdSig"), Qt::Key_Tab);
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA012"));
    // Backspace at the start of the copy number goes back to the signature.
    d.focusField(DeskField::EdNum);
    d.keys(QStringLiteral("x7"));
    EXPECT_EQ(d.edit("EdNum")->text(), QStringLiteral("7"));
    d.edit("EdNum")->setCursorPosition(0);
    d.keys(QStringLiteral("\b"));
    EXPECT_EQ(d.focusName(), QStringLiteral("EdSig"));
    EXPECT_EQ(d.edit("EdNum")->text(), QStringLiteral("007"));
}

// Shift+Enter in the copy field books at once instead of stopping in the comment. After the
// keep-comment box is clicked, a plain Enter in the copy field books as well, reusing the
// signature still in place.
TEST(DeskWidgetKeys, ShiftEnterBooksAtOnceAndTheCommentOptionBooksOnEnter) {
    DeskWidgetWorld d(true, 0);
    d.clickPerson(17);
    d.focusField(DeskField::EdSig);
    d.keys(QStringLiteral("MA012003"));
    d.shift = true;
    d.keys(QStringLiteral("\r"));
    d.shift = false;
    EXPECT_EQ(d.copy(d.ma, 3)->Schueler, 17);

    // The click sets KommentarKonstant, which is what makes the plain Enter below book directly.
    d.child<QCheckBox>("ChBAuslKomConst")->click();
    EXPECT_TRUE(d.w.g->KommentarKonstant);
    d.focusField(DeskField::EdNum);
    d.keys(QStringLiteral("005\r"));
    EXPECT_EQ(d.copy(d.ma, 5)->Schueler, 17);
}

// A letter in the person field is handed to the name search and moves the focus to the person list
// once. Digits select by number: "2-3" keeps "23" and selects 23, and the added "9" matches
// nobody, so lbKeiner appears.
TEST(DeskWidgetKeys, PersonFieldPassesLettersToTheNameSearch) {
    DeskWidgetWorld d(true, 0);
    d.focusField(DeskField::ESuchNumm);
    d.keys(QStringLiteral("x"));
    EXPECT_EQ(d.host.typeAhead, QStringLiteral("x"));
    EXPECT_EQ(d.host.personListFocusCount, 1);
    d.focusField(DeskField::ESuchNumm);
    d.keys(QStringLiteral("2-3"));
    EXPECT_EQ(d.edit("ESuchNumm")->text(), QStringLiteral("23"));
    EXPECT_EQ(d.host.person, std::optional<int>(23));
    EXPECT_FALSE(d.label("lbKeiner")->isVisible());
    d.keys(QStringLiteral("9"));
    EXPECT_TRUE(d.label("lbKeiner")->isVisible());
    // Leaving the field: a number that selects nobody is dropped, a known one is formatted.
    d.focusField(DeskField::EdSig);
    EXPECT_TRUE(d.edit("ESuchNumm")->text().isEmpty());
    d.focusField(DeskField::ESuchNumm);
    d.keys(QStringLiteral("17"));
    d.focusField(DeskField::EdSig);
    EXPECT_EQ(d.edit("ESuchNumm")->text(), QStringLiteral("017"));
}

// Enter in the signature field moves on only when the text names a book set.
TEST(DeskWidgetKeys, EnterInTheSignatureField) {
    // "ma12" is normalised and names a set, so Enter moves on. "xy9" names none, so the focus
    // stays, the text is selected for overwriting and the title shows the invalid-signature text.
    DeskWidgetWorld d(true, 0);
    d.focusField(DeskField::EdSig);
    d.keys(QStringLiteral("ma12\r"));
    EXPECT_EQ(d.focusName(), QStringLiteral("EdNum"));
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA012"));

    d.focusField(DeskField::EdSig);
    d.keys(QStringLiteral("xy9\r"));
    EXPECT_EQ(d.focusName(), QStringLiteral("EdSig"));
    EXPECT_EQ(d.edit("EdSig")->selectedText(), QStringLiteral("XY9"));
    EXPECT_EQ(d.label("STTitel")->text(), QStringLiteral("ungültige Signatur"));
}

// A question or another window taking the focus is no leaving of the field:
// the typed signature stays as typed until the user moves on inside the window.
TEST(DeskWidgetKeys, AnotherWindowTakingTheFocusRunsNoLeaveHandler) {
    // While another window holds the focus, the signature stays raw ("MA12") and the model's focus
    // stays on it. Only a focus move inside the desk, to the copy field, runs the leave step that
    // pads it to "MA012". The other edit is a local, so it is destroyed at the end of the test.
    DeskWidgetWorld d(true, 0);
    d.focusField(DeskField::EdSig);
    d.keys(QStringLiteral("ma12"));
    QLineEdit other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.setFocus();
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA12"));
    EXPECT_EQ(d.dm().focus, DeskField::EdSig);
    other.hide();
    QApplication::setActiveWindow(d.widget.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.widget.get()));
    d.edit("EdNum")->setFocus();
    EXPECT_EQ(d.edit("EdSig")->text(), QStringLiteral("MA012"));
}
