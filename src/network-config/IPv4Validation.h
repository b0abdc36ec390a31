#pragma once

#include "network-config/StaticIPProposal.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Dotted-quad rules of network configuration and the static-address checks.
// Pure functions: callable on any thread without a configurator.
class IPv4Validation {
public:
    // Exactly four "."-separated base-10 pieces 0...255 (an optional sign,
    // leading zeros allowed), the first piece most significant.
    static std::optional<std::uint32_t> ipv4Value(const QString &text);
    // Plain dotted text of a value: no leading zeros, no signs.
    static QString dottedText(std::uint32_t value);
    // The canonical dotted text of a valid dotted quad ("192.168.001.010" ->
    // "192.168.1.10"), or none.
    static std::optional<QString> canonical(const QString &text);
    // Whether two texts are the same valid address (an invalid text only
    // equals the identical text).
    static bool sameAddress(const QString &a, const QString &b);

    // The first thing wrong with a static address, as the sentence shown to
    // the user, or none.
    static std::optional<QString> staticIPProblem(const QString &address, const QString &subnetMask,
                                                  const QString &router);

    // A proposal when the address, mask, router and every non-empty trimmed
    // DNS entry are valid; none otherwise.
    static std::optional<StaticIPProposal> proposal(const NetworkService &service, const QString &address,
                                                    const QString &subnetMask, const QString &router,
                                                    const QStringList &dnsServers);
};
