// Temporary files: names, the Windows-like search pattern, the scan at start,
// recovery and their deletion by the save.

#include "DataFileTestSupport.h"
#include "RecordsPrint.h"

#include "platform/SettingsStore.h"
#include "platform/Wildcard.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/TempFiles.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Wildcard, BehavesLikeWindows) {
    struct Case {
        const char *pattern, *name;
        bool match;
    };
    const Case cases[] = {
        {"~????????.tmp", "~AB000012.tmp", true},
        {"~????????.tmp", "~Sondr.tmp", true}, // trailing "?" before "." match nothing
        {"~?????.tmp", "~Sondr.tmp", true},
        {"~?????.tmp", "~AB123.tmp", true},
        {"~?????.tmp", "~AB000012.tmp", false},   // too long
        {"~????????.tmp", "~AB000012.TMP", true}, // case-insensitive
        {"~????????.tmp", "~sondr.tmp", true},
        {"~????????.tmp", "~.tmp", true},
        {"~????????.tmp", "AB000012.tmp", false},
        {"~????????.tmp", "~AB000012.tmp.neu", false},
        {"~????????.tmp", "~AB.12.tmp", false}, // "?" never eats a dot
        {"a?c", "abc", true},
        {"a?c", "ac", false}, // in the middle "?" needs a character
        {"ab?", "ab", true},
        {"*.bd", "Biblioth.bd", true},
        {"*.bd", "Biblioth.bdx", false},
        {"Biblioth.~??", "Biblioth.~01", true},
        {"Biblioth.~??", "Biblioth.~ A", true},
        {"*", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
    // Long runs of "*" stay fast.
    EXPECT_FALSE(WildcardMatch(QString(40, u'*') + "b", QString(200, u'a')));
}

TEST(TempFileNames, OnlyValidSignaturesGiveAName) {
    TestWorld w;
    w.g->DatenPfad = TGlobals::AddBackslash(w.dir.path());
    EXPECT_EQ(TempFileName(*w.g, "AB000012"), w.path("~AB000012.tmp"));
    EXPECT_EQ(SonderTempFileName(*w.g), w.path("~Sondr.tmp"));
    EXPECT_EQ(TempFilePattern(*w.g), "~????????.tmp");
    for (const char *bad : {"", "AB", "ab000012", "../../x", "AB12/3", "AB12.tmp", "AB 12"})
        EXPECT_TRUE(TempFileName(*w.g, bad).isEmpty()) << bad;

    auto b = std::make_unique<TBuchSatz>("T", "", "", "../AB1", "", "");
    EXPECT_FALSE(SaveTemp(*w.g, *b, DefaultFileOps()));
    EXPECT_TRUE(QDir(w.dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(TempFileNames, ContentIsExactlyTheRecord) {
    TestWorld w;
    w.g->DatenPfad = TGlobals::AddBackslash(w.dir.path());
    TBuchSatz *b = w.addSet("AB000012", 2);
    w.g->Sonderliste.Add(
        std::make_unique<TSoEintrag>("AB000012", 1, 1, 0, 45000, 7, 65535, "t", 0, 1));
    ASSERT_TRUE(SaveTemp(*w.g, *b, DefaultFileOps()));
    ASSERT_TRUE(SaveSonderTemp(*w.g, DefaultFileOps()));
    TDatenStream s1, s2;
    b->SaveToStream(s1);
    w.g->Sonderliste.SaveToStream(s2);
    EXPECT_EQ(ReadBytes(w.path("~AB000012.tmp")), s1.Data());
    EXPECT_EQ(ReadBytes(w.path("~Sondr.tmp")), s2.Data());
}

namespace {
struct TempWorld {
    TestWorld w{true};
    TGlobals &g = *w.g;
    FakePrompts prompts;
    TempWorld() {
        g.DatenPfad = TGlobals::AddBackslash(w.dir.path());
        g.FileDateTime = QDateTimeToDateTime(QDateTime(QDate(2020, 1, 6), QTime(8, 0))); // long ago
    }

    // Writes a temporary file of a set titled `titel` with `copies` copies.
    void tempSet(const QString &sig, const QString &titel, int copies, const QDateTime &t) {
        TestWorld o;
        TBuchSatz *b = o.addSet(sig, copies, titel);
        o.g->DatenPfad = g.DatenPfad;
        ASSERT_TRUE(SaveTemp(*o.g, *b, DefaultFileOps()));
        SetFileTime(TempFileName(g, sig), t);
    }
};
} // namespace

TEST(TempScan, NewerFilesCheckedOlderUnchecked) {
    TempWorld x;
    const QDateTime dataTime(QDate(2026, 12, 12), QTime(9, 0, 0));
    x.g.FileDateTime = QDateTimeToDateTime(dataTime);
    x.tempSet("AB123", "neu", 1, dataTime.addSecs(60));
    x.tempSet("AB124", "alt", 1, dataTime.addSecs(-60));
    x.tempSet("AB125", "gleich", 1, dataTime);
    ASSERT_TRUE(SaveSonderTemp(x.g, DefaultFileOps()));
    SetFileTime(SonderTempFileName(x.g), QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5)));
    ASSERT_TRUE(WriteBytes(x.w.path("x.tmp"), "x"));
    ASSERT_TRUE(WriteBytes(x.w.path("~AB123.bak"), "x"));
    ASSERT_TRUE(WriteBytes(x.w.path("~AB000123.tmp"), "x")); // too long for the short layout

    const QList<TempFileEntry> rows = ScanTempFiles(x.g, DefaultFileOps());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].path, x.w.path("~AB123.tmp"));
    EXPECT_TRUE(rows[0].checked);
    EXPECT_FALSE(rows[1].checked);
    EXPECT_TRUE(rows[2].checked); // not earlier than the data file
    EXPECT_EQ(rows[3].path, x.w.path("~Sondr.tmp"));
    EXPECT_EQ(rows[3].caption, "12.12.2026, 09:30:05");
    EXPECT_EQ(TempDialogDateText(x.g),
              "Datum und Uhrzeit der aktuellen Datei: 12.12.2026, 09:00:00");

    // No data file was read: nobody knows what the files would replace.
    x.g.FileDateTime = 0;
    for (const TempFileEntry &r : ScanTempFiles(x.g, DefaultFileOps()))
        EXPECT_FALSE(r.checked) << r.path.toStdString();
}

