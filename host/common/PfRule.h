#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace standin {

// The one NAT rule the rescue anchor accepts:
// "nat on en0 inet from 192.168.50.0/24 to any -> (en0)", both links the same,
// the network a canonical network address with a prefix of 1-31.
struct NatRule {
    QString device;
    std::uint32_t network = 0;
    int prefix = 0;
    bool operator==(const NatRule &) const = default;
};

// The anchor text as read from standard input: exactly one such line, with
// or without its line end. Anything else gives nothing and the reason.
std::optional<NatRule> parseNatRule(const QByteArray &text, QString *reason);

// The nftables script that (re)loads the rescue anchor in one transaction:
// masquerade from the network out through the shared link, and a forward
// guard on the rescue link: the network may go out through the shared link,
// replies come back, nothing else enters or leaves the rescue link.
QByteArray anchorScript(const QString &table, const NatRule &rule, const QString &rescueDevice);

// Empties the anchor's chains (when the table exists).
QByteArray flushScript(const QString &table);

} // namespace standin
