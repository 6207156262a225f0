// Lending and return at the desk: every check of both chains in its order.

#include "tests/lending/DeskFixture.h"

namespace {
// Expected prompt texts, checked whole by FakePrompts, so any change in the desk's wording has to
// be made here too.
const QString kNoPerson = QStringLiteral("Wählen Sie den Schüler, der das Buch erhalten soll!");
const QString kBadNumber = QStringLiteral("Die Schülernummer ist ungültig.");
const QString kMissing = QStringLiteral("Signatur bzw. Exemplar fehlt.");
const QString kWasReturn =
    QStringLiteral("Für die Rückgabe des markierten Exemplars wählen Sie bitte 'Rückgabe'!");

// The argument w is the action word, "Ausleihe" or "Rückgabe", so one helper serves both the
// lending and the return chain. Lines in every prompt are separated by \r.
QString sigQuestion(const QString &w) {
    return QStringLiteral("Die angebene Signatur ist ungültig.\rMöchten Sie für dieses Exemplar "
                          "dennoch einen ") +
           w + QStringLiteral("-Sondereintrag erzeugen?");
}
// The argument from is one past the highest existing copy. MA012 starts with 10 copies, so the
// first prompt offers 11; once 11 and 12 exist, it offers 13. The argument typed is the entry
// exactly as keyed, with leading zeros, such as "012".
QString tooHigh(const QString &sig, int from, const QString &typed, const QString &w) {
    return QStringLiteral("Möchten Sie dem Buchsatz ") + sig +
           QStringLiteral(" Exemplare hinzufügen?\r\rJA: Exemplare ") + QString::number(from) +
           QStringLiteral(" bis ") + typed + QStringLiteral(" ergänzen\rNEIN: ") + w +
           QStringLiteral("-Sondereintrag erzeugen\rABBRECHEN: Eingabe verwerfen");
}
// Question for a number inside the set's range whose copy is missing.
QString gap(const QString &w) {
    return QStringLiteral("Das angebenen Exemplar existiert nicht.\rMöchten Sie für diese "
                          "Exemplarnummer einen ") +
           w + QStringLiteral("-Sondereintrag erzeugen?");
}
// Names fixture borrower 17, so it only matches when she is the selected person.
const QString kDoppelt =
    QStringLiteral("Nach aktuellem Stand hat Anna Berg genau diese Exemplar bereits erhalten!\rSie "
                   "können daher auf die erneute "
                   "Ausleihe verzichten oder einen Ausleihe-Sondereintrag einrichten.\r\rMöchten "
                   "Sie einen Sondereintrag einrichten?");
// Return-chain question for a copy that is in stock while a person is chosen.
const QString kRueckEintrag =
    QStringLiteral("Dieses Exemplar nach ist aktuellem Stand nicht ausgeliehen!\rSoll trotzdem ein "
                   "Rückgabevermerk eingetragen werden?");
// Shown after a regular return from the conflict dialog while the person number field is still
// filled.
const QString kClearNumber =
    QStringLiteral("Sie vermeiden diese Rückfrage nach Sondereinträgen, wennn das Feld für die "
                   "FT-Nr. leer ist.\rMöchten Sie jetzt "
                   "die FT-Nr. für weitere Rückgaben löschen?");
} // namespace

TEST_F(DeskTest, LendingACopyInStockBooksItAndWritesTheTemporaryFile) {
    // Numbers are typed with leading zeros ("004"), and the desk resolves them to copy 4.
    selectPerson(17);
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    EXPECT_EQ(m().Lvorhanden, QStringLiteral("ist verfügbar"));
    desk->BActionClick();
    EXPECT_EQ(copy(ma, 4)->Schueler, 17);
    EXPECT_FALSE(copy(ma, 4)->Zurueck);
    EXPECT_EQ(status(), QStringLiteral("Letzte Aktion: Ausleihe von MA012-004 an Anna Berg, 7a"));
    // After a loan, the signature stays, the number is cleared and the focus goes back to the
    // signature. The set's temporary file is named after its signature.
    EXPECT_EQ(m().EdSig.text, QStringLiteral("MA012"));
    EXPECT_TRUE(m().EdNum.text.isEmpty());
    EXPECT_EQ(m().focus, DeskField::EdSig);
    EXPECT_TRUE(w.g->Modified);
    EXPECT_TRUE(host.timerEnabled);
    EXPECT_EQ(host.tempWrites, QStringList{QStringLiteral("MA012")});
    EXPECT_TRUE(tempFileExists(QStringLiteral("~MA012.tmp")));
    // The new loan is the one selected row of the loan list.
    ASSERT_EQ(host.loanSelected.size(), 1);
    EXPECT_EQ(host.loanSelected[0].nummer, 4);
}