TEST(TempRecovery, SetsAreReplacedOrAddedAndSondrReplacesTheList) {
    TempWorld x;
    x.w.addSet("AB100", 5, "alt");
    x.w.addSet("CD100", 1, "bleibt");
    x.g.Sonderliste.Add(std::make_unique<TSoEintrag>("AB100", 1, 1, 0, 45000, 7, 65535, "a", 0, 1));
    x.g.Sonderliste.Add(std::make_unique<TSoEintrag>("AB100", 2, 2, 0, 45000, 7, 65535, "b", 0, 1));
    x.g.FileVersion = 4; // temporary files are read as version 12 whatever was loaded

    const QDateTime t(QDate(2026, 12, 12), QTime(9, 0));
    x.tempSet("AB100", "ersetzt", 2, t);
    x.tempSet("BC200", "neu", 1, t);
    x.tempSet("ZZ900", "verworfen", 1, t);
    {
        TestWorld o;
        o.g->DatenPfad = x.g.DatenPfad;
        o.g->Sonderliste.Add(
            std::make_unique<TSoEintrag>("BC200", 1, 9, 0, 45001, 8, 65535, "neu", 0, 1));
        ASSERT_TRUE(SaveSonderTemp(*o.g, DefaultFileOps()));
    }
    QList<TempFileEntry> rows = ScanTempFiles(x.g, DefaultFileOps());
    ASSERT_EQ(rows.size(), 4);
    for (auto &r : rows)
        if (r.path.endsWith("~ZZ900.tmp"))
            r.checked = false;
    const TempRecovery r = RecoverTempFiles(x.g, rows, DefaultFileOps());
    EXPECT_TRUE(r.reports.isEmpty());

    QStringList sigs;
    for (const auto &b : x.g.Buchliste)
        sigs << b->Signatur + "=" + b->Titel;
    EXPECT_EQ(sigs, QStringList({"AB100=ersetzt", "BC200=neu", "CD100=bleibt"}));
    EXPECT_EQ(x.g.Buchliste.FindBySignatur("AB100")->Exemplare.Count(), 2);
    ASSERT_EQ(x.g.Sonderliste.Count(), 1);
    EXPECT_EQ(x.g.Sonderliste[0]->Id, 9);
    EXPECT_EQ(x.g.Sonderliste[0]->Datum, 45001);
    EXPECT_TRUE(x.g.Modified);
    // Taken over they stay until a save holds their data; whether one goes is
    // the data-file controller's question.
    EXPECT_EQ(r.takenOver.size(), 3);
    EXPECT_EQ(QDir(x.w.dir.path()).entryList(QDir::Files).size(), 4);
}

