// A standard file missing at start while its new file, backups or temporary
// files lie beside it: what the start says, restoring the newest complete
// file, and starting empty without losing any of them.

#include "DataFileTestSupport.h"

#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/TempFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString kCaption = QStringLiteral("Standard-Buchdatei nicht gefunden");

// The library after a save was cut off between its renames: no Biblioth.bd,
// the complete new file, older backups (one of them newer but damaged) and
// the temporary file of a booking made after that save began.
struct CutOffWorld : ControllerWorld {
    QDateTime neuTime, tempTime;
    CutOffWorld() {
        neuTime = now().addSecs(-600);
        tempTime = now().addSecs(-60);
        writeData(path("Biblioth.~05"), "gestern", now().addDays(-1));
        writeData(path("Biblioth.~ C"), "frueh", now().addSecs(-7200));
        writeData(path("Biblioth.bd.neu"), "neu", neuTime);
        EXPECT_TRUE(WriteBytes(path("Biblioth.~ B"), QByteArray::fromHex("0c0003000000")));
        SetFileTime(path("Biblioth.~ B"), now().addSecs(-300));
        w.addSet("AB000001", 2, "gebucht");
        EXPECT_TRUE(SaveTemp(g, *g.Buchliste[0], ops));
        SetFileTime(TempFileName(g, "AB000001"), tempTime);
        g.Buchliste.Clear();
    }
    QString found() const {
        return QStringLiteral("Die Standard-Buchdatei\r") + std() +
               QStringLiteral(
                   "\rwurde nicht gefunden. Im Datenordner liegen aber noch vollständige "
                   "Buchdateien, die neueste zuerst:\r\r"
                   "Biblioth.bd.neu vom 12.12.2026, 09:50:00\r"
                   "Biblioth.~ C vom 12.12.2026, 08:00:00\r"
                   "Biblioth.~05 vom 11.12.2026, 10:00:00\r"
                   "\rAußerdem liegen dort eine Zwischendatei mit Ausleihen oder "
                   "Sondereinträgen, die nicht mehr gespeichert wurden; sie werden "
                   "anschließend angezeigt und nicht gelöscht.\r"
                   "\rSoll die neueste, Biblioth.bd.neu vom 12.12.2026, 09:50:00, als "
                   "Standard-Buchdatei wiederhergestellt und geöffnet werden?\r\r"
                   "Mit \"Nein\" startet das Programm ohne Daten; die gefundenen Dateien "
                   "bleiben erhalten (Biblioth.bd.neu unter dem Namen Biblioth_gefunden.bd).");
    }
};
} // namespace

TEST(MissingStandardFile, TheNewestCompleteFileIsRestoredAndOpenedAsTheStandardFile) {
    CutOffWorld x;
    x.prompts.expectFull({x.found(), MsgButton::Yes, kCaption, MsgButtons::YesNo, MsgButton::Yes});
    // Without a history nothing tells which states the new file goes on
    // from: the backups are set aside and named.
    const QString found = x.path("Biblioth_gefunden_2026-12-12_10-00-00");
    x.prompts.expect(RestoredOffLineText(
        QDir::toNativeSeparators(x.path("Biblioth.bd.neu")), false, QDir::toNativeSeparators(found),
        {"Biblioth.~ B vom 12.12.2026, 09:55:00", "Biblioth.~ C vom 12.12.2026, 08:00:00",
         "Biblioth.~05 vom 11.12.2026, 10:00:00"}));
    ASSERT_TRUE(x.c.OpenStandardFileAtStart());
    EXPECT_EQ(Marker(QDir(found).filePath("Biblioth.~ C")), "frueh");
    EXPECT_EQ(Marker(QDir(found).filePath("Biblioth.~05")), "gestern");
    EXPECT_EQ(Marker(x.std()), "neu");
    EXPECT_FALSE(QFile::exists(x.path("Biblioth.bd.neu")));
    EXPECT_EQ(x.g.Buchliste[0]->Titel, "neu");
    EXPECT_EQ(x.g.DataFilePath, x.std());
    EXPECT_FALSE(x.g.ReadOnlyFile);
    EXPECT_FALSE(x.c.NoDataReadAtStart());
    EXPECT_EQ(x.host.title, "Folianthal - Biblioth.bd (vom 12.12.2026, 09:50:00)");

    // The booking made after it is offered ticked, as after any crash, and
    // saved (it holds every booking the restored file has of its set).
    x.c.ScanTempFilesAtStart();
    ASSERT_EQ(x.host.tempRows.size(), 1);
    EXPECT_TRUE(x.host.tempRows[0].checked);
    EXPECT_TRUE(x.host.tempLabel1.endsWith(
        "Dateien ohne Häkchen werden nicht verworfen, denn ihr Inhalt fehlt in den geladenen "
        "Daten:\rsie werden unverändert in einen eigenen Ordner Biblioth_gefunden_... im "
        "Datenordner gelegt."));
    EXPECT_EQ(Marker(x.std()), "gebucht");
    EXPECT_FALSE(QFile::exists(TempFileName(x.g, "AB000001")));
    EXPECT_EQ(Marker(x.path("Biblioth.~ C")), "neu"); // the restored file became a backup
}

