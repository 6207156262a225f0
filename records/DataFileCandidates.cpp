#include "records/DataFileCandidates.h"

#include "platform/FileOps.h"
#include "platform/Wildcard.h"
#include "records/DataFile.h"
#include "records/Globals.h"
#include "records/TempFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

QString StandardNewFile(const TGlobals &g) {
    return FollowLinks(g.StandardFilePath()) + NewFileSuffix();
}

QString FileStamp(const QDateTime &t) {
    return t.toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss"));
}

DataFileFindings FindDataFileCandidates(const TGlobals &g, FileOps &ops, int max) {
    DataFileFindings f;
    if (g.DatenPfad.isEmpty())
        return f;
    QStringList paths;
    const QString neu = StandardNewFile(g);
    if (ops.exists(neu))
        paths << neu;
    const QString base = QFileInfo(g.GetBackupBaseName()).fileName();
    const QRegularExpression backup(QStringLiteral("^") + QRegularExpression::escape(base) +
                                    QStringLiteral("\\.~(\\d\\d| [A-Z])$"));
    for (const QString &name : ops.listFiles(g.DatenPfad)) {
        const QString p = TGlobals::JoinPath(g.DatenPfad, name);
        if (backup.match(name).hasMatch() ||
            (name == g.DefName + NewFileSuffix() && !paths.contains(p)))
            paths << p;
    }
    QList<DataFileCandidate> all;
    for (const QString &p : paths)
        all.append({p, ops.lastModified(p)});
    std::stable_sort(
        all.begin(), all.end(),
        [](const DataFileCandidate &a, const DataFileCandidate &b) { return a.time > b.time; });
    for (const DataFileCandidate &c : all) {
        if (f.complete.size() >= max)
            break;
        const std::optional<QByteArray> image = ops.readAll(c.path);
        try {
            if (!image)
                throw LqtError(QString());
            ReadDataImage(*image);
            f.complete.append({c.path, c.time.addMSecs(-c.time.time().msec())});
        } catch (const LqtError &) {
            ++f.damaged;
        }
    }
    f.tempFiles = int(FindFiles(ops, g.DatenPfad, TempFilePattern(g)).size());
    return f;
}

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

QString MissingDataFolderText(const QString &folder) {
    return QStringLiteral("Der Datenordner\r") + folder +
           QStringLiteral("\rist nicht erreichbar (zum Beispiel ein Netzlaufwerk, das nicht "
                          "verbunden ist).\r\rDas Programm startet ohne Daten. Verbinden Sie "
                          "das Laufwerk und starten Sie das Programm neu.");
}

QString MissingStandardFileText(const TGlobals &g, const DataFileFindings &f,
                                const QString &neuFile, const QString &aside) {
    QString t = QStringLiteral("Die Standard-Buchdatei\r") + g.StandardFilePath() +
                QStringLiteral("\rwurde nicht gefunden.");
    const bool found = !f.complete.isEmpty();
    if (found) {
        t += QStringLiteral(" Im Datenordner liegen aber noch vollständige Buchdateien, die "
                            "neueste zuerst:\r");
        for (const DataFileCandidate &c : f.complete)
            t += u'\r' + QFileInfo(c.path).fileName() + QStringLiteral(" vom ") + FileStamp(c.time);
        t += u'\r';
    } else if (f.damaged > 0) {
        t += QStringLiteral(" Im Datenordner liegen zwar noch Sicherungsdateien, aber keine "
                            "davon lässt sich vollständig lesen.\r");
    }
    if (f.tempFiles > 0) {
        t += found || f.damaged > 0 ? QStringLiteral("\rAußerdem liegen dort ")
                                    : QStringLiteral(" Im Datenordner liegen aber noch ");
        t += f.tempFiles == 1 ? QStringLiteral("eine Zwischendatei")
                              : QString::number(f.tempFiles) + QStringLiteral(" Zwischendateien");
        t += QStringLiteral(" mit Ausleihen oder Sondereinträgen, die nicht mehr gespeichert "
                            "wurden; sie werden anschließend angezeigt und nicht gelöscht.\r");
    }
    QString kept = QStringLiteral("die gefundenen Dateien bleiben erhalten");
    if (!neuFile.isEmpty())
        kept += QStringLiteral(" (") + QFileInfo(neuFile).fileName() +
                QStringLiteral(" unter dem Namen ") + QFileInfo(aside).fileName() + u')';
    if (found) {
        const DataFileCandidate &c = f.complete.first();
        t += QStringLiteral("\rSoll die neueste, ") + QFileInfo(c.path).fileName() +
             QStringLiteral(" vom ") + FileStamp(c.time) +
             QStringLiteral(", als Standard-Buchdatei wiederhergestellt und geöffnet werden?"
                            "\r\rMit \"Nein\" startet das Programm ohne Daten; ") +
             kept + u'.';
    } else {
        t += QStringLiteral("\rDas Programm startet ohne Daten; ") + kept + u'.';
    }
    return t;
}