TEST(TempRecovery, LongLayoutFileReplacesItsSet) {
    TestWorld w(false);
    w.g->DatenPfad = TGlobals::AddBackslash(w.dir.path());
    w.g->FileDateTime = QDateTimeToDateTime(QDateTime(QDate(2020, 1, 6), QTime(8, 0)));
    w.addSet("AB000012", 4, "alt");
    {
        TestWorld o(false);
        o.g->DatenPfad = w.g->DatenPfad;
        ASSERT_TRUE(SaveTemp(*o.g, *o.addSet("AB000012", 1, "neu"), DefaultFileOps()));
    }
    EXPECT_TRUE(RecoverTempFiles(*w.g, ScanTempFiles(*w.g, DefaultFileOps()), DefaultFileOps())
                    .reports.isEmpty());
    ASSERT_EQ(w.g->Buchliste.Count(), 1);
    EXPECT_EQ(w.g->Buchliste[0]->Titel, "neu");
}

TEST(TempRecovery, DamagedFileChangesNothingAndIsReported) {
    TempWorld x;
    x.w.addSet("AB100", 3, "alt");
    x.w.addSet("AB200", 1, "zweites");
    x.g.Sonderliste.Add(std::make_unique<TSoEintrag>("AB100", 1, 1, 0, 45000, 7, 65535, "a", 0, 1));
    x.tempSet("AB100", "neu", 3, QDateTime::currentDateTime());
    const QString setFile = TempFileName(x.g, "AB100");
    QByteArray data = ReadBytes(setFile);
    ASSERT_TRUE(WriteBytes(setFile, data.left(data.size() - 3)));
    ASSERT_TRUE(WriteBytes(SonderTempFileName(x.g), Bytes().i(1000000).d));
    // A file named for AB200 that holds another set.
    x.tempSet("CD300", "fremd", 1, QDateTime::currentDateTime());
    const QString foreignFile = TempFileName(x.g, "AB200");
    ASSERT_TRUE(QFile::rename(TempFileName(x.g, "CD300"), foreignFile));

    QStringList want;
    for (const QString &p : {setFile, foreignFile, SonderTempFileName(x.g)})
        want << QStringLiteral("Die Zwischendatei ") + p +
                    QStringLiteral(" ist beschädigt und kann nicht gelesen werden. Ihr Inhalt "
                                   "wurde nicht übernommen.");
    EXPECT_EQ(RecoverTempFiles(x.g, ScanTempFiles(x.g, DefaultFileOps()), DefaultFileOps()).reports,
              want);
    ASSERT_EQ(x.g.Buchliste.Count(), 2);
    EXPECT_EQ(x.g.Buchliste[0]->Titel, "alt");
    EXPECT_EQ(x.g.Buchliste[0]->Exemplare.Count(), 3);
    EXPECT_EQ(x.g.Buchliste[1]->Titel, "zweites");
    EXPECT_EQ(x.g.Sonderliste.Count(), 1);
    EXPECT_FALSE(x.g.Modified);
    EXPECT_TRUE(QFile::exists(setFile));
    EXPECT_TRUE(QFile::exists(foreignFile));
}

