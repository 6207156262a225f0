// Random sequences of what a school does to its data files, from a seed:
// starts answered at random or with the default buttons; loans, returns,
// special entries; new book sets and new borrowers, saved at once as their
// dialogs save them; the desk's idle saves after a few bookings, several a
// day, and saves with nothing changed (a dialog's OK); days on which one
// installation stays away while the other works through each of them;
// crashes, power cuts, bookings cut off, full disks (the library's marker
// included); a second program on the same library (another computer, or
// another user of the same computer), a second library in the same folder,
// another library of the same installation; the backup-copy folder on
// sticks that come and go, and now and then a stick of its own on the
// second computer. Three in five sequences also have what comes from
// outside the programs: saves cut off (also just between the library and
// its history), a library file lost between runs or a backup copied over
// it, settings lost with a new computer, a library put back together with
// its history from the school's nightly backup of a day or a week before, a
// save by the earlier version of the program (which leaves the history as
// it was or rewrites it in its own form), a history deleted or cut short,
// and two programs on one library whose marker cannot be written (the
// second save keeps a conflict copy, and the library is often lost after
// it, so that a start may restore that copy). Every
// sequence ends with each installation starting, booking and saving once
// with each stick in and once with none.
//
// A ledger keeps everything the program confirmed (a booking whose
// temporary file was written, anything a save wrote). After each sequence
// every entry must be where the program gives it back to its library: the
// library file; a temporary file in its folder that its next start offers;
// a library-format file that a message shown to a user of that library
// named by its path (a found folder named as a whole names the backups in
// it); an unnamed temporary file that is only kept and said where a power
// cut took its name. No library may hold another's booking. Not demanded:
// what the user declined to take over, what only a lost library held (or
// a library a backup was copied over, beyond that backup, the sticks and
// the temporary files), what only an earlier library's files held once a
// new library was made in its place, bookings of a run that read no
// library until they are saved, and a booking on a stick of an installation
// that no longer opens its library or lost its settings (whatever unnamed
// file holds it too).
//
// A second ledger keeps false alarms: until the first way back or change
// from outside (a restore, another file made the library, a new library
// made in the place of an earlier one, a library lost, a backup copied over
// it, a library put back with its history, a save of the earlier version,
// a history deleted or cut short, settings lost, a save cut off or its
// files cut by a power cut), no message may say that a library went back
// or was replaced, nor keep a copy for that reason. (A lost history is
// among them: an installation that comes back after the backups rotated
// past the state it knows cannot tell whether the library went on from it.)
//
// LQT_SEQ_COUNT=N runs N sequences (50 by default) from seed LQT_SEQ_FIRST
// (1), LQT_SEQ_SEED=S replays one, LQT_SEQ_STEPS=N gives each N steps (40),
// LQT_SEQ_LOG=1 prints the steps of every sequence, LQT_SEQ_TRACE="loan
// EN000005-20" after each step the files that hold that booking. At the end it says how
// often the sequences reached each of the paths from outside named above.
// A failing sequence prints its seed, what is missing where, and its steps.

#include "DataFileSequenceModel.h"

#include "records/DataFileCandidates.h"
#include "records/LibraryInUse.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

using namespace seq;

namespace {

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
    QList<std::pair<int, Item>> pending; // bookings not confirmed yet, with their library
    QList<Shown> said;                   // what this run showed its user
    QSet<int> libs;                      // the libraries it had open
};

class Sequence {
public:
    explicit Sequence(unsigned seed) : m_rng(seed) { m_ops.hookMarker(); }
    ~Sequence() { SequenceOps::unhookMarker(); }
    // Runs the sequence; empty when every confirmed booking was found.
    QStringList run(int steps);
    QStringList log;
    // (a path the sequence reached, counted over all sequences of the run)
    static QMap<QString, int> &reached() {
        static QMap<QString, int> r;
        return r;
    }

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
    QString say(int i) const {
        return m_inst[i].computer + (m_sameComputer ? QString::number(i) : QString());
    }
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
    TDateTime today() const {
        return Day(m_now.date().year(), m_now.date().month(), m_now.date().day());
    }

    void writeLibrary(int k);
    void start(int i, bool defaults);
    void book(int i, bool cut);
    // The desk's idle save: the data changed and no booking followed.
    void idleSave(int i);
    // An hour or two at the desk: bookings, each run of them saved when the
    // desk falls idle; now and then a dialog's OK saves with nothing changed.
    void work(int i, int hours);
    // Days on which installation `away` does not start while the other one
    // works through each of them.
    void away(int away);
    void lend(int i, int k, bool cut);
    void giveBack(int i, int k, bool cut);
    void addSpecial(int i, int k, bool cut);
    void addBorrower(int i, int k);
    // Writes a booking's temporary file: confirmed when it is there; else
    // undone (refused) or saved at once.
    void written(int i, int k, const Item &item, const QString &what, bool cut,
                 const std::function<DataFileController::TempWrite()> &write,
                 const std::function<void()> &undo);
    void save(int i, bool cut);
    void close(int i);
    void crash(int i, bool power);
    // The run ends: what it showed counts for the libraries it had open.
    void endRun(int i);
    void switchLibrary(int i);
    void stick();
    void putIn(QChar stick);
    // What only library k held is gone: the ledger forgets it.
    void forgetOnlyIn(int k, const QString &replacement = QString());
    void loseLibrary();
    void copyBackupOver();
    void loseSettings();
    // The next morning; the school's nightly backup has kept each library
    // with its history as the day left them.
    void nextDay();
    // What else comes from outside the programs: a library put back with
    // its history from the nightly backup, a save by the earlier version of
    // the program, a history deleted or cut short, two programs on one
    // library without its marker.
    void historyEvent();
    void putBack();
    void earlierVersionSave();
    void loseHistory();
    void twoWithoutMarker();
    QString historyOf(int k) const { return lib(k).chopped(3) + QStringLiteral(".verlauf"); }
    // A way back, or a change from outside the programs: from now on the
    // sequence may rightly say that a library went back.
    void wayBack(const QString &why);
    QList<int> closedStandardLibraries() const;
    void declined(int i, const QString &path);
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
    // Only the installation that wrote a copy on a stick knows it, and only
    // while library k is its standard file and its settings remember it:
    // one it left for another library, or wrote before its settings were
    // lost, is out of its reach, whatever other file no message named
    // happens to hold the booking too.
    bool stickOutOfReach(const QString &path, int k) const {
        const int by = stickOf(path);
        if (by < 0)
            return false;
        const Installation &in = m_inst[by];
        return in.sichrgPfad.isEmpty() ||
               libOf(TGlobals::JoinPath(in.datenPfad, in.defName)) != k ||
               (m_settingsLost[by].isValid() &&
                QFileInfo(path).lastModified() <= m_settingsLost[by]);
    }
    // The installation whose sticks hold the file, -1: none.
    int stickOf(const QString &path) const {
        if (!QDir(m_ownStick).relativeFilePath(path).startsWith(".."))
            return 1;
        return onStick(path) ? 0 : -1;
    }
    bool onStick(const QString &path) const {
        return !QDir(m_drawer).relativeFilePath(path).startsWith("..") ||
               !QDir(m_drive).relativeFilePath(path).startsWith("..") ||
               !QDir(m_ownStick).relativeFilePath(path).startsWith("..");
    }
    // The temporary file `path` is offered by library k's next start.
    bool offered(const QString &path, int k) const;
    // A message shown to a user of library k named the file by its path.
    bool namedTo(const QString &path, int k) const;

