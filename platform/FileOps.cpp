#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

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
    static std::atomic<int> counts[int(Step::Count) + 1];
    const int any = ++counts[int(Step::Count)];
    const int mine = ++counts[int(step)];
    const qsizetype colon = v.indexOf(':');
    const bool now =
        colon < 0 ? v.toInt() == any
                  : v.left(colon) == kStepNames[int(step)] && v.mid(colon + 1).toInt() == mine;
    if (!now)
        return;
#ifdef Q_OS_WIN
    std::_Exit(9);
#else
    std::raise(SIGKILL);
#endif
}

class QtFileWriter : public FileWriter {
public:
    explicit QtFileWriter(const QString &path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    bool write(const QByteArray &data) override {
        checkpoint(Step::Write);
        return m_file.write(data) == data.size();
    }
    bool flush() override {
        checkpoint(Step::Flush);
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
        return m_file.error() == QFileDevice::NoError;
    }

private:
    QFile m_file;
};
} // namespace

std::unique_ptr<FileWriter> QtFileOps::create(const QString &path) {
    checkpoint(Step::Create);
    auto w = std::make_unique<QtFileWriter>(path);
    if (!w->open())
        return nullptr;
    return w;
}

std::optional<QByteArray> QtFileOps::readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

bool QtFileOps::exists(const QString &path) {
    return QFileInfo(path).isFile();
}

bool QtFileOps::isDir(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool QtFileOps::remove(const QString &path) {
    checkpoint(Step::Remove);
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
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    return !ec;
}

bool QtFileOps::link(const QString &from, const QString &to) {
    checkpoint(Step::Link);
    std::error_code ec;
    std::filesystem::create_hard_link(FsPath(from), FsPath(to), ec);
    return !ec;
}

bool QtFileOps::setLastModified(const QString &path, const QDateTime &time) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
}

QDateTime QtFileOps::lastModified(const QString &path) {
    QFileInfo fi(path);
    if (!fi.exists())
        return QDateTime();
    return fi.lastModified().toLocalTime();
}

QStringList QtFileOps::listFiles(const QString &dir) {
    if (dir.isEmpty())
        return {};
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList QtFileOps::listFolders(const QString &dir) {
    if (dir.isEmpty())
        return {};
    return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool QtFileOps::makeFolder(const QString &path) {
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
        id.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        id.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        id.modifiedNs = ((qint64(info.ftLastWriteTime.dwHighDateTime) << 32) |
                         info.ftLastWriteTime.dwLowDateTime) *
                        100;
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
    id.modifiedNs = qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
    return id;
}

bool SameOnDisk(FileOps &ops, const QString &a, const QString &b) {
    const FileIdentity ia = ops.identity(a), ib = ops.identity(b);
    if (ia.exists && ib.exists)
        return ia.device == ib.device && ia.inode == ib.inode;
    if (ia.exists != ib.exists)
        return false;
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), cs) == 0;
}

FileOps &DefaultFileOps() {
    static QtFileOps ops;
    return ops;
}

bool WriteNewFile(FileOps &ops, const QString &path, const QByteArray &data) {
    auto w = ops.create(path);
    if (!w)
        return false;
    const bool ok = w->write(data) && w->flush();
    const bool closed = w->close();
    w.reset();
    if (ok && closed)
        return true;
    ops.remove(path);
    return false;
}

bool KeepCopy(FileOps &ops, const QString &from, const QString &to) {
    if (ops.link(from, to))
        return true;
    const std::optional<QByteArray> content = ops.readAll(from);
    const QString part = to + QStringLiteral(".neu");
    if (!content || !WriteNewFile(ops, part, *content))
        return false;
    ops.copyIdentity(from, part);
    ops.setLastModified(part, ops.lastModified(from));
    if (ops.rename(part, to))
        return true;
    ops.remove(part);
    return false;
}

QString FollowLinks(const QString &path) {
    QString p = path;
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
    return QFileInfo(target).isSymLink() || QFileInfo::exists(target) ? QString() : target;
}

bool PutInPlace(FileOps &ops, const QString &neu, const QString &target) {
    ops.copyIdentity(target, neu);
    return ops.replace(neu, target) && ops.syncFolder(target);
}

bool WriteFileSafely(FileOps &ops, const QString &path, const QByteArray &data) {
    const QString target = FollowLinks(path);
    const QString neu = target + QStringLiteral(".neu");
    if (!WriteNewFile(ops, neu, data))
        return false;
    if (PutInPlace(ops, neu, target))
        return true;
    ops.remove(neu);
    return false;
}
