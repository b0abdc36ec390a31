/*
 * Reads the system's interface-address list with getifaddrs and turns each entry into an
 * InterfaceAddressEntry. IPv4 and IPv6 addresses and netmasks are rendered as numeric text;
 * link-level entries also carry their hardware address bytes. The system list is freed once
 * copied.
 */
#include "InterfaceAddresses.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace platform {

namespace {
std::optional<QString> renderNumeric(const sockaddr *address)
{
    // A null address, or a family other than IPv4 or IPv6, gives none.
    if (!address)
        return std::nullopt;
    socklen_t length = 0;
    switch (address->sa_family) {
    case AF_INET: length = sizeof(sockaddr_in); break;
    case AF_INET6: length = sizeof(sockaddr_in6); break;
    default: return std::nullopt;
    }
    // 1025 bytes is NI_MAXHOST, enough for any numeric rendering.
    char host[1025] = {};
    if (getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return std::nullopt;
    return QString::fromUtf8(host);
}
} // namespace

QList<InterfaceAddressEntry> SystemInterfaceAddresses::entries() const
{
    QList<InterfaceAddressEntry> list;
    ifaddrs *head = nullptr;
    // On failure there is no list to free, and the result is empty.
    if (getifaddrs(&head) != 0)
        return list;
    for (ifaddrs *entry = head; entry; entry = entry->ifa_next) {
        InterfaceAddressEntry item;
        // An entry without a name gets an empty one.
        item.name = QString::fromUtf8(entry->ifa_name ? entry->ifa_name : "");
        item.flags = entry->ifa_flags;
        item.family = entry->ifa_addr ? entry->ifa_addr->sa_family : -1;
        item.address = renderNumeric(entry->ifa_addr);
        // The netmask of an IPv4 entry may come without a family set on some
        // kernels; render it in the address's family.
        if (entry->ifa_netmask && entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
            // The mask is copied so its family can be set without writing into the system's list.
            sockaddr_in mask = *reinterpret_cast<const sockaddr_in *>(entry->ifa_netmask);
            mask.sin_family = AF_INET;
            item.netmask = renderNumeric(reinterpret_cast<const sockaddr *>(&mask));
        } else {
            item.netmask = renderNumeric(entry->ifa_netmask);
        }
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET) {
            const auto *link = reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr);
            // The length is capped at the size of sll_addr so the copy stays inside the structure.
            const int length = std::min<int>(link->sll_halen, int(sizeof link->sll_addr));
            item.hardwareAddress = QByteArray(reinterpret_cast<const char *>(link->sll_addr), length);
        }
        list.append(item);
    }
    freeifaddrs(head);
    return list;
}

std::shared_ptr<InterfaceAddressSource> defaultInterfaceAddresses()
{
    static const std::shared_ptr<InterfaceAddressSource> source = std::make_shared<SystemInterfaceAddresses>();
    return source;
}

} // namespace platform
