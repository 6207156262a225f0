// The guard every write of the data-file controller passes first. It asks
// the run's safety state (records/DataFileSafety.h) what the write may touch:
// a library this run did not read is never written over, and what the start
// found of it is set aside, once, before the first write of a new one.

#include "records/DataFileController.h"

#include "platform/FileOps.h"
#include "platform/LibraryMarker.h"
#include "platform/Prompts.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/LibraryInUse.h"
#include "records/TempFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {
const QString kNichtsGespeichert = QStringLiteral(" Es wurde nichts gespeichert.");
} // namespace

bool DataFileController::guardWrite(WriteKind kind, bool toStandard) {
    if (m_safe.readOnly) { // another program holds it
        m_prompts.message({ReadOnlyText(m_safe.heldBy), InUseCaption(), MsgIcon::Information,
                           MsgButtons::Ok, MsgButton::None});
        return false;
    }
    if (toStandard) {
        if (!markLibrary())
            return false;
        if (!m_safe.libraryRead() && !standardReachable())
            return false;
        if (kind != WriteKind::TempFile && !mayReplaceUnreadable())
            return false;
    }
    // A booking's temporary file moves no backup: while nothing but the
    // backups of a restore waits to be set aside, the booking is kept in it,
    // and the save that follows sets them aside first (or says why not).
    if (kind == WriteKind::TempFile && !m_safe.restoredOffLine.isEmpty()) {
        DataFileSafety rest = m_safe;
        rest.restoredOffLine.clear();
        if (!rest.asidePending())
            return true;
    }
    // A run that read no library, where another program has put one in
    // place since (restored it, say): the save keeps this run's data in a
    // file of its own, and what lies beside that library is its program's
    // now, its temporary files and backups, not the old library's.
    if (kind == WriteKind::Save && toStandard && m_safe.backupsPending && changedSinceSeen())
        return true;
    return setFoundFilesAside();
}

