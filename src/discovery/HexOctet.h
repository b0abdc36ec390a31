#pragma once

#include <QStringView>

#include <optional>

// An octet as tools and people write it in a MAC address: one or more hex
// digits (either case, leading zeros allowed) worth at most FF.
inline std::optional<unsigned> hexOctet(QStringView piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    unsigned value = 0;
    for (const QChar c : piece) {
        const char16_t u = c.unicode();
        unsigned digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
        if (value > 0xFF)
            return std::nullopt;
    }
    return value;
}
