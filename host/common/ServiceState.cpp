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

QHash<QString, ServiceState> readServiceStates()
{
    QHash<QString, ServiceState> states;
    QFile file(statePath(kFileName));
    if (!file.open(QIODevice::ReadOnly))
        return states;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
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

bool writeServiceStates(const QHash<QString, ServiceState> &states)
{
    QJsonObject object;
    for (auto it = states.begin(); it != states.end(); ++it) {
        object.insert(it.key(), QJsonObject{{QStringLiteral("mode"), it.value().mode},
                                            {QStringLiteral("dnsServers"), QJsonArray::fromStringList(it.value().dnsServers)}});
    }
    return writeStateFile(kFileName, QJsonDocument(object).toJson());
}

} // namespace standin
