// Whose a file is, as a school meets it: two libraries in one data folder
// and a crash, two backup sticks used in turn and a lost library, a copy on
// the stick that this installation did not write. Each followed through
// restarts, since a loss shows only later.

#include "RecordsPrint.h"
#include "TwoProgramsSupport.h"

#include "records/DataFileCandidates.h"
#include "records/LibraryInUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A library of its own beside the school's: "Jahr2.bd" with the set
// "DE000012", opened by another computer.
struct SecondLibrary {
    Computer y;
    explicit SecondLibrary(const QString &shared, bool made = false) : y(shared, "PC-BUECHEREI") {
        y.g.DefName = "Jahr2.bd";
        y.g.DataFilePath = y.g.StandardFilePath();
        if (made)
            return;
        TestWorld t;
        t.addSet("DE000012", 30, "Deutsch 12");
        t.addSchueler(1, "Ben", "Kurz", "12");
        EXPECT_TRUE(
            SaveDataFile(*t.g, QDir(shared).filePath("Jahr2.bd"), DefaultFileOps(), nullptr));
    }
    // Lends copy `nr` of "DE000012" as the desk does.
    void lend(int nr) {
        TBuchSatz *set = y.g.Buchliste.FindBySignatur("DE000012");
        ASSERT_NE(set, nullptr);
        set->FindExemplar(nr)->Ausleihen(1, Day(2026, 12, 14));
        ASSERT_EQ(y.c.SaveTempFile(*set), DataFileController::TempWrite::Written);
        y.g.Modified = true;
    }
};
// A run of the school's library that lends copy `nr` (so far only in its
// temporary file) and crashes.
void CrashAfterLoan(const QString &shared, int nr) {
    Computer x(shared, "PC-AUSGABE", "mueller");
    x.start();
    x.lend(nr);
    x.crash();
}
// The next run declines the recovery window ("Abbrechen"); then `change`
// (a loan, a command that saves) changes the declined file's set, which sets
// it aside, and the program ends while it says so: its marker is left as it
// was then.
void EndWhileSayingWhatWasSetAside(const QString &shared,
                                   const std::function<void(Computer &)> &change) {
    const QString marker = LibraryMarker::markerPath(QDir(shared).filePath("Biblioth.bd"));
    QByteArray whileSaid;
    {
        Computer x(shared, "PC-AUSGABE", "mueller");
        x.host.tempOk = false;
        x.start();
        ASSERT_EQ(x.host.tempRows.size(), 1);
        x.prompts.onMessage = [&](const MessageRequest &) { whileSaid = ReadBytes(marker); };
        change(x);
        ASSERT_EQ(x.prompts.shown.size(), 1u);
        x.crash();
    }
    ASSERT_TRUE(WriteBytes(marker, whileSaid));
}
} // namespace

