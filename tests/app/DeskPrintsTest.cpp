// The group desks' print items end to end: the desk's command in the real
// window, the main window's print hook and the report on a recording printer.

#include "lending/UKAusl.h"
#include "lending/UKurs.h"
#include "reports/PrintTargetRecording.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Grade 8 in two classes, grade 9 in one, grade 12 in class 12 and in a
// class named by the grade's label (QII). MA012 is lent in 8a and in 12.
void BuildGrades(TGlobals &g) {
    auto b = std::make_unique<TBuchSatz>(QStringLiteral("Mathematik"), QStringLiteral("A"),
                                         QStringLiteral("V"), QStringLiteral("MA012"),
                                         QStringLiteral("20,00"), QString());
    for (int i = 1; i <= 10; ++i)
        b->AddExemplar(std::make_unique<TExemplar>(i, 0, QString(), 0, 0, 0, true, nullptr));
    b->FindExemplar(1)->Ausleihen(41, DateToDateTime(QDate(2026, 9, 1)));
    b->FindExemplar(2)->Ausleihen(61, DateToDateTime(QDate(2026, 9, 1)));
    g.Buchliste.Add(std::move(b));
    const struct {
        int nr;
        const char *vor, *nach, *klasse;
    } persons[] = {{41, "Anna", "Acker", "8a"}, {42, "Bert", "Bach", "8a"},
                   {43, "Carl", "Chor", "8b"},  {51, "Dora", "Dahl", "9a"},
                   {61, "Emil", "Esch", "12"},  {62, "Frida", "Falk", "QII"}};
    for (const auto &p : persons)
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
            QString::fromUtf8(p.vor), QString(), QString::fromUtf8(p.nach),
            QString::fromUtf8(p.klasse), quint16(p.nr)));
}

// A printer whose jobs can be refused, as when the user cancels the job.
class Printer : public RecordingPrintTarget {
public:
    Canvas *beginDoc(const QString &title, const QString &fileName) override {
        if (refuse) {
            ++refused;
            return nullptr;
        }
        return RecordingPrintTarget::beginDoc(title, fileName);
    }
    bool refuse = false;
    int refused = 0;
};

const QString kLeereListe =
    S(u"Sie haben keine gültige Buchsignatur gewählt,\rum die Ausleihe der Exemplare zu "
      u"drucken.\r\rMöchten Sie eine ansonsten leere Klassenliste drucken,\rin der von Hand "
      u"Ausleihen / Rückgaben eingetragen werden können?");

