// The start of the data-file controller: opening the standard file, what is
// offered when it is missing or unreadable, and the recovery of temporary
// files. Every way to a run without a library ends in startWithoutLibrary().

#include "records/DataFileController.h"

#include "platform/FileOps.h"
#include "platform/LibraryMarker.h"
#include "platform/Prompts.h"
#include "platform/Wildcard.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/TempFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {
const QString kStartOhneDaten =
    QStringLiteral(" Das Programm startet ohne Daten. Die Datei wird nicht überschrieben, "
                   "solange Sie das nicht ausdrücklich bestätigen.");
constexpr int kCandidatesOffered = 5;
} // namespace

bool DataFileController::openAtStart() {
    m_atStart = true;
    m_startError.clear();
    const bool opened = MIOpenClick(OpenSender::Form);
    m_atStart = false;
    return opened;
}

void DataFileController::startWithoutLibrary(LibraryAtStart why) {
    m_safe.startWithout(why);
    const QString standard = g.StandardFilePath();
    if (why == LibraryAtStart::Unreadable)
        m_safe.unreadable = standard;
    if (why == LibraryAtStart::Unreachable) {
        m_safe.unreachable = standard;
        return; // nothing there can be seen yet: the guard sets it aside once it can
    }
    // The new file of a save that was cut off is the newest the old library
    // has: it gets a name of its own at once, so that no save of this run
    // writes its own new file over it.
    const QString neu = StandardNewFile(g);
    if (!m_ops.exists(neu))
        return;
    m_safe.neu = neu;
    const QString aside = FreeAsideName(m_ops, neu, QStringLiteral("gefunden"));
    if (!setNeuAside())
        reportNotRenamed(neu, aside,
                         QStringLiteral(" Gespeichert wird erst, wenn das gelungen ist."));
}

bool DataFileController::OpenStandardFileAtStart() {
    g.DataFilePath = g.StandardFilePath();
    // Another program may hold the library; nothing is read or written
    // before that is settled.
    MarkerHolder holder;
    switch (claimLibrary(true, holder)) {
    case Claim::Declined:
        m_quit = true;
        return false;
    case Claim::ReadOnly:
        return openReadOnlyAtStart(holder);
    case Claim::Own:
        break;
    }
    if (!m_ops.exists(g.DataFilePath))
        return offerCandidatesAtStart();
    if (openAtStart())
        return true;
    return offerAfterUnreadable();
}

DataFileFindings DataFileController::findCandidates() {
    // The backup-copy folder may hold another library's copies: of what
    // lies there only this library's own is offered.
    DataFileFindings f = FindDataFileCandidates(
        g, m_ops, kCandidatesOffered,
        [this](const QString &path) {
            switch (whoseCopy(path, std::nullopt).owner) {
            case FileOwner::ThisRun:
            case FileOwner::ThisLibrary:
            case FileOwner::NewerState:
                return FoundCopy::Own;
            case FileOwner::OtherLibrary:
                return FoundCopy::OtherLibrary;
            default:
                return FoundCopy::Unknown;
            }
        },
        librarysTemp());
    // The newest copy this installation wrote may lie on a medium that is
    // not there now (two sticks used in turn): the question says where and
    // when it was written. (Also beside a file offered that is newer by its
    // time: a conflict copy another program wrote later does not hold it.)
    const std::optional<WrittenCopy> newest = newestRememberedCopy();
    if (!newest)
        return f;
    const bool offered = std::any_of(f.complete.begin(), f.complete.end(), [&](const auto &c) {
        const FileIdentity id = m_ops.identity(c.path);
        return id.exists && id.size == newest->size &&
               (id.modifiedNs == newest->modifiedNs ||
                ReadStamp(m_ops, c.path).hash == newest->hash);
    });
    if (!offered)
        f.missingCopy = {newest->path, WholeSeconds(newest->written())};
    return f;
}

