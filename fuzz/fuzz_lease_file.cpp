// The DHCP server's lease database in the Mac layout, as the stand-ins read
// it back.
// Invariants: every entry read has a safe name (or none) and a six-octet
// hardware address, and the entries written read back as themselves.

#include "FuzzSupport.h"

#include "LeaseFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<standin::LeaseEntry> entries = standin::parseLeaseFile(fuzz::bytes(data, size));
    for (const standin::LeaseEntry &entry : entries) {
        FUZZ_CHECK(entry.name.isEmpty() || standin::isSafeLeaseName(entry.name));
        FUZZ_CHECK(entry.hardwareAddress.size() == 6);
        FUZZ_CHECK(standin::dnsmasqLeaseLine(entry).count('\n') <= 1);
    }
    FUZZ_CHECK(standin::parseLeaseFile(standin::formatLeaseFile(entries)) == entries);
    return 0;
}
