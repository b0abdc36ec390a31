/*
 * Reads and writes the per-device service records as one JSON object keyed by device. Decoding
 * accepts whatever it is given, and writing goes through the state folder's file write.
 */
#include "ServiceState.h"

#include "StandIn.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace standin {

namespace {
const QString kFileName = QStringLiteral("service-state.json");
}

QHash<QString, ServiceState> serviceStatesFromJson(const QByteArray &json)
{
    QHash<QString, ServiceState> states;
    // Text that is not a JSON object gives an empty object and so no states. A non-object entry
    // reads as mode "" with no servers, and a non-string server reads as "".
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        ServiceState state;
        state.mode = entry.value(QStringLiteral("mode")).toString();
        for (const QJsonValue &server : entry.value(QStringLiteral("dnsServers")).toArray())
            state.dnsServers << server.toString();
        states.insert(it.key(), state);
    }
    return states;
}

QByteArray serviceStatesToJson(const QHash<QString, ServiceState> &states)
{
    QJsonObject object;
    for (auto it = states.begin(); it != states.end(); ++it) {
        object.insert(it.key(), QJsonObject{{QStringLiteral("mode"), it.value().mode},
                                            {QStringLiteral("dnsServers"), QJsonArray::fromStringList(it.value().dnsServers)}});
    }
    return QJsonDocument(object).toJson();
}

QHash<QString, ServiceState> readServiceStates()
{
    QFile file(statePath(kFileName));
    // A missing or unreadable file reads as no recorded states.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return serviceStatesFromJson(file.readAll());
}

bool writeServiceStates(const QHash<QString, ServiceState> &states)
{
    return writeStateFile(kFileName, serviceStatesToJson(states));
}

} // namespace standin
