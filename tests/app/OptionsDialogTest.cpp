// The options menu on the running main window: the Shift rule, the user
// options, the administrator options with a new data file, and the
// password change typed key by key.

#include "app/MainListViews.h"
#include "app/OptionCommands.h"
#include "platform/FileOps.h"
#include "platform/QSettingsStore.h"
#include "platform/gui/LimitSpinBox.h"
#include "records/DataFile.h"
#include "records/Passwords.h"
#include "settings/OptChLogic.h"
#include "settings/UChangePw.h"
#include "settings/UOpt.h"
#include "settings/UOptCh.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {
// Builds the expected texts from UTF-16 literals, so umlauts and typographic quotes compare
// exactly with what the dialogs show.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Looks a child up by object name; EXPECT_NE records a failure naming the missing child but does
// not stop the test, and the null is still returned to the caller.
template <class T = QWidget> T *child(QWidget *d, const char *name) {
    T *w = d->findChild<T *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Reads a whole file for byte comparisons; an absent or unreadable file yields the marker text
// rather than an empty array, and that marker contains no "JgEnde".
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test starts the main window on the main fixture's data file, with a settings file that
// already holds JgEnde and with Iterationen of the main window's passwords set to 2.
struct Options : ::testing::Test {
    GuiHarness h;
    Ui::TFMain *ui = nullptr;
    OptionCommands *commands = nullptr;
    void SetUp() override {
        // The data file is written before start, so the main window opens the fixture.
        h.writeDataFile(BuildMainFixture);
        // A settings file that exists, so "nothing written" is a byte comparison.
        ASSERT_TRUE(h.settings().setValue(QString(), QStringLiteral("JgEnde"),
                                          RegValue{RegType::DWord, QByteArray("\x0d\0\0\0", 4)}));
        // A fatal failure in SetUp only leaves SetUp; gtest then skips the test body.
        ASSERT_TRUE(h.start());
        ui = h.ui();
        // The OptionCommands child carries the shiftHeld hook that the menu test replaces.
        commands = h.main()->findChild<OptionCommands *>();
        ASSERT_NE(commands, nullptr);
        h.main()->passwoerter().Iterationen = 2;
    }
    // Emits aboutToShow by hand, as Qt does before a menu pops up, so whatever is connected there
    // decides visibility; then lists the object names of the visible actions in menu order.
    QStringList visibleOptionItems() {
        QStringList names;
        emit ui->Extras1->aboutToShow();
        for (QAction *a : ui->Extras1->actions())
            if (a->isVisible())
                names << a->objectName();
        return names;
    }
    // The password answer and the modal handler are queued before the trigger that opens them;
    // "kolm" answers the password prompt of the administrator item.
    void openChefOptions(std::function<void(TFOptCh *)> act) {
        h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
        h.onModal<TFOptCh>(std::move(act));
        ui->ChefOptionen1->trigger();
    }
};
} // namespace

TEST_F(Options, TheAdministratorItemsShowOnlyWhileShiftIsHeldAsTheMenuOpens) {
    // shiftHeld is a replaceable function, so the test sets the Shift state without a real key
    // press.
    commands->shiftHeld = [] { return false; };
    EXPECT_EQ(visibleOptionItems(), QStringList{"Opt1"});
    commands->shiftHeld = [] { return true; };
    EXPECT_EQ(visibleOptionItems(),
              (QStringList{"Opt1", "ChefOptionen1", "Pw2", "SigAendZulassen"}));
    // Shift released again: the three administrator items hide again rather than staying visible.
    commands->shiftHeld = [] { return false; };
    EXPECT_EQ(visibleOptionItems(), QStringList{"Opt1"});
    // The help context numbers are kept in each action's helpContext dynamic property.
    EXPECT_EQ(ui->Opt1->property("helpContext").toInt(), 7505);
    EXPECT_EQ(ui->ChefOptionen1->property("helpContext").toInt(), 7510);
    EXPECT_EQ(ui->Pw2->property("helpContext").toInt(), 7515);
}

