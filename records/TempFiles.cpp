/*
 * Keeps copies of changed data on disk and reads them back. Each changed book set is written as
 * "~" + signature + ".tmp" and the special entries as "~Sondr.tmp" in the data folder, in the
 * current stream format. ScanTempFiles lists such files with a second-precision stamp and a tick
 * preset from the loaded book file's time, and RecoverTempFiles reads the ticked ones and replaces
 * the matching data in TGlobals. ReadTempImage is the decoder the other readers share: it maps a
 * file name to its key through tempKey and rejects a set whose signature differs from that key.
 * DescribeTempFile, TempFileHoldsAllOf and IsCompleteTempImage compare a file with the loaded data
 * in either direction, and the remaining functions build the dialog and notice texts, using '\r'
 * as line break.
 */
#include "records/TempFiles.h"

#include "platform/FileOps.h"
#include "platform/TextRules.h"
#include "platform/Wildcard.h"
#include "records/Globals.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {
// The key tempKey yields for the special-entry file. ReadTempImage, TempImageInMemory and
// DescribeTempFile compare against it case-sensitively, so any other key is taken as a book
// signature.
const QString kSondrKey = QStringLiteral("Sondr");

// Two-digit day and month, four-digit year, then hours, minutes and seconds. This is used for row
// captions, note stamps and the loaded file's date sentence.
QString formatStamp(const QDateTime &t) {
    return t.toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss"));
}

// Drops the milliseconds by rebuilding the time of day from hours, minutes and seconds, so the
// tick comparison in ScanTempFiles works on the same whole second the caption shows; for example,
// 10:00:00.700 becomes 10:00:00.
QDateTime toSeconds(const QDateTime &t) {
    QDateTime r = t;
    r.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return r;
}
} // namespace

// Returns an empty string for a signature IsValidSignatur rejects, and SaveTemp relies on that to
// write nothing.
QString TempFileName(const TGlobals &g, const QString &signatur) {
    if (!IsValidSignatur(signatur))
        return QString();
    return TGlobals::JoinPath(g.DatenPfad, QStringLiteral("~") + signatur + QStringLiteral(".tmp"));
}

// tempKey reduces this fixed name to "Sondr", which matches kSondrKey.
QString SonderTempFileName(const TGlobals &g) {
    return TGlobals::JoinPath(g.DatenPfad, QStringLiteral("~Sondr.tmp"));
}

// One '?' per signature character, so the search looks for base names as long as SigLen; a
// negative SigLen is clamped to 0.
QString TempFilePattern(const TGlobals &g) {
    return QStringLiteral("~") + QString(qMax(0, g.SigLen), u'?') + QStringLiteral(".tmp");
}

// These are the same bytes SaveTemp writes and TempImageInMemory returns for comparison with a
// file.
QByteArray TempFileImage(const TBuchSatz &b) {
    TDatenStream s;
    b.SaveToStream(s);
    return s.Data();
}

QByteArray SonderTempFileImage(const TGlobals &g) {
    TDatenStream s;
    g.Sonderliste.SaveToStream(s);
    return s.Data();
}

// Returns false without touching the disk when the signature has no valid file name; otherwise it
// returns the result of WriteFileSafely.
bool SaveTemp(const TGlobals &g, const TBuchSatz &b, FileOps &ops) {
    const QString name = TempFileName(g, b.Signatur);
    return !name.isEmpty() && WriteFileSafely(ops, name, TempFileImage(b));
}

bool SaveSonderTemp(const TGlobals &g, FileOps &ops) {
    return WriteFileSafely(ops, SonderTempFileName(g), SonderTempFileImage(g));
}

// Rows follow the order FindFiles returns. Nothing is listed when no data folder is set.
QList<TempFileEntry> ScanTempFiles(const TGlobals &g, FileOps &ops) {
    QList<TempFileEntry> rows;
    if (g.DatenPfad.isEmpty())
        return rows;
    // Converted once, so every row compares against the same loaded-file time.
    const QDateTime dataTime = DateTimeToQDateTime(g.FileDateTime);
    for (const QString &name : FindFiles(ops, g.DatenPfad, TempFilePattern(g))) {
        TempFileEntry e = TempEntryOf(TGlobals::JoinPath(g.DatenPfad, name), ops);
        // A row starts ticked only when a book file is loaded (FileDateTime not 0) and the file's
        // whole-second time is not earlier than that file's. For example, data at 10:00:00 with a
        // temp file at 10:00:00 gives a tick; a temp file at 09:59:59 does not.
        e.checked = g.FileDateTime != 0 && e.time >= dataTime;
        rows.append(e);
    }
    return rows;
}

