// The desk's print commands: the question after a new special entry, and the
// notes and lists printed from the special-entry dialogs.

#include "reports/PrintTargetRecording.h"
#include "reports/UDruckenSonder.h"
#include "tests/lending/DeskFixture.h"

namespace {
// Fixture for the print paths. The recording target keeps each job's title and canvas instead of
// printing. SetUp hands the report environment to the host and turns on the option that makes a
// new special entry ask whether it should be printed.
struct PrintDesk : DeskTest {
    PrintDevice dev{*w.g};
    RecordingPrintTarget target;
    ReportEnv env{*w.g, dev, target, prompts, QString()};
    void SetUp() override {
        host.env = &env;
        w.g->SondereintragDrucken = true;
    }
    // A conflict at the desk that ends with an entry: "Ausleihe über Sondereintrag".
    quint16 conflict(bool lending) {
        // Copy 4 of MA012 first goes to person 23, so lending it to person 17, or taking it back
        // from person 17, becomes a conflict.
        lendTo(ma, 4, 23);
        IrrtumLogic l(desk->services(), 17, QStringLiteral("MA012"), 4, lending, QString());
        // In return mode the dialog also asks whether the copy goes back into stock; answering No
        // keeps it out.
        if (!lending)
            prompts.expect(QString::fromUtf16(u"Bei Anna Berg und Carl Dorn wird ein "
                                              u"Sondereintrag erzeugt.\r\rSoll außerdem das "
                                              u"Exemplar als wieder verfügbar in den Bestand "
                                              u"übernommen werden?"),
                           MsgButton::No);
        EXPECT_EQ(l.Button2Click(QString()), DeskResult::Entry);
        // The id of the entry just made, so the tests can name it in the notification and in the
        // list print.
        return l.Eintrag;
    }
};

const QString kQuestionCaption = QStringLiteral("Drucken?");
} // namespace

// Yes on the print question gives exactly one job titled "Sondereintrag", whose canvas holds the
// entry's marker text. The question is shown with the question icon.
TEST_F(PrintDesk, QuestionAfterALendingConflictAndYesPrintsTheNote) {
    const quint16 id = conflict(true);
    // The full expectation fixes the caption and the Yes/No buttons along with the text.
    prompts.expectFull({QString::fromUtf16(u"Soll der Sachverhalt des soeben erzeugten "
                                           u"Sondereintrags\r(MA012-004 entliehen an Anna Berg,"
                                           u"\rProblem: Buch ist nicht verfügbar)\rausgedruckt "
                                           u"werden?"),
                        MsgButton::Yes, kQuestionCaption, MsgButtons::YesNo, MsgButton::No});
    NotifySondereintragAdded(desk->services(), id);
    ASSERT_EQ(target.jobs.size(), 1u);
    EXPECT_EQ(target.jobs[0].title, QStringLiteral("Sondereintrag"));
    EXPECT_NE(target.jobs[0].canvas->findText(QString::fromUtf16(u"(® A 001)")), nullptr);
    EXPECT_EQ(prompts.shown.back().icon, MsgIcon::Question);
}

// No prints nothing, yet the data is still marked modified. With the option turned off, the
// notification asks nothing at all, because no further prompt is queued for it.
TEST_F(PrintDesk, QuestionAfterAReturnConflictAndNoPrintsNothing) {
    const quint16 id = conflict(false);
    prompts.expect(QString::fromUtf16(u"Soll der Sachverhalt des soeben erzeugten "
                                      u"Sondereintrags\r(MA012-004 zurück von Anna Berg,\rProblem: "
                                      u"Buch ist von anderem Schüler entliehen)\rausgedruckt "
                                      u"werden?"),
                   MsgButton::No);
    NotifySondereintragAdded(desk->services(), id);
    EXPECT_TRUE(target.jobs.empty());
    EXPECT_TRUE(w.g->Modified);
    // Without the option nothing is asked.
    w.g->SondereintragDrucken = false;
    NotifySondereintragAdded(desk->services(), id);
    EXPECT_TRUE(target.jobs.empty());
}