// Two libraries in use in one data folder (two computers, or two users of
// one computer). Y has "Jahr2.bd" open and saved a loan; X has
// "Biblioth.bd" open, lends a copy (so far only in its temporary file) and
// crashes. X's loan goes back to X alone: at X's next
// start, also while Y still runs, and never into Y's library when Y starts
// again first.
TEST(WhoseFile, ACrashedLibrarysBookingsGoBackToItAlone) {
    struct Case {
        const char *what;
        bool oneComputer; // two users of one computer, else two computers
        bool yFirst;      // Y starts again before X does
    };
    const Case cases[] = {{"one computer, Y starts again first", true, true},
                          {"one computer, X starts again while Y runs", true, false},
                          {"two computers, Y starts again first", false, true},
                          {"two computers, X starts again while Y runs", false, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const bool yFirst = k.yFirst;
        const char *xComputer = k.oneComputer ? "PC-BUECHEREI" : "PC-AUSGABE";
        SchoolFolder school;
        const QString shared = school.shared.path();
        auto second = std::make_unique<SecondLibrary>(shared);
        second->y.start();
        ASSERT_TRUE(second->y.opened);
        second->lend(5);
        ASSERT_TRUE(second->y.c.SaveWithBackups());

        {
            Computer x(shared, xComputer, "mueller");
            x.start();
            ASSERT_TRUE(x.opened);
            x.lend(2);
            x.crash();
        }
        const QString temp = QDir(shared).filePath("~MA000001.tmp");
        const QByteArray xLoan = ReadBytes(temp);
        ASSERT_FALSE(xLoan.isEmpty());

        if (yFirst) {
            EXPECT_TRUE(second->y.close());
            second = std::make_unique<SecondLibrary>(shared, true);
            second->y.start();
            ASSERT_TRUE(second->y.opened);
            EXPECT_TRUE(second->y.host.tempRows.isEmpty());
            EXPECT_TRUE(second->y.prompts.shown.empty());
            EXPECT_TRUE(second->y.close());
            EXPECT_EQ(ReadBytes(temp), xLoan);
        }
        Computer x(shared, xComputer, "mueller");
        x.start(); // the recovery window's default: the newer file ticked, OK
        ASSERT_TRUE(x.opened);
        ASSERT_EQ(x.host.tempRows.size(), 1);
        EXPECT_EQ(x.host.tempRows[0].path, temp);
        EXPECT_TRUE(x.prompts.shown.empty());
        EXPECT_TRUE(x.close());
        EXPECT_EQ(LentIn(school.standard), QList<int>{2});
        if (!yFirst) {
            EXPECT_TRUE(second->y.close());
        }
        EXPECT_EQ(LentIn(QDir(shared).filePath("Jahr2.bd"), "DE000012", 30), QList<int>{5});
        EXPECT_TRUE(LentIn(QDir(shared).filePath("Jahr2.bd")).isEmpty()); // none of X's
        EXPECT_FALSE(QFile::exists(temp));
    }
}

// A temporary file that no marker names (left by an earlier version) in a
// folder where two libraries are in use may be either's: it is offered to
// neither, kept as it is, and said with its date and what it holds that the
// library lacks (the loans and returns with the borrower's number, the
// special entries), so that the librarian can enter it. One file is spoken
// of as one.
TEST(WhoseFile, ATemporaryFileNoMarkerNamesIsKeptWhereTwoLibrariesAreInUse) {
    const QString kept =
        QString::fromUtf8(" Dort liegt oder lag auch eine andere Buchdatei, zu der sie gehören ");
    const QString lacking =
        QString::fromUtf8(", mit diesen Buchungen, die in den geladenen Daten fehlen:\r    ");
    const QString enter = QString::fromUtf8(
        " ist das ihrer letzten Buchung. Gehören ihre Buchungen zu der geöffneten Buchdatei, "
        "tragen Sie sie auf der Registerkarte \"Person & Buch\" nach, soweit sie seitdem nicht "
        "anders gebucht wurden. Löschen Sie danach die ");
    const QString untilThen = QString::fromUtf8(
        ", während das Programm beendet ist. Bis dahin erscheint dieser Hinweis bei jedem Start.");
    struct Case {
        const char *what;
        bool two; // a return and a special entry besides the loan
        QString text;
    };
    const Case cases[] = {
        {"one file", false,
         QString::fromUtf8("\rliegt eine Zwischendatei, die keiner Buchdatei zugeordnet ist.") +
             kept +
             QString::fromUtf8("könnte; deshalb wird sie nicht übernommen und bleibt unverändert "
                               "erhalten:\r\r~MA000001.tmp (Buchsatz MA000001) vom 14.12.2026, "
                               "07:50:00") +
             lacking +
             QString::fromUtf8("Exemplar MA000001-0003 an Schülernummer 1 ausgeliehen am "
                               "14.12.2026\r\rDas Datum der Zwischendatei") +
             enter + "Zwischendatei" + untilThen},
        {"two files", true,
         QString::fromUtf8("\rliegen Zwischendateien, die keiner Buchdatei zugeordnet sind.") +
             kept +
             QString::fromUtf8("könnten; deshalb werden sie nicht übernommen und bleiben "
                               "unverändert erhalten:\r\r~MA000001.tmp (Buchsatz MA000001) vom "
                               "14.12.2026, 07:50:00") +
             lacking +
             QString::fromUtf8("Exemplar MA000001-0002 von Schülernummer 1 zurückgegeben am "
                               "14.12.2026\r    Exemplar MA000001-0003 an Schülernummer 1 "
                               "ausgeliehen am 14.12.2026\r~Sondr.tmp (Sondereinträge) vom "
                               "14.12.2026, 07:55:00") +
             lacking +
             QString::fromUtf8("Sondereintrag zu Exemplar MA000001-0004, Schülernummer 1, vom "
                               "14.12.2026\r\rDas Datum einer Zwischendatei") +
             enter + "Zwischendateien" + untilThen},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        SchoolFolder school;
        const QString shared = school.shared.path();
        // Copy 2 lent in the library, in the two-file case.
        TestWorld t;
        t.addSet("MA000001", 6, "Mathematik 7");
        t.addSchueler(1, "Anna", "Berg", "7a");
        TBuchSatz *set = t.g->Buchliste.FindBySignatur("MA000001");
        if (k.two) {
            set->FindExemplar(2)->Ausleihen(1, Day(2026, 12, 10));
            ASSERT_TRUE(SaveDataFile(*t.g, school.standard, DefaultFileOps(), nullptr));
            SetFileTime(school.standard, kMorning.addDays(-1));
            set->FindExemplar(2)->Zurueckgeben(Day(2026, 12, 14));
        }
        SecondLibrary second(shared);
        second.y.start();
        ASSERT_TRUE(second.y.opened);

        const QString temp = QDir(shared).filePath("~MA000001.tmp");
        set->FindExemplar(3)->Ausleihen(1, Day(2026, 12, 14));
        ASSERT_TRUE(WriteBytes(temp, TempFileImage(*set)));
        SetFileTime(temp, kMorning.addSecs(-600));
        if (k.two) {
            t.g->Sonderliste.Add(std::make_unique<TSoEintrag>(
                "MA000001", 4, 1, 0, Day(2026, 12, 14), 1, 65535, "fehlt", 0, 1));
            const QString sondr = QDir(shared).filePath("~Sondr.tmp");
            ASSERT_TRUE(WriteBytes(sondr, SonderTempFileImage(*t.g)));
            SetFileTime(sondr, kMorning.addSecs(-300));
        }
        const QByteArray left = ReadBytes(temp);
        Computer x(shared, "PC-AUSGABE", "mueller");
        x.start();
        ASSERT_TRUE(x.opened);
        EXPECT_TRUE(x.host.tempRows.isEmpty());
        ASSERT_EQ(x.prompts.shown.size(), 1u);
        EXPECT_EQ(x.prompts.shown[0].text,
                  "Im Datenordner\r" + QDir::toNativeSeparators(x.g.DatenPfad) + k.text)
            << x.prompts.shown[0].text.toStdString();
        // A loan of that set goes into the library at once.
        TBuchSatz *lent = x.g.Buchliste.FindBySignatur("MA000001");
        lent->FindExemplar(1)->Ausleihen(1, Day(2026, 12, 14));
        EXPECT_EQ(x.c.SaveTempFile(*lent), DataFileController::TempWrite::Failed);
        ASSERT_TRUE(x.c.SaveWithBackups());
        EXPECT_TRUE(x.close());
        EXPECT_TRUE(second.y.close());
        EXPECT_EQ(ReadBytes(temp), left);
        EXPECT_EQ(LentIn(school.standard), (k.two ? QList<int>{1, 2} : QList<int>{1}));
    }
}

// Two sticks used in turn for the second copy, then the library file is
// lost. The next start, with the first stick, offers the newest file it can
// see (a backup, older than the other stick's copy) and says where and when
// the newest copy went; the default answer restores the backup. When the
// other stick comes back, its newer copy is kept under a name of its own
// and said, and the copy goes beside it.
TEST(WhoseFile, ARestoreKeepsTheNewerCopyOnTheOtherStick) {
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0));
    QTemporaryDir data, drawer;
    WriteLibrary(data.filePath("Biblioth.bd"), "Tag 0", start.addDays(-1));
    const QString drive = drawer.filePath("E");
    const QString copy = QDir(drive).filePath("Biblioth.bd");
    MemorySettingsStore settings;
    QString newestStamp;
    auto day = [&](int n, const char *stick, MsgButton answer) -> std::unique_ptr<ProgramRun> {
        QDir().mkpath(drawer.filePath(stick));
        EXPECT_TRUE(QDir().rename(drawer.filePath(stick), drive));
        auto r = std::make_unique<ProgramRun>(data.path(), start.addDays(n),
                                              TGlobals::AddBackslash(drive));
        r->settings = settings;
        r->start(answer);
        return r;
    };
    auto endDay = [&](ProgramRun &r, const char *stick) {
        r.c.ReleaseLibrary();
        settings = r.settings;
        EXPECT_TRUE(QDir().rename(drive, drawer.filePath(stick)));
    };
    for (int n = 0; n < 2; ++n) {
        const char *stick = n == 0 ? "A" : "B";
        auto r = day(n, stick, MsgButton::No);
        ASSERT_TRUE(r->opened);
        r->save(QStringLiteral("Tag %1a").arg(n));
        r->save(QStringLiteral("Tag %1b").arg(n));
        EXPECT_TRUE(r->prompts.shown.empty());
        newestStamp = StampOf(copy);
        endDay(*r, stick);
    }
    ASSERT_TRUE(QFile::remove(data.filePath("Biblioth.bd")));

    auto r2 = day(2, "A", MsgButton::Yes); // the question's default
    ASSERT_TRUE(r2->opened);
    ASSERT_FALSE(r2->prompts.shown.empty());
    EXPECT_TRUE(r2->prompts.shown[0].text.contains(
        "Die neueste Sicherungskopie, die dieses Programm von der Buchdatei geschrieben hat, ist "
        "nicht darunter: Sie wurde am " +
        newestStamp + " nach\r" + QDir::toNativeSeparators(copy) + "\rgeschrieben."));
    EXPECT_EQ(Marker(data.filePath("Biblioth.bd")), "Tag 1a");
    r2->save("Tag 2a");
    EXPECT_EQ(r2->prompts.shown.size(), 1u);
    endDay(*r2, "A");

    auto r3 = day(3, "B", MsgButton::No);
    ASSERT_TRUE(r3->opened);
    r3->save("Tag 3a");
    const QString kept = QDir(drive).filePath("Biblioth_gefunden.bd");
    ASSERT_EQ(r3->prompts.shown.size(), 1u);
    EXPECT_EQ(r3->prompts.shown[0].text,
              NewerCopyKeptText(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(kept),
                                newestStamp));
    EXPECT_EQ(Marker(kept), "Tag 1b");
    EXPECT_EQ(Marker(copy), "Tag 3a");
    // Said once: the next save writes the copy as usual.
    r3->save("Tag 3b");
    EXPECT_EQ(r3->prompts.shown.size(), 1u);
    EXPECT_EQ(Marker(kept), "Tag 1b");
    EXPECT_EQ(Marker(copy), "Tag 3b");
    endDay(*r3, "B");
}

