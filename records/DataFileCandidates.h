#pragma once
// When the standard file is missing at start, the files beside it may still
// hold the library: the new file of a save that was cut off ("<name>.neu") and
// the numbered and lettered backups. This finds those that can be read
// completely, and builds the question that offers the newest one.

#include <QDateTime>
#include <QList>
#include <QString>

class TGlobals;
class FileOps;

struct DataFileCandidate {
    QString path;
    QDateTime time; // last-write time, local
};

struct DataFileFindings {
    QList<DataFileCandidate> complete; // readable files, newest first (at most `max`)
    int damaged = 0;                   // files of those names that cannot be read
    int tempFiles = 0;                 // temporary files of bookings not saved
    bool any() const { return !complete.isEmpty() || damaged > 0 || tempFiles > 0; }
};

// The new file a save of the standard file writes beside it.
QString StandardNewFile(const TGlobals &g);

// Looks beside the standard file: its ".neu" file and the backups ".~01" ...
// ".~60" and ".~ A" ... ".~ Z", newest first; each is read in full, and the
// first `max` that read cleanly are returned.
DataFileFindings FindDataFileCandidates(const TGlobals &g, FileOps &ops, int max = 5);

// A name beside `file` that is not in use: its name without extension (and
// without ".neu") + "_" + tag + its extension, then with 2, 3, ... before the
// extension.
QString FreeAsideName(FileOps &ops, const QString &file, const QString &tag);

// "dd.MM.yyyy, hh:mm:ss"
QString FileStamp(const QDateTime &t);

// The message at start. With a complete file it asks whether the newest is
// restored (Yes/No); `aside` names where a ".neu" file would be kept.
QString MissingStandardFileText(const TGlobals &g, const DataFileFindings &f,
                                const QString &neuFile, const QString &aside);
QString MissingStandardFileCaption();
// The message at start when the data folder itself cannot be reached.
QString MissingDataFolderText(const QString &folder);
