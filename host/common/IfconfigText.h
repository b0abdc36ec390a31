#pragma once

#include "Link.h"

#include <QString>

namespace standin {

// BSD interface flags as the Mac's ifconfig shows them, computed from the
// Linux ones. Ethernet links also carry SMART and SIMPLEX, as every Mac
// Ethernet driver sets them.
unsigned macFlags(unsigned linuxFlags, bool ethernet);
// "8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST>"
QString macFlagsText(unsigned macFlagValue);

// The value of the "media:" line: "autoselect (1000baseT <full-duplex>)",
// "autoselect (none)" without carrier or a known speed, "autoselect" for
// wireless links.
QString mediaText(const Link &link);

// One interface block in the Mac's layout, each line ending in "\n".
QString formatInterface(const Link &link, const QList<LinkAddress> &addresses);

} // namespace standin
