// The administrator options: limits, backup renames, the data file, the
// folders, the start password and what Ok writes.

#include "settings/OptChLogic.h"
#include "platform/LibraryMarker.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/LibraryInUse.h"
#include "records/RegFunc.h"
#include "records/SettingsLoad.h"
#include "records/TempFiles.h"
#include "tests/settings/OptionsTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

const QStringList kWritten = {"BkC",       "BkH",        "JgStart",    "JgEnde", "DefName",
                              "DatenPfad", "ImportPfad", "SichrgPfad", "SNL",    "ScaYZ",
                              "MinSch",    "PwV",        "PwL",        "PwB"};

struct OptCh : ::testing::Test {
    FakeOptionsHost h;
    OptChWerte w;
    OptChAnsicht a;
    // A library of one set and two borrowers saved as the standard file.
    void SetUp() override {
        h.world.addSet(QStringLiteral("DE000010"), 3);
        h.world.addSchueler(1, QStringLiteral("Anna"), QStringLiteral("Zander"),
                            QStringLiteral("5a"));
        h.world.addSchueler(2, QStringLiteral("Bernd"), QStringLiteral("Meyer"),
                            QStringLiteral("7b"));
        h.g.DataFilePath = h.g.StandardFilePath();
        ASSERT_TRUE(SaveDataFile(h.g, h.g.DataFilePath, h.ops, nullptr));
        h.g.Modified = false;
        reload();
    }
    void reload() { w = LoadOptCh(h, &a); }
    OptChOk ok() { return ApplyOptCh(h, w, &a); }
    QString dataFile() const { return h.g.StandardFilePath(); }
    // The borrowers a data file holds.
    int borrowersIn(const QString &file) {
        TestWorld other;
        LoadDataFile(*other.g, file, h.ops);
        return other.g->Schuelerliste.Count();
    }
};
} // namespace

TEST_F(OptCh, OkWithoutChangesWritesNothingButEndsTheNumberUnlockUnlessTicked) {
    h.g.NummerSperreAus = true;
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_FALSE(h.store.keyExists());
    EXPECT_FALSE(h.g.NummerSperreAus);
    EXPECT_FALSE(h.g.Modified);
    reload();
    w.CB9 = true;
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_TRUE(h.g.NummerSperreAus);
    EXPECT_FALSE(h.store.keyExists());
}

TEST_F(OptCh, ActivationShowsTheStateAndItsStartPage) {
    EXPECT_EQ(a.startPage, OptChPage::Dateizugriff); // book sets present
    EXPECT_FALSE(a.RGSigEnabled);
    EXPECT_EQ(a.Label16,
              S(u"Bei einer bestehenden Buchdatei können Sie das Signatur-Format nicht ändern."));
    EXPECT_EQ(a.L3, QStringLiteral("Letzte Versetzung: 30.12.1899"));
    EXPECT_EQ(w.Edit1, dataFile());
    EXPECT_EQ(w.Edit7, kStartPasswortPlatzhalter); // "kolm" is never shown
    h.g.Buchliste.Clear();
    reload();
    EXPECT_EQ(a.startPage, OptChPage::Exemplarbezeichnung);
    EXPECT_TRUE(a.RGSigEnabled);
    EXPECT_EQ(Label20Text(1), QStringLiteral("Die Exemplarnummern sind 3-stellig."));
}

TEST_F(OptCh, OneChangeWritesEveryValueWithItsStoredTypeAndAFreshLoadReadsThemBack) {
    w.UpDown4 = 120; // MinSch
    ASSERT_EQ(ok(), OptChOk::Close);
    for (const QString &n : kWritten)
        EXPECT_TRUE(h.store.value(QString(), n).has_value()) << n.toStdString();
    EXPECT_EQ(h.store.value(QString(), "SNL")->type, RegType::Binary);
    EXPECT_EQ(h.store.value(QString(), "SNL")->data.size(), 1);
    EXPECT_EQ(h.store.value(QString(), "BkC")->type, RegType::DWord);
    EXPECT_EQ(h.store.value(QString(), "DefName")->type, RegType::String);
    TestWorld fresh;
    ASSERT_TRUE(LoadSettingsOnActivate(*fresh.g, h.store));
    EXPECT_EQ(fresh.g->MinSch, 120);
    EXPECT_EQ(fresh.g->StandardFilePath(), dataFile());
    EXPECT_EQ(fresh.g->BkC, 5);
    EXPECT_EQ(fresh.g->JgEnde, 13);
}

TEST_F(OptCh, SettingsTheStoreRefusesAreReported) {
    h.store.failWrites = true;
    w.Ch1 = false;
    h.fake.expect(S(u"Die Einstellungen konnten nicht gespeichert werden.\rSie gelten nur bis zum "
                    u"Ende des Programms."));
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_FALSE(h.g.PwV);
}

// --- limits ---

