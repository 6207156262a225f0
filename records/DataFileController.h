#pragma once
// Opening, saving and backups of the main window, without any widget.
//
// HOW THE MAIN WINDOW (TFMain) USES THIS
// --------------------------------------
// TFMain owns one DataFileController and implements DataFileHost for the window
// effects. Construct it with the program's TGlobals, Prompts, SettingsStore and
// the host; FileOps and RemovableMedia default to the real file system and "no
// drive A:". Pass the first command-line argument ("0", "k" or anything) to
// setFirstArgument() before the first open.
//
// Entry points (names as in the menus):
//   MIOpenClick(OpenSender::Form)      at start (DataFilePath already set to the
//                                      standard file when it exists), and used by WH1Click
//   MIOpenClick(OpenSender::MIOpen)    menu "Öffnen ..." (asks for a file first)
//   MISaveNClick(SaveSender::MISaveN)  menu "Sicherungskopie auf Datenträger ..."
//   MISaveNClick(SaveSender::Form)     plain save even when nothing changed
//   MISaveNClick(SaveSender::MainMenu) plain save ("already saved" when unchanged)
//   SaveWithBackups()                  THE save of the program: after every command
//                                      that changes records, on close, by the autosave
//   EnsureStandardFile()               before every bulk change; false = refuse the command
//   WH1Click()                         menu WH1 "Standard-Buchdatei öffnen"
//   D1Click()                          menu D1 "Datei als Standard-Buchdatei einrichten ..."
//   OpenAsStandard(f), MakeNewLibrary(f)
//                                      the administrator options: another file or a new
//                                      library becomes the standard file
//   ScanTempFilesAtStart()             once at start, after the open (or the empty start):
//                                      offers left-over temporary files through the host
//   SaveTempFile(b), SaveSonderTempFile()
//                                      a booking's temporary file
//
// Every way a run comes to own the standard file for writing takes its marker
// first, reads it and notes what it held, and offers the temporary files
// already in the folder (at start through ScanTempFilesAtStart, later at
// once) before a booking writes one of its own. A change of library is all
// or nothing: when it fails or is declined, the run is on its library as
// before (records/DataFileChange.h). Whether a file in the data
// folder may be deleted, or another renamed over it, is asked in one place
// (mayGo): only when what it holds is on disk elsewhere. So a save deletes
// only the temporary files whose data it holds: those this run wrote or took
// over, while they still hold that, and those that hold what the library
// holds.
//
// The host is called for: the window title, the first status panel and the status
// bar's wide mode, the hourglass, the visibility of WH1 and D1, switching to page
// TS2, re-running the reports page's change handler, refilling the main lists
// after an open and after recovered temporary files replaced book sets, and the two modal questions
// TFFrage1 and TFTemp (app/UFrage1.h, app/UTemp.h build them from the texts given here). Messages
// and the file dialogs go through Prompts.
//
// Ready-made dialogs for the two questions: askFrage1 -> TFFrage1::Ask(texts, window)
// (app/UFrage1.h), askTempFiles -> TFTemp::Ask(rows, label1, label2, takeOver, window)
// (app/UTemp.h). askAdminPassword -> the password check for protected actions.
//
// SaveWithBackups() refuses to start while another one is running (an autosave
// firing inside a message box of a save): it returns false and Modified stays set.
//
// Idle autosave: app/UMTimer.h (TMTimer). The desks call TMTimer::Restart() and
// then TMTimer::SetEnabled(true) after each booking; give TMTimer a callback that
// runs SaveWithBackups(). Bookings write their temporary files with SaveTempFile /
// SaveSonderTempFile and set Modified.
//
// Saving never damages the last good file, and the data file's name holds the
// old or the new complete file at every instant: the new image is written and
// flushed beside the data file first, then the backups are rotated, the old
// content gets the newest backup name as a second name (a hard link, else a
// flushed copy), the new file replaces the data file in one step and the
// folder is flushed. Any failure rolls the renames back, reports
// "Fehler beim Speichern!" and leaves Modified set.

#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/DataFileSafety.h"
#include "records/LibraryHistory.h"
#include "records/TempFiles.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

class TGlobals;
class Prompts;
class SettingsStore;
class FileOps;
class RemovableMedia;

