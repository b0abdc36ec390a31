/*
 * Produces each Overview string from a state, an optional value or a count, choosing a fixed
 * fallback phrase when the value is missing. Outside values are joined by concatenation. Only the
 * two separator constants are shared.
 */
#include "workspaces/OverviewText.h"

#include "platform/FieldLinks.h"
#include "platform/Text.h"

namespace OverviewText {

namespace {
// A middle dot with a space on each side, shared by statusLine and sitesValue.
const QString dot = QStringLiteral(" \u00b7 ");
const QString unavailable = QStringLiteral("Unavailable");
} // namespace

QString statusLine(ConnectionState state, const std::optional<NetworkInterface> &active,
                   const platform::FieldLinks &links)
{
    const QString kind = active ? interfaceServiceLabel(*active, links) : QStringLiteral("No network");
    const QString address = active ? active->address : QStringLiteral("No IP address");
    return connectionStateText(state) + dot + kind + dot + address;
}

QString cardStateLine(const std::optional<NetworkInterface> &interface)
{
    // Only whether an interface is present decides the word.
    return interface ? QStringLiteral("Connected") : QStringLiteral("Disconnected");
}

QString cardAddressLine(const std::optional<NetworkInterface> &interface)
{
    return interface ? interface->address : QStringLiteral("No active IPv4 address");
}

QString cardNetworkLine(const std::optional<NetworkInterface> &interface)
{
    if (!interface)
        return QStringLiteral("Connect to inspect");
    return interface->networkAddress() + QLatin1Char('/') + QString::number(interface->prefixLength);
}

QString interfaceCountLine(qsizetype count)
{
    // Example: 1 gives "1 active interface"; 0 or 3 take the plural "s".
    return QString::number(count) + QStringLiteral(" active interface") + (count == 1 ? QString() : QStringLiteral("s"));
}

QString routeLine(const std::optional<NetworkInterface> &active, const platform::FieldLinks &links)
{
    // The route names the active interface's service label, chosen through links.
    return QStringLiteral("Route: ") + (active ? interfaceServiceLabel(*active, links) : unavailable);
}

QString gatewayLine(const std::optional<QString> &gateway)
{
    return QStringLiteral("Gateway: ") + gateway.value_or(unavailable);
}

QString detailValue(const std::optional<QString> &value)
{
    // A missing value shows the em dash, the same text the panel's labels start with.
    return value.value_or(emDash);
}

QString discoverValue(const std::optional<ScanPlan> &lastPlan, qsizetype deviceCount)
{
    if (!lastPlan)
        return QStringLiteral("Ready to scan");
    // Once a plan exists the count shows even when it is zero, as "0 devices found".
    return QString::number(deviceCount) + QStringLiteral(" devices found");
}

QString discoverDetail(const std::optional<ScanPlan> &lastPlan)
{
    if (!lastPlan)
        return QStringLiteral("Choose an interface and range");
    // Start and end of the last plan, joined by an en dash.
    return lastPlan->startAddress + QStringLiteral(" \u2013 ") + lastPlan->endAddress;
}

QString sitesValue(int siteCount, int networkCount)
{
    // The words stay plural: one site reads "1 sites".
    return QString::number(siteCount) + QStringLiteral(" sites") + dot + QString::number(networkCount)
        + QStringLiteral(" networks");
}

QString sitesDetail(bool hasSites)
{
    return hasSites ? QStringLiteral("Open to review or apply a saved network") : QStringLiteral("No saved sites yet");
}

QString updatedText(const QDateTime &lastUpdated, const QLocale &locale)
{
    // Converted to local time before taking the time part, so a UTC timestamp shows on the local
    // clock.
    return QStringLiteral("Updated ") + platform::text::hoursAndMinutes(lastUpdated.toLocalTime().time(), locale);
}

QString deviceName(const ScannedDevice &device)
{
    // A device without a hostname reads "Unknown device".
    return device.hostname.value_or(QStringLiteral("Unknown device"));
}

QString deviceManufacturer(const ScannedDevice &device)
{
    return device.manufacturer.value_or(QStringLiteral("Unknown manufacturer"));
}

QString viewAllText(qsizetype deviceCount)
{
    // The word stays plural for any count.
    return QStringLiteral("View all ") + QString::number(deviceCount) + QStringLiteral(" devices");
}

} // namespace OverviewText
