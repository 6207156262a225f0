// Whose a file is. Names and bytes alone do not say it: two libraries may
// share a data folder or a backup stick, a stick may miss a day, and after a
// crash nobody holds the folder. So it is recorded when the file is written:
// - a booking's temporary file carries no library's name; the run names it in
//   its library's marker ("~$Biblioth.bd") before it writes it, and a marker
//   left by a crash (or at an ordinary end while such files stay) still
//   names it;
// - the second copies this installation writes are remembered in the
//   settings ("SichrgKopien"), for each library, with where they went and
//   whether the library went back to an older state since.
// Every rule that deletes, writes over, offers or sets aside such a file asks
// here.

#include "records/DataFileController.h"

#include "platform/FileOps.h"
#include "platform/LibraryMarker.h"
#include "platform/Prompts.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/LibraryInUse.h"
#include "records/RegFunc.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <system_error>
#include <typeinfo>
#include <utility>

namespace {
// The copies this installation wrote last, for each library a line:
// computer, standard file and the copies, apart by tabs; a copy is
// "size:time:hash", then ":n" for one newer than the library's state and
// ":a" for any other, then ":" and where it was written; an entry
// "l:line:number" after it names the line of the library's history it
// belongs to and its number there (earlier versions wrote "l:line"). An entry
// "s:size:hash" holds the state of the library this installation last saved
// or read, "p:line:number" after it where it is on the history, and "w:1"
// that this installation saved that state once more as it was. (Earlier
// versions pass over the entries "l:", "s:", "p:" and "w:".)
const QString kSichrgKopien = QStringLiteral("SichrgKopien");
constexpr int kCopiesKept = 8; // for each library: media used in turn
constexpr int kLibrariesKept = 8;
constexpr qint64 kSecond = 1000000000;

// The line of the settings value for one library: "<computer>\t<standard file>".
QString copiesKey(const QString &computer, const QString &standard) {
    return computer + u'\t' + QDir::toNativeSeparators(QFileInfo(standard).absoluteFilePath());
}

QStringList readCopiesLines(SettingsStore &settings) {
    QString text;
    RegKey key;
    if (RegOpenKeyRead(key, settings, RegKeyPath())) {
        text = RegReadString(key, kSichrgKopien, QString());
        RegCloseKey(key);
    }
    return text.split(u'\n', Qt::SkipEmptyParts);
}

const QString kStatePrefix = QStringLiteral("s:");
const QString kLinePrefix = QStringLiteral("l:");
const QString kPlacePrefix = QStringLiteral("p:");
const QString kSavedAgainEntry = QStringLiteral("w:1");

// "line" or "line:number"
HistoryPlace parsePlace(const QString &text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {text, 0};
    bool ok = false;
    const qint64 number = text.mid(colon + 1).toLongLong(&ok);
    return {text.left(colon), ok && number > 0 ? number : 0};
}
QString placeText(const HistoryPlace &place) {
    return place.number > 0 ? place.line + u':' + QString::number(place.number) : place.line;
}

HistoryPlace parseStatePlace(const QString &entries) {
    for (const QString &entry : entries.split(u'\t', Qt::SkipEmptyParts))
        if (entry.startsWith(kPlacePrefix))
            return parsePlace(entry.mid(kPlacePrefix.size()));
    return {};
}

std::optional<ContentStamp> parseState(const QString &entries) {
    for (const QString &entry : entries.split(u'\t', Qt::SkipEmptyParts)) {
        if (!entry.startsWith(kStatePrefix))
            continue;
        const QStringList f = entry.split(u':');
        bool ok[2] = {false, false};
        ContentStamp state;
        state.exists = true;
        if (f.size() == 3) {
            state.size = f[1].toLongLong(&ok[0]);
            state.hash = f[2].toULongLong(&ok[1], 16);
        }
        if (ok[0] && ok[1])
            return state;
    }
    return std::nullopt;
}

template <class Copy> QList<Copy> parseCopies(const QString &entries) {
    QList<Copy> copies;
    bool added = false; // the entry before was a copy
    for (const QString &entry : entries.split(u'\t', Qt::SkipEmptyParts)) {
        if (entry.startsWith(kLinePrefix)) {
            if (added) {
                const HistoryPlace place = parsePlace(entry.mid(kLinePrefix.size()));
                copies.last().line = place.line;
                copies.last().number = place.number;
            }
            continue;
        }
        added = false;
        const QStringList f = entry.split(u':');
        if (f.size() < 3)
            continue;
        bool ok[3] = {false, false, false};
        Copy c;
        c.size = f[0].toLongLong(&ok[0]);
        c.modifiedNs = f[1].toLongLong(&ok[1]);
        c.hash = f[2].toULongLong(&ok[2], 16);
        c.newer = f.size() > 3 && f[3] == QStringLiteral("n");
        if (f.size() > 4)
            c.path = f.mid(4).join(u':');
        if ((added = ok[0] && ok[1] && ok[2]))
            copies << c;
    }
    return copies;
}

// The remembered copy whose size fits (no `hash`) or whose bytes the
// file holds.
template <class Copies>
auto copyOf(const Copies &copies, qint64 size, std::optional<quint64> hash = std::nullopt) {
    return std::find_if(copies.begin(), copies.end(), [&](const auto &c) {
        return c.size == size && (!hash || c.hash == *hash);
    });
}
} // namespace

