#include "records/LibraryHistory.h"

#include "platform/SettingsStore.h"
#include "records/Globals.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace {
// The file, as text:
//   LQT-Verlauf 1
//   Linie=<id>
//   Beginn=<why>
//   Computer=<name>
//   Zeit=<yyyy-MM-ddThh:mm:ss>
//   Stand=<size>:<hash>
//   Vorher=<size>:<hash>          (a line begun where none was found: what the library held)
//   Nr=<number of the newest state>
//   <number>=<size>:<hash>         (the list, the oldest first, the newest last)
//   Pruefsumme=<hash of the lines above>
// "Nr=" and the list come after what an earlier version reads, which passes
// over them (and reads no file over 4096 bytes). A file cut anywhere, also
// at the end of an entry, lacks the checksum at its end.
const QByteArray kHead = "LQT-Verlauf 1\n";
constexpr qsizetype kLargest = 8 << 20; // far more than a full list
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

// "<number>=<size>:<hash>"
QByteArray entryText(const LibraryHistory::Entry &e) {
    return QByteArray::number(e.number) + '=' + QByteArray::number(e.size) + ':' +
           QByteArray::number(e.hash, 16);
}

QByteArray body(const LibraryHistory &h) {
    QString computer = h.computer;
    computer.remove(u'\n').remove(u'\r').remove(u'\t');
    // (the newest entry after the name: see wentOnFrom)
    if (!h.entries.isEmpty())
        computer += u'\t' + QString::fromLatin1(entryText(h.entries.last()));
    QByteArray b = kHead;
    b += "Linie=" + h.line.toUtf8() + '\n';
    for (const BeganName &n : kBegan)
        if (n.began == h.began)
            b += QByteArray("Beginn=") + n.name + '\n';
    b += "Computer=" + computer.toUtf8() + '\n';
    b += "Zeit=" + h.when.toString(kTime).toUtf8() + '\n';
    b += "Stand=" + QByteArray::number(h.size) + ':' + QByteArray::number(h.hash, 16) + '\n';
    if (h.from)
        b += "Vorher=" + QByteArray::number(h.from->first) + ':' +
             QByteArray::number(h.from->second, 16) + '\n';
    return b;
}

QByteArray entryLine(const LibraryHistory::Entry &e) {
    return entryText(e) + '\n';
}

QByteArray listText(const QList<LibraryHistory::Entry> &entries) {
    QByteArray list;
    list.reserve(entries.size() * 36);
    for (const LibraryHistory::Entry &e : entries)
        list += entryLine(e);
    return list;
}

// The whole file: the list's lines are `list` and then `added` (none: an
// earlier version's form).
QByteArray fileText(const LibraryHistory &h, QByteArrayView list, QByteArrayView added = {}) {
    QByteArray b = body(h);
    if (!list.isEmpty() || !added.isEmpty()) {
        b.reserve(b.size() + list.size() + added.size() + 64);
        b += "Nr=" + QByteArray::number(h.newestNumber()) + '\n';
        b += list;
        b += added;
    }
    const quint64 sum = ContentHash(b);
    return b += "Pruefsumme=" + QByteArray::number(sum, 16) + '\n';
}

// "<number>=<size>:<hash>"
bool parseEntry(QByteArrayView line, LibraryHistory::Entry &e) {
    const qsizetype eq = line.indexOf('='), colon = line.indexOf(':');
    if (eq <= 0 || colon <= eq + 1)
        return false;
    bool ok[3] = {false, false, false};
    e.number = line.first(eq).toLongLong(&ok[0]);
    e.size = line.sliced(eq + 1, colon - eq - 1).toLongLong(&ok[1]);
    e.hash = line.sliced(colon + 1).toULongLong(&ok[2], 16);
    return ok[0] && ok[1] && ok[2] && e.number > 0 && e.size >= 0;
}

QByteArray checksum(const QByteArray &body) {
    return "Pruefsumme=" + QByteArray::number(ContentHash(body), 16) + '\n';
}

// A history as read, with its list's lines as they are.
struct HistoryRead {
    LibraryHistory history;
    QByteArray bytes;
    QByteArrayView list; // (in `bytes`)
};

// Reads and checks it. `wholeList`: every entry of the list is parsed;
// else the first and the newest only (a save that only adds one, the list
// being whole by its checksum).
std::optional<HistoryRead> readHistory(FileOps &ops, const QString &path, bool wholeList);
std::optional<HistoryRead> parseHistory(QByteArray bytes, bool wholeList);