    std::mt19937 m_rng;
    QTemporaryDir m_root;
    QString m_data, m_other, m_drive, m_drawer;
    QString m_ownStick; // the second computer's stick, never pulled
    QString m_libs[3];
    QChar m_inDrive = 'A'; // the stick in the drive, ' ' for none
    QDateTime m_now;
    SequenceOps m_ops;
    bool m_sameComputer = false;
    bool m_defaultCounts = false; // BkC and BkH as a new installation has them
    bool m_holdersEnded = false;  // the end of the day: no program holds a library
    // Libraries lost, backups copied over them, settings lost, saves cut
    // off: without them a sequence is what a school does every day.
    bool m_outside = true;
    QStringList m_wayBack;     // why the sequence may say a library went back
    QStringList m_falseAlarms; // what it said before any such step
    QDateTime m_settingsLost[2];
    std::array<Installation, 2> m_inst;
    std::array<std::unique_ptr<Run>, 2> m_runs;
    QHash<Item, int> m_ledger;                  // confirmed bookings and their library
    QList<Shown> m_saidTo[3];                   // what users of each library were shown
    QList<Shown> m_saidBy[2];                   // ... and what each installation showed
    QSet<QString> m_cutNames[3];                // temporary files a power cut took from its marker
    QSet<QString> m_used;                       // copies lent in this sequence ("sig/nr")
    QSet<QString> m_returned;                   // ... and given back
    QHash<QString, QByteArray> m_declinedFiles; // temporary files declined, as they were
    struct Nightly {
        QDate day;
        int k = 0;
        QString file, history; // (empty: there was none)
        QDateTime fileTime, historyTime;
    };
    QList<Nightly> m_nightly;
    QTemporaryDir m_nightlyDir;
    int m_nextBorrower[3] = {0, 0, 0}, m_nextSpecial[3] = {0, 0, 0};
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
    m_ops.acting = i;
    Installation &in = m_inst[i];
    auto run = std::make_unique<Run>();
    Run &r = *run;
    r.answers.rng = &m_rng;
    r.answers.defaults = defaults;
    r.answers.said = &r.said;
    r.answers.stick = &m_inDrive;
    r.answers.log = &log;
    r.answers.otherRuns = [this, i] { return m_runs[1 - i] != nullptr; };
    r.answers.declined = [this, i](const QString &p) { declined(i, p); };
    r.answers.holderEnded = m_holdersEnded && !m_runs[1 - i];
    r.answers.wentBack = [this](const QString &why) { wayBack(why); };
    r.answers.alarm = [this, i](const QString &text) {
        if (m_wayBack.isEmpty())
            m_falseAlarms << say(i) + QStringLiteral(": \"") +
                                 QString(text).replace('\r', ' ').left(160) + "\"";
    };
    r.w.clock.set(m_now);
    r.g.DatenPfad = in.datenPfad;
    r.g.DefName = in.defName;
    r.g.DataFilePath = r.g.StandardFilePath();
    r.g.SichrgPfad = in.sichrgPfad;
    r.answers.refusedRestore = [this, k = libOf(r.g.StandardFilePath())] {
        int n = 0;
        for (auto it = m_ledger.begin(); it != m_ledger.end();)
            it = it.value() == k ? (++n, m_ledger.erase(it)) : std::next(it);
        note(QStringLiteral("      Wiederherstellen abgelehnt (%1 Buchungen)").arg(n));
    };
    if (!m_defaultCounts) {
        r.g.BkC = 2;
        r.g.BkH = 2;
    }
    r.settings = in.settings;
    r.libs.insert(libOf(r.g.StandardFilePath()));
    r.c = std::make_unique<DataFileController>(r.g, r.prompts, r.settings, r.host, &m_ops);
    r.c->SetWorkplace(
        {in.computer, m_sameComputer ? QStringLiteral("lehrer%1").arg(i) : "lehrer", in.process});
    note(QStringLiteral("%1 startet auf %2 (%3)")
             .arg(say(i), name(r.g.StandardFilePath()), defaults ? "Vorgaben" : "zufällig"));
    m_runs[i] = std::move(run);
    const bool opened = r.c->OpenStandardFileAtStart();
    if (r.c->QuitRequested()) {
        note("      beendet");
        r.c->ReleaseLibrary();
        endRun(i);
        return;
    }
    r.c->ScanTempFilesAtStart();
    note(QStringLiteral("      %1%2")
             .arg(opened ? "geöffnet" : "ohne Daten", r.c->InUseElsewhere() ? ", nur lesen" : ""));
}

void Sequence::declined(int i, const QString &path) {
    const int k = libOf(m_runs[i]->g.StandardFilePath());
    const QSet<Item> inLibrary = ItemsIn(lib(k));
    m_declinedFiles.insert(path, ReadBytes(path));
    for (const Item &item : ItemsIn(path))
        if (m_ledger.value(item, -1) == k && !inLibrary.contains(item)) {
            m_ledger.remove(item);
            note(QStringLiteral("      abgelehnt: %1").arg(Describe(item)));
        }
}

void Sequence::book(int i, bool cut) {
    Run &r = *m_runs[i];
    if (!writable(r))
        return;
    const int k = libOf(r.g.StandardFilePath());
    const int what = pick(100);
    if (what < 60)
        lend(i, k, cut);
    else if (what < 80)
        giveBack(i, k, cut);
    else if (what < 90)
        addSpecial(i, k, cut);
    else
        addBorrower(i, k);
}