TEST(MissingStandardFile, ARestoredBackupKeepsItsDateAndAnOlderNewFileIsSetAside) {
    ControllerWorld x;
    const QDateTime backupTime = x.now().addSecs(-3600);
    x.writeData(x.path("Biblioth.~ A"), "backup", backupTime);
    x.writeData(x.path("Biblioth.bd.neu"), "aelter", x.now().addDays(-2));
    x.backups({"Biblioth_gefunden.bd"}); // taken: the next free name is used
    x.prompts.expect(
        QStringLiteral("Die Standard-Buchdatei\r") + x.std() +
            QStringLiteral("\rwurde nicht gefunden. Im Datenordner liegen aber noch "
                           "vollständige Buchdateien, die neueste zuerst:\r\r"
                           "Biblioth.~ A vom 12.12.2026, 09:00:00\r"
                           "Biblioth.bd.neu vom 10.12.2026, 10:00:00\r"
                           "\rSoll die neueste, Biblioth.~ A vom 12.12.2026, 09:00:00, als "
                           "Standard-Buchdatei wiederhergestellt und geöffnet werden? Die Datei "
                           "Biblioth.bd.neu wird dabei unter dem Namen Biblioth_gefunden2.bd "
                           "aufbewahrt.\r\r"
                           "Mit \"Nein\" startet das Programm ohne Daten; die gefundenen "
                           "Dateien bleiben erhalten (Biblioth.bd.neu unter dem Namen "
                           "Biblioth_gefunden2.bd)."),
        MsgButton::Yes);
    ASSERT_TRUE(x.c.OpenStandardFileAtStart());
    EXPECT_EQ(Marker(x.std()), "backup");
    EXPECT_EQ(Marker(x.path("Biblioth.~ A")), "backup");
    EXPECT_EQ(Marker(x.path("Biblioth_gefunden2.bd")), "aelter");
    EXPECT_FALSE(QFile::exists(x.path("Biblioth.bd.neu")));
    EXPECT_EQ(QFileInfo(x.std()).lastModified(), backupTime);
    EXPECT_TRUE(x.c.TagesBackupErstellt()); // a file of today: the lettered chain goes on
}

