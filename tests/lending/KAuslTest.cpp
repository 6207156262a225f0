// The class and grade-year desk without its window: check marks, the lending
// chain with its walk over the checked persons, the class return and the
// prints' hooks.

#include "lending/KAuslLogic.h"
#include "tests/lending/KursFixture.h"

namespace {

// Class 7a: Anna Berg (17), Ida Bohm (25), Carl Dorn (23) in name order;
// Eva Fink (30) in 7b, Tom Graf (31) in 12. The set MA012 has 10 copies.
struct KAuslWorld {
    KAuslWorld() {
        ma = w.addSet(QStringLiteral("MA012"), 10, QStringLiteral("Mathematik 7"));
        w.addSchueler(17, QStringLiteral("Anna"), QStringLiteral("Berg"), QStringLiteral("7a"));
        w.addSchueler(23, QStringLiteral("Carl"), QStringLiteral("Dorn"), QStringLiteral("7a"));
        w.addSchueler(25, QStringLiteral("Ida"), QStringLiteral("Bohm"), QStringLiteral("7a"));
        w.addSchueler(30, QStringLiteral("Eva"), QStringLiteral("Fink"), QStringLiteral("7b"));
        w.addSchueler(31, QStringLiteral("Tom"), QStringLiteral("Graf"), QStringLiteral("12"));
        k = std::make_unique<KAuslLogic>(s, dialogs);
    }
    void show(bool ausleihe) {
        k->FormShow(ausleihe);
        sound.events.clear();
        host.tempWrites.clear();
    }
    void chooseClass(const QString &label) {
        k->FocusChanged(KAuslField::KlassenLB);
        k->KlassenLBClick(int(m().klassen.indexOf(label)));
    }
    void signature(const QString &sig) {
        k->FocusChanged(KAuslField::Edit1);
        k->TextEdited(KAuslField::Edit1, sig, int(sig.size()));
    }
    // Each character as a key press to the focused field ('\r' Enter).
    void type(const QString &text) {
        for (QChar ch : text) {
            const KAuslField f = k->model.focus;
            if (ch == u'\r' && k->KeyDown(f, Qt::Key_Return))
                continue;
            QChar c = ch;
            if (k->KeyPress(f, c) || c == u'\r')
                continue;
            DeskEdit *e = editOf(f);
            if (!e)
                continue;
            QString t = e->text;
            int caret = e->caret();
            if (e->selLength > 0)
                t.remove(e->selStart, e->selLength);
            if (c == u'\b') {
                if (caret > 0)
                    t.remove(--caret, 1);
            } else if (e->maxLength == 0 || t.size() < e->maxLength) {
                t.insert(caret++, c);
            }
            k->TextEdited(f, t, caret);
        }
    }
    DeskEdit *editOf(KAuslField f) {
        switch (f) {
        case KAuslField::Edit1:
            return &k->model.Edit1;
        case KAuslField::Edit2:
            return &k->model.Edit2;
        case KAuslField::Edit3:
            return &k->model.Edit3;
        case KAuslField::Edit4:
            return &k->model.Edit4;
        case KAuslField::Edit7:
            return &k->model.Edit7;
        default:
            return nullptr;
        }
    }
    int rowOf(int nummer) const {
        for (int i = 0; i < m().rows.size(); ++i)
            if (m().rows[i].nummer == nummer)
                return i;
        return -1;
    }
    int selectedNr() const { return k->selectedRow() ? k->selectedRow()->nummer : 0; }
    QList<int> checkedNrs() const {
        QList<int> r;
        for (const GroupRow &row : m().rows)
            if (row.checked)
                r.append(row.nummer);
        return r;
    }
    QString exmpl(int nummer) const { return m().rows.value(rowOf(nummer)).exemplare; }
    TExemplar *copy(int nr) const { return ma->FindExemplar(nr); }
    void lend(int nr, int person) { copy(nr)->Ausleihen(person, Day(2026, 9, 1)); }
    const KAuslModel &m() const { return k->model; }

