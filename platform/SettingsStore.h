#pragma once
// The per-user settings ("the registry"): key Software\Quendelhaus\LQT with
// subkeys. Values keep their stored type: text, 32-bit number or a binary
// block of an exact size. A key that does not exist is told apart from a
// value that does not exist.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

enum class RegType { String, DWord, Binary };

struct RegValue {
    RegType type = RegType::Binary;
    QByteArray data; // String: UTF-8 text without terminator; DWord: 4 bytes LE; Binary: as is
    bool operator==(const RegValue &o) const { return type == o.type && data == o.data; }
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // subkey "" is the program's key, "ImportS" its import subkey.
    virtual bool keyExists(const QString &subkey = QString()) const = 0;
    virtual bool createKey(const QString &subkey = QString()) = 0;
    virtual std::optional<RegValue> value(const QString &subkey, const QString &name) const = 0;
    virtual bool setValue(const QString &subkey, const QString &name, const RegValue &v) = 0;
    virtual bool removeValue(const QString &subkey, const QString &name) = 0;
    // Files the installation keeps for itself beside its settings, by name
    // (letters, digits, '_' and '.'): nothing where there is none or it
    // keeps none. A write is not flushed to the disk, and one cut off by a
    // crash may leave a damaged file: what is kept here must check itself.
    virtual std::optional<QByteArray> ownFile(const QString &name) const {
        Q_UNUSED(name);
        return std::nullopt;
    }
    virtual bool setOwnFile(const QString &name, const QByteArray &bytes) {
        Q_UNUSED(name);
        Q_UNUSED(bytes);
        return false;
    }
    // Adds to the end of one that exists.
    virtual bool appendOwnFile(const QString &name, const QByteArray &bytes) {
        Q_UNUSED(name);
        Q_UNUSED(bytes);
        return false;
    }
};

// Settings held in memory: for tests and for runs that must not touch the user's settings.
class MemorySettingsStore : public SettingsStore {
public:
    bool keyExists(const QString &subkey = QString()) const override {
        return m_keys.contains(subkey);
    }
    bool createKey(const QString &subkey = QString()) override {
        if (failWrites)
            return false;
        m_keys[subkey];
        return true;
    }
    std::optional<RegValue> value(const QString &subkey, const QString &name) const override {
        auto k = m_keys.find(subkey);
        if (k == m_keys.end())
            return std::nullopt;
        auto v = k->find(name);
        if (v == k->end())
            return std::nullopt;
        return *v;
    }
    bool setValue(const QString &subkey, const QString &name, const RegValue &v) override {
        if (failWrites)
            return false;
        m_keys[subkey][name] = v;
        return true;
    }
    bool removeValue(const QString &subkey, const QString &name) override {
        auto k = m_keys.find(subkey);
        return k != m_keys.end() && k->remove(name) > 0;
    }
    std::optional<QByteArray> ownFile(const QString &name) const override {
        if (!m_files.contains(name))
            return std::nullopt;
        return m_files.value(name);
    }
    bool setOwnFile(const QString &name, const QByteArray &bytes) override {
        if (failWrites)
            return false;
        m_files[name] = bytes;
        return true;
    }
    bool appendOwnFile(const QString &name, const QByteArray &bytes) override {
        if (failWrites || !m_files.contains(name))
            return false;
        m_files[name] += bytes;
        return true;
    }
    void loseOwnFiles() { m_files.clear(); }
    bool failWrites = false;

private:
    QMap<QString, QMap<QString, RegValue>> m_keys;
    QMap<QString, QByteArray> m_files;
};
