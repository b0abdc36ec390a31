#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace standin {

// A DHCPDISCOVER from the given hardware address asking for a broadcast
// reply, so another server's offer reaches us without an address of our own.
QByteArray dhcpDiscover(std::uint32_t transactionId, const QByteArray &hardwareAddress);

// What a DHCP server's reply says about its sender.
struct DhcpReply {
    std::uint32_t transactionId = 0;
    int messageType = 0;              // 2 offer, 5 ack, 6 nak
    std::uint32_t serverIdentifier = 0; // option 54, 0 when missing
};

// Reads a BOOTREPLY with the DHCP magic cookie; anything else gives nothing.
std::optional<DhcpReply> parseDhcpReply(const QByteArray &packet);

} // namespace standin
