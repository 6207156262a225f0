#include "platform/LibraryMarker.h"

#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <chrono>
#include <cstddef>
#include <thread>
#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const char kFirstLine[] = "LQT: Diese Buchdatei ist in Benutzung.";
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
// How often acquire() starts over when the marker is replaced under its hands
// or locked: a program that only looks holds its lock for an instant, so a
// lock is taken for a holder's only when it stays (the waits add up to 150 ms).
constexpr int kAttempts = 5;
constexpr int kFirstWaitMs = 10;
// A marker is a few lines; what is beyond this is no marker of ours.
constexpr int kMaxRead = 4096;

QByteArray markerText(const MarkerSelf &self, const QDateTime &now) {
    const auto oneLine = [](QString s) { return s.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    return QStringLiteral("%1\nComputer=%2\nBenutzer=%3\nSeit=%4\nProzess=%5\n")
        .arg(QString::fromLatin1(kFirstLine), oneLine(self.computer), oneLine(self.user),
             now.toLocalTime().toString(kTimeFormat), QString::number(self.process))
        .toUtf8();
}

// Unknown lines are skipped; a cut-off marker gives what it has.
MarkerHolder parseMarker(const QByteArray &text) {
    MarkerHolder h;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Computer"))
            h.computer = value;
        else if (key == QLatin1String("Benutzer"))
            h.user = value;
        else if (key == QLatin1String("Seit"))
            h.since = QDateTime::fromString(value, kTimeFormat);
        else if (key == QLatin1String("Prozess"))
            h.process = value.toLongLong();
    }
    return h;
}

enum class Fail { None, NotFound, NoRights, ReadOnly, Exists, Other };
struct Opened {
    qintptr handle = -1;
    Fail fail = Fail::None;
    QString detail;
};
enum class Mode { Read, Write, CreateNew };
enum class Lock { Got, Busy, Unsupported };
struct FileId {
    quint64 volume = 0, index = 0;
    bool valid = false;
};
bool sameFile(const FileId &a, const FileId &b) {
    return a.valid && b.valid && a.volume == b.volume && a.index == b.index;
}
// The kind of an error code, from a table of the codes that matter.
template <typename Code, std::size_t N>
Fail kindOf(Code code, const std::pair<Code, Fail> (&table)[N]) {
    for (const auto &[c, fail] : table) {
        if (c == code)
            return fail;
    }
    return Fail::Other;
}

#ifdef Q_OS_WIN
// One byte far beyond the text is locked, so that others can still read it.
constexpr DWORD kLockOffset = 0x40000000;

