// The main window's commands whatever way the user took: the person commands
// follow the person list's selection however it was made, and a command that
// brings another page to the front leaves the desk page the way a click on
// the tab does, with the question about a typed copy.

#include "app/MainListViews.h"
#include "app/UBuchHinzu.h"
#include "lending/DeskLogic.h"
#include "lending/UDesk.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// The main window on the small library, with a few ways to look at it.
struct Window {
    GuiHarness h;
    Ui::TFMain *ui = nullptr;
    bool start() {
        h.writeDataFile(BuildMainFixture);
        if (!h.start())
            return false;
        ui = h.ui();
        return true;
    }
    DeskModel &desk() const { return h.main()->desk()->logic().model; }
    QLineEdit *field(const char *name) const {
        auto *e = h.main()->desk()->findChild<QLineEdit *>(QLatin1String(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    void focus(QWidget *w) {
        w->setFocus();
        h.processEvents();
    }
    int rowOf(const QString &name) const { return int(h.column(ui->LVSchue, 1).indexOf(name)); }
    // The borrower number of the selected person, 0 with none.
    int selectedNummer() const {
        const QList<int> rows = h.selectedRows(ui->LVSchue);
        return rows.isEmpty() ? 0 : h.row(ui->LVSchue, rows.first()).value(0).toInt();
    }
    QAction *popupItem(const char *name) const {
        return h.main()
            ->findChild<QMenu *>(QStringLiteral("PMSchu1"))
            ->findChild<QAction *>(QLatin1String(name));
    }
};

struct CommandRoutes : ::testing::Test, Window {
    void SetUp() override { ASSERT_TRUE(start()); }
};
} // namespace

// --- the person commands follow the selection ---

TEST(CommandRoutesTable, PersonCommandsFollowEverySelectionRoute) {
    struct Route {
        const char *name;
        std::function<void(Window &)> act;
        int selected;                    // borrower number selected afterwards, 0: none
        QString lbAusleiher;             // what the desk shows of the person
        QString eSuchNumm, edSig, edNum; // the desk's fields afterwards
    };
    const Route routes[] = {
        {"number typed at the desk, Enter",
         [](Window &t) {
             t.focus(t.field("ESuchNumm"));
             t.h.type(QStringLiteral("2\r"));
         },
         2, S(u"Meyer, Bernd"), QStringLiteral("002"), QString(), QString()},
        {"number typed, not yet confirmed",
         [](Window &t) {
             t.focus(t.field("ESuchNumm"));
             t.h.type(QStringLiteral("4"));
         },
         4, S(u"Müller, Dieter"), QStringLiteral("4"), QString(), QString()},
        {"card scanned into the signature field",
         [](Window &t) {
             t.focus(t.field("EdSig"));
             t.h.type(QStringLiteral("%3\r"));
         },
         3, S(u"Adler, Clara"), QStringLiteral("003"), QString(), QString()},
        {"type-ahead in the person list",
         [](Window &t) {
             t.focus(t.ui->LVSchue);
             t.h.type(QStringLiteral("z"));
         },
         1, S(u"Zander, Anna"), QStringLiteral("001"), QString(), QString()},
        {"a copy typed for its return finds its holder",
         [](Window &t) {
             t.h.main()->desk()->TabCtrlAuslRueck()->setCurrentIndex(1);
             t.focus(t.field("EdSig"));
             t.h.type(QStringLiteral("MA0000022"));
         },
         1, S(u"Anna Zander"), QString(), QStringLiteral("MA000002"), QStringLiteral("2")},
        {"the desk's number field emptied",
         [](Window &t) {
             t.h.clickRow(t.ui->LVSchue, t.rowOf(S(u"Meyer, Bernd")));
             ASSERT_TRUE(t.ui->SchuelerLoeschen->isEnabled());
             t.focus(t.field("ESuchNumm"));
             t.field("ESuchNumm")->selectAll();
             t.h.key(Qt::Key_Backspace);
         },
         0, QString(), QString(), QString(), QString()},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE(r.name);
        Window t; // each route on a window of its own
        ASSERT_TRUE(t.start());
        ASSERT_EQ(t.selectedNummer(), 0);
        ASSERT_FALSE(t.ui->SchuelerLoeschen->isEnabled());

        r.act(t);
        t.h.processEvents();
        EXPECT_EQ(t.selectedNummer(), r.selected);
        EXPECT_EQ(t.desk().lbAusleiher, r.lbAusleiher);
        const bool sel = r.selected != 0;
        EXPECT_EQ(t.ui->Schbearb1->isEnabled(), sel);
        EXPECT_EQ(t.ui->SchuelerLoeschen->isEnabled(), sel);
        QMenu *pm = t.h.main()->findChild<QMenu *>(QStringLiteral("PMSchu1"));
        emit pm->aboutToShow();
        for (const char *n : {"SB2", "SL2", "Doppel1"})
            EXPECT_EQ(t.popupItem(n)->isEnabled(), sel) << n;
        // The desk's own selection handling did not run again over the input.
        EXPECT_EQ(t.field("ESuchNumm")->text(), r.eSuchNumm);
        EXPECT_EQ(t.field("EdSig")->text(), r.edSig);
        EXPECT_EQ(t.field("EdNum")->text(), r.edNum);
    }
}

TEST_F(CommandRoutes, DeskLookupKeepsTheTypedNumberAndTheCommandActsOnThePerson) {
    focus(field("ESuchNumm"));
    h.type(QStringLiteral("2"));
    ASSERT_EQ(selectedNummer(), 2);
    EXPECT_EQ(desk().LHint, S(u"Ausleihe für"));
    EXPECT_EQ(field("ESuchNumm")->text(), QStringLiteral("2"));
    // "Einzelne Person löschen ..." works on the person found; "No" keeps everything.
    h.prompts.expect(S(u"Es muss noch 1 Buch abgegeben werden!\rWenn Sie fortfahren, wird "
                       u"\r\rBernd Meyer\rKlasse 14\rSchülernummer: 2\r\rgelöscht (Sie müssen "
                       u"entscheiden, ob \rausgeliehene Bücher ausgemustert "
                       u"werden).\r\rEinverstanden?"),
                     MsgButton::No);
    ui->SchuelerLoeschen->trigger();
    EXPECT_TRUE(h.prompts.expected.empty());
    EXPECT_EQ(selectedNummer(), 2);
    EXPECT_NE(h.g().Schuelerliste.FindByNummer(2), nullptr);
}

TEST_F(CommandRoutes, DeletingAPersonLeavesTheNextOneSelectedWithItsCommands) {
    h.clickRow(ui->LVSchue, rowOf(S(u"Adler, Clara")));
    h.prompts.expect(S(u"Möchten Sie\r\rClara Adler\rKlasse Le\rSchülernummer: 3\r\rlöschen?"),
                     MsgButton::Yes);
    ui->SchuelerLoeschen->trigger();
    EXPECT_EQ(h.g().Schuelerliste.FindByNummer(3), nullptr);
    EXPECT_EQ(selectedNummer(), 2); // Meyer took Adler's row
    EXPECT_TRUE(ui->SchuelerLoeschen->isEnabled());
    EXPECT_TRUE(ui->Schbearb1->isEnabled());
}

// --- a command that changes the page asks like a click on the tab ---

TEST_F(CommandRoutes, ACommandLeavingTheDeskAsksAboutATypedCopyAndStayingKeepsEverything) {
    struct Command {
        const char *name;
        QAction *action;
    };
    auto *berichtItem = h.main()->findChild<QAction *>(QStringLiteral("BSch1"));
    ASSERT_NE(berichtItem, nullptr);
    const Command commands[] = {
        {"Buchsatz hinzufügen ...", ui->Buchhinzu1},
        {"Buchsatz bearbeiten ...", ui->Buchbearb1},
        {"Berichte, Einzelperson", berichtItem},
        {"Extras, ohne Ausleihe", ui->ExSch1},
    };
    int dialogs = 0; // a command that ran would open its dialog
    h.onModal<TFBuchHinzu>([&](TFBuchHinzu *d) {
        ++dialogs;
        d->reject();
    });
    h.clickRow(ui->LVSchue, rowOf(S(u"Zander, Anna")));
    focus(field("EdSig"));
    h.type(QStringLiteral("EN0000051"));
    ASSERT_EQ(QApplication::focusWidget(), field("EdNum"));
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.action->isVisible() && c.action->isEnabled());
        QStringList asked;
        h.dialogs.onPendingInput = [&](int tag, const QString &aktion) {
            asked << MakePendingInputTexts(tag, aktion).Memo1;
            return PendingAnswer::Abbrechen;
        };
        c.action->trigger();
        h.processEvents();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].toStdString(),
                  S(u"Sie haben ein Exemplar angegeben: Vermutlich ist also eine "
                    u"Ausleihe geplant, die noch nicht ausgeführt wurde. Sie "
                    u"beabsichtigen nun jedoch, das Ausleihe-Feld zu "
                    u"verlassen.\r\nEntscheiden Sie mit einem der Schalter über das "
                    u"weitere Vorgehen!\r\n\r\n(Löschen Sie gegebenenfalls die "
                    u"Signatur oder die Exemplarnummer, um diese Rückfrage zu "
                    u"vermeiden.)")
                      .toStdString());
        EXPECT_EQ(ui->PC->currentWidget(), ui->TS2);
        EXPECT_EQ(field("EdSig")->text(), QStringLiteral("EN000005"));
        EXPECT_EQ(field("EdNum")->text(), QStringLiteral("1"));
        EXPECT_EQ(QApplication::focusWidget(), field("EdNum"));
        EXPECT_EQ(dialogs, 0);
        EXPECT_TRUE(h.prompts.shown.empty());
    }
    EXPECT_EQ(h.g().Buchliste.FindBySignatur(QStringLiteral("EN000005"))->FindExemplar(1)->Schueler,
              0);

    // "NICHT ausführen": the desk page is left and the command runs.
    h.dialogs.onPendingInput = [](int, const QString &) { return PendingAnswer::Ignorieren; };
    ui->Buchhinzu1->trigger();
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(desk().EdNum.text, QString());
}