// Texts of the question "Standard-Buchdatei neu einrichten?" (TFFrage1).
struct Frage1Texts {
    QString L2;     // the current file
    QString L3;     // the standard file
    QString Label1; // explanation
    QString Label2; // note under Button1
    QString Label3; // note under Button2
};
// Why the standard file another file replaces is kept under a name of its
// own instead of becoming a backup.
enum class KeptStandard {
    No,           // it becomes a backup
    OtherProgram, // another program wrote it since this run read or last wrote it
    Unreadable,   // it could not be read
    NotRead,      // this run never read it (missing or out of reach at start)
};
// In the test phase nothing is written or moved, and the texts say so.
Frage1Texts MakeFrage1Texts(const TGlobals &g, KeptStandard kept = KeptStandard::No);
// "Die bisherige Standard-Buchdatei wurde unter dem Namen <file> aufbewahrt."
QString KeptAsText(const QString &file);

// Answer of TFFrage1: Button1 (OK), Button2 (Yes), B3 or closing (Cancel).
enum class Frage1Result { Ok, Yes, Cancel };

class DataFileHost {
public:
    virtual ~DataFileHost() = default;
    virtual void setWindowTitle(const QString &title) = 0;
    // Text of the status bar's first panel.
    virtual void setStatusText(const QString &text) = 0;
    // TFMain.SetStatusBarMode: wide (one panel over the whole bar) or normal.
    virtual void setStatusBarWide(bool wide) = 0;
    // Hourglass cursor on/off (calls are paired and may nest: count them).
    virtual void setHourglass(bool on) = 0;
    // Menu items WH1 and D1.
    virtual void setStandardFileItemsVisible(bool visible) = 0;
    // Makes page TS2 the active page.
    virtual void showDeskPage() = 0;
    // When the reports page TS4 is active, runs its page-change handler again.
    virtual void refreshReportsPage() = 0;
    // Refills every main list (book sets, copies, borrowers, loans) and resets
    // their sort states: the lists were replaced.
    virtual void refillLists() = 0;
    // Shows TFFrage1 modally with these texts (focus on B3).
    virtual Frage1Result askFrage1(const Frage1Texts &texts) = 0;
    // The administrator password for protected actions; true when given.
    virtual bool askAdminPassword() = 0;
    // Shows TFTemp modally with these texts; with `takeOver` the user may
    // change the rows' check marks, else they are only listed. True on OK.
    virtual bool askTempFiles(QList<TempFileEntry> &rows, const QString &label1,
                              const QString &label2, bool takeOver) = 0;
};

enum class OpenSender { MIOpen, Form };
enum class SaveSender { MISaveN, MainMenu, Form };

class DataFileController {
public:
    DataFileController(TGlobals &g, Prompts &prompts, SettingsStore &settings, DataFileHost &host,
                       FileOps *ops = nullptr, const RemovableMedia *media = nullptr);
    ~DataFileController();
    DataFileController(const DataFileController &) = delete;
    DataFileController &operator=(const DataFileController &) = delete;

    void setFirstArgument(const QString &arg) { m_firstArg = arg; }
    // This workplace as the marker beside the standard file names it
    // (computer, user, process); set before the start. Tests give others.
    void SetWorkplace(const MarkerSelf &self);

    // Opens a data file; false when nothing was opened (cancelled or failed:
    // then the previous data and DataFilePath stay).
    bool MIOpenClick(OpenSender sender);
    // Plain save / copy to another medium; true when a file was written.
    bool MISaveNClick(SaveSender sender);
    // The save with backup rotation; true when the data file was written.
    // Sets Modified first; with Testphase it writes nothing (and returns false).
    bool SaveWithBackups();
    bool EnsureStandardFile();
    void WH1Click();
    void D1Click() { EnsureStandardFile(); }
    // Offers left-over temporary files (TFTemp); saves when something was taken over.
    void ScanTempFilesAtStart();

