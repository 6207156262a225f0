// The second copy of every save in the backup-copy folder: it replaces only
// this library's own earlier copy, and a library's data folder gets none.

#include "DataFileTestSupport.h"

#include "records/DataFileCandidates.h"
#include "records/LibraryInUse.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What of which library lies in a folder, and whose data folder it is.
TEST(SecondCopy, ADataFolderIsToldByWhatLiesBesideALibrary) {
    struct Case {
        const char *what;
        QStringList files;
        QString dataFolderOf; // empty: no library's data folder
        QStringList inUse;    // the libraries whose marker, backups or history lie there
    };
    const Case cases[] = {
        {"a marker", {"Biblioth.bd", "~$Biblioth.bd"}, "Biblioth.bd", {"Biblioth.bd"}},
        {"a booking's temporary file", {"Biblioth.bd", "~AB000012.tmp"}, "Biblioth.bd", {}},
        {"a short signature's temporary file", {"Schule.bd", "~AB012.tmp"}, "Schule.bd", {}},
        {"the special entries' temporary file", {"Biblioth.bd", "~Sondr.tmp"}, "Biblioth.bd", {}},
        {"backups of another name and extension",
         {"Schule.dat", "Schule.~04", "Schule.~ B.alt"},
         "Schule.dat",
         {"Schule.dat"}},
        {"a backup-copy folder",
         {"Biblioth.bd", "Biblioth_von_PC-B_2026-12-14_08-00-00.bd", "Biblioth_gefunden.bd",
          "Biblioth.bd.neu"},
         QString(),
         {}},
        {"traces without their library",
         {"~$Biblioth.bd", "Alt.~05"},
         QString(),
         {"Alt.~05", "Biblioth.bd"}},
        {"a marker being written", {"Biblioth.bd", "~$Biblioth.bd.77-1.neu"}, QString(), {}},
        {"its history", {"Biblioth.bd", "Biblioth.verlauf"}, "Biblioth.bd", {"Biblioth.bd"}},
        {"a history without its library", {"Alt.verlauf"}, QString(), {"Alt.verlauf"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir dir;
        for (const QString &f : k.files)
            ASSERT_TRUE(WriteBytes(dir.filePath(f), f.toUtf8()));
        const FolderTraces t = LibrariesInFolder(DefaultFileOps(), dir.path());
        EXPECT_EQ(DataFolderLibrary(t), k.dataFolderOf);
        QStringList inUse;
        for (const LibraryTraces &l : t.libraries)
            if (l.inUse())
                inUse << l.name;
        EXPECT_EQ(inUse, k.inUse);
    }
}

// The backup-copy folder named in the settings by hand is another
// installation's data folder: no save of this library writes there, over
// two runs, and each run says so once.
TEST(SecondCopy, AnotherLibrarysDataFolderGetsNothingOfThisOne) {
    struct Case {
        const char *what;
        const char *library;
        QStringList beside;
    };
    const Case cases[] = {
        {"its marker", "Biblioth.bd", {"~$Biblioth.bd"}},
        {"a booking's temporary file", "Biblioth.bd", {"~MA000001.tmp"}},
        {"its backups", "Biblioth.bd", {"Biblioth.~01", "Biblioth.~ A"}},
        {"a library of another name", "Schule.bd", {"Schule.~02"}},
    };
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir ours, theirs;
        WriteLibrary(ours.filePath("Biblioth.bd"), "unsere", now.addDays(-1));
        WriteLibrary(theirs.filePath(k.library), "ihre", now.addDays(-1));
        for (const QString &f : k.beside)
            ASSERT_TRUE(WriteBytes(theirs.filePath(f), f.toUtf8()));
        const QMap<QString, QByteArray> before = FilesBelow(theirs.path());
        for (int run = 1; run <= 2; ++run) {
            ProgramRun r(ours.path(), now.addDays(run), theirs.path());
            r.start(MsgButton::No);
            ASSERT_TRUE(r.opened);
            r.save(QStringLiteral("unsere %1a").arg(run));
            r.save(QStringLiteral("unsere %1b").arg(run));
            EXPECT_EQ(FilesBelow(theirs.path()), before);
            ASSERT_EQ(r.prompts.shown.size(), 1u);
            EXPECT_EQ(r.prompts.shown[0].text,
                      DataFolderAsBackupFolderText(QDir::toNativeSeparators(theirs.path()),
                                                   k.library, false));
        }
        EXPECT_EQ(Marker(ours.filePath("Biblioth.bd")), "unsere 2b");
    }
}

// Four days of saves with the backup-copy folder on a stick, each day a run
// of its own with the settings the last one left: one day without the
// stick, or two sticks used in turn. Each stick keeps one file, its last
// run's library; no run says another program wrote it, and a day without
// the stick says so once.
TEST(SecondCopy, AStickMissedForADayOrTwoSticksInTurnKeepTheirCopyCurrent) {
    struct Case {
        const char *what;
        const char *sticks; // for each day: the stick in the drive, '-' for none
    };
    const Case cases[] = {{"the stick missing on day 2", "A-AA"}, {"two sticks in turn", "ABAB"}};
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir data, drawer;
        WriteLibrary(data.filePath("Biblioth.bd"), "Tag 0", start.addDays(-1));
        const QString drive = drawer.filePath("E"); // where the stick in use is
        QMap<QString, QString> last;                // what each stick got last
        MemorySettingsStore settings;
        for (int day = 0; day < 4; ++day) {
            SCOPED_TRACE(day);
            const QString stick(QChar::fromLatin1(k.sticks[day]));
            if (stick != "-") {
                QDir().mkpath(drawer.filePath(stick));
                ASSERT_TRUE(QDir().rename(drawer.filePath(stick), drive));
            }
            ProgramRun r(data.path(), start.addDays(day), TGlobals::AddBackslash(drive));
            r.settings = settings;
            r.start(MsgButton::No);
            ASSERT_TRUE(r.opened);
            r.save(QStringLiteral("Tag %1a").arg(day));
            r.save(QStringLiteral("Tag %1b").arg(day));
            r.c.ReleaseLibrary();
            settings = r.settings;
            if (stick == "-") {
                ASSERT_EQ(r.prompts.shown.size(), 1u);
                EXPECT_EQ(r.prompts.shown[0].text,
                          QStringLiteral("Die zusätzliche Sicherungskopie ") +
                              TGlobals::JoinPath(r.g.SichrgPfad, "Biblioth.bd") +
                              QStringLiteral(" konnte nicht geschrieben werden.\r"
                                             "Die Daten selbst wurden gespeichert."));
                continue;
            }
            EXPECT_TRUE(r.prompts.shown.empty());
            last[stick] = QStringLiteral("Tag %1b").arg(day);
            ASSERT_TRUE(QDir().rename(drive, drawer.filePath(stick)));
        }
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QDir stick(drawer.filePath(it.key()));
            EXPECT_EQ(stick.entryList(QDir::Files), QStringList{"Biblioth.bd"});
            EXPECT_EQ(Marker(stick.filePath("Biblioth.bd")), it.value());
        }
    }
}