TEST_F(OptCh, ValuesOutsideTheLimitsAreRefusedAndNothingIsTakenOver) {
    struct Case {
        std::function<void(OptChWerte &)> set;
        const char16_t *message; // nullptr: accepted
    } cases[] = {
        {[](OptChWerte &v) { v.UpDownJGE = 4; },
         u"Jahrgangende: erlaubt sind die Werte von 5 bis 20."},
        {[](OptChWerte &v) { v.UpDownJGE = 21; },
         u"Jahrgangende: erlaubt sind die Werte von 5 bis 20."},
        {[](OptChWerte &v) { v.UpDownJGE = 20; }, nullptr},
        {[](OptChWerte &v) { v.UpDownJGA = 4; },
         u"Jahrganganfang: erlaubt sind die Werte von 5 bis 14."},
        {[](OptChWerte &v) { v.UpDownJGA = 15; },
         u"Jahrganganfang: erlaubt sind die Werte von 5 bis 14."},
        {[](OptChWerte &v) { v.UpDownJGA = 14; }, nullptr}, // no upper grades
        {[](OptChWerte &v) {
             v.UpDownJGE = 10;
             v.UpDownJGA = 11;
         },
         nullptr}, // Realschule
        {[](OptChWerte &v) { v.UpDownJGE = 10; },
         u"Jahrganganfang: erlaubt sind die Werte von 5 bis 11."},
        {[](OptChWerte &v) { v.UpDown2 = 27; },
         u"Anzahl der Backup-Dateien für heute: erlaubt sind die Werte von 1 bis 26."},
        {[](OptChWerte &v) { v.UpDown1 = 0; },
         u"Anzahl der Backup-Dateien der letzten Tage: erlaubt sind die Werte von 1 bis 60."},
        {[](OptChWerte &v) { v.UpDown3 = 6; },
         u"Stellen der FT-Nr.: erlaubt sind die Werte von 3 bis 5."},
        {[](OptChWerte &v) { v.UpDown4 = 1001; },
         u"Kleinste Schülernummer beim Import: erlaubt sind die Werte von 1 bis 1000."},
    };
    for (const Case &c : cases) {
        reload();
        const OptChWerte before = w;
        c.set(w);
        h.store = MemorySettingsStore();
        if (c.message) {
            h.fake.expect(QString::fromUtf16(c.message));
            EXPECT_EQ(ok(), OptChOk::Refused);
            EXPECT_EQ(h.g.JgEnde, 13);
            EXPECT_EQ(h.g.JgStart, 12);
            EXPECT_FALSE(h.store.keyExists());
        } else {
            EXPECT_EQ(ok(), OptChOk::Close);
            EXPECT_EQ(h.g.JgEnde, w.UpDownJGE);
            EXPECT_EQ(h.g.JgStart, w.UpDownJGA);
            h.g.JgEnde = before.UpDownJGE; // back for the next case
            h.g.JgStart = before.UpDownJGA;
        }
    }
}

TEST_F(OptCh, TheBorrowerNumberLengthNeverDropsBelowTheHighestNumberInUse) {
    h.world.addSchueler(1234, QStringLiteral("Carl"), QStringLiteral("Hoch"), QStringLiteral("6a"));
    h.g.SNL = 5;
    EXPECT_EQ(SnlMinimum(h.g), 4);
    reload();
    EXPECT_EQ(a.snlMin, 4);
    w.UpDown3 = 3;
    h.fake.expect(QStringLiteral("Stellen der FT-Nr.: erlaubt sind die Werte von 4 bis 5."));
    EXPECT_EQ(ok(), OptChOk::Refused);
    w.UpDown3 = 4;
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.g.SchuelerNrFormat, QStringLiteral("%.4d"));
    // A length already below it may stay, but not go lower.
    h.g.SNL = 3;
    EXPECT_EQ(SnlMinimum(h.g), 3);
}

TEST_F(OptCh, AGradeChangeLetsTheCaptionsFollow) {
    w.UpDownJGE = 12;
    w.UpDownJGA = 11;
    ASSERT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.gradeRange, 1);
    EXPECT_EQ(h.store.value(QString(), "JgEnde")->data, QByteArray("\x0c\0\0\0", 4));
}

// --- backups ---

namespace {
struct BackupCase {
    bool lettered;
    int from, to;
    QStringList present;             // suffix numbers present before
    QList<QPair<int, int>> expected; // (suffix, original suffix) afterwards
};
} // namespace

TEST_F(OptCh, ChangingABackupCountRenamesTheChainOnRealFiles) {
    const BackupCase cases[] = {
        {false, 5, 3, {"1", "2", "3", "4", "5"}, {{1, 3}, {2, 4}, {3, 5}}},
        {false, 3, 5, {"1", "2", "3"}, {{3, 1}, {4, 2}, {5, 3}}},
        {true, 3, 2, {"1", "2", "3"}, {{1, 2}, {2, 3}}},
        {false, 5, 3, {"2", "5"}, {{3, 5}}}, // gaps are passed over silently
    };
    for (const BackupCase &c : cases) {
        for (const QString &f : QDir(h.world.dir.path()).entryList({"Biblioth.~*"}, QDir::Files))
            QFile::remove(h.world.dir.filePath(f));
        auto name = [&](int i) {
            return c.lettered ? h.controller.LetteredBackupName(i)
                              : h.controller.NumberedBackupName(i);
        };
        for (const QString &n : c.present)
            FakeOptionsHost::touch(name(n.toInt()), n.toLatin1());
        h.g.BkC = 5;
        h.g.BkH = 3;
        (c.lettered ? h.g.BkH : h.g.BkC) = quint16(c.from);
        reload();
        (c.lettered ? w.UpDown2 : w.UpDown1) = c.to;
        ASSERT_EQ(ok(), OptChOk::Close);
        EXPECT_EQ(c.lettered ? h.g.BkH : h.g.BkC, c.to);
        const int files =
            int(QDir(h.world.dir.path()).entryList({"Biblioth.~*"}, QDir::Files).size());
        EXPECT_EQ(files, c.expected.size());
        for (const auto &[suffix, origin] : c.expected) {
            QFile f(name(suffix));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name(suffix).toStdString();
            EXPECT_EQ(f.readAll(), QByteArray::number(origin));
        }
    }
    EXPECT_TRUE(h.controller.LetteredBackupName(1).endsWith(QStringLiteral("Biblioth.~ A")));
}

// --- the data file ---

