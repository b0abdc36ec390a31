#pragma once

#include <QString>

#include <cstdint>

namespace standin {

// A self-assigned IPv4 address (169.254.0.0/16) for a link set to DHCP that
// got no lease, as a Mac gives itself one: derived from the link's MAC so it
// stays the same across tries, and only taken after duplicate address
// detection found no one using it.

// Candidate `attempt` (0, 1, ...) for a MAC: 169.254.1.0 to 169.254.254.255
// (the first and last 256 addresses are reserved).
std::uint32_t linkLocalCandidate(const QString &hardwareAddress, int attempt);

inline bool isLinkLocal(std::uint32_t address) { return (address >> 16) == 0xA9FE; }

// On a link with no IPv4 address: the first candidate that duplicate address
// detection (arping -D) finds free is added as /16 with scope link. A link
// that already has an IPv4 address (a lease, or the self-assigned address of
// an earlier try) is left alone. Returns what it did, for the client's log.
QString assignLinkLocal(const QString &device);

} // namespace standin
