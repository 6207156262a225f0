#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
class QtFileWriter : public FileWriter {
public:
    explicit QtFileWriter(const QString &path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    bool write(const QByteArray &data) override { return m_file.write(data) == data.size(); }
    bool flush() override {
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
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

bool QtFileOps::rename(const QString &from, const QString &to) {
    return QFile::rename(from, to);
}

bool QtFileOps::replace(const QString &from, const QString &to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    return !ec;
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

bool QtFileOps::syncFolder(const QString &path) {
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
