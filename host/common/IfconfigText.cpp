/*
 * Renders one Linux link and its addresses as a Mac ifconfig interface block. macFlags maps kernel
 * IFF bits to BSD bit values, macFlagsText prints that value as hex with names taken from the
 * table below, and mediaText picks the media string from speed, duplex and carrier.
 * formatInterface joins them, listing IPv6 addresses before IPv4 ones.
 */
#include "IfconfigText.h"

#include "Ipv4.h"

#include <QStringList>

#include <net/if.h>

namespace standin {

namespace {

// One entry of the table below; macFlagsText walks the table in order, so the names come out in
// ascending bit order.
struct FlagName {
    unsigned bit;
    const char *name;
};

// Bit values and names of the Mac's <net/if.h>, in bit order.
constexpr FlagName kMacFlagNames[] = {
    {0x1, "UP"},          {0x2, "BROADCAST"},  {0x4, "DEBUG"},      {0x8, "LOOPBACK"},
    {0x10, "POINTOPOINT"}, {0x20, "SMART"},    {0x40, "RUNNING"},   {0x80, "NOARP"},
    {0x100, "PROMISC"},   {0x200, "ALLMULTI"}, {0x400, "OACTIVE"},  {0x800, "SIMPLEX"},
    {0x1000, "LINK0"},    {0x2000, "LINK1"},   {0x4000, "LINK2"},   {0x8000, "MULTICAST"},
};

} // namespace

unsigned macFlags(unsigned linuxFlags, bool ethernet)
{
    // Linux and the Mac agree on the low bits up to ALLMULTI except 0x20
    // (Linux NOTRAILERS, Mac SMART); MULTICAST sits elsewhere.
    unsigned flags = 0;
    const unsigned shared = IFF_UP | IFF_BROADCAST | IFF_DEBUG | IFF_LOOPBACK | IFF_POINTOPOINT | IFF_RUNNING
        | IFF_NOARP | IFF_PROMISC | IFF_ALLMULTI;
    // Only the shared bits are copied, so Linux bits such as NOTRAILERS or LOWER_UP are dropped.
    // Example: Linux 0x1043 (UP, BROADCAST, RUNNING, MULTICAST) gives 0x43, then 0x8043, and on
    // Ethernet 0x8863.
    flags |= linuxFlags & shared;
    if (linuxFlags & IFF_MULTICAST)
        flags |= 0x8000;
    if (ethernet)
        flags |= 0x20 | 0x800;
    return flags;
}

QString macFlagsText(unsigned value)
{
    QStringList names;
    for (const FlagName &flag : kMacFlagNames) {
        if (value & flag.bit)
            names << QLatin1String(flag.name);
    }
    // The value is printed in hex without a 0x prefix or padding; a value of 0 gives "0<>".
    return QStringLiteral("%1<%2>").arg(value, 0, 16).arg(names.join(u','));
}

QString mediaText(const Link &link)
{
    // Wireless links get the bare word before speed or carrier are looked at.
    if (link.wireless)
        return QStringLiteral("autoselect");
    // The Mac's media names. sysfs gives only the speed, so the faster
    // links take the name of their direct-attach copper kind.
    QString type;
    // An unknown speed (-1) or any unlisted speed falls to default and leaves type empty.
    switch (link.speedMbps) {
    case 10: type = QStringLiteral("10baseT/UTP"); break;
    case 100: type = QStringLiteral("100baseTX"); break;
    case 1000: type = QStringLiteral("1000baseT"); break;
    case 2500: type = QStringLiteral("2500Base-T"); break;
    case 5000: type = QStringLiteral("5000Base-T"); break;
    case 10000: type = QStringLiteral("10Gbase-T"); break;
    case 25000: type = QStringLiteral("25GBase-CR"); break;
    case 40000: type = QStringLiteral("40Gbase-CR4"); break;
    case 50000: type = QStringLiteral("50GBase-CR2"); break;
    case 100000: type = QStringLiteral("100GBase-CR4"); break;
    default: break;
    }
    // A known speed without carrier still reports none.
    if (type.isEmpty() || !link.hasCarrier())
        return QStringLiteral("autoselect (none)");
    // An unknown duplex (-1) adds no suffix, e.g. "autoselect (100baseTX)".
    if (link.duplex == 1)
        type += QStringLiteral(" <full-duplex>");
    else if (link.duplex == 0)
        type += QStringLiteral(" <half-duplex>");
    return QStringLiteral("autoselect (%1)").arg(type);
}

QString formatInterface(const Link &link, const QList<LinkAddress> &addresses)
{
    const bool ethernet = link.isEthernet();
    QString text = QStringLiteral("%1: flags=%2 mtu %3\n")
                       .arg(link.name, macFlagsText(macFlags(link.linuxFlags, ethernet)))
                       .arg(link.mtu);
    if (ethernet && !link.hardwareAddress.isEmpty())
        text += QStringLiteral("\tether %1\n").arg(link.hardwareAddress);
    // Two passes keep the kernel order within each family while putting IPv6 first.
    for (const LinkAddress &address : addresses) {
        if (!address.ipv6)
            continue;
        text += QStringLiteral("\tinet6 %1").arg(address.address);
        // The literal % before %1 stays, so scope 2 on eth0 gives "fe80::1%eth0 prefixlen 64
        // scopeid 0x2".
        if (address.scopeId != 0)
            text += QStringLiteral("%%1 prefixlen %2 scopeid 0x%3\n").arg(link.name).arg(address.prefixLength).arg(address.scopeId, 0, 16);
        else
            text += QStringLiteral(" prefixlen %1\n").arg(address.prefixLength);
    }
    for (const LinkAddress &address : addresses) {
        if (address.ipv6)
            continue;
        text += QStringLiteral("\tinet %1 netmask %2").arg(address.address, hexMaskFromPrefix(address.prefixLength));
        if (!address.broadcast.isEmpty())
            text += QStringLiteral(" broadcast %1").arg(address.broadcast);
        text += u'\n';
    }
    // Loopback and other non-Ethernet blocks end after their addresses.
    if (ethernet) {
        text += QStringLiteral("\tmedia: %1\n").arg(mediaText(link));
        text += QStringLiteral("\tstatus: %1\n").arg(link.hasCarrier() ? QStringLiteral("active") : QStringLiteral("inactive"));
    }
    return text;
}

} // namespace standin
