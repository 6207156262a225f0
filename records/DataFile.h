#pragma once
// The data file "*.bd": reader for the versions 1 to 12, writer (always
// version 12) and the byte-for-byte check of a copy on a removable medium.
//
// Layout: word version; integer N + N book sets; integer M + M borrowers;
// (version 10 on) integer K + K special entries; (version 2 on) date of the
// last promotion; (version 12 on) word borrower-number counter.

#include "platform/FileOps.h"
#include "records/UBuch.h"
#include "records/USchue.h"
#include "records/USonder.h"

#include <QString>

#include <functional>
#include <optional>

class TGlobals;
class FileOps;
class Prompts;
class RemovableMedia;

// What one data file holds, read into fresh lists.
struct DataFileContents {
    int FileVersion = 0;
    TBuchliste Buchliste;
    TSchuelerliste Schuelerliste;
    TSoListe Sonderliste;
    TDateTime LetzteVersetzung = 0;
    quint16 NummerZaehler = 65535; // as stored (65535 when not stored)
    // Set when the file holds a book set: its first set has a 5-character signature.
    std::optional<bool> ShortSignatureMode;
};

// Reads a file image. Throws EStreamReadError for a truncated or damaged image
// and LqtError for a version of 0 or above 12. `repairKlassen` applies the class
// name repair of the "0" command-line switch.
DataFileContents ReadDataImage(const QByteArray &image, bool repairKlassen = false);

// The image reads as a complete library (ReadDataImage succeeds).
bool IsCompleteDataImage(const QByteArray &image);

// Makes `c` the program's data: lists, FileVersion, ShortSignatureMode and the
// number layouts, LetzteVersetzung and NummerZaehler. Sorts the book sets (the
// borrowers are in number order from ReadDataImage). Cannot fail.
void InstallDataContents(TGlobals &g, DataFileContents &&c);

// Reads `fileName` and replaces the program's data with it. Nothing changes
// when reading fails; the LqtError then carries a German message naming the
// file (the caller says what happens next).
// `read` gets what the bytes read held.
void LoadDataFile(TGlobals &g, const QString &fileName, FileOps &ops, bool repairKlassen = false,
                  ContentStamp *read = nullptr);

// The version-12 image of the program's data.
QByteArray BuildDataImage(const TGlobals &g);

// Writes the book sets as their list writes them (count, then the sets), with
// up to `writers` threads that each write a run of sets; the calling thread
// writes the first run and waits for the others. The records are only read.
void WriteBookSets(const TBuchliste &list, TDatenStream &s, int writers);

// Writes the data as version 12 to `fileName` without ever leaving a damaged
// file: the image goes to a new file beside it, is flushed, and replaces
// `fileName` only when complete. On failure "Fehler beim Speichern!" is shown
// (when prompts is given), `fileName` stays as it was and the result is false.
// A target on the removable medium A: keeps its image in g.SaveImage.
// `commit` (optional) puts the finished new file in place instead of the plain
// replace; it gets the new file's path (beside the target when `fileName` is a
// symbolic link) and returns false when it failed; it flushes the folder
// once the new file is in place. The new file keeps the old one's permission
// bits and group; without `commit` the folder is flushed after the rename.
// The new file is this save's alone: another program's save that is still
// writing one of that name is waited for, and one that stays is what a save
// cut off left; it is kept under a name of its own ("Biblioth_gefunden.bd").
using DataFileCommit = std::function<bool(const QString &newFile)>;
// What a save did besides its result.
struct SaveNotes {
    ContentStamp written; // the bytes it wrote (also when they could not be put in place)
    QString keptAside;    // where another save's new file was kept, else empty
};
bool SaveDataFile(TGlobals &g, const QString &fileName, FileOps &ops, Prompts *prompts,
                  const RemovableMedia *media = nullptr, const DataFileCommit &commit = {},
                  SaveNotes *notes = nullptr);

// Compares the file with g.SaveImage (Verify true) and frees the image. A file
// that cannot be opened throws LqtError.
bool VerifyDataFile(TGlobals &g, const QString &fileName, bool verify, FileOps &ops);

// Suffix of the new file a save writes before it replaces the old one.
inline QString NewFileSuffix() {
    return QStringLiteral(".neu");
}
