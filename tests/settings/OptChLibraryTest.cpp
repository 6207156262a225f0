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
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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

namespace {
// Files of the data folder, by name, with what they hold.
QMap<QString, QByteArray> FilesOf(const QString &folder, const QString &prefix) {
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList({prefix + "*"}, QDir::Files | QDir::Hidden))
        files[name] = ReadBytes(QDir(folder).filePath(name));
    return files;
}

int BorrowersIn(const QString &file) {
    TestWorld r;
    LoadDataFile(*r.g, file, DefaultFileOps());
    return r.g->Schuelerliste.Count();
}

// The one file below `folder`, in a folder of its own, that holds `bytes`.
bool SetAsideBelow(const QString &folder, const QString &name, const QByteArray &bytes) {
    QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString p = it.next(); QFileInfo(p).absolutePath() != QDir(folder).absolutePath())
            return ReadBytes(p) == bytes && !QFile::exists(QDir(folder).filePath(name));
    return false;
}

// The folder below `folder` the file `name` holding `bytes` was set aside
// into (its name; none: it was not).
QString SetAsideInto(const QString &folder, const QString &name, const QByteArray &bytes) {
    return SetAsideBelow(folder, name, bytes)
               ? QFileInfo(
                     QDirIterator(folder, {name}, QDir::Files, QDirIterator::Subdirectories).next())
                     .dir()
                     .dirName()
               : QString();
}

// What is said when the one temporary file `file` of the library another
// one replaced was set aside into `aside` below `folder`.
QString SaidReplaced(const QString &folder, const QString &aside, const QString &file) {
    return QString::fromUtf8("Die folgende Zwischendatei gehört zur bisherigen "
                             "Standard-Buchdatei; sie enthält Ausleihen oder Sondereinträge, "
                             "die dort nicht mehr gespeichert wurden. Sie wurde nicht in die "
                             "neue Standard-Buchdatei übernommen, sondern unverändert in den "
                             "Ordner\r") +
           QDir::toNativeSeparators(QDir(folder).filePath(aside)) + "\rgelegt:\r\r" + file +
           " (Buchsatz ";
}

// A message beginning with `start` was said (the files named are followed by
// what they hold).
bool SaidStarting(const AnsweringPrompts &p, const QString &start) {
    return std::any_of(p.shown.begin(), p.shown.end(),
                       [&](const MessageRequest &m) { return m.text.startsWith(start); });
}

// "Im Ordner ... wird bereits ... benutzt" was said.
bool SaidInUse(const AnsweringPrompts &p) {
    return std::any_of(p.shown.begin(), p.shown.end(), [](const MessageRequest &m) {
        return m.text.startsWith(QStringLiteral("Im Ordner"));
    });
}

} // namespace