// The new file of a copy's save cut off in the backup-copy folder is kept
// under a name of its own, and the save that finds it says that name, once:
// also that of a copy under a name of its own, when the next copy goes under
// another name (here the usual one: the other library's copy is gone).
// Another computer's is not this installation's to touch.
TEST(SecondCopy, ACutOffNewFileInTheBackupFolderIsKeptAndSaidWithItsNewName) {
    struct Case {
        const char *what, *neu, *kept;
    };
    const Case cases[] = {{"the usual name's", "Biblioth.bd.neu", "Biblioth_gefunden.bd"},
                          {"a copy of its own", "Biblioth_von_PC-BIB_2026-12-13_08-11-00.bd.neu",
                           "Biblioth_von_PC-BIB_2026-12-13_08-11-00_gefunden.bd"}};
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir data, backups;
        WriteLibrary(data.filePath("Biblioth.bd"), "Tag 0", now.addDays(-1));
        const QString neu = backups.filePath(k.neu);
        const QString other = backups.filePath("Biblioth_von_PC-ANDERS_2026-12-13_09-00-00.bd.neu");
        ASSERT_TRUE(WriteBytes(neu, "abgebrochen"));
        ASSERT_TRUE(WriteBytes(other, "anderer"));
        ProgramRun r(data.path(), now, TGlobals::AddBackslash(backups.path()));
        r.c.SetWorkplace({QStringLiteral("PC-BIB"), QStringLiteral("lehrer"), 4242});
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        r.save("Tag 1a");
        r.save("Tag 1b");
        const QString kept = backups.filePath(k.kept);
        EXPECT_EQ(ReadBytes(kept), "abgebrochen");
        EXPECT_EQ(ReadBytes(other), "anderer");
        EXPECT_EQ(Marker(backups.filePath("Biblioth.bd")), "Tag 1b");
        EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files).size(), 3);
        ASSERT_EQ(r.prompts.shown.size(), 1u);
        EXPECT_EQ(r.prompts.shown[0].text,
                  SecondCopyNewFileKeptText(QDir::toNativeSeparators(neu),
                                            QDir::toNativeSeparators(kept)));
        EXPECT_EQ(r.prompts.shown[0].caption, FoundFilesCaption());
        r.c.ReleaseLibrary();
    }
}