TEST_F(CommandRoutes, ACommandLeavingTheDeskDropsACopyWithoutAPersonWithTheNotice) {
    int dialogs = 0;
    h.onModal<TFBuchHinzu>([&](TFBuchHinzu *d) {
        ++dialogs;
        d->reject();
    });
    focus(field("EdSig"));
    h.type(QStringLiteral("EN0000052"));
    h.prompts.expect(S(u"Sie haben ein Exemplar für eine Ausleihe angegeben, aber keinen Person "
                       u"gewählt.\rDie unvollständige Eingabe wird verworfen!"));
    ui->Buchhinzu1->trigger();
    EXPECT_TRUE(h.prompts.expected.empty());
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS3);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(desk().EdSig.text, QString());
    EXPECT_EQ(desk().EdNum.text, QString());
}

TEST_F(CommandRoutes, CommandsComingToTheDeskRunItsPageHandling) {
    // From the book page, "Einzelne Person hinzufügen ..." enters the desk
    // page as a click on its tab does: the page handler runs, the person
    // number field has the focus under the dialog.
    QList<int> entered;
    h.main()->hooks.pageChanged = [&](int page) { entered << page; };
    ui->PC->setCurrentWidget(ui->TS3);
    QString focusUnderDialog;
    h.onModal<QDialog>([&](QDialog *d) {
        focusUnderDialog = h.main()->desk()->logic().model.focus == DeskField::ESuchNumm
                               ? QStringLiteral("ESuchNumm")
                               : QString();
        d->reject();
    });
    ui->Schhinzu1->trigger();
    EXPECT_EQ(ui->PC->currentWidget(), ui->TS2);
    EXPECT_EQ(entered, QList<int>{ui->PC->indexOf(ui->TS2)});
    EXPECT_EQ(focusUnderDialog, QStringLiteral("ESuchNumm"));
}