void Sequence::lend(int i, int k, bool cut) {
    Run &r = *m_runs[i];
    const QString sig = kSets[pick(int(kSets.size()))];
    TBuchSatz *set = r.g.Buchliste.FindBySignatur(sig);
    if (!set) { // a new book set: the dialog saves it at once
        r.w.addSet(sig, kCopies, QStringLiteral("Satz ") + sig);
        r.g.Modified = true;
        note(QStringLiteral("%1 legt %2 an").arg(say(i), sig));
        save(i, false);
        set = r.g.Buchliste.FindBySignatur(sig);
        if (!set || !writable(r))
            return;
        tick(); // (the loan a minute later)
    }
    QList<TExemplar *> free;
    for (int nr = k * kRange + 1; nr <= (k + 1) * kRange; ++nr)
        if (TExemplar *e = set->FindExemplar(nr);
            e && e->Zurueck && !m_used.contains(sig + '/' + QString::number(nr)))
            free << e;
    if (free.isEmpty())
        return;
    TExemplar *e = free[pick(int(free.size()))];
    m_used.insert(sig + '/' + QString::number(e->Nummer));
    const Item loan{Item::Loan, sig, e->Nummer, k + 1};
    e->Ausleihen(k + 1, today());
    written(
        i, k, loan,
        QStringLiteral("%1 leiht %2-%3 aus in %4").arg(say(i), sig).arg(loan.nr).arg(name(lib(k))),
        cut, [&r, set] { return r.c->SaveTempFile(*set); },
        [e, this] { e->Zurueckgeben(today()); });
}

void Sequence::giveBack(int i, int k, bool cut) {
    Run &r = *m_runs[i];
    const QString sig = kSets[pick(int(kSets.size()))];
    TBuchSatz *set = r.g.Buchliste.FindBySignatur(sig);
    if (!set)
        return;
    QList<TExemplar *> lent;
    for (int nr = k * kRange + 1; nr <= (k + 1) * kRange; ++nr)
        if (TExemplar *e = set->FindExemplar(nr);
            e && e->IsAusgeliehen() && DateDay(e->Ausleihdatum) < DateDay(today()) &&
            !m_returned.contains(sig + '/' + QString::number(nr)))
            lent << e;
    if (lent.isEmpty())
        return;
    TExemplar *e = lent[pick(int(lent.size()))];
    m_returned.insert(sig + '/' + QString::number(e->Nummer));
    const Item back{Item::Return, sig, e->Nummer, e->Schueler};
    const TDateTime lentOn = e->Ausleihdatum, before = e->Rueckgabedatum;
    e->Zurueckgeben(today());
    written(
        i, k, back,
        QStringLiteral("%1 nimmt %2-%3 zurück in %4")
            .arg(say(i), sig)
            .arg(back.nr)
            .arg(name(lib(k))),
        cut, [&r, set] { return r.c->SaveTempFile(*set); },
        [e, lentOn, before] {
            e->Zurueck = false;
            e->Ausleihdatum = lentOn;
            e->Rueckgabedatum = before;
            e->BuchSatz->Exemplare.SortExemplare();
        });
}

void Sequence::addSpecial(int i, int k, bool cut) {
    Run &r = *m_runs[i];
    const QString text = QStringLiteral("S%1-%2").arg(k).arg(++m_nextSpecial[k]);
    TSoEintrag *s = r.g.Sonderliste.Add(std::make_unique<TSoEintrag>(
        kSets[0], quint16(k * kRange + 1), r.g.Sonderliste.NextFreeId(), 0, today(), quint16(k + 1),
        kKeinSchueler2, text, 1, 1));
    written(
        i, k, {Item::Special, text, 0, k + 1},
        QStringLiteral("%1 legt Sondereintrag %2 an in %3").arg(say(i), text, name(lib(k))), cut,
        [&r] { return r.c->SaveSonderTempFile(); }, [&r, s] { r.g.Sonderliste.DeleteEintrag(s); });
}

// A new borrower: the dialog saves him at once; one it could not save is
// only in memory until a later save.
void Sequence::addBorrower(int i, int k) {
    Run &r = *m_runs[i];
    const int nr = 100 * (k + 1) + ++m_nextBorrower[k];
    r.w.addSchueler(nr, "Neu", QStringLiteral("Schüler %1").arg(nr), "5b");
    r.g.Modified = true;
    r.pending << std::pair{k, Item{Item::Borrower, QString(), nr, 0}};
    note(QStringLiteral("%1 nimmt Schüler %2 auf in %3").arg(say(i)).arg(nr).arg(name(lib(k))));
    save(i, false);
}

