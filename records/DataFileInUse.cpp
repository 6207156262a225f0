// Two programs on one data folder. While this run has the standard file open
// for writing, its marker lies beside it; a program that finds the marker of
// a running one opens the library for reading only. Whatever the markers say
// (one ignored, a folder where none can be written, a program of another
// version), a save never writes over what another program saved: it looks at
// the standard file first, and keeps its data in a file of its own when the
// file is no longer the one this run read or last wrote.

#include "records/DataFileController.h"

#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/LibraryInUse.h"
#include "records/RegFunc.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {
// The file the second copy of this installation went to last: its own name
// when the second copy's name held another library's copy.
const QString kSichrgDatei = QStringLiteral("SichrgDatei");
constexpr int kCopiesKept = 8; // for each library: media used in turn
} // namespace

void DataFileController::SetWorkplace(const MarkerSelf &self) {
    m_self = self;
    m_marker = std::make_unique<LibraryMarker>(self);
}

void DataFileController::ReleaseLibrary() {
    settleHistory();
    m_marker->release();
}

bool DataFileController::takeMarker(LibraryMarker::Probe &p, bool opening) {
    const QString standard = g.StandardFilePath();
    LibraryMarker &marker = standardMarker();
    p = marker.probe(standard);
    if (p.state != LibraryMarker::State::Free && p.state != LibraryMarker::State::Stale)
        return false;
    const LibraryMarker::Acquire got = marker.acquire(standard, g.clock().now(), p, &m_unmarkedWhy);
    if (got == LibraryMarker::Acquire::HeldLive) {
        p = marker.probe(standard); // a second program was quicker
        p.state = LibraryMarker::State::HeldLive;
        return false;
    }
    sayAsideOfEndedRun(marker, opening);
    return true;
}

DataFileController::Claim DataFileController::claimLibrary(bool atStart, MarkerHolder &holder) {
    const QString standard = g.StandardFilePath();
    LibraryMarker::Probe p;
    if (takeMarker(p, true))
        return Claim::Own;
    const bool canCheck = p.state == LibraryMarker::State::HeldLive;
    const MsgButton readOnly = canCheck ? MsgButton::Ok : MsgButton::Yes;
    const MsgButton answer = m_prompts.message(
        {InUseQuestion(standard, p.holder, canCheck, atStart), InUseCaption(), MsgIcon::Warning,
         canCheck ? MsgButtons::OkCancel : MsgButtons::YesNoCancel, readOnly});
    holder = p.holder;
    if (answer == readOnly)
        return Claim::ReadOnly;
    if (canCheck || answer != MsgButton::No)
        return Claim::Declined;
    // Opened anyway: the user knows that computer is off.
    LibraryMarker &marker = standardMarker();
    if (marker.acquire(standard, g.clock().now(), p, &m_unmarkedWhy) !=
        LibraryMarker::Acquire::HeldLive) {
        sayAsideOfEndedRun(marker, true);
        return Claim::Own;
    }
    holder = marker.probe(standard).holder;
    return Claim::ReadOnly;
}

void DataFileController::setInUse(bool readOnly, const MarkerHolder &holder) {
    m_safe.readOnly = readOnly;
    m_safe.heldBy = readOnly ? holder : MarkerHolder();
    g.LibraryInUse = readOnly;
}

bool DataFileController::markLibrary() {
    if (holdsMarker())
        return true;
    if (!claimAnother())
        return false;
    // The temporary files this run wrote or took over while it had no
    // marker are named in the one it holds now: a crash leaves them to this
    // library's next start.
    for (auto it = m_safe.ownTemp.cbegin(); it != m_safe.ownTemp.cend(); ++it)
        if (m_ops.exists(it.key()))
            recordTempFile(it.key(), true);
    return true;
}

void DataFileController::sayUnmarked() {
    // Without a marker (no right to write one, a medium that cannot take
    // it) the save's own look at the file protects what another program
    // saved; once a write of the library has worked all the same, the user
    // is told, once for each library.
    const QString standard = g.StandardFilePath();
    if (holdsMarker() || m_unmarkedWhy.isEmpty() || m_unmarkedSaid == standard)
        return;
    m_unmarkedSaid = standard;
    m_prompts.message({UnmarkedText(standard, m_unmarkedWhy), InUseCaption(), MsgIcon::Warning,
                       MsgButtons::Ok, MsgButton::None});
}