// The library file is lost, and the backup-copy folder holds a complete
// copy newer than every backup that this installation did not write (an
// earlier version's, or settings lost with the computer). The restore
// question lists it with its date and does not offer it; the default answer
// restores the newest backup, and the copy stays as it is.
TEST(WhoseFile, ACopyThisInstallationDidNotWriteIsListedNeverOffered) {
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    QTemporaryDir data, stick;
    WriteLibrary(data.filePath("Biblioth.bd"), "Tag 0", now.addDays(-2));
    {
        ProgramRun r(data.path(), now.addDays(-1));
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        r.save("Tag 1a");
        r.save("Tag 1b");
        r.c.ReleaseLibrary();
    }
    ASSERT_TRUE(QFile::remove(data.filePath("Biblioth.bd")));
    const QString foreign = stick.filePath("Biblioth.bd");
    WriteLibrary(foreign, "fremd", QDateTime::currentDateTime().addSecs(3600));
    const QByteArray foreignBytes = ReadBytes(foreign);

    ProgramRun r(data.path(), now, TGlobals::AddBackslash(stick.path()));
    r.start(MsgButton::Yes);
    ASSERT_TRUE(r.opened);
    ASSERT_FALSE(r.prompts.shown.empty());
    const QString &question = r.prompts.shown[0].text;
    EXPECT_TRUE(question.contains(
        "Im Ordner für die Sicherungskopie liegt außerdem eine vollständige Buchdatei, die "
        "dieses Programm nicht selbst geschrieben hat. Sie wird nicht angeboten, kann aber "
        "neuere Daten enthalten:\r\r" +
        QDir::toNativeSeparators(foreign) + " vom " + StampOf(foreign) + "\r"));
    EXPECT_EQ(Marker(data.filePath("Biblioth.bd")), "Tag 1a");
    r.save("Tag 2");
    EXPECT_EQ(ReadBytes(foreign), foreignBytes);
    r.c.ReleaseLibrary();
}

