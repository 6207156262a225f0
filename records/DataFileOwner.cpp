// Whose a file is. Names and bytes alone do not say it: two libraries may
// share a data folder or a backup stick, a stick may miss a day, and after a
// crash nobody holds the folder. So it is recorded when the file is written:
// - a booking's temporary file carries no library's name; the run names it in
//   its library's marker ("~$Biblioth.bd") before it writes it, and a marker
//   left by a crash (or at an ordinary end while such files stay) still
//   names it;
// - the second copies this installation writes are remembered in the
//   settings ("SichrgKopien"), for each library, with where they went and
//   whether the library went back to an older state since.
// Every rule that deletes, writes over, offers or sets aside such a file asks
// here.

#include "records/DataFileController.h"

#include "platform/FileOps.h"
#include "platform/LibraryMarker.h"
#include "platform/Prompts.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/LibraryInUse.h"
#include "records/RegFunc.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
// The copies this installation wrote last, for each library a line:
// computer, standard file and the copies, apart by tabs; a copy is
// "size:time:hash", then ":n" for one newer than the library's state and
// ":a" for any other, then ":" and where it was written.
const QString kSichrgKopien = QStringLiteral("SichrgKopien");
constexpr int kCopiesKept = 8; // for each library: media used in turn
constexpr int kLibrariesKept = 8;
constexpr qint64 kSecond = 1000000000;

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