TEST_F(OptCh, ANewNameMakesAnEmptyLibraryAfterTheOldFileGotEveryBooking) {
    // A booking not yet saved: in memory and in its temporary file.
    TBuchSatz *set = h.g.Buchliste[0];
    set->Exemplare[0]->Ausleihen(2, h.g.Heute());
    ASSERT_EQ(h.controller.SaveTempFile(*set), DataFileController::TempWrite::Written);
    h.g.Modified = true;

    const QString neu = h.path(QStringLiteral("daten2/Neu.bd"));
    QDir().mkpath(QFileInfo(neu).absolutePath());
    h.fake.fileAnswers = {neu};
    h.fake.expect(
        S(u"Sie haben den Namen für eine neue Büchereidatei gewählt.\r\rHinweis\rDie neue "
          u"Datei wird erst mit dem 'OK' des Chef-Optionen-Fensters eingerichtet.\r"
          u"Anschließend legen Sie auf der Registerkarte 'Exemplarbezeichnung' das "
          u"Format\rfür die Buchsignaturen fest - das ist nur bei einer noch leeren "
          u"Bücherliste möglich!"));
    OptChBtnFile(h, w);
    EXPECT_TRUE(w.NewDefaultFile);
    EXPECT_EQ(h.fake.fileRequests.back().title, S(u"Dateiname für Büchereidatei festlegen:"));
    EXPECT_EQ(h.fake.fileRequests.back().acceptLabel, QStringLiteral("OK"));
    EXPECT_FALSE(h.fake.fileRequests.back().mustExist);

    const QString old = dataFile();
    ASSERT_EQ(ok(), OptChOk::StayOpen);
    EXPECT_EQ(a.startPage, OptChPage::Exemplarbezeichnung);
    EXPECT_TRUE(a.RGSigEnabled);
    EXPECT_FALSE(w.NewDefaultFile);
    EXPECT_EQ(h.g.DefName, QStringLiteral("Neu.bd"));
    EXPECT_TRUE(SamePath(h.g.DatenPfad, QFileInfo(neu).absolutePath()));
    EXPECT_TRUE(h.g.DatenPfad.endsWith(kPathSep));
    EXPECT_TRUE(h.g.Buchliste.IsEmpty());
    EXPECT_TRUE(h.g.Schuelerliste.IsEmpty());
    EXPECT_EQ(h.g.NummerZaehler, 1);
    EXPECT_FALSE(h.g.Modified);
    EXPECT_TRUE(QFileInfo::exists(neu));
    EXPECT_EQ(borrowersIn(neu), 0);
    // The old file holds the booking; its temporary file went with that save.
    TestWorld other;
    LoadDataFile(*other.g, old, h.ops);
    EXPECT_EQ(other.g->Buchliste[0]->Exemplare[0]->Schueler, 2);
    EXPECT_TRUE(QDir(h.world.dir.path()).entryList({"~*.tmp"}, QDir::Files).isEmpty());
    EXPECT_EQ(h.store.value(QString(), "DefName")->data, QByteArray("Neu.bd"));
}

TEST_F(OptCh, ANewFileIsNotMadeWhenTheOldDataCannotBeSavedFirst) {
    h.g.Modified = true;
    const QString neu = h.path(QStringLiteral("Neu.bd"));
    w.Edit1 = neu;
    w.NewDefaultFile = true;
    h.ops.fault = FaultyFileOps::Fault::Create;
    h.fake.expect(QStringLiteral("Fehler beim Speichern!"));
    h.fake.expect(S(u"Die aktuellen Daten konnten nicht gespeichert werden.\rDie Büchereidatei "
                    u"wird deshalb nicht gewechselt."));
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.g.DefName, QStringLiteral("Biblioth.bd"));
    EXPECT_EQ(h.g.Schuelerliste.Count(), 2);
    EXPECT_TRUE(h.g.Modified);
    EXPECT_FALSE(QFileInfo::exists(neu));
}

TEST_F(OptCh, ANewFileThatCannotBeWrittenLeavesTheOldLibraryInPlace) {
    const QString neu = h.path(QStringLiteral("Neu.bd"));
    w.Edit1 = neu;
    w.NewDefaultFile = true;
    h.ops.fault = FaultyFileOps::Fault::Create;
    h.ops.onlyPathPart = QStringLiteral("Neu.bd");
    h.fake.expect(QStringLiteral("Fehler beim Speichern!"));
    h.fake.expect(S(u"Die neue Büchereidatei konnte nicht angelegt werden.\rEs bleibt bei der "
                    u"bisherigen Büchereidatei."));
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.g.DefName, QStringLiteral("Biblioth.bd"));
    EXPECT_EQ(h.g.DataFilePath, dataFile());
    EXPECT_EQ(h.g.Schuelerliste.Count(), 2); // the old file opened again
    EXPECT_EQ(h.g.Buchliste.Count(), 1);
    EXPECT_FALSE(QFileInfo::exists(neu));
    EXPECT_FALSE(h.store.keyExists());
}

// In the test phase nothing is saved, so a new data file would exist only as
// a name: it is refused at the choice and at Ok, and the standard file stays.
TEST_F(OptCh, TheTestPhaseRefusesANewDataFileAndKeepsTheStandardFile) {
    const QString refusal =
        S(u"In der Testphase wird nichts gespeichert, deshalb kann keine neue Büchereidatei "
          u"eingerichtet werden.\rEs bleibt bei der bisherigen Büchereidatei.\r\rUm eine neue "
          u"Büchereidatei einzurichten, beenden Sie das Programm und starten es erneut.");
    h.g.Testphase = true;
    reload();
    const QString neu = h.path(QStringLiteral("Neu.bd"));
    h.fake.fileAnswers = {neu};
    h.fake.expect(refusal);
    OptChBtnFile(h, w);
    EXPECT_EQ(w.Edit1, dataFile());
    EXPECT_FALSE(w.NewDefaultFile);

    w.Edit1 = neu; // a choice made before the test phase began
    w.NewDefaultFile = true;
    h.fake.expect(refusal);
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.g.DefName, QStringLiteral("Biblioth.bd"));
    EXPECT_EQ(h.g.DataFilePath, dataFile());
    EXPECT_EQ(h.g.Schuelerliste.Count(), 2);
    EXPECT_FALSE(QFileInfo::exists(neu));
    EXPECT_FALSE(h.store.keyExists());
}

