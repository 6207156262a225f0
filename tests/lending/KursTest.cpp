// The course desk driven key by key through its logic: scanner sessions in
// both modes and layouts, the field rules and the commands of the window.

#include "tests/lending/KursFixture.h"

namespace {
// The code a scanner sends for a copy of MA012 / MA000012.
QString code(const KursWorld &k, int nr) {
    return k.sig + k.w.g->FormatExemplarNr(nr);
}
} // namespace

class KursSession : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

// Three persons get a copy each by scanner, then the copies come back.
TEST_P(KursSession, LendsToThreeAndTakesBack) {
    const auto [shortMode, upperCase] = GetParam();
    KursWorld k(shortMode);
    k.w.g->ScanStartGross = upperCase;
    const QString start = upperCase ? QString() : QStringLiteral("$");
    k.show(true);
    EXPECT_EQ(k.m().focus, KursField::ComboBox1);
    EXPECT_EQ(k.m().jahrgang, 8); // grade 12
    k.scan(start + code(k, 1));
    EXPECT_EQ(k.m().Edit1.text, k.sig);
    EXPECT_EQ(k.m().LTitel, QStringLiteral("Mathematik 12"));
    EXPECT_EQ(k.m().focus, KursField::Edit2);
    k.type(QStringLiteral("%017\r"));
    EXPECT_EQ(k.m().selected, k.rowOf(17));
    EXPECT_EQ(k.m().focus, KursField::Edit3);
    k.type(QStringLiteral("\r")); // the first lending leads to the comment
    EXPECT_EQ(k.m().focus, KursField::Edit4);
    k.type(QStringLiteral("neu\r"));
    EXPECT_EQ(k.copy(1)->Schueler, 17);
    EXPECT_EQ(k.copy(1)->Kommentar, QStringLiteral("neu"));
    EXPECT_EQ(k.m().status, QStringLiteral("Letzte Aktion: Ausleihe von ") + k.sig +
                                QStringLiteral("-1 an Anna Berg"));
    EXPECT_EQ(k.m().focus, KursField::Edit2);
    EXPECT_TRUE(k.m().Edit2.text.isEmpty());
    EXPECT_EQ(k.exmpl(17), k.w.g->FormatExemplarNr(1));
    // The next ones book at once and keep the comment.
    for (auto [person, nr] : {std::pair{23, 2}, std::pair{25, 3}}) {
        k.type(QStringLiteral("%0") + QString::number(person) + u'\r');
        k.scan(start + code(k, nr));
        EXPECT_EQ(k.copy(nr)->Schueler, person);
        EXPECT_EQ(k.copy(nr)->Kommentar, QStringLiteral("neu"));
    }
    EXPECT_EQ(k.host.tempWrites, QStringList(3, k.sig));
    EXPECT_TRUE(k.host.timerEnabled);

    k.k->Wechs1Click();
    EXPECT_EQ(k.m().caption, QStringLiteral("RÜCKGABE für einen Kurs"));
    EXPECT_TRUE(k.m().Edit1.text.isEmpty());
    k.scan(start + code(k, 1));
    EXPECT_EQ(k.m().Edit6.text, k.w.g->FormatExemplarNr(1));
    EXPECT_EQ(k.m().L10, QStringLiteral("Ok"));
    EXPECT_EQ(k.m().selected, k.rowOf(17));
    EXPECT_TRUE(k.m().Edit2.text.isEmpty());
    EXPECT_EQ(k.m().focus, KursField::Edit8); // comments are replaced: Enter leads there
    k.type(QStringLiteral("\r"));
    EXPECT_TRUE(k.copy(1)->Zurueck);
    EXPECT_EQ(k.m().status, QStringLiteral("Letzte Aktion: Rückgabe von ") + k.sig +
                                QStringLiteral("-0001 durch Anna Berg"));
    EXPECT_EQ(k.m().focus, KursField::Edit6);
    for (int nr : {2, 3}) {
        k.scan(start + code(k, nr));
        k.type(QStringLiteral("\r"));
        EXPECT_TRUE(k.copy(nr)->Zurueck) << nr;
    }
    EXPECT_EQ(k.host.tempWrites.size(), 6);
    for (const GroupRow &r : k.m().rows)
        EXPECT_TRUE(r.exemplare.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, KursSession,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

TEST(Kurs, SignatureIsNormalisedWhileTyping) {
    KursWorld k;
    k.show(true);
    k.focus(KursField::Edit1);
    k.type(QStringLiteral("ma12"));
    EXPECT_EQ(k.k->AktBuchSatz(), k.ma);
    k.focus(KursField::Edit2);
    EXPECT_EQ(k.m().Edit1.text, QStringLiteral("MA012"));
    // A wrong full signature beeps and shows the error.
    k.focus(KursField::Edit1);
    k.k->TextEdited(KursField::Edit1, QStringLiteral("MA013"), 5);
    EXPECT_TRUE(k.m().LErrorVisible);
    EXPECT_EQ(k.sound.events.size(), 1u);
}

TEST(Kurs, ListKeysSearchOrStartAScan) {
    KursWorld k;
    k.w.g->ScanStartGross = true;
    k.show(true);
    k.focus(KursField::Edit1);
    k.type(QStringLiteral("MA012"));
    k.focus(KursField::LV);
    k.type(QStringLiteral("d"));
    EXPECT_EQ(k.m().selected, k.rowOf(23)); // Dorn
    EXPECT_EQ(k.m().Edit2.text, QStringLiteral("023"));
    k.k->KeyUp(KursField::LV, Qt::Key_D);
    k.type(QStringLiteral("x")); // nobody: a beep and the search text is gone
    EXPECT_TRUE(k.m().LSu.isEmpty());
    k.type(QStringLiteral("M")); // a capital starts a scan and drops the set
    EXPECT_EQ(k.m().focus, KursField::Edit1);
    EXPECT_EQ(k.m().Edit1.text, QStringLiteral("M"));
    EXPECT_EQ(k.k->AktBuchSatz(), nullptr);
    EXPECT_TRUE(k.w.g->ScanLaeuft);
}

TEST(Kurs, EnterRulesOfTheLendingCopyField) {
    KursWorld k;
    k.w.g->KCA = true; // "Kommentar beibehalten": Enter books at once
    k.copy(4)->Kommentar = QStringLiteral("Ecke geknickt");
    k.show(true);
    k.focus(KursField::Edit1);
    k.type(QStringLiteral("MA012\r%017\r"));
    k.type(QStringLiteral("099"));
    EXPECT_EQ(k.m().Label7, QStringLiteral("Exemplarnummer zu hoch!"));
    k.type(QStringLiteral("\r")); // no copy: Enter does nothing
    EXPECT_TRUE(k.prompts.shown.empty());
    k.prompts.expect(
        QStringLiteral("Möchten Sie dem Buchsatz MA012 Exemplare hinzufügen?\r\rJA: Exemplare 11 "
                       "bis 099 ergänzen\rNEIN: Ausleihe-Sondereintrag erzeugen\rABBRECHEN: "
                       "Eingabe verwerfen"),
        MsgButton::Cancel);
    k.k->BAuslClick(); // the button asks
    EXPECT_TRUE(k.m().Edit3.text.isEmpty());
    EXPECT_EQ(k.m().focus, KursField::Edit3);
    k.type(QStringLiteral("004"));
    EXPECT_EQ(k.m().Edit4.text, QStringLiteral("Ecke geknickt"));
    k.type(QStringLiteral("\r"));
    EXPECT_EQ(k.copy(4)->Schueler, 17);
    EXPECT_EQ(k.copy(4)->Kommentar, QStringLiteral("Ecke geknickt"));
}

TEST(Kurs, ForeignScanAndDollarCommentAreHeldBack) {
    KursWorld k;
    k.w.addSet(QStringLiteral("DE005"), 5);
    k.show(true);
    k.focus(KursField::Edit1);
    k.type(QStringLiteral("MA012\r%017\r"));
    k.prompts.expectFull(ask(QStringLiteral("Das eingescannte Exemplar (DE005-001) hat nicht die "
                                            "Signatur des aktuellen Buchsatzes.\rDiese Ausleihe "
                                            "wird nicht ausgeführt."),
                             MsgButton::Ok, QStringLiteral("Signaturfehler")));
    k.scan(QStringLiteral("$DE005001"));
    EXPECT_TRUE(k.m().Edit3.text.isEmpty());
    EXPECT_EQ(k.w.g->Buchliste.FindBySignatur(QStringLiteral("DE005"))->FindExemplar(1)->Schueler,
              0);
    k.type(QStringLiteral("5\r")); // first lending: to the comment
    k.type(QStringLiteral("Preis $3"));
    k.prompts.expectFull(
        ask(QStringLiteral("Wenn der Kommentar ein $-Zeichen enthält, kann er "
                           "nicht mit der Eingabetaste übernommen werden.\rWeitere "
                           "Info erhalten Sie in der Hilfe zum Einsatz eines "
                           "Barcode-Scanners."),
            MsgButton::Ok, QStringLiteral("Hinweis")));
    k.type(QStringLiteral("\r"));
    EXPECT_EQ(k.copy(5)->Schueler, 0);
    k.type(QStringLiteral("\r"));
    EXPECT_EQ(k.copy(5)->Schueler, 17);
    EXPECT_EQ(k.copy(5)->Kommentar, QStringLiteral("Preis $3"));
}

// A person outside the grade year: correct the number or change to the single desk (500).
TEST(Kurs, PersonNotInGradeYearOffersTheSingleDesk) {
    KursWorld k;
    k.show(true);
    k.focus(KursField::Edit2);
    k.prompts.expectFull(
        ask(QStringLiteral(
                "Zur Nummer 30 gehört Eva Fink aus der Klasse 13.\rSie müssen die Nummer oder "
                "den Jahrgang korrigieren.\r\n\r\nOder möchten Sie zur Einzelausleihe "
                "wechseln?"),
            MsgButton::No, QStringLiteral("Person nicht im gewählten Jahrgang"), MsgButtons::YesNo,
            MsgButton::No));
    k.type(QStringLiteral("030\r"));
    EXPECT_EQ(k.m().modalResult, 0);
    EXPECT_EQ(k.m().Label12, QStringLiteral("Eva Fink, 13"));
    // A number beyond every range names nobody (no wrap-around to 17).
    k.k->TextEdited(KursField::Edit2, QString(), 0);
    k.prompts.expectFull(ask(QStringLiteral("Diese FT-Nr. gibt es nicht.\rSie müssen die Nummer "
                                            "korrigieren.\r\n\r\nOder möchten Sie zur "
                                            "Einzelausleihe wechseln?"),
                             MsgButton::Yes, QStringLiteral("Person nicht gefunden")));
    k.type(QStringLiteral("%4294967313\r"));
    EXPECT_EQ(k.m().selected, -1);
    EXPECT_EQ(k.m().modalResult, KursLogic::AusleiheWechsel);
}

TEST(Kurs, ReturnPanelFollowsPersonAndCopy) {
    KursWorld k;
    k.copy(3)->Ausleihen(17, Day(2026, 9, 1));
    k.copy(5)->Ausleihen(30, Day(2026, 9, 1));
    k.show(false);
    k.focus(KursField::Edit1);
    k.type(QStringLiteral("MA012"));
    // Choosing a person with one copy fills the copy field and works out its state.
    k.clickRow(17);
    EXPECT_EQ(k.m().Edit6.text, QStringLiteral("003"));
    EXPECT_EQ(k.m().L10, QStringLiteral("Ok"));
    EXPECT_EQ(k.k->AktExemplar(), k.copy(3));
    // A new signature drops the copy in return mode too.
    k.focus(KursField::Edit1);
    k.k->TextEdited(KursField::Edit1, QStringLiteral("MA01"), 4);
    EXPECT_TRUE(k.m().Edit6.text.isEmpty());
    EXPECT_EQ(k.k->AktExemplar(), nullptr);
    k.k->TextEdited(KursField::Edit1, QStringLiteral("MA012"), 5);
    k.clickRow(-1);
    k.focus(KursField::Edit6);
    k.type(QStringLiteral("005"));
    EXPECT_EQ(k.m().L19, QStringLiteral("Entleiher 30 nicht im Jahrgang:"));
    EXPECT_EQ(k.m().Label10, QStringLiteral("Eva Fink"));
    EXPECT_EQ(k.m().L20, QStringLiteral("Klasse 13"));
    EXPECT_TRUE(k.m().Panel4Visible);
    k.k->TextEdited(KursField::Edit6, QStringLiteral("099"), 3);
    EXPECT_EQ(k.m().Label10, QStringLiteral("Exemplarnummer zu hoch!"));
    // Shift+Enter returns at once although comments are replaced.
    k.k->TextEdited(KursField::Edit6, QStringLiteral("003"), 3);
    k.type(QStringLiteral("\r"), true);
    EXPECT_TRUE(k.copy(3)->Zurueck);
    EXPECT_EQ(k.k->HelpContext(), 2106);
}

// Correction: the dialog's changes are saved whatever its result; the columns
// are recomputed from the records.
TEST(Kurs, CorrectionSavesEveryChangeOfTheDialog) {
    KursWorld k;
    k.copy(3)->Ausleihen(17, Day(2026, 12, 12));
    k.copy(4)->Ausleihen(17, Day(2026, 9, 1));
    k.show(true);
    k.focus(KursField::Edit1);
    k.type(QStringLiteral("MA012"));
    k.clickRow(17);
    EXPECT_TRUE(k.m().BKorrEnabled);
    k.dialogs.onMulti = [](MultiRueckLogic &m) {
        EXPECT_EQ(m.rows.size(), 2);
        m.SetComment(1, QStringLiteral("Umschlag fehlt"));
        return 2; // cancelled after editing
    };
    k.k->BKorrClick();
    EXPECT_EQ(k.copy(4)->Kommentar, QStringLiteral("Umschlag fehlt"));
    EXPECT_EQ(k.host.tempWrites, QStringList{k.sig});
    EXPECT_TRUE(k.w.g->Modified);
    k.dialogs.onMulti = [](MultiRueckLogic &m) { return m.Button2Click(); };
    k.k->BKorrClick(); // today's lending is undone
    EXPECT_TRUE(k.copy(3)->Zurueck);
    EXPECT_EQ(k.exmpl(17), QStringLiteral("004"));
    EXPECT_EQ(k.m().status, QStringLiteral("Letzte Aktion: Korrektur ausgeführt"));
}

// Sond1 looks the entries up when clicked.
TEST(Kurs, SpecialEntryCommandFollowsTheRecords) {
    KursWorld k;
    k.show(true);
    k.focus(KursField::Edit1);
    k.type(QStringLiteral("MA012"));
    TSoEintrag *e = AddSondereintrag(*k.w.g, k.sig, 3, 17, kKeinSchueler2, QString(), 1, 1);
    const quint16 id = e->Id;
    k.k->RefreshExemplarColumns();
    k.clickRow(17);
    EXPECT_TRUE(k.m().Sond1Visible);
    k.k->Sond1Click();
    EXPECT_EQ(k.dialogs.soEintrShown, QList<quint16>{id});
    k.w.g->Sonderliste.DeleteEintrag(k.w.g->Sonderliste.FindById(id));
    k.k->Sond1Click();
    EXPECT_EQ(k.dialogs.soEintrShown.size(), 1);
    EXPECT_FALSE(k.m().Sond1Visible);
    AddSondereintrag(*k.w.g, k.sig, 3, 17, kKeinSchueler2, QString(), 1, 1);
    AddSondereintrag(*k.w.g, k.sig, 4, 17, kKeinSchueler2, QString(), 1, 3);
    k.k->Sond1Click();
    ASSERT_EQ(k.dialogs.soAnzShown.size(), 1);
    EXPECT_EQ(k.dialogs.soAnzShown[0].schueler, 17);
    EXPECT_EQ(k.dialogs.soAnzShown[0].kinds, 0xAu);
}

// Closing with a copy in the field asks; "ausführen" books first, then the file is saved.
TEST(Kurs, CloseQueryBooksThePendingInput) {
    KursWorld k;
    k.show(true);
    k.focus(KursField::Edit1);
    k.type(QStringLiteral("MA012\r%017\r006"));
    QString asked;
    k.host.onPending = [&](int, const QString &aktion) {
        asked = aktion;
        return PendingAnswer::Abbrechen;
    };
    EXPECT_FALSE(k.k->FormCloseQuery());
    EXPECT_EQ(asked, QStringLiteral("Ausleihe"));
    k.host.onPending = [](int, const QString &) { return PendingAnswer::Ausfuehren; };
    EXPECT_TRUE(k.k->FormCloseQuery());
    EXPECT_EQ(k.copy(6)->Schueler, 17);
    EXPECT_EQ(k.host.saveWithBackupsCount, 1);
    k.host.onPending = nullptr;
    EXPECT_TRUE(k.k->FormCloseQuery()); // nothing pending: the idle autosave saves
    EXPECT_EQ(k.host.saveWithBackupsCount, 1);
}

// A scanner with Y and Z swapped: the scanned signature is read back as printed.
TEST(Kurs, ScannerYZSwapInUpperCaseMode) {
    KursWorld k;
    TBuchSatz *za = k.w.addSet(QStringLiteral("ZA012"), 3);
    k.w.g->ScanStartGross = true;
    k.w.g->ScannerYZ = true;
    k.show(true);
    k.scan(QStringLiteral("YA012002"));
    EXPECT_EQ(k.k->AktBuchSatz(), za);
    EXPECT_EQ(k.m().Edit3.text, QStringLiteral("002"));
}

// The course desk names the copy of a double lending's special entry as it
// was typed (its other status texts use plain numbers too).
TEST(Kurs, DoubleLendingEntryStatusKeepsTheTypedNumber) {
    KursWorld k;
    k.copy(7)->Ausleihen(17, Day(2026, 9, 1));
    k.show(true);
    k.focus(KursField::Edit1);
    k.type(QStringLiteral("MA012"));
    k.clickRow(17);
    k.focus(KursField::Edit3);
    k.type(QStringLiteral("7"));
    k.prompts.expect(QStringLiteral("Nach aktuellem Stand hat Anna Berg genau diese Exemplar "
                                    "bereits erhalten!\rSie können daher auf die erneute Ausleihe "
                                    "verzichten oder einen Ausleihe-Sondereintrag einrichten.\r\r"
                                    "Möchten Sie einen Sondereintrag einrichten?"),
                     MsgButton::Yes);
    k.k->BAuslClick();
    EXPECT_EQ(k.w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(k.m().status,
              QStringLiteral("Letzte Aktion: Sondereintrag (A) über MA012-7 bei Anna Berg"));
}
