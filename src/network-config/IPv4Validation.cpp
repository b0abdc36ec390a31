/*
 * Wraps platform::ipv4 so that dotted-quad parsing and the static-address fault check become
 * user-facing sentences and a validated proposal. Every function computes only from the texts it
 * is given.
 */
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
    using platform::ipv4::StaticFault;
    // Mask and address first: a bad router must not hide them.
    const std::optional<StaticFault> own = platform::ipv4::staticFault(*a, *m, 0);
    // These first checks run before the router text is parsed, so a bad mask or address is
    // reported even when the router is unreadable.
    if (own == StaticFault::badMask)
        return subnetMask + QStringLiteral(" is not a valid subnet mask.");
    if (own == StaticFault::networkOrBroadcast)
        return address
            + QStringLiteral(" is the network or broadcast address of this subnet. Choose another address.");
    const std::optional<std::uint32_t> r = ipv4Value(router);
    if (!r)
        return QStringLiteral("Enter a valid router, or 0.0.0.0 for none.");
    // The full check with the real router. Only router faults are tested after it, since mask and
    // address faults were handled above.
    const std::optional<StaticFault> fault = platform::ipv4::staticFault(*a, *m, *r);
    if (fault == StaticFault::routerIsAddress)
        return QStringLiteral("The router can\u2019t be the same as this Mac\u2019s IP.");
    if (fault == StaticFault::routerOutsideSubnet)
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
    // Any problem sentence discards the whole proposal. A caller that needs the reason calls
    // staticIPProblem itself.
    if (staticIPProblem(address, subnetMask, router))
        return std::nullopt;
    for (const QString &entry : dns) {
        if (!ipv4Value(entry))
            return std::nullopt;
    }
    return StaticIPProposal{service, address, subnetMask, router, dns};
}