template <class Copy> QList<Copy> parseCopies(const QString &entries) {
    QList<Copy> copies;
    for (const QString &entry : entries.split(u'\t', Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(u':');
        if (f.size() < 3)
            continue;
        bool ok[3] = {false, false, false};
        Copy c;
        c.size = f[0].toLongLong(&ok[0]);
        c.modifiedNs = f[1].toLongLong(&ok[1]);
        c.hash = f[2].toULongLong(&ok[2], 16);
        c.newer = f.size() > 3 && f[3] == QStringLiteral("n");
        if (f.size() > 4)
            c.path = f.mid(4).join(u':');
        if (ok[0] && ok[1] && ok[2])
            copies << c;
    }
    return copies;
}

// The remembered copy whose size fits (no `hash`) or whose bytes the
// file holds.
template <class Copies>
auto copyOf(const Copies &copies, qint64 size, std::optional<quint64> hash = std::nullopt) {
    return std::find_if(copies.begin(), copies.end(), [&](const auto &c) {
        return c.size == size && (!hash || c.hash == *hash);
    });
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
    for (const QString &line : readCopiesLines(m_settings))
        if (line.startsWith(key + u'\t')) {
            m_second.copies = parseCopies<WrittenCopy>(line.mid(key.size() + 1));
            break;
        }
    return m_second.copies;
}

void DataFileController::storeWrittenCopies() {
    QString line = m_second.copiesOf;
    for (const WrittenCopy &c : m_second.copies)
        line += u'\t' + QString::number(c.size) + u':' + QString::number(c.modifiedNs) + u':' +
                QString::number(c.hash, 16) +
                (c.newer ? QStringLiteral(":n:") : QStringLiteral(":a:")) +
                QDir::toNativeSeparators(c.path).remove(u'\t').remove(u'\n');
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

void DataFileController::libraryWentBack(const ContentStamp &now, qint64 nowNs) {
    QList<WrittenCopy> &copies = writtenCopies();
    bool changed = false;
    for (WrittenCopy &c : copies) {
        // A copy of what the library holds now is no newer; one written
        // after that state holds what the library has lost.
        const bool same = now.exists && c.size == now.size && c.hash == now.hash;
        if (!same && !c.newer && c.modifiedNs > nowNs) {
            c.newer = true;
            changed = true;
        }
    }
    if (changed)
        storeWrittenCopies();
}

void DataFileController::noteWentBack(const ContentStamp &read) {
    // Every save writes the library before its copy, with the same bytes: a
    // library older than the newest copy and holding something else went
    // back since (restored on another computer, or replaced by hand).
    const std::optional<WrittenCopy> newest = newestRememberedCopy();
    if (!newest || newest->newer || !read.exists || read.seenAs.modifiedNs >= newest->modifiedNs ||
        (newest->size == read.size && newest->hash == read.hash))
        return;
    libraryWentBack(read, read.seenAs.modifiedNs);
    if (m_restoring) // the restore question said what it restores
        return;
    m_prompts.message(
        {WentBackText(QDir::toNativeSeparators(g.StandardFilePath()),
                      QDir::toNativeSeparators(newest->path), FileStamp(newest->written())),
         WentBackCaption(), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
}

std::optional<DataFileController::WrittenCopy> DataFileController::newestRememberedCopy() {
    const QList<WrittenCopy> &copies = writtenCopies();
    const auto newest =
        std::max_element(copies.begin(), copies.end(),
                         [](const auto &a, const auto &b) { return a.modifiedNs < b.modifiedNs; });
    if (newest == copies.end())
        return std::nullopt;
    return *newest;
}

DataFileController::CopyOwner
DataFileController::whoseCopy(const QString &path, const std::optional<ContentStamp> &library) {
    const FileIdentity id = m_ops.identity(path);
    if (!id.exists)
        return {};
    if (path == m_second.path && m_second.seen && StillHolds(m_ops, path, *m_second.seen))
        return {FileOwner::ThisRun, m_second.last, QString()};
    // After a start that read no library, the copies written earlier are
    // that library's: found files, not this run's to write over.
    const bool read = m_safe.libraryRead();
    const QList<WrittenCopy> &copies = writtenCopies();
    auto mine = [&](const WrittenCopy &c) -> CopyOwner {
        if (!read)
            return {FileOwner::OtherLibrary, c, QString()};
        return {c.newer ? FileOwner::NewerState : FileOwner::ThisLibrary, c, QString()};
    };
    // A time to a fraction of a second and the size tell a copy this
    // installation wrote; whole seconds (FAT, some shares) do not.
    if (id.modifiedNs % kSecond != 0)
        for (const WrittenCopy &c : copies)
            if (c.size == id.size && c.modifiedNs == id.modifiedNs)
                return mine(c);
    // The copies of the other libraries of this installation, on this
    // computer, and whose they are.
    QList<WrittenCopy> others;
    QStringList othersOf;
    const QString prefix = m_self.computer + u'\t';
    for (const QString &line : readCopiesLines(m_settings)) {
        const qsizetype tab = line.indexOf(u'\t', prefix.size());
        if (!line.startsWith(prefix) || tab < 0 || line.startsWith(m_second.copiesOf + u'\t'))
            continue;
        for (const WrittenCopy &c : parseCopies<WrittenCopy>(line.mid(tab + 1))) {
            others << c;
            othersOf << line.mid(prefix.size(), tab - prefix.size());
        }
    }
    // Its bytes decide, when its size fits a copy, the library or a backup.
    const bool fits = copyOf(copies, id.size) != copies.end() ||
                      copyOf(others, id.size) != others.end() ||
                      (library && library->exists && library->size == id.size);
    QStringList backups;
    if (read && m_safe.chainsOwn()) {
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
        return {};
    const ContentStamp bytes = ReadStamp(m_ops, path);
    if (bytes.size < 0)
        return {};
    if (const auto c = copyOf(copies, bytes.size, bytes.hash); c != copies.end())
        return mine(*c);
    if (read && library && *library == bytes)
        return {FileOwner::ThisLibrary, std::nullopt, QString()};
    if (std::any_of(backups.begin(), backups.end(),
                    [&](const QString &b) { return ReadStamp(m_ops, b) == bytes; }))
        return {FileOwner::ThisLibrary, std::nullopt, QString()};
    // Another library's copy only when it is none of this one's states: a
    // library moved to another folder is the same library.
    if (const auto c = copyOf(others, bytes.size, bytes.hash); c != others.end())
        return {FileOwner::OtherLibrary, *c, othersOf[c - others.begin()]};
    return {};
}

LibraryMarker *DataFileController::heldStandardMarker() const {
    const QString wanted = LibraryMarker::markerPath(g.StandardFilePath());
    if (m_marker->held() && m_marker->path() == wanted)
        return m_marker.get();
    if (m_claimed && m_claimed->held() && m_claimed->path() == wanted)
        return m_claimed.get();
    return nullptr;
}

DataFileController::TempNames DataFileController::tempNames() {
    TempNames names;
    const QString standard = g.StandardFilePath();
    const QString ownMarker = LibraryMarker::markerPath(standard);
    if (const LibraryMarker *held = heldStandardMarker())
        names.library = held->tempFiles();
    const QString folder = QFileInfo(standard).absolutePath();
    for (const LibraryTraces &l : LibrariesInFolder(m_ops, folder).libraries) {
        const QString file = TGlobals::JoinPath(folder, l.name);
        const bool own = LibraryMarker::markerPath(file) == ownMarker ||
                         l.name.compare(g.DefName, Qt::CaseInsensitive) == 0;
        if (!own && l.inUse())
            names.otherLibrary = true;
        if (!l.marker)
            continue;
        const LibraryMarker::Probe p = m_marker->probe(file);
        if (own) {
            // Not held by this run (it may not write it, or only reads):
            // what that marker names is this library's all the same.
            if (!heldStandardMarker())
                names.library = p.tempFiles;
            continue;
        }
        const bool live = p.state == LibraryMarker::State::HeldLive ||
                          p.state == LibraryMarker::State::HeldUnverifiable;
        for (const QString &name : p.tempFiles)
            names.others.insert(name, live ? FileOwner::OtherProgram : FileOwner::OtherLibrary);
    }
    return names;
}

bool DataFileController::namedByAnotherLibrary(const QString &name) {
    // (on a booking's way: the markers' names only, none of them locked)
    const QString own = LibraryMarker::markerPath(g.StandardFilePath());
    const QString folder = QFileInfo(own).absolutePath();
    for (const QString &file : m_ops.listFiles(folder)) {
        const QString marker = TGlobals::JoinPath(folder, file);
        if (file.startsWith(QStringLiteral("~$")) && !file.endsWith(NewFileSuffix()) &&
            marker != own && LibraryMarker::tempFilesNamedIn(marker).contains(name))
            return true;
    }
    return false;
}

FileOwner DataFileController::whoseTemp(const QString &path, const TempNames &names) const {
    QString temp = path;
    if (temp.endsWith(NewFileSuffix()))
        temp.chop(NewFileSuffix().size());
    if (m_safe.ownTemp.contains(temp))
        return FileOwner::ThisRun;
    // Named by this library and by another one (a name recorded before a
    // crash that no write followed): nobody can tell whose it is.
    const QString name = QFileInfo(temp).fileName();
    const FileOwner other = names.others.value(name, FileOwner::Unknown);
    if (names.library.contains(name))
        return other == FileOwner::Unknown ? FileOwner::ThisLibrary : FileOwner::Unknown;
    return other;
}

bool DataFileController::isLibrarys(FileOwner owner, const TempNames &names) {
    return owner == FileOwner::ThisRun || owner == FileOwner::ThisLibrary ||
           (owner == FileOwner::Unknown && !names.otherLibrary);
}

std::function<bool(const QString &)> DataFileController::librarysTemp() {
    return [this, names = tempNames()](const QString &path) {
        return isLibrarys(whoseTemp(path, names), names);
    };
}

void DataFileController::recordTempFile(const QString &path) {
    if (LibraryMarker *marker = heldStandardMarker())
        marker->recordTemp(QFileInfo(path).fileName());
}
