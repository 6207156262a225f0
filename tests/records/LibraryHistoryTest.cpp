// What a library's marker and the remembered copies keep through a fault:
// an end on a full disk, a crash while the program says where it set a
// file aside, a change of the standard file that fails. Each followed
// through the next start, where a loss would show.

#include "TwoProgramsSupport.h"

#include "records/LibraryInUse.h"
#include "records/USonder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The marker cannot make a file below `part` (a full disk); `inPlace`:
// nor write over one it has.
struct FullDiskForMarkers {
    FullDiskForMarkers(const QString &part, bool inPlace) {
        LibraryMarker::setWriteFault([part, inPlace](LibraryMarker::Write w, const QString &p) {
            return p.startsWith(part) &&
                   (w == LibraryMarker::Write::Create || w == LibraryMarker::Write::Append ||
                    (inPlace && w == LibraryMarker::Write::Content));
        });
    }
    ~FullDiskForMarkers() { LibraryMarker::setWriteFault({}); }
};

// Lends copy `nr` of "MA000001" as the desk does (the set is made where
// the run has none): its temporary file, or what the program answers.
DataFileController::TempWrite Lend(ProgramRun &r, int nr) {
    TBuchSatz *set = r.g.Buchliste.FindBySignatur("MA000001");
    if (!set)
        set = r.w.addSet("MA000001", 6, "Mathematik 7");
    set->FindExemplar(nr)->Ausleihen(1, Day(2026, 12, 14));
    r.g.Modified = true;
    return r.c.SaveTempFile(*set);
}

// The school's folder, where another library was in use ("Jahr2.bd" left
// its backups).
struct FolderWithAnotherLibrary : SchoolFolder {
    const QString folder = shared.path();
    FolderWithAnotherLibrary() {
        WriteSchoolLibrary(QDir(folder).filePath("Jahr2.bd"));
        WriteSchoolLibrary(QDir(folder).filePath("Jahr2.~01"));
    }
};

QStringList Texts(const AnsweringPrompts &p) {
    QStringList t;
    for (const MessageRequest &r : p.shown)
        t << r.text;
    return t;
}
} // namespace

// A folder where another library was in use ("Jahr2.bd" left its backups).
// X lends a copy, the disk fills, the save at the end fails and the program
// ends all the same ("Programm trotzdem beenden?" "Ja"). The marker, which
// cannot be written anew, still names the temporary file: the next start
// offers it and the loan comes into the library. Where not even the old
// marker can be written over, it stays as it was, and the next start takes
// it over with its names.
TEST(LibraryHistory, AnEndOnAFullDiskLeavesTheTemporaryFilesNamed) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "nothing can be written" : "the marker can be written over");
        FolderWithAnotherLibrary school;
        const QString &shared = school.folder;
        {
            FaultyFileOps disk;
            Computer x(shared, "PC-AUSGABE", "mueller", &disk);
            x.start();
            ASSERT_TRUE(x.opened);
            x.lend(3);
            disk.fault = FaultyFileOps::Fault::Write;
            disk.fromThenOn = true;
            disk.onlyPathPart = shared;
            FullDiskForMarkers full(shared, inPlace);
            EXPECT_FALSE(x.close()); // ended all the same
        }
        EXPECT_TRUE(LentIn(school.standard).isEmpty());
        EXPECT_TRUE(QFile::exists(LibraryMarker::markerPath(school.standard)));

        Computer x(shared, "PC-AUSGABE", "mueller");
        x.start();
        ASSERT_TRUE(x.opened);
        ASSERT_EQ(x.host.tempRows.size(), 1);
        EXPECT_TRUE(x.host.tempRows[0].checked);
        EXPECT_TRUE(x.close());
        EXPECT_EQ(LentIn(school.standard), (QList<int>{3}));
        Computer again(shared, "PC-AUSGABE", "mueller");
        again.startQuietlyAndLend(4);
        EXPECT_EQ(LentIn(school.standard), (QList<int>{3, 4}));
    }
}

