// The discovery's reader of "arp -an" output.
// Invariants: only plan addresses are read, each MAC address in its one
// canonical form.

#include "FuzzSupport.h"

#include "discovery/ARPReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QSet<QString> plan{QStringLiteral("192.168.1.1"), QStringLiteral("192.168.1.20"),
                                    QStringLiteral("192.168.1.23"), QStringLiteral("192.168.1.37"),
                                    QStringLiteral("192.168.1.40")};
    const auto lines = ARPReader::parseOutput(fuzz::bytes(data, size), plan);
    if (!lines)
        return 0;
    for (const ARPReader::TableLine &line : *lines) {
        FUZZ_CHECK(plan.contains(line.address));
        if (line.macAddress)
            FUZZ_CHECK(ARPReader::normalisedMAC(*line.macAddress) == line.macAddress);
    }
    return 0;
}
