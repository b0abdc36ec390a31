// resolv.conf as the scutil stand-in reads it.
// Invariants: no loopback server is kept; the Mac layout made from it has
// one line per server and domain.

#include "FuzzSupport.h"

#include "ResolverText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    const standin::Resolver resolver = standin::parseResolvConf(text);
    for (const QString &server : resolver.nameservers) {
        FUZZ_CHECK(!server.startsWith(QLatin1String("127.")) && server != QLatin1String("::1"));
        FUZZ_CHECK(!server.contains(QLatin1Char('\n')) && !server.isEmpty());
    }
    for (const QString &domain : resolver.searchDomains)
        FUZZ_CHECK(!domain.contains(QLatin1Char('\n')) && !domain.isEmpty());
    if (standin::onlyLoopbackServers(text))
        FUZZ_CHECK(resolver.nameservers.isEmpty());
    const QString layout = standin::formatDnsConfiguration({resolver}, {});
    FUZZ_CHECK(layout.count(QLatin1String("nameserver[")) == resolver.nameservers.size());
    return 0;
}
