#pragma once

#include "discovery/ScanPlan.h"
#include "discovery/ScannedDevice.h"
#include "live-state/NetworkInterface.h"
#include "live-state/NetworkMonitor.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace platform {
class FieldLinks;
}

// The texts of the Overview page. Values from outside (addresses, names)
// are joined by concatenation, never through a format's placeholders.
namespace OverviewText {

inline const QString emDash = QStringLiteral("\u2014");

// "Connected · Ethernet · 192.0.2.10"; "Offline · No network · No IP address".
QString statusLine(ConnectionState state, const std::optional<NetworkInterface> &active,
                   const platform::FieldLinks &links);

// The Wi-Fi and Ethernet cards' three lines.
QString cardStateLine(const std::optional<NetworkInterface> &interface);
QString cardAddressLine(const std::optional<NetworkInterface> &interface);
QString cardNetworkLine(const std::optional<NetworkInterface> &interface);

// The Network card's three lines.
QString interfaceCountLine(qsizetype count);
QString routeLine(const std::optional<NetworkInterface> &active, const platform::FieldLinks &links);
QString gatewayLine(const std::optional<QString> &gateway);

// A detail panel's value, or the em dash.
QString detailValue(const std::optional<QString> &value);

// The Discover and Sites tiles.
QString discoverValue(const std::optional<ScanPlan> &lastPlan, qsizetype deviceCount);
QString discoverDetail(const std::optional<ScanPlan> &lastPlan);
QString sitesValue(int siteCount, int networkCount);
QString sitesDetail(bool hasSites);

// "Updated 14:05": hours and minutes in the locale's short style.
QString updatedText(const QDateTime &lastUpdated, const QLocale &locale = QLocale());

// A recent device's name and manufacturer, or their fallback words.
QString deviceName(const ScannedDevice &device);
QString deviceManufacturer(const ScannedDevice &device);
// "View all 6 devices".
QString viewAllText(qsizetype deviceCount);

} // namespace OverviewText