    TestWorld w{true};
    FakePrompts prompts;
    RecordingSound sound;
    DefaultDeskHost host{*w.g};
    DeskServices s{*w.g, prompts, sound, host};
    ScriptedKursDialogs dialogs;
    std::unique_ptr<KAuslLogic> k;
    TBuchSatz *ma = nullptr;
};

const QString kHintLend = QStringLiteral(
    "(Entfernen Sie das Häkchen bei einzelnen Schülern, wenn diese automatisch übersprungen "
    "werden sollen.)");
const QString kHintAllHave =
    QStringLiteral("Diese Schüler haben schon ein Exemplar des Buchsatzes. Setzen Sie ein Häkchen, "
                   "wo eine Ausleihe erfolgen soll.");
const QString kHintJahrgang =
    QStringLiteral("Setzen Sie das Häkchen bei den Schülern, die ein Exemplar erhalten sollen.");
const QString kHintReturn = QStringLiteral(
    "(Entfernen Sie das Häkchen bei einzelnen Schülern, wenn diese ihr Exemplar nicht abgeben.)");
const QString kUnchecked = QStringLiteral(
    "Bei dieser Person ist das Häkchen nicht gesetzt.\rSoll sie trotzdem das angegebene Exemplar "
    "erhalten?");

} // namespace

