#include "discovery/ScanPlan.h"

#include <QRegularExpression>

#include <cstdint>

namespace {

// Four "."-separated decimal pieces 0...255.
std::optional<std::uint32_t> dottedQuad(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('.'));
    if (pieces.size() != 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const QString &piece : pieces) {
        if (piece.isEmpty() || piece.size() > 3)
            return std::nullopt;
        uint octet = 0;
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            octet = octet * 10 + uint(c.unicode() - '0');
        }
        if (octet > 255)
            return std::nullopt;
        value = (value << 8) | octet;
    }
    return value;
}

QString dottedText(std::uint32_t value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xff)
        .arg((value >> 8) & 0xff)
        .arg(value & 0xff);
}

} // namespace

std::optional<ScanPlan> ScanPlan::make(const QString &start, const QString &end, const QList<quint16> &ports,
                                       const std::optional<QString> &interfaceName)
{
    const QString startText = start.trimmed();
    const QString endText = end.trimmed();
    const auto first = dottedQuad(startText);
    const auto last = dottedQuad(endText);
    if (!first || !last || *first > *last || std::uint64_t(*last) - *first + 1 > maximumAddressCount)
        return std::nullopt;
    ScanPlan plan;
    plan.startAddress = startText;
    plan.endAddress = endText;
    plan.addresses.reserve(int(*last - *first + 1));
    for (std::uint64_t value = *first; value <= *last; ++value)
        plan.addresses.append(dottedText(std::uint32_t(value)));
    plan.ports = ports;
    plan.interfaceName = interfaceName;
    return plan;
}

std::optional<std::pair<QString, QString>> ScanPlan::suggestedRange(const QString &cidr)
{
    const QStringList parts = cidr.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    // A plain decimal integer (an optional sign, then digits; no blanks).
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = integer.match(parts[1]).hasMatch();
    const int prefix = ok ? parts[1].toInt(&ok, 10) : 0;
    const auto address = dottedQuad(parts[0]);
    if (!ok || prefix < 22 || prefix > 32 || !address)
        return std::nullopt;
    const std::uint64_t size = std::uint64_t(1) << (32 - prefix);
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t(0) << (32 - prefix);
    const std::uint32_t network = *address & mask;
    if (size <= 2)
        return std::pair(dottedText(network), dottedText(std::uint32_t(network + size - 1)));
    return std::pair(dottedText(network + 1), dottedText(std::uint32_t(network + size - 2)));
}

std::optional<std::pair<QString, QString>> ScanPlan::suggestedRangeForAddress(const QString &address)
{
    if (!dottedQuad(address))
        return std::nullopt;
    const QString base = address.section(QLatin1Char('.'), 0, 2);
    return std::pair(base + QLatin1String(".1"), base + QLatin1String(".254"));
}
