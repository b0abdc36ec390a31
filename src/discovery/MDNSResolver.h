#pragma once

#include "platform/MulticastDns.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// A device's name by multicast DNS: a PTR question for the reverse name of
// its address, answered by devices that announce themselves on the link.
// Keeps no state of its own: one resolver serves many threads at once.
class MDNSResolver {
public:
    static constexpr int waitMs = 350;

    explicit MDNSResolver(std::shared_ptr<platform::MulticastDnsQuerier> querier = platform::defaultMulticastDns());

    // The first usable answer within 0.35 s, as given ("cam.local"); none
    // when no device answered, for anything but four dotted pieces, and for
    // an answer that holds control characters.
    std::optional<QString> reverseName(const QString &address, const std::optional<QString> &interfaceName) const;

    // "20.1.168.192.in-addr.arpa" for 192.168.1.20; none unless the text has
    // exactly four non-empty dotted pieces.
    static std::optional<QString> reverseQueryName(const QString &address);

    // A name in DNS wire form without compression: the labels joined by ".",
    // "" for empty data or a zero first length; none when a length is above
    // 63 (compression included), a label runs past the data or is not UTF-8.
    static std::optional<QString> decodeName(const QByteArray &bytes);

    // Names come from the network: one holding a C0 or C1 control character
    // or DEL is no name.
    static bool isPlainName(const QString &name);

private:
    std::shared_ptr<platform::MulticastDnsQuerier> m_querier;
};
