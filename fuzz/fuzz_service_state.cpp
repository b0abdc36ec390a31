// The network-setup stand-in's recorded service states (service-state.json).
// Invariant: what was read is written so that it reads back the same.

#include "FuzzSupport.h"

#include "ServiceState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QHash<QString, standin::ServiceState> states = standin::serviceStatesFromJson(fuzz::bytes(data, size));
    FUZZ_CHECK(standin::serviceStatesFromJson(standin::serviceStatesToJson(states)) == states);
    return 0;
}
