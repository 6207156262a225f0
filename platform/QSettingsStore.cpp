/*
 * Keeps settings either in the per-user registry key (Windows, no file given) or in an INI file
 * read and written through QSettings, where each value is stored as tagged text through encode and
 * decode. Every file write follows the same order: prepareFile creates the file owner-only if it
 * is missing, QSettings reads it, a failed read status stops the write, then sync and
 * restrictFile. A folder of raw files is kept beside the settings and reached through ownFolder;
 * its names pass usableFileName so they stay inside that folder.
 */
#include "platform/QSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

const QString kMarker = QStringLiteral(".key");

QString groupOf(const QString &subkey) {
    // Backslashes in the subkey become QSettings group separators, so the subkey "A\B" maps to the
    // group "LQT/A/B"; an empty subkey is the root group itself.
    QString g = QStringLiteral("LQT");
    if (!subkey.isEmpty()) {
        QString s = subkey;
        s.replace(u'\\', u'/');
        g += u'/' + s;
    }
    return g;
}

// Value names that the INI layout cannot hold as one entry.
bool usableName(const QString &name) {
    // QSettings treats both slash and backslash as group separators, so such a name would land in
    // a nested group; the marker name is kept out so a value can never overwrite or read the key's
    // marker.
    return !name.isEmpty() && name != kMarker && !name.contains(u'/') && !name.contains(u'\\');
}

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool validValue(const RegValue &v) {
    // Only a DWord has a fixed size of 4 bytes; strings and binary values may have any length,
    // including zero.
    return v.type != RegType::DWord || v.data.size() == 4;
}

#ifdef Q_OS_WIN
const wchar_t *kRegPath = L"Software\\Quendelhaus\\LQT";

std::wstring keyPath(const QString &subkey) {
    std::wstring p = kRegPath;
    // An empty subkey leaves the base path, so it addresses the root key itself.
    if (!subkey.isEmpty())
        p += L"\\" + subkey.toStdWString();
    return p;
}

// Opens or creates the key with full access; nullptr on failure.
HKEY createRegKey(const QString &subkey) {
    HKEY h = nullptr;
    // Creates any missing keys along the path or opens the existing one; the caller owns the
    // handle and must close it.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath(subkey).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return h;
}
#endif

} // namespace

QSettingsStore::QSettingsStore(const QString &filePath) : m_path(filePath) {
#ifdef Q_OS_WIN
    // On Windows an empty path selects the registry and m_path stays empty, so filePath() reports
    // no file; elsewhere the default file replaces it and the registry is never used.
    m_registry = filePath.isEmpty();
#else
    if (m_path.isEmpty())
        m_path = defaultFilePath();
#endif
}

QString QSettingsStore::defaultFilePath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Fallback for when the application config location is unknown.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/Quendelhaus");
    return dir + QStringLiteral("/LQT.conf");
}

QString QSettingsStore::encode(const RegValue &v) {
    switch (v.type) {
    case RegType::String:
        return QStringLiteral("sz:") + QString::fromUtf8(v.data);
    case RegType::DWord: {
        quint32 n = 0;
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | (i < v.data.size() ? quint8(v.data.at(i)) : 0u);
        return QStringLiteral("dword:") + QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0'));
    }
    case RegType::Binary:
        return QStringLiteral("hex:") + QString::fromLatin1(v.data.toHex());
    }
    return QString();
}

std::optional<RegValue> QSettingsStore::decode(const QString &text) {
    if (text.startsWith(QLatin1String("sz:")))
        return RegValue{RegType::String, text.mid(3).toUtf8()};
    if (text.startsWith(QLatin1String("dword:"))) {
        const QString h = text.mid(6);
        if (h.size() != 8 || !std::all_of(h.begin(), h.end(), isHexDigit))
            return std::nullopt;
        const quint32 n = h.toUInt(nullptr, 16);
        QByteArray d(4, '\0');
        for (int i = 0; i < 4; ++i)
            d[i] = char((n >> (8 * i)) & 0xFF);
        return RegValue{RegType::DWord, d};
    }
    if (text.startsWith(QLatin1String("hex:"))) {
        const QString h = text.mid(4);
        if (h.size() % 2 != 0 || !std::all_of(h.begin(), h.end(), isHexDigit))
            return std::nullopt;
        return RegValue{RegType::Binary, QByteArray::fromHex(h.toLatin1())};
    }
    return std::nullopt;
}

