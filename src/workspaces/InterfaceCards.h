#pragma once

#include "live-state/NetworkInterface.h"

#include <QList>
#include <QString>

#include <optional>

class NetworkMonitor;

namespace platform {
class FieldLinks;
}

// Which interface each Overview card and its detail panel describe.
namespace InterfaceCards {

inline const QString wifiTitle = QStringLiteral("Wi-Fi");
inline const QString ethernetTitle = QStringLiteral("Ethernet");
inline const QString networkTitle = QStringLiteral("Network");

// The first Wi-Fi interface, in the monitor's order.
std::optional<NetworkInterface> wifiInterface(const QList<NetworkInterface> &interfaces);
// The first field link that is not Wi-Fi.
std::optional<NetworkInterface> ethernetInterface(const QList<NetworkInterface> &interfaces,
                                                  const platform::FieldLinks &links);
// The interface a card titled so describes: the Wi-Fi or Ethernet card's
// own, and the active interface for any other title.
std::optional<NetworkInterface> panelInterface(const QString &title, const NetworkMonitor &monitor,
                                               const platform::FieldLinks &links);
// Whether a panel of this title carries the inline IP form (when it has an
// interface).
bool hasAddressForm(const QString &title);

// The router a detail panel shows: the interface's own; else the system's
// router when the interface is the primary one (no interface and no primary
// interface count as the same); else none.
std::optional<QString> panelGateway(const std::optional<NetworkInterface> &interface, const NetworkMonitor &monitor);

} // namespace InterfaceCards