const QString DataFileController::kUnknownLine = QStringLiteral("?");

QList<DataFileController::WrittenCopy> &DataFileController::writtenCopies() {
    // Apart for each library of this installation, and for each computer
    // (settings taken over from another one name that one's copies).
    const QString key = copiesKey(m_self.computer, g.StandardFilePath());
    if (m_second.copiesOf == key)
        return m_second.copies;
    if (!m_second.copiesOf.isEmpty())
        storeLibraryState(); // of the library before
    m_second.copiesOf = key;
    m_second.copies.clear();
    m_second.state.reset();
    m_second.statePlace = HistoryPlace();
    m_second.stateSavedAgain = false;
    m_second.last.reset();
    for (const QString &line : readCopiesLines(m_settings))
        if (line.startsWith(key + u'\t')) {
            const QString entries = line.mid(key.size() + 1);
            m_second.copies = parseCopies<WrittenCopy>(entries);
            m_second.state = parseState(entries);
            m_second.statePlace = parseStatePlace(entries);
            m_second.stateSavedAgain = entries.split(u'\t').contains(kSavedAgainEntry);
            break;
        }
    return m_second.copies;
}

void DataFileController::storeWrittenCopies() {
    // (a library without copies is remembered for the place of its state
    // on its history only)
    if (m_second.copies.isEmpty() && m_second.statePlace.number <= 0) {
        m_second.stateStored = true;
        return;
    }
    QString line = m_second.copiesOf;
    for (const WrittenCopy &c : m_second.copies)
        line += u'\t' + QString::number(c.size) + u':' + QString::number(c.modifiedNs) + u':' +
                QString::number(c.hash, 16) +
                (c.newer ? QStringLiteral(":n:") : QStringLiteral(":a:")) +
                QDir::toNativeSeparators(c.path).remove(u'\t').remove(u'\n') +
                (c.line.isEmpty() ? QString() : u'\t' + kLinePrefix + placeText(c.place()));
    if (m_second.state)
        line += u'\t' + kStatePrefix + QString::number(m_second.state->size) + u':' +
                QString::number(m_second.state->hash, 16) +
                (m_second.statePlace.line.isEmpty()
                     ? QString()
                     : u'\t' + kPlacePrefix + placeText(m_second.statePlace)) +
                (m_second.stateSavedAgain ? u'\t' + kSavedAgainEntry : QString());
    m_second.stateStored = true;
    QStringList lines{line};
    for (const QString &other : readCopiesLines(m_settings))
        if (!other.startsWith(m_second.copiesOf + u'\t') && lines.size() < kLibrariesKept)
            lines << other;
    RegKey key;
    if (RegCreateKeyWrite(key, m_settings, RegKeyPath())) {
        RegWriteString(key, kSichrgKopien, lines.join(u'\n'));
        RegCloseKey(key);
    }
}

QList<DataFileController::WrittenCopy>
DataFileController::markCopiesNewer(const std::function<bool(const WrittenCopy &)> &shown) {
    // The newest first: those written since the newest state the library
    // still shows hold what it lacks.
    QList<WrittenCopy> marked;
    for (WrittenCopy &c : writtenCopies()) {
        if (shown(c))
            break;
        if (!c.newer) {
            c.newer = true;
            marked << c;
        }
    }
    return marked;
}

QList<DataFileController::WrittenCopy>
DataFileController::markCopiesSince(const ContentStamp &now,
                                    const std::optional<QString> &backupsOlderOn) {
    // (a backup may hold a state of another line, from before the library
    // went back to the one it is on: a copy of that line is no older for it)
    QHash<QString, ContentStamp> read;
    return markCopiesNewer([&](const WrittenCopy &c) {
        return holds(now, c) ||
               (backupsOlderOn && (c.line.isEmpty() || c.line == *backupsOlderOn) &&
                backupHolds(c.size, c.hash, read));
    });
}

