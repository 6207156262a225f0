// Opening, the plain save, the copy to another medium, the save with backup
// rotation and the standard-file question, driven through DataFileController.

#include "DataFileTestSupport.h"

#include "platform/LibraryMarker.h"

#include "records/DataFileCandidates.h"

#include "platform/SettingsStore.h"
#include "records/DataFile.h"
#include "records/Globals.h"
#include "records/TempFiles.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QMap>

#include <gtest/gtest.h>

namespace {
// Maps each plain file in the folder (folders ignored) to its contents. Equal snapshots before and
// after a step prove that no file was written, renamed, added or removed.
QMap<QString, QByteArray> Snapshot(const QString &dir) {
    QMap<QString, QByteArray> m;
    for (const QString &n : QDir(dir).entryList(QDir::Files))
        m[n] = ReadBytes(QDir(dir).filePath(n));
    return m;
}

using World = ControllerWorld;
} // namespace

TEST(BackupRotation, FirstSaveOfTheDayNumberedThenLettered) {
    World x;
    // BkC gives the length of the numbered chain (.~01 to .~05) and BkH that of the lettered chain
    // (.~ A to .~ C), matching the files created below.
    x.g.BkC = 5;
    x.g.BkH = 3;
    // Each backup file holds its own name as content, so ReadBytes shows which file was shifted
    // into which place.
    x.backups({"Biblioth.~01", "Biblioth.~02", "Biblioth.~03", "Biblioth.~04", "Biblioth.~05",
               "Biblioth.~ A", "Biblioth.~ B", "Biblioth.~ C"});
    // The data file dates from the day before, so no daily backup exists yet and the first save
    // goes into the numbered chain.
    x.openStandard("gestern", x.now().addDays(-1));
    EXPECT_FALSE(x.c.TagesBackupErstellt());
    EXPECT_EQ(x.host.title.left(30), "Folianthal - Biblioth.bd (vom ");
    EXPECT_FALSE(x.g.ReadOnlyFile);
    // The standard file opens writable, and the viewing-only items stay hidden.
    EXPECT_FALSE(x.host.itemsVisible);

    x.change("heute1");
    // Numbered rotation: every .~0n takes the content of .~0(n+1), the old .~01 content drops out,
    // and .~05 receives the previous data file. The lettered chain is left untouched.
    ASSERT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(ReadBytes(x.path("Biblioth.~01")), "Biblioth.~02");
    EXPECT_EQ(ReadBytes(x.path("Biblioth.~04")), "Biblioth.~05");
    EXPECT_EQ(Marker(x.path("Biblioth.~05")), "gestern");
    EXPECT_EQ(Marker(x.std()), "heute1");
    EXPECT_EQ(ReadBytes(x.path("Biblioth.~ A")), "Biblioth.~ A");
    EXPECT_FALSE(x.g.Modified);
    // After saving, the title shows the save time from the test clock instead of the file date.
    EXPECT_EQ(x.host.title, "Folianthal - Biblioth.bd (Zuletzt gespeichert: 12.12.2026, 10:00:00)");
    EXPECT_TRUE(x.host.statusTexts.contains("Backup-Dateien werden aktualisiert ..."));
    EXPECT_TRUE(x.host.statusTexts.contains("Speichern ..."));
    // The status text is cleared and the hourglass count is back to zero once the save ends.
    EXPECT_EQ(x.host.status, "");
    EXPECT_EQ(x.host.hourglass, 0);

    x.change("heute2");
    // A second save on the same day rotates the letters instead: A takes B, B takes C, and C
    // receives the data file as it was before this save. .~05 keeps the day-old file.
    ASSERT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(ReadBytes(x.path("Biblioth.~ A")), "Biblioth.~ B");
    EXPECT_EQ(ReadBytes(x.path("Biblioth.~ B")), "Biblioth.~ C");
    EXPECT_EQ(Marker(x.path("Biblioth.~ C")), "heute1");
    EXPECT_EQ(Marker(x.path("Biblioth.~05")), "gestern");
    EXPECT_EQ(Marker(x.std()), "heute2");
    // Nothing but the data file, its backups and its history is left behind
    // (and the marker of the program that has it open).
    x.c.WaitForRetiredBackup();
    // Eleven files: the data file, five numbered and three lettered backups, the history file and
    // the marker.
    EXPECT_EQ(QDir(x.w.dir.path()).entryList(QDir::Files).size(), 11);
    EXPECT_TRUE(QFile::exists(x.path("Biblioth.verlauf")));
    EXPECT_TRUE(QFile::exists(x.path("~$Biblioth.bd")));
}

TEST(BackupRotation, FileWrittenTodayRotatesTheLetters) {
    World x;
    // A data file written an hour earlier counts as written today, so the daily backup counts as
    // done and the first save already rotates the letters.
    x.openStandard("frueh", x.now().addSecs(-3600));
    EXPECT_TRUE(x.c.TagesBackupErstellt());
    x.change("spaet");
    ASSERT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(Marker(x.path("Biblioth.~ C")), "frueh");
    // No numbered backup is made: .~05 does not exist.
    EXPECT_FALSE(QFile::exists(x.path("Biblioth.~05")));
}

TEST(BackupRotation, RunningProgramCrossingMidnightStartsANewNumberedBackup) {
    World x;
    x.openStandard("tag0", x.now().addDays(-1));
    x.change("tag1a");
    // First save after opening a day-old file: numbered. The next save on the same day: lettered.
    ASSERT_TRUE(x.c.SaveWithBackups()); // numbered
    x.change("tag1b");
    ASSERT_TRUE(x.c.SaveWithBackups()); // lettered
    EXPECT_EQ(Marker(x.path("Biblioth.~ C")), "tag1a");

    // The fake clock moves a whole day on without reopening the file. The next save is numbered
    // again: .~05 takes the file saved last, and the earlier .~05 content shifts to .~04.
    x.w.clock.advanceSecs(24 * 3600);
    x.change("tag2");
    ASSERT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(Marker(x.path("Biblioth.~05")), "tag1b");
    EXPECT_EQ(Marker(x.path("Biblioth.~04")), "tag0");
}