struct DeskPrints : ::testing::Test {
    GuiHarness h{true};
    Printer printer;
    void SetUp() override {
        h.printTarget = &printer;
        h.writeDataFile(BuildGrades);
        ASSERT_TRUE(h.start());
        h.g().JahrgangsAusleihe = true;
    }
    template <class T> static T *w(QWidget *d, const char *name) {
        T *c = d->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void klassenDesk(std::function<void(TFKAusl *)> act) {
        EXPECT_TRUE(h.runDialog<TFKAusl>(h.ui()->Button4, "Button1", std::move(act)));
    }
    void kursDesk(std::function<void(TFKurs *)> act) {
        EXPECT_TRUE(h.runDialog<TFKurs>(h.ui()->Button2, "BClos", std::move(act)));
    }
    static void choose(TFKAusl *d, const QString &label) {
        QListWidget *lb = w<QListWidget>(d, "KlassenLB");
        const QList<QListWidgetItem *> found = lb->findItems(label, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << label.toStdString();
        lb->setCurrentItem(found.first());
    }
    // The set typed into the desk's empty signature field (a set still
    // shown is kept).
    void signatur(QWidget *d, const QString &sig) {
        QLineEdit *e = w<QLineEdit>(d, "Edit1");
        if (e->text() == sig)
            return;
        ASSERT_TRUE(e->text().isEmpty());
        e->setFocus();
        h.type(sig);
        ASSERT_EQ(e->text(), sig);
    }
    // Checks the row of a person in the class desk's list.
    static void check(TFKAusl *d, const QString &name) {
        QTreeWidget *lv = w<QTreeWidget>(d, "LvSc");
        for (int i = 0; i < lv->topLevelItemCount(); ++i)
            if (lv->topLevelItem(i)->text(1) == name)
                return lv->topLevelItem(i)->setCheckState(0, Qt::Checked);
        ADD_FAILURE() << name.toStdString();
    }
    // The texts of a job's page, in drawing order.
    QStringList page(size_t job, int nr) const {
        QStringList r;
        for (const auto *c : printer.jobs.at(job).canvas->texts())
            if (c->page == nr)
                r.append(c->text);
        return r;
    }
    int pages(size_t job) const { return printer.jobs.at(job).canvas->page(); }
};

} // namespace

// "Klassenliste drucken" in grade-year mode without a set: below the first
// upper grade one sheet per class of the grade; from it on one grade sheet
// with each member's class beside the name (the grade's label or its number).
TEST_F(DeskPrints, EmptyGradeYearSheetListsEveryMember) {
    h.prompts.expect(kLeereListe, MsgButton::Yes);
    h.prompts.expect(kLeereListe, MsgButton::Yes);
    klassenDesk([&](TFKAusl *d) {
        w<QRadioButton>(d, "RJhg")->click();
        choose(d, S(u" 8"));
        d->KlDru2->trigger();
        choose(d, S(u"QII"));
        d->KlDru2->trigger();
    });
    h.g().Stufenwahl = false; // the grade by its number
    h.prompts.expect(kLeereListe, MsgButton::Yes);
    klassenDesk([&](TFKAusl *d) {
        w<QRadioButton>(d, "RJhg")->click();
        choose(d, S(u"12"));
        d->KlDru2->trigger();
    });
    ASSERT_EQ(printer.jobs.size(), 3u);
    // Grade 8: 8a and 8b, each on its own page.
    EXPECT_EQ(pages(0), 2);
    const QStringList p1 = page(0, 1), p2 = page(0, 2);
    for (const char16_t *t : {u"8a", u"Klasse:", u"Acker, Anna", u"Bach, Bert"})
        EXPECT_TRUE(p1.contains(S(t))) << S(t).toStdString() << "\n" << p1.join(u'|').toStdString();
    for (const char16_t *t : {u"8b", u"Klasse:", u"Chor, Carl"})
        EXPECT_TRUE(p2.contains(S(t))) << S(t).toStdString() << "\n" << p2.join(u'|').toStdString();
    EXPECT_FALSE(p1.contains(S(u"Chor, Carl")));
    EXPECT_FALSE(p1.contains(S(u"Dahl, Dora")) || p2.contains(S(u"Dahl, Dora")));
    // Grade 12 by its label and by its number: one grade sheet.
    for (size_t job : {size_t(1), size_t(2)}) {
        EXPECT_EQ(printer.jobs[job].title, S(u"Jahrgangsausleihe für 12"));
        EXPECT_EQ(pages(job), 1);
        const QStringList t = page(job, 1);
        for (const char16_t *x :
             {u"Jahrgangsstufe:", u"12", u"Esch, Emil", u"Falk, Frida", u"(QII)"})
            EXPECT_TRUE(t.contains(S(x))) << S(x).toStdString() << "\n"
                                          << t.join(u'|').toStdString();
        EXPECT_FALSE(t.contains(S(u"(12)"))); // class 12 shows nothing beside the name
        EXPECT_FALSE(t.contains(S(u"Acker, Anna")));
    }
}

// The class sheet without a set (after Yes) and with one, in class and in
// grade-year mode, and the list of the last lendings.
TEST_F(DeskPrints, ClassDeskSheets) {
    h.prompts.expect(kLeereListe, MsgButton::Yes);
    klassenDesk([&](TFKAusl *d) {
        choose(d, S(u"8b"));
        d->KlDru2->trigger();
        choose(d, S(u"8a"));
        signatur(d, S(u"MA012"));
        d->KlDru2->trigger();
        w<QRadioButton>(d, "RJhg")->click();
        choose(d, S(u"QII"));
        d->KlDru2->trigger();
        h.prompts.expectFull({S(u"Seit dem letzten Anzeigen dieses Fensters wurden keine neuen "
                                u"Ausleihen eingegeben."),
                              MsgButton::Ok, S(u"Es wird nichts gedruckt:"), std::nullopt,
                              std::nullopt});
        d->LetzteAusleihenDrucken->trigger();
        // Frida gets copy 5; the list of the last lendings shows her.
        check(d, S(u"Falk, Frida"));
        w<QLineEdit>(d, "Edit2")->setFocus();
        h.type(S(u"5\r\r"));
        ASSERT_EQ(h.g().Buchliste.FindBySignatur(S(u"MA012"))->FindExemplar(5)->Schueler, 62);
        d->LetzteAusleihenDrucken->trigger();
    });
    ASSERT_EQ(printer.jobs.size(), 4u);
    EXPECT_EQ(printer.jobs[0].title, S(u"Klassenausleihe für 8b"));
    EXPECT_TRUE(page(0, 1).contains(S(u"Chor, Carl")));
    EXPECT_FALSE(page(0, 1).contains(S(u"Buchsatz:")));
    EXPECT_EQ(printer.jobs[1].title, S(u"Klassenausleihe für 8a"));
    EXPECT_TRUE(page(1, 1).contains(S(u"Acker, Anna")));
    EXPECT_TRUE(page(1, 1).contains(S(u"001")));
    EXPECT_FALSE(page(1, 1).contains(S(u"Bach, Bert"))); // no copy, no row
    EXPECT_EQ(printer.jobs[2].title, S(u"Jahrgangsausleihe für 12"));
    EXPECT_TRUE(page(2, 1).contains(S(u"Esch, Emil")));
    EXPECT_TRUE(page(2, 1).contains(S(u"002")));
    EXPECT_EQ(printer.jobs[3].title, S(u"Aktuelle Ausleihe"));
    EXPECT_TRUE(
        page(3, 1).contains(S(u"Ausleiher von MA012 aus Jhg. QII am 12.12.26 um 10:00:00")));
    EXPECT_TRUE(page(3, 1).contains(S(u"Falk, Frida")));
    EXPECT_TRUE(page(3, 1).contains(S(u"005")));
}

// The course desk's grade-year sheet: refused without a set and for a grade
// without persons; below the first upper grade the sheets of the classes that
// hold a copy.
TEST_F(DeskPrints, CourseDeskGradeYearSheet) {
    kursDesk([&](TFKurs *d) {
        h.prompts.expect(
            S(u"Wählen Sie die gültige Signatur,\rfür die Sie die Ausleihe drucken möchten."));
        d->AuslDr1->trigger();
        signatur(d, S(u"MA012"));
        w<QComboBox>(d, "ComboBox1")->setCurrentIndex(1); // grade 5: nobody
        h.prompts.expect(S(u"Im gewählten Jahrgang sind keine Schüler registriert,\rdaher wird "
                           u"der Druckauftrag abgelehnt."));
        d->AuslDr1->trigger();
        w<QComboBox>(d, "ComboBox1")->setCurrentIndex(4); // grade 8
        d->AuslDr1->trigger();
    });
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].title, S(u"Buchsätze in einer Klassenstufe"));
    EXPECT_EQ(pages(0), 1); // 8b holds no copy
    EXPECT_TRUE(page(0, 1).contains(S(u"8a")));
    EXPECT_TRUE(page(0, 1).contains(S(u"Acker, Anna")));
}

