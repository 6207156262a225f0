// Special entries: ids, the conflict dialog's texts, the return dialog,
// deleting linked entries and the list with its filters and sort.

#include "tests/lending/DeskFixture.h"

namespace {
// Adds a special entry with the given id, kind and person, then sorts the list by person as the
// desk code keeps it. The defaults give copy 1 of MA012, no partner, state 0 and no second person.
TSoEintrag *addEntry(TGlobals &g, quint16 id, int art, int schueler,
                     const QString &sig = QStringLiteral("MA012"), int exemplar = 1,
                     quint16 partner = 0, int zustand = 0, quint16 schueler2 = kKeinSchueler2,
                     TDateTime datum = Day(2026, 11, 1)) {
    TSoEintrag *e = g.Sonderliste.Add(
        std::make_unique<TSoEintrag>(sig, quint16(exemplar), id, partner, datum, quint16(schueler),
                                     schueler2, QString(), quint8(zustand), quint8(art)));
    g.Sonderliste.SortBySchueler();
    return e;
}
} // namespace

// Ids 1, 2, 4 and 6 are taken, and a lending conflict needs a linked pair. The main entry takes
// the lowest free id, 3, and the secondary the next free one, 5. Each points at the other as its
// partner, and Eintrag holds the main id.
TEST_F(DeskTest, IdsAreReusedAndALinkedPairTakesTwoFreeNumbersMainFirst) {
    addEntry(*w.g, 1, 1, 30);
    addEntry(*w.g, 2, 1, 30);
    addEntry(*w.g, 4, 1, 30);
    addEntry(*w.g, 6, 1, 30);
    lendTo(ma, 4, 23);
    DeskServices &s = desk->services();
    IrrtumLogic l(s, 17, QStringLiteral("MA012"), 4, true, QString());
    EXPECT_EQ(l.Button2Click(QString()), 6);
    EXPECT_EQ(l.Eintrag, 3);
    TSoEintrag *main = w.g->Sonderliste.FindById(3);
    TSoEintrag *sec = w.g->Sonderliste.FindById(5);
    ASSERT_TRUE(main && sec);
    EXPECT_EQ(main->Partner, 5);
    EXPECT_EQ(sec->Partner, 3);
    // The list is kept in person order.
    for (int i = 1; i < w.g->Sonderliste.Count(); ++i)
        EXPECT_LE(CompareSoBySchueler(w.g->Sonderliste[i - 1], w.g->Sonderliste[i]), 0);
}

// In lending mode the labels show the copy, its comment, and the holder's number, name and class,
// and both explanations name the holder and the borrower. In return mode the same labels follow
// the return wording.
TEST_F(DeskTest, ConflictDialogTextsFollowModeAndHolder) {
    lendTo(ma, 4, 23);
    copy(ma, 4)->Kommentar = QStringLiteral("Eselsohr");
    DeskServices &s = desk->services();
    IrrtumLogic lend(s, 17, QStringLiteral("MA012"), 4, true, QStringLiteral("x"));
    auto t = lend.FormActivate();
    EXPECT_EQ(t.caption, QStringLiteral("Ausleihe-Konflikt ..."));
    EXPECT_EQ(t.Label4, QStringLiteral("MA012 - 004"));
    EXPECT_EQ(t.Label7, QStringLiteral("Eselsohr"));
    EXPECT_EQ(t.Label14, QStringLiteral("01.12.2026"));
    EXPECT_EQ(t.L1, QStringLiteral("023"));
    EXPECT_EQ(t.L2, QStringLiteral("Dorn, Carl"));
    EXPECT_EQ(t.L5, QStringLiteral("Klasse: 8b"));
    EXPECT_EQ(
        t.Label11,
        QStringLiteral("Wählen Sie diese Option, wenn die Ausleihe bei Carl Dorn aufgehoben werden "
                       "soll, um das Buch statt dessen an Anna Berg zu übergeben!"));
    EXPECT_EQ(
        t.Label12,
        QStringLiteral("Klicken Sie diesen Schalter, wenn Anna Berg das Buch trotz des Problems "
                       "erhält; diese Ausleihe des Exemplars von MA012 wird als 'Sondereintrag' "
                       "vermerkt!"));
    EXPECT_TRUE(t.Button1Visible);

    // Person 99 is not among the fixture's persons, so the holder's name reads "Unbekannt" below.
    lendTo(ma, 5, 99);
    IrrtumLogic back(s, 17, QStringLiteral("MA012"), 5, false, QString());
    t = back.FormActivate();
    EXPECT_EQ(t.caption, QStringLiteral("Rückgabe-Konflikt ..."));
    EXPECT_EQ(t.L2, QStringLiteral("Unbekannt"));
    EXPECT_EQ(
        t.Label11,
        QStringLiteral("Wählen Sie diese Option, wenn die Ausleihe bei Unbekannt aufgehoben werden "
                       "soll, ohne bei Anna Berg einen Rückgabe-Eintrag zu erzeugen!"));
    // A holder that is not in the list gets no second entry.
    prompts.expect(
        QStringLiteral(
            "Bei Anna Berg wird ein Sondereintrag erzeugt.\r\rSoll außerdem das Exemplar als "
            "wieder verfügbar in den Bestand übernommen werden?"),
        No());
    // Only one entry is made for an unknown holder. Because the stock question was answered No,
    // the copy stays lent.
    EXPECT_EQ(back.Button2Click(QString()), 6);
    EXPECT_EQ(w.g->Sonderliste.Count(), 1);
    EXPECT_FALSE(copy(ma, 5)->Zurueck);
}

