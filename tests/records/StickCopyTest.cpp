// The copy on the backup stick, followed through whole school weeks: a
// library restored on another computer or put back by hand while the stick
// holds its newest state, a fresh start without the stick, sticks that come
// back later; and the ordinary weeks in which nothing may be kept or said.
// Every booking the program confirmed must end up in the library, or in a
// data file whose path a message showed.

#include "DataFileTestSupport.h"

#include "platform/LibraryMarker.h"
#include "records/DataFileCandidates.h"
#include "records/RegFunc.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {
const QDateTime kFirstDay(QDate(2026, 12, 14), QTime(8, 0));
constexpr int kCopies = 60;

// Answers every message with its default button, unless `answers` still
// holds one for it.
class DefaultAnswers : public AnsweringPrompts {
public:
    MsgButton message(const MessageRequest &req) override {
        if (!answers.empty())
            return AnsweringPrompts::message(req);
        shown.push_back(req);
        if (req.defaultButton != MsgButton::None)
            return req.defaultButton;
        switch (req.buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgButton::Yes;
        case MsgButtons::RetryCancel:
            return MsgButton::Retry;
        case MsgButtons::AbortRetryIgnore:
            return MsgButton::Abort;
        default:
            return MsgButton::Ok;
        }
    }
};

// The school's library: one set of sixty copies, one borrower.
void WriteLibrary(const QString &file) {
    TestWorld t;
    t.addSet("MA000001", kCopies, "Mathematik 7");
    t.addSchueler(1, "Anna", "Berg", "7a");
    ASSERT_TRUE(SaveDataFile(*t.g, file, DefaultFileOps(), nullptr));
    SetFileTime(file, kFirstDay.addDays(-1));
}

// The copies of "MA000001" a data file has lent; none for any other file.
QSet<int> Lent(const QString &file) {
    QSet<int> lent;
    if (QFileInfo(file).fileName().startsWith('~'))
        return lent;
    try {
        TestWorld r;
        LoadDataFile(*r.g, file, DefaultFileOps());
        if (const TBuchSatz *set = r.g->Buchliste.FindBySignatur("MA000001"))
            for (int nr = 1; nr <= kCopies; ++nr)
                if (const TExemplar *e = set->FindExemplar(nr); e && e->IsAusgeliehen())
                    lent << nr;
    } catch (...) {
    }
    return lent;
}