TEST(BackupRotation, TestphaseWritesNothing) {
    World x;
    x.openStandard("alt", x.now().addDays(-1));
    // The temporary file is written before the test phase starts, so the snapshot includes it and
    // shows it is neither removed nor changed.
    ASSERT_TRUE(SaveTemp(x.g, *x.g.Buchliste[0], x.ops));
    x.g.Testphase = true;
    x.change("neu");
    const auto before = Snapshot(x.w.dir.path());
    // In the test phase the save reports failure, leaves every file as it was and keeps the data
    // marked as changed.
    EXPECT_FALSE(x.c.SaveWithBackups());
    EXPECT_EQ(Snapshot(x.w.dir.path()), before);
    EXPECT_TRUE(x.g.Modified);
}

// No data file exists yet, so nothing enters the chain. The existing backups keep their places, no
// .~05 is created, and the data file is still written.
TEST(BackupRotation, MissingDataFileDoesNotShortenTheChain) {
    World x;
    x.backups({"Biblioth.~01", "Biblioth.~02", "Biblioth.~03"});
    x.w.addSet("AB000001", 1, "erste");
    x.g.Modified = true;
    ASSERT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(Marker(x.std()), "erste");
    EXPECT_EQ(ReadBytes(x.path("Biblioth.~01")), "Biblioth.~01");
    EXPECT_EQ(ReadBytes(x.path("Biblioth.~03")), "Biblioth.~03");
    EXPECT_FALSE(QFile::exists(x.path("Biblioth.~05")));
}

TEST(BackupRotation, LetteredChainStopsAtZ) {
    World x;
    // Thirty lettered backups are asked for, but the names end at Z, the 26th letter.
    x.g.BkH = 30;
    // Written a minute earlier, so the save goes into the letters.
    x.openStandard("frueh", x.now().addSecs(-60));
    x.change("spaet");
    ASSERT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(Marker(x.path("Biblioth.~ Z")), "frueh");
    // LetteredBackupName counts from 1 for A, so 26 gives ".~ Z".
    EXPECT_EQ(x.c.LetteredBackupName(26).right(4), ".~ Z");
}

TEST(BackupFaults, ASaveFailingAtAnyStepKeepsFileAndChains) {
    struct Case {
        // `fault` is the kind of file operation that fails and `at` is which call of that kind
        // fails, counted from 1. `noHardLinks` makes the file layer act as if hard links were
        // unavailable.
        FaultyFileOps::Fault fault;
        int at;
        bool noHardLinks = false;
    };
    using F = FaultyFileOps::Fault;
    // The first create, write or flush fails: these are the steps that produce the new file.
    std::vector<Case> cases{{F::Create, 1}, {F::Write, 1}, {F::Flush, 1}};
    // .~01 aside, four shifts, new file over the data file (the old content
    // got the name .~05 as a hard link in between).
    for (int k = 1; k <= 6; ++k)
        cases.push_back({F::Rename, k});
    // Without hard links .~05 is a copy: written, flushed and renamed into
    // place before the new file replaces the data file.
    for (const Case &c : std::vector<Case>{{F::Create, 2, true},
                                           {F::Write, 2, true},
                                           {F::Flush, 2, true},
                                           {F::Rename, 6, true},
                                           {F::Rename, 7, true}})
        cases.push_back(c);

    // Each case starts from a fresh world, with five numbered backups, one lettered backup and a
    // day-old data file.
    for (const Case &fc : cases) {
        SCOPED_TRACE("fault " + std::to_string(int(fc.fault)) + " at " + std::to_string(fc.at) +
                     (fc.noHardLinks ? " without hard links" : ""));
        World x;
        x.backups({"Biblioth.~01", "Biblioth.~02", "Biblioth.~03", "Biblioth.~04", "Biblioth.~05",
                   "Biblioth.~ A"});
        x.openStandard("alt", x.now().addDays(-1));
        x.change("neu");
        // The temporary file of the changed record is written first, so the snapshot covers it and
        // proves that a failed save keeps it.
        ASSERT_EQ(x.c.SaveTempFile(*x.g.Buchliste[0]), DataFileController::TempWrite::Written);
        const auto before = Snapshot(x.w.dir.path());

        x.ops.fault = fc.fault;
        x.ops.failAt = fc.at;
        // The call counter is reset here, so `at` counts only the operations of the save below.
        x.ops.calls = 0;
        x.ops.noHardLinks = fc.noHardLinks;
        x.prompts.expect(QStringLiteral("Fehler beim Speichern!"));
        EXPECT_FALSE(x.c.SaveWithBackups());
        EXPECT_EQ(Snapshot(x.w.dir.path()), before); // file, chains and temporary file as they were
        EXPECT_EQ(Marker(x.std()), "alt");
        EXPECT_TRUE(x.g.Modified);
        // A failed save does not count as the day's backup, so the retry still does the numbered
        // rotation.
        EXPECT_FALSE(x.c.TagesBackupErstellt());

        // Once the fault is gone the next save does the full rotation.
        x.ops.fault = FaultyFileOps::Fault::None;
        ASSERT_TRUE(x.c.SaveWithBackups());
        EXPECT_EQ(Marker(x.std()), "neu");
        EXPECT_EQ(Marker(x.path("Biblioth.~05")), "alt");
        EXPECT_EQ(ReadBytes(x.path("Biblioth.~01")), "Biblioth.~02");
        // A successful save removes the record's temporary file.
        EXPECT_FALSE(QFile::exists(TempFileName(x.g, "AB000001")));
    }
}