// Written and flushed beside it, then renamed over it: it is the old or the
// new one, whole, at every instant. The folder is not flushed once more (the
// library's save just did): a power cut that loses the rename leaves the
// history before, which names a state the library does not hold, the safe
// side.
bool writeHistory(FileOps &ops, const QString &path, const QByteArray &text) {
    if (path.isEmpty())
        return false;
    const QString target = FollowLinks(path);
    const QString neu = target + QStringLiteral(".neu");
    if (!WriteWorkingFile(ops, neu, text, 250))
        return false;
    ops.copyIdentity(target, neu);
    if (ops.replace(neu, target))
        return true;
    ops.remove(neu);
    return false;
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

bool LibraryHistory::holdsState(qint64 stateSize, quint64 stateHash) const {
    if (size == stateSize && hash == stateHash)
        return true;
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry &e) { return e.size == stateSize && e.hash == stateHash; });
}

bool LibraryHistory::listsAt(const HistoryPlace &place, qint64 stateSize, quint64 stateHash) const {
    if (place.line != line || place.number <= 0)
        return false;
    const auto at = [&](const Entry &e) {
        return e.number == place.number && e.size == stateSize && e.hash == stateHash;
    };
    if (entries.isEmpty())
        return (size == stateSize && hash == stateHash) || (wentOnFrom && at(*wentOnFrom));
    const qint64 i = place.number - entries.first().number;
    return i >= 0 && i < entries.size() && at(entries[i]);
}

LibraryHistory::Told LibraryHistory::tell(const HistoryPlace &place, qint64 stateSize,
                                          quint64 stateHash) const {
    if (place.line != line)
        return Told::OtherLine;
    if (place.number <= 0) // written before the line's list
        return Told::Earlier;
    if (entries.isEmpty()) {
        // An earlier version's: it went on from `wentOnFrom`, if known.
        if (size == stateSize && hash == stateHash)
            return Told::Earlier;
        return wentOnFrom && place.number == wentOnFrom->number && wentOnFrom->size == stateSize &&
                       wentOnFrom->hash == stateHash
                   ? Told::Earlier
                   : Told::CannotTell;
    }
    // (a list that went on from a state alone, where the history was lost,
    // does not know what lay before it)
    if (place.number < entries.first().number)
        return began == Began::NoHistory && !from ? Told::Lost : Told::Earlier;
    if (place.number > entries.last().number)
        return Told::NotKnown;
    const Entry &e = entries[place.number - entries.first().number];
    return e.size == stateSize && e.hash == stateHash ? Told::Earlier : Told::NotKnown;
}

std::optional<LibraryHistory> ReadLibraryHistory(FileOps &ops, const QString &path,
                                                 QByteArray *bytes) {
    std::optional<HistoryRead> read = readHistory(ops, path, true);
    if (!read)
        return std::nullopt;
    if (bytes)
        *bytes = read->bytes;
    return std::move(read->history);
}

namespace {
struct KeptRead {
    HistoryRead read;
    QByteArray added; // (the states added, as lines of the list)
    qsizetype count = 0;
};

std::optional<KeptRead> parseKept(const QByteArray &bytes, bool wholeList) {
    const qsizetype sum = bytes.indexOf("\nPruefsumme=");
    const qsizetype end = sum < 0 ? -1 : bytes.indexOf('\n', sum + 1);
    if (end < 0)
        return std::nullopt;
    std::optional<HistoryRead> read = parseHistory(bytes.left(end + 1), wholeList);
    if (!read || read->history.entries.isEmpty())
        return std::nullopt;
    KeptRead k{std::move(*read), {}, 0};
    LibraryHistory &h = k.read.history;
    for (QByteArrayView rest = QByteArrayView(bytes).sliced(end + 1); !rest.isEmpty();) {
        const qsizetype eol = rest.indexOf('\n');
        LibraryHistory::Entry e;
        if (eol < 1 || rest.front() != '+' || !parseEntry(rest.sliced(1, eol - 1), e) ||
            e.number != h.newestNumber() + 1)
            break;
        k.added += entryLine(e);
        ++k.count;
        if (wholeList || h.entries.size() == 1)
            h.entries << e;
        else
            h.entries.last() = e;
        h.size = e.size;
        h.hash = e.hash;
        rest = rest.sliced(eol + 1);
    }
    return k;
}
} // namespace

bool HistoryTextListsState(const QByteArray &bytes, qint64 size, quint64 hash) {
    // ("=<size>:<hash>" ends every entry line, an added one too)
    return bytes.contains(entryLine({0, size, hash}).mid(1));
}

std::optional<KeptHistory> ParseKeptHistory(const QByteArray &bytes) {
    std::optional<KeptRead> k = parseKept(bytes, true);
    if (!k)
        return std::nullopt;
    return KeptHistory{std::move(k->read.history), k->count};
}

