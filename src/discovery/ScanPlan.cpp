#include "discovery/ScanPlan.h"

#include "platform/Ipv4.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <cstdint>

using platform::ipv4::lenientValue;
using platform::ipv4::strictValue;
using platform::ipv4::text;

QString ScanPlan::id() const
{
    return interfaceName.value_or(QStringLiteral("automatic")) + QLatin1Char('-') + startAddress + QLatin1Char('-')
        + endAddress;
}

std::optional<std::uint32_t> ScanPlan::ipv4Value(QStringView text)
{
    return lenientValue(text);
}

QString ScanPlan::ipv4String(std::uint32_t value)
{
    return text(value);
}

size_t qHash(const ScanPlan &plan, size_t seed)
{
    return qHashMulti(seed, plan.startAddress, plan.endAddress, plan.addresses, plan.ports,
                      plan.interfaceName.has_value(), plan.interfaceName.value_or(QString()));
}

std::optional<ScanPlan> ScanPlan::make(const QString &start, const QString &end, const QList<quint16> &ports,
                                       const std::optional<QString> &interfaceName)
{
    const QString startText = start.trimmed();
    const QString endText = end.trimmed();
    const auto first = ipv4Value(startText);
    const auto last = ipv4Value(endText);
    if (!first || !last || *first > *last || std::uint64_t(*last) - *first + 1 > maximumAddressCount)
        return std::nullopt;
    ScanPlan plan;
    plan.startAddress = startText;
    plan.endAddress = endText;
    plan.addresses.reserve(int(*last - *first + 1));
    for (std::uint64_t value = *first; value <= *last; ++value)
        plan.addresses.append(ipv4String(std::uint32_t(value)));
    plan.ports = ports;
    plan.interfaceName = interfaceName;
    return plan;
}

std::optional<std::pair<QString, QString>> ScanPlan::suggestedRange(const QString &cidr)
{
    const QStringList parts = cidr.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    // A plain decimal integer (an optional sign, then digits; no blanks).
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = integer.match(parts[1]).hasMatch();
    const int prefix = ok ? parts[1].toInt(&ok, 10) : 0;
    const auto address = ipv4Value(parts[0]);
    if (!ok || prefix < 22 || prefix > 32 || !address)
        return std::nullopt;
    const std::uint64_t size = std::uint64_t(1) << (32 - prefix);
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t(0) << (32 - prefix);
    const std::uint32_t network = *address & mask;
    if (size <= 2)
        return std::pair(ipv4String(network), ipv4String(std::uint32_t(network + size - 1)));
    return std::pair(ipv4String(network + 1), ipv4String(std::uint32_t(network + size - 2)));
}

std::optional<std::pair<QString, QString>> ScanPlan::suggestedRangeForAddress(const QString &address)
{
    if (!strictValue(address))
        return std::nullopt;
    const QString base = address.section(QLatin1Char('.'), 0, 2);
    return std::pair(base + QLatin1String(".1"), base + QLatin1String(".254"));
}