TEST(BackupRotation, ASaveStartedDuringASaveIsRefused) {
    World x;
    x.openStandard("alt", x.now().addDays(-1));
    x.change("neu");
    int nested = 0;
    bool nestedResult = true;
    // The callback runs whenever the save shows its hourglass. It starts a second save only the
    // first time, standing in for a timer firing during the save.
    x.host.onHourglass = [&] {
        if (nested++ == 0)
            nestedResult = x.c.SaveWithBackups(); // the autosave firing in between
    };
    EXPECT_TRUE(x.c.SaveWithBackups());
    // The inner save is refused with false, while the outer one finishes. Exactly one rotation
    // happened: .~05 holds the old file, and no .~04 appears because only .~05 had been filled.
    EXPECT_FALSE(nestedResult);
    EXPECT_FALSE(x.g.Modified);
    EXPECT_EQ(Marker(x.path("Biblioth.~05")), "alt");
    EXPECT_FALSE(QFile::exists(x.path("Biblioth.~04"))); // rotated once only
}

TEST(PlainSave, NothingChangedAndTheFormItself) {
    World x;
    x.openStandard("alt", x.now().addDays(-1));
    x.prompts.expect(QStringLiteral("Die aktuellen Daten sind bereits gespeichert."));
    // From the main menu with nothing changed, the user is told so and nothing is saved. Called
    // with the form as sender, the save runs without that check.
    EXPECT_FALSE(x.c.MISaveNClick(SaveSender::MainMenu));
    EXPECT_TRUE(x.c.MISaveNClick(SaveSender::Form)); // saves unasked
}

TEST(PlainSave, FailingSecondCopyIsOnlyAWarning) {
    World x;
    x.openStandard("alt", x.now().addDays(-1));
    // SichrgPfad names the folder for a second copy. Here the folder does not exist.
    x.g.SichrgPfad = x.path("gibtsnicht/ordner");
    x.change("neu");
    x.prompts.expect(
        QStringLiteral("Die zusätzliche Sicherungskopie ") +
        x.path("gibtsnicht/ordner/Biblioth.bd") +
        QStringLiteral(" konnte nicht geschrieben werden.\rDie Daten selbst wurden gespeichert."));
    // The failed second copy brings only a warning: the save still reports success and clears
    // Modified.
    EXPECT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(Marker(x.std()), "neu");
    EXPECT_FALSE(x.g.Modified);

    // Once the folder exists, the second copy is written there under the data file's name.
    QDir(x.w.dir.path()).mkdir("sich");
    x.g.SichrgPfad = x.path("sich");
    x.change("zwei");
    EXPECT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(Marker(x.path("sich/Biblioth.bd")), "zwei");
}

TEST(PlainSave, WithoutDataFileAsksForATarget) {
    World x;
    // With no data file path, a plain save asks for a target through the file dialog.
    x.g.DataFilePath.clear();
    x.w.addSet("AB000001", 1, "neu");
    x.g.Modified = true;
    x.writeData(x.path("da.bd"), "alt", x.now());
    x.prompts.fileAnswers.push_back(x.path("da.bd"));
    x.prompts.expectFull({QStringLiteral("Vorhandene Datei überschreiben?"), MsgButton::No,
                          QStringLiteral("Speichern unter ..."), MsgButtons::YesNo, MsgButton::No});
    // The chosen file exists, so an overwrite question follows. Its answer No writes nothing and
    // makes the save return false.
    EXPECT_FALSE(x.c.MISaveNClick(SaveSender::MainMenu));
    EXPECT_EQ(Marker(x.path("da.bd")), "alt");
    EXPECT_EQ(x.prompts.fileRequests.back().filter,
              "Büchereidatei (*.bd)|*.bd|Alle Dateien (*.*)|*.*");
}

TEST(CopyToMedium, KeepsModifiedAndRemembersTheTarget) {
    World x;
    x.openStandard("alt", x.now().addDays(-1));
    x.change("neu");
    x.prompts.fileAnswers.push_back(x.path("kopie.bd"));
    // MISaveN copies the current data to another target. The dialog proposes the data file's name
    // in its folder, and the dialog itself raises no overwrite prompt.
    EXPECT_TRUE(x.c.MISaveNClick(SaveSender::MISaveN));
    const FileRequest &r = x.prompts.fileRequests.back();
    EXPECT_EQ(r.fileName, "Biblioth.bd");
    EXPECT_EQ(QDir(r.initialDir).canonicalPath(), QDir(x.w.dir.path()).canonicalPath());
    EXPECT_FALSE(r.overwritePrompt);
    EXPECT_EQ(Marker(x.path("kopie.bd")), "neu");
    EXPECT_EQ(Marker(x.std()), "alt");
    // The copy holds the data in memory ("neu"), while the data file keeps "alt" and the changes
    // stay unsaved.
    EXPECT_TRUE(x.g.Modified); // the data file itself is not saved yet
    // The target is stored in the settings under "ExternSichern" as UTF-8 bytes.
    EXPECT_EQ(x.settings.value(QString(), "ExternSichern")->data, x.path("kopie.bd").toUtf8());

    // Next time the dialog starts at the remembered target; an existing file is confirmed.
    x.prompts.fileAnswers.push_back(x.path("kopie.bd"));
    // The controller asks before overwriting the existing copy. Answered No, the copy is not made
    // and the call returns false. The dialog proposes the remembered file name.
    x.prompts.expectFull({QStringLiteral("Vorhandene Datei überschreiben?"), MsgButton::No,
                          QStringLiteral("Speichern unter ..."), MsgButtons::YesNo, std::nullopt});
    EXPECT_FALSE(x.c.MISaveNClick(SaveSender::MISaveN));
    EXPECT_EQ(x.prompts.fileRequests.back().fileName, "kopie.bd");
}

