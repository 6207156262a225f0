/*
 * Drives the person import dialog TFImport, the duplicate-choice dialog TFDublettenWahl and the
 * RunSchuelerImport command through their real widgets, found by object name. ImportUi and
 * DublettenUi collect those widgets through C, which records a failure for each missing name; UI()
 * builds a fresh collection on every call, so it always reflects the current dialog.
 * ImportDialogFixture writes a file into the test world, opens a new dialog on it with a chooser
 * that fails the test if a duplicate choice comes up, and reads back list, header, cell and panel
 * texts. A modal dialog opened inside a blocking call is driven by a timer callback that polls
 * QApplication::activeModalWidget until the dialog is there.
 */
#include "settings/UDublettenWahl.h"
#include "settings/UImport.h"

#include "tests/settings/ImportTestSupport.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Looks the widget up by object name; a missing one records a non-fatal failure naming it and
// gives null.
template <class T> T *C(const QWidget &w, const char *name) {
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

struct ImportUi {
    explicit ImportUi(const QWidget &d)
        : lvDaten(C<QTreeWidget>(d, "lvDaten")), LBFelder(C<QListWidget>(d, "LBFelder")),
          P0(C<QLabel>(d, "P0")), P1(C<QLabel>(d, "P1")), P2(C<QLabel>(d, "P2")), P3(C<QLabel>(d, "P3")),
          P4(C<QLabel>(d, "P4")), L4(C<QLabel>(d, "L4")), Label2(C<QLabel>(d, "Label2")),
          Label3(C<QLabel>(d, "Label3")), Label5(C<QLabel>(d, "Label5")), Panel1(C<QWidget>(d, "Panel1")),
          Edit1(C<QLineEdit>(d, "Edit1")), RadioGroup1(C<QGroupBox>(d, "RadioGroup1")),
          RadioGroup1Item0(C<QRadioButton>(d, "RadioGroup1Item0")),
          RadioGroup1Item1(C<QRadioButton>(d, "RadioGroup1Item1")),
          RadioGroup1Item2(C<QRadioButton>(d, "RadioGroup1Item2")),
          RadioGroup2Item0(C<QRadioButton>(d, "RadioGroup2Item0")),
          RadioGroup2Item1(C<QRadioButton>(d, "RadioGroup2Item1")), OkBtn(C<QPushButton>(d, "OkBtn")),
          OpenBtn(C<QPushButton>(d, "OpenBtn")) {}
    QTreeWidget *lvDaten;
    QListWidget *LBFelder;
    // P0 to P4 are the field panels in the order panels() reads them; dropping a column on
    // kFeldNachname fills the third one in these tests.
    QLabel *P0, *P1, *P2, *P3, *P4, *L4, *Label2, *Label3, *Label5;
    QWidget *Panel1;
    QLineEdit *Edit1;
    QGroupBox *RadioGroup1;
    QRadioButton *RadioGroup1Item0, *RadioGroup1Item1, *RadioGroup1Item2, *RadioGroup2Item0, *RadioGroup2Item1;
    QPushButton *OkBtn, *OpenBtn;
};

struct DublettenUi {
    explicit DublettenUi(const QWidget &d)
        : Label1(C<QLabel>(d, "Label1")), ListViewImp(C<QTreeWidget>(d, "ListViewImp")),
          ListViewVorh(C<QTreeWidget>(d, "ListViewVorh")), RadioGroup1Item0(C<QRadioButton>(d, "RadioGroup1Item0")),
          RadioGroup1Item1(C<QRadioButton>(d, "RadioGroup1Item1")), Button1(C<QPushButton>(d, "Button1")) {}
    QLabel *Label1;
    QTreeWidget *ListViewImp, *ListViewVorh;
    QRadioButton *RadioGroup1Item0, *RadioGroup1Item1;
    QPushButton *Button1;
};

ImportUi UI(const TFImport &d) { return ImportUi(d); }
DublettenUi UI(const TFDublettenWahl &d) { return DublettenUi(d); }

// A u"" literal is UTF-16, so umlauts in the expected texts arrive unchanged.
QString Q(const char16_t *s) { return QString::fromUtf16(s); }

// Set as the dialog's chooser by the fixture, so any duplicate choice during a test fails it.
class NoDuplicates : public DublettenChooser {
public:
    bool Choose(DublettenWahlLogic &) override {
        ADD_FAILURE() << "no duplicate choice expected";
        return false;
    }
};

struct ImportDialogFixture {
    TestWorld w;
    FakePrompts prompts;
    CountingStore store;
    NullHelp help;
    NoDuplicates chooser;
    std::unique_ptr<TFImport> dlg;

    QString write(const QString &name, const QByteArray &bytes) {
        QFile f(w.path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Each call replaces the previous dialog; FileName is set before show() because the tests read
    // the file's rows right after open returns.
    TFImport &open(const QString &name, const QByteArray &bytes) {
        dlg = std::make_unique<TFImport>(*w.g, prompts, store, &help);
        dlg->SetChooser(&chooser);
        dlg->FileName = write(name, bytes);
        dlg->show();
        return *dlg;
    }
    QStringList listItems() const {
        QStringList r;
        for (int i = 0; i < UI(*dlg).LBFelder->count(); ++i)
            r << UI(*dlg).LBFelder->item(i)->text();
        return r;
    }
    QStringList headers() const {
        QStringList r;
        auto *h = UI(*dlg).lvDaten->headerItem();
        for (int i = 0; i < h->columnCount(); ++i)
            r << h->text(i);
        return r;
    }
    QString cell(int row, int col) const { return UI(*dlg).lvDaten->topLevelItem(row)->text(col); }
    QStringList panels() const {
        return {UI(*dlg).P0->text(), UI(*dlg).P1->text(), UI(*dlg).P2->text(), UI(*dlg).P3->text(),
                UI(*dlg).P4->text()};
    }
};

} // namespace

TEST(TFImportTest, ActivationShowsTheFile) {
    ImportDialogFixture f;
    // UTF-8 with a byte-order mark: the encoding choice is locked on UTF-8 and the first line is
    // taken as the header.
    TFImport &d = f.open("klassen.csv", "\xEF\xBB\xBF" + Q(u"Name;Vorname;Klasse\r\nMüller;Jörg;7a\r\nBerg;Anna\r\n").toUtf8());
    EXPECT_EQ(d.windowTitle(), Q(u"Schülernamen importieren aus klassen.csv"));
    EXPECT_FALSE(UI(d).RadioGroup1->isEnabled());
    EXPECT_TRUE(UI(d).RadioGroup1Item2->isChecked());
    EXPECT_TRUE(UI(d).RadioGroup2Item0->isChecked());
    EXPECT_EQ(UI(d).lvDaten->topLevelItemCount(), 2);
    EXPECT_EQ(f.cell(0, 0), Q(u"Müller"));
    // The second row has only two cells; the missing third shows as empty.
    EXPECT_EQ(f.cell(1, 2), QString()) << "a short row";
    EXPECT_EQ(f.headers(), (QStringList{"Name", "Vorname", "Klasse"}));
    EXPECT_EQ(f.listItems(), (QStringList{"Name", "Vorname", "Klasse"}));
    EXPECT_EQ(UI(d).Label5->text(), Q(u"Anzahl der Datensätze in dieser Datenbank: 2"));
    EXPECT_EQ(UI(d).Label3->text(),
              Q(u"Klicken Sie links in der Liste jeweils das geeignete Feld der Datenbank an.\nZiehen Sie es mit "
                u"gedrückter Maustaste in das entsprechende Feld für die Schülerdaten."));
    EXPECT_EQ(UI(d).L4->text(), Q(u"Schüler-ID"));
    EXPECT_FALSE(UI(d).Panel1->isHidden());
    EXPECT_EQ(UI(d).Edit1->text(), QStringLiteral("01"));
    EXPECT_EQ(UI(d).Label2->text(), QString());
    // Without a restored mapping there is no hint and the blink timer stays off.
    EXPECT_FALSE(d.Timer1().isActive());
}

TEST(TFImportTest, DraggingColumnsOntoFields) {
    ImportDialogFixture f;
    TFImport &d = f.open("a.txt", "Name;Vorname;Klasse\nBerg;Anna;7a\n");
    using S = TFImport::DragSource;
    // DragSource{true, n} is row n of the column list, {false, f} is the panel of field f; the
    // list takes only panels back.
    EXPECT_FALSE(d.LBFelderDragOver(S{true, 0})) << "the list takes panels only";
    d.P0DragDrop(kFeldNachname, S{true, 0});
    EXPECT_EQ(f.panels(), (QStringList{"", "", "Name", "", ""}));
    // A dropped column leaves the list, so the next drop from row 1 is Klasse.
    EXPECT_EQ(f.listItems(), (QStringList{"Vorname", "Klasse"}));
    EXPECT_FALSE(d.P0DragOver(kFeldNachname, S{true, 0})) << "a filled panel takes nothing";
    d.P0DragDrop(kFeldKlasse, S{true, 1});
    EXPECT_TRUE(UI(d).Panel1->isHidden()) << "the default class is needed only without a class column";
    EXPECT_EQ(UI(d).LBFelder->currentRow(), 0);
    // Moving Klasse from its panel to the first-name panel frees the class field, so the default
    // class panel shows again.
    d.P0DragDrop(kFeldVorname, S{false, kFeldKlasse}); // moved to another panel
    EXPECT_EQ(f.panels(), (QStringList{"Klasse", "", "Name", "", ""}));
    EXPECT_FALSE(UI(d).Panel1->isHidden());
    ASSERT_TRUE(d.LBFelderDragOver(S{false, kFeldVorname}));
    d.LBFelderDragDrop(S{false, kFeldVorname});
    EXPECT_EQ(f.listItems(), (QStringList{"Vorname", "Klasse"}));
    // Only one field is still mapped, to column 0.
    EXPECT_EQ(d.Model().FieldIdx, (std::array<int, 5>{-1, -1, 0, -1, -1}));
}

TEST(TFImportTest, EncodingChoiceOnAnOpenFile) {
    ImportDialogFixture f;
    // The byte 0x94 is not valid UTF-8, so the UTF-8 option is disabled and the other two can be
    // chosen; each click re-decodes the shown cells.
    TFImport &d = f.open("dos.txt", "Name;Vorname\nK\x94hler;Anna\n");
    EXPECT_TRUE(UI(d).RadioGroup1->isEnabled());
    EXPECT_TRUE(UI(d).RadioGroup1Item1->isChecked());
    EXPECT_TRUE(UI(d).RadioGroup1Item0->isEnabled());
    EXPECT_FALSE(UI(d).RadioGroup1Item2->isEnabled()) << "not UTF-8";
    UI(d).RadioGroup1Item0->click();
    EXPECT_EQ(f.cell(0, 0), Q(u"Köhler"));
    UI(d).RadioGroup1Item1->click();
    EXPECT_EQ(f.cell(0, 0), Q(u"K”hler"));
    UI(d).RadioGroup1Item0->click();
    EXPECT_EQ(f.cell(0, 0), Q(u"Köhler"));
}

TEST(TFImportTest, FirstLineAsData) {
    ImportDialogFixture f;
    TFImport &d = f.open("a.txt", "Name;Vorname\nBerg;Anna\n");
    // Switching to first-line-as-data turns the header into a data row; the column headers then
    // show only assigned field names.
    d.P0DragDrop(kFeldNachname, {true, 0});
    UI(d).RadioGroup2Item1->click();
    EXPECT_EQ(UI(d).lvDaten->topLevelItemCount(), 2);
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("Name"));
    EXPECT_EQ(f.headers(), (QStringList{"Nachname", ""}));
    EXPECT_EQ(UI(d).Label5->text(), Q(u"Anzahl der Datensätze in dieser Datenbank: 2"));
    UI(d).RadioGroup2Item0->click();
    EXPECT_EQ(UI(d).lvDaten->topLevelItemCount(), 1);
    EXPECT_EQ(f.headers(), (QStringList{"Name", "Vorname"}));

    // A header with an empty cell starts as data.
    TFImport &e = f.open("b.txt", "Name;;Klasse\nBerg;Anna;7a\n");
    EXPECT_TRUE(UI(e).RadioGroup2Item1->isChecked());
    EXPECT_EQ(UI(e).lvDaten->topLevelItemCount(), 2);
    EXPECT_EQ(f.listItems(), (QStringList{"Name", "?", "Klasse"}));
}

TEST(TFImportTest, RestoredMappingHintEncodingAndSaving) {
    ImportDialogFixture f;
    const QByteArray file("Name;Vorname;Klasse\nK\x94hler;Anna;7a\nBerg;Udo;8b\n");
    {
        ImportModel m;
        m.Load(file);
        m.SetEncoding(ImportEncoding::Dos);
        m.Assign(kFeldNachname, 0);
        m.Assign(kFeldVorname, 1);
        m.Assign(kFeldKlasse, 2);
        m.SaveMapping(f.store);
    }
    const int writes = f.store.writes;
    TFImport &d = f.open("a.txt", file);
    EXPECT_TRUE(d.Model().MappingRestored);
    EXPECT_EQ(UI(d).Label2->text(),
              Q(u"Die Felder dieser Datei konnten wie beim vorigen Import der Personenliste zugeordnet werden.\n\nSie "
                u"können Ok klicken!\n\n(Oder korrigieren Sie die Zuordnung der Felder, falls nötig.)"));
    EXPECT_TRUE(UI(d).RadioGroup1Item0->isChecked()) << "the stored encoding";
    EXPECT_EQ(f.cell(0, 0), Q(u"Köhler"));
    EXPECT_EQ(f.panels(), (QStringList{"Vorname", "", "Name", "Klasse", ""}));
    // A restored mapping starts the 250 ms timer; one tick paints the hint frame lime.
    EXPECT_TRUE(d.Timer1().isActive());
    EXPECT_EQ(d.Timer1().interval(), 250);
    d.Timer1Timer();
    EXPECT_TRUE(d.HintFrameLime());

    d.OkBtnClick();
    EXPECT_FALSE(d.Timer1().isActive());
    EXPECT_FALSE(d.HintFrameLime());
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // Ok stops the timer and accepts; the unchanged mapping causes no store write.
    EXPECT_EQ(f.store.writes, writes) << "an unchanged restored mapping is not written again";
    ASSERT_EQ(f.w.g->Schuelerliste.Count(), 2);
    EXPECT_EQ(f.w.g->Schuelerliste[0]->GetName(), Q(u"Anna Köhler")) << "numbered in name order";
    EXPECT_EQ(f.w.g->Schuelerliste[1]->GetName(), Q(u"Udo Berg"));

    // After a drop it is.
    ImportDialogFixture g2;
    g2.store.createKey("ImportS");
    for (const char *n : {"ASCII", "#0", "#1", "#2", "#3", "#4", "s0", "s2", "s3"})
        g2.store.setValue("ImportS", n, *f.store.value("ImportS", n));
    TFImport &e = g2.open("a.txt", file);
    ASSERT_TRUE(e.Model().MappingRestored);
    // Dropping the class panel back into the list clears the hint and stops the timer; Ok then
    // writes the mapping and removes s3, which was set while the field shown in P3 was mapped.
    e.LBFelderDragDrop({false, kFeldKlasse});
    EXPECT_EQ(UI(e).Label2->text(), QString());
    EXPECT_FALSE(e.Timer1().isActive());
    const int before = g2.store.writes;
    e.OkBtnClick();
    EXPECT_GT(g2.store.writes, before);
    EXPECT_FALSE(g2.store.value("ImportS", "s3").has_value());
}

// The mapping stored Dos, but the file is valid UTF-8 with an umlaut, so UTF-8 is chosen and
// Köhler reads right.
TEST(TFImportTest, StoredMappingKeepsACertainEncoding) {
    ImportDialogFixture f;
    {
        ImportModel m;
        m.Load("Name;Vorname\nBerg;Anna\n");
        m.SetEncoding(ImportEncoding::Dos);
        m.Assign(kFeldNachname, 0);
        m.SaveMapping(f.store);
    }
    TFImport &d = f.open("u.txt", Q(u"Name;Vorname\nKöhler;Anna\n").toUtf8());
    EXPECT_TRUE(d.Model().MappingRestored);
    EXPECT_TRUE(UI(d).RadioGroup1Item2->isChecked());
    EXPECT_EQ(f.cell(0, 0), Q(u"Köhler"));
}

// Without a surname field Ok asks first: No keeps the dialog open, Yes closes it rejected with
// nobody imported.
TEST(TFImportTest, OkAsksForTheSurname) {
    ImportDialogFixture f;
    TFImport &d = f.open("a.txt", "Name;Vorname\nBerg;Anna\n");
    f.prompts.expect(ImportOkTexts::kNachnameFehlt, MsgButton::No);
    d.OkBtnClick();
    EXPECT_TRUE(d.isVisible());
    f.prompts.expect(ImportOkTexts::kNachnameFehlt, MsgButton::Yes);
    d.OkBtnClick();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(f.w.g->Schuelerliste.Count(), 0);
}

// A missing file gives the read message and leaves both the table and the column list empty.
TEST(TFImportTest, UnreadableFileGivesAnEmptyDialog) {
    ImportDialogFixture f;
    f.dlg = std::make_unique<TFImport>(*f.w.g, f.prompts, f.store, &f.help);
    f.dlg->FileName = f.w.path("fehlt.txt");
    f.prompts.expect(QStringLiteral("Die Datei \"") + f.dlg->FileName + QStringLiteral("\" kann nicht gelesen werden."));
    f.dlg->show();
    EXPECT_EQ(UI(*f.dlg).lvDaten->topLevelItemCount(), 0);
    EXPECT_EQ(UI(*f.dlg).LBFelder->count(), 0);
}

TEST(TFDublettenWahlTest, PreselectsAndMatches) {
    TestWorld w;
    FakePrompts prompts;
    // Two existing Anna Berg in 7a and 9a and one imported in 9c.
    TSchueler *a = w.addSchueler(1, "Anna", "Berg", "7a");
    TSchueler *b = w.addSchueler(2, "Anna", "Berg", "9a");
    TSchueler imp("Anna", "", "Berg", "9c", 0xFFFF);
    DublettenWahlLogic wahl(*w.g, {a, b}, {&imp});
    TFDublettenWahl dlg(prompts);
    EXPECT_EQ(dlg.windowTitle(), Q(u"Schüler zuordnen"));
    EXPECT_FALSE(UI(dlg).Button1->isEnabled());
    dlg.FormActivate(wahl);
    EXPECT_EQ(UI(dlg).Label1->text(), QString(DublettenWahlLogic::kErklaerung).replace(u'\r', u'\n'));
    ASSERT_EQ(UI(dlg).ListViewVorh->topLevelItemCount(), 2);
    EXPECT_EQ(UI(dlg).ListViewImp->topLevelItem(0)->text(1), QStringLiteral("9c"));
    // Item0 is checked, a row is selected and Button1 is enabled after activation.
    EXPECT_TRUE(UI(dlg).ListViewVorh->topLevelItem(1)->isSelected()) << "same grade";
    EXPECT_TRUE(UI(dlg).RadioGroup1Item0->isChecked());
    EXPECT_TRUE(UI(dlg).Button1->isEnabled());

    // Choosing Item1 clears the selection but keeps Button1 enabled; selecting a row checks Item0
    // again, and with Item0 and no row Button1 is disabled.
    UI(dlg).RadioGroup1Item1->click();
    EXPECT_TRUE(UI(dlg).ListViewVorh->selectedItems().isEmpty());
    EXPECT_TRUE(UI(dlg).Button1->isEnabled());
    UI(dlg).ListViewVorh->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(UI(dlg).RadioGroup1Item0->isChecked());
    UI(dlg).ListViewVorh->clearSelection();
    EXPECT_FALSE(UI(dlg).Button1->isEnabled());
    UI(dlg).ListViewVorh->topLevelItem(0)->setSelected(true);
    UI(dlg).Button1->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // The imported class goes to the chosen person a; b keeps 9a.
    EXPECT_EQ(a->Klasse, QStringLiteral("9c"));
    EXPECT_EQ(b->Klasse, QStringLiteral("9a"));
}

TEST(TFDublettenWahlTest, NoLikelyRowGivesAHint) {
    TestWorld w;
    FakePrompts prompts;
    TSchueler *a = w.addSchueler(1, "Udo", "Ott", "5a");
    TSchueler *b = w.addSchueler(2, "Udo", "Ott", "6a");
    // Neither 5a nor 6a is near 12, so activation shows kKeineAuswahl and selects nothing.
    TSchueler imp("Udo", "", "Ott", "12", 0xFFFF);
    DublettenWahlLogic wahl(*w.g, {a, b}, {&imp});
    TFDublettenWahl dlg(prompts);
    prompts.expect(DublettenWahlLogic::kKeineAuswahl);
    dlg.FormActivate(wahl);
    EXPECT_TRUE(UI(dlg).ListViewVorh->selectedItems().isEmpty());
    EXPECT_FALSE(UI(dlg).Button1->isEnabled());
}

TEST(SchuelerImportCommand, RetryThenImportAndSave) {
    TestWorld w;
    FakePrompts prompts;
    MemorySettingsStore store;
    NullHelp help;
    w.g->ImportPfad = w.dir.path() + u'/';
    const QString file1 = w.path("eins.txt"), file2 = w.path("zwei.txt");
    for (const QString &p : {file1, file2}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Name;Vorname\nBerg;Anna\n");
    }
    // The file dialog is answered twice: OpenBtn in the first import dialog asks for another file
    // and the import dialog comes back on zwei.txt.
    prompts.fileAnswers = {file1, file2};
    QStringList calls;
    ImportHost host;
    host.ensureStandardFile = [&] { calls << "ensure"; return true; };
    host.showPersonPage = [&] { calls << "page"; };
    host.saveWithBackups = [&] { calls << "save"; };
    host.refillPersonList = [&] { calls << "refill"; };

    int shown = 0;
    // RunSchuelerImport blocks in the modal dialog, so this callback runs from that dialog's event
    // loop and retries every 10 ms until a TFImport is the active modal widget.
    std::function<void()> act = [&] {
        auto *dlg = qobject_cast<TFImport *>(QApplication::activeModalWidget());
        if (!dlg) {
            QTimer::singleShot(10, act);
            return;
        }
        ++shown;
        if (shown == 1) {
            EXPECT_TRUE(dlg->windowTitle().endsWith(QStringLiteral("eins.txt")));
            UI(*dlg).OpenBtn->click();
            QTimer::singleShot(10, act);
        } else {
            EXPECT_TRUE(dlg->windowTitle().endsWith(QStringLiteral("zwei.txt")));
            dlg->P0DragDrop(kFeldNachname, {true, 0});
            // Both drops take list row 0, because the first drop removes Name from the list.
            dlg->P0DragDrop(kFeldVorname, {true, 0});
            UI(*dlg).OkBtn->click();
        }
    };
    QTimer::singleShot(0, act);
    EXPECT_TRUE(RunSchuelerImport(nullptr, *w.g, prompts, store, &help, host));
    EXPECT_EQ(shown, 2);
    // The host steps run once each in this order, save only after a successful import.
    EXPECT_EQ(calls, (QStringList{"ensure", "page", "save", "refill"}));
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[0].title, Q(u"Schüler durch Import hinzufügen"));
    EXPECT_EQ(prompts.fileRequests[0].filter, QStringLiteral("Textdateien (*.txt;*.csv)|*.txt;*.csv|Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(prompts.fileRequests[0].initialDir, w.g->ImportPfad);
    ASSERT_EQ(w.g->Schuelerliste.Count(), 1);
    EXPECT_EQ(w.g->Schuelerliste[0]->GetName(), QStringLiteral("Anna Berg"));
}

TEST(SchuelerImportCommand, NothingWithoutTheStandardFileOrAFile) {
    TestWorld w;
    FakePrompts prompts;
    MemorySettingsStore store;
    ImportHost host;
    bool saved = false;
    host.ensureStandardFile = [] { return false; };
    host.saveWithBackups = [&] { saved = true; };
    // Without the standard file no file is asked for; with a cancelled file dialog the result is
    // false and nothing is saved.
    EXPECT_FALSE(RunSchuelerImport(nullptr, *w.g, prompts, store, nullptr, host));
    EXPECT_TRUE(prompts.fileRequests.empty());
    host.ensureStandardFile = [] { return true; };
    prompts.fileAnswers = {std::nullopt};
    EXPECT_FALSE(RunSchuelerImport(nullptr, *w.g, prompts, store, nullptr, host));
    EXPECT_FALSE(saved);
}

TEST(TFImportTest, DuplicateChoiceIsShownFromOk) {
    TestWorld w;
    FakePrompts prompts;
    MemorySettingsStore store;
    w.addSchueler(7, "Anna", "Berg", "7a");
    // No chooser is set here, so Ok must show TFDublettenWahl itself for the existing Anna Berg.
    TFImport dlg(*w.g, prompts, store, nullptr);
    QFile f(w.path("a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name;Vorname;Klasse\nBerg;Anna;8c\n");
    f.close();
    dlg.FileName = f.fileName();
    dlg.show();
    // All three drops use list row 0, since each drop removes its column from the list.
    dlg.P0DragDrop(kFeldNachname, {true, 0});
    dlg.P0DragDrop(kFeldVorname, {true, 0});
    dlg.P0DragDrop(kFeldKlasse, {true, 0});
    bool shown = false;
    // Checks that the single candidate is preselected and confirms it with Button1.
    std::function<void()> act = [&] {
        auto *wahl = qobject_cast<TFDublettenWahl *>(QApplication::activeModalWidget());
        if (!wahl) {
            QTimer::singleShot(10, act);
            return;
        }
        shown = true;
        EXPECT_EQ(UI(*wahl).ListViewVorh->topLevelItemCount(), 1);
        EXPECT_TRUE(UI(*wahl).ListViewVorh->topLevelItem(0)->isSelected());
        UI(*wahl).Button1->click();
    };
    QTimer::singleShot(0, act);
    UI(dlg).OkBtn->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    ASSERT_EQ(w.g->Schuelerliste.Count(), 1);
    // The import matches the existing person instead of adding one, and her class becomes 8c.
    EXPECT_EQ(w.g->Schuelerliste[0]->Klasse, QStringLiteral("8c"));
    EXPECT_EQ(dlg.Ergebnis().zugeordnet, 1);
}