// One installation with two libraries (two data folders) and one backup-copy
// folder, used in turn over four runs, then both in one run: each keeps one
// copy there, the first the usual name, the second a name of its own (said
// once); each copy holds its library's last save.
TEST(SecondCopy, TwoLibrariesOfOneInstallationKeepOneCopyEach) {
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0));
    QTemporaryDir x, y, backups;
    WriteLibrary(x.filePath("Biblioth.bd"), "X 0", start.addDays(-1));
    WriteLibrary(y.filePath("Biblioth.bd"), "Y 0", start.addDays(-1));
    MemorySettingsStore settings;
    int said = 0;
    for (int day = 0; day < 4; ++day) {
        SCOPED_TRACE(day);
        const bool onX = day % 2 == 0;
        ProgramRun r(onX ? x.path() : y.path(), start.addDays(day),
                     TGlobals::AddBackslash(backups.path()));
        r.settings = settings;
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        r.save(QStringLiteral("%1 %2").arg(onX ? "X" : "Y").arg(day));
        r.c.ReleaseLibrary();
        settings = r.settings;
        said += int(r.prompts.shown.size());
    }
    EXPECT_EQ(said, 1);
    EXPECT_EQ(Marker(backups.filePath("Biblioth.bd")), "X 2");
    const QStringList own = QDir(backups.path()).entryList({"Biblioth_von_*"}, QDir::Files);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(Marker(QDir(backups.path()).filePath(own[0])), "Y 3");
    EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files).size(), 2);

    // Both in one run: the options make the other library the standard file.
    ProgramRun r(x.path(), start.addDays(4), TGlobals::AddBackslash(backups.path()));
    r.settings = settings;
    r.start(MsgButton::No);
    ASSERT_TRUE(r.opened);
    r.save("X 4");
    ASSERT_TRUE(r.c.OpenAsStandard(y.filePath("Biblioth.bd")));
    r.save("Y 4");
    EXPECT_TRUE(r.prompts.shown.empty());
    EXPECT_EQ(Marker(backups.filePath("Biblioth.bd")), "X 4");
    EXPECT_EQ(Marker(QDir(backups.path()).filePath(own[0])), "Y 4");
    EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files).size(), 2);
    r.c.ReleaseLibrary();
}

namespace {
// One installation, two libraries in two folders, one backup-copy folder.
struct TwoLibraries {
    const QDateTime start{QDate(2026, 12, 14), QTime(8, 0)};
    QTemporaryDir x, y, backups;
    const QString library = x.filePath("Biblioth.bd");
    ProgramRun r{x.path(), start, TGlobals::AddBackslash(backups.path())};
    // A run on the first saves "X 1"; then the options make the other one
    // the standard file.
    void saveAndChange() {
        WriteLibrary(library, "X 0", start.addDays(-1));
        WriteLibrary(y.filePath("Biblioth.bd"), "Y 0", start.addDays(-1));
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        r.save("X 1");
        ASSERT_TRUE(r.c.OpenAsStandard(y.filePath("Biblioth.bd")));
    }
};
} // namespace

