#include "platform/LibraryMarker.h"

#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <atomic>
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
// A marker left at an ordinary end while temporary files of the library
// stay in the folder (declined ones, or ones a failed save could not take
// in): it names them and nobody holds it.
const char kLeftLine[] = "LQT: Zwischendateien dieser Buchdatei.";
const QString kTempKey = QStringLiteral("Zwischendatei");
// What its run set aside into a found folder or under a name of its own
// ("Beiseitegelegt=" and the path), until the user was told.
const QString kAsideKey = QStringLiteral("Beiseitegelegt");
// A temporary file written by a run that had no library (it started without
// data and saved none yet): its book set was made from nothing, so it never
// replaces the set of a library read later by itself.
const QString kWithoutLibraryKey = QStringLiteral("OhneBuchdatei");
// The library was restored from a file its history did not know, and its
// backups wait to be set aside: the file's path, under the first key where
// a history could be read then.
const QString kRestoredKey = QStringLiteral("Wiederhergestellt");
const QString kRestoredNoHistoryKey = QStringLiteral("WiederhergestelltOhneVerlauf");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
// How often a lock is tried: a program that only looks holds it for an
// instant, so a lock is taken for a holder's only when it stays (the waits add
// up to 150 ms).
constexpr int kAttempts = 5;
constexpr int kFirstWaitMs = 10;
// A marker is a few lines and the names of the temporary files its run
// wrote; what is beyond this is no marker of ours.
constexpr int kMaxRead = 65536;

LibraryMarker::WriteFault &writeFault() {
    static LibraryMarker::WriteFault fault;
    return fault;
}
// The write of `path` is to fail (a test's full disk).
bool faulted(LibraryMarker::Write what, const QString &path) {
    return writeFault() && writeFault()(what, path);
}
const QString kNoSpace = QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");

void waitBeforeAttempt(int attempt) {
    if (attempt > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(kFirstWaitMs << (attempt - 1)));
}

