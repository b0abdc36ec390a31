#include "Ipv4.h"

#include <QStringList>

namespace standin {

std::optional<quint32> parseIpv4(const QString &text)
{
    const QStringList pieces = text.split(u'.');
    if (pieces.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString &piece : pieces) {
        if (piece.isEmpty() || piece.size() > 3)
            return std::nullopt;
        for (QChar c : piece) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const int octet = piece.toInt();
        if (octet > 255)
            return std::nullopt;
        value = (value << 8) | quint32(octet);
    }
    return value;
}

bool isDottedQuad(const QString &text)
{
    return parseIpv4(text).has_value();
}

QString ipv4Text(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

static quint32 maskBits(int prefix)
{
    if (prefix <= 0)
        return 0;
    if (prefix >= 32)
        return 0xffffffffu;
    return ~((1u << (32 - prefix)) - 1);
}

std::optional<int> prefixFromMask(const QString &mask)
{
    const auto bits = parseIpv4(mask);
    if (!bits)
        return std::nullopt;
    int prefix = 0;
    while (prefix < 32 && (*bits & (0x80000000u >> prefix)))
        ++prefix;
    if (maskBits(prefix) != *bits)
        return std::nullopt;
    return prefix;
}

QString maskFromPrefix(int prefix)
{
    return ipv4Text(maskBits(prefix));
}

QString hexMaskFromPrefix(int prefix)
{
    return QStringLiteral("0x%1").arg(maskBits(prefix), 8, 16, QLatin1Char('0'));
}

} // namespace standin
