#pragma once
// The user's settings on disk.
//
// Windows: the registry key HKEY_CURRENT_USER\Software\Quendelhaus\LQT, read
// and written through the registry API so that REG_SZ, REG_DWORD and
// REG_BINARY values keep their exact type and size (QSettings' native format
// turns binary values into text).
//
// Elsewhere, and whenever a file is given: an INI file written with QSettings.
// Every key is a group ("LQT", "LQT/ImportS") holding the marker entry ".key"
// (so an empty key still exists) and one entry per value, tagged with its type:
//   sz:<text>          REG_SZ
//   dword:<8 hex>      REG_DWORD (the 32-bit value, most significant digit first)
//   hex:<hex bytes>    REG_BINARY, byte by byte, possibly empty
// An entry that does not parse counts as a missing value. The file and a
// folder created for it are readable by their owner only.

#include "platform/SettingsStore.h"

#include <QString>

class QSettingsStore : public SettingsStore {
public:
    // filePath empty: the user's own settings (registry on Windows, else
    // <AppConfigLocation>/LQT.conf). Otherwise the INI file at filePath.
    explicit QSettingsStore(const QString &filePath = QString());

    // The INI file in use; empty when the registry is used.
    QString filePath() const { return m_path; }
    static QString defaultFilePath();

    bool keyExists(const QString &subkey = QString()) const override;
    bool createKey(const QString &subkey = QString()) override;
    std::optional<RegValue> value(const QString &subkey, const QString &name) const override;
    bool setValue(const QString &subkey, const QString &name, const RegValue &v) override;
    bool removeValue(const QString &subkey, const QString &name) override;
    // Beside the INI file, or in the program's local data folder where the
    // registry is used: in a folder "Eigene Dateien" readable by the owner only.
    std::optional<QByteArray> ownFile(const QString &name) const override;
    bool setOwnFile(const QString &name, const QByteArray &bytes) override;
    bool appendOwnFile(const QString &name, const QByteArray &bytes) override;

    // Text form of a value in the INI file, and back (nullopt: not a valid entry).
    static QString encode(const RegValue &v);
    static std::optional<RegValue> decode(const QString &text);

private:
    QString ownFolder() const;
    bool useRegistry() const { return m_registry; }
    bool prepareFile() const;
    void restrictFile() const;

    QString m_path;
    bool m_registry = false;
};