TEST_F(OptCh, AnExistingNameIsOpenedAsTheStandardFile) {
    TestWorld other;
    other.addSchueler(7, QStringLiteral("Gustav"), QStringLiteral("Gans"), QStringLiteral("9c"));
    const QString file = h.path(QStringLiteral("Andere.bd"));
    ASSERT_TRUE(SaveDataFile(*other.g, file, h.ops, nullptr));
    h.fake.fileAnswers = {file};
    h.fake.expectFull({S(u"Sie haben den Namen einer existierenden Büchereidatei gewählt,\rdiese "
                         u"wird mit dem 'OK' des Chef-Optionen-Fensters geöffnet und als Standard "
                         u"festgelegt.\r\rUm eine neue (leere) Büchereidatei einzurichten,\rmüssen "
                         u"Sie einen noch nicht existierenden Dateinamen wählen."),
                       MsgButton::Ok, S(u"Vorhandene Datei als Standard festlegen"), std::nullopt,
                       std::nullopt});
    OptChBtnFile(h, w);
    EXPECT_FALSE(w.NewDefaultFile);
    ASSERT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.g.DefName, QStringLiteral("Andere.bd"));
    EXPECT_TRUE(SamePath(h.g.DataFilePath, file));
    EXPECT_FALSE(h.g.ReadOnlyFile);
    ASSERT_EQ(h.g.Schuelerliste.Count(), 1);
    EXPECT_EQ(h.g.Schuelerliste[0]->Nummer, 7);
    EXPECT_EQ(borrowersIn(dataFile()), 1);
    EXPECT_TRUE(h.store.keyExists());
}

// One Ok applies all its entries, also when it opens another data file; the
// controls then show the state of the file opened.
TEST_F(OptCh, AnExistingFileOpenedTakesTheOtherEntriesOfTheSameOk) {
    TestWorld other;
    other.addSchueler(7, QStringLiteral("Gustav"), QStringLiteral("Gans"), QStringLiteral("9c"));
    const QString file = h.path(QStringLiteral("Andere.bd"));
    ASSERT_TRUE(SaveDataFile(*other.g, file, h.ops, nullptr));
    const QString import = h.path(QStringLiteral("import"));
    QDir().mkpath(import);
    w.Edit1 = file;
    w.Edit2 = import;
    w.Ch3 = false;
    w.C2 = true;
    ASSERT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.g.DefName, QStringLiteral("Andere.bd"));
    EXPECT_EQ(h.g.Schuelerliste.Count(), 1);
    EXPECT_FALSE(h.g.PwB);
    EXPECT_EQ(h.g.ImportPfad, import + kPathSep);
    EXPECT_TRUE(h.g.Testphase);
    EXPECT_EQ(h.testphase, 1);
    TestWorld fresh;
    ASSERT_TRUE(LoadSettingsOnActivate(*fresh.g, h.store));
    EXPECT_FALSE(fresh.g->PwB);
    EXPECT_EQ(fresh.g->ImportPfad, import + kPathSep);
    EXPECT_TRUE(SamePath(fresh.g->StandardFilePath(), file));
    EXPECT_FALSE(w.Ch3);
    EXPECT_TRUE(w.C2);
    EXPECT_FALSE(a.C2Enabled);
    EXPECT_TRUE(SamePath(w.Edit1, file));
}

// The standard file gone (the share is not connected): Ok with its name
// unchanged says nothing about it. A file chosen with "Ändern..." that is gone
// by Ok is reported; either way nothing changes.
TEST_F(OptCh, AMissingDataFileAtOkIsReportedOnlyWhenItWasChosen) {
    const QString chosen = h.path(QStringLiteral("Andere.bd"));
    ASSERT_TRUE(QFile::copy(dataFile(), chosen));
    QFile::rename(dataFile(), h.path(QStringLiteral("weg.bd")));
    const QString missing = dataFile();
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_TRUE(h.fake.shown.empty());

    h.fake.expect(S(u"Sie haben den Namen einer existierenden Büchereidatei gewählt,\rdiese wird "
                    u"mit dem 'OK' des Chef-Optionen-Fensters geöffnet und als Standard "
                    u"festgelegt.\r\rUm eine neue (leere) Büchereidatei einzurichten,\rmüssen "
                    u"Sie einen noch nicht existierenden Dateinamen wählen."));
    h.fake.fileAnswers = {chosen};
    reload();
    OptChBtnFile(h, w);
    ASSERT_TRUE(QFile::remove(chosen));
    h.fake.expect(S(u"Die Büchereidatei\r") + chosen +
                  S(u"\rwurde nicht gefunden (ist z.B. ein Netzlaufwerk nicht verbunden?).\rDie "
                    u"Einstellungen zur Büchereidatei bleiben unverändert."));
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.g.Schuelerliste.Count(), 2);
    EXPECT_EQ(h.g.Buchliste.Count(), 1);
    EXPECT_EQ(h.g.DataFilePath, missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(h.store.keyExists());
}

// --- folders ---

TEST_F(OptCh, FoldersAreTakenWithTheirSeparatorWhenTheyExist) {
    const QString sub = h.path(QStringLiteral("import"));
    QDir().mkpath(sub);
    struct Case {
        QString edit;
        QString expected;
        bool changed;
    } cases[] = {
        {sub, sub + kPathSep, true},
        {sub + kPathSep, sub + kPathSep, false}, // the same folder
        {h.path(QStringLiteral("fehlt")), sub + kPathSep, false},
        {QString(), QString(), true},
    };
    h.g.ImportPfad.clear();
    h.g.ImportPfad = h.g.ProgDir;
    for (const Case &c : cases) {
        reload();
        w.Edit2 = c.edit;
        h.store = MemorySettingsStore();
        ASSERT_EQ(ok(), OptChOk::Close);
        EXPECT_EQ(h.g.ImportPfad, c.expected) << c.edit.toStdString();
        EXPECT_EQ(h.store.keyExists(), c.changed) << c.edit.toStdString();
    }
}

