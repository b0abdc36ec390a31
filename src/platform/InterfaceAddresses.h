#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// One entry of the system's interface-address list, as getifaddrs gives it.
// Address and netmask are the numeric host renderings (getnameinfo with
// NI_NUMERICHOST); absent when there is none or it cannot be rendered.
// The link-level entry of a link (family AF_PACKET, the Mac's AF_LINK)
// carries the link's hardware address instead.
struct InterfaceAddressEntry {
    QString name;
    unsigned int flags = 0;   // IFF_* flags
    int family = -1;          // AF_* of the address, -1 when the entry has none
    std::optional<QString> address;
    std::optional<QString> netmask;
    std::optional<QByteArray> hardwareAddress; // AF_PACKET entries: the link's address bytes
};

class InterfaceAddressSource {
public:
    virtual ~InterfaceAddressSource() = default;
    // Every entry in system order; empty when the list cannot be read.
    virtual QList<InterfaceAddressEntry> entries() const = 0;
};

class SystemInterfaceAddresses final : public InterfaceAddressSource {
public:
    QList<InterfaceAddressEntry> entries() const override;
};

std::shared_ptr<InterfaceAddressSource> defaultInterfaceAddresses();

} // namespace platform