// The library file is lost while another program holds another library in
// the folder, with a booking in a temporary file. The restore question
// counts only the temporary files this library's start will show: its own,
// left by its crash, and never the other library's.
TEST(WhoseFile, TheRestoreQuestionCountsOnlyTheTemporaryFilesItShows) {
    for (const bool ownLeft : {false, true}) {
        SCOPED_TRACE(ownLeft ? "its own crash left one" : "none of its own");
        SchoolFolder school;
        const QString shared = school.shared.path();
        {
            Computer x(shared, "PC-AUSGABE", "mueller");
            x.start();
            ASSERT_TRUE(x.opened);
            x.lend(1);
            ASSERT_TRUE(x.c.SaveWithBackups());
            x.lend(3);
            ASSERT_TRUE(x.c.SaveWithBackups());
            if (ownLeft) {
                x.lend(2);
                x.crash();
            } else {
                EXPECT_TRUE(x.close());
            }
        }
        SecondLibrary second(shared);
        second.y.start();
        ASSERT_TRUE(second.y.opened);
        second.lend(7);
        ASSERT_TRUE(QFile::remove(school.standard));

        Computer x(shared, "PC-AUSGABE", "mueller");
        x.start({MsgButton::Yes});
        ASSERT_TRUE(x.opened);
        ASSERT_FALSE(x.prompts.shown.empty());
        EXPECT_EQ(x.prompts.shown[0].text.contains("Außerdem liegen dort eine Zwischendatei"),
                  ownLeft);
        EXPECT_FALSE(x.prompts.shown[0].text.contains("Zwischendateien mit"));
        EXPECT_EQ(x.host.tempRows.size(), ownLeft ? 1 : 0);
        EXPECT_TRUE(x.close());
        const QList<int> lent = ownLeft ? QList<int>{1, 2, 3} : QList<int>{1};
        EXPECT_EQ(LentIn(school.standard), lent);
        EXPECT_TRUE(second.y.close());
        EXPECT_EQ(LentIn(QDir(shared).filePath("Jahr2.bd"), "DE000012", 30), QList<int>{7});
    }
}