TEST_F(OptCh, TheFolderDialogsAskWithTheirTextsAndWarnAboutTheSameDrive) {
    h.fake.folderAnswers = {std::nullopt, h.world.dir.path(), h.world.dir.path()};
    EXPECT_FALSE(OptChImportOrdner(h, QString()));
    EXPECT_EQ(h.fake.folderRequests[0].caption, S(u"Ordner für Import"));
    EXPECT_EQ(h.fake.folderRequests[0].start, h.g.ProgDir);
    EXPECT_EQ(h.fake.folderRequests[0].prompt, S(u"Legen Sie hier den gewünschten Pfad fest."));
    EXPECT_FALSE(h.fake.folderRequests[0].allowNewFolder);
    EXPECT_EQ(OptChImportOrdner(h, QString()), h.g.ProgDir);

    h.fake.expect(
        S(u"Sie haben dasselbe Laufwerk wie für normales Speichern gewählt.\rFür den Fall "
          u"eines Festplattendefekts bringt dies kaum zusätzliche Sicherheit.\r\rIhre "
          u"Auswahl wird dennoch akzeptiert."));
    EXPECT_EQ(OptChSicherungsOrdner(h, QStringLiteral("/alt/")), h.g.ProgDir);
    EXPECT_EQ(h.fake.folderRequests[2].caption, S(u"Ordner für Sicherungskopie"));
    EXPECT_EQ(h.fake.folderRequests[2].start, QStringLiteral("/alt/"));
    EXPECT_TRUE(h.fake.folderRequests[2].allowNewFolder);
    EXPECT_FALSE(IsFloppyFolder(QStringLiteral("A:/Sicherung"))); // no floppy drives here
}

// A library's data folder (its file with its backups, temporary files or
// marker beside it) is refused as the backup-copy folder; the edit keeps
// what it had.
TEST_F(OptCh, TheBackupFolderChoiceRefusesALibrarysDataFolder) {
    const QString other = h.path(QStringLiteral("andere Schule"));
    QDir().mkpath(other);
    FakeOptionsHost::touch(other + QStringLiteral("/Biblioth.bd"));
    FakeOptionsHost::touch(other + QStringLiteral("/Biblioth.~01"));
    h.fake.folderAnswers = {other};
    h.fake.expect(S(u"Der Ordner\r") + QDir::toNativeSeparators(other) +
                  S(u"\rist der Datenordner der Buchdatei Biblioth.bd: Neben ihr liegen Dateien, "
                    u"die nur ein Datenordner hat (Backup-Dateien, Zwischendateien oder die "
                    u"Kennzeichnung, dass sie geöffnet ist). Eine Sicherungskopie in diesem "
                    u"Ordner könnte diese Buchdatei überschreiben oder mit ihren Dateien "
                    u"verwechselt werden.\r\rBitte wählen Sie einen anderen Ordner für die "
                    u"Sicherungskopie."));
    EXPECT_FALSE(OptChSicherungsOrdner(h, QStringLiteral("/alt/")));
}

// One data folder, one library open: in a folder where another program has
// a library open (its marker is held) no new library is made, and an
// existing file there is opened after a warning. What a library left
// without a program holding it (a marker of one that ended, backups) is no
// other library in use: a new one is made, an existing one opened, silently.
TEST_F(OptCh, AnotherLibraryInTheChosenFolderRefusesANewOneAndWarnsBeforeAnExistingOne) {
    const QString why =
        S(u" von einem anderen Programm benutzt (dort liegt die Kennzeichnung, dass sie geöffnet "
          u"ist).\r\rZwei Büchereidateien in einem Ordner geben ihren Zwischendateien dieselben "
          u"Namen (eine je Buchsatz). Keine bekommt die Zwischendateien der anderen angeboten; "
          u"solange aber die andere die Zwischendatei eines Buchsatzes hat, wird jede Buchung "
          u"dieses Buchsatzes hier sofort in die Büchereidatei gespeichert. ");
    enum class Trace { HeldMarker, ForeignMarker, LeftMarker, Backups };
    for (const Trace trace :
         {Trace::HeldMarker, Trace::ForeignMarker, Trace::LeftMarker, Trace::Backups}) {
        SCOPED_TRACE(int(trace));
        QTemporaryDir dir;
        const QString andere = dir.filePath(QStringLiteral("Andere.bd"));
        FakeOptionsHost::touch(andere);
        LibraryMarker other({QStringLiteral("PC-AUSGABE"), QStringLiteral("sekretariat"), 4711});
        if (trace == Trace::HeldMarker)
            ASSERT_EQ(other.acquire(andere, h.world.clock.now()), LibraryMarker::Acquire::Ok);
        else if (trace == Trace::ForeignMarker) // another computer's: not to be checked from here
            FakeOptionsHost::touch(dir.filePath(QStringLiteral("~$Andere.bd")),
                                   "LQT: Diese Buchdatei ist in Benutzung.\nComputer=PC-AUSGABE\n"
                                   "Benutzer=sekretariat\nSeit=2026-12-12T07:30:00\nProzess=77\n");
        else
            FakeOptionsHost::touch(dir.filePath(trace == Trace::LeftMarker
                                                    ? QStringLiteral("~$Andere.bd")
                                                    : QStringLiteral("Andere.~01")));
        const bool held = trace == Trace::HeldMarker || trace == Trace::ForeignMarker;
        const QString inUse = S(u"Im Ordner\r") + QDir::toNativeSeparators(dir.path()) +
                              S(u"\rwird bereits die Büchereidatei Andere.bd") + why;
        const QString before = h.g.StandardFilePath();

        reload();
        w.Edit1 = dir.filePath(QStringLiteral("Neu.bd"));
        w.NewDefaultFile = true;
        h.store = MemorySettingsStore();
        if (held) {
            h.fake.expect(inUse + S(u"Eine neue Büchereidatei wird deshalb nicht neben einer "
                                    u"angelegt, die ein anderes Programm geöffnet hat: Wählen Sie "
                                    u"für sie einen eigenen Ordner.\r\rDie Einstellungen zur "
                                    u"Büchereidatei bleiben unverändert."));
            EXPECT_EQ(ok(), OptChOk::Close);
            EXPECT_EQ(h.g.StandardFilePath(), before);
            EXPECT_FALSE(QFileInfo::exists(w.Edit1));
            EXPECT_FALSE(h.store.keyExists());
        } else {
            EXPECT_EQ(ok(), OptChOk::StayOpen);
            EXPECT_TRUE(SamePath(h.g.StandardFilePath(), dir.filePath(QStringLiteral("Neu.bd"))));
            EXPECT_TRUE(QFileInfo::exists(h.g.StandardFilePath()));
        }

        const QString existing = dir.filePath(QStringLiteral("Vorhanden.bd"));
        TestWorld vorhanden;
        vorhanden.addSchueler(7, QStringLiteral("Gustav"), QStringLiteral("Gans"),
                              QStringLiteral("9c"));
        ASSERT_TRUE(SaveDataFile(*vorhanden.g, existing, h.ops, nullptr));
        reload();
        w.Edit1 = existing;
        if (held)
            h.fake.expect(inUse + S(u"Legen Sie jede Büchereidatei am besten in einen eigenen "
                                    u"Ordner.\r\rDie gewählte Datei wird jetzt geöffnet."));
        EXPECT_EQ(ok(), OptChOk::Close);
        EXPECT_TRUE(SamePath(h.g.StandardFilePath(), existing));
        ASSERT_EQ(h.g.Schuelerliste.Count(), 1);
        EXPECT_EQ(h.g.Schuelerliste[0]->Nummer, 7);
        h.controller.ReleaseLibrary();
    }
}