    enum class TempWrite {
        Written, // the booking's temporary file is there
        Refused, // nothing may be written now (the user has been told why, or it is
                 // the test phase, which writes nothing)
        Failed,  // it could not be written: the data file has to be saved instead
    };
    // A booking's temporary file of the set `b`, and of the special entries.
    // Another program's temporary file (or one of a library this run did not
    // read) is never written over: that booking fails and is saved at once.
    // One offered at start and declined ("Abbrechen") is set aside into the
    // found folder first (said), and the booking writes its own.
    TempWrite SaveTempFile(const TBuchSatz &b);
    TempWrite SaveSonderTempFile();

    // Another program holds the standard file. At start the user chose to
    // end the program instead of reading it.
    bool QuitRequested() const { return m_quit; }
    // ... or to open it for reading only: nothing is changed, saved or
    // written (no temporary file either), and the window title says so.
    bool InUseElsewhere() const { return m_safe.readOnly; }
    // Removes this program's marker beside the standard file (on closing).
    void ReleaseLibrary();
    // The administrator options make the existing file `file` the standard
    // file and open it (as "Standard-Buchdatei öffnen" does). False when it
    // was not opened (said): then the run is on its library as before, with
    // its marker, path, title and menu items.
    bool OpenAsStandard(const QString &file);
    // ... or make a new empty library `file` the standard file and save it.
    enum class NewLibrary {
        Made,
        Refused, // another program holds a library of that name (said)
        Failed,  // it could not be saved (said): the run is on its library as before
    };
    NewLibrary MakeNewLibrary(const QString &file);
    // The libraries in `folder`, other than `file`, that another program has
    // open: their marker is held by a running program, or whether it is
    // cannot be told from here. This run's own library is never one of them.
    QStringList LibrariesOpenElsewhere(const QString &folder, const QString &file);
    // Backups in the data folder may be renamed or deleted (the backup counts
    // of the administrator options): not while another program has the
    // library open (the user is told).
    bool MayMoveBackups();
    // The backup counts of the administrator options: both chains are
    // renamed to their new lengths (g.BkC and g.BkH then hold them), and a
    // shorter chain loses its oldest backups. Backups of a library this run
    // did not read are set aside first (said once), never deleted. False
    // (said) when the backups may not be moved now, or what was found
    // could not be set aside: the counts stay.
    bool ResizeBackupChains(int numbered, int lettered);

    // At start: opens the standard file when there is one. False when the
    // program starts empty. A standard file that exists but cannot be read is
    // then never written until the user agrees to replace it (it is kept aside
    // under a new name), makes another file the standard file, or it is
    // opened successfully after all.
    // A missing standard file with its new file (".neu"), backups or temporary
    // files beside it is reported: the newest file that reads cleanly is
    // offered, and restored under the standard name and opened when the user
    // agrees. Otherwise the program starts empty, and a ".neu" file is set
    // aside under a name of its own before anything is saved.
    bool OpenStandardFileAtStart();
    bool StandardFileUnreadable() const { return !m_safe.unreadable.isEmpty(); }
    // No data file could be read at start and none was restored: the
    // temporary files found then are only listed, none is taken over or
    // deleted (nor by the saves of this run).
    bool NoDataReadAtStart() const { return !m_safe.libraryRead(); }
    // Where the unreadable standard file goes when the user lets it be replaced.
    QString UnreadableAsideName() const;

    // The numbered backup of today exists, so further saves of today rotate
    // the lettered chain. Tied to the calendar day.
    bool TagesBackupErstellt() const;
    void SetTagesBackupErstellt(bool on);

    // Backup names: base + ".~01" ... and base + ".~ A" ...
    QString NumberedBackupName(int i) const;
    QString LetteredBackupName(int i) const;

    // The oldest backup a save gave up is deleted in the background once the
    // new file is in place; this waits until it is gone.
    void WaitForRetiredBackup();

private:
    // The library this run is on: what a change of library (another file
    // opened, a file or a new library chosen in the options, a file made
    // the standard file) may change. A change takes it first and puts it
    // back as a whole when it fails or is declined; a marker taken for the
    // new file is then given back. Changes nest: only the outermost one
    // counts.
    class LibraryChange;
    friend class LibraryChange;
    // Takes the marker of the standard file for a new library (the old
    // one's stays held while the change runs): false, with a message, when
    // another program holds one of that name. What lies in its folder of a
    // library this run did not read stays found: set aside before the first
    // save, never rotated away or written over.
    bool claimNewLibrary(const QString &previousStandard);
    // Temporary files carry no library's name. Those the library this run
    // holds leaves in its folder when `next`, another file there, takes its
    // place (left by a crash or an offer declined, nothing of this run's
    // own) belong to it: they are never offered to `next`.
    QStringList tempFilesLeftBehind(const QString &next);
    // The window title and the items WH1 and D1, as last shown.
    void showTitle(const QString &title);
    void showStandardFileItems(bool visible);
    // The standard file holds exactly what this run read or last wrote (mayGo).
    bool standardIsOwn();
    // The marker of the standard file: the one this run holds when it is
    // that file's, else during a change of library the new one.
    LibraryMarker &standardMarker();

