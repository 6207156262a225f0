// Desk input rules on the logic: field normalisation, the copy display, the
// comment barcode hint and the pending-input question.

#include "tests/lending/DeskFixture.h"

// Each case types into the signature field and then moves the focus to the comment field, because
// the normalisation runs on leaving the field. Only an all-digit number part is padded: to three
// digits in short mode ("ma12" becomes "MA012") and to six in long mode ("MA12" becomes
// "MA000012"). "MA" has no number part, and "MAX1" and "MA1B" are not all digits, so they stay as
// typed.
TEST(DeskSignatureExit, NormalisesOnlyAllDigitNumberParts) {
    struct Case {
        bool shortMode;
        QString typed, shown;
    };
    for (const Case &c : {Case{true, QStringLiteral("ma12"), QStringLiteral("MA012")},
                          Case{false, QStringLiteral("MA12"), QStringLiteral("MA000012")},
                          Case{true, QStringLiteral("MA"), QStringLiteral("MA")},
                          Case{false, QStringLiteral("MAX1"), QStringLiteral("MAX1")},
                          Case{false, QStringLiteral("MA1B"), QStringLiteral("MA1B")}}) {
        // The trace labels a failure with the typed text, so the case that failed inside the loop
        // can be told apart.
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh world per case, since the short or long layout is fixed by the constructor
        // argument.
        DeskWorld d(c.shortMode);
        d.typeField(DeskField::EdSig, c.typed);
        // Typing alone leaves the text raw; this focus change is what triggers the normalisation
        // that the next check sees.
        d.desk->FocusChanged(DeskField::EdKomment);
        EXPECT_EQ(d.m().EdSig.text, c.shown);
        // The field's maximum length must follow SigLen in both layouts, not a fixed width.
        EXPECT_EQ(d.m().EdSig.maxLength, d.w.g->SigLen);
    }
}

// Pasted text bypasses the key filters: the number fields keep its digits only.
TEST_F(DeskTest, PastedTextInTheNumberFieldsKeepsOnlyDigits) {
    // "%17x" keeps only "17", and the person with number 17 is selected at once, without leaving
    // the field.
    typeField(DeskField::ESuchNumm, QStringLiteral("%17x"));
    EXPECT_EQ(m().ESuchNumm.text, QStringLiteral("17"));
    EXPECT_EQ(host.person, std::optional<int>(17));
    // "a4-" is reduced to the single digit "4" while the field still has the focus.
    input(QStringLiteral("MA012"), QStringLiteral("a4-"));
    EXPECT_EQ(m().EdNum.text, QStringLiteral("4"));
    desk->FocusChanged(DeskField::EdKomment);
    // The copy number is padded to three digits ("4" becomes "004") only once the focus leaves the
    // field.
    EXPECT_EQ(m().EdNum.text, QStringLiteral("004"));
    // Once the padded number names an existing copy, the availability label shows it.
    EXPECT_EQ(m().Lvorhanden, QStringLiteral("ist verfügbar"));
}

