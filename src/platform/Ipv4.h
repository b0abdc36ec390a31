#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// IPv4 address text and numbers. Each reading below is a rule some part of
// the system relies on; they differ on purpose, so pick by name. Values are
// host order, the first piece most significant.
namespace platform::ipv4 {

// Exactly four "."-separated pieces of ASCII digits, each 0-255; leading
// zeros are allowed and mean nothing ("010" is 10).
std::optional<std::uint32_t> strictValue(QStringView text);

// Device Rescue's reading: exactly four non-empty pieces of ASCII digits,
// each 0-255 (the strict rule: "192.168.050.1" is 192.168.50.1, a space or a
// sign refuses the text).
inline std::optional<std::uint32_t> rescueValue(QStringView text) { return strictValue(text); }

// A strict dotted quad written without leading zeros: what may be handed to
// a tool (iproute2 reads "010" as octal, dnsmasq refuses it).
bool isCanonical(QStringView text);

// The configuration reading: exactly four pieces, each an optional single
// "+" or "-" followed by ASCII digits, with a value of 0-255 ("-0" is 0).
std::optional<std::uint32_t> signedValue(QStringView text);

// The octets of a dotted text that read as numbers 0-255 (digits, an
// optional "+", or "-" before zero), empty pieces dropped and unreadable
// pieces skipped; any number of them.
QList<std::uint32_t> readableOctets(QStringView text);

// The lenient reading of typed scan ranges: exactly four readable octets
// ("10..0.1.2" is 10.0.1.2, "1.2.x.3.4" is 1.2.3.4).
std::optional<std::uint32_t> lenientValue(QStringView text);

// The site store's ordering value: the readable octets folded into 32 bits,
// so only the last four count; 0 when there is none.
std::uint32_t foldedValue(QStringView text);

// Plain dotted decimal, no leading zeros.
QString text(std::uint32_t value);

// The canonical text of a strict dotted quad, or none.
std::optional<QString> canonical(QStringView text);

// Mask with the first prefix bits set (0-32; outside that range clamped).
std::uint32_t maskFromPrefix(int prefix);
// Prefix length of a contiguous mask, none when its ones are not contiguous.
std::optional<int> prefixFromMask(std::uint32_t mask);
inline bool isContiguousMask(std::uint32_t mask) { return prefixFromMask(mask).has_value(); }

// Why an address, mask and router cannot be a link's static IPv4 setting.
// The one rule set for static settings: the app's validation, the privileged
// helper and the network-setup stand-in all apply it.
enum class StaticFault {
    badMask,             // 0 or ones not contiguous
    networkOrBroadcast,  // host bits all zero or all one (prefixes 1-30 only)
    routerIsAddress,
    routerOutsideSubnet,
};
// Router 0 means none and passes.
std::optional<StaticFault> staticFault(std::uint32_t address, std::uint32_t mask, std::uint32_t router);

// Addresses no link of ours may carry or route through: this network
// (0.0.0.0/8), loopback (127.0.0.0/8), multicast (224.0.0.0/4) and the
// limited broadcast 255.255.255.255.
bool isUnusableOnLink(std::uint32_t address);

inline std::uint32_t networkAddress(std::uint32_t address, std::uint32_t mask) { return address & mask; }
inline std::uint32_t broadcastAddress(std::uint32_t address, std::uint32_t mask) { return address | ~mask; }

} // namespace platform::ipv4
