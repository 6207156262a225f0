#pragma once
// Reading and writing single settings values of the program's key
// "Software\Quendelhaus\LQT" (and its subkeys) in the settings store.
// Reads never fail: any problem gives the caller's default. Writes return
// whether the value was stored.

#include "platform/SettingsStore.h"

#include <QString>

// An opened key: the store, the subkey ("" for the program's key) and the access.
class RegKey {
public:
    bool isOpen() const { return m_store != nullptr; }
    bool isWritable() const { return m_store != nullptr && m_writable; }
    SettingsStore *store() const { return m_store; }
    const QString &subkey() const { return m_subkey; }
    void close() {
        m_store = nullptr;
        m_subkey.clear();
        m_writable = false;
    }

private:
    friend bool RegOpenKeyRead(RegKey &, SettingsStore &, const QString &);
    friend bool RegCreateKeyWrite(RegKey &, SettingsStore &, const QString &);
    SettingsStore *m_store = nullptr;
    QString m_subkey;
    bool m_writable = false;
};

// The program's key and its import subkey, as paths below the user's root.
QString RegKeyPath();                      // "Software\Quendelhaus\LQT"
QString RegKeyPath(const QString &subkey); // ...\LQT\<subkey>

// Opens an existing key for reading; path is "Software\Quendelhaus\LQT" or a
// path below it. False (key closed) when it does not exist.
bool RegOpenKeyRead(RegKey &key, SettingsStore &store, const QString &path);
// Opens or creates the key for reading and writing.
bool RegCreateKeyWrite(RegKey &key, SettingsStore &store, const QString &path);
inline void RegCloseKey(RegKey &key) {
    key.close();
}

QString RegReadString(const RegKey &key, const QString &name, const QString &def);
qint32 RegReadInteger(const RegKey &key, const QString &name, qint32 def);
// The low byte of the stored 32-bit value: 256 reads as False.
bool RegReadBool(const RegKey &key, const QString &name, bool def);
// Copies the value into buffer[0..its size). False when it is missing or
// larger than size (the buffer is then left alone).
bool RegReadBinary(const RegKey &key, const QString &name, void *buffer, int size);
quint8 RegReadByte(const RegKey &key, const QString &name, quint8 def);
double RegReadDouble(const RegKey &key, const QString &name, double def);

bool RegWriteString(const RegKey &key, const QString &name, const QString &text);
bool RegWriteInteger(const RegKey &key, const QString &name, qint32 value);
bool RegWriteBool(const RegKey &key, const QString &name, bool value);
bool RegWriteBinary(const RegKey &key, const QString &name, const void *buffer, int size);
bool RegWriteByte(const RegKey &key, const QString &name, quint8 value);
bool RegWriteDouble(const RegKey &key, const QString &name, double value);
// Removes a value; True when it was there and is gone.
bool RegDeleteValue(const RegKey &key, const QString &name);

// The bytes a value occupies: a text with its terminating zero (Windows-1252),
// a DWORD as 4 little-endian bytes, a block as is.
QByteArray RegValueBytes(const RegValue &v);