TEST_F(DeskTest, LendingKeepsOrReplacesTheCommentByOption) {
    selectPerson(17);
    copy(ma, 2)->Kommentar = QStringLiteral("alt");
    input(QStringLiteral("MA012"), QStringLiteral("002"));
    typeField(DeskField::EdKomment, QStringLiteral("Fleck"));
    // With this option on, the typed comment overwrites the copy's "alt". It is also remembered in
    // LetzterKommentar and stays in the field.
    desk->ChkKommentClick(true);
    desk->BActionClick();
    EXPECT_EQ(copy(ma, 2)->Kommentar, QStringLiteral("Fleck"));
    EXPECT_EQ(desk->LetzterKommentar, QStringLiteral("Fleck"));
    EXPECT_EQ(m().EdKomment.text, QStringLiteral("Fleck"));

    // With the comment kept constant the copy keeps its own comment.
    desk->ChBAuslKomConstClick(true);
    copy(ma, 3)->Kommentar = QStringLiteral("eigen");
    input(QStringLiteral("MA012"), QStringLiteral("003"));
    // The field now shows the copy's stored comment rather than the last one typed, and lending
    // writes it back unchanged.
    EXPECT_EQ(m().EdKomment.text, QStringLiteral("eigen"));
    desk->BActionClick();
    EXPECT_EQ(copy(ma, 3)->Kommentar, QStringLiteral("eigen"));
    EXPECT_EQ(copy(ma, 3)->Schueler, 17);
}

