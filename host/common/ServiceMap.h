#pragma once

#include "Link.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace standin {

// One entry of service-map.json in the state folder: a JSON array of
// {"device": "en0", "name": "Wi-Fi", "port": "Wi-Fi"}; "name" and "port" may
// be left out. Listed devices become services in the listed order, before the
// links the map does not name.
struct ServiceMapEntry {
    QString device;
    QString name;
    QString port;
    bool operator==(const ServiceMapEntry &) const = default;
};

// Strict decode: anything but an array of objects with a string "device" (and
// string "name"/"port" when present) fails with a reason.
std::optional<QList<ServiceMapEntry>> serviceMapFromJson(const QByteArray &json, QString *reason);

// A network service: one per Ethernet-type link.
struct Service {
    QString name;
    QString port;
    QString device;
    QString hardwareAddress;
    bool wireless = false;
    bool operator==(const Service &) const = default;
};

// Services of these links in order. A link is named by its hardware port
// ("Ethernet", "Wi-Fi"; "Ethernet 2" for the second and so on) unless the map
// names it.
QList<Service> servicesFor(const QList<Link> &links, const QList<ServiceMapEntry> &map);

// Reads the links and the map from the state folder; on a broken map returns
// nothing and the reason.
std::optional<QList<Service>> currentServices(QString *reason);

} // namespace standin