// --- the start password ---

TEST_F(OptCh, TheStartPasswordIsRefusedWhileTheAdministratorPasswordIsEmpty) {
    h.pw.ChefPasswort = TPasswort();
    h.pw.ProgrammstartPasswort = TPasswort();
    reload();
    EXPECT_EQ(w.Edit7, QString());
    w.Edit7 = QStringLiteral("start");
    h.fake.expectFull(
        {S(u"Richten Sie erst ein Chef-Passwort ein, bevor Sie ein "
           u"Programmstart-Passwort festlegen.\rIhr Programmstart-Passwort bleibt bis "
           u"dahin leer!"),
         MsgButton::Ok, S(u"Aufgemerkt:"), std::nullopt, std::nullopt});
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_TRUE(h.pw.ProgrammstartPasswort.IsEmpty());
    EXPECT_EQ(w.Edit7, QString());
    EXPECT_FALSE(h.store.keyExists());
}

TEST_F(OptCh, ThePlaceholderKeepsTheStartPasswordAndAnyOtherTextReplacesIt) {
    h.pw.ChefPasswort = TPasswort::Neu(QStringLiteral("chef"), 2);
    h.pw.ProgrammstartPasswort = TPasswort::Neu(QStringLiteral("alt"), 2);
    reload();
    EXPECT_EQ(ok(), OptChOk::Close); // placeholder left as it is
    EXPECT_FALSE(h.store.keyExists());
    EXPECT_TRUE(h.pw.ProgrammstartPasswort.Matches(QStringLiteral("alt")));

    reload();
    w.Edit7 = QStringLiteral("neu");
    EXPECT_EQ(ok(), OptChOk::Close);
    TPasswoerter read;
    ReadPasswoerter(read, h.store, nullptr);
    EXPECT_TRUE(read.ProgrammstartPasswort.Matches(QStringLiteral("neu")));
    EXPECT_TRUE(h.pw.ProgrammstartPasswort.Matches(QStringLiteral("neu")));
    EXPECT_FALSE(h.store.value(QString(), "ps").has_value()); // never the scrambled form

    reload();
    w.Edit7.clear(); // no start password
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_TRUE(h.pw.ProgrammstartPasswort.IsEmpty());
    ReadPasswoerter(read, h.store, nullptr);
    EXPECT_TRUE(read.ProgrammstartPasswort.IsEmpty());
}

TEST_F(OptCh, AStartPasswordThatCannotBeStoredIsReportedAndTheOldOneStays) {
    h.store.failWrites = true;
    w.Edit7 = QStringLiteral("neu");
    h.fake.expect(QStringLiteral("Das Passwort konnte nicht gespeichert werden."));
    EXPECT_EQ(ok(), OptChOk::Close);
    EXPECT_TRUE(h.pw.ProgrammstartPasswort.Matches(QStringLiteral("kolm")));
}

// --- the other steps ---

TEST_F(OptCh, SortFormatNumberCounterAndTestPhaseReachTheWindow) {
    h.g.Buchliste.Clear();
    reload();
    w.CB_SortZ = true;
    w.RGSig = 1;
    w.CB_neueSNR = !w.CB_neueSNR;
    w.C2 = true;
    w.C1 = true;
    ASSERT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.resorted, 1);
    EXPECT_EQ(h.format, 1);
    EXPECT_TRUE(h.g.ShortSignatureMode);
    EXPECT_EQ(h.g.SigLen, 5); // the number layouts follow
    // The counter lives in the data file: saved before the test phase began.
    EXPECT_FALSE(h.g.Modified);
    EXPECT_TRUE(h.g.Testphase);
    EXPECT_TRUE(h.g.VersetzungImmer);
    EXPECT_EQ(h.testphase, 1);
    reload();
    EXPECT_TRUE(w.C2);
}

// The test phase saves nothing: what is pending is saved before it begins,
// and while that save fails the tick is not taken.
TEST_F(OptCh, TheTestPhaseBeginsOnlyOnceWhatIsPendingIsSaved) {
    h.g.Buchliste[0]->Titel = QStringLiteral("Geändert");
    h.g.Modified = true;
    h.ops.fault = FaultyFileOps::Fault::Create;
    w.C2 = true;
    h.fake.expect(QStringLiteral("Fehler beim Speichern!"));
    h.fake.expect(S(u"Die aktuellen Daten konnten nicht gespeichert werden.\rDie Testphase wird "
                    u"deshalb nicht eingeschaltet: In der Testphase wird nichts gespeichert, die "
                    u"bisherigen Änderungen gingen verloren."));
    ASSERT_EQ(ok(), OptChOk::Close);
    EXPECT_FALSE(h.g.Testphase);
    EXPECT_FALSE(w.C2);
    EXPECT_EQ(h.testphase, 0);
    EXPECT_TRUE(h.g.Modified);
    EXPECT_EQ(Marker(dataFile()), QStringLiteral("Titel DE000010"));

    reload();
    w.C2 = true;
    ASSERT_EQ(ok(), OptChOk::Close); // the folder takes writes again
    EXPECT_TRUE(h.g.Testphase);
    EXPECT_EQ(h.testphase, 1);
    EXPECT_FALSE(h.g.Modified);
    EXPECT_EQ(Marker(dataFile()), S(u"Geändert"));
}

