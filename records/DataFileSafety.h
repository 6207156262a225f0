#pragma once
// What a start found, and whether it read a library, decides what every later
// write of the run may touch. It is kept in this one value: the start makes
// it, and the data-file controller's guard consults it before every write (a
// save, a booking's temporary file, the second copy, making another file the
// standard file). A new way to a run without data sets this value, nothing
// else.

#include "platform/FileOps.h"
#include "platform/LibraryMarker.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

enum class LibraryAtStart {
    Read,        // the standard file was read (or a complete file restored and read)
    New,         // nothing was there and nothing was found: a new library
    Declined,    // the standard file was missing; what was found was not restored
    Unreadable,  // the standard file could not be read
    Unreachable, // its folder, or the target of its link, could not be reached or read
};

// Whose a file in the data folder or the backup-copy folder is. Recorded
// when it is written, never told from its name or from who holds the folder
// now: the temporary files a run writes are named in its library's marker,
// the second copies this installation writes are remembered in the settings
// with the library's history.
enum class FileOwner {
    ThisRun,      // this run wrote it (or took it over)
    ThisLibrary,  // the library this run is on, from an earlier run or state
    NewerState,   // this library's, newer than what it holds now (it went back to an older file)
    OtherLibrary, // another library's: of this installation, or left by a program that ended
    OtherProgram, // of a library that another program holds now
    Unknown,      // nothing recorded says whose
};

// The writes the guard is asked about.
enum class WriteKind {
    Save,     // a save of the data file (with the second copy)
    TempFile, // a booking's temporary file
};

struct DataFileSafety {
    LibraryAtStart start = LibraryAtStart::New;

    // The standard file that could not be read at start: never written over
    // until the user agrees (it is then kept under a name of its own).
    QString unreadable;
    // The standard file whose folder could not be reached at start: the
    // library found there once it is back is never replaced by this run.
    QString unreachable;

    // What the start found of the old library and is not set aside yet.
    QString neu;                    // the new file of a save that was cut off
    bool backupsPending = false;    // both backup chains and the temporary files
    bool secondPending = false;     // the second copy in the backup-copy folder
    bool foundByNewLibrary = false; // ... found by a new library made in the options, not the start
    // The start restored this file, whose state the library's history does
    // not know: nothing tells which states it goes on from, so the backups
    // of the library (which may hold what it lacks) go into the found
    // folder before anything rotates them.
    QString restoredOffLine;
    bool restoredBesideHistory = false; // ... and a history could be read then
    QString restoredInto;               // ... and the standard file it became
    // This run's start restored a file: the temporary files found then hold
    // sets of states nothing tells the restored file goes on from (taken
    // over, one would replace what the restored file holds of its set).
    bool restoredAtStart = false;
    // The library read is on another line of its history than the state
    // this installation last saved or read (put back from another line,
    // say): a temporary file written on that state holds its set as it was
    // there, which the library may never have had.
    bool offKnownLine = false;

    // What was set aside: the folder, whether it still has to be flushed,
    // and what the user has not been told yet.
    QString foundFolder;
    bool folderUnsynced = false;
    QString folderToSay, secondToSay, neuToSay;

    // The temporary files whose data are in the library this run has, with
    // what they held then: written by this run, taken over in the recovery
    // dialog, or holding what the library read holds for them. While they
    // still hold that, they may be written over and go after a save. Any
    // other one goes only once the library holds what it holds.
    QHash<QString, ContentStamp> ownTemp;
    // The temporary files offered at the door and declined ("Abbrechen"):
    // what each held then, and what the library held for its set then
    // (none: it had no such set). Each stays for the next start while the
    // run leaves its set as it was; once a booking or a save changes that
    // set, the file would replace newer data there and is set aside.
    struct Declined {
        ContentStamp file;
        std::optional<QByteArray> library;
    };
    QHash<QString, Declined> declinedTemp;
    bool declinedAtStart = false; // ... at the start (or when the standard file was opened later)

    // What the standard file held when this run read or last wrote it
    // (exists is false: there was none, or none this run could read; empty:
    // no start has looked yet). A save that finds it holding anything else
    // writes nothing over it.
    std::optional<ContentStamp> seen;

    // Another program holds the standard file: this run only reads it.
    bool readOnly = false;
    MarkerHolder heldBy;

    // The run has the library it started with: nothing that lies beside the
    // standard file belongs to another one.
    bool libraryRead() const {
        return start == LibraryAtStart::Read || start == LibraryAtStart::New;
    }
    // The backup chains beside the standard file are of the library this
    // run has: it read it, or it made a new one and what the start found of
    // the old one is set aside (backupsPending is set whenever no library
    // was read, and cleared only then), and no backups of a restore wait to
    // be set aside; and no other program uses them.
    bool chainsOwn() const { return !backupsPending && restoredOffLine.isEmpty() && !readOnly; }
    // Something found at start still waits to be set aside or said.
    bool asidePending() const {
        return backupsPending || secondPending || !restoredOffLine.isEmpty() || !neu.isEmpty() ||
               folderUnsynced || !folderToSay.isEmpty() || !secondToSay.isEmpty() ||
               !neuToSay.isEmpty();
    }

    // A new library: nothing was found of it, and nothing lies under its name.
    static DataFileSafety NewLibrary() {
        DataFileSafety s;
        s.seen = ContentStamp();
        return s;
    }
    // The start read no library: everything it found belongs to the old one.
    void startWithout(LibraryAtStart why) {
        start = why;
        backupsPending = true;
        secondPending = true;
        seen = ContentStamp();
    }
    // The standard file was read: what lies beside it is its own (the
    // controller notes again the backups a restore left waiting).
    void readStandard(const ContentStamp &id) {
        DataFileSafety read;
        read.start = LibraryAtStart::Read;
        read.foundFolder = foundFolder;
        read.seen = id;
        read.readOnly = readOnly;
        read.heldBy = heldBy;
        *this = read;
    }
};
