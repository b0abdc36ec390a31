// DHCP server replies the stand-in listens for before it serves a link.
// Invariant: only a BOOTREPLY with the DHCP magic cookie is read.

#include "FuzzSupport.h"

#include "DhcpPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray packet = fuzz::bytes(data, size);
    if (const std::optional<standin::DhcpReply> reply = standin::parseDhcpReply(packet)) {
        FUZZ_CHECK(packet.size() >= 240);
        FUZZ_CHECK(packet.at(0) == 2);
        FUZZ_CHECK(packet.mid(236, 4) == QByteArray::fromHex("63825363"));
        FUZZ_CHECK(reply->messageType >= 0 && reply->messageType <= 255);
    }
    return 0;
}
