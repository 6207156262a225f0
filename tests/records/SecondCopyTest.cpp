// The second copy of every save in the backup-copy folder: it replaces only
// this library's own earlier copy, and a library's data folder gets none.

#include "DataFileTestSupport.h"

#include "records/DataFileCandidates.h"
#include "tests/support/TestSupport.h"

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