// The refusals of the lending chain, each in its place of the fixed order.
TEST(DeskLendingChain, RefusalsStopBeforeAnythingChanges) {
    // setup prepares a fresh world, message is the only prompt expected, focus is where the cursor
    // must end up and beeps counts the sound events of the click alone.
    struct Case {
        const char *name;
        std::function<void(DeskWorld &)> setup;
        QString message;
        DeskField focus;
        int beeps;
    };
    // The cases follow the chain: no person, then an unmatched person number, then an empty copy
    // field. Only the copy-field refusal beeps, and both of its cases send the focus to the number
    // field.
    const std::vector<Case> cases = {
        {"no person, empty number", [](DeskWorld &) {}, kNoPerson, DeskField::ESuchNumm, 0},
        {"number matches nobody",
         [](DeskWorld &d) { d.typeField(DeskField::ESuchNumm, QStringLiteral("99")); }, kBadNumber,
         DeskField::ESuchNumm, 0},
        {"copy number missing",
         [](DeskWorld &d) {
             d.selectPerson(17);
             d.typeField(DeskField::EdSig, QStringLiteral("MA012"));
         },
         kMissing, DeskField::EdNum, 1},
        {"signature missing",
         [](DeskWorld &d) {
             d.selectPerson(17);
             d.typeField(DeskField::EdNum, QStringLiteral("004"));
         },
         kMissing, DeskField::EdNum, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world, so no selection or typed text carries over.
        DeskWorld d;
        c.setup(d);
        // Typing during setup may beep or log, and resetting afterwards leaves only what the click
        // itself does.
        d.resetCounters();
        d.prompts.expect(c.message);
        d.desk->BActionClick();
        EXPECT_EQ(d.m().focus, c.focus);
        EXPECT_EQ(d.beeps(), c.beeps);
        EXPECT_TRUE(d.host.tempWrites.isEmpty());
        EXPECT_FALSE(d.w.g->Modified);
        // The fixture starts with every copy in stock, so any copy not returned would mean a
        // refusal still lent something.
        for (const auto &b : d.w.g->Buchliste)
            for (const auto &x : b->Exemplare)
                EXPECT_TRUE(x->Zurueck);
    }
}

TEST_F(DeskTest, LendingWithEmptyFieldsAndASelectedLoanAsksWhetherAReturnWasMeant) {
    lendTo(ma, 1, 17);
    selectPerson(17);
    // Both copy fields are empty but a loan row is selected, so the lending chain asks instead of
    // reporting missing input. The question has only Ok, and nothing is written.
    host.selectLoanRows({0});
    prompts.expectFull(ask(kWasReturn, MsgButton::Ok, QStringLiteral("War Rückgabe beabsichtigt?"),
                           MsgButtons::Ok));
    desk->BActionClick();
    EXPECT_EQ(beeps(), 0);
    EXPECT_TRUE(host.tempWrites.isEmpty());
}

TEST_F(DeskTest, LendingAnUnknownSignatureOffersASpecialEntry) {
    selectPerson(17);
    input(QStringLiteral("XY999"), QStringLiteral("004"));
    // The unknown signature is already flagged while typing: the title line is marked and one beep
    // sounds before the click.
    EXPECT_EQ(m().STTitel, QStringLiteral("ungültige Signatur"));
    EXPECT_EQ(beeps(), 1);

    prompts.expectFull(ask(sigQuestion(QStringLiteral("Ausleihe")), Yes(),
                           QStringLiteral("Signaturfehler?"), MsgButtons::YesNo, MsgButton::No));
    desk->BActionClick();
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    const TSoEintrag *e = w.g->Sonderliste[0];
    EXPECT_EQ(e->Signatur, QStringLiteral("XY999"));
    EXPECT_EQ(e->Exemplar, 4);
    // Entries created in the lending chain carry Art 1 everywhere in this file, and the return
    // chain uses 3.
    EXPECT_EQ(e->Art, 1);
    EXPECT_EQ(e->Zustand, 2);
    EXPECT_EQ(e->Schueler2, kKeinSchueler2);
    // The status shows the number as typed ("004") because no copy exists behind it.
    EXPECT_EQ(status(),
              QStringLiteral("Letzte Aktion: Sondereintrag über XY999-004 bei Anna Berg, 7a"));
    EXPECT_TRUE(m().EdSig.text.isEmpty());
    EXPECT_TRUE(host.sonderPageVisible);
    // Only the special-entry list is written, as "~Sondr.tmp", and no set file.
    EXPECT_EQ(host.tempWrites, QStringList{QStringLiteral("Sondr")});
    EXPECT_TRUE(tempFileExists(QStringLiteral("~Sondr.tmp")));
    EXPECT_EQ(m().focus, DeskField::EdSig);

    // No: nothing is created, the focus goes back to the signature.
    input(QStringLiteral("XY998"), QStringLiteral("001"));
    prompts.expect(sigQuestion(QStringLiteral("Ausleihe")), No());
    desk->BActionClick();
    EXPECT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(m().focus, DeskField::EdSig);
}

TEST_F(DeskTest, LendingANumberAboveTheHighestCopyAddsCopiesOrCreatesAnEntry) {
    selectPerson(17);
    input(QStringLiteral("MA012"), QStringLiteral("012"));
    // The too-high number is flagged while typing, with one beep.
    EXPECT_EQ(m().lbInfo2, QStringLiteral("Exemplarnummer zu hoch"));
    EXPECT_EQ(beeps(), 1);
    prompts.expectFull(
        ask(tooHigh(QStringLiteral("MA012"), 11, QStringLiteral("012"), QStringLiteral("Ausleihe")),
            Yes(), QStringLiteral("Zu große Exemplarnummer!"), MsgButtons::YesNoCancel,
            MsgButton::Cancel));
    desk->BActionClick();
    // Yes adds every copy from 11 up to the typed 12. The copies in between go into stock dated
    // today, and the typed copy is then lent.
    ASSERT_NE(copy(ma, 11), nullptr);
    EXPECT_TRUE(copy(ma, 11)->Zurueck);
    EXPECT_EQ(copy(ma, 11)->Rueckgabedatum, w.g->Heute());
    EXPECT_EQ(copy(ma, 12)->Schueler, 17); // the caller lends the new copy
    EXPECT_EQ(ma->Exemplare.Count(), 12);

    // No: a lending entry for a copy that does not exist.
    input(QStringLiteral("MA012"), QStringLiteral("015"));
    prompts.expect(
        tooHigh(QStringLiteral("MA012"), 13, QStringLiteral("015"), QStringLiteral("Ausleihe")),
        No());
    desk->BActionClick();
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(w.g->Sonderliste[0]->Exemplar, 15);
    EXPECT_EQ(w.g->Sonderliste[0]->Zustand, 2);
    EXPECT_TRUE(m().EdSig.text.isEmpty());

    // Cancel: the number is dropped, the desk forgets the copy.
    input(QStringLiteral("MA012"), QStringLiteral("020"));
    prompts.expect(
        tooHigh(QStringLiteral("MA012"), 13, QStringLiteral("020"), QStringLiteral("Ausleihe")),
        Cancel());
    desk->BActionClick();
    EXPECT_TRUE(m().EdNum.text.isEmpty());
    EXPECT_EQ(m().focus, DeskField::EdNum);
    EXPECT_EQ(ma->Exemplare.Count(), 12);
    EXPECT_EQ(w.g->Sonderliste.Count(), 1);
}

TEST_F(DeskTest, LendingAMissingCopyInsideTheRangeAsksForAnEntry) {
    // Removing copy 5 leaves a hole inside 1..10, which is a different case from a number above
    // the highest copy.
    ma->Exemplare.Remove(copy(ma, 5));
    selectPerson(17);
    input(QStringLiteral("MA012"), QStringLiteral("005"));
    EXPECT_EQ(m().lbInfo2, QStringLiteral("Exemplar existiert nicht"));
    prompts.expectFull(ask(gap(QStringLiteral("Ausleihe")), No(),
                           QStringLiteral("Ungültige Exemplarnummer"), MsgButtons::YesNo,
                           MsgButton::No));
    desk->BActionClick();
    // No also drops the desk's current copy, so a later click cannot act on it.
    EXPECT_TRUE(m().EdNum.text.isEmpty());
    EXPECT_EQ(desk->AktExemplar(), nullptr);
    EXPECT_EQ(w.g->Sonderliste.Count(), 0);

    input(QStringLiteral("MA012"), QStringLiteral("005"));
    // The earlier No changed nothing, so the autosave timer is still off before the Yes.
    EXPECT_FALSE(host.timerEnabled);
    prompts.expect(gap(QStringLiteral("Ausleihe")), Yes());
    desk->BActionClick();
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(w.g->Sonderliste[0]->Art, 1);
    // The new entry is a change like a lending: the idle autosave counts afresh.
    EXPECT_TRUE(w.g->Modified);
    EXPECT_TRUE(host.timerEnabled);
}

TEST_F(DeskTest, LendingACopyThePersonAlreadyHasAsksForADoubleLending) {
    lendTo(ma, 4, 17);
    selectPerson(17);
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    prompts.expectFull(ask(kDoppelt, No(), QStringLiteral("Doppelte Ausleihe?"), MsgButtons::YesNo,
                           MsgButton::No));
    // No keeps both fields filled, so the next click repeats the same request without new input.
    desk->BActionClick();
    EXPECT_EQ(m().focus, DeskField::EdNum);
    EXPECT_EQ(w.g->Sonderliste.Count(), 0);

    prompts.expect(kDoppelt, Yes());
    desk->BActionClick();
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    const TSoEintrag *e = w.g->Sonderliste[0];
    EXPECT_EQ(e->Art, 1);
    // The entry names Anna on both sides and the copy stays lent to her, so no second loan
    // happens.
    EXPECT_EQ(e->Zustand, 0);
    EXPECT_EQ(e->Schueler, 17);
    EXPECT_EQ(e->Schueler2, 17);
    EXPECT_EQ(copy(ma, 4)->Schueler, 17);
    EXPECT_TRUE(m().EdSig.text.isEmpty());
}

TEST_F(DeskTest, LendingACopyHeldByAnotherGoesThroughTheConflictDialog) {
    lendTo(ma, 4, 23);
    selectPerson(17);
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    // Entering a copy held by someone else shows the holder's number, the name as "last, first"
    // and the class.
    EXPECT_EQ(m().lbInfo1, QStringLiteral("ausgeliehen von Nr. 23"));
    EXPECT_EQ(m().lbInfo2, QStringLiteral("Dorn, Carl"));
    EXPECT_EQ(m().lbInfo3, QStringLiteral("Klasse: 8b"));

    // Cancel: nothing happens.
    typeField(DeskField::EdKomment, QStringLiteral("  neu  "));
    QString seenComment;
    host.onIrrtum = [&](IrrtumLogic &l) {
        seenComment = l.Edit1;
        return 2;
    };
    desk->BActionClick();
    // The dialog receives the comment trimmed of its surrounding spaces.
    EXPECT_EQ(seenComment, QStringLiteral("neu"));
    EXPECT_EQ(copy(ma, 4)->Schueler, 23);
    EXPECT_EQ(m().focus, DeskField::EdNum);

    // Rebook: the copy goes to Anna without a return from Carl.
    host.onIrrtum = [](IrrtumLogic &) { return 1; };
    desk->BActionClick();
    EXPECT_EQ(copy(ma, 4)->Schueler, 17);
    EXPECT_EQ(status(), QStringLiteral("Letzte Aktion: Ausleihe von MA012-004 an Anna Berg, 7a"));

    // Special entry: a linked pair, nothing lent.
    lendTo(ma, 6, 23);
    input(QStringLiteral("MA012"), QStringLiteral("006"));
    host.onIrrtum = [](IrrtumLogic &l) { return l.Button2Click(QStringLiteral("Konflikt")); };
    desk->BActionClick();
    EXPECT_EQ(copy(ma, 6)->Schueler, 23);
    ASSERT_EQ(w.g->Sonderliste.Count(), 2);
    // Ids 1 and 2 follow from the empty list. The main entry belongs to the chosen person, the
    // secondary one to the holder, and each names the other as Partner. The dialog text goes only
    // to the main entry.
    TSoEintrag *main = w.g->Sonderliste.FindById(1);
    TSoEintrag *sec = w.g->Sonderliste.FindById(2);
    ASSERT_TRUE(main && sec);
    EXPECT_EQ(main->Art, 1);
    EXPECT_EQ(main->Schueler, 17);
    EXPECT_EQ(main->Schueler2, 23);
    EXPECT_EQ(main->Partner, 2);
    EXPECT_EQ(sec->Art, 0);
    EXPECT_EQ(sec->Schueler, 23);
    EXPECT_EQ(sec->Schueler2, 17);
    EXPECT_EQ(sec->Partner, 1);
    EXPECT_EQ(main->Text, QStringLiteral("Konflikt"));
    EXPECT_EQ(m().focus, DeskField::EdSig);
    EXPECT_TRUE(host.tempWrites.contains(QStringLiteral("Sondr")));
}

// ---------------------------------------------------------------- return

TEST_F(DeskTest, ReturnWithoutPersonOfACopyHeldByAListedPersonReturnsExactlyThatCopy) {
    // Carl holds two copies, but entering copy 4 selects only that copy's row.
    lendTo(ma, 4, 23);
    lendTo(ma, 5, 23);
    setMode(1);
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    // The desk selected the holder and the copy's row.
    EXPECT_EQ(host.person, std::optional<int>(23));
    EXPECT_EQ(m().lbAusleiher, QStringLiteral("Carl Dorn"));
    ASSERT_EQ(host.selectedLoanRows().size(), 1);
    // The loan date is the fixture's default lending day in day.month.year form.
    EXPECT_EQ(m().Lvorhanden, QStringLiteral("ausgeliehen am 01.12.2026"));
    desk->BActionClick();
    EXPECT_TRUE(copy(ma, 4)->Zurueck);
    EXPECT_FALSE(copy(ma, 5)->Zurueck);
    EXPECT_EQ(status(),
              QStringLiteral("Letzte Aktion: Rückgabe von MA012-004 durch Carl Dorn, 8b"));
    EXPECT_TRUE(tempFileExists(QStringLiteral("~MA012.tmp")));
    EXPECT_EQ(m().focus, DeskField::EdSig);
}

TEST(DeskReturnChain, WithoutPersonNumber) {
    // setup runs in return mode, prompts are full expectations in the order shown, and check
    // inspects the world after the click.
    struct Case {
        const char *name;
        std::function<void(DeskWorld &)> setup;
        std::vector<FakePrompts::Expect> prompts;
        std::function<void(DeskWorld &)> check;
    };
    // None of these cases has a selected person. An empty click only beeps, a missing copy and a
    // copy in stock are refused, and withdrawn or unknown-borrower copies are offered back into
    // stock.
    const std::vector<Case> cases = {
        {"nothing typed: notice sound only",
         [](DeskWorld &) {},
         {},
         [](DeskWorld &d) { EXPECT_EQ(d.beeps(), 1); }},
        {"copy does not exist",
         [](DeskWorld &d) { d.input(QStringLiteral("MA012"), QStringLiteral("050")); },
         {ask(QStringLiteral(
             "Ungültige Rückgabe-Anweisung!\r\rDas Exemplar existiert nicht, es ist kein Schüler "
             "gewählt,\rbei dem ein Sondereintrag erfolgen könnte."))},
         [](DeskWorld &d) { EXPECT_EQ(d.m().focus, DeskField::EdNum); }},
        {"copy in stock",
         [](DeskWorld &d) { d.input(QStringLiteral("MA012"), QStringLiteral("003")); },
         {ask(QStringLiteral("Das Buch ist nicht ausgeliehen!\rEs ist kein Schüler gewählt, für "
                             "den ein Rückgabevermerk "
                             "eingetragen werden könnte."))},
         [](DeskWorld &d) { EXPECT_TRUE(d.host.tempWrites.isEmpty()); }},
        {"withdrawn copy, taken back",
         [](DeskWorld &d) {
             auto *x = d.copy(d.ma, 3);
             x->Zurueck = false;
             x->Schueler = kAusgeschieden;
             d.input(QStringLiteral("MA012"), QStringLiteral("003"));
         },
         {ask(QStringLiteral("Dieses Exemplar war ausgemustert. Soll es wieder in den Bestand "
                             "aufgenommen werden?"),
              Yes(), QStringLiteral("Rückgabe von UNBEKANNT"), MsgButtons::YesNo, MsgButton::No)},
         [](DeskWorld &d) {
             EXPECT_TRUE(d.copy(d.ma, 3)->Zurueck);
             // For an existing copy the status uses the plain number ("MA012-3"), not the typed
             // "003".
             EXPECT_EQ(d.status(), QStringLiteral("Letzte Aktion: MA012-3 wieder im Bestand"));
             EXPECT_TRUE(d.m().EdNum.text.isEmpty());
             EXPECT_EQ(d.m().focus, DeskField::EdNum);
             EXPECT_TRUE(d.tempFileExists(QStringLiteral("~MA012.tmp")));
         }},
        {"copy of an unknown borrower, kept",
         [](DeskWorld &d) {
             d.lendTo(d.ma, 3, 99);
             d.input(QStringLiteral("MA012"), QStringLiteral("003"));
             // An unknown borrower number is shown zero-padded to three digits, and 99 becomes
             // "(099)".
             EXPECT_EQ(d.m().lbInfo1, QStringLiteral("ausgeliehen von (099)"));
             EXPECT_EQ(d.m().lbInfo2, QStringLiteral("UNBEKANNT"));
         },
         {ask(QStringLiteral("Dieses Exemplar war verschollen. Soll es wieder in den Bestand "
                             "aufgenommen werden?"),
              No())},
         [](DeskWorld &d) {
             // No leaves the copy lent and the file unmodified.
             EXPECT_FALSE(d.copy(d.ma, 3)->Zurueck);
             EXPECT_FALSE(d.w.g->Modified);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeskWorld d;
        // The mode is set before setup, so setup's typing already runs in return mode, where
        // entering a copy can select its holder.
        d.setMode(1);
        c.setup(d);
        d.resetCounters();
        for (const auto &p : c.prompts)
            d.prompts.expectFull(p);
        d.desk->BActionClick();
        c.check(d);
    }
}

TEST_F(DeskTest, ReturnWithANumberThatSelectsNobodyStops) {
    lendTo(ma, 4, 23);
    setMode(1);
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    // The number is typed last, so the field still holds it (leaving it would empty it).
    typeField(DeskField::ESuchNumm, QStringLiteral("99"));
    // The unmatched number deselects everyone. The click stops at the number check, before the
    // conflict dialog could open.
    EXPECT_TRUE(m().lbKeinerVisible);
    EXPECT_EQ(host.selectedPerson(), nullptr);
    prompts.expect(kBadNumber);
    desk->BActionClick();
    EXPECT_FALSE(copy(ma, 4)->Zurueck);
    EXPECT_EQ(m().focus, DeskField::ESuchNumm);
    EXPECT_EQ(host.irrtumCount, 0);
}

TEST_F(DeskTest, ReturnOfSeveralSelectedLoansWritesOneFilePerSetAndReportsMarkedEntries) {
    lendTo(ma, 2, 17);
    lendTo(ma, 7, 17);
    lendTo(de, 1, 17);
    // The special entry adds a fourth row to the person's list beside the three loans.
    w.g->Sonderliste.Add(std::make_unique<TSoEintrag>(
        QStringLiteral("DE005"), 3, 1, 0, Day(2026, 11, 1), 17, kKeinSchueler2, QString(), 2, 1));
    setMode(1);
    selectPerson(17);
    ASSERT_EQ(host.rows.size(), 4);
    host.selectLoanRows({0, 1, 2, 3});
    // With several rows selected, the selection fills no signature.
    desk->LVBueSelectItem();
    EXPECT_TRUE(m().EdSig.text.isEmpty());
    // Marked special entries are not returned. Only their count, here 1, is reported.
    prompts.expect(QStringLiteral(
        "Sie hatten Sondereinträge markiert (1).\rKlicken Sie diese doppelt an, um sie zu "
        "bearbeiten."));
    desk->BActionClick();
    EXPECT_TRUE(copy(ma, 2)->Zurueck);
    EXPECT_TRUE(copy(ma, 7)->Zurueck);
    EXPECT_TRUE(copy(de, 1)->Zurueck);
    // The order of the temp file writes is not asserted, so the writes are sorted. One write is
    // made per set, even though MA012 had two returns.
    QStringList writes = host.tempWrites;
    writes.sort();
    EXPECT_EQ(writes, (QStringList{QStringLiteral("DE005"), QStringLiteral("MA012")}));
    // In the order of the rows.
    EXPECT_EQ(
        status(),
        QStringLiteral(
            "Letzte Aktion: Rückgabe von DE005-001, MA012-002, MA012-007 durch Anna Berg, 7a"));
}

TEST_F(DeskTest, ReturnReturnsEverySelectedCopyEvenWhenADialogRefillsTheList) {
    lendTo(ma, 2, 17);
    lendTo(ma, 7, 17);
    lendTo(de, 1, 17);
    // Copy MA012-002 has an entry: its return dialog deletes the entry and the
    // list is refilled in the middle of the loop.
    w.g->Sonderliste.Add(std::make_unique<TSoEintrag>(
        QStringLiteral("MA012"), 2, 1, 0, Day(2026, 11, 1), 23, kKeinSchueler2, QString(), 1, 3));
    setMode(1);
    selectPerson(17);
    // Only loan rows are selected, and the special-entry row is left out.
    QList<int> loanRows;
    for (int i = 0; i < host.rows.size(); ++i)
        if (!host.rows[i].sonder)
            loanRows.append(i);
    host.selectLoanRows(loanRows);
    // The return dialog for MA012-002 deletes its entry and rebuilds the host's rows. All three
    // copies must still come back, so the selection survives the rebuild.
    host.onSonderRueck = [&](SonderRueckLogic &l) {
        l.DeleteEntries(l.Eintraege);
        host.fillAusleiheList();
    };
    desk->BActionClick();
    EXPECT_EQ(host.sonderRueckCount, 1);
    EXPECT_TRUE(copy(ma, 2)->Zurueck);
    EXPECT_TRUE(copy(ma, 7)->Zurueck);
    EXPECT_TRUE(copy(de, 1)->Zurueck);
    EXPECT_EQ(w.g->Sonderliste.Count(), 0);
}

TEST_F(DeskTest, ReturnNeedsBothFieldsAndNeverOffersTheReturnedCopyAgain) {
    lendTo(ma, 4, 17);
    setMode(1);
    selectPerson(17);
    // The person number is typed as well, so this return goes through the with-person chain.
    typeField(DeskField::ESuchNumm, QStringLiteral("017"));
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    desk->BActionClick();
    EXPECT_TRUE(copy(ma, 4)->Zurueck);
    // The return clears the number and the desk's current copy. A repeated click then finds the
    // copy field empty, beeps and asks nothing.
    EXPECT_TRUE(m().EdNum.text.isEmpty());
    EXPECT_EQ(desk->AktExemplar(), nullptr);
    // A second click with the copy field empty: a notice sound, no question.
    resetCounters();
    desk->BActionClick();
    EXPECT_EQ(beeps(), 1);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(DeskTest, ReturnWithPersonOfACopyInStockOffersAReturnEntry) {
    setMode(1);
    selectPerson(17);
    typeField(DeskField::ESuchNumm, QStringLiteral("017"));
    input(QStringLiteral("MA012"), QStringLiteral("003"));
    // The in-stock state is flagged while typing. No returns the focus to the number, and Yes
    // makes a return entry.
    EXPECT_EQ(m().lbInfo2, QStringLiteral("nicht ausgeliehen!"));
    prompts.expectFull(ask(kRueckEintrag, No(), QStringLiteral("Rückgabe-Eintrag erzeugen?"),
                           MsgButtons::YesNo, MsgButton::No));
    desk->BActionClick();
    EXPECT_EQ(m().focus, DeskField::EdNum);
    EXPECT_EQ(w.g->Sonderliste.Count(), 0);

    prompts.expect(kRueckEintrag, Yes());
    desk->BActionClick();
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    const TSoEintrag *e = w.g->Sonderliste[0];
    EXPECT_EQ(e->Art, 3);
    EXPECT_EQ(e->Zustand, 1);
    // Because copy 3 exists, the status uses the plain number.
    EXPECT_EQ(status(),
              QStringLiteral("Letzte Aktion: Sondereintrag über MA012-3 bei Anna Berg, 7a"));
    EXPECT_TRUE(m().EdSig.text.isEmpty());
}

TEST_F(DeskTest, ReturnWithPersonOfAMissingCopyOrUnknownSignature) {
    setMode(1);
    selectPerson(17);
    typeField(DeskField::ESuchNumm, QStringLiteral("017"));
    // The value 011 is one past the highest copy 10, so the prompt offers 11 with the return word.
    input(QStringLiteral("MA012"), QStringLiteral("011"));
    prompts.expect(
        tooHigh(QStringLiteral("MA012"), 11, QStringLiteral("011"), QStringLiteral("Rückgabe")),
        No());
    desk->BActionClick();
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(w.g->Sonderliste[0]->Art, 3);
    // No copy exists for 011, so the status keeps the typed form.
    EXPECT_EQ(status(),
              QStringLiteral("Letzte Aktion: Sondereintrag über MA012-011 bei Anna Berg, 7a"));

    // An unknown signature in the return chain is also turned into an entry when answered Yes.
    input(QStringLiteral("QQ001"), QStringLiteral("001"));
    prompts.expect(sigQuestion(QStringLiteral("Rückgabe")), Yes());
    desk->BActionClick();
    ASSERT_EQ(w.g->Sonderliste.Count(), 2);
    EXPECT_EQ(status(),
              QStringLiteral("Letzte Aktion: Sondereintrag über QQ001-001 bei Anna Berg, 7a"));
}

TEST_F(DeskTest, ReturnConflictRegularReturnAsksToClearThePersonNumber) {
    lendTo(ma, 4, 23);
    setMode(1);
    selectPerson(17);
    typeField(DeskField::ESuchNumm, QStringLiteral("017"));
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    // Someone other than the chosen person holds the copy. The holder's number is shown padded,
    // and typing beeps once.
    EXPECT_EQ(m().lbInfo1, QStringLiteral("ausgeliehen von (023)"));
    EXPECT_EQ(beeps(), 1);
    // Abbrechen: nothing changes, the input stays for a correction of the number.
    host.onIrrtum = [](IrrtumLogic &) { return 2; };
    desk->BActionClick();
    EXPECT_FALSE(copy(ma, 4)->Zurueck);
    EXPECT_EQ(m().EdSig.text, QStringLiteral("MA012"));
    EXPECT_EQ(m().EdNum.text, QStringLiteral("004"));
    EXPECT_EQ(m().focus, DeskField::EdNum);
    EXPECT_TRUE(host.tempWrites.isEmpty());

    // Return code 1 performs a regular return. The clear-number hint follows, and Yes empties the
    // person number field and the signature.
    host.onIrrtum = [](IrrtumLogic &) { return 1; };
    prompts.expectFull(ask(kClearNumber, Yes(), QStringLiteral("Hinweis"), MsgButtons::YesNo));
    desk->BActionClick();
    EXPECT_TRUE(copy(ma, 4)->Zurueck);
    EXPECT_TRUE(m().ESuchNumm.text.isEmpty());
    EXPECT_TRUE(m().EdSig.text.isEmpty());
    EXPECT_TRUE(status().isEmpty());
}

TEST_F(DeskTest, ReturnConflictSpecialEntryWithReturnCreatesALinkedPair) {
    lendTo(ma, 4, 23);
    setMode(1);
    selectPerson(17);
    typeField(DeskField::ESuchNumm, QStringLiteral("017"));
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    const QString q = QStringLiteral(
        "Bei Anna Berg und Carl Dorn wird ein Sondereintrag erzeugt.\r\rSoll außerdem das "
        "Exemplar als wieder verfügbar in den Bestand übernommen werden?");
    // This lambda acts as the dialog: its first button click is answered Cancel and its second
    // Yes.
    host.onIrrtum = [&](IrrtumLogic &l) {
        // Cancel keeps the dialog open and creates nothing.
        prompts.expect(q, Cancel());
        // Cancel returns 0, so the dialog stays open, and nothing is created.
        EXPECT_EQ(l.Button2Click(QString()), 0);
        EXPECT_EQ(w.g->Sonderliste.Count(), 0);
        prompts.expectFull(ask(q, Yes(), QStringLiteral("Rückgabe auch ausführen?"),
                               MsgButtons::YesNoCancel, MsgButton::Yes));
        return l.Button2Click(QStringLiteral("k"));
    };
    desk->BActionClick();
    EXPECT_TRUE(copy(ma, 4)->Zurueck);
    ASSERT_EQ(w.g->Sonderliste.Count(), 2);
    // The pair follows the lending conflict, but with return kinds. Entry 1 is at Anna and entry 2
    // at Carl, with the Partners linked both ways.
    const TSoEintrag *r = w.g->Sonderliste.FindById(1);
    const TSoEintrag *rr = w.g->Sonderliste.FindById(2);
    EXPECT_EQ(r->Art, 3);
    EXPECT_EQ(r->Zustand, 0);
    EXPECT_EQ(r->Schueler, 17);
    EXPECT_EQ(r->Partner, 2);
    EXPECT_EQ(rr->Art, 2);
    EXPECT_EQ(rr->Schueler, 23);
    EXPECT_EQ(rr->Partner, 1);
    EXPECT_EQ(status(),
              QStringLiteral("Letzte Aktion: Sondereintrag über MA012-4 bei Anna Berg, 7a"));
    // Yes also performs the return, so both the set file and the special-entry file are written.
    EXPECT_TRUE(tempFileExists(QStringLiteral("~MA012.tmp")));
    EXPECT_TRUE(tempFileExists(QStringLiteral("~Sondr.tmp")));
}

TEST_F(DeskTest, ReturnConflictOfAWithdrawnCopyCreatesOneEntryWithoutAsking) {
    // The copy is marked as withdrawn by holding kAusgeschieden instead of a borrower.
    auto *x = copy(ma, 4);
    x->Zurueck = false;
    x->Schueler = kAusgeschieden;
    setMode(1);
    selectPerson(17);
    typeField(DeskField::ESuchNumm, QStringLiteral("017"));
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    EXPECT_EQ(m().lbInfo2, QStringLiteral("Exemplar ist ausgemustert"));
    host.onIrrtum = [](IrrtumLogic &l) {
        // FormActivate gives the dialog's display state: a withdrawn notice and no holder lines.
        auto t = l.FormActivate();
        EXPECT_EQ(t.Label9, QStringLiteral("Dieses Buch ist als 'ausgemustert' registriert!"));
        EXPECT_FALSE(t.L1L2Visible);
        return l.Button2Click(QString());
    };
    desk->BActionClick();
    // No one holds a withdrawn copy, so a single entry without a second person or partner is made,
    // and the copy stays out of stock.
    ASSERT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(w.g->Sonderliste[0]->Schueler2, kKeinSchueler2);
    EXPECT_EQ(w.g->Sonderliste[0]->Partner, 0);
    EXPECT_FALSE(copy(ma, 4)->Zurueck);
}

TEST_F(DeskTest, ReadOnlyFileRefusesEveryAction) {
    // The read-only flag stops the click with a notice, even for an in-stock copy with a person
    // selected.
    w.g->ReadOnlyFile = true;
    selectPerson(17);
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    prompts.expect(QStringLiteral(
        "Die aktuelle Datei ist nur zur Ansicht geöffnet, Sie können keine Änderungen am "
        "Buchsatz übernehmen, bevor Sie nicht die aktuelle Datei als Standardbuchdatei "
        "eingerichtet haben (siehe Menü/Datei)."));
    desk->BActionClick();
    EXPECT_TRUE(copy(ma, 4)->Zurueck);
}

// A copy stores its borrower in 16 signed bits: a borrower numbered above
// 32767 (from a foreign file) gets no loan that would be lost on the next load.
TEST_F(DeskTest, NoLoanToABorrowerNumberBeyondSixteenSignedBits) {
    // The person can still be selected. The refusal only comes at the click, with the same text as
    // an unmatched person number.
    w.addSchueler(40000, QStringLiteral("Zoe"), QStringLiteral("Weit"), QStringLiteral("7a"));
    selectPerson(40000);
    input(QStringLiteral("MA012"), QStringLiteral("004"));
    prompts.expect(QStringLiteral("Die Schülernummer ist ungültig."));
    desk->BActionClick();
    EXPECT_TRUE(copy(ma, 4)->Zurueck);
    EXPECT_EQ(copy(ma, 4)->Schueler, 0);
    EXPECT_TRUE(host.tempWrites.isEmpty());
    EXPECT_FALSE(w.g->Modified);
}
