#pragma once

#include "rescue/RescueDHCPSession.h"

#include <QString>

#include <optional>

// A stored session record is outside input (anyone who can write the user's
// settings can edit it) and a stop builds a root script from it. It counts
// as unreadable unless: the process ID is above 1, or 0 for a provisional
// record stored before the server ran; the device and a sharing
// Wi-Fi link are plain link names; the previous settings belong to the same
// service and are DHCP or a Manual address with a contiguous mask (and a
// dotted-quad router or none); the rescue addresses are dotted quads and the
// saved ones dotted quads or empty; the configuration, pid and token paths are
// exactly one session's files in the sessions folder; the previous
// forwarding is 0 or 1 and the handed-out name servers are dotted quads.
// Returns what is wrong, or nothing. Whether the device is a field link and
// still the named service's device is checked when a stop is run.
std::optional<QString> rescueSessionProblem(const RescueDHCPSession &session, const QString &sessionsFolder);

// Manual settings that networksetup can put back: a dotted-quad address, a
// contiguous mask other than 0.0.0.0, and a dotted-quad router or none.
bool isRestorableManual(const QString &address, const QString &subnetMask, const QString &router);