QStringList AllFiles(const QStringList &roots) {
    QStringList files;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

// The backup sticks: one in the drive (one path for all of them), the
// others in the drawer.
struct Sticks {
    QTemporaryDir dir;
    const QString drive = dir.filePath("E");
    QChar in = ' ';
    void plug(QChar stick) {
        pull();
        const QString folder = dir.filePath(QString(stick));
        QDir().mkpath(folder);
        ASSERT_TRUE(QDir().rename(folder, drive));
        in = stick;
    }
    void pull() {
        if (in != ' ') {
            ASSERT_TRUE(QDir().rename(drive, dir.filePath(QString(in))));
        }
        in = ' ';
    }
    // The path a file on a stick has while that stick is in the drive: the
    // path the program names it by.
    QString asSeen(const QString &path) const {
        const QString rel = QDir(dir.path()).relativeFilePath(path);
        if (rel.startsWith("..") || rel.startsWith("E/"))
            return path;
        return QDir(drive).filePath(rel.mid(rel.indexOf('/') + 1));
    }
};

// What stays of an installation between its runs.
struct Installation {
    Installation(const QString &computer, const QString &stick)
        : computer(computer), stick(stick) {}
    QString computer;
    QString stick;            // its backup-copy folder; empty: none
    quint16 bkC = 5, bkH = 3; // as a new installation has them
    MemorySettingsStore settings;
    QStringList said; // every text its user was shown
    // Its runs use the program's own file access, with which the history is
    // written beside the rest of the save (no faults can be set then).
    bool programsFileAccess = false;
};

// One run of an installation's program on the school's data folder.
struct Session {
    Installation &in;
    TestWorld w;
    TGlobals &g = *w.g;
    DefaultAnswers prompts;
    MemorySettingsStore settings;
    RecordingHost host;
    FaultyFileOps ops;
    QtFileOps programsOps;
    DataFileController c{g, prompts, settings, host,
                         in.programsFileAccess ? static_cast<FileOps *>(&programsOps) : &ops};
    bool opened = false;
    bool ended = false;

    Session(Installation &inst, const QString &data, const QDateTime &now) : in(inst) {
        w.clock.set(now);
        g.DatenPfad = TGlobals::AddBackslash(data);
        g.DataFilePath = g.StandardFilePath();
        g.SichrgPfad = in.stick.isEmpty() ? QString() : TGlobals::AddBackslash(in.stick);
        g.BkC = in.bkC;
        g.BkH = in.bkH;
        settings = in.settings;
        host.frage1Answer = Frage1Result::Cancel;
        c.SetWorkplace({in.computer, "lehrer", 4242});
    }
    ~Session() {
        if (!ended)
            end();
    }
    // A start with the default answers, or `answers` for the first messages;
    // the recovery window's default: the newer files ticked, OK.
    void start(std::initializer_list<MsgButton> answers = {}) {
        prompts.answers.assign(answers);
        opened = c.OpenStandardFileAtStart();
        ASSERT_FALSE(c.QuitRequested());
        c.ScanTempFilesAtStart();
    }
    // Lends copy `nr` (or gives it back when it is lent) as the desk does:
    // its temporary file at once, the data file later. A run without data
    // enters the set anew.
    void book(int nr) {
        TBuchSatz *set = g.Buchliste.FindBySignatur("MA000001");
        if (!set)
            set = w.addSet("MA000001", kCopies, "Mathematik 7");
        TExemplar *e = set->FindExemplar(nr);
        ASSERT_NE(e, nullptr);
        const QDate d = w.clock.now().date();
        if (e->IsAusgeliehen())
            e->Zurueckgeben(Day(d.year(), d.month(), d.day()));
        else
            e->Ausleihen(1, Day(d.year(), d.month(), d.day()));
        ASSERT_EQ(c.SaveTempFile(*set), DataFileController::TempWrite::Written) << nr;
        g.Modified = true;
        w.clock.advanceSecs(60);
    }
    bool save() {
        w.clock.advanceSecs(60);
        return c.SaveWithBackups();
    }
    // Closing: the save of what changed, then the marker goes.
    bool close() {
        const bool saved = !g.Modified || c.SaveWithBackups();
        end();
        return saved;
    }
    // The program ends at once: nothing saved, its marker left behind.
    void crash() {
        const QString marker = LibraryMarker::markerPath(g.StandardFilePath());
        const QByteArray left = ReadBytes(marker);
        end();
        ASSERT_TRUE(WriteBytes(marker, left));
    }
    void end() {
        ended = true;
        c.ReleaseLibrary();
        c.WaitForRetiredBackup();
        in.settings = settings;
        for (const MessageRequest &m : prompts.shown)
            in.said << m.text;
        in.said << host.tempLabel1 << host.tempLabel2;
        if (host.frage1Asked)
            in.said << host.frage1.Label1 << host.frage1.Label2 << host.frage1.Label3;
    }
};

// A school: the data folder with its library, the sticks, and two
// installations: X at the issue desk with the stick, Y in the library room
// without one.
struct School {
    QTemporaryDir data;
    const QString library = data.filePath("Biblioth.bd");
    Sticks sticks;
    Installation x{"PC-AUSGABE", sticks.drive};
    Installation y{"PC-BUECHEREI", QString()};
    QDateTime now = kFirstDay;
    QSet<int> confirmed; // every loan the program confirmed
    const QString history = data.filePath("Biblioth.verlauf");
    QMap<QString, QByteArray> kept; // the library and its history, as kept by the school

    explicit School(bool withLibrary = true) {
        if (withLibrary)
            WriteLibrary(library);
    }
    std::unique_ptr<Session> run(Installation &in) {
        now = now.addSecs(600);
        return std::make_unique<Session>(in, data.path(), now);
    }
    void nextDay() { now = QDateTime(now.date().addDays(1), QTime(8, 0)); }
    // X lends copy 1 and saves, then lends copy 2 and closes: the library
    // and the stick hold both, no backup the second.
    void lendOneSavedOneClosed() {
        auto r = run(x);
        r->start();
        ASSERT_TRUE(r->opened);
        r->book(1);
        ASSERT_TRUE(r->save());
        r->book(2);
        ASSERT_TRUE(r->close());
    }
    // X starts, lends copy `nr` and closes; then starts and closes once more.
    void lendAndCloseTwice(int nr) {
        for (int book : {nr, 0}) {
            auto r = run(x);
            r->start();
            ASSERT_TRUE(r->opened);
            if (book)
                r->book(book);
            ASSERT_TRUE(r->close());
        }
    }
    // The library file is lost: what was only in it is lost with it.
    void loseLibrary() {
        QSet<int> elsewhere;
        for (const QString &f : AllFiles({data.path(), sticks.dir.path()}))
            if (f != library) {
                elsewhere += Lent(f);
            }
        confirmed &= elsewhere;
        ASSERT_TRUE(QFile::remove(library));
    }
    // The backup that lends nothing is copied over the library: what was
    // only in the library is lost with it.
    void copyFirstBackupOverLibrary() {
        const QString first = backupLending({});
        ASSERT_FALSE(first.isEmpty());
        QSet<int> elsewhere;
        for (const QString &f : AllFiles({sticks.dir.path()}))
            elsewhere += Lent(f);
        confirmed &= elsewhere;
        QFile::remove(library);
        ASSERT_TRUE(QFile::copy(first, library));
    }
    // A data file other than the library that holds copy `nr` lent and
    // whose path was shown to the installation's user.
    QStringList namedHolding(int nr, const QStringList &said, const QStringList &roots) const {
        QStringList named;
        for (const QString &f : AllFiles(roots)) {
            const QString seen = QDir::toNativeSeparators(sticks.asSeen(f));
            if (f != library && Lent(f).contains(nr) &&
                std::any_of(said.begin(), said.end(),
                            [&](const QString &t) { return t.contains(seen); }))
                named << f;
        }
        return named;
    }
    // A backup whose loans are these (empty: none).
    QString backupLending(const QSet<int> &loans) const {
        for (const QString &f : QDir(data.path()).entryList({"Biblioth.~*"}, QDir::Files))
            if (Lent(data.filePath(f)) == loans)
                return data.filePath(f);
        return QString();
    }
    // Plays the steps of a school's days: "stick A", "stick B", "stick out",
    // "next day", "library lost", "X's own files lost" (what the installation
    // keeps beside its settings, as after the update), "X's settings lost"
    // (those files with them), "first backup copied over the library",
    // those of folderStep, "Y as the earlier
    // version lends N" (a turn of Y on the version before the lists), and
    // for X or Y "starts" (default
    // answers), "starts: Nein" (the first question answered "Nein"),
    // "lends N", "returns N", "saves", "saves unchanged" (nothing booked, as the book-set
    // dialog's OK), "crashes", "closes".
    void play(const QStringList &steps) {
        std::map<QChar, std::unique_ptr<Session>> runs;
        for (const QString &step : steps) {
            SCOPED_TRACE(step.toStdString());
            if (step.startsWith("stick ")) {
                if (step == "stick out")
                    sticks.pull();
                else
                    sticks.plug(step.back());
                continue;
            }
            if (step == "next day") {
                nextDay();
                continue;
            }
            if (step.endsWith("'s own files lost")) {
                (step[0] == 'X' ? x : y).settings.loseOwnFiles();
                continue;
            }
            if (step.endsWith("'s settings lost")) {
                (step[0] == 'X' ? x : y).settings = MemorySettingsStore();
                continue;
            }
            if (step == "first backup copied over the library") {
                copyFirstBackupOverLibrary();
                continue;
            }
            if (step == "library lost") {
                if (QFile::exists(library))
                    loseLibrary();
                continue;
            }
            if (step.startsWith("folder ") || step.startsWith("history ")) {
                folderStep(step);
                if (::testing::Test::HasFatalFailure())
                    return;
                continue;
            }
            if (step.startsWith("Y as the earlier version lends ")) {
                earlierVersionTurn(step.mid(31).toInt());
                if (::testing::Test::HasFatalFailure())
                    return;
                continue;
            }
            const QChar who = step[0];
            std::unique_ptr<Session> &r = runs[who];
            const QString what = step.mid(2);
            if (what.startsWith("starts")) {
                ASSERT_EQ(r, nullptr);
                r = run(who == 'X' ? x : y);
                if (what.endsWith("Nein"))
                    r->start({MsgButton::No});
                else
                    r->start();
                continue;
            }
            ASSERT_NE(r, nullptr);
            if (what.startsWith("lends ")) {
                const int nr = what.mid(6).toInt();
                r->book(nr);
                confirmed << nr;
            } else if (what.startsWith("returns ")) {
                const int nr = what.mid(8).toInt();
                r->book(nr);
                confirmed.remove(nr);
            } else if (what.startsWith("saves")) {
                EXPECT_TRUE(r->save());
            } else if (what == "crashes") {
                r->crash();
                r.reset();
            } else if (what == "closes") {
                EXPECT_TRUE(r->close());
                r.reset();
            } else {
                FAIL() << "unknown step";
            }
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // "folder kept": the school's nightly backup takes the library and its
    // history; "folder put back": both are put back from it (what was only
    // in the library is lost with it); "history deleted", "history cut
    // short", "history cut at an entry's end".
    void folderStep(const QString &step) {
        if (step == "folder kept") {
            kept = {{library, ReadBytes(library)}, {history, ReadBytes(history)}};
        } else if (step == "folder put back") {
            ASSERT_FALSE(kept.isEmpty());
            for (auto f = kept.begin(); f != kept.end(); ++f) {
                QFile::remove(f.key());
                ASSERT_TRUE(WriteBytes(f.key(), f.value()));
            }
            QSet<int> anywhere;
            for (const QString &f : AllFiles({data.path(), sticks.dir.path()}))
                anywhere += Lent(f);
            confirmed &= anywhere;
        } else if (step == "history deleted") {
            ASSERT_TRUE(QFile::remove(history));
        } else {
            QByteArray bytes = ReadBytes(history);
            ASSERT_TRUE(bytes.endsWith('\n'));
            if (step == "history cut short")
                bytes.truncate(bytes.size() / 2);
            else if (step == "history cut at an entry's end")
                bytes.truncate(bytes.lastIndexOf("\nPruefsumme=") + 1);
            else
                FAIL() << "unknown step";
            ASSERT_TRUE(WriteBytes(history, bytes));
        }
    }
    // Y runs the version before the lists: it lends copy `nr` and closes,
    // and its save rewrote the history as that version does. It reads one
    // of at most 4096 bytes whose checksum fits, and goes on on its line
    // naming the newest state only; any other it cannot read, and begins a
    // new line.
    void earlierVersionTurn(int nr) {
        const QByteArray before = ReadBytes(history);
        {
            auto r = run(y);
            r->start();
            ASSERT_TRUE(r->opened);
            r->book(nr);
            confirmed << nr;
            ASSERT_TRUE(r->close());
        }
        const qsizetype sum = before.lastIndexOf("Pruefsumme=");
        const bool readable =
            before.size() <= 4096 && sum > 0 &&
            before.mid(sum) ==
                "Pruefsumme=" + QByteArray::number(ContentHash(before.left(sum)), 16) + '\n';
        QByteArray body = "LQT-Verlauf 1\n";
        if (readable) {
            for (const QByteArray &line : before.left(sum).split('\n'))
                for (const char *key : {"Linie=", "Beginn=", "Computer=", "Zeit="})
                    if (line.startsWith(key))
                        body += line + '\n';
        } else {
            body += "Linie=1e1e1e" + QByteArray::number(nr) +
                    "\nBeginn=begonnen\nComputer=" + y.computer.toUtf8() +
                    "\nZeit=" + now.toString("yyyy-MM-ddThh:mm:ss").toUtf8() + '\n';
        }
        const ContentStamp held = ReadStamp(DefaultFileOps(), library);
        body += "Stand=" + QByteArray::number(held.size) + ':' + QByteArray::number(held.hash, 16) +
                '\n';
        ASSERT_TRUE(WriteBytes(
            history, body + "Pruefsumme=" + QByteArray::number(ContentHash(body), 16) + '\n'));
    }
    // Every confirmed loan is in the library or in a file shown by its path.
    void expectNothingLost() const {
        const QSet<int> inLibrary = Lent(library);
        const QStringList said = x.said + y.said;
        for (int nr : confirmed)
            if (!inLibrary.contains(nr) &&
                namedHolding(nr, said, {data.path(), sticks.dir.path()}).isEmpty()) {
                QStringList where;
                for (const QString &f : AllFiles({data.path(), sticks.dir.path()}))
                    if (Lent(f).contains(nr))
                        where << f;
                ADD_FAILURE() << "the loan of copy " << nr
                              << " is lost; unnamed in: " << where.join(", ").toStdString();
            }
    }
};
} // namespace

// Two computers on one data folder, only X with a stick. X saves a loan,
// then books another and closes: the library and the stick hold both, no
// backup the second. The library file is lost; Y starts first, and the
// restore question's default restores the newest backup. Y books and
// closes; then X starts, books and closes, and starts and closes once more.
// X's stick copy with the second loan is kept under a name of its own and
// shown by its path; the library holds every other loan, and the stick the
// library's newest copy.
TEST(StickCopy, ARestoreOnAnotherComputerKeepsTheStickCopyWithTheNewestLoan) {
    School s;
    s.sticks.plug('A');
    s.lendOneSavedOneClosed();
    const QString copy = QDir(s.sticks.drive).filePath("Biblioth.bd");
    ASSERT_EQ(Lent(copy), (QSet<int>{1, 2}));
    for (const QString &f : QDir(s.data.path()).entryList({"Biblioth.~*"}, QDir::Files)) {
        ASSERT_FALSE(Lent(s.data.filePath(f)).contains(2)) << f.toStdString();
    }
    ASSERT_TRUE(QFile::remove(s.library));

    s.nextDay();
    {
        auto y = s.run(s.y);
        y->start(); // "Ja": the newest backup
        ASSERT_TRUE(y->opened);
        ASSERT_EQ(Lent(s.library), QSet<int>{1});
        y->book(3);
        ASSERT_TRUE(y->close());
    }
    s.nextDay();
    s.lendAndCloseTwice(4);
    EXPECT_EQ(Lent(s.library), (QSet<int>{1, 3, 4}));
    EXPECT_EQ(Lent(copy), (QSet<int>{1, 3, 4}));
    QStringList kept = s.namedHolding(2, s.x.said, {s.sticks.drive});
    kept.removeAll(copy);
    ASSERT_EQ(kept.size(), 1) << "the stick copy with copy 2 lent, shown by its path";
    // X's start said where and when the library was restored, as its
    // history has it.
    const QStringList said = s.x.said.filter(QRegularExpression("."));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said[0],
              "Die Standard-Buchdatei\r" + QDir::toNativeSeparators(s.library) +
                  "\rwurde am 15.12.2026, 08:10:00 auf dem Computer PC-BUECHEREI beim "
                  "Programmstart aus einer älteren Datei wiederhergestellt.\r\rDie zusätzliche "
                  "Sicherungskopie, die dieses Programm vorher geschrieben hat,\r" +
                  QDir::toNativeSeparators(copy) + " vom " +
                  FileStamp(QFileInfo(kept[0]).lastModified()) +
                  "\rkann Ausleihen und Änderungen enthalten, die in der Buchdatei fehlen. Sie "
                  "wird nicht überschrieben: Das nächste Speichern mit dem Datenträger, auf dem "
                  "sie liegt, bewahrt sie unter einem eigenen Namen auf. Dann können Sie sie mit "
                  "\"Öffnen ...\" ansehen und fehlende Ausleihen nachtragen.");
}

// One computer: a backup copied over the library by hand, with a tool that
// gives the copy the time of copying. The stick's copy holds the loan the
// backup lacks; it is kept under a name of its own and shown by its path.
TEST(StickCopy, ABackupCopiedByHandWithANewTimeKeepsTheStickCopy) {
    School s;
    s.sticks.plug('A');
    s.lendOneSavedOneClosed();
    const QString backup = s.backupLending({1});
    ASSERT_FALSE(backup.isEmpty());
    ASSERT_TRUE(QFile::remove(s.library));
    ASSERT_TRUE(WriteBytes(s.library, ReadBytes(backup))); // a new file, written now
    ASSERT_GE(QFileInfo(s.library).lastModified(),
              QFileInfo(QDir(s.sticks.drive).filePath("Biblioth.bd")).lastModified());

    s.nextDay();
    s.lendAndCloseTwice(3);
    const QString copy = QDir(s.sticks.drive).filePath("Biblioth.bd");
    EXPECT_EQ(Lent(s.library), (QSet<int>{1, 3}));
    EXPECT_EQ(Lent(copy), (QSet<int>{1, 3}));
    QStringList kept = s.namedHolding(2, s.x.said, {s.sticks.drive});
    kept.removeAll(copy);
    EXPECT_EQ(kept.size(), 1) << "the stick copy with copy 2 lent, shown by its path";
}

// What a school did in random sequences that lost a loan kept only on X's
// stick, cut down to the steps that lose it (School::play). Each ends with
// no confirmed loan lost.
TEST(StickCopy, ALoanKeptOnlyOnTheStickOutlivesTheLibrary) {
    struct Scenario {
        const char *what;
        QStringList steps;
    };
    const Scenario scenarios[] = {
        // (seed 9854: loan EN000005-6)
        {"after a restore elsewhere, X's next start takes over a crash's booking",
         {"stick B",   "X starts", "X lends 5",    "X crashes", "X starts",
          "X lends 6", "X closes", "library lost", "next day",  "Y starts",
          "Y lends 3", "Y closes", "next day",     "X starts",  "X lends 1",
          "X crashes", "X starts", "X closes",     "X starts",  "X closes"}},
        // (seed 14285)
        {"after a restore elsewhere, X saves with nothing booked",
         {"stick A", "X starts", "X lends 5", "X saves", "X lends 1", "X lends 6", "X closes",
          "library lost", "Y starts", "Y lends 4", "Y closes", "X starts", "X saves", "X closes",
          "X starts", "X closes"}},
        // (seed 21595 in 80 steps)
        {"after a restore elsewhere, X's stick comes back in the middle of a run",
         {"stick A",   "X starts",     "X lends 9", "X saves",  "X lends 8", "X closes",
          "stick out", "library lost", "next day",  "Y starts", "Y lends 3", "Y closes",
          "next day",  "X starts",     "X lends 4", "X saves",  "stick A",   "X lends 1",
          "X closes",  "X starts",     "X closes"}},
        // (seed 20832 in 80 steps)
        {"a fresh start while the stick is out, the stick back at a later run",
         {"stick B", "X starts", "X lends 5", "X closes", "stick out", "library lost",
          "X starts: Nein", "X lends 1", "X lends 2", "X closes", "next day", "stick B", "X starts",
          "X lends 3", "X closes", "X starts", "X closes"}},
        // (seed 4283)
        {"a new library's only copy on a stick that is out when the library is lost",
         {"library lost", "stick B", "X starts", "X lends 10", "X lends 1", "X closes", "stick A",
          "library lost", "X starts", "X lends 13", "stick out", "X closes", "next day", "X starts",
          "stick B", "X saves", "X closes", "X starts", "X closes"}},
    };
    for (const Scenario &sc : scenarios) {
        SCOPED_TRACE(sc.what);
        School s(sc.steps.first() != "library lost");
        s.x.bkC = s.x.bkH = s.y.bkC = s.y.bkH = 2;
        s.play(sc.steps);
        if (::testing::Test::HasFatalFailure())
            return;
        s.expectNothingLost();
    }
}

// Weeks of ordinary use: nothing is set aside anywhere and nothing is said,
// through every restart, and the library holds every booking. Each day is
// a run ("XA3": X with stick A in the drive books and saves three times;
// Y books on the computer without a stick, while X's drive keeps its stick;
// "p": the stick is pulled before the run's last save, the one day the
// program says that its copy could not be written). Once with the backup
// counts of a new installation, once with two of each.
TEST(StickCopy, OrdinaryWeeksKeepNothingAndSayNothing) {
    struct Case {
        const char *what;
        QStringList days;
    };
    const auto repeat = [](const QString &day, int n) {
        QStringList days;
        for (int i = 0; i < n; ++i)
            days << day;
        return days;
    };
    const Case cases[] = {
        {"one computer saves many times a day", repeat("XA6", 4)},
        {"two sticks swapped daily", {"XA3", "XB3", "XA3", "XB3", "XA3"}},
        {"two sticks swapped weekly",
         repeat("XA2", 5) + repeat("XB2", 5) + repeat("XA2", 5) + repeat("XB2", 5)},
        {"two computers take turns on different days", {"XA2", "YA4", "XA2", "YA4", "XA2", "YA5"}},
        {"the stick pulled before a run's last save", {"XA3p", "XA3", "XA3p", "XA2p", "XA3"}},
    };
    for (const bool newInstallation : {true, false}) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.what) + (newInstallation
                                                    ? ", backup counts of a new installation"
                                                    : ", two backups of each kind"));
            School s;
            if (!newInstallation)
                s.x.bkC = s.x.bkH = s.y.bkC = s.y.bkH = 2;
            QSet<int> lent;
            int booking = 0;
            for (int d = 0; d < k.days.size(); ++d) {
                const QString &day = k.days[d];
                SCOPED_TRACE(QStringLiteral("day %1: %2").arg(d + 1).arg(day).toStdString());
                // Working days: a week has five.
                s.now = QDateTime(kFirstDay.date().addDays(d / 5 * 7 + d % 5), QTime(8, 0));
                s.sticks.plug(day[1]);
                const bool pull = day.endsWith('p');
                const int saves = day[2].digitValue();
                auto r = s.run(day[0] == 'X' ? s.x : s.y);
                r->start();
                ASSERT_TRUE(r->opened);
                EXPECT_TRUE(r->host.tempRows.isEmpty());
                for (int n = 0; n < saves; ++n) {
                    if (pull && n == saves - 1)
                        s.sticks.pull();
                    const int nr = booking++ % kCopies + 1;
                    r->book(nr);
                    lent.contains(nr) ? void(lent.remove(nr)) : void(lent.insert(nr));
                    EXPECT_TRUE(r->save());
                }
                EXPECT_TRUE(r->close());
                // X's stick holds the library as saved, unless it was pulled.
                if (day[0] == 'X' && !pull) {
                    EXPECT_EQ(ReadBytes(QDir(s.sticks.drive).filePath("Biblioth.bd")),
                              ReadBytes(s.library));
                }
                const std::vector<MessageRequest> &shown = r->prompts.shown;
                if (pull) {
                    ASSERT_EQ(shown.size(), 1u);
                    EXPECT_EQ(shown[0].text,
                              QStringLiteral("Die zusätzliche Sicherungskopie ") +
                                  TGlobals::JoinPath(r->g.SichrgPfad, "Biblioth.bd") +
                                  QStringLiteral(" konnte nicht geschrieben werden.\r"
                                                 "Die Daten selbst wurden gespeichert."));
                } else {
                    for (const MessageRequest &m : shown)
                        ADD_FAILURE() << m.text.toStdString();
                }
                ASSERT_FALSE(::testing::Test::HasFatalFailure());
            }
            QStringList aside;
            for (const QString &root : {s.data.path(), s.sticks.dir.path()}) {
                QDirIterator it(root, {"*_gefunden*", "*_von_*"},
                                QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDirIterator::Subdirectories);
                while (it.hasNext())
                    aside << it.next();
            }
            EXPECT_TRUE(aside.isEmpty()) << aside.join(", ").toStdString();
            EXPECT_EQ(Lent(s.library), lent);
        }
    }
}

