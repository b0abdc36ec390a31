// The reader of "iw dev <link> link".
// Invariant: a Wi-Fi network name is one non-empty line.

#include "FuzzSupport.h"

#include "platform/WifiInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QString> ssid = platform::IwWifiInfo::parseLink(fuzz::bytes(data, size));
    if (ssid) {
        FUZZ_CHECK(!ssid->isEmpty());
        FUZZ_CHECK(!ssid->contains(QLatin1Char('\n')));
    }
    return 0;
}