void Sequence::written(int i, int k, const Item &item, const QString &what, bool cut,
                       const std::function<DataFileController::TempWrite()> &write,
                       const std::function<void()> &undo) {
    Run &r = *m_runs[i];
    m_ops.acting = i;
    if (cut)
        m_ops.cutIn = 1 + pick(4);
    DataFileController::TempWrite res;
    try {
        res = write();
    } catch (const Cut &) {
        m_ops.cutIn = 0;
        note(what + ": abgebrochen");
        crash(i, chance(50));
        return;
    }
    m_ops.cutIn = 0;
    switch (res) {
    case DataFileController::TempWrite::Written:
        note(what + ": Zwischendatei");
        r.g.Modified = true;
        // A run that read no library at start is on a new one: its next
        // start only lists the temporary files, as any found without a
        // library, and sets them aside before its first save (said). Its
        // bookings count once saved.
        if (r.c->NoDataReadAtStart())
            r.pending << std::pair{k, item};
        else
            m_ledger.insert(item, k);
        break;
    case DataFileController::TempWrite::Refused:
        note(what + ": abgelehnt");
        undo();
        break;
    case DataFileController::TempWrite::Failed: {
        r.g.Modified = true;
        r.pending << std::pair{k, item};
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
    m_ops.acting = i;
    // (a cut now and then just after the library took its new state,
    // before its history names it)
    if (cut && chance(25))
        m_ops.cutAtHistory = true;
    else if (cut)
        m_ops.cutIn = 1 + pick(24);
    const QString what = say(i) + (r.g.Modified ? QStringLiteral(" speichert")
                                                : QStringLiteral(" speichert unverändert"));
    bool saved = false;
    try {
        saved = r.c->SaveWithBackups();
        m_ops.cutAtHistory = false;
    } catch (const Cut &) {
        m_ops.cutIn = 0;
        m_ops.cutAtHistory = false;
        if (std::exchange(m_ops.cutHistory, false))
            ++reached()["ein Speichern zwischen Buchdatei und Verlauf abgebrochen"];
        note(what + QStringLiteral(": abgebrochen"));
        wayBack(QStringLiteral("Speichern abgebrochen"));
        crash(i, chance(50));
        return;
    }
    m_ops.cutIn = 0;
    note(what + (saved ? QString() : QStringLiteral(": nicht")));
    if (saved)
        confirm(r);
}

void Sequence::idleSave(int i) {
    Run &r = *m_runs[i];
    if (!r.g.Modified)
        return;
    m_ops.acting = i;
    const bool saved = r.c->SaveWithBackups();
    note(say(i) + (saved ? QStringLiteral(" speichert (Leerlauf)")
                         : QStringLiteral(" speichert (Leerlauf): nicht")));
    if (saved)
        confirm(r);
}

void Sequence::work(int i, int hours) {
    for (int h = 0; h < hours && m_runs[i]; ++h) {
        for (int n = 1 + pick(3); n > 0 && m_runs[i]; --n) {
            tick();
            book(i, false);
        }
        if (!m_runs[i])
            return;
        tick();
        idleSave(i);
        if (chance(15)) {
            tick();
            save(i, false);
        }
    }
}

void Sequence::away(int away) {
    const int o = 1 - away;
    const int days = 5 + pick(4);
    note(QStringLiteral("%1 bleibt %2 Tage weg").arg(say(away)).arg(days));
    for (int d = 0; d < days; ++d) {
        if (m_runs[o])
            close(o);
        nextDay();
        start(o, true);
        if (m_runs[o])
            work(o, 1 + pick(2));
        if (m_runs[o])
            close(o);
    }
}

void Sequence::wayBack(const QString &why) {
    if (why.contains(QStringLiteral("Konfliktkopie")))
        ++reached()["eine Konfliktkopie beim Start wiederhergestellt"];
    if (!m_wayBack.contains(why))
        m_wayBack << why;
}

void Sequence::close(int i) {
    Run &r = *m_runs[i];
    m_ops.acting = i;
    if (r.g.Modified && r.c->SaveWithBackups())
        confirm(r);
    note(say(i) + QStringLiteral(" schließt") + (r.g.Modified ? ", nicht gespeichert" : ""));
    r.c->ReleaseLibrary();
    r.c->WaitForRetiredBackup();
    endRun(i);
    // (a program that ended in order left its files to the system, which
    // writes them out soon after)
    for (QHash<QString, SequenceOps::Unflushed> *m : {&m_ops.unflushed, &m_ops.appendedToMarker})
        m->removeIf([i](auto it) { return it.value().by == i; });
}

void Sequence::endRun(int i) {
    Run &r = *m_runs[i];
    for (int k : r.libs)
        if (k >= 0)
            m_saidTo[k] += r.said;
    m_saidBy[i] += r.said;
    Installation &in = m_inst[i];
    in.settings = r.settings;
    in.datenPfad = r.g.DatenPfad;
    in.defName = r.g.DefName;
    m_runs[i].reset();
}

// The program ends at once: nothing is saved, its markers stay behind
// without anybody holding them, and so do its temporary files. A power cut
// ends every program of its computer, and what they wrote without a flush
// may be lost.
void Sequence::crash(int i, bool power) {
    QMap<QString, QByteArray> markers;
    for (const QString &folder : {m_data, m_other})
        for (const QString &n : QDir(folder).entryList({"~$*"}, QDir::Files | QDir::Hidden))
            markers[QDir(folder).filePath(n)] = ReadBytes(QDir(folder).filePath(n));
    const auto onComputer = [this, i, power](int j) {
        return j == i || (power && j >= 0 && m_inst[j].computer == m_inst[i].computer);
    };
    for (int j = 0; j < 2; ++j)
        if (m_runs[j] && onComputer(j)) {
            endRun(j);
            note(say(j) +
                 (power ? QStringLiteral(": Stromausfall") : QStringLiteral(" stürzt ab")));
        }
    // (what the program's end left in its place, gone or rewritten, is
    // put back as the crash left it)
    for (auto it = markers.cbegin(); it != markers.cend(); ++it)
        if (ReadBytes(it.key()) != it.value())
            WriteBytes(it.key(), it.value());
    if (!power)
        return;
    QHash<QString, QStringList> names;
    const QStringList cut = m_ops.powerCut(onComputer, m_rng, names);
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        for (int k = 0; k < 3; ++k)
            if (LibraryMarker::markerPath(lib(k)) == it.key())
                for (const QString &n : it.value())
                    m_cutNames[k].insert(n);
    if (!cut.isEmpty())
        note("      verloren: " + cut.join(", "));
    for (const QString &c : cut)
        if (const QString file = c.section(QStringLiteral(" ("), 0, 0);
            !IsTempName(file) && !file.startsWith("~$"))
            wayBack(QStringLiteral("Stromausfall beim Speichern"));
}

void Sequence::switchLibrary(int i) {
    Run &r = *m_runs[i];
    m_ops.acting = i;
    const int from = libOf(r.g.StandardFilePath());
    int to = pick(3);
    if (to == from)
        to = (to + 1) % 3;
    const QString file = lib(to);
    r.libs.insert(to); // what the change says of that library is said to its user
    if (r.g.Modified) {
        if (r.c->SaveWithBackups())
            confirm(r);
        else if (r.g.Modified && !r.g.ReadOnlyFile) {
            note(say(i) + QStringLiteral(" wechselt nicht: nicht gespeichert"));
            return;
        }
    }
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
        const qsizetype before = r.said.size();
        const auto made = r.c->MakeNewLibrary(file);
        const bool setAside =
            std::any_of(r.said.cbegin() + before, r.said.cend(), [](const Shown &s) {
                return s.text.startsWith(
                    QStringLiteral("Vor dem ersten Speichern der neuen Buchdatei"));
            });
        note(QStringLiteral("%1 legt %2 neu an: %3")
                 .arg(say(i), name(file))
                 .arg(made == DataFileController::NewLibrary::Made      ? "ja"
                      : made == DataFileController::NewLibrary::Refused ? "abgelehnt"
                                                                        : "fehlgeschlagen"));
        changed = made == DataFileController::NewLibrary::Made;
        // A new library in the place of one whose files lie there still:
        // they are set aside (said, even where the new one's first save then
        // fails), and what only they held is the user's to get back by hand,
        // as after a restore he declined.
        if (changed || setAside) {
            int n = 0;
            for (auto it = m_ledger.begin(); it != m_ledger.end();)
                it = it.value() == to ? (++n, m_ledger.erase(it)) : std::next(it);
            if (n > 0) {
                note(QStringLiteral("      (%1 Buchungen der früheren Buchdatei)").arg(n));
                wayBack(QStringLiteral("neue Buchdatei an Stelle einer früheren"));
            }
        }
    }
    r.pending.clear(); // what was not saved stays with the old library's temporary files
}

// The stick in the drive is taken out, another put in, or one swapped.
void Sequence::stick() {
    const int choice = pick(3); // 0: none, 1: A, 2: B
    QChar next = choice == 0 ? QChar(' ') : QChar(choice == 1 ? 'A' : 'B');
    if (choice > 0 && next == m_inDrive)
        next = next == 'A' ? 'B' : 'A';
    putIn(next);
}

void Sequence::putIn(QChar stick) {
    if (m_inDrive != ' ') {
        ASSERT_TRUE(QDir().rename(m_drive, QDir(m_drawer).filePath(QString(m_inDrive))));
    }
    m_inDrive = stick;
    if (stick != ' ') {
        ASSERT_TRUE(QDir().rename(QDir(m_drawer).filePath(QString(stick)), m_drive));
    }
    note(QStringLiteral("Stick im Laufwerk: %1")
             .arg(m_inDrive == ' ' ? QString("keiner") : QString(m_inDrive)));
}

void Sequence::forgetOnlyIn(int k, const QString &replacement) {
    // A lost library: the start offers the newest file that holds it. A
    // backup copied over it: nothing is offered; what the program gives
    // back is in that backup, its copies on sticks and its temporary files.
    QSet<Item> elsewhere;
    const QMap<QString, Holding> all = AllItems({m_root.path()});
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QFileInfo f(it.key());
        if (f.absoluteFilePath() == QFileInfo(lib(k)).absoluteFilePath() && replacement != lib(k))
            continue;
        // (a temporary file set aside into a found folder is given back by
        // nothing, nor is a copy on a stick out of its installation's reach:
        // what else held its bookings goes with the library)
        const bool tempName = IsTempName(f.fileName());
        const bool temp = tempName && f.absolutePath() == QFileInfo(lib(k)).absolutePath();
        if ((tempName && !temp) || stickOutOfReach(it.key(), k))
            continue;
        // (nor is one the user declined: it is set aside at the next save)
        if (temp && m_declinedFiles.contains(it.key()) &&
            m_declinedFiles.value(it.key()) == ReadBytes(it.key()))
            continue;
        if (replacement.isEmpty() || onStick(it.key()) || temp || it.key() == replacement)
            elsewhere += it.value().items;
    }
    int forgotten = 0;
    for (auto it = m_ledger.begin(); it != m_ledger.end();) {
        if (it.value() == k && !elsewhere.contains(it.key())) {
            it = m_ledger.erase(it);
            ++forgotten;
        } else {
            ++it;
        }
    }
    note(QStringLiteral("      (%1 Buchungen nur darin)").arg(forgotten));
}

