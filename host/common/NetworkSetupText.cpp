/*
 * Builds networksetup-style text from Service lists and a ServiceInfo. It only formats; it reads
 * no system state.
 */
#include "NetworkSetupText.h"

namespace standin {

QString formatHardwarePorts(const QList<Service> &services)
{
    QString text;
    for (const Service &service : services) {
        // Each port block starts with a blank line. The VLAN heading is appended even when the
        // list is empty.
        text += QStringLiteral("\nHardware Port: %1\nDevice: %2\nEthernet Address: %3\n")
                    .arg(service.port, service.device, service.hardwareAddress);
    }
    text += QStringLiteral("\nVLAN Configurations\n===================\n");
    return text;
}

QString formatServiceOrder(const QList<Service> &services)
{
    QString text = QStringLiteral("An asterisk (*) denotes that a network service is disabled.\n");
    // Services are numbered from 1 in list order. No entry is ever marked with an asterisk.
    int number = 1;
    for (const Service &service : services) {
        text += QStringLiteral("(%1) %2\n(Hardware Port: %3, Device: %4)\n\n")
                    .arg(number++)
                    .arg(service.name, service.port, service.device);
    }
    return text;
}

QString formatServiceInfo(const ServiceInfo &info)
{
    QString text = info.dhcp ? QStringLiteral("DHCP Configuration\n") : QStringLiteral("Manual Configuration\n");
    // The mask is printed only together with an address.
    if (!info.address.isEmpty()) {
        text += QStringLiteral("IP address: %1\n").arg(info.address);
        text += QStringLiteral("Subnet mask: %1\n").arg(info.subnetMask);
    }
    if (!info.router.isEmpty())
        text += QStringLiteral("Router: %1\n").arg(info.router);
    // In DHCP mode a Client ID line is printed with an empty value.
    if (info.dhcp)
        text += QStringLiteral("Client ID: \n");
    // The IPv6 lines are fixed text, whatever the link's real IPv6 state.
    text += QStringLiteral("IPv6: Automatic\nIPv6 IP address: none\nIPv6 Router: none\n");
    if (!info.hardwareAddress.isEmpty()) {
        text += info.wireless ? QStringLiteral("Wi-Fi ID: %1\n").arg(info.hardwareAddress)
                              : QStringLiteral("Ethernet Address: %1\n").arg(info.hardwareAddress);
    }
    return text;
}

QString formatDnsServers(const QString &service, const QStringList &servers)
{
    if (servers.isEmpty())
        return QStringLiteral("There aren't any DNS Servers set on %1.\n").arg(service);
    // One server per line; an empty list gives the sentence instead.
    return servers.join(u'\n') + u'\n';
}

} // namespace standin
