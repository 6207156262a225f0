#include "records/TempFiles.h"

#include "platform/FileOps.h"
#include "platform/TextRules.h"
#include "platform/Wildcard.h"
#include "records/Globals.h"

#include <QFileInfo>

namespace {
const QString kSondrKey = QStringLiteral("Sondr");

QString formatStamp(const QDateTime &t) {
    return t.toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss"));
}

QDateTime toSeconds(const QDateTime &t) {
    QDateTime r = t;
    r.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return r;
}
} // namespace

QString TempFileName(const TGlobals &g, const QString &signatur) {
    if (!IsValidSignatur(signatur))
        return QString();
    return TGlobals::JoinPath(g.DatenPfad, QStringLiteral("~") + signatur + QStringLiteral(".tmp"));
}

QString SonderTempFileName(const TGlobals &g) {
    return TGlobals::JoinPath(g.DatenPfad, QStringLiteral("~Sondr.tmp"));
}

QString TempFilePattern(const TGlobals &g) {
    return QStringLiteral("~") + QString(qMax(0, g.SigLen), u'?') + QStringLiteral(".tmp");
}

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

bool SaveTemp(const TGlobals &g, const TBuchSatz &b, FileOps &ops) {
    const QString name = TempFileName(g, b.Signatur);
    return !name.isEmpty() && WriteFileSafely(ops, name, TempFileImage(b));
}

bool SaveSonderTemp(const TGlobals &g, FileOps &ops) {
    return WriteFileSafely(ops, SonderTempFileName(g), SonderTempFileImage(g));
}

QList<TempFileEntry> ScanTempFiles(const TGlobals &g, FileOps &ops) {
    QList<TempFileEntry> rows;
    if (g.DatenPfad.isEmpty())
        return rows;
    const QDateTime dataTime = DateTimeToQDateTime(g.FileDateTime);
    for (const QString &name : FindFiles(ops, g.DatenPfad, TempFilePattern(g))) {
        TempFileEntry e;
        e.path = TGlobals::JoinPath(g.DatenPfad, name);
        e.time = toSeconds(ops.lastModified(e.path));
        e.caption = formatStamp(e.time);
        e.checked = g.FileDateTime != 0 && e.time >= dataTime;
        rows.append(e);
    }
    return rows;
}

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
    return QStringLiteral(
        "Die hier angezeigten Dateien enthalten geänderte Ausleihen oder Sondereinträge,\r"
        "diese Dateien wären bei regulärem Beenden gelöscht worden. \r"
        "Dies deutet auf einen ungewollten Programmabbruch mit unvollständig gespeicherten "
        "Daten hin!\r\r");
}
} // namespace

QString TempDialogLabel1(const QStringList &aside, bool allAside, const QString &folder) {
    const QString t = TempDialogLabel1Start() +
                      QStringLiteral("Dateien mit gesetztem Häkchen werden mit OK in Ihren "
                                     "Datenstand übernommen,\rsie ersetzen dabei die "
                                     "entsprechenden bisher geladenen Daten;\r");
    if (aside.isEmpty())
        return t + QStringLiteral("Dateien ohne Häkchen werden verworfen.");
    const QString where = QStringLiteral("unverändert in einen eigenen Ordner ") + folder +
                          QStringLiteral(" im Datenordner gelegt.");
    if (allAside)
        return t +
               QStringLiteral("Dateien ohne Häkchen werden nicht verworfen, denn ihr Inhalt "
                              "fehlt in den geladenen Daten:\rsie werden ") +
               where;
    return t + QStringLiteral("Dateien ohne Häkchen werden verworfen, außer ") +
           aside.join(QStringLiteral(", ")) +
           QStringLiteral(":\rIhr Inhalt fehlt in den geladenen Daten. Ohne Häkchen ") +
           (aside.size() == 1 ? QStringLiteral("wird sie") : QStringLiteral("werden sie")) +
           QStringLiteral(" deshalb ") + where;
}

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

QString TempDialogLabel3Kept() {
    return QStringLiteral(
        "Wenn Sie mit der bisherigen Buchdatei weiterarbeiten möchten, beenden Sie das Programm, "
        "ohne Änderungen an den Daten vorzunehmen: Dann wird nichts gespeichert, und beim "
        "nächsten Start wird die neueste vollständige Datei wieder angeboten.");
}

namespace {
// "AB000012" of "~AB000012.tmp" and of "~AB000012.tmp.neu", "Sondr" of "~Sondr.tmp".
QString tempKey(const QString &path) {
    QString key = QFileInfo(path).fileName();
    if (key.endsWith(QStringLiteral(".neu"), Qt::CaseInsensitive))
        key.chop(4);
    if (key.startsWith(u'~'))
        key.remove(0, 1);
    if (key.endsWith(QStringLiteral(".tmp"), Qt::CaseInsensitive))
        key.chop(4);
    return key;
}
} // namespace