// A folder where another library was in use. X starts while no marker can
// be written (a full disk) and lends a copy; once there is room again its
// next booking takes the marker, which then names the set's temporary file
// although X wrote it before: whether that booking is of the same set or a
// special entry. X crashes: the next start offers the files ticked, and the
// loans come into the library.
TEST(LibraryHistory, ATemporaryFileWrittenBeforeTheMarkerCouldBeTakenIsNamedInIt) {
    for (const bool sameSet : {true, false}) {
        SCOPED_TRACE(sameSet ? "a loan of the same set" : "a special entry");
        FolderWithAnotherLibrary school;
        const QString &shared = school.folder;
        const QString marker = LibraryMarker::markerPath(school.standard);
        {
            Computer x(shared, "PC-AUSGABE", "mueller");
            {
                FullDiskForMarkers full(shared, true);
                x.start();
                ASSERT_TRUE(x.opened);
                x.lend(3);
                EXPECT_FALSE(QFile::exists(marker));
            }
            if (sameSet) {
                x.lend(4);
            } else {
                x.g.Sonderliste.Add(std::make_unique<TSoEintrag>(
                    "MA000001", 5, x.g.Sonderliste.NextFreeId(), 0, Day(2026, 12, 14), 1,
                    kKeinSchueler2, "Einband beschädigt", 1, 1));
                ASSERT_EQ(x.c.SaveSonderTempFile(), DataFileController::TempWrite::Written);
            }
            EXPECT_TRUE(LibraryMarker::tempFilesNamedIn(marker).contains("~MA000001.tmp"));
            x.crash();
        }
        Computer y(shared, "PC-AUSGABE", "mueller");
        y.start();
        ASSERT_TRUE(y.opened);
        ASSERT_EQ(y.host.tempRows.size(), sameSet ? 1 : 2);
        for (const TempFileEntry &r : y.host.tempRows)
            EXPECT_TRUE(r.checked) << r.path.toStdString();
        EXPECT_TRUE(y.close());
        EXPECT_EQ(LentIn(school.standard), (sameSet ? QList<int>{3, 4} : QList<int>{3}));
    }
}

// The program keeps a newer copy on the stick under a name of its own and
// ends while it says so. At the next start the stick is out: where the kept
// file lies is said all the same, once.
TEST(LibraryHistory, AFileSetAsideBeforeACrashIsSaidWhileItsStickIsOut) {
    QTemporaryDir data, drawer;
    const QString stick = QDir(drawer.path()).filePath("laufwerk");
    const QString out = QDir(drawer.path()).filePath("draussen");
    ASSERT_TRUE(QDir().mkpath(stick));
    const QString standard = data.filePath("Biblioth.bd");
    WriteLibrary(standard, "Tag 0", kMorning.addDays(-1));
    MemorySettingsStore settings;
    WorkADay(settings, data.path(), kMorning, TGlobals::AddBackslash(stick), {"Tag 1a", "Tag 1b"});
    // A backup copied over the library by hand, with a new time.
    ASSERT_TRUE(QFile::remove(standard));
    ASSERT_TRUE(QFile::copy(data.filePath("Biblioth.~ B"), standard));
    SetFileTime(standard, kMorning.addDays(1));
    const QString marker = LibraryMarker::markerPath(standard);
    const QString kept = QDir(stick).filePath("Biblioth_gefunden.bd");
    QByteArray whileSaid;
    {
        ProgramRun r(data.path(), kMorning.addDays(1), TGlobals::AddBackslash(stick));
        r.settings = settings;
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        r.prompts.onMessage = [&](const MessageRequest &m) {
            if (m.text.contains(QDir::toNativeSeparators(kept)))
                whileSaid = ReadBytes(marker);
        };
        r.save("Tag 2");
        ASSERT_FALSE(whileSaid.isEmpty());
        r.c.ReleaseLibrary();
        settings = r.settings;
    }
    ASSERT_TRUE(WriteBytes(marker, whileSaid)); // the end came with the message
    EXPECT_EQ(Marker(kept), "Tag 1b");
    ASSERT_TRUE(QDir().rename(stick, out));

    for (int run = 0; run < 2; ++run) {
        ProgramRun r(data.path(), kMorning.addDays(2 + run), TGlobals::AddBackslash(stick));
        r.settings = settings;
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        if (run == 0) {
            ASSERT_EQ(r.prompts.shown.size(), 1u);
            EXPECT_TRUE(r.prompts.shown[0].text.startsWith(
                "Der letzte Programmlauf mit der Buchdatei\r" + QDir::toNativeSeparators(standard) +
                "\rhat Dateien beiseitegelegt und wurde beendet, bevor er das melden konnte. Sie "
                "liegen an diesen Stellen, die zur Zeit nicht erreichbar sind (etwa auf einem "
                "Datenträger, der nicht angeschlossen ist):\r\r" +
                QDir::toNativeSeparators(kept) + "\r\rSie können Ausleihen"))
                << r.prompts.shown[0].text.toStdString();
        } else
            EXPECT_TRUE(r.prompts.shown.empty()); // said once
        r.c.ReleaseLibrary();
        settings = r.settings;
    }
}

