// The configurator's readers of the network setup tool: the service list
// (-listnetworkserviceorder) and one service's settings (-getinfo, then
// -getdnsservers after a NUL byte).
// Invariants: a service's port holds no ", Device:" and its device no ")";
// every DNS server read is a dotted quad without surrounding blanks.

#include "FuzzSupport.h"

#include "network-config/IPv4Validation.h"
#include "network-config/NetworkSetupReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    for (const NetworkService &service : NetworkSetupReader::parseServices(QString::fromUtf8(input))) {
        FUZZ_CHECK(!service.name.startsWith(QLatin1Char('*')));
        FUZZ_CHECK(!service.hardwarePort.contains(QLatin1String(", Device:")));
        FUZZ_CHECK(!service.device.contains(QLatin1Char(')')));
    }
    const auto [info, dns] = fuzz::split(input);
    const NetworkSnapshot snapshot
        = NetworkSetupReader::parseSnapshot(QStringLiteral("Ethernet"), QString::fromUtf8(info), QString::fromUtf8(dns));
    FUZZ_CHECK(snapshot.service == QLatin1String("Ethernet"));
    for (const QString &server : snapshot.dnsServers) {
        FUZZ_CHECK(server == server.trimmed());
        FUZZ_CHECK(IPv4Validation::ipv4Value(server).has_value());
    }
    return 0;
}