// "Abbrechen" in the recovery window, then a new library in the same folder
// whose first save fails (a full disk): the run stays on its library, the
// declined temporary file stays where it was, and the next start offers it
// again.
TEST(WhoseFile, ANewLibraryThatCannotBeSavedMovesNothingOfTheOldOne) {
    SchoolFolder school;
    const QString shared = school.shared.path();
    CrashAfterLoan(shared, 4);
    const QString temp = QDir(shared).filePath("~MA000001.tmp");
    const QByteArray loan = ReadBytes(temp);
    FaultyFileOps full;
    {
        Computer x(shared, "PC-AUSGABE", "mueller", &full);
        x.host.tempOk = false; // "Abbrechen"
        x.start();
        ASSERT_TRUE(x.opened);
        ASSERT_EQ(x.host.tempRows.size(), 1);
        full.fault = FaultyFileOps::Fault::Create;
        full.fromThenOn = true;
        full.onlyPathPart = "Jahr2";
        const QString marker = LibraryMarker::markerPath(school.standard);
        const QByteArray held = ReadBytes(marker);
        const QString title = x.host.title;
        EXPECT_EQ(x.c.MakeNewLibrary(QDir(shared).filePath("Jahr2.bd")),
                  DataFileController::NewLibrary::Failed);
        // The run is on its library as before.
        EXPECT_EQ(x.g.StandardFilePath(), school.standard);
        EXPECT_EQ(x.g.DataFilePath, school.standard);
        EXPECT_EQ(x.host.title, title);
        EXPECT_EQ(ReadBytes(marker), held);
        EXPECT_FALSE(QFile::exists(LibraryMarker::markerPath(QDir(shared).filePath("Jahr2.bd"))));
        EXPECT_EQ(ReadBytes(temp), loan);
        EXPECT_TRUE(QDir(shared).entryList({"*_gefunden_*"}, QDir::Dirs).isEmpty());
        EXPECT_TRUE(x.close());
    }
    {
        Computer x(shared, "PC-AUSGABE", "mueller");
        x.start(); // the default: the newer file ticked, OK
        ASSERT_EQ(x.host.tempRows.size(), 1);
        x.lend(5);
        EXPECT_TRUE(x.close());
    }
    EXPECT_EQ(LentIn(school.standard), (QList<int>{4, 5}));
    Computer x(shared, "PC-AUSGABE", "mueller");
    x.startQuietlyAndLend(6);
    EXPECT_EQ(LentIn(school.standard), (QList<int>{4, 5, 6}));
}

// The library file put back to an older state while this program was closed
// (a backup copied over it by hand, or restored by the program on another
// computer): the start says that the stick's copy may be newer than the
// library, and the next save keeps it. What is said is what is known: with
// the library's history, that the library was changed outside the program;
// without it (gone with the hand copy), what the backups show.
TEST(WhoseFile, ALibraryPutBackByHandKeepsTheNewerCopy) {
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0));
    for (const bool history : {true, false}) {
        SCOPED_TRACE(history ? "with the library's history" : "without a history");
        QTemporaryDir data, stick;
        WriteLibrary(data.filePath("Biblioth.bd"), "Tag 0", start.addDays(-1));
        const QString copy = stick.filePath("Biblioth.bd");
        MemorySettingsStore settings;
        WorkADay(settings, data.path(), start, TGlobals::AddBackslash(stick.path()),
                 {"Tag 1a", "Tag 1b"});
        const QString stamp = StampOf(copy);
        const QString standard = data.filePath("Biblioth.bd");
        ASSERT_TRUE(QFile::remove(standard));
        if (!history) {
            ASSERT_TRUE(QFile::remove(data.filePath("Biblioth.verlauf")));
        }
        // (a copy keeps the file's last-write time, as the Windows Explorer's does)
        ASSERT_TRUE(QFile::copy(data.filePath("Biblioth.~ B"), standard));
        QFile put(standard);
        ASSERT_TRUE(put.open(QIODevice::ReadWrite));
        ASSERT_TRUE(put.setFileTime(QFileInfo(data.filePath("Biblioth.~ B")).lastModified(),
                                    QFileDevice::FileModificationTime));
        put.close();
        ASSERT_EQ(Marker(standard), "Tag 1a");

        ProgramRun r(data.path(), start.addDays(1), TGlobals::AddBackslash(stick.path()));
        r.settings = settings;
        r.start(MsgButton::No);
        ASSERT_TRUE(r.opened);
        // Said when the library is read, and again where the copy goes.
        ASSERT_EQ(r.prompts.shown.size(), 1u);
        // (no restore is claimed that the program cannot know of)
        const QString copies =
            "\r\rDie zusätzliche Sicherungskopie, die dieses Programm geschrieben hat,\r" +
            QDir::toNativeSeparators(copy) + " vom " + stamp +
            "\rkann Ausleihen und Änderungen enthalten, die in der Buchdatei fehlen. Sie "
            "wird nicht überschrieben: Das nächste Speichern mit dem Datenträger, auf dem "
            "sie liegt, bewahrt sie unter einem eigenen Namen auf. Dann können Sie sie mit "
            "\"Öffnen ...\" ansehen und fehlende Ausleihen nachtragen.";
        if (history) {
            EXPECT_EQ(r.prompts.shown[0].caption, "Buchdatei außerhalb des Programms verändert");
            EXPECT_EQ(r.prompts.shown[0].text,
                      "Die Standard-Buchdatei\r" + QDir::toNativeSeparators(standard) +
                          "\renthält nicht den Stand, mit dem dieses Programm sie zuletzt "
                          "gespeichert hat: Sie wurde seitdem außerhalb des Programms verändert, "
                          "zum Beispiel von Hand durch eine andere Datei ersetzt oder von einer "
                          "früheren Version des Programms gespeichert, oder ein Speichern wurde "
                          "durch einen Absturz des Programms oder des Computers oder durch einen "
                          "Stromausfall unterbrochen, oder der Verlauf der Buchdatei konnte nach "
                          "dem Speichern nicht geschrieben werden (etwa weil der Datenträger voll "
                          "war)." +
                          copies);
        } else {
            // (without its history, the one this installation keeps lists the
            // state put back as an earlier one; how it came back it cannot tell)
            EXPECT_EQ(r.prompts.shown[0].caption, "Buchdatei auf einem früheren Stand");
            EXPECT_EQ(r.prompts.shown[0].text,
                      "Die Standard-Buchdatei\r" + QDir::toNativeSeparators(standard) +
                          "\renthält nicht mehr den Stand, den dieses Programm zuletzt "
                          "gespeichert oder gelesen hat, sondern einen früheren Stand ihres "
                          "Verlaufs: Sie wurde danach auf einen früheren Stand zurückgesetzt, "
                          "zum Beispiel aus einer Sicherung, oder ein früherer Stand wurde "
                          "erneut gespeichert. Die Datei, in der das Programm den Verlauf der "
                          "Buchdatei festhält, fehlt oder ist nicht lesbar." +
                          copies);
        }
        r.save("Tag 2");
        const QString kept = stick.filePath("Biblioth_gefunden.bd");
        ASSERT_EQ(r.prompts.shown.size(), 2u);
        // Shown once the file is kept, before the new copy is written: it says
        // which of the two files is the current copy.
        EXPECT_EQ(r.prompts.shown[1].text,
                  "Die zusätzliche Sicherungskopie\r" + QDir::toNativeSeparators(copy) + "\rvom " +
                      stamp +
                      " enthält einen Stand dieser Buchdatei, den die Buchdatei selbst "
                      "möglicherweise nicht mehr enthält: Dass die Buchdatei von diesem "
                      "Stand aus weitergeführt wurde, lässt sich nicht feststellen. Damit "
                      "dieser Stand "
                      "nicht verloren geht, wurde die Sicherungskopie unter dem Namen\r" +
                      QDir::toNativeSeparators(kept) +
                      "\raufbewahrt. Die aufbewahrte Datei kann Ausleihen und Änderungen "
                      "enthalten, die in der aktuellen Buchdatei fehlen; Sie können sie mit "
                      "\"Öffnen ...\" ansehen.\r\rDie aktuelle Sicherungskopie ist weiterhin\r" +
                      QDir::toNativeSeparators(copy) +
                      "\rSie wird mit diesem und jedem weiteren Speichern neu geschrieben.");
        EXPECT_EQ(Marker(kept), "Tag 1b");
        EXPECT_EQ(Marker(copy), "Tag 2");
        r.c.ReleaseLibrary();
    }
}

