#pragma once
// The history of a library: one small file beside it ("Biblioth.verlauf"
// beside "Biblioth.bd"), rewritten whole by every way this program puts the
// library in place, right after the library has taken its name. It holds a
// line, an id that is new whenever the library's history starts afresh (with
// why, on which computer and when), and the newest state saved on that line.
//
// Every save on any computer goes on on the line as long as the library
// holds the state the file names; so a copy of the library written on a line
// is an earlier state of it exactly while the library holds that line's
// newest state. A library put back, replaced or changed outside the program
// shows as another line, or as a library that does not hold the state named
// here. A power cut between the library and this file leaves the latter: the
// safe side.

#include "platform/FileOps.h"

#include <QDateTime>
#include <QString>

#include <optional>

class TGlobals;

struct LibraryHistory {
    // Why the line began.
    enum class Began {
        Restored,       // a restore at start
        OtherFile,      // another file made the library
        NewLibrary,     // a new library saved (also in an old one's place)
        ChangedOutside, // a save found the library not holding the state named here
        NoHistory,      // a save found no history beside the library (or none readable)
    };
    QString line;
    Began began = Began::NoHistory;
    QString computer;
    QDateTime when; // local time, whole seconds
    qint64 size = 0;
    quint64 hash = 0;

    // The library holds the newest state of the line.
    bool heldBy(const ContentStamp &library) const {
        return library.exists && library.size == size && library.hash == hash;
    }
    // A line id nobody had before.
    static QString newLine();
};

// One write of the history after the library took the state `written`
// (`before`: what it held before; none: a restore): the line goes on while
// the history names `before`, else a new one begins (`began`, when given:
// a way back of this run; else why it was found to). Only `ops` is used, so
// it may run beside the program's work.
struct HistoryWrite {
    QString file;
    std::optional<LibraryHistory::Began> began;
    std::optional<ContentStamp> before;
    ContentStamp written;
    QString computer;
    QDateTime when;
    // What it wrote (or found there already), and whether that worked.
    LibraryHistory next;
    bool ok = false;
    void run(FileOps &ops);
};

// The file's name ends so; apart from it, the library's base name.
QString HistorySuffix();
// The history of the standard file: its base name + ".verlauf" beside it,
// as its backups are named; empty where that would be the standard file
// itself.
QString HistoryFile(const TGlobals &g);
// Nothing when there is none, or it cannot be read or is damaged.
std::optional<LibraryHistory> ReadLibraryHistory(FileOps &ops, const QString &path);
// Rewrites it whole (never half-written); false when that failed.
bool WriteLibraryHistory(FileOps &ops, const QString &path, const LibraryHistory &h);
