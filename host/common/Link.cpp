/*
 * Builds Link and LinkAddress records from getifaddrs. readLinks treats each AF_PACKET entry as
 * one link. It fills MTU, speed and duplex through ioctls on one datagram socket, asks FieldLinks
 * for the link's kind, and sorts the result by index. readAddresses makes its own getifaddrs pass
 * for one name. Both free the list, and both return an empty list when getifaddrs fails.
 */
#include "Link.h"


#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <linux/ethtool.h>
#include <linux/if_packet.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

bool Link::isEthernet() const
{
    // The loopback check is needed apart from the hardware type, since the kind test relies on the
    // flag.
    return hardwareType == ARPHRD_ETHER && !(linuxFlags & IFF_LOOPBACK);
}

bool Link::hasCarrier() const
{
    constexpr unsigned lowerUp = 0x10000; // IFF_LOWER_UP, missing from <net/if.h>
    // A link that is administratively down reports no carrier even if the cable is live.
    return (linuxFlags & IFF_UP) && (linuxFlags & lowerUp);
}

namespace {

// Owns the descriptor and closes it on destruction. fd is -1 when socket fails.
class Socket {
public:
    Socket() : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

void readDriverDetails(Link &link, int fd)
{
    // Without a socket, mtu stays 0, and speed and duplex stay -1.
    if (fd < 0)
        return;
    ifreq request {};
    const QByteArray name = link.name.toLocal8Bit();
    // With the request zeroed and at most IFNAMSIZ-1 bytes copied, the name stays NUL-terminated;
    // longer names are cut.
    std::strncpy(request.ifr_name, name.constData(), IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFMTU, &request) == 0)
        link.mtu = request.ifr_mtu;

    ethtool_cmd command {};
    command.cmd = ETHTOOL_GSET;
    // ifr_data shares a union with ifr_mtu, so it is set only after the MTU has been read.
    request.ifr_data = reinterpret_cast<char *>(&command);
    if (::ioctl(fd, SIOCETHTOOL, &request) == 0) {
        const __u32 speed = ethtool_cmd_speed(&command);
        // SPEED_UNKNOWN and 0 leave -1. The upper bound keeps the int cast in range.
        if (speed != __u32(SPEED_UNKNOWN) && speed > 0 && speed <= INT32_MAX)
            link.speedMbps = int(speed);
        // Any other duplex value leaves -1 (unknown).
        if (command.duplex == DUPLEX_FULL)
            link.duplex = 1;
        else if (command.duplex == DUPLEX_HALF)
            link.duplex = 0;
    }
}

QString hardwareAddressText(const sockaddr_ll *address)
{
    if (address->sll_halen == 0)
        return {};
    QStringList bytes;
    // Capped at 8 bytes, the size of sll_addr. Each byte is printed as two lowercase hex digits.
    for (int i = 0; i < address->sll_halen && i < 8; ++i)
        bytes << QStringLiteral("%1").arg(address->sll_addr[i], 2, 16, QLatin1Char('0'));
    return bytes.join(u':');
}

QString numericHost(const sockaddr *address)
{
    // Zeroed, so an unknown family yields an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

int prefixOf(const sockaddr *mask)
{
    // A missing netmask counts as prefix 0.
    if (!mask)
        return 0;
    const unsigned char *bytes = nullptr;
    int size = 0;
    if (mask->sa_family == AF_INET) {
        bytes = reinterpret_cast<const unsigned char *>(&reinterpret_cast<const sockaddr_in *>(mask)->sin_addr);
        size = 4;
    } else if (mask->sa_family == AF_INET6) {
        bytes = reinterpret_cast<const unsigned char *>(&reinterpret_cast<const sockaddr_in6 *>(mask)->sin6_addr);
        size = 16;
    }
    int prefix = 0;
    for (int i = 0; i < size; ++i)
        prefix += __builtin_popcount(bytes[i]);
    return prefix;
}

} // namespace

QList<Link> readLinks(const platform::FieldLinks &fieldLinks)
{
    QList<Link> links;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return links;
    Socket socket;
    for (ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto *packet = reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr);
        Link link;
        link.name = QString::fromLocal8Bit(entry->ifa_name);
        link.index = packet->sll_ifindex;
        link.hardwareType = packet->sll_hatype;
        // Non-Ethernet links keep an empty hardware address.
        if (link.hardwareType == ARPHRD_ETHER)
            link.hardwareAddress = hardwareAddressText(packet);
        link.linuxFlags = entry->ifa_flags;
        readDriverDetails(link, socket.fd);
        // sysfs shows the namespace it was mounted in (ip netns exec remounts it).
        const platform::FieldLinks::Kind kind = fieldLinks.kind(link.name);
        link.fieldLink = kind != platform::FieldLinks::Kind::none;
        link.wireless = kind == platform::FieldLinks::Kind::wifi;
        links << link;
    }
    ::freeifaddrs(list);
    // stable_sort keeps getifaddrs order for equal indexes.
    std::stable_sort(links.begin(), links.end(), [](const Link &a, const Link &b) { return a.index < b.index; });
    return links;
}

QList<LinkAddress> readAddresses(const QString &linkName)
{
    QList<LinkAddress> addresses;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    const QByteArray name = linkName.toLocal8Bit();
    for (ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        // Entries without an address and entries of other links are skipped.
        if (!entry->ifa_addr || name != entry->ifa_name)
            continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        LinkAddress address;
        address.ipv6 = family == AF_INET6;
        address.address = numericHost(entry->ifa_addr);
        address.prefixLength = prefixOf(entry->ifa_netmask);
        // A broadcast address is recorded only when the flag is set and the kernel supplied one.
        if (!address.ipv6 && (entry->ifa_flags & IFF_BROADCAST) && entry->ifa_broadaddr)
            address.broadcast = numericHost(entry->ifa_broadaddr);
        if (address.ipv6) {
            const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(entry->ifa_addr);
            address.scopeId = int(in6->sin6_scope_id);
        }
        addresses << address;
    }
    ::freeifaddrs(list);
    return addresses;
}

} // namespace standin
