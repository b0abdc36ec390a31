/*
 * Looks up one link's error counters in the system's interface list. It takes the first link-level
 * entry whose name matches exactly and that carries a statistics block, and reads the three
 * counters from it.
 */
#include "LinkCounters.h"

#include <ifaddrs.h>
#include <linux/if_link.h>
#include <sys/socket.h>

namespace platform {

std::optional<LinkErrorCounters> SystemLinkCounters::counters(const QString &linkName) const
{
    ifaddrs *head = nullptr;
    // A failed list read gives no counters. Once the list is read, it is freed before returning,
    // whether or not the link was found.
    if (getifaddrs(&head) != 0)
        return std::nullopt;
    const QByteArray wanted = linkName.toUtf8();
    std::optional<LinkErrorCounters> found;
    for (const ifaddrs *entry = head; entry; entry = entry->ifa_next) {
        // The link-level family here is AF_PACKET; the Mac's AF_LINK number
        // (18) names another family on Linux.
        if (!entry->ifa_name || wanted != entry->ifa_name || !entry->ifa_addr
            || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_data)
            continue;
        const auto *stats = static_cast<const rtnl_link_stats *>(entry->ifa_data);
        // The kernel's 32-bit counters widen into the 64-bit fields.
        found = LinkErrorCounters{stats->rx_errors, stats->tx_errors, stats->collisions};
        break;
    }
    freeifaddrs(head);
    return found;
}

std::shared_ptr<LinkCounterSource> defaultLinkCounters()
{
    // One instance serves the process and is made on the first call. A function-local static is
    // initialised only once, even with concurrent callers.
    static const std::shared_ptr<LinkCounterSource> source = std::make_shared<SystemLinkCounters>();
    return source;
}

} // namespace platform
