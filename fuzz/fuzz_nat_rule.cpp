// The NAT rule pfctl reads from its standard input.
// Invariants: an accepted rule names one link and a canonical network of
// prefix 1-31; the nftables script made from it quotes the link, which
// holds nothing that could end the quote or the line.

#include "FuzzSupport.h"

#include "PfRule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString reason;
    const std::optional<standin::NatRule> rule = standin::parseNatRule(fuzz::bytes(data, size), &reason);
    if (!rule) {
        FUZZ_CHECK(!reason.isEmpty());
        return 0;
    }
    FUZZ_CHECK(rule->prefix >= 1 && rule->prefix <= 31);
    FUZZ_CHECK((rule->network & ((1u << (32 - rule->prefix)) - 1)) == 0);
    FUZZ_CHECK(!rule->device.isEmpty());
    for (const QChar c : rule->device)
        FUZZ_CHECK(c != QLatin1Char('"') && c != QLatin1Char('\\') && c.unicode() >= 0x20 && c.unicode() < 0x7f);
    const QByteArray script = standin::anchorScript(QStringLiteral("corvane_pf"), *rule, QStringLiteral("en5"));
    FUZZ_CHECK(script.count('\n') == 10);
    return 0;
}
