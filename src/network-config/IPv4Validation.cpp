#include "network-config/IPv4Validation.h"

#include "platform/Ipv4.h"

std::optional<std::uint32_t> IPv4Validation::ipv4Value(const QString &text)
{
    return platform::ipv4::signedValue(text);
}

QString IPv4Validation::dottedText(std::uint32_t value)
{
    return platform::ipv4::text(value);
}

std::optional<QString> IPv4Validation::canonical(const QString &text)
{
    const std::optional<std::uint32_t> value = ipv4Value(text);
    if (!value)
        return std::nullopt;
    return dottedText(*value);
}

bool IPv4Validation::sameAddress(const QString &a, const QString &b)
{
    const std::optional<std::uint32_t> left = ipv4Value(a);
    const std::optional<std::uint32_t> right = ipv4Value(b);
    if (left && right)
        return *left == *right;
    return a == b;
}

std::optional<QString> IPv4Validation::staticIPProblem(const QString &address, const QString &subnetMask,
                                                       const QString &router)
{
    const std::optional<std::uint32_t> a = ipv4Value(address);
    if (!a)
        return QStringLiteral("Enter a valid IP address.");
    const std::optional<std::uint32_t> m = ipv4Value(subnetMask);
    if (!m)
        return QStringLiteral("Enter a valid subnet mask.");
    const std::uint32_t mask = *m;
    if (mask == 0 || ((~mask) & (0u - mask)) != 0)
        return subnetMask + QStringLiteral(" is not a valid subnet mask.");
    // /31 and /32 have no network or broadcast address to avoid.
    if (mask <= 0xFFFFFFFDu) {
        const std::uint32_t host = *a & ~mask;
        if (host == 0 || host == ~mask)
            return address
                + QStringLiteral(" is the network or broadcast address of this subnet. Choose another address.");
    }
    const std::optional<std::uint32_t> r = ipv4Value(router);
    if (!r)
        return QStringLiteral("Enter a valid router, or 0.0.0.0 for none.");
    if (*r == 0)
        return std::nullopt;
    if (*r == *a)
        return QStringLiteral("The router can\u2019t be the same as this Mac\u2019s IP.");
    if (((*r ^ *a) & mask) != 0)
        return QStringLiteral("Router ") + router + QStringLiteral(" isn\u2019t in the same subnet as ") + address
            + QLatin1Char('.');
    return std::nullopt;
}

std::optional<StaticIPProposal> IPv4Validation::proposal(const NetworkService &service, const QString &address,
                                                         const QString &subnetMask, const QString &router,
                                                         const QStringList &dnsServers)
{
    QStringList dns;
    for (const QString &entry : dnsServers) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            dns.append(trimmed);
    }
    if (staticIPProblem(address, subnetMask, router))
        return std::nullopt;
    for (const QString &entry : dns) {
        if (!ipv4Value(entry))
            return std::nullopt;
    }
    return StaticIPProposal{service, address, subnetMask, router, dns};
}