// Creates the folder (owner only) and an empty file (owner only) before
// QSettings first writes, so the file never exists with wider access.
bool QSettingsStore::prepareFile() const {
    // An existing file is left as it is; restrictFile narrows its rights after the next write.
    if (QFileInfo::exists(m_path))
        return true;
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir))
            return false;
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
    }
    QFile f(m_path);
    // Opening with these permissions creates the empty file owner-only from the start.
    if (!f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    f.close();
    return true;
}

void QSettingsStore::restrictFile() const {
    // Reapplied after each sync so the file stays owner-only whatever the write did to its mode.
    if (QFileInfo::exists(m_path))
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool QSettingsStore::keyExists(const QString &subkey) const {
#ifdef Q_OS_WIN
    if (useRegistry()) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath(subkey).c_str(), 0, KEY_READ, &h) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
#endif
    // Without a file no key exists; QSettings is not opened, so nothing is created.
    if (!QFileInfo::exists(m_path))
        return false;
    QSettings s(m_path, QSettings::IniFormat);
    s.beginGroup(groupOf(subkey));
    // A key with subkeys exists, as in the registry.
    return s.contains(kMarker) || !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

bool QSettingsStore::createKey(const QString &subkey) {
#ifdef Q_OS_WIN
    if (useRegistry()) {
        HKEY h = createRegKey(subkey);
        if (!h)
            return false;
        RegCloseKey(h);
        return true;
    }
#endif
    if (!prepareFile())
        return false;
    QSettings s(m_path, QSettings::IniFormat);
    // A file that could not be read or parsed is never synced, since sync would write QSettings'
    // possibly empty view over it.
    if (s.status() != QSettings::NoError)
        return false; // never overwrite a file we could not read
    const QString marker = groupOf(subkey) + u'/' + kMarker;
    // An already present marker causes no write, so creating an existing key leaves the file
    // untouched.
    if (!s.contains(marker)) {
        s.setValue(marker, QStringLiteral("key"));
        s.sync();
    }
    const bool ok = s.status() == QSettings::NoError;
    restrictFile();
    return ok;
}

std::optional<RegValue> QSettingsStore::value(const QString &subkey, const QString &name) const {
#ifdef Q_OS_WIN
    if (useRegistry()) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath(subkey).c_str(), 0, KEY_READ, &h) !=
            ERROR_SUCCESS)
            return std::nullopt;
        const std::wstring n = name.toStdWString();
        DWORD type = 0, size = 0;
        std::optional<RegValue> result;
        // The first call, with no buffer, only reports the size; the second reads into a buffer of
        // that size.
        if (RegQueryValueExW(h, n.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            QByteArray buf(int(size), '\0');
            DWORD got = size;
            if (RegQueryValueExW(h, n.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(buf.data()),
                                 &got) == ERROR_SUCCESS) {
                buf.truncate(int(got));
                // String data is UTF-16, two bytes per character, and may or may not end in a NUL;
                // "ab" stored with its terminator is 6 bytes, giving three characters "ab\0",
                // which the cut at the first NUL turns into "ab".
                if (type == REG_SZ || type == REG_EXPAND_SZ) {
                    QString text = QString::fromWCharArray(
                        reinterpret_cast<const wchar_t *>(buf.constData()), buf.size() / 2);
                    const qsizetype nul = text.indexOf(QChar(u'\0'));
                    if (nul >= 0)
                        text.truncate(nul);
                    result = RegValue{RegType::String, text.toUtf8()};
                } else if (type == REG_DWORD && buf.size() == 4) {
                    result = RegValue{RegType::DWord, buf};
                } else {
                    result = RegValue{RegType::Binary, buf};
                }
            }
        }
        RegCloseKey(h);
        return result;
    }
#endif
    // Names rejected here are also rejected by setValue, so they can never have been written.
    if (!usableName(name) || !QFileInfo::exists(m_path))
        return std::nullopt;
    QSettings s(m_path, QSettings::IniFormat);
    const QVariant v = s.value(groupOf(subkey) + u'/' + name);
    // Only text entries are decoded; an entry QSettings reads as another type (such as a list)
    // counts as missing.
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    return decode(v.toString());
}