void DataFileController::libraryWentBack(const ContentStamp &now, WentBackFrom from,
                                         LibraryHistory::Began began, const QString &line) {
    settleHistory();
    bool marked = false;
    if (from == WentBackFrom::Nothing) {
        for (WrittenCopy &c : writtenCopies())
            if (!c.newer && !holds(now, c))
                marked = c.newer = true;
    } else {
        marked = !markCopiesSince(now, from == WentBackFrom::LineAndBackups
                                           ? std::optional<QString>(line)
                                           : std::nullopt)
                      .isEmpty();
    }
    if (marked)
        storeWrittenCopies();
    m_history.startLine = began;
    m_history.reline = true;
}

HistoryPlace DataFileController::placeOf(const ContentStamp &bytes) {
    settleHistory();
    return m_history.state && *m_history.state == bytes && !m_history.place.line.isEmpty()
               ? m_history.place
               : HistoryPlace{kUnknownLine, 0};
}

void DataFileController::recordHistory(const ContentStamp &written,
                                       const std::optional<ContentStamp> &before) {
    settleHistory();
    HistoryWrite &w = m_historyWrite;
    w = HistoryWrite();
    w.file = HistoryFile(g);
    w.began = m_history.startLine;
    w.before = before;
    w.written = written;
    w.computer = m_self.computer;
    w.when = WholeSeconds(g.clock().now());
    // Where this installation last saved or read (a lost history goes on
    // from there), and the highest numbers it knows on each line.
    writtenCopies();
    w.known = m_second.state;
    w.knownPlace = m_second.statePlace;
    w.memory = historyMemory();
    w.memoryLine = m_historyMemory.line;
    w.memoryNewest = m_historyMemory.newest;
    w.memoryAdded = m_historyMemory.added;
    w.keep = &m_settings;
    w.keepName = m_historyMemory.name;
    for (const WrittenCopy &c : m_second.copies)
        if (c.number > w.knownNumbers.value(c.line, 0))
            w.knownNumbers.insert(c.line, c.number);
    if (m_second.statePlace.number > w.knownNumbers.value(m_second.statePlace.line, 0))
        w.knownNumbers.insert(m_second.statePlace.line, m_second.statePlace.number);
    m_history.state = written;
    m_history.place = {kUnknownLine, 0}; // until it is written
    m_historyPending = true;
    // Flushing it costs the disk about as much as a fifth of the save: it
    // is written beside the program's work, with the real file system, and
    // waited for before anything asks for its line.
    if (typeid(m_ops) == typeid(QtFileOps)) {
        try {
            m_historyThread = std::thread([&w, ops = &m_ops] { w.run(*ops); });
            return;
        } catch (const std::system_error &) {
        }
    }
    w.run(m_ops);
    settleHistory();
}

void DataFileController::settleHistory() {
    if (!m_historyPending)
        return;
    if (m_historyThread.joinable())
        m_historyThread.join();
    m_historyPending = false;
    const HistoryWrite &w = m_historyWrite;
    // What this run writes when it could not be written counts on no line;
    // a way back of this run starts its line at the next write.
    m_history.place =
        w.ok ? HistoryPlace{w.next.line, w.next.newestNumber()} : HistoryPlace{kUnknownLine, 0};
    if (!w.ok)
        return;
    // (what the write kept)
    const LibraryHistory::Entry newest{w.next.newestNumber(), w.next.size, w.next.hash};
    switch (w.kept) {
    case HistoryWrite::Kept::Same:
        break;
    case HistoryWrite::Kept::Added:
        m_historyMemory.bytes += w.keptLine;
        m_historyMemory.newest = newest;
        ++m_historyMemory.added;
        break;
    case HistoryWrite::Kept::Written:
        m_historyMemory.bytes = w.text;
        m_historyMemory.line = w.next.line;
        m_historyMemory.newest = newest;
        m_historyMemory.added = 0;
        break;
    case HistoryWrite::Kept::No: // (not known what it holds: written anew next time)
        m_historyMemory.bytes.clear();
        m_historyMemory.line.clear();
        m_historyMemory.newest.reset();
        break;
    }
    m_history.startLine.reset();
    // The settings keep where the state this installation saved is.
    writtenCopies();
    if (m_second.state && *m_second.state == w.written && m_second.statePlace != m_history.place) {
        m_second.statePlace = m_history.place;
        if (m_second.stateStored)
            storeWrittenCopies();
    }
    // After a way back of this run, the copies not marked are earlier
    // states of what the library holds now; and those without a line that
    // the backups told earlier states when this run read the library are
    // earlier states of what it saved since. Both go on on the line.
    // So do the copies this run's read judged earlier states when it found
    // no history and a save of it began a new line.
    const bool begun = w.begun;
    const bool wentBack = std::exchange(m_history.reline, false);
    const bool read = m_safe.start == LibraryAtStart::Read;
    bool relined = false;
    for (WrittenCopy &c : writtenCopies())
        if (!c.newer && c.line != w.next.line &&
            (wentBack || (read && (c.line.isEmpty() || begun)))) {
            c.line = w.next.line;
            c.number = 0; // before the line's list
            relined = true;
        }
    if (relined)
        storeWrittenCopies();
}