TEST(CopyToMedium, DriveAIsWrittenWithoutQuestionAndChecked) {
    World x;
    x.openStandard("alt", x.now().addDays(-1));
    // In this test world, a target inside the folder "A" counts as drive A.
    QDir(x.w.dir.path()).mkdir("A");
    x.writeData(x.path("A/BIB.bd"), "vorher", x.now());
    x.prompts.fileAnswers.push_back(x.path("A/BIB.bd"));
    x.prompts.expect(QStringLiteral("Diskettendaten sind korrekt."));
    // On drive A, the existing file is overwritten without a question, then read back and reported
    // correct. The copy holds the current data.
    EXPECT_TRUE(x.c.MISaveNClick(SaveSender::MISaveN));
    EXPECT_EQ(Marker(x.path("A/BIB.bd")), "alt");
    EXPECT_TRUE(x.host.statusTexts.contains("Daten werden auf Diskette gespeichert ..."));
    EXPECT_TRUE(x.host.statusTexts.contains("Diskettendatei wird geprüft ..."));
    EXPECT_FALSE(x.host.wide);
    EXPECT_EQ(x.host.status, "");
    // Afterwards the status is cleared, the wide status mode is off and SaveImage is reset.
    EXPECT_FALSE(x.g.SaveImage);
}

TEST(CopyToMedium, DriveAWithFlagsAsksBeforeTheCheck) {
    World x;
    x.openStandard("alt", x.now().addDays(-1));
    QDir(x.w.dir.path()).mkdir("A");
    // The expected prompts follow: an overwrite question answered Yes, then the question whether
    // to check, answered Yes.
    x.g.Flags = 3; // overwrite question and re-insert question
    x.writeData(x.path("A/BIB.bd"), "vorher", x.now());
    x.prompts.fileAnswers.push_back(x.path("A/BIB.bd"));
    x.prompts.expect(QStringLiteral("Vorhandene Datei überschreiben?"), MsgButton::Yes);
    x.prompts.expectFull(
        {QStringLiteral(
             "Das Speichern ist beendet. Wenn Sie die Datei auf der Diskette auf "
             "Lesbarkeit und absolute Übereinstimmung mit den aktuellen Daten überprüfen "
             "möchten, müssen Sie die Diskette entfernen und erneut einlegen.\rPrüfen "
             "gewünscht?"),
         MsgButton::Yes, QStringLiteral("Datensicherung"), MsgButtons::YesNo, std::nullopt});
    x.prompts.expect(QStringLiteral("Die Datei auf der Diskette ist fehlerhaft!\rVersuchen Sie die "
                                    "Datensicherung mit einer anderen leeren Diskette!"));
    // The medium loses a byte between writing and checking.
    struct Shrinking : FaultyFileOps {
        // Every read loses its last byte, so the read-back check always finds a mismatch and
        // reports a faulty disk.
        std::optional<QByteArray> readAll(const QString &p) override {
            auto d = QtFileOps::readAll(p);
            if (d)
                d->chop(1);
            return d;
        }
    };
    Shrinking shrinking;
    // A separate controller uses the shrinking file operations together with the world's data,
    // prompts, settings, host and media.
    DataFileController c(x.g, x.prompts, x.settings, x.host, &shrinking, &x.media);
    // The call still returns true: the copy was written, and only the check failed.
    EXPECT_TRUE(c.MISaveNClick(SaveSender::MISaveN));
}

TEST(Opening, AskedFileIsViewedReadOnlyWithItsDate) {
    World x;
    x.openStandard("standard", x.now().addDays(-1));
    const QDateTime backupTime(QDate(2026, 11, 3), QTime(8, 15, 30));
    x.writeData(x.path("Biblioth.~03"), "backup", backupTime);
    x.prompts.fileAnswers.push_back(x.path("Biblioth.~03"));
    // Opening through the menu offers .bd files, backup files and all files, starting with the
    // first filter in DatenPfad.
    ASSERT_TRUE(x.c.MIOpenClick(OpenSender::MIOpen));
    const FileRequest &r = x.prompts.fileRequests.back();
    EXPECT_EQ(r.title, "Büchereidatei öffnen");
    EXPECT_EQ(r.filter,
              "Büchereidatei (*.bd)|*.bd|Backup-Dateien|Biblioth.~??|Alle Dateien (*.*)|*.*");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.defaultExt, "bd");
    EXPECT_EQ(r.initialDir, x.g.DatenPfad);

    // A file that is not the standard file is only viewed: read-only, with the viewing items shown
    // and the desk switched to page 1.
    EXPECT_TRUE(x.g.ReadOnlyFile);
    EXPECT_TRUE(x.host.itemsVisible);
    EXPECT_EQ(x.host.deskPageShown, 1);
    // The lists no longer show the freed records when the page changes.
    EXPECT_EQ(x.host.refillsAtDeskPage, x.host.refills);
    // Today becomes the file's date, so the viewed data are shown as of the time the file was
    // written.
    EXPECT_EQ(x.g.Today, Day(2026, 11, 3));
    EXPECT_EQ(x.host.title, "Folianthal - Biblioth.~03 (vom 03.11.2026, 08:15:30)");
    EXPECT_EQ(x.g.Buchliste[0]->Titel, "backup");

    // Back to the standard file: today is today again.
    x.c.WH1Click();
    EXPECT_FALSE(x.g.ReadOnlyFile);
    EXPECT_FALSE(x.host.itemsVisible);
    EXPECT_EQ(x.g.Today, x.g.Heute());
    EXPECT_EQ(x.g.Buchliste[0]->Titel, "standard");
}

TEST(Opening, FailedLoadKeepsTheCurrentData) {
    World x;
    x.openStandard("standard", x.now().addDays(-1));
    ASSERT_TRUE(WriteBytes(x.path("kaputt.bd"), QByteArray::fromHex("0c000100")));
    x.prompts.fileAnswers.push_back(x.path("kaputt.bd"));
    x.prompts.expect(QStringLiteral("Die Datei \"") + x.path("kaputt.bd") +
                     QStringLiteral("\" ist beschädigt oder unvollständig und kann nicht gelesen "
                                    "werden. Die bisherigen Daten bleiben geladen."));
    // A file that cannot be read gives the damaged-file message and false. The path, the write
    // mode and the loaded data stay as before, and the hourglass is released.
    EXPECT_FALSE(x.c.MIOpenClick(OpenSender::MIOpen));
    EXPECT_EQ(x.g.DataFilePath, x.std());
    EXPECT_FALSE(x.g.ReadOnlyFile);
    EXPECT_EQ(x.g.Buchliste[0]->Titel, "standard");
    EXPECT_EQ(x.host.hourglass, 0);
}