void DataFileController::reportUnreachable(const QString &text) {
    startWithoutLibrary(LibraryAtStart::Unreachable);
    m_prompts.message(
        {text, MissingStandardFileCaption(), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
}

bool DataFileController::neverSaved(const DataFileFindings &f) {
    // Nothing but temporary files that this library's marker names, written
    // by a run that had the library (a new one), and maybe the new file of
    // its first save cut off before it was complete: it ended before its
    // first save. A library that was saved leaves backups, a copy this
    // installation remembers, or the complete new file of its save.
    const int cutOffNeu = m_ops.exists(StandardNewFile(g)) ? 1 : 0;
    if (!f.complete.isEmpty() || f.damaged > cutOffNeu || !f.unknownCopies.isEmpty() ||
        !f.missingCopy.path.isEmpty() || !writtenCopies().isEmpty())
        return false;
    // (another library's in the same folder are not this one's findings)
    const TempNames names = tempNames();
    int own = 0;
    for (const TempFileEntry &r : ScanTempFiles(g, m_ops)) {
        const FileOwner owner = whoseTemp(r.path, names);
        if (owner == FileOwner::OtherLibrary || owner == FileOwner::OtherProgram)
            continue;
        if (owner != FileOwner::ThisLibrary ||
            names.withoutLibrary.contains(QFileInfo(r.path).fileName()))
            return false;
        ++own;
    }
    return own > 0;
}

bool DataFileController::offerCandidatesAtStart() {
    // A standard file that leads nowhere (a share not mounted), a data folder
    // that is not there (a network drive not connected) or that may not be
    // read is no new library: the start says so.
    const QString danglingTarget = DanglingLinkTarget(g.StandardFilePath());
    if (!danglingTarget.isEmpty()) {
        reportUnreachable(DanglingStandardFileText(g.StandardFilePath(), danglingTarget));
        return false;
    }
    const QString folder = QFileInfo(g.StandardFilePath()).absolutePath();
    if (!m_ops.isDir(folder)) {
        reportUnreachable(MissingDataFolderText(QDir::toNativeSeparators(folder)));
        return false;
    }
    if (!m_ops.isReadableDir(folder)) {
        reportUnreachable(UnreadableDataFolderText(QDir::toNativeSeparators(folder), true));
        return false;
    }
    const DataFileFindings f = findCandidates();
    if (!f.any() || neverSaved(f)) {
        m_safe = DataFileSafety::NewLibrary();
        return false;
    }
    const QString neu = StandardNewFile(g);
    const bool neuThere = m_ops.exists(neu);
    const QString aside =
        neuThere ? FreeAsideName(m_ops, neu, QStringLiteral("gefunden")) : QString();
    const MessageRequest question{MissingStandardFileText(g, f, neuThere ? neu : QString(), aside),
                                  MissingStandardFileCaption(), MsgIcon::Warning,
                                  f.complete.isEmpty() ? MsgButtons::Ok : MsgButtons::YesNo,
                                  f.complete.isEmpty() ? MsgButton::None : MsgButton::Yes};
    if (m_prompts.message(question) == MsgButton::Yes && !f.complete.isEmpty())
        return restoreAtStart(f.complete.first().path);
    startWithoutLibrary(LibraryAtStart::Declined);
    return false;
}

namespace {
// The newest number at which the history's list holds `state` (the newest
// state: its number); 0: nowhere, or a history without a list.
qint64 NumberOf(const LibraryHistory &history, const ContentStamp &state) {
    if (history.heldBy(state))
        return history.newestNumber();
    qint64 number = 0;
    for (const LibraryHistory::Entry &e : history.entries)
        if (e.size == state.size && e.hash == state.hash)
            number = e.number;
    return number;
}
} // namespace

bool DataFileController::backupsBefore(const LibraryHistory &history, const QString &file) {
    // Whether the file goes on from the library's line is told by the
    // library's history alone (a file's name or time says nothing: this
    // installation's own copy on a shared stick is named "_von_" too). Its
    // state may be an earlier one of the line than a backup holds (another
    // program's conflict copy may hold the same bytes as a state the line
    // went through): the backups then hold what it lacks.
    const ContentStamp state = ReadStamp(m_ops, file);
    if (!state.exists || state.size < 0 || !history.holdsState(state.size, state.hash))
        return false;
    if (history.earlierForm()) // (its newest state)
        return true;
    const qint64 at = NumberOf(history, state);
    for (const QString &backup : OldLibraryFiles(g, m_ops)) {
        if (KindOfLibraryFile(g, backup) != LibraryFile::Backup)
            continue;
        const ContentStamp held = ReadStamp(m_ops, backup);
        if (!(held == state) && NumberOf(history, held) > at)
            return false;
    }
    return true;
}

bool DataFileController::restoreAtStart(const QString &candidate) {
    const std::optional<LibraryHistory> history = ReadLibraryHistory(m_ops, HistoryFile(g));
    const bool onLine = history && backupsBefore(*history, candidate);
    const QString target = FollowLinks(g.StandardFilePath());
    const QString neu = target + NewFileSuffix();
    bool placed = true;
    if (candidate == neu) {
        placed = m_ops.rename(neu, target); // the complete new file of the save that was cut off
    } else {
        if (m_ops.exists(neu)) { // an older new file: kept under a name of its own
            m_safe.neu = neu;
            placed = setNeuAside();
        }
        placed = placed && KeepCopy(m_ops, candidate, target);
    }
    if (!placed) {
        m_prompts.message({QStringLiteral("Die Datei ") + candidate +
                               QStringLiteral(" konnte nicht als Standard-Buchdatei ") + target +
                               QStringLiteral(" wiederhergestellt werden. Das Programm startet "
                                              "ohne Daten."),
                           QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
        startWithoutLibrary(LibraryAtStart::Declined);
        return false;
    }
    // The file is in place now, whether or not the folder could be flushed:
    // it is the library this run opens.
    const bool flushed = m_ops.syncFolder(target);
    g.DataFilePath = g.StandardFilePath();
    m_restoring = true;
    const bool opened = openAtStart();
    m_restoring = false;
    if (!opened) {
        m_prompts.message({m_startError + kStartOhneDaten, QString(), MsgIcon::Error,
                           MsgButtons::Ok, MsgButton::None});
        startWithoutLibrary(LibraryAtStart::Unreadable);
        return false;
    }
    // The library went back to that file's state: a copy written since
    // holds its newest data. Its history starts a new line.
    // A file of the library's line goes on from the states its backups
    // hold; any other file may lack what they hold: they are set aside
    // before anything rotates them, and every copy this installation wrote
    // holds newer data.
    if (m_safe.seen) {
        libraryWentBack(*m_safe.seen, onLine ? WentBackFrom::LineAndBackups : WentBackFrom::Nothing,
                        LibraryHistory::Began::Restored, onLine ? history->line : QString());
        recordHistory(*m_safe.seen, std::nullopt);
    }
    m_safe.restoredAtStart = true;
    if (!onLine) {
        keepBackupsWaiting(candidate, history.has_value());
        setFoundFilesAside(); // (when that fails, the guard tries again before any write)
    }
    if (!flushed)
        m_prompts.message({QStringLiteral("Die Datei ") + candidate +
                               QStringLiteral(" wurde als Standard-Buchdatei ") + target +
                               QStringLiteral(" wiederhergestellt und geöffnet. Der Datenordner "
                                              "konnte dabei nicht auf den Datenträger "
                                              "geschrieben werden; das geschieht beim nächsten "
                                              "Speichern."),
                           QString(), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
    return true;
}

void DataFileController::keepBackupsWaiting(const QString &restored, bool besideHistory) {
    m_safe.restoredOffLine = restored;
    m_safe.restoredBesideHistory = besideHistory;
    m_safe.restoredInto = g.StandardFilePath();
    if (LibraryMarker *marker = heldStandardMarker())
        marker->recordBackupsWaiting({QDir::toNativeSeparators(restored), besideHistory});
}

void DataFileController::resumeBackupsWaiting(const DataFileSafety &before) {
    // The library's marker says so, also when this run took it over from
    // one that ended; without a marker (none could be written) this run
    // still knows it of the library it restored.
    if (const LibraryMarker *marker = heldStandardMarker(); marker && marker->backupsWaiting()) {
        m_safe.restoredOffLine = QDir::fromNativeSeparators(marker->backupsWaiting()->restored);
        m_safe.restoredBesideHistory = marker->backupsWaiting()->besideHistory;
    } else if (!before.restoredOffLine.isEmpty() &&
               SameOnDisk(m_ops, before.restoredInto, g.StandardFilePath())) {
        m_safe.restoredOffLine = before.restoredOffLine;
        m_safe.restoredBesideHistory = before.restoredBesideHistory;
    } else {
        return;
    }
    m_safe.restoredInto = g.StandardFilePath();
}

bool DataFileController::offerAfterUnreadable() {
    const QString error = m_startError;
    m_safe.unreadable = g.StandardFilePath();
    const DataFileFindings f = findCandidates();
    // A new file of a cut-off save goes aside with either answer, unless it is restored.
    QString neu = StandardNewFile(g), neuAside;
    if (m_ops.exists(neu))
        neuAside = FreeAsideName(m_ops, neu, QStringLiteral("gefunden"));
    else
        neu.clear();
    if (f.complete.isEmpty()) {
        m_prompts.message({error + kStartOhneDaten + NewFileKeptSentence(neu, neuAside), QString(),
                           MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
        startWithoutLibrary(LibraryAtStart::Unreadable);
        return false;
    }
    const QString aside = UnreadableAsideName();
    if (m_prompts.message({UnreadableStandardFileText(g, error, f, aside, neu, neuAside),
                           UnreadableStandardFileCaption(), MsgIcon::Warning, MsgButtons::YesNo,
                           MsgButton::Yes}) != MsgButton::Yes ||
        !moveAside(m_safe.unreadable, aside, kStartOhneDaten)) {
        startWithoutLibrary(LibraryAtStart::Unreadable);
        return false;
    }
    // The unreadable file is kept under its own name; the newest complete
    // file takes its place.
    m_safe.unreadable.clear();
    return restoreAtStart(f.complete.first().path);
}

void DataFileController::ScanTempFilesAtStart() {
    offerTempFiles();
    m_safe.declinedAtStart = !m_safe.declinedTemp.isEmpty();
}

void DataFileController::offerTempFiles() {
    // They are the other program's while it holds the library.
    if (m_safe.readOnly)
        return;
    QList<TempFileEntry> rows = ScanTempFiles(g, m_ops);
    // Those this library set aside (a run that ended before it could say
    // so, the door that kept a cut-off booking under a name of its own)
    // are offered where they lie, once, once a library is read.
    QList<TempFileEntry> whereTheyLie;
    if (m_safe.libraryRead())
        for (const QString &path : std::exchange(m_offerWhereTheyLie, {}))
            if (m_ops.exists(path))
                whereTheyLie << TempEntryOf(path, m_ops);
    if (rows.isEmpty() && whereTheyLie.isEmpty())
        return;
    // Their names carry no library's; the markers say whose they are.
    // Another library's stay as they are (this run's bookings of their sets
    // are saved at once). One that no marker names, where another library
    // is in use in the folder, may be either's: kept, and said with what
    // it holds that the library lacks.
    const TempNames names = tempNames();
    QList<TempFileNote> unnamed;
    rows.removeIf([&](const TempFileEntry &r) {
        const FileOwner owner = whoseTemp(r.path, names);
        if (owner == FileOwner::Unknown && names.otherLibrary)
            unnamed << DescribeTempFile(g, r.path, QFileInfo(r.path).fileName(), m_ops);
        return !isLibrarys(owner, names);
    });
    if (!unnamed.isEmpty())
        m_prompts.message({UnnamedTempFilesText(QDir::toNativeSeparators(g.DatenPfad), unnamed),
                           TempDialogCaption(), MsgIcon::Information, MsgButtons::Ok,
                           MsgButton::None});
    if (rows.isEmpty() && whereTheyLie.isEmpty())
        return;
    // From now on they are named as this library's: a crash of this run
    // leaves them to its next start.
    for (const TempFileEntry &r : rows)
        recordTempFile(r.path);
    // Without a library read at start nobody knows what these files would
    // replace, and they may hold the only record of the latest bookings of
    // the old library: they are listed as kept with its other files, and
    // nothing is taken over or deleted.
    if (!m_safe.libraryRead()) {
        for (TempFileEntry &r : rows)
            r.checked = false;
        m_host.askTempFiles(rows, TempDialogLabel1Kept(), TempDialogDateText(g), false);
        return;
    }
    // A new library that a crash ended before its first save has nothing
    // they could replace: they are its only data.
    const bool unsaved = m_safe.start == LibraryAtStart::New && !m_ops.exists(g.StandardFilePath());
    // One written by a run that had no library holds a book set made from
    // nothing: ticked, it would replace this library's set with it. So may
    // one found by a start that restored a file: it holds its set as the
    // lost library had it when it was written, which the restored file may
    // have gone past (a stick's copy of a later save, a conflict copy, a
    // file of another line); and so may one found where the library is on
    // another line than the state this installation knew (put back from
    // another line). Unless it holds every booking the library has of its
    // set, such a file is offered without a tick, so that "OK" sets it aside
    // and says what it holds.
    const bool elsewhere = m_safe.restoredAtStart || m_safe.offKnownLine;
    for (TempFileEntry &r : rows)
        r.checked = !names.withoutLibrary.contains(QFileInfo(r.path).fileName()) &&
                    (!elsewhere || TempFileHoldsAllOf(g, r.path, m_ops)) &&
                    (r.checked || unsaved);
    // One that holds what the library just read holds for it is on disk
    // already: this run's from now on. Any other one holds data found
    // nowhere else and goes only once the library holds them.
    // Without a tick, only those are discarded; the others are set aside.
    QStringList lacking;
    for (const TempFileEntry &r : rows)
        if (holdsWhatLibraryHolds(r.path))
            m_safe.ownTemp.insert(r.path, ReadStamp(m_ops, r.path));
        else
            lacking << QFileInfo(r.path).fileName();
    // Those set aside were set aside on purpose: offered without a tick,
    // and without one they stay where they lie. (After the others: a tick
    // on both of one set takes this one's data.)
    QStringList kept;
    for (const TempFileEntry &r : whereTheyLie)
        kept << ShownInDataFolder(g, r.path);
    const int ownRows = int(rows.size());
    rows << whereTheyLie;
    const QString label1 = TempDialogLabel1(lacking, lacking.size() == ownRows,
                                            FoundFolderShownName(g), kept, ownRows == 0);
    const auto setAside = [&](const QString &path) {
        return std::any_of(whereTheyLie.begin(), whereTheyLie.end(),
                           [&](const TempFileEntry &w) { return w.path == path; });
    };
    if (!m_host.askTempFiles(rows, label1, TempDialogDateText(g), true)) {
        // Nothing taken over: the next start offers them again, as long as
        // this run leaves their data as they were (those set aside stay
        // where they lie).
        for (const TempFileEntry &r : rows)
            if (!m_safe.ownTemp.contains(r.path) && !setAside(r.path))
                m_safe.declinedTemp.insert(
                    r.path, {ReadStamp(m_ops, r.path), TempImageInMemory(g, r.path)});
        return;
    }
    // Taken-over files stay until the save that follows holds their data.
    // (One set aside stays where it lies, taken over or not.) One of the
    // data folder whose set or list one set aside replaced after it holds
    // bookings the library no longer has: it goes aside, said.
    const TempRecovery recovered = RecoverTempFiles(g, rows, m_ops);
    QStringList superseded;
    for (const QString &path : recovered.takenOver) {
        if (setAside(path))
            continue;
        if (std::any_of(recovered.takenOver.begin(), recovered.takenOver.end(),
                        [&](const QString &later) {
                            return setAside(later) && TempFileKey(later) == TempFileKey(path);
                        }))
            superseded << path;
        else
            m_safe.ownTemp.insert(path, ReadStamp(m_ops, path));
    }
    // A file without a tick is discarded when the library holds what it
    // holds; one with data found nowhere else is set aside instead.
    QStringList aside;
    for (const TempFileEntry &r : rows)
        if (!r.checked && !setAside(r.path) && !(mayGo(r.path) && m_ops.remove(r.path)))
            aside << r.path;
    // Recovered sets replaced freed ones: the lists show them afresh before
    // any message box lets the window paint.
    if (g.Modified)
        m_host.refillLists();
    for (const QString &text : recovered.reports)
        m_prompts.message({text, QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
    setTempFilesAside(aside, TempFilesAside::Unticked);
    setTempFilesAside(superseded, TempFilesAside::Superseded);
    if (g.Modified)
        SaveWithBackups();
}

void DataFileController::setDeclinedTempFilesAside(const QString &booked) {
    if (m_safe.declinedTemp.isEmpty())
        return;
    QStringList files;
    for (auto it = m_safe.declinedTemp.begin(); it != m_safe.declinedTemp.end();) {
        const bool changed =
            booked.isEmpty() ? TempImageInMemory(g, it.key()) != it->library : it.key() == booked;
        if (!changed) {
            ++it;
            continue;
        }
        // One that no longer holds what was declined (gone, or written by
        // another program since) is not this run's to move.
        if (StillHolds(m_ops, it.key(), it->file))
            files << it.key();
        it = m_safe.declinedTemp.erase(it);
    }
    setTempFilesAside(files, m_safe.declinedAtStart ? TempFilesAside::Declined
                                                    : TempFilesAside::DeclinedAtOpen);
}

void DataFileController::setReplacedTempFilesAside() {
    // A library that was not read has them set aside with the rest of what
    // the start found, before the save writes.
    if (m_safe.backupsPending)
        return;
    // Left by a program that ended without saving them: they belong to the
    // library being replaced, and no later start may offer them to this one.
    setTempFilesAside(tempFilesNotOwn(), TempFilesAside::Replaced);
}

QStringList DataFileController::tempFilesNotOwn() {
    // Another library's stay where its program looks for them.
    const auto librarys = librarysTemp();
    QStringList files;
    for (const QString &name : FindFiles(m_ops, g.DatenPfad, TempFilePattern(g))) {
        const QString path = TGlobals::JoinPath(g.DatenPfad, name);
        if (librarys(path) && !mayGo(path))
            files << path;
    }
    return files;
}

DataFileController::TempWrite DataFileController::SaveTempFile(const TBuchSatz &b) {
    return writeTemp(TempFileName(g, b.Signatur), TempFileImage(b));
}

DataFileController::TempWrite DataFileController::SaveSonderTempFile() {
    return writeTemp(SonderTempFileName(g), SonderTempFileImage(g));
}

DataFileController::TempWrite DataFileController::writeTemp(const QString &path,
                                                            const QByteArray &bytes) {
    // The test phase keeps nothing of what is tried in it: a temporary file
    // would hand its bookings to the next start.
    if (g.Testphase)
        return TempWrite::Refused;
    const bool wasUnmarked = !holdsMarker(); // (the guard marks the library when it can)
    if (!BeforeTempWrite())
        return TempWrite::Refused;
    if (path.isEmpty())
        return TempWrite::Failed;
    // A run without its marker (none could be written, say on a full disk)
    // is not seen by a second program, which may have saved the library
    // since: a temporary file would then give this run's book set to the
    // next start in place of the one that program saved. The booking is
    // saved at once, and the save keeps this run's data apart.
    if (m_safe.libraryRead() && wasUnmarked && changedSinceSeen())
        return TempWrite::Failed;
    // A file offered at the door and declined would give this set's older
    // data back at the next start: it is set aside before the first booking
    // of the set.
    setDeclinedTempFilesAside(path);
    // A temporary file whose data are not this run's (another program's,
    // or one offered at the door and not taken over) stays, and this
    // booking goes into the data file at once.
    if (m_ops.exists(path) && !mayGo(path))
        return TempWrite::Failed;
    // Named in the library's marker before it is written: a crash leaves
    // it to this library's next start, never to another one's. A name
    // another library's marker holds (its file, or the working file of its
    // booking cut off, lies there) stays that library's. This run's own
    // file is named already, unless the run took the marker since (none
    // could be written before): then it is named now.
    const LibraryMarker *held = heldStandardMarker();
    if (!m_safe.ownTemp.contains(path) ||
        (held && !held->tempFiles().contains(QFileInfo(path).fileName()))) {
        if (namedByAnotherLibrary(QFileInfo(path).fileName()))
            return TempWrite::Failed;
        recordTempFile(path, true);
    }
    if (!WriteFileSafely(m_ops, path, bytes))
        return TempWrite::Failed;
    m_safe.ownTemp.insert(path, ContentStamp::of(bytes));
    sayUnmarked();
    return TempWrite::Written;
}

QString DataFileController::removeCutOffWorkingFiles() {
    // This run has the library and its marker: a working file beside it is
    // what a save or a booking cut off by a crash left, and the next write
    // needs its name. One cut off before it was complete goes; a complete
    // one may hold what is nowhere else (borrowers added, an import, the
    // year end; the latest loans) and is kept.
    auto drop = [this](const QString &path) { return mayGo(path) && m_ops.remove(path); };
    auto keep = [this](const QString &path) {
        const QString aside = FreeAsideName(m_ops, path, QStringLiteral("gefunden"));
        noteAside(aside);
        return renameFlushed(path, aside) ? QDir::toNativeSeparators(aside) : QString();
    };
    // The history's own working file holds nothing that is not elsewhere.
    if (const QString history = HistoryFile(g); !history.isEmpty())
        if (const QString cut = FollowLinks(history) + NewFileSuffix(); m_ops.exists(cut))
            m_ops.remove(cut);
    QString library;
    const QString neu = StandardNewFile(g);
    if (m_ops.exists(neu) && !drop(neu))
        library = keep(neu);
    QStringList temps;
    QStringList working = FindFiles(m_ops, g.DatenPfad, TempFilePattern(g) + NewFileSuffix());
    // Those of bookings of another library in this folder are left alone:
    // its program may be writing them.
    if (!working.isEmpty()) {
        const auto librarys = librarysTemp();
        working.removeIf(
            [&](const QString &name) { return !librarys(TGlobals::JoinPath(g.DatenPfad, name)); });
    }
    for (const QString &name : working) {
        const QString path = TGlobals::JoinPath(g.DatenPfad, name);
        if (drop(path))
            continue;
        // It takes the name it was written for when that is free: the
        // recovery dialog offers it then like any temporary file.
        const QString temp = path.chopped(NewFileSuffix().size());
        if (!m_ops.exists(temp) && renameFlushed(path, temp))
            continue;
        // Kept under a name of its own: the offer that follows the door
        // offers it from there.
        if (const QString aside = keep(path); !aside.isEmpty()) {
            temps << aside;
            m_offerWhereTheyLie << QDir::fromNativeSeparators(aside);
        }
    }
    return library.isEmpty() && temps.isEmpty() ? QString() : CutOffFilesKeptText(library, temps);
}

void DataFileController::deleteOwnTempFiles() {
    for (auto it = m_safe.ownTemp.cbegin(); it != m_safe.ownTemp.cend(); ++it)
        if (mayGo(it.key()))
            m_ops.remove(it.key());
    m_safe.ownTemp.clear();
    // The marker names only those that stay.
    if (LibraryMarker *marker = heldStandardMarker())
        marker->pruneTempFiles();
}