HANDLE h(qintptr handle) {
    return reinterpret_cast<HANDLE>(handle);
}
std::wstring native(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}
Fail classify(DWORD e) {
    static const std::pair<DWORD, Fail> kinds[] = {
        {ERROR_FILE_NOT_FOUND, Fail::NotFound}, {ERROR_PATH_NOT_FOUND, Fail::NotFound},
        {ERROR_BAD_NETPATH, Fail::NotFound},    {ERROR_ACCESS_DENIED, Fail::NoRights},
        {ERROR_WRITE_PROTECT, Fail::ReadOnly},  {ERROR_FILE_EXISTS, Fail::Exists},
        {ERROR_ALREADY_EXISTS, Fail::Exists}};
    return kindOf(e, kinds);
}
Opened openMarker(const QString &path, Mode mode) {
    const DWORD access = mode == Mode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD how = mode == Mode::Read    ? OPEN_EXISTING
                      : mode == Mode::Write ? OPEN_ALWAYS
                                            : CREATE_NEW;
    HANDLE f = CreateFileW(native(path).c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, how,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE)
        return {reinterpret_cast<qintptr>(f), Fail::None, QString()};
    const DWORD e = GetLastError();
    return {-1, classify(e), qt_error_string(int(e))};
}
// Closing drops the lock too; it is given back at once, not when Windows gets to it.
void closeHandle(qintptr handle) {
    if (handle == -1)
        return;
    OVERLAPPED at = {};
    at.Offset = kLockOffset;
    UnlockFileEx(h(handle), 0, 1, 0, &at);
    CloseHandle(h(handle));
}
Lock lockHandle(qintptr handle, bool exclusive) {
    OVERLAPPED at = {};
    at.Offset = kLockOffset;
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(h(handle), flags, 0, 1, 0, &at))
        return Lock::Got;
    const DWORD e = GetLastError();
    return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? Lock::Busy : Lock::Unsupported;
}
FileId idOfHandle(HANDLE f) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(f, &info))
        return {};
    return {info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            true};
}
FileId fileId(qintptr handle) {
    return idOfHandle(h(handle));
}
FileId pathId(const QString &path) {
    HANDLE f =
        CreateFileW(native(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return {};
    const FileId id = idOfHandle(f);
    CloseHandle(f);
    return id;
}
QByteArray readHead(qintptr handle) {
    QByteArray buf(kMaxRead, '\0');
    OVERLAPPED at = {};
    DWORD got = 0;
    if (!ReadFile(h(handle), buf.data(), DWORD(buf.size()), &got, &at))
        return QByteArray();
    buf.truncate(qsizetype(got));
    return buf;
}
bool writeContent(qintptr handle, const QByteArray &data, QString *detail) {
    LARGE_INTEGER zero = {};
    DWORD written = 0;
    if (SetFilePointerEx(h(handle), zero, nullptr, FILE_BEGIN) && SetEndOfFile(h(handle)) &&
        WriteFile(h(handle), data.constData(), DWORD(data.size()), &written, nullptr) &&
        written == DWORD(data.size()) && FlushFileBuffers(h(handle)))
        return true;
    *detail = qt_error_string(int(GetLastError()));
    return false;
}
Fail removeFile(const QString &path) {
    return DeleteFileW(native(path).c_str()) ? Fail::None : classify(GetLastError());
}
bool processExists(qint64 pid) {
    if (pid <= 0 || pid > qint64(MAXDWORD))
        return false;
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!p)
        return GetLastError() == ERROR_ACCESS_DENIED; // there, but not ours to look at
    DWORD code = 0;
    const bool running = GetExitCodeProcess(p, &code) && code == STILL_ACTIVE;
    CloseHandle(p);
    return running;
}
#else
// ELOOP: a symbolic link in the marker's place, which is never written through.
Fail classify(int e) {
    static const std::pair<int, Fail> kinds[] = {
        {ENOENT, Fail::NotFound}, {ENOTDIR, Fail::NotFound}, {EACCES, Fail::NoRights},
        {EPERM, Fail::NoRights},  {ELOOP, Fail::NoRights},   {EROFS, Fail::ReadOnly},
        {EEXIST, Fail::Exists}};
    return kindOf(e, kinds);
}
Opened openMarker(const QString &path, Mode mode) {
    const int flags = mode == Mode::Read    ? O_RDONLY
                      : mode == Mode::Write ? O_RDWR | O_CREAT | O_NOFOLLOW
                                            : O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
    if (fd >= 0)
        return {fd, Fail::None, QString()};
    const int e = errno;
    return {-1, classify(e), qt_error_string(e)};
}
// Closing the only descriptor drops the lock.
void closeHandle(qintptr handle) {
    if (handle != -1)
        ::close(int(handle));
}
// BSD locks belong to the open file: two markers in one process exclude each
// other, and reading the file through another descriptor keeps the lock.
Lock lockHandle(qintptr handle, bool exclusive) {
    if (::flock(int(handle), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
        return Lock::Got;
    return errno == EWOULDBLOCK ? Lock::Busy : Lock::Unsupported; // ENOLCK, EOPNOTSUPP, ...
}
FileId fromStat(const struct stat &st) {
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}
FileId fileId(qintptr handle) {
    struct stat st;
    return ::fstat(int(handle), &st) == 0 ? fromStat(st) : FileId();
}
FileId pathId(const QString &path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? fromStat(st) : FileId();
}
QByteArray readHead(qintptr handle) {
    QByteArray buf(kMaxRead, '\0');
    const ssize_t got = ::pread(int(handle), buf.data(), size_t(buf.size()), 0);
    buf.truncate(got > 0 ? qsizetype(got) : 0);
    return buf;
}
bool writeContent(qintptr handle, const QByteArray &data, QString *detail) {
    const int fd = int(handle);
    bool ok = ::ftruncate(fd, 0) == 0;
    for (qsizetype done = 0; ok && done < data.size();) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        *detail = qt_error_string(errno);
    return ok;
}
Fail removeFile(const QString &path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? Fail::None : classify(errno);
}
bool processExists(qint64 pid) {
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
#endif

// Closes the file when it goes out of scope.
struct Owned {
    qintptr handle = -1;
    explicit Owned(qintptr h = -1) : handle(h) {}
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    ~Owned() { closeHandle(handle); }
};

QString loginName() {
#ifndef Q_OS_WIN
    struct passwd pw, *found = nullptr;
    char buf[1024];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    if (const QString user = qEnvironmentVariable("USER"); !user.isEmpty())
        return user;
#endif
    return qEnvironmentVariable("USERNAME");
}

// Why the marker `path` could not be made, for the user.
QString reason(Fail fail, const QString &path, const QString &detail) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    switch (fail) {
    case Fail::NotFound:
        return QStringLiteral("Der Ordner %1 ist nicht vorhanden oder nicht erreichbar.")
            .arg(folder);
    case Fail::NoRights:
        return QStringLiteral("Im Ordner %1 fehlen die Schreibrechte.").arg(folder);
    case Fail::ReadOnly:
        return QStringLiteral("Der Ordner %1 ist schreibgeschützt.").arg(folder);
    default:
        return QStringLiteral("Die Datei %1 kann nicht geschrieben werden (%2).")
            .arg(QDir::toNativeSeparators(path), detail);
    }
}
} // namespace

bool MarkerHolder::isEmpty() const {
    return computer.isEmpty() && user.isEmpty() && !since.isValid() && process == 0;
}

MarkerSelf MarkerSelf::current() {
#ifdef Q_OS_WIN
    const qint64 pid = qint64(GetCurrentProcessId());
#else
    const qint64 pid = qint64(::getpid());
#endif
    return {QSysInfo::machineHostName(), loginName(), pid};
}

LibraryMarker::LibraryMarker(MarkerSelf self) : m_self(std::move(self)) {}

LibraryMarker::~LibraryMarker() {
    release();
}

QString LibraryMarker::markerPath(const QString &dataFile) {
    const QFileInfo target(FollowLinks(dataFile));
    return QDir(target.absolutePath()).filePath(QStringLiteral("~$") + target.fileName());
}

LibraryMarker::Probe LibraryMarker::probe(const QString &dataFile) const {
    Probe r;
    const QString path = markerPath(dataFile);
    if (held() && sameFile(fileId(m_handle), pathId(path)))
        return r;
    const Opened f = openMarker(path, Mode::Read);
    if (f.handle == -1) {
        // There but not to be looked into: nobody can say whose it is. In a
        // folder that may not be searched nothing is seen at all: that is no
        // marker (nor can one be written there).
        if (f.fail != Fail::NotFound && pathId(path).valid)
            r.state = State::HeldUnverifiable;
        return r;
    }
    Lock lock;
    {
        const Owned file(f.handle); // closing gives a shared lock back at once
        lock = lockHandle(file.handle, false);
        r.holder = parseMarker(readHead(file.handle));
    }

    const bool here = r.holder.computer.compare(m_self.computer, Qt::CaseInsensitive) == 0;
    if (lock == Lock::Busy)
        r.state = State::HeldLive;
    else if (r.holder.computer.isEmpty())
        r.state = State::Stale;
    else if (!here)
        r.state = State::HeldUnverifiable;
    else if (lock == Lock::Got)
        r.state = State::Stale;
    else // no locks on this file system: only the process number is left
        r.state = processExists(r.holder.process) ? State::HeldUnverifiable : State::Stale;
    return r;
}

LibraryMarker::Acquire LibraryMarker::acquire(const QString &dataFile, const QDateTime &now,
                                              QString *error) {
    const QString path = markerPath(dataFile);
    if (held()) {
        if (path == m_path)
            return Acquire::Ok;
        release();
    }
    const auto notPossible = [error](const QString &why) {
        if (error)
            *error = why;
        return Acquire::NotPossible;
    };
    bool locked = false, everLocked = false; // this attempt, any attempt
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (std::exchange(locked, false))
            std::this_thread::sleep_for(std::chrono::milliseconds(kFirstWaitMs << (attempt - 1)));
        Opened f = openMarker(path, Mode::Write);
        Owned old; // closed after the new marker is locked
        if (f.handle == -1 && f.fail == Fail::NoRights && pathId(path).valid) {
            // A marker we may not write (another user's): it is put aside only
            // when nobody holds it, and stays locked by us while it is replaced.
            old.handle = openMarker(path, Mode::Read).handle;
            if (old.handle != -1 && lockHandle(old.handle, true) == Lock::Busy) {
                locked = everLocked = true;
                continue;
            }
            // Locked only after another program had put its own in its place.
            if (old.handle != -1 && !sameFile(fileId(old.handle), pathId(path)))
                continue;
            const Fail removed = removeFile(path);
            f = removed == Fail::None || removed == Fail::NotFound
                    ? openMarker(path, Mode::CreateNew)
                    : Opened{-1, removed, QString()};
            if (f.fail == Fail::Exists)
                continue;
        }
        if (f.handle == -1)
            return notPossible(reason(f.fail, path, f.detail));
        Owned mine(f.handle);
        const Lock lock = lockHandle(mine.handle, true);
        if (lock == Lock::Busy) {
            locked = everLocked = true;
            continue;
        }
        // The name may have been given to another file between open and lock.
        if (!sameFile(fileId(mine.handle), pathId(path)))
            continue;
        QString detail;
        if (!writeContent(mine.handle, markerText(m_self, now), &detail)) {
            removeFile(path);
            return notPossible(reason(Fail::Other, path, detail));
        }
        m_handle = std::exchange(mine.handle, -1);
        m_path = path;
        m_locked = lock == Lock::Got;
        return Acquire::Ok;
    }
    // Others kept taking it, or somebody keeps replacing it.
    if (everLocked)
        return Acquire::HeldLive;
    return notPossible(QStringLiteral("Die Datei %1 wird laufend von einem anderen Programm "
                                      "ersetzt.")
                           .arg(QDir::toNativeSeparators(path)));
}

void LibraryMarker::release() {
    if (held() && sameFile(fileId(m_handle), pathId(m_path)))
        removeFile(m_path);
    abandon();
}

void LibraryMarker::abandon() {
    if (!held())
        return;
    closeHandle(m_handle);
    m_handle = -1;
    m_path.clear();
    m_locked = false;
}
