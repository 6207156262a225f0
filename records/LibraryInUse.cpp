/*
 * Builds the German messages shown when another program holds the library or a save has to write
 * elsewhere, and the names of the data files that a save writes beside the standard file.
 * HolderText turns a marker holder into the "since … by … on …" phrase used by most of the
 * messages. OwnCopyName, IsOwnCopyOf and IsCutOwnCopyOf all rely on one naming pattern,
 * "<base>_von_<computer>_<time><ext>", so a name built by one is recognised by the others.
 * WentBackText and WentBackCaption turn one WentBack into a message body and a title. Line breaks
 * inside the messages are written as '\r'.
 */
#include "records/LibraryInUse.h"

#include "platform/FileOps.h"
#include "records/DataFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Shared sentence naming what still works and what does not while the library is read only;
// InUseQuestion uses it in both of its branches and ReadOnlyText uses it too.
const QString kWasMoeglich =
    QStringLiteral("Listen, Suchen, Ausdrucke und Exporte sind möglich; Ausleihen, Rückgaben, "
                   "Änderungen und Speichern nicht.");
} // namespace

// The phrase is built in pieces, each present only when its field is: with a valid time, no user
// and computer "PC-1" the result is "seit <time> von einem anderen Benutzer auf dem Computer
// PC-1".
QString HolderText(const MarkerHolder &holder) {
    // A marker with neither computer nor user carries nothing to name, so a generic holder is
    // returned and the time is ignored even if it is valid.
    if (holder.computer.isEmpty() && holder.user.isEmpty())
        return QStringLiteral("von einem anderen Programm");
    QString t;
    // An invalid time leaves the text starting with "von", so the trailing space after the time is
    // only added when a time is written.
    if (holder.since.isValid())
        t = QStringLiteral("seit ") +
            holder.since.toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss")) + u' ';
    t += QStringLiteral("von ") +
         (holder.user.isEmpty() ? QStringLiteral("einem anderen Benutzer") : holder.user);
    if (!holder.computer.isEmpty())
        t += QStringLiteral(" auf dem Computer ") + holder.computer;
    return t;
}

QString InUseCaption() {
    return QStringLiteral("Buchdatei in Benutzung");
}

// The question asked when the standard file is held by another program.
QString InUseQuestion(const QString &file, const MarkerHolder &holder, bool canCheck,
                      bool atStart) {
    QString t = QStringLiteral("Die Buchdatei\r") + file + QStringLiteral("\rist ") +
                HolderText(holder) + QStringLiteral(" geöffnet.\r\r");
    const QString decline = atStart ? QStringLiteral("das Programm beenden")
                                    : QStringLiteral("die Buchdatei nicht öffnen");
    // When the holder can be checked, the dialog offers only read-only or decline (OK/Abbrechen),
    // so the "open anyway" choice is left out.
    if (canCheck)
        return t + QStringLiteral("Sie kann hier nur zum Lesen geöffnet werden: ") + kWasMoeglich +
               QStringLiteral("\r\rOK: nur zum Lesen öffnen\rAbbrechen: ") + decline;
    // Names the holder's computer when the marker has one; otherwise the text says "dort". This is
    // used twice below, so both sentences name the same place.
    const QString where = holder.computer.isEmpty()
                              ? QStringLiteral("dort")
                              : QStringLiteral("auf dem Computer ") + holder.computer;
    // The three-way text matches a Yes/No/Cancel dialog: Ja opens read only, Nein opens for
    // editing despite the marker, and Abbrechen uses the decline text chosen by atStart.
    return t + QStringLiteral("Ob das Programm ") + where +
           QStringLiteral(" noch läuft, lässt sich von hier aus nicht prüfen.\r\r"
                          "Ja: nur zum Lesen öffnen (") +
           kWasMoeglich +
           QStringLiteral(")\rNein: trotzdem zum Bearbeiten öffnen; wählen Sie das nur, wenn Sie "
                          "sicher sind, dass das Programm ") +
           where +
           QStringLiteral(" nicht mehr läuft (zum Beispiel weil der Computer ausgeschaltet "
                          "ist)\rAbbrechen: ") +
           decline;
}

