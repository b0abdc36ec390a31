#include "network-config/IPv4Validation.h"

namespace {

// One piece of a dotted quad: optional single sign, then ASCII digits only.
std::optional<int> pieceValue(QStringView piece)
{
    qsizetype i = 0;
    bool negative = false;
    if (!piece.isEmpty() && (piece[0] == QLatin1Char('+') || piece[0] == QLatin1Char('-'))) {
        negative = piece[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= piece.size())
        return std::nullopt;
    long long value = 0;
    for (; i < piece.size(); ++i) {
        const QChar c = piece[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > 255)
            return std::nullopt; // also caps the loop on very long digit runs
    }
    if (negative)
        value = -value;
    if (value < 0 || value > 255)
        return std::nullopt;
    return int(value);
}

} // namespace

std::optional<std::uint32_t> IPv4Validation::ipv4Value(const QString &text)
{
    const QList<QStringView> pieces = QStringView(text).split(QLatin1Char('.'));
    if (pieces.size() != 4)
        return std::nullopt;
    std::uint32_t result = 0;
    for (const QStringView piece : pieces) {
        const std::optional<int> value = pieceValue(piece);
        if (!value)
            return std::nullopt;
        result = (result << 8) | std::uint32_t(*value);
    }
    return result;
}

QString IPv4Validation::dottedText(std::uint32_t value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((value >> 24) & 0xFF)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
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