TEST(MissingStandardFile, DecliningStartsEmptyAndNoFileFoundIsDeletedOrWrittenOver) {
    CutOffWorld x;
    const QByteArray neu = ReadBytes(x.path("Biblioth.bd.neu"));
    x.prompts.expect(x.found(), MsgButton::No);
    EXPECT_FALSE(x.c.OpenStandardFileAtStart());
    EXPECT_TRUE(x.c.NoDataReadAtStart());
    EXPECT_EQ(x.g.Buchliste.Count(), 0);
    EXPECT_EQ(ReadBytes(x.path("Biblioth_gefunden.bd")), neu); // set aside before any save
    EXPECT_FALSE(QFile::exists(x.path("Biblioth.bd.neu")));

    // The recovery dialog only lists the files and says they are kept: they
    // belong to the library that was not read. Nothing is taken over, saved
    // or deleted.
    x.host.editTempRows = [](QList<TempFileEntry> &rows) { rows[0].checked = true; };
    x.c.ScanTempFilesAtStart();
    ASSERT_EQ(x.host.tempRows.size(), 1);
    EXPECT_FALSE(x.host.tempTakeOver);
    EXPECT_FALSE(x.host.tempRows[0].checked);
    EXPECT_TRUE(x.host.tempLabel1.endsWith(QStringLiteral(
        "\r\rDa beim Programmstart keine Buchdatei gelesen werden konnte, gehören sie zu der "
        "bisherigen Buchdatei und können nicht übernommen werden. Keine dieser Dateien wird "
        "gelöscht: Vor dem ersten Speichern werden sie mit den übrigen gefundenen Dateien in "
        "einen eigenen Ordner beiseitegelegt.")));
    EXPECT_FALSE(x.host.tempLabel1.contains("verworfen"));
    EXPECT_FALSE(x.host.tempLabel1.contains(QStringLiteral("Häkchen")));
    EXPECT_EQ(x.host.tempLabel2, "Es ist keine Buchdatei geladen.");
    EXPECT_EQ(x.g.Buchliste.Count(), 0);
    EXPECT_FALSE(x.g.Modified);
    EXPECT_FALSE(QFile::exists(x.std()));
    EXPECT_TRUE(QFile::exists(TempFileName(x.g, "AB000001")));
    x.w.addSet("NE000001", 1, "gebucht");
    x.g.Modified = true;

    // A later save writes the standard file; the files found go unchanged into
    // a folder of their own first, where no rotation reaches them.
    const QByteArray temp = ReadBytes(TempFileName(x.g, "AB000001"));
    const QString folder = x.path("Biblioth_gefunden_2026-12-12_10-00-00");
    x.prompts.expectFull({FoundFilesAsideText(QDir::toNativeSeparators(folder), QString()),
                          MsgButton::Ok, QStringLiteral("Gefundene Dateien aufbewahrt"),
                          MsgButtons::Ok, std::nullopt});
    EXPECT_TRUE(x.c.SaveWithBackups());
    EXPECT_EQ(Marker(x.std()), "gebucht");
    EXPECT_EQ(ReadBytes(x.path("Biblioth_gefunden.bd")), neu);
    EXPECT_EQ(ReadBytes(folder + "/~AB000001.tmp"), temp);
    EXPECT_EQ(Marker(folder + "/Biblioth.~ C"), "frueh");
    EXPECT_EQ(Marker(folder + "/Biblioth.~05"), "gestern");
    EXPECT_TRUE(QFile::exists(folder + "/Biblioth.~ B")); // damaged, but not for us to judge
    x.change("weiter");
    EXPECT_TRUE(x.c.SaveWithBackups()); // said once
    EXPECT_EQ(Marker(folder + "/Biblioth.~05"), "gestern");
}

