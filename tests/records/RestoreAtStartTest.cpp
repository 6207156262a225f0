// What the start restores when the library is lost, and what stays of the
// files it did not take: the saves after a restore rotate the backups, so a
// backup that holds what the restored file lacks must not be among them.

#include "TwoProgramsSupport.h"

#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/LibraryInUse.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// The files below `folder` that lend copy `nr`.
QStringList FilesLending(const QString &folder, int nr) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const std::optional<QByteArray> bytes = DefaultFileOps().readAll(path);
        if (!it.fileName().startsWith('~') && bytes && IsCompleteDataImage(*bytes) &&
            LentIn(path).contains(nr))
            files << path;
    }
    return files;
}

// A message names the file: its path, or the found folder it lies in.
bool Named(const AnsweringPrompts &prompts, const QString &file) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    for (const MessageRequest &r : prompts.shown)
        if (r.text.contains(QDir::toNativeSeparators(file)) ||
            (folder.contains("_gefunden_") && r.text.contains(folder)))
            return true;
    return false;
}
} // namespace

// On a share that passes no locks on, B opens the library anyway while A
// has it. A lends copy 1 and saves twice; B lends copy 3 and closes: its
// save keeps its data in a conflict copy of its own. Then the library is
// lost. A's next start restores the newest file, the conflict copy, with
// the default answer, and saves four times: A's loan, which only the
// backups hold, stays in a file the start names.
TEST(RestoreAtStart, AConflictCopyRestoredKeepsTheBackupsWithTheOtherProgramsLoans) {
    const NoFileLocks noLocks;
    const SchoolFolder school;
    const QString shared = school.shared.path();
    Computer a(shared, "PC-AUSGABE");
    a.start();
    ASSERT_TRUE(a.opened);
    Computer b(shared, "PC-BUECHEREI");
    b.start({MsgButton::No}); // "Nein": open it anyway
    ASSERT_EQ(b.prompts.count(InUseCaption()), 1);
    ASSERT_TRUE(b.opened);
    ASSERT_FALSE(b.c.InUseElsewhere());

    a.lend(1);
    ASSERT_TRUE(a.c.SaveWithBackups());
    a.w.clock.advanceSecs(60);
    ASSERT_TRUE(a.c.SaveWithBackups());
    b.w.clock.set(kMorning.addSecs(1800));
    b.lend(3);
    ASSERT_TRUE(b.close());
    const QString conflict =
        QDir(shared).filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-31-00.bd");
    ASSERT_EQ(LentIn(conflict), QList<int>{3});
    ASSERT_TRUE(a.close());
    ASSERT_TRUE(QFile::remove(school.standard));

    Computer next(shared, "PC-AUSGABE");
    next.w.clock.set(kMorning.addSecs(3600));
    next.start({MsgButton::Yes}); // the question's default
    ASSERT_TRUE(next.opened);
    ASSERT_FALSE(next.prompts.shown.empty());
    EXPECT_EQ(next.prompts.shown[0].caption, MissingStandardFileCaption());
    EXPECT_TRUE(next.prompts.shown[0].text.contains(
        "Soll die neueste, Biblioth_von_PC-BUECHEREI_2026-12-14_08-31-00.bd vom"));
    EXPECT_EQ(LentIn(school.standard), QList<int>{3});
    for (int n = 0; n < 4; ++n)
        next.save(QStringLiteral("Speichern %1").arg(n));
    next.c.ReleaseLibrary();

    for (const int nr : {1, 3}) {
        SCOPED_TRACE(nr);
        bool kept = false;
        for (const QString &f : FilesLending(shared, nr))
            kept = kept || f == school.standard || Named(next.prompts, f);
        EXPECT_TRUE(kept);
    }
}
