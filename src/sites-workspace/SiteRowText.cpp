/*
 * Builds the texts of a site row from a SiteProfile alone, joining parts with a middle dot, and
 * works out a free address to suggest from a saved scan. Whether both scan ends are set decides
 * between the scan wording and the static-IP wording in subtitle, detailLine and showsViewDevices.
 * Address readings go through IPv4Validation, the same parser the configuration uses.
 */
#include "sites-workspace/SiteRowText.h"

#include "network-config/IPv4Validation.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

namespace siterow {

namespace {

const QString dot = QStringLiteral(" \u00b7 ");
const QString enDash = QStringLiteral(" \u2013 ");
const QString emDash = QStringLiteral("\u2014");

QString tr(const char *text)
{
    // Translated under the SitesView context.
    return QCoreApplication::translate("SitesView", text);
}

} // namespace

QString placeDetails(const SiteProfile &site)
{
    QStringList parts;
    if (site.location)
        parts.append(tr("Location: ") + *site.location);
    if (site.branch)
        parts.append(tr("Branch: ") + *site.branch);
    if (site.area)
        parts.append(tr("Area: ") + *site.area);
    return parts.join(dot);
}

QString subtitle(const SiteProfile &site)
{
    QStringList parts{site.networkLabel()};
    // A record missing either scan end counts as static IP; with both ends set, the count is of
    // saved devices, and it is 0 when the device list is absent.
    if (!site.scanStart || !site.scanEnd)
        parts.append(tr("Static IP"));
    else
        parts.append(QString::number(site.discoveredDevices ? site.discoveredDevices->size() : 0)
                     + tr(" saved devices"));
    const QString place = placeDetails(site);
    if (!place.isEmpty())
        parts.append(place);
    return parts.join(dot);
}

QString symbol(const SiteProfile &site)
{
    // An import date takes precedence over the connection kind.
    if (site.importedAt)
        return QStringLiteral("square.stack.3d.up");
    return site.isEthernet() ? QStringLiteral("cable.connector") : QStringLiteral("wifi");
}

QString addressLine(const SiteProfile &site)
{
    if (site.canApplyIPProfile())
        return site.address;
    // With scanStart set and scanEnd missing, this gives the start, a spaced en dash, then a bare
    // em dash.
    return site.scanStart.value_or(emDash) + enDash + site.scanEnd.value_or(emDash);
}

QString detailLine(const SiteProfile &site)
{
    // Checked first, so a record that cannot apply an address gets the scan note whatever its scan
    // ends are.
    if (!site.canApplyIPProfile())
        return tr("Scan range \u00b7 no IP saved for this Mac yet");
    // Without both scan ends there is no range to show: the router instead.
    if (site.scanStart && site.scanEnd)
        return tr("Mask ") + site.subnetMask + tr(" \u00b7 Scanned ") + *site.scanStart + enDash + *site.scanEnd;
    return tr("Mask ") + site.subnetMask + tr(" \u00b7 Gateway ") + site.router;
}

bool showsViewDevices(const SiteProfile &site)
{
    return site.scanStart.has_value() && site.scanEnd.has_value();
}

QString summary(int sites, int networks)
{
    // The counts go in as %1 and %2, so a translation may reorder them.
    return tr("%1 sites \u00b7 %2 networks").arg(sites).arg(networks);
}

QString noMatch(const QString &searchText)
{
    // Built by concatenation, so the search text is never read as a %-placeholder.
    return tr("No sites match \u201c") + searchText + tr("\u201d.");
}

std::optional<std::uint32_t> ipv4Value(const QString &text)
{
    return IPv4Validation::ipv4Value(text);
}

std::optional<QString> suggestedAddress(const SiteProfile &site)
{
    // Both ends must be readable and in ascending order; a reversed range gives nothing.
    if (!site.scanStart || !site.scanEnd)
        return std::nullopt;
    const std::optional<std::uint32_t> start = ipv4Value(*site.scanStart);
    const std::optional<std::uint32_t> end = ipv4Value(*site.scanEnd);
    if (!start || !end || *end < *start)
        return std::nullopt;
    QSet<std::uint32_t> used;
    // Device and router addresses that do not parse are ignored and do not block a suggestion.
    if (site.discoveredDevices) {
        for (const SiteDevice &device : *site.discoveredDevices) {
            if (const std::optional<std::uint32_t> value = ipv4Value(device.address))
                used.insert(*value);
        }
    }
    if (const std::optional<std::uint32_t> router = ipv4Value(site.router))
        used.insert(*router);
    // Each step down passes a used address or a .0/.255, so the walk is
    // short whatever the range's size.
    for (std::int64_t value = *end; value >= std::int64_t(*start) && value > 0; --value) {
        const std::uint32_t candidate = std::uint32_t(value);
        // The last octet; host parts 0 and 255 are skipped whatever the mask.
        const std::uint32_t last = candidate & 0xff;
        if (last != 0 && last != 255 && !used.contains(candidate))
            return IPv4Validation::dottedText(candidate);
    }
    // Reached only when every host in the range is taken or skipped.
    return std::nullopt;
}

} // namespace siterow
