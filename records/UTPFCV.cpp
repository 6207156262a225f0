#include "records/UTPFCV.h"

#include "platform/CodePage.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {
const QDate kEpoch(1899, 12, 30);
}

TDateTime DateToDateTime(const QDate &d) { return d.isValid() ? double(kEpoch.daysTo(d)) : 0.0; }

TDateTime QDateTimeToDateTime(const QDateTime &dt) {
    if (!dt.isValid())
        return 0.0;
    const QTime t = dt.time();
    return DateToDateTime(dt.date()) + (t.msecsSinceStartOfDay() / 86400000.0);
}

int DateDay(TDateTime t) { return int(std::trunc(t)); }

QDate DateTimeToDate(TDateTime t) { return kEpoch.addDays(DateDay(t)); }

QDateTime DateTimeToQDateTime(TDateTime t) {
    const int day = DateDay(t);
    double frac = std::fabs(t - day);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    if (ms >= 86400000)
        ms = 86399999;
    return QDateTime(kEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

void TDatenStream::need(qsizetype n) const {
    if (n < 0 || m_pos + n > m_data.size())
        throw EStreamReadError();
}

namespace {
template <class V> void putLE(QByteArray &data, qsizetype &pos, V v) {
    char buf[sizeof(V)];
    qToLittleEndian(v, buf);
    if (pos == data.size())
        data.append(buf, sizeof(V));
    else {
        if (pos + qsizetype(sizeof(V)) > data.size())
            data.resize(pos + sizeof(V));
        std::memcpy(data.data() + pos, buf, sizeof(V));
    }
    pos += sizeof(V);
}
} // namespace

void TDatenStream::WriteWord(quint16 v) { putLE(m_data, m_pos, v); }
void TDatenStream::WriteInteger(qint32 v) { putLE(m_data, m_pos, v); }
void TDatenStream::WriteByte(quint8 v) { putLE(m_data, m_pos, v); }
void TDatenStream::WriteDouble(double d) {
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    putLE(m_data, m_pos, bits);
}

void TDatenStream::WriteString(const QString &s) {
    QByteArray b = CodePage::toCp1252(s);
    if (b.size() > 0xFFFF)
        b.truncate(0xFFFF);
    WriteWord(quint16(b.size()));
    if (b.isEmpty())
        return;
    if (m_pos == m_data.size())
        m_data.append(b);
    else {
        if (m_pos + b.size() > m_data.size())
            m_data.resize(m_pos + b.size());
        std::memcpy(m_data.data() + m_pos, b.constData(), size_t(b.size()));
    }
    m_pos += b.size();
}

void TDatenStream::WriteDate(TDateTime d) {
    double day = std::trunc(d);
    if (!(day >= 0))
        day = 0;
    if (day > 65535)
        day = 65535;
    WriteWord(quint16(day));
}

quint16 TDatenStream::ReadWord() {
    need(2);
    auto v = qFromLittleEndian<quint16>(m_data.constData() + m_pos);
    m_pos += 2;
    return v;
}

qint32 TDatenStream::ReadInteger() {
    need(4);
    auto v = qFromLittleEndian<qint32>(m_data.constData() + m_pos);
    m_pos += 4;
    return v;
}

quint8 TDatenStream::ReadByte() {
    need(1);
    return quint8(m_data[m_pos++]);
}

double TDatenStream::ReadDouble() {
    need(8);
    auto bits = qFromLittleEndian<quint64>(m_data.constData() + m_pos);
    m_pos += 8;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QString TDatenStream::ReadString() {
    const quint16 n = ReadWord();
    if (n == 0)
        return QString();
    need(n);
    QString s = CodePage::fromCp1252(m_data.mid(m_pos, n));
    m_pos += n;
    return s;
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
    if (count < 0 || qint64(count) * minRecordBytes > stream.Size() - stream.Position())
        throw EStreamReadError();
}