// Does not set checked; ScanTempFiles sets it from the loaded file's time.
TempFileEntry TempEntryOf(const QString &path, FileOps &ops) {
    TempFileEntry e;
    e.path = path;
    e.time = toSeconds(ops.lastModified(path));
    e.caption = formatStamp(e.time);
    return e;
}

// A FileDateTime of 0 gets its own sentence instead of a date.
QString TempDialogDateText(const TGlobals &g) {
    if (g.FileDateTime == 0)
        return QStringLiteral("Es ist keine Buchdatei geladen.");
    return QStringLiteral("Datum und Uhrzeit der aktuellen Datei: ") +
           formatStamp(DateTimeToQDateTime(g.FileDateTime));
}

QString TempDialogCaption() {
    return QStringLiteral("Achtung: Zwischengespeicherte Dateien gefunden!");
}

namespace {
// What both texts of the recovery dialog say first.
QString TempDialogLabel1Start() {
    // This paragraph ends with an empty line, so the text the callers append starts after a blank
    // line.
    return QStringLiteral(
        "Die hier angezeigten Dateien enthalten geänderte Ausleihen oder Sondereinträge,\r"
        "diese Dateien wären bei regulärem Beenden gelöscht worden. \r"
        "Dies deutet auf einen ungewollten Programmabbruch mit unvollständig gespeicherten "
        "Daten hin!\r\r");
}
} // namespace

namespace {
// The files an earlier run set aside, offered where they lie.
QString keptWhereTheyLieText(const QStringList &names) {
    // Singular wording only for exactly one name; an empty list takes the plural wording with no
    // names.
    return names.size() == 1
               ? QStringLiteral("Die Datei ") + names.first() +
                     QStringLiteral(" hat ein früherer Programmlauf beiseitegelegt: Ohne Häkchen "
                                    "bleibt sie unverändert, wo sie liegt, und wird nicht wieder "
                                    "angeboten.")
               : QStringLiteral("Die Dateien ") + names.join(QStringLiteral(", ")) +
                     QStringLiteral(" hat ein früherer Programmlauf beiseitegelegt: Ohne Häkchen "
                                    "bleiben sie unverändert, wo sie liegen, und werden nicht "
                                    "wieder angeboten.");
}

// What the dialog says of the files without a tick that no earlier run set aside.
QString untickedText(const QStringList &aside, bool allAside, const QString &folder) {
    // There are three cases. If nothing is set aside, every unticked file is discarded. With
    // allAside, none is discarded and all are moved to folder. Otherwise only the named files are
    // moved and the rest are discarded.
    if (aside.isEmpty())
        return QStringLiteral("Dateien ohne Häkchen werden verworfen.");
    const QString where = QStringLiteral("unverändert in einen eigenen Ordner ") + folder +
                          QStringLiteral(" im Datenordner gelegt.");
    if (allAside)
        return QStringLiteral("Dateien ohne Häkchen werden nicht verworfen, denn ihr Inhalt "
                              "fehlt in den geladenen Daten:\rsie werden ") +
               where;
    // The grammatical number of the closing clause follows the count of aside names.
    return QStringLiteral("Dateien ohne Häkchen werden verworfen, außer ") +
           aside.join(QStringLiteral(", ")) +
           QStringLiteral(":\rIhr Inhalt fehlt in den geladenen Daten. Ohne Häkchen ") +
           (aside.size() == 1 ? QStringLiteral("wird sie") : QStringLiteral("werden sie")) +
           QStringLiteral(" deshalb ") + where;
}
} // namespace

