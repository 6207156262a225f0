/*
 * Gives the program its file-system layer: QtFileOps implements each FileOps call with Qt,
 * std::filesystem and POSIX or Windows calls, and the free functions build saves on top of any
 * FileOps. WriteFileSafely writes the data into a ".neu" file beside the target, made only if
 * absent and flushed to disk, copies the target's group and mode onto it, renames it over the
 * target and syncs the folder, so an interrupted save leaves either the old or the new file.
 * ReadStamp and StillHolds record a file's identity and a hash of its bytes, to tell later whether
 * the file changed. Each changing step passes checkpoint, which can end the process for crash
 * tests.
 */
#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QtEndian>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
enum class Step { Create, Write, Flush, Rename, Replace, Link, Remove, Sync, Count };
const char *const kStepNames[] = {"create",  "write", "flush",  "rename",
                                  "replace", "link",  "remove", "sync"};

// For the crash tests of the program's saves: with LQT_KILL_AT_STEP=N the
// process ends at once, as by a power cut, before its N-th file-system step
// counted from the moment the variable is seen; with "kind:N" (kind one of
// the names above) before the N-th step of that kind. Without the variable
// nothing happens.
void checkpoint(Step step) {
    const QByteArray v = qgetenv("LQT_KILL_AT_STEP");
    if (v.isEmpty())
        return;
    // One counter per kind plus one, at index Count, for all kinds together; static, so the counts
    // run across every call in the process.
    static std::atomic<int> counts[int(Step::Count) + 1];
    const int any = ++counts[int(Step::Count)];
    const int mine = ++counts[int(step)];
    const qsizetype colon = v.indexOf(':');
    // Example: "5" ends the process before the fifth step of any kind; "rename:2" before the
    // second rename, whatever came between.
    const bool now =
        colon < 0 ? v.toInt() == any
                  : v.left(colon) == kStepNames[int(step)] && v.mid(colon + 1).toInt() == mine;
    if (!now)
        return;
#ifdef Q_OS_WIN
    std::_Exit(9);
#else
    // SIGKILL cannot be caught, so no destructor or buffered write runs, as after a power cut.
    std::raise(SIGKILL);
#endif
}

class QtFileWriter : public FileWriter {
public:
    explicit QtFileWriter(const QString &path) : m_file(path) {}
    // Truncate empties an existing file; NewOnly makes only a new one (O_EXCL,
    // CREATE_NEW on Windows).
    bool open(QIODevice::OpenMode how) { return m_file.open(QIODevice::WriteOnly | how); }
    bool write(const QByteArray &data) override {
        checkpoint(Step::Write);
        return m_file.write(data) == data.size();
    }
    bool flush() override {
        checkpoint(Step::Flush);
        // Qt's flush only hands the buffer to the system; fsync or _commit then asks for it on
        // disk before the file is renamed into place.
        if (!m_file.flush())
            return false;
#ifdef Q_OS_WIN
        return _commit(m_file.handle()) == 0;
#else
        return ::fsync(m_file.handle()) == 0;
#endif
    }
    bool close() override {
        m_file.close();
        // close reports nothing itself, so a failed final write shows in error().
        return m_file.error() == QFileDevice::NoError;
    }

private:
    QFile m_file;
};
} // namespace

namespace {
std::unique_ptr<FileWriter> openWriter(const QString &path, QIODevice::OpenMode how) {
    checkpoint(Step::Create);
    auto w = std::make_unique<QtFileWriter>(path);
    // A failed open gives null; the unopened writer is freed with w.
    if (!w->open(how))
        return nullptr;
    return w;
}
} // namespace

std::unique_ptr<FileWriter> QtFileOps::create(const QString &path) {
    return openWriter(path, QIODevice::Truncate);
}

std::unique_ptr<FileWriter> QtFileOps::createNew(const QString &path) {
    return openWriter(path, QIODevice::NewOnly);
}

std::optional<QByteArray> QtFileOps::readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = f.readAll();
    // A read error after opening also gives nullopt, never a partial result.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

bool QtFileOps::exists(const QString &path) {
    return QFileInfo(path).isFile();
}