TEST(TempRecovery, StartScanTakesOverAndSaves) {
    TestWorld w(true);
    TGlobals &g = *w.g;
    g.DatenPfad = TGlobals::AddBackslash(w.dir.path());
    g.DataFilePath = g.StandardFilePath();
    FakePrompts prompts;
    MemorySettingsStore settings;
    RecordingHost host;
    DataFileController c(g, prompts, settings, host);
    w.addSet("AB100", 2, "gespeichert");
    ASSERT_TRUE(SaveDataFile(g, g.DataFilePath, DefaultFileOps(), nullptr));
    SetFileTime(g.DataFilePath, QDateTime::currentDateTime().addSecs(-600));
    ASSERT_TRUE(c.MIOpenClick(OpenSender::Form));

    g.Buchliste[0]->Titel = "gebucht";
    ASSERT_TRUE(SaveTemp(g, *g.Buchliste[0], DefaultFileOps()));
    g.Buchliste[0]->Titel = "gespeichert";

    // Closing the dialog without OK takes nothing and deletes nothing.
    host.tempOk = false;
    c.ScanTempFilesAtStart();
    EXPECT_EQ(host.tempRows.size(), 1);
    EXPECT_TRUE(host.tempRows[0].checked);
    EXPECT_TRUE(host.tempLabel2.startsWith("Datum und Uhrzeit der aktuellen Datei: "));
    EXPECT_TRUE(QFile::exists(TempFileName(g, "AB100")));
    EXPECT_EQ(g.Buchliste[0]->Titel, "gespeichert");

    // A damaged file beside it is reported only once the lists show the
    // recovered set (a message box lets the window paint).
    ASSERT_TRUE(WriteBytes(SonderTempFileName(g), Bytes().i(5).d));
    struct OrderedPrompts : FakePrompts {
        const RecordingHost *host = nullptr;
        int refillsAtMessage = -1;
        MsgButton message(const MessageRequest &r) override {
            refillsAtMessage = host->refills;
            return FakePrompts::message(r);
        }
    } ordered;
    ordered.host = &host;
    ordered.expect(QStringLiteral("Die Zwischendatei ") + SonderTempFileName(g) +
                   QStringLiteral(" ist beschädigt und kann nicht gelesen werden. Ihr Inhalt "
                                  "wurde nicht übernommen."));
    c.ReleaseLibrary(); // the next start is another program
    DataFileController c2(g, ordered, settings, host);
    host.tempOk = true;
    const int refills = host.refills;
    c2.ScanTempFilesAtStart();
    EXPECT_EQ(g.Buchliste[0]->Titel, "gebucht");
    EXPECT_GT(host.refills, refills);
    EXPECT_EQ(ordered.refillsAtMessage, host.refills);
    EXPECT_FALSE(g.Modified);
    EXPECT_FALSE(QFile::exists(TempFileName(g, "AB100")));
    TestWorld r;
    LoadDataFile(*r.g, g.DataFilePath, DefaultFileOps());
    EXPECT_EQ(r.g->Buchliste[0]->Titel, "gebucht");

    // The damaged file stays: its content is nowhere else.
    EXPECT_TRUE(QFile::exists(SonderTempFileName(g)));
    ASSERT_TRUE(QFile::remove(SonderTempFileName(g)));
    // No files: no dialog.
    host.tempRows.clear();
    c.ScanTempFilesAtStart();
    EXPECT_TRUE(host.tempRows.isEmpty());
}

namespace {
const QString kLabel1Start = QStringLiteral(
    "Die hier angezeigten Dateien enthalten geänderte Ausleihen oder Sondereinträge,\rdiese "
    "Dateien wären bei regulärem Beenden gelöscht worden. \rDies deutet auf einen ungewollten "
    "Programmabbruch mit unvollständig gespeicherten Daten hin!\r\rDateien mit gesetztem "
    "Häkchen werden mit OK in Ihren Datenstand übernommen,\rsie ersetzen dabei die "
    "entsprechenden bisher geladenen Daten;\r");
} // namespace