bool DataFileController::openReadOnlyAtStart(const MarkerHolder &holder) {
    setInUse(true, holder);
    const bool there = m_ops.exists(g.StandardFilePath());
    if (there) {
        if (openAtStart())
            return true;
        m_prompts.message({m_startError + QStringLiteral(" Das Programm startet ohne Daten."),
                           QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
    }
    // Nothing to read: the program starts without data and writes nothing.
    // Should it write later, what lies there is a library it never read
    // (nothing of it is moved while it only reads).
    m_safe.startWithout(there ? LibraryAtStart::Unreadable : LibraryAtStart::Declined);
    if (there)
        m_safe.unreadable = g.StandardFilePath();
    g.ReadOnlyFile = true;
    showTitle(titleText(QFileInfo(g.StandardFilePath()).fileName(), QString()));
    showStandardFileItems(true);
    return false;
}

bool DataFileController::claimAnother() {
    LibraryMarker::Probe p;
    if (takeMarker(p))
        return true;
    m_prompts.message({HeldElsewhereText(g.StandardFilePath(), p.holder), InUseCaption(),
                       MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
    return false;
}

bool DataFileController::MayMoveBackups() {
    const QString standard = g.StandardFilePath();
    MarkerHolder holder = m_safe.heldBy;
    if (!m_safe.readOnly) {
        if (holdsMarker())
            return true;
        const LibraryMarker::Probe p = m_marker->probe(standard);
        if (p.state == LibraryMarker::State::Free || p.state == LibraryMarker::State::Stale)
            return true;
        holder = p.holder;
    }
    m_prompts.message({BackupsInUseText(holder), InUseCaption(), MsgIcon::Information,
                       MsgButtons::Ok, MsgButton::None});
    return false;
}

bool DataFileController::changedSinceSeen(bool bySize) {
    if (!m_safe.seen)
        return false;
    const QString standard = g.StandardFilePath();
    const FileIdentity now = m_ops.identity(standard);
    if (!now.exists) // nothing there: nothing to write over
        return false;
    if (bySize)
        return !m_safe.seen->exists || now.size != m_safe.seen->size;
    return !StillHolds(m_ops, standard, *m_safe.seen);
}

bool DataFileController::standardIsOwn() {
    return m_safe.seen && StillHolds(m_ops, g.StandardFilePath(), *m_safe.seen);
}

void DataFileController::noteWritten(const QString &target, bool saved, const SaveNotes &notes,
                                     const std::optional<ContentStamp> &before) {
    // A save whose folder could not be flushed has its file in place all the
    // same: it is what this run wrote, not another program's.
    ContentStamp written = notes.written;
    if (saved || StillHolds(m_ops, target, written)) {
        m_safe.seen = written;
        // (from the state this installation knew; none for a library that
        // was not written at all)
        if (written.exists)
            recordHistory(written, before);
        noteLibraryWritten(written);
    }
    if (!notes.keptAside.isEmpty())
        sayKept(FoundFilesAsideText(QString(), QString(), QDir::toNativeSeparators(notes.keptAside),
                                    FoundWhen::AtSave));
}

bool DataFileController::saveToOwnCopy() {
    const QString own = ownCopyName();
    return SaveDataFile(g, own, m_ops, &m_prompts) && keptAsOwnCopy(own);
}

QString DataFileController::ownCopyName() {
    return OwnCopyName(m_ops, g.StandardFilePath(), m_self.computer, g.clock().now());
}

bool DataFileController::keptAsOwnCopy(const QString &ownCopy) {
    g.Modified = false;
    // The file of its own holds every booking of this run: its temporary
    // files are not offered to the other program's library, whose sets
    // they would replace.
    deleteOwnTempFiles();
    // This run's data are in a file of their own now, which it views: the
    // standard file is the other program's.
    m_marker->release();
    if (m_claimed)
        m_claimed->release();
    setInUse(false, MarkerHolder());
    const QString standard = g.StandardFilePath();
    g.DataFilePath = ownCopy;
    g.ReadOnlyFile = true;
    SetTagesBackupErstellt(true);
    showSavedTitle();
    showStandardFileItems(true);
    m_prompts.message({SavedAsideText(standard, ownCopy), InUseCaption(), MsgIcon::Warning,
                       MsgButtons::Ok, MsgButton::None});
    return true;
}

QString DataFileController::secondCopyBase() {
    const QString base = SecondCopyPath(g, m_ops);
    if (base.isEmpty())
        return QString();
    // Another library of this installation writes its own copy, also when
    // the name in the backup-copy folder is the same.
    if (m_second.base != base || m_second.standard != g.StandardFilePath()) {
        // (the state just saved is stored with its place on the history
        // before it is read back from the settings)
        if (!m_second.stateStored)
            settleHistory();
        storeLibraryState();
        m_second = SecondCopyState();
        m_second.base = base;
        m_second.standard = g.StandardFilePath();
    }
    // A library's data folder (named in the settings by hand) gets no copy
    // of this one: looked at once, as soon as the folder can be read.
    if (!m_second.checked) {
        const QString folder = QFileInfo(base).absolutePath();
        if (!m_ops.isReadableDir(folder))
            return base; // not there now: the write says so
        m_second.checked = true;
        const QString library = DataFolderLibrary(LibrariesInFolder(m_ops, folder));
        m_second.dataFolder = !library.isEmpty();
        if (m_second.dataFolder)
            m_prompts.message(
                {DataFolderAsBackupFolderText(QDir::toNativeSeparators(folder), library, false),
                 QString(), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
    }
    return m_second.dataFolder ? QString() : base;
}

QString DataFileController::secondCopyTarget(const std::optional<ContentStamp> &library) {
    const QString base = g.ReadOnlyFile ? QString() : secondCopyBase();
    if (base.isEmpty())
        return QString();
    m_second.library = library;
    if (m_second.path.isEmpty()) {
        // The file of its own that this installation wrote in an earlier
        // run is written on while it holds this library.
        m_second.path = base;
        RegKey key;
        if (RegOpenKeyRead(key, m_settings, RegKeyPath())) {
            m_second.remembered = RegReadString(key, kSichrgDatei, QString());
            RegCloseKey(key);
        }
        const QString &own = m_second.remembered;
        if (IsOwnCopyOf(base, own) &&
            SameOnDisk(m_ops, QFileInfo(own).absolutePath(), QFileInfo(base).absolutePath()) &&
            m_ops.exists(own) && mayGo(own))
            m_second.path = own;
    }
    m_second.held.reset();
    if (!m_ops.exists(m_second.path))
        return m_second.path;
    const CopyOwner who = whoseCopy(m_second.path, library);
    switch (who.owner) {
    case FileOwner::ThisRun:
    case FileOwner::ThisLibrary:
        m_second.held = who.copy;
        return m_second.path;
    case FileOwner::NewerState:
        // The newest data of this library, which it went back from: kept
        // on that medium under a name of its own, the copy goes beside it.
        if (keepNewerCopy(*who.copy))
            return m_second.path;
        break;
    default:
        break;
    }
    // Another library's copy, or one nobody can tell (a copy of another
    // installation, one a start found): this run keeps a copy of its own
    // beside it from now on.
    if (const QString own = ownCopyBeside(base); !own.isEmpty()) {
        m_second.path = own;
        m_second.seen.reset();
        m_second.last.reset();
        return m_second.path;
    }
    const QString own = OwnCopyName(m_ops, base, m_self.computer, g.clock().now());
    m_prompts.message({SecondCopyAsideText(m_second.path, own, who.library), QString(),
                       MsgIcon::Information, MsgButtons::Ok, MsgButton::None});
    m_second.path = own;
    m_second.seen.reset();
    m_second.last.reset();
    return m_second.path;
}

bool DataFileController::keepNewerCopy(const WrittenCopy &copy) {
    const QString aside = FreeAsideName(m_ops, m_second.path, QStringLiteral("gefunden"));
    noteAside(aside);
    if (!renameFlushed(m_second.path, aside))
        return false;
    sayKept(NewerCopyKeptText(QDir::toNativeSeparators(m_second.path),
                              QDir::toNativeSeparators(aside), FileStamp(copy.written())));
    // It stays remembered as this library's newest data: a restore offers
    // it under its new name.
    m_second.seen.reset();
    m_second.last.reset();
    return true;
}

QString DataFileController::ownCopyBeside(const QString &base) {
    // The settings name the file of its own of the library saved last here:
    // another library of this installation finds its own among the others.
    const QString folder = QFileInfo(base).absolutePath();
    for (const QString &name : m_ops.listFiles(folder)) {
        const QString path = TGlobals::JoinPath(folder, name);
        if (!IsOwnCopyOf(base, path) || path == m_second.path)
            continue;
        const FileOwner owner = whoseCopy(path, m_second.library).owner;
        if (owner == FileOwner::ThisRun || owner == FileOwner::ThisLibrary)
            return path;
    }
    return QString();
}

void DataFileController::writeSecondCopy(const std::optional<ContentStamp> &library) {
    const QString second = secondCopyTarget(library);
    if (second.isEmpty()) {
        storeLibraryState();
        return;
    }
    keepCutOwnCopies(second);
    SaveNotes notes;
    const bool written = SaveDataFile(g, second, m_ops, nullptr, nullptr, {}, &notes);
    if (!notes.keptAside.isEmpty())
        m_prompts.message({SecondCopyNewFileKeptText(
                               QDir::toNativeSeparators(FollowLinks(second) + NewFileSuffix()),
                               QDir::toNativeSeparators(notes.keptAside)),
                           FoundFilesCaption(), MsgIcon::Information, MsgButtons::Ok,
                           MsgButton::None});
    if (written) {
        secondCopyWritten(notes.written);
        m_second.failSaid = false;
        return;
    }
    storeLibraryState();
    // A medium that is not there stays so for a while: said once, until a
    // copy is written again.
    if (m_second.failSaid)
        return;
    m_second.failSaid = true;
    m_prompts.message({QStringLiteral("Die zusätzliche Sicherungskopie ") + second +
                           QStringLiteral(" konnte nicht geschrieben werden.\r"
                                          "Die Daten selbst wurden gespeichert."),
                       QString(), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
}

void DataFileController::keepCutOwnCopies(const QString &second) {
    // The copy goes on under whichever name this medium calls for now (a
    // stick used in turn may hold another library's copy under the usual
    // name), so the new file of an earlier copy of its own cut off there is
    // found by this installation's name, not by the one written now. The
    // copy's own new file is the save's to keep.
    const QString target = FollowLinks(second);
    const QString folder = QFileInfo(target).absolutePath();
    for (const QString &name : m_ops.listFiles(folder)) {
        const QString cut = TGlobals::JoinPath(folder, name);
        if (cut == target + NewFileSuffix() || !IsCutOwnCopyOf(m_second.base, m_self.computer, cut))
            continue;
        const QString aside = FreeAsideName(m_ops, cut, QStringLiteral("gefunden"));
        noteAside(aside);
        if (renameFlushed(cut, aside))
            sayKept(SecondCopyNewFileKeptText(QDir::toNativeSeparators(cut),
                                              QDir::toNativeSeparators(aside)));
    }
}

bool DataFileController::secondCopyMayGo(const QString &path) {
    if (!m_ops.exists(path))
        return true;
    const FileOwner owner = whoseCopy(path, m_second.library).owner;
    return owner == FileOwner::ThisRun || owner == FileOwner::ThisLibrary;
}

void DataFileController::secondCopyWritten(const ContentStamp &written) {
    m_second.seen = written;
    // The copy written over is gone from its medium; this one is remembered
    // for the next runs, whichever medium the next one finds.
    const HistoryPlace place = placeOf(written);
    WrittenCopy copy{written.size,
                     written.seenAs.modifiedNs,
                     written.hash,
                     false,
                     QDir::toNativeSeparators(m_second.path),
                     place.line,
                     place.number};
    QList<WrittenCopy> &copies = writtenCopies();
    copies.removeIf([&](const WrittenCopy &c) {
        return c.sameFile(copy) || (m_second.held && c.sameFile(*m_second.held));
    });
    m_second.held.reset();
    copies.prepend(copy);
    while (copies.size() > kCopiesKept)
        copies.removeLast();
    m_second.last = copy;
    storeWrittenCopies();
    // The next run writes on in this file: the settings name it when it is
    // not the second copy's usual name, or when they named another one.
    const QString stored = m_second.remembered.isEmpty() ? m_second.base : m_second.remembered;
    if (m_second.path == stored)
        return;
    RegKey key;
    if (RegCreateKeyWrite(key, m_settings, RegKeyPath())) {
        if (RegWriteString(key, kSichrgDatei, m_second.path))
            m_second.remembered = m_second.path;
        RegCloseKey(key);
    }
}
