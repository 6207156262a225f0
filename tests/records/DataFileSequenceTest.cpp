// Random sequences of what a school does to its data files, from a seed:
// starts answered at random or with the default buttons, bookings, saves,
// crashes, saves and bookings cut off, full disks, a second program on the
// same library, a second library in the same folder, another library of the
// same installation, the backup-copy folder on sticks that come and go, and
// a library file lost between runs. A ledger keeps every booking the program
// confirmed; after each sequence every one of them must be in its library or
// in a file of that library the program named, and no library may hold
// another's booking.
//
// LQT_SEQ_COUNT=N runs N sequences (seeds 1..N; 50 by default),
// LQT_SEQ_SEED=S replays one, LQT_SEQ_STEPS=N gives each N steps (40).
// A failing sequence prints its seed, what is missing where, and its steps.

#include "DataFileTestSupport.h"

#include "platform/LibraryMarker.h"
#include "records/DataFile.h"
#include "records/LibraryInUse.h"
#include "records/TempFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>

namespace {
struct Cut {}; // the process ends here

// The real file system: a disk that is full (every write of a file there
// fails), and a process that ends before its n-th step. A file written
// gets the time of the sequence's clock, as if the steps were minutes apart.
class SequenceOps : public FaultyFileOps {
public:
    int cutIn = 0; // 0: never
    const QDateTime *now = nullptr;
    void step() {
        if (cutIn > 0 && --cutIn == 0)
            throw Cut{};
    }
    void fill(const QString &part) {
        fault = Fault::Write;
        fromThenOn = true;
        failAt = 1;
        calls = 0;
        onlyPathPart = part;
    }
    void free() {
        fault = Fault::None;
        onlyPathPart.clear();
    }
    bool full() const { return fault != Fault::None; }

    class Counting : public FileWriter {
    public:
        Counting(SequenceOps &ops, std::unique_ptr<FileWriter> inner, QString path)
            : m_ops(ops), m_inner(std::move(inner)), m_path(std::move(path)) {}
        bool write(const QByteArray &d) override {
            m_ops.step();
            return m_inner->write(d);
        }
        bool flush() override {
            m_ops.step();
            return m_inner->flush();
        }
        bool close() override {
            const bool ok = m_inner->close();
            if (m_ops.now)
                m_ops.QtFileOps::setLastModified(m_path, *m_ops.now);
            return ok;
        }

    private:
        SequenceOps &m_ops;
        std::unique_ptr<FileWriter> m_inner;
        QString m_path;
    };
    std::unique_ptr<FileWriter> counted(std::unique_ptr<FileWriter> w, const QString &p) {
        return w ? std::make_unique<Counting>(*this, std::move(w), p) : nullptr;
    }
    std::unique_ptr<FileWriter> create(const QString &p) override {
        step();
        return counted(FaultyFileOps::create(p), p);
    }
    std::unique_ptr<FileWriter> createNew(const QString &p) override {
        step();
        return counted(FaultyFileOps::createNew(p), p);
    }
    bool rename(const QString &f, const QString &t) override {
        step();
        return FaultyFileOps::rename(f, t);
    }
    bool replace(const QString &f, const QString &t) override {
        step();
        return FaultyFileOps::replace(f, t);
    }
    bool link(const QString &f, const QString &t) override {
        step();
        return FaultyFileOps::link(f, t);
    }
    bool syncFolder(const QString &p) override {
        step();
        return FaultyFileOps::syncFolder(p);
    }
};

// A loan: copy `nr` of the set `sig` lent to borrower `who`.
struct Loan {
    QString sig;
    int nr = 0, who = 0;
    bool operator==(const Loan &) const = default;
};
size_t qHash(const Loan &l, size_t seed = 0) {
    return qHashMulti(seed, l.sig, l.nr, l.who);
}

const QStringList kSets = {"MA000001", "DE000012", "EN000005"};
constexpr int kCopies = 60;
// Library k lends copies 20k+1 .. 20k+20 to borrower k+1 only: whose a
// loan is shows in every file.
constexpr int kRange = 20;
int OwnerOf(const Loan &l) {
    return (l.nr - 1) / kRange;
}

// The loans a data file or a temporary file holds.
QSet<Loan> LoansIn(const QString &path) {
    QSet<Loan> loans;
    const auto addSet = [&loans](const TBuchSatz &b) {
        for (int i = 0; i < b.Exemplare.Count(); ++i) {
            const TExemplar *e = b.Exemplare[i];
            if (e->IsAusgeliehen())
                loans.insert({b.Signatur, e->Nummer, e->Schueler});
        }
    };
    const QString name = QFileInfo(path).fileName();
    try {
        if (name.startsWith('~') && (name.endsWith(".tmp") || name.endsWith(".tmp.neu"))) {
            const TempFileContent t = ReadTempImage(path, ReadBytes(path));
            if (t.set)
                addSet(*t.set);
        } else if (!name.startsWith("~$")) {
            TestWorld r;
            LoadDataFile(*r.g, path, DefaultFileOps());
            for (int i = 0; i < r.g->Buchliste.Count(); ++i)
                addSet(*r.g->Buchliste[i]);
        }
    } catch (...) {
    }
    return loans;
}

// Every file below `root` with the loans it holds.
QMap<QString, QSet<Loan>> AllLoans(const QStringList &roots) {
    QMap<QString, QSet<Loan>> all;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            const QSet<Loan> l = LoansIn(p);
            if (!l.isEmpty())
                all[p] = l;
        }
    }
    return all;
}

