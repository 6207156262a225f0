/*
 * Finds and classifies the files a library leaves in its data folder and words the German messages
 * shown about them. Regular expressions for backup chains, set-aside names, temporary files and
 * found folders are built from the globals' library name and shared by the scanners.
 * LibrariesInFolder groups a folder's files into libraries, and FindDataFileCandidates gathers
 * backups, new files and second copies, sorts them newest first and reads each to keep only
 * complete images. KindOfLibraryFile tells what one path is, the Free...Name helpers pick unused
 * names for what is set aside, and the text builders turn DataFileFindings into the restore
 * question. Listing, reading, renaming and removing go through the FileOps passed in.
 */
#include "records/DataFileCandidates.h"

#include "platform/FileOps.h"
#include "platform/Wildcard.h"
#include "records/DataFile.h"
#include "records/Globals.h"
#include "records/LibraryHistory.h"
#include "records/TempFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// The new file sits beside the file the standard path resolves to, so for a linked standard file
// it lies next to the link's target, not next to the link.
QString StandardNewFile(const TGlobals &g) {
    return FollowLinks(g.StandardFilePath()) + NewFileSuffix();
}

// Day, month and four-digit year, then 24-hour time to the second; milliseconds are not shown,
// which is why listed times pass through WholeSeconds before they are stored.
QString FileStamp(const QDateTime &t) {
    return t.toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss"));
}

// Subtracts the millisecond part, so 10:30:05.750 becomes 10:30:05.000; sorting uses the full
// times, and only the times stored in the findings are cut to what FileStamp shows.
QDateTime WholeSeconds(const QDateTime &t) {
    return t.addMSecs(-t.time().msec());
}

namespace {
// Cuts at the last dot: "Biblioth.alt.bd" gives "Biblioth.alt", a name without a dot comes back
// whole, and ".bd" gives an empty string.
QString withoutExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.left(dot) : name;
}

// Keeps the dot: "Biblioth.bd" gives ".bd"; without a dot the result is empty, so asideNames then
// demands nothing after the tag.
QString extensionOf(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.mid(dot) : QString();
}

// The end of a backup's name: ".~01" ... or ".~ A" ..., then ".alt" for an
// oldest backup a save had set aside (captured: the slot, ".alt").
const QString kChainSuffix = QStringLiteral("\\.~(\\d\\d| [A-Z])(\\.alt)?$");

// A backup of any library (captured: its base, the slot, ".alt").
const QRegularExpression &anyBackupName() {
    // The greedy base backtracks until the suffix matches, so with this prefix the base is capture
    // 1, the slot capture 2 and ".alt" capture 3: "Biblioth.~07.alt" captures "Biblioth", "07" and
    // ".alt".
    static const QRegularExpression chain(QStringLiteral("^(.+)") + kChainSuffix);
    return chain;
}

// A booking's temporary file ("~AB000012.tmp", "~Sondr.tmp"): no library's name.
bool isTempName(const QString &name) {
    // Exactly five or eight characters between "~" and ".tmp" ("AB000012" has eight, "Sondr"
    // five); the match is case-sensitive.
    static const QRegularExpression temp(QStringLiteral("^~(.{5}|.{8})\\.tmp$"));
    return temp.match(name).hasMatch();
}

// Backups of both chains, and an oldest backup a save had set aside.
QRegularExpression backupNames(const TGlobals &g) {
    // Only the file-name part of the backup base is used, escaped so its dots are literal; because
    // the escaped base adds no group, the slot is capture 1 and ".alt" capture 2 here.
    const QString base = QFileInfo(g.GetBackupBaseName()).fileName();
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(base) +
                              kChainSuffix);
}

// "Biblioth_gefunden.bd", "Biblioth_unlesbar2.bd", a standard file another
// one replaced while it held another program's data ("Biblioth_ersetzt.bd"), ..., and the data a
// save kept in a file of its own when another program had saved the library:
// "Biblioth_von_PC-BIB1_2026-12-13_10-30-00.bd".
QRegularExpression asideNames(const TGlobals &g) {
    // The digits after the tag are optional ("Biblioth_gefunden.bd", "Biblioth_gefunden3.bd"), and
    // "von_" takes anything up to the extension. Name and extension are escaped and matched
    // case-sensitively, so "biblioth_gefunden.BD" is no aside name of "Biblioth.bd".
    return QRegularExpression(
        QStringLiteral("^") + QRegularExpression::escape(withoutExtension(g.DefName)) +
        QStringLiteral("_((gefunden|unlesbar|ersetzt)\\d*|von_.+)") +
        QRegularExpression::escape(extensionOf(g.DefName)) + QStringLiteral("$"));
}

// The found folders of the library `library` (its file's name) are named after it.
QString foundFolderPrefix(const QString &library) {
    // "Biblioth.bd" gives "Biblioth_gefunden_"; FreeFoundFolderName appends a time stamp, while
    // IsFoundFolderOf and FindDataFileCandidates match folders by this prefix alone.
    return withoutExtension(library) + QStringLiteral("_gefunden_");
}

// Among files of equal times: the new file, then the lettered chain from the
// highest letter down, then the numbered chain from the highest number down.
int chainRank(const QString &path) {
    // Lower ranks sort first. The new file gives 0; slot " Z" gives 100 and " A" 125; slot "99"
    // gives 200 and "01" 298; any other name 300; an ".alt" backup 400 whatever its slot. The
    // pattern has no base group here, so the slot is capture 1, and a name ending in the new-file
    // suffix is ranked before the chain is tried.
    static const QRegularExpression chain(kChainSuffix);
    if (path.endsWith(NewFileSuffix()))
        return 0;
    const QRegularExpressionMatch m = chain.match(path);
    if (!m.hasMatch())
        return 300;
    if (!m.captured(2).isEmpty())
        return 400;
    const QString slot = m.captured(1);
    if (slot.startsWith(u' '))
        return 100 + (u'Z' - slot.at(1).unicode());
    return 200 + (99 - slot.toInt());
}

// The name a candidate is listed with: inside the data folder relative to it.
QString shownName(const TGlobals &g, const QString &path) {
    // The folder is compared with a trailing "/", so a sibling whose name merely begins like the
    // data folder's ("Daten2" beside "Daten") is shown with its whole path; both results use
    // native separators.
    const QString folder = QDir(g.DatenPfad).absolutePath();
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (abs.startsWith(folder + u'/'))
        return QDir::toNativeSeparators(abs.mid(folder.size() + 1));
    return QDir::toNativeSeparators(abs);
}
} // namespace