// The library files an installation opens at its next start, none open now:
// the program can only offer what it finds for a library it is asked to open.
QList<int> Sequence::closedStandardLibraries() const {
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
    return can;
}

// A library file is lost between runs (deleted by hand, a broken disk).
// What was only in it is lost with it.
void Sequence::loseLibrary() {
    const QList<int> can = closedStandardLibraries();
    if (can.isEmpty())
        return;
    const int k = can[pick(int(can.size()))];
    note(QStringLiteral("%1 geht verloren").arg(name(lib(k))));
    wayBack(QStringLiteral("Buchdatei verloren"));
    forgetOnlyIn(k);
    ASSERT_TRUE(QFile::remove(lib(k)));
}

// A backup is copied over a library file by hand, with a tool that gives
// the copy a time of its own (a copy without its time).
void Sequence::copyBackupOver() {
    const QList<int> can = closedStandardLibraries();
    if (can.isEmpty())
        return;
    const int k = can[pick(int(can.size()))];
    const QDir folder(QFileInfo(lib(k)).absolutePath());
    const QString base = QFileInfo(lib(k)).completeBaseName();
    const QStringList backups =
        folder.entryList({base + ".~??"}, QDir::Files | QDir::Hidden, QDir::Name);
    if (backups.isEmpty())
        return;
    const QString from = folder.filePath(backups[pick(int(backups.size()))]);
    note(QStringLiteral("%1 über %2 kopiert").arg(name(from), name(lib(k))));
    wayBack(QStringLiteral("Backup über die Buchdatei kopiert"));
    forgetOnlyIn(k, from);
    ASSERT_TRUE(QFile::remove(lib(k)));
    ASSERT_TRUE(QFile::copy(from, lib(k)));
    QFile(lib(k)).setPermissions(QFile(from).permissions() | QFileDevice::WriteOwner);
    SetFileTime(lib(k), m_now);
}

void Sequence::nextDay() {
    for (int k = 0; k < 3; ++k) {
        if (!QFile::exists(lib(k)))
            continue;
        Nightly n;
        n.day = m_now.date();
        n.k = k;
        const QString base = QDir(m_nightlyDir.path()).filePath(QString::number(m_nightly.size()));
        n.file = base + QStringLiteral(".bd");
        n.fileTime = QFileInfo(lib(k)).lastModified();
        if (!QFile::copy(lib(k), n.file))
            continue;
        if (QFile::exists(historyOf(k)) && QFile::copy(historyOf(k), base + ".verlauf")) {
            n.history = base + QStringLiteral(".verlauf");
            n.historyTime = QFileInfo(historyOf(k)).lastModified();
        }
        m_nightly << n;
    }
    m_now = QDateTime(m_now.date().addDays(1), QTime(8, 0));
    note("nächster Tag");
}

void Sequence::historyEvent() {
    switch (pick(4)) {
    case 0:
        putBack();
        break;
    case 1:
        earlierVersionSave();
        break;
    case 2:
        loseHistory();
        break;
    default:
        twoWithoutMarker();
        break;
    }
}

// The data folder is restored from the school's nightly backup of a day or
// a week before: the library and its history as they were then. What only
// the library held since is lost with it, beyond the copies on the sticks
// and the temporary files.
void Sequence::putBack() {
    const QList<int> can = closedStandardLibraries();
    QList<Nightly> choice;
    for (const Nightly &n : m_nightly)
        if (can.contains(n.k) && n.day.daysTo(m_now.date()) <= 8)
            choice << n;
    if (choice.isEmpty())
        return;
    const Nightly n = choice[pick(int(choice.size()))];
    note(QStringLiteral("%1 und Verlauf aus der Nachtsicherung vom %2 zurückgeholt%3")
             .arg(name(lib(n.k)), n.day.toString("dd.MM."),
                  n.history.isEmpty() ? " (ohne Verlauf)" : ""));
    wayBack(QStringLiteral("Buchdatei mit Verlauf zurückgeholt"));
    ++reached()["Buchdatei mit Verlauf aus einer Sicherung zurückgeholt"];
    const auto put = [](const QString &from, const QString &to, const QDateTime &t) {
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to));
        QFile(to).setPermissions(QFile(from).permissions() | QFileDevice::WriteOwner);
        SetFileTime(to, t);
    };
    put(n.file, lib(n.k), n.fileTime);
    if (!n.history.isEmpty())
        put(n.history, historyOf(n.k), n.historyTime);
    forgetOnlyIn(n.k, lib(n.k));
}

