/*
 * Builds a minimal DHCP discover and reads back the few reply fields needed: transaction id,
 * message type and server identifier. read32 and write32 handle the big-endian 32-bit fields.
 * Options start right after the magic cookie that follows the fixed header, and the reply parser
 * walks them by length.
 */
#include "DhcpPacket.h"

namespace standin {

namespace {
constexpr int kHeader = 236;             // fixed BOOTP fields
// The DHCP magic cookie, which must sit just past the fixed header.
constexpr std::uint32_t kCookie = 0x63825363;

std::uint32_t read32(const QByteArray &bytes, int at)
{
    return (std::uint32_t(quint8(bytes[at])) << 24) | (std::uint32_t(quint8(bytes[at + 1])) << 16)
        | (std::uint32_t(quint8(bytes[at + 2])) << 8) | std::uint32_t(quint8(bytes[at + 3]));
}

void write32(QByteArray &bytes, int at, std::uint32_t value)
{
    bytes[at] = char(value >> 24);
    bytes[at + 1] = char(value >> 16);
    bytes[at + 2] = char(value >> 8);
    bytes[at + 3] = char(value);
}
} // namespace

QByteArray dhcpDiscover(std::uint32_t transactionId, const QByteArray &hardwareAddress)
{
    // Header plus cookie, zero-filled, so the unused address and name fields stay zero.
    QByteArray packet(kHeader + 4, '\0');
    packet[0] = 1;  // BOOTREQUEST
    packet[1] = 1;  // Ethernet
    packet[2] = 6;  // hardware address length
    write32(packet, 4, transactionId);
    // The high bit of the flags field asks the server to broadcast its reply, since the client has
    // no address yet.
    packet[10] = char(0x80); // broadcast flag
    // At most six bytes go into chaddr at offset 28; a shorter address leaves the rest zero.
    for (int i = 0; i < 6 && i < hardwareAddress.size(); ++i)
        packet[28 + i] = hardwareAddress[i];
    write32(packet, kHeader, kCookie);
    packet.append("\x35\x01\x01", 3);         // message type: discover
    packet.append("\x37\x03\x01\x03\x06", 5); // ask for mask, router, DNS
    packet.append('\xff');
    // Pads to 300 bytes, the minimum BOOTP message size. The packet is 240 + 3 + 5 + 1 = 249 bytes
    // here, so 51 zeros follow.
    packet.append(QByteArray(300 - packet.size() > 0 ? 300 - packet.size() : 0, '\0'));
    return packet;
}

std::optional<DhcpReply> parseDhcpReply(const QByteArray &packet)
{
    // Only BOOTREPLY packets (op 2) that are long enough and carry the cookie are read.
    if (packet.size() < kHeader + 4 || packet[0] != 2 || read32(packet, kHeader) != kCookie)
        return std::nullopt;
    DhcpReply reply;
    reply.transactionId = read32(packet, 4);
    for (int at = kHeader + 4; at < packet.size();) {
        const quint8 code = quint8(packet[at]);
        if (code == 255)
            break;
        if (code == 0) {
            ++at;
            continue;
        }
        // Each option length is checked against the packet size, and a truncated option refuses
        // the whole reply.
        if (at + 1 >= packet.size())
            return std::nullopt;
        const int length = quint8(packet[at + 1]);
        if (at + 2 + length > packet.size())
            return std::nullopt;
        if (code == 53 && length == 1)
            reply.messageType = quint8(packet[at + 2]);
        else if (code == 54 && length == 4)
            reply.serverIdentifier = read32(packet, at + 2);
        // Other options, and known ones with an unexpected length, are skipped by their length.
        at += 2 + length;
    }
    // Without a message type option the packet is not a DHCP reply and is refused.
    if (reply.messageType == 0)
        return std::nullopt;
    return reply;
}

} // namespace standin
