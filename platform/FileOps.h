#pragma once
// The file operations the data file, its backups and the temporary files are
// built on. Everything goes through this interface so a test can make any
// single step fail (cannot create, cannot write, cannot flush, cannot rename).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Where a file lies on the disk, and its size and last-write time as the
// file system says them now. Two names with the same volume and file number
// are one file at that moment; whether a file is still the one read earlier
// is told by its content (ContentStamp): FAT, exFAT, FUSE file systems and
// some shares give an unchanged file another number after a remount or when
// the system has forgotten its entry. Links are followed.
struct FileIdentity {
    bool exists = false;
    quint64 device = 0, inode = 0; // volume and file number
    qint64 size = 0;
    qint64 modifiedNs = 0; // last-write time, nanoseconds since 1970 (UTC)
    bool operator==(const FileIdentity &) const = default;
};

// What a file holds: its size and a 64-bit hash of its bytes. It stays while
// the file holds the same bytes, wherever the file system puts them.
struct ContentStamp {
    bool exists = false;
    qint64 size = 0; // -1: there, but it could not be read
    quint64 hash = 0;
    // Where and when the file was last seen holding these bytes, for a quick
    // look (see StillHolds); not part of what the file holds.
    FileIdentity seenAs;
    bool operator==(const ContentStamp &o) const {
        return exists == o.exists && size == o.size && hash == o.hash;
    }
    static ContentStamp of(const QByteArray &data);
};

// A fast hash of the bytes (not for secrets: anyone can make two files
// with one hash; it tells a file from another one saved in its place).
quint64 ContentHash(const QByteArray &data);

// A file opened for writing (created or emptied).
class FileWriter {
public:
    virtual ~FileWriter() = default;
    virtual bool write(const QByteArray &data) = 0;
    // Pushes the file's buffers to the disk.
    virtual bool flush() = 0;
    virtual bool close() = 0;
};

class FileOps {
public:
    virtual ~FileOps() = default;

    // Creates (or empties) the file; nullptr when that is impossible.
    virtual std::unique_ptr<FileWriter> create(const QString &path) = 0;
    // Creates the file only when nothing of that name is there (in one step:
    // of two programs trying at once, one gets it); nullptr otherwise.
    virtual std::unique_ptr<FileWriter> createNew(const QString &path) = 0;
    // The whole content; nullopt when the file cannot be opened or read.
    virtual std::optional<QByteArray> readAll(const QString &path) = 0;
    virtual bool exists(const QString &path) = 0;
    virtual bool isDir(const QString &path) = 0;
    // Deleting a file that does not exist counts as success.
    virtual bool remove(const QString &path) = 0;
    // Moves a file; refuses when the target exists.
    virtual bool rename(const QString &from, const QString &to) = 0;
    // Moves a file over an existing target in one step: at every instant the
    // name `to` holds either the old or the new file.
    virtual bool replace(const QString &from, const QString &to) = 0;
    // Gives the file `from` the second name `to` (a hard link); false where the
    // file system does not allow it or `to` exists.
    virtual bool link(const QString &from, const QString &to) = 0;
    // Sets the last-write time (local time).
    virtual bool setLastModified(const QString &path, const QDateTime &time) = 0;
    // Last-write time in local time; invalid when the file does not exist.
    virtual QDateTime lastModified(const QString &path) = 0;
    // Names (without folder) of the ordinary files in a folder.
    virtual QStringList listFiles(const QString &dir) = 0;
    // Names (without folder) of the folders in a folder.
    virtual QStringList listFolders(const QString &dir) = 0;
    // Creates a folder (its parent must exist); false when that failed or
    // something of that name is already there.
    virtual bool makeFolder(const QString &path) = 0;
    // The folder exists and its content can be listed and reached; a folder
    // the user may not read is no empty folder.
    virtual bool isReadableDir(const QString &path) = 0;
    // Flushes the folder that holds `path` to the disk, so that a rename into
    // it survives a power cut.
    virtual bool syncFolder(const QString &path) = 0;
    // Gives `newFile` the permission bits of `oldFile`, and its group where
    // the process may; nothing happens when `oldFile` does not exist.
    virtual void copyIdentity(const QString &oldFile, const QString &newFile) = 0;
    // The file (or folder) `path` leads to; exists is false when there is none.
    virtual FileIdentity identity(const QString &path) = 0;
};

