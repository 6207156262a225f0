// What a save keeps of the file it replaces (permission bits, group, a
// symbolic link) and that the folder is flushed after the rename, for the data
// file with its backups, a plain copy and the temporary files.

#include "DataFileTestSupport.h"

#include "platform/SettingsStore.h"
#include "records/DataFile.h"
#include "records/Globals.h"
#include "records/TempFiles.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
struct SaveWorld : ControllerWorld {
    SaveWorld() {
        w.addSet("AB000001", 2, "alt");
        EXPECT_TRUE(SaveDataFile(g, g.DataFilePath, DefaultFileOps(), nullptr));
        EXPECT_TRUE(SaveTemp(g, *g.Buchliste[0], DefaultFileOps()));
        g.Buchliste[0]->Titel = "neu";
        g.Modified = true;
    }
    QString tempFile() const { return TempFileName(g, "AB000001"); }
};

struct stat StatOf(const QString &path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

QString TitleIn(const QString &dataFile) {
    TestWorld r;
    LoadDataFile(*r.g, dataFile, DefaultFileOps());
    return r.g->Buchliste[0]->Titel;
}

// A group other than our own that a file of ours may be given (any known
// group as root, else one we belong to); our own when there is none.
gid_t OtherGroup(const QString &probe) {
    std::vector<gid_t> groups(64);
    groups.resize(size_t(std::max(0, ::getgroups(64, groups.data()))));
    for (gid_t known : {100u, 1u, 2u, 3u, 65534u})
        groups.push_back(known);
    const QByteArray f = QFile::encodeName(probe);
    for (gid_t gid : groups)
        if (gid != ::getegid() && ::chown(f.constData(), uid_t(-1), gid) == 0)
            return gid;
    return ::getegid();
}
} // namespace

TEST(SafeSave, TheNewFileKeepsTheOldFilesPermissionsAndGroup) {
    const mode_t oldMask = ::umask(022); // a user whose new files are 0644
    SaveWorld x;
    const QString copy = x.w.path("Kopie.bd");
    const gid_t group = OtherGroup(x.g.DataFilePath);
    ASSERT_NE(group, ::getegid()) << "no second group to test with";
    ASSERT_TRUE(SaveDataFile(x.g, copy, DefaultFileOps(), nullptr));
    const struct {
        QString file;
        mode_t mode;
        std::function<bool()> save;
    } cases[] = {
        {x.tempFile(), 0600, [&] { return SaveTemp(x.g, *x.g.Buchliste[0], x.ops); }},
        {copy, 0640, [&] { return SaveDataFile(x.g, copy, x.ops, &x.prompts); }},
        {x.g.DataFilePath, 0660, [&] { return x.c.SaveWithBackups(); }},
    };
    for (const auto &c : cases) {
        const QByteArray f = QFile::encodeName(c.file);
        ASSERT_EQ(::chown(f.constData(), uid_t(-1), group), 0);
        ASSERT_EQ(::chmod(f.constData(), c.mode), 0);
        x.g.Modified = true;
        ASSERT_TRUE(c.save()) << f.constData();
        const struct stat st = StatOf(c.file);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << f.constData();
        EXPECT_EQ(st.st_gid, group) << f.constData();
    }
    // The old data file went into the backups as it was.
    EXPECT_EQ(StatOf(x.w.path("Biblioth.~05")).st_mode & 07777, mode_t(0660));
    ::umask(oldMask);
}

TEST(SafeSave, SavingThroughASymbolicLinkWritesItsTarget) {
    SaveWorld x;
    ASSERT_TRUE(QDir(x.w.dir.path()).mkdir("geteilt"));
    const QString real = x.w.path("geteilt/Bibliothek.bd");
    const QString realTemp = x.w.path("geteilt/zwischen.tmp");
    ASSERT_TRUE(QFile::rename(x.g.DataFilePath, real));
    ASSERT_TRUE(QFile::rename(x.tempFile(), realTemp));
    ASSERT_TRUE(QFile::link(real, x.g.DataFilePath));
    ASSERT_TRUE(QFile::link(realTemp, x.tempFile()));
    const QByteArray before = ReadBytes(real);

    ASSERT_TRUE(SaveTemp(x.g, *x.g.Buchliste[0], x.ops));
    EXPECT_TRUE(QFileInfo(x.tempFile()).isSymLink());
    EXPECT_NE(ReadBytes(realTemp), QByteArray());
    EXPECT_FALSE(QFile::exists(realTemp + ".neu"));

    x.g.Buchliste[0]->Titel = "neu";
    ASSERT_TRUE(x.c.SaveWithBackups());
    EXPECT_TRUE(QFileInfo(x.g.DataFilePath).isSymLink());
    EXPECT_EQ(TitleIn(real), "neu");
    // The backup beside the link is a plain copy of the old content.
    const QFileInfo backup(x.w.path("Biblioth.~05"));
    EXPECT_FALSE(backup.isSymLink());
    EXPECT_EQ(ReadBytes(backup.filePath()), before);
    EXPECT_EQ(QDir(x.w.path("geteilt")).entryList({"*.neu"}, QDir::Files), QStringList());

    // The second save of the day through the link rotates the lettered chain.
    x.g.Buchliste[0]->Titel = "dritte";
    ASSERT_TRUE(x.c.SaveWithBackups());
    EXPECT_TRUE(QFileInfo(x.g.DataFilePath).isSymLink());
    EXPECT_EQ(TitleIn(real), "dritte");
    EXPECT_EQ(TitleIn(x.w.path("Biblioth.~ C")), "neu");
}

TEST(SafeSave, TheFolderIsFlushedAfterTheRenameAndAFailureThereIsReported) {
    SaveWorld x;
    const QString folder = QFileInfo(x.g.DataFilePath).absolutePath();
    ASSERT_TRUE(SaveTemp(x.g, *x.g.Buchliste[0], x.ops));
    EXPECT_EQ(x.ops.log, QStringList({"rename " + x.tempFile(), "sync " + folder}));

    x.ops.log.clear();
    ASSERT_TRUE(x.c.SaveWithBackups());
    // (the library's history follows it, its rename not flushed once more)
    const qsizetype placed = x.ops.log.indexOf("rename " + x.g.DataFilePath);
    ASSERT_GE(placed, 0);
    EXPECT_EQ(x.ops.log.value(placed + 1), "sync " + folder);
    EXPECT_EQ(x.ops.log.last(), "rename " + QDir(folder).filePath("Biblioth.verlauf"));

    // A folder that cannot be flushed: reported like any failed write, and
    // the data count as unsaved.
    x.ops.fault = FaultyFileOps::Fault::SyncFolder;
    EXPECT_FALSE(SaveTemp(x.g, *x.g.Buchliste[0], x.ops));
    x.ops.calls = 0;
    x.prompts.expect(QStringLiteral("Fehler beim Speichern!"));
    EXPECT_FALSE(x.c.SaveWithBackups());
    EXPECT_TRUE(x.g.Modified);
}