// Two passes: markers, temporary files, backups and history files are handled in the first while
// plain files wait, so each plain file can join the entry of its base whatever order the folder
// lists them in. The result follows the QMap's key order.
FolderTraces LibrariesInFolder(FileOps &ops, const QString &folder) {
    const QRegularExpression &backup = anyBackupName();
    FolderTraces t;
    QMap<QString, LibraryTraces> byBase; // by the name without extension
    QStringList plain;
    const QString markerStart = QStringLiteral("~$");
    for (const QString &name : ops.listFiles(folder)) {
        if (name.startsWith(markerStart)) {
            // (a marker being written has a name of its own: "~$Biblioth.bd.<process>-<n>.neu")
            if (!name.endsWith(NewFileSuffix())) {
                // The marker's name overwrites any name a backup or history file set before, and
                // the second pass then lets only a plain file of exactly this name join the entry.
                const QString file = name.mid(markerStart.size());
                LibraryTraces &l = byBase[withoutExtension(file)];
                l.name = file;
                l.base = withoutExtension(file);
                l.marker = true;
            }
        } else if (isTempName(name)) {
            // Temporary files are tied to no library; they only flag the folder.
            t.tempFiles = true;
        } else if (const QRegularExpressionMatch m = backup.match(name); m.hasMatch()) {
            // Keyed by the captured base, so backups join a library only when that base equals the
            // library's name without extension; a backup seen first names the entry until a marker
            // or plain file replaces the name.
            LibraryTraces &l = byBase[m.captured(1)];
            if (l.name.isEmpty())
                l.name = name;
            l.base = m.captured(1);
            l.backups = true;
        } else if (name.endsWith(HistorySuffix(), Qt::CaseInsensitive) &&
                   name.size() > HistorySuffix().size()) {
            // The size check above skips a file named only by the suffix; the entry's key is the
            // history file's name cut at its last dot.
            LibraryTraces &l = byBase[withoutExtension(name)];
            if (l.name.isEmpty())
                l.name = name;
            l.base = withoutExtension(name);
            l.history = true;
        } else {
            plain << name;
        }
    }
    // A plain file joins the entry of its base unless that entry has a marker naming another file;
    // in that case, or with no entry at all, only a ".bd" file (any case) becomes a library of its
    // own and anything else is dropped.
    for (const QString &name : plain) {
        const auto l = byBase.find(withoutExtension(name));
        if (l != byBase.end() && (!l->marker || l->name == name)) {
            l->name = name;
            l->file = true;
        } else if (name.endsWith(QStringLiteral(".bd"), Qt::CaseInsensitive)) {
            // The key holds "/", which a listed file name cannot contain, so it never collides
            // with a base key and, for example, "Biblioth.BD" beside a marker for "Biblioth.bd"
            // stays a separate entry.
            byBase.insert(withoutExtension(name) + u'/' + name,
                          {name, withoutExtension(name), true});
        }
    }
    for (const LibraryTraces &l : byBase)
        t.libraries << l;
    return t;
}

bool IsBackupName(const QString &name) {
    return anyBackupName().match(name).hasMatch();
}

// Takes the first library in key order whose file is present and that is in use or lies in a
// folder holding temporary files; empty when none qualifies.
QString DataFolderLibrary(const FolderTraces &traces) {
    for (const LibraryTraces &l : traces.libraries)
        if (l.file && (l.inUse() || traces.tempFiles))
            return l.name;
    return QString();
}

// Returns the first marker target or ".bd" file in `file`'s folder whose name without extension
// equals `file`'s in any case yet is not `file` itself, as soon as the listing reaches it; failing
// that, the first backup whose base differs from `file`'s only in case; otherwise empty.
QString LibraryOfSameBase(FileOps &ops, const QString &file) {
    const QRegularExpression &backup = anyBackupName();
    const QFileInfo fi(file);
    const QString folder = fi.absolutePath(), own = fi.fileName(), base = withoutExtension(own);
    const auto sameBase = [&base](const QString &name) {
        return withoutExtension(name).compare(base, Qt::CaseInsensitive) == 0;
    };
    // `file` itself, under whatever case the file system gives it.
    const auto isOwn = [&](const QString &name) {
        // On a case-insensitive file system "biblioth.bd" may be `file` itself; SameOnDisk
        // decides, so a case variant counts as another library only where it is a distinct file.
        return name == own || (name.compare(own, Qt::CaseInsensitive) == 0 &&
                               SameOnDisk(ops, TGlobals::JoinPath(folder, name), file));
    };
    const QString markerStart = QStringLiteral("~$");
    QString backups;
    for (const QString &name : ops.listFiles(folder)) {
        if (name.startsWith(markerStart)) {
            const QString of = name.mid(markerStart.size());
            // A marker for a new file being written is skipped, as in LibrariesInFolder.
            if (!of.endsWith(NewFileSuffix()) && sameBase(of) && !isOwn(of))
                return of;
        } else if (const QRegularExpressionMatch m = backup.match(name); m.hasMatch()) {
            // Backups with exactly `file`'s base are its own; only a base differing in case alone
            // points to another library, and the first such backup is kept as the fallback answer.
            if (backups.isEmpty() && m.captured(1) != base &&
                m.captured(1).compare(base, Qt::CaseInsensitive) == 0)
                backups = name;
        } else if (name.endsWith(QStringLiteral(".bd"), Qt::CaseInsensitive) && sameBase(name) &&
                   !isOwn(name)) {
            return name;
        }
    }
    return backups;
}

// "\r" separates lines; atChoice picks the ending: a request to choose another folder, or the note
// that no extra copy is written there and the chef options are where to change that.
QString DataFolderAsBackupFolderText(const QString &folder, const QString &library, bool atChoice) {
    return QStringLiteral("Der Ordner\r") + folder +
           QStringLiteral("\rist der Datenordner der Buchdatei ") + library +
           QStringLiteral(": Neben ihr liegen Dateien, die nur ein Datenordner hat "
                          "(Backup-Dateien, Zwischendateien oder die Kennzeichnung, dass sie "
                          "geöffnet ist). Eine Sicherungskopie in diesem Ordner könnte diese "
                          "Buchdatei überschreiben oder mit ihren Dateien verwechselt "
                          "werden.\r\r") +
           (atChoice ? QStringLiteral("Bitte wählen Sie einen anderen Ordner für die "
                                      "Sicherungskopie.")
                     : QStringLiteral("Deshalb wird dort keine zusätzliche Sicherungskopie "
                                      "geschrieben. Wählen Sie in den Chef-Optionen einen "
                                      "anderen Ordner dafür."));
}