TEST_F(Options, UserOptionsWriteNothingUnchangedAndTheChosenColourWithItsPaletteFlag) {
    const QByteArray before = fileBytes(h.settingsFile());
    // The check shows the SetUp value reached the file, so the later equality compares real
    // contents, not two "<missing>" markers.
    ASSERT_TRUE(before.contains("JgEnde"));
    bool shown = false;
    h.onModal<TFOptionen>([&](TFOptionen *d) {
        shown = true;
        EXPECT_EQ(d->windowTitle(), S(u"Anwender-Optionen"));
        EXPECT_EQ(child<QTabWidget>(d, "PageControl1")->currentIndex(), 0);
        EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("Le"));
        child<QPushButton>(d, "BOk")->click();
    });
    ui->Opt1->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(fileBytes(h.settingsFile()), before);

    // A font size and the "Gruppen" tab: applied, not stored.
    h.onModal<TFOptionen>([&](TFOptionen *d) {
        // ComboBox3 holds the font size in points; unchecking CheckBox1 hides the main window's
        // TS1 tab.
        child<QComboBox>(d, "ComboBox3")->setCurrentText(QStringLiteral("14"));
        child<QCheckBox>(d, "CheckBox1")->setChecked(false);
        child<QPushButton>(d, "BOk")->click();
    });
    ui->Opt1->trigger();
    EXPECT_EQ(fileBytes(h.settingsFile()), before);
    // The size is converted at 96 dpi: 14 × 96 / 72 = 18.67, rounded to 19 pixels.
    EXPECT_EQ(ui->BLV1->fontHeight(), qRound(14 * 96.0 / 72.0));
    EXPECT_FALSE(ui->PC->isTabVisible(ui->PC->indexOf(ui->TS1)));

    // Blue ($00FF0000) from the colour dialog is stored as $02FF0000.
    h.onModal<TFOptionen>([&](TFOptionen *d) {
        // Registered inside the options handler, because the colour dialog opens only when Shape1
        // is clicked, nested within the options modal.
        h.onModal<QColorDialog>([](QColorDialog *c) {
            c->setCurrentColor(QColor(0, 0, 255));
            c->accept();
        });
        QTest::mouseClick(child(d, "Shape1"), Qt::LeftButton);
        child<QPushButton>(d, "BOk")->click();
    });
    ui->Opt1->trigger();
    EXPECT_EQ(h.g().ColA, 0x02FF0000u);
    const auto stored = h.settings().value(QString(), QStringLiteral("ColA"));
    ASSERT_TRUE(stored.has_value());
    // The value is stored little-endian: 0x02FF0000 becomes the bytes 00 00 FF 02.
    EXPECT_EQ(stored->data, QByteArray("\x00\x00\xff\x02", 4));
}

TEST_F(Options, GradesByLabelRefillTheGradeChoicesAndATeachersClassTheGroupChoice) {
    // Stand-ins for the reports page's combos, as that page will have them.
    QStringList grades;
    // The grade list before the change, to compare with the list after labels are switched on.
    h.g().FillJahrgangList(grades);
    auto *cbj = new QComboBox(ui->TS4);
    cbj->setObjectName(QStringLiteral("CBJ"));
    cbj->addItems(grades);
    cbj->setCurrentIndex(6); // grade 11
    auto *cbs = new QComboBox(ui->TS4);
    cbs->setObjectName(QStringLiteral("CBS"));
    // Read before the dialog, so the later assertions show that the dialog turned Stufenwahl on.
    const bool before = h.g().Stufenwahl;
    h.onModal<TFOptionen>([&](TFOptionen *d) {
        // RG_jhgWahlItem1 chooses grades by label, Edit1 renames the teachers' class from Le to
        // Leh, and the first row's value in ValueListEditor1 becomes E.
        child<QRadioButton>(d, "RG_jhgWahlItem1")->setChecked(true);
        child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("Leh"));
        child<QTableWidget>(d, "ValueListEditor1")->item(0, 1)->setText(QStringLiteral("E"));
        child<QPushButton>(d, "BOk")->click();
    });
    ui->Opt1->trigger();
    ASSERT_FALSE(before); // the stored key has no "Stufenwahl"
    EXPECT_TRUE(h.g().Stufenwahl);
    QStringList now;
    h.g().FillJahrgangList(now);
    // Labels change the list; CBJ was refilled to the new size, its item 5 shows the label E, and
    // the chosen index 6 is kept.
    EXPECT_NE(now, grades);
    ASSERT_EQ(cbj->count(), now.size());
    EXPECT_EQ(cbj->itemText(5), QStringLiteral("E"));
    EXPECT_EQ(cbj->currentIndex(), 6);
    // CBS was created empty; after OK it starts with "alle", followed by the new teachers' class.
    ASSERT_GE(cbs->count(), 2);
    EXPECT_EQ(cbs->itemText(0), QStringLiteral("alle"));
    EXPECT_EQ(cbs->itemText(1), QStringLiteral("Leh"));
}

