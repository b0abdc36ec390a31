// The property list bootpd is started with.
// Invariants: an accepted configuration serves the one link, its range lies
// inside the subnet without touching the network or broadcast address, and
// dnsmasq's arguments made from it are single options without line breaks.

#include "FuzzSupport.h"

#include "BootpdConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString reason;
    const std::optional<standin::BootpdConfig> config
        = standin::parseBootpdConfig(fuzz::bytes(data, size), QStringLiteral("en5"), &reason);
    if (!config) {
        FUZZ_CHECK(!reason.isEmpty());
        return 0;
    }
    FUZZ_CHECK(config->device == QLatin1String("en5"));
    const std::uint32_t broadcast = config->network | ~config->mask;
    FUZZ_CHECK((config->network & ~config->mask) == 0);
    FUZZ_CHECK(config->rangeStart <= config->rangeEnd);
    FUZZ_CHECK(config->rangeStart > config->network && config->rangeEnd < broadcast);
    FUZZ_CHECK((config->rangeStart & config->mask) == config->network);
    FUZZ_CHECK(config->leaseSeconds >= 3600 && config->leaseSeconds <= 86400);
    FUZZ_CHECK(config->dnsServers.size() <= 3);
    for (const QString &argument : standin::dnsmasqArguments(*config, QStringLiteral("/usr/libexec/hook"))) {
        FUZZ_CHECK(argument.startsWith(QLatin1String("--")));
        FUZZ_CHECK(!argument.contains(QLatin1Char('\n')));
    }
    return 0;
}