// A temporary file with a loan the library lacks is never lost to a save or
// a booking: the recovery dialog closed without OK leaves it for the next
// start, whose OK without a tick sets it aside (said where, before and
// after) instead of discarding it. Files that hold what the library holds
// go, as the dialog says.
TEST(TempRecovery, AFileWhoseLoanTheLibraryLacksIsKeptUntilItIsSetAside) {
    QTemporaryDir dir;
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
    TestWorld lib;
    lib.g->DatenPfad = TGlobals::AddBackslash(dir.path());
    for (const char *sig : {"AB000001", "AB000002", "AB000003"})
        lib.addSet(sig, 2, sig);
    ASSERT_TRUE(SaveDataFile(*lib.g, dir.filePath("Biblioth.bd"), DefaultFileOps(), nullptr));
    SetFileTime(dir.filePath("Biblioth.bd"), earlier);
    // Temporary files older than the data file: offered without a tick.
    auto writeTemp = [&](int set) {
        ASSERT_TRUE(SaveTemp(*lib.g, *lib.g->Buchliste[set], DefaultFileOps()));
        SetFileTime(TempFileName(*lib.g, lib.g->Buchliste[set]->Signatur), earlier.addSecs(-60));
    };
    writeTemp(0); // as saved
    lib.g->Buchliste[1]->FindExemplar(1)->Ausleihen(1, Day(2026, 12, 13));
    writeTemp(1); // a loan the data file lacks
    const QByteArray loan = ReadBytes(TempFileName(*lib.g, "AB000002"));
    {
        ProgramRun r(dir.path(), now);
        r.host.tempOk = false;
        r.start(MsgButton::No);
        ASSERT_EQ(r.host.tempRows.size(), 2);
        // A save that leaves its set as it was leaves it for the next start.
        r.save("gespeichert");
        EXPECT_FALSE(QFile::exists(TempFileName(r.g, "AB000001")));
        EXPECT_EQ(ReadBytes(TempFileName(r.g, "AB000002")), loan);
    }
    writeTemp(2); // as saved
    {
        ProgramRun r(dir.path(), now.addDays(1));
        r.start(MsgButton::No); // OK with the marks as offered
        ASSERT_EQ(r.host.tempRows.size(), 2);
        EXPECT_FALSE(r.host.tempRows[0].checked);
        EXPECT_EQ(r.host.tempLabel1,
                  kLabel1Start +
                      QStringLiteral("Dateien ohne Häkchen werden verworfen, außer "
                                     "~AB000002.tmp:\rIhr Inhalt fehlt in den geladenen Daten. "
                                     "Ohne Häkchen wird sie deshalb unverändert in einen eigenen "
                                     "Ordner Biblioth_gefunden_... im Datenordner gelegt."));
        const QString found = dir.filePath("Biblioth_gefunden_2026-12-15_08-00-00");
        ASSERT_EQ(r.prompts.shown.size(), 1u);
        EXPECT_EQ(r.prompts.shown[0].text,
                  QStringLiteral("Die folgende Zwischendatei ohne Häkchen enthält Ausleihen oder "
                                 "Sondereinträge, die in den geladenen Daten fehlen. Sie wurde "
                                 "deshalb nicht verworfen, sondern unverändert in den Ordner\r") +
                      found +
                      QStringLiteral("\rgelegt:\r\r~AB000002.tmp (Buchsatz AB000002) vom ") +
                      StampOf(found + "/~AB000002.tmp") +
                      QStringLiteral(", mit diesen Buchungen, die in den geladenen Daten "
                                     "fehlen:\r    Exemplar AB000002-0001 an Schülernummer 1 "
                                     "ausgeliehen am 13.12.2026\r\rSollen diese Buchungen "
                                     "gelten, tragen Sie sie auf der Registerkarte \"Person & "
                                     "Buch\" nach, soweit sie seitdem nicht anders gebucht "
                                     "wurden.\r"))
            << r.prompts.shown[0].text.toStdString();
        EXPECT_EQ(ReadBytes(found + "/~AB000002.tmp"), loan);
        EXPECT_TRUE(QDir(dir.path()).entryList({"~*.tmp"}, QDir::Files).isEmpty());
    }
    writeTemp(2); // as saved
    ProgramRun r(dir.path(), now.addDays(2));
    r.start(MsgButton::No);
    ASSERT_EQ(r.host.tempRows.size(), 1);
    EXPECT_EQ(r.host.tempLabel1,
              kLabel1Start + QStringLiteral("Dateien ohne Häkchen werden verworfen."));
    EXPECT_TRUE(r.prompts.shown.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList({"~*.tmp"}, QDir::Files).isEmpty());
}