// "Datei als Standard-Buchdatei einrichten" whose save fails leaves the
// remembered copies as they were: the next run writes the stick's copy as
// always, keeps nothing and says nothing.
TEST(LibraryHistory, AFailedChangeOfTheStandardFileLeavesTheCopiesAsTheyWere) {
    QTemporaryDir data, stick;
    const QString standard = data.filePath("Biblioth.bd");
    const QString archive = data.filePath("Archiv.bd");
    WriteLibrary(standard, "Schule", kMorning.addDays(-1));
    WriteLibrary(archive, "Archiv", kMorning.addDays(-5));
    MemorySettingsStore settings;
    {
        FaultyFileOps disk;
        ProgramRun r(data.path(), kMorning, TGlobals::AddBackslash(stick.path()), &disk);
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        r.save("Montag");
        ASSERT_EQ(Marker(stick.filePath("Biblioth.bd")), "Montag");

        r.prompts.fileAnswers.push_back(archive);
        ASSERT_TRUE(r.c.MIOpenClick(OpenSender::MIOpen));
        disk.fault = FaultyFileOps::Fault::Write;
        disk.fromThenOn = true;
        disk.onlyPathPart = data.path();
        r.host.frage1Answer = Frage1Result::Ok;
        r.c.D1Click();
        ASSERT_EQ(r.host.frage1Asked, 1);
        ASSERT_EQ(r.g.DataFilePath, archive); // the change failed
        disk.fault = FaultyFileOps::Fault::None;
        r.c.ReleaseLibrary();
        settings = r.settings;
    }
    ProgramRun r(data.path(), kMorning.addDays(1), TGlobals::AddBackslash(stick.path()));
    r.settings = settings;
    r.start(MsgButton::No);
    ASSERT_TRUE(r.opened);
    r.save("Dienstag");
    EXPECT_TRUE(r.prompts.shown.empty()) << Texts(r.prompts).join('\n').toStdString();
    EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files), QStringList{"Biblioth.bd"});
    EXPECT_EQ(Marker(stick.filePath("Biblioth.bd")), "Dienstag");
    r.c.ReleaseLibrary();
}

