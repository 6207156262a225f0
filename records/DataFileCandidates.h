#pragma once
// When the standard file is missing or unreadable at start, other files may
// still hold the library: the new file of a save that was cut off
// ("<name>.neu"), the numbered and lettered backups, the files an earlier run
// set aside ("Biblioth_gefunden.bd", the folders "Biblioth_gefunden_<time>"),
// the data a save kept in a file of its own ("Biblioth_von_<computer>_<time>.bd")
// and the second copy in the backup-copy folder. This finds those that can be
// read completely, builds the questions that offer the newest one, and names
// the files of an old library that a new one must not rotate or write over.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TempFileNote;

class TGlobals;
class FileOps;

struct DataFileCandidate {
    QString path;
    QDateTime time; // last-write time, local
};

struct DataFileFindings {
    QList<DataFileCandidate> complete; // readable files, newest first (at most `max`)
    int damaged = 0;                   // files of those names that cannot be read
    int tempFiles = 0;                 // temporary files of bookings not saved
    // Complete files in the backup-copy folder under this library's name
    // that this installation did not write (another installation's, or one
    // whose settings were lost): listed with their date, never offered.
    QList<DataFileCandidate> unknownCopies;
    // The newest copy this installation remembers writing of this library,
    // when none of the files offered holds it (path empty: none such).
    DataFileCandidate missingCopy;
    bool any() const {
        return !complete.isEmpty() || damaged > 0 || tempFiles > 0 || !unknownCopies.isEmpty() ||
               !missingCopy.path.isEmpty();
    }
};
// What a file in the backup-copy folder is to this library.
enum class FoundCopy {
    Own,          // a copy of it this installation wrote, or one of its states
    OtherLibrary, // a copy of another library of this installation
    Unknown,      // nobody here wrote it
};

// The new file a save of the standard file writes beside it.
QString StandardNewFile(const TGlobals &g);

// Looks for every file that may hold the library (see above), newest first;
// among equal times the newer by its place in the chains comes first: the
// ".neu" file, then the lettered backups from the highest letter down, then
// the numbered ones from the highest number down. Each is read in full, and
// the first `max` that read cleanly are returned. A file in the backup-copy
// folder is among them only when `copy` says it holds this library (the
// folder may hold another library's copies); without it, none is. A
// complete one that nobody here wrote is listed apart. Temporary files are
// counted when `ownTemp` says they are this library's (without it: all).
DataFileFindings FindDataFileCandidates(const TGlobals &g, FileOps &ops, int max = 5,
                                        const std::function<FoundCopy(const QString &)> &copy = {},
                                        const std::function<bool(const QString &)> &ownTemp = {});

// The files in the data folder that belong to the library found there: both
// backup chains (with an oldest backup a save had set aside, ".alt") and the
// temporary files (with the working files of bookings cut off). (Its history
// stays: the new library's first save begins a new line in it.) A library that was not read must
// not lose them to the rotation or the saves of another one.
QStringList OldLibraryFiles(const TGlobals &g, FileOps &ops);
// Files of a library under the standard file's name lie in its folder
// (backups, its history, temporary files, the new file of a cut-off save) or
// its second copy in the backup-copy folder.
bool FolderHoldsLibraryFiles(const TGlobals &g, FileOps &ops);
// What a file is to the library of the standard file: the standard file
// itself, a backup of its chains (".~01", ".~ A", an oldest backup a save
// had set aside, ".alt"), a booking's temporary file, the working file
// (".neu") of a save or of a booking's temporary file, or anything else (a
// name elsewhere included).
enum class LibraryFile { Standard, Backup, TempFile, NewFile, TempNewFile, Other };
LibraryFile KindOfLibraryFile(const TGlobals &g, const QString &path);

// Renames a chain of backups when its length goes from `oldCount` to
// `newCount` (names by number, 1 the oldest); a shorter chain deletes its
// oldest backups, each only when `mayDelete` says so (one that stays keeps
// its name: no rename goes over it). Missing files are passed over.
void ResizeBackupChain(FileOps &ops, const std::function<QString(int)> &name, int oldCount,
                       int newCount, const std::function<bool(const QString &)> &mayDelete);

// A folder name beside the standard file that is not in use, named after
// the library `library` (its file's name) whose files go there:
// "<name without extension>_gefunden_<yyyy-MM-dd_hh-mm-ss>", then with "_2", ...
QString FreeFoundFolderName(const TGlobals &g, FileOps &ops, const QDateTime &now,
                            const QString &library);
// `folder` is such a folder beside the standard file, of the library `library`.
bool IsFoundFolderOf(const TGlobals &g, const QString &folder, const QString &library);
// Such a folder's name as a text says it before it is made: "Biblioth_gefunden_...".
QString FoundFolderShownName(const TGlobals &g);
// The temporary files of this library among what a run set aside
// (`paths`): those in its found folders, and those kept under a name of
// their own in the data folder ("~AB000012_gefunden.tmp").
QStringList TempFilesSetAsideIn(const TGlobals &g, FileOps &ops, const QStringList &paths);
// A file as the messages name it: inside the data folder relative to it.
QString ShownInDataFolder(const TGlobals &g, const QString &path);
// The second copy of every save: SichrgPfad + DefName; empty without
// SichrgPfad or when that folder is the data folder itself (by whatever name
// the file system reaches it).
QString SecondCopyPath(const TGlobals &g, FileOps &ops);

