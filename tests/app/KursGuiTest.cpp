// The course desk and the multiple-return dialog through the real windows:
// opened from page TS1, driven key by key to the focused widget.

#include "lending/KursDesk.h"
#include "lending/UDesk.h"
#include "lending/UKurs.h"
#include "lending/UMultiRueck.h"
#include "platform/FileOps.h"
#include "records/DataFile.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Grade year 12 holds persons 17, 23 and 25, and 13 holds only 30. MA012 has copies 1..10.
void BuildSchool(TGlobals &g) {
    auto b = std::make_unique<TBuchSatz>(QStringLiteral("Mathematik 12"), QStringLiteral("A"),
                                         QStringLiteral("V"), QStringLiteral("MA012"),
                                         QStringLiteral("20,00"), QString());
    for (int i = 1; i <= 10; ++i)
        b->AddExemplar(std::make_unique<TExemplar>(i, 0, QString(), 0, 0, 0, true, nullptr));
    g.Buchliste.Add(std::move(b));
    const struct {
        int nr;
        const char *vor, *nach, *klasse;
    } persons[] = {{17, "Anna", "Berg", "12"},
                   {23, "Carl", "Dorn", "12"},
                   {25, "Ida", "Bohm", "12"},
                   {30, "Eva", "Fink", "13"}};
    // AddSorted puts Berg in the first row, which later checks read as row 0.
    for (const auto &p : persons)
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
            QString::fromUtf8(p.vor), QString(), QString::fromUtf8(p.nach),
            QString::fromUtf8(p.klasse), quint16(p.nr)));
}

