/*
 * Keeps values in a QMap held in memory, so reads see only what this object's own writes stored.
 */
#pragma once

#include "platform/UserDefaults.h"

#include <QMap>

namespace fakes {

// In-memory defaults for tests; writes can be made to fail.
class MemoryUserDefaults final : public platform::UserDefaults {
public:
    QVariant value(const QString &key) const override { return m_values.value(key); }
    bool contains(const QString &key) const override { return m_values.contains(key); }
    bool setValue(const QString &key, const QVariant &value) override
    {
        // With failWrites set, setValue and remove report failure and leave the stored values
        // unchanged, while reads still work.
        if (failWrites)
            return false;
        m_values.insert(key, value);
        return true;
    }
    bool remove(const QString &key) override
    {
        if (failWrites)
            return false;
        m_values.remove(key);
        return true;
    }

    bool failWrites = false;

private:
    QMap<QString, QVariant> m_values;
};

} // namespace fakes
