// What the arp stand-in reads: /proc/net/arp, and arping's replies.
// Invariants: every entry of the table, printed in the Mac layout, reads
// back through the discovery's own reader as the same address and MAC
// address; arping's responders are MAC addresses, each once.

#include "FuzzSupport.h"

#include "ArpText.h"
#include "discovery/ARPReader.h"
#include "platform/Ipv4.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    for (const standin::ArpEntry &entry : standin::parseProcNetArp(input)) {
        const QString line = standin::formatArpLine(entry);
        FUZZ_CHECK(!line.contains(QLatin1Char('\n')));
        const auto read = ARPReader::parseLine(line, {entry.address});
        if (entry.hardwareAddress.isEmpty()) {
            FUZZ_CHECK(!read || !read->macAddress);
            continue;
        }
        // (The kernel writes only addresses and MAC addresses here; fields
        // that are none are printed as they stand.)
        const std::optional<QString> mac = ARPReader::normalisedMAC(entry.hardwareAddress);
        if (!mac || !platform::ipv4::strictValue(entry.address))
            continue;
        FUZZ_CHECK(read && read->address == entry.address);
        FUZZ_CHECK(read->macAddress == mac);
    }
    QSet<QString> seen;
    for (const QString &responder : standin::arpingResponders(input)) {
        FUZZ_CHECK(ARPReader::normalisedMAC(responder).has_value());
        FUZZ_CHECK(!seen.contains(responder));
        seen.insert(responder);
    }
    return 0;
}
