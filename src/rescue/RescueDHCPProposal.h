#pragma once

#include "network-config/NetworkService.h"
#include "platform/FieldLinks.h"

#include <QMetaType>
#include <QString>

#include <optional>

// The Wi-Fi link whose internet a rescue shares, as the workspace saw it.
struct RescueSharingPlan {
    QString device;      // the Wi-Fi link, e.g. en0
    QString networkName; // shown in texts
    QString address;     // its IPv4 address
    QString netmask;     // its IPv4 subnet mask

    bool operator==(const RescueSharingPlan &) const = default;
};

// A validated request for a rescue session; only rescueProposal() makes one.
// The four address texts are kept as the user typed them.
struct RescueDHCPProposal {
    NetworkService service;
    QString serverAddress;
    QString subnetMask;
    QString rangeStart;
    QString rangeEnd;
    int leaseSeconds = 0;
    std::optional<RescueSharingPlan> sharing;

    // service + "-" + server + "-" + start + "-" + end + "-" + (Wi-Fi link or "local").
    QString id() const;
    bool operator==(const RescueDHCPProposal &) const = default;
};

// The proposal for what the user typed, or none at the first failed check:
// no session may be running; the service must be given, be Ethernet and sit
// on a field link with a plain name; the four addresses must read as dotted
// quads (rescueValue); the mask must be contiguous and neither 0 nor
// 255.255.255.255; the range must lie within the server's subnet, away from
// its network and broadcast addresses, not contain the server, and hold at
// most 254 addresses; the lease must be 1-24 hours; a sharing plan must name
// another field link with a readable address and mask whose subnet does not
// overlap the rescue subnet.
std::optional<RescueDHCPProposal> rescueProposal(bool sessionRunning, const std::optional<NetworkService> &service,
                                                 const QString &serverAddress, const QString &subnetMask,
                                                 const QString &rangeStart, const QString &rangeEnd, int leaseHours,
                                                 const std::optional<RescueSharingPlan> &sharing,
                                                 const platform::FieldLinks &links);

Q_DECLARE_METATYPE(RescueDHCPProposal)
