// Another library chosen in the administrator options: a choice that fails
// leaves the run on its library as it was (its marker included), and the
// files of a library the run did not read stay on disk over every detour,
// followed through the saves of later days and the next start.

#include "platform/LibraryMarker.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/LibraryInUse.h"
#include "records/TempFiles.h"
#include "settings/OptChLogic.h"
#include "tests/settings/OptionsTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using Options = OptionsHostOf<AnsweringPrompts>;

// Chooses `file` on "Dateizugriff" (an existing one, or a new name) and
// confirms the dialog.
OptChOk Choose(Options &h, const QString &file, bool isNew) {
    OptChWerte w = LoadOptCh(h);
    w.Edit1 = file;
    w.NewDefaultFile = isNew;
    return ApplyOptCh(h, w);
}

// What an old library left in `folder` without its data file: two backups
// and a booking's temporary file. Returns their contents.
QList<QByteArray> OldLibraryIn(const QString &folder, const QDateTime &now) {
    WriteLibrary(QDir(folder).filePath("Biblioth.~01"), "alt 1", now.addDays(-2));
    WriteLibrary(QDir(folder).filePath("Biblioth.~02"), "alt 2", now.addDays(-1));
    TestWorld t;
    t.g->DatenPfad = TGlobals::AddBackslash(folder);
    EXPECT_TRUE(SaveTemp(*t.g, *t.addSet("DE000012", 2, "gebucht"), DefaultFileOps()));
    return {ReadBytes(QDir(folder).filePath("Biblioth.~01")),
            ReadBytes(QDir(folder).filePath("Biblioth.~02")),
            ReadBytes(QDir(folder).filePath("~DE000012.tmp"))};
}

// Every file below `folder`, with what it holds.
QList<QByteArray> ContentsBelow(const QString &folder) {
    QList<QByteArray> all;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all << ReadBytes(it.next());
    return all;
}

// Saves on the next three days, a change each.
void SaveOnThreeDays(Options &h) {
    const QDateTime now = h.world.clock.now();
    for (int day = 1; day <= 3; ++day) {
        h.world.clock.set(now.addDays(day));
        h.world.addSet(QStringLiteral("NE00000%1").arg(day), 1, "neu");
        ASSERT_TRUE(h.controller.SaveWithBackups()) << day;
    }
}

// The next start of the program on `folder` with its default answers.
void StartAgain(const QString &folder, const QDateTime &now) {
    ProgramRun next(folder, now);
    next.start(MsgButton::Yes);
    next.c.ReleaseLibrary();
}

struct OptChLibrary : ::testing::Test {
    Options h;
    QTemporaryDir elsewhere;
    void SetUp() override { h.g.BkC = h.g.BkH = 2; }
    QString marker(const QString &dataFile) const { return LibraryMarker::markerPath(dataFile); }
    // The standard file, opened at start.
    void startOn(const QString &title) {
        WriteLibrary(h.g.StandardFilePath(), title, h.world.clock.now().addDays(-1));
        h.g.DataFilePath = h.g.StandardFilePath();
        ASSERT_TRUE(h.controller.OpenStandardFileAtStart());
        ASSERT_TRUE(QFile::exists(marker(h.g.StandardFilePath())));
    }
};
} // namespace

// A file that is no library chosen by mistake: the program says so and keeps
// its library, and a second computer's start is still told that it is open.
TEST_F(OptChLibrary, AFileThatCannotBeReadKeepsTheLibraryAndItsMarker) {
    startOn("Schule");
    const QString standard = h.g.StandardFilePath();
    const QString wrong = elsewhere.filePath("Liste.bd");
    ASSERT_TRUE(WriteBytes(wrong, "Klasse 7a; Klasse 7b"));

    EXPECT_EQ(Choose(h, wrong, false), OptChOk::Close);
    EXPECT_EQ(h.g.StandardFilePath(), standard);
    EXPECT_EQ(h.g.DataFilePath, standard);
    EXPECT_EQ(h.g.Buchliste[0]->Titel, "Schule");
    EXPECT_TRUE(QFile::exists(marker(standard)));
    EXPECT_FALSE(QFile::exists(marker(wrong)));

    ProgramRun second(h.world.dir.path(), h.world.clock.now());
    second.c.SetWorkplace({"PC-AUSGABE", "sekretariat", 4711});
    second.start(MsgButton::No);
    EXPECT_TRUE(second.c.InUseElsewhere());
    h.controller.ReleaseLibrary();
}

