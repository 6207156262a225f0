/*
 * Maps paths at or below the program's key to subkeys of a SettingsStore, and builds typed reads
 * and writes on top of it. A RegKey is filled only by RegOpenKeyRead or RegCreateKeyWrite, which
 * resolve the path with subkeyOf. Every read or write then passes through readValue or writeValue,
 * which refuse a closed key or, for writes, a read-only one. Texts are stored as UTF-8, but
 * RegValueBytes presents every value as the bytes the old form had. Numeric reads start from the
 * default's bytes, so a stored value replaces only the bytes it holds.
 */
#include "records/RegFunc.h"

#include "platform/CodePage.h"
#include "records/RegTable.h"

#include <QtEndian>

#include <cstring>
#include <optional>

namespace {

// The subkey below the program's key that path names; nullopt for any other path.
std::optional<QString> subkeyOf(const QString &path) {
    // Slashes count as backslashes and trailing separators are dropped, so the root followed by
    // "/ImportS/" names the subkey "ImportS".
    QString p = path;
    p.replace(u'/', u'\\');
    while (p.endsWith(u'\\'))
        p.chop(1);
    const QString root = QString::fromLatin1(kRegKey);
    if (p.compare(root, Qt::CaseInsensitive) == 0)
        return QString();
    // A backslash must follow the root directly, so a sibling key such as the root plus "X" is
    // rejected. The match ignores case, but the subkey keeps the spelling it was given.
    if (p.size() > root.size() + 1 && p.startsWith(root, Qt::CaseInsensitive) &&
        p[root.size()] == u'\\')
        return p.mid(root.size() + 1);
    return std::nullopt;
}

std::optional<RegValue> readValue(const RegKey &key, const QString &name) {
    // A closed key reads as a missing value, so every reader returns its default.
    if (!key.isOpen())
        return std::nullopt;
    return key.store()->value(key.subkey(), name);
}

bool writeValue(const RegKey &key, const QString &name, RegType type, const QByteArray &data) {
    // A key opened by RegOpenKeyRead fails here and never reaches the store.
    if (!key.isWritable())
        return false;
    return key.store()->setValue(key.subkey(), name, RegValue{type, data});
}

// DWORDs are kept as 4 little-endian bytes; 5 becomes 05 00 00 00.
QByteArray dwordBytes(qint32 v) {
    QByteArray d(4, '\0');
    qToLittleEndian<qint32>(v, d.data());
    return d;
}

} // namespace

QString RegKeyPath() {
    return QString::fromLatin1(kRegKey);
}

QString RegKeyPath(const QString &subkey) {
    return subkey.isEmpty() ? RegKeyPath() : RegKeyPath() + u'\\' + subkey;
}

bool RegOpenKeyRead(RegKey &key, SettingsStore &store, const QString &path) {
    // Closing first means a failed open leaves the key closed, not pointing at its previous
    // subkey.
    key.close();
    const auto sub = subkeyOf(path);
    if (!sub || !store.keyExists(*sub))
        return false;
    key.m_store = &store;
    key.m_subkey = *sub;
    key.m_writable = false;
    return true;
}

bool RegCreateKeyWrite(RegKey &key, SettingsStore &store, const QString &path) {
    key.close();
    const auto sub = subkeyOf(path);
    if (!sub || !store.createKey(*sub))
        return false;
    key.m_store = &store;
    key.m_subkey = *sub;
    key.m_writable = true;
    return true;
}

QByteArray RegValueBytes(const RegValue &v) {
    // A text is turned into Windows-1252 with a closing zero, so "Ä" (2 UTF-8 bytes) gives 2
    // bytes: C4 and 00.
    if (v.type == RegType::String) {
        QByteArray b = CodePage::toCp1252(QString::fromUtf8(v.data));
        b.append('\0');
        return b;
    }
    return v.data;
}