// First paragraph of the recovery dialog: the shared warning and what ticked files do, followed by
// one of the tails below.
QString TempDialogLabel1(const QStringList &aside, bool allAside, const QString &folder,
                         const QStringList &keptWhereTheyLie, bool onlyThose) {
    QString t = TempDialogLabel1Start() +
                QStringLiteral("Dateien mit gesetztem Häkchen werden mit OK in Ihren "
                               "Datenstand übernommen,\rsie ersetzen dabei die "
                               "entsprechenden bisher geladenen Daten;\r");
    // Without files kept where they lie, only the rule for unticked files follows.
    if (keptWhereTheyLie.isEmpty())
        return t + untickedText(aside, allAside, folder);
    // onlyThose drops the rule for unticked files, leaving the warning, the ticked rule and the
    // kept-where-they-lie sentence; otherwise that rule comes first, on its own line.
    if (!onlyThose)
        t += untickedText(aside, allAside, folder) + u'\r';
    return t + keptWhereTheyLieText(keptWhereTheyLie);
}

// Variant used instead of TempDialogLabel1: in place of the tick rules, it says the files cannot
// be taken over and are all set aside before the first save.
QString TempDialogLabel1Kept() {
    return TempDialogLabel1Start() +
           QStringLiteral("Da beim Programmstart keine Buchdatei gelesen werden konnte, gehören "
                          "sie zu der bisherigen Buchdatei und können nicht übernommen werden. "
                          "Keine dieser Dateien wird gelöscht: Vor dem ersten Speichern werden sie "
                          "mit den übrigen gefundenen Dateien in einen eigenen Ordner "
                          "beiseitegelegt.");
}

QString TempDialogLabel3() {
    return QStringLiteral(
        "Wenn Sie Ihr weiteres Vorgehen überdenken möchten, dürfen Sie dieses Fenster nicht mit "
        "OK schließen, und Sie müssen das Programm beenden, ohne Änderungen an den Daten "
        "vorzunehmen!");
}

// The matching closing paragraph for TempDialogLabel1Kept, used instead of TempDialogLabel3.
QString TempDialogLabel3Kept() {
    return QStringLiteral(
        "Wenn Sie mit der bisherigen Buchdatei weiterarbeiten möchten, beenden Sie das Programm, "
        "ohne Änderungen an den Daten vorzunehmen: Dann wird nichts gespeichert, und beim "
        "nächsten Start wird die neueste vollständige Datei wieder angeboten.");
}

namespace {
// "AB000012" of "~AB000012.tmp", of the working file "~AB000012.tmp.neu" and
// of one kept under a name of its own ("~AB000012_gefunden.tmp",
// "~AB000012_gefunden2.tmp"); "Sondr" of "~Sondr.tmp".
QString tempKey(const QString &path) {
    // Works on the file name only, so no folder part can reach the key.
    QString key = QFileInfo(path).fileName();
    // ".neu" is stripped before ".tmp" because it follows it. For example, "~AB000012.tmp.neu"
    // loses ".neu", then "~", then ".tmp", leaving "AB000012". Both suffix checks ignore case, and
    // "~" is removed only when present.
    if (key.endsWith(QStringLiteral(".neu"), Qt::CaseInsensitive))
        key.chop(4);
    if (key.startsWith(u'~'))
        key.remove(0, 1);
    if (key.endsWith(QStringLiteral(".tmp"), Qt::CaseInsensitive))
        key.chop(4);
    // Only a base of exactly 5 or 8 characters, followed by "_gefunden" and optional digits, is
    // reduced to that base. For example, "AB000012_gefunden2" gives "AB000012", while
    // "ABC_gefunden" fits neither length and stays whole.
    static const QRegularExpression kept(QStringLiteral("^(.{5}|.{8})_gefunden\\d*$"));
    if (const QRegularExpressionMatch m = kept.match(key); m.hasMatch())
        return m.captured(1);
    return key;
}
} // namespace

QString TempFileKey(const QString &path) {
    return tempKey(path);
}

// Decodes by the kind the name gives: "Sondr" fills sonder, any other key fills set. An LqtError
// from decoding propagates, and callers treat it as a damaged file. When rest is given, it
// receives the count of bytes left unread.
TempFileContent ReadTempImage(const QString &path, const QByteArray &bytes, qsizetype *rest) {
    const QString key = tempKey(path);
    TempFileContent c;
    // Temporary files are always written in the current format.
    TDatenStream s(bytes);
    // On a normal return exactly one of sonder and set is filled.
    if (key == kSondrKey) {
        c.sonder.emplace(s, FileVersionCurrent);
    } else {
        // The key is upper-cased before the comparison below, so a lower-case file name still
        // matches an upper-case signature.
        c.set = std::make_unique<TBuchSatz>(s, FileVersionCurrent);
        // A set under another signature than its file's name is not the set
        // this file was written for.
        if (c.set->Signatur != TextRules::upper(key))
            throw LqtError(QString());
    }
    // For example, 100 bytes of which the decoder read 96 give 4; IsCompleteTempImage accepts only
    // 0.
    if (rest)
        *rest = s.Size() - s.Position();
    return c;
}