TEST_F(Options, TheTestButtonPlaysWithTheBoxNotTheSetting) {
    h.onModal<TFOptionen>([&](TFOptionen *d) {
        // Button1 plays according to the box as it is at the click: checked gives 500 Hz for 200
        // ms, unchecked records an event with frequency 0.
        child<QCheckBox>(d, "CBsound")->setChecked(true);
        child<QPushButton>(d, "Button1")->click();
        child<QCheckBox>(d, "CBsound")->setChecked(false);
        child<QPushButton>(d, "Button1")->click();
        child<QPushButton>(d, "BCanc")->click();
    });
    ui->Opt1->trigger();
    ASSERT_EQ(h.sound.events.size(), 2u);
    EXPECT_EQ(h.sound.events[0].frequency, 500);
    EXPECT_EQ(h.sound.events[0].durationMs, 200);
    EXPECT_EQ(h.sound.events[1].frequency, 0);
    // Cancel leaves PCSpeakerTon false, so neither test click wrote the setting.
    EXPECT_FALSE(h.g().PCSpeakerTon);
}

TEST_F(Options, AnOrdinaryClassAsTeachersClassIsRefusedAndTheDialogStaysOpen) {
    // The expected message is queued before it appears; \r separates its lines, which the message
    // box turns into newlines.
    h.prompts.expect(
        S(u"„7b“ ist der Name einer Klasse der Klassenstufe 7 und kann nicht die "
          u"Lehrerinnen und Lehrer bezeichnen, sonst würden alle Personen dieser Klasse "
          u"zu Lehrern.\rEs bleibt bei „Le“."));
    h.onModal<TFOptionen>([&](TFOptionen *d) {
        child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("7b"));
        child<QPushButton>(d, "BOk")->click();
        // Still inside the handler after the refused OK: the dialog stays visible, the field is
        // reset to Le and the teacher page is brought to the front.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("Le"));
        EXPECT_EQ(child<QTabWidget>(d, "PageControl1")->currentWidget()->objectName(),
                  QStringLiteral("TabLehrer"));
        child<QPushButton>(d, "BCanc")->click();
    });
    ui->Opt1->trigger();
    // After Cancel, LehrerKlasse keeps Le.
    EXPECT_EQ(h.g().LehrerKlasse, QStringLiteral("Le"));
}