// Answers every question: at random, or with the default button.
struct Answers {
    std::mt19937 *rng = nullptr;
    bool defaults = true;
    QStringList *said = nullptr;
    QStringList *log = nullptr;
    // The other program runs: asked whether to open the library anyway
    // (its holder cannot be checked from here), the user says no, as the
    // question asks; after a crash of the other one, either answer.
    bool otherRuns = false;
    int pick(int n) { return int((*rng)() % unsigned(n)); }
};

class SequencePrompts : public Prompts {
public:
    explicit SequencePrompts(Answers &a) : a(a) {}
    MsgButton message(const MessageRequest &r) override {
        *a.said << r.text;
        QList<MsgButton> choice;
        switch (r.buttons) {
        case MsgButtons::Ok:
            choice = {MsgButton::Ok};
            break;
        case MsgButtons::OkCancel:
            choice = {MsgButton::Ok, MsgButton::Cancel};
            break;
        case MsgButtons::YesNo:
            choice = {MsgButton::Yes, MsgButton::No};
            break;
        case MsgButtons::YesNoCancel:
            choice = {MsgButton::Yes, MsgButton::No, MsgButton::Cancel};
            if (r.caption == InUseCaption() && a.otherRuns)
                choice.removeAll(MsgButton::No); // "open anyway"
            break;
        case MsgButtons::RetryCancel:
            choice = {MsgButton::Retry, MsgButton::Cancel};
            break;
        case MsgButtons::AbortRetryIgnore:
            choice = {MsgButton::Abort, MsgButton::Retry, MsgButton::Ignore};
            break;
        }
        const MsgButton def = r.defaultButton == MsgButton::None ? choice[0] : r.defaultButton;
        const MsgButton answer = a.defaults ? def : choice[a.pick(int(choice.size()))];
        static const char *names[] = {"-",           "OK",         "Abbrechen", "Abbruch",
                                      "Wiederholen", "Ignorieren", "Ja",        "Nein"};
        *a.log << QStringLiteral("      \"%1\" -> %2")
                      .arg(r.text.left(90).replace('\r', ' '),
                           QString::fromLatin1(names[int(answer)]));
        return answer;
    }
    std::optional<QString> openFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString &, const QString &, const QString &,
                                        bool) override {
        return std::nullopt;
    }
    std::optional<QString> password(const QString &, const QString &) override {
        return std::nullopt;
    }

private:
    Answers &a;
};