const QByteArray &DataFileController::historyMemory() {
    const QString name =
        QStringLiteral("Verlauf_") +
        QString::number(ContentHash(copiesKey(m_self.computer, g.StandardFilePath()).toUtf8()),
                        16) +
        HistorySuffix();
    if (m_historyMemory.name != name) {
        m_historyMemory = HistoryMemory();
        m_historyMemory.name = name;
        m_historyMemory.bytes = m_settings.ownFile(name).value_or(QByteArray());
        if (const std::optional<KeptHistory> kept = ParseKeptHistory(m_historyMemory.bytes)) {
            m_historyMemory.line = kept->history.line;
            m_historyMemory.newest = kept->history.entries.last();
            m_historyMemory.added = kept->added;
        }
    }
    return m_historyMemory.bytes;
}

void DataFileController::rememberHistory(const QByteArray &text, const LibraryHistory &history) {
    historyMemory();
    const std::optional<LibraryHistory::Entry> newest =
        history.entries.isEmpty() ? std::nullopt : std::optional(history.entries.last());
    if (text.isEmpty() || !newest ||
        (m_historyMemory.line == history.line && m_historyMemory.newest == newest))
        return;
    // (not kept: a lost history then goes on from the library's state alone)
    const bool kept = m_settings.setOwnFile(m_historyMemory.name, text);
    m_historyMemory.bytes = kept ? text : QByteArray();
    m_historyMemory.line = kept ? history.line : QString();
    m_historyMemory.newest = kept ? newest : std::nullopt;
    m_historyMemory.added = 0;
}

std::optional<LibraryHistory> DataFileController::keptHistoryHolding(const ContentStamp &read,
                                                                     bool &earlier) {
    earlier = false;
    if (!keptHistoryEndsAtKnown())
        return std::nullopt;
    std::optional<LibraryHistory> h;
    if (std::optional<KeptHistory> k = ParseKeptHistory(m_historyMemory.bytes))
        h = std::move(k->history);
    if (!h)
        return std::nullopt;
    if (h->heldBy(read))
        return h;
    // (the newest entry of that state: a state can come back)
    for (qsizetype i = h->entries.size() - 1; i >= 0; --i)
        if (h->entries[i].size == read.size && h->entries[i].hash == read.hash) {
            h->entries.resize(i + 1);
            h->size = read.size;
            h->hash = read.hash;
            earlier = true;
            return h;
        }
    return std::nullopt;
}

bool DataFileController::keptHistoryEndsAtKnown() {
    writtenCopies();
    historyMemory();
    const std::optional<LibraryHistory::Entry> &newest = m_historyMemory.newest;
    return m_second.state && newest && !m_second.statePlace.line.isEmpty() &&
           m_historyMemory.line == m_second.statePlace.line &&
           newest->number == m_second.statePlace.number && newest->size == m_second.state->size &&
           newest->hash == m_second.state->hash;
}

bool DataFileController::listedOnLibrarysLine(const ContentStamp &state) {
    // (the history as this installation last read or wrote it, on the line
    // the library is on now)
    settleHistory();
    historyMemory();
    const QString &line = m_history.place.line;
    return !line.isEmpty() && line != kUnknownLine && m_historyMemory.line == line &&
           HistoryTextListsState(m_historyMemory.bytes, state.size, state.hash);
}

bool DataFileController::holds(const ContentStamp &state, const WrittenCopy &copy) {
    return state.exists && state.size == copy.size && state.hash == copy.hash;
}

