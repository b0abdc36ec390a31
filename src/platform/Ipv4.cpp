/*
 * Parses and formats dotted IPv4 addresses as 32-bit values, first octet in the top byte. Strict,
 * canonical and signed parsing share one splitter that needs exactly four dot-separated pieces and
 * differ only in how each piece is read. Lenient and folded parsing instead drop empty or
 * unreadable pieces. Also converts between masks and prefix lengths and checks a static address,
 * mask and router.
 */
#include "Ipv4.h"

#include <bit>

namespace platform::ipv4 {

namespace {

// ASCII digits only, 0-255; also bounds the work on very long digit runs.
std::optional<std::uint32_t> octet(QStringView piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    // Checking 255 after each digit keeps value small; e.g. "0000300" fails on reaching 300.
    std::uint32_t value = 0;
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + std::uint32_t(c.unicode() - '0');
        if (value > 255)
            return std::nullopt;
    }
    return value;
}

// As a decimal number reads: an optional "+", or "-" before a zero value.
std::optional<std::uint32_t> signedOctet(QStringView piece)
{
    bool negative = false;
    if (!piece.isEmpty() && (piece.front() == QLatin1Char('+') || piece.front() == QLatin1Char('-'))) {
        // E.g. "+7" reads as 7, "-0" as 0, and "-1" is rejected.
        negative = piece.front() == QLatin1Char('-');
        piece = piece.sliced(1);
    }
    const std::optional<std::uint32_t> value = octet(piece);
    if (!value || (negative && *value != 0))
        return std::nullopt;
    return value;
}

template<typename Piece>
std::optional<std::uint32_t> fourPieces(QStringView text, Piece piece)
{
    std::uint32_t value = 0;
    int count = 0;
    qsizetype start = 0;
    // i runs one past the end so the last piece is handled like the others.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != QLatin1Char('.'))
            continue;
        // Counted before parsing, so a fifth piece fails at once.
        if (++count > 4)
            return std::nullopt;
        const std::optional<std::uint32_t> o = piece(text.sliced(start, i - start));
        if (!o)
            return std::nullopt;
        value = (value << 8) | *o;
        start = i + 1;
    }
    if (count != 4)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::uint32_t> strictValue(QStringView text)
{
    return fourPieces(text, octet);
}

bool isCanonical(QStringView text)
{
    return fourPieces(text, [](QStringView piece) -> std::optional<std::uint32_t> {
               if (piece.size() > 1 && piece.front() == QLatin1Char('0'))
                   return std::nullopt;
               return octet(piece);
           })
        .has_value();
}

std::optional<std::uint32_t> signedValue(QStringView text)
{
    return fourPieces(text, signedOctet);
}

std::optional<std::uint32_t> lenientValue(QStringView text)
{
    const QList<std::uint32_t> octets = readableOctets(text);
    if (octets.size() != 4)
        return std::nullopt;
    return (octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3];
}

QList<std::uint32_t> readableOctets(QStringView text)
{
    QList<std::uint32_t> octets;
    for (const QStringView piece : text.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (const std::optional<std::uint32_t> o = signedOctet(piece))
            octets.append(*o);
    }
    return octets;
}

std::uint32_t foldedValue(QStringView text)
{
    std::uint32_t value = 0;
    // Extra octets push earlier ones out the top: "1.2.3.4.5" folds to 0x02030405; fewer than four
    // leave the high bytes zero.
    for (const std::uint32_t o : readableOctets(text))
        value = (value << 8) | o;
    return value;
}

QString text(std::uint32_t value)
{
    char16_t buffer[15];
    qsizetype length = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const std::uint32_t octet = (value >> shift) & 0xff;
        // Digits are written without leading zeros; e.g. 7 gives "7", 105 gives "105".
        if (octet >= 100)
            buffer[length++] = char16_t(u'0' + octet / 100);
        if (octet >= 10)
            buffer[length++] = char16_t(u'0' + octet / 10 % 10);
        buffer[length++] = char16_t(u'0' + octet % 10);
        if (shift)
            buffer[length++] = u'.';
    }
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

std::optional<QString> canonical(QStringView t)
{
    const std::optional<std::uint32_t> value = strictValue(t);
    if (!value)
        return std::nullopt;
    return text(*value);
}

std::uint32_t maskFromPrefix(int prefix)
{
    // Clamped at both ends, so the shift below always stays between 1 and 31.
    if (prefix <= 0)
        return 0;
    if (prefix >= 32)
        return 0xffffffffu;
    // E.g. prefix 24: 1 shifted by 8 is 0x100, minus one is 0xFF, inverted 0xFFFFFF00.
    return ~((std::uint32_t(1) << (32 - prefix)) - 1);
}

std::optional<int> prefixFromMask(std::uint32_t mask)
{
    // Counts the leading ones and rebuilds the mask; a mismatch such as 0xFF00FF00 means a one
    // follows a zero.
    const int prefix = std::countl_one(mask);
    if (maskFromPrefix(prefix) != mask)
        return std::nullopt;
    return prefix;
}

std::optional<StaticFault> staticFault(std::uint32_t address, std::uint32_t mask, std::uint32_t router)
{
    // An all-zero mask is rejected along with non-contiguous ones.
    if (!isContiguousMask(mask) || mask == 0)
        return StaticFault::badMask;
    // /31 and /32 have no network or broadcast address to avoid.
    if (mask <= 0xFFFFFFFDu) {
        const std::uint32_t host = address & ~mask;
        if (host == 0 || host == ~mask)
            return StaticFault::networkOrBroadcast;
    }
    // Without a router only the address and mask are checked.
    if (router == 0)
        return std::nullopt;
    if (router == address)
        return StaticFault::routerIsAddress;
    // The router must match the address in every mask bit.
    if (((router ^ address) & mask) != 0)
        return StaticFault::routerOutsideSubnet;
    return std::nullopt;
}

bool isUnusableOnLink(std::uint32_t address)
{
    const std::uint32_t first = address >> 24;
    // Rejects 0/8, 127/8, the 224-239 multicast range and the all-ones address.
    return first == 0 || first == 127 || (first >= 224 && first <= 239) || address == 0xFFFFFFFFu;
}

} // namespace platform::ipv4