// The library is lost and its stick is out: a run without data lends all
// the same and crashes. The next start, with the stick back, restores the
// stick's copy by the default answer. The run's temporary file, whose book
// set was made from nothing, is offered without a tick and set aside: the
// restored set keeps its loans, and the loan of the run without data is in
// a folder the program names.
TEST(LibraryHistory, ATemporaryFileOfARunWithoutDataNeverReplacesARestoredSet) {
    QTemporaryDir data, drawer;
    const QString stick = QDir(drawer.path()).filePath("E");
    const QString out = QDir(drawer.path()).filePath("aussen");
    ASSERT_TRUE(QDir().mkpath(stick));
    const QString standard = data.filePath("Biblioth.bd");
    WriteSchoolLibrary(standard);
    MemorySettingsStore settings;
    {
        ProgramRun r(data.path(), kMorning, TGlobals::AddBackslash(stick));
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        ASSERT_EQ(Lend(r, 1), DataFileController::TempWrite::Written);
        ASSERT_TRUE(r.c.SaveWithBackups());
        r.c.ReleaseLibrary();
        settings = r.settings;
    }
    ASSERT_TRUE(QFile::remove(standard));
    ASSERT_TRUE(QDir().rename(stick, out));
    const QString marker = LibraryMarker::markerPath(standard);
    {
        ProgramRun r(data.path(), kMorning.addDays(1), TGlobals::AddBackslash(stick));
        r.settings = settings;
        r.start(MsgButton::No);
        ASSERT_FALSE(r.opened);
        ASSERT_EQ(Lend(r, 2), DataFileController::TempWrite::Written);
        const QByteArray left = ReadBytes(marker); // a crash
        r.c.ReleaseLibrary();
        ASSERT_TRUE(WriteBytes(marker, left));
        settings = r.settings;
    }
    ASSERT_TRUE(QDir().rename(out, stick));
    {
        ProgramRun r(data.path(), kMorning.addDays(2), TGlobals::AddBackslash(stick));
        r.settings = settings;
        r.start(MsgButton::Yes); // the restore question's default
        ASSERT_TRUE(r.opened);
        ASSERT_EQ(r.host.tempRows.size(), 1);
        EXPECT_FALSE(r.host.tempRows[0].checked);
        EXPECT_EQ(LentIn(standard), QList<int>{1});
        QString folder;
        for (const QString &f : QDir(data.path()).entryList({"Biblioth_gefunden_*"}, QDir::Dirs))
            if (QFile::exists(QDir(data.filePath(f)).filePath("~MA000001.tmp")))
                folder = data.filePath(f);
        ASSERT_FALSE(folder.isEmpty());
        const QString aside = QDir(folder).filePath("~MA000001.tmp");
        const TempFileContent t = ReadTempImage(aside, ReadBytes(aside));
        ASSERT_TRUE(t.set);
        EXPECT_FALSE(t.set->FindExemplar(2)->Zurueck);
        EXPECT_TRUE(Texts(r.prompts).join('\n').contains(QDir::toNativeSeparators(folder)))
            << Texts(r.prompts).join('\n').toStdString();
        r.c.ReleaseLibrary();
        settings = r.settings;
    }
    ProgramRun r(data.path(), kMorning.addDays(3), TGlobals::AddBackslash(stick));
    r.settings = settings;
    r.start(MsgButton::No);
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.host.tempRows.isEmpty());
    EXPECT_EQ(LentIn(standard), QList<int>{1});
    r.c.ReleaseLibrary();
}

// A new library in an empty folder: the first run lends a copy and ends in
// a crash before its first save. The next start finds nothing but the
// temporary file its marker names: it starts the new library without a
// question and offers the file ticked, and the loan is in the library after
// the close.
TEST(LibraryHistory, ANewLibraryThatCrashedBeforeItsFirstSaveGetsItsLoansBack) {
    QTemporaryDir data;
    const QString standard = data.filePath("Biblioth.bd");
    const QString marker = LibraryMarker::markerPath(standard);
    {
        ProgramRun r(data.path(), kMorning);
        r.start(MsgButton::No);
        EXPECT_TRUE(r.prompts.shown.empty());
        ASSERT_EQ(Lend(r, 2), DataFileController::TempWrite::Written);
        const QByteArray left = ReadBytes(marker); // a crash
        r.c.ReleaseLibrary();
        ASSERT_TRUE(WriteBytes(marker, left));
    }
    {
        ProgramRun r(data.path(), kMorning.addSecs(600));
        r.start(MsgButton::No);
        EXPECT_TRUE(r.prompts.shown.empty()) << Texts(r.prompts).join('\n').toStdString();
        ASSERT_EQ(r.host.tempRows.size(), 1);
        EXPECT_TRUE(r.host.tempRows[0].checked);
        ASSERT_TRUE(!r.g.Modified || r.c.SaveWithBackups());
        r.c.ReleaseLibrary();
    }
    EXPECT_EQ(LentIn(standard), QList<int>{2});
    EXPECT_TRUE(QDir(data.path()).entryList({"*_gefunden*"}, QDir::Dirs | QDir::Files).isEmpty());
    ProgramRun r(data.path(), kMorning.addSecs(1200));
    r.start(MsgButton::No);
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.prompts.shown.empty());
    EXPECT_TRUE(r.host.tempRows.isEmpty());
    r.c.ReleaseLibrary();
}