namespace {
std::optional<HistoryRead> readHistory(FileOps &ops, const QString &path, bool wholeList) {
    if (path.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> bytes = ops.readAll(path);
    if (!bytes)
        return std::nullopt;
    return parseHistory(std::move(*bytes), wholeList);
}

std::optional<HistoryRead> parseHistory(QByteArray whole, bool wholeList) {
    const QByteArray *bytes = &whole;
    if (bytes->size() > kLargest || !bytes->startsWith(kHead))
        return std::nullopt;
    const qsizetype last = bytes->lastIndexOf("\nPruefsumme=") + 1;
    if (last <= 0 || QByteArrayView(*bytes).sliced(last) !=
                         checksum(QByteArray::fromRawData(bytes->constData(), last)))
        return std::nullopt;
    LibraryHistory h;
    bool began = false, size = false, hash = false;
    // The lines an earlier version reads, up to "Nr=" ...
    const qsizetype listAt = bytes->indexOf("\nNr=");
    const qsizetype headEnd = listAt >= 0 && listAt < last ? listAt + 1 : last;
    const QList<QByteArray> lines = bytes->left(headEnd).mid(kHead.size()).split('\n');
    for (const QByteArray &raw : lines) {
        const QString l = QString::fromUtf8(raw);
        const qsizetype eq = l.indexOf(u'=');
        const QString key = l.left(eq), value = l.mid(eq + 1);
        if (key == QLatin1String("Linie"))
            h.line = value;
        else if (key == QLatin1String("Computer")) {
            h.computer = value.section(u'\t', 0, 0);
            if (LibraryHistory::Entry e; parseEntry(value.section(u'\t', 1).toUtf8(), e))
                h.wentOnFrom = e;
        } else if (key == QLatin1String("Zeit"))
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
        } else if (key == QLatin1String("Vorher")) {
            const QStringList f = value.split(u':');
            bool ok[2] = {false, false};
            if (f.size() == 2)
                h.from = {f[0].toLongLong(&ok[0]), f[1].toULongLong(&ok[1], 16)};
            if (!ok[0] || !ok[1])
                return std::nullopt;
        }
    }
    if (h.line.isEmpty() || !began || !size || !hash || !h.when.isValid())
        return std::nullopt;
    if (headEnd == last)
        return HistoryRead{h, whole, {}}; // an earlier version's
    // ... and the list: numbered on by one, up to "Nr=", the newest last.
    const QByteArrayView nr = QByteArrayView(*bytes).sliced(headEnd, last - headEnd);
    const qsizetype entriesAt = nr.indexOf('\n') + 1;
    bool ok = false;
    const qint64 newest = nr.first(entriesAt - 1).sliced(3).toLongLong(&ok);
    QByteArrayView rest = nr.sliced(entriesAt);
    if (!ok || rest.isEmpty())
        return std::nullopt;
    if (wholeList) {
        h.entries.reserve(qMin<qsizetype>(rest.size() / 20 + 1, LibraryHistory::kMaxEntries + 1));
        for (qsizetype eol = 0; !rest.isEmpty(); rest = rest.sliced(eol + 1)) {
            eol = rest.indexOf('\n');
            LibraryHistory::Entry e;
            if (eol < 0 || !parseEntry(rest.first(eol), e) ||
                (!h.entries.isEmpty() && e.number != h.entries.last().number + 1))
                return std::nullopt;
            h.entries << e;
        }
    } else {
        // The first and the newest entry, and as many lines as they span.
        LibraryHistory::Entry oldest, newestEntry;
        const qsizetype newestAt = rest.first(rest.size() - 1).lastIndexOf('\n') + 1;
        if (!parseEntry(rest.first(rest.indexOf('\n')), oldest) ||
            !parseEntry(rest.sliced(newestAt, rest.size() - newestAt - 1), newestEntry) ||
            rest.count('\n') != newestEntry.number - oldest.number + 1)
            return std::nullopt;
        h.entries << oldest;
        if (newestEntry.number != oldest.number)
            h.entries << newestEntry;
    }
    if (h.entries.last().number != newest || h.entries.last().size != h.size ||
        h.entries.last().hash != h.hash)
        return std::nullopt;
    HistoryRead read{h, whole, {}};
    // (the list's lines, in the copy it holds)
    read.list = QByteArrayView(read.bytes).sliced(headEnd + entriesAt, last - headEnd - entriesAt);
    return read;
}
} // namespace