QStringList DataFileController::backupsOfSize(qint64 size) {
    QStringList backups;
    for (int i = 1; i <= g.BkC; ++i)
        backups << NumberedBackupName(i);
    for (int i = 1; i <= g.BkH; ++i)
        backups << LetteredBackupName(i);
    backups.removeIf([&](const QString &b) {
        const FileIdentity bi = m_ops.identity(b);
        return !bi.exists || bi.size != size;
    });
    return backups;
}

bool DataFileController::backupHolds(qint64 size, quint64 hash,
                                     QHash<QString, ContentStamp> &read) {
    for (const QString &b : backupsOfSize(size)) {
        if (!read.contains(b))
            read.insert(b, ReadStamp(m_ops, b));
        if (read[b].size == size && read[b].hash == hash)
            return true;
    }
    return false;
}

QList<DataFileController::WrittenCopy> DataFileController::markedByBackups(const ContentStamp &read,
                                                                           bool all) {
    // Without a state remembered (settings of an earlier version) nothing
    // tells where the library came from: nothing is marked.
    if (!m_second.state || *m_second.state == read)
        return {};
    // A library that holds what one of its backups holds, or what a copy
    // this installation wrote holds, went back to that earlier state (put
    // back from it, say): the backups after it are no states it descends
    // from. Where the state this installation knows is in a backup and the
    // library's is in none of these, a save went on from it. Without any
    // history that is trusted only where this installation's own copy of the
    // history ends at that state, so that a library put back to an earlier
    // state of that list was told apart before (keptHistoryHolding). Were
    // that copy lost as well, a library put back from the school's backup
    // would look the same after a save that wrote what the library held (a
    // dialog's OK) or one cut off, both of which leave the known state in a
    // backup: its copies are kept. So they are where this installation saved
    // its state once more itself, whatever its list: the library may have
    // been put back to a state from before the list.
    QHash<QString, ContentStamp> bytes;
    const QList<WrittenCopy> &copies = writtenCopies();
    if (!m_second.stateSavedAgain && (!all || keptHistoryEndsAtKnown()) &&
        std::none_of(copies.begin(), copies.end(),
                     [&](const WrittenCopy &c) { return holds(read, c); }) &&
        backupHolds(m_second.state->size, m_second.state->hash, bytes) &&
        !backupHolds(read.size, read.hash, bytes))
        return {};
    // Gone back: a backup may hold a state the library no longer descends
    // from, so only the library itself shows a state.
    QList<WrittenCopy> marked;
    for (WrittenCopy &c : writtenCopies()) {
        if (holds(read, c))
            break;
        if (!all && !c.line.isEmpty())
            continue;
        if (!c.newer) {
            c.newer = true;
            marked << c;
        }
    }
    return marked;
}

