// The second copy of every save in the backup-copy folder: it replaces only
// this library's own earlier copy, and a library's data folder gets none.

#include "DataFileTestSupport.h"

#include "records/DataFileCandidates.h"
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
        QStringList inUse;    // the libraries whose marker or backups lie there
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