TEST_F(Options, ANewDataFileKeepsTheDialogOpenOnTheSignaturePageAfterTheOldFileWasSaved) {
    // A loan not yet saved to the data file.
    TBuchSatz *set = h.g().Buchliste.FindBySignatur(QStringLiteral("EN000005"));
    ASSERT_NE(set, nullptr);
    // Lends the first copy to Schueler 4 in memory only; saveTemp and Modified leave it unsaved,
    // so the switch to a new file has to save the old file first.
    set->Exemplare[0]->Ausleihen(4, h.g().Heute());
    h.main()->saveTemp(*set);
    h.g().Modified = true;

    // A folder of its own: the data folder holds the library in use.
    const QString neu = QDir(h.dir()).filePath(QStringLiteral("Neu/Neu.bd"));
    ASSERT_TRUE(QDir(h.dir()).mkdir(QStringLiteral("Neu")));
    // The path that the file dialog behind BtnFile answers with.
    h.prompts.fileAnswers = {neu};
    h.prompts.expect(
        S(u"Sie haben den Namen für eine neue Büchereidatei gewählt.\r\rHinweis\rDie "
          u"neue Datei wird erst mit dem 'OK' des Chef-Optionen-Fensters eingerichtet.\r"
          u"Anschließend legen Sie auf der Registerkarte 'Exemplarbezeichnung' das "
          u"Format\rfür die Buchsignaturen fest - das ist nur bei einer noch leeren "
          u"Bücherliste möglich!"));
    bool stayedOpen = false;
    openChefOptions([&](TFOptCh *d) {
        EXPECT_EQ(child<QTabWidget>(d, "PageControl1")->currentWidget()->objectName(),
                  QStringLiteral("TabDatei"));
        // While the existing file is shown, the signature format RGSig cannot be changed.
        EXPECT_FALSE(child(d, "RGSig")->isEnabled());
        child<QPushButton>(d, "BtnFile")->click();
        EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), neu);
        // OK with a new file name does not close the dialog: it creates the file, turns to
        // TabExemplar and enables RGSig for the empty list.
        child<QPushButton>(d, "BtOk")->click();
        stayedOpen = d->isVisible();
        EXPECT_EQ(child<QTabWidget>(d, "PageControl1")->currentWidget()->objectName(),
                  QStringLiteral("TabExemplar"));
        EXPECT_TRUE(child(d, "RGSig")->isEnabled());
        EXPECT_TRUE(QFileInfo(child<QLineEdit>(d, "Edit1")->text()).isFile());
        child<QPushButton>(d, "BtCa")->click();
    });
    EXPECT_TRUE(stayedOpen);
    // DefName holds only the file name; both list views are empty because the new file has no rows
    // yet.
    EXPECT_EQ(h.g().DefName, QStringLiteral("Neu.bd"));
    EXPECT_EQ(ui->LVSchue->rowCount(), 0);
    EXPECT_EQ(ui->BLV1->rowCount(), 0);
    EXPECT_TRUE(QFileInfo(neu).isFile());
    // The old file holds the loan.
    TGlobals old(&h.clock, h.dir());
    QtFileOps ops;
    LoadDataFile(old, h.dataFile(), ops);
    EXPECT_EQ(old.Buchliste.FindBySignatur(QStringLiteral("EN000005"))->Exemplare[0]->Schueler, 4);
}

TEST_F(Options, AdministratorOptionsWithoutChangesWriteNothing) {
    const QByteArray before = fileBytes(h.settingsFile());
    ASSERT_TRUE(before.contains("JgEnde"));
    bool shown = false;
    openChefOptions([&](TFOptCh *d) {
        shown = true;
        EXPECT_EQ(d->windowTitle(), S(u"Optionen nur für die Chefs und Chefinnen der Bücherei"));
        EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), h.g().DataFilePath);
        // LimitSpinBox reports its lower limit on its own; for UpDown3 it is 3, the bottom of the
        // 3 to 5 range checked in the typed-fields test.
        EXPECT_EQ(child<LimitSpinBox>(d, "UpDown3")->lowerLimit(), 3);
        child<QPushButton>(d, "BtOk")->click();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(fileBytes(h.settingsFile()), before);
}

// A new installation: the first start on an empty data folder with the
// default answers, then the administrator options confirmed with nothing
// changed. No message, and no file is written.
TEST(OptionsNewInstallation, OkWithNothingChangedSaysNothingAboutTheDataFile) {
    GuiHarness h;
    ASSERT_TRUE(h.start());
    // The files after the first start; OK with nothing changed must add none.
    const QStringList before = QDir(h.dir()).entryList(QDir::Files);
    bool shown = false;
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    h.onModal<TFOptCh>([&](TFOptCh *d) {
        shown = true;
        EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), h.dataFile());
        child<QPushButton>(d, "BtOk")->click();
    });
    h.ui()->ChefOptionen1->trigger();
    ASSERT_TRUE(shown);
    // No message at all, not even the new-data-file notice.
    EXPECT_TRUE(h.prompts.shown.empty());
    // The data file is still absent after the start and OK.
    EXPECT_FALSE(QFile::exists(h.dataFile()));
    EXPECT_EQ(QDir(h.dir()).entryList(QDir::Files), before);
    EXPECT_TRUE(h.close());
}

