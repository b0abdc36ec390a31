#pragma once

#include "sites/SiteProfile.h"

#include <QString>

#include <cstdint>
#include <optional>

// What one row of the site list says about a saved network, and the few
// texts around the list. Pure functions of the record.
namespace siterow {

// "Location: …", "Branch: …", "Area: …" for each field that is set (even
// empty), joined by " · "; empty when none is set.
QString placeDetails(const SiteProfile &site);
// The network label; "Static IP" or "<n> saved devices"; the place details
// when not empty; joined by " · ".
QString subtitle(const SiteProfile &site);
// Stacked squares for an imported network, else a cable or Wi-Fi symbol.
QString symbol(const SiteProfile &site);
// The saved address, or the scan range with "—" for a missing end.
QString addressLine(const SiteProfile &site);
// Mask and scan range, mask and gateway, or the note that no address is saved.
QString detailLine(const SiteProfile &site);
// Whether the row offers "View Devices": both scan ends are set.
bool showsViewDevices(const SiteProfile &site);

// "<sites> sites · <networks> networks".
QString summary(int sites, int networks);
// "No sites match “<text as typed>”."
QString noMatch(const QString &searchText);

// A dotted quad as a number: the configuration's reading.
std::optional<std::uint32_t> ipv4Value(const QString &text);
// The highest host address of the saved scan range that no saved device
// and not the router holds; none without a readable range or a free host.
std::optional<QString> suggestedAddress(const SiteProfile &site);

} // namespace siterow