// Tells the user how to get edit access later: reopen the standard file from the File menu once
// the other program has closed it.
QString ReadOnlyText(const MarkerHolder &holder) {
    return QStringLiteral("Die Buchdatei ist nur zum Lesen geöffnet, weil sie ") +
           HolderText(holder) + QStringLiteral(" geöffnet ist. ") + kWasMoeglich +
           QStringLiteral("\r\rSobald sie dort geschlossen ist, können Sie sie mit "
                          "\"Standard-Buchdatei öffnen\" im Menü Datei zum Bearbeiten öffnen.");
}

// Takes no holder, so it does not name who holds the file, unlike ReadOnlyText.
QString LibraryInUseText() {
    return QStringLiteral("Die Buchdatei ist nur zum Lesen geöffnet, weil sie an einem anderen "
                          "Arbeitsplatz geöffnet ist. Ausleihen, Rückgaben und Änderungen sind "
                          "deshalb nicht möglich.");
}

// Says that nothing was saved, because no other file can replace the standard file while it is
// held elsewhere.
QString HeldElsewhereText(const QString &file, const MarkerHolder &holder) {
    return QStringLiteral("Die Standard-Buchdatei\r") + file + QStringLiteral("\rist ") +
           HolderText(holder) +
           QStringLiteral(" geöffnet. Solange sie dort geöffnet ist, kann keine andere Datei an "
                          "ihre Stelle treten. Es wurde nichts gespeichert.");
}

// `why` is inserted as given after the colon. The text tells the user that a save which finds the
// file changed writes to a separate file instead.
QString UnmarkedText(const QString &file, const QString &why) {
    return QStringLiteral("Die Buchdatei\r") + file +
           QStringLiteral("\rkonnte nicht als geöffnet gekennzeichnet werden: ") + why +
           QStringLiteral("\r\rEin Programm an einem anderen Arbeitsplatz erkennt deshalb nicht, "
                          "dass sie hier geöffnet ist. Was es speichert, wird trotzdem nicht "
                          "überschrieben: Findet dieses Programm beim Speichern die Buchdatei "
                          "verändert vor, speichert es seine Daten in einer eigenen Datei.");
}

// Uses the holder phrase to say why the backup count was left unchanged, and asks the user to
// change it again once the file is open here for editing.
QString BackupsInUseText(const MarkerHolder &holder) {
    return QStringLiteral(
               "Die Anzahl der Backup-Dateien wurde nicht geändert: Die Buchdatei ist ") +
           HolderText(holder) +
           QStringLiteral(" geöffnet, und ihre Backup-Dateien werden nicht gelöscht oder "
                          "umbenannt, solange sie dort benutzt wird.\r\rÄndern Sie die Anzahl, "
                          "wenn die Buchdatei hier zum Bearbeiten geöffnet ist.");
}

namespace {
// "Biblioth_von_PC-BIB1_": only letters, digits and dashes of the computer's
// name go into the file name.
QString OwnCopyStart(const QFileInfo &fi, const QString &computer) {
    // The computer name is cleaned because it becomes part of a file name, and IsCutOwnCopyOf must
    // rebuild exactly the same prefix.
    QString who = computer;
    // Each run of other characters becomes a single dash, for example "PC BIB/1" becomes
    // "PC-BIB-1". A name made only of such characters becomes "-".
    who.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]+")), QStringLiteral("-"));
    // Only an empty computer name reaches this fallback, because the replacement never empties a
    // non-empty string.
    if (who.isEmpty())
        who = QStringLiteral("Computer");
    // completeBaseName drops only the last suffix, so "Biblioth.bd" gives the prefix
    // "Biblioth_von_PC-BIB1_".
    return fi.completeBaseName() + QStringLiteral("_von_") + who + u'_';
}
} // namespace

