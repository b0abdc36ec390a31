#pragma once

#include "platform/FieldLinks.h"

#include <QList>
#include <QString>

namespace standin {

// One network link of the namespace the stand-in runs in.
struct Link {
    QString name;
    int index = 0;
    int hardwareType = 0;        // ARPHRD_* (1 = Ethernet, 772 = loopback)
    QString hardwareAddress;     // "aa:bb:cc:dd:ee:ff", empty when none
    unsigned linuxFlags = 0;     // IFF_* as the kernel reports them (RUNNING, LOWER_UP included)
    int mtu = 0;
    int speedMbps = -1;          // -1 when the driver cannot tell
    int duplex = -1;             // 0 half, 1 full, -1 unknown
    bool wireless = false;
    bool fieldLink = false;      // one of the machine's Ethernet or Wi-Fi links

    bool isEthernet() const;     // Ethernet type and not loopback
    bool hasCarrier() const;
    bool operator==(const Link &) const = default;
};

struct LinkAddress {
    bool ipv6 = false;
    QString address;
    int prefixLength = 0;
    QString broadcast;           // IPv4 only, empty when none
    int scopeId = 0;             // IPv6 link-local scope, 0 otherwise
    bool operator==(const LinkAddress &) const = default;
};

// All links in index order, from the kernel (getifaddrs and ioctls, so they
// follow the network namespace). Field links and Wi-Fi come from sysfs.
QList<Link> readLinks(const platform::FieldLinks &fieldLinks = platform::SysfsFieldLinks());
// The addresses of one link in the kernel's order.
QList<LinkAddress> readAddresses(const QString &linkName);

} // namespace standin