TEST(MissingStandardFile, WithoutACompleteFileItSaysWhatItFoundAndStartsEmpty) {
    struct Case {
        bool damagedBackup, tempFile;
        QString text;
    };
    const QString head = QStringLiteral("\rwurde nicht gefunden.");
    const Case cases[] = {
        {true, false,
         " Im Datenordner liegen zwar noch Sicherungsdateien, aber keine davon lässt sich "
         "vollständig lesen.\r\rDas Programm startet ohne Daten; die gefundenen Dateien bleiben "
         "erhalten."},
        {false, true,
         " Im Datenordner liegen aber noch eine Zwischendatei mit Ausleihen oder "
         "Sondereinträgen, die nicht mehr gespeichert wurden; sie werden anschließend angezeigt "
         "und nicht gelöscht.\r\rDas Programm startet ohne Daten; die gefundenen Dateien "
         "bleiben erhalten."},
    };
    for (const Case &c : cases) {
        ControllerWorld x;
        if (c.damagedBackup) {
            ASSERT_TRUE(WriteBytes(x.path("Biblioth.~01"), QByteArray::fromHex("0c00")));
        }
        if (c.tempFile) {
            x.w.addSet("AB000001", 1, "gebucht");
            ASSERT_TRUE(SaveTemp(x.g, *x.g.Buchliste[0], x.ops));
            x.g.Buchliste.Clear();
        }
        x.prompts.expectFull({QStringLiteral("Die Standard-Buchdatei\r") + x.std() + head + c.text,
                              MsgButton::Ok, kCaption, MsgButtons::Ok, std::nullopt});
        EXPECT_FALSE(x.c.OpenStandardFileAtStart());
        EXPECT_TRUE(x.c.NoDataReadAtStart());
        x.host.tempOk = true;
        x.c.ScanTempFilesAtStart();
        EXPECT_TRUE(QDir(x.w.dir.path()).entryList({"~*.tmp"}, QDir::Files).size() ==
                    (c.tempFile ? 1 : 0));
    }

    // Nothing beside it (a new library): an empty start without a word.
    ControllerWorld x;
    EXPECT_FALSE(x.c.OpenStandardFileAtStart());
    EXPECT_FALSE(x.c.NoDataReadAtStart());

    // A data folder that is not there (a drive not connected) is no new library.
    ControllerWorld y;
    const QString folder = y.path(QStringLiteral("Netz/lqt"));
    y.g.DatenPfad = TGlobals::AddBackslash(folder);
    y.prompts.expectFull({QStringLiteral("Der Datenordner\r") + QDir::toNativeSeparators(folder) +
                              QStringLiteral("\rist nicht erreichbar (zum Beispiel ein "
                                             "Netzlaufwerk, das nicht verbunden ist).\r\rDas "
                                             "Programm startet ohne Daten. Verbinden Sie das "
                                             "Laufwerk und starten Sie das Programm neu."),
                          MsgButton::Ok, kCaption, MsgButtons::Ok, std::nullopt});
    EXPECT_FALSE(y.c.OpenStandardFileAtStart());
    EXPECT_TRUE(y.c.NoDataReadAtStart());
    EXPECT_TRUE(y.prompts.expected.empty());
    // Saving there fails with its message and keeps the bookings unsaved.
    y.w.addSet("AB000001", 1, "neu");
    y.prompts.expect(QStringLiteral("Fehler beim Speichern!"));
    EXPECT_FALSE(y.c.SaveWithBackups());
    EXPECT_TRUE(y.g.Modified);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The drive is back with its library: it is not replaced by the empty one.
    ASSERT_TRUE(QDir().mkpath(folder));
    y.writeData(y.std(), "Bibliothek", y.now().addDays(-1));
    y.prompts.expect(QStringLiteral("Die Standard-Buchdatei\r") + y.std() +
                     QStringLiteral("\rist wieder erreichbar, ihre Daten sind aber nicht geladen. "
                                    "Damit sie nicht ersetzt wird, wird nichts gespeichert.\r\r"
                                    "Bitte starten Sie das Programm neu."));
    EXPECT_FALSE(y.c.SaveWithBackups());
    EXPECT_EQ(Marker(y.std()), "Bibliothek");
    EXPECT_TRUE(y.g.Modified);
    // Another file made the standard file by choice: the library this run
    // never read is kept under a name of its own, out of the rotation.
    y.writeData(y.path("anders.bd"), "anders", y.now().addDays(-2));
    y.g.Modified = false; // nothing of this run is worth keeping
    y.view(y.path("anders.bd"));
    y.host.frage1Answer = Frage1Result::Ok;
    y.prompts.expect(QStringLiteral("Die aktuelle Datei ist jetzt Ihre neue Standard-Buchdatei.\r\r"
                                    "Die bisherige Standard-Buchdatei wurde unter dem Namen\r") +
                     folder + QStringLiteral("/Biblioth_gefunden.bd\raufbewahrt."));
    EXPECT_TRUE(y.c.EnsureStandardFile());
    EXPECT_TRUE(y.host.frage1.Label1.endsWith(
        "(Die bisherige Datei Biblioth.bd wurde beim Programmstart nicht geöffnet und wird unter "
        "einem eigenen Namen aufbewahrt.)"));
    EXPECT_EQ(Marker(y.std()), "anders");
    EXPECT_EQ(Marker(folder + "/Biblioth_gefunden.bd"), "Bibliothek");
}

