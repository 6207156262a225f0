// The small dialogs of the data file (TFFrage1, TFTemp, TFHinweisSp) and the
// idle autosave TMTimer, offscreen.

#include "app/UFrage1.h"
#include "app/UHinweisSp.h"
#include "app/UMTimer.h"
#include "app/UTemp.h"
#include "records/Globals.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
// Widgets are reached by their object names.
template <class W = QWidget> W *Child(QObject *o, const char *name) {
    // Looks the widget up by object name among all descendants; a missing one records a non-fatal
    // failure that names it, and the null pointer is still returned.
    W *w = o->findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}
QPushButton *Btn(QObject *o, const char *name) {
    return Child<QPushButton>(o, name);
}
QLabel *Lbl(QObject *o, const char *name) {
    return Child<QLabel>(o, name);
}
QTreeWidget *List(QObject *o) {
    return Child<QTreeWidget>(o, "ListView1");
}

// Builds the question texts for a data file named "Biblioth.~02" inside a temporary data folder.
// The TFFrage1 test expects that name at the start of Label1. The world is gone after the return,
// so only the returned texts are used.
Frage1Texts SampleTexts() {
    TestWorld w;
    w.g->DatenPfad = TGlobals::AddBackslash(w.dir.path());
    w.g->DataFilePath = w.path("Biblioth.~02");
    return MakeFrage1Texts(*w.g);
}

// Runs `click` once the dialog is up.
void WhenShown(std::function<void()> click) {
    // A zero-delay single shot is queued and runs only once the event loop started by exec() or
    // Ask() processes events, which is after the dialog is up.
    QTimer::singleShot(0, std::move(click));
}
} // namespace

TEST(TFFrage1, TextsFocusAndAnswers) {
    const Frage1Texts t = SampleTexts();
    struct Case {
        const char *button;
        Frage1Result result;
    };
    // Each button gets a freshly built dialog, because a dialog that has finished keeps its
    // result.
    for (const Case &c : {Case{"Button1", Frage1Result::Ok}, Case{"Button2", Frage1Result::Yes},
                          Case{"B3", Frage1Result::Cancel}}) {
        TFFrage1 dlg(t);
        EXPECT_EQ(dlg.windowTitle(), "Standard-Buchdatei neu einrichten?");
        EXPECT_EQ(Btn(&dlg, "Button1")->text(), "Aktuelle Datei als Standard-Buchdatei einrichten");
        EXPECT_EQ(Btn(&dlg, "Button2")->text(),
                  "Aktuelle Datei verlassen, zurück zur Standard-Buchdatei");
        EXPECT_EQ(Btn(&dlg, "B3")->text(), "Abbrechen");
        EXPECT_EQ(Lbl(&dlg, "L2")->text(), t.L2);
        EXPECT_EQ(Lbl(&dlg, "L3")->text(), t.L3);
        EXPECT_EQ(Lbl(&dlg, "Label2")->text(),
                  "(Hiermit wird die aktuelle Datei als 'Biblioth.bd' gespeichert.)");
        EXPECT_EQ(Lbl(&dlg, "Label3")->text(),
                  "(Hiermit wird die aktuelle Datei geschlossen und 'Biblioth.bd' geöffnet.)");
        EXPECT_TRUE(
            Lbl(&dlg, "Label1")->text().startsWith("Die aktuelle Datei (Biblioth.~02) ist nicht"));
        // The focus is read from inside the running dialog, before the click moves it, so it shows
        // the focus the dialog starts with.
        bool focusOnB3 = false;
        WhenShown([&] {
            focusOnB3 = dlg.focusWidget() == Btn(&dlg, "B3");
            Btn(&dlg, c.button)->click();
        });
        dlg.exec();
        EXPECT_TRUE(focusOnB3);
        // result() is compared with Frage1Result, so the dialog's result code carries the answer
        // directly.
        EXPECT_EQ(dlg.result(), c.result) << c.button;
    }
    // Closing the window is Cancel.
    TFFrage1 dlg(t);
    // reject() stands for closing the window without a button.
    WhenShown([&] { dlg.reject(); });
    dlg.exec();
    EXPECT_EQ(dlg.result(), Frage1Result::Cancel);
}

