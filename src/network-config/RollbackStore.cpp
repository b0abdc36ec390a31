/*
 * Keeps the per-service rollback map in user defaults as one compact JSON object, encoding each
 * value with the snapshot codec. save writes the map keys as given, while load also requires each
 * snapshot's service to equal its key. Callers must therefore key the map by service name for its
 * entries to survive a reload.
 */
#include "network-config/RollbackStore.h"

#include <QJsonDocument>
#include <QJsonObject>

QMap<QString, NetworkSnapshot> RollbackStore::load(const platform::UserDefaults &defaults)
{
    QMap<QString, NetworkSnapshot> rollbacks;
    // A missing key reads as an empty map, the same as having nothing to restore.
    const QVariant stored = defaults.value(QLatin1String(key));
    if (!stored.isValid())
        return rollbacks;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray());
    if (!document.isObject())
        return rollbacks;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        NetworkSnapshot snapshot;
        // One damaged entry must not cost the others their way back. An entry
        // filed under another service's name would restore the wrong one.
        if (fromJson(it.value(), snapshot) && snapshot.service == it.key())
            rollbacks.insert(it.key(), snapshot);
    }
    return rollbacks;
}

bool RollbackStore::save(platform::UserDefaults &defaults, const QMap<QString, NetworkSnapshot> &rollbacks)
{
    if (rollbacks.isEmpty())
        return defaults.remove(QLatin1String(key));
    QJsonObject object;
    for (auto it = rollbacks.begin(); it != rollbacks.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    return defaults.setValue(QLatin1String(key), QJsonDocument(object).toJson(QJsonDocument::Compact));
}