TEST(Opening, UnsavedChangesAreSavedBeforeAnotherFileIsOpened) {
    World x;
    x.openStandard("standard", x.now().addDays(-1));
    x.writeData(x.path("andere.bd"), "andere", x.now());
    x.change("geaendert");
    x.prompts.fileAnswers.push_back(x.path("andere.bd"));
    // The change to the standard file is saved before the other file opens. The opened file is
    // then viewed with nothing marked as changed.
    ASSERT_TRUE(x.c.MIOpenClick(OpenSender::MIOpen));
    EXPECT_EQ(Marker(x.std()), "geaendert");
    EXPECT_EQ(x.g.Buchliste[0]->Titel, "andere");
    EXPECT_FALSE(x.g.Modified);

    // Cancelling the dialog saves nothing and keeps everything.
    x.change("nochmal");
    // A missing answer stands for a cancelled dialog: nothing is saved and the change stays
    // marked.
    x.prompts.fileAnswers.push_back(std::nullopt);
    EXPECT_FALSE(x.c.MIOpenClick(OpenSender::MIOpen));
    EXPECT_TRUE(x.g.Modified);

    // A changed viewed file asks first, as closing does; declined, the other
    // file opens and the viewed file stays as it was.
    ASSERT_TRUE(x.g.ReadOnlyFile);
    x.host.frage1Answer = Frage1Result::Cancel;
    // The file chosen is the standard file. After the question is declined, the standard file
    // opens with the change saved earlier ("geaendert"), and the viewed file stays unwritten.
    x.prompts.fileAnswers.push_back(x.std());
    ASSERT_TRUE(x.c.MIOpenClick(OpenSender::MIOpen));
    EXPECT_EQ(x.host.frage1Asked, 1);
    EXPECT_EQ(Marker(x.path("andere.bd")), "andere");
    EXPECT_FALSE(x.g.ReadOnlyFile);
    EXPECT_EQ(x.g.Buchliste[0]->Titel, "geaendert");

    // When the standard file cannot be written, its changed data stay loaded.
    x.change("nochmal");
    // Every file creation now fails, so saving the change before switching fails. The open is
    // aborted and the changed data stay loaded and marked.
    x.ops.fault = FaultyFileOps::Fault::Create;
    x.ops.calls = 0;
    x.prompts.expect(QStringLiteral("Fehler beim Speichern!"));
    x.prompts.fileAnswers.push_back(x.path("andere.bd"));
    EXPECT_FALSE(x.c.MIOpenClick(OpenSender::MIOpen));
    EXPECT_EQ(x.g.Buchliste[0]->Titel, "nochmal");
    EXPECT_TRUE(x.g.Modified);
    EXPECT_FALSE(x.g.ReadOnlyFile);
}

TEST(Opening, ClassRepairSwitch) {
    World x;
    // The first argument "0" switches on the class repair when the file is opened.
    x.c.setFirstArgument("0");
    x.prompts.expect(QStringLiteral("Bei den Klassenbezeichnungen der Schüler wurden führende "
                                    "Nullen entfernt,\r12- und 13- wurden zu 12 und 13."));
    x.prompts.expect(QStringLiteral("Gespeichert wird mit der ersten Änderung an den Daten."));
    TestWorld t;
    t.addSchueler(1, "A", "B", "012-");
    // The file is written by a separate world, with a class that has a leading zero and a trailing
    // dash.
    ASSERT_TRUE(SaveDataFile(*t.g, x.std(), DefaultFileOps(), nullptr));
    ASSERT_TRUE(x.c.MIOpenClick(OpenSender::Form));
    EXPECT_EQ(x.g.Schuelerliste[0]->Klasse, "12");
    // The repair turns "012-" into "12" but does not mark the data as changed. As the message
    // says, the repair is saved only with the first change.
    EXPECT_FALSE(x.g.Modified);
}

TEST(Opening, SortSwitchReSortsEveryCopyList) {
    World x;
    // The first argument "k" makes opening re-sort the copies of every book.
    x.c.setFirstArgument("k");
    // A file whose copies are stored out of order.
    Bytes f;
    f.w(12).i(1).s("T").s("").s("").s("AB000001").i(2);
    f.w(2).w(0).s("").w(0).w(100).b(1).w(0);
    f.w(1).w(0).s("").w(0).w(100).b(1).w(0);
    f.s("").s("").i(0).i(0).w(0).w(65535);
    ASSERT_TRUE(WriteBytes(x.std(), f.d));
    x.prompts.expect(QStringLiteral(
        "Sortierung der Exemplare wird jetzt neu vorgenommen, ggfs. also korrigiert!"));
    x.prompts.expect(QStringLiteral("Gespeichert wird mit der ersten Änderung an den Daten."));
    ASSERT_TRUE(x.c.MIOpenClick(OpenSender::Form));
    // After the re-sort, the copy numbered 1 comes first.
    EXPECT_EQ(x.g.Buchliste[0]->Exemplare[0]->Nummer, 1);
    EXPECT_FALSE(x.g.Modified);
}