// The version of the program before this one saves a library on a third
// computer without a stick: a loan, saved at once. It leaves the history as
// it was, or rewrites it in its own form. Nothing of what the library held
// is lost by it.
void Sequence::earlierVersionSave() {
    const QList<int> can = closedStandardLibraries();
    if (can.isEmpty())
        return;
    const int k = can[pick(int(can.size()))];
    // (a booking left in a temporary file would be offered over its loan)
    const QDir folder(QFileInfo(lib(k)).absolutePath());
    for (const QString &f : folder.entryList(QDir::Files | QDir::Hidden))
        if (IsTempName(f))
            return;
    TestWorld t;
    try {
        LoadDataFile(*t.g, lib(k), DefaultFileOps());
    } catch (...) {
        return;
    }
    const QString sig = kSets[pick(int(kSets.size()))];
    TBuchSatz *set = t.g->Buchliste.FindBySignatur(sig);
    TExemplar *e = nullptr;
    for (int nr = k * kRange + 1; set && !e && nr <= (k + 1) * kRange; ++nr)
        if (TExemplar *x = set->FindExemplar(nr);
            x && x->Zurueck && !m_used.contains(sig + '/' + QString::number(nr)))
            e = x;
    if (!e)
        return;
    QtFileOps ops;
    const ContentStamp before = ReadStamp(ops, lib(k));
    m_used.insert(sig + '/' + QString::number(e->Nummer));
    e->Ausleihen(k + 1, today());
    if (!SaveDataFile(*t.g, lib(k), ops, nullptr))
        return;
    SetFileTime(lib(k), m_now);
    m_ledger.insert({Item::Loan, sig, e->Nummer, k + 1}, k);
    const bool rewrites = chance(50);
    if (rewrites) {
        const std::optional<QByteArray> was = ops.readAll(historyOf(k));
        EXPECT_TRUE(
            WriteBytes(historyOf(k), LandedHistoryAfterSave(was, before, ReadStamp(ops, lib(k)),
                                                            "PC-ALT", WholeSeconds(m_now))));
    }
    note(QStringLiteral("die frühere Version leiht %1-%2 aus in %3 und speichert%4")
             .arg(sig)
             .arg(e->Nummer)
             .arg(name(lib(k)), rewrites ? " (schreibt den Verlauf neu)" : ""));
    wayBack(QStringLiteral("frühere Version hat gespeichert"));
    ++reached()[rewrites ? "die frühere Version schreibt den Verlauf neu"
                         : "die frühere Version lässt den Verlauf, wie er war"];
}

// A library's history is deleted or cut short (by hand, a clean-up tool, a
// broken copy), also just at the end of one of its lines.
void Sequence::loseHistory() {
    QList<int> can;
    for (int k : closedStandardLibraries())
        if (QFile::exists(historyOf(k)))
            can << k;
    if (can.isEmpty())
        return;
    const int k = can[pick(int(can.size()))];
    const QByteArray bytes = ReadBytes(historyOf(k));
    QList<qsizetype> ends;
    for (qsizetype p = bytes.indexOf('\n'); p >= 0 && p + 1 < bytes.size();
         p = bytes.indexOf('\n', p + 1))
        ends << p + 1;
    const int how = pick(3);
    const QDateTime t = QFileInfo(historyOf(k)).lastModified();
    if (how == 0 || bytes.size() < 2) {
        ASSERT_TRUE(QFile::remove(historyOf(k)));
    } else {
        const qsizetype keep = how == 1 || ends.isEmpty()
                                   ? 1 + qsizetype(m_rng() % quint64(bytes.size() - 1))
                                   : ends[pick(int(ends.size()))];
        ASSERT_TRUE(WriteBytes(historyOf(k), bytes.left(keep)));
        SetFileTime(historyOf(k), t);
    }
    // (an installation that comes back after the backups rotated past the
    // state it knows cannot tell then whether the library went on from it:
    // a note may come, a loss may not)
    wayBack(QStringLiteral("Verlauf verloren"));
    note(QStringLiteral("Verlauf von %1 %2")
             .arg(name(lib(k)), how == 0   ? "gelöscht"
                                : how == 1 ? "gekürzt"
                                           : "am Ende einer Zeile gekürzt"));
    ++reached()["Verlauf gelöscht oder gekürzt"];
    // (and, as on the first loss after the update, the copy of the history
    // an installation keeps beside its settings)
    if (const int i = pick(2); chance(33) && !m_runs[i]) {
        m_inst[i].settings.loseOwnFiles();
        note(say(i) + QStringLiteral(": eigene Kopie des Verlaufs verloren"));
        ++reached()["eigene Kopie des Verlaufs verloren"];
    }
}

// Both installations open one library while its marker cannot be written
// (only that file: a quota, a broken share), each books and saves: the
// second save keeps its data in a conflict copy of its own. Then, as often
// as not, the library is lost: the next start offers the conflict copy,
// the newest file, first.
void Sequence::twoWithoutMarker() {
    const int k = libOf(TGlobals::JoinPath(m_inst[0].datenPfad, m_inst[0].defName));
    if (m_runs[0] || m_runs[1] || k < 0 ||
        k != libOf(TGlobals::JoinPath(m_inst[1].datenPfad, m_inst[1].defName)) ||
        !QFile::exists(lib(k)))
        return;
    note("Kennzeichnung nicht schreibbar");
    m_ops.fill(QStringLiteral("~$"));
    const int first = pick(2);
    for (int i : {first, 1 - first}) {
        tick();
        start(i, true);
    }
    for (int i : {first, 1 - first}) {
        tick();
        if (m_runs[i])
            book(i, false);
        if (m_runs[i] && m_runs[i]->g.Modified)
            save(i, false);
    }
    m_ops.free();
    for (int i : {0, 1})
        if (m_runs[i])
            close(i);
    if (chance(50)) {
        tick();
        loseLibrary();
    }
}