// The program ends while it says where it set files aside (a declined
// temporary file whose set a command changed): the next start of the
// library says where they are and offers the temporary file from where it
// lies, without a tick, also while another library is in use in the folder.
// Without a tick it stays there and is not offered again; ticked, its loan
// comes back and stays through a save and a restart.
TEST(WhoseFile, FilesSetAsideByARunThatEndedBeforeSayingItAreOfferedByTheNextStart) {
    for (const bool otherLibrary : {false, true}) {
        for (const bool tick : {false, true}) {
            SCOPED_TRACE(std::string(otherLibrary ? "another library in use, " : "") +
                         (tick ? "ticked" : "as offered"));
            SchoolFolder school;
            const QString shared = school.shared.path();
            std::unique_ptr<SecondLibrary> second;
            if (otherLibrary) {
                second = std::make_unique<SecondLibrary>(shared);
                second->y.start();
                ASSERT_TRUE(second->y.opened);
                second->lend(5);
                ASSERT_TRUE(second->y.c.SaveWithBackups());
            }
            CrashAfterLoan(shared, 4);
            EndWhileSayingWhatWasSetAside(shared, [](Computer &x) {
                x.g.Buchliste.FindBySignatur("MA000001")->Titel = "Mathematik 7 (neu)";
                EXPECT_TRUE(x.c.SaveWithBackups());
            });
            const QStringList found = QDir(shared).entryList({"Biblioth_gefunden_*"}, QDir::Dirs);
            ASSERT_EQ(found.size(), 1);
            const QString folder = QDir::toNativeSeparators(QDir(shared).filePath(found[0]));
            const QString setAside = QDir(shared).filePath(found[0] + "/~MA000001.tmp");
            const QByteArray loan = ReadBytes(setAside);
            ASSERT_FALSE(loan.isEmpty());
            const QString shown = QDir::toNativeSeparators(found[0] + "/~MA000001.tmp");

            Computer x(shared, "PC-AUSGABE", "mueller");
            x.ProgramRun::start(MsgButton::No, tick);
            ASSERT_TRUE(x.opened);
            ASSERT_EQ(x.prompts.shown.size(), 1u);
            EXPECT_EQ(
                x.prompts.shown[0].text,
                "Der letzte Programmlauf mit der Buchdatei\r" +
                    QDir::toNativeSeparators(school.standard) +
                    QString::fromUtf8(
                        "\rhat Dateien beiseitegelegt und wurde beendet, bevor er das melden "
                        "konnte. Sie liegen unverändert an diesen Stellen:\r\r") +
                    folder +
                    QString::fromUtf8(
                        "\r\rSie können Ausleihen oder Änderungen enthalten, die in der "
                        "Buchdatei fehlen. Eine Buchdatei (.bd) können Sie mit \"Öffnen ...\" "
                        "ansehen und mit \"Datei als Standard-Buchdatei einrichten ...\" zur "
                        "Standard-Buchdatei machen. Die Zwischendatei ") +
                    shown +
                    QString::fromUtf8(
                        " bietet Ihnen das Fenster \"Achtung: Zwischengespeicherte Dateien "
                        "gefunden!\" ohne Häkchen an, sobald die Buchdatei geöffnet ist. Ohne "
                        "Häkchen bleibt sie, wo sie "
                        "liegt, und wird nicht wieder angeboten. Mit Häkchen ersetzt sie die "
                        "Daten ihres Buchsatzes: Was seit ihrem Datum in diesem Buchsatz gebucht "
                        "wurde, tragen Sie danach noch einmal ein."));
            ASSERT_EQ(x.host.tempRows.size(), 1);
            EXPECT_EQ(x.host.tempRows[0].path, setAside);
            EXPECT_FALSE(x.host.tempRows[0].checked);
            EXPECT_EQ(
                x.host.tempLabel1,
                QString::fromUtf8(
                    "Die hier angezeigten Dateien enthalten geänderte Ausleihen oder "
                    "Sondereinträge,\rdiese Dateien wären bei regulärem Beenden gelöscht worden. "
                    "\rDies deutet auf einen ungewollten Programmabbruch mit unvollständig "
                    "gespeicherten Daten hin!\r\rDateien mit gesetztem Häkchen werden mit OK in "
                    "Ihren Datenstand übernommen,\rsie ersetzen dabei die entsprechenden bisher "
                    "geladenen Daten;\rDie Datei ") +
                    shown +
                    QString::fromUtf8(" hat ein früherer Programmlauf beiseitegelegt: Ohne "
                                      "Häkchen bleibt sie unverändert, wo sie liegt, und wird "
                                      "nicht wieder angeboten."));
            EXPECT_TRUE(x.close());
            EXPECT_EQ(ReadBytes(setAside), loan); // where it lay, either way
            const QList<int> lent = tick ? QList<int>{4} : QList<int>{};
            EXPECT_EQ(LentIn(school.standard), lent);

            // Said once, offered once; what was taken over stays.
            Computer again(shared, "PC-AUSGABE", "mueller");
            again.start();
            EXPECT_TRUE(again.prompts.shown.empty());
            EXPECT_TRUE(again.host.tempRows.isEmpty());
            // (ticked, it replaced its set as it held it: with the title of then)
            EXPECT_EQ(again.g.Buchliste.FindBySignatur("MA000001")->Titel,
                      tick ? "Mathematik 7" : "Mathematik 7 (neu)");
            EXPECT_TRUE(again.close());
            EXPECT_EQ(LentIn(school.standard), lent);
            EXPECT_EQ(ReadBytes(setAside), loan);
            if (second) {
                EXPECT_TRUE(second->y.close());
                EXPECT_EQ(LentIn(QDir(shared).filePath("Jahr2.bd"), "DE000012", 30), QList<int>{5});
            }
        }
    }
}