// True only when the bytes decode without an LqtError and nothing trails the decoded data. The
// start value of -1 is overwritten on every normal return.
bool IsCompleteTempImage(const QString &path, const QByteArray &bytes) {
    try {
        qsizetype rest = -1;
        ReadTempImage(path, bytes, &rest);
        return rest == 0;
    } catch (const LqtError &) {
        return false;
    }
}

// nullopt when no set of that signature is loaded. The key is looked up as the file name gives it,
// without upper-casing.
std::optional<QByteArray> TempImageInMemory(const TGlobals &g, const QString &path) {
    const QString key = tempKey(path);
    if (key == kSondrKey)
        return SonderTempFileImage(g);
    if (const TBuchSatz *b = g.Buchliste.FindBySignatur(key))
        return TempFileImage(*b);
    return std::nullopt;
}

// Takes over the ticked rows in list order, so a later file for the same signature replaces what
// an earlier one brought in. Failures are handled per file: the row gets a report and the loop
// goes on.
TempRecovery RecoverTempFiles(TGlobals &g, const QList<TempFileEntry> &rows, FileOps &ops) {
    TempRecovery r;
    for (const TempFileEntry &row : rows) {
        if (!row.checked)
            continue;
        try {
            // An unreadable file is thrown into the same handler as a damaged one, so both get the
            // same report.
            const std::optional<QByteArray> data = ops.readAll(row.path);
            if (!data)
                throw LqtError(QString());
            TempFileContent c = ReadTempImage(row.path, *data);
            if (c.sonder) {
                // The special list is replaced as a whole, not merged.
                g.Sonderliste = std::move(*c.sonder);
            } else {
                // The loaded set of that signature is removed first, so the list does not hold two
                // sets of one signature.
                if (TBuchSatz *old = g.Buchliste.FindBySignatur(c.set->Signatur))
                    g.Buchliste.Remove(old); // freed here
                g.Buchliste.Add(std::move(c.set));
                // Sorted after each addition, so a later lookup or addition sees the list in
                // SortBuchliste's order.
                g.SortBuchliste();
            }
            // Marks the taken-over data as unsaved.
            g.Modified = true;
            r.takenOver << row.path;
        } catch (const LqtError &) {
            // The report names the full path. The file's content stays out of the loaded data.
            r.reports.append(QStringLiteral("Die Zwischendatei ") + row.path +
                             QStringLiteral(" ist beschädigt und kann nicht gelesen werden. "
                                            "Ihr Inhalt wurde nicht übernommen."));
        }
    }
    return r;
}