    // After a start that read no library, what the start found belongs to that
    // library: before the first save (or the first temporary file) of this
    // run writes anything, its backups and temporary files are moved into a
    // folder of their own beside the standard file and the second copy gets a
    // name of its own, so that no rotation or save of the new library touches
    // them; the user is told once where they are. False when that failed (the
    // caller then writes nothing).
    bool BeforeTempWrite();
    bool plainSave(SaveSender sender);
    // Back to the standard file (WH1): false when it is not there or was
    // not opened (said).
    bool openStandard();
    // TFFrage1's OK: the viewed file becomes the standard file; `kept`: why
    // the standard file is kept under a name of its own, not made a backup.
    bool makeViewedFileStandard(KeptStandard kept);
    bool copyToMedium();
    bool confirmOverwrite();
    void showSavedTitle();
    bool commitWithRotation(const QString &newFile);
    void setReadOnlyFromPath();
    // "Folianthal - " + name + detail, and that the file is read only.
    QString titleText(const QString &name, const QString &detail) const;

    // Two programs on one library (DataFileInUse.cpp).
    enum class Claim { Own, ReadOnly, Declined };
    // Takes the standard file's marker, or asks what to do when another
    // program holds it (`holder` is set to who).
    Claim claimLibrary(bool atStart, MarkerHolder &holder);
    // Takes the standard file's marker unless another program holds it
    // (`p` then says who); a marker that cannot be written counts as taken
    // (the first write of the library says so). `opening`: the library is
    // read and its temporary files offered next.
    bool takeMarker(LibraryMarker::Probe &p, bool opening = false);
    // Takes the marker of the standard file for another file that takes its
    // place; false (said) when another program holds it.
    bool claimAnother();
    void setInUse(bool readOnly, const MarkerHolder &holder);
    // A run that writes the standard file without its marker (its folder
    // was out of reach at start, another library was made the standard
    // file) marks it, naming the temporary files it wrote or took over
    // meanwhile; false (said) when another program holds it.
    bool markLibrary();
    // This run holds the standard file's marker.
    bool holdsMarker() const;
    // The library was written without its marker: said once.
    void sayUnmarked();
    bool openReadOnlyAtStart(const MarkerHolder &holder);
    // The standard file no longer holds what this run read or last wrote
    // (`bySize`: as far as its size tells).
    bool changedSinceSeen(bool bySize = false);
    QString ownCopyName();
    // The standard file was saved by another program: this run's data go
    // into a file of its own instead.
    bool saveToOwnCopy();
    // A save found the standard file written by another program and kept
    // this run's data in `ownCopy`, which the run views from now on.
    bool keptAsOwnCopy(const QString &ownCopy);
    // After a save of `target` (done or not): what the standard file holds now.
    // `before`: what the standard file held before.
    void noteWritten(const QString &target, bool saved, const SaveNotes &notes,
                     const std::optional<ContentStamp> &before);
    // The second copy (DataFileInUse.cpp). Where this save writes it (empty:
    // none); `library` is what the standard file held before this save.
    QString secondCopyTarget(const std::optional<ContentStamp> &library);
    // The second copy's place by the settings, unless its folder is a
    // library's data folder (said once for each folder in a run).
    QString secondCopyBase();
    // The file at `path` may be written over by the second copy (mayGo):
    // there is none, or it is this run's copy or an earlier state of this
    // library. Any other file is another library's, a newer state of this
    // one, or a found one, and stays.
    bool secondCopyMayGo(const QString &path);
    // A copy of this library under a name of its own beside the second
    // copy's `base` (this installation's, for another library that shared
    // the name): empty when there is none.
    QString ownCopyBeside(const QString &base);
    // Writes the second copy of a save; says what could not be done, once.
    void writeSecondCopy(const std::optional<ContentStamp> &library);
    // Keeps under a name of its own, and says so, the new file of a copy of
    // its own that this installation's save left cut off in the folder of
    // the second copy `second` (other than that of `second` itself).
    void keepCutOwnCopies(const QString &second);
    void secondCopyWritten(const ContentStamp &written);
    // A copy this installation wrote of a library (the settings keep them
    // for the next runs): what it held, where it was written, whether the
    // library went back to an older state since (a restore, another file
    // made the standard file), so that the copy holds its newest data, and
    // the line of the library's history it belongs to and its number there
    // (LibraryHistory): an empty line for one remembered before there were
    // lines, kUnknownLine for one whose state the history did not name when
    // it was written; no number for one written before the lists were
    // numbered, or moved onto a line.
    struct WrittenCopy {
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 hash = 0;
        bool newer = false;
        QString path;
        QString line;
        qint64 number = 0;
        HistoryPlace place() const { return {line, number}; }
        QDateTime written() const { return QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000); }
        // The same file written (whatever is known of it since).
        bool sameFile(const WrittenCopy &o) const {
            return size == o.size && modifiedNs == o.modifiedNs && hash == o.hash;
        }
        bool operator==(const WrittenCopy &o) const = default;
    };
    static const QString kUnknownLine;
    // The copies this installation wrote of the library of the standard
    // file, the newest first, and storing them.
    QList<WrittenCopy> &writtenCopies();
    // The copy at the second copy's path holds a newer state of this
    // library: kept under a name of its own there (said); false when that
    // failed.
    bool keepNewerCopy(const WrittenCopy &copy);
    void storeWrittenCopies();
    // The library went back to `now` by this run's own doing (a restore,
    // another file made the standard file): the remembered copies written
    // since the newest state it still shows hold its newest data from now
    // on. What shows a state (`from`): the library itself; or its backups
    // too, which hold older states only of the copies of that line, `line`,
    // or of none (a restore of a file of the library's line takes the
    // newest file); or nothing, where nothing
    // tells which states `now` goes on from (every copy that does not hold
    // it holds newer data). Its history starts a new line (`began`) when it
    // is next written, and the copies not marked go on on it: they are
    // earlier states of what the library holds now.
    enum class WentBackFrom { Library, LineAndBackups, Nothing };
    void libraryWentBack(const ContentStamp &now, WentBackFrom from, LibraryHistory::Began began,
                         const QString &line = QString());
    // The library holds `written` now (`before`: what it held before this
    // run put it in place; none: a restore): its history names it, on the
    // line it goes on or a new one. When the history cannot be written the
    // library stays saved; what this run writes then counts on no line.
    void recordHistory(const ContentStamp &written, const std::optional<ContentStamp> &before);
    // The line and number a copy with these bytes is written at.
    HistoryPlace placeOf(const ContentStamp &bytes);
    // Waits for the history's write that runs, and takes what it did.
    void settleHistory();
    // The history as this installation last saw it (read or written), kept
    // beside its settings for each library: a lost history goes on with its
    // whole list from there.
    struct HistoryMemory {
        QString name;
        QByteArray bytes;
        QString line; // (its newest state, and how many were added to it)
        std::optional<LibraryHistory::Entry> newest;
        qsizetype added = 0;
    } m_historyMemory;
    const QByteArray &historyMemory();
    // That history, where the library holds its newest state or, `earlier`,
    // an earlier one of its list (the list then ends there).
    std::optional<LibraryHistory> keptHistoryHolding(const ContentStamp &read, bool &earlier);
    // That history ends at the state this installation last saved or read.
    bool keptHistoryEndsAtKnown();
    // That history lists the state, and the library is on its line.
    bool listedOnLibrarysLine(const ContentStamp &state);
    void rememberHistory(const QByteArray &text, const LibraryHistory &history);
    // The remembered copies without a line, as far as the library's
    // backups tell (no history, or copies from before it): marked as newer
    // data, the newest first, when the library neither holds the state this
    // installation last saved or read nor descends from it.
    QList<WrittenCopy> markedByBackups(const ContentStamp &read, bool all);
    // Marks as newer data the remembered copies, the newest first, up to the
    // first one `shown` (a state the library still holds); the ones it
    // marked.
    QList<WrittenCopy> markCopiesNewer(const std::function<bool(const WrittenCopy &)> &shown);
    static bool holds(const ContentStamp &state, const WrittenCopy &copy);
    // ... up to the newest one whose state `now` (or, for a copy of the
    // line `backupsOlderOn` or of none, one of the library's backups) holds:
    // the states written since hold what the library lacks.
    QList<WrittenCopy> markCopiesSince(const ContentStamp &now,
                                       const std::optional<QString> &backupsOlderOn);
    // This library's backups whose size is `size`.
    QStringList backupsOfSize(qint64 size);
    // One of them holds these bytes (`read`: those read so far).
    bool backupHolds(qint64 size, quint64 hash, QHash<QString, ContentStamp> &read);

    // Whose a file is (DataFileOwner.cpp): the one place every rule asks.
    // A file in the backup-copy folder (or any copy of the library):
    // this run's second copy, a copy this installation wrote of this library
    // (`copy` then names it), one of its backups or what the standard file
    // held before this save (`library`), a copy of another library of this
    // installation, or unknown. Told by size and last-write time where the
    // time is exact, else by the bytes; a file whose size fits none of them
    // is not read.
    struct CopyOwner {
        FileOwner owner = FileOwner::Unknown;
        std::optional<WrittenCopy> copy;
        QString library; // another library's: its standard file
    };
    CopyOwner whoseCopy(const QString &path, const std::optional<ContentStamp> &library);
    // The temporary files the markers in the data folder name: this
    // library's, and those of other libraries (a live marker: another
    // program's; one left: that library's).
    struct TempNames {
        QStringList library;
        QStringList withoutLibrary; // ... of them, written by a run that had no library
        QHash<QString, FileOwner> others;
        bool otherLibrary = false; // another library is or was in use in the folder
    };
    TempNames tempNames();
    FileOwner whoseTemp(const QString &path, const TempNames &names) const;
    // Another library's marker in the data folder names the temporary file
    // `name` (its file, or the working file of its booking, lies there).
    bool namedByAnotherLibrary(const QString &name);
    // A temporary file this library may offer, take over, delete or set
    // aside: this run's or this library's, or one that no marker names in a
    // folder where no other library is in use.
    static bool isLibrarys(FileOwner owner, const TempNames &names);
    // ... asked of the folder as it is now, for any number of files.
    std::function<bool(const QString &)> librarysTemp();
    // Names the temporary file in this library's marker before it is first
    // written (once for each file; `booked`: by this run's booking).
    void recordTempFile(const QString &path, bool booked = false);
    // The marker of the standard file while this run holds it, else none.
    LibraryMarker *heldStandardMarker() const;
    // The standard file was read: where it does not descend from the state
    // this installation last saved or read, the copies written since the
    // newest state it still shows are marked as newer data (said).
    void noteLibraryRead(const ContentStamp &read);
    // The standard file was saved with these bytes: its state from now on.
    void noteLibraryWritten(const ContentStamp &written);
    // The history of the library, as this run knows it: a line to start at
    // the next write of the history (a way back of this run), the line the
    // library's state this run last read or wrote is on, and that state.
    struct HistoryState {
        std::optional<LibraryHistory::Began> startLine;
        bool reline = false; // ... and the copies not marked go on on it
        HistoryPlace place;  // kUnknownLine: the history does not name it
        std::optional<ContentStamp> state;
    } m_history;
    HistoryWrite m_historyWrite;   // the last write of the history ...
    std::thread m_historyThread;   // ... while it runs beside the program's work
    bool m_historyPending = false; // ... until its outcome is taken
    // ... stored where no second copy stored it.
    void storeLibraryState() {
        if (!m_second.stateStored)
            storeWrittenCopies();
    }
    // The newest copy this installation remembers of this library.
    std::optional<WrittenCopy> newestRememberedCopy();

    // The temporary files (DataFileStart.cpp).
    void offerTempFiles();
    // Frees the names of the working files of saves and bookings that were
    // cut off: one that is not complete goes, a complete one is kept (a
    // booking's under its own name when that is free, to be offered with
    // the others). What to say once the lists show the library read.
    QString removeCutOffWorkingFiles();
    TempWrite writeTemp(const QString &path, const QByteArray &bytes);
    // After a save: deletes this run's temporary files whose data are on
    // disk now; the others stay.
    void deleteOwnTempFiles();
    // The temporary file holds what the library in memory holds for it.
    bool holdsWhatLibraryHolds(const QString &path);
    // Before another file is saved as the standard file: the temporary
    // files of the library it replaces are set aside (said).
    void setReplacedTempFilesAside();
    // Temporary files declined at the door whose data this run changes:
    // the one of the set `booked` (a booking's file), or with none given
    // (after a save) every one whose set or list the library now holds
    // changed. Set aside, said once; one that could not be stays and is
    // no longer followed.
    void setDeclinedTempFilesAside(const QString &booked = QString());
    // The temporary files of this library in the data folder whose data are
    // not this run's (left by a program that ended without saving them).
    QStringList tempFilesNotOwn();

    // The start (DataFileStart.cpp).
    bool openAtStart();
    bool offerCandidatesAtStart();
    // What the start found of a missing library is only the temporary files
    // of a new one that ended before its first save.
    bool neverSaved(const DataFileFindings &f);
    // The standard file could not be read at start: offers the newest
    // complete file beside it, or says that the program starts empty.
    bool offerAfterUnreadable();
    bool restoreAtStart(const QString &candidate);
    // The library's backups wait to be set aside: the restore took
    // `restored`, a file off the library's line. Noted in the safety state
    // and in the library's marker, so that every later read of the library,
    // in this run or the next, keeps them waiting until the guard has set
    // them aside.
    void keepBackupsWaiting(const QString &restored, bool besideHistory);
    // The standard file was read (`before`: the safety state until then):
    // backups that wait to be set aside keep waiting.
    void resumeBackupsWaiting(const DataFileSafety &before);
    // The library's history knows the state of `file`, and none of the
    // library's backups holds a later state of its line: a restore of the
    // file goes on from the states the backups hold.
    bool backupsBefore(const LibraryHistory &history, const QString &file);
    // The files that may hold this library when its standard file is
    // missing or unreadable (FindDataFileCandidates).
    DataFileFindings findCandidates();
    void reportUnreachable(const QString &text);
    // Every start that read no library ends here.
    void startWithoutLibrary(LibraryAtStart why);

    // The guard every write passes first (DataFileGuard.cpp): false when the
    // write must not happen (the user has been told why).
    // `toStandard`: the write goes to the standard file (or beside it).
    bool guardWrite(WriteKind kind, bool toStandard);
    // The standard file's folder, or its link's target, can be written in a
    // run that did not read it at start.
    bool standardReachable();
    // The unreadable standard file may be replaced (the user agreed; it is
    // kept under a name of its own).
    bool mayReplaceUnreadable();
    bool setFoundFilesAside();
    // May this file in the data folder or the backup-copy folder be deleted,
    // or another be renamed over it? Only when what it holds is on disk
    // elsewhere, or it is this run's own and its data are in what the run
    // saved since: the standard file while it holds what this run read or
    // last wrote; a backup of the library this run read or made; a
    // temporary file this run wrote (unchanged since) or one that holds what
    // the library holds; a working file that is not complete; the second
    // copy while it is this library's own. Nothing else.
    bool mayGo(const QString &path);
    // Moves `files` unchanged into the found folder beside the standard
    // file, named after the library they belong to (`library`, the file's
    // name; none: the standard file's): a new one when there is none of it
    // yet, or when one of their names is in use there. Flushes both
    // folders. False when that failed (`failed` names what); `moved` is set
    // once a file is in the folder.
    bool moveToFoundFolder(const QStringList &files, QString &failed, bool &moved,
                           const QString &library = QString());
    // Temporary files whose data are nowhere else: moved into the found
    // folder of the library they belong to, and said why.
    void setTempFilesAside(const QStringList &files, TempFilesAside why,
                           const QString &library = QString());
    // Says where found files were kept (and that it was said).
    void sayKept(const QString &text);
    // The marker of this run's library: its own, or the one of the library
    // it changes to.
    LibraryMarker *runMarker() const;
    // Notes in that marker what is set aside next, until it is said: a run
    // that ends between the two leaves it to the next start to say.
    void noteAside(const QString &path);
    void asideSaid();
    // The run whose marker `marker` took over ended after it set files aside
    // and before it said so: where they are is said now. `offerFollows`: the
    // library is read next, and the recovery dialog then offers its
    // temporary files among them from where they lie.
    void sayAsideOfEndedRun(LibraryMarker &marker, bool offerFollows);
    // Renames the ".neu" file found at start to a name of its own (given in
    // `aside`); false when that failed.
    bool setNeuAside(QString *aside = nullptr);
    // Renames and flushes the folder; moveAside also says so when that failed.
    bool renameFlushed(const QString &from, const QString &to);
    bool moveAside(const QString &from, const QString &to, const QString &consequence);
    void reportNotRenamed(const QString &from, const QString &to, const QString &consequence);

    TGlobals &g;
    Prompts &m_prompts;
    SettingsStore &m_settings;
    DataFileHost &m_host;
    FileOps &m_ops;
    const RemovableMedia &m_media;
    QString m_firstArg;
    QDate m_tagesBackupDate;                  // day whose numbered backup exists
    bool m_rotate = false;                    // the plain save rotates the backups
    bool m_saving = false;                    // a SaveWithBackups is running
    bool m_allowNested = false;               // ... and may call itself (EnsureStandardFile)
    bool m_atStart = false;                   // the open at start runs
    bool m_restoring = false;                 // ... and opens a file it restored
    QString m_startError;                     // why the standard file could not be read at start
    DataFileSafety m_safe;                    // what the start found, what the writes may touch
    std::thread m_retiring;                   // deletes the retired oldest backup
    MarkerSelf m_self;                        // this workplace
    std::unique_ptr<LibraryMarker> m_marker;  // beside the standard file while it is open
    std::unique_ptr<LibraryMarker> m_claimed; // taken by a change of library not done yet
    LibraryChange *m_change = nullptr;        // the change of library that runs
    // ... the temporary files the old one leaves behind, set aside once the new one is read
    QStringList m_leftBehind;
    QString m_leftBehindOf;      // ... and that library's file name
    QString m_title;             // the window title as last shown
    bool m_itemsVisible = false; // WH1 and D1 as last shown
    bool m_quit = false;         // declined to read a library another program holds
    bool m_conflict = false;     // the last look before a save found another file
    QString m_ownCopy;           // ... and where it put this run's data instead
    QString m_unmarkedWhy;       // why the last marker could not be written
    QString m_unmarkedSaid;      // ... and for which library that was said
    // Temporary files of this library set aside under a name of their own
    // or into its found folder (by a run that ended, or by the door), to
    // be offered from where they lie by the next offer of this run.
    QStringList m_offerWhereTheyLie;
    struct SecondCopyState {
        QString base, path; // the second copy of the saves, and where this run writes it
        QString standard;   // ... for the library of this standard file
        std::optional<ContentStamp> seen;    // as this run last wrote it
        std::optional<ContentStamp> library; // the standard file before this save
        bool checked = false;                // the folder was looked at ...
        bool dataFolder = false; // ... and is a library's data folder: no second copy there
        QString remembered;      // this installation's own copy as the settings name it
        // The copies this installation wrote of the library `copiesOf`, the
        // newest first: one for each medium (a copy written over drops its
        // entry).
        QString copiesOf;
        QList<WrittenCopy> copies;
        // The state of the library this installation last saved or read,
        // and where on the library's history (none: not known).
        std::optional<ContentStamp> state;
        HistoryPlace statePlace;
        // ... which this installation saved once more as it was (a dialog's
        // OK): a backup then holds it without a save of another state over it
        bool stateSavedAgain = false;
        bool stateStored = true;         // ... and the copies' marks are in the settings
        std::optional<WrittenCopy> last; // what this run last wrote (at `path`)
        std::optional<WrittenCopy> held; // ... and what the file it writes over holds
        bool failSaid = false;           // the failed write was said (until one works)
    } m_second;
};