// A newcomer's first start: the year-end caption without settings, the
// administrator options on "Dateizugriff" with the signature page's sentence
// for an existing file, and yet the format can be chosen while no book set
// exists. From the next start on the caption names the class.
TEST(OptionsNewInstallation, TheFirstStartsCaptionsAndTheSignatureFormat) {
    GuiHarness h;
    ASSERT_TRUE(h.start());
    // Without settings the year-end caption names only grade 14, with no "Klasse" and no ellipsis.
    EXPECT_EQ(h.ui()->alleNach14->text(), S(u"Alle Schüler nach 14 versetzen"));
    EXPECT_EQ(h.ui()->SchL1->text(), S(u"Alle Personen aus Klassenstufe 14 löschen ..."));
    bool shown = false;
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    h.onModal<TFOptCh>([&](TFOptCh *d) {
        shown = true;
        EXPECT_EQ(child<QTabWidget>(d, "PageControl1")->currentWidget()->objectName(),
                  QStringLiteral("TabDatei"));
        EXPECT_EQ(child<QLabel>(d, "Label16")->text(),
                  S(u"Bei einer bestehenden Buchdatei können Sie das Signatur-Format nicht "
                    u"ändern."));
        // RGSigItem1 is enabled although the label speaks of an existing file, because no book set
        // exists yet.
        auto *kurz = child<QRadioButton>(d, "RGSigItem1");
        ASSERT_TRUE(kurz->isEnabled());
        kurz->click();
        child<QPushButton>(d, "BtOk")->click();
    });
    h.ui()->ChefOptionen1->trigger();
    ASSERT_TRUE(shown);
    // The short mode is switched on, and the book list's first column header becomes "Sign.".
    EXPECT_TRUE(h.g().ShortSignatureMode);
    EXPECT_EQ(h.ui()->BLV1->listModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Sign."));
    ASSERT_TRUE(h.close());

    // A second start on the same folder, now with the settings the first run wrote.
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.ui()->alleNach14->text(), S(u"Alle Schüler nach Klasse 14 versetzen ..."));
    EXPECT_EQ(h.ui()->SchL1->text(), S(u"Alle Personen aus Klassenstufe 14 löschen ..."));
}

TEST(OptionsShort, InShortSignatureModeTheScannerStartChoiceIsHidden) {
    GuiHarness h(true);
    ASSERT_TRUE(h.start());
    bool hidden = false;
    h.onModal<TFOptionen>([&](TFOptionen *d) {
        // Both the scanner choice and its label must be hidden; the flag is set inside the handler
        // and checked after trigger returns.
        hidden = child(d, "RGSc")->isHidden() && child(d, "Label9")->isHidden();
        child<QPushButton>(d, "BOk")->click();
    });
    h.ui()->Opt1->trigger();
    EXPECT_TRUE(hidden);
}

TEST_F(Options, AGradeRangeChangeLetsEveryYearEndCaptionFollow) {
    openChefOptions([&](TFOptCh *d) {
        auto *jge = child<QSpinBox>(d, "UpDownJGE");
        auto *jga = child<QSpinBox>(d, "UpDownJGA");
        // End 10 and start 11: JgEnde becomes 10, while both captions name 11, the value of
        // UpDownJGA.
        jge->setValue(10);
        jga->setValue(11);
        child<QPushButton>(d, "BtOk")->click();
    });
    EXPECT_EQ(h.g().JgEnde, 10);
    EXPECT_EQ(ui->SchL1->text(), S(u"Alle Personen aus Klassenstufe 11 löschen ..."));
    EXPECT_EQ(ui->alleNach14->text(), S(u"Alle Schüler nach Klasse 11 versetzen ..."));
}

