#pragma once

#include "ServiceMap.h"

#include <QString>
#include <QStringList>

namespace standin {

// The IPv4 settings -getinfo reports for one service. Empty texts are left
// out of the output rather than printed as placeholders.
struct ServiceInfo {
    bool dhcp = true;
    QString address;
    QString subnetMask;
    QString router;
    QString hardwareAddress;
    bool wireless = false;
    bool operator==(const ServiceInfo &) const = default;
};

// The outputs of networksetup in the Mac's layout.
QString formatHardwarePorts(const QList<Service> &services);   // -listallhardwareports
QString formatServiceOrder(const QList<Service> &services);    // -listnetworkserviceorder
QString formatServiceInfo(const ServiceInfo &info);            // -getinfo
QString formatDnsServers(const QString &service, const QStringList &servers); // -getdnsservers

} // namespace standin