// What lies in a folder of the libraries kept there: for each library its
// file's name and which of its files lie beside it. The temporary files
// ("~AB000012.tmp", "~Sondr.tmp") carry no library's name.
struct LibraryTraces {
    QString name;         // "Biblioth.bd"; known from its backups alone: "Biblioth.~01"
    QString base;         // its name without extension, as its backups have it: "Biblioth"
    bool file = false;    // the library file itself
    bool marker = false;  // "~$Biblioth.bd": a program has it open, or had it when it ended
    bool backups = false; // "Biblioth.~01" ..., "Biblioth.~ A" ...
    bool history = false; // "Biblioth.verlauf" (records/LibraryHistory.h)
    // Its marker, backups or history lie there: it is (or was) in use in this folder.
    bool inUse() const { return marker || backups || history; }
};
struct FolderTraces {
    QList<LibraryTraces> libraries; // by name
    bool tempFiles = false;
};
FolderTraces LibrariesInFolder(FileOps &ops, const QString &folder);
// The library whose data folder this is: a library file (for the temporary
// files any "*.bd") beside which lie its marker, its backups or temporary
// files; empty when there is none.
QString DataFolderLibrary(const FolderTraces &traces);
// Another library in the folder of `file` that has its base name (its name
// without extension, compared without regard to case), by which backups are
// named: a library file ("*.bd") of that base other than `file` itself, the
// marker of one under any name, or backups whose base differs from it only in
// case. Backups of exactly that base are those of a library under this very
// name (found files, not another library); other files of that base (a copy
// "Biblioth.bak", a list "Biblioth.txt") are no library. Its name, else empty.
QString LibraryOfSameBase(FileOps &ops, const QString &file);
// `name` is a backup's ("Biblioth.~01", "Biblioth.~ A", "Biblioth.~01.alt").
bool IsBackupName(const QString &name);
// Why no second copy goes into `folder`, the data folder of `library`.
// `atChoice`: said when the folder is chosen in the options; else once when a
// save would write the second copy there.
QString DataFolderAsBackupFolderText(const QString &folder, const QString &library, bool atChoice);

// A name beside `file` that is not in use: its name without extension (and
// without ".neu") + "_" + tag + its extension, then with 2, 3, ... before the
// extension.
QString FreeAsideName(FileOps &ops, const QString &file, const QString &tag);

// "dd.MM.yyyy, hh:mm:ss"
QString FileStamp(const QDateTime &t);
// `t` without its fraction of a second, as the lists show a file's time.
QDateTime WholeSeconds(const QDateTime &t);

// The message at start. With a complete file it asks whether the newest is
// restored (Yes/No); `aside` names where the ".neu" file `neuFile` is kept
// (both with "Ja", unless it is the one restored, and with "Nein").
QString MissingStandardFileText(const TGlobals &g, const DataFileFindings &f,
                                const QString &neuFile, const QString &aside);
QString MissingStandardFileCaption();
// The question at start when the standard file cannot be read (`error` says
// why) but complete files lie beside it: restore the newest, keeping the
// unreadable one under the name `aside`? `neuFile` and `neuAside` as above.
QString UnreadableStandardFileText(const TGlobals &g, const QString &error,
                                   const DataFileFindings &f, const QString &aside,
                                   const QString &neuFile = QString(),
                                   const QString &neuAside = QString());
QString UnreadableStandardFileCaption();
// Said with a start without data that sets the new file of a cut-off save
// (`neuFile`, may be empty: nothing) aside under the name `aside`.
QString NewFileKeptSentence(const QString &neuFile, const QString &aside);
// The messages at start when the data folder itself cannot be reached, when
// it may not be read, and when the standard file is a link to nowhere.
QString MissingDataFolderText(const QString &folder);
// (`atStart`: with what the start does; else only why.)
QString UnreadableDataFolderText(const QString &folder, bool atStart);
QString DanglingStandardFileText(const QString &file, const QString &target);
// Said once when the files of the old library were set aside before the
// first save of a new one: `folder` (may be empty), `second` (the second
// copy's new name, may be empty) and `neu` (the new name of a cut-off save's
// new file found only then, may be empty).
// The caption of the messages that say where found files were kept.
QString FoundFilesCaption();
// `when` says when they were found.
enum class FoundWhen {
    AtStart,    // by the start, which read no library
    NewLibrary, // by a new library made in the options under the name of an earlier one
    AtSave,     // by a save: the new file of an earlier save that was cut off
};
QString FoundFilesAsideText(const QString &folder, const QString &second,
                            const QString &neu = QString(), FoundWhen when = FoundWhen::AtStart);
// Said when the start restored the file `restored`, whose state the
// library's history does not know (`history`: there is one that can be
// read), and therefore moved the library's backups (`backups`: each
// "<name> vom <time>") into the found folder `folder`.
QString RestoredOffLineText(const QString &restored, bool history, const QString &folder,
                            const QStringList &backups);

// Said once when the door into the library kept what a save or a booking
// cut off by a crash had written in full: `library` the new file of the
// save (may be empty), `tempFiles` the working files of bookings whose name
// was taken (may be empty), which the recovery dialog offers next.
QString CutOffFilesKeptText(const QString &library, const QStringList &tempFiles);
// Why temporary files were moved into the found folder `folder`.
enum class TempFilesAside {
    Unticked,       // rows of the recovery dialog without a tick whose data the library lacks
    Replaced,       // those of a library another file replaced as the standard file
    Declined,       // offered at the start and declined; their data were changed since
    DeclinedAtOpen, // the same, offered when the standard file was opened later in the run
    Superseded,     // taken over, then replaced by one set aside earlier, taken over after it
};
// Each file with what it holds that the library lacks, and the next step;
// `otherLibrary`: they belong to that library (its file's name), another
// one than the library open: told against it when `otherRead`, else only
// named.
QString TempFilesAsideText(TempFilesAside why, const QString &folder,
                           const QList<TempFileNote> &files,
                           const QString &otherLibrary = QString(), bool otherRead = false);
// They could not be moved (`what` failed).
QString TempFilesNotAsideText(const QString &what);