namespace {
// Nothing was said to anybody, and nothing lies aside anywhere.
void ExpectNothingSaidOrKept(const School &s) {
    for (const QString &t : s.x.said + s.y.said)
        if (!t.isEmpty())
            ADD_FAILURE() << t.toStdString();
    QStringList aside;
    for (const QString &f : AllFiles({s.data.path(), s.sticks.dir.path()}))
        if (QFileInfo(f).fileName().contains("_gefunden") || f.contains("_von_"))
            aside << f;
    EXPECT_TRUE(aside.isEmpty()) << aside.join(", ").toStdString();
}

// X's turn: starts, lends copy `nr` and closes.
QStringList Turn(QChar who, int nr) {
    return {QString(who) + " starts", QString(who) + " lends " + QString::number(nr),
            QString(who) + " closes"};
}
} // namespace

// Two computers take turns on one data folder; X writes its copy to a stick,
// Y to its own stick or none. However often and on however many days the
// other one saves, unchanged saves included, X's copy is an earlier state:
// the library goes on from it. Nothing is kept, nothing is said, and the
// library holds every loan.
TEST(StickCopy, TakingTurnsOnOneFolderKeepsNothingAndSaysNothing) {
    struct Case {
        const char *what;
        QStringList steps;
        int backups = 0; // of each kind (0: as a new installation has them)
        bool yStick = false;
    };
    // Y books through an afternoon: its idle saves run four times.
    const auto afternoon = [](int first) {
        QStringList steps{"Y starts"};
        for (int nr = first; nr < first + 4; ++nr)
            steps << "Y lends " + QString::number(nr) << "Y saves";
        return steps << "Y closes";
    };
    QStringList week = Turn('X', 1);
    for (int day = 0; day < 6; ++day)
        week << "next day" << Turn('Y', 10 + day);
    week << "next day" << Turn('X', 2);
    const QStringList fourSaves = Turn('X', 1) + afternoon(10) + Turn('X', 2) +
                                  QStringList{"next day"} + Turn('X', 3) + afternoon(20) +
                                  Turn('X', 4);
    const Case cases[] = {
        {"Y saves four times in an afternoon", fourSaves},
        {"Y saves twice, one backup of each kind",
         Turn('X', 1) + QStringList{"Y starts", "Y lends 10", "Y saves", "Y lends 11", "Y closes"} +
             Turn('X', 2),
         1},
        {"seven days of turns: Y saves once a day for six days", week},
        {"each computer with its own stick", fourSaves, 0, true},
        {"Y saves once more with nothing changed",
         Turn('X', 1) +
             QStringList{"Y starts", "Y lends 10", "Y saves", "Y saves unchanged", "Y closes"} +
             Turn('X', 2)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        School s;
        QTemporaryDir yStick;
        if (k.backups)
            s.x.bkC = s.x.bkH = s.y.bkC = s.y.bkH = quint16(k.backups);
        if (k.yStick)
            s.y.stick = yStick.path();
        s.sticks.plug('A');
        s.play(k.steps);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ExpectNothingSaidOrKept(s);
        EXPECT_EQ(Lent(s.library), s.confirmed);
        EXPECT_EQ(ReadBytes(QDir(s.sticks.drive).filePath("Biblioth.bd")), ReadBytes(s.library));
    }
}

namespace {
// The data folder and X's settings as an earlier version left them: no
// history beside the library, and none of the entries `dropped` ("s:", the
// state last saved or read; "l:", a copy's line) in the remembered copies.
void AsAnEarlierVersionLeftIt(School &s, const QStringList &dropped) {
    QFile::remove(s.data.filePath("Biblioth.verlauf")); // (an earlier version writes none)
    RegKey key;
    ASSERT_TRUE(RegOpenKeyRead(key, s.x.settings, RegKeyPath()));
    QStringList lines = RegReadString(key, "SichrgKopien", QString()).split('\n');
    RegCloseKey(key);
    for (QString &line : lines) {
        QStringList entries = line.split('\t');
        entries.removeIf([&](const QString &e) {
            return std::any_of(dropped.begin(), dropped.end(),
                               [&](const QString &d) { return e.startsWith(d); });
        });
        line = entries.join('\t');
    }
    ASSERT_TRUE(RegCreateKeyWrite(key, s.x.settings, RegKeyPath()));
    ASSERT_TRUE(RegWriteString(key, "SichrgKopien", lines.join('\n')));
    RegCloseKey(key);
}
} // namespace

// The first start after the update, with the settings of a version that
// remembered only the copies (no state, no lines) and no history beside the
// library. X's stick was pulled before the last saves of the day, so its
// newest copy is no state the backups still hold: nothing tells where the
// library came from, and nothing is kept or said.
TEST(StickCopy, TheFirstStartAfterTheUpdateIsQuiet) {
    School s;
    s.sticks.plug('A');
    QStringList day = {"X starts", "X lends 1", "X saves", "stick out"};
    for (int nr = 2; nr < 8; ++nr)
        day << "X lends " + QString::number(nr) << "X saves";
    s.play(day << "X closes"
               << "stick A");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    s.x.said.clear(); // (the copy that could not be written while the stick was out)
    ASSERT_NO_FATAL_FAILURE(AsAnEarlierVersionLeftIt(s, {"s:", "l:"}));

    s.nextDay();
    s.play(Turn('X', 8) + Turn('X', 9));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ExpectNothingSaidOrKept(s);
    EXPECT_EQ(Lent(s.library), s.confirmed);
}

// X (with its stick) lends copies 1 and 2 and saves; Y lends copy 3 and
// saves. A copy of the library made last week, which no backup holds, is
// put over it by hand, keeping its time. X works through the next day: its
// start says that the library was changed outside the program, claiming no
// restore, and its first save keeps the stick's copy with loans 1 and 2
// under a name of its own and shows it by its path.
TEST(StickCopy, AnOldFileCopiedOverTheLibraryKeepsTheStickCopyWithItsLoans) {
    School s;
    QTemporaryDir old;
    const QString lastWeek = old.filePath("Biblioth.bd");
    {
        TestWorld t;
        t.addSet("MA000001", kCopies, "Mathematik 7");
        t.addSchueler(1, "Anna", "Berg", "7a");
        t.g->Buchliste.FindBySignatur("MA000001")->FindExemplar(40)->Ausleihen(1, Day(2026, 12, 7));
        ASSERT_TRUE(SaveDataFile(*t.g, lastWeek, DefaultFileOps(), nullptr));
    }
    s.sticks.plug('A');
    s.play({"X starts", "X lends 1", "X lends 2", "X closes", "Y starts", "Y lends 3", "Y closes"});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // (Y's loan was only in the library put aside by hand, and its backups)
    s.confirmed.remove(3);
    ASSERT_TRUE(QFile::remove(s.library));
    ASSERT_TRUE(QFile::copy(lastWeek, s.library));
    SetFileTime(s.library, kFirstDay.addDays(-7));

    s.nextDay();
    QStringList day{"X starts"};
    for (int nr = 4; nr < 9; ++nr)
        day << "X lends " + QString::number(nr) << "X saves";
    s.play(day << "X closes");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    s.expectNothingLost();
    const QString kept = QDir(s.sticks.drive).filePath("Biblioth_gefunden.bd");
    EXPECT_EQ(Lent(kept), (QSet<int>{1, 2}));
    EXPECT_EQ(s.namedHolding(1, s.x.said, {s.sticks.drive}), QStringList{kept});
    EXPECT_TRUE(s.y.said.join("").isEmpty());
    const QStringList said = s.x.said.filter(QRegularExpression("."));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said[0].startsWith(
        "Die Standard-Buchdatei\r" + QDir::toNativeSeparators(s.library) +
        "\renthält nicht den Stand, mit dem dieses Programm sie zuletzt gespeichert hat: Sie "
        "wurde seitdem außerhalb des Programms verändert"))
        << said.join("\n").toStdString();
}