class SequenceHost : public RecordingHost {
public:
    explicit SequenceHost(Answers &a) : a(a) {}
    Frage1Result askFrage1(const Frage1Texts &t) override {
        *a.said << t.Label1;
        const Frage1Result r = a.defaults ? Frage1Result::Cancel : Frage1Result(a.pick(3));
        *a.log << QStringLiteral("      Standard-Buchdatei neu einrichten? -> %1").arg(int(r));
        return r;
    }
    bool askTempFiles(QList<TempFileEntry> &rows, const QString &label1, const QString &label2,
                      bool takeOver) override {
        *a.said << label1 << label2;
        QStringList shown;
        for (TempFileEntry &r : rows) {
            *a.said << r.path;
            // A tick taken away sets the file aside; one the program did not
            // set marks an older file to replace what the library holds, the
            // user's own choice to go back: the answers never make that.
            if (takeOver && !a.defaults && r.checked)
                r.checked = a.pick(2);
            shown << QFileInfo(r.path).fileName() + (r.checked ? "[x]" : "[ ]");
        }
        const bool ok = a.defaults || a.pick(4) != 0;
        *a.log << QStringLiteral("      Zwischendateien%1: %2 -> %3")
                      .arg(takeOver ? "" : " (nur Liste)", shown.join(' '),
                           ok ? "OK" : "Abbrechen");
        return ok;
    }

private:
    Answers &a;
};

// One installation: its computer, its settings, the library it opens.
struct Installation {
    QString computer;
    qint64 process = 0;
    MemorySettingsStore settings;
    QString datenPfad, defName, sichrgPfad;
};

// One run of an installation's program.
struct Run {
    TestWorld w;
    TGlobals &g = *w.g;
    Answers answers;
    SequencePrompts prompts{answers};
    SequenceHost host{answers};
    MemorySettingsStore settings;
    std::unique_ptr<DataFileController> c;
    QList<std::pair<int, Loan>> pending; // bookings not confirmed yet, with their library
};