bool QtFileOps::isDir(const QString &path) {
    // An empty path is never a folder here.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool QtFileOps::remove(const QString &path) {
    checkpoint(Step::Remove);
    // A missing file counts as removed, so callers may remove paths that may not exist.
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

bool QtFileOps::rename(const QString &from, const QString &to) {
    checkpoint(Step::Rename);
    return QFile::rename(from, to);
}

namespace {
std::filesystem::path FsPath(const QString &path) {
    return std::filesystem::path(path.toStdU16String());
}
} // namespace

bool QtFileOps::replace(const QString &from, const QString &to) {
    checkpoint(Step::Replace);
    // rename(2) on POSIX, MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows.
    std::error_code ec;
    // Unlike QFile::rename, this overwrites an existing target.
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    return !ec;
}

bool QtFileOps::link(const QString &from, const QString &to) {
    checkpoint(Step::Link);
    std::error_code ec;
    // Fails where the file system or device refuses hard links; KeepCopy then copies instead.
    std::filesystem::create_hard_link(FsPath(from), FsPath(to), ec);
    return !ec;
}

bool QtFileOps::setLastModified(const QString &path, const QDateTime &time) {
    QFile f(path);
    // The file is opened because setting a file time needs an open handle.
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
}

QDateTime QtFileOps::lastModified(const QString &path) {
    QFileInfo fi(path);
    if (!fi.exists())
        return QDateTime();
    // An absent file gives an invalid QDateTime rather than a time.
    return fi.lastModified().toLocalTime();
}

QStringList QtFileOps::listFiles(const QString &dir) {
    if (dir.isEmpty())
        return {};
    // Hidden and system files are included, sorted by name.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList QtFileOps::listFolders(const QString &dir) {
    if (dir.isEmpty())
        return {};
    return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool QtFileOps::makeFolder(const QString &path) {
    // False when the path already exists, folder or not, so true means this call made it.
    return !path.isEmpty() && !QFileInfo::exists(path) && QDir().mkdir(path);
}

bool QtFileOps::isReadableDir(const QString &path) {
    if (!isDir(path))
        return false;
#ifdef Q_OS_WIN
    return QDir(path).isReadable();
#else
    // Listing needs the right to read the folder, reaching its files the
    // right to search it; both are asked of the file system itself.
    const QByteArray dir = QFile::encodeName(path);
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    struct stat st {};
    // The stat of "dir/." needs the right to search the folder, which the open alone does not
    // test.
    return ::stat(QFile::encodeName(QDir(path).filePath(QStringLiteral("."))).constData(), &st) ==
           0;
#endif
}

bool QtFileOps::syncFolder(const QString &path) {
    checkpoint(Step::Sync);
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true; // the file system keeps its own renames in order there
#else
    // The folder synced is the one holding path, so that a rename into it reaches the disk.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

void QtFileOps::copyIdentity(const QString &oldFile, const QString &newFile) {
#ifdef Q_OS_WIN
    Q_UNUSED(oldFile);
    Q_UNUSED(newFile);
#else
    struct stat st {};
    if (::stat(QFile::encodeName(oldFile).constData(), &st) != 0)
        return;
    const QByteArray target = QFile::encodeName(newFile);
    // The group first: changing it may clear the set-group bit again.
    if (::chown(target.constData(), uid_t(-1), st.st_gid) != 0) {
        // Not a member of that group: the file keeps the user's own.
    }
    ::chmod(target.constData(), st.st_mode & 07777);
#endif
}

FileIdentity QtFileOps::identity(const QString &path) {
    FileIdentity id;
    if (path.isEmpty())
        return id;
#ifdef Q_OS_WIN
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    HANDLE h = ::CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(h, &info)) {
        id.exists = true;
        id.device = info.dwVolumeSerialNumber;
        // The file index together with the volume serial number plays the part of inode and
        // device.
        id.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        id.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        // A FILETIME counts 100-ns ticks since 1601-01-01 (UTC); 1970 is
        // 11,644,473,600 s later. Moved to 1970 first, the nanoseconds fit
        // into 64 bits until the year 2262.
        constexpr qint64 kTicks1601To1970 = 116444736000000000LL;
        const quint64 ticks = (quint64(info.ftLastWriteTime.dwHighDateTime) << 32) |
                              info.ftLastWriteTime.dwLowDateTime;
        id.modifiedNs = (qint64(ticks) - kTicks1601To1970) * 100;
    }
    ::CloseHandle(h);
#else
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
#ifdef Q_OS_MACOS
    const timespec &t = st.st_mtimespec;
#else
    const timespec &t = st.st_mtim;
#endif
    // Example: 2 s and 500 ns give 2000000500 ns.
    id.modifiedNs = qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
    return id;
}

bool SameOnDisk(FileOps &ops, const QString &a, const QString &b) {
    const FileIdentity ia = ops.identity(a), ib = ops.identity(b);
    // Two existing files are the same when device and inode match, which also holds for hard links
    // and for paths reached through symbolic links.
    if (ia.exists && ib.exists)
        return ia.device == ib.device && ia.inode == ib.inode;
    if (ia.exists != ib.exists)
        return false;
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // Two missing paths compare by absolute path, ignoring case only on Windows.
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), cs) == 0;
}