// The real file system.
class QtFileOps : public FileOps {
public:
    std::unique_ptr<FileWriter> create(const QString &path) override;
    std::unique_ptr<FileWriter> createNew(const QString &path) override;
    std::optional<QByteArray> readAll(const QString &path) override;
    bool exists(const QString &path) override;
    bool isDir(const QString &path) override;
    bool remove(const QString &path) override;
    bool rename(const QString &from, const QString &to) override;
    bool replace(const QString &from, const QString &to) override;
    bool link(const QString &from, const QString &to) override;
    bool setLastModified(const QString &path, const QDateTime &time) override;
    QDateTime lastModified(const QString &path) override;
    QStringList listFiles(const QString &dir) override;
    QStringList listFolders(const QString &dir) override;
    bool makeFolder(const QString &path) override;
    bool isReadableDir(const QString &path) override;
    bool syncFolder(const QString &path) override;
    void copyIdentity(const QString &oldFile, const QString &newFile) override;
    FileIdentity identity(const QString &path) override;
};

// What `path` holds now; exists is false when there is no file.
ContentStamp ReadStamp(FileOps &ops, const QString &path);
// `path` holds exactly what `stamp` says. A file of another size does not; a
// file untouched since it was seen holding the bytes does (the same volume,
// file number, size and last-write time, that time kept to a fraction of a
// second: nothing wrote to it, and nothing was put in its place, since); any
// other is read and its bytes decide. A file that is not there holds
// nothing. Where the bytes decide, `stamp` notes where it saw them.
bool StillHolds(FileOps &ops, const QString &path, ContentStamp &stamp);

// One shared instance of the real file system.
FileOps &DefaultFileOps();

// Two names of one file or folder as the file system resolves them (links,
// and on Windows another case or another way to the same share); names of
// things that do not exist are compared as absolute paths.
bool SameOnDisk(FileOps &ops, const QString &a, const QString &b);

// The file a save of `path` replaces: a symbolic link is followed to its
// target, so that saving keeps the link (and writes where it points).
QString FollowLinks(const QString &path);
// When `path` is a symbolic link whose target is not there (a share that is
// not mounted), the target it leads to; else empty.
QString DanglingLinkTarget(const QString &path);

// Puts the finished file `neu` in the place of `target` (which it replaces
// when present, keeping its permission bits and group) and flushes the folder.
// False when the rename or the flush failed; `neu` is then left for the caller.
bool PutInPlace(FileOps &ops, const QString &neu, const QString &target);

// Writes `data` to `path` so that `path` is never left half-written: the bytes
// go to path + ".neu" first, are flushed to the disk, and the finished file
// then replaces `path` in one step (through a symbolic link, keeping the old
// file's permission bits and group; the folder is flushed too). On failure the partial file is
// removed and `path` is untouched. The ".neu" file is this write's alone
// (see CreateWorkingFile); while another one stays there, nothing is written.
bool WriteFileSafely(FileOps &ops, const QString &path, const QByteArray &data);
// Writes and flushes `data` into `path` (created or emptied); on failure the
// partial file is removed.
bool WriteNewFile(FileOps &ops, const QString &path, const QByteArray &data);

// Writes and flushes `data` into the working file `path` of a save, which
// is created only where none is: two programs never write into one working
// file. One that is there is waited for up to `waitMs` (another program's
// save renames it away when done). False when it stays (`busy` is then set)
// or when writing failed (the partial file is removed).
bool WriteWorkingFile(FileOps &ops, const QString &path, const QByteArray &data, int waitMs,
                      bool *busy = nullptr);

// Gives the content of `from` the new name `to` (which must not exist) and
// leaves `from` as it is: a hard link where the file system allows it, else a
// copy written under a temporary name, flushed, given the permission bits,
// group and last-write time of `from`, and renamed to `to`. False when `to`
// could not be made; nothing is left behind then.
bool KeepCopy(FileOps &ops, const QString &from, const QString &to);