// Check marks and the hint above the list, per mode and loans.
TEST(KAusl, CheckMarksAndHintPerMode) {
    struct Case {
        const char *name;
        bool ausleihe, jahrgang;
        QList<QPair<int, int>> loans; // copy, person
        QList<int> checked;
        QString hint;
    };
    const QList<Case> cases = {
        {"class lending", true, false, {{1, 25}}, {17, 23}, kHintLend},
        {"everybody has one", true, false, {{1, 17}, {2, 23}, {3, 25}}, {}, kHintAllHave},
        {"grade year", true, true, {}, {}, kHintJahrgang},
        {"return", false, false, {{4, 23}}, {23}, kHintReturn},
        {"return, nothing lent",
         false,
         false,
         {{5, 30}},
         {},
         QStringLiteral("Dieser Buchsatz ist in der Klasse 7a nicht ausgeliehen.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KAuslWorld k;
        k.w.g->JahrgangsAusleihe = true;
        for (const auto &[nr, p] : c.loans)
            k.lend(nr, p);
        k.show(c.ausleihe);
        EXPECT_EQ(k.m().RVisible, c.ausleihe);
        if (c.jahrgang) {
            k.k->RJhgClick(true);
            EXPECT_EQ(k.m().caption, QStringLiteral("AUSLEIHE eines Buchsatzes für einen Jahrgang"));
            EXPECT_EQ(k.m().Label1, QStringLiteral("1. Jahrg. wählen"));
            k.chooseClass(QStringLiteral(" 7"));
        } else {
            // Only the lower classes are offered; the grade years are not.
            EXPECT_EQ(k.m().klassen, (QStringList{QStringLiteral("7a"), QStringLiteral("7b")}));
            k.chooseClass(QStringLiteral("7a"));
        }
        EXPECT_EQ(k.m().Anzahl,
                  c.jahrgang ? QStringLiteral("Schüleranzahl: 4") : QStringLiteral("Schüleranzahl: 3"));
        k.signature(QStringLiteral("MA012"));
        EXPECT_EQ(k.m().LTitel, QStringLiteral("Mathematik 7"));
        EXPECT_EQ(k.checkedNrs(), c.checked);
        EXPECT_EQ(k.m().Label4, c.hint);
        // The first checked person is selected (none when nobody is checked).
        EXPECT_EQ(k.selectedNr(), c.checked.value(0));
    }
}

// Each step of "Exemplar zuweisen" in its order.
TEST(KAusl, LendingStepsInOrder) {
    KAuslWorld k;
    k.show(true);
    EXPECT_TRUE(k.m().ChBxKommentChecked); // the same comment for every lending
    k.prompts.expect(QStringLiteral("Wählen Sie bitte eine Klasse aus."));
    k.k->Button2Click();
    EXPECT_EQ(k.m().focus, KAuslField::KlassenLB);
    k.chooseClass(QStringLiteral("7a"));
    k.prompts.expect(QStringLiteral("Geben Sie bitte eine gültige Signatur ein!"));
    k.k->Button2Click();
    EXPECT_EQ(k.m().focus, KAuslField::Edit1);
    k.lend(9, 23); // Carl already has one
    k.signature(QStringLiteral("MA012"));
    EXPECT_EQ(k.checkedNrs(), (QList<int>{17, 25}));
    EXPECT_EQ(k.selectedNr(), 17);
    k.k->SetFocus(KAuslField::Edit2);
    k.prompts.expect(QStringLiteral("Geben Sie eine Exemplarnummer ein."));
    k.k->Button2Click();
    // An unchecked person: No walks on to the next checked row.
    k.k->LvScChange(k.rowOf(23));
    k.k->SetFocus(KAuslField::Edit2);
    k.type(QStringLiteral("1"));
    k.prompts.expectFull(ask(kUnchecked, MsgButton::No, QStringLiteral("Ausleihe nicht vorgesehen"),
                          MsgButtons::YesNo, MsgButton::No));
    k.k->Button2Click();
    EXPECT_TRUE(k.copy(1)->Zurueck);
    EXPECT_EQ(k.selectedNr(), 23); // no checked row after Carl: the selection stays
    // The first lending goes to the comment first; Enter there lends.
    k.k->LvScChange(k.rowOf(17));
    k.k->SetFocus(KAuslField::Edit2);
    k.type(QStringLiteral("\b1\r"));
    EXPECT_EQ(k.m().focus, KAuslField::Edit3);
    k.type(QStringLiteral("neu\r"));
    EXPECT_EQ(k.copy(1)->Schueler, 17);
    EXPECT_EQ(k.copy(1)->Kommentar, QStringLiteral("neu"));
    EXPECT_EQ(k.m().status, QStringLiteral("Letzte Aktion: Ausleihe von MA012-001 an Anna Berg"));
    EXPECT_EQ(k.exmpl(17), QStringLiteral("001"));
    EXPECT_TRUE(k.m().rows[k.rowOf(17)].checked); // the served row keeps its mark
    EXPECT_EQ(k.selectedNr(), 25);
    EXPECT_EQ(k.host.tempWrites, QStringList{QStringLiteral("MA012")});
    EXPECT_TRUE(k.host.timerEnabled);
    // A copy lent to another person: the conflict dialog; cancelled, nothing moves.
    k.type(QStringLiteral("1\r")); // the same comment for all: Enter lends at once
    EXPECT_EQ(k.host.irrtumCount, 1);
    EXPECT_EQ(k.copy(1)->Schueler, 17);
    EXPECT_EQ(k.selectedNr(), 25);
    // A second copy for a served person: "2 Exemplare für eine Person", No walks on.
    k.k->LvScChange(k.rowOf(17));
    k.prompts.expectFull(ask(QStringLiteral("Diese Person hat bereits ein Exemplar erhalten. Soll "
                                            "sie wirklich noch ein weiteres bekommen?"),
                             MsgButton::No, QStringLiteral("2 Exemplare für eine Person")));
    k.type(QStringLiteral("\b2\r"));
    EXPECT_TRUE(k.copy(2)->Zurueck);
    EXPECT_EQ(k.selectedNr(), 25);
    // The last checked person, then Enter on the empty copy field ends at "S&chließen".
    k.type(QStringLiteral("3\r\r"));
    EXPECT_EQ(k.copy(3)->Schueler, 25);
    EXPECT_EQ(k.selectedNr(), 0);
    k.type(QStringLiteral("\r"));
    EXPECT_EQ(k.m().focus, KAuslField::Button1);
    k.prompts.expect(QStringLiteral("Wählen Sie einen Schüler aus, der das Exemplar erhalten soll."));
    k.k->SetFocus(KAuslField::Edit2);
    k.type(QStringLiteral("4"));
    k.k->Button2Click();
}

// Up and Down in the copy field walk over the checked rows only; without a
// selection they take the first or the last checked row.
TEST(KAusl, UpDownWalkOverCheckedRows) {
    KAuslWorld k;
    k.show(true);
    k.chooseClass(QStringLiteral("7a"));
    k.signature(QStringLiteral("MA012"));
    k.k->LvScCheck(k.rowOf(25), false); // rows: 17, 25, 23
    k.k->SetFocus(KAuslField::Edit2);
    k.k->LvScChange(-1);
    k.k->KeyDown(KAuslField::Edit2, Qt::Key_Up);
    EXPECT_EQ(k.selectedNr(), 23);
    k.k->KeyDown(KAuslField::Edit2, Qt::Key_Up);
    EXPECT_EQ(k.selectedNr(), 17);
    k.k->KeyDown(KAuslField::Edit2, Qt::Key_Up);
    EXPECT_EQ(k.selectedNr(), 17);
    k.k->KeyDown(KAuslField::Edit2, Qt::Key_Down);
    EXPECT_EQ(k.selectedNr(), 23);
    k.k->LvScChange(-1);
    k.k->KeyDown(KAuslField::Edit2, Qt::Key_Down);
    EXPECT_EQ(k.selectedNr(), 17);
    k.k->Auswahlaufheben1Click();
    EXPECT_TRUE(k.checkedNrs().isEmpty());
}

// Scanned codes: one scan per person; a code of another set books nothing;
// an overlong code after '$' names no copy.
TEST(KAusl, ScannerCodesAndBadNumbers) {
    KAuslWorld k;
    k.w.addSet(QStringLiteral("DE005"), 5);
    k.w.g->KBVk = true; // the same comment for every lending: no stop in the comment
    k.show(true);
    k.chooseClass(QStringLiteral("7a"));
    k.type(QStringLiteral("$MA012001\r\r"));
    EXPECT_EQ(k.copy(1)->Schueler, 17);
    k.type(QStringLiteral("$MA012002\r"));
    EXPECT_EQ(k.copy(2)->Schueler, 25);
    k.prompts.expectFull(ask(QStringLiteral("Das eingescannte Exemplar (DE005-003) hat nicht die "
                                         "Signatur des aktuellen Buchsatzes.\rDiese Ausleihe wird "
                                         "nicht ausgeführt."),
                          MsgButton::Ok, QStringLiteral("Signaturfehler")));
    k.type(QStringLiteral("$DE005003\r"));
    EXPECT_TRUE(k.w.g->Buchliste.FindBySignatur(QStringLiteral("DE005"))->FindExemplar(3)->Zurueck);
    EXPECT_EQ(k.selectedNr(), 23);
    // Twelve digits after '$': no code of a copy; the field is emptied.
    k.prompts.expect(QStringLiteral("Geben Sie eine Exemplarnummer ein."));
    k.type(QStringLiteral("$123456789012\r"));
    EXPECT_TRUE(k.m().Edit2.text.isEmpty());
    EXPECT_EQ(k.selectedNr(), 23);
    k.type(QStringLiteral("$MA012003\r"));
    EXPECT_EQ(k.copy(3)->Schueler, 23);
    EXPECT_EQ(k.m().focus, KAuslField::Edit2);
}

// Grade-year lending: only checked persons; each person once in the list of
// the last lendings, which is printed through its hook.
TEST(KAusl, GradeYearLendingAndLastLendingsList) {
    KAuslWorld k;
    k.w.g->JahrgangsAusleihe = true;
    k.w.g->KCA = true; // comments kept: Enter lends at once
    QList<int> printed;
    QString title;
    k.k->prints.aktuelleAusleihe = [&](const QString &t, const QList<int> &p, const QString &sig) {
        title = t;
        printed = p;
        EXPECT_EQ(sig, QStringLiteral("MA012"));
        return BogenDruck::Gedruckt;
    };
    k.show(true);
    k.k->RJhgClick(true);
    EXPECT_TRUE(k.m().LetzteVisible);
    k.prompts.expectFull(ask(QStringLiteral("Seit dem letzten Anzeigen dieses Fensters wurden keine "
                                         "neuen Ausleihen eingegeben."),
                          MsgButton::Ok, QStringLiteral("Es wird nichts gedruckt:")));
    k.k->LetzteAusleihenDruckenClick();
    k.chooseClass(QStringLiteral(" 7"));
    k.signature(QStringLiteral("MA012"));
    EXPECT_EQ(k.selectedNr(), 0);
    k.k->LvScCheck(k.rowOf(30), true);
    EXPECT_EQ(k.selectedNr(), 30); // the only checked row is selected
    k.k->LvScCheck(k.rowOf(23), true);
    EXPECT_EQ(k.selectedNr(), 30);
    k.k->LvScChange(k.rowOf(23));
    k.k->SetFocus(KAuslField::Edit2);
    k.type(QStringLiteral("1\r"));
    EXPECT_EQ(k.selectedNr(), 30);
    k.k->LvScChange(k.rowOf(23)); // Carl once more, with Yes to the second copy
    k.type(QStringLiteral("2"));
    k.prompts.expect(QStringLiteral("Diese Person hat bereits ein Exemplar erhalten. Soll sie "
                                    "wirklich noch ein weiteres bekommen?"),
                     MsgButton::Yes);
    k.type(QStringLiteral("\r"));
    k.type(QStringLiteral("3\r"));
    EXPECT_EQ(k.copy(3)->Schueler, 30);
    EXPECT_EQ(k.k->NeuAusleiher(), (QList<int>{23, 30}));
    k.k->LetzteAusleihenDruckenClick();
    EXPECT_EQ(printed, (QList<int>{23, 30}));
    EXPECT_EQ(title, QStringLiteral("Ausleiher von MA012 aus Jhg.  7 am 12.12.26 um 10:00:00"));
}

// The class sheet: at once with a set; without one only after Yes, as the
// sheet without a set; grade-year mode prints the grade-year sheet.
TEST(KAusl, ClassSheetPrints) {
    KAuslWorld k;
    QStringList calls;
    k.k->prints.klassenausleihe = [&](const QString &kl, const QString &sig) {
        calls.append(kl + u'|' + sig);
        return BogenDruck::Gedruckt;
    };
    k.show(true);
    k.prompts.expect(QStringLiteral("Wählen Sie zum Drucken eine Klasse!"));
    k.k->KlDru2Click();
    k.chooseClass(QStringLiteral("7b"));
    const QString frage = QStringLiteral(
        "Sie haben keine gültige Buchsignatur gewählt,\rum die Ausleihe der Exemplare zu "
        "drucken.\r\rMöchten Sie eine ansonsten leere Klassenliste drucken,\rin der von Hand "
        "Ausleihen / Rückgaben eingetragen werden können?");
    k.prompts.expectFull(ask(frage, MsgButton::No, QStringLiteral("Signatur fehlt"), MsgButtons::YesNo,
                          MsgButton::No));
    k.k->KlDru2Click();
    EXPECT_TRUE(calls.isEmpty());
    k.prompts.expect(frage, MsgButton::Yes);
    k.k->KlDru2Click();
    k.signature(QStringLiteral("MA012"));
    k.k->KlDru2Click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("7b|"), QStringLiteral("7b|MA012")}));
    k.k->prints.klassenausleihe = [](const QString &, const QString &) {
        return BogenDruck::Druckerproblem;
    };
    k.prompts.expect(QStringLiteral("Druckerproblem"));
    k.k->KlDru2Click();
}

