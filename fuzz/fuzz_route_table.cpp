// The reader of /proc/net/route.
// Invariants: every route names its link; the lowest-metric default route is
// a default route of the table.

#include "FuzzSupport.h"

#include "platform/RouteTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<platform::Route> routes = platform::parseRouteTable(fuzz::bytes(data, size));
    for (const platform::Route &route : routes)
        FUZZ_CHECK(!route.interface.isEmpty());
    const platform::Route best = platform::lowestMetricDefault(routes);
    if (!best.interface.isEmpty()) {
        FUZZ_CHECK(best.isDefault());
        FUZZ_CHECK(routes.contains(best));
        for (const platform::Route &route : routes)
            FUZZ_CHECK(!route.isDefault() || route.metric >= best.metric);
    }
    return 0;
}
