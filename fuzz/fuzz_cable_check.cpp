// The link check's reading of "ifconfig <name>": its media and status lines
// and the speed and duplex made from them.
// Invariants: a check of a field link whose tool succeeded gives a result;
// the media text is one line without blanks at either end; speed and duplex
// come from their tables; the advice holds at most three texts.

#include "FakePlatform.h"
#include "FuzzSupport.h"

#include "platform/Text.h"
#include "tools/CableCheckService.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QStringList speeds = {"10 Gbps", "5 Gbps", "2.5 Gbps", "1 Gbps", "100 Mbps", "10 Mbps", "Unknown"};
    static const QStringList duplexes = {"Full duplex", "Half duplex", "Unknown"};

    auto tools = std::make_shared<fakes::FakeToolRunner>();
    tools->scriptOutput(QStringLiteral("/sbin/ifconfig"), {QStringLiteral("en5")}, fuzz::bytes(data, size));
    auto counters = std::make_shared<fakes::FakeLinkCounters>();
    counters->values.insert(QStringLiteral("en5"), {3, 2, 1});
    CableCheckService service(tools, std::make_shared<fakes::FakeFieldLinks>(), counters);
    service.check(QStringLiteral("en5"));

    FUZZ_CHECK(service.result() && !service.errorMessage());
    const CableCheckResult &result = *service.result();
    FUZZ_CHECK(!platform::text::containsLineBreak(result.mediaDescription));
    FUZZ_CHECK(result.mediaDescription == result.mediaDescription.trimmed());
    FUZZ_CHECK(speeds.contains(result.speed));
    FUZZ_CHECK(duplexes.contains(result.duplex));
    FUZZ_CHECK(result.receiveErrors == 0 && result.transmitErrors == 0 && result.collisions == 0);
    FUZZ_CHECK(result.warnings().size() <= 3);
    FUZZ_CHECK(result.linkActive
               == CableCheckService::hasActiveLink(QStringLiteral("en5"), *tools, fakes::FakeFieldLinks()));
    return 0;
}
