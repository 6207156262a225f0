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
// The copies this installation wrote last, for each library a line:
// computer, standard file and the copies ("size:time:hash"), apart by tabs.
const QString kSichrgKopien = QStringLiteral("SichrgKopien");
constexpr int kCopiesKept = 8; // for each library: media used in turn
constexpr int kLibrariesKept = 8;
constexpr qint64 kSecond = 1000000000;

// The remembered copy whose size fits (no `hash`) or whose bytes the
// file holds.
template <class Copies>
auto copyOf(const Copies &copies, qint64 size, std::optional<quint64> hash = std::nullopt) {
    return std::find_if(copies.begin(), copies.end(), [&](const auto &c) {
        return c.size == size && (!hash || c.hash == *hash);
    });
}
} // namespace

void DataFileController::SetWorkplace(const MarkerSelf &self) {
    m_self = self;
    m_marker = std::make_unique<LibraryMarker>(self);
}

void DataFileController::ReleaseLibrary() {
    m_marker->release();
}

bool DataFileController::takeMarker(LibraryMarker::Probe &p) {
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
    LibraryMarker &marker = standardMarker();
    if (marker.acquire(standard, g.clock().now(), p, &m_unmarkedWhy) !=
        LibraryMarker::Acquire::HeldLive)
        return Claim::Own;
    holder = marker.probe(standard).holder;
    return Claim::ReadOnly;
}

void DataFileController::setInUse(bool readOnly, const MarkerHolder &holder) {
    m_safe.readOnly = readOnly;
    m_safe.heldBy = readOnly ? holder : MarkerHolder();
    g.LibraryInUse = readOnly;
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
    // Another library's copy, or one a start found (two libraries with one
    // backup-copy folder, the copy of a library this run did not read):
    // this run keeps a copy of its own beside it from now on.
    m_second.held.reset();
    if (!mayGo(m_second.path) && !ownCopyBeside(base)) {
        const QString own = OwnCopyName(m_ops, base, m_self.computer, g.clock().now());
        m_prompts.message({SecondCopyAsideText(m_second.path, own), QString(), MsgIcon::Information,
                           MsgButtons::Ok, MsgButton::None});
        m_second.path = own;
        m_second.seen.reset();
        m_second.last.reset();
    }
    return m_second.path;
}

bool DataFileController::ownCopyBeside(const QString &base) {
    // The settings name the file of its own of the library saved last here:
    // another library of this installation finds its own among the others.
    const QString folder = QFileInfo(base).absolutePath();
    const QString current = m_second.path;
    for (const QString &name : m_ops.listFiles(folder)) {
        m_second.path = TGlobals::JoinPath(folder, name);
        if (IsOwnCopyOf(base, m_second.path) && m_second.path != current &&
            holdsOwnCopy(m_second.path, m_second.library)) {
            m_second.seen.reset();
            m_second.last.reset();
            return true;
        }
    }
    m_second.path = current;
    return false;
}

