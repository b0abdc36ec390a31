#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

// A number written in hex digits only (either case, leading zeros allowed,
// no sign or prefix) worth at most max.
inline std::optional<std::uint32_t> hexNumber(QStringView text, std::uint32_t max)
{
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : text) {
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
        if (value > max)
            return std::nullopt;
    }
    return std::uint32_t(value);
}

// An octet as tools and people write it in a MAC address: one or more hex
// digits (either case, leading zeros allowed) worth at most FF.
inline std::optional<unsigned> hexOctet(QStringView piece)
{
    const std::optional<std::uint32_t> value = hexNumber(piece, 0xFF);
    if (!value)
        return std::nullopt;
    return unsigned(*value);
}