TEST_F(OptCh, TheSignatureFormatStaysWhileBookSetsExist) {
    w.RGSig = 1;
    ASSERT_EQ(ok(), OptChOk::Close);
    EXPECT_FALSE(h.g.ShortSignatureMode);
    EXPECT_EQ(h.format, 0);
}

// --- two programs, and files found at start ---

// While another program has the library open, this one only reads it: the
// backup counts, whose change renames and deletes backups in the data folder
// the other program is using, stay; the user is told, the rest is taken.
TEST_F(OptCh, AReadOnlyRunLeavesTheBackupsAlone) {
    LibraryMarker other({QStringLiteral("PC-AUSGABE"), QStringLiteral("mueller"), 4711});
    ASSERT_EQ(other.acquire(dataFile(), h.world.clock.now()), LibraryMarker::Acquire::Ok);
    const MarkerHolder holder = LibraryMarker(MarkerSelf()).probe(dataFile()).holder;
    h.fake.expect(InUseQuestion(dataFile(), holder, true, true), MsgButton::Ok);
    ASSERT_TRUE(h.controller.OpenStandardFileAtStart());
    ASSERT_TRUE(h.controller.InUseElsewhere());
    for (int i = 1; i <= 5; ++i)
        FakeOptionsHost::touch(h.controller.NumberedBackupName(i), QByteArray::number(i));
    for (int i = 1; i <= 3; ++i)
        FakeOptionsHost::touch(h.controller.LetteredBackupName(i), QByteArray::number(10 + i));
    const QStringList before = QDir(h.world.dir.path()).entryList(QDir::Files, QDir::Name);
    h.g.BkC = 5;
    h.g.BkH = 3;
    reload();
    w.UpDown1 = 2;
    w.UpDown2 = 1;
    w.Ch1 = !w.Ch1;
    h.fake.expect(BackupsInUseText(holder));
    ASSERT_EQ(ok(), OptChOk::Close);
    EXPECT_EQ(h.g.BkC, 5);
    EXPECT_EQ(h.g.BkH, 3);
    EXPECT_EQ(h.g.PwV, w.Ch1);
    EXPECT_EQ(QDir(h.world.dir.path()).entryList(QDir::Files, QDir::Name), before);
    for (int i = 1; i <= 5; ++i) {
        QFile f(h.controller.NumberedBackupName(i));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray::number(i));
    }
    h.controller.ReleaseLibrary();
}

namespace {
using AnsweringHost = OptionsHostOf<AnsweringPrompts>;

// What an old library left in the data folder: `backups` numbered backups
// (the oldest first, as many as its chain of the last days holds) and a
// booking's temporary file. Their contents.
QList<QByteArray> LeaveOldLibrary(AnsweringHost &h, int backups) {
    h.g.BkC = quint16(backups);
    h.g.BkH = 2;
    const QDateTime now = h.world.clock.now();
    for (int i = 1; i <= backups; ++i)
        WriteLibrary(h.controller.NumberedBackupName(i), QStringLiteral("alt %1").arg(i),
                     now.addDays(i - 1 - backups));
    TestWorld t;
    t.g->DatenPfad = h.g.DatenPfad;
    EXPECT_TRUE(SaveTemp(*t.g, *t.addSet("AB000001", 2, "gebucht"), DefaultFileOps()));
    QList<QByteArray> found;
    for (const QString &f : QDir(h.world.dir.path()).entryList(QDir::Files))
        found << ReadBytes(h.path(f));
    EXPECT_EQ(found.size(), backups + 1);
    return found;
}

// The start finds no standard file and the user answers "Nein" to the
// library found; the temporary files are only listed.
void DeclineAtStart(AnsweringHost &h) {
    h.g.DataFilePath = h.g.StandardFilePath();
    ASSERT_FALSE(h.controller.OpenStandardFileAtStart());
    ASSERT_TRUE(h.controller.NoDataReadAtStart());
    h.controller.ScanTempFilesAtStart();
}

// A save of the new library on each of the next three days.
void SaveThreeDays(AnsweringHost &h, const QDateTime &from) {
    for (int day = 1; day <= 3; ++day) {
        h.world.clock.set(from.addDays(day));
        h.world.addSet(QStringLiteral("NE00000%1").arg(day), 1, "neu");
        ASSERT_TRUE(h.controller.SaveWithBackups());
    }
}

// Every file in `found` is still on disk below `folder`.
void ExpectAllKept(const QString &folder, const QList<QByteArray> &found) {
    QList<QByteArray> onDisk;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        onDisk << ReadBytes(it.next());
    for (const QByteArray &f : found)
        EXPECT_TRUE(onDisk.contains(f)) << f.left(40).toHex().constData();
}
} // namespace

// "Nein" to the library found at start, then a new library in the same
// folder, under the old name or another one: what was found stays on disk
// through the saves that follow (set aside, never rotated away or deleted).
TEST(OptChFound, ANewLibraryAfterDecliningTheFoundOneKeepsItsFiles) {
    for (const char *name : {"Biblioth.bd", "Neu.bd"}) {
        SCOPED_TRACE(name);
        AnsweringHost h;
        const QDateTime now = h.world.clock.now();
        const QList<QByteArray> found = LeaveOldLibrary(h, 2);

        DeclineAtStart(h);
        OptChWerte w = LoadOptCh(h);
        w.Edit1 = h.path(name);
        w.NewDefaultFile = true;
        ASSERT_EQ(ApplyOptCh(h, w), OptChOk::StayOpen);
        SaveThreeDays(h, now);
        ExpectAllKept(h.world.dir.path(), found);
        h.controller.ReleaseLibrary();
    }
}