// DruckenFrageText words the problem by kind and state. Kind 1 reads "entliehen an", kind 3
// "zurück von", and state 2 always reads "existiert nicht". In state 0 a second person decides the
// wording. For example, kind 3 with person 23 reads "von anderem Schüler entliehen", while kind 3
// with kKeinSchueler2 reads "ausgemustert".
TEST_F(PrintDesk, ProblemWordsByKindAndState) {
    struct Case {
        int art, zustand;
        quint16 schueler2;
        const char16_t *words;
    };
    const Case cases[] = {
        {1, 0, 23, u"entliehen an Anna Berg,\rProblem: Buch ist nicht verfügbar"},
        {1, 1, 23, u"entliehen an Anna Berg,\rProblem: Buch ist nicht verfügbar"},
        {1, 2, kKeinSchueler2, u"entliehen an Anna Berg,\rProblem: Buch existiert nicht"},
        {1, 0, kKeinSchueler2, u"entliehen an Anna Berg,\rProblem: Buch ist ausgemustert"},
        {3, 1, 23, u"zurück von Anna Berg,\rProblem: Buch ist nicht ausgeliehen"},
        {3, 0, 23, u"zurück von Anna Berg,\rProblem: Buch ist von anderem Schüler entliehen"},
        {3, 2, kKeinSchueler2, u"zurück von Anna Berg,\rProblem: Buch existiert nicht"},
        {3, 0, kKeinSchueler2, u"zurück von Anna Berg,\rProblem: Buch ist ausgemustert"},
    };
    for (const Case &c : cases) {
        const TSoEintrag e(QStringLiteral("DE005"), 7, 1, 0, Day(2026, 12, 1), 17, c.schueler2,
                           QString(), quint8(c.zustand), quint8(c.art));
        EXPECT_EQ(DruckenFrageText(*w.g, e),
                  QString::fromUtf16(u"Soll der Sachverhalt des soeben erzeugten "
                                     u"Sondereintrags\r(DE005-007 ") +
                      QString::fromUtf16(c.words) + QStringLiteral(")\rausgedruckt werden?"))
            << c.art << "/" << c.zustand;
    }
}

// An unusable printer is reported where the program would otherwise stay silent.
TEST_F(PrintDesk, YesWithoutAPrinterSaysDruckerproblem) {
    // No device capabilities stands for an unusable printer. Both the answered question and the
    // list print then show "Druckerproblem" and make no job.
    target.deviceCaps = std::nullopt;
    const quint16 id = conflict(true);
    prompts.expect(DruckenFrageText(*w.g, *w.g->Sonderliste.FindById(id)), MsgButton::Yes);
    prompts.expect(QStringLiteral("Druckerproblem"));
    NotifySondereintragAdded(desk->services(), id);
    prompts.expect(QStringLiteral("Druckerproblem"));
    DruckeSondereintraege(desk->services(), {id});
    EXPECT_TRUE(target.jobs.empty());
}

TEST_F(PrintDesk, ListPrintsTheGivenOrder) {
    const quint16 id = conflict(true);
    // The lending conflict makes a linked pair, so id + 1 is its second entry. The list follows
    // the given order, not the ids, which places 002 above 001 on the canvas.
    DruckeSondereintraege(desk->services(), {quint16(id + 1), id});
    ASSERT_EQ(target.jobs.size(), 1u);
    EXPECT_EQ(target.jobs[0].title, QString::fromUtf16(u"Bücherei: Sondereinträge"));
    const auto *first = target.jobs[0].canvas->findText(QStringLiteral("002"));
    const auto *second = target.jobs[0].canvas->findText(QStringLiteral("001"));
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->y(), second->y());
    // The chosen-printer note names the fixture's device.
    EXPECT_EQ(GewaehlterDruckerHinweis(desk->services()),
              QString::fromUtf16(u"Gewählter Drucker: Testdrucker"));
}