// Two programs start a new library in one folder while no marker can be
// written (a full disk): neither sees the other. A saves its loan; B's loan
// then goes into a file of B's own at once, never into a temporary file that
// the next start would take over in place of the set A saved.
TEST(LibraryHistory, ABookingOfAnUnmarkedRunAfterAnotherProgramSavedIsKeptApart) {
    QTemporaryDir data;
    const QString standard = data.filePath("Biblioth.bd");
    FullDiskForMarkers full(data.path(), true);
    ProgramRun a(data.path(), kMorning), b(data.path(), kMorning);
    a.c.SetWorkplace({"PC-A", "lehrer", 4001});
    b.c.SetWorkplace({"PC-B", "lehrer", 4002});
    a.start(MsgButton::No);
    b.start(MsgButton::No);
    ASSERT_EQ(Lend(a, 1), DataFileController::TempWrite::Written);
    ASSERT_TRUE(a.c.SaveWithBackups());
    ASSERT_EQ(LentIn(standard), QList<int>{1});

    EXPECT_EQ(Lend(b, 2), DataFileController::TempWrite::Failed);
    EXPECT_FALSE(QFile::exists(data.filePath("~MA000001.tmp")));
    ASSERT_TRUE(b.c.SaveWithBackups()); // as the desk does after a failed temporary file
    ASSERT_NE(b.g.DataFilePath, standard);
    EXPECT_EQ(LentIn(b.g.DataFilePath), QList<int>{2});
    EXPECT_TRUE(Texts(b.prompts).join('\n').contains(QDir::toNativeSeparators(b.g.DataFilePath)));
    a.c.ReleaseLibrary();
    b.c.ReleaseLibrary();

    ProgramRun c(data.path(), kMorning.addSecs(600));
    c.start(MsgButton::No);
    ASSERT_TRUE(c.opened);
    EXPECT_TRUE(c.host.tempRows.isEmpty());
    EXPECT_EQ(LentIn(standard), QList<int>{1});
    c.c.ReleaseLibrary();
}