// The library changes to another one of its folder while a temporary file
// of the first one, declined at start, is still there: it is set aside into
// a folder named after its library and said with what it holds that its
// library lacks (told against that library's file, not the one open now),
// and what to do with it.
TEST(WhoseFile, AnotherLibrarysTemporaryFileSetAsideIsToldAgainstItsOwnLibrary) {
    SchoolFolder school;
    const QString shared = school.shared.path();
    CrashAfterLoan(shared, 4);
    WriteSchoolLibrary(QDir(shared).filePath("Jahr2.bd"));
    Computer x(shared, "PC-AUSGABE", "mueller");
    x.host.tempOk = false; // "Abbrechen"
    x.start();
    ASSERT_EQ(x.host.tempRows.size(), 1);
    ASSERT_TRUE(x.c.OpenAsStandard(QDir(shared).filePath("Jahr2.bd")));
    const QStringList found = QDir(shared).entryList({"Biblioth_gefunden_*"}, QDir::Dirs);
    ASSERT_EQ(found.size(), 1);
    const QString folder = QDir(shared).filePath(found[0]);
    ASSERT_EQ(x.prompts.shown.size(), 1u);
    EXPECT_EQ(x.prompts.shown[0].text,
              QString::fromUtf8(
                  "Die folgende Zwischendatei gehört zur bisherigen Standard-Buchdatei; sie "
                  "enthält Ausleihen oder Sondereinträge, die dort nicht mehr gespeichert "
                  "wurden. Sie wurde nicht in die neue Standard-Buchdatei übernommen, sondern "
                  "unverändert in den Ordner\r") +
                  QDir::toNativeSeparators(folder) +
                  "\rgelegt:\r\r~MA000001.tmp (Buchsatz MA000001) vom " +
                  StampOf(folder + "/~MA000001.tmp") +
                  QString::fromUtf8(
                      ", mit diesen Buchungen, die in Biblioth.bd fehlen:\r    Exemplar "
                      "MA000001-0004 an Schülernummer 1 ausgeliehen am 14.12.2026\r\rSollen "
                      "diese Buchungen in Biblioth.bd gelten, tragen Sie sie dort auf der "
                      "Registerkarte \"Person & Buch\" nach, wenn Sie wieder mit dieser "
                      "Buchdatei arbeiten, soweit sie seitdem nicht anders gebucht wurden.\r"))
        << x.prompts.shown[0].text.toStdString();
    EXPECT_TRUE(x.close());
}

