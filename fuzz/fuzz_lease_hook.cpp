// What dnsmasq hands the lease hook: "<mac> <ip> [name]" and the client
// identifier it passes on, the input cut at NUL bytes into those fields.
// Invariants: a lease taken has a six-octet hardware address, a safe name
// (or none) and an identifier of 2-64 octets; written into the lease file it
// reads back as itself, and its dnsmasq line is one line.

#include "FuzzSupport.h"

#include "LeaseFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArray> fields = fuzz::bytes(data, size).split('\0');
    QStringList args;
    for (qsizetype i = 0; i + 1 < fields.size(); ++i)
        args << QString::fromUtf8(fields[i]);
    const QString clientId = QString::fromUtf8(fields.last());
    const std::optional<standin::LeaseEntry> lease = standin::hookLease(args, clientId);
    if (!lease)
        return 0;
    FUZZ_CHECK(args.size() == 2 || args.size() == 3);
    FUZZ_CHECK(lease->hardwareAddress.size() == 6);
    FUZZ_CHECK(lease->name.isEmpty() || standin::isSafeLeaseName(lease->name));
    FUZZ_CHECK(lease->identifier.size() >= 2 && lease->identifier.size() <= 64);
    standin::LeaseEntry entry = *lease;
    entry.expiry = std::uint32_t(size * 2654435761u);
    FUZZ_CHECK(standin::parseLeaseFile(standin::formatLeaseFile({entry})) == QList<standin::LeaseEntry>{entry});
    FUZZ_CHECK(standin::dnsmasqLeaseLine(entry).count('\n') == 1);
    return 0;
}
