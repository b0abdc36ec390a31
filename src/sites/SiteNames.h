#pragma once

#include <QString>

namespace sites {

// The comparison form of a site or network name: lower case, keeping only
// letters and digits (whole characters with their combining marks), so
// "Main network", "main-network" and " MAIN NETWORK " are one name.
QString normalizedName(const QString &text);

// The identity of a site network: the normalised site name, ":", the
// normalised network label. Every save and import matches networks by it.
QString networkKey(const QString &siteName, const QString &networkLabel);

} // namespace sites