// A grade below the first upper grade in which no class holds a copy of the
// set prints nothing and says so, at both desks, as does a grade without
// members; a job the printer does not start says nothing.
TEST_F(DeskPrints, GradeYearWithoutCopiesSaysSo) {
    const QString nichts =
        S(u"In keiner Klasse des Jahrgangs 9 ist ein Exemplar des Buchsatzes MA012 ausgeliehen.");
    const FakePrompts::Expect gesagt{nichts, MsgButton::Ok, S(u"Es wird nichts gedruckt:"),
                                     std::nullopt, std::nullopt};
    h.prompts.expectFull(gesagt);
    kursDesk([&](TFKurs *d) {
        w<QComboBox>(d, "ComboBox1")->setCurrentIndex(5); // grade 9
        signatur(d, S(u"MA012"));
        d->AuslDr1->trigger();
    });
    h.prompts.expectFull(gesagt);
    klassenDesk([&](TFKAusl *d) {
        w<QRadioButton>(d, "RJhg")->click();
        choose(d, S(u" 9"));
        signatur(d, S(u"MA012"));
        d->KlDru2->trigger();
    });
    // Without a set, a grade with nobody in it.
    h.prompts.expect(kLeereListe, MsgButton::Yes);
    h.prompts.expect(S(u"Im gewählten Jahrgang sind keine Schüler registriert,\rdaher wird der "
                       u"Druckauftrag abgelehnt."));
    klassenDesk([&](TFKAusl *d) {
        w<QRadioButton>(d, "RJhg")->click();
        choose(d, S(u"E")); // grade 10
        d->KlDru2->trigger();
    });
    EXPECT_TRUE(printer.jobs.empty());
    // A job the printer does not start is no grade without copies.
    printer.refuse = true;
    kursDesk([&](TFKurs *d) {
        w<QComboBox>(d, "ComboBox1")->setCurrentIndex(4); // grade 8
        signatur(d, S(u"MA012"));
        d->AuslDr1->trigger();
    });
    klassenDesk([&](TFKAusl *d) {
        choose(d, S(u"8a"));
        signatur(d, S(u"MA012"));
        d->KlDru2->trigger();
    });
    EXPECT_EQ(printer.refused, 2);
}

// A printer that cannot be read is reported by every print item of the desks.
TEST_F(DeskPrints, UnusablePrinterIsReported) {
    printer.deviceCaps = std::nullopt;
    h.prompts.expect(S(u"Druckerproblem"));
    kursDesk([&](TFKurs *d) {
        signatur(d, S(u"MA012"));
        d->AuslDr1->trigger();
    });
    h.prompts.expect(S(u"Druckerproblem"));
    h.prompts.expect(S(u"Druckerproblem"));
    klassenDesk([&](TFKAusl *d) {
        choose(d, S(u"8a"));
        signatur(d, S(u"MA012"));
        d->KlDru2->trigger();
        w<QRadioButton>(d, "RJhg")->click();
        choose(d, S(u" 8"));
        signatur(d, S(u"MA012"));
        check(d, S(u"Bach, Bert"));
        w<QLineEdit>(d, "Edit2")->setFocus();
        h.type(S(u"6\r\r"));
        d->LetzteAusleihenDrucken->trigger();
    });
    EXPECT_TRUE(printer.jobs.empty());
}
