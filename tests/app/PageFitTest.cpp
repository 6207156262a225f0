// At the window's default size every page shows all its controls: no button
// narrower than its caption, nothing outside the window, no page that needs
// a scroll bar, no tab row that scrolls or shortens its captions. The same
// for the administrator options.

#include "app/ReportMenus.h"
#include "reports/UBerichte.h"
#include "settings/UOpt.h"
#include "settings/UOptCh.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Names a widget in failure messages: its object name, plus its caption in quotes for buttons.
QString nameOf(const QWidget *w) {
    const QString text = qobject_cast<const QAbstractButton *>(w)
                             ? QStringLiteral(" \"") +
                                   static_cast<const QAbstractButton *>(w)->text() + u'"'
                             : QString();
    return w->objectName() + text;
}

// What the user does not see in full in `area` of `window`.
QStringList Clipped(QWidget *window, QWidget *area) {
    QStringList out;
    const QRect shown = window->rect();
    for (QWidget *w : area->findChildren<QWidget *>()) {
        // Widgets hidden on the current page or belonging to another window are skipped.
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        // The widget's rectangle in window coordinates; buttons, edits, combos and item views must
        // lie wholly inside the window.
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                             qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w);
        if (control && !shown.contains(r))
            out << nameOf(w) + QStringLiteral(" outside the window");
        // A button whose preferred width exceeds its actual width cuts its caption; tool buttons
        // are exempt, which also leaves out the tab bar's scroll arrows.
        if (auto *b = qobject_cast<QAbstractButton *>(w);
            b && !qobject_cast<QToolButton *>(w) && b->sizeHint().width() > b->width())
            out << nameOf(w) + QStringLiteral(" cut");
        if (auto *s = qobject_cast<QScrollArea *>(w); s && s->verticalScrollBar()->isVisible())
            out << nameOf(w) + QStringLiteral(" scrolls");
        // A tab bar narrower than it prefers elides its captions; visible tool buttons inside it
        // are its scroll arrows.
        if (auto *bar = qobject_cast<QTabBar *>(w)) {
            if (bar->sizeHint().width() > bar->width())
                out << nameOf(w) + QStringLiteral(" shortens its tabs");
            for (QToolButton *arrow : bar->findChildren<QToolButton *>())
                if (arrow->isVisibleTo(window))
                    out << nameOf(w) + QStringLiteral(" scrolls its tabs");
        }
    }
    // Two visible scroll arrows add the same text twice; the duplicates are dropped.
    out.removeDuplicates();
    return out;
}

std::string Listed(const QStringList &l) {
    return l.join(QStringLiteral("; ")).toStdString();
}

struct PageFit : ::testing::Test {
    GuiHarness h;
    void SetUp() override {
        h.writeDataFile(BuildMainFixture);
        ASSERT_TRUE(h.start());
    }
    // Clicks the tab itself, as a user would, then processes events so the layouts settle before
    // anything is measured.
    void showPage(QWidget *page) {
        QTabBar *bar = h.ui()->PC->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->tabRect(h.ui()->PC->indexOf(page)).center());
        h.processEvents();
        ASSERT_EQ(h.ui()->PC->currentWidget(), page);
    }
    void click(QAbstractButton *b) {
        b->click();
        h.processEvents();
    }
};

} // namespace

TEST_F(PageFit, EveryPageShowsAllItsControlsAtTheDefaultSize) {
    Ui::TFMain *ui = h.ui();
    // 798 x 572 is the size every page is measured at, and no page may change it.
    ASSERT_EQ(h.main()->size(), QSize(798, 572)) << "the default size";
    for (int i = 0; i < ui->PC->count(); ++i) {
        if (!ui->PC->isTabVisible(i))
            continue;
        showPage(ui->PC->widget(i));
        EXPECT_EQ(Clipped(h.main(), h.main()), QStringList())
            << ui->PC->tabText(i).toStdString() << ": " << Listed(Clipped(h.main(), h.main()));
        EXPECT_EQ(h.main()->size(), QSize(798, 572)) << ui->PC->tabText(i).toStdString();
    }

    // The reports page with each of its pages and choices.
    showPage(ui->TS4);
    TFBerichte *page = reportMenusOf(*h.main())->page();
    const auto w = [page](const char *name) {
        QWidget *x = page->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(x, nullptr) << name;
        return x;
    };
    const auto button = [&](const char *name) { return qobject_cast<QAbstractButton *>(w(name)); };
    auto *pc2 = qobject_cast<QTabWidget *>(w("PC2"));
    const auto check = [&](const char *what) {
        h.processEvents();
        const QStringList clipped = Clipped(h.main(), h.main());
        EXPECT_EQ(clipped, QStringList()) << what << ": " << Listed(clipped);
        // The print button BDru must stay visible with every report choice.
        EXPECT_TRUE(w("BDru")->isVisibleTo(h.main())) << what;
        EXPECT_EQ(h.main()->size(), QSize(798, 572)) << what << ": the window grew";
    };
    // Each report choice changes the page's controls, so each one is measured.
    for (const char *choice : {"RG_0", "RG_1", "RG_2", "RG_3"}) {
        click(button(choice));
        check(choice);
    }
    pc2->setCurrentWidget(w("TabSheet3"));
    check("Ausleiher eines Buchsatzes");
    pc2->setCurrentWidget(w("TabSheet2"));
    click(button("RGr3_1")); // "alle Klassen": the only choice that opens no list
    check("Buchsätze in Klasse/Jahrgang");
    pc2->setCurrentWidget(w("TabSheet4"));
    check("Personenliste / Buchsatzliste");
    click(button("RG1_0"));
    check("Personen");
    click(button("RG1_1"));
    check("Buchsätze");
    click(button("CInventur"));
    check("Inventurliste(n)");
}

// Both option dialogs: every tab in full, every page's controls in full, the
// dialog within a 1024 x 768 screen.
template <class Dialog> void ExpectDialogFits(GuiHarness &h, QAction *command) {
    bool shown = false;
    h.onModal<Dialog>([&](Dialog *d) {
        shown = true;
        h.processEvents();
        // The frame, including the window decorations, must fit within 1024 x 768.
        EXPECT_LE(d->frameGeometry().width(), 1024);
        EXPECT_LE(d->frameGeometry().height(), 768);
        // The template keyword is needed because d's type depends on Dialog.
        auto *pages = d->template findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            h.processEvents();
            const QStringList clipped = Clipped(d, d);
            EXPECT_EQ(clipped, QStringList())
                << pages->tabText(i).toStdString() << ": " << Listed(clipped);
        }
        // reject closes the dialog without applying anything.
        d->reject();
    });
    command->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(PageFit, TheOptionDialogsShowEveryTabAndControl) {
    ExpectDialogFits<TFOptionen>(h, h.ui()->Opt1);
    // The administrator options ask for the password before they open.
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    ExpectDialogFits<TFOptCh>(h, h.ui()->ChefOptionen1);
}
