// What the start restores when the library is lost, and what stays of the
// files it did not take: the saves after a restore rotate the backups, so a
// backup that holds what the restored file lacks must not be among them.

#include "TwoProgramsSupport.h"

#include "platform/LibraryMarker.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/LibraryInUse.h"
#include "records/TempFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// The files that are not there as they were, by name.
QStringList Changed(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &now) {
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (now.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = now.begin(); it != now.end(); ++it)
        if (!before.contains(it.key()))
            changed << it.key();
    return changed;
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
    // What it did with the backups is said, each named.
    const QString found = QDir(shared).filePath("Biblioth_gefunden_2026-12-14_09-00-00");
    QStringList listed;
    for (const QFileInfo &f : QDir(found).entryInfoList(QDir::Files, QDir::Name))
        listed << f.fileName() + " vom " + FileStamp(WholeSeconds(f.lastModified()));
    EXPECT_EQ(listed.size(), 2);
    ASSERT_EQ(next.prompts.shown.size(), 2u);
    EXPECT_EQ(next.prompts.shown[1].caption, FoundFilesCaption());
    EXPECT_EQ(next.prompts.shown[1].text,
              RestoredOffLineText(QDir::toNativeSeparators(conflict), true,
                                  QDir::toNativeSeparators(found), listed));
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

namespace {
// The school's library, and beside it a conflict copy of another program,
// the newest file once the library is lost.
struct ConflictCopyBeside : SchoolFolder {
    const QString folder = shared.path();
    const QString conflict =
        QDir(folder).filePath("Biblioth_von_PC-BUECHEREI_2026-12-14_08-59-00.bd");
    // A run of the library: it lends copy 1 and saves, then `goOn`.
    void run(const std::function<void(Computer &)> &goOn) {
        Computer a(folder, "PC-AUSGABE");
        a.start();
        ASSERT_TRUE(a.opened);
        a.lend(1);
        ASSERT_TRUE(a.c.SaveWithBackups());
        goOn(a);
    }
    // The library is lost; the next start answers as the questions propose
    // (`before`: what happens to that computer first).
    std::unique_ptr<Computer> startAfterLoss(const std::function<void(Computer &)> &before = {}) {
        SetFileTime(conflict, QDateTime::currentDateTime().addSecs(60));
        EXPECT_TRUE(QFile::remove(standard));
        auto next = std::make_unique<Computer>(folder, "PC-AUSGABE");
        next->w.clock.set(kMorning.addSecs(3600));
        if (before)
            before(*next);
        next->start({MsgButton::Yes});
        return next;
    }
};
} // namespace

// Another program's conflict copy may hold the very bytes of an earlier
// state of the library's line (both made the same book set, say). Restored
// as the newest file, it goes on from that state, not from the later ones
// the backups hold: they are set aside and named, and the loans only they
// hold outlive the saves that follow.
TEST(RestoreAtStart, AFileOfAnEarlierStateOfTheLineKeepsTheBackupsWithLaterStates) {
    ConflictCopyBeside school;
    school.run([&](Computer &a) {
        ASSERT_TRUE(QFile::copy(school.standard, school.conflict));
        for (const int nr : {2, 3}) {
            a.lend(nr);
            ASSERT_TRUE(a.c.SaveWithBackups());
        }
        ASSERT_TRUE(a.close());
    });
    const std::unique_ptr<Computer> next = school.startAfterLoss();
    ASSERT_TRUE(next->opened);
    EXPECT_EQ(LentIn(school.standard), QList<int>{1});
    ASSERT_EQ(next->prompts.shown.size(), 2u);
    EXPECT_EQ(next->prompts.shown[1].caption, FoundFilesCaption());
    for (int n = 0; n < 4; ++n)
        next->save(QStringLiteral("Speichern %1").arg(n));
    next->c.ReleaseLibrary();
    bool kept = false;
    for (const QString &f : FilesLending(school.folder, 2))
        kept = kept || Named(next->prompts, f);
    EXPECT_TRUE(kept);
}

// A program ended with a loan only in its temporary file; then the library
// is lost, and the start restores a file the history does not know. The
// temporary file holds its book set as the lost library's line had it:
// taken over, it would replace the restored file's set, loans and all. It
// is offered without a tick, and "OK" sets it aside and says what it holds.
TEST(RestoreAtStart, TheTemporaryFilesFoundBesideARestoredConflictCopyAreOfferedWithoutATick) {
    ConflictCopyBeside school;
    school.run([&](Computer &a) {
        TestWorld other; // what another program saved beside it
        LoadDataFile(*other.g, school.standard, DefaultFileOps());
        other.g->Buchliste.FindBySignatur("MA000001")
            ->FindExemplar(5)
            ->Ausleihen(1, Day(2026, 12, 14));
        ASSERT_TRUE(SaveDataFile(*other.g, school.conflict, DefaultFileOps(), nullptr));
        a.lend(2); // (only in its temporary file, after that save)
        a.crash();
    });
    SetFileTime(QDir(school.folder).filePath("~MA000001.tmp"),
                QDateTime::currentDateTime().addSecs(120));
    const std::unique_ptr<Computer> next = school.startAfterLoss(); // "Ja", then "OK"
    ASSERT_TRUE(next->opened);
    ASSERT_EQ(next->host.tempRows.size(), 1);
    EXPECT_FALSE(next->host.tempRows[0].checked);
    EXPECT_EQ(LentIn(school.standard), (QList<int>{1, 5}));
    next->save("danach");
    EXPECT_EQ(LentIn(school.standard), (QList<int>{1, 5}));
    bool kept = false;
    for (const QString &f : QDir(school.folder).entryList({"Biblioth_gefunden_*"}, QDir::Dirs))
        kept = kept || QFile::exists(QDir(school.folder).filePath(f + "/~MA000001.tmp"));
    EXPECT_TRUE(kept);
    EXPECT_GE(next->prompts.count(FoundFilesCaption()), 2);
    next->c.ReleaseLibrary();
}

// Two libraries of one name share a stick folder: the one saved there
// second writes its copy as "Biblioth_von_<Computer>_<Zeit>.bd". When that
// library is lost, its start restores this copy of its own, the newest
// file: its history knows the copy's state, so the backups stay in their
// chains and nothing more is said, whatever the copy's name.
TEST(RestoreAtStart, AnOwnCopyNamedLikeAConflictCopyIsOfTheLibrarysLine) {
    QTemporaryDir dataA, dataB, stick;
    WriteSchoolLibrary(dataA.filePath("Biblioth.bd"));
    WriteSchoolLibrary(dataB.filePath("Biblioth.bd"));
    MemorySettingsStore settingsA;
    int minute = 0;
    const auto run = [&](const QTemporaryDir &data, const char *computer, int nr) {
        Computer c(data.path(), computer);
        c.w.clock.set(kMorning.addSecs(60 * (minute += 10)));
        if (data.path() == dataA.path())
            c.settings = settingsA;
        c.g.SichrgPfad = TGlobals::AddBackslash(stick.path());
        c.start();
        ASSERT_TRUE(c.opened);
        c.lend(nr);
        EXPECT_TRUE(c.close());
        if (data.path() == dataA.path())
            settingsA = c.settings;
    };
    run(dataB, "PC-BUECHEREI", 1); // the stick's "Biblioth.bd" is the other library's
    run(dataA, "PC-AUSGABE", 2);
    run(dataA, "PC-AUSGABE", 3);
    const QStringList own = QDir(stick.path()).entryList({"Biblioth_von_PC-AUSGABE_*"});
    ASSERT_EQ(own.size(), 1);
    const QStringList backups = QDir(dataA.path()).entryList({"Biblioth.~*"});
    ASSERT_FALSE(backups.isEmpty());
    ASSERT_TRUE(QFile::remove(dataA.filePath("Biblioth.bd")));

    Computer a(dataA.path(), "PC-AUSGABE");
    a.w.clock.set(kMorning.addDays(1));
    a.settings = settingsA;
    a.g.SichrgPfad = TGlobals::AddBackslash(stick.path());
    a.start({MsgButton::Yes}); // the question's default
    ASSERT_TRUE(a.opened);
    ASSERT_EQ(a.prompts.shown.size(), 1u);
    EXPECT_TRUE(a.prompts.shown[0].text.contains("Soll die neueste, " +
                                                 QDir::toNativeSeparators(stick.filePath(own[0]))));
    EXPECT_EQ(LentIn(dataA.filePath("Biblioth.bd")), (QList<int>{2, 3}));
    EXPECT_EQ(QDir(dataA.path()).entryList({"Biblioth.~*"}), backups);
    EXPECT_TRUE(QDir(dataA.path()).entryList({"Biblioth_gefunden_*"}, QDir::Dirs).isEmpty());
    a.c.ReleaseLibrary();
}

// As above, but A writes its copy to a stick at each save, and the stick is
// out when the library is lost. A's second loan is then on that stick only
// (no backup holds it), and the conflict copy, written later, is the newest
// file. The question must say when and to which path A's newest copy was
// written, so that the stick can be plugged in before anything is restored.
TEST(RestoreAtStart, TheQuestionNamesTheNewestOwnCopyOnAStickThatIsOut) {
    const NoFileLocks noLocks;
    const SchoolFolder school;
    const QString shared = school.shared.path();
    QTemporaryDir sticks;
    const QString drive = sticks.filePath("E");
    ASSERT_TRUE(QDir().mkpath(drive));
    Computer a(shared, "PC-AUSGABE");
    a.g.SichrgPfad = TGlobals::AddBackslash(drive);
    a.start();
    ASSERT_TRUE(a.opened);
    Computer b(shared, "PC-BUECHEREI");
    b.start({MsgButton::No}); // "Nein": open it anyway
    ASSERT_TRUE(b.opened);
    for (const int nr : {1, 2}) {
        a.lend(nr);
        ASSERT_TRUE(a.c.SaveWithBackups());
    }
    const QString copy = QDir(drive).filePath("Biblioth.bd");
    ASSERT_EQ(LentIn(copy), (QList<int>{1, 2}));
    b.w.clock.set(kMorning.addSecs(1800));
    b.lend(3);
    ASSERT_TRUE(b.close());
    ASSERT_TRUE(a.close());
    for (const QString &f : QDir(shared).entryList({"Biblioth.~*"}, QDir::Files))
        ASSERT_FALSE(LentIn(QDir(shared).filePath(f)).contains(2)) << f.toStdString();
    ASSERT_TRUE(QDir().rename(drive, sticks.filePath("drawer"))); // the stick is out
    ASSERT_TRUE(QFile::remove(school.standard));

    Computer next(shared, "PC-AUSGABE");
    next.settings = a.settings;
    next.g.SichrgPfad = TGlobals::AddBackslash(drive);
    next.w.clock.set(kMorning.addSecs(3600));
    next.start({MsgButton::Yes}); // the question's default
    ASSERT_FALSE(next.prompts.shown.empty());
    EXPECT_EQ(next.prompts.shown[0].caption, MissingStandardFileCaption());
    EXPECT_TRUE(next.prompts.shown[0].text.contains(QDir::toNativeSeparators(copy)))
        << next.prompts.shown[0].text.toStdString();
    next.c.ReleaseLibrary();
}

namespace {
// Copy 1's loan is in the backups only when the library is lost; another
// program's conflict copy, the newest file, has copy 5 lent. The start
// restores it (the default answer), and its backups cannot be set aside
// until the fault is cleared: a backup cannot be renamed, the found folder
// cannot be made, or it cannot be flushed.
struct BackupsThatCannotMove : ConflictCopyBeside {
    FaultyFileOps::Fault fault = FaultyFileOps::Fault::Rename;
    std::unique_ptr<Computer> next;
    QString marker() const { return LibraryMarker::markerPath(standard); }
    void startStuck() {
        run([&](Computer &a) {
            TestWorld other;
            LoadDataFile(*other.g, standard, DefaultFileOps());
            other.g->Buchliste.FindBySignatur("MA000001")->FindExemplar(1)->Zurueck = true;
            other.g->Buchliste.FindBySignatur("MA000001")
                ->FindExemplar(5)
                ->Ausleihen(1, Day(2026, 12, 14));
            ASSERT_TRUE(SaveDataFile(*other.g, conflict, DefaultFileOps(), nullptr));
            a.lend(2);
            ASSERT_TRUE(a.c.SaveWithBackups());
            ASSERT_TRUE(a.close());
        });
        ASSERT_EQ(LentIn(conflict), QList<int>{5});
        const QString part = fault == FaultyFileOps::Fault::Rename
                                 ? QStringLiteral("Biblioth.~")
                                 : QStringLiteral("Biblioth_gefunden_");
        next = startAfterLoss([&](Computer &c) {
            c.ops.fault = fault;
            c.ops.onlyPathPart = part;
            c.ops.fromThenOn = true;
        });
        ASSERT_TRUE(next->opened);
        ASSERT_EQ(LentIn(standard), QList<int>{5});
        ASSERT_EQ(next->prompts.shown.size(), 2u);
        // (it names the backup or the folder it failed at)
        const QString said = next->prompts.shown[1].text;
        const QString named = said.section('(', 1).section(')', 0, 0);
        EXPECT_EQ(said, QStringLiteral("Die Dateien der bisherigen Buchdatei konnten nicht "
                                       "beiseitegelegt werden (") +
                            named + QStringLiteral("). Es wurde nichts gespeichert."));
        EXPECT_TRUE(named.startsWith(QDir::toNativeSeparators(QDir(folder).filePath(part))))
            << named.toStdString();
        next->prompts.shown.clear();
    }
    // A file that lends copy `nr` lies in a found folder that a message of
    // `prompts` names, the backups set aside once they could be.
    bool keptApart(const AnsweringPrompts &prompts, int nr) const {
        for (const QString &f : FilesLending(folder, nr))
            if (QFileInfo(f).absolutePath().contains("Biblioth_gefunden_") && Named(prompts, f))
                return true;
        return false;
    }
};
} // namespace

// While the backups of a restored conflict copy cannot be set aside, no
// save writes: the data folder, the marker and the title stay as they
// were, and a booking waits in its temporary file. Once the backups can be
// moved, the next save (or, after the run ended, the next start) sets them
// aside, says where, and then saves the booking; what only the backups held
// outlives the saves that follow.
TEST(RestoreAtStart, BackupsThatCannotBeSetAsideAreSetAsideBeforeAnySaveOfThisRunOrTheNext) {
    using Fault = FaultyFileOps::Fault;
    for (const Fault fault : {Fault::Rename, Fault::MakeFolder, Fault::SyncFolder})
        for (const bool nextStart : {false, true}) {
            SCOPED_TRACE(int(fault));
            SCOPED_TRACE(nextStart ? "der nächste Start" : "das nächste Speichern");
            BackupsThatCannotMove school;
            school.fault = fault;
            school.startStuck();
            Computer &r = *school.next;
            r.lend(3); // its temporary file is written
            const QMap<QString, QByteArray> before = FilesBelow(school.folder);
            const QString title = r.host.title;
            EXPECT_FALSE(r.c.SaveWithBackups());
            EXPECT_TRUE(r.g.Modified);
            // The marker is this run's as before (it may note where the run
            // meant to set them aside).
            const QString marker = QFileInfo(school.marker()).fileName();
            const auto holder = [](const QByteArray &text) { return text.split('\n').mid(0, 5); };
            EXPECT_EQ(holder(ReadBytes(school.marker())), holder(before.value(marker)));
            QStringList changed = Changed(before, FilesBelow(school.folder));
            changed.removeAll(marker);
            EXPECT_EQ(changed.join(' '), "");
            EXPECT_EQ(r.host.title, title);
            EXPECT_EQ(r.g.StandardFilePath(), school.standard);
            EXPECT_FALSE(r.c.NoDataReadAtStart());
            ASSERT_EQ(r.prompts.shown.size(), 1u);
            EXPECT_TRUE(r.prompts.shown[0].text.startsWith(
                "Die Dateien der bisherigen Buchdatei konnten nicht beiseitegelegt werden ("));

            Computer *saving = &r;
            std::unique_ptr<Computer> again;
            if (nextStart) {
                EXPECT_FALSE(r.close()); // "nicht gespeichert": the booking stays in its file
                const QString booking = QDir(school.folder).filePath("~MA000001.tmp");
                ASSERT_TRUE(QFile::exists(booking));
                // (written after the restored file, whose time the test set ahead)
                SetFileTime(booking, QDateTime::currentDateTime().addSecs(120));
                again = std::make_unique<Computer>(school.folder, "PC-AUSGABE");
                again->w.clock.set(kMorning.addSecs(7200));
                again->start();
                ASSERT_TRUE(again->opened);
                ASSERT_EQ(again->host.tempRows.size(), 1);
                saving = again.get();
            } else {
                r.ops.fault = FaultyFileOps::Fault::None;
                EXPECT_TRUE(r.c.SaveWithBackups());
            }
            EXPECT_EQ(LentIn(school.standard), (QList<int>{3, 5}));
            EXPECT_EQ(saving->prompts.count(FoundFilesCaption()), 1);
            for (int n = 0; n < 4; ++n)
                saving->save(QStringLiteral("Speichern %1").arg(n));
            EXPECT_EQ(LentIn(school.standard), (QList<int>{3, 5}));
            EXPECT_TRUE(school.keptApart(saving->prompts, 1));
            saving->c.ReleaseLibrary();
            EXPECT_FALSE(QFile::exists(school.marker()));
        }
}

// Every way back to the restored library before its backups were set aside
// keeps them waiting: reading the library again (after another file was
// viewed, by "Öffnen ...", or chosen in the options, also after another
// library), a new library in its place, and the next start. The first save
// sets them aside, and what only they held outlives the saves that follow.
TEST(RestoreAtStart, EveryWayBackToTheLibraryKeepsItsBackupsWaitingToBeSetAside) {
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath("Anders.bd");
    WriteSchoolLibrary(other);
    const struct {
        const char *way;
        std::function<void(BackupsThatCannotMove &, Computer &)> go;
    } ways[] = {
        {"Standard-Buchdatei öffnen",
         [](BackupsThatCannotMove &s, Computer &r) {
             r.prompts.fileAnswers.push_back(s.conflict);
             ASSERT_TRUE(r.c.MIOpenClick(OpenSender::MIOpen));
             ASSERT_TRUE(r.g.ReadOnlyFile);
             r.c.WH1Click();
         }},
        {"Öffnen ...",
         [](BackupsThatCannotMove &s, Computer &r) {
             r.prompts.fileAnswers.push_back(s.standard);
             ASSERT_TRUE(r.c.MIOpenClick(OpenSender::MIOpen));
         }},
        {"in den Optionen gewählt",
         [](BackupsThatCannotMove &s, Computer &r) {
             ASSERT_TRUE(r.c.OpenAsStandard(s.standard));
         }},
        {"eine andere Buchdatei und zurück",
         [&](BackupsThatCannotMove &s, Computer &r) {
             ASSERT_TRUE(r.c.OpenAsStandard(other));
             ASSERT_TRUE(r.c.OpenAsStandard(s.standard));
         }},
        {"Datei als Standard-Buchdatei einrichten",
         [](BackupsThatCannotMove &s, Computer &r) {
             r.prompts.fileAnswers.push_back(s.conflict);
             ASSERT_TRUE(r.c.MIOpenClick(OpenSender::MIOpen));
             r.host.frage1Answer = Frage1Result::Ok;
             ASSERT_TRUE(r.c.EnsureStandardFile());
         }},
        {"kürzere Backup-Ketten in den Optionen",
         [](BackupsThatCannotMove &s, Computer &r) {
             // (the older of two lettered backups holds the loan)
             const QDir d(s.folder);
             ASSERT_TRUE(QFile::rename(d.filePath("Biblioth.~ B"), d.filePath("Biblioth.~ A")));
             ASSERT_EQ(LentIn(d.filePath("Biblioth.~ A")), QList<int>{1});
             ASSERT_TRUE(QFile::copy(s.conflict, d.filePath("Biblioth.~ B")));
             ASSERT_TRUE(r.c.ResizeBackupChains(2, 1));
         }},
        {"eine neue Buchdatei an ihrer Stelle",
         [](BackupsThatCannotMove &s, Computer &r) {
             ASSERT_TRUE(QFile::remove(s.standard)); // (the options make none over a file)
             ASSERT_EQ(r.c.MakeNewLibrary(s.standard), DataFileController::NewLibrary::Made);
         }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        BackupsThatCannotMove school;
        school.startStuck();
        Computer &r = *school.next;
        r.ops.fault = FaultyFileOps::Fault::None;
        w.go(school, r);
        ASSERT_EQ(r.g.StandardFilePath(), school.standard);
        ASSERT_FALSE(r.g.ReadOnlyFile);
        for (int n = 0; n < 4; ++n)
            r.save(QStringLiteral("Speichern %1").arg(n));
        EXPECT_TRUE(school.keptApart(r.prompts, 1));
        r.c.ReleaseLibrary();
    }
}

// Where no marker can be written beside the library (a full disk), the run
// itself still knows that its backups wait, also when it reads the library
// again.
TEST(RestoreAtStart, WithoutAMarkerTheRunItselfKeepsItsBackupsWaiting) {
    BackupsThatCannotMove school;
    const QString folder = school.folder;
    LibraryMarker::setWriteFault(
        [folder](LibraryMarker::Write, const QString &p) { return p.startsWith(folder); });
    school.startStuck();
    Computer &r = *school.next;
    r.ops.fault = FaultyFileOps::Fault::None;
    r.prompts.fileAnswers.push_back(school.standard);
    ASSERT_TRUE(r.c.MIOpenClick(OpenSender::MIOpen));
    for (int n = 0; n < 4; ++n)
        r.save(QStringLiteral("Speichern %1").arg(n));
    LibraryMarker::setWriteFault({});
    EXPECT_FALSE(QFile::exists(school.marker()));
    EXPECT_TRUE(school.keptApart(r.prompts, 1));
    r.c.ReleaseLibrary();
}
