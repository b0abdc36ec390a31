#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace standin {

// One entry of the DHCP server's lease database in the Mac layout:
//   {
//   	name=printer
//   	ip_address=192.168.50.100
//   	hw_address=1,0:1b:2:ab:c:d
//   	identifier=1,0:1b:2:ab:c:d
//   	lease=0x66a1b2c3
//   }
struct LeaseEntry {
    QString name;             // "" when the client gave none
    std::uint32_t address = 0;
    QByteArray hardwareAddress; // 6 octets
    QByteArray identifier;    // client identifier: type octet, then the rest
    std::uint32_t expiry = 0; // seconds since 1970
    bool operator==(const LeaseEntry &) const = default;
};

// A host name safe to write into the file: 1-63 letters, digits, "-", "_"
// and ".", so a "}" or a line break can never forge an entry.
bool isSafeLeaseName(const QString &name);

// "aa:bb:cc:dd:ee:ff" (one or two hex digits per octet) to its octets.
std::optional<QByteArray> parseHexOctets(const QString &text, int minCount, int maxCount);

// The lease dnsmasq's script is handed: "<mac> <ip> [name]" and the client
// identifier it passes on (hex octets, empty when the client sent none).
// None unless the client is Ethernet and the address a dotted quad. A name
// that is not safe is left out; without a usable identifier the hardware
// address stands in, typed as Ethernet. The expiry is left at 0.
std::optional<LeaseEntry> hookLease(const QStringList &args, const QString &clientId);

// Reads the entries the stand-ins wrote; an entry that is not complete and
// well formed is dropped.
QList<LeaseEntry> parseLeaseFile(const QByteArray &text);
QByteArray formatLeaseFile(const QList<LeaseEntry> &entries);

// One line of dnsmasq's lease database, as its --dhcp-script "init" expects:
// "<expiry> <mac> <address> <name or *> <client id or *>".
QByteArray dnsmasqLeaseLine(const LeaseEntry &entry);

} // namespace standin
