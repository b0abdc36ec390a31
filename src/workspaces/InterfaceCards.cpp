/*
 * Chooses which interface each Overview card describes from the monitor's list, and which router a
 * detail panel shows. Each interface lookup returns the first match in list order, or nothing when
 * none matches.
 */
#include "workspaces/InterfaceCards.h"

#include "live-state/NetworkMonitor.h"
#include "platform/FieldLinks.h"

namespace InterfaceCards {

std::optional<NetworkInterface> wifiInterface(const QList<NetworkInterface> &interfaces)
{
    for (const NetworkInterface &interface : interfaces) {
        if (interface.isWiFi())
            return interface;
    }
    return std::nullopt;
}

std::optional<NetworkInterface> ethernetInterface(const QList<NetworkInterface> &interfaces,
                                                  const platform::FieldLinks &links)
{
    for (const NetworkInterface &interface : interfaces) {
        // Wi-Fi is skipped even when links count it as a field link, so the Ethernet card never
        // picks the Wi-Fi card's interface.
        if (links.isFieldLink(interface.name) && !interface.isWiFi())
            return interface;
    }
    return std::nullopt;
}

std::optional<NetworkInterface> panelInterface(const QString &title, const NetworkMonitor &monitor,
                                               const platform::FieldLinks &links)
{
    if (title == wifiTitle)
        return wifiInterface(monitor.interfaces());
    if (title == ethernetTitle)
        return ethernetInterface(monitor.interfaces(), links);
    // Any other title, such as networkTitle, gets the monitor's active interface.
    return monitor.activeInterface();
}

bool hasAddressForm(const QString &title)
{
    // networkTitle and any unknown title return false.
    return title == wifiTitle || title == ethernetTitle;
}

std::optional<QString> panelGateway(const std::optional<NetworkInterface> &interface, const NetworkMonitor &monitor)
{
    // The interface's own gateway wins over the system's.
    if (interface && interface->gateway)
        return interface->gateway;
    // An absent interface becomes an empty optional. That compares equal to an empty
    // primaryInterface(), so with neither present the system gateway is still returned.
    const std::optional<QString> name = interface ? std::optional<QString>(interface->name) : std::nullopt;
    if (name == monitor.primaryInterface())
        return monitor.gateway();
    return std::nullopt;
}

} // namespace InterfaceCards