// The copy typed or scanned for a single return is checked against the class.
TEST(KAusl, CheckRueckgabeExemplar) {
    struct Case {
        const char *name;
        bool classFirst;
        QString nummer;
        QString message; // empty: none
        bool result;
        int selected;
    };
    const QList<Case> cases = {
        {"unknown", true, QStringLiteral("11"), QStringLiteral("Das angegebene Exemplar existiert nicht."), false, 0},
        {"in stock", true, QStringLiteral("5"), QStringLiteral("Das Exemplar ist laut Datenstand nicht ausgeliehen."), false, 0},
        {"other class", true, QStringLiteral("2"),
         QStringLiteral("Das Exemplar MA012-002 ist nicht in dieser Klasse ausgeliehen.\rDie "
                        "Rückgabe wird nicht ausgeführt."),
         false, 0},
        {"holder's class", true, QStringLiteral("1"), QString(), true, 25},
        // Before a class is chosen the holder's class is chosen; a second Enter returns.
        {"no class chosen", false, QStringLiteral("1"), QString(), false, 25},
        {"no class, other holder", false, QStringLiteral("3"),
         QStringLiteral("Wählen Sie eine Klasse!"), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KAuslWorld k;
        k.lend(1, 25);
        k.lend(2, 30);
        k.lend(3, 31); // grade 12: no class of the list
        k.show(false);
        if (c.classFirst)
            k.chooseClass(QStringLiteral("7a"));
        k.signature(QStringLiteral("MA012"));
        k.k->LvScChange(-1);
        k.k->TextEdited(KAuslField::Edit7, c.nummer, int(c.nummer.size()));
        if (!c.message.isEmpty())
            k.prompts.expect(c.message);
        EXPECT_EQ(k.k->CheckRueckgabeExemplar(), c.result);
        EXPECT_EQ(k.selectedNr(), c.selected);
        if (!c.classFirst && c.selected) {
            EXPECT_EQ(k.k->klassenLabel(), QStringLiteral("7a"));
            EXPECT_TRUE(k.k->CheckRueckgabeExemplar());
        }
    }
}

// Single return: one copy at once, several through the dialog, an unchecked
// row never silently skips a named copy.
TEST(KAusl, SingleReturn) {
    KAuslWorld k;
    k.lend(1, 17);
    k.lend(2, 25);
    k.lend(3, 25);
    k.lend(4, 23);
    k.copy(1)->Kommentar = QStringLiteral("alt");
    k.w.g->M1R = true;
    k.w.g->KLV = false;
    k.show(false);
    k.chooseClass(QStringLiteral("7a"));
    k.signature(QStringLiteral("MA012"));
    EXPECT_EQ(k.checkedNrs(), (QList<int>{17, 25, 23}));
    EXPECT_EQ(k.selectedNr(), 17);
    EXPECT_TRUE(k.m().Button3Enabled);
    EXPECT_EQ(k.m().Edit6, QStringLiteral("alt"));
    EXPECT_EQ(k.m().Edit4.text, QStringLiteral("alt")); // kept when not replaced
    k.k->Button3Click();
    EXPECT_TRUE(k.copy(1)->Zurueck);
    EXPECT_EQ(k.m().status, QStringLiteral("Letzte Aktion: Rückgabe von MA012-001 durch Anna Berg"));
    EXPECT_FALSE(k.m().rows[k.rowOf(17)].checked);
    EXPECT_TRUE(k.exmpl(17).isEmpty());
    EXPECT_EQ(k.selectedNr(), 25);
    // Ida holds two: the dialog; she returns copy 3 only.
    k.dialogs.onMulti = [](MultiRueckLogic &m) {
        EXPECT_EQ(m.rows.size(), 2);
        m.rows[1].checked = true;
        m.rows[0].checked = false;
        return m.Button2Click();
    };
    k.k->Button3Click();
    EXPECT_EQ(k.dialogs.multiCount, 1);
    EXPECT_TRUE(k.copy(3)->Zurueck);
    EXPECT_FALSE(k.copy(2)->Zurueck);
    EXPECT_EQ(k.exmpl(25), QStringLiteral("002"));
    EXPECT_EQ(k.selectedNr(), 23);
    // Carl's check mark taken away; his copy typed: the desk says why nothing happens.
    k.k->LvScCheck(k.rowOf(23), false);
    k.k->TextEdited(KAuslField::Edit7, QStringLiteral("4"), 1);
    EXPECT_TRUE(k.k->CheckRueckgabeExemplar());
    k.prompts.expect(QStringLiteral("Bei dieser Person ist das Häkchen nicht gesetzt.\rDie Rückgabe "
                                    "von MA012-004 wird nicht ausgeführt."));
    k.k->Button3Click();
    EXPECT_FALSE(k.copy(4)->Zurueck);
    k.k->LvScChange(-1);
    k.prompts.expect(QStringLiteral("Es ist kein Schüler gewählt."));
    k.k->Button3Click();
    EXPECT_EQ(k.host.tempWrites.size(), 2);
    EXPECT_TRUE(k.w.g->Modified);
}

// Total return over rows with none, one and several copies; a dialog cancelled
// midway keeps what was returned before it, which is already in the temporary file.
TEST(KAusl, TotalReturnWithCancelledDialog) {
    KAuslWorld k;
    k.lend(1, 17);
    k.lend(2, 25);
    k.lend(3, 25);
    k.lend(4, 23);
    k.lend(5, 23);
    k.w.g->M1R = false;
    k.show(false);
    k.chooseClass(QStringLiteral("7a"));
    k.signature(QStringLiteral("MA012"));
    EXPECT_TRUE(k.m().Label12Visible);
    k.k->LvScCheck(k.rowOf(17), true);
    int seen = 0;
    k.dialogs.onMulti = [&](MultiRueckLogic &m) {
        ++seen;
        if (seen == 1) { // Ida: copy 1 of Anna is back and written already
            EXPECT_TRUE(k.copy(1)->Zurueck);
            EXPECT_EQ(k.host.tempWrites, QStringList{QStringLiteral("MA012")});
            return 2; // cancelled
        }
        m.rows[0].checked = m.rows[1].checked = true;
        return m.Button2Click();
    };
    k.k->Button3Click();
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(k.copy(1)->Zurueck);
    EXPECT_FALSE(k.copy(2)->Zurueck);
    EXPECT_TRUE(k.copy(4)->Zurueck && k.copy(5)->Zurueck);
    EXPECT_EQ(k.checkedNrs(), QList<int>{25});
    EXPECT_EQ(k.m().status, QStringLiteral("Letzte Aktion: Klassenrückgabe von MA012 durch 7a"));
    EXPECT_TRUE(k.w.g->Modified);
    // The temporary file holds the returns.
    EXPECT_TRUE(QFile::exists(k.w.path(QStringLiteral("~MA012.tmp"))));
    // With no checked row nothing is returned, but the status says so.
    k.k->Auswahlaufheben1Click();
    k.k->Button3Click();
    EXPECT_FALSE(k.copy(2)->Zurueck);
    EXPECT_EQ(k.m().status, QStringLiteral("Letzte Aktion: Klassenrückgabe von MA012 durch 7a"));
}

// A comment edited in the multiple-return dialog is written even when the
// dialog is cancelled.
TEST(KAusl, CancelledDialogKeepsEditedComment) {
    KAuslWorld k;
    k.lend(2, 25);
    k.lend(3, 25);
    k.w.g->M1R = true;
    k.show(false);
    k.chooseClass(QStringLiteral("7a"));
    k.signature(QStringLiteral("MA012"));
    k.k->LvScChange(k.rowOf(25));
    k.dialogs.onMulti = [](MultiRueckLogic &m) {
        m.SetComment(0, QStringLiteral("Umschlag fehlt"));
        return 2;
    };
    k.k->Button3Click();
    EXPECT_EQ(k.copy(2)->Kommentar, QStringLiteral("Umschlag fehlt"));
    EXPECT_EQ(k.host.tempWrites, QStringList{QStringLiteral("MA012")});
    EXPECT_TRUE(k.w.g->Modified);
}

// A '$' typed into a filled return comment holds the next Enter back: a scan
// that went into the comment returns nothing.
TEST(KAusl, DollarInReturnCommentHoldsEnterBack) {
    KAuslWorld k;
    k.lend(1, 17);
    k.w.g->M1R = true;
    k.w.g->KLV = true;
    k.show(false);
    k.chooseClass(QStringLiteral("7a"));
    k.signature(QStringLiteral("MA012"));
    k.k->SetFocus(KAuslField::Edit4);
    k.type(QStringLiteral("neu"));
    k.prompts.expectFull(ask(QStringLiteral("Wenn der Kommentar ein $-Zeichen enthält, kann er nicht "
                                         "mit der Eingabetaste übernommen werden.\rWeitere Info "
                                         "erhalten Sie in der Hilfe zum Einsatz eines "
                                         "Barcode-Scanners."),
                          MsgButton::Ok, QStringLiteral("Hinweis")));
    k.type(QStringLiteral("$MA012001\r"));
    EXPECT_FALSE(k.copy(1)->Zurueck);
    k.type(QStringLiteral("\r")); // a second Enter returns with the comment as typed
    EXPECT_TRUE(k.copy(1)->Zurueck);
    EXPECT_EQ(k.copy(1)->Kommentar, QStringLiteral("neu$MA012001"));
}

// The return by scanner before a class is chosen: the holder's class comes up
// and the second Enter returns.
TEST(KAusl, ScanBeforeClassChoice) {
    KAuslWorld k;
    k.lend(1, 25);
    k.w.g->M1R = true;
    k.w.g->KLV = false;
    k.show(false);
    k.type(QStringLiteral("$MA012001\r"));
    EXPECT_EQ(k.k->klassenLabel(), QStringLiteral("7a"));
    EXPECT_EQ(k.selectedNr(), 25);
    EXPECT_EQ(k.m().focus, KAuslField::Edit7);
    EXPECT_FALSE(k.copy(1)->Zurueck);
    k.type(QStringLiteral("\r"));
    EXPECT_TRUE(k.copy(1)->Zurueck);
}

// Sond1 looks the entries up when clicked; correction; help; closing and the
// mode switch save.
TEST(KAusl, EntriesCorrectionHelpAndSaving) {
    KAuslWorld k;
    k.lend(3, 17);
    k.show(true);
    EXPECT_EQ(k.k->HelpContext(), 2103);
    k.chooseClass(QStringLiteral("7a"));
    k.signature(QStringLiteral("MA012"));
    TSoEintrag *e = AddSondereintrag(*k.w.g, QStringLiteral("MA012"), 4, 25, kKeinSchueler2,
                                     QString(), 1, 1);
    const quint16 id = e->Id;
    k.k->RefreshChecks(false);
    k.k->LvScChange(k.rowOf(25));
    EXPECT_TRUE(k.m().Sond1Visible);
    k.w.g->Sonderliste.DeleteEintrag(k.w.g->Sonderliste.FindById(id));
    k.k->Sond1Click();
    EXPECT_TRUE(k.dialogs.soEintrShown.isEmpty());
    EXPECT_FALSE(k.m().Sond1Visible);
    // Correction of Anna's lending.
    k.k->LvScChange(k.rowOf(17));
    k.dialogs.onMulti = [](MultiRueckLogic &m) {
        m.rows[0].checked = true;
        return m.Button2Click();
    };
    k.k->BKorrekturClick();
    EXPECT_TRUE(k.copy(3)->Zurueck);
    EXPECT_EQ(k.m().status, QStringLiteral("Letzte Aktion: Korrektur ausgeführt"));
    EXPECT_TRUE(k.exmpl(17).isEmpty());
    // The mode switch saves at once.
    k.k->Wechsel1Click();
    EXPECT_EQ(k.host.saveWithBackupsCount, 1);
    EXPECT_FALSE(k.m().isAusleihe);
    EXPECT_EQ(k.m().caption, QStringLiteral("RÜCKGABE eines Buchsatzes für eine Klasse"));
    EXPECT_EQ(k.k->HelpContext(), 2104);
}

// A second lending of the copy a person already holds, taken as a special
// entry: the status names the copy in the desk's number format, as typed or not.
TEST(KAusl, DoubleLendingEntryStatusFormatsTheCopyNumber) {
    KAuslWorld k;
    k.lend(7, 17);
    k.show(true);
    k.chooseClass(QStringLiteral("7a"));
    k.signature(QStringLiteral("MA012"));
    k.k->LvScChange(k.rowOf(17));
    k.k->SetFocus(KAuslField::Edit2);
    k.type(QStringLiteral("7"));
    k.prompts.expect(kUnchecked, MsgButton::Yes);
    k.prompts.expect(QStringLiteral("Nach aktuellem Stand hat Anna Berg genau diese Exemplar "
                                    "bereits erhalten!\rSie können daher auf die erneute Ausleihe "
                                    "verzichten oder einen Ausleihe-Sondereintrag einrichten.\r\r"
                                    "Möchten Sie einen Sondereintrag einrichten?"),
                     MsgButton::Yes);
    k.k->Button2Click();
    EXPECT_EQ(k.w.g->Sonderliste.Count(), 1);
    EXPECT_EQ(k.m().status,
              QStringLiteral("Letzte Aktion: Sondereintrag (A) über MA012-007 bei Anna Berg"));
}
