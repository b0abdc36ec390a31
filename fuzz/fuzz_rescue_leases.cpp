// The DHCP server's lease database as Device Rescue reads it.
// Invariants: every entry has an address; a MAC address is six upper-case
// two-digit octets and normalises to itself; a host name is never empty.

#include "FuzzSupport.h"

#include "rescue/RescueLeaseReader.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QRegularExpression mac(QStringLiteral("^([0-9A-F]{2}:){5}[0-9A-F]{2}$"));
    const QString text = fuzz::text(data, size);
    for (const RescueLeaseReader::Entry &entry : RescueLeaseReader::parseLeases(text)) {
        FUZZ_CHECK(!entry.address.isEmpty());
        FUZZ_CHECK(!entry.hostname || !entry.hostname->isEmpty());
        if (entry.macAddress) {
            FUZZ_CHECK(mac.match(*entry.macAddress).hasMatch());
            FUZZ_CHECK(RescueLeaseReader::normalisedMAC(*entry.macAddress) == entry.macAddress);
        }
    }
    if (const auto normalised = RescueLeaseReader::normalisedMAC(text))
        FUZZ_CHECK(mac.match(*normalised).hasMatch());
    return 0;
}
