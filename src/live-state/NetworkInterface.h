#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace platform {
class FieldLinks;
}

// One IPv4 address of one field link (Ethernet or Wi-Fi) of this machine.
struct NetworkInterface {
    QString name;      // the link's name as the system has it (en5, eth0, wlan0)
    QString address;   // dotted decimal
    QString netmask;   // dotted decimal
    int prefixLength = 0;
    std::optional<QString> hardwarePort;
    std::optional<QString> gateway; // this interface's own router
    std::optional<QString> ssid;

    QString id() const { return name + QLatin1Char('-') + address; }

    // Whether this is a Wi-Fi interface, judged from its hardware port (or,
    // with no port known, whether it is "en0").
    bool isWiFi() const;
    // The network's base address (address AND mask); the address itself when
    // either text does not give four octets.
    QString networkAddress() const;

    static bool isWiFiPort(const std::optional<QString> &hardwarePort, const QString &name);

    bool operator==(const NetworkInterface &) const = default;
};

size_t qHash(const NetworkInterface &interface, size_t seed = 0);

// The short name of an interface's service: "Wi-Fi" for a Wi-Fi interface,
// "Ethernet" for another field link, else its hardware port or its name.
QString interfaceServiceLabel(const NetworkInterface &interface, const platform::FieldLinks &links);

Q_DECLARE_METATYPE(NetworkInterface)
