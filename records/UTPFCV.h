#pragma once
// The record stream, the persistent record base and the owning lists.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// Date-time values as the data file knows them: days since 30 December 1899,
// the fraction being the time of day. 0 means "no date".
using TDateTime = double;

TDateTime DateToDateTime(const QDate &d);
TDateTime QDateTimeToDateTime(const QDateTime &dt);
QDate DateTimeToDate(TDateTime t);
QDateTime DateTimeToQDateTime(TDateTime t);
// Whole day number of a date-time (truncated toward zero).
int DateDay(TDateTime t);

// Errors while reading or writing the program's files. The message is German
// and can be shown to the user as it is.
class LqtError : public std::runtime_error {
public:
    explicit LqtError(const QString &msg) : std::runtime_error(msg.toStdString()), m_msg(msg) {}
    QString message() const { return m_msg; }

private:
    QString m_msg;
};

class EStreamReadError : public LqtError {
public:
    EStreamReadError() : LqtError(QStringLiteral("Stream-Lesefehler")) {}
};

// Version of the data file format that every file is written in.
constexpr int FileVersionCurrent = 12;

// In-memory byte stream with little-endian primitives. Text is Windows-1252 in
// the stream and QString in memory. Writes go at the position and extend the
// stream as needed.
class TDatenStream {
public:
    TDatenStream() = default;
    explicit TDatenStream(QByteArray bytes) : m_data(std::move(bytes)), m_len(m_data.size()) {}
    // An empty stream for writing that uses the room of `buffer` (which it
    // takes over) before it asks for more.
    static TDatenStream Reusing(QByteArray &&buffer) {
        TDatenStream s(std::move(buffer));
        s.m_len = 0;
        return s;
    }

    // The stream's bytes.
    const QByteArray &Data() const {
        if (m_data.size() != m_len)
            m_data.truncate(m_len); // drops the spare room of the writes
        return m_data;
    }
    qsizetype Position() const { return m_pos; }
    void SetPosition(qsizetype p) { m_pos = p; }
    qsizetype Size() const { return m_len; }
    // Makes room for `bytes` more bytes of writes in one step.
    void Reserve(qsizetype bytes) { grow(m_pos + bytes); }

    void WriteWord(quint16 v) { qToLittleEndian(v, Room(2)); }
    void WriteInteger(qint32 v) { qToLittleEndian(v, Room(4)); }
    void WriteByte(quint8 v) { *Room(1) = char(v); }
    // Texts longer than 65535 encoded bytes are cut to that length.
    void WriteString(const QString &s) {
        if (s.isEmpty())
            WriteWord(0);
        else
            writeText(s);
    }
    // The day number is truncated; dates outside day 0..65535 are stored as 0
    // (before 1899) or 65535 (after 4 June 2079).
    void WriteDate(TDateTime d) { WriteWord(DateWord(d)); }
    void WriteDouble(double d);
    static quint16 DateWord(TDateTime d) {
        const double day = std::trunc(d);
        if (!(day >= 0))
            return 0;
        return day > 65535 ? quint16(65535) : quint16(day);
    }

    quint16 ReadWord() { return qFromLittleEndian<quint16>(Take(2)); }
    qint32 ReadInteger() { return qFromLittleEndian<qint32>(Take(4)); }
    quint8 ReadByte() { return quint8(*Take(1)); }
    QString ReadString();
    // Dates are 16-bit day numbers from file version 5 on, 8-byte doubles before.
    TDateTime ReadDate(int fileVersion);
    double ReadDouble();

    // The next `n` bytes to read, for a run of fixed-size fields checked at
    // once; throws EStreamReadError when the stream holds fewer.
    const char *Take(qsizetype n) {
        if (n < 0 || m_pos < 0 || n > m_len - m_pos)
            throw EStreamReadError();
        const char *p = m_data.data_ptr().data() + m_pos; // never empty here
        m_pos += n;
        return p;
    }
    // The next `n` bytes without reading them, or nullptr when the stream
    // holds fewer.
    const char *Peek(qsizetype n) const {
        if (n < 0 || m_pos < 0 || n > m_len - m_pos)
            return nullptr;
        return m_data.data_ptr().data() + m_pos;
    }
    void Skip(qsizetype n) { m_pos += n; }
    // Room for the next `n` bytes to write.
    char *Room(qsizetype n) {
        const qsizetype end = m_pos + n;
        if (end > m_data.size())
            grow(end);
        if (end > m_len)
            m_len = end;
        char *p = m_data.data() + m_pos;
        m_pos = end;
        return p;
    }

private:
    void grow(qsizetype end);
    void writeText(const QString &s);
    mutable QByteArray m_data; // may hold spare room beyond m_len while writing
    qsizetype m_len = 0;
    qsizetype m_pos = 0;
};

