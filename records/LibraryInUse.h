#pragma once
// Two programs on one data folder (two computers on a shared school folder,
// or two users of one computer): what the program says when another one has
// the library open, and the name under which a save keeps its data when the
// library was saved by another program meanwhile.

#include "platform/LibraryMarker.h"
#include "records/LibraryHistory.h"

#include <QDateTime>
#include <QString>

class TGlobals;

// "seit 13.12.2026, 09:30:00 von mueller auf dem Computer PC-BIB1", or "von
// einem anderen Programm" when the marker says nothing.
QString HolderText(const MarkerHolder &holder);

QString InUseCaption();
// The question when the standard file is held by another program. `atStart`:
// declining ends the program, else the file is not opened. `canCheck`: the
// holder is known to run (OK = read only, Cancel = decline); else it cannot be
// checked from here (Yes = read only, No = open anyway, Cancel = decline).
QString InUseQuestion(const QString &file, const MarkerHolder &holder, bool canCheck, bool atStart);
// Why nothing can be changed or saved while the library is read only.
QString ReadOnlyText(const MarkerHolder &holder);
// The same, said by the desk and the other commands that change data.
QString LibraryInUseText();
// Why another file cannot be made the standard file now.
QString HeldElsewhereText(const QString &file, const MarkerHolder &holder);
// Said once when the marker beside the standard file could not be written
// (`why` says why).
QString UnmarkedText(const QString &file, const QString &why);
// Why the backup counts were not changed.
QString BackupsInUseText(const MarkerHolder &holder);

// A data file of this program's own beside `file`, named after this computer
// and the time: "Biblioth_von_PC-BIB1_2026-12-13_10-30-00.bd" (then with
// "_2", ...); never the name of an existing file.
class FileOps;
QString OwnCopyName(FileOps &ops, const QString &file, const QString &computer,
                    const QDateTime &now);

// `file` is a file of that kind beside `standard` ("Biblioth_von_....bd").
bool IsOwnCopyOf(const QString &standard, const QString &file);
// `file` is the new file of a save of such a file that `computer` names,
// left there when the save was cut off ("Biblioth_von_PC-BIB1_....bd.neu").
bool IsCutOwnCopyOf(const QString &standard, const QString &computer, const QString &file);

// Said when a save found the standard file written by another program and
// kept its data in `ownCopy` instead.
QString SavedAsideText(const QString &standard, const QString &ownCopy);
// Said when the second copy holds what this run may not write over: this run
// writes its own from now on. `otherLibrary`: the library of this
// installation whose copy it holds (else it was written by another program).
QString SecondCopyAsideText(const QString &second, const QString &ownCopy,
                            const QString &otherLibrary = QString());
// The second copy held a newer state of this library than the one it went
// back to (written at `written`): kept as `aside` on that medium, while
// `second` stays the current copy, written with this save.
QString NewerCopyKeptText(const QString &second, const QString &aside, const QString &written);
// Why the standard file read does not go on from copies this installation
// wrote, as far as it is known.
struct WentBack {
    enum class Kind {
        // Told by the backups: it holds neither the state this installation
        // last saved or read nor does one of its backups: it was replaced,
        // or went back, while this program was closed.
        ByBackups,
        // It does not hold the state its history names: changed outside the
        // program since its last save.
        ChangedOutside,
        // Its history began a new line since the copies were written
        // (`began`, on `computer` at `when`).
        NewLine,
        // It holds the newest state of its history, whose list does not
        // know the state of the copies written on its line: both were put
        // back since.
        PutBack,
        // Its history was written by an earlier version since, which keeps
        // no list: whether the copies are earlier states cannot be told.
        EarlierVersion,
        // No history is beside it, and it holds an earlier state of the one
        // this installation last saw than the newest.
        EarlierOfKept,
    };
    Kind kind = Kind::ByBackups;
    bool withoutHistory = false; // ... and no history could be read beside it
    LibraryHistory::Began began = LibraryHistory::Began::NoHistory;
    QString computer, when;
};
// `copies` ("<path> vom <date>") are the copies that may hold what it lacks.
QString WentBackText(const QString &standard, const QStringList &copies,
                     const WentBack &why = WentBack());
QString WentBackCaption(const WentBack &why = WentBack());
// The new file of a copy's save that was not finished lay in the backup-copy
// folder (`neu`): it was kept under the name `aside`.
QString SecondCopyNewFileKeptText(const QString &neu, const QString &aside);