void HistoryWrite::run(FileOps &ops) {
    using Began = LibraryHistory::Began;
    // (its list as it lies: the new state goes on after it)
    std::optional<HistoryRead> read = readHistory(ops, file, false);
    std::optional<Began> why = began;
    if (!why && !(before && before->exists))
        why = Began::NewLibrary;
    else if (!why && !read)
        why = Began::NoHistory;
    else if (!why && !read->history.heldBy(*before))
        why = Began::ChangedOutside;
    // A lost history goes on on the line this installation knows, while the
    // library holds the state it last saved or read there: as this
    // installation last saw it, where that ends there.
    bool goesOn = why == Began::NoHistory && !began && known && knownPlace.number > 0 &&
                  !knownPlace.line.isEmpty() && *before == *known;
    bool fromMemory = false;
    QByteArray keptAdded;
    if (goesOn && !memory.isEmpty()) {
        std::optional<KeptRead> kept = parseKept(memory, false);
        fromMemory = kept && kept->read.history.line == knownPlace.line &&
                     kept->read.history.newestNumber() == knownPlace.number &&
                     kept->read.history.heldBy(*known);
        if (fromMemory) {
            read = std::move(kept->read);
            keptAdded = std::move(kept->added);
            why.reset();
        } else {
            read.reset();
        }
    }
    const LibraryHistory *was = read ? &read->history : nullptr;
    goesOn = goesOn && !fromMemory;
    begun = why == Began::NoHistory && !goesOn;
    QByteArrayView list;
    QByteArray made; // (a list made here)
    if (why) {
        next = LibraryHistory();
        next.line = goesOn ? knownPlace.line : LibraryHistory::newLine();
        next.began = *why;
        next.computer = computer;
        next.when = when;
        if (goesOn)
            next.entries << LibraryHistory::Entry{knownPlace.number, known->size, known->hash};
        else if (begun)
            next.from = {before->size, before->hash};
    } else {
        next = *was;
        list = read->list;
        if (!keptAdded.isEmpty())
            list = made = read->list.toByteArray() + keptAdded;
        if (!next.entries.isEmpty())
            wentFrom = next.entries.last();
        // An earlier version's: its state becomes the list's first entry,
        // after the one it went on from.
        if (next.entries.isEmpty())
            next.entries << LibraryHistory::Entry{
                (next.wentOnFrom ? next.wentOnFrom->number : knownNumbers.value(next.line, 0)) + 1,
                next.size, next.hash};
        // (a save that changed nothing leaves it as it is)
        else if (was->heldBy(written) && !fromMemory) {
            text = read->bytes;
            ok = true;
            keepText();
            return;
        }
        next.wentOnFrom.reset();
    }
    if (list.isEmpty())
        list = made = listText(next.entries);
    QByteArray added;
    if (next.entries.isEmpty() || !next.heldBy(written)) {
        const LibraryHistory::Entry entry{next.newestNumber() + 1, written.size, written.hash};
        added = entryLine(entry);
        next.entries = next.entries.isEmpty() ? QList{entry} : QList{next.entries.first(), entry};
    }
    // The oldest go where the list is full.
    qint64 first = next.entries.first().number;
    qsizetype cut = 0;
    for (; next.newestNumber() - first + 1 > LibraryHistory::kMaxEntries; ++first)
        cut = list.indexOf('\n', cut) + 1;
    list = list.sliced(cut);
    next.entries = {next.entries.last()}; // (what it wrote: its newest state)
    next.size = written.size;
    next.hash = written.hash;
    text = fileText(next, list, added);
    ok = writeHistory(ops, file, text);
    if (!ok)
        text.clear();
    else
        keepText();
}

void HistoryWrite::keepText() {
    // (not kept: a lost history then goes on from the library's state alone)
    if (!keep)
        return;
    const LibraryHistory::Entry now{next.newestNumber(), next.size, next.hash};
    if (memoryLine == next.line && memoryNewest == now) {
        kept = Kept::Same;
        return;
    }
    // (added to what is kept: a few bytes instead of the whole list; written
    // anew now and then, and where it ended elsewhere)
    constexpr qsizetype kAddedMost = 1000;
    if (memoryLine == next.line && memoryNewest && wentFrom && *memoryNewest == *wentFrom &&
        now.number == wentFrom->number + 1 && memoryAdded < kAddedMost &&
        keep->appendOwnFile(keepName, keptLine = '+' + entryLine(now))) {
        kept = Kept::Added;
        return;
    }
    kept = keep->setOwnFile(keepName, text) ? Kept::Written : Kept::No;
}

bool WriteLibraryHistory(FileOps &ops, const QString &path, const LibraryHistory &h) {
    return writeHistory(ops, path, fileText(h, listText(h.entries)));
}