// "Nein" to the library found at start, then the administrator options
// confirmed with nothing changed: nothing is said about the data file that
// is not there, and nothing in the folder changes.
TEST(OptChFound, OkWithNothingChangedAfterDecliningSaysNothing) {
    AnsweringHost h;
    LeaveOldLibrary(h, 2);
    DeclineAtStart(h);
    const QStringList before = QDir(h.world.dir.path()).entryList(QDir::AllEntries);
    const size_t shown = h.fake.shown.size();
    OptChWerte w = LoadOptCh(h);
    ASSERT_EQ(ApplyOptCh(h, w), OptChOk::Close);
    for (size_t i = shown; i < h.fake.shown.size(); ++i)
        ADD_FAILURE() << h.fake.shown[i].text.toStdString();
    EXPECT_EQ(QDir(h.world.dir.path()).entryList(QDir::AllEntries), before);
    EXPECT_EQ(h.g.DataFilePath, h.g.StandardFilePath());
    EXPECT_FALSE(h.store.keyExists());
    h.controller.ReleaseLibrary();
}

// A copy in the backup-copy folder that this installation did not write,
// and no standard file: the start lists it with its date but offers nothing
// of it, and starts without data. The folder cleared in the options, a
// save, the folder set again,
// a save, and the next run's save: the found copy stays, and this library's
// copy goes into a file of its own beside it, said once.
TEST(OptChFound, AFoundSecondCopyStaysWhenTheBackupFolderIsClearedAndSetAgain) {
    OptionsHostOf<AnsweringPrompts> h;
    TGlobals &g = h.g;
    QTemporaryDir backups;
    const QString second = backups.filePath("Biblioth.bd");
    const QDateTime now = h.world.clock.now();
    WriteLibrary(second, "gefunden", now.addDays(-1));
    const QByteArray found = ReadBytes(second);
    g.SichrgPfad = TGlobals::AddBackslash(backups.path());
    g.DataFilePath = g.StandardFilePath();
    ASSERT_FALSE(h.controller.OpenStandardFileAtStart());
    ASSERT_EQ(h.fake.shown.size(), 1u);
    EXPECT_EQ(h.fake.shown[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(
        h.fake.shown[0].text.contains(QDir::toNativeSeparators(second) + " vom " +
                                      FileStamp(WholeSeconds(QFileInfo(second).lastModified()))));

    OptChWerte w = LoadOptCh(h);
    w.Edit3.clear();
    ASSERT_EQ(ApplyOptCh(h, w), OptChOk::Close);
    ASSERT_TRUE(g.SichrgPfad.isEmpty());
    h.world.addSet("NE000001", 1, "neu 1");
    ASSERT_TRUE(h.controller.SaveWithBackups());
    w = LoadOptCh(h);
    w.Edit3 = backups.path();
    ASSERT_EQ(ApplyOptCh(h, w), OptChOk::Close);
    ASSERT_FALSE(g.SichrgPfad.isEmpty());
    g.Buchliste[0]->Titel = "neu 2";
    ASSERT_TRUE(h.controller.SaveWithBackups());
    EXPECT_EQ(ReadBytes(second), found);
    const QStringList own = QDir(backups.path()).entryList({"Biblioth_von_*"}, QDir::Files);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(Marker(backups.filePath(own[0])), "neu 2");
    int said = 0;
    for (const MessageRequest &m : h.fake.shown)
        said += m.text == SecondCopyAsideText(second, backups.filePath(own[0]));
    EXPECT_EQ(said, 1);
    h.controller.ReleaseLibrary();

    ProgramRun next(h.world.dir.path(), now.addDays(1), g.SichrgPfad);
    next.settings = h.store;
    next.start(MsgButton::No);
    ASSERT_TRUE(next.opened);
    next.save("neu 3");
    EXPECT_TRUE(next.prompts.shown.empty());
    EXPECT_EQ(ReadBytes(second), found);
    EXPECT_EQ(QDir(backups.path()).entryList({"Biblioth_von_*"}, QDir::Files), own);
    EXPECT_EQ(Marker(backups.filePath(own[0])), "neu 3");
}

// "Nein" to the library found at start, then fewer backups of the last days:
// the backups found are that library's only copies. They are set aside (said
// once) instead of being cut from the chain, and stay through the saves of
// the new library and the next start.
TEST(OptChFound, FewerBackupsAfterDecliningTheFoundLibrarySetItsBackupsAside) {
    AnsweringHost h;
    TGlobals &g = h.g;
    const QDateTime now = h.world.clock.now();
    const QList<QByteArray> found = LeaveOldLibrary(h, 3);

    DeclineAtStart(h);
    OptChWerte w = LoadOptCh(h);
    w.UpDown1 = 1;
    ASSERT_EQ(ApplyOptCh(h, w), OptChOk::Close);
    EXPECT_EQ(g.BkC, 1);
    const QString folder = h.path("Biblioth_gefunden_" + now.toString("yyyy-MM-dd_hh-mm-ss"));
    ASSERT_EQ(h.fake.count(FoundFilesCaption()), 1);
    for (const MessageRequest &m : h.fake.shown)
        if (m.caption == FoundFilesCaption()) {
            EXPECT_EQ(m.text, FoundFilesAsideText(QDir::toNativeSeparators(folder), QString()));
        }
    ExpectAllKept(h.world.dir.path(), found);

    SaveThreeDays(h, now);
    EXPECT_EQ(h.fake.count(FoundFilesCaption()), 1);
    h.controller.ReleaseLibrary();
    ProgramRun next(h.world.dir.path(), now.addDays(4));
    next.start(MsgButton::No);
    ASSERT_TRUE(next.opened);
    EXPECT_TRUE(next.host.tempRows.isEmpty());
    next.save("weiter");
    ExpectAllKept(h.world.dir.path(), found);
}