// A temporary file set aside by a run that ended, and a newer one of the
// same set in the data folder: both ticked, the one set aside is taken over
// after the other and replaces the set (as the note says). The newer file's
// bookings are then in no library: it is set aside, said with the loan to
// enter again, and never deleted.
TEST(WhoseFile, ANewerFileOfASetReplacedByOneSetAsideIsKeptAndSaid) {
    SchoolFolder school;
    const QString shared = school.shared.path();
    CrashAfterLoan(shared, 4);
    // (the loan sets the declined file aside first, and says so)
    EndWhileSayingWhatWasSetAside(shared, [](Computer &x) { x.lend(5); });
    const QString temp = QDir(shared).filePath("~MA000001.tmp");
    const QByteArray newer = ReadBytes(temp);
    ASSERT_FALSE(newer.isEmpty());

    Computer x(shared, "PC-AUSGABE", "mueller");
    x.w.clock.advanceSecs(3600);
    x.ProgramRun::start(MsgButton::No, true);
    ASSERT_TRUE(x.opened);
    ASSERT_EQ(x.host.tempRows.size(), 2);
    EXPECT_EQ(x.host.tempRows[0].path, temp);
    const QStringList before = QDir(shared).entryList({"Biblioth_gefunden_*"}, QDir::Dirs);
    EXPECT_TRUE(x.host.tempLabel1.endsWith(
        QString::fromUtf8("Dateien ohne Häkchen werden nicht verworfen, denn ihr Inhalt fehlt in "
                          "den geladenen Daten:\rsie werden unverändert in einen eigenen Ordner "
                          "Biblioth_gefunden_... im Datenordner gelegt.\rDie Datei ") +
        QDir::toNativeSeparators(before[0] + "/~MA000001.tmp") +
        QString::fromUtf8(" hat ein früherer Programmlauf beiseitegelegt: Ohne Häkchen bleibt "
                          "sie unverändert, wo sie liegt, und wird nicht wieder angeboten.")))
        << x.host.tempLabel1.toStdString();
    ASSERT_EQ(x.prompts.shown.size(), 2u); // the note of the ended run, then this
    const QStringList found = QDir(shared).entryList({"Biblioth_gefunden_*"}, QDir::Dirs);
    ASSERT_EQ(found.size(), 2);
    const QString folder = QDir(shared).filePath(found[1]);
    EXPECT_EQ(ReadBytes(folder + "/~MA000001.tmp"), newer);
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_EQ(x.prompts.shown[1].text,
              QString::fromUtf8(
                  "Die folgende Zwischendatei wurde übernommen, ihre Daten aber durch eine früher "
                  "beiseitegelegte Zwischendatei desselben Buchsatzes ersetzt, die danach "
                  "übernommen wurde. Damit ihre Buchungen nicht verloren gehen, wurde sie "
                  "unverändert in den Ordner\r") +
                  QDir::toNativeSeparators(folder) +
                  "\rgelegt:\r\r~MA000001.tmp (Buchsatz MA000001) vom " +
                  StampOf(folder + "/~MA000001.tmp") +
                  QString::fromUtf8(
                      ", mit diesen Buchungen, die in den geladenen Daten fehlen:\r    Exemplar "
                      "MA000001-0005 an Schülernummer 1 ausgeliehen am 14.12.2026\r\rSollen "
                      "diese Buchungen gelten, tragen Sie sie auf der Registerkarte \"Person & "
                      "Buch\" nach, soweit sie seitdem nicht anders gebucht wurden.\r"))
        << x.prompts.shown[1].text.toStdString();
    EXPECT_TRUE(x.close());
    EXPECT_EQ(LentIn(school.standard), QList<int>{4});
    EXPECT_EQ(ReadBytes(folder + "/~MA000001.tmp"), newer);
}