TEST(UnreadableStandardFile, TheRecoveryDialogKeepsEveryTemporaryFile) {
    ControllerWorld x;
    ASSERT_TRUE(WriteBytes(x.std(), QByteArray::fromHex("0c0005000000")));
    x.w.addSet("AB000001", 1, "eins");
    x.w.addSet("AB000002", 1, "zwei");
    ASSERT_TRUE(SaveTemp(x.g, *x.g.Buchliste[0], x.ops));
    ASSERT_TRUE(SaveTemp(x.g, *x.g.Buchliste[1], x.ops));
    x.g.Buchliste.Clear();
    x.prompts.expect(QStringLiteral("Die Datei \"") + x.std() +
                     QStringLiteral("\" ist beschädigt oder unvollständig und kann nicht gelesen "
                                    "werden. Das Programm startet ohne Daten. Die Datei wird "
                                    "nicht überschrieben, solange Sie das nicht ausdrücklich "
                                    "bestätigen."));
    ASSERT_FALSE(x.c.OpenStandardFileAtStart());
    EXPECT_TRUE(x.c.NoDataReadAtStart());

    // Both are only listed; nothing is taken over, saved or deleted.
    x.host.editTempRows = [](QList<TempFileEntry> &rows) { rows[0].checked = true; };
    x.c.ScanTempFilesAtStart();
    EXPECT_EQ(x.host.tempLabel1, TempDialogLabel1Kept());
    EXPECT_FALSE(x.host.tempTakeOver);
    ASSERT_EQ(x.host.tempRows.size(), 2);
    EXPECT_FALSE(x.host.tempRows[0].checked);
    EXPECT_FALSE(x.host.tempRows[1].checked);
    EXPECT_EQ(x.g.Buchliste.Count(), 0);
    EXPECT_FALSE(x.g.Modified);
    EXPECT_TRUE(QFile::exists(TempFileName(x.g, "AB000001")));
    EXPECT_TRUE(QFile::exists(TempFileName(x.g, "AB000002")));
}

// An unreadable standard file with the new file of a save cut off before it
// was complete: the start says under which name that file is kept.
TEST(UnreadableStandardFile, ACutOffNewFileIsSetAsideUnderTheNameTheStartSays) {
    ControllerWorld x;
    ASSERT_TRUE(WriteBytes(x.std(), QByteArray::fromHex("0c0005000000")));
    ASSERT_TRUE(WriteBytes(x.path("Biblioth.bd.neu"), QByteArray::fromHex("0c00")));
    x.prompts.expect(QStringLiteral("Die Datei \"") + x.std() +
                     QStringLiteral("\" ist beschädigt oder unvollständig und kann nicht gelesen "
                                    "werden. Das Programm startet ohne Daten. Die Datei wird "
                                    "nicht überschrieben, solange Sie das nicht ausdrücklich "
                                    "bestätigen. Die Datei Biblioth.bd.neu wird unter dem Namen "
                                    "Biblioth_gefunden.bd aufbewahrt."));
    ASSERT_FALSE(x.c.OpenStandardFileAtStart());
    EXPECT_EQ(ReadBytes(x.path("Biblioth_gefunden.bd")), QByteArray::fromHex("0c00"));
    EXPECT_FALSE(QFile::exists(x.path("Biblioth.bd.neu")));
}