bool DataFileController::standardReachable() {
    const QString standard = g.StandardFilePath();
    auto refuse = [this](const QString &text) {
        m_prompts.message({text + kNichtsGespeichert, MissingStandardFileCaption(),
                           MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
        return false;
    };
    // A link to nowhere: the library it leads to is not here. Nothing is
    // written or moved until it is back.
    const QString danglingTarget = DanglingLinkTarget(standard);
    if (!danglingTarget.isEmpty())
        return refuse(QStringLiteral("Die Standard-Buchdatei\r") + standard +
                      QStringLiteral("\rverweist auf\r") + danglingTarget +
                      QStringLiteral("\rund ist nicht erreichbar."));
    if (m_safe.unreachable.isEmpty())
        return true;
    // The data folder (or the target of the standard file's link) was not
    // there at start, or could not be read. Once it is back, the library there
    // was never loaded by this run and is not replaced by what it holds.
    const QString folder = QFileInfo(FollowLinks(m_safe.unreachable)).absolutePath();
    if (m_ops.isDir(folder) && !m_ops.isReadableDir(folder))
        return refuse(UnreadableDataFolderText(QDir::toNativeSeparators(folder), false));
    if (m_ops.exists(m_safe.unreachable)) {
        m_prompts.message({QStringLiteral("Die Standard-Buchdatei\r") + m_safe.unreachable +
                               QStringLiteral("\rist wieder erreichbar, ihre Daten sind aber "
                                              "nicht geladen. Damit sie nicht ersetzt wird, "
                                              "wird nichts gespeichert.\r\rBitte starten "
                                              "Sie das Programm neu."),
                           MissingStandardFileCaption(), MsgIcon::Warning, MsgButtons::Ok,
                           MsgButton::None});
        return false;
    }
    if (m_ops.isDir(folder))
        m_safe.unreachable.clear(); // back without a library: this one becomes it
    return true;
}

bool DataFileController::mayReplaceUnreadable() {
    if (m_safe.unreadable.isEmpty())
        return true;
    if (!m_ops.exists(m_safe.unreadable)) { // gone meanwhile: nothing left to protect
        m_safe.unreadable.clear();
        return true;
    }
    const QString aside = UnreadableAsideName();
    const MsgButton answer = m_prompts.ask(
        QStringLiteral("Die Standard-Buchdatei\r") + m_safe.unreadable +
            QStringLiteral("\rkonnte beim Programmstart nicht gelesen werden; ihre Daten sind "
                           "nicht geladen.\r\rSoll sie jetzt durch die aktuellen Daten ersetzt "
                           "werden? Die unlesbare Datei wird dabei unter dem Namen\r") +
            aside +
            QStringLiteral("\raufbewahrt.\r\rMit \"Nein\" wird nichts gespeichert, und die "
                           "Datei bleibt unverändert."),
        QStringLiteral("Standard-Buchdatei nicht lesbar"), MsgButtons::YesNo, MsgButton::No);
    if (answer != MsgButton::Yes)
        return false;
    if (!moveAside(m_safe.unreadable, aside, kNichtsGespeichert))
        return false;
    m_safe.unreadable.clear();
    return true;
}

QString DataFileController::UnreadableAsideName() const {
    return FreeAsideName(m_ops, m_safe.unreadable, QStringLiteral("unlesbar"));
}

bool DataFileController::BeforeTempWrite() {
    return guardWrite(WriteKind::TempFile, true);
}

bool DataFileController::setNeuAside(QString *asideName) {
    if (m_safe.neu.isEmpty())
        return true;
    if (!m_ops.exists(m_safe.neu)) {
        m_safe.neu.clear();
        return true;
    }
    const QString aside = FreeAsideName(m_ops, m_safe.neu, QStringLiteral("gefunden"));
    noteAside(aside);
    if (!renameFlushed(m_safe.neu, aside))
        return false;
    m_safe.neu.clear();
    if (asideName)
        *asideName = aside;
    return true;
}

bool DataFileController::setFoundFilesAside() {
    DataFileSafety &s = m_safe;
    if (!s.asidePending())
        return true;
    // The library found there once the folder is back is refused by the
    // guard; nothing of it is moved. A folder that cannot be read shows
    // nothing yet: what it holds is set aside once it can be.
    if (!s.unreachable.isEmpty() && m_ops.exists(s.unreachable))
        return true;
    if (!m_ops.isReadableDir(g.DatenPfad))
        return true;
    auto failed = [this](const QString &what) {
        m_prompts.message({QStringLiteral("Die Dateien der bisherigen Buchdatei konnten nicht "
                                          "beiseitegelegt werden (") +
                               what + QStringLiteral(").") + kNichtsGespeichert,
                           QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
        return false;
    };
    // The new file of a cut-off save: the one found at start, or one in a
    // folder that was out of reach at start and is back now.
    if (s.backupsPending && s.neu.isEmpty() && m_ops.exists(StandardNewFile(g))) {
        s.neu = StandardNewFile(g);
        if (!setNeuAside(&s.neuToSay))
            return failed(QDir::toNativeSeparators(s.neu));
    } else if (!s.neu.isEmpty()) {
        const QString pending = s.neu;
        if (!setNeuAside()) {
            reportNotRenamed(pending, FreeAsideName(m_ops, pending, QStringLiteral("gefunden")),
                             kNichtsGespeichert);
            return false;
        }
    }
    QString notMoved;
    bool moved = false;
    if (!s.restoredOffLine.isEmpty()) {
        // The backups, each named with its time: they may hold what the
        // restored file lacks (the one restored holds what the library
        // goes on from).
        QStringList backups = OldLibraryFiles(g, m_ops), listed;
        backups.removeIf([&](const QString &f) {
            return KindOfLibraryFile(g, f) != LibraryFile::Backup ||
                   SameOnDisk(m_ops, f, s.restoredOffLine);
        });
        for (const QString &f : backups)
            listed << QFileInfo(f).fileName() + QStringLiteral(" vom ") +
                          FileStamp(WholeSeconds(m_ops.lastModified(f)));
        if (!moveToFoundFolder(backups, notMoved, moved))
            return failed(QDir::toNativeSeparators(notMoved));
        if (moved)
            sayKept(RestoredOffLineText(QDir::toNativeSeparators(s.restoredOffLine),
                                        s.restoredBesideHistory,
                                        QDir::toNativeSeparators(s.foundFolder), listed));
        s.restoredOffLine.clear();
        s.restoredInto.clear();
        moved = false;
    }
    QStringList old = s.backupsPending ? OldLibraryFiles(g, m_ops) : QStringList();
    // Temporary files of another library in this folder stay where its
    // program looks for them.
    if (!old.isEmpty()) {
        const auto librarys = librarysTemp();
        old.removeIf([&](const QString &f) {
            const LibraryFile kind = KindOfLibraryFile(g, f);
            return (kind == LibraryFile::TempFile || kind == LibraryFile::TempNewFile) &&
                   !librarys(f);
        });
    }
    const bool allMoved = moveToFoundFolder(old, notMoved, moved);
    if (moved)
        s.folderToSay = s.foundFolder;
    if (!allMoved)
        return failed(QDir::toNativeSeparators(notMoved));
    s.backupsPending = false;
    // No backup of another state is left beside the library (also where a
    // new library in its place took them with the rest): none waits any
    // more. (Where the marker cannot say so, the next read sets aside what
    // the chains hold then: kept, not lost.)
    if (LibraryMarker *marker = heldStandardMarker())
        marker->backupsSetAside();
    // The second copy: a medium that is not there now may come back later in the run.
    const QString second = secondCopyBase();
    if (s.secondPending &&
        (second.isEmpty() || m_ops.isReadableDir(QFileInfo(second).absolutePath()))) {
        // Where this installation remembers the copies it wrote of the old
        // library, only one of them is that library's; another library's
        // copy there stays as it is (this run writes its own beside it).
        const auto oldLibrarys = [&] {
            const CopyOwner who = whoseCopy(second, std::nullopt);
            return who.copy && who.library.isEmpty();
        };
        if (!second.isEmpty() && m_ops.exists(second) &&
            (writtenCopies().isEmpty() || oldLibrarys())) {
            const QString aside = FreeAsideName(m_ops, second, QStringLiteral("gefunden"));
            noteAside(aside);
            if (!renameFlushed(second, aside))
                return failed(QDir::toNativeSeparators(second));
            s.secondToSay = aside;
        }
        s.secondPending = false;
    }
    if (!s.folderToSay.isEmpty() || !s.secondToSay.isEmpty() || !s.neuToSay.isEmpty()) {
        sayKept(FoundFilesAsideText(
            QDir::toNativeSeparators(s.folderToSay), QDir::toNativeSeparators(s.secondToSay),
            QDir::toNativeSeparators(s.neuToSay),
            s.foundByNewLibrary ? FoundWhen::NewLibrary : FoundWhen::AtStart));
        s.folderToSay.clear();
        s.secondToSay.clear();
        s.neuToSay.clear();
    }
    return true;
}

bool DataFileController::moveToFoundFolder(const QStringList &files, QString &failed, bool &moved,
                                           const QString &library) {
    DataFileSafety &s = m_safe;
    const QString of = library.isEmpty() ? g.DefName : library;
    auto inFolder = [&](const QString &file) {
        return TGlobals::JoinPath(s.foundFolder, QFileInfo(file).fileName());
    };
    if (!files.isEmpty()) {
        // This run's found folder takes them, unless it is another library's
        // or one of their names is in use there: a new one then.
        const bool fits = !s.foundFolder.isEmpty() && IsFoundFolderOf(g, s.foundFolder, of) &&
                          m_ops.isDir(s.foundFolder) &&
                          std::none_of(files.begin(), files.end(),
                                       [&](const QString &f) { return m_ops.exists(inFolder(f)); });
        if (fits) {
            noteAside(s.foundFolder); // (said before, and now more goes in)
        } else {
            const QString folder = FreeFoundFolderName(g, m_ops, g.clock().now(), of);
            noteAside(folder);
            if (!m_ops.makeFolder(folder) || !m_ops.syncFolder(folder)) {
                failed = folder;
                return false;
            }
            s.foundFolder = folder;
        }
        for (const QString &file : files) {
            if (!m_ops.rename(file, inFolder(file))) {
                failed = file;
                return false;
            }
            s.folderUnsynced = true;
            moved = true;
        }
    }
    // Both folders are flushed before any save may write; a flush that
    // failed is tried again by the next write.
    if (s.folderUnsynced) {
        if (!m_ops.syncFolder(inFolder(QStringLiteral("x"))) ||
            !m_ops.syncFolder(g.StandardFilePath())) {
            failed = s.foundFolder;
            return false;
        }
        s.folderUnsynced = false;
    }
    return true;
}

void DataFileController::setTempFilesAside(const QStringList &files, TempFilesAside why,
                                           const QString &library) {
    if (files.isEmpty())
        return;
    QString failed;
    bool moved = false;
    if (!moveToFoundFolder(files, failed, moved, library)) {
        m_prompts.message({TempFilesNotAsideText(QDir::toNativeSeparators(failed)), QString(),
                           MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
        return;
    }
    // Each named with what it holds that its library lacks: what to enter
    // when its bookings are to count. Another library's are told against
    // that library's file (the one this run leaves), when it can be read.
    const QString other = library.isEmpty() || library == g.DefName ? QString() : library;
    std::unique_ptr<TGlobals> theirs;
    if (!other.isEmpty()) {
        theirs = std::make_unique<TGlobals>(&g.clock(), g.ProgDir);
        try {
            LoadDataFile(*theirs, TGlobals::JoinPath(g.DatenPfad, other), m_ops);
        } catch (const LqtError &) {
            theirs.reset();
        }
    }
    QList<TempFileNote> notes;
    for (const QString &f : files) {
        const QString name = QFileInfo(f).fileName();
        notes << DescribeTempFile(theirs ? *theirs : g,
                                  TGlobals::JoinPath(m_safe.foundFolder, name), name, m_ops);
    }
    sayKept(TempFilesAsideText(why, QDir::toNativeSeparators(m_safe.foundFolder), notes, other,
                               theirs != nullptr));
}

bool DataFileController::mayGo(const QString &path) {
    // The second copy, or a copy of its own this program writes beside it
    // in the backup-copy folder: this run's copy, or an earlier state of
    // this library.
    const QString &second = m_second.base;
    if (!second.isEmpty() && QFileInfo(path).absolutePath() == QFileInfo(second).absolutePath() &&
        (QFileInfo(path).fileName() == QFileInfo(second).fileName() || IsOwnCopyOf(second, path)))
        return secondCopyMayGo(path);
    switch (KindOfLibraryFile(g, path)) {
    case LibraryFile::Standard: // it holds what this run read or last wrote
        return standardIsOwn();
    case LibraryFile::Backup: // of the library this run read or made, and no other program's
        return m_safe.chainsOwn();
    case LibraryFile::TempFile: { // this run's and unchanged, or this library's and it
                                  // holds what the library holds for it
        const auto own = m_safe.ownTemp.find(path);
        return (own != m_safe.ownTemp.end() && StillHolds(m_ops, path, *own)) ||
               (holdsWhatLibraryHolds(path) && librarysTemp()(path));
    }
    case LibraryFile::NewFile: { // a save's working file, cut off before it was complete
        const std::optional<QByteArray> bytes = m_ops.readAll(path);
        return bytes && !IsCompleteDataImage(*bytes);
    }
    case LibraryFile::TempNewFile: { // the same of a booking's temporary file
        const std::optional<QByteArray> bytes = m_ops.readAll(path);
        return bytes && !IsCompleteTempImage(path, *bytes);
    }
    case LibraryFile::Other:
        break;
    }
    return false;
}

bool DataFileController::holdsWhatLibraryHolds(const QString &path) {
    const std::optional<QByteArray> image = TempImageInMemory(g, path);
    if (!image)
        return false;
    const std::optional<QByteArray> bytes = m_ops.readAll(path);
    return bytes && *bytes == *image;
}

bool DataFileController::ResizeBackupChains(int numbered, int lettered) {
    if (numbered == g.BkC && lettered == g.BkH)
        return true;
    if (!MayMoveBackups())
        return false;
    // The backups of a library this run did not read are its only copies:
    // they go into the found folder with the rest of what the start found,
    // not out of a shorter chain.
    if (m_safe.backupsPending && !setFoundFilesAside())
        return false;
    const auto mayDelete = [this](const QString &path) { return mayGo(path); };
    ResizeBackupChain(
        m_ops, [this](int i) { return NumberedBackupName(i); }, g.BkC, numbered, mayDelete);
    ResizeBackupChain(
        m_ops, [this](int i) { return LetteredBackupName(i); }, g.BkH, lettered, mayDelete);
    g.BkC = quint16(numbered);
    g.BkH = quint16(lettered);
    return true;
}

void DataFileController::sayKept(const QString &text) {
    m_prompts.message(
        {text, FoundFilesCaption(), MsgIcon::Information, MsgButtons::Ok, MsgButton::None});
    asideSaid();
}

void DataFileController::asideSaid() {
    if (LibraryMarker *marker = runMarker())
        marker->asideSaid();
}

LibraryMarker *DataFileController::runMarker() const {
    if (LibraryMarker *standard = heldStandardMarker())
        return standard;
    return m_marker->held() ? m_marker.get() : nullptr;
}

void DataFileController::noteAside(const QString &path) {
    if (LibraryMarker *marker = runMarker())
        marker->recordAside(QDir::toNativeSeparators(path));
}

void DataFileController::sayAsideOfEndedRun(LibraryMarker &marker, bool offerFollows) {
    // Also what cannot be reached now (a stick that is out): where it is
    // is all the user can be told, and it is told once.
    QStringList there, away;
    for (const QString &path : marker.asideByRunTakenOver())
        (m_ops.exists(path) || m_ops.isDir(path) ? there : away) << path;
    if (there.isEmpty() && away.isEmpty())
        return;
    // The temporary files of this library among them are offered once the
    // library is read, from where they lie.
    QStringList offered;
    if (offerFollows) {
        for (const QString &path : TempFilesSetAsideIn(g, m_ops, there)) {
            if (m_offerWhereTheyLie.contains(path))
                continue;
            m_offerWhereTheyLie << path;
            offered << ShownInDataFolder(g, path);
        }
    }
    m_prompts.message(
        {AsideOfEndedRunText(QDir::toNativeSeparators(g.StandardFilePath()), there, away, offered),
         FoundFilesCaption(), MsgIcon::Information, MsgButtons::Ok, MsgButton::None});
    marker.asideSaid();
}

bool DataFileController::renameFlushed(const QString &from, const QString &to) {
    return m_ops.rename(from, to) && m_ops.syncFolder(to);
}

bool DataFileController::moveAside(const QString &from, const QString &to,
                                   const QString &consequence) {
    if (renameFlushed(from, to))
        return true;
    reportNotRenamed(from, to, consequence);
    return false;
}

void DataFileController::reportNotRenamed(const QString &from, const QString &to,
                                          const QString &consequence) {
    m_prompts.message({QStringLiteral("Die Datei ") + from + QStringLiteral(" konnte nicht in ") +
                           to + QStringLiteral(" umbenannt werden.") + consequence,
                       QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
}