// A school keeps a library per year in its data folder: the new one is made
// beside the current one, the borrowers go into it, the old one's file and
// backups stay as they were, and each library's temporary files (a booking
// left by an offer declined, by a crash) are offered only against their own:
// those the library left behind are set aside and said. Through a restart
// on the new year and back to the old one.
TEST_F(OptChLibrary, ANewYearBesideTheCurrentLibraryAndBackAgain) {
    const QString folder = h.world.dir.path();
    const QString biblioth = h.g.StandardFilePath(), jahr2 = QDir(folder).filePath("Jahr2.bd");
    WriteLibrary(QDir(folder).filePath("Biblioth.~01"), "alt 1", h.world.clock.now().addDays(-3));
    ASSERT_TRUE(WriteBytes(QDir(folder).filePath("Biblioth.txt"), "Liste")); // no library
    TestWorld left; // a booking of the old year that was never saved
    left.g->DatenPfad = h.g.DatenPfad;
    ASSERT_TRUE(SaveTemp(*left.g, *left.addSet("DE000012", 2, "gebucht"), DefaultFileOps()));
    const QByteArray oldLoan = ReadBytes(QDir(folder).filePath("~DE000012.tmp"));
    h.window.tempOk = false; // the offer at start declined
    startOn("Schule");
    h.controller.ScanTempFilesAtStart();
    ASSERT_EQ(h.window.tempRows.size(), 1);
    h.g.Buchliste[0]->Titel = "Schule, letzter Tag";
    h.g.Modified = true;
    ASSERT_TRUE(h.controller.SaveWithBackups()); // with a backup of its own
    const QMap<QString, QByteArray> oldYear = FilesOf(folder, "Biblioth.");
    ASSERT_GE(oldYear.size(), 3);

    // The new year, made through the options' Ok, and its first borrower.
    ASSERT_EQ(Choose(h, jahr2, true), OptChOk::StayOpen);
    EXPECT_FALSE(SaidInUse(h.fake));
    EXPECT_EQ(h.g.StandardFilePath(), jahr2);
    h.world.addSchueler(1, "Clara", "Neu", "5a");
    h.world.addSet("MA000001", 3, "Mathematik 5");
    h.g.Modified = true;
    ASSERT_TRUE(h.controller.SaveWithBackups());
    EXPECT_EQ(BorrowersIn(jahr2), 1);
    // The old year's loan lies in a folder named after the old year's library.
    const QString oldAside = SetAsideInto(folder, "~DE000012.tmp", oldLoan);
    EXPECT_TRUE(oldAside.startsWith("Biblioth_gefunden_2026-")) << oldAside.toStdString();
    EXPECT_TRUE(SaidStarting(h.fake, SaidReplaced(folder, oldAside, "~DE000012.tmp")));

    // Back to the old year and on to the new one again: no warning, nothing offered.
    h.window.tempRows.clear();
    ASSERT_EQ(Choose(h, biblioth, false), OptChOk::Close);
    EXPECT_EQ(h.g.Buchliste[0]->Titel, "Schule, letzter Tag");
    ASSERT_EQ(Choose(h, jahr2, false), OptChOk::Close);
    EXPECT_EQ(h.g.Schuelerliste.Count(), 1);
    EXPECT_FALSE(SaidInUse(h.fake));
    EXPECT_TRUE(h.window.tempRows.isEmpty());

    // A loan in the new year only in its temporary file, and a crash.
    TBuchSatz *set = h.g.Buchliste.FindBySignatur("MA000001");
    set->FindExemplar(1)->Ausleihen(1, Day(2026, 12, 12));
    ASSERT_EQ(h.controller.SaveTempFile(*set), DataFileController::TempWrite::Written);
    const QByteArray newLoan = ReadBytes(QDir(folder).filePath("~MA000001.tmp"));
    h.controller.ReleaseLibrary();

    // The next start is on the new year: its loan is offered there (declined).
    Options next;
    next.g.BkC = next.g.BkH = 2;
    next.world.clock.set(h.world.clock.now().addDays(1));
    next.g.DatenPfad = h.g.DatenPfad;
    next.g.DefName = "Jahr2.bd";
    next.g.DataFilePath = jahr2;
    next.window.tempOk = false;
    ASSERT_TRUE(next.controller.OpenStandardFileAtStart());
    next.controller.ScanTempFilesAtStart();
    ASSERT_EQ(next.window.tempRows.size(), 1);
    EXPECT_EQ(QFileInfo(next.window.tempRows[0].path).fileName(), "~MA000001.tmp");
    const QMap<QString, QByteArray> newYear = FilesOf(folder, "Jahr2.");

    // Back to the old year: the new year's loan is not offered against it.
    next.window.tempRows.clear();
    ASSERT_EQ(Choose(next, biblioth, false), OptChOk::Close);
    EXPECT_EQ(next.g.Buchliste[0]->Titel, "Schule, letzter Tag");
    EXPECT_FALSE(SaidInUse(next.fake));
    EXPECT_TRUE(next.window.tempRows.isEmpty());
    const QString newAside = SetAsideInto(folder, "~MA000001.tmp", newLoan);
    EXPECT_TRUE(newAside.startsWith("Jahr2_gefunden_2026-")) << newAside.toStdString();
    EXPECT_TRUE(SaidStarting(next.fake, SaidReplaced(folder, newAside, "~MA000001.tmp")));
    EXPECT_EQ(FilesOf(folder, "Biblioth."), oldYear);
    EXPECT_EQ(FilesOf(folder, "Jahr2."), newYear);
    next.controller.ReleaseLibrary();
}

