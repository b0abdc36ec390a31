#include "Ipv4.h"

namespace standin {

std::optional<int> prefixFromMask(const QString &mask)
{
    const auto bits = platform::ipv4::strictValue(mask);
    if (!bits)
        return std::nullopt;
    return platform::ipv4::prefixFromMask(*bits);
}

QString maskFromPrefix(int prefix)
{
    return platform::ipv4::text(platform::ipv4::maskFromPrefix(prefix));
}

QString hexMaskFromPrefix(int prefix)
{
    // Zero-padded to eight digits, so prefix 8 gives 0xff000000.
    return QStringLiteral("0x%1").arg(platform::ipv4::maskFromPrefix(prefix), 8, 16, QLatin1Char('0'));
}

} // namespace standin