// A library another program holds, chosen and opened to read only: this
// run is no longer on its old library, whose marker goes with it.
TEST_F(OptChLibrary, ALibraryOpenedReadOnlyReleasesTheOldOne) {
    startOn("Schule");
    const QString standard = h.g.StandardFilePath();
    const QString held = elsewhere.filePath("Archiv.bd");
    WriteLibrary(held, "Archiv", h.world.clock.now().addDays(-3));
    LibraryMarker other({"PC-AUSGABE", "sekretariat", 4711});
    ASSERT_EQ(other.acquire(held, h.world.clock.now()), LibraryMarker::Acquire::Ok);

    EXPECT_EQ(Choose(h, held, false), OptChOk::Close); // "OK": read only
    EXPECT_EQ(h.g.DataFilePath, held);
    EXPECT_TRUE(h.controller.InUseElsewhere());
    EXPECT_FALSE(QFile::exists(marker(standard)));

    ProgramRun second(h.world.dir.path(), h.world.clock.now());
    second.c.SetWorkplace({"PC-AUSGABE", "sekretariat", 4711});
    second.start(MsgButton::No);
    EXPECT_TRUE(second.opened);
    EXPECT_FALSE(second.c.InUseElsewhere());
    second.c.ReleaseLibrary();
}

// A new library named like the old one in a folder that holds the old one's
// backups and a temporary file, but no data file: three saves on three days
// and the next start with its default answers lose none of them.
TEST_F(OptChLibrary, ANewLibraryKeepsWhatLiesInItsFolder) {
    startOn("Schule");
    const QList<QByteArray> old = OldLibraryIn(elsewhere.path(), h.world.clock.now());

    ASSERT_EQ(Choose(h, elsewhere.filePath("Biblioth.bd"), true), OptChOk::StayOpen);
    SaveOnThreeDays(h);
    h.controller.ReleaseLibrary();
    StartAgain(elsewhere.path(), h.world.clock.now().addDays(1));

    const QList<QByteArray> onDisk = ContentsBelow(elsewhere.path());
    for (const QByteArray &f : old)
        EXPECT_TRUE(onDisk.contains(f));
}

// "Nein" to the library found at start, then a detour, then the old folder
// again: what the start found there stays on disk.
TEST(OptChLibraryDetour, WhatTheStartFoundSurvivesEveryDetour) {
    enum class Detour { AnotherLibraryRead, ANewLibraryThatCannotBeSaved };
    for (const Detour detour : {Detour::AnotherLibraryRead, Detour::ANewLibraryThatCannotBeSaved}) {
        SCOPED_TRACE(int(detour));
        Options h;
        h.g.BkC = h.g.BkH = 2;
        QTemporaryDir elsewhere;
        const QString folder = h.world.dir.path();
        const QList<QByteArray> old = OldLibraryIn(folder, h.world.clock.now());
        h.g.DataFilePath = h.g.StandardFilePath();
        h.fake.answer = MsgButton::No;
        ASSERT_FALSE(h.controller.OpenStandardFileAtStart()); // "Nein"
        h.controller.ScanTempFilesAtStart();

        if (detour == Detour::AnotherLibraryRead) {
            const QString other = elsewhere.filePath("Archiv.bd");
            WriteLibrary(other, "Archiv", h.world.clock.now().addDays(-3));
            ASSERT_EQ(Choose(h, other, false), OptChOk::Close);
            ASSERT_EQ(h.g.DataFilePath, other);
            // back: a new library under the old name in the first folder
            ASSERT_EQ(Choose(h, QDir(folder).filePath("Biblioth.bd"), true), OptChOk::StayOpen);
        } else {
            h.ops.fault = FaultyFileOps::Fault::Create;
            h.ops.onlyPathPart = elsewhere.path();
            h.ops.failAt = 1;
            ASSERT_EQ(Choose(h, elsewhere.filePath("Neu.bd"), true), OptChOk::Close);
            h.ops.fault = FaultyFileOps::Fault::None;
            ASSERT_EQ(h.g.StandardFilePath(), QDir(folder).filePath("Biblioth.bd"));
            ASSERT_TRUE(h.controller.NoDataReadAtStart());
        }
        SaveOnThreeDays(h);
        h.controller.ReleaseLibrary();
        StartAgain(folder, h.world.clock.now().addDays(1));

        const QList<QByteArray> onDisk = ContentsBelow(folder);
        for (const QByteArray &f : old)
            EXPECT_TRUE(onDisk.contains(f));
    }
}
