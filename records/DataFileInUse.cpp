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

#include <QDir>
#include <QFileInfo>

void DataFileController::SetWorkplace(const MarkerSelf &self) {
    m_self = self;
    m_marker = std::make_unique<LibraryMarker>(self);
}

void DataFileController::ReleaseLibrary() {
    m_marker->release();
}

bool DataFileController::takeMarker(LibraryMarker::Probe &p) {
    const QString standard = g.StandardFilePath();
    p = m_marker->probe(standard);
    if (p.state != LibraryMarker::State::Free && p.state != LibraryMarker::State::Stale)
        return false;
    const LibraryMarker::Acquire got =
        m_marker->acquire(standard, g.clock().now(), p, &m_unmarkedWhy);
    if (got == LibraryMarker::Acquire::HeldLive) {
        p = m_marker->probe(standard); // a second program was quicker
        p.state = LibraryMarker::State::HeldLive;
        return false;
    }
    return true;
}

DataFileController::Claim DataFileController::claimLibrary(bool atStart, MarkerHolder &holder) {
    const QString standard = g.StandardFilePath();
    LibraryMarker::Probe p;
    if (takeMarker(p))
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
    if (m_marker->acquire(standard, g.clock().now(), p, &m_unmarkedWhy) !=
        LibraryMarker::Acquire::HeldLive)
        return Claim::Own;
    holder = m_marker->probe(standard).holder;
    return Claim::ReadOnly;
}

void DataFileController::setInUse(bool readOnly, const MarkerHolder &holder) {
    m_safe.readOnly = readOnly;
    m_safe.heldBy = readOnly ? holder : MarkerHolder();
    g.LibraryInUse = readOnly;
}

bool DataFileController::holdsMarker() const {
    return m_marker->held() && m_marker->path() == LibraryMarker::markerPath(g.StandardFilePath());
}

bool DataFileController::markLibrary() {
    return holdsMarker() || claimAnother();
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
    if (m_ops.exists(g.StandardFilePath())) {
        if (openAtStart())
            return true;
        m_prompts.message({m_startError + QStringLiteral(" Das Programm startet ohne Daten."),
                           QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
    }
    // Nothing to read: the program starts without data and writes nothing.
    g.ReadOnlyFile = true;
    m_host.setWindowTitle(titleText(QFileInfo(g.StandardFilePath()).fileName(), QString()));
    m_host.setStandardFileItemsVisible(true);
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

bool DataFileController::ClaimNewLibrary(const QString &previousStandard) {
    if (!claimAnother())
        return false;
    const QString standard = g.StandardFilePath();
    DataFileSafety fresh = DataFileSafety::NewLibrary();
    // What the start found of a library it did not read lies in this folder
    // still: it stays found, whatever the new library is called.
    if (!m_safe.libraryRead() && SameOnDisk(m_ops, QFileInfo(previousStandard).absolutePath(),
                                            QFileInfo(standard).absolutePath())) {
        const bool sameName = SameOnDisk(m_ops, previousStandard, standard);
        fresh = m_safe;
        fresh.readOnly = false;
        fresh.heldBy = MarkerHolder();
        if (!sameName) { // a file of another name is not replaced by this one
            fresh.unreadable.clear();
            fresh.unreachable.clear();
            fresh.seen = ContentStamp();
        }
    }
    m_safe = fresh;
    g.LibraryInUse = false;
    return true;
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

void DataFileController::noteWritten(const QString &target, bool saved, const SaveNotes &notes) {
    // A save whose folder could not be flushed has its file in place all the
    // same: it is what this run wrote, not another program's.
    ContentStamp written = notes.written;
    if (saved || StillHolds(m_ops, target, written))
        m_safe.seen = written;
    if (!notes.keptAside.isEmpty())
        sayKept(
            FoundFilesAsideText(QString(), QString(), QDir::toNativeSeparators(notes.keptAside)));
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
    setInUse(false, MarkerHolder());
    const QString standard = g.StandardFilePath();
    g.DataFilePath = ownCopy;
    g.ReadOnlyFile = true;
    SetTagesBackupErstellt(true);
    showSavedTitle();
    m_host.setStandardFileItemsVisible(true);
    m_prompts.message({SavedAsideText(standard, ownCopy), InUseCaption(), MsgIcon::Warning,
                       MsgButtons::Ok, MsgButton::None});
    return true;
}

QString DataFileController::secondCopyTarget() {
    const QString base = g.ReadOnlyFile ? QString() : SecondCopyPath(g, m_ops);
    if (base.isEmpty())
        return QString();
    if (m_second.base != base)
        m_second = SecondCopyState{base, base, std::nullopt};
    // Another program wrote it since this run's last save (two computers
    // with one backup folder): this run keeps a copy of its own from now on.
    if (m_second.seen) {
        if (m_ops.exists(m_second.path) && !StillHolds(m_ops, m_second.path, *m_second.seen)) {
            const QString own = OwnCopyName(m_ops, base, m_self.computer, g.clock().now());
            m_prompts.message({SecondCopyAsideText(m_second.path, own), QString(),
                               MsgIcon::Information, MsgButtons::Ok, MsgButton::None});
            m_second = SecondCopyState{base, own, std::nullopt};
        }
    }
    return m_second.path;
}

void DataFileController::secondCopyWritten(const ContentStamp &written) {
    m_second.seen = written;
}