// A new computer in the place of the old one: its settings are gone, the
// data folder and the library are the same.
void Sequence::loseSettings() {
    const int i = pick(2);
    if (m_runs[i])
        return;
    m_inst[i].settings = MemorySettingsStore();
    m_settingsLost[i] = m_now;
    wayBack(QStringLiteral("Einstellungen verloren"));
    note(say(i) + QStringLiteral(": neuer Rechner, Einstellungen leer"));
    // Which copies on its sticks are its own was in the settings: what the
    // libraries lack and only such a copy holds is out of its reach now.
    const QMap<QString, Holding> all = AllItems({m_root.path()});
    int n = 0;
    for (auto it = m_ledger.begin(); it != m_ledger.end();) {
        const int k = it.value();
        bool library = all.value(lib(k)).items.contains(it.key()), stick = false;
        for (auto f = all.cbegin(); f != all.cend() && !library; ++f) {
            if (!f.value().items.contains(it.key()))
                continue;
            library = IsTempName(QFileInfo(f.key()).fileName()) &&
                      QFileInfo(f.key()).absolutePath() == QFileInfo(lib(k)).absolutePath();
            stick = stick || stickOf(f.key()) == i;
        }
        it = !library && stick ? (++n, m_ledger.erase(it)) : std::next(it);
    }
    if (n > 0)
        note(QStringLiteral("      (%1 Buchungen nur auf den Sticks)").arg(n));
}

