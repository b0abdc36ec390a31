#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace standin {

// The DHCP server configuration bootpd is started with: an XML property list
// whose top-level dictionary holds "bootp_enabled" (empty array),
// "dhcp_enabled" and "detect_other_dhcp_server" (the one interface),
// "use_server_config_for_dhcp_options" (false) and "Subnets" (one subnet:
// "name", "net_address", "net_mask", "net_range", "allocate", "lease_min",
// "lease_max" and, when sharing, "dhcp_router" and "dhcp_domain_name_server").
struct BootpdConfig {
    QString device;
    std::uint32_t network = 0;
    std::uint32_t mask = 0;
    std::uint32_t rangeStart = 0;
    std::uint32_t rangeEnd = 0;
    int leaseSeconds = 0;
    std::optional<std::uint32_t> router;
    QList<std::uint32_t> dnsServers;
    bool operator==(const BootpdConfig &) const = default;
};

// Reads and checks the property list for the interface bootpd was told to
// serve. Strict: unknown elements or keys, a repeated key, an entity or DTD
// subset, a value of the wrong type, a non-canonical dotted quad, a range
// outside the subnet or touching its network or broadcast address, leases
// that differ or lie outside 1-24 hours, more than three name servers, or an
// interface other than `device` give nothing and the reason.
std::optional<BootpdConfig> parseBootpdConfig(const QByteArray &xml, const QString &device, QString *reason);

// Further checks against the interface's IPv4 addresses: one of them lies in
// the subnet and outside the range, and a router, when given, is that
// address. Returns the server address, or nothing and the reason.
std::optional<std::uint32_t> serverAddressFor(const BootpdConfig &config, const QList<std::uint32_t> &deviceAddresses,
                                              QString *reason);

// dnsmasq's arguments for the configuration, with our lease hook.
QStringList dnsmasqArguments(const BootpdConfig &config, const QString &leaseHook);

} // namespace standin
