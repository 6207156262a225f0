#pragma once
// The marker beside an open library file: while a program has the file open
// for writing, "~$" + its name lies in the same folder and says who holds it
// (computer, user, since when, process), the way office programs mark an open
// document. The holder keeps an OS lock on the marker, which the system drops
// when the process ends, so a second program on the same computer can tell a
// live holder from a crashed one without trusting a process number (those are
// reused). From another computer that only works where the network file
// system passes the lock on.

#include <QDateTime>
#include <QString>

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
    };
    // Looks at the marker of `dataFile` without changing anything. Where the
    // file system has no locks, a marker of this computer counts as held while
    // its process exists.
    Probe probe(const QString &dataFile) const;

    enum class Acquire { Ok, HeldLive, NotPossible };
    // Writes this program's marker (with `now` as the start) and keeps it
    // locked until release(). A stale or unverifiable marker is taken over
    // (the caller decided to); a lock that stays held (it is tried again for
    // up to 150 ms, as a program that only looks holds it for an instant)
    // gives HeldLive and changes nothing. NotPossible when the marker cannot
    // be created or written; `error` then gets a short German reason.
    // Acquiring the marker held already changes nothing; acquiring another
    // one releases the first.
    Acquire acquire(const QString &dataFile, const QDateTime &now, QString *error = nullptr);
    // Removes the marker when the file under its name is still the one this
    // object locked (one someone put in its place is left alone), then drops
    // the lock.
    void release();
    // Drops the lock and leaves the file, as a crash would.
    void abandon();

    bool held() const { return m_handle != -1; }
    // The held marker is locked; false where the file system has no locks
    // (then a second program can only go by the process number).
    bool locked() const { return m_locked; }
    // The held marker, else empty.
    QString path() const { return m_path; }

private:
    MarkerSelf m_self;
    QString m_path;
    qintptr m_handle = -1; // file descriptor, or HANDLE on Windows
    bool m_locked = false;
};