// Empty when no backup-copy folder is set or when it is the data folder; otherwise that folder
// joined with the library's file name.
QString SecondCopyPath(const TGlobals &g, FileOps &ops) {
    if (g.SichrgPfad.isEmpty())
        return QString();
    const QString second = TGlobals::JoinPath(g.SichrgPfad, g.DefName);
    // The folders as the file system resolves them: a link to the data
    // folder (or on Windows another case, a drive letter for the share) is
    // the data folder.
    if (SameOnDisk(ops, QFileInfo(second).absolutePath(),
                   QFileInfo(FollowLinks(g.StandardFilePath())).absolutePath()) ||
        SameOnDisk(ops, QFileInfo(second).absolutePath(),
                   QFileInfo(g.StandardFilePath()).absolutePath()))
        return QString();
    return second;
}

// Collects paths in order: the standard new file, matching files of the data folder, the contents
// of found folders, then second-copy files the `copy` callback calls Own. They are sorted newest
// first and read until `max` complete images are found; temporary files are counted last. Without
// a data folder the findings stay empty.
DataFileFindings FindDataFileCandidates(const TGlobals &g, FileOps &ops, int max,
                                        const std::function<FoundCopy(const QString &)> &copy,
                                        const std::function<bool(const QString &)> &ownTemp) {
    DataFileFindings f;
    if (g.DatenPfad.isEmpty())
        return f;
    QStringList paths;
    QSet<QString> seen;
    // Duplicates are detected by absolute path and the first addition wins, so the new file added
    // first keeps its place even when the folder listing names it again.
    auto add = [&](const QString &p) {
        if (!seen.contains(QFileInfo(p).absoluteFilePath())) {
            seen.insert(QFileInfo(p).absoluteFilePath());
            paths << p;
        }
    };
    // This new file is found through the resolved standard path, so it may lie outside the data
    // folder; the listing below also picks up the one named after DefName inside it.
    const QString neu = StandardNewFile(g);
    if (ops.exists(neu))
        add(neu);
    const QRegularExpression backup = backupNames(g), aside = asideNames(g);
    for (const QString &name : ops.listFiles(g.DatenPfad))
        if (backup.match(name).hasMatch() || aside.match(name).hasMatch() ||
            name == g.DefName + NewFileSuffix())
            add(TGlobals::JoinPath(g.DatenPfad, name));
    // What earlier runs set aside before a new library was saved.
    for (const QString &folder : ops.listFolders(g.DatenPfad)) {
        if (!folder.startsWith(foundFolderPrefix(g.DefName)))
            continue;
        const QString dir = TGlobals::JoinPath(g.DatenPfad, folder);
        // Inside a found folder the library file itself is a candidate as well, besides its
        // backups, aside files and new file.
        for (const QString &name : ops.listFiles(dir))
            if (backup.match(name).hasMatch() || aside.match(name).hasMatch() ||
                name == g.DefName || name == g.DefName + NewFileSuffix())
                add(TGlobals::JoinPath(dir, name));
    }
    // The second copy of the saves, and what was set aside there: only
    // what holds this library. What nobody here wrote is listed apart.
    const QString second = SecondCopyPath(g, ops);
    QStringList unknown;
    // Without a `copy` callback nothing in the backup-copy folder is looked at; files the callback
    // gives neither Own nor Unknown are left out.
    if (!second.isEmpty() && copy) {
        auto look = [&](const QString &path) {
            const FoundCopy kind = copy(path);
            if (kind == FoundCopy::Own)
                add(path);
            else if (kind == FoundCopy::Unknown)
                unknown << path;
        };
        if (ops.exists(second))
            look(second);
        for (const QString &name : ops.listFiles(g.SichrgPfad))
            if (aside.match(name).hasMatch())
                look(TGlobals::JoinPath(g.SichrgPfad, name));
    }
    // An unknown copy is listed only when complete; a damaged one is neither offered nor counted
    // as damaged.
    for (const QString &path : unknown) {
        const std::optional<QByteArray> image = ops.readAll(path);
        if (image && IsCompleteDataImage(*image)) {
            f.unknownCopies.append({path, WholeSeconds(ops.lastModified(path))});
        }
    }

    // A time shown to the millisecond is not yet equal: two files written
    // within one millisecond (a folder in memory) are told apart by the file
    // system's own fraction before their places in the chains decide.
    struct Timed {
        DataFileCandidate c;
        qint64 ns = 0;
    };
    QList<Timed> all;
    for (const QString &p : paths) {
        // ns stays 0 for a file the identity lookup no longer finds, so it sorts after equal-time
        // files whose fraction is known.
        const FileIdentity id = ops.identity(p);
        all.append({{p, ops.lastModified(p)}, id.exists ? id.modifiedNs : 0});
    }
    // Newest first: 10:30:05.200 sorts before 10:30:05.100. At equal time and fraction,
    // "Biblioth.~ B" (rank 124) comes before "Biblioth.~03" (rank 296), and equal ranks fall back
    // to path order.
    std::sort(all.begin(), all.end(), [](const Timed &a, const Timed &b) {
        if (a.c.time != b.c.time)
            return a.c.time > b.c.time;
        if (a.ns != b.ns)
            return a.ns > b.ns;
        const int ra = chainRank(a.c.path), rb = chainRank(b.c.path);
        return ra != rb ? ra < rb : a.c.path < b.c.path;
    });
    for (const Timed &t : all) {
        const DataFileCandidate &c = t.c;
        // Stops once `max` complete files are found, so older files are neither read nor counted
        // as damaged; a `max` of 0 or less reads nothing.
        if (f.complete.size() >= max)
            break;
        // A file that cannot be read at all counts as damaged, like one whose image is incomplete.
        const std::optional<QByteArray> image = ops.readAll(c.path);
        if (image && IsCompleteDataImage(*image))
            f.complete.append({c.path, WholeSeconds(c.time)});
        else
            ++f.damaged;
    }
    // Without ownTemp every temporary file matching the pattern is counted.
    for (const QString &name : FindFiles(ops, g.DatenPfad, TempFilePattern(g)))
        if (!ownTemp || ownTemp(TGlobals::JoinPath(g.DatenPfad, name)))
            ++f.tempFiles;
    return f;
}