void DataFileController::writeSecondCopy(const std::optional<ContentStamp> &library) {
    const QString second = secondCopyTarget(library);
    if (second.isEmpty())
        return;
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

bool DataFileController::secondCopyMayGo(const QString &path) {
    if (!m_ops.exists(path))
        return true;
    if (path == m_second.path && m_second.seen && StillHolds(m_ops, path, *m_second.seen)) {
        m_second.held = m_second.last;
        return true;
    }
    return holdsOwnCopy(path, m_second.library);
}

bool DataFileController::holdsOwnCopy(const QString &path,
                                      const std::optional<ContentStamp> &library) {
    const FileIdentity id = m_ops.identity(path);
    if (!id.exists)
        return false;
    const bool tracked = path == m_second.path;
    // After a start that read no library, the copies written earlier are
    // that library's: found files, not this run's to write over.
    static const QList<WrittenCopy> none;
    const QList<WrittenCopy> &copies = m_safe.libraryRead() ? writtenCopies() : none;
    // A time to a fraction of a second and the size tell a copy this
    // installation wrote; whole seconds (FAT, some shares) do not.
    if (id.modifiedNs % kSecond != 0)
        for (const WrittenCopy &c : copies)
            if (c.size == id.size && c.modifiedNs == id.modifiedNs) {
                if (tracked)
                    m_second.held = c;
                return true;
            }
    // Its bytes decide, when its size fits a copy, the library or a backup.
    bool fits = copyOf(copies, id.size) != copies.end() ||
                (library && library->exists && library->size == id.size);
    QStringList backups;
    if (m_safe.chainsOwn()) {
        for (int i = 1; i <= g.BkC; ++i)
            backups << NumberedBackupName(i);
        for (int i = 1; i <= g.BkH; ++i)
            backups << LetteredBackupName(i);
        backups.removeIf([&](const QString &b) {
            const FileIdentity bi = m_ops.identity(b);
            return !bi.exists || bi.size != id.size;
        });
    }
    if (!fits && backups.isEmpty())
        return false;
    const ContentStamp read = ReadStamp(m_ops, path);
    if (read.size < 0)
        return false;
    if (const auto c = copyOf(copies, read.size, read.hash); c != copies.end()) {
        if (tracked)
            m_second.held = *c;
        return true;
    }
    if (library && *library == read)
        return true;
    return std::any_of(backups.begin(), backups.end(),
                       [&](const QString &b) { return ReadStamp(m_ops, b) == read; });
}

bool DataFileController::wroteCopy(const QString &path) {
    const FileIdentity id = m_ops.identity(path);
    const QList<WrittenCopy> &copies = writtenCopies();
    if (!id.exists || copyOf(copies, id.size) == copies.end())
        return false;
    const ContentStamp read = ReadStamp(m_ops, path);
    return copyOf(copies, read.size, read.hash) != copies.end();
}

void DataFileController::secondCopyWritten(const ContentStamp &written) {
    m_second.seen = written;
    // The copy written over is gone from its medium; this one is remembered
    // for the next runs, whichever medium the next one finds.
    const WrittenCopy copy{written.size, written.seenAs.modifiedNs, written.hash};
    QList<WrittenCopy> &copies = writtenCopies();
    if (!m_safe.libraryRead())
        copies.clear(); // those were of the library this run did not read
    if (m_second.held)
        copies.removeAll(*m_second.held);
    m_second.held.reset();
    copies.removeAll(copy);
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

namespace {
// The line of the settings value for one library: "<computer>\t<standard file>".
QString copiesKey(const QString &computer, const QString &standard) {
    return computer + u'\t' + QDir::toNativeSeparators(QFileInfo(standard).absoluteFilePath());
}

QStringList readCopiesLines(SettingsStore &settings) {
    QString text;
    RegKey key;
    if (RegOpenKeyRead(key, settings, RegKeyPath())) {
        text = RegReadString(key, kSichrgKopien, QString());
        RegCloseKey(key);
    }
    return text.split(u'\n', Qt::SkipEmptyParts);
}
} // namespace

QList<DataFileController::WrittenCopy> &DataFileController::writtenCopies() {
    // Apart for each library of this installation, and for each computer
    // (settings taken over from another one name that one's copies).
    const QString key = copiesKey(m_self.computer, g.StandardFilePath());
    if (m_second.copiesOf == key)
        return m_second.copies;
    m_second.copiesOf = key;
    m_second.copies.clear();
    m_second.last.reset();
    for (const QString &line : readCopiesLines(m_settings)) {
        if (!line.startsWith(key + u'\t'))
            continue;
        for (const QString &entry : line.mid(key.size() + 1).split(u'\t', Qt::SkipEmptyParts)) {
            const QStringList f = entry.split(u':');
            bool ok[3] = {false, false, false};
            WrittenCopy c;
            if (f.size() == 3) {
                c.size = f[0].toLongLong(&ok[0]);
                c.modifiedNs = f[1].toLongLong(&ok[1]);
                c.hash = f[2].toULongLong(&ok[2], 16);
            }
            if (ok[0] && ok[1] && ok[2])
                m_second.copies << c;
        }
        break;
    }
    return m_second.copies;
}

void DataFileController::storeWrittenCopies() {
    QString line = m_second.copiesOf;
    for (const WrittenCopy &c : m_second.copies)
        line += u'\t' + QString::number(c.size) + u':' + QString::number(c.modifiedNs) + u':' +
                QString::number(c.hash, 16);
    QStringList lines{line};
    for (const QString &other : readCopiesLines(m_settings))
        if (!other.startsWith(m_second.copiesOf + u'\t') && lines.size() < kLibrariesKept)
            lines << other;
    RegKey key;
    if (RegCreateKeyWrite(key, m_settings, RegKeyPath())) {
        RegWriteString(key, kSichrgKopien, lines.join(u'\n'));
        RegCloseKey(key);
    }
}