// The return dialog for copy 4 of MA012 lists that copy's three entries. These are a return of a
// then nonexistent copy and the linked pair 2 and 3 (kind 1 main, kind 0 secondary). Entry 4 of
// DE005 is left out.
TEST_F(DeskTest, ReturnDialogListsTheCopysEntries) {
    // A return entry for a copy that did not exist yet, then added.
    addEntry(*w.g, 1, 3, 17, QStringLiteral("MA012"), 4, 0, 2);
    addEntry(*w.g, 2, 1, 23, QStringLiteral("MA012"), 4, 3, 0, 30);
    addEntry(*w.g, 3, 0, 30, QStringLiteral("MA012"), 4, 2, 0, 23);
    addEntry(*w.g, 4, 1, 23, QStringLiteral("DE005"), 1);
    std::optional<SonderRueckLogic> seen;
    // The host runs this hook where the dialog would be shown, so every check on the dialog
    // happens inside it.
    host.onSonderRueck = [&](SonderRueckLogic &l) {
        auto t = l.FormActivate();
        EXPECT_EQ(t.Label1, QStringLiteral("MA012-004"));
        EXPECT_EQ(t.Label6, QStringLiteral("Mathematik 7"));
        auto rows = l.FillList();
        ASSERT_EQ(rows.size(), 3);
        QStringList typ;
        for (const auto &r : rows)
            typ << r.typ;
        EXPECT_TRUE(typ.contains(QStringLiteral("Rückgabe (nichtexistent)")));
        EXPECT_TRUE(typ.contains(QStringLiteral("Ausleihe-Haupteintrag: Doppelausleihe")));
        EXPECT_TRUE(typ.contains(QStringLiteral("Ausleihe-Nebeneintrag: Doppelausleihe")));
        // Entry 1 has state 2 and no second person, so Label10 is hidden. Entry 2 has second
        // person 30, so Label10 is shown with that person's name and class.
        auto d = l.LVSelectItem(quint16(1));
        EXPECT_EQ(d.Label12, QStringLiteral("existiert nicht"));
        EXPECT_FALSE(d.Label10Visible);
        d = l.LVSelectItem(quint16(2));
        EXPECT_EQ(d.Label12, QStringLiteral("ausgeliehen an Eva Fink, 9c"));
        EXPECT_TRUE(d.Label10Visible);
        EXPECT_EQ(d.Label13, QStringLiteral("Eva Fink, 9c"));
        // With no selection the detail texts are cleared.
        EXPECT_TRUE(l.LVSelectItem(std::nullopt).Label11.isEmpty());
        // Only the checked row 2 is deleted; its partner loses the link.
        l.DeleteEntries({2});
    };
    // After the hook has run, entry 2 is gone, entry 3 has lost its partner link, and the host was
    // told to remove only id 2.
    ShowSonderRueckForExemplar(desk->services(), *copy(ma, 4));
    EXPECT_EQ(host.sonderRueckCount, 1);
    EXPECT_EQ(w.g->Sonderliste.Count(), 3);
    EXPECT_EQ(w.g->Sonderliste.FindById(3)->Partner, 0);
    EXPECT_EQ(host.removedIds, QList<quint16>{2});

    // A copy without entries shows nothing.
    ShowSonderRueckForExemplar(desk->services(), *copy(ma, 9));
    EXPECT_EQ(host.sonderRueckCount, 1);
}