// Lists the data folder's backups of both chains, then the temporary files and their new files
// matched by the wildcard pattern; empty without a data folder.
QStringList OldLibraryFiles(const TGlobals &g, FileOps &ops) {
    QStringList files;
    if (g.DatenPfad.isEmpty())
        return files;
    const QRegularExpression backup = backupNames(g);
    for (const QString &name : ops.listFiles(g.DatenPfad))
        if (backup.match(name).hasMatch())
            files << TGlobals::JoinPath(g.DatenPfad, name);
    for (const QString &pattern : {TempFilePattern(g), TempFilePattern(g) + NewFileSuffix()})
        for (const QString &name : FindFiles(ops, g.DatenPfad, pattern))
            files << TGlobals::JoinPath(g.DatenPfad, name);
    return files;
}

bool FolderHoldsLibraryFiles(const TGlobals &g, FileOps &ops) {
    // True at the first trace found: old library files, the standard new file, the history file,
    // then the second copy.
    if (!OldLibraryFiles(g, ops).isEmpty() || ops.exists(StandardNewFile(g)))
        return true;
    if (const QString history = HistoryFile(g); !history.isEmpty() && ops.exists(history))
        return true;
    const QString second = SecondCopyPath(g, ops);
    return !second.isEmpty() && ops.exists(second);
}

// Checks go from the most specific: the standard file, as given or resolved, then its new file;
// only a name lying directly in the data folder can then be a backup or temporary file.
LibraryFile KindOfLibraryFile(const TGlobals &g, const QString &path) {
    const QFileInfo fi(path);
    const QString standard = g.StandardFilePath();
    if (fi.absoluteFilePath() == QFileInfo(standard).absoluteFilePath() ||
        fi.absoluteFilePath() == QFileInfo(FollowLinks(standard)).absoluteFilePath())
        return LibraryFile::Standard;
    if (fi.absoluteFilePath() == QFileInfo(StandardNewFile(g)).absoluteFilePath())
        return LibraryFile::NewFile;
    const QString name = fi.fileName();
    // The path is compared with the same name joined to the data folder, so a file in a found
    // folder or anywhere else is Other even when its name looks like a backup.
    if (g.DatenPfad.isEmpty() ||
        fi.absoluteFilePath() !=
            QFileInfo(TGlobals::JoinPath(g.DatenPfad, name)).absoluteFilePath())
        return LibraryFile::Other;
    // (asked at every save: one pattern for all names, the base compared apart)
    const QRegularExpressionMatch m = anyBackupName().match(name);
    // Only backups whose base equals the library's name without extension, in exact case, count.
    if (m.hasMatch() && m.capturedView(1) == withoutExtension(g.DefName))
        return LibraryFile::Backup;
    // The plain temporary pattern is tried before the one with the new-file suffix.
    if (WildcardMatch(TempFilePattern(g), name))
        return LibraryFile::TempFile;
    if (WildcardMatch(TempFilePattern(g) + NewFileSuffix(), name))
        return LibraryFile::TempNewFile;
    return LibraryFile::Other;
}

// `name(k)` gives the path of slot k for k from 1 up; counts are slot numbers, and renames are
// issued for every slot in range whether its file exists or not.
void ResizeBackupChain(FileOps &ops, const std::function<QString(int)> &name, int oldCount,
                       int newCount, const std::function<bool(const QString &)> &mayDelete) {
    const int d = oldCount - newCount;
    // Shrinking by d drops the d lowest slots and shifts the rest down in order: old 5, new 3 (d =
    // 2) removes slots 1 and 2, then renames 3 to 1, 4 to 2 and 5 to 3. Equal counts change
    // nothing.
    if (d > 0) {
        for (int k = 1; k <= d; ++k)
            if (ops.exists(name(k)) && mayDelete(name(k)))
                ops.remove(name(k));
        for (int i = 1; i <= newCount; ++i)
            ops.rename(name(d + i), name(i));
    } else if (d < 0) {
        // From the top down, so each target has already moved away: old 3, new 5 (d = -2) renames
        // 3 to 5, 2 to 4 and 1 to 3, leaving slots 1 and 2 free.
        for (int i = oldCount; i >= 1; --i)
            ops.rename(name(i), name(i - d));
    }
}

QString FoundFolderShownName(const TGlobals &g) {
    // "..." stands for the time stamp that differs from folder to folder.
    return foundFolderPrefix(g.DefName) + QStringLiteral("...");
}

// Only folders directly in the data folder count, and the prefix is built from `library`, not from
// the globals' name.
bool IsFoundFolderOf(const TGlobals &g, const QString &folder, const QString &library) {
    const QFileInfo fi(folder);
    return fi.fileName().startsWith(foundFolderPrefix(library)) &&
           fi.absolutePath() == QDir(g.DatenPfad).absolutePath();
}

QStringList TempFilesSetAsideIn(const TGlobals &g, FileOps &ops, const QStringList &paths) {
    // Set-aside temporary names: "~" plus five or eight characters, "_gefunden", optional digits,
    // ".tmp", as in "~Sondr_gefunden2.tmp".
    static const QRegularExpression kept(QStringLiteral("^~(.{5}|.{8})_gefunden\\d*\\.tmp$"));
    QStringList files;
    // A folder contributes its temporary files only if it is a found folder of this library in the
    // data folder; a file counts only if it is a set-aside temporary file lying directly in the
    // data folder and still exists. Any other path is ignored.
    for (const QString &native : paths) {
        const QString path = QDir::fromNativeSeparators(native);
        if (ops.isDir(path)) {
            if (IsFoundFolderOf(g, path, g.DefName))
                for (const QString &name : FindFiles(ops, path, TempFilePattern(g)))
                    files << TGlobals::JoinPath(path, name);
        } else if (kept.match(QFileInfo(path).fileName()).hasMatch() &&
                   QFileInfo(path).absolutePath() == QDir(g.DatenPfad).absolutePath() &&
                   ops.exists(path)) {
            files << path;
        }
    }
    return files;
}

QString ShownInDataFolder(const TGlobals &g, const QString &path) {
    return shownName(g, path);
}

