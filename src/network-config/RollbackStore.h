#pragma once

#include "network-config/NetworkSnapshot.h"
#include "platform/UserDefaults.h"

#include <QMap>
#include <QString>

// Per service, the settings to restore: a JSON object of service name to
// snapshot, stored as UTF-8 bytes under "Corvane.Rollbacks.v1".
class RollbackStore {
public:
    static constexpr const char *key = "Corvane.Rollbacks.v1";

    // The entries that decode and are filed under their own service name;
    // any other entry is skipped, and
    // unreadable data reads as an empty map. Never writes.
    static QMap<QString, NetworkSnapshot> load(const platform::UserDefaults &defaults);
    // An empty map removes the key. Returns whether it was persisted.
    static bool save(platform::UserDefaults &defaults, const QMap<QString, NetworkSnapshot> &rollbacks);
};