QStringList Sequence::run(int steps) {
    m_now = QDateTime(QDate::currentDate().addDays(-60), QTime(8, 0));
    m_ops.now = &m_now;
    const QDir root(m_root.path());
    for (const char *d :
         {"daten", "anders", "schublade", "schublade/A", "schublade/B", "eigener-stick"})
        root.mkpath(d);
    m_data = root.filePath("daten");
    m_other = root.filePath("anders");
    m_drawer = root.filePath("schublade");
    m_drive = root.filePath("laufwerk");
    m_ownStick = root.filePath("eigener-stick");
    m_libs[0] = QDir(m_data).filePath("Biblioth.bd");
    m_libs[1] = QDir(m_data).filePath("Jahr2.bd");
    m_libs[2] = QDir(m_other).filePath("Biblioth.bd");
    // Two in five sequences have both installations on one library, the
    // first with sticks, and lose a library more often: where one restores
    // the library while the other holds the newest copy.
    const bool shared = chance(40);
    m_defaultCounts = chance(30);
    m_sameComputer = chance(20);
    // (two users of one computer always have locks: without them only the
    // process number tells a live holder, and the runs of this test share
    // one process)
    const std::optional<NoFileLocks> noLocks =
        !m_sameComputer && chance(25) ? std::optional<NoFileLocks>(std::in_place) : std::nullopt;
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
                 shared || chance(75) ? TGlobals::AddBackslash(m_drive) : QString()};
    const bool sameLibrary = shared || chance(40);
    m_inst[1] = {m_sameComputer ? "PC-AUSGABE" : "PC-BUECHEREI",
                 2147480002,
                 {},
                 TGlobals::AddBackslash(m_data),
                 sameLibrary ? "Biblioth.bd" : "Jahr2.bd",
                 QString()};
    // ... and now and then the other computer has a stick of its own
    if (!m_sameComputer && chance(25))
        m_inst[1].sichrgPfad = TGlobals::AddBackslash(m_ownStick);
    note(QStringLiteral("Sicherungskopien von %1: %2; %3 auf %4%5%6%7")
             .arg(say(0), m_inst[0].sichrgPfad.isEmpty() ? "keine" : "Laufwerk", say(1),
                  m_inst[1].defName, m_inst[1].sichrgPfad.isEmpty() ? "" : ", mit eigenem Stick",
                  m_sameComputer ? ", ein Rechner" : "",
                  m_defaultCounts ? ", Sicherungszahlen wie vorgegeben" : ""));

    // Two in five sequences are what a school does every day: nothing is
    // lost, copied over or cut off, and nothing may say that a library
    // went back.
    m_outside = chance(60);
    if (!m_outside)
        note("nur Alltag");
    const int lose = !m_outside ? 0 : shared ? 20 : 6;
    const int outside = m_outside ? lose + 5 : 0;
    for (int s = 0; s < steps; ++s) {
        tick();
        const int i = pick(2);
        const bool running = bool(m_runs[i]);
        const int what = pick(100);
        if (!running && m_outside && chance(8)) {
            historyEvent();
        } else if (!running) {
            if (what < 50)
                start(i, chance(shared ? 70 : 50));
            else if (what < 60)
                stick();
            else if (what < 60 + lose) {
                loseLibrary();
                // ... and often the installation without sticks is the
                // first to start after that
                if (shared && !m_runs[1] && chance(50)) {
                    tick();
                    start(1, true);
                }
            } else if (what < 58 + outside)
                copyBackupOver();
            else if (what < 60 + outside)
                loseSettings();
            else if (what < 85) {
                nextDay();
            } else if (what < 87) {
                away(i);
            } else {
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
        } else if (what < 36) {
            book(i, false);
            if (m_runs[i] && chance(25)) {
                tick();
                idleSave(i);
            }
        } else if (what < 44) {
            work(i, 1 + pick(2));
        } else if (what < 50) {
            book(i, true);
        } else if (what < 62) {
            save(i, false);
        } else if (what < 67) {
            if (m_runs[i]->g.Modified)
                save(i, m_outside);
        } else if (what < 78) {
            close(i);
        } else if (what < 85) {
            crash(i, chance(40));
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
        if (const QString t = qEnvironmentVariable("LQT_SEQ_TRACE"); !t.isEmpty()) {
            QStringList where;
            const QMap<QString, Holding> all = AllItems({m_root.path()});
            for (auto f = all.cbegin(); f != all.cend(); ++f)
                for (const Item &item : f.value().items)
                    if (Describe(item) == t)
                        where << name(f.key()) + (namedTo(f.key(), 0) ? "*" : "");
            note("   TRACE " + where.join(", "));
        }
    }

    // The end: every program closes, the disk has room again, and each
    // installation starts with the default answers, books once, saves and
    // closes, with each stick in (A, then B) and with none.
    note("--- Schluss");
    m_ops.free();
    m_ops.cutIn = 0;
    for (int i = 0; i < 2; ++i)
        if (m_runs[i])
            close(i);
    // (a start and a close of each first: the marker a crashed run left is
    // taken over by its own installation, and no start below finds the
    // library held by another computer)
    m_holdersEnded = true;
    for (int i : {0, 1}) {
        tick();
        start(i, true);
        if (m_runs[i])
            close(i);
    }
    for (const QChar stick : {QChar('A'), QChar('B'), QChar(' ')}) {
        putIn(stick);
        const int first = pick(2);
        for (int i : {first, 1 - first}) {
            tick();
            start(i, true);
            if (m_runs[i])
                book(i, false);
            if (m_runs[i])
                save(i, false);
            if (m_runs[i])
                close(i);
        }
    }
    if (::testing::Test::HasFatalFailure())
        return {"fatal failure in the test itself"};
    SequenceOps::unhookMarker();
    return check();
}

bool Sequence::offered(const QString &path, int k) const {
    const QFileInfo f(path);
    const QString folder = QFileInfo(lib(k)).absolutePath();
    if (f.absolutePath() != folder)
        return false;
    QString temp = f.fileName();
    if (temp.endsWith(NewFileSuffix())) {
        // A booking's working file cut off: the next start keeps a complete
        // one under its own name when that is free.
        temp.chop(NewFileSuffix().size());
        if (QFile::exists(QDir(folder).filePath(temp)) ||
            !IsCompleteTempImage(path, ReadBytes(path)))
            return false;
    }
    // As the program tells whose a temporary file is: the library's marker
    // names it and no other's does, or no marker names it and no other
    // library is or was in use in the folder.
    const QString own = QFileInfo(lib(k)).fileName();
    bool named = false, namedByOther = false, otherLibrary = false;
    QtFileOps ops;
    for (const LibraryTraces &l : LibrariesInFolder(ops, folder).libraries) {
        const bool isOwn = l.name.compare(own, Qt::CaseInsensitive) == 0;
        if (!isOwn && l.inUse())
            otherLibrary = true;
        if (!l.marker)
            continue;
        const bool names =
            LibraryMarker::tempFilesNamedIn(QDir(folder).filePath("~$" + l.name)).contains(temp);
        (isOwn ? named : namedByOther) |= names;
    }
    if (named)
        return !namedByOther;
    return !namedByOther && !otherLibrary;
}

bool Sequence::namedTo(const QString &path, int k) const {
    // A file on a stick is named by its place in the drive, whichever stick
    // is in (a message may name the place of a stick that is out).
    const QString rel = QDir(m_drawer).relativeFilePath(path);
    const QString asNamed =
        QDir::toNativeSeparators(rel.startsWith("..") ? path : QDir(m_drive).filePath(rel.mid(2)));
    // A found folder is named as a whole: "Sicherungs- und Zwischendateien
    // im Ordner ..." (one of a library's own folders is not).
    const QString folder = QFileInfo(asNamed).absolutePath();
    const bool found = QFileInfo(folder).fileName().contains("_gefunden");
    // A copy on an installation's stick is named to its user also by a run
    // on another library (a library of the same name whose copy it set
    // aside there).
    QList<Shown> said = m_saidTo[k];
    if (const int by = stickOf(path); by >= 0)
        said += m_saidBy[by];
    for (const Shown &s : said)
        if ((s.text.contains(asNamed) ||
             (found && s.text.contains(QDir::toNativeSeparators(folder)))) &&
            !s.text.contains("konnte nicht geschrieben werden"))
            return true;
    return false;
}

// Everything confirmed is in its library, in a temporary file its next
// start offers, or in a library-format file a message to its user named;
// no library holds another's booking.
QStringList Sequence::check() {
    QStringList faults;
    const QMap<QString, Holding> all = AllItems({m_root.path()});
    for (int k = 0; k < 3; ++k)
        for (const Item &item : all.value(lib(k)).items)
            if (OwnerOf(item) != k ||
                ((item.kind == Item::Loan || item.kind == Item::Return) && item.who != k + 1))
                faults << QStringLiteral("%1 holds %2 of %3")
                              .arg(name(lib(k)), Describe(item), name(lib(OwnerOf(item))));
    for (auto it = m_ledger.cbegin(); it != m_ledger.cend(); ++it) {
        const Item &item = it.key();
        const int k = it.value();
        if (all.value(lib(k)).items.contains(item))
            continue;
        bool ok = false, outOfReach = false;
        QStringList where;
        for (auto f = all.cbegin(); f != all.cend(); ++f) {
            if (!f.value().items.contains(item))
                continue;
            const QString n = f.key();
            outOfReach = outOfReach || stickOutOfReach(n, k);
            const bool temp = IsTempName(QFileInfo(n).fileName());
            // An unnamed temporary file that is only kept and said counts
            // where a power cut took its name from the library's marker.
            const bool cutName =
                temp && m_cutNames[k].contains(QFileInfo(n).fileName()) &&
                std::any_of(m_saidTo[k].cbegin(), m_saidTo[k].cend(), [&n](const Shown &s) {
                    return s.text.contains(QFileInfo(n).fileName());
                });
            const bool kept = temp ? offered(n, k) || cutName : f.value().library && namedTo(n, k);
            where << name(n) + (temp ? (offered(n, k) ? " (offered)" : " (not offered)")
                                     : (namedTo(n, k) ? " (named to its user)" : " (not named)"));
            ok = ok || kept;
        }
        if (!ok && outOfReach)
            continue;
        if (!ok)
            faults << QStringLiteral("%1 of %2 is lost%3")
                          .arg(Describe(item), name(lib(k)),
                               where.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (only in ") + where.join(", ") + ")");
    }
    // Nothing that went back or was put in from outside: no library went
    // back, and no copy may be kept for that.
    for (const QString &a : m_falseAlarms)
        faults << QStringLiteral("said before any way back: ") + a;
    return faults;
}
} // namespace

// A few sequences in every test run; LQT_SEQ_COUNT=N and LQT_SEQ_FIRST=S for
// a longer run, LQT_SEQ_SEED=S to replay the sequence of one seed.
TEST(DataFileSequence, EveryConfirmedBookingStaysInItsLibrary) {
    const int count = EnvInt("LQT_SEQ_COUNT", 50);
    const int first = EnvInt("LQT_SEQ_FIRST", 1);
    const int only = EnvInt("LQT_SEQ_SEED", 0);
    const int steps = EnvInt("LQT_SEQ_STEPS", 40);
    const bool showAll = EnvInt("LQT_SEQ_LOG", 0) != 0; // the steps of every sequence
    QList<int> failed;
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < (only ? 1 : count); ++n) {
        const unsigned seed = only ? unsigned(only) : unsigned(first + n);
        Sequence s(seed);
        const QStringList faults = s.run(steps);
        if (showAll)
            std::printf("seed %u:\n%s\n", seed, s.log.join('\n').toUtf8().constData());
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
    for (auto it = Sequence::reached().cbegin(); it != Sequence::reached().cend(); ++it)
        std::printf("  reached %d times: %s\n", it.value(), it.key().toUtf8().constData());
}
