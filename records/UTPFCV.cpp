/*
 * Converts between the file's day-count date values and Qt dates. It also implements the parts of
 * TDatenStream that take more than one step: growing the buffer, encoding text, doubles, dates
 * that depend on the file version, and the check of record counts.
 */
#include "records/UTPFCV.h"

#include "platform/CodePage.h"

#include <cmath>
#include <cstring>

namespace {
const QDate kEpoch(1899, 12, 30);
}

// An invalid date gives 0, the "no date" value.
TDateTime DateToDateTime(const QDate &d) { return d.isValid() ? double(kEpoch.daysTo(d)) : 0.0; }

TDateTime QDateTimeToDateTime(const QDateTime &dt) {
    if (!dt.isValid())
        return 0.0;
    const QTime t = dt.time();
    // Milliseconds over a day's length give the fraction: 12:00 adds 0.5.
    return DateToDateTime(dt.date()) + (t.msecsSinceStartOfDay() / 86400000.0);
}

int DateDay(TDateTime t) { return int(std::trunc(t)); }

QDate DateTimeToDate(TDateTime t) { return kEpoch.addDays(DateDay(t)); }

QDateTime DateTimeToQDateTime(TDateTime t) {
    const int day = DateDay(t);
    // The fraction is taken as positive for days before the epoch too: -1.25 gives day -1 at
    // 06:00.
    double frac = std::fabs(t - day);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    // Rounding can reach a whole day, for example a fraction of 0.9999999999, so the time is held
    // at the last millisecond.
    if (ms >= 86400000)
        ms = 86399999;
    return QDateTime(kEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

void TDatenStream::grow(qsizetype end) {
    if (end <= m_data.size())
        return;
    // Doubling keeps a stream written field by field at few copies.
    m_data.resize(std::max<qsizetype>({end, 2 * m_data.size(), 256}));
}

void TDatenStream::WriteDouble(double d) {
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToLittleEndian(bits, Room(8));
}

void TDatenStream::writeText(const QString &s) {
    // Each UTF-16 unit gives at most one byte: room for the longest result,
    // then the stream ends after what was written.
    const qsizetype start = m_pos, lenBefore = m_len;
    // The encoder writes at most 0xFFFF bytes, so reserving more than 65536 bytes is never needed.
    const qsizetype most = std::min<qsizetype>(s.size(), 0xFFFF + 1);
    char *p = Room(2 + most);
    qsizetype n = CodePage::encodeCp1252(s.constData(), s.size(), p + 2, 0xFFFF);
    qToLittleEndian(quint16(n), p);
    m_pos = start + 2 + n;
    // Resetting m_pos and m_len drops the reserved but unused bytes from the stream, unless the
    // stream already reached further before.
    m_len = std::max(lenBefore, m_pos);
}

double TDatenStream::ReadDouble() {
    const auto bits = qFromLittleEndian<quint64>(Take(8));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QString TDatenStream::ReadString() {
    const quint16 n = ReadWord();
    if (n == 0)
        return QString();
    return CodePage::fromCp1252(Take(n), n);
}

TDateTime TDatenStream::ReadDate(int fileVersion) {
    if (fileVersion >= 5)
        return double(ReadWord());
    double d = ReadDouble();
    // A damaged old date must not become a value no date routine can handle.
    if (!std::isfinite(d) || d < -700000 || d > 3000000)
        return 0.0;
    return d;
}

void CheckRecordCount(const TDatenStream &stream, qint32 count, int minRecordBytes) {
    // The 64-bit product cannot overflow, and a negative count is rejected.
    if (count < 0 || qint64(count) * minRecordBytes > stream.Size() - stream.Position())
        throw EStreamReadError();
}