class Sequence {
public:
    explicit Sequence(unsigned seed) : m_rng(seed) {}
    // Runs the sequence; empty when every confirmed booking was found.
    QStringList run(int steps);
    QStringList log;

private:
    int pick(int n) { return int(m_rng() % unsigned(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    QString lib(int k) const { return m_libs[k]; }
    int libOf(const QString &path) const {
        const QString p = QFileInfo(path).absoluteFilePath();
        for (int k = 0; k < 3; ++k)
            if (QFileInfo(m_libs[k]).absoluteFilePath() == p)
                return k;
        return -1;
    }
    QString say(int i) const { return m_inst[i].computer; }
    QString name(const QString &path) const { return QDir(m_root.path()).relativeFilePath(path); }
    void note(const QString &text) { log << text; }
    // Files the last step wrote outside the file system of the programs,
    // or left unfinished by a cut, get its time too. The sequence's clock
    // runs weeks behind the real one, so no file it set looks newer.
    void tick() {
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (!it.fileName().startsWith("~$") && QFileInfo(p).lastModified() > m_now)
                SetFileTime(p, m_now);
        }
        m_now = m_now.addSecs(60);
        for (auto &r : m_runs)
            if (r)
                r->w.clock.set(m_now);
    }

    void writeLibrary(int k);
    void start(int i, bool defaults);
    void book(int i, bool cut);
    void save(int i, bool cut);
    void close(int i);
    void crash(int i);
    void switchLibrary(int i);
    void stick();
    void loseLibrary();
    bool writable(const Run &r) const {
        return !r.g.ReadOnlyFile && !r.c->InUseElsewhere() &&
               r.g.DataFilePath == r.g.StandardFilePath() && libOf(r.g.StandardFilePath()) >= 0;
    }
    void confirm(Run &r) {
        for (const auto &p : r.pending)
            m_ledger.insert(p.second, p.first);
        r.pending.clear();
    }
    QStringList check();

    std::mt19937 m_rng;
    QTemporaryDir m_root;
    QString m_data, m_other, m_drive, m_drawer;
    QString m_libs[3];
    QChar m_inDrive = 'A'; // the stick in the drive, ' ' for none
    QDateTime m_now;
    SequenceOps m_ops;
    std::array<Installation, 2> m_inst;
    std::array<std::unique_ptr<Run>, 2> m_runs;
    QHash<Loan, int> m_ledger;      // confirmed bookings and their library
    QStringList m_said;             // every text the program showed
    QHash<QString, int> m_foundFor; // found folders a change of library named, and whose
};

void Sequence::writeLibrary(int k) {
    TestWorld t;
    for (const QString &s : kSets)
        t.addSet(s, kCopies, QStringLiteral("Satz ") + s);
    for (int b = 1; b <= 3; ++b)
        t.addSchueler(b, "Vorname", QStringLiteral("Name %1").arg(b), "7a");
    ASSERT_TRUE(SaveDataFile(*t.g, lib(k), DefaultFileOps(), nullptr));
    SetFileTime(lib(k), m_now.addDays(-1));
}

void Sequence::start(int i, bool defaults) {
    Installation &in = m_inst[i];
    auto run = std::make_unique<Run>();
    Run &r = *run;
    r.answers = {&m_rng, defaults, &m_said, &log, m_runs[1 - i] != nullptr};
    r.w.clock.set(m_now);
    r.g.DatenPfad = in.datenPfad;
    r.g.DefName = in.defName;
    r.g.DataFilePath = r.g.StandardFilePath();
    r.g.SichrgPfad = in.sichrgPfad;
    r.g.BkC = 2;
    r.g.BkH = 2;
    r.settings = in.settings;
    r.c = std::make_unique<DataFileController>(r.g, r.prompts, r.settings, r.host, &m_ops);
    r.c->SetWorkplace({in.computer, "lehrer", in.process});
    note(QStringLiteral("%1 startet auf %2 (%3)")
             .arg(say(i), name(r.g.StandardFilePath()), defaults ? "Vorgaben" : "zufällig"));
    m_runs[i] = std::move(run);
    const bool opened = r.c->OpenStandardFileAtStart();
    if (r.c->QuitRequested()) {
        note("      beendet");
        r.c->ReleaseLibrary();
        in.settings = r.settings;
        m_runs[i].reset();
        return;
    }
    r.c->ScanTempFilesAtStart();
    note(QStringLiteral("      %1%2")
             .arg(opened ? "geöffnet" : "ohne Daten", r.c->InUseElsewhere() ? ", nur lesen" : ""));
}

void Sequence::book(int i, bool cut) {
    Run &r = *m_runs[i];
    if (!writable(r))
        return;
    const int k = libOf(r.g.StandardFilePath());
    const QString sig = kSets[pick(int(kSets.size()))];
    TBuchSatz *set = r.g.Buchliste.FindBySignatur(sig);
    if (!set) { // a new book set
        set = r.w.addSet(sig, kCopies, QStringLiteral("Satz ") + sig);
        note(QStringLiteral("%1 legt %2 an").arg(say(i), sig));
    }
    QList<TExemplar *> free;
    for (int nr = k * kRange + 1; nr <= (k + 1) * kRange; ++nr)
        if (TExemplar *e = set->FindExemplar(nr); e && e->Zurueck)
            free << e;
    if (free.isEmpty())
        return;
    TExemplar *e = free[pick(int(free.size()))];
    const Loan loan{sig, e->Nummer, k + 1};
    const TDateTime today = Day(m_now.date().year(), m_now.date().month(), m_now.date().day());
    e->Ausleihen(k + 1, today);
    QString what =
        QStringLiteral("%1 leiht %2-%3 aus in %4").arg(say(i), sig).arg(loan.nr).arg(name(lib(k)));
    if (cut)
        m_ops.cutIn = 1 + pick(4);
    DataFileController::TempWrite res;
    try {
        res = r.c->SaveTempFile(*set);
    } catch (const Cut &) {
        m_ops.cutIn = 0;
        note(what + ": abgebrochen");
        crash(i);
        return;
    }
    m_ops.cutIn = 0;
    switch (res) {
    case DataFileController::TempWrite::Written:
        note(what + ": Zwischendatei");
        m_ledger.insert(loan, k);
        r.g.Modified = true;
        break;
    case DataFileController::TempWrite::Refused:
        note(what + ": abgelehnt");
        e->Zurueckgeben(today);
        break;
    case DataFileController::TempWrite::Failed: {
        r.g.Modified = true;
        r.pending << std::pair{k, loan};
        const bool saved = r.c->SaveWithBackups();
        note(what + (saved ? ": gleich gespeichert" : ": nicht gespeichert"));
        if (saved)
            confirm(r);
        break;
    }
    }
}

void Sequence::save(int i, bool cut) {
    Run &r = *m_runs[i];
    if (cut)
        m_ops.cutIn = 1 + pick(24);
    bool saved = false;
    try {
        saved = r.c->SaveWithBackups();
    } catch (const Cut &) {
        m_ops.cutIn = 0;
        note(say(i) + QStringLiteral(" speichert: abgebrochen"));
        crash(i);
        return;
    }
    m_ops.cutIn = 0;
    note(say(i) + (saved ? QStringLiteral(" speichert") : QStringLiteral(" speichert: nicht")));
    if (saved)
        confirm(r);
}

void Sequence::close(int i) {
    Run &r = *m_runs[i];
    if (r.g.Modified && r.c->SaveWithBackups())
        confirm(r);
    note(say(i) + QStringLiteral(" schließt") + (r.g.Modified ? ", nicht gespeichert" : ""));
    r.c->ReleaseLibrary();
    r.c->WaitForRetiredBackup();
    Installation &in = m_inst[i];
    in.settings = r.settings;
    in.datenPfad = r.g.DatenPfad;
    in.defName = r.g.DefName;
    m_runs[i].reset();
}

// The program ends at once: nothing is saved, its markers stay behind
// without anybody holding them, and so do its temporary files.
void Sequence::crash(int i) {
    Run &r = *m_runs[i];
    QMap<QString, QByteArray> markers;
    for (const QString &folder : {m_data, m_other})
        for (const QString &n : QDir(folder).entryList({"~$*"}, QDir::Files | QDir::Hidden))
            markers[QDir(folder).filePath(n)] = ReadBytes(QDir(folder).filePath(n));
    Installation &in = m_inst[i];
    in.settings = r.settings;
    in.datenPfad = r.g.DatenPfad;
    in.defName = r.g.DefName;
    m_runs[i].reset();
    // (what the program's end left in its place, gone or rewritten, is
    // put back as the crash left it)
    for (auto it = markers.cbegin(); it != markers.cend(); ++it)
        if (ReadBytes(it.key()) != it.value())
            WriteBytes(it.key(), it.value());
    note(say(i) + QStringLiteral(" stürzt ab"));
}

// The administrator options: another library of this installation becomes
// the standard file, an existing one or a new one (as the options do it).
void Sequence::switchLibrary(int i) {
    Run &r = *m_runs[i];
    const int from = libOf(r.g.StandardFilePath());
    int to = pick(3);
    if (to == from)
        to = (to + 1) % 3;
    const QString file = lib(to);
    if (r.g.Modified) {
        if (r.c->SaveWithBackups())
            confirm(r);
        else if (r.g.Modified && !r.g.ReadOnlyFile) {
            note(say(i) + QStringLiteral(" wechselt nicht: nicht gespeichert"));
            return;
        }
    }
    const qsizetype saidBefore = m_said.size();
    bool changed = false;
    if (QFile::exists(file)) {
        changed = r.c->OpenAsStandard(file);
        note(QStringLiteral("%1 öffnet %2 als Standard: %3")
                 .arg(say(i), name(file), changed ? "ja" : "nein"));
    } else {
        if (!r.c->LibrariesOpenElsewhere(QFileInfo(file).absolutePath(), file).isEmpty()) {
            note(say(i) + QStringLiteral(" legt keine neue an: der Ordner ist belegt"));
            return;
        }
        const auto made = r.c->MakeNewLibrary(file);
        note(QStringLiteral("%1 legt %2 neu an: %3")
                 .arg(say(i), name(file))
                 .arg(made == DataFileController::NewLibrary::Made      ? "ja"
                      : made == DataFileController::NewLibrary::Refused ? "abgelehnt"
                                                                        : "fehlgeschlagen"));
        changed = made == DataFileController::NewLibrary::Made;
    }
    r.pending.clear(); // what was not saved stays with the old library's temporary files
    // The files the old library left behind, set aside once the change is
    // done, under a name the change said: they stay the old library's.
    if (changed && from >= 0) {
        const QDir folder(QFileInfo(lib(from)).absolutePath());
        for (const QString &d : folder.entryList({"*_gefunden*"}, QDir::Dirs))
            for (qsizetype n = saidBefore; n < m_said.size(); ++n)
                if (m_said[n].contains(d))
                    m_foundFor.insert(folder.filePath(d), from);
    }
}

// The stick in the drive is taken out, another put in, or one swapped.
void Sequence::stick() {
    const QChar was = m_inDrive;
    if (was != ' ') {
        ASSERT_TRUE(QDir().rename(m_drive, QDir(m_drawer).filePath(QString(was))));
        m_inDrive = ' ';
    }
    const int choice = pick(3); // 0: none, 1: A, 2: B
    if (choice > 0 && QChar(choice == 1 ? 'A' : 'B') != was) {
        m_inDrive = choice == 1 ? 'A' : 'B';
        ASSERT_TRUE(QDir().rename(QDir(m_drawer).filePath(QString(m_inDrive)), m_drive));
    } else if (choice > 0 && was != ' ') {
        const QChar other = was == 'A' ? 'B' : 'A';
        m_inDrive = other;
        ASSERT_TRUE(QDir().rename(QDir(m_drawer).filePath(QString(other)), m_drive));
    }
    note(QStringLiteral("Stick im Laufwerk: %1")
             .arg(m_inDrive == ' ' ? QString("keiner") : QString(m_inDrive)));
}

// A library file is lost between runs (deleted by hand, a broken disk).
// What was only in it is lost with it; the ledger forgets that.
void Sequence::loseLibrary() {
    // Only a library an installation opens at its next start: the program
    // can only offer what it finds for a library it is asked to open.
    QList<int> can;
    for (int k = 0; k < 3; ++k) {
        bool open = false, standard = false;
        for (const auto &r : m_runs)
            open = open || (r && libOf(r->g.StandardFilePath()) == k);
        for (int i = 0; i < 2; ++i)
            standard = standard ||
                       (!m_runs[i] &&
                        libOf(TGlobals::JoinPath(m_inst[i].datenPfad, m_inst[i].defName)) == k);
        if (standard && !open && QFile::exists(lib(k)))
            can << k;
    }
    if (can.isEmpty())
        return;
    const int k = can[pick(int(can.size()))];
    QSet<Loan> elsewhere;
    const QMap<QString, QSet<Loan>> all = AllLoans({m_root.path()});
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (QFileInfo(it.key()).absoluteFilePath() != QFileInfo(lib(k)).absoluteFilePath())
            elsewhere += it.value();
    int forgotten = 0;
    for (auto it = m_ledger.begin(); it != m_ledger.end();) {
        if (it.value() == k && !elsewhere.contains(it.key())) {
            it = m_ledger.erase(it);
            ++forgotten;
        } else {
            ++it;
        }
    }
    ASSERT_TRUE(QFile::remove(lib(k)));
    note(QStringLiteral("%1 geht verloren (%2 Ausleihen nur darin)")
             .arg(name(lib(k)))
             .arg(forgotten));
}

QStringList Sequence::run(int steps) {
    m_now = QDateTime(QDate::currentDate().addDays(-60), QTime(8, 0));
    m_ops.now = &m_now;
    const QDir root(m_root.path());
    for (const char *d : {"daten", "anders", "schublade", "schublade/A", "schublade/B"})
        root.mkpath(d);
    m_data = root.filePath("daten");
    m_other = root.filePath("anders");
    m_drawer = root.filePath("schublade");
    m_drive = root.filePath("laufwerk");
    m_libs[0] = QDir(m_data).filePath("Biblioth.bd");
    m_libs[1] = QDir(m_data).filePath("Jahr2.bd");
    m_libs[2] = QDir(m_other).filePath("Biblioth.bd");
    const std::optional<NoFileLocks> noLocks =
        chance(25) ? std::optional<NoFileLocks>(std::in_place) : std::nullopt;
    if (noLocks)
        note("ohne Dateisperren");
    writeLibrary(0);
    if (chance(60))
        writeLibrary(1);
    if (chance(40))
        writeLibrary(2);
    if (chance(70)) {
        QDir().rename(QDir(m_drawer).filePath("A"), m_drive);
    } else {
        m_inDrive = ' ';
    }
    m_inst[0] = {"PC-AUSGABE",
                 2147480001,
                 {},
                 TGlobals::AddBackslash(m_data),
                 "Biblioth.bd",
                 chance(75) ? TGlobals::AddBackslash(m_drive) : QString()};
    const bool sameLibrary = chance(40);
    m_inst[1] = {"PC-BUECHEREI",
                 2147480002,
                 {},
                 TGlobals::AddBackslash(m_data),
                 sameLibrary ? "Biblioth.bd" : "Jahr2.bd",
                 QString()};
    note(QStringLiteral("Sicherungskopien von %1: %2; %3 auf %4")
             .arg(say(0), m_inst[0].sichrgPfad.isEmpty() ? "keine" : "Laufwerk", say(1),
                  m_inst[1].defName));

    for (int s = 0; s < steps; ++s) {
        tick();
        const int i = pick(2);
        const bool running = bool(m_runs[i]);
        const int what = pick(100);
        if (!running) {
            if (what < 55)
                start(i, chance(50));
            else if (what < 70)
                stick();
            else if (what < 78)
                loseLibrary();
            else if (what < 88) {
                m_now = QDateTime(m_now.date().addDays(1), QTime(8, 0));
                note("nächster Tag");
            } else if (what < 100) {
                if (m_ops.full()) {
                    m_ops.free();
                    note("Platte wieder frei");
                } else {
                    const QStringList parts = {m_data, m_other, m_drive, m_root.path()};
                    const QString part = parts[pick(4)];
                    m_ops.fill(part);
                    note("Platte voll: " + name(part));
                }
            }
        } else if (what < 45) {
            book(i, false);
        } else if (what < 52) {
            book(i, true);
        } else if (what < 62) {
            save(i, false);
        } else if (what < 67) {
            if (m_runs[i]->g.Modified)
                save(i, true);
        } else if (what < 78) {
            close(i);
        } else if (what < 85) {
            crash(i);
        } else if (what < 90) {
            if (writable(*m_runs[i]))
                switchLibrary(i);
        } else if (what < 95) {
            stick();
        } else {
            if (m_ops.full()) {
                m_ops.free();
                note("Platte wieder frei");
            } else {
                const QString part = chance(50) ? m_data : m_drive;
                m_ops.fill(part);
                note("Platte voll: " + name(part));
            }
        }
        if (::testing::Test::HasFatalFailure())
            return {"fatal failure in the test itself"};
    }

    // The end of the day: every program closes, the disk has room again, and
    // each installation starts once more with the default answers (twice,
    // so that a crash's marker is gone before the other's start), and closes.
    note("--- Schluss");
    m_ops.free();
    for (int i = 0; i < 2; ++i)
        if (m_runs[i])
            close(i);
    for (int round = 0; round < 2; ++round) {
        const int first = pick(2);
        for (int i : {first, 1 - first}) {
            tick();
            start(i, true);
            if (m_runs[i])
                close(i);
        }
    }
    return check();
}

// Every confirmed booking is in its library, or in a file of that library
// the program named; no library holds another's booking.
QStringList Sequence::check() {
    QStringList faults;
    const QMap<QString, QSet<Loan>> all = AllLoans({m_root.path()});
    const QString said = m_said.join('\n');
    for (int k = 0; k < 3; ++k) {
        for (const Loan &l : all.value(lib(k)))
            if (OwnerOf(l) != k || l.who != k + 1)
                faults << QStringLiteral("%1 holds %2-%3 of %4")
                              .arg(name(lib(k)), l.sig)
                              .arg(l.nr)
                              .arg(name(lib(OwnerOf(l))));
    }
    // A file of library k the program named: a found file or folder, its own
    // copy, a backup it offered, a temporary file still in its folder.
    // The program showed the file's name: a found folder by its name, a file
    // on the stick by the backup-copy folder's path, a backup in the list
    // of the restore question, any other file by its path or its own name.
    const auto mentioned = [&](const QString &path) {
        const QFileInfo f(path);
        const QString parent = f.dir().dirName();
        const QString rel = QDir(m_root.path()).relativeFilePath(path);
        if (parent.contains("_gefunden"))
            return said.contains(parent);
        if (rel.startsWith("laufwerk/") || rel.startsWith("schublade/")) {
            // (not where it says that the copy could not be written there)
            const QString asSeen = TGlobals::JoinPath(m_drive, f.fileName());
            for (const QString &t : m_said)
                if ((t.contains(asSeen) || t.contains(QDir::toNativeSeparators(asSeen))) &&
                    !t.contains("konnte nicht geschrieben werden"))
                    return true;
            return false;
        }
        if (QRegularExpression("\\.~").match(f.fileName()).hasMatch())
            return said.contains(f.fileName() + " vom");
        return said.contains(QDir::toNativeSeparators(path)) ||
               (f.fileName().contains('_') && said.contains(f.fileName()));
    };
    // A file that belongs to library k: in its folder or on a stick, under
    // its name (a found file or folder, its own copy, a backup), or a
    // temporary file in its folder, which the next start still offers.
    const auto named = [&](const QString &path, int k) {
        const QFileInfo f(path);
        const QString base = QFileInfo(lib(k)).completeBaseName();
        const QString folder = QFileInfo(lib(k)).absolutePath();
        const QString rel = QDir(m_root.path()).relativeFilePath(path);
        const bool onStick = rel.startsWith("laufwerk/") || rel.startsWith("schublade/");
        const bool inFolder = f.absoluteFilePath().startsWith(folder + '/');
        if (!onStick && !inFolder)
            return false;
        // The library's own copy on a stick (or the new file of a copy cut
        // off there), as the installation that wrote it left it: where the
        // library's copy is kept. Another installation that restored the
        // library cannot see that stick; the one that wrote it says, when it
        // next opens the library, that the copy is newer, and keeps it.
        const QString own = QFileInfo(lib(k)).fileName();
        if (onStick && (f.fileName() == own || f.fileName() == own + NewFileSuffix()))
            return true;
        if (inFolder && f.absolutePath() == folder && f.fileName().startsWith('~'))
            return true;
        const QString parent = f.dir().dirName();
        const bool ofLibrary =
            parent.startsWith(base + "_gefunden") || m_foundFor.value(f.absolutePath(), -1) == k ||
            f.fileName().startsWith(base + "_") || f.fileName().startsWith(base + ".");
        return ofLibrary && mentioned(path);
    };
    for (auto it = m_ledger.cbegin(); it != m_ledger.cend(); ++it) {
        const Loan &l = it.key();
        const int k = it.value();
        if (all.value(lib(k)).contains(l))
            continue;
        bool ok = false;
        QStringList where;
        for (auto f = all.cbegin(); f != all.cend(); ++f) {
            if (!f.value().contains(l))
                continue;
            where << name(f.key()) +
                         (mentioned(f.key()) ? QStringLiteral(" (its name was shown)") : QString());
            ok = ok || named(f.key(), k);
        }
        if (!ok)
            faults << QStringLiteral("%1-%2 of %3 is lost%4")
                          .arg(l.sig)
                          .arg(l.nr)
                          .arg(name(lib(k)),
                               where.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (only in ") + where.join(", ") +
                                         QStringLiteral(", not a file of its own it named)"));
    }
    return faults;
}

int EnvInt(const char *name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}
} // namespace

// A few sequences in every test run; LQT_SEQ_COUNT=N for a longer run,
// LQT_SEQ_SEED=S to replay the sequence of one seed.
TEST(DataFileSequence, EveryConfirmedBookingStaysInItsLibrary) {
    const int count = EnvInt("LQT_SEQ_COUNT", 50);
    const int only = EnvInt("LQT_SEQ_SEED", 0);
    const int steps = EnvInt("LQT_SEQ_STEPS", 40);
    QList<int> failed;
    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= (only ? 1 : count); ++n) {
        const unsigned seed = only ? unsigned(only) : unsigned(n);
        Sequence s(seed);
        const QStringList faults = s.run(steps);
        if (faults.isEmpty())
            continue;
        failed << int(seed);
        // The steps of the first few; the others replay with theirs.
        ADD_FAILURE() << "seed " << seed << " (replay: LQT_SEQ_SEED=" << seed << "):\n  "
                      << faults.join("\n  ").toStdString()
                      << (failed.size() <= 3 ? "\nsteps:\n" + s.log.join('\n').toStdString()
                                             : std::string());
    }
    QStringList seeds;
    for (int f : failed)
        seeds << QString::number(f);
    std::printf("%d sequences in %lld ms; failing seeds: %s\n", only ? 1 : count,
                qint64(timer.elapsed()),
                seeds.isEmpty() ? "none" : seeds.join(' ').toStdString().c_str());
}