// Deleting main entry 5, which is linked to secondary 6, asks Yes/No/Cancel. Yes removes both and
// returns 6, No removes only 5 and returns 7, and Cancel keeps both and returns 2. In every case
// former receives the partner id 6. Each answer except Cancel saves with backups, only Yes refills
// the loan list, and one sound is played.
TEST(DeleteLinkedEntry, YesNoAndCancel) {
    const QString caption = QStringLiteral("Sondereintrag A5 löschen:");
    const QString text =
        QStringLiteral("Dieser Sondereintrag ist mit dem Sondereintrag a6 verknüpft.\rSoll der "
                       "verknüpfte Eintrag mit gelöscht werden?");
    struct Case {
        MsgButton answer;
        int result;
        QList<quint16> left;
        QList<quint16> removed;
    };
    for (const Case &c : {Case{MsgButton::Yes, 6, {}, {5, 6}}, Case{MsgButton::No, 7, {6}, {5}},
                          Case{MsgButton::Cancel, 2, {5, 6}, {}}}) {
        SCOPED_TRACE(int(c.answer));
        // A fresh world for each answer, so the cases never see each other's deletions.
        DeskWorld d;
        addEntry(*d.w.g, 5, 1, 17, QStringLiteral("MA012"), 4, 6, 0, 23);
        addEntry(*d.w.g, 6, 0, 23, QStringLiteral("MA012"), 4, 5, 0, 17);
        d.selectPerson(23); // the partner's person is shown in the loan list
        ASSERT_EQ(d.host.rows.size(), 1);
        // Fill count before the call, used to tell whether the loan list was refilled.
        const int fills = d.host.fillCount;
        d.prompts.expectFull(ask(text, c.answer, caption, MsgButtons::YesNoCancel));
        quint16 former = 0;
        EXPECT_EQ(AskDeleteSondereintrag(d.desk->services(), 5, &former), c.result);
        EXPECT_EQ(former, 6);
        QList<quint16> left;
        for (const auto &e : d.w.g->Sonderliste)
            left << e->Id;
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(d.host.removedIds, c.removed);
        if (c.answer == MsgButton::No) {
            EXPECT_EQ(d.w.g->Sonderliste.FindById(6)->Partner, 0);
        }
        // The loan list never keeps a row of a deleted entry.
        for (const auto &r : d.host.rows)
            EXPECT_FALSE(c.removed.contains(r.id));
        EXPECT_EQ(d.host.fillCount > fills, c.answer == MsgButton::Yes);
        // Cancel changes nothing and so saves nothing.
        EXPECT_EQ(d.host.saveWithBackupsCount, c.answer == MsgButton::Cancel ? 0 : 1);
        EXPECT_EQ(d.sound.events.size(), 1u);
    }
}

// A single unlinked entry asks Yes/No. No keeps the entry and returns 2. A view-only file refuses
// before asking, shows a notice and also returns 2. Yes deletes the entry and returns 6.
TEST_F(DeskTest, DeletingASingleEntryAsksAndAViewOnlyFileRefuses) {
    addEntry(*w.g, 1, 3, 17);
    prompts.expectFull(ask(QStringLiteral("Soll dieser Sondereintrag wirklich gelöscht werden?"),
                           No(), QStringLiteral("Sondereintrag löschen:"), MsgButtons::YesNo,
                           MsgButton::No));
    EXPECT_EQ(AskDeleteSondereintrag(desk->services(), 1), 2);
    EXPECT_EQ(w.g->Sonderliste.Count(), 1);

    // Set only for this one call and cleared right after, so the Yes path below is allowed to
    // delete.
    w.g->ReadOnlyFile = true;
    prompts.expectFull(
        ask(QStringLiteral(
                "Sie haben eine Datei zur Ansicht geöffnet, dies ist nicht die Standard-Buchdatei."
                "\rDeshalb können Sie Änderungen an diesen Daten nicht vornehmen. (Siehe Menü "
                "Datei.)"),
            MsgButton::Ok, QStringLiteral("Hinweis")));
    EXPECT_EQ(AskDeleteSondereintrag(desk->services(), 1), 2);
    w.g->ReadOnlyFile = false;

    prompts.expect(QStringLiteral("Soll dieser Sondereintrag wirklich gelöscht werden?"), Yes());
    EXPECT_EQ(AskDeleteSondereintrag(desk->services(), 1), 6);
    EXPECT_TRUE(w.g->Sonderliste.IsEmpty());
}