TEST(TFTemp, ListsRowsAndReturnsTheCheckMarks) {
    TFTemp dlg;
    EXPECT_EQ(dlg.windowTitle(), "Achtung: Zwischengespeicherte Dateien gefunden!");
    EXPECT_EQ(List(&dlg)->headerItem()->text(0), "Datum und Uhrzeit");
    EXPECT_EQ(List(&dlg)->headerItem()->text(1), "Dateiname");
    EXPECT_EQ(List(&dlg)->columnWidth(0), 200);
    EXPECT_EQ(Btn(&dlg, "Button1")->text(), "OK");
    EXPECT_TRUE(Lbl(&dlg, "Label1")->text().startsWith("Die hier angezeigten Dateien"));
    EXPECT_EQ(Lbl(&dlg, "Label3")->text(), TempDialogLabel3());

    // The fields are, in order, the file path, the date and time text, a default-valued third
    // member and the check mark.
    QList<TempFileEntry> rows{{"/d/~AB123.tmp", "12.12.2026, 09:00:00", {}, true},
                              {"/d/~Sondr.tmp", "11.12.2026, 08:00:00", {}, false}};
    dlg.SetRows(rows);
    dlg.SetLabel2Text("Datum und Uhrzeit der aktuellen Datei: 12.12.2026, 08:30:00");
    ASSERT_EQ(List(&dlg)->topLevelItemCount(), 2);
    QTreeWidgetItem *first = List(&dlg)->topLevelItem(0);
    // The list shows the time in column 0 and the path in column 1, the reverse of the entry's
    // field order.
    EXPECT_EQ(first->text(0), "12.12.2026, 09:00:00");
    EXPECT_EQ(first->text(1), "/d/~AB123.tmp");
    EXPECT_EQ(first->checkState(0), Qt::Checked);
    EXPECT_EQ(List(&dlg)->topLevelItem(1)->checkState(0), Qt::Unchecked);

    WhenShown([&] {
        List(&dlg)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        List(&dlg)->topLevelItem(1)->setCheckState(0, Qt::Checked);
        Btn(&dlg, "Button1")->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(Lbl(&dlg, "Label2")->text(),
              "Datum und Uhrzeit der aktuellen Datei: 12.12.2026, 08:30:00");
    // Rows() reads the check marks back from the list items, so the two toggles made while the
    // dialog ran show up here.
    const QList<TempFileEntry> back = dlg.Rows();
    EXPECT_FALSE(back[0].checked);
    EXPECT_TRUE(back[1].checked);

    // Closed without OK: the caller's rows stay as they were.
    QList<TempFileEntry> kept = rows;
    // Ask() builds and runs its own dialog, which the test holds no pointer to, so the queued call
    // finds the visible TFTemp among the top-level widgets.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFTemp *>(w); d && d->isVisible())
                d->reject();
    });
    EXPECT_FALSE(TFTemp::Ask(kept, TempDialogLabel1(), QString()));
    EXPECT_TRUE(kept[0].checked);
}

// "OK" is the only button: Enter presses it; Esc and the window's close
// button close the window without it, and nothing is taken over.
TEST(TFTemp, EnterIsOkEscAndTheCloseButtonTakeNothingOver) {
    struct Way {
        const char *name;
        std::function<void(TFTemp *)> act;
        bool ok;
    };
    // Sends the key to the focused widget if it belongs to the dialog, otherwise to the dialog
    // itself, so the key reaches the dialog either way.
    const auto key = [](int k) {
        return [k](TFTemp *d) {
            QWidget *f = QApplication::focusWidget();
            QTest::keyClick(f && f->window() == d ? f : d, Qt::Key(k));
        };
    };
    const Way ways[] = {
        {"Enter", key(Qt::Key_Return), true},
        {"Esc", key(Qt::Key_Escape), false},
        {"close button", [](TFTemp *d) { d->close(); }, false},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        QList<TempFileEntry> rows{{"/d/~AB123.tmp", "12.12.2026, 09:00:00", {}, true}};
        const auto shown = [] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TFTemp *>(t); d && d->isVisible())
                    return d;
            return static_cast<TFTemp *>(nullptr);
        };
        bool stillOpen = false;
        // The dialog is activated and events are processed before the action, so the key lands in
        // it. If a TFTemp is still visible afterwards, it is closed as Rejected so that Ask()
        // returns, and stillOpen marks the failure.
        QTimer::singleShot(0, [&] {
            TFTemp *d = shown();
            d->activateWindow();
            QApplication::processEvents();
            w.act(d);
            QApplication::processEvents();
            if ((stillOpen = shown() != nullptr))
                d->done(QDialog::Rejected);
        });
        EXPECT_EQ(TFTemp::Ask(rows, TempDialogLabel1(), QString()), w.ok);
        EXPECT_FALSE(stillOpen);
    }
}