namespace {
// A loan of copy `nr` of the set "MA000001", booked as the desk books it:
// into its temporary file, or, when that cannot be written, into the data
// file at once.
void BookLoan(ProgramRun &r, int nr) {
    TBuchSatz *set = r.g.Buchliste.FindBySignatur("MA000001");
    ASSERT_NE(set, nullptr);
    set->FindExemplar(nr)->Ausleihen(1, Day(2026, 12, 14));
    if (r.c.SaveTempFile(*set) == DataFileController::TempWrite::Failed)
        r.c.SaveWithBackups();
    else
        r.g.Modified = true;
}

// The copies of "MA000001" lent in a data file.
QList<int> CopiesLent(const QString &file) {
    TestWorld r;
    LoadDataFile(*r.g, file, DefaultFileOps());
    QList<int> lent;
    const TBuchSatz *set = r.g->Buchliste.FindBySignatur("MA000001");
    for (int nr = 1; nr <= set->MaxExemplarNummer(); ++nr)
        if (set->FindExemplar(nr)->IsAusgeliehen())
            lent << nr;
    return lent;
}

QMap<QString, QByteArray> BackupsIn(const QString &folder) {
    QMap<QString, QByteArray> all;
    for (const QString &n : QDir(folder).entryList({"Biblioth.~*"}, QDir::Files))
        all[n] = ReadBytes(QDir(folder).filePath(n));
    return all;
}
} // namespace

// A temporary file declined at the door ("Abbrechen") stays for the next
// start while the run leaves its set as it was. The first booking of that
// set, or a save that holds the set changed, sets it aside (said once): the
// bookings go into their own temporary file, none becomes a save with
// backups, and no later start offers the old file against the newer data.
TEST(TempRecovery, ADeclinedFileIsSetAsideOnceItsSetChanges) {
    struct Case {
        const char *what;
        int loans;       // booked after the decline (copies 2, 3, ...)
        bool command;    // a command changes the set and saves
        bool crash;      // the run ends without saving
        bool aside;      // the declined file is set aside
        QList<int> lent; // in the library after the next start
    };
    const Case cases[] = {
        {"three loans, closed", 3, false, false, true, {2, 3, 4}},
        {"three loans, then a crash", 3, false, true, true, {2, 3, 4}},
        {"a command that saves the set changed", 0, true, false, true, {}},
        {"the set left as it was: offered again", 0, false, false, false, {1}},
    };
    const QDateTime day(QDate(2026, 12, 14), QTime(8, 0));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir dir;
        const QString standard = dir.filePath("Biblioth.bd");
        {
            TestWorld t;
            t.addSet("MA000001", 6, "Mathematik 7");
            ASSERT_TRUE(SaveDataFile(*t.g, standard, DefaultFileOps(), nullptr));
            SetFileTime(standard, QDateTime::currentDateTime().addDays(-1));
        }
        {
            ProgramRun crashed(dir.path(), day);
            crashed.start(MsgButton::No);
            BookLoan(crashed, 1);
        } // ends without saving
        const QString temp = dir.filePath("~MA000001.tmp");
        const QByteArray declined = ReadBytes(temp);
        ASSERT_FALSE(declined.isEmpty());

        QString found;
        {
            ProgramRun r(dir.path(), day.addSecs(3600));
            r.host.tempOk = false; // "Abbrechen"
            r.start(MsgButton::No);
            ASSERT_EQ(r.host.tempRows.size(), 1);
            found = dir.filePath("Biblioth_gefunden_2026-12-14_09-00-00");
            const QMap<QString, QByteArray> backups = BackupsIn(dir.path());
            for (int nr = 2; nr < 2 + k.loans; ++nr)
                BookLoan(r, nr);
            EXPECT_EQ(BackupsIn(dir.path()), backups);
            if (k.loans > 0) {
                EXPECT_TRUE(r.g.Modified);
                EXPECT_NE(ReadBytes(temp), declined);
            }
            if (k.command) {
                r.g.Buchliste[0]->Titel = "Mathematik 7 (neu)";
                EXPECT_TRUE(r.c.SaveWithBackups());
            }
            if (!k.crash && r.g.Modified) {
                EXPECT_TRUE(r.c.SaveWithBackups());
            }
            int said = 0;
            for (const MessageRequest &m : r.prompts.shown)
                said +=
                    m.text.startsWith(
                        QStringLiteral("Die folgende Zwischendatei wurde beim Programmstart nicht "
                                       "übernommen.")) &&
                    m.text.contains(found + "\rgelegt:\r\r~MA000001.tmp (Buchsatz MA000001) vom ");
            EXPECT_EQ(said, k.aside ? 1 : 0);
            EXPECT_EQ(r.prompts.shown.size(), size_t(said));
        }

        ProgramRun next(dir.path(), day.addDays(1));
        next.start(MsgButton::No); // the answers as offered
        EXPECT_TRUE(next.prompts.shown.empty());
        EXPECT_EQ(next.host.tempRows.size(), k.crash || !k.aside ? 1 : 0);
        EXPECT_EQ(CopiesLent(standard), k.lent);
        if (k.aside) {
            EXPECT_EQ(ReadBytes(found + "/~MA000001.tmp"), declined);
        } else {
            EXPECT_FALSE(QFile::exists(found));
        }
        EXPECT_FALSE(QFile::exists(temp));
    }
}