namespace {
QString dayText(TDateTime t) {
    return DateTimeToDate(t).toString(QStringLiteral("dd.MM.yyyy"));
}

// For example, signature "AB000012" and copy 3 give "Exemplar AB000012-" followed by
// FormatExemplarNr(3).
QString copyText(const TGlobals &g, const QString &signatur, int nummer) {
    return QStringLiteral("Exemplar ") + signatur + u'-' + g.FormatExemplarNr(nummer);
}

// The copies of `file` whose loan or return the library's set of that
// signature lacks, by number.
QStringList setLacks(const TGlobals &g, const TBuchSatz &file) {
    // Null when no set of this signature is loaded; then every loan in the file is listed and no
    // return can be.
    const TBuchSatz *library = g.Buchliste.FindBySignatur(file.Signatur);
    QList<std::pair<int, QString>> lines;
    for (const auto &e : file.Exemplare) {
        const TExemplar *has = library ? library->FindExemplar(e->Nummer) : nullptr;
        const QString copy = copyText(g, file.Signatur, e->Nummer);
        // "... an Schülernummer 1 ausgeliehen am 14.12.2026"
        const auto booking = [&](const char16_t *toFrom, int borrower, const char16_t *what,
                                 TDateTime day) {
            // A day of 0 leaves out the " am ..." part.
            lines.append(
                {e->Nummer, copy + QString::fromUtf16(toFrom) + QString::number(borrower) +
                                QString::fromUtf16(what) +
                                (day != 0 ? QStringLiteral(" am ") + dayText(day) : QString())});
        };
        // A loan in the file is listed unless the library has the copy on loan to the same pupil
        // number on the same day. A return in the file is listed only when the library still has
        // that copy on loan to the same borrower and the return day is not before the library's
        // loan day. For example, a loan on day 5 and a return on day 4 list nothing.
        if (e->IsAusgeliehen()) {
            if (!(has && has->IsAusgeliehen() && has->Schueler == e->Schueler &&
                  DateDay(has->Ausleihdatum) == DateDay(e->Ausleihdatum)))
                booking(u" an Schülernummer ", e->Schueler, u" ausgeliehen", e->Ausleihdatum);
        } else if (e->Zurueck && has && has->IsAusgeliehen() && e->Schueler == has->Schueler &&
                   e->Rueckgabedatum != 0 &&
                   DateDay(e->Rueckgabedatum) >= DateDay(has->Ausleihdatum)) {
            // (a copy the file only shows in stock, not given back after
            // the library's loan, holds no return)
            booking(u" von Schülernummer ", has->Schueler, u" zurückgegeben", e->Rueckgabedatum);
        }
    }
    // Sorted by copy number, so the note reads in copy order whatever order Exemplare holds.
    std::sort(lines.begin(), lines.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList r;
    for (const auto &l : lines)
        r << l.second;
    return r;
}

// Entries are compared by their serialized bytes, so any field SaveToStream writes makes two
// entries differ.
QByteArray entryImage(const TSoEintrag &e) {
    TDatenStream s;
    e.SaveToStream(s);
    return s.Data();
}

// The special entries of `file` that the library lacks (or holds otherwise).
QStringList sonderLacks(const TGlobals &g, const TSoListe &file) {
    // An entry is listed when the loaded list has no entry of its Id, or one whose bytes differ.
    QStringList r;
    for (const auto &e : file) {
        const TSoEintrag *has = g.Sonderliste.FindById(e->Id);
        if (has && entryImage(*has) == entryImage(*e))
            continue;
        QString line = QStringLiteral("Sondereintrag zu ") + copyText(g, e->Signatur, e->Exemplar);
        // The pupil number is added only when positive, and the date only when not 0.
        if (e->SignedSchueler() > 0)
            line += QStringLiteral(", Schülernummer ") + QString::number(e->SignedSchueler());
        if (e->Datum != 0)
            line += QStringLiteral(", vom ") + dayText(e->Datum);
        r << line;
    }
    return r;
}
} // namespace

// Opposite direction to DescribeTempFile: true when everything the loaded data holds for the
// file's key is also in the file; extra content in the file does not matter. An unreadable or
// undecodable file gives false.
bool TempFileHoldsAllOf(const TGlobals &g, const QString &path, FileOps &ops) {
    try {
        const std::optional<QByteArray> bytes = ops.readAll(path);
        if (!bytes)
            return false;
        const TempFileContent c = ReadTempImage(path, *bytes);
        if (c.sonder) {
            // Every loaded special entry must exist in the file with identical bytes.
            for (const auto &e : g.Sonderliste) {
                const TSoEintrag *has = c.sonder->FindById(e->Id);
                if (!has || entryImage(*has) != entryImage(*e))
                    return false;
            }
            return true;
        }
        // Without a loaded set of this signature the loop does not run, and the answer is true.
        const TBuchSatz *library = g.Buchliste.FindBySignatur(c.set->Signatur);
        for (int i = 0; library && i < library->Exemplare.Count(); ++i) {
            const TExemplar *e = library->Exemplare[i];
            const TExemplar *has = c.set->FindExemplar(e->Nummer);
            // Nothing booked on it, or the same booking, or its loan given
            // back since by the same borrower.
            const bool booked = e->IsAusgeliehen() || (e->Zurueck && e->Rueckgabedatum != 0);
            // Copies with nothing booked in the loaded data ask nothing of the file.
            if (!booked)
                continue;
            // The file must have the copy under the same pupil number.
            if (!has || has->Schueler != e->Schueler)
                return false;
            // same means an identical return flag and the same loan and return days. returnedSince
            // means the library shows a loan that the file shows returned on or after its loan
            // day. Either one covers the copy: a loan from day 5 returned on day 7 in the file
            // passes, while a return on day 4 fails.
            const bool same = has->Zurueck == e->Zurueck &&
                              DateDay(has->Ausleihdatum) == DateDay(e->Ausleihdatum) &&
                              DateDay(has->Rueckgabedatum) == DateDay(e->Rueckgabedatum);
            const bool returnedSince = e->IsAusgeliehen() && has->Zurueck &&
                                       has->Rueckgabedatum != 0 &&
                                       DateDay(has->Rueckgabedatum) >= DateDay(e->Ausleihdatum);
            if (!same && !returnedSince)
                return false;
        }
        return true;
    } catch (const LqtError &) {
        return false;
    }
}

// Collects one file's part of a notice: the caller-chosen name, its kind from the key, a
// second-precision stamp, and either what the loaded data lacks or the damaged flag.
TempFileNote DescribeTempFile(const TGlobals &g, const QString &path, const QString &name,
                              FileOps &ops) {
    TempFileNote n;
    n.name = name;
    const QString key = tempKey(path);
    n.what =
        key == kSondrKey ? QStringLiteral("Sondereinträge") : QStringLiteral("Buchsatz ") + key;
    // The stamp is taken before reading, so a damaged file still shows its date.
    n.stamp = formatStamp(toSeconds(ops.lastModified(path)));
    try {
        const std::optional<QByteArray> bytes = ops.readAll(path);
        if (!bytes)
            throw LqtError(QString());
        const TempFileContent c = ReadTempImage(path, *bytes);
        // A decoded file has exactly one of set and sonder, so sonder holds data whenever set is
        // empty.
        n.lacks = c.set ? setLacks(g, *c.set) : sonderLacks(g, *c.sonder);
    } catch (const LqtError &) {
        n.damaged = true;
    }
    return n;
}

// The heading is name, kind and stamp. With content, a damaged file gets a fixed note; otherwise
// the lacked bookings follow, one per indented '\r' line. An empty lackedIn stands for the loaded
// data.
QString TempFileNoteText(const TempFileNote &file, bool content, const QString &lackedIn) {
    QString t =
        file.name + QStringLiteral(" (") + file.what + QStringLiteral(") vom ") + file.stamp;
    if (!content)
        return t;
    if (file.damaged)
        return t + QStringLiteral(": beschädigt, sie kann nicht gelesen werden");
    const QString in = lackedIn.isEmpty() ? QStringLiteral("in den geladenen Daten") : lackedIn;
    if (file.lacks.isEmpty())
        return t + QStringLiteral(": nichts, was ") + in + QStringLiteral(" fehlt");
    t += QStringLiteral(", mit diesen Buchungen, die ") + in + QStringLiteral(" fehlen:");
    for (const QString &line : file.lacks)
        t += QStringLiteral("\r    ") + line;
    return t;
}

// Notice for temp files tied to no book file. The wording follows whether exactly one file is
// given, and each file's note is appended on its own line.
QString UnnamedTempFilesText(const QString &folder, const QList<TempFileNote> &files) {
    const bool one = files.size() == 1;
    QString t = QStringLiteral("Im Datenordner\r") + folder +
                (one ? QStringLiteral("\rliegt eine Zwischendatei, die keiner Buchdatei "
                                      "zugeordnet ist. Dort liegt oder lag auch eine andere "
                                      "Buchdatei, zu der sie gehören könnte; deshalb wird sie "
                                      "nicht übernommen und bleibt unverändert erhalten:\r")
                     : QStringLiteral("\rliegen Zwischendateien, die keiner Buchdatei zugeordnet "
                                      "sind. Dort liegt oder lag auch eine andere Buchdatei, zu "
                                      "der sie gehören könnten; deshalb werden sie nicht "
                                      "übernommen und bleiben unverändert erhalten:\r"));
    for (const TempFileNote &f : files)
        t += u'\r' + TempFileNoteText(f);
    return t + (one ? QStringLiteral(
                          "\r\rDas Datum der Zwischendatei ist das ihrer letzten Buchung. "
                          "Gehören ihre Buchungen "
                          "zu der geöffneten Buchdatei, tragen Sie sie auf der Registerkarte "
                          "\"Person & Buch\" nach, soweit sie seitdem nicht anders gebucht "
                          "wurden. Löschen Sie danach die Zwischendatei, während das Programm "
                          "beendet ist. Bis dahin erscheint dieser Hinweis bei jedem Start.")
                    : QStringLiteral(
                          "\r\rDas Datum einer Zwischendatei ist das ihrer letzten Buchung. "
                          "Gehören ihre Buchungen zu der geöffneten Buchdatei, tragen Sie sie auf "
                          "der Registerkarte \"Person & Buch\" nach, soweit sie seitdem nicht "
                          "anders gebucht wurden. Löschen Sie danach die Zwischendateien, während "
                          "das Programm beendet ist. Bis dahin erscheint dieser Hinweis bei jedem "
                          "Start."));
}

// When listed is true, the names already appear above, so the first sentence only points to the
// dialog; otherwise it names them. Singular wording is used only for exactly one name, and the
// closing sentence follows in the same number.
QString OfferedWhereTheyLieSentence(const QStringList &names, bool listed) {
    const bool one = names.size() == 1;
    const QString window =
        QStringLiteral("das Fenster \"Achtung: Zwischengespeicherte Dateien gefunden!\"");
    QString t = listed ? QStringLiteral("Anschließend bietet Ihnen ") + window +
                             QStringLiteral(" sie ohne Häkchen an.")
                : one ? QStringLiteral("Die Zwischendatei ") + names.first() +
                            QStringLiteral(" bietet Ihnen ") + window +
                            QStringLiteral(" ohne Häkchen an, sobald die Buchdatei geöffnet ist.")
                      : QStringLiteral("Die Zwischendateien ") + names.join(QStringLiteral(", ")) +
                            QStringLiteral(" bietet Ihnen ") + window +
                            QStringLiteral(" ohne Häkchen an, sobald die Buchdatei geöffnet ist.");
    return t + (one ? QStringLiteral(" Ohne Häkchen bleibt sie, wo sie liegt, und wird nicht "
                                     "wieder angeboten. Mit Häkchen ersetzt sie die Daten ihres "
                                     "Buchsatzes: Was seit ihrem Datum in diesem Buchsatz gebucht "
                                     "wurde, tragen Sie danach noch einmal ein.")
                    : QStringLiteral(" Ohne Häkchen bleiben sie, wo sie liegen, und werden nicht "
                                     "wieder angeboten. Mit Häkchen ersetzt jede die Daten ihres "
                                     "Buchsatzes: Was seit ihrem Datum in diesem Buchsatz gebucht "
                                     "wurde, tragen Sie danach noch einmal ein."));
}

// paths are reachable locations and away are unreachable ones. The lead-in for away depends on
// whether paths were listed before it. offered names files the dialog will offer, appended with
// their names spelled out.
QString AsideOfEndedRunText(const QString &library, const QStringList &paths,
                            const QStringList &away, const QStringList &offered) {
    QString t = QStringLiteral("Der letzte Programmlauf mit der Buchdatei\r") + library +
                QStringLiteral("\rhat Dateien beiseitegelegt und wurde beendet, bevor er das "
                               "melden konnte.");
    if (!paths.isEmpty())
        t += QStringLiteral(" Sie liegen unverändert an diesen Stellen:\r");
    for (const QString &p : paths)
        t += u'\r' + p;
    if (!away.isEmpty()) {
        t += paths.isEmpty() ? QStringLiteral(" Sie liegen an diesen Stellen, die zur Zeit nicht "
                                              "erreichbar sind (etwa auf einem Datenträger, der "
                                              "nicht angeschlossen ist):\r")
                             : QStringLiteral("\r\rDiese Stellen sind zur Zeit nicht erreichbar "
                                              "(etwa auf einem Datenträger, der nicht "
                                              "angeschlossen ist):\r");
        for (const QString &p : away)
            t += u'\r' + p;
    }
    t += QStringLiteral("\r\rSie können Ausleihen oder Änderungen enthalten, die in der Buchdatei "
                        "fehlen. Eine Buchdatei (.bd) können Sie mit \"Öffnen ...\" ansehen und "
                        "mit \"Datei als Standard-Buchdatei einrichten ...\" zur "
                        "Standard-Buchdatei machen.");
    if (!offered.isEmpty())
        t += u' ' + OfferedWhereTheyLieSentence(offered, false);
    return t;
}