TEST(StandardFile, MakingTheViewedFileTheStandardFile) {
    World x;
    // With PwB false no password is asked. The refusal test below sets it to true.
    x.g.PwB = false;
    x.openStandard("standard", x.now().addDays(-1));
    x.writeData(x.path("Biblioth.~02"), "backup", QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    x.view(x.path("Biblioth.~02"));

    x.host.frage1Answer = Frage1Result::Ok;
    x.prompts.expect(QStringLiteral("Die aktuelle Datei ist jetzt Ihre neue Standard-Buchdatei."));
    // Answered Ok, the viewed backup replaces the standard file, and the old standard file goes to
    // .~ C. The three labels name the viewed file, the standard file and what each choice does.
    EXPECT_TRUE(x.c.EnsureStandardFile());
    EXPECT_EQ(x.host.frage1.L2, x.path("Biblioth.~02"));
    EXPECT_EQ(x.host.frage1.L3, x.std());
    EXPECT_EQ(
        x.host.frage1.Label1,
        "Die aktuelle Datei (Biblioth.~02) ist nicht die Standard-Buchdatei (Biblioth.bd). "
        "Deshalb können Sie die Daten von Biblioth.~02 nur über die Registerkarten 'Schüler' "
        "und 'Bücher' ansehen, aber nicht verändern.\r\rWenn Sie mit Biblioth.~02 arbeiten "
        "wollen, muss diese Datei als Standard-Datei eingerichtet und gespeichert werden, sie "
        "ersetzt dann Biblioth.bd. (Die bisherige Datei Biblioth.bd wird als Backup-Datei "
        "gesichert.)");
    EXPECT_EQ(x.host.frage1.Label2,
              "(Hiermit wird die aktuelle Datei als 'Biblioth.bd' gespeichert.)");
    EXPECT_EQ(x.host.frage1.Label3,
              "(Hiermit wird die aktuelle Datei geschlossen und 'Biblioth.bd' geöffnet.)");
    EXPECT_EQ(Marker(x.std()), "backup");
    EXPECT_EQ(Marker(x.path("Biblioth.~ C")), "standard");
    EXPECT_FALSE(x.g.ReadOnlyFile);
    EXPECT_FALSE(x.host.itemsVisible);
    EXPECT_EQ(x.g.Today, x.g.Heute());
    // Once the standard file is in use, a second call succeeds without asking.
    EXPECT_TRUE(x.c.EnsureStandardFile()); // no second question
    EXPECT_EQ(x.host.frage1Asked, 1);
}

// In the test phase "Datei als Standard-Buchdatei einrichten" writes and
// moves nothing, and its texts say so: the temporary file of the standard
// library stays where the next start offers it again.
TEST(StandardFile, InTheTestPhaseMakingAFileStandardWritesAndMovesNothing) {
    World x;
    x.g.PwB = false;
    {
        TestWorld t;
        t.g->DatenPfad = x.g.DatenPfad;
        ASSERT_TRUE(SaveTemp(*t.g, *t.addSet("AB000001", 2, "gebucht"), DefaultFileOps()));
    }
    // The leftover file is offered when the standard file opens and is declined, so it stays.
    x.host.tempOk = false; // offered when the standard file opens, and left
    x.openStandard("standard", x.now().addDays(-1));
    ASSERT_EQ(x.host.tempRows.size(), 1);
    x.g.Testphase = true;
    x.writeData(x.path("anders.bd"), "anders", x.now().addDays(-2));
    x.view(x.path("anders.bd"));
    // Only the mark that this program has the library open comes and goes.
    const QString marker = QFileInfo(LibraryMarker::markerPath(x.std())).fileName();
    auto before = Snapshot(x.w.dir.path());
    before.remove(marker);

    x.host.frage1Answer = Frage1Result::Ok;
    x.prompts.expect(QStringLiteral("Die aktuelle Datei ist bis zum Programmende Ihre "
                                    "Standard-Buchdatei.\r\rIn der Testphase wird nichts "
                                    "gespeichert und nichts verschoben: Die bisherige Datei "
                                    "Biblioth.bd bleibt unverändert."));
    // In the test phase the viewed file serves as the standard file until the program ends. The
    // question and the confirmation both say that nothing is saved or moved.
    EXPECT_TRUE(x.c.EnsureStandardFile());
    EXPECT_TRUE(x.host.frage1.Label1.endsWith(
        "sie ersetzt dann Biblioth.bd. (In der Testphase wird nichts gespeichert: Die bisherige "
        "Datei Biblioth.bd bleibt unverändert.)"));
    EXPECT_EQ(x.host.frage1.Label2, "(Hiermit wird die aktuelle Datei bis zum Programmende als "
                                    "'Biblioth.bd' verwendet, aber nicht gespeichert.)");
    EXPECT_FALSE(x.g.ReadOnlyFile);
    auto after = Snapshot(x.w.dir.path());
    after.remove(marker);
    EXPECT_EQ(after, before);
    // No folder was created either, so the leftover file was not put aside.
    EXPECT_EQ(QDir(x.w.dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    // Releases the library so the next run is not blocked by this one's marker.
    x.c.ReleaseLibrary();

    // A run on the next day finds the standard file unchanged and is offered the same leftover
    // file again.
    ProgramRun next(x.w.dir.path(), x.now().addDays(1));
    next.host.tempOk = false;
    next.start(MsgButton::No);
    ASSERT_TRUE(next.opened);
    EXPECT_EQ(next.g.Buchliste[0]->Titel, "standard");
    EXPECT_EQ(next.host.tempRows.size(), 1);
    next.c.ReleaseLibrary();
}

TEST(StandardFile, AutosaveOfAViewedFileAsksAndThenSaves) {
    World x;
    x.g.PwB = false;
    x.openStandard("standard", x.now().addDays(-1));
    x.writeData(x.path("fremd.bd"), "fremd", x.now());
    x.prompts.fileAnswers.push_back(x.path("fremd.bd"));
    ASSERT_TRUE(x.c.MIOpenClick(OpenSender::MIOpen));
    // A temporary file for the viewed data exists before the change, so the test can check that
    // the save removes it.
    ASSERT_EQ(x.c.SaveTempFile(*x.g.Buchliste[0]), DataFileController::TempWrite::Written);
    x.change("gebucht");
    x.host.frage1Answer = Frage1Result::Ok;
    x.prompts.expect(QStringLiteral("Die aktuelle Datei ist jetzt Ihre neue Standard-Buchdatei."));
    // The autosave of a viewed file asks the standard-file question first. Answered Ok, the
    // changed data become the standard file, the old standard file goes to .~ C, and the viewed
    // file is left unchanged.
    EXPECT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(Marker(x.std()), "gebucht");
    EXPECT_EQ(Marker(x.path("Biblioth.~ C")), "standard");
    EXPECT_EQ(Marker(x.path("fremd.bd")), "fremd");
    EXPECT_FALSE(x.g.Modified);
    EXPECT_FALSE(QFile::exists(TempFileName(x.g, "AB000001")));
}

TEST(StandardFile, RefusedPasswordCancelAndGoingBack) {
    World x;
    x.openStandard("standard", x.now().addDays(-1));
    x.writeData(x.path("fremd.bd"), "fremd", x.now());
    x.prompts.fileAnswers.push_back(x.path("fremd.bd"));
    ASSERT_TRUE(x.c.MIOpenClick(OpenSender::MIOpen));

    x.g.PwB = true;
    x.host.passwordOk = false;
    x.host.frage1Answer = Frage1Result::Ok;
    // With the password refused, the call returns false, the file stays read-only and the standard
    // file is untouched.
    EXPECT_FALSE(x.c.EnsureStandardFile());
    EXPECT_TRUE(x.g.ReadOnlyFile);
    EXPECT_EQ(Marker(x.std()), "standard");

    x.host.frage1Answer = Frage1Result::Cancel;
    // Cancel at the question also returns false and keeps the file read-only.
    EXPECT_FALSE(x.c.EnsureStandardFile());
    EXPECT_TRUE(x.g.ReadOnlyFile);

    // A plain save of a viewed file only asks the question; cancelled, the
    // temporary files stay.
    ASSERT_EQ(x.c.SaveTempFile(*x.g.Buchliste[0]), DataFileController::TempWrite::Written);
    x.change("geaendert");
    // The save stops at the question, which is still answered Cancel. The temporary file, the
    // viewed file and the unsaved state all remain.
    EXPECT_FALSE(x.c.SaveWithBackups());
    EXPECT_TRUE(QFile::exists(TempFileName(x.g, "AB000001")));
    EXPECT_EQ(Marker(x.path("fremd.bd")), "fremd");
    EXPECT_TRUE(x.g.Modified);

    // Back to the standard file: the temporary file lying there is offered
    // before anything is written (here declined).
    x.host.frage1Answer = Frage1Result::Yes;
    x.host.tempOk = false;
    EXPECT_FALSE(x.c.EnsureStandardFile());
    EXPECT_FALSE(x.g.ReadOnlyFile);
    EXPECT_EQ(x.host.tempRows.size(), 1);
    EXPECT_EQ(x.g.Buchliste[0]->Titel, "standard");
}

TEST(StandardFile, GoingBackWithoutAStandardFile) {
    World x;
    x.writeData(x.path("fremd.bd"), "fremd", x.now());
    x.g.DataFilePath = x.path("fremd.bd");
    ASSERT_TRUE(x.c.MIOpenClick(OpenSender::Form));
    // No standard file exists at the standard path. Going back reports this and stays on the
    // viewed file, still read-only.
    x.prompts.expect(QStringLiteral("Es konnte keine Standard-Buchdatei gefunden werden."));
    x.c.WH1Click();
    EXPECT_EQ(x.g.DataFilePath, x.path("fremd.bd"));
    EXPECT_TRUE(x.g.ReadOnlyFile);
}

namespace {
// The message when the standard file cannot be read at start.
QString StartMessage(const QString &file, const char *why) {
    // Builds the start-up message from the file path and the reason text given by each test.
    return QStringLiteral("Die Datei \"") + file + QStringLiteral("\" ") + QString::fromUtf8(why) +
           QStringLiteral(" Das Programm startet ohne Daten. Die Datei wird nicht überschrieben, "
                          "solange Sie das nicht ausdrücklich bestätigen.");
}

// Builds the question asked before an unreadable standard file is replaced. `aside` is the name
// the unreadable file will be kept under.
QString UnreadableQuestion(const QString &file, const QString &aside) {
    return QStringLiteral("Die Standard-Buchdatei\r") + file +
           QStringLiteral("\rkonnte beim Programmstart nicht gelesen werden; ihre Daten sind nicht "
                          "geladen.\r\rSoll sie jetzt durch die aktuellen Daten ersetzt werden? "
                          "Die unlesbare Datei wird dabei unter dem Namen\r") +
           aside +
           QStringLiteral("\raufbewahrt.\r\rMit \"Nein\" wird nichts gespeichert, und die Datei "
                          "bleibt unverändert.");
}
} // namespace

TEST(UnreadableStandardFile, NothingIsWrittenOverItUntilTheUserAgrees) {
    World x;
    const QByteArray damaged = QByteArray::fromHex("0c0005000000414243");
    ASSERT_TRUE(WriteBytes(x.std(), damaged));
    // An earlier aside file already takes the plain name, so the new name gets a number:
    // Biblioth_unlesbar2.bd.
    x.backups({"Biblioth_unlesbar.bd"}); // an earlier one: the new name must not replace it
    x.w.addSet("AB000001", 1, "gebucht");
    ASSERT_TRUE(SaveTemp(x.g, *x.g.Buchliste[0], x.ops));
    // The temporary file is dated three days back, older than the standard file.
    SetFileTime(TempFileName(x.g, "AB000001"), x.now().addDays(-3)); // stale
    // The list is emptied so the start sees no loaded data.
    x.g.Buchliste.Clear();

    x.prompts.expect(StartMessage(x.std(), "ist beschädigt oder unvollständig und kann nicht "
                                           "gelesen werden."));
    // Opening at start fails and flags the file as unreadable. DataFilePath still points at it, so
    // later saves go there only after the question.
    EXPECT_FALSE(x.c.OpenStandardFileAtStart());
    EXPECT_TRUE(x.c.StandardFileUnreadable());
    EXPECT_EQ(x.g.DataFilePath, x.std());
    const QString aside = x.path("Biblioth_unlesbar2.bd");
    EXPECT_EQ(x.c.UnreadableAsideName(), aside);

    // The leftover file is only listed: it belongs to the unreadable library.
    // Every save of a change asks first.
    x.c.ScanTempFilesAtStart();
    ASSERT_EQ(x.host.tempRows.size(), 1);
    EXPECT_FALSE(x.host.tempTakeOver);
    EXPECT_EQ(x.g.Buchliste.Count(), 0);
    EXPECT_FALSE(x.g.Modified);
    // Two questions are queued, one for each save below, both answered No.
    for (int i = 0; i < 2; ++i)
        x.prompts.expectFull({UnreadableQuestion(x.std(), aside), MsgButton::No,
                              QStringLiteral("Standard-Buchdatei nicht lesbar"), MsgButtons::YesNo,
                              MsgButton::No});
    x.w.addSet("AB000001", 1, "gebucht");
    EXPECT_FALSE(x.c.SaveWithBackups()); // the autosave
    EXPECT_FALSE(x.c.MISaveNClick(SaveSender::Form));
    EXPECT_EQ(ReadBytes(x.std()), damaged);
    EXPECT_TRUE(x.g.Modified);
    EXPECT_TRUE(QFile::exists(TempFileName(x.g, "AB000001"))); // the old library's
    // Neither save wrote or rotated anything: the damaged bytes stay and no backup appears.
    EXPECT_FALSE(QFile::exists(x.path("Biblioth.~01")));

    // Yes: the unreadable file is kept aside, the data take its place; the
    // temporary file of that library goes into a folder of its own first.
    x.prompts.expect(UnreadableQuestion(x.std(), aside), MsgButton::Yes);
    // Before the data file is written, the temporary file is moved into a folder named after the
    // data file and the clock's time.
    const QString folder = x.path("Biblioth_gefunden_2026-12-12_10-00-00");
    x.prompts.expect(FoundFilesAsideText(QDir::toNativeSeparators(folder), QString()));
    EXPECT_TRUE(x.c.SaveWithBackups());
    EXPECT_TRUE(QFile::exists(folder + "/~AB000001.tmp"));
    EXPECT_FALSE(x.c.StandardFileUnreadable());
    // The damaged file is kept under the numbered aside name, and the new data take the standard
    // name.
    EXPECT_EQ(ReadBytes(aside), damaged);
    EXPECT_EQ(Marker(x.std()), "gebucht");
    EXPECT_FALSE(QFile::exists(TempFileName(x.g, "AB000001")));
    x.change("weiter");
    EXPECT_TRUE(x.c.SaveWithBackups()); // no more questions
}

TEST(UnreadableStandardFile, AnotherFileMadeTheStandardFileReplacesItAndItIsKeptAside) {
    World x;
    const QByteArray damaged = QByteArray::fromHex("0d00");
    ASSERT_TRUE(WriteBytes(x.std(), damaged));
    // This time the file's version is unknown. The message gives the version read and the readable
    // range.
    x.prompts.expect(StartMessage(x.std(), "kann nicht gelesen werden: Dateiversion 13 ist "
                                           "unbekannt (lesbar sind die Versionen 1 bis 12)."));
    EXPECT_FALSE(x.c.OpenStandardFileAtStart());
    x.writeData(x.path("Biblioth.~03"), "backup", x.now().addDays(-1));
    x.view(x.path("Biblioth.~03"));
    x.host.frage1Answer = Frage1Result::Ok;
    const QString folder = x.path("Biblioth_gefunden_2026-12-12_10-00-00");
    x.prompts.expect(FoundFilesAsideText(QDir::toNativeSeparators(folder), QString()));
    x.prompts.expect(QStringLiteral("Die aktuelle Datei ist jetzt Ihre neue Standard-Buchdatei.\r\r"
                                    "Die bisherige Standard-Buchdatei wurde unter dem Namen\r") +
                     x.path("Biblioth_unlesbar.bd") + QStringLiteral("\raufbewahrt."));
    // Making the viewed file the standard file keeps the unreadable one under the plain aside name
    // instead of in the lettered chain (no .~ C). The backup chain found there is moved into the
    // found-files folder.
    EXPECT_TRUE(x.c.EnsureStandardFile());
    EXPECT_TRUE(x.host.frage1.Label1.endsWith(
        "(Die bisherige Datei Biblioth.bd konnte nicht gelesen werden und wird unter einem "
        "eigenen Namen aufbewahrt.)"));
    EXPECT_EQ(Marker(x.std()), "backup");
    EXPECT_EQ(ReadBytes(x.path("Biblioth_unlesbar.bd")), damaged); // out of the rotation
    EXPECT_FALSE(QFile::exists(x.path("Biblioth.~ C")));
    EXPECT_EQ(Marker(folder + "/Biblioth.~03"), "backup"); // the chain found goes aside
}

TEST(Opening, OnlyTheSameFileCountsAsTheStandardFile) {
    World x;
    x.writeData(x.std(), "standard", x.now());
    x.writeData(x.path("biblioth.bd"), "klein", x.now());
    // A link to the standard file and a subfolder for a path with ".." are set up.
    ASSERT_TRUE(QFile::link(x.std(), x.path("Verweis.bd")));
    ASSERT_TRUE(QDir(x.w.dir.path()).mkdir("sub"));
    const struct {
        QString file;
        // `readOnly` is what each opened file should end up as: true when it counts as another
        // file, false when it counts as the standard file.
        bool readOnly;
    } cases[] = {
        {x.path("biblioth.bd"), true}, // another file, only the case differs
        {x.path("Verweis.bd"), false}, // a link to the standard file
        {x.path("sub/../Biblioth.bd"), false},
        {x.std(), false},
    };
    // A file counts as the standard file when it is the same file, not when its name merely
    // matches. A link to it and a path through ".." count, while a name that differs only in case
    // names another file.
    for (const auto &c : cases) {
        x.prompts.fileAnswers.push_back(c.file);
        ASSERT_TRUE(x.c.MIOpenClick(OpenSender::MIOpen)) << c.file.toStdString();
        EXPECT_EQ(x.g.ReadOnlyFile, c.readOnly) << c.file.toStdString();
    }
}