struct KursGui : ::testing::Test {
    GuiHarness h{true};
    void SetUp() override {
        h.writeDataFile(BuildSchool);
        ASSERT_TRUE(h.start());
    }
    TExemplar *copy(int nr) const {
        return h.g().Buchliste.FindBySignatur(QStringLiteral("MA012"))->FindExemplar(nr);
    }
    // Opens the desk with the button and runs `act` on it while it is up.
    void open(QPushButton *button, std::function<void(TFKurs *)> act) {
        // BClos is the object name of the dialog's close button, the same button that
        // CloseQueryAnswers clicks.
        EXPECT_TRUE(h.runDialog<TFKurs>(button, "BClos", std::move(act)));
    }
    static QString focusName() {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    // T defaults to QLineEdit, so child(d, "Edit6") returns a line edit without naming the type.
    template <class T = QLineEdit> static T *child(QWidget *d, const char *name) {
        T *w = d->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The saved data file read back.
    std::unique_ptr<TGlobals> reread() {
        auto g = std::make_unique<TGlobals>(&h.clock, h.dir());
        QtFileOps ops;
        LoadDataFile(*g, h.dataFile(), ops);
        return g;
    }
    // Keeps the reread globals in m_saved so the returned pointer stays valid until the next call
    // replaces them.
    TExemplar *savedCopy(int nr) {
        m_saved = reread();
        return m_saved->Buchliste.FindBySignatur(QStringLiteral("MA012"))->FindExemplar(nr);
    }
    std::unique_ptr<TGlobals> m_saved;
};

} // namespace

// The group page is checked without opening either desk.
TEST_F(KursGui, GroupPageShowsBothDesks) {
    EXPECT_EQ(h.ui()->GroupBox1->title(), QStringLiteral("Kurs"));
    EXPECT_EQ(h.ui()->GroupBox3->title(), QStringLiteral("Klasse"));
    EXPECT_TRUE(h.ui()->Label8->text().startsWith(QStringLiteral("Die Schüler der Klasse sind")));
}

TEST_F(KursGui, ScannerSessionLendsToThreeAndTakesBack) {
    open(h.ui()->Button2, [&](TFKurs *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("AUSLEIHE für einen Kurs"));
        EXPECT_EQ(focusName(), QStringLiteral("ComboBox1"));
        EXPECT_TRUE(d->AuslDr1->isVisible()) << "the grade-year sheet can be printed";
        // "$" marks a scanned copy and "%" a scanned person number. The final check shows that
        // copies 1, 2 and 3 went to 17, 23 and 25.
        h.type(QStringLiteral("$MA012001\r%017\r\rneu\r"));
        // For 23 and 25 the person is scanned before the copy, so both orders are exercised.
        h.type(QStringLiteral("%023\r$MA012002\r%025\r$MA012003\r"));
        auto *lv = child<QTreeWidget>(d, "LV");
        ASSERT_EQ(lv->topLevelItemCount(), 3);
        EXPECT_EQ(lv->topLevelItem(0)->text(2), QStringLiteral("001")); // Berg
        // The lending message writes MA012-3 while the return message writes MA012-0003, and both
        // formats are pinned here.
        EXPECT_EQ(child<QStatusBar>(d, "SB")->currentMessage(),
                  QStringLiteral("Letzte Aktion: Ausleihe von MA012-3 an Ida Bohm"));
        // Wechs1 switches the open dialog to return mode without closing it.
        d->Wechs1->trigger();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("RÜCKGABE für einen Kurs"));
        // A return scan fills Edit6 with the three-digit number, L10 reports Ok, and focus waits
        // in Edit8.
        h.type(QStringLiteral("$MA012001\r"));
        EXPECT_EQ(child(d, "Edit6")->text(), QStringLiteral("001"));
        EXPECT_EQ(child<QLabel>(d, "L10")->text(), QStringLiteral("Ok"));
        EXPECT_EQ(focusName(), QStringLiteral("Edit8"));
        // Each scan is confirmed by Return. After the last one, focus goes back to Edit6.
        h.type(QStringLiteral("\r$MA012002\r\r$MA012003\r\r"));
        EXPECT_EQ(child<QStatusBar>(d, "SB")->currentMessage(),
                  QStringLiteral("Letzte Aktion: Rückgabe von MA012-0003 durch Ida Bohm"));
        EXPECT_EQ(focusName(), QStringLiteral("Edit6"));
    });
    // Returned copies keep their last holder number, so Schueler still reads 17, 23 and 25.
    for (int nr : {1, 2, 3}) {
        EXPECT_TRUE(copy(nr)->Zurueck) << nr;
        EXPECT_EQ(copy(nr)->Schueler, nr == 1 ? 17 : (nr == 2 ? 23 : 25));
    }
    // Closed without pending input: the temporary file holds the bookings and
    // the idle autosave will save them.
    EXPECT_TRUE(h.g().Modified);
    EXPECT_TRUE(h.main()->autosaveActive());
    // The temporary file is named after the set signature, with a leading ~ and a .tmp suffix, in
    // the data directory.
    EXPECT_TRUE(QFile::exists(h.dir() + QStringLiteral("~MA012.tmp")));
}

// A person outside the grade year: the answer Yes leads to the single desk's return tab.
TEST_F(KursGui, ChangeToTheSingleDesk) {
    // The prompt is matched character for character, including the mixed \r and \r\n breaks, so
    // any change to its wording fails here.
    h.prompts.expect(QStringLiteral("Zur Nummer 30 gehört Eva Fink aus der Klasse 13.\rSie "
                                    "müssen die Nummer oder den Jahrgang korrigieren.\r\n\r\n"
                                    "Oder möchten Sie zur Einzelrückgabe wechseln?"),
                     MsgButton::Yes);
    bool closed = false;
    open(h.ui()->Button3, [&](TFKurs *d) {
        // %030 scans Eva Fink of grade year 13 while the desk serves grade year 12, which raises
        // the prompt.
        h.type(QStringLiteral("\rMA012\r%030\r"));
        // Visibility is read inside the callback, because the dialog is gone once open returns.
        closed = !d->isVisible();
    });
    EXPECT_TRUE(closed);
    // Index 1 of the desk's tab control is the return tab on page TS2.
    EXPECT_EQ(h.ui()->PC->currentWidget(), h.ui()->TS2);
    EXPECT_EQ(h.main()->desk()->TabCtrlAuslRueck()->currentIndex(), 1);
    // Focus reaches ESuchNumm only once the main window is active again, so the check polls with
    // waitFor.
    h.main()->activateWindow();
    EXPECT_TRUE(h.waitFor([] { return focusName() == QStringLiteral("ESuchNumm"); }));
}

