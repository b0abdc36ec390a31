// The network monitor's reader of the media lines of "ifconfig -a".
// Invariant: only field links are named, and only as Ethernet or Wi-Fi.

#include "FakePlatform.h"
#include "FuzzSupport.h"

#include "live-state/NetworkReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fakes::FakeFieldLinks links;
    links.kinds.insert(QStringLiteral("wlan0"), platform::FieldLinks::Kind::wifi);
    links.kinds.insert(QStringLiteral("eth0"), platform::FieldLinks::Kind::ethernet);
    const NetworkReaders::PortMap ports = NetworkReaders::parseMediaTransport(fuzz::text(data, size), links);
    for (auto it = ports.cbegin(); it != ports.cend(); ++it) {
        FUZZ_CHECK(links.isFieldLink(it.key()));
        FUZZ_CHECK(it.value() == QLatin1String("Ethernet") || it.value() == QLatin1String("Wi-Fi"));
    }
    return 0;
}