// "Datei als Standard-Buchdatei einrichten" fails while X has written its
// copies to two sticks in turn: both copies' marks are put back, and the
// next run with the other stick writes over its copy as always, keeps
// nothing and says nothing.
TEST(StickCopy, AFailedChangeOfTheStandardFileWithTwoSticksPutsBothMarksBack) {
    School s;
    const QString archive = s.data.filePath("Archiv.bd");
    WriteLibrary(archive);
    s.sticks.plug('A');
    s.play(Turn('X', 1) + QStringList{"stick B"} + Turn('X', 2));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    {
        auto r = s.run(s.x);
        r->start();
        ASSERT_TRUE(r->opened);
        r->prompts.fileAnswers.push_back(archive);
        ASSERT_TRUE(r->c.MIOpenClick(OpenSender::MIOpen));
        r->ops.fault = FaultyFileOps::Fault::Write;
        r->ops.fromThenOn = true;
        r->ops.onlyPathPart = s.data.path();
        r->host.frage1Answer = Frage1Result::Ok;
        r->c.D1Click();
        ASSERT_EQ(r->host.frage1Asked, 1);
        ASSERT_EQ(r->g.DataFilePath, archive); // the change failed
        r->ops.fault = FaultyFileOps::Fault::None;
    }
    s.x.said.clear(); // (the question, and what the failure said)
    s.play(QStringList{"stick A"} + Turn('X', 3) + QStringList{"stick B"} + Turn('X', 4));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ExpectNothingSaidOrKept(s);
    EXPECT_EQ(Lent(s.library), (QSet<int>{1, 2, 3, 4}));
}