// The detail dialog of main entry 5 shows both persons and its partner as a6. A comment set there
// reaches linked entry 6 and marks the data modified.
TEST_F(DeskTest, DetailDialogTextsAndCommentEdit) {
    addEntry(*w.g, 5, 1, 17, QStringLiteral("MA012"), 4, 6, 0, 23);
    addEntry(*w.g, 6, 0, 23, QStringLiteral("MA012"), 4, 5, 0, 17);
    lendTo(ma, 4, 23);
    SoEintrLogic main(desk->services(), 5);
    auto t = main.FormActivate();
    EXPECT_EQ(t.caption, QStringLiteral("Ausleihe-Sondereintrag A5 (für Anna Berg)"));
    EXPECT_TRUE(t.twoParties);
    EXPECT_TRUE(t.Label19Visible);
    EXPECT_EQ(t.Label20, QStringLiteral("a6"));
    EXPECT_EQ(t.StaticText1, QStringLiteral("Anna Berg"));
    EXPECT_EQ(t.StaticText5, QStringLiteral("Carl Dorn"));
    EXPECT_EQ(t.StaticText3, QStringLiteral("004"));
    EXPECT_EQ(t.Label12,
              QStringLiteral("erhalten, obwohl es nach damaligem Stand ausgeliehen war an -->"));
    EXPECT_EQ(t.Label23, QStringLiteral("Ausleihdatum: 01.12.26"));

    main.SetComment(QStringLiteral("geklärt"));
    EXPECT_EQ(w.g->Sonderliste.FindById(6)->Text, QStringLiteral("geklärt"));
    EXPECT_TRUE(w.g->Modified);

    // A return entry with state 2 for signature XX001 shows one party only, together with the
    // invalid-signature note.
    addEntry(*w.g, 7, 3, 17, QStringLiteral("XX001"), 2, 0, 2);
    t = SoEintrLogic(desk->services(), 7).FormActivate();
    EXPECT_FALSE(t.twoParties);
    EXPECT_EQ(t.StaticText4, QStringLiteral("Die Signatur ist ungültig"));
    EXPECT_EQ(t.Label12,
              QStringLiteral("zurückgegeben, obwohl es nach damaligem Stand nicht existierte!"));
}

// SoAnzFilterFromEdits turns the four edit texts into a filter: a kind text, a person number, a
// date, and either a full copy such as MA012-034 or a bare signature. Empty edits keep every
// entry. SoAnzRowFor gives the texts of one list row.
TEST_F(DeskTest, ListFiltersByKindSignatureCopyAndPerson) {
    addEntry(*w.g, 1, 1, 17, QStringLiteral("MA012"), 34);
    addEntry(*w.g, 2, 0, 23, QStringLiteral("MA012"), 3);
    addEntry(*w.g, 3, 2, 23, QStringLiteral("DE005"), 34);
    addEntry(*w.g, 4, 3, 30, QStringLiteral("MA012"), 34, 0, 0, kKeinSchueler2, Day(2026, 10, 5));
    auto ids = [&](const QString &typ, const QString &nr, const QString &dat, const QString &exm) {
        // The ids are sorted so that only the set that passes the filter is compared, not the list
        // order.
        QList<quint16> r = SoAnzFillList(*w.g, SoAnzFilterFromEdits(*w.g, typ, nr, dat, exm));
        std::sort(r.begin(), r.end());
        return r;
    };
    EXPECT_EQ(ids(QStringLiteral("Ar"), {}, {}, {}), (QList<quint16>{1, 3}));
    EXPECT_EQ(ids({}, {}, {}, {}), (QList<quint16>{1, 2, 3, 4}));
    // A full copy matches only that signature and copy number: entries 1 and 4, not 3 of DE005 or
    // 2 of copy 3.
    EXPECT_EQ(ids({}, {}, {}, QStringLiteral("MA012-034")), (QList<quint16>{1, 4}));
    EXPECT_EQ(ids({}, {}, {}, QStringLiteral("MA012")), (QList<quint16>{1, 2, 4}));
    // Number 23 matches entries 2 and 3, the two entries of person 23.
    EXPECT_EQ(ids({}, QStringLiteral("23"), {}, {}), (QList<quint16>{2, 3}));
    EXPECT_EQ(ids({}, {}, QStringLiteral("05.10.2026"), {}), (QList<quint16>{4}));

    // Return entry 4 gives its kind marker, a three-digit id, a short date, signature and
    // three-digit copy, the person number 030 and the name, last name first.
    const SoAnzRow row = SoAnzRowFor(*w.g, *w.g->Sonderliste.FindById(4));
    EXPECT_EQ(row.typ, QStringLiteral("® R"));
    EXPECT_EQ(row.nr, QStringLiteral("004"));
    EXPECT_EQ(row.datum, QStringLiteral("05.10.26"));
    EXPECT_EQ(row.exemplar, QStringLiteral("MA012-034"));
    EXPECT_EQ(row.ftnr, QStringLiteral("030"));
    EXPECT_EQ(row.person, QStringLiteral("Fink, Eva"));
}

