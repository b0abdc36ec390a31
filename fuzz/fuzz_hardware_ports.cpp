// The network monitor's reader of "networksetup -listallhardwareports".
// Invariant: every device and port is one line's text.

#include "FuzzSupport.h"

#include "live-state/NetworkReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const NetworkReaders::PortMap ports = NetworkReaders::parseHardwarePorts(fuzz::text(data, size));
    for (auto it = ports.cbegin(); it != ports.cend(); ++it) {
        FUZZ_CHECK(!it.key().contains(QLatin1Char('\n')));
        FUZZ_CHECK(!it.value().contains(QLatin1Char('\n')));
    }
    return 0;
}