// The library's history cannot be written (a full disk) while X saves a
// loan: the save goes on without a word, and the copy on the stick written
// then counts on no line. A backup copied over the library by hand then
// holds the state the history names; the stick's copy with the newest loan
// is kept all the same, and shown by its path.
TEST(StickCopy, ACopyWrittenWhileTheHistoryCouldNotBeWrittenIsKept) {
    School s;
    s.sticks.plug('A');
    {
        auto r = s.run(s.x);
        r->start();
        ASSERT_TRUE(r->opened);
        r->book(1);
        ASSERT_TRUE(r->save());
        r->ops.fault = FaultyFileOps::Fault::Write;
        r->ops.fromThenOn = true;
        r->ops.onlyPathPart = "Biblioth.verlauf";
        r->book(2);
        EXPECT_TRUE(r->save());
        EXPECT_TRUE(r->prompts.shown.empty());
        ASSERT_TRUE(r->close());
        ASSERT_GT(r->ops.calls, 0);
    }
    s.confirmed = {1, 2};
    ASSERT_EQ(Lent(s.library), s.confirmed);
    const QString backup = s.backupLending({1});
    ASSERT_FALSE(backup.isEmpty());
    ASSERT_TRUE(QFile::remove(s.library));
    ASSERT_TRUE(QFile::copy(backup, s.library));

    s.nextDay();
    s.play(Turn('X', 3));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    s.expectNothingLost();
    EXPECT_EQ(s.namedHolding(2, s.x.said, {s.sticks.drive}),
              QStringList{QDir(s.sticks.drive).filePath("Biblioth_gefunden.bd")});
}

// X wrote copies to two sticks in turn before the update. After it, X saves
// with one of them, and Y saves four times in the afternoon; X's next run
// with the other stick writes over its copy as always: the backups told it
// an earlier state when X read the library after the update, and it goes
// on on the line of X's saves since.
TEST(StickCopy, ACopyFromBeforeTheUpdateGoesOnOnTheLine) {
    School s;
    s.sticks.plug('A');
    s.play(Turn('X', 1) + QStringList{"stick B"} + Turn('X', 2));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(AsAnEarlierVersionLeftIt(s, {"l:"}));

    QStringList afternoon{"Y starts"};
    for (int nr = 10; nr < 14; ++nr)
        afternoon << "Y lends " + QString::number(nr) << "Y saves";
    s.play(QStringList{"stick A"} + Turn('X', 3) + afternoon + QStringList{"Y closes", "stick B"} +
           Turn('X', 4));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ExpectNothingSaidOrKept(s);
    EXPECT_EQ(Lent(s.library), s.confirmed);
}

namespace {
// The first thing said to X, with what its note says of the library.
QString FirstSaid(const School &s) {
    const QStringList said = s.x.said.filter(QRegularExpression("."));
    return said.isEmpty() ? QString() : said[0];
}

// Nothing is lost; X's stick copy with copy `loan` lent is kept as
// Biblioth_gefunden.bd, shown to X by its path, and the first thing X was
// told says of the library `why`. Returns the kept copy.
QString ExpectStickCopyKeptAndSaid(School &s, int loan, const QString &why) {
    s.expectNothingLost();
    const QString kept = QDir(s.sticks.drive).filePath("Biblioth_gefunden.bd");
    EXPECT_TRUE(Lent(kept).contains(loan));
    EXPECT_EQ(s.namedHolding(loan, s.x.said, {s.sticks.drive}), QStringList{kept});
    EXPECT_TRUE(FirstSaid(s).startsWith("Die Standard-Buchdatei\r" +
                                        QDir::toNativeSeparators(s.library) + u'\r' + why))
        << FirstSaid(s).toStdString();
    return kept;
}
} // namespace