QString oneLine(QString s) {
    return s.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QByteArray keyLine(const QString &key, const QString &value) {
    return (key + u'=' + oneLine(value) + u'\n').toUtf8();
}

QByteArray linesOf(const QString &key, const QStringList &values) {
    QByteArray lines;
    for (const QString &v : values)
        lines += keyLine(key, v);
    return lines;
}

QByteArray markerHead(const MarkerSelf &self, const QDateTime &now) {
    return QStringLiteral("%1\nComputer=%2\nBenutzer=%3\nSeit=%4\nProzess=%5\n")
        .arg(QString::fromLatin1(kFirstLine), oneLine(self.computer), oneLine(self.user),
             now.toLocalTime().toString(kTimeFormat), QString::number(self.process))
        .toUtf8();
}

QByteArray leftText(const QStringList &temps, const QStringList &withoutLibrary) {
    return QByteArray(kLeftLine) + '\n' + linesOf(kTempKey, temps) +
           linesOf(kWithoutLibraryKey, withoutLibrary);
}

// Those of `names` that are also in `temps`.
QStringList among(const QStringList &names, const QStringList &temps) {
    QStringList kept;
    for (const QString &n : names)
        if (temps.contains(n))
            kept << n;
    return kept;
}

// The values of the lines `key` of a marker: the temporary files it names,
// what its run set aside.
QStringList parseLines(const QByteArray &text, const QString &key = kTempKey) {
    QStringList names;
    const QString prefix = key + u'=';
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QString name =
            line.startsWith(prefix) ? line.mid(prefix.size()).trimmed() : QString();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

std::optional<LibraryMarker::BackupsWaiting> parseWaiting(const QByteArray &text) {
    for (const bool history : {true, false})
        if (const QStringList restored =
                parseLines(text, history ? kRestoredKey : kRestoredNoHistoryKey);
            !restored.isEmpty())
            return LibraryMarker::BackupsWaiting{restored.first(), history};
    return std::nullopt;
}

QByteArray waitingLines(const std::optional<LibraryMarker::BackupsWaiting> &waiting) {
    if (!waiting)
        return {};
    return keyLine(waiting->besideHistory ? kRestoredKey : kRestoredNoHistoryKey,
                   waiting->restored);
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
// Read: an existing file, following links. Write: an existing file, never
// through a link. CreateNew: a file not there yet.
enum class Mode { Read, Write, CreateNew };
enum class Lock { Got, Busy, Unsupported };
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
qint64 currentProcess() {
    return qint64(GetCurrentProcessId());
}
Fail classify(DWORD e) {
    static const std::pair<DWORD, Fail> kinds[] = {
        {ERROR_FILE_NOT_FOUND, Fail::NotFound}, {ERROR_PATH_NOT_FOUND, Fail::NotFound},
        {ERROR_BAD_NETPATH, Fail::NotFound},    {ERROR_ACCESS_DENIED, Fail::NoRights},
        {ERROR_WRITE_PROTECT, Fail::ReadOnly},  {ERROR_FILE_EXISTS, Fail::Exists},
        {ERROR_ALREADY_EXISTS, Fail::Exists}};
    return kindOf(e, kinds);
}
Fail lastError(QString *detail) {
    const DWORD e = GetLastError();
    if (detail)
        *detail = qt_error_string(int(e));
    return classify(e);
}
Opened openMarker(const QString &path, Mode mode) {
    const DWORD access = mode == Mode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD how = mode == Mode::CreateNew ? CREATE_NEW : OPEN_EXISTING;
    HANDLE f = CreateFileW(native(path).c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, how,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE)
        return {reinterpret_cast<qintptr>(f), Fail::None, QString()};
    Opened r;
    r.fail = lastError(&r.detail);
    return r;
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
// The file still has a name (it was neither removed nor replaced).
bool stillNamed(qintptr handle) {
    FILE_STANDARD_INFO info = {};
    if (!GetFileInformationByHandleEx(h(handle), FileStandardInfo, &info, sizeof info))
        return true;
    return !info.DeletePending && info.NumberOfLinks > 0;
}
bool pathExists(const QString &path) {
    return GetFileAttributesW(native(path).c_str()) != INVALID_FILE_ATTRIBUTES;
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
    lastError(detail);
    return false;
}
// Over the file's bytes from its start, then cut to the data's length.
bool overwriteContent(qintptr handle, const QByteArray &data) {
    OVERLAPPED at = {};
    DWORD written = 0;
    LARGE_INTEGER end;
    end.QuadPart = data.size();
    return WriteFile(h(handle), data.constData(), DWORD(data.size()), &written, &at) &&
           written == DWORD(data.size()) &&
           SetFilePointerEx(h(handle), end, nullptr, FILE_BEGIN) && SetEndOfFile(h(handle)) &&
           FlushFileBuffers(h(handle));
}
// Adds to the end of the file; not flushed (see recordTemp).
bool appendContent(qintptr handle, qint64 offset, const QByteArray &data) {
    OVERLAPPED at = {};
    at.Offset = DWORD(offset & 0xffffffff);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD written = 0;
    return WriteFile(h(handle), data.constData(), DWORD(data.size()), &written, &at) &&
           written == DWORD(data.size());
}
Fail removeFile(const QString &path) {
    return DeleteFileW(native(path).c_str()) ? Fail::None : lastError(nullptr);
}
// Exists when `to` is there already.
Fail linkFile(const QString &from, const QString &to, QString *detail) {
    return CreateHardLinkW(native(to).c_str(), native(from).c_str(), nullptr) ? Fail::None
                                                                              : lastError(detail);
}
Fail replaceFile(const QString &from, const QString &to, QString *detail) {
    return MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_REPLACE_EXISTING)
               ? Fail::None
               : lastError(detail);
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
qint64 currentProcess() {
    return qint64(::getpid());
}
// ELOOP: a symbolic link in the marker's place, which is never written through.
Fail classify(int e) {
    static const std::pair<int, Fail> kinds[] = {
        {ENOENT, Fail::NotFound}, {ENOTDIR, Fail::NotFound}, {EACCES, Fail::NoRights},
        {EPERM, Fail::NoRights},  {ELOOP, Fail::NoRights},   {EROFS, Fail::ReadOnly},
        {EEXIST, Fail::Exists}};
    return kindOf(e, kinds);
}
Fail lastError(QString *detail) {
    const int e = errno;
    if (detail)
        *detail = qt_error_string(e);
    return classify(e);
}
Opened openMarker(const QString &path, Mode mode) {
    const int flags = mode == Mode::Read    ? O_RDONLY
                      : mode == Mode::Write ? O_RDWR | O_NOFOLLOW
                                            : O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
    if (fd >= 0)
        return {fd, Fail::None, QString()};
    Opened r;
    r.fail = lastError(&r.detail);
    return r;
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
// The file still has a name (it was neither removed nor replaced).
bool stillNamed(qintptr handle) {
    struct stat st;
    return ::fstat(int(handle), &st) != 0 || st.st_nlink > 0;
}
bool pathExists(const QString &path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
QByteArray readHead(qintptr handle) {
    QByteArray buf(kMaxRead, '\0');
    qsizetype got = 0;
    while (got < buf.size()) {
        const ssize_t n = ::pread(int(handle), buf.data() + got, size_t(buf.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    buf.truncate(got);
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
        lastError(detail);
    return ok;
}
// Over the file's bytes from its start, then cut to the data's length.
bool overwriteContent(qintptr handle, const QByteArray &data) {
    const int fd = int(handle);
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return ::ftruncate(fd, off_t(data.size())) == 0 && ::fsync(fd) == 0;
}
// Adds to the end of the file; not flushed (see recordTemp).
bool appendContent(qintptr handle, qint64 offset, const QByteArray &data) {
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::pwrite(int(handle), data.constData() + done, size_t(data.size() - done),
                                   off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
Fail removeFile(const QString &path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? Fail::None : lastError(nullptr);
}
// Exists when `to` is there already.
Fail linkFile(const QString &from, const QString &to, QString *detail) {
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? Fail::None
               : lastError(detail);
}
Fail replaceFile(const QString &from, const QString &to, QString *detail) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? Fail::None
               : lastError(detail);
}
bool processExists(qint64 pid) {
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
#endif

// With LQT_NO_FILE_LOCKS set, as on a share that passes no locks on.
Lock lockFile(qintptr handle, bool exclusive) {
    if (!qEnvironmentVariableIsEmpty("LQT_NO_FILE_LOCKS"))
        return Lock::Unsupported;
    return lockHandle(handle, exclusive);
}

// Closes the file when it goes out of scope.
struct Owned {
    qintptr handle = -1;
    explicit Owned(qintptr h = -1) : handle(h) {}
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    ~Owned() { reset(); }
    qintptr take() { return std::exchange(handle, -1); }
    void reset() { closeHandle(take()); }
};

// What is under the marker's name now; empty when nothing is there or it
// cannot be read.
QByteArray readMarker(const QString &path) {
    const Owned file(openMarker(path, Mode::Read).handle);
    return file.handle == -1 ? QByteArray() : readHead(file.handle);
}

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

using Acquire = LibraryMarker::Acquire;
// What an attempt to write the marker came to; on Ok the caller owns the
// marker's handle.
struct Outcome {
    Acquire result = Acquire::HeldLive;
    qintptr handle = -1;
    bool locked = false;
    QString why;       // when NotPossible
    bool took = false; // an existing marker was replaced
};
Outcome heldLive() {
    return {Acquire::HeldLive, -1, false, QString(), false};
}
Outcome notPossible(Fail fail, const QString &path, const QString &detail) {
    return {Acquire::NotPossible, -1, false, reason(fail, path, detail), false};
}

// This program's marker text in a file of its own beside the marker, locked
// and on the disk, to be given the marker's name. Removed when it goes out of
// scope still under its own name.
struct Working {
    QString path;
    Owned file;
    Lock lock = Lock::Unsupported;
    Working() = default;
    Working(const Working &) = delete;
    Working &operator=(const Working &) = delete;
    ~Working() { drop(); }
    void drop() {
        if (!path.isEmpty())
            removeFile(std::exchange(path, QString()));
    }
};
Fail makeWorking(Working &w, const QString &marker, const QByteArray &text, QString *detail) {
    static std::atomic<int> serial{0};
    const QString path =
        QStringLiteral("%1.%2-%3.neu").arg(marker).arg(currentProcess()).arg(++serial);
    if (faulted(LibraryMarker::Write::Create, path)) {
        *detail = kNoSpace;
        return Fail::Other;
    }
    Opened f = openMarker(path, Mode::CreateNew);
    if (f.fail == Fail::Exists) { // left by an ended program that had this number
        removeFile(path);
        f = openMarker(path, Mode::CreateNew);
    }
    if (f.handle == -1) {
        *detail = f.detail;
        return f.fail;
    }
    w.path = path;
    w.file.handle = f.handle;
    w.lock = lockFile(f.handle, true);
    if (faulted(LibraryMarker::Write::Content, path)) {
        *detail = kNoSpace;
        return Fail::Other;
    }
    return writeContent(f.handle, text, detail) ? Fail::None : Fail::Other;
}

// Where there are no hard links (FAT, some shares): the marker is created
// under its own name, exclusively, and written while it is locked.
Outcome createInPlace(const QString &path, const QByteArray &text) {
    if (faulted(LibraryMarker::Write::Create, path))
        return notPossible(Fail::Other, path, kNoSpace);
    const Opened f = openMarker(path, Mode::CreateNew);
    if (f.fail == Fail::Exists)
        return heldLive();
    if (f.handle == -1)
        return notPossible(f.fail, path, f.detail);
    Owned mine(f.handle);
    // A program that looks at the new, still empty marker holds its lock for
    // an instant; one that keeps it is taking it over.
    Lock lock = Lock::Busy;
    for (int attempt = 0; lock == Lock::Busy && attempt < kAttempts; ++attempt) {
        waitBeforeAttempt(attempt);
        lock = lockFile(mine.handle, true);
    }
    if (lock == Lock::Busy)
        return heldLive();
    QString detail = kNoSpace;
    if (faulted(LibraryMarker::Write::Content, path) || !writeContent(mine.handle, text, &detail)) {
        removeFile(path);
        return notPossible(Fail::Other, path, detail);
    }
    return {Acquire::Ok, mine.take(), lock == Lock::Got, QString(), false};
}

// A marker where there is none: complete and locked before it has the name,
// which it gets only when no other program was quicker.
Outcome createMarker(const QString &path, const QByteArray &text) {
    Working w;
    QString detail;
    if (const Fail f = makeWorking(w, path, text, &detail); f != Fail::None)
        return notPossible(f, path, detail);
    const Fail linked = faulted(LibraryMarker::Write::Name, path) ? Fail::Other
                                                                  : linkFile(w.path, path, &detail);
    w.drop();
    if (linked == Fail::None)
        return {Acquire::Ok, w.file.take(), w.lock == Lock::Got, QString(), false};
    if (linked == Fail::Exists)
        return heldLive();
    // No hard links here, it seems; any other trouble shows again.
    w.file.reset();
    return createInPlace(path, text);
}

// Replaces the marker that still holds `seen`, holding its lock meanwhile.
Outcome takeOver(const QString &path, const QByteArray &seen, const QByteArray &text) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        waitBeforeAttempt(attempt);
        Opened f = openMarker(path, Mode::Write);
        if (f.fail == Fail::NoRights) // another user's, or a link: it is read to be locked
            f = openMarker(path, Mode::Read);
        if (f.fail == Fail::NotFound)
            return createMarker(path, text); // removed meanwhile
        // One this user may not read is replaced without its lock.
        if (f.handle == -1 && (f.fail != Fail::NoRights || !pathExists(path)))
            return notPossible(f.fail, path, f.detail);
        Owned old(f.handle); // locked until the new marker has the name
        if (old.handle != -1) {
            if (lockFile(old.handle, true) == Lock::Busy)
                continue;
            // Released or replaced before the lock was got: look again.
            if (!stillNamed(old.handle))
                continue;
        }
        if (readMarker(path) != seen)
            return heldLive(); // another program took it or put its own in its place

        Working w;
        QString detail;
        if (const Fail e = makeWorking(w, path, text, &detail); e != Fail::None)
            return notPossible(e, path, detail);
        Fail replaced = faulted(LibraryMarker::Write::Name, path)
                            ? Fail::Other
                            : replaceFile(w.path, path, &detail);
        if (replaced != Fail::None && old.handle != -1) {
            old.reset(); // a system that replaces no open file
            replaced = replaceFile(w.path, path, &detail);
        }
        if (replaced != Fail::None)
            return notPossible(replaced, path, detail);
        w.path.clear(); // it is the marker now
        return {Acquire::Ok, w.file.take(), w.lock == Lock::Got, QString(), true};
    }
    return heldLive(); // the lock stayed held
}
} // namespace

bool MarkerHolder::isEmpty() const {
    return computer.isEmpty() && user.isEmpty() && !since.isValid() && process == 0;
}

MarkerSelf MarkerSelf::current() {
    return {QSysInfo::machineHostName(), loginName(), currentProcess()};
}

LibraryMarker::LibraryMarker(MarkerSelf self) : m_self(std::move(self)) {}

void LibraryMarker::setWriteFault(WriteFault fault) {
    writeFault() = std::move(fault);
}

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
    const Opened f = openMarker(path, Mode::Read);
    if (f.handle == -1) {
        // There but not to be looked into: nobody can say whose it is. In a
        // folder that may not be searched nothing is seen at all: that is no
        // marker (nor can one be written there).
        if (f.fail != Fail::NotFound && pathExists(path))
            r.state = State::HeldUnverifiable;
        return r;
    }
    Lock lock;
    {
        const Owned file(f.handle); // closing gives a shared lock back at once
        lock = lockFile(file.handle, false);
        r.content = readHead(file.handle);
    }
    r.holder = parseMarker(r.content);
    r.tempFiles = parseLines(r.content);
    r.withoutLibrary = parseLines(r.content, kWithoutLibraryKey);
    if (held() && path == m_path && r.content == m_text)
        return r; // this object's own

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
    return acquire(dataFile, now, probe(dataFile), error);
}

LibraryMarker::Acquire LibraryMarker::acquire(const QString &dataFile, const QDateTime &now,
                                              const Probe &seen, QString *error) {
    const QString path = markerPath(dataFile);
    if (held()) {
        if (path == m_path)
            return Acquire::Ok;
        release();
    }
    // The temporary files a marker taken over names (its program ended
    // without saving them) are this library's: the new one names them too.
    const QStringList temps = seen.state == State::Free ? QStringList() : parseLines(seen.content);
    // ... and so is what it set aside and did not say: noted on until this
    // run says it.
    const QStringList aside =
        seen.state == State::Free ? QStringList() : parseLines(seen.content, kAsideKey);
    const QStringList withoutLibrary =
        seen.state == State::Free ? QStringList()
                                  : among(parseLines(seen.content, kWithoutLibraryKey), temps);
    // ... and the backups that wait to be set aside.
    const std::optional<BackupsWaiting> waiting =
        seen.state == State::Free ? std::nullopt : parseWaiting(seen.content);
    const QByteArray head = markerHead(m_self, now);
    const QByteArray text = head + linesOf(kTempKey, temps) +
                            linesOf(kWithoutLibraryKey, withoutLibrary) +
                            linesOf(kAsideKey, aside) + waitingLines(waiting);
    Outcome got =
        seen.state == State::Free ? createMarker(path, text) : takeOver(path, seen.content, text);
    // Where no locks keep others out, one may have put its own in its place.
    if (got.result == Acquire::Ok && readMarker(path) != text) {
        closeHandle(got.handle);
        got = heldLive();
    }
    if (got.result == Acquire::NotPossible && error)
        *error = got.why;
    if (got.result != Acquire::Ok)
        return got.result;
    m_handle = got.handle;
    m_path = path;
    m_head = head;
    m_text = text;
    m_temps = temps;
    m_withoutLibrary = withoutLibrary;
    m_aside = aside;
    m_waiting = waiting;
    m_replaced = got.took ? seen.content : QByteArray();
    m_locked = got.locked;
    return Acquire::Ok;
}

QStringList LibraryMarker::tempFilesThere() const {
    QStringList there;
    const QDir folder = QFileInfo(m_path).absoluteDir();
    for (const QString &name : m_temps)
        if (pathExists(folder.filePath(name)) || pathExists(folder.filePath(name + ".neu")))
            there << name;
    return there;
}

bool LibraryMarker::pruneTempFiles() {
    return !held() || setTempFiles(tempFilesThere());
}

void LibraryMarker::release() {
    if (held() && readMarker(m_path) == m_text) {
        const QStringList keep = tempFilesThere();
        // Temporary files of the library stay: the marker stays to name
        // them, held by nobody (and so do backups that wait to be set
        // aside). Where no new file can be written (a full disk), it is
        // rewritten where it lies; where even that fails, it stays as it
        // is: another program then asks whether this one still runs, which
        // is better than a temporary file nobody names.
        if (keep.isEmpty() && !m_waiting)
            removeFile(m_path);
        else if (const QByteArray left =
                     leftText(keep, among(m_withoutLibrary, keep)) + waitingLines(m_waiting);
                 !replaceText(left, false))
            rewriteInPlace(left);
    }
    abandon();
}

bool LibraryMarker::rewriteInPlace(const QByteArray &text) {
    // Over the bytes it has, then cut to the new length: a text no longer
    // than the old one needs no block that is not the file's already.
    const auto put = [this](const QByteArray &t) {
        return !faulted(Write::Content, m_path) && overwriteContent(m_handle, t);
    };
    if (put(text)) {
        m_text = text;
        return true;
    }
    put(m_text);
    return false;
}

bool LibraryMarker::appendLine(const QString &key, const QString &value, QStringList &values) {
    if (!held())
        return false;
    if (values.contains(value))
        return true;
    // Appended to the held marker, without a flush of its own: a program
    // that ends finds it in the marker all the same; only when the system
    // itself goes down before the file is on the disk may the line be lost
    // (a temporary file that no marker names is then kept, not given to
    // another library). A line cut off by that names nothing.
    const QByteArray line = keyLine(key, value);
    if (readMarker(m_path) != m_text || faulted(Write::Append, m_path) ||
        !appendContent(m_handle, m_text.size(), line))
        return false;
    m_text += line;
    values << value;
    return true;
}

bool LibraryMarker::recordTemp(const QString &name, bool withoutLibrary) {
    return appendLine(kTempKey, name, m_temps) &&
           (!withoutLibrary || appendLine(kWithoutLibraryKey, name, m_withoutLibrary));
}

bool LibraryMarker::recordAside(const QString &path) {
    return appendLine(kAsideKey, path, m_aside);
}

bool LibraryMarker::asideSaid() {
    if (!held() || m_aside.isEmpty())
        return true;
    if (!replaceText(textWith(m_temps, {}), true))
        return false;
    m_aside.clear();
    return true;
}

bool LibraryMarker::recordBackupsWaiting(const BackupsWaiting &waiting) {
    if (!held())
        return false;
    if (m_waiting == waiting)
        return true;
    const std::optional<BackupsWaiting> before = std::exchange(m_waiting, waiting);
    if (replaceText(textWith(m_temps, m_aside), true))
        return true;
    m_waiting = before;
    return false;
}

bool LibraryMarker::backupsSetAside() {
    if (!held() || !m_waiting)
        return true;
    const std::optional<BackupsWaiting> before = std::exchange(m_waiting, std::nullopt);
    if (replaceText(textWith(m_temps, m_aside), true))
        return true;
    m_waiting = before;
    return false;
}

QStringList LibraryMarker::tempFilesNamedIn(const QString &marker) {
    return parseLines(readMarker(marker));
}

QStringList LibraryMarker::asideByRunTakenOver() const {
    return parseLines(m_replaced, kAsideKey);
}

bool LibraryMarker::setTempFiles(const QStringList &names) {
    if (!held())
        return false;
    if (names == m_temps)
        return true;
    if (!replaceText(textWith(names, m_aside), true))
        return false;
    m_temps = names;
    m_withoutLibrary = among(m_withoutLibrary, names);
    return true;
}

QByteArray LibraryMarker::textWith(const QStringList &temps, const QStringList &aside) const {
    return m_head + linesOf(kTempKey, temps) +
           linesOf(kWithoutLibraryKey, among(m_withoutLibrary, temps)) + linesOf(kAsideKey, aside) +
           waitingLines(m_waiting);
}

bool LibraryMarker::replaceText(const QByteArray &text, bool keepHeld) {
    // Complete under a name of its own first, then in the marker's place,
    // locked before it has the name.
    if (readMarker(m_path) != m_text)
        return false;
    Working w;
    QString detail;
    if (makeWorking(w, m_path, text, &detail) != Fail::None ||
        faulted(Write::Name, m_path) || replaceFile(w.path, m_path, &detail) != Fail::None)
        return false;
    w.path.clear(); // it is the marker now
    if (!keepHeld)
        return true; // its lock goes with the working file
    closeHandle(m_handle);
    m_handle = w.file.take();
    m_locked = w.lock == Lock::Got;
    m_text = text;
    return true;
}

void LibraryMarker::giveBack() {
    if (m_replaced.isEmpty() || !held()) {
        release();
        return;
    }
    // What was there goes back the way a marker is written.
    replaceText(m_replaced, false);
    abandon();
}

void LibraryMarker::abandon() {
    if (!held())
        return;
    closeHandle(m_handle);
    m_handle = -1;
    m_path.clear();
    m_head.clear();
    m_text.clear();
    m_temps.clear();
    m_withoutLibrary.clear();
    m_aside.clear();
    m_waiting.reset();
    m_replaced.clear();
    m_locked = false;
}
