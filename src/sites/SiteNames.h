#pragma once

#include <QString>

namespace sites {

// The comparison form of a site or network name: lower case, keeping only
// letters and digits (whole characters with their combining marks), so
// "Main network", "main-network" and " MAIN NETWORK " are one name.
QString normalizedName(const QString &text);

} // namespace sites
