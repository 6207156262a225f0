#include "records/LibraryHistory.h"

#include "records/Globals.h"

#include <QRandomGenerator>
#include <QStringList>

namespace {
// The file, as text:
//   LQT-Verlauf 1
//   Linie=<id>
//   Beginn=<why>
//   Computer=<name>
//   Zeit=<yyyy-MM-ddThh:mm:ss>
//   Stand=<size>:<hash>
//   Pruefsumme=<hash of the lines above>
const QByteArray kHead = "LQT-Verlauf 1\n";
const QString kTime = QStringLiteral("yyyy-MM-ddThh:mm:ss");

struct BeganName {
    LibraryHistory::Began began;
    const char *name;
};
constexpr BeganName kBegan[] = {
    {LibraryHistory::Began::Restored, "wiederhergestellt"},
    {LibraryHistory::Began::OtherFile, "ersetzt"},
    {LibraryHistory::Began::NewLibrary, "neu"},
    {LibraryHistory::Began::ChangedOutside, "veraendert"},
    {LibraryHistory::Began::NoHistory, "begonnen"},
};

QByteArray body(const LibraryHistory &h) {
    QString computer = h.computer;
    computer.remove(u'\n').remove(u'\r');
    QByteArray b = kHead;
    b += "Linie=" + h.line.toUtf8() + '\n';
    for (const BeganName &n : kBegan)
        if (n.began == h.began)
            b += QByteArray("Beginn=") + n.name + '\n';
    b += "Computer=" + computer.toUtf8() + '\n';
    b += "Zeit=" + h.when.toString(kTime).toUtf8() + '\n';
    b += "Stand=" + QByteArray::number(h.size) + ':' + QByteArray::number(h.hash, 16) + '\n';
    return b;
}

QByteArray checksum(const QByteArray &body) {
    return "Pruefsumme=" + QByteArray::number(ContentHash(body), 16) + '\n';
}
} // namespace

QString LibraryHistory::newLine() {
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

QString HistorySuffix() {
    return QStringLiteral(".verlauf");
}

QString HistoryFile(const TGlobals &g) {
    if (g.DefName.isEmpty() || g.DefName.endsWith(HistorySuffix(), Qt::CaseInsensitive))
        return QString();
    return g.GetBackupBaseName() + HistorySuffix();
}

std::optional<LibraryHistory> ReadLibraryHistory(FileOps &ops, const QString &path) {
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = ops.readAll(path);
    if (!bytes || bytes->size() > 4096 || !bytes->startsWith(kHead))
        return std::nullopt;
    const qsizetype last = bytes->lastIndexOf("Pruefsumme=");
    if (last < 0 || bytes->mid(last) != checksum(bytes->left(last)))
        return std::nullopt;
    LibraryHistory h;
    bool began = false, size = false, hash = false;
    const QList<QByteArray> lines = bytes->left(last).mid(kHead.size()).split('\n');
    for (const QByteArray &raw : lines) {
        const QString l = QString::fromUtf8(raw);
        const qsizetype eq = l.indexOf(u'=');
        const QString key = l.left(eq), value = l.mid(eq + 1);
        if (key == QLatin1String("Linie"))
            h.line = value;
        else if (key == QLatin1String("Computer"))
            h.computer = value;
        else if (key == QLatin1String("Zeit"))
            h.when = QDateTime::fromString(value, kTime);
        else if (key == QLatin1String("Beginn")) {
            for (const BeganName &n : kBegan)
                if (value == QLatin1String(n.name)) {
                    h.began = n.began;
                    began = true;
                }
        } else if (key == QLatin1String("Stand")) {
            const QStringList f = value.split(u':');
            if (f.size() == 2) {
                h.size = f[0].toLongLong(&size);
                h.hash = f[1].toULongLong(&hash, 16);
            }
        }
    }
    if (h.line.isEmpty() || !began || !size || !hash || !h.when.isValid())
        return std::nullopt;
    return h;
}

void HistoryWrite::run(FileOps &ops) {
    using Began = LibraryHistory::Began;
    const std::optional<LibraryHistory> was = ReadLibraryHistory(ops, file);
    std::optional<Began> why = began;
    if (!why && !(before && before->exists))
        why = Began::NewLibrary;
    else if (!why && !was)
        why = Began::NoHistory;
    else if (!why && !was->heldBy(*before))
        why = Began::ChangedOutside;
    if (why) {
        next = LibraryHistory();
        next.line = LibraryHistory::newLine();
        next.began = *why;
        next.computer = computer;
        next.when = when;
    } else {
        next = *was;
    }
    next.size = written.size;
    next.hash = written.hash;
    // (a save that changed nothing leaves it as it is)
    ok = (!why && was->heldBy(written)) || WriteLibraryHistory(ops, file, next);
}

bool WriteLibraryHistory(FileOps &ops, const QString &path, const LibraryHistory &h) {
    if (path.isEmpty())
        return false;
    const QByteArray b = body(h);
    // Written and flushed beside it, then renamed over it: it is the old or
    // the new one, whole, at every instant. The folder is not flushed once
    // more (the library's save just did): a power cut that loses the rename
    // leaves the history before, which names a state the library does not
    // hold, the safe side.
    const QString target = FollowLinks(path);
    const QString neu = target + QStringLiteral(".neu");
    if (!WriteWorkingFile(ops, neu, b + checksum(b), 250))
        return false;
    ops.copyIdentity(target, neu);
    if (ops.replace(neu, target))
        return true;
    ops.remove(neu);
    return false;
}
