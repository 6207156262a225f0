#pragma once
// Helpers shared by the import tests.

#include "platform/SettingsStore.h"

// A settings store that counts the values written to it.
class CountingStore : public MemorySettingsStore {
public:
    bool setValue(const QString &k, const QString &n, const RegValue &v) override {
        ++writes;
        return MemorySettingsStore::setValue(k, n, v);
    }
    int writes = 0;
};