// X (with its stick) saves the second day's loans; the library and the
// stick copy hold them, no backup does. The school's backup of the night
// before, the library with its history, is put back. Before X comes back
// with its stick, the line may go on: Y saves, once or twice, or not at
// all. X's stick copy is kept under a name of its own with its loans and
// shown; the note claims only that the two files were put back.
TEST(StickCopy, ALibraryPutBackWithItsHistoryKeepsTheStickCopy) {
    struct Case {
        const char *what;
        QStringList between; // after the put-back, before X's next start
    };
    const Case cases[] = {
        {"X comes back first", {}},
        {"Y saves once before", Turn('Y', 20)},
        {"Y saves three times before",
         Turn('Y', 20) +
             QStringList{"Y starts", "Y lends 21", "Y saves", "Y lends 22", "Y closes"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        School s;
        s.sticks.plug('A');
        s.play(Turn('X', 1) + Turn('X', 2) + QStringList{"folder kept", "next day"} + Turn('X', 3) +
               QStringList{"X starts", "X lends 4", "X saves", "X lends 5", "X closes"} +
               QStringList{"folder put back", "next day"} + k.between + Turn('X', 6));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const QString kept = ExpectStickCopyKeptAndSaid(
            s, 5,
            "enthält den neuesten Stand ihres Verlaufs, aber der Verlauf kennt den Stand nicht, "
            "den dieses Programm in die folgende Sicherungskopie geschrieben hat: Buchdatei und "
            "Verlauf wurden danach auf einen früheren Stand zurückgesetzt, zum Beispiel aus einer "
            "Sicherung.\r\rDie zusätzliche Sicherungskopie, die dieses Programm geschrieben "
            "hat,\r");
        EXPECT_EQ(Lent(kept), (QSet<int>{1, 2, 3, 4, 5}));
        EXPECT_TRUE(s.y.said.join("").isEmpty());
    }
}

// The library is put back with its history while stick A holds X's newer
// copy; X, on stick B, is told and keeps going on the line past the copy's
// number. Then the history is lost, and the line goes on from the state X
// knows: its list now begins after the copy's number and cannot tell. The
// copy found newer stays kept; when stick A comes back, its loan is kept.
TEST(StickCopy, ACopyFoundNewerStaysKeptWhenALostHistoryGoesOnAfterIt) {
    for (const char *loss :
         {"history deleted", "history cut short", "history cut at an entry's end"}) {
        SCOPED_TRACE(loss);
        School s;
        s.sticks.plug('A');
        s.play(Turn('X', 1) + Turn('X', 2) + QStringList{"folder kept", "next day"} + Turn('X', 3) +
               QStringList{"folder put back", "stick B"} + Turn('X', 4) + Turn('X', 5) +
               Turn('X', 6) + QStringList{loss} + Turn('X', 7) + Turn('X', 8) +
               QStringList{"stick A"} + Turn('X', 9) + Turn('X', 10));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        s.expectNothingLost();
        EXPECT_EQ(s.namedHolding(3, s.x.said, {s.sticks.drive}),
                  QStringList{QDir(s.sticks.drive).filePath("Biblioth_gefunden.bd")});
    }
}

// X saves its stick copy with loan 5; the library and its history are put
// back from the night before, and X stays away. Y goes on on the line past
// the copy's number, then the history is lost and Y saves once more: the
// list now begins after the copy's number. When X comes back with the
// stick, its copy is kept under a name of its own and shown by its path:
// Y went on with the list it last saw, or, where it kept none (its files
// beside the settings lost, as after the update), from its state alone.
TEST(StickCopy, ACopyPastAPutBackStaysKeptWhenAnotherGoesOnAndTheHistoryIsLost) {
    for (const QStringList &loss : {QStringList{"history deleted"},
                                   {"history cut short"},
                                   {"history deleted", "Y's own files lost"}}) {
        SCOPED_TRACE(loss.join(", ").toStdString());
        School s;
        s.sticks.plug('A');
        s.play(Turn('X', 1) + Turn('X', 2) + QStringList{"folder kept", "next day"} + Turn('X', 3) +
               QStringList{"X starts", "X lends 4", "X saves", "X lends 5", "X closes"} +
               QStringList{"folder put back", "next day"} + Turn('Y', 20) + Turn('Y', 21) +
               Turn('Y', 22) + Turn('Y', 23) + Turn('Y', 24) + loss + Turn('Y', 25) +
               QStringList{"next day"} + Turn('X', 6) + Turn('X', 7));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        s.expectNothingLost();
        const QString kept = QDir(s.sticks.drive).filePath("Biblioth_gefunden.bd");
        EXPECT_EQ(Lent(kept), (QSet<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(s.namedHolding(5, s.x.said, {s.sticks.drive}), QStringList{kept});
    }
}

namespace {
// For each way the history is lost (deleted, cut short, cut at the end of an
// entry) and each computer saving first after it (`next`, then `other`):
// the steps `turns` gives are played with Y's stick of its own and X's stick
// A in the drive, with the program's own file access or not. Nothing is kept
// or said, and every loan is in the library.
void ExpectEveryLostHistoryQuiet(
    bool programsFileAccess,
    const std::function<QStringList(const QString &loss, QChar next, QChar other)> &turns) {
    for (const char *loss :
         {"history deleted", "history cut short", "history cut at an entry's end"})
        for (const QChar next : {QChar('X'), QChar('Y')}) {
            SCOPED_TRACE(QString("%1, then %2").arg(loss).arg(next).toStdString());
            School s;
            QTemporaryDir yStick;
            s.y.stick = yStick.path();
            s.x.programsFileAccess = s.y.programsFileAccess = programsFileAccess;
            s.sticks.plug('A');
            s.play(turns(loss, next, next == 'X' ? 'Y' : 'X'));
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            ExpectNothingSaidOrKept(s);
            EXPECT_FALSE(QFile::exists(QDir(yStick.path()).filePath("Biblioth_gefunden.bd")));
            EXPECT_EQ(Lent(s.library), s.confirmed);
        }
}
} // namespace

// The history is lost between two turns: deleted, cut short, or cut at
// the end of an entry. Y writes copies to a stick of its own, X to two in
// turn. Whoever saves next goes on on the line it knows where the library
// holds the state it last saved, or begins one from the state it holds:
// either way nothing is kept and nothing is said, and every loan is in the
// library.
TEST(StickCopy, ALostHistorySaysNothingAboutCopiesOfTheLineThisInstallationKnows) {
    ExpectEveryLostHistoryQuiet(false, [](const QString &loss, QChar next, QChar other) {
        return Turn('Y', 1) + Turn('X', 2) + QStringList{"stick B"} + Turn('Y', 3) + Turn('X', 4) +
               QStringList{loss} + Turn(next, 5) + Turn(other, 6) + QStringList{"stick A"} +
               Turn(next, 7) + Turn(other, 8) + QStringList{"stick B"} + Turn('X', 9) +
               Turn('Y', 10) + Turn('X', 11);
    });
}

// Y's first run with a stick of its own reads what X saved, lends and
// closes: that one save is its first copy, with the program's own file
// access (the history written beside the save). The history is then lost,
// and X or Y saves first. Whoever starts next must take its copy as the
// earlier state it is: nothing kept, nothing said.
TEST(StickCopy, ALostHistoryAfterAFirstRunWithAStickSaysNothing) {
    ExpectEveryLostHistoryQuiet(true, [](const QString &loss, QChar next, QChar other) {
        return Turn('X', 1) + Turn('Y', 2) + QStringList{loss} + Turn(next, 3) + Turn(other, 4) +
               Turn(next, 5);
    });
}

// Three computers: Y saved once long ago, X with its stick and then Z
// without one save after it. The history is lost, and Y saves first: it
// knows no state the library holds, so it begins a line, and X's copy is
// kept and said at X's next turn. Nothing but the history was changed: the
// words that keep the copy must not say that the library was put back,
// replaced or changed outside the program.
TEST(StickCopy, ACopyKeptAfterALostHistoryClaimsNoChangeOfTheLibrary) {
    School s;
    s.sticks.plug('A');
    Installation z{"PC-LEHRER", QString()};
    s.play(Turn('Y', 1) + Turn('X', 2));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    {
        auto r = s.run(z);
        r->start();
        ASSERT_TRUE(r->opened);
        r->book(3);
        s.confirmed << 3;
        ASSERT_TRUE(r->close());
    }
    s.play(QStringList{"history deleted"} + Turn('Y', 4) + Turn('X', 5) + Turn('X', 6));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    s.expectNothingLost();
    const QString kept = QDir(s.sticks.drive).filePath("Biblioth_gefunden.bd");
    ASSERT_EQ(Lent(kept), (QSet<int>{1, 2}));
    for (const QString &t : s.x.said.filter("aufbewahrt"))
        EXPECT_FALSE(t.contains("Die Buchdatei wurde seitdem")) << t.toStdString();
}

// The library and its history are put back from the school's backup of a
// week before, and the history is lost as well, after Y saved on X's stick
// copy: the backups hold X's state, not the one put back. X's start reads
// no history; the one X keeps beside its settings lists the state put
// back before its own: the copy is kept with its loan and said.
TEST(StickCopy, ALibraryPutBackAndItsHistoryLostKeepsTheStickCopyByTheHistoryKept) {
    School s;
    s.sticks.plug('A');
    QStringList steps = Turn('X', 1) + QStringList{"folder kept"};
    for (int day = 0; day < 7; ++day)
        steps << "next day" << Turn('Y', 10 + day);
    s.play(steps + Turn('X', 20) + Turn('Y', 21) +
           QStringList{"folder put back", "history deleted", "next day"} + Turn('X', 22) +
           Turn('X', 23) + Turn('X', 24) + Turn('X', 25));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ExpectStickCopyKeptAndSaid(
        s, 20,
        "enthält nicht mehr den Stand, den dieses Programm zuletzt gespeichert oder gelesen "
        "hat, sondern einen früheren Stand ihres Verlaufs: Sie wurde danach auf einen früheren "
        "Stand zurückgesetzt, zum Beispiel aus einer Sicherung, oder ein früherer Stand wurde "
        "erneut gespeichert. Die Datei, in der das Programm den Verlauf der Buchdatei festhält, "
        "fehlt oder ist nicht lesbar.\r\r");
}

namespace {
// `first` (X by default, with its stick) lends copy 1 and saves, the
// school's nightly backup takes the library with its history, and Y works
// through a week after it.
QStringList KeptThenAWeekOfY(QChar first = 'X') {
    QStringList steps = Turn(first, 1) + QStringList{"folder kept"};
    for (int day = 0; day < 7; ++day)
        steps << "next day" << Turn('Y', 10 + day);
    return steps;
}

// Nothing is lost, and the stick copy kept under a name of its own holds
// copy `loan` lent and is the one file X was shown that holds it.
void ExpectKeptOnTheStickWith(const School &s, int loan) {
    s.expectNothingLost();
    const QString kept = QDir(s.sticks.drive).filePath("Biblioth_gefunden.bd");
    EXPECT_TRUE(Lent(kept).contains(loan));
    EXPECT_EQ(s.namedHolding(loan, s.x.said, {s.sticks.drive}), QStringList{kept});
}
} // namespace

// X saves loan 20 with its stick, and then X or Y saves once more with
// nothing changed (a dialog's OK): a backup now holds X's state, as another
// computer's save after X's would leave it. The library and its history are
// put back from the school's backup, and the history is lost as well. X's
// own list of the history cannot tell: it is lost too, or it begins after
// the state put back (X began its line where the history had been lost
// before). The stick copy is kept with loan 20, and named.
TEST(StickCopy, AnUnchangedSaveBeforeALibraryPutBackWithoutAnyHistoryKeepsTheStickCopy) {
    const auto savedAgainBy = [](QChar who) {
        return QStringList{QString(who) + " starts", QString(who) + " saves unchanged",
                           QString(who) + " closes"};
    };
    const QStringList putBack{"folder put back", "history deleted"};
    const struct {
        const char *what;
        QStringList steps;
    } cases[] = {
        {"X saves unchanged, X's list lost",
         KeptThenAWeekOfY() + Turn('X', 20) + savedAgainBy('X') + putBack +
             QStringList{"X's own files lost"}},
        {"Y saves unchanged, X's list lost",
         KeptThenAWeekOfY() + Turn('X', 20) + savedAgainBy('Y') + putBack +
             QStringList{"X's own files lost"}},
        {"X saves unchanged, X's list begins after the state put back",
         KeptThenAWeekOfY('Y') + QStringList{"history deleted"} + Turn('X', 20) +
             savedAgainBy('X') + putBack},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        School s;
        s.sticks.plug('A');
        s.play(k.steps + QStringList{"next day"} + Turn('X', 22) + Turn('X', 23));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ExpectKeptOnTheStickWith(s, 20);
    }
}

// X saves loan 1 with its stick, and Y saves loan 2 after it: a backup
// now holds what the stick copy holds. X's settings are lost (a new
// computer), and the backup from before any loan is copied over the
// library. The stick copy, which X no longer knows as its own, holds a
// state the library no longer descends from, however a backup holds the
// same: it is kept with loan 1, and named.
TEST(StickCopy, AStickCopyLikeABackupIsKeptAfterAnOlderBackupWasCopiedOverTheLibrary) {
    School s;
    s.sticks.plug('A');
    s.play(Turn('X', 1) + Turn('Y', 2) +
           QStringList{"X's settings lost", "first backup copied over the library", "next day"} +
           Turn('X', 3) + Turn('X', 4));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    s.expectNothingLost();
    EXPECT_FALSE(s.namedHolding(1, s.x.said, {s.sticks.drive}).isEmpty());
}

// The school's backup takes the library with X's loan 1 and Y's loan 9.
// Then the backup from before any loan is copied over the library, and X
// goes on on a line of its own: it lends 3 and saves, lends 4 into its
// temporary file and crashes. The library and its history are put back
// from the school's backup, keeping their time. The temporary file, newer
// than the library, holds the set as X's line had it, without loans 1 and
// 9: taken over it would replace them. It is offered without a tick, and
// the library keeps them.
TEST(StickCopy, ATemporaryFileOfAnotherLineIsNotTakenOverIntoALibraryPutBack) {
    School s;
    s.sticks.plug('A');
    s.play(Turn('X', 1) + Turn('Y', 9) +
           QStringList{"folder kept", "first backup copied over the library", "next day",
                       "X starts", "X lends 3", "X saves", "X lends 4", "X crashes",
                       "folder put back"});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    SetFileTime(s.library, kFirstDay);
    s.play(QStringList{"next day"} + Turn('X', 5));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    s.expectNothingLost();
    EXPECT_TRUE(Lent(s.library).contains(1));
    EXPECT_TRUE(Lent(s.library).contains(9));
}

// X saves loan 1 with its stick, then once more unchanged, so a backup
// holds that state too. A backup from before any loan is copied over the
// library, and Y goes on on a line of its own with loans 2 and 3. The
// library is lost, and X's start restores the newest backup, a state of
// Y's line. The backup that holds X's state is of the line before: X's
// stick copy is no earlier state of the library restored, and is kept with
// loan 1 when the stick comes back.
TEST(StickCopy, ARestoreOfTheLibrarysLineKeepsACopyOfTheLineBefore) {
    School s;
    s.sticks.plug('A');
    s.play(Turn('X', 1) +
           QStringList{"X starts", "X saves unchanged", "X closes",
                       "first backup copied over the library", "next day"} +
           Turn('Y', 2) + Turn('Y', 3) +
           QStringList{"stick out", "library lost", "next day", "X starts", "X closes",
                       "stick A"} +
           Turn('X', 4));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ExpectKeptOnTheStickWith(s, 1);
}

// X's copy on stick A holds loan 1, and the school's backup takes the
// library with its history. Y works through a week; the history is lost,
// so X, with stick B, begins a line with loan 20, and Y saves after it. The
// library and its history of the week before are put back, and the history
// is lost again. X's own list begins after the state put back, and a backup
// holds the state X saved: but the library holds what X's copy on stick A
// holds, an earlier state, so it went back. The copy on stick B is kept
// with loan 20, and named.
TEST(StickCopy, ALibraryPutBackToTheStateOfAnOwnCopyKeepsTheNewerCopy) {
    School s;
    s.sticks.plug('A');
    s.play(KeptThenAWeekOfY() + QStringList{"history deleted", "stick B"} + Turn('X', 20) +
           Turn('Y', 21) + QStringList{"folder put back", "history deleted", "next day"} +
           Turn('X', 22) + Turn('X', 23));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ExpectKeptOnTheStickWith(s, 20);
}

// The history is lost where X, which saves next, kept no list of it (its
// files beside the settings lost, as on the first loss after the update): X
// goes on from the state it last saved alone. X's own copies stay earlier
// states; Y's copy, written before the list X went on with, cannot be told
// and is kept, and Y is told that the history was lost, no more.
TEST(StickCopy, ALostHistoryWithoutTheListKeptKeepsAnotherInstallationsCopy) {
    School s;
    QTemporaryDir yStick;
    s.y.stick = yStick.path();
    s.sticks.plug('A');
    s.play(Turn('Y', 1) + Turn('X', 2) + QStringList{"stick B"} + Turn('Y', 3) + Turn('X', 4) +
           QStringList{"history deleted", "X's own files lost"} + Turn('X', 5) + Turn('Y', 6) +
           QStringList{"stick A"} + Turn('X', 7) + Turn('Y', 8));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    s.expectNothingLost();
    EXPECT_EQ(Lent(s.library), s.confirmed);
    for (const QString &t : s.x.said)
        EXPECT_TRUE(t.isEmpty()) << t.toStdString();
    const QStringList toldY = s.y.said.filter(QRegularExpression("."));
    // (at the start; the save that keeps the copy says where)
    ASSERT_EQ(toldY.size(), 2) << toldY.join("\n").toStdString();
    EXPECT_TRUE(toldY[0].startsWith("Die Standard-Buchdatei\r" +
                                    QDir::toNativeSeparators(s.library) + "\rwurde am "))
        << toldY[0].toStdString();
    EXPECT_TRUE(toldY[0].contains(
        " auf dem Computer PC-AUSGABE gespeichert, als die Datei fehlte oder nicht lesbar war, in "
        "der das Programm den Verlauf der Buchdatei festhält. Ob die Buchdatei vorher verändert "
        "wurde, lässt sich deshalb nicht feststellen.\r\rDie zusätzliche Sicherungskopie, die "
        "dieses Programm vorher geschrieben hat,\r" +
        QDir::toNativeSeparators(QDir(yStick.path()).filePath("Biblioth.bd"))))
        << toldY[0].toStdString();
    const QString kept = QDir(yStick.path()).filePath("Biblioth_gefunden.bd");
    EXPECT_EQ(Lent(kept), (QSet<int>{1, 2, 3}));
    EXPECT_TRUE(s.namedHolding(3, s.y.said, {yStick.path()}).contains(kept));
}

// The library and its history of two weeks ago are put back, after X went
// on on a line begun since (the history was lost, and Y began one), and
// after X went on on the old line. The copies of the later line, and those
// the old list does not know, are kept with their loans.
TEST(StickCopy, AHistoryPutBackFromLongAgoKeepsTheCopiesOfLaterLines) {
    for (const bool lostBetween : {false, true}) {
        SCOPED_TRACE(lostBetween ? "a line begun since" : "the same line");
        School s;
        s.sticks.plug('A');
        QStringList steps = Turn('X', 1) + Turn('Y', 2) + QStringList{"folder kept"};
        for (int day = 0; day < 14; ++day)
            steps << "next day" << Turn(day % 2 ? 'X' : 'Y', 10 + day);
        if (lostBetween)
            steps << "history deleted" << Turn('Y', 30) << Turn('X', 31);
        steps << "X starts"
              << "X lends 32"
              << "X closes"
              << "folder put back"
              << "next day";
        s.play(steps + Turn('Y', 40) + Turn('X', 41));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        s.expectNothingLost();
        EXPECT_EQ(s.namedHolding(32, s.x.said, {s.sticks.drive}),
                  QStringList{QDir(s.sticks.drive).filePath("Biblioth_gefunden.bd")});
    }
}

// Y still runs the version before the lists, which rewrites the history
// in its own form: X and Y take turns, while that version reads the list
// (quiet: it keeps the newest entry it went on from) and after it has grown
// past what that version reads; the library and its history of the night
// are put back between. Every loan stays in the library or in a kept copy
// shown by its path.
TEST(StickCopy, TheEarlierVersionsRewriteOfTheHistoryLosesNothing) {
    for (const bool longList : {false, true}) {
        SCOPED_TRACE(longList ? "a long list" : "a short list");
        School s;
        s.sticks.plug('A');
        QStringList steps{"X starts"};
        for (int save = 0; longList && save < 160; ++save)
            steps << (save % 2 ? "X returns 50" : "X lends 50") << "X saves";
        steps << "X closes";
        steps += Turn('X', 1) + QStringList{"Y as the earlier version lends 2"} + Turn('X', 3) +
                 QStringList{"Y as the earlier version lends 4", "folder kept", "next day"} +
                 Turn('X', 5);
        s.play(steps);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // (while that version reads the list, the turns are quiet)
        if (!longList)
            ExpectNothingSaidOrKept(s);
        s.play(QStringList{"folder put back", "next day"} + Turn('X', 6));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        s.expectNothingLost();
        EXPECT_FALSE(s.namedHolding(5, s.x.said, {s.sticks.drive}).isEmpty());
        EXPECT_TRUE(s.y.said.join("").isEmpty());
    }
}

namespace {
// The history and the settings as the version before the lists left them:
// the history names the newest state only, the copies their line only, and
// no place is kept beside the state.
void AsTheVersionBeforeTheListsLeftIt(School &s) {
    const QByteArray bytes = ReadBytes(s.history);
    QByteArray body;
    for (const QByteArray &line : bytes.split('\n'))
        if (!line.isEmpty() && !line.startsWith("Pruefsumme=") && !line.startsWith("Nr=") &&
            !line.startsWith("Vorher=") && !(line.at(0) >= '0' && line.at(0) <= '9'))
            body += line + '\n'; // (not the list's entries)
    ASSERT_TRUE(body.contains("Stand="));
    ASSERT_TRUE(WriteBytes(
        s.history, body + "Pruefsumme=" + QByteArray::number(ContentHash(body), 16) + '\n'));
    for (Installation *in : {&s.x, &s.y}) {
        RegKey key;
        if (!RegOpenKeyRead(key, in->settings, RegKeyPath()))
            continue;
        QStringList lines = RegReadString(key, "SichrgKopien", QString()).split('\n');
        RegCloseKey(key);
        for (QString &line : lines) {
            QStringList entries = line.split('\t');
            entries.removeIf([](const QString &e) { return e.startsWith("p:"); });
            for (QString &e : entries)
                if (e.startsWith("l:") && e.count(':') == 2)
                    e.truncate(e.lastIndexOf(':'));
            line = entries.join('\t');
        }
        ASSERT_TRUE(RegCreateKeyWrite(key, in->settings, RegKeyPath()));
        ASSERT_TRUE(RegWriteString(key, "SichrgKopien", lines.join('\n')));
        RegCloseKey(key);
    }
}
} // namespace

// The first start after the update, on files the version before the lists
// wrote: X and Y, each with a stick of its own, took turns. After the update
// they take turns again, one of them saving four times in an afternoon:
// nothing is kept, nothing is said.
TEST(StickCopy, TheFirstStartAfterTheListsIsQuiet) {
    School s;
    QTemporaryDir yStick;
    s.y.stick = yStick.path();
    s.sticks.plug('A');
    s.play(Turn('X', 1) + Turn('Y', 2) + Turn('X', 3) + Turn('Y', 4));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(AsTheVersionBeforeTheListsLeftIt(s));
    ASSERT_FALSE(ReadBytes(s.history).contains("Nr="));
    QStringList afternoon{"Y starts"};
    for (int nr = 10; nr < 14; ++nr)
        afternoon << "Y lends " + QString::number(nr) << "Y saves";
    s.play(QStringList{"next day"} + Turn('X', 5) + afternoon + QStringList{"Y closes"} +
           Turn('X', 6) + Turn('Y', 7) + Turn('X', 8));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ExpectNothingSaidOrKept(s);
    EXPECT_EQ(Lent(s.library), s.confirmed);
}