// The list of a line that has seen 10,000 saves: the next save adds its
// state as number 10,001, and the oldest goes, so the list keeps the last
// 10,000. A copy written at the first number then lies before the list (an
// earlier state); one at a number the list holds with another state, or
// past its end, is not known. The file cut short anywhere, also at the end
// of an entry, reads as none.
TEST(LibraryHistory, TheListKeepsTheLast10000StatesAndACutFileReadsAsNone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Biblioth.verlauf");
    const auto stamp = [](qint64 n) {
        ContentStamp s;
        s.exists = true;
        s.size = 1000 + n;
        s.hash = 0x9e3779b97f4a7c15ULL * quint64(n);
        return s;
    };
    LibraryHistory full;
    full.line = "abc";
    full.began = LibraryHistory::Began::NewLibrary;
    full.when = QDateTime(QDate(2026, 9, 1), QTime(8, 0));
    for (qint64 n = 1; n <= LibraryHistory::kMaxEntries; ++n)
        full.entries << LibraryHistory::Entry{n, stamp(n).size, stamp(n).hash};
    full.size = stamp(LibraryHistory::kMaxEntries).size;
    full.hash = stamp(LibraryHistory::kMaxEntries).hash;
    ASSERT_TRUE(WriteLibraryHistory(DefaultFileOps(), path, full));

    HistoryWrite w;
    w.file = path;
    w.before = stamp(LibraryHistory::kMaxEntries);
    w.written = stamp(LibraryHistory::kMaxEntries + 1);
    w.when = full.when;
    w.run(DefaultFileOps());
    ASSERT_TRUE(w.ok);
    const std::optional<LibraryHistory> h = ReadLibraryHistory(DefaultFileOps(), path);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->line, "abc");
    ASSERT_EQ(h->entries.size(), LibraryHistory::kMaxEntries);
    EXPECT_EQ(h->entries.first().number, 2);
    EXPECT_EQ(h->newestNumber(), LibraryHistory::kMaxEntries + 1);
    EXPECT_TRUE(h->heldBy(w.written));
    using Told = LibraryHistory::Told;
    const struct {
        HistoryPlace place;
        ContentStamp state;
        Told told;
    } copies[] = {
        {{"abc", 1}, stamp(999), Told::Earlier},
        {{"abc", 5000}, stamp(5000), Told::Earlier},
        {{"abc", 5000}, stamp(5001), Told::NotKnown},
        {{"abc", LibraryHistory::kMaxEntries + 2}, stamp(7), Told::NotKnown},
        {{"abc", 0}, stamp(7), Told::Earlier},
        {{"xyz", 5000}, stamp(5000), Told::OtherLine},
    };
    for (const auto &c : copies)
        EXPECT_EQ(h->tell(c.place, c.state.size, c.state.hash), c.told) << c.place.number;

    const QByteArray bytes = ReadBytes(path);
    const qsizetype entryEnd = bytes.lastIndexOf("\nPruefsumme=") + 1;
    for (const qsizetype cut : {qsizetype(40), bytes.size() / 2, entryEnd, bytes.size() - 1}) {
        ASSERT_TRUE(WriteBytes(path, bytes.left(cut)));
        EXPECT_FALSE(ReadLibraryHistory(DefaultFileOps(), path)) << cut;
    }
}

// What an installation keeps of a history: its bytes, then the states its
// saves added. A line cut short by a crash, or one that does not go on by
// one, ends what is read; bytes not of the numbered form read as none.
TEST(LibraryHistory, TheKeptHistoryIsItsBytesAndTheStatesAddedSince) {
    LibraryHistory h;
    h.line = "abc";
    h.began = LibraryHistory::Began::NewLibrary;
    h.when = QDateTime(QDate(2026, 9, 1), QTime(8, 0));
    h.entries = {{1, 100, 0x11}, {2, 200, 0x22}};
    h.size = 200;
    h.hash = 0x22;
    QTemporaryDir dir;
    const QString path = dir.filePath("Biblioth.verlauf");
    ASSERT_TRUE(WriteLibraryHistory(DefaultFileOps(), path, h));
    const QByteArray bytes = ReadBytes(path);
    const struct {
        QByteArray added;
        qint64 newest;
        qsizetype count;
    } cases[] = {
        {"", 2, 0},
        {"+3=300:33\n+4=400:44\n", 4, 2},
        {"+3=300:33\n+4=400:4", 3, 1},       // cut short
        {"+3=300:33\n+5=500:55\n", 3, 1},    // not on by one
        {"+3=300:33\nPruefsumme=0\n", 3, 1}, // anything else
    };
    for (const auto &c : cases) {
        const std::optional<KeptHistory> k = ParseKeptHistory(bytes + c.added);
        ASSERT_TRUE(k) << c.added.constData();
        EXPECT_EQ(k->history.newestNumber(), c.newest) << c.added.constData();
        EXPECT_EQ(k->history.entries.size(), c.newest) << c.added.constData();
        EXPECT_EQ(k->added, c.count) << c.added.constData();
        EXPECT_TRUE(k->history.heldBy(ContentStamp{true, c.newest * 100, quint64(c.newest * 0x11), {}}))
            << c.added.constData();
    }
    EXPECT_FALSE(ParseKeptHistory(bytes.left(bytes.size() - 2) + "+3=300:33\n"));
    EXPECT_FALSE(ParseKeptHistory(QByteArray()));
}