void DataFileController::noteLibraryRead(const ContentStamp &read) {
    // Whether the library goes on from a copy this installation wrote is
    // told by the library's history: the copy is an earlier state when the
    // library holds the newest state of the history's line, the copy was
    // written on that line, and the line's list holds the copy's state at
    // its number (or reaches back no further). Another line means the
    // library was restored, or replaced, since; a library that does not hold
    // that state was changed outside the program; a list that ends before
    // the copy's number, or holds another state there, was put back with
    // the library. Never by file times (another computer's save, or a copy
    // made by hand, gives any file a new time). Without a history, and for
    // copies from before there was one, the library's backups tell what they
    // can.
    settleHistory();
    QByteArray historyText;
    std::optional<LibraryHistory> history = ReadLibraryHistory(m_ops, HistoryFile(g), &historyText);
    // Without a readable history, the one this installation last saw tells
    // what it lists: where the library holds its newest state, or an
    // earlier one of its list (put back since, say).
    const bool lost = !history;
    bool earlierOfKept = false;
    if (lost && read.exists)
        history = keptHistoryHolding(read, earlierOfKept);
    const bool onLine = history && history->heldBy(read);
    m_history = HistoryState();
    if (onLine && !lost) {
        m_history.place = {history->line, history->newestNumber()};
        m_history.state = read;
        rememberHistory(historyText, *history);
    }
    QList<WrittenCopy> &copies = writtenCopies();
    if (!read.exists || read.size < 0)
        return;
    // Where the library's state is on its history: kept with it while the
    // library holds it (a history lost since leaves it known).
    const HistoryPlace place = onLine ? HistoryPlace{history->line, history->newestNumber()}
                               : m_second.state == read ? m_second.statePlace
                                                        : HistoryPlace();
    // A line begun where no history was found, from the state this
    // installation last saved or read: its copies up to that state are
    // earlier states.
    const bool begunFromKnown = history && history->from && m_second.state &&
                                history->from->first == m_second.state->size &&
                                history->from->second == m_second.state->hash &&
                                !m_second.statePlace.line.isEmpty();
    const HistoryPlace known = m_second.statePlace;
    // The copies this installation has not found newer are earlier states
    // of the state it last saved or read: where the line lists that one,
    // they are earlier states of the library, also before a list that went
    // on where the history was lost.
    const bool knownListed = history && m_second.state &&
                             history->listsAt(known, m_second.state->size, m_second.state->hash);
    bool changed = m_second.state != read || m_second.statePlace != place;
    const auto told = [&](const WrittenCopy &c) {
        const LibraryHistory::Told t = history->tell(c.place(), c.size, c.hash);
        if (t == LibraryHistory::Told::OtherLine && begunFromKnown && c.line == known.line &&
            c.number <= known.number)
            return LibraryHistory::Told::Earlier;
        if (t == LibraryHistory::Told::Lost && knownListed && c.line == known.line &&
            c.number <= known.number)
            return LibraryHistory::Told::Earlier;
        return t;
    };
    // A copy of what the library holds now is no newer (a file opened and
    // made the standard file, say), nor one whose state the library's line
    // lists at its number. Nothing less unmarks a copy found newer: a list
    // that merely begins after it (begun where the history was lost, or put
    // back since) cannot tell, and the copy stays kept.
    for (WrittenCopy &c : copies)
        if (c.newer && (holds(read, c) || (onLine && history->listsAt(c.place(), c.size, c.hash))))
            c.newer = !(changed = true);
    // The program's own restore marks the copies itself once it is done
    // (libraryWentBack).
    QList<WrittenCopy> marked;
    WentBack why;
    why.withoutHistory = !history;
    if (!m_restoring) {
        if (history) {
            LibraryHistory::Told reason = LibraryHistory::Told::Earlier;
            for (WrittenCopy &c : copies) {
                if (c.line.isEmpty() || c.newer || holds(read, c))
                    continue;
                const LibraryHistory::Told t = told(c);
                if (onLine && t == LibraryHistory::Told::Earlier) {
                    // (one from before a line begun from it goes on on it)
                    if (c.line != history->line) {
                        c.line = history->line;
                        c.number = 0;
                        changed = true;
                    }
                    continue;
                }
                c.newer = true;
                marked << c;
                reason = std::max(reason, t);
            }
            if (!onLine && !marked.isEmpty())
                why.kind = WentBack::Kind::ChangedOutside;
            else if (earlierOfKept && !marked.isEmpty())
                why.kind = WentBack::Kind::EarlierOfKept;
            else if (reason == LibraryHistory::Told::NotKnown)
                why.kind = WentBack::Kind::PutBack;
            else if (reason == LibraryHistory::Told::CannotTell)
                why.kind = WentBack::Kind::EarlierVersion;
            else if (reason == LibraryHistory::Told::OtherLine ||
                     reason == LibraryHistory::Told::Lost) {
                why.kind = WentBack::Kind::NewLine;
                why.began = history->began;
                why.computer = history->computer;
                why.when = FileStamp(history->when);
            }
        }
        if (!lost || !history)
            marked += markedByBackups(read, !history);
    }
    m_safe.offKnownLine = history && m_second.state && *m_second.state != read &&
                          !known.line.isEmpty() && known.line != kUnknownLine &&
                          history->line != known.line;
    if (m_second.state != read)
        m_second.stateSavedAgain = false;
    m_second.state = read;
    m_second.statePlace = place;
    if (changed || !marked.isEmpty())
        storeWrittenCopies();
    if (marked.isEmpty())
        return;
    QStringList listed;
    for (const WrittenCopy &c : marked)
        listed << QDir::toNativeSeparators(c.path) + QStringLiteral(" vom ") +
                      FileStamp(c.written());
    const QString standard = QDir::toNativeSeparators(g.StandardFilePath());
    m_prompts.message({WentBackText(standard, listed, why), WentBackCaption(why), MsgIcon::Warning,
                       MsgButtons::Ok, MsgButton::None});
}