bool QSettingsStore::setValue(const QString &subkey, const QString &name, const RegValue &v) {
    // Checked before either backend, so a DWord of the wrong size is never stored anywhere.
    if (!validValue(v))
        return false;
#ifdef Q_OS_WIN
    if (useRegistry()) {
        HKEY h = createRegKey(subkey);
        if (!h)
            return false;
        QByteArray data;
        DWORD type = REG_BINARY;
        if (v.type == RegType::String) {
            const std::wstring w = QString::fromUtf8(v.data).toStdWString();
            // The terminating NUL is included in the size, so "ab" is written as 6 bytes.
            data = QByteArray(reinterpret_cast<const char *>(w.c_str()),
                              int((w.size() + 1) * sizeof(wchar_t)));
            type = REG_SZ;
        } else {
            data = v.data;
            type = v.type == RegType::DWord ? REG_DWORD : REG_BINARY;
        }
        const bool ok = RegSetValueExW(h, name.toStdWString().c_str(), 0, type,
                                       reinterpret_cast<const BYTE *>(data.constData()),
                                       DWORD(data.size())) == ERROR_SUCCESS;
        RegCloseKey(h);
        return ok;
    }
#endif
    if (!usableName(name) || !prepareFile())
        return false;
    QSettings s(m_path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return false;
    const QString group = groupOf(subkey);
    // The marker is written with every value, so the key still exists after its last value is
    // removed, as in the registry.
    s.setValue(group + u'/' + kMarker, QStringLiteral("key"));
    s.setValue(group + u'/' + name, encode(v));
    s.sync();
    const bool ok = s.status() == QSettings::NoError;
    restrictFile();
    return ok;
}

bool QSettingsStore::removeValue(const QString &subkey, const QString &name) {
#ifdef Q_OS_WIN
    if (useRegistry()) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath(subkey).c_str(), 0, KEY_SET_VALUE, &h) !=
            ERROR_SUCCESS)
            return false;
        // Fails when the key or the value is missing.
        const bool ok = RegDeleteValueW(h, name.toStdWString().c_str()) == ERROR_SUCCESS;
        RegCloseKey(h);
        return ok;
    }
#endif
    if (!usableName(name) || !QFileInfo::exists(m_path))
        return false;
    QSettings s(m_path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return false;
    const QString key = groupOf(subkey) + u'/' + name;
    // Removing an absent value fails, matching the registry branch.
    if (!s.contains(key))
        return false;
    s.remove(key);
    s.sync();
    const bool ok = s.status() == QSettings::NoError;
    restrictFile();
    return ok;
}

QString QSettingsStore::ownFolder() const {
    if (useRegistry()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        // An unknown data location yields an empty folder, which makes every own-file call fail.
        return data.isEmpty() ? QString() : data + QStringLiteral("/Eigene Dateien");
    }
    const QFileInfo conf(m_path);
    // The settings file's name without its last suffix names the folder, so "/cfg/app.conf" gives
    // "/cfg/app-Dateien".
    return conf.absolutePath() + u'/' + conf.completeBaseName() + QStringLiteral("-Dateien");
}

namespace {
bool usableFileName(const QString &name) {
    // Only ASCII letters, digits, underscore and dot are allowed, and no leading dot, so a name
    // can hold no separator, no ".." and no hidden file, and stays inside the folder.
    return !name.isEmpty() && !name.startsWith(u'.') &&
           std::all_of(name.begin(), name.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                      (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
           });
}
} // namespace

std::optional<QByteArray> QSettingsStore::ownFile(const QString &name) const {
    const QString folder = ownFolder();
    if (folder.isEmpty() || !usableFileName(name))
        return std::nullopt;
    QFile f(folder + u'/' + name);
    // A missing file and an unreadable one both answer nullopt.
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool QSettingsStore::setOwnFile(const QString &name, const QByteArray &bytes) {
    const QString folder = ownFolder();
    if (folder.isEmpty() || !usableFileName(name))
        return false;
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return false;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    // Written over in place, not renamed over nor cut to nothing first: ext4
    // and others start writing a file replaced so to the disk at once, and
    // that would hold up the program's next save. A write cut off by a crash
    // leaves a damaged file, which its reader finds by its checksum.
    QFile f(folder + u'/' + name);
    // ReadWrite opens without truncating, unlike WriteOnly; a new file is created owner-only.
    if (!f.open(QIODevice::ReadWrite, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // Bytes are written from the start and resize then cuts the old tail: replacing 100 bytes with
    // 60 drops bytes 60 to 99. A short write skips the resize and flush.
    const bool ok = f.write(bytes) == bytes.size() && f.resize(bytes.size()) && f.flush();
    f.close();
    return ok;
}

bool QSettingsStore::appendOwnFile(const QString &name, const QByteArray &bytes) {
    const QString folder = ownFolder();
    if (folder.isEmpty() || !usableFileName(name))
        return false;
    QFile f(folder + u'/' + name);
    // Only an existing file is appended to; neither folder nor file is created, so the first write
    // must go through setOwnFile.
    if (!f.exists() || !f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool ok = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    return ok;
}
