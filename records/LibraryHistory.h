#pragma once
// The history of a library: a file beside it ("Biblioth.verlauf" beside
// "Biblioth.bd"), rewritten whole by every way this program puts the library
// in place, right after the library has taken its name. It holds a line, an
// id that is new whenever the library's history starts afresh (with why, on
// which computer and when), and the states saved on that line, numbered, the
// newest last (the last kMaxEntries of them).
//
// Every save on any computer goes on on the line as long as the library
// holds the newest state the file names; so a copy of the library written on
// a line at a number is an earlier state of it while the library holds that
// line's newest state and the list holds the copy's state at its number (or
// reaches back no further). A library put back together with its history
// shows as a list that ends before the copy, or holds another state at its
// number; a library put back, replaced or changed outside the program alone
// shows as another line, or as a library that does not hold the newest state
// named here. A crash or power cut between the library and this file leaves
// the latter: the safe side.
//
// An earlier version of the program wrote the newest state only (and rewrites
// a history it can read so): such a history has no list (`entries` empty).
// It keeps the line's computer as it finds it, so the newest entry of the
// list it went on from stays there, after a tab.

#include "platform/FileOps.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class SettingsStore;
class TGlobals;

// Where on a library's history a state was written: its line and number
// (0: no number, a copy written before the lists were numbered, or moved
// onto a line at a way back; it lies before the line's list).
struct HistoryPlace {
    QString line;
    qint64 number = 0;
    bool operator==(const HistoryPlace &) const = default;
};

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
    QDateTime when;  // local time, whole seconds
    qint64 size = 0; // the newest state
    quint64 hash = 0;
    struct Entry {
        qint64 number = 0;
        qint64 size = 0;
        quint64 hash = 0;
        bool operator==(const Entry &) const = default;
    };
    // A line begun where no history was found: the state the library held
    // then (none: not known, or another beginning).
    std::optional<std::pair<qint64, quint64>> from;
    // The states of the line, the oldest first, numbered on by one; the
    // last is the newest state. Empty: written by an earlier version.
    QList<Entry> entries;
    // Written by an earlier version that went on on the line from this
    // entry of a list (the newest then; none: not known).
    std::optional<Entry> wentOnFrom;
    static constexpr qsizetype kMaxEntries = 10000;

    // The library holds the newest state of the line.
    bool heldBy(const ContentStamp &library) const {
        return library.exists && library.size == size && library.hash == hash;
    }
    bool earlierForm() const { return entries.isEmpty(); }
    qint64 newestNumber() const { return entries.isEmpty() ? 0 : entries.last().number; }
    // The line and its list hold this state (the newest one of a history
    // without a list).
    bool holdsState(qint64 stateSize, quint64 stateHash) const;
    // The line holds this state at `place` itself: its list's entry there
    // (or, written by an earlier version, its newest state or the entry it
    // went on from). A number before the list tells nothing here: a list
    // begun where the history was lost, or put back, starts anywhere.
    bool listsAt(const HistoryPlace &place, qint64 stateSize, quint64 stateHash) const;
    // What the history tells of a state written at `place`:
    enum class Told {
        Earlier,    // on this line, and the list holds it or reaches back no further
        OtherLine,  // another line
        Lost,       // on this line, before a list that went on where the history was lost
                    // and its earlier entries were not known
        NotKnown,   // on this line, but the list ends before it or holds another state there
        CannotTell, // a numbered state on a line an earlier version wrote on since
    };
    Told tell(const HistoryPlace &place, qint64 stateSize, quint64 stateHash) const;
    // A line id nobody had before.
    static QString newLine();
};

// One write of the history after the library took the state `written`
// (`before`: what it held before; none: a restore): the line goes on while
// the history names `before`, else a new one begins (`began`, when given:
// a way back of this run; else why it was found to). Only `ops` is used, so
// it may run beside the program's work (and `keep`'s own file).
//
// Where it finds no readable history, the line goes on from `known` (the
// state this installation last saved or read, at its place), when `before`
// is that state: with the whole list of `memory` (the history as this
// installation last saw it) where that ends there, else from that state
// alone (a list whose earlier entries are not known). A history of an earlier version (no list)
// goes on as one entry numbered after the entry it went on from, or where that is not known, after
// the highest number this installation knows on its line
// (`knownNumbers`).
struct HistoryWrite {
    QString file;
    std::optional<LibraryHistory::Began> began;
    std::optional<ContentStamp> before;
    ContentStamp written;
    QString computer;
    QDateTime when;
    std::optional<ContentStamp> known;
    HistoryPlace knownPlace;
    QHash<QString, qint64> knownNumbers;
    // What this installation keeps of the history (see KeptHistory), and
    // its newest state, on `memoryLine`.
    QByteArray memory;
    QString memoryLine;
    std::optional<LibraryHistory::Entry> memoryNewest;
    qsizetype memoryAdded = 0;
    // The history as it lies now, whole (when `ok`): kept by this
    // installation as `keepName` in `keep`, where the kept one does not end
    // there: by adding the new state to it where it ended at the state this
    // write went on from, else written anew.
    QByteArray text;
    SettingsStore *keep = nullptr;
    QString keepName;
    enum class Kept { No, Same, Added, Written } kept = Kept::No;
    QByteArray keptLine; // (the line added)
    // What it wrote (or found there already; its list: the newest state
    // only), whether it began the line where it found no history, and
    // whether that worked.
    LibraryHistory next;
    bool begun = false;
    bool ok = false;
    void run(FileOps &ops);

private:
    std::optional<LibraryHistory::Entry> wentFrom; // the newest state it went on after
    void keepText();
};

// What an installation keeps of a library's history: the history's bytes as
// it last read or wrote them, then a line "+<number>=<size>:<hash>" for each
// state its saves added since (a line cut short by a crash, and what follows
// it, is passed over). Nothing when it cannot be read or is not of the
// numbered form; else the history it shows, whole, and how many were added.
struct KeptHistory {
    LibraryHistory history;
    qsizetype added = 0;
};
std::optional<KeptHistory> ParseKeptHistory(const QByteArray &bytes);
// Such a copy (or a history) names the state in its list, its newest
// included. Its checksum is not looked at: the caller took it as read.
bool HistoryTextListsState(const QByteArray &bytes, qint64 size, quint64 hash);

// The file's name ends so; apart from it, the library's base name.
QString HistorySuffix();
// The history of the standard file: its base name + ".verlauf" beside it,
// as its backups are named; empty where that would be the standard file
// itself.
QString HistoryFile(const TGlobals &g);
// Nothing when there is none, or it cannot be read or is damaged.
std::optional<LibraryHistory> ReadLibraryHistory(FileOps &ops, const QString &path,
                                                 QByteArray *bytes = nullptr);
// Rewrites it whole (never half-written); false when that failed.
bool WriteLibraryHistory(FileOps &ops, const QString &path, const LibraryHistory &h);
