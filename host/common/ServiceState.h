#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace standin {

// What the set commands recorded for one device's service.
struct ServiceState {
    QString mode;              // "DHCP", "Manual", or "" when never set
    QStringList dnsServers;
    bool operator==(const ServiceState &) const = default;
};

// service-state.json in the state folder: {"en5": {"mode": "Manual",
// "dnsServers": ["192.0.2.53"]}, ...}, keyed by device.
QHash<QString, ServiceState> readServiceStates();
bool writeServiceStates(const QHash<QString, ServiceState> &states);

// The file's text and back. Reading takes what it can: an entry that is not
// an object, or a value of the wrong type, reads as empty.
QHash<QString, ServiceState> serviceStatesFromJson(const QByteArray &json);
QByteArray serviceStatesToJson(const QHash<QString, ServiceState> &states);

} // namespace standin