// One table for both desk modes: copy 3 is marked as out with the kAusgeschieden holder, copy 5 is
// removed, 002 is a plain copy and 011 is rejected as too high. The same state gives different
// texts in mode 0 and mode 1, and only the too-high case beeps.
TEST(DeskCopyDisplay, StatesInBothModes) {
    struct Case {
        int mode;
        QString nr;
        bool pnInfo;
        QString lbInfo2, lvorhanden;
        int beeps;
    };
    const std::vector<Case> cases = {
        {0, QStringLiteral("002"), false, {}, QStringLiteral("ist verfügbar"), 0},
        {0, QStringLiteral("003"), true, QStringLiteral("AUSGEMUSTERT"), {}, 0},
        {0, QStringLiteral("011"), true, QStringLiteral("Exemplarnummer zu hoch"), {}, 1},
        {0, QStringLiteral("005"), true, QStringLiteral("Exemplar existiert nicht"), {}, 0},
        {1, QStringLiteral("002"), true, QStringLiteral("nicht ausgeliehen!"), {}, 0},
        {1, QStringLiteral("003"), true, QStringLiteral("Exemplar ist ausgemustert"), {}, 0},
        {1, QStringLiteral("011"), true, QStringLiteral("Exemplarnummer zu hoch"), {}, 1},
        {1, QStringLiteral("005"), true, QStringLiteral("Exemplarnummer existiert nicht"), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((QString::number(c.mode) + u' ' + c.nr).toStdString());
        DeskWorld d;
        // Copy 3 is changed here instead of in the fixture, so every case starts from the same
        // prepared set.
        d.copy(d.ma, 3)->Zurueck = false;
        d.copy(d.ma, 3)->Schueler = kAusgeschieden;
        // Removing copy 5 leaves a gap inside the numbering, unlike 011, which lies past the end.
        d.ma->Exemplare.Remove(d.copy(d.ma, 5));
        d.setMode(c.mode);
        d.selectPerson(17);
        // Counters are reset after setup, so the beep check counts only what the input itself
        // caused.
        d.resetCounters();
        d.input(QStringLiteral("MA012"), c.nr);
        EXPECT_EQ(d.m().pnInfoVisible, c.pnInfo);
        // The info panel and the availability label are never shown together; each case checks
        // both sides.
        EXPECT_EQ(d.m().LvorhandenVisible, !c.pnInfo);
        EXPECT_EQ(d.m().lbInfo2, c.lbInfo2);
        // The availability text is compared only when that label is visible; with the panel shown
        // its content is not specified.
        if (!c.pnInfo) {
            EXPECT_EQ(d.m().Lvorhanden, c.lvorhanden);
        }
        EXPECT_EQ(d.beeps(), c.beeps);
    }
}

// The notice sound: the PC speaker's 500 Hz for 200 ms when chosen, else the system sound.
TEST(DeskNoticeSound, SpeakerToneOrSystemBeep) {
    // The same too-high input is run once with the speaker option on and once with it off. Exactly
    // one sound event is expected either way; a system sound has frequency and duration 0.
    for (const bool speaker : {true, false}) {
        SCOPED_TRACE(speaker);
        DeskWorld d;
        d.w.g->PCSpeakerTon = speaker;
        d.selectPerson(17);
        d.resetCounters();
        d.input(QStringLiteral("MA012"), QStringLiteral("011"));
        // ASSERT rather than EXPECT, so that indexing events[0] below is only reached when there
        // is one event.
        ASSERT_EQ(d.sound.events.size(), 1u);
        EXPECT_EQ(d.sound.events[0].frequency, speaker ? 500 : 0);
        EXPECT_EQ(d.sound.events[0].durationMs, speaker ? 200 : 0);
    }
}

// Copy 4 is lent to person 23 while person 17 is selected in return mode. The partial number "4"
// already shows the holder's number without a beep. The complete "004" fills in the name and class
// and gives one beep.
TEST_F(DeskTest, ReturnModeShowsAnotherHoldersNumberAndBeepsWhenTheNumberIsComplete) {
    lendTo(ma, 4, 23);
    setMode(1);
    selectPerson(17);
    typeField(DeskField::ESuchNumm, QStringLiteral("017"));
    typeField(DeskField::EdSig, QStringLiteral("MA012"));
    typeField(DeskField::EdNum, QStringLiteral("4"));
    EXPECT_EQ(m().lbInfo1, QStringLiteral("ausgeliehen von (023)"));
    EXPECT_EQ(beeps(), 0);
    // Retyping the field as "004" is what completes the number; the beep count goes from 0 to 1
    // only here.
    typeField(DeskField::EdNum, QStringLiteral("004"));
    EXPECT_EQ(m().lbInfo2, QStringLiteral("Carl Dorn"));
    EXPECT_EQ(m().lbInfo3, QStringLiteral("8b"));
    EXPECT_EQ(beeps(), 1);
}

// A '$' typed after "gut" is refused by KeyPress (false), and DollarImKommentar reports it. The
// first Enter shows the barcode hint and books nothing, and copy 4 stays returned. The second
// Enter books, and the whole comment, scanned text included, is stored.
TEST_F(DeskTest, EnterInACommentWithAScannedCodeBooksNothingAndShowsTheHint) {
    selectPerson(17);
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    desk->FocusChanged(DeskField::EdKomment);
    desk->TextEdited(DeskField::EdKomment, QStringLiteral("gut"), 3);
    QChar dollar = u'$';
    EXPECT_FALSE(desk->KeyPress(DeskField::EdKomment, dollar));
    EXPECT_TRUE(desk->DollarImKommentar());
    desk->TextEdited(DeskField::EdKomment, QStringLiteral("gut$MA012004"), 12);
    // expectFull also checks the single OK button and the dialog title, not only the message text.
    prompts.expectFull(
        ask(QStringLiteral(
                "Der Inhalt des Kommentarfeldes lässt vermuten, dass hier ein Barcode "
                "eingescannt wurde.\rKorrigieren Sie den Kommentar oder übernehmen Sie ihn mit "
                "dem Schalter 'Ausleihe ausführen' statt mit der Eingabetaste."),
            MsgButton::Ok, QStringLiteral("Hinweis")));
    // Enter is passed as Qt::Key_Return with the shift flag false.
    int key = Qt::Key_Return;
    EXPECT_TRUE(desk->KeyDown(DeskField::EdKomment, key, false));
    EXPECT_TRUE(copy(ma, 4)->Zurueck);
    // A second Enter books.
    EXPECT_TRUE(desk->KeyDown(DeskField::EdKomment, key, false));
    EXPECT_EQ(copy(ma, 4)->Schueler, 17);
    EXPECT_EQ(copy(ma, 4)->Kommentar, QStringLiteral("gut$MA012004"));
}

// Switching to mode 1 empties all three input fields but keeps person 17 selected. It also changes
// the hint, the button caption and the panel colour to ColR, hides the keep-comment box, turns on
// multi-selection of loans and puts the focus on the person number. Switching back restores the
// lending texts, with the focus on the signature.
TEST_F(DeskTest, ModeSwitchEmptiesTheFieldsAndKeepsThePerson) {
    selectPerson(17);
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    host.deskActive = true;
    setMode(1);
    EXPECT_TRUE(m().EdSig.text.isEmpty());
    EXPECT_TRUE(m().EdNum.text.isEmpty());
    EXPECT_TRUE(m().ESuchNumm.text.isEmpty());
    EXPECT_EQ(host.person, std::optional<int>(17));
    EXPECT_EQ(m().LHint, QStringLiteral("Rückgabe von"));
    EXPECT_EQ(m().BActionCaption, QStringLiteral("Rückgabe aus&führen"));
    EXPECT_EQ(m().panelColor, w.g->ColR);
    EXPECT_FALSE(m().ChBAuslKomConstVisible);
    EXPECT_TRUE(host.loanMultiSelect);
    EXPECT_EQ(m().focus, DeskField::ESuchNumm);
    setMode(0);
    EXPECT_EQ(m().LHint, QStringLiteral("Ausleihe für"));
    EXPECT_EQ(m().focus, DeskField::EdSig);
    // After the return to lending mode, the kept person is shown again as "Berg, Anna".
    EXPECT_EQ(m().lbAusleiher, QStringLiteral("Berg, Anna"));
    EXPECT_FALSE(host.loanMultiSelect);
}

// ---------------------------------------------------------------- pending input

TEST(PendingInputTexts, ButtonsNameActionObjectAndVerb) {
    // The first argument selects the closing action: 2 leaves the field, 1 ends the program and 0
    // closes the window. The action name is inserted into the button captions and the memo. Line
    // breaks in these texts are "\r\n".
    const auto t = MakePendingInputTexts(2, QStringLiteral("Rückgabe"));
    EXPECT_EQ(t.BAusfuehren, QStringLiteral("Rückgabe ausführen\r\nund Feld verlassen"));
    EXPECT_EQ(t.BIgnore, QStringLiteral("Rückgabe NICHT ausführen\r\nund Feld verlassen"));
    EXPECT_EQ(t.BCancel,
              QStringLiteral("Nochmal überdenken,\r\nRückgabe-Feld\r\nnoch nicht verlassen"));
    EXPECT_TRUE(MakePendingInputTexts(2, QStringLiteral("Ausleihe"))
                    .Memo1.contains(QStringLiteral("das Ausleihe-Feld zu verlassen.")));
    const auto p = MakePendingInputTexts(1, QStringLiteral("Ausleihe"));
    EXPECT_TRUE(p.Memo1.contains(QStringLiteral("das Programm zu beenden.")));
    EXPECT_EQ(p.BCancel, QStringLiteral("Nochmal überdenken,\r\nProgramm\r\nnoch nicht beenden"));
    EXPECT_EQ(MakePendingInputTexts(0, QStringLiteral("Ausleihe")).BAusfuehren,
              QStringLiteral("Ausleihe ausführen\r\nund Fenster schließen"));
}

// A signature without a copy number is no pending booking: the check returns true, empties the
// signature and asks no question (pendingCount stays 0).
TEST_F(DeskTest, PendingInputWithOnlyASignatureGoesOnAndEmptiesIt) {
    typeField(DeskField::EdSig, QStringLiteral("MA01"));
    EXPECT_TRUE(desk->CheckPendingInput(1));
    EXPECT_TRUE(m().EdSig.text.isEmpty());
    EXPECT_EQ(host.pendingCount, 0);
}

// A complete copy but no selected person cannot be booked. The notice is shown, the check still
// returns true, and both fields are emptied.
TEST_F(DeskTest, PendingLendingWithoutPersonIsDroppedWithANotice) {
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    prompts.expectFull(
        ask(QStringLiteral(
                "Sie haben ein Exemplar für eine Ausleihe angegeben, aber keinen Person gewählt."
                "\rDie unvollständige Eingabe wird verworfen!"),
            MsgButton::Ok, QStringLiteral("Hinweis")));
    EXPECT_TRUE(desk->CheckPendingInput(2));
    EXPECT_TRUE(m().EdSig.text.isEmpty());
    EXPECT_TRUE(m().EdNum.text.isEmpty());
}

// Each answer to the pending-input question is tried on a return of copy 4. Ausfuehren books and
// goes on, Ignorieren goes on without booking, and Abbrechen returns false and leaves everything
// in place.
TEST(PendingInput, AnswersBookDiscardOrStay) {
    struct Case {
        PendingAnswer answer;
        bool goOn;
        bool returned;
        bool inputKept;
    };
    for (const Case &c : {Case{PendingAnswer::Ausfuehren, true, true, false},
                          Case{PendingAnswer::Ignorieren, true, false, false},
                          Case{PendingAnswer::Abbrechen, false, false, true}}) {
        SCOPED_TRACE(int(c.answer));
        DeskWorld d;
        d.lendTo(d.ma, 4, 23);
        d.setMode(1);
        d.input(QStringLiteral("MA012"), QStringLiteral("004"));
        // The loan row must be selected before the question, or the "kept" case below would prove
        // nothing.
        ASSERT_EQ(d.host.selectedLoanRows().size(), 1);
        // A copy of the model is taken before the question, to compare against afterwards.
        const DeskModel before = d.m();
        int tag = -1;
        QString aktion;
        // The hook records the tag and action name it is given and returns the answer for this
        // case, instead of opening a dialog.
        d.host.onPending = [&](int t, const QString &a) {
            tag = t;
            aktion = a;
            return c.answer;
        };
        EXPECT_EQ(d.desk->CheckPendingInput(2), c.goOn);
        EXPECT_EQ(tag, 2);
        EXPECT_EQ(aktion, QStringLiteral("Rückgabe"));
        EXPECT_EQ(d.copy(d.ma, 4)->Zurueck, c.returned);
        if (c.inputKept) {
            // Staying leaves the desk exactly as it was.
            EXPECT_EQ(d.m().EdSig.text, before.EdSig.text);
            EXPECT_EQ(d.m().EdNum.text, before.EdNum.text);
            EXPECT_EQ(d.m().Lvorhanden, before.Lvorhanden);
            EXPECT_EQ(d.host.selectedLoanRows().size(), 1);
            EXPECT_NE(d.desk->AktExemplar(), nullptr);
        } else {
            // Booking keeps the signature for the next copy, while ignoring clears it; both clear
            // the copy number and the loan selection.
            EXPECT_EQ(d.m().EdSig.text.isEmpty(), c.answer == PendingAnswer::Ignorieren);
            EXPECT_TRUE(d.m().EdNum.text.isEmpty());
            EXPECT_TRUE(d.host.selectedLoanRows().isEmpty());
        }
    }
}