// With these flags the saving notice has no frame, stays above other windows and appears without
// taking the focus from the window being used.
TEST(TFHinweisSp, BorderlessOnTopWithoutFocus) {
    TFHinweisSp w;
    EXPECT_EQ(Lbl(&w, "Label1")->text(), "Daten werden gespeichert ...");
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.testAttribute(Qt::WA_ShowWithoutActivating));
    w.ShowNotice();
    EXPECT_TRUE(w.isVisible());
}

namespace {
// The save callback counts saves, records whether the notice was visible while the save ran, and
// clears Modified as a completed save does.
struct TimerWorld {
    TestWorld w;
    int saves = 0;
    bool noticeDuringSave = false;
    std::unique_ptr<TMTimer> timer;
    explicit TimerWorld(int intervalMs) {
        // The callback reads timer through this; it only runs after construction, when timer has
        // already been assigned.
        timer = std::make_unique<TMTimer>(
            *w.g,
            [this] {
                ++saves;
                noticeDuringSave = timer->Notice() && timer->Notice()->isVisible();
                w.g->Modified = false;
            },
            nullptr, intervalMs);
    }
    // Marks the data changed, restarts the count and then enables the timer, so each booking
    // starts a fresh interval.
    void booking() {
        w.g->Modified = true;
        timer->Restart();
        timer->SetEnabled(true);
    }
};
} // namespace

// Restart() sets the 30000 ms interval but leaves the timer switched off.
TEST(TMTimer, StartsOffWithTheThirtySecondInterval) {
    TestWorld w;
    TMTimer t(*w.g, [] {});
    EXPECT_FALSE(t.Enabled());
    EXPECT_EQ(t.Timer1.objectName(), "Timer1");
    t.Restart();
    EXPECT_EQ(t.Timer1.interval(), 30000);
    EXPECT_FALSE(t.Enabled()); // the caller enables it
}

TEST(TMTimer, OneSaveAfterTheLastOfSeveralBookings) {
    // No real 30 seconds pass: the test reads the timer's deadline and fires
    // its event itself, so a busy machine cannot change the outcome.
    TimerWorld x(TMTimer::kIntervalMs);
    // A coarse timer rounds a 30-second deadline to whole seconds: read it exactly.
    x.timer->Timer1.setTimerType(Qt::PreciseTimer);
    x.booking();
    QTest::qWait(100);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    x.booking(); // restarts the count
    // The second booking came at least 100 ms after the first. Remaining time plus the time since
    // the second booking is therefore about 30000 only if the count restarted; a count still
    // running from the first booking would give 29900 or less. The 5 ms allows for the gap between
    // the two reads.
    const int left = x.timer->Timer1.remainingTime();
    // Due 30 s after the second booking (not 30 s after the first, which would
    // be at least 100 ms less).
    EXPECT_GE(left + sinceSecond.elapsed(), TMTimer::kIntervalMs - 5);
    EXPECT_EQ(x.saves, 0);
    // Calling the slot directly stands in for the interval running out. The save runs while the
    // notice is shown; afterwards the notice is hidden and the timer is off.
    x.timer->Timer1Timer(); // the count has run out
    EXPECT_EQ(x.saves, 1);
    EXPECT_TRUE(x.noticeDuringSave);
    EXPECT_FALSE(x.timer->Notice()->isVisible());
    EXPECT_FALSE(x.timer->Enabled()); // switched itself off
}

// With a 50 ms interval the real timer fires; the wait allows up to 30 s.
TEST(TMTimer, TheRunningTimerSavesOnceByItself) {
    // The real timer with a short interval; only waits without an upper bound.
    TimerWorld x(50);
    x.booking();
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.saves == 1; }, 30000));
    EXPECT_FALSE(x.timer->Enabled());
    // The 200 ms wait covers four more intervals, so a second save would show if the timer had
    // kept running.
    QTest::qWait(200);
    EXPECT_EQ(x.saves, 1);
}

// Modified was never set, so the expiry skips the save but still switches the timer off. Notice()
// staying null shows the notice is only created for a save.
TEST(TMTimer, NothingChangedMeansNoSave) {
    TimerWorld x(50);
    x.timer->SetEnabled(true);
    x.timer->Timer1Timer();
    EXPECT_EQ(x.saves, 0);
    EXPECT_FALSE(x.timer->Enabled());
    EXPECT_EQ(x.timer->Notice(), nullptr);
}