namespace {
// The 64-bit hash of xxHash (XXH64), seed 0.
constexpr quint64 kP1 = 0x9E3779B185EBCA87ULL, kP2 = 0xC2B2AE3D27D4EB4FULL,
                  kP3 = 0x165667B19E3779F9ULL, kP4 = 0x85EBCA77C2B2AE63ULL,
                  kP5 = 0x27D4EB2F165667C5ULL;
inline quint64 rotl(quint64 x, int r) {
    // r is always between 1 and 31 here, so neither shift is by 64.
    return (x << r) | (x >> (64 - r));
}
inline quint64 read64(const uchar *p) {
    quint64 v;
    std::memcpy(&v, p, 8);
    // Read as little-endian on every machine, so the same bytes hash the same on any platform.
    return qFromLittleEndian(v);
}
inline quint32 read32(const uchar *p) {
    quint32 v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}
inline quint64 round64(quint64 acc, quint64 input) {
    return rotl(acc + input * kP2, 31) * kP1;
}
inline quint64 merge64(quint64 acc, quint64 v) {
    return (acc ^ round64(0, v)) * kP1 + kP4;
}
} // namespace

quint64 ContentHash(const QByteArray &data) {
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const quint64 len = quint64(data.size());
    const uchar *const end = p + len;
    quint64 h;
    if (len >= 32) {
        quint64 v1 = kP1 + kP2, v2 = kP2, v3 = 0, v4 = quint64(0) - kP1;
        // Stripes of 32 bytes feed four lanes; limit = end - 32 keeps each stripe inside the data,
        // and the 0 to 31 bytes left go to the tail loops.
        for (const uchar *limit = end - 32; p <= limit; p += 32) {
            v1 = round64(v1, read64(p));
            v2 = round64(v2, read64(p + 8));
            v3 = round64(v3, read64(p + 16));
            v4 = round64(v4, read64(p + 24));
        }
        h = rotl(v1, 1) + rotl(v2, 7) + rotl(v3, 12) + rotl(v4, 18);
        h = merge64(merge64(merge64(merge64(h, v1), v2), v3), v4);
    } else {
        h = kP5;
    }
    // Example: 13 bytes give h = kP5 + 13, then one 8-byte step, one 4-byte step and one
    // single-byte step.
    h += len;
    for (; p + 8 <= end; p += 8)
        h = rotl(h ^ round64(0, read64(p)), 27) * kP1 + kP4;
    if (p + 4 <= end) {
        h = rotl(h ^ (quint64(read32(p)) * kP1), 23) * kP2 + kP3;
        p += 4;
    }
    for (; p < end; ++p)
        h = rotl(h ^ (quint64(*p) * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

ContentStamp ContentStamp::of(const QByteArray &data) {
    // of describes bytes only; ReadStamp fills seenAs afterwards.
    return {true, qint64(data.size()), ContentHash(data), FileIdentity()};
}

ContentStamp ReadStamp(FileOps &ops, const QString &path) {
    const FileIdentity before = ops.identity(path);
    if (!before.exists)
        return ContentStamp();
    const std::optional<QByteArray> data = ops.readAll(path);
    // An unreadable file still exists but gets size -1, which StillHolds never sees on a real
    // file, so the stamp never holds again.
    ContentStamp s = data ? ContentStamp::of(*data) : ContentStamp{true, -1, 0, {}};
    // The identity is taken before the read, so a write during the read leaves seenAs older than
    // the bytes and the next check reads again.
    s.seenAs = before;
    return s;
}

bool StillHolds(FileOps &ops, const QString &path, ContentStamp &stamp) {
    const FileIdentity now = ops.identity(path);
    if (!now.exists || !stamp.exists)
        return now.exists == stamp.exists;
    if (now.size != stamp.size)
        return false;
    // Whole seconds (FAT, exFAT, some shares) do not tell two writes of one
    // second apart, and the file numbers of such file systems change and
    // come back: only the bytes can say there.
    constexpr qint64 kSecond = 1000000000;
    // The shortcut trusts the identity only when the time has a fraction of a second; a time of
    // exactly 5 s (5000000000 ns) forces a full read.
    if (now == stamp.seenAs && now.modifiedNs % kSecond != 0)
        return true;
    const ContentStamp read = ReadStamp(ops, path);
    if (read != stamp)
        return false;
    // The bytes match: seenAs is renewed in the caller's stamp so the next check can take the
    // shortcut.
    stamp.seenAs = read.seenAs;
    return true;
}

FileOps &DefaultFileOps() {
    // One instance for the whole program, made on first use.
    static QtFileOps ops;
    return ops;
}

namespace {
bool writeAndFlush(FileOps &ops, std::unique_ptr<FileWriter> w, const QString &path,
                   const QByteArray &data) {
    const bool ok = w->write(data) && w->flush();
    // close runs even after a failed write so the handle is released before remove.
    const bool closed = w->close();
    w.reset();
    if (ok && closed)
        return true;
    // The partial file goes, so nothing half-written stays under path.
    ops.remove(path);
    return false;
}
} // namespace

bool WriteNewFile(FileOps &ops, const QString &path, const QByteArray &data) {
    auto w = ops.create(path);
    return w && writeAndFlush(ops, std::move(w), path, data);
}

bool WriteWorkingFile(FileOps &ops, const QString &path, const QByteArray &data, int waitMs,
                      bool *busy) {
    if (busy)
        *busy = false;
    constexpr int kPollMs = 20;
    for (int waited = 0;; waited += kPollMs) {
        // createNew fails while a file is at path, as when another writer's file is still there;
        // the loop waits for it to go.
        if (auto w = ops.createNew(path))
            return writeAndFlush(ops, std::move(w), path, data);
        // It failed with no file there: folder or rights refuse it, and waiting would not help.
        if (!ops.exists(path))
            return false; // it cannot be made at all
        // Example: with waitMs 250 and the file staying, tries run at 0, 20, ... 260 ms, fourteen
        // in all, before busy is set.
        if (waited >= waitMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    if (busy)
        *busy = true;
    return false;
}

bool KeepCopy(FileOps &ops, const QString &from, const QString &to) {
    // A hard link shares the bytes without copying; when the link is refused, a copy is written
    // instead.
    if (ops.link(from, to))
        return true;
    const std::optional<QByteArray> content = ops.readAll(from);
    const QString part = to + QStringLiteral(".neu");
    if (!content || !WriteNewFile(ops, part, *content))
        return false;
    // Group, mode and modification time come from the original so the copy looks like it.
    ops.copyIdentity(from, part);
    ops.setLastModified(part, ops.lastModified(from));
    // Written under ".neu" and then renamed, so to never holds a half-written copy; a failed
    // rename removes the part.
    if (ops.rename(part, to))
        return true;
    ops.remove(part);
    return false;
}

QString FollowLinks(const QString &path) {
    QString p = path;
    // At most 40 hops, so a loop of links ends, its result still a link.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo fi(p);
        if (!fi.isSymLink())
            break;
        p = fi.symLinkTarget();
    }
    return p;
}

QString DanglingLinkTarget(const QString &path) {
    if (!QFileInfo(path).isSymLink())
        return QString();
    const QString target = FollowLinks(path);
    // Empty when path is no link, when the chain still ends in a link, or when the final target
    // exists.
    return QFileInfo(target).isSymLink() || QFileInfo::exists(target) ? QString() : target;
}

bool PutInPlace(FileOps &ops, const QString &neu, const QString &target) {
    // The group and mode are copied from the old file before it is replaced, while it still
    // exists.
    ops.copyIdentity(target, neu);
    return ops.replace(neu, target) && ops.syncFolder(target);
}

bool WriteFileSafely(FileOps &ops, const QString &path, const QByteArray &data) {
    // Links are followed so the real file is replaced and the link itself stays.
    const QString target = FollowLinks(path);
    const QString neu = target + QStringLiteral(".neu");
    // A small file: another program writing the same one is done in moments.
    if (!WriteWorkingFile(ops, neu, data, 250))
        return false;
    if (PutInPlace(ops, neu, target))
        return true;
    // If replace failed, the leftover ".neu" file goes; if only the folder sync failed, the new
    // file is already in place and remove finds nothing.
    ops.remove(neu);
    return false;
}