void DataFileController::noteLibraryWritten(const ContentStamp &written) {
    writtenCopies();
    // A run that read no library saves a new one in its place: the copies
    // written of the old one (on a stick that is out now, say) hold what
    // the new one lacks, all but this run's own.
    const bool marked =
        !m_safe.libraryRead() && !markCopiesNewer([&](const WrittenCopy &c) {
                                      return m_second.last && c.sameFile(*m_second.last);
                                  }).isEmpty();
    if (!marked && m_second.state && *m_second.state == written) {
        // (saved once more as it was: the save put it in a backup too)
        if (!std::exchange(m_second.stateSavedAgain, true))
            m_second.stateStored = false;
        return;
    }
    m_second.state = written;
    m_second.stateSavedAgain = false;
    // (where on the history: once it is written)
    const bool placed = !m_historyPending && m_history.state && *m_history.state == written &&
                        m_history.place.number > 0;
    m_second.statePlace = placed ? m_history.place : HistoryPlace();
    m_second.stateStored = false; // stored with the second copy, or at the end of the save
}

std::optional<DataFileController::WrittenCopy> DataFileController::newestRememberedCopy() {
    const QList<WrittenCopy> &copies = writtenCopies();
    const auto newest =
        std::max_element(copies.begin(), copies.end(),
                         [](const auto &a, const auto &b) { return a.modifiedNs < b.modifiedNs; });
    if (newest == copies.end())
        return std::nullopt;
    return *newest;
}

DataFileController::CopyOwner
DataFileController::whoseCopy(const QString &path, const std::optional<ContentStamp> &library) {
    const FileIdentity id = m_ops.identity(path);
    if (!id.exists)
        return {};
    const bool read = m_safe.libraryRead();
    const QList<WrittenCopy> &copies = writtenCopies();
    // This run's own copy, unless the library went back from it since (read
    // again after it was changed outside the program, say): then it holds
    // newer data.
    if (path == m_second.path && m_second.seen && StillHolds(m_ops, path, *m_second.seen)) {
        const ContentStamp &seen = *m_second.seen;
        const auto own = std::find_if(copies.begin(), copies.end(), [&](const WrittenCopy &c) {
            return holds(seen, c) && c.modifiedNs == seen.seenAs.modifiedNs;
        });
        if (read && own != copies.end() && own->newer)
            return {FileOwner::NewerState, *own, QString()};
        return {FileOwner::ThisRun, m_second.last, QString()};
    }
    // After a start that read no library, the copies written earlier are
    // that library's: found files, not this run's to write over.
    auto mine = [&](const WrittenCopy &c) -> CopyOwner {
        if (!read)
            return {FileOwner::OtherLibrary, c, QString()};
        return {c.newer ? FileOwner::NewerState : FileOwner::ThisLibrary, c, QString()};
    };
    // A time to a fraction of a second and the size tell a copy this
    // installation wrote; whole seconds (FAT, some shares) do not.
    if (id.modifiedNs % kSecond != 0)
        for (const WrittenCopy &c : copies)
            if (c.size == id.size && c.modifiedNs == id.modifiedNs)
                return mine(c);
    // The copies of the other libraries of this installation, on this
    // computer, and whose they are.
    QList<WrittenCopy> others;
    QStringList othersOf;
    const QString prefix = m_self.computer + u'\t';
    for (const QString &line : readCopiesLines(m_settings)) {
        const qsizetype tab = line.indexOf(u'\t', prefix.size());
        if (!line.startsWith(prefix) || tab < 0 || line.startsWith(m_second.copiesOf + u'\t'))
            continue;
        for (const WrittenCopy &c : parseCopies<WrittenCopy>(line.mid(tab + 1))) {
            others << c;
            othersOf << line.mid(prefix.size(), tab - prefix.size());
        }
    }
    // Its bytes decide, when its size fits a copy, the library or a backup.
    const bool fits = copyOf(copies, id.size) != copies.end() ||
                      copyOf(others, id.size) != others.end() ||
                      (library && library->exists && library->size == id.size);
    const QStringList backups = read && m_safe.chainsOwn() ? backupsOfSize(id.size) : QStringList();
    if (!fits && backups.isEmpty())
        return {};
    const ContentStamp bytes = ReadStamp(m_ops, path);
    if (bytes.size < 0)
        return {};
    if (const auto c = copyOf(copies, bytes.size, bytes.hash); c != copies.end())
        return mine(*c);
    if (read && library && *library == bytes)
        return {FileOwner::ThisLibrary, std::nullopt, QString()};
    // A backup's bytes are an earlier state of the library where its
    // history lists them: once the library went back (a backup copied over
    // it, say), the backups after the state it went back to hold states it
    // no longer descends from.
    if (std::any_of(backups.begin(), backups.end(),
                    [&](const QString &b) { return ReadStamp(m_ops, b) == bytes; }) &&
        listedOnLibrarysLine(bytes))
        return {FileOwner::ThisLibrary, std::nullopt, QString()};
    // Another library's copy only when it is none of this one's states: a
    // library moved to another folder is the same library.
    if (const auto c = copyOf(others, bytes.size, bytes.hash); c != others.end())
        return {FileOwner::OtherLibrary, *c, othersOf[c - others.begin()]};
    return {};
}