// SoAnzSort orders ids by one column and breaks ties by id. Ids 2 and 4 share copy 200 of
// MA000012, so 2 comes first. Person 99 has no name and sorts last.
TEST(SoAnzSort, ColumnsBreakTiesByNumber) {
    TestWorld w(false);
    w.addSchueler(17, QStringLiteral("Anna"), QStringLiteral("Berg"), QStringLiteral("7a"));
    w.addSchueler(23, QStringLiteral("Carl"), QStringLiteral("Alt"), QStringLiteral("5b"));
    addEntry(*w.g, 1, 0, 17, QStringLiteral("MA000012"), 1000);
    addEntry(*w.g, 2, 3, 23, QStringLiteral("MA000012"), 200);
    addEntry(*w.g, 3, 1, 99, QStringLiteral("DE000005"), 7);
    addEntry(*w.g, 4, 2, 17, QStringLiteral("MA000012"), 200);
    addEntry(*w.g, 5, 1, 17, QStringLiteral("MA000012"), 30);
    QList<quint16> ids{1, 2, 3, 4, 5};
    auto sorted = [&](int col) {
        QList<quint16> r = ids;
        // The copy column compares copy numbers as numbers: 30 before 200 before 1000, although
        // "1000" would sort before "200" as text.
        SoAnzSort(*w.g, r, col);
        return r;
    };
    // Main entries (A, R) first, lending before return, then by number.
    EXPECT_EQ(sorted(0), (QList<quint16>{3, 5, 2, 1, 4}));
    // Copy column: signature, then the copy number as a number.
    EXPECT_EQ(sorted(3), (QList<quint16>{3, 5, 2, 4, 1}));
    // Person column: unknown persons last.
    EXPECT_EQ(sorted(5), (QList<quint16>{2, 1, 4, 5, 3}));
    // For these entries column 6 gives the same order as the person column.
    EXPECT_EQ(sorted(6), (QList<quint16>{2, 1, 4, 5, 3}));
}

// FillExemplarColumns lists the person's copies of one book set and its open main entries. Each
// entry appears as a kind letter plus a two-digit id. Secondary entry 6 is left out, the DE005
// return appears under that set only, and without a set no copies are listed.
TEST_F(DeskTest, GroupDeskColumnsShowCopiesAndOpenMainEntries) {
    lendTo(ma, 3, 17);
    lendTo(ma, 7, 17);
    lendTo(de, 2, 17);
    addEntry(*w.g, 5, 1, 17);
    addEntry(*w.g, 6, 0, 17); // secondary entries are not shown
    addEntry(*w.g, 8, 3, 17, QStringLiteral("DE005"));
    const ExemplarColumns c = FillExemplarColumns(*w.g, *anna, ma);
    EXPECT_EQ(c.exemplare, QStringLiteral("003, 007"));
    EXPECT_EQ(c.sonder, QStringLiteral("A05"));
    EXPECT_EQ(FillExemplarColumns(*w.g, *anna, de).sonder, QStringLiteral("R08"));
    EXPECT_TRUE(FillExemplarColumns(*w.g, *anna, nullptr).exemplare.isEmpty());
}

namespace {
const QString kListeVoll = QStringLiteral(
    "Es können keine weiteren Sondereinträge angelegt werden, alle Eintragsnummern sind "
    "vergeben.\rBitte löschen Sie erledigte Sondereinträge.");

// Fills the special-entry list with ids 1..count (of an unknown person).
void fillIds(TGlobals &g, int count) {
    // Every entry is an unlinked kind 1 entry for person 999 on XX001, so only the number of ids
    // taken matters.
    for (int id = 1; id <= count; ++id)
        g.Sonderliste.Add(std::make_unique<TSoEintrag>(QStringLiteral("XX001"), quint16(1),
                                                       quint16(id), quint16(0), Day(2026, 1, 1),
                                                       quint16(999), kKeinSchueler2, QString(),
                                                       quint8(0), quint8(1)));
}
} // namespace