// Grade limits typed key by key: every digit stays in its field, the other
// field never follows, and Ok refuses a value outside the range with a message
// naming it, back in the field to correct.
TEST_F(Options, TypedGradeLimitsStayAsTypedAndAreCheckedAtOk) {
    const QByteArray before = fileBytes(h.settingsFile());
    bool closed = false;
    openChefOptions([&](TFOptCh *d) {
        auto *pages = child<QTabWidget>(d, "PageControl1");
        auto *jge = child<QSpinBox>(d, "UpDownJGE");
        auto *jga = child<QSpinBox>(d, "UpDownJGA");
        auto *ok = child<QPushButton>(d, "BtOk");
        // Shows the school-type page, focuses the box and selects its text, so the typed keys
        // replace the old value.
        auto typeInto = [&](QSpinBox *box, const char *text) {
            pages->setCurrentWidget(child(d, "TabSchulart"));
            box->setFocus();
            box->selectAll();
            h.type(QString::fromLatin1(text));
        };
        // Queues the expected message, moves to another page and presses OK; the refusal must
        // bring back TabSchulart, focus the box and select all of its text for correction.
        auto refusedAt = [&](QSpinBox *box, const char16_t *message) {
            h.prompts.expect(S(message));
            pages->setCurrentWidget(child(d, "TabDatei"));
            ok->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSchulart"));
            EXPECT_TRUE(box->hasFocus());
            EXPECT_EQ(box->findChild<QLineEdit *>()->selectedText(), box->text());
        };

        typeInto(jge, "99");
        // 99 lies outside 5 to 20, yet it stays as typed even after Tab leaves the field, and jga
        // keeps 12.
        EXPECT_EQ(jge->text(), QStringLiteral("99"));
        h.key(Qt::Key_Tab);
        EXPECT_EQ(jge->text(), QStringLiteral("99"));
        EXPECT_EQ(jga->value(), 12);
        refusedAt(jge, u"Jahrgangende: erlaubt sind die Werte von 5 bis 20.");

        typeInto(jge, "10");
        EXPECT_EQ(jga->value(), 12); // not lowered to follow the end
        // With the end at 10 the allowed start is 5 to 11, so 12 is refused now and 11 is accepted
        // later.
        refusedAt(jga, u"Jahrganganfang: erlaubt sind die Werte von 5 bis 11.");

        // The arrows keep to the range.
        jge->setFocus();
        jge->setValue(20);
        // Key_Up at the maximum 20 leaves the value at 20.
        h.key(Qt::Key_Up);
        EXPECT_EQ(jge->value(), 20);
        typeInto(jge, "10");
        typeInto(jga, "11");
        ok->click();
        closed = !d->isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(h.g().JgEnde, 10);
    EXPECT_EQ(h.g().JgStart, 11);
    // OK with valid values writes the settings, so the file's bytes change.
    EXPECT_NE(fileBytes(h.settingsFile()), before);
}

// The other number fields typed key by key: every digit stays in sight, Enter
// refuses a value outside the field's range by name and goes back to the
// field; the corrected values are stored.
TEST_F(Options, TypedNumberFieldsKeepEveryDigitAndAreCheckedAtOk) {
    struct Case {
        const char *field, *page, *typed;
        const char16_t *message;
        const char *corrected;
    };
    // Each case types an out-of-range value, expects the message naming the field and its range,
    // then types the corrected value; e.g. UpDown1 allows 1 to 60, so 61 is refused and 12 becomes
    // BkC.
    const Case cases[] = {
        {"UpDown1", "TabSicherung", "61",
         u"Anzahl der Backup-Dateien der letzten Tage: erlaubt sind die Werte von 1 bis 60.", "12"},
        {"UpDown2", "TabSicherung", "0",
         u"Anzahl der Backup-Dateien für heute: erlaubt sind die Werte von 1 bis 26.", "4"},
        {"UpDown3", "TabFtNr", "6", u"Stellen der FT-Nr.: erlaubt sind die Werte von 3 bis 5.",
         "4"},
        {"UpDown4", "TabFtNr", "1200",
         u"Kleinste Schülernummer beim Import: erlaubt sind die Werte von 1 bis 1000.", "500"},
    };
    bool closed = false;
    openChefOptions([&](TFOptCh *d) {
        auto *pages = child<QTabWidget>(d, "PageControl1");
        auto typeInto = [&](QSpinBox *box, const char *page, const char *text) {
            pages->setCurrentWidget(child(d, page));
            box->setFocus();
            box->selectAll();
            h.type(QString::fromLatin1(text));
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.field);
            auto *box = child<QSpinBox>(d, c.field);
            typeInto(box, c.page, c.typed);
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            h.prompts.expect(S(c.message));
            // Return acts as OK; when refused, the dialog stays open on the field's page with the
            // typed text untouched.
            h.key(Qt::Key_Return);
            ASSERT_TRUE(d->isVisible());
            EXPECT_EQ(pages->currentWidget()->objectName(), QString::fromLatin1(c.page));
            EXPECT_TRUE(box->hasFocus());
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            typeInto(box, c.page, c.corrected);
        }
        // With all four values corrected, Return closes the dialog and the values land in BkC,
        // BkH, SNL and MinSch.
        h.key(Qt::Key_Return);
        closed = !d->isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(h.g().BkC, 12);
    EXPECT_EQ(h.g().BkH, 4);
    EXPECT_EQ(h.g().SNL, 4);
    EXPECT_EQ(h.g().MinSch, 500);
}

TEST_F(Options, TheStartPasswordIsNeverShownAndDelEmptiesTheBackupFolder) {
    openChefOptions([&](TFOptCh *d) {
        auto *e7 = child<QLineEdit>(d, "Edit7");
        EXPECT_EQ(e7->echoMode(), QLineEdit::Password);
        // Edit7 holds a placeholder rather than the password, masked and limited to 10 characters.
        EXPECT_EQ(e7->text(), kStartPasswortPlatzhalter);
        EXPECT_EQ(e7->maxLength(), 10);
        // Typing into the placeholder replaces it.
        e7->setFocus();
        // The cursor is put at the end first; the typed x still replaces the whole placeholder
        // instead of being appended.
        e7->end(false);
        QTest::keyClicks(e7, QStringLiteral("x"));
        EXPECT_EQ(e7->text(), QStringLiteral("x"));
        auto *e3 = child<QLineEdit>(d, "Edit3");
        e3->setText(QStringLiteral("/irgendwo/"));
        // Delete in Edit3 empties the whole path, not just one character.
        QTest::keyClick(e3, Qt::Key_Delete);
        EXPECT_EQ(e3->text(), QString());
        child<QPushButton>(d, "BtCa")->click();
    });
    // After Cancel the start password still matches kolm, so the typed x was not stored.
    EXPECT_TRUE(h.main()->passwoerter().ProgrammstartPasswort.Matches(QStringLiteral("kolm")));
}

TEST_F(Options, ThePasswordChangeTakesEnterFieldByField) {
    // Answers the password prompt that comes before the change dialog.
    h.prompts.passwordAnswers.push_back(QStringLiteral("kolm"));
    bool accepted = false;
    h.onModal<TFChangePw>([&](TFChangePw *d) {
        EXPECT_EQ(d->windowTitle(), S(u"Passwort ändern"));
        EXPECT_TRUE(child<QLineEdit>(d, "Edit2")->hasFocus());
        // Return in the first field moves the focus to the confirmation field instead of
        // accepting; Return there accepts.
        h.type(QStringLiteral("geheim\r"));
        EXPECT_TRUE(child<QLineEdit>(d, "Edit3")->hasFocus());
        EXPECT_TRUE(d->isVisible());
        h.type(QStringLiteral("geheim\r"));
        accepted = d->result() == QDialog::Accepted;
    });
    ui->Pw2->trigger();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(h.main()->passwoerter().ChefPasswort.Matches(QStringLiteral("geheim")));
    // A fresh TPasswoerter read from the settings shows the new administrator password was stored
    // and the start password kept.
    TPasswoerter read;
    ReadPasswoerter(read, h.settings(), nullptr);
    EXPECT_TRUE(read.ChefPasswort.Matches(QStringLiteral("geheim")));
    EXPECT_TRUE(read.ProgrammstartPasswort.Matches(QStringLiteral("kolm")));
}