// After a change of library in the options, the first save finds the other
// library's copy under the usual name. The message says whose copy it is
// (this installation wrote it) and where this library's copy goes.
TEST(SecondCopy, TheOtherLibrarysCopyIsNamedAfterAChangeOfLibrary) {
    TwoLibraries t;
    ASSERT_NO_FATAL_FAILURE(t.saveAndChange());
    ProgramRun &r = t.r;
    r.save("Y 1");
    const QStringList own = QDir(t.backups.path()).entryList({"Biblioth_von_*"}, QDir::Files);
    ASSERT_EQ(own.size(), 1);
    ASSERT_EQ(r.prompts.shown.size(), 1u);
    EXPECT_EQ(r.prompts.shown[0].text,
              QStringLiteral("Die zusätzliche Sicherungskopie\r") +
                  TGlobals::JoinPath(r.g.SichrgPfad, "Biblioth.bd") +
                  QStringLiteral("\rgehört zu einer anderen Buchdatei, deren Sicherungskopie "
                                 "dieses Programm ebenfalls in diesen Ordner schreibt:\r") +
                  QDir::toNativeSeparators(t.library) +
                  QStringLiteral("\rDamit diese Sicherungskopie nicht überschrieben wird, "
                                 "schreibt dieses Programm die Sicherungskopie der aktuellen "
                                 "Buchdatei von jetzt an in die Datei\r") +
                  t.backups.filePath(own[0]) + u'\r');
    EXPECT_EQ(Marker(t.backups.filePath("Biblioth.bd")), "X 1");
    EXPECT_EQ(Marker(t.backups.filePath(own[0])), "Y 1");
    r.c.ReleaseLibrary();
}

// The options make another library the standard file, and back again;
// meanwhile an old file was copied over the first library by hand. The
// note names this run's own copy on the stick as holding what the library
// lacks, and the next save keeps it under a name of its own instead of
// writing over it.
TEST(SecondCopy, ThisRunsCopyOfALibraryChangedOutsideSinceIsKept) {
    TwoLibraries t;
    ASSERT_NO_FATAL_FAILURE(t.saveAndChange());
    WriteLibrary(t.library, "X alt", t.start.addSecs(300));
    ASSERT_TRUE(t.r.c.OpenAsStandard(t.library));
    EXPECT_EQ(t.r.prompts.count(QStringLiteral("Buchdatei außerhalb des Programms verändert")), 1);
    t.r.save("X 2");
    EXPECT_EQ(Marker(t.backups.filePath("Biblioth_gefunden.bd")), "X 1");
    EXPECT_EQ(Marker(t.backups.filePath("Biblioth.bd")), "X 2");
    t.r.c.ReleaseLibrary();
}

// The library moved to a folder of its own, or its drive lost: the program
// ended, `Biblioth.bd` copied into the new folder (from the old data folder
// or from the stick), the new folder set as the data folder. The next start
// opens it without a question, its saves go on there and to the stick, and
// the old folder keeps its backups as they were.
TEST(SecondCopy, ALibraryCopiedIntoANewDataFolderGoesOnThere) {
    struct Case {
        const char *what;
        bool fromStick;
    };
    const Case cases[] = {{"moved: copied from the old data folder", false},
                          {"its drive lost: copied from the stick", true}};
    // (days after every real file time: each run's first save keeps the
    // last working day's state, whatever the date the test runs on)
    const QDateTime day(QDate(2030, 1, 14), QTime(8, 0));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir oldFolder, newFolder, stick;
        const QString second = TGlobals::AddBackslash(stick.path());
        WriteLibrary(oldFolder.filePath("Biblioth.bd"), "Schule", day.addDays(-2));
        MemorySettingsStore settings;
        for (int n = 0; n < 2; ++n) // two days' work: backups in the old folder
            WorkADay(settings, oldFolder.path(), day.addDays(n - 1), second,
                     {QStringLiteral("Tag %1").arg(n + 1)});
        const QMap<QString, QByteArray> old = FilesBelow(oldFolder.path());
        ASSERT_TRUE(old.contains("Biblioth.~01"));
        const QString from =
            k.fromStick ? stick.filePath("Biblioth.bd") : oldFolder.filePath("Biblioth.bd");
        ASSERT_TRUE(QFile::copy(from, newFolder.filePath("Biblioth.bd")));

        ProgramRun r(newFolder.path(), day.addDays(1), second);
        r.settings = settings;
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        EXPECT_TRUE(r.prompts.shown.empty());
        EXPECT_EQ(r.g.Buchliste[0]->Titel, "Tag 2");
        r.save("Tag 3");
        EXPECT_TRUE(r.prompts.shown.empty());
        r.c.ReleaseLibrary();
        EXPECT_EQ(Marker(newFolder.filePath("Biblioth.bd")), "Tag 3");
        EXPECT_EQ(Marker(stick.filePath("Biblioth.bd")), "Tag 3");
        EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files).size(), 1);
        EXPECT_EQ(FilesBelow(oldFolder.path()), old);
    }
}
