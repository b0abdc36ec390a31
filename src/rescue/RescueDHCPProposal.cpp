/*
 * Turns the settings a user typed into a validated RescueDHCPProposal and gives each proposal an
 * identity string. rescueProposal applies its checks in a fixed order and returns none at the
 * first one that fails. When every check passes, it copies the address texts unchanged and
 * converts the lease from hours to seconds.
 */
#include "rescue/RescueDHCPProposal.h"

#include "platform/Ipv4.h"

namespace ip = platform::ipv4;

QString RescueDHCPProposal::id() const
{
    // The id joins the raw typed texts, so the same address typed in two different ways gives two
    // different ids.
    return service.name + u'-' + serverAddress + u'-' + rangeStart + u'-' + rangeEnd + u'-'
        + (sharing ? sharing->device : QStringLiteral("local"));
}

std::optional<RescueDHCPProposal> rescueProposal(bool sessionRunning, const std::optional<NetworkService> &service,
                                                 const QString &serverAddress, const QString &subnetMask,
                                                 const QString &rangeStart, const QString &rangeEnd, int leaseHours,
                                                 const std::optional<RescueSharingPlan> &sharing,
                                                 const platform::FieldLinks &links)
{
    if (sessionRunning || !service || !service->isEthernet(links))
        return std::nullopt;
    if (!links.isFieldLink(service->device) || !platform::FieldLinks::isPlainName(service->device))
        return std::nullopt;
    const auto server = ip::rescueValue(serverAddress);
    const auto mask = ip::rescueValue(subnetMask);
    const auto start = ip::rescueValue(rangeStart);
    const auto end = ip::rescueValue(rangeEnd);
    if (!server || !mask || !start || !end)
        return std::nullopt;
    // Rejecting masks of 0 and all ones ensures the subnet has room for a distinct network
    // address, broadcast address, server and range.
    if (*mask == 0 || *mask == 0xffffffffu || !ip::isContiguousMask(*mask))
        return std::nullopt;
    // Start equal to end is allowed, giving a single-address range; the lease bounds 1 and 24 are
    // inclusive.
    if (*end < *start || leaseHours < 1 || leaseHours > 24)
        return std::nullopt;
    const std::uint32_t network = ip::networkAddress(*server, *mask);
    const std::uint32_t broadcast = ip::broadcastAddress(*server, *mask);
    if ((*start & *mask) != network || (*end & *mask) != network)
        return std::nullopt;
    if (!(network < *start) || !(broadcast > *end) || !(network < *server) || !(*server < broadcast))
        return std::nullopt;
    if (*server >= *start && *server <= *end)
        return std::nullopt;
    // A difference of 253 still passes, so .1–.254 (254 addresses) is the largest range accepted.
    if (*end - *start > 253)
        return std::nullopt;
    if (sharing) {
        if (!links.isFieldLink(sharing->device) || !platform::FieldLinks::isPlainName(sharing->device)
            || sharing->device == service->device)
            return std::nullopt;
        const auto wifiAddress = ip::rescueValue(sharing->address);
        const auto wifiMask = ip::rescueValue(sharing->netmask);
        if (!wifiAddress || !wifiMask)
            return std::nullopt;
        const std::uint32_t common = *wifiMask & *mask;
        if ((*server & common) == (*wifiAddress & common))
            return std::nullopt;
    }
    RescueDHCPProposal proposal;
    proposal.service = *service;
    proposal.serverAddress = serverAddress;
    proposal.subnetMask = subnetMask;
    proposal.rangeStart = rangeStart;
    proposal.rangeEnd = rangeEnd;
    // With leaseHours limited to 1–24, this is at most 86400 seconds.
    proposal.leaseSeconds = leaseHours * 3600;
    proposal.sharing = sharing;
    return proposal;
}
