#pragma once
// Temporary files: every booking writes the changed book set (and the special
// entries) at once to a small file in the data folder, so that a program that
// ends without saving loses nothing. A save of the data file deletes them; at
// the next start the files still present are offered for recovery (TFTemp).
//
//   "~" + signature + ".tmp"   one book-set record with its copies (version 12)
//   "~Sondr.tmp"               integer count + special-entry records (version 12)

#include "records/UBuch.h"
#include "records/USonder.h"
#include "records/UTPFCV.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TGlobals;
class FileOps;

// "~" + signature + ".tmp" in the data folder; empty when the signature does
// not pass IsValidSignatur (no file name is ever built from it then).
QString TempFileName(const TGlobals &g, const QString &signatur);
QString SonderTempFileName(const TGlobals &g);
// "~" + SigLen question marks + ".tmp": finds both kinds of file.
QString TempFilePattern(const TGlobals &g);

// What the temporary files hold.
QByteArray TempFileImage(const TBuchSatz &b);
QByteArray SonderTempFileImage(const TGlobals &g);

// Writes the set's temporary file (created or overwritten); false when the
// signature is not valid or the file could not be written. (The main window
// writes them through its data-file controller, which knows whose they are.)
bool SaveTemp(const TGlobals &g, const TBuchSatz &b, FileOps &ops);
// Writes "~Sondr.tmp" from Sonderliste.
bool SaveSonderTemp(const TGlobals &g, FileOps &ops);

// One row of the recovery dialog.
struct TempFileEntry {
    QString path;    // DatenPfad + file name
    QString caption; // last-write time "dd.mm.yyyy, hh:mm:ss"
    QDateTime time;  // last-write time, local
    bool checked = false;
};

// Every temporary file of the data folder, sorted by name; a file not older than
// g.FileDateTime (the data file's time) is checked. Without that time (no data
// file was read) no file is checked: nobody knows what they would replace.
QList<TempFileEntry> ScanTempFiles(const TGlobals &g, FileOps &ops);
// The row of the file at `path`, without a tick.
TempFileEntry TempEntryOf(const QString &path, FileOps &ops);
// "Datum und Uhrzeit der aktuellen Datei: " + FileDateTime; without a data
// file read, that none is loaded.
QString TempDialogDateText(const TGlobals &g);
// Texts of the recovery dialog. `aside` names the files whose data the
// library lacks: without a tick they are not discarded but set aside into a
// folder of its own, `folder` as the user sees its name; `allAside`: every
// file listed is one of them. `keptWhereTheyLie` names the files an earlier
// run set aside (offered from where they lie): without a tick they stay
// there; `onlyThose`: no other file is listed.
QString TempDialogLabel1(const QStringList &aside = {}, bool allAside = false,
                         const QString &folder = QString(),
                         const QStringList &keptWhereTheyLie = {}, bool onlyThose = false);
// Label1 and Label3 when no data file could be read at start: the files are
// only listed, none is taken over or deleted.
QString TempDialogLabel1Kept();
QString TempDialogLabel3();
QString TempDialogLabel3Kept();
QString TempDialogCaption();
// A temporary file as a message shows it: its name, what it is for, its
// date (that of its last booking) and what it holds that the library in
// memory lacks: a line for each copy whose loan or return differs (with the
// borrower's number) and for each special entry the library lacks.
struct TempFileNote {
    QString name;  // as the user sees it
    QString what;  // "Buchsatz AB000012", "Sondereinträge"
    QString stamp; // "dd.mm.yyyy, hh:mm:ss"
    bool damaged = false;
    QStringList lacks;
};
TempFileNote DescribeTempFile(const TGlobals &g, const QString &path, const QString &name,
                              FileOps &ops);
// Taken over, the temporary file `path` would lose nothing the library in
// memory holds of its set or list: each booking there is in the file too
// (a loan maybe given back since), each special entry as it is. False for
// a file that cannot be read.
bool TempFileHoldsAllOf(const TGlobals &g, const QString &path, FileOps &ops);
// "<name> (<what>) vom <stamp>", with `content` what it holds that the
// library lacks (`lackedIn`: "in Jahr2.bd"; none: the library loaded), one
// line each.
QString TempFileNoteText(const TempFileNote &file, bool content = true,
                         const QString &lackedIn = QString());
// Said at start when temporary files lie in the data folder `folder` that no
// library's marker names while another library is or was in use there:
// nobody can tell whose they are, so they are kept as they are.
QString UnnamedTempFilesText(const QString &folder, const QList<TempFileNote> &files);
// Said at start when the last run of the library ended after it set files
// aside and before it said so: where they are (`paths`), where those lie
// that cannot be reached now (`away`: a stick that is out), and what to do
// with them. `library`: its file as the user sees it. `offered`: the
// temporary files among them, which the recovery dialog offers once the
// library is read.
QString AsideOfEndedRunText(const QString &library, const QStringList &paths,
                            const QStringList &away = {}, const QStringList &offered = {});
// How the notes say that the recovery dialog offers temporary files set
// aside (`names`) from where they lie. `listed`: the note has just listed
// them (names them no more) and the dialog follows at once; else it comes
// once the library is read.
QString OfferedWhereTheyLieSentence(const QStringList &names, bool listed);

// The book set's signature a temporary file's name gives ("AB000012" of
// "~AB000012.tmp" and of "~AB000012_gefunden.tmp"), "Sondr" for the special
// entries.
QString TempFileKey(const QString &path);

// What a temporary file's bytes hold: the book set of the signature its
// name gives ("~AB000012.tmp", also as the working file "~AB000012.tmp.neu"),
// or for "~Sondr.tmp" the special-entry list, read as version 12. Throws
// LqtError when they hold anything else; `rest` gets the number of bytes
// after it.
struct TempFileContent {
    std::unique_ptr<TBuchSatz> set; // a set's file
    std::optional<TSoListe> sonder; // "~Sondr.tmp"
};
TempFileContent ReadTempImage(const QString &path, const QByteArray &bytes,
                              qsizetype *rest = nullptr);
// The bytes hold exactly what a temporary file of this name is written with,
// and nothing after it (a booking's working file that was flushed in full).
bool IsCompleteTempImage(const QString &path, const QByteArray &bytes);
// What the library in memory would write into the temporary file `path`
// now; nullopt when it has no book set of that signature.
std::optional<QByteArray> TempImageInMemory(const TGlobals &g, const QString &path);

// Takes the checked rows over (a set replaces the one with its signature or
// is added in order; "~Sondr.tmp" replaces the special-entry list). No file
// is deleted or moved here: whether one may go is the data-file
// controller's question. A damaged file, or one holding a set of another
// signature, changes nothing in memory; `reports` holds one message for
// each such file, to be shown once the lists no longer show freed sets.
// Sets Modified when something was taken over.
struct TempRecovery {
    QStringList takenOver; // their data are in memory now
    QStringList reports;
};
TempRecovery RecoverTempFiles(TGlobals &g, const QList<TempFileEntry> &rows, FileOps &ops);