// The data folder's drive was replaced (the same path, nothing on it), or
// only the data file is lost: the question names the places where the files
// it lists lie, and "Ja" restores the newest, the copy on the stick too.
TEST(MissingStandardFile, TheQuestionNamesWhereTheFilesItListsLie) {
    struct Case {
        const char *what;
        bool backupLeft, stickCopy;
        const char *places;
        const char *restored;
    };
    const Case cases[] = {
        {"the drive replaced: only the stick's copy", false, true,
         "Im Ordner für die Sicherungskopie", "Montag"},
        {"the data file lost, its backup and the stick's copy left", true, true,
         "Im Datenordner und im Ordner für die Sicherungskopie", "Montag"},
        {"the data file and the stick's copy lost", true, false, "Im Datenordner", "alt"},
    };
    const QDateTime day(QDate(2026, 12, 14), QTime(8, 0));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir data, stick;
        const QString second = TGlobals::AddBackslash(stick.path());
        const QString copy = stick.filePath("Biblioth.bd");
        WriteLibrary(data.filePath("Biblioth.bd"), "Schule", day.addDays(-1));
        MemorySettingsStore settings;
        WorkADay(settings, data.path(), day, second, {"Montag"}); // and its copy on the stick
        ASSERT_EQ(Marker(copy), "Montag");
        // (written now: after the backup's hour below, whatever the clock says)
        const QString copyWritten = FileStamp(WholeSeconds(QFileInfo(copy).lastModified()));
        SetFileTime(copy, day.addSecs(60));
        for (const QString &name : QDir(data.path()).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(data.filePath(name)));
        if (k.backupLeft)
            WriteLibrary(data.filePath("Biblioth.~01"), "alt", day.addSecs(-3600));
        if (!k.stickCopy) {
            ASSERT_TRUE(QFile::remove(copy));
        }

        ProgramRun r(data.path(), day.addDays(1), second);
        r.settings = settings;
        r.start(MsgButton::Yes);
        const QString stickLine = QDir::toNativeSeparators(QFileInfo(copy).absoluteFilePath()) +
                                  " vom 14.12.2026, 08:01:00";
        const QString backupLine = "Biblioth.~01 vom 14.12.2026, 07:00:00";
        const QString newest = k.stickCopy ? stickLine : backupLine;
        // One file is named as one.
        const bool two = k.stickCopy && k.backupLeft;
        // The stick's copy lost: the question says when and where the newest
        // copy it does not list was written.
        const QString lostCopy =
            k.stickCopy
                ? QString()
                : "\rDie neueste Sicherungskopie, die dieses Programm von der Buchdatei "
                  "geschrieben hat, ist nicht darunter: Sie wurde am " +
                      copyWritten + " nach\r" +
                      QDir::toNativeSeparators(QFileInfo(copy).absoluteFilePath()) +
                      QString::fromUtf8(
                          "\rgeschrieben. Liegt sie auf einem Datenträger, der jetzt nicht "
                          "angeschlossen ist, können Sie mit \"Nein\" antworten, das Programm "
                          "ohne Änderungen beenden, den Datenträger anschließen und das "
                          "Programm neu starten.\r");
        const QString list =
            (two ? stickLine + "\r" + backupLine + "\r" : newest + "\r") + lostCopy;
        ASSERT_FALSE(r.prompts.shown.empty());
        EXPECT_EQ(
            r.prompts.shown[0].text,
            "Die Standard-Buchdatei\r" + r.g.StandardFilePath() + "\rwurde nicht gefunden. " +
                QString::fromUtf8(k.places) +
                (two ? QString::fromUtf8(" liegen aber noch vollständige Buchdateien, die "
                                         "neueste zuerst:\r\r") +
                           list + "\rSoll die neueste, " + newest + ", "
                     : QString::fromUtf8(" liegt aber noch eine vollständige Buchdatei:\r\r") +
                           list + "\rSoll die Datei " + newest + " ") +
                QString::fromUtf8("als Standard-Buchdatei wiederhergestellt und geöffnet "
                                  "werden?\r\rMit \"Nein\" startet das Programm ohne "
                                  "Daten; die gefundenen Dateien bleiben erhalten."));
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(Marker(data.filePath("Biblioth.bd")), k.restored);
        r.c.ReleaseLibrary();
    }
}