QString RegReadString(const RegKey &key, const QString &name, const QString &def) {
    const auto v = readValue(key, name);
    if (!v)
        return def;
    if (v->type == RegType::String) {
        QString text = QString::fromUtf8(v->data);
        // Cut at the first zero character, so a text stored with its terminator reads back without
        // it.
        const qsizetype nul = text.indexOf(QChar(u'\0'));
        return nul >= 0 ? text.left(nul) : text;
    }
    // Another type read as text: its bytes up to the first zero byte.
    QByteArray b = v->data;
    const qsizetype nul = b.indexOf('\0');
    if (nul >= 0)
        b.truncate(nul);
    return CodePage::fromCp1252(b);
}

bool RegReadBinary(const RegKey &key, const QString &name, void *buffer, int size) {
    const auto v = readValue(key, name);
    if (!v || size < 0)
        return false;
    const QByteArray b = RegValueBytes(*v);
    // The whole value must fit; the text "abc" is 4 bytes with its zero and fits a 4-byte buffer.
    if (b.size() > size)
        return false;
    // An empty value succeeds and leaves the buffer as it was.
    if (!b.isEmpty())
        std::memcpy(buffer, b.constData(), size_t(b.size()));
    return true;
}

qint32 RegReadInteger(const RegKey &key, const QString &name, qint32 def) {
    // A shorter value replaces only its own bytes of the default, as a read
    // into a variable holding the default does.
    uchar buf[4];
    // Default 256 gives 00 01 00 00; a 1-byte value 07 overwrites byte 0 only, giving 263.
    qToLittleEndian<qint32>(def, buf);
    if (!RegReadBinary(key, name, buf, 4))
        return def;
    return qFromLittleEndian<qint32>(buf);
}

bool RegReadBool(const RegKey &key, const QString &name, bool def) {
    // Only the low byte counts: a stored 256 reads as false.
    return (RegReadInteger(key, name, def ? 1 : 0) & 0xFF) != 0;
}

quint8 RegReadByte(const RegKey &key, const QString &name, quint8 def) {
    quint8 b = def;
    return RegReadBinary(key, name, &b, 1) ? b : def;
}

double RegReadDouble(const RegKey &key, const QString &name, double def) {
    uchar buf[8];
    // The same scheme with 8 bytes; a value longer than 8 bytes fails and returns the default.
    std::memcpy(buf, &def, 8);
    if (!RegReadBinary(key, name, buf, 8))
        return def;
    double d;
    std::memcpy(&d, buf, 8);
    return d;
}

bool RegWriteString(const RegKey &key, const QString &name, const QString &text) {
    // Written without a terminator; RegValueBytes adds one when the value is read as bytes.
    return writeValue(key, name, RegType::String, text.toUtf8());
}

bool RegWriteInteger(const RegKey &key, const QString &name, qint32 value) {
    return writeValue(key, name, RegType::DWord, dwordBytes(value));
}

bool RegWriteBool(const RegKey &key, const QString &name, bool value) {
    // Stored as a DWORD 0 or 1, which RegReadBool's low-byte test reads back.
    return RegWriteInteger(key, name, value ? 1 : 0);
}

bool RegWriteBinary(const RegKey &key, const QString &name, const void *buffer, int size) {
    if (size < 0)
        return false;
    return writeValue(key, name, RegType::Binary,
                      QByteArray(static_cast<const char *>(buffer), size));
}

bool RegWriteByte(const RegKey &key, const QString &name, quint8 value) {
    return RegWriteBinary(key, name, &value, 1);
}

bool RegWriteDouble(const RegKey &key, const QString &name, double value) {
    // The double's 8 in-memory bytes, matching what RegReadDouble copies back.
    return RegWriteBinary(key, name, &value, 8);
}

bool RegDeleteValue(const RegKey &key, const QString &name) {
    // A read-only or closed key cannot delete.
    if (!key.isWritable())
        return false;
    return key.store()->removeValue(key.subkey(), name);
}