TempFileContent ReadTempImage(const QString &path, const QByteArray &bytes, qsizetype *rest) {
    const QString key = tempKey(path);
    TempFileContent c;
    // Temporary files are always written in the current format.
    TDatenStream s(bytes);
    if (key == kSondrKey) {
        c.sonder.emplace(s, FileVersionCurrent);
    } else {
        c.set = std::make_unique<TBuchSatz>(s, FileVersionCurrent);
        // A set under another signature than its file's name is not the set
        // this file was written for.
        if (c.set->Signatur != TextRules::upper(key))
            throw LqtError(QString());
    }
    if (rest)
        *rest = s.Size() - s.Position();
    return c;
}

bool IsCompleteTempImage(const QString &path, const QByteArray &bytes) {
    try {
        qsizetype rest = -1;
        ReadTempImage(path, bytes, &rest);
        return rest == 0;
    } catch (const LqtError &) {
        return false;
    }
}

std::optional<QByteArray> TempImageInMemory(const TGlobals &g, const QString &path) {
    const QString key = tempKey(path);
    if (key == kSondrKey)
        return SonderTempFileImage(g);
    if (const TBuchSatz *b = g.Buchliste.FindBySignatur(key))
        return TempFileImage(*b);
    return std::nullopt;
}

TempRecovery RecoverTempFiles(TGlobals &g, const QList<TempFileEntry> &rows, FileOps &ops) {
    TempRecovery r;
    for (const TempFileEntry &row : rows) {
        if (!row.checked)
            continue;
        try {
            const std::optional<QByteArray> data = ops.readAll(row.path);
            if (!data)
                throw LqtError(QString());
            TempFileContent c = ReadTempImage(row.path, *data);
            if (c.sonder) {
                g.Sonderliste = std::move(*c.sonder);
            } else {
                if (TBuchSatz *old = g.Buchliste.FindBySignatur(c.set->Signatur))
                    g.Buchliste.Remove(old); // freed here
                g.Buchliste.Add(std::move(c.set));
                g.SortBuchliste();
            }
            g.Modified = true;
            r.takenOver << row.path;
        } catch (const LqtError &) {
            r.reports.append(QStringLiteral("Die Zwischendatei ") + row.path +
                             QStringLiteral(" ist beschädigt und kann nicht gelesen werden. "
                                            "Ihr Inhalt wurde nicht übernommen."));
        }
    }
    return r;
}

QString UnnamedTempFilesText(const QString &folder, const QStringList &names) {
    QString t = QStringLiteral("Im Datenordner\r") + folder +
                QStringLiteral("\rliegen Zwischendateien, die keiner Buchdatei zugeordnet sind. "
                               "Dort liegt oder lag auch eine andere Buchdatei, zu der sie "
                               "gehören könnten; deshalb werden sie nicht übernommen und bleiben "
                               "unverändert erhalten:\r");
    for (const QString &n : names) {
        const QString key = tempKey(n);
        t += u'\r' + n +
             (key == kSondrKey ? QStringLiteral(" (Sondereinträge)")
                               : QStringLiteral(" (Buchsatz ") + key + u')');
    }
    return t + QStringLiteral(
                   "\r\rDas Änderungsdatum einer Zwischendatei ist das ihrer letzten Buchung. "
                   "Prüfen Sie die Ausleihen ihres Buchsatzes in den Buchdateien dieses "
                   "Ordners, tragen Sie ein, was dort fehlt, und löschen Sie danach die "
                   "Zwischendatei, während das Programm beendet ist. Bis dahin erscheint "
                   "dieser Hinweis bei jedem Start.");
}

QString AsideOfEndedRunText(const QString &library, const QStringList &paths,
                            const QStringList &away) {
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
    return t + QStringLiteral(
                   "\r\rSie können Ausleihen oder Änderungen enthalten, die in der Buchdatei "
                   "fehlen. Eine Buchdatei (.bd) können Sie mit \"Öffnen ...\" ansehen und "
                   "mit \"Datei als Standard-Buchdatei einrichten ...\" zur Standard-Buchdatei "
                   "machen. Eine Zwischendatei (ein Name wie ~AB000012.tmp, auch in einem der "
                   "Ordner oben) legen Sie, während das Programm beendet ist, in den "
                   "Datenordner, wenn nötig unter ihrem Namen ohne \"_gefunden\": Beim nächsten "
                   "Start bietet das Fenster \"Achtung: Zwischengespeicherte Dateien gefunden!\" "
                   "sie an. Mit Häkchen ersetzt sie die Daten ihres Buchsatzes: Was seit ihrem "
                   "Datum in diesem Buchsatz gebucht wurde, tragen Sie danach noch einmal ein.");
}
