#pragma once
// The marker beside an open library file: while a program has the file open
// for writing, "~$" + its name lies in the same folder and says who holds it
// (computer, user, since when, process), the way office programs mark an open
// document. The holder keeps an OS lock on the marker, which the system drops
// when the process ends, so a second program on the same computer can tell a
// live holder from a crashed one without trusting a process number (those are
// reused). From another computer that only works where the network file
// system passes the lock on.
//
// Whether the marker under the name is still a program's own is judged by
// what it holds, never by file numbers (those change on FAT, FUSE, some
// shares and across a remount). A marker is never rewritten in place: a new
// one is written complete under a name of its own ("~$Biblioth.bd.<process>-
// <n>.neu") and then given the marker's name, exclusively where there is none
// (a hard link, which fails when another program was quicker) and by
// replacing the one that was taken over.
//
// LQT_NO_FILE_LOCKS (any non-empty value) makes this process take no locks at
// all, as on a network share that passes none on: every attempt says the file
// system has none, so only the process number tells a live holder. For tests.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a marker file says.
struct MarkerHolder {
    QString computer, user;
    QDateTime since; // local time
    qint64 process = 0;
    // Nothing readable in the marker.
    bool isEmpty() const;
};

// This program, as it writes itself into a marker.
struct MarkerSelf {
    QString computer, user;
    qint64 process = 0;
    // The host name, the login name and the process number of this program.
    static MarkerSelf current();
};

class LibraryMarker {
public:
    explicit LibraryMarker(MarkerSelf self = MarkerSelf::current());
    ~LibraryMarker(); // releases
    LibraryMarker(const LibraryMarker &) = delete;
    LibraryMarker &operator=(const LibraryMarker &) = delete;

    // The marker of a data file: "~$" + its file name, in the folder of the
    // file its symbolic links lead to (where a save writes, also when that
    // file is not there yet); a data file that does not exist and is no link
    // gets it beside the path given.
    static QString markerPath(const QString &dataFile);

    enum class State {
        Free,             // no marker, or the one this object holds
        Stale,            // left by a program that ended without removing it
        HeldLive,         // its lock is held: the holder is running
        HeldUnverifiable, // held by another computer, or it cannot be told
    };
    struct Probe {
        State state = State::Free;
        MarkerHolder holder; // as read; may be empty
        // The marker's bytes as read; empty when there is none or it cannot
        // be read. acquire() takes a marker over only while it still holds
        // exactly these.
        QByteArray content;
        // The temporary files in its folder that its run wrote or took over
        // ("Zwischendatei=" lines): they are that library's.
        QStringList tempFiles;
        // ... of them, those a run wrote that had no library.
        QStringList withoutLibrary;
    };
    // Looks at the marker of `dataFile` without changing anything. A marker
    // that holds what this object wrote is its own (Free). Where the file
    // system has no locks, a marker of this computer counts as held while its
    // process exists.
    Probe probe(const QString &dataFile) const;