// The declined file set aside says when it was declined: at the start, when
// "Standard-Buchdatei öffnen" opened the library again after another file
// was viewed, or when the library was made the standard file in the options.
TEST(TempRecovery, ADeclinedFileSetAsideSaysWhenItWasDeclined) {
    enum class Offer { AtStart, OpenedAgain, ChosenInOptions };
    struct Case {
        const char *what;
        Offer offer;
        const char *when;
    };
    const Case cases[] = {
        {"at the start", Offer::AtStart, "beim Programmstart"},
        {"Standard-Buchdatei öffnen", Offer::OpenedAgain, "beim Öffnen der Standard-Buchdatei"},
        {"chosen in the options", Offer::ChosenInOptions, "beim Öffnen der Standard-Buchdatei"},
    };
    const QDateTime day(QDate(2026, 12, 14), QTime(8, 0));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir dir, other;
        const QString standard = dir.filePath("Biblioth.bd");
        {
            TestWorld t;
            t.addSet("MA000001", 6, "Mathematik 7");
            ASSERT_TRUE(SaveDataFile(*t.g, standard, DefaultFileOps(), nullptr));
            SetFileTime(standard, day.addDays(-1));
        }
        {
            ProgramRun crashed(dir.path(), day);
            crashed.start(MsgButton::No);
            BookLoan(crashed, 1);
        } // ends without saving
        const QString archive = other.filePath("Biblioth.bd");
        WriteLibrary(archive, "Archiv", day.addDays(-5));

        // A run on the other library first, in the options case.
        ProgramRun r(k.offer == Offer::ChosenInOptions ? other.path() : dir.path(),
                     day.addSecs(3600));
        r.host.tempOk = false; // "Abbrechen", whenever they are offered
        r.start(MsgButton::No);
        if (k.offer == Offer::OpenedAgain) {
            r.prompts.fileAnswers.push_back(archive);
            ASSERT_TRUE(r.c.MIOpenClick(OpenSender::MIOpen));
            r.c.WH1Click();
        } else if (k.offer == Offer::ChosenInOptions) {
            ASSERT_TRUE(r.c.OpenAsStandard(standard));
        }
        ASSERT_EQ(r.host.tempRows.size(), 1);
        ASSERT_EQ(r.g.DataFilePath, standard);
        r.prompts.shown.clear();
        BookLoan(r, 2);
        ASSERT_EQ(r.prompts.shown.size(), 1u);
        EXPECT_EQ(
            r.prompts.shown[0].text,
            QStringLiteral("Die folgende Zwischendatei wurde ") + QString::fromUtf8(k.when) +
                QStringLiteral(" nicht übernommen. Die Daten, die sie betrifft, wurden "
                               "seitdem geändert; damit die Zwischendatei beim nächsten "
                               "Start nicht die neueren Daten ersetzt, wurde sie "
                               "unverändert in den Ordner\r") +
                QDir::toNativeSeparators(dir.filePath("Biblioth_gefunden_2026-12-14_09-00-00")) +
                QStringLiteral("\rgelegt:\r\r~MA000001.tmp (Buchsatz MA000001) vom ") +
                StampOf(dir.filePath("Biblioth_gefunden_2026-12-14_09-00-00/~MA000001.tmp")) +
                QStringLiteral(", mit diesen Buchungen, die in den geladenen Daten fehlen:\r"
                               "    Exemplar MA000001-0001 an Schülernummer 1 ausgeliehen am "
                               "14.12.2026\r\rSollen diese Buchungen gelten, tragen Sie sie auf "
                               "der Registerkarte \"Person & Buch\" nach, soweit sie seitdem "
                               "nicht anders gebucht wurden.\r"))
            << r.prompts.shown[0].text.toStdString();
        r.c.ReleaseLibrary();
    }
}