// Another program has "Biblioth.bd" open (with its backups and a loan only
// in its temporary file). A library whose name differs from it only after
// the dot, or in case, would share its backups and temporary files: it is
// refused, named, and nothing changes on either side.
TEST_F(OptChLibrary, ANameWithTheBaseOfAnotherLibraryIsRefused) {
    startOn("Schule");
    const QString standard = h.g.StandardFilePath();
    QTemporaryDir shared;
    WriteLibrary(shared.filePath("Biblioth.bd"), "Andere Schule", h.world.clock.now().addDays(-1));
    ProgramRun other(shared.path(), h.world.clock.now());
    other.c.SetWorkplace({"PC-AUSGABE", "sekretariat", 4711});
    other.start(MsgButton::No);
    ASSERT_TRUE(other.opened);
    other.save("Montag");
    other.save("Dienstag");
    TBuchSatz &set = *other.g.Buchliste[0];
    set.FindExemplar(1)->Ausleihen(1, Day(2026, 12, 12));
    ASSERT_EQ(other.c.SaveTempFile(set), DataFileController::TempWrite::Written);
    const QMap<QString, QByteArray> before = FilesBelow(shared.path());
    ASSERT_TRUE(before.contains("Biblioth.~02") && before.contains("~AB000001.tmp"));

    const struct {
        const char *name;
        bool exists;
    } names[] = {{"Biblioth.dat", false},
                 {"Biblioth", false},
                 {"Biblioth.BD", false},
                 {"biblioth.bd", false},
                 {"Biblioth.dat", true}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.name);
        const QString chosen = shared.filePath(n.name);
        const QString base = QFileInfo(chosen).completeBaseName();
        if (n.exists)
            WriteLibrary(chosen, "Kopie", h.world.clock.now().addDays(-2));
        QMap<QString, QByteArray> expected = FilesBelow(shared.path());
        h.fake.shown.clear();
        EXPECT_EQ(Choose(h, chosen, !n.exists), OptChOk::Close);
        ASSERT_EQ(h.fake.shown.size(), 1u);
        EXPECT_EQ(h.fake.shown[0].text,
                  "Im Ordner\r" + QDir::toNativeSeparators(shared.path()) +
                      QString::fromUtf8("\rgehört der Name \"") + base +
                      QString::fromUtf8("\" bereits zur Büchereidatei Biblioth.bd (ihre Datei, "
                                        "ihre Backup-Dateien oder die Kennzeichnung, dass sie "
                                        "geöffnet ist). Die Backup-Dateien werden nach dem "
                                        "Namen ohne Endung benannt: ") +
                      QFileInfo(chosen).fileName() +
                      QString::fromUtf8(" und Biblioth.bd könnten ihre Backup-Dateien nicht "
                                        "auseinanderhalten.\r\rBitte wählen Sie einen anderen "
                                        "Namen. Die Einstellungen zur Büchereidatei bleiben "
                                        "unverändert."));
        EXPECT_EQ(h.g.StandardFilePath(), standard);
        EXPECT_EQ(h.g.DataFilePath, standard);
        EXPECT_EQ(h.g.Buchliste[0]->Titel, "Schule");
        EXPECT_EQ(FilesBelow(shared.path()), expected);
        if (n.exists)
            QFile::remove(chosen);
    }
    EXPECT_EQ(FilesBelow(shared.path()), before);
    other.c.ReleaseLibrary();
    h.controller.ReleaseLibrary();
}

// Only backups share the chosen name's base (in another case): the refusal
// calls them backups, not a library.
TEST_F(OptChLibrary, ANameWhoseBaseBackupsHaveIsRefusedNamingThemBackups) {
    startOn("Schule");
    WriteLibrary(elsewhere.filePath("biblioth.~01"), "alt", h.world.clock.now().addDays(-3));
    const QString chosen = elsewhere.filePath("Biblioth.bd");
    h.fake.shown.clear();
    EXPECT_EQ(Choose(h, chosen, true), OptChOk::Close);
    ASSERT_EQ(h.fake.shown.size(), 1u);
    EXPECT_EQ(h.fake.shown[0].text,
              "Im Ordner\r" + QDir::toNativeSeparators(elsewhere.path()) +
                  QString::fromUtf8(
                      "\rgehört der Name \"Biblioth\" bereits zu den Backup-Dateien einer "
                      "anderen Büchereidatei (zum Beispiel biblioth.~01). Die Backup-Dateien "
                      "werden nach dem Namen ohne Endung benannt: Biblioth.bd und die andere "
                      "Büchereidatei könnten ihre Backup-Dateien nicht auseinanderhalten.\r\r"
                      "Bitte wählen Sie einen anderen Namen. Die Einstellungen zur "
                      "Büchereidatei bleiben unverändert."));
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_EQ(h.g.Buchliste[0]->Titel, "Schule");
}

// A new library whose first save fails, however it fails: the history of
// the library it would have been stays as it was (none where there was
// none, an old one's as it lay), and no working file stays behind.
TEST(OptChLibraryNew, AFirstSaveThatFailsLeavesNoHistoryNorWorkingFile) {
    using Fault = FaultyFileOps::Fault;
    for (const bool oldHistory : {false, true})
        for (const Fault fault : {Fault::Create, Fault::Write, Fault::Flush, Fault::Rename}) {
            SCOPED_TRACE(int(fault));
            SCOPED_TRACE(oldHistory ? "an old history lies there" : "no history");
            Options h;
            QTemporaryDir elsewhere;
            h.g.DataFilePath = h.g.StandardFilePath();
            ASSERT_TRUE(h.controller.SaveWithBackups());
            const QString history = elsewhere.filePath("Neu1.verlauf");
            const QByteArray old = "LQT-Verlauf 1\nLinie=alt\n";
            if (oldHistory) {
                ASSERT_TRUE(WriteBytes(history, old));
            }
            h.ops.fault = fault;
            h.ops.onlyPathPart = "Neu1.bd"; // (its history could be written)
            h.ops.fromThenOn = true;
            EXPECT_EQ(Choose(h, elsewhere.filePath("Neu1.bd"), true), OptChOk::Close);
            h.controller.ReleaseLibrary();
            h.ops.fault = Fault::None;
            EXPECT_EQ(h.g.StandardFilePath(), h.path("Biblioth.bd"));
            EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
                      oldHistory ? QStringList{"Neu1.verlauf"} : QStringList());
            if (oldHistory) {
                EXPECT_EQ(ReadBytes(history), old);
            }
        }
}