// Builds the name in the directory of `file`: "<dir>/Biblioth_von_PC-BIB1_<time>.bd". The time
// uses dashes and underscores only, so it can be part of a file name.
QString OwnCopyName(FileOps &ops, const QString &file, const QString &computer,
                    const QDateTime &now) {
    const QFileInfo fi(file);
    const QString base = fi.dir().filePath(OwnCopyStart(fi, computer) +
                                           now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
    // The extension comes from the last suffix of `file`. A file without a suffix gives copies
    // without one, and without a lone dot.
    const QString ext = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    QString name = base + ext;
    // Directories are treated as taken as well. If the plain name exists, "_2", "_3", … are tried
    // in turn, up to "_999"; that last one is returned without a further check.
    for (int n = 2; (ops.exists(name) || ops.isDir(name)) && n < 1000; ++n)
        name = base + u'_' + QString::number(n) + ext;
    return name;
}

// Compares only the file name, not the directory. The start includes this computer's cleaned name,
// so only the cut-off saves of copies named after `computer` match.
bool IsCutOwnCopyOf(const QString &standard, const QString &computer, const QString &file) {
    const QFileInfo s(standard);
    const QString ext = s.suffix().isEmpty() ? QString() : u'.' + s.suffix();
    // A cut-off save leaves the copy's name plus the new-file suffix, so both suffixes must end
    // the name, in this order.
    const QString end = ext + NewFileSuffix();
    const QString name = QFileInfo(file).fileName();
    const QString start = OwnCopyStart(s, computer);
    // The length check requires at least one character (the time) between prefix and suffixes, so
    // the bare pattern alone does not match.
    return name.size() > start.size() + end.size() && name.startsWith(start) && name.endsWith(end);
}

// Unlike IsCutOwnCopyOf, this matches copies from any computer, because the prefix stops at
// "_von_".
bool IsOwnCopyOf(const QString &standard, const QString &file) {
    const QFileInfo s(standard);
    const QString ext = s.suffix().isEmpty() ? QString() : u'.' + s.suffix();
    const QString name = QFileInfo(file).fileName();
    const QString start = s.completeBaseName() + QStringLiteral("_von_");
    // When the standard file has no suffix, `ext` is empty and every name longer than the prefix
    // that starts with it matches.
    return name.size() > start.size() + ext.size() && name.startsWith(start) && name.endsWith(ext);
}

// Said after a save found the standard file changed by another program: the user's data went to
// `ownCopy`, which is now open for viewing, and their changes must be entered again in the
// standard file.
QString SavedAsideText(const QString &standard, const QString &ownCopy) {
    return QStringLiteral("Die Standard-Buchdatei\r") + standard +
           QStringLiteral("\rwurde inzwischen von einem anderen Programm gespeichert. Damit dessen "
                          "Daten nicht überschrieben werden, wurden Ihre Daten in der Datei\r") +
           ownCopy +
           QStringLiteral("\rgespeichert.\r\rDiese Datei ist jetzt zur Ansicht geöffnet. Die "
                          "Standard-Buchdatei enthält Ihre Änderungen seit dem letzten Speichern "
                          "nicht: Öffnen Sie sie (Menü Datei, \"Standard-Buchdatei öffnen\"), "
                          "sobald das andere Programm beendet ist, und tragen Sie diese Änderungen "
                          "dort noch einmal ein. Die Datei oben bleibt erhalten, Sie können sie "
                          "jederzeit mit \"Öffnen ...\" ansehen.");
}

QString SecondCopyAsideText(const QString &second, const QString &ownCopy,
                            const QString &otherLibrary) {
    // A non-empty `otherLibrary` means the second copy belongs to another library of this
    // installation, not to another program, so that library is named.
    if (!otherLibrary.isEmpty())
        return QStringLiteral("Die zusätzliche Sicherungskopie\r") + second +
               QStringLiteral("\rgehört zu einer anderen Buchdatei, deren Sicherungskopie "
                              "dieses Programm ebenfalls in diesen Ordner schreibt:\r") +
               otherLibrary +
               QStringLiteral("\rDamit diese Sicherungskopie nicht überschrieben wird, schreibt "
                              "dieses Programm die Sicherungskopie der aktuellen Buchdatei von "
                              "jetzt an in die Datei\r") +
               ownCopy + u'\r';
    // Both branches end with the new copy's name and a line break, so the caller can append more
    // text directly.
    return QStringLiteral("Die zusätzliche Sicherungskopie\r") + second +
           QStringLiteral("\rwurde inzwischen von einem anderen Programm geschrieben. Damit sie "
                          "nicht überschrieben wird, schreibt dieses Programm seine "
                          "Sicherungskopie von jetzt an in die Datei\r") +
           ownCopy + u'\r';
}

namespace {
// A change outside this program, as far as one can know.
const QString kOutside = QStringLiteral(
    "zum Beispiel von Hand durch eine andere Datei ersetzt oder von einer früheren Version des "
    "Programms gespeichert, oder ein Speichern wurde durch einen Absturz des Programms oder des "
    "Computers oder durch einen Stromausfall unterbrochen, oder der Verlauf der Buchdatei konnte "
    "nach dem Speichern nicht geschrieben werden (etwa weil der Datenträger voll war)");

// The opening names when and on which computer the history's new line began; each case of `began`
// adds the event that started it.
QString newLineText(const WentBack &why) {
    using Began = LibraryHistory::Began;
    QString what = QStringLiteral("wurde am ") + why.when + QStringLiteral(" auf dem Computer ") +
                   why.computer + u' ';
    // There is no default branch: NoHistory, and any value not listed, leaves the switch and gets
    // the text after it.
    switch (why.began) {
    case Began::Restored:
        return what + QStringLiteral("beim Programmstart aus einer älteren Datei "
                                     "wiederhergestellt.");
    case Began::OtherFile:
        return what + QStringLiteral("durch eine andere Datei ersetzt (\"Datei als "
                                     "Standard-Buchdatei einrichten\").");
    case Began::NewLibrary:
        return what + QStringLiteral("durch eine neu angelegte Buchdatei ersetzt.");
    // Reuses the shared list of possible outside changes, so this wording matches the
    // ChangedOutside message in WentBackText.
    case Began::ChangedOutside:
        return what +
               QStringLiteral("gespeichert, nachdem sie außerhalb dieses Programms "
                              "verändert worden war (") +
               kOutside + QStringLiteral(").");
    case Began::NoHistory:
        break;
    }
    return what + QStringLiteral("gespeichert, als die Datei fehlte oder nicht lesbar war, in "
                                 "der das Programm den Verlauf der Buchdatei festhält. Ob die "
                                 "Buchdatei vorher verändert wurde, lässt sich deshalb nicht "
                                 "feststellen.");
}
} // namespace

// Puts the message together in this order: file name, the reason chosen by `why.kind`, then the
// list of copies that may hold the missing data, each on its own line.
QString WentBackText(const QString &standard, const QStringList &copies, const WentBack &why) {
    // Singular or plural wording is chosen from the number of copies; an empty list gets the
    // plural wording and lists nothing.
    const bool one = copies.size() == 1;
    QString what;
    switch (why.kind) {
    case WentBack::Kind::ByBackups:
        // Without a readable history the backups cannot tell a move to another computer from a
        // replacement or a reset, so that wording lists all three; with a history it says replaced
        // or reset.
        what = why.withoutHistory
                   ? QStringLiteral("enthält nicht mehr den Stand, den dieses Programm zuletzt "
                                    "gespeichert oder gelesen hat, und auch keine ihrer "
                                    "Backup-Dateien enthält ihn. Die Datei, in der das Programm "
                                    "den Verlauf der Buchdatei festhält, fehlt oder ist nicht "
                                    "lesbar: Ob die Buchdatei seitdem auf einem anderen Computer "
                                    "weitergeführt, durch eine andere Datei ersetzt oder auf "
                                    "einen früheren Stand zurückgesetzt wurde, lässt sich deshalb "
                                    "nicht feststellen.")
                   : QStringLiteral("enthält nicht mehr den Stand, den dieses Programm zuletzt "
                                    "gespeichert oder gelesen hat, und auch keine ihrer "
                                    "Backup-Dateien enthält ihn: Sie wurde inzwischen durch eine "
                                    "andere Datei ersetzt oder auf einen früheren Stand "
                                    "zurückgesetzt, während dieses Programm nicht lief.");
        break;
    case WentBack::Kind::ChangedOutside:
        what = QStringLiteral("enthält nicht den Stand, mit dem dieses Programm sie zuletzt "
                              "gespeichert hat: Sie wurde seitdem außerhalb des Programms "
                              "verändert, ") +
               kOutside + u'.';
        break;
    case WentBack::Kind::NewLine:
        // NewLine gets its wording from newLineText, which depends on `why.began`, `why.when` and
        // `why.computer`.
        what = newLineText(why);
        break;
    case WentBack::Kind::PutBack:
        what = QStringLiteral("enthält den neuesten Stand ihres Verlaufs, aber der Verlauf kennt "
                              "den Stand nicht, den dieses Programm in die folgende "
                              "Sicherungskopie geschrieben hat: Buchdatei und Verlauf wurden "
                              "danach auf einen früheren Stand zurückgesetzt, zum Beispiel aus "
                              "einer Sicherung.");
        break;
    case WentBack::Kind::EarlierOfKept:
        what = QStringLiteral("enthält nicht mehr den Stand, den dieses Programm zuletzt "
                              "gespeichert oder gelesen hat, sondern einen früheren Stand ihres "
                              "Verlaufs: Sie wurde danach auf einen früheren Stand zurückgesetzt, "
                              "zum Beispiel aus einer Sicherung, oder ein früherer Stand wurde "
                              "erneut gespeichert. Die Datei, in der das Programm den Verlauf der "
                              "Buchdatei festhält, fehlt oder ist nicht lesbar.");
        break;
    case WentBack::Kind::EarlierVersion:
        what = QStringLiteral("wurde seit dem Stand der folgenden Sicherungskopie von einer "
                              "früheren Version des Programms gespeichert, die den Verlauf der "
                              "Buchdatei ohne seine Liste der früheren Stände schreibt, oder sie "
                              "wurde mit einem so geschriebenen Verlauf auf einen früheren Stand "
                              "zurückgesetzt. Ob die Sicherungskopie einen früheren oder einen "
                              "neueren Stand enthält, lässt sich deshalb nicht feststellen.");
        break;
    }
    // For a new line the copies date from before the new history began, so they are called copies
    // written "vorher".
    const QString written = why.kind == WentBack::Kind::NewLine
                                ? QStringLiteral(", die dieses Programm vorher geschrieben hat,\r")
                                : QStringLiteral(", die dieses Programm geschrieben hat,\r");
    return QStringLiteral("Die Standard-Buchdatei\r") + standard + u'\r' + what +
           QStringLiteral("\r\r") +
           (one ? QStringLiteral("Die zusätzliche Sicherungskopie")
                : QStringLiteral("Die zusätzlichen Sicherungskopien")) +
           written + copies.join(u'\r') +
           (one ? QStringLiteral("\rkann Ausleihen und Änderungen enthalten, die in der "
                                 "Buchdatei fehlen. Sie wird nicht überschrieben: Das nächste "
                                 "Speichern mit dem Datenträger, auf dem sie liegt, bewahrt sie "
                                 "unter einem eigenen Namen auf.")
                : QStringLiteral("\rkönnen Ausleihen und Änderungen enthalten, die in der "
                                 "Buchdatei fehlen. Sie werden nicht überschrieben: Das nächste "
                                 "Speichern mit dem Datenträger, auf dem eine von ihnen liegt, "
                                 "bewahrt sie unter einem eigenen Namen auf.")) +
           QStringLiteral(" Dann können Sie sie mit \"Öffnen ...\" ansehen und fehlende "
                          "Ausleihen nachtragen.");
}
// Picks the dialog title that goes with WentBackText for the same `why`.
QString WentBackCaption(const WentBack &why) {
    using Began = LibraryHistory::Began;
    // These two cases are checked first, because their titles do not follow from a `Began` value.
    if (why.kind == WentBack::Kind::EarlierVersion)
        return QStringLiteral("Buchdatei von einer früheren Version gespeichert");
    if (why.kind == WentBack::Kind::ByBackups && why.withoutHistory)
        return QStringLiteral("Verlauf der Buchdatei unbekannt");
    // Maps each kind to a `Began` so a single switch picks the title: ChangedOutside maps to
    // itself, NewLine uses its own `began`, and every other kind counts as Restored.
    const Began began = why.kind == WentBack::Kind::ChangedOutside ? Began::ChangedOutside
                        : why.kind == WentBack::Kind::NewLine      ? why.began
                                                                   : Began::Restored;
    switch (began) {
    // Restored breaks out to the generic "earlier state" title, which ByBackups (with a history),
    // PutBack and EarlierOfKept therefore share.
    case Began::Restored:
        break;
    case Began::OtherFile:
    // A new library also counts as replacement by another file, so both share one title.
    case Began::NewLibrary:
        return QStringLiteral("Buchdatei durch eine andere Datei ersetzt");
    case Began::ChangedOutside:
        return QStringLiteral("Buchdatei außerhalb des Programms verändert");
    case Began::NoHistory:
        return QStringLiteral("Verlauf der Buchdatei unbekannt");
    }
    return QStringLiteral("Buchdatei auf einem früheren Stand");
}
// `written` is inserted after "vom" as given, so the caller formats the time.
QString NewerCopyKeptText(const QString &second, const QString &aside, const QString &written) {
    return QStringLiteral("Die zusätzliche Sicherungskopie\r") + second + QStringLiteral("\rvom ") +
           written +
           QStringLiteral(" enthält einen Stand dieser Buchdatei, den die Buchdatei selbst "
                          "möglicherweise nicht mehr enthält: Dass die Buchdatei von diesem "
                          "Stand aus weitergeführt wurde, lässt sich nicht feststellen. Damit "
                          "dieser Stand "
                          "nicht verloren geht, wurde die Sicherungskopie unter dem Namen\r") +
           aside +
           QStringLiteral("\raufbewahrt. Die aufbewahrte Datei kann Ausleihen und Änderungen "
                          "enthalten, die in der aktuellen Buchdatei fehlen; Sie können sie mit "
                          "\"Öffnen ...\" ansehen.\r\rDie aktuelle Sicherungskopie ist "
                          "weiterhin\r") +
           second +
           QStringLiteral("\rSie wird mit diesem und jedem weiteren Speichern neu geschrieben.");
}

// Said when the unfinished new file of an earlier copy save was found in the copy folder and
// renamed to `aside` instead of being written over.
QString SecondCopyNewFileKeptText(const QString &neu, const QString &aside) {
    return QStringLiteral("Im Ordner für die Sicherungskopie lag noch die Datei\r") + neu +
           QStringLiteral("\reiner Speicherung, die nicht zu Ende geführt wurde. Damit sie nicht "
                          "überschrieben wird, wurde sie unter dem Namen\r") +
           aside + QStringLiteral("\raufbewahrt.");
}