LibraryMarker *DataFileController::heldStandardMarker() const {
    const QString wanted = LibraryMarker::markerPath(g.StandardFilePath());
    if (m_marker->held() && m_marker->path() == wanted)
        return m_marker.get();
    if (m_claimed && m_claimed->held() && m_claimed->path() == wanted)
        return m_claimed.get();
    return nullptr;
}

DataFileController::TempNames DataFileController::tempNames() {
    TempNames names;
    const QString standard = g.StandardFilePath();
    const QString ownMarker = LibraryMarker::markerPath(standard);
    if (const LibraryMarker *held = heldStandardMarker()) {
        names.library = held->tempFiles();
        names.withoutLibrary = held->tempFilesWithoutLibrary();
    }
    const QString folder = QFileInfo(standard).absolutePath();
    for (const LibraryTraces &l : LibrariesInFolder(m_ops, folder).libraries) {
        const QString file = TGlobals::JoinPath(folder, l.name);
        const bool own = LibraryMarker::markerPath(file) == ownMarker ||
                         l.name.compare(g.DefName, Qt::CaseInsensitive) == 0;
        if (!own && l.inUse())
            names.otherLibrary = true;
        if (!l.marker)
            continue;
        const LibraryMarker::Probe p = m_marker->probe(file);
        if (own) {
            // Not held by this run (it may not write it, or only reads):
            // what that marker names is this library's all the same.
            if (!heldStandardMarker()) {
                names.library = p.tempFiles;
                names.withoutLibrary = p.withoutLibrary;
            }
            continue;
        }
        const bool live = p.state == LibraryMarker::State::HeldLive ||
                          p.state == LibraryMarker::State::HeldUnverifiable;
        for (const QString &name : p.tempFiles)
            names.others.insert(name, live ? FileOwner::OtherProgram : FileOwner::OtherLibrary);
    }
    return names;
}

bool DataFileController::namedByAnotherLibrary(const QString &name) {
    // (on a booking's way: the markers' names only, none of them locked)
    const QString own = LibraryMarker::markerPath(g.StandardFilePath());
    const QString folder = QFileInfo(own).absolutePath();
    for (const QString &file : m_ops.listFiles(folder)) {
        const QString marker = TGlobals::JoinPath(folder, file);
        if (file.startsWith(QStringLiteral("~$")) && !file.endsWith(NewFileSuffix()) &&
            marker != own && LibraryMarker::tempFilesNamedIn(marker).contains(name))
            return true;
    }
    return false;
}

FileOwner DataFileController::whoseTemp(const QString &path, const TempNames &names) const {
    QString temp = path;
    if (temp.endsWith(NewFileSuffix()))
        temp.chop(NewFileSuffix().size());
    if (m_safe.ownTemp.contains(temp))
        return FileOwner::ThisRun;
    // Named by this library and by another one (a name recorded before a
    // crash that no write followed): nobody can tell whose it is.
    const QString name = QFileInfo(temp).fileName();
    const FileOwner other = names.others.value(name, FileOwner::Unknown);
    if (names.library.contains(name))
        return other == FileOwner::Unknown ? FileOwner::ThisLibrary : FileOwner::Unknown;
    return other;
}

bool DataFileController::isLibrarys(FileOwner owner, const TempNames &names) {
    return owner == FileOwner::ThisRun || owner == FileOwner::ThisLibrary ||
           (owner == FileOwner::Unknown && !names.otherLibrary);
}

std::function<bool(const QString &)> DataFileController::librarysTemp() {
    return [this, names = tempNames()](const QString &path) {
        return isLibrarys(whoseTemp(path, names), names);
    };
}

void DataFileController::recordTempFile(const QString &path, bool booked) {
    // A booking of a run that started without data and has saved no library
    // yet: its book set was made from nothing.
    const bool withoutLibrary =
        booked && !m_safe.libraryRead() && !(m_safe.seen && m_safe.seen->exists);
    if (LibraryMarker *marker = heldStandardMarker())
        marker->recordTemp(QFileInfo(path).fileName(), withoutLibrary);
}