// With every id taken no entry gets id 0 (the "no partner" value): the user is
// told, nothing is created and nothing else changes.
TEST_F(DeskTest, NoEntryIsCreatedWhenEveryIdIsTaken) {
    // Id 0 means "no partner", so ids run from 1 to 65535. With 65534 taken only one id is free,
    // and the conflict's pair cannot be made: it returns 0 and the copy stays with person 23. A
    // single duplicate-lending entry then takes 65535. After that, both that path and the
    // missing-copy path show the full-list notice and create nothing.
    DeskServices &s = desk->services();
    lendTo(ma, 4, 23);
    fillIds(*w.g, 65534); // one id left, a linked pair needs two
    IrrtumLogic pair(s, 17, QStringLiteral("MA012"), 4, true, QString());
    prompts.expect(kListeVoll);
    EXPECT_EQ(pair.Button2Click(QString()), 0);
    EXPECT_EQ(w.g->Sonderliste.Count(), 65534);
    EXPECT_EQ(copy(ma, 4)->Schueler, 23);

    // The last id is still given out ...
    quint16 id = 0;
    const QString doppelt = QStringLiteral(
        "Nach aktuellem Stand hat Carl Dorn genau diese Exemplar bereits erhalten!\rSie können "
        "daher auf die erneute Ausleihe verzichten oder einen Ausleihe-Sondereintrag "
        "einrichten.\r\rMöchten Sie einen Sondereintrag einrichten?");
    prompts.expect(doppelt, Yes());
    EXPECT_TRUE(AskDoppelteAusleihe(s, *copy(ma, 4), *carl, QString(), id));
    EXPECT_EQ(id, 65535);

    // ... and then no further one, on any path.
    prompts.expect(doppelt, Yes());
    prompts.expect(kListeVoll);
    id = 0;
    EXPECT_FALSE(AskDoppelteAusleihe(s, *copy(ma, 4), *carl, QString(), id));
    QString nummer = QStringLiteral("11");
    prompts.expect(QStringLiteral("Möchten Sie dem Buchsatz MA012 Exemplare hinzufügen?\r\r"
                                  "JA: Exemplare 11 bis 11 ergänzen\r"
                                  "NEIN: Ausleihe-Sondereintrag erzeugen\r"
                                  "ABBRECHEN: Eingabe verwerfen"),
                   No());
    prompts.expect(kListeVoll);
    EXPECT_EQ(AskFehlendesExemplar(s, *ma, nummer, *anna, QString(), id, true), DeskResult::Cancel);
    EXPECT_EQ(w.g->Sonderliste.Count(), 65535);
    // No entry was ever given the no-partner id 0.
    EXPECT_EQ(w.g->Sonderliste.FindById(0), nullptr);
}

// Copy numbers are 16-bit: a larger typed number adds no copies and makes no entry.
TEST_F(DeskTest, CopyNumberBeyondSixteenBitsIsRefused) {
    // Numbers over 65535 show a "zu groß" notice and clear the typed text. 99999999999 also lies
    // beyond 32 bits. No copy and no entry is added.
    DeskServices &s = desk->services();
    quint16 id = 0;
    for (const QString &typed : {QStringLiteral("65536"), QStringLiteral("99999999999")}) {
        QString nummer = typed;
        prompts.expect(QStringLiteral("Die Exemplarnummer ") + typed +
                       QStringLiteral(" ist zu groß."));
        EXPECT_EQ(AskFehlendesExemplar(s, *ma, nummer, *anna, QString(), id, true),
                  DeskResult::Cancel);
        EXPECT_TRUE(nummer.isEmpty());
    }
    // The set still has the ten copies the fixture gave it.
    EXPECT_EQ(ma->Exemplare.Count(), 10);
    EXPECT_TRUE(w.g->Sonderliste.IsEmpty());

    // The desk's number field takes no more digits than the edit allows, also when pasted.
    typeField(DeskField::EdNum, QStringLiteral("1234567"));
    // NrLen caps the edit, so only the first NrLen characters are kept.
    EXPECT_EQ(m().EdNum.text, QStringLiteral("1234567").left(w.g->NrLen));
}