QString FreeFoundFolderName(const TGlobals &g, FileOps &ops, const QDateTime &now,
                            const QString &library) {
    // The stamp uses "-" and "_" instead of ":" so it can stand in a folder name; a taken name is
    // retried as "_2", "_3" and so on, checked both as folder and as file, with the number going
    // no higher than 999.
    const QString base =
        TGlobals::JoinPath(g.DatenPfad, foundFolderPrefix(library) +
                                            now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
    QString name = base;
    for (int n = 2; (ops.isDir(name) || ops.exists(name)) && n < 1000; ++n)
        name = base + u'_' + QString::number(n);
    return name;
}

// "Daten/Biblioth.bd" with tag "unlesbar" gives "Daten/Biblioth_unlesbar.bd", then
// "Biblioth_unlesbar2.bd" when that is taken, the digits following the tag as asideNames expects.
// A new file's suffix is removed first, so its aside name ends in the library's own extension.
QString FreeAsideName(FileOps &ops, const QString &file, const QString &tag) {
    QString path = file;
    if (path.endsWith(NewFileSuffix()))
        path.chop(NewFileSuffix().size());
    const QFileInfo fi(path);
    const QString base = fi.dir().filePath(fi.completeBaseName() + u'_' + tag);
    const QString ext = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    QString name = base + ext;
    for (int n = 2; ops.exists(name) && n < 1000; ++n)
        name = base + QString::number(n) + ext;
    return name;
}

QString MissingStandardFileCaption() {
    return QStringLiteral("Standard-Buchdatei nicht gefunden");
}

QString UnreadableStandardFileCaption() {
    return QStringLiteral("Standard-Buchdatei nicht lesbar");
}

QString MissingDataFolderText(const QString &folder) {
    return QStringLiteral("Der Datenordner\r") + folder +
           QStringLiteral("\rist nicht erreichbar (zum Beispiel ein Netzlaufwerk, das nicht "
                          "verbunden ist).\r\rDas Programm startet ohne Daten. Verbinden Sie "
                          "das Laufwerk und starten Sie das Programm neu.");
}

QString UnreadableDataFolderText(const QString &folder, bool atStart) {
    // Without atStart the text only names the folder and the missing rights; with it, the sentence
    // that the program starts without data follows.
    QString t = QStringLiteral("Der Datenordner\r") + folder +
                QStringLiteral("\rkann nicht gelesen werden (es fehlen die Zugriffsrechte).");
    if (atStart)
        t += QStringLiteral("\r\rDas Programm startet ohne Daten. Lassen Sie die Rechte prüfen "
                            "und starten Sie das Programm neu.");
    return t;
}

QString DanglingStandardFileText(const QString &file, const QString &target) {
    return QStringLiteral("Die Standard-Buchdatei\r") + file + QStringLiteral("\rverweist auf\r") +
           target +
           QStringLiteral("\rund ist nicht erreichbar (zum Beispiel ein Netzlaufwerk, das nicht "
                          "verbunden ist).\r\rDas Programm startet ohne Daten. Verbinden Sie "
                          "das Laufwerk und starten Sie das Programm neu.");
}

QString FoundFilesCaption() {
    return QStringLiteral("Gefundene Dateien aufbewahrt");
}

QString FoundFilesAsideText(const QString &folder, const QString &second, const QString &neu,
                            FoundWhen when) {
    // `when` picks the opening; AtSave and NewLibrary have their own, and any other value gets the
    // one about files found at program start.
    QString t =
        when == FoundWhen::AtSave
            ? QStringLiteral("Beim Speichern lag neben der Buchdatei noch die neue Datei einer "
                             "früheren Speicherung, die nicht zu Ende geführt wurde. Die Datei "
                             "wurde beiseitegelegt; dort bleibt sie unverändert erhalten:\r")
        : when == FoundWhen::NewLibrary
            ? QStringLiteral("Vor dem ersten Speichern der neuen Buchdatei wurden die Dateien "
                             "einer früheren Buchdatei dieses Namens, die in ihrem Ordner lagen, "
                             "beiseitegelegt; dort bleiben sie unverändert erhalten:\r")
            : QStringLiteral("Vor dem ersten Speichern wurden die Dateien der bisherigen "
                             "Buchdatei, die beim Programmstart gefunden wurden, beiseitegelegt; "
                             "dort bleiben sie unverändert erhalten:\r");
    // Each non-empty path adds its own line and an empty one leaves its part out, so with all
    // three empty only the opening remains.
    if (!folder.isEmpty())
        t += QStringLiteral("\rSicherungs- und Zwischendateien im Ordner\r") + folder + u'\r';
    if (!second.isEmpty())
        t += QStringLiteral("\rdie zusätzliche Sicherungskopie als\r") + second + u'\r';
    if (!neu.isEmpty())
        t += QStringLiteral("\rdie neue Datei einer abgebrochenen Speicherung als\r") + neu + u'\r';
    return t;
}

QString RestoredOffLineText(const QString &restored, bool history, const QString &folder,
                            const QStringList &backups) {
    // `history` picks the reason given: the history lacks this file's state, or the history file
    // itself is missing or unreadable.
    QString t = QStringLiteral("Die Standard-Buchdatei wurde aus der Datei\r") + restored +
                (history ? QStringLiteral("\rwiederhergestellt. Den Stand dieser Datei kennt der "
                                          "Verlauf der Buchdatei nicht (zum Beispiel, weil ein "
                                          "anderes Programm sie gespeichert hat, während die "
                                          "Buchdatei auf zwei Computern geöffnet war, oder "
                                          "weil ein Speichern abgebrochen wurde, bevor der "
                                          "Verlauf sie aufnahm).")
                         : QStringLiteral("\rwiederhergestellt. Die Datei, in der das Programm "
                                          "den Verlauf der Buchdatei festhält, fehlt oder ist "
                                          "nicht lesbar.")) +
                QStringLiteral(" Welche früheren Stände der Buchdatei die wiederhergestellte "
                               "Datei enthält, lässt sich deshalb nicht feststellen.\r\rDamit "
                               "nichts verloren geht, wurden die Backup-Dateien der Buchdatei "
                               "unverändert in den Ordner\r") +
                folder +
                QStringLiteral("\rgelegt; dort bleiben sie erhalten. Sie können Ausleihen, "
                               "Rückgaben und andere Änderungen enthalten, die in der "
                               "wiederhergestellten Datei fehlen:\r");
    // Each backup is named on a line of its own.
    for (const QString &b : backups)
        t += u'\r' + b;
    return t + QStringLiteral("\r\rSie können sie mit \"Öffnen ...\" ansehen; fehlende "
                              "Buchungen tragen Sie auf der Registerkarte \"Person & Buch\" "
                              "nach.");
}

namespace {
// A file listed lies in the backup-copy folder (the second copy, or one set aside there).
bool inBackupCopyFolder(const TGlobals &g, const DataFileCandidate &c) {
    // A path inside the data folder has a relative shown name and never counts, so a backup-copy
    // folder below the data folder is treated as part of the data folder here.
    return !g.SichrgPfad.isEmpty() && QFileInfo(shownName(g, c.path)).isAbsolute() &&
           QFileInfo(c.path).absolutePath() == QDir(g.SichrgPfad).absolutePath();
}

// "Im Datenordner liegen aber noch vollständige Buchdateien ..." with the list
// ("liegt aber noch eine vollständige Buchdatei" for one).
QString completeFilesList(const TGlobals &g, const DataFileFindings &f) {
    // Files outside the data folder (the second copy) are shown with their
    // whole path, and the sentence names the places where the listed ones lie.
    const bool second = std::any_of(f.complete.begin(), f.complete.end(),
                                    [&](const auto &c) { return inBackupCopyFolder(g, c); });
    // `data` is true when at least one listed file lies outside the backup-copy folder; with one
    // file in each place the sentence starts "Im Datenordner und im Ordner für die
    // Sicherungskopie".
    const bool data = !std::all_of(f.complete.begin(), f.complete.end(),
                                   [&](const auto &c) { return inBackupCopyFolder(g, c); });
    QString t = !second ? QStringLiteral("Im Datenordner")
                : data  ? QStringLiteral("Im Datenordner und im Ordner für die Sicherungskopie")
                        : QStringLiteral("Im Ordner für die Sicherungskopie");
    t += f.complete.size() == 1
             ? QStringLiteral(" liegt aber noch eine vollständige Buchdatei:\r")
             : QStringLiteral(" liegen aber noch vollständige Buchdateien, die neueste zuerst:\r");
    // Each line holds the shown name, " vom " and the time stamp, newest first as sorted.
    for (const DataFileCandidate &c : f.complete)
        t += u'\r' + shownName(g, c.path) + QStringLiteral(" vom ") + FileStamp(c.time);
    return t + u'\r';
}

QString restoreQuestion(const TGlobals &g, const DataFileFindings &f) {
    // Requires at least one complete file; the first is the newest after the sort.
    const DataFileCandidate &c = f.complete.first();
    const QString which = f.complete.size() == 1
                              ? QStringLiteral("\rSoll die Datei ") + shownName(g, c.path) +
                                    QStringLiteral(" vom ") + FileStamp(c.time) + u' '
                              : QStringLiteral("\rSoll die neueste, ") + shownName(g, c.path) +
                                    QStringLiteral(" vom ") + FileStamp(c.time) +
                                    QStringLiteral(", ");
    return which + QStringLiteral("als Standard-Buchdatei wiederhergestellt und geöffnet werden?");
}

// " Die Datei Biblioth.bd.neu wird[ dabei] unter dem Namen ... aufbewahrt."
QString neuKept(const QString &neuFile, const QString &aside, bool dabei) {
    return QStringLiteral(" Die Datei ") + QFileInfo(neuFile).fileName() +
           (dabei ? QStringLiteral(" wird dabei") : QStringLiteral(" wird")) +
           QStringLiteral(" unter dem Namen ") + QFileInfo(aside).fileName() +
           QStringLiteral(" aufbewahrt.");
}

// With "Ja", where a new file of a cut-off save goes that is not the one restored.
QString neuOnRestore(const DataFileFindings &f, const QString &neuFile, const QString &aside) {
    // No sentence when there is no new file, or when the file offered first is that new file
    // itself.
    if (neuFile.isEmpty() || QFileInfo(f.complete.first().path).absoluteFilePath() ==
                                 QFileInfo(neuFile).absoluteFilePath())
        return QString();
    return neuKept(neuFile, aside, true);
}

// What "Nein" keeps, with the new name of a new file of a cut-off save.
QString keptText(const QString &neuFile, const QString &aside) {
    // The parenthesis names the new file and the file name it is kept under; only file names are
    // shown, not folders.
    QString kept = QStringLiteral("die gefundenen Dateien bleiben erhalten");
    if (!neuFile.isEmpty())
        kept += QStringLiteral(" (") + QFileInfo(neuFile).fileName() +
                QStringLiteral(" unter dem Namen ") + QFileInfo(aside).fileName() + u')';
    return kept;
}
} // namespace

namespace {
// What the question lists besides the files it offers: copies nobody here
// wrote, and where the newest copy this installation wrote went.
QString copiesNotOffered(const DataFileFindings &f) {
    QString t;
    // Singular and plural wordings; each unknown copy follows with its full native path, since it
    // lies outside the data folder.
    if (!f.unknownCopies.isEmpty()) {
        t += f.unknownCopies.size() == 1
                 ? QStringLiteral("\rIm Ordner für die Sicherungskopie liegt außerdem eine "
                                  "vollständige Buchdatei, die dieses Programm nicht selbst "
                                  "geschrieben hat. Sie wird nicht angeboten, kann aber neuere "
                                  "Daten enthalten:\r")
                 : QStringLiteral("\rIm Ordner für die Sicherungskopie liegen außerdem "
                                  "vollständige Buchdateien, die dieses Programm nicht selbst "
                                  "geschrieben hat. Sie werden nicht angeboten, können aber "
                                  "neuere Daten enthalten:\r");
        for (const DataFileCandidate &c : f.unknownCopies)
            t += u'\r' + QDir::toNativeSeparators(c.path) + QStringLiteral(" vom ") +
                 FileStamp(c.time);
        t += u'\r';
    }
    // Without a missing copy only the unknown copies are told.
    if (f.missingCopy.path.isEmpty())
        return t;
    // With nothing offered, the text advises quitting and reconnecting the medium; with files
    // offered, it first points to answering "Nein".
    t += (f.complete.isEmpty()
              ? QStringLiteral("\rDie neueste Sicherungskopie, die dieses Programm von der "
                               "Buchdatei geschrieben hat, wurde am ")
              : QStringLiteral("\rDie neueste Sicherungskopie, die dieses Programm von der "
                               "Buchdatei geschrieben hat, ist nicht darunter: Sie wurde am ")) +
         FileStamp(f.missingCopy.time) + QStringLiteral(" nach\r") +
         QDir::toNativeSeparators(f.missingCopy.path) +
         (f.complete.isEmpty()
              ? QStringLiteral("\rgeschrieben. Liegt sie auf einem Datenträger, der jetzt nicht "
                               "angeschlossen ist, beenden Sie das Programm ohne Änderungen, "
                               "schließen Sie den Datenträger an und starten Sie das Programm "
                               "neu.\r")
              : QStringLiteral("\rgeschrieben. Liegt sie auf einem Datenträger, der jetzt nicht "
                               "angeschlossen ist, können Sie mit \"Nein\" antworten, das "
                               "Programm ohne Änderungen beenden, den Datenträger anschließen "
                               "und das Programm neu starten.\r"));
    return t;
}
} // namespace

// Appends, in order: the file list or the note on damaged backups, the temporary files, the copies
// not offered, then the restore question with "Nein" explained, or, with nothing complete, the
// start without data.
QString MissingStandardFileText(const TGlobals &g, const DataFileFindings &f,
                                const QString &neuFile, const QString &aside) {
    QString t = QStringLiteral("Die Standard-Buchdatei\r") + g.StandardFilePath() +
                QStringLiteral("\rwurde nicht gefunden.");
    const bool found = !f.complete.isEmpty();
    if (found) {
        t += u' ' + completeFilesList(g, f);
    } else if (f.damaged > 0) {
        t += QStringLiteral(" Im Datenordner liegen zwar noch Sicherungsdateien, aber keine "
                            "davon lässt sich vollständig lesen.\r");
    }
    if (f.tempFiles > 0) {
        // (the temporary files lie in the data folder, wherever the files listed lie)
        const bool listedElsewhere =
            std::any_of(f.complete.begin(), f.complete.end(),
                        [&](const auto &c) { return inBackupCopyFolder(g, c); });
        // With a listed file in the backup-copy folder the data folder is named again; with files
        // listed or damaged in the data folder only, "dort" refers back to it; with neither, the
        // sentence opens the subject itself.
        t += listedElsewhere          ? QStringLiteral("\rAußerdem liegen im Datenordner ")
             : found || f.damaged > 0 ? QStringLiteral("\rAußerdem liegen dort ")
                                      : QStringLiteral(" Im Datenordner liegen aber noch ");
        // One file is written in words, more as a number: 3 gives "3 Zwischendateien".
        t += f.tempFiles == 1 ? QStringLiteral("eine Zwischendatei")
                              : QString::number(f.tempFiles) + QStringLiteral(" Zwischendateien");
        t += QStringLiteral(" mit Ausleihen oder Sondereinträgen, die nicht mehr gespeichert "
                            "wurden; sie werden anschließend angezeigt und nicht gelöscht.\r");
    }
    t += copiesNotOffered(f);
    const QString kept = keptText(neuFile, aside);
    if (found) {
        t += restoreQuestion(g, f) + neuOnRestore(f, neuFile, aside) +
             QStringLiteral("\r\rMit \"Nein\" startet das Programm ohne Daten; ") + kept + u'.';
    } else {
        t += QStringLiteral("\rDas Programm startet ohne Daten; ") + kept + u'.';
    }
    return t;
}

// Requires at least one complete file, since the list and question are built unconditionally and
// the question reads the first. `aside` is shown as given, while neuAside is reduced to its file
// name.
QString UnreadableStandardFileText(const TGlobals &g, const QString &error,
                                   const DataFileFindings &f, const QString &aside,
                                   const QString &neuFile, const QString &neuAside) {
    return error + QStringLiteral("\r\r") + completeFilesList(g, f) + copiesNotOffered(f) +
           restoreQuestion(g, f) +
           QStringLiteral(" Die unlesbare Datei wird dabei unter dem Namen\r") + aside +
           QStringLiteral("\raufbewahrt.") + neuOnRestore(f, neuFile, neuAside) +
           QStringLiteral("\r\rMit \"Nein\" startet das Programm ohne Daten; die "
                          "Datei wird nicht überschrieben, solange Sie das nicht ausdrücklich "
                          "bestätigen, und ") +
           keptText(neuFile, neuAside) + u'.';
}

QString NewFileKeptSentence(const QString &neuFile, const QString &aside) {
    // Empty without a new file; otherwise the sentence without "dabei".
    return neuFile.isEmpty() ? QString() : neuKept(neuFile, aside, false);
}

QString CutOffFilesKeptText(const QString &library, const QStringList &tempFiles) {
    QString t;
    // A non-empty `library` adds the sentence on the kept new file.
    if (!library.isEmpty())
        t = QStringLiteral("Eine Speicherung wurde abgebrochen, bevor ihre neue Datei den Namen "
                           "der Standard-Buchdatei erhielt. Die neue Datei wurde unter dem "
                           "Namen\r") +
            library +
            QStringLiteral("\raufbewahrt. Sie kann Änderungen enthalten, die in der "
                           "Standard-Buchdatei fehlen. Sie können sie mit \"Öffnen ...\" "
                           "ansehen und mit \"Datei als Standard-Buchdatei einrichten ...\" zur "
                           "Standard-Buchdatei machen.\r");
    if (!tempFiles.isEmpty()) {
        // A blank line separates the two parts when both are present.
        if (!t.isEmpty())
            t += u'\r';
        t += tempFiles.size() == 1
                 ? QStringLiteral("Die Zwischendatei einer abgebrochenen Buchung, deren Name "
                                  "schon vergeben war, wurde unter eigenem Namen aufbewahrt; sie "
                                  "kann Ausleihen oder Sondereinträge enthalten, die in der "
                                  "Standard-Buchdatei fehlen:\r")
                 : QStringLiteral("Zwischendateien abgebrochener Buchungen, deren Name schon "
                                  "vergeben war, wurden unter eigenem Namen aufbewahrt; sie "
                                  "können Ausleihen oder Sondereinträge enthalten, die in der "
                                  "Standard-Buchdatei fehlen:\r");
        for (const QString &f : tempFiles)
            t += u'\r' + f;
        // The closing sentence is chosen by OfferedWhereTheyLieSentence for these paths.
        t += QStringLiteral("\r\r") + OfferedWhereTheyLieSentence(tempFiles, true) + u'\r';
    }
    return t;
}

QString TempFilesAsideText(TempFilesAside why, const QString &folder,
                           const QList<TempFileNote> &files, const QString &otherLibrary,
                           bool otherRead) {
    // One file is named as one.
    const bool one = files.size() == 1;
    // Picks the singular or plural literal by the file count and converts it from its
    // null-terminated UTF-16 form.
    auto n = [one](const char16_t *single, const char16_t *plural) {
        return QString::fromUtf16(one ? single : plural);
    };
    // Declined and DeclinedAtOpen share one wording and differ only in naming program start or
    // opening the standard file.
    const bool declined = why == TempFilesAside::Declined || why == TempFilesAside::DeclinedAtOpen;
    // Superseded and Unticked have their own wording; any other reason gets the text about the
    // previous standard file.
    QString t =
        declined
            ? n(u"Die folgende Zwischendatei wurde ", u"Die folgenden Zwischendateien wurden ") +
                  (why == TempFilesAside::Declined
                       ? QStringLiteral("beim Programmstart")
                       : QStringLiteral("beim Öffnen der Standard-Buchdatei")) +
                  n(u" nicht übernommen. Die Daten, die sie betrifft, wurden seitdem geändert; "
                    u"damit die Zwischendatei beim nächsten Start nicht die neueren Daten "
                    u"ersetzt, wurde sie unverändert in den Ordner\r",
                    u" nicht übernommen. Die Daten, die sie betreffen, wurden seitdem geändert; "
                    u"damit die Zwischendateien beim nächsten Start nicht die neueren Daten "
                    u"ersetzen, wurden sie unverändert in den Ordner\r")
        : why == TempFilesAside::Superseded
            ? n(u"Die folgende Zwischendatei wurde übernommen, ihre Daten aber durch eine "
                u"früher beiseitegelegte Zwischendatei desselben Buchsatzes ersetzt, die danach "
                u"übernommen wurde. Damit ihre Buchungen nicht verloren gehen, wurde sie "
                u"unverändert in den Ordner\r",
                u"Die folgenden Zwischendateien wurden übernommen, ihre Daten aber durch "
                u"früher beiseitegelegte Zwischendateien derselben Buchsätze ersetzt, die danach "
                u"übernommen wurden. Damit ihre Buchungen nicht verloren gehen, wurden sie "
                u"unverändert in den Ordner\r")
        : why == TempFilesAside::Unticked
            ? n(u"Die folgende Zwischendatei ohne Häkchen enthält Ausleihen oder "
                u"Sondereinträge, die in den geladenen Daten fehlen. Sie wurde deshalb nicht "
                u"verworfen, sondern unverändert in den Ordner\r",
                u"Die folgenden Zwischendateien ohne Häkchen enthalten Ausleihen oder "
                u"Sondereinträge, die in den geladenen Daten fehlen. Sie wurden deshalb nicht "
                u"verworfen, sondern unverändert in den Ordner\r")
            : n(u"Die folgende Zwischendatei gehört zur bisherigen Standard-Buchdatei; sie "
                u"enthält Ausleihen oder Sondereinträge, die dort nicht mehr gespeichert "
                u"wurden. Sie wurde nicht in die neue Standard-Buchdatei übernommen, sondern "
                u"unverändert in den Ordner\r",
                u"Die folgenden Zwischendateien gehören zur bisherigen Standard-Buchdatei; sie "
                u"enthalten Ausleihen oder Sondereinträge, die dort nicht mehr gespeichert "
                u"wurden. Sie wurden nicht in die neue Standard-Buchdatei übernommen, sondern "
                u"unverändert in den Ordner\r");
    t += folder + QStringLiteral("\rgelegt:\r");
    // What they hold is told against the library they belong to: another
    // library's that could not be read are only named.
    const bool other = !otherLibrary.isEmpty();
    // `content` is false only for another library that could not be read; it is passed to each
    // note and, when false, the text ends with a request to check the bookings there.
    const bool content = !other || otherRead;
    const QString lackedIn = other ? QStringLiteral("in ") + otherLibrary : QString();
    bool lacking = false;
    for (const TempFileNote &f : files) {
        t += u'\r' + TempFileNoteText(f, content, lackedIn);
        // `lacking` is set once any note lists something missing; without one the text ends after
        // the list.
        lacking = lacking || !f.lacks.isEmpty();
    }
    if (!content)
        return t + QStringLiteral("\r\rIhre Buchungen betreffen die Buchdatei ") + otherLibrary +
               QStringLiteral(". Wenn Sie wieder mit ihr arbeiten, prüfen Sie dort die Ausleihen "
                              "dieser Buchsätze auf der Registerkarte \"Person & Buch\".\r");
    if (!lacking)
        return t + u'\r';
    // For another library, the advice is to enter the bookings there; otherwise Replaced mentions
    // the new standard file and every other reason gets the general advice.
    if (other)
        return t + QStringLiteral("\r\rSollen diese Buchungen in ") + otherLibrary +
               QStringLiteral(" gelten, tragen Sie sie dort auf der Registerkarte \"Person & "
                              "Buch\" nach, wenn Sie wieder mit dieser Buchdatei arbeiten, "
                              "soweit sie seitdem nicht anders gebucht wurden.\r");
    return t + (why == TempFilesAside::Replaced
                    ? QStringLiteral("\r\rSollen diese Buchungen auch in der neuen "
                                     "Standard-Buchdatei gelten, tragen Sie sie auf der "
                                     "Registerkarte \"Person & Buch\" nach, soweit sie seitdem "
                                     "nicht anders gebucht wurden.\r")
                    : QStringLiteral("\r\rSollen diese Buchungen gelten, tragen Sie sie auf der "
                                     "Registerkarte \"Person & Buch\" nach, soweit sie seitdem "
                                     "nicht anders gebucht wurden.\r"));
}

QString TempFilesNotAsideText(const QString &what) {
    // `what` is set in parentheses as the reason the files could not be moved.
    return QStringLiteral("Die Zwischendateien konnten nicht beiseitegelegt werden (") + what +
           QStringLiteral("). Sie bleiben unverändert im Datenordner.");
}
