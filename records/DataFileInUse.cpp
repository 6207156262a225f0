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
    // Without a marker (no right to write one) the save's own look at the
    // file protects what another program saved.
    if (m_marker->acquire(standard, g.clock().now()) != LibraryMarker::Acquire::HeldLive)
        return true;
    p = m_marker->probe(standard); // a second program was quicker
    p.state = LibraryMarker::State::HeldLive;
    return false;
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
    if (m_marker->acquire(standard, g.clock().now()) != LibraryMarker::Acquire::HeldLive)
        return Claim::Own;
    holder = m_marker->probe(standard).holder;
    return Claim::ReadOnly;
}

void DataFileController::setInUse(bool readOnly, const MarkerHolder &holder) {
    m_safe.readOnly = readOnly;
    m_safe.heldBy = readOnly ? holder : MarkerHolder();
    g.LibraryInUse = readOnly;
}

void DataFileController::markLibrary() {
    LibraryMarker::Probe p;
    if (!m_marker->held() || m_marker->path() != LibraryMarker::markerPath(g.StandardFilePath()))
        takeMarker(p);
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

bool DataFileController::ClaimNewLibrary() {
    if (!claimAnother())
        return false;
    m_safe = DataFileSafety::NewLibrary();
    g.LibraryInUse = false;
    return true;
}

bool DataFileController::changedSinceSeen() {
    const FileIdentity now = m_ops.identity(g.StandardFilePath());
    return m_safe.seen && now.exists && now != *m_safe.seen;
}

QString DataFileController::ownCopyName() {
    return OwnCopyName(m_ops, g.StandardFilePath(), m_self.computer, g.clock().now());
}

bool DataFileController::keptAsOwnCopy(const QString &ownCopy) {
    g.Modified = false;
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
        const FileIdentity now = m_ops.identity(m_second.path);
        if (now.exists && now != *m_second.seen) {
            const QString own = OwnCopyName(m_ops, base, m_self.computer, g.clock().now());
            m_prompts.message({SecondCopyAsideText(m_second.path, own), QString(),
                               MsgIcon::Information, MsgButtons::Ok, MsgButton::None});
            m_second = SecondCopyState{base, own, std::nullopt};
        }
    }
    return m_second.path;
}

void DataFileController::secondCopyWritten() {
    m_second.seen = m_ops.identity(m_second.path);
}
