#pragma once
// The record stream, the persistent record base and the owning lists.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <algorithm>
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
// the stream and QString in memory.
class TDatenStream {
public:
    TDatenStream() = default;
    explicit TDatenStream(QByteArray bytes) : m_data(std::move(bytes)) {}

    const QByteArray &Data() const { return m_data; }
    QByteArray &Data() { return m_data; }
    qsizetype Position() const { return m_pos; }
    void SetPosition(qsizetype p) { m_pos = p; }
    qsizetype Size() const { return m_data.size(); }

    void WriteWord(quint16 v);
    void WriteInteger(qint32 v);
    void WriteByte(quint8 v);
    // Texts longer than 65535 encoded bytes are cut to that length.
    void WriteString(const QString &s);
    // The day number is truncated; dates outside day 0..65535 are stored as 0
    // (before 1899) or 65535 (after 4 June 2079).
    void WriteDate(TDateTime d);
    void WriteDouble(double d);

    quint16 ReadWord();
    qint32 ReadInteger();
    quint8 ReadByte();
    QString ReadString();
    // Dates are 16-bit day numbers from file version 5 on, 8-byte doubles before.
    TDateTime ReadDate(int fileVersion);
    double ReadDouble();

private:
    void need(qsizetype n) const;
    QByteArray m_data;
    qsizetype m_pos = 0;
};

class TLoadSaveObject {
public:
    virtual ~TLoadSaveObject() = default;
    virtual void SaveToStream(TDatenStream &stream) const = 0;
};

// Three-way comparison of two signed numbers.
inline int CompareInt(qint64 a, qint64 b) { return a > b ? 1 : (a < b ? -1 : 0); }

// A list that owns its items. Removing an item hands it back to the caller.
template <class T> class TFreeList {
public:
    using Compare = std::function<int(const T *, const T *)>;

    TFreeList() = default;
    TFreeList(const TFreeList &) = delete;
    TFreeList &operator=(const TFreeList &) = delete;
    TFreeList(TFreeList &&) noexcept = default;
    TFreeList &operator=(TFreeList &&) noexcept = default;
    virtual ~TFreeList() = default;

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T *Items(int i) const { return m_items.at(size_t(i)).get(); }
    T *operator[](int i) const { return Items(i); }
    T *First() const { return m_items.empty() ? nullptr : m_items.front().get(); }
    T *Last() const { return m_items.empty() ? nullptr : m_items.back().get(); }

    T *Add(std::unique_ptr<T> item) {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    T *Insert(int index, std::unique_ptr<T> item) {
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
        m_items.erase(m_items.begin() + index);
        return p;
    }
    std::unique_ptr<T> Remove(const T *item) {
        int i = IndexOf(item);
        return i < 0 ? nullptr : Extract(i);
    }
    void Clear() { m_items.clear(); }
    // Stable, so that equal items keep their order.
    void Sort(const Compare &cmp) {
        std::stable_sort(m_items.begin(), m_items.end(),
                         [&](const auto &a, const auto &b) { return cmp(a.get(), b.get()) < 0; });
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    std::vector<std::unique_ptr<T>> m_items;
};

// An owning list of records that writes itself as a count and its records.
template <class T> class TLoadSaveList : public TFreeList<T>, public TLoadSaveObject {
public:
    void SaveToStream(TDatenStream &stream) const override {
        stream.WriteInteger(qint32(this->Count()));
        for (const auto &item : this->m_items)
            item->SaveToStream(stream);
    }
};

// Checks a record count read from a file before anything is allocated for it.
void CheckRecordCount(const TDatenStream &stream, qint32 count, int minRecordBytes);