    enum class Acquire { Ok, HeldLive, NotPossible };
    // Writes this program's marker (with `now` as the start) and keeps it
    // locked until release(), going by the marker as `seen` found it:
    // - none (Free): the marker is made exclusively; when another program was
    //   quicker, HeldLive and its marker is left alone.
    // - one to take over (the caller decided to; stale, unverifiable, or held
    //   by a program that only looks): its lock is taken (tried again for up
    //   to 150 ms, as a program that only looks holds it for an instant; a
    //   lock that stays held gives HeldLive), and it is replaced only while it
    //   still holds `seen.content`; else another program took or replaced it
    //   (HeldLive, left alone). A marker this user may not read is replaced
    //   without its lock. One that is gone meanwhile is made anew as above.
    // Where the file system has no locks, two programs taking over the same
    // marker at the very same instant cannot be kept apart with certainty;
    // the marker holds the later one's text, and the other's release leaves
    // it alone.
    // NotPossible when the marker cannot be created or written; `error` then
    // gets a short German reason. Acquiring the marker held already changes
    // nothing; acquiring another one releases the first.
    Acquire acquire(const QString &dataFile, const QDateTime &now, const Probe &seen,
                    QString *error = nullptr);
    // Takes whatever is there now: acquire(dataFile, now, probe(dataFile), error).
    Acquire acquire(const QString &dataFile, const QDateTime &now, QString *error = nullptr);
    // Removes the marker when it still holds exactly what this object wrote
    // (one another program put in its place is left alone), then drops the
    // lock. While temporary files it names stay in the folder (declined
    // ones, or ones a failed save could not take in), a marker that nobody
    // holds names them instead: the library's next start finds them its
    // own, and no other library takes them.
    void release();
    // The temporary files this marker names: those of the marker it took
    // over, and those recorded since.
    const QStringList &tempFiles() const { return m_temps; }
    // ... of them, those written by a run that had no library (it started
    // without data and saved none yet): their book sets were made from
    // nothing.
    const QStringList &tempFilesWithoutLibrary() const { return m_withoutLibrary; }
    // Names a temporary file of the library in the held marker before it is
    // written (once for each file), `withoutLibrary` by a run that has none.
    // False when the marker is not held or could not be written.
    bool recordTemp(const QString &name, bool withoutLibrary = false);
    // The held marker names these temporary files from now on (rewritten
    // complete, only when they differ).
    bool setTempFiles(const QStringList &names);
    // ... without those no longer in the folder (after a save deleted them).
    bool pruneTempFiles();
    // Notes in the held marker what the run sets aside (a found folder, a
    // file under a name of its own) before it moves it, until asideSaid():
    // when the program ends between the two, the next run that takes the
    // marker over says where it went (asideByRunTakenOver).
    bool recordAside(const QString &path);
    bool asideSaid();
    // What the run whose marker this one took over set aside and did not say.
    QStringList asideByRunTakenOver() const;
    // The library was restored from the file `restored`, whose state its
    // history did not know (`besideHistory`: a history could be read then),
    // and its backups wait to be set aside. Noted in the held marker until
    // backupsSetAside(); a marker left at an ordinary end keeps it, held by
    // nobody, and the next run that takes the marker over notes it on.
    struct BackupsWaiting {
        QString restored;
        bool besideHistory = false;
        bool operator==(const BackupsWaiting &) const = default;
    };
    bool recordBackupsWaiting(const BackupsWaiting &waiting);
    bool backupsSetAside();
    const std::optional<BackupsWaiting> &backupsWaiting() const { return m_waiting; }
    // The temporary files the marker file `marker` names (read only, no lock).
    static QStringList tempFilesNamedIn(const QString &marker);
    // Undoes the acquire: a marker this object took over from another
    // program gets back what it held then; one it made where there was none
    // is removed. Either only while it still holds this object's text.
    void giveBack();
    // Drops the lock and leaves the file, as a crash would.
    void abandon();

    // For tests: asked before the marker or its working file is written
    // (made, written, appended to, given the marker's name); true makes that
    // write fail as on a full disk, and the hook may throw to end the
    // program right there. None by default.
    enum class Write { Create, Content, Append, Name };
    using WriteFault = std::function<bool(Write, const QString &path)>;
    static void setWriteFault(WriteFault fault);

    bool held() const { return m_handle != -1; }
    // The held marker is locked; false where the file system has no locks
    // (then a second program can only go by the process number).
    bool locked() const { return m_locked; }
    // The held marker, else empty.
    QString path() const { return m_path; }

private:
    // Puts `text` in the held marker's place; `keepHeld`: the marker stays
    // this object's (locked), else it is left to nobody.
    bool replaceText(const QByteArray &text, bool keepHeld);
    // The held marker's text with these names of temporary files and of
    // what was set aside.
    QByteArray textWith(const QStringList &temps, const QStringList &aside) const;
    // The temporary files it names that are in its folder (or their
    // working files).
    QStringList tempFilesThere() const;
    // Appends "key=value" to the held marker and `value` to `values`
    // (nothing when it is there already).
    bool appendLine(const QString &key, const QString &value, QStringList &values);
    // Writes `text` over the held marker's bytes where it lies (no new file,
    // so it works where no block is free); false when that failed, and
    // the marker then holds what it held before where that could be put back.
    bool rewriteInPlace(const QByteArray &text);

    MarkerSelf m_self;
    QString m_path;
    QByteArray m_text;            // what this object wrote into the held marker
    QByteArray m_replaced;        // what the marker it took over held (empty: it made a new one)
    QByteArray m_head;            // ... its first lines: who holds it, since when
    QStringList m_temps;          // the temporary files named in it
    QStringList m_withoutLibrary; // ... written by a run that had no library
    QStringList m_aside;          // what its run set aside and did not say yet
    std::optional<BackupsWaiting> m_waiting; // the library's backups wait to be set aside
    qintptr m_handle = -1;                   // file descriptor, or HANDLE on Windows
    bool m_locked = false;
};