// Closing with a copy in the field: 2 stays, 1 books and saves, 5 leaves it.
TEST_F(KursGui, CloseQueryAnswers) {
    // takeFirst hands out the answers in order: the first query gets Abbrechen, the second
    // Ausfuehren.
    QList<PendingAnswer> answers{PendingAnswer::Abbrechen, PendingAnswer::Ausfuehren};
    h.dialogs.onPendingInput = [&](int, const QString &aktion) {
        EXPECT_EQ(aktion, QStringLiteral("Ausleihe"));
        return answers.takeFirst();
    };
    open(h.ui()->Button2, [&](TFKurs *d) {
        // 004 is typed without Return, so copy 4 is still pending in the field when close is
        // clicked.
        h.type(QStringLiteral("\rMA012\r%017\r004"));
        auto *close = child<QPushButton>(d, "BClos");
        // Abbrechen keeps the dialog open. The second click gets Ausfuehren, which books copy 4 to
        // 17 and closes.
        close->click();
        EXPECT_TRUE(d->isVisible());
        close->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(copy(4)->Schueler, 17);
    // Booking on close saves at once: Modified is false and the file on disk already has copy 4 at
    // 17.
    EXPECT_FALSE(h.g().Modified);
    EXPECT_EQ(savedCopy(4)->Schueler, 17);
    // The answers are refilled and the callback replaced to expect the return action. With
    // Ignorieren, copy 4 stays lent.
    answers = {PendingAnswer::Ignorieren};
    h.dialogs.onPendingInput = [&](int, const QString &aktion) {
        EXPECT_EQ(aktion, QStringLiteral("Rückgabe"));
        return answers.takeFirst();
    };
    open(h.ui()->Button3, [&](TFKurs *) { h.type(QStringLiteral("\rMA012\r%017\r")); });
    EXPECT_FALSE(copy(4)->Zurueck);
}

// Correction through TFMultiRueck: a comment edited and then cancelled is in the saved file.
TEST_F(KursGui, CancelledCommentEditIsSaved) {
    // Copy 3 is lent on the clock's today and copy 4 on an earlier date, giving one checked and
    // one unchecked row in the correction list.
    copy(3)->Ausleihen(17, h.g().Heute());
    copy(4)->Ausleihen(17, DateToDateTime(QDate(2026, 9, 1)));
    open(h.ui()->Button2, [&](TFKurs *d) {
        // multiRueckInput is the hook for the comment prompt. The lambda checks caption, prompt
        // and the empty old comment, then returns the new text.
        d->multiRueckInput = [](const QString &caption, const QString &prompt,
                                const QString &value) -> std::optional<QString> {
            EXPECT_EQ(caption, QStringLiteral("Kommentar bearbeiten"));
            EXPECT_EQ(prompt, QStringLiteral("Kommentar für Exemplar 004"));
            EXPECT_TRUE(value.isEmpty());
            return QStringLiteral("Rücken lose");
        };
        h.type(QStringLiteral("\rMA012\r%017\r"));
        // The callback is registered before BKorr is clicked, because the modal dialog blocks
        // until it closes.
        h.onModal<TFMultiRueck>([&](TFMultiRueck *m) {
            EXPECT_EQ(m->windowTitle(), QStringLiteral("Ausleihe-Korrektur"));
            auto *lv = child<QTreeWidget>(m, "ListView1");
            ASSERT_EQ(lv->topLevelItemCount(), 2);
            EXPECT_EQ(lv->topLevelItem(0)->checkState(0), Qt::Checked); // today
            EXPECT_EQ(lv->topLevelItem(1)->checkState(0), Qt::Unchecked);
            lv->setCurrentItem(lv->topLevelItem(1));
            // The double-click on row 1 edits copy 4's comment through multiRueckInput, and column
            // 2 shows it at once.
            m->ListView1DblClick();
            EXPECT_EQ(lv->topLevelItem(1)->text(2), QStringLiteral("Rücken lose"));
            // Abbruch closes the dialog, yet the edited comment survives, as the saved file shows
            // below. Copy 3 is not returned.
            child<QPushButton>(m, "Button1")->click(); // "Abbruch"
        });
        child<QPushButton>(d, "BKorr")->click();
    });
    EXPECT_FALSE(copy(3)->Zurueck);
    ASSERT_TRUE(h.main()->autosaveActive());
    // Calling the timer slot directly runs the autosave without waiting for idle time.
    h.main()->Timer1Timer(); // the idle autosave
    EXPECT_EQ(savedCopy(4)->Kommentar, QStringLiteral("Rücken lose"));
}

// Return mode of TFMultiRueck: the checked copies go back, comments cleared.
TEST_F(KursGui, MultipleReturnDialog) {
    for (int nr : {3, 7})
        copy(nr)->Ausleihen(17, DateToDateTime(QDate(2026, 9, 1)));
    // The old comment on copy 7 must be cleared by the return.
    copy(7)->Kommentar = QStringLiteral("alt");
    // The logic and dialog are built directly, without going through the course desk.
    DeskServices s{h.g(), h.prompts, h.sound, *h.main()};
    MultiRueckLogic logic(s);
    // Prepare gets person 17 and set MA012. With these flags the dialog opens in return mode, as
    // its title shows.
    logic.Prepare(17, false, QStringLiteral("MA012"), true);
    TFMultiRueck d(logic, h.main());
    int result = 0;
    h.onModal<TFMultiRueck>([&](TFMultiRueck *m) {
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Rückgabe: Mehrere Exemplare eines Buches"));
        // The Abbruch button used by the correction mode is hidden in return mode.
        EXPECT_FALSE(child<QPushButton>(m, "Button1")->isVisible());
        auto *lv = child<QTreeWidget>(m, "ListView1");
        // Unchecking row 0 keeps copy 3 lent. Button2 confirms, and run returns 1.
        lv->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        child<QPushButton>(m, "Button2")->click();
    });
    result = d.run();
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(copy(3)->Zurueck);
    EXPECT_TRUE(copy(7)->Zurueck);
    EXPECT_TRUE(copy(7)->Kommentar.isEmpty());
}

// A copy column too narrow for its text shows it as a hint; F1 opens the help
// of the shown panel.
TEST_F(KursGui, CellHintAndHelp) {
    // Nine copies for person 17 make the copy column's text wider than the column.
    for (int nr = 1; nr <= 9; ++nr)
        copy(nr)->Ausleihen(17, DateToDateTime(QDate(2026, 9, 1)));
    open(h.ui()->Button2, [&](TFKurs *d) {
        // F1 in lending mode shows help 2105. The second F1 after Wechs1 shows 2106.
        h.key(Qt::Key_F1);
        h.type(QStringLiteral("\rMA012\r"));
        auto *lv = child<QTreeWidget>(d, "LV");
        QTreeWidgetItem *berg = lv->topLevelItem(0);
        ASSERT_EQ(berg->text(2), QStringLiteral("001, 002, 003, 004, 005, 006, 007, 008, 009"));
        const int y = lv->visualItemRect(berg).center().y();
        // The x position lies 10 pixels into column 2, past columns 0 and 1, at the row's vertical
        // centre. The hint repeats the cut-off text in full.
        d->LVMouseMove(lv, QPoint(lv->columnWidth(0) + lv->columnWidth(1) + 10, y));
        EXPECT_EQ(d->cellHintText(), berg->text(2));
        // Ten pixels into column 1 the name fits, so no hint is set.
        d->LVMouseMove(lv, QPoint(lv->columnWidth(0) + 10, y)); // the name fits
        EXPECT_TRUE(d->cellHintText().isEmpty());
        d->Wechs1->trigger();
        h.key(Qt::Key_F1);
    });
    EXPECT_EQ(h.help.shown, (QList<int>{2105, 2106}));
}

// Another grade year chosen with the keyboard lists its persons.
TEST_F(KursGui, GradeYearChoice) {
    open(h.ui()->Button2, [&](TFKurs *d) {
        auto *lv = child<QTreeWidget>(d, "LV");
        EXPECT_EQ(lv->topLevelItemCount(), 3);
        // Down moves the combo box from grade year 12 (three persons) to index 9, which lists only
        // Eva Fink, numbered with three digits.
        h.key(Qt::Key_Down);
        EXPECT_EQ(child<QComboBox>(d, "ComboBox1")->currentIndex(), 9);
        ASSERT_EQ(lv->topLevelItemCount(), 1);
        EXPECT_EQ(lv->topLevelItem(0)->text(1), QStringLiteral("Fink, Eva"));
        EXPECT_EQ(lv->topLevelItem(0)->text(0), QStringLiteral("030"));
    });
}

// Choosing a person, or a copy that shows a problem, moves no field and no
// list row: a quick second click still hits what the user aimed at.
TEST_F(KursGui, NothingMovesUnderTheCursor) {
    // Copy 3 is lent to 23, so typing 003 for another person shows a problem panel.
    copy(3)->Ausleihen(23, DateToDateTime(QDate(2026, 9, 1)));
    // Records each widget's rectangle in dialog coordinates after pending events, so any layout
    // shift shows up as unequal lists.
    const auto places = [&](TFKurs *d, std::initializer_list<const char *> names) {
        h.processEvents();
        QList<QRect> r;
        for (const char *name : names) {
            QWidget *w = child<QWidget>(d, name);
            r << QRect(w->mapTo(d, QPoint(0, 0)), w->size());
        }
        return r;
    };
    // Clicks the centre of the row's visual rectangle in the viewport, as a user would.
    const auto clickRow = [&](QTreeWidget *lv, int row) {
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {},
                          lv->visualItemRect(lv->topLevelItem(row)).center());
        h.processEvents();
    };
    // Ignorieren lets the return desk close while 003 is still typed in its field.
    h.dialogs.onPendingInput = [](int, const QString &) { return PendingAnswer::Ignorieren; };
    open(h.ui()->Button3, [&](TFKurs *d) {
        h.type(QStringLiteral("\rMA012\r"));
        auto *lv = child<QTreeWidget>(d, "LV");
        const std::initializer_list<const char *> fields{"LV", "Edit6", "Edit7", "ChKommRueck",
                                                         "Edit8", "BRueckg"};
        // Label18 shows while no person is chosen. Clicking row 1 hides it, and neither the fields
        // nor the first row may move.
        ASSERT_TRUE(child<QLabel>(d, "Label18")->isVisible());
        const QList<QRect> before = places(d, fields);
        const QRect firstRow = lv->visualItemRect(lv->topLevelItem(0));
        clickRow(lv, 1);
        ASSERT_FALSE(child<QLabel>(d, "Label18")->isVisible()) << "a person is chosen";
        EXPECT_EQ(places(d, fields), before);
        EXPECT_EQ(lv->visualItemRect(lv->topLevelItem(0)), firstRow);
        child(d, "Edit6")->setFocus();
        h.type(QStringLiteral("003")); // lent to Carl Dorn: the problem panel shows
        ASSERT_TRUE(child<QWidget>(d, "Panel4")->isVisible());
        EXPECT_EQ(places(d, fields), before);
    });
    open(h.ui()->Button2, [&](TFKurs *d) {
        h.type(QStringLiteral("\rMA012\r"));
        auto *lv = child<QTreeWidget>(d, "LV");
        const std::initializer_list<const char *> fields{"LV",          "Edit3", "ChBKoConstA",
                                                         "ChBxKomment", "Edit5", "Edit4",
                                                         "BAusl"};
        // A person is chosen before measuring, so the baseline already has the layout of a chosen
        // person.
        clickRow(lv, 0);
        const QList<QRect> before = places(d, fields);
        child(d, "Edit3")->setFocus();
        h.type(QStringLiteral("003"));
        ASSERT_TRUE(child<QWidget>(d, "Panel3")->isVisible()) << "lent to another person";
        EXPECT_EQ(places(d, fields), before);
        // selectAll lets 004 replace 003. Copy 4 is in stock, so Label15 shows, and still no field
        // moves.
        child(d, "Edit3")->selectAll();
        h.type(QStringLiteral("004"));
        ASSERT_TRUE(child<QWidget>(d, "Label15")->isVisible()) << "in stock";
        EXPECT_EQ(places(d, fields), before);
    });
}