class TLoadSaveObject {
public:
    virtual ~TLoadSaveObject() = default;
    virtual void SaveToStream(TDatenStream &stream) const = 0;
};

// Three-way comparison of two signed numbers.
inline int CompareInt(qint64 a, qint64 b) { return a > b ? 1 : (a < b ? -1 : 0); }

// Asks the processor to fetch a record that will be needed shortly (its
// first and, when it reaches into the next one, its last cache line).
template <class T> inline void PrefetchRecord(const T *p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
    if ((reinterpret_cast<quintptr>(p) & 63) + sizeof(T) > 64) // a second line
        __builtin_prefetch(reinterpret_cast<const char *>(p) + sizeof(T) - 1);
#else
    (void)p;
#endif
}

// How many records ahead the walks over a list fetch.
constexpr size_t kPrefetchAhead = 16;

// A list that owns its items. Removing an item hands it back to the caller.
template <class T> class TFreeList {
public:
    using Compare = std::function<int(const T *, const T *)>;

    TFreeList() = default;
    TFreeList(const TFreeList &) = delete;
    TFreeList &operator=(const TFreeList &) = delete;
    TFreeList(TFreeList &&other) noexcept
        : m_items(std::move(other.m_items)), m_changes(other.m_changes + 1) {
        other.m_changes += 2;
    }
    TFreeList &operator=(TFreeList &&other) noexcept {
        if (this != &other) {
            TFreeList dead(std::move(*this)); // freed once the new items are in place
            m_items = std::move(other.m_items);
            m_changes = std::max(dead.m_changes, other.m_changes) + 1;
            other.m_changes = m_changes + 1;
        }
        return *this;
    }
    virtual ~TFreeList() { FreeItems(m_items); }

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T *Items(int i) const { return m_items.at(size_t(i)).get(); }
    T *operator[](int i) const { return Items(i); }
    T *First() const { return m_items.empty() ? nullptr : m_items.front().get(); }
    T *Last() const { return m_items.empty() ? nullptr : m_items.back().get(); }

    // Changes with every change of the list itself: items added, removed or
    // moved, the list sorted or replaced. A summary of the items that is kept
    // together with this value is up to date as long as the value is the same.
    quint64 Changes() const { return m_changes; }

    T *Add(std::unique_ptr<T> item) {
        ++m_changes;
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    T *Insert(int index, std::unique_ptr<T> item) {
        ++m_changes;
        auto it = m_items.insert(m_items.begin() + index, std::move(item));
        return it->get();
    }
    int IndexOf(const T *item) const {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item)
                return int(i);
        return -1;
    }
    std::unique_ptr<T> Extract(int index) {
        auto p = std::move(m_items.at(size_t(index)));
        ++m_changes;
        m_items.erase(m_items.begin() + index);
        return p;
    }
    std::unique_ptr<T> Remove(const T *item) {
        int i = IndexOf(item);
        return i < 0 ? nullptr : Extract(i);
    }
    void Clear() {
        ++m_changes;
        std::vector<std::unique_ptr<T>> dead;
        dead.swap(m_items);
        FreeItems(dead);
    }
    // Room for `n` items without growing the list again.
    void Reserve(int n) { m_items.reserve(size_t(std::max(n, 0))); }
    // Stable, so that equal items keep their order. A list already in order
    // is only checked.
    void Sort(const Compare &cmp) {
        auto less = [&](const auto &a, const auto &b) { return cmp(a.get(), b.get()) < 0; };
        ++m_changes; // the items may have changed in place before
        if (std::is_sorted(m_items.begin(), m_items.end(), less))
            return;
        std::stable_sort(m_items.begin(), m_items.end(), less);
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    std::vector<std::unique_ptr<T>> m_items;
    quint64 m_changes = 0;

private:
    // Frees the items front to back, fetching a few ahead: the records lie
    // apart in memory.
    static void FreeItems(std::vector<std::unique_ptr<T>> &items) {
        const size_t n = items.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kPrefetchAhead < n)
                PrefetchRecord(items[i + kPrefetchAhead].get());
            items[i].reset();
        }
    }
};

// An owning list of records that writes itself as a count and its records.
template <class T> class TLoadSaveList : public TFreeList<T>, public TLoadSaveObject {
public:
    void SaveToStream(TDatenStream &stream) const override {
        stream.WriteInteger(qint32(this->Count()));
        stream.Reserve(qsizetype(this->Count()) * 16);
        // The records lie apart in memory: fetch a few ahead of the writes.
        const size_t n = this->m_items.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kPrefetchAhead < n)
                PrefetchRecord(this->m_items[i + kPrefetchAhead].get());
            this->m_items[i]->SaveToStream(stream);
        }
    }
};

// Checks a record count read from a file before anything is allocated for it.
void CheckRecordCount(const TDatenStream &stream, qint32 count, int minRecordBytes);
