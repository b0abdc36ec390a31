#pragma once

#include "discovery/MDNSResolver.h"
#include "discovery/ScanPlan.h"
#include "discovery/ScannedDevice.h"
#include "discovery/VendorDatabase.h"
#include "platform/InterfaceAddresses.h"
#include "platform/ReverseNames.h"
#include "platform/ToolRunner.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the neighbour table showed for a plan once its probes had run.
struct ARPSnapshot {
    QList<ScannedDevice> devices; // one per plan address in the table
    // Address -> its MAC addresses (sorted), for addresses claimed by two or more.
    QMap<QString, QStringList> duplicateIPAddresses;
    // This machine's address on the scanned interface -> the MAC addresses of
    // other devices using it (sorted); at most one key.
    QMap<QString, QStringList> localIPConflicts;

    bool operator==(const ARPSnapshot &) const = default;
};

// Reads the system's ARP table (the arp tool) for a plan and identifies what
// it holds: MAC address, manufacturer and name of every address, addresses
// answered by two MAC addresses, and other devices using this machine's own
// address. Keeps no state; called from the scan's background thread.
class ARPReader {
public:
    static inline const QString arpTool = QStringLiteral("/usr/sbin/arp");
    // The tool reads the table and checks this machine's own address (about
    // a second); a tool that takes longer than this is stopped.
    static constexpr int toolTimeoutMs = 10000;
    // Name look-ups mostly wait, so they run this many at once.
    static constexpr int lookupWidth = 32;

    // One usable line of the tool's output.
    struct TableLine {
        QString address;
        std::optional<QString> macAddress; // canonical; none when the tool's text is not a MAC address

        bool operator==(const TableLine &) const = default;
    };

    ARPReader(std::shared_ptr<platform::ToolRunner> tools, std::shared_ptr<platform::InterfaceAddressSource> addresses,
              MDNSResolver multicast, std::shared_ptr<platform::ReverseNameResolver> reverseNames,
              std::shared_ptr<VendorDatabase> vendors);

    // Runs the tool ("-an", then "-i" and the plan's interface when it has
    // one) and builds the snapshot; the empty snapshot when the tool cannot
    // run, times out or prints something that is not UTF-8. Blocking.
    ARPSnapshot snapshot(const ScanPlan &plan) const;

    // Six ":"-separated hex numbers of at most FF, as "00:1B:2C:3D:4E:5F".
    static std::optional<QString> normalisedMAC(QStringView text);

    // The lines of the tool's output that name a plan address with a
    // resolved hardware address, in output order; none when the output is
    // not UTF-8. Pure: takes any bytes.
    static std::optional<QList<TableLine>> parseOutput(const QByteArray &output, const QSet<QString> &planAddresses);
    static std::optional<TableLine> parseLine(QStringView line, const QSet<QString> &planAddresses);

    // This machine's IPv4 address and MAC address on a link.
    std::optional<QString> localIPv4Address(const QString &interfaceName) const;
    std::optional<QString> localHardwareAddress(const QString &interfaceName) const;

    // The system resolver's name for an address (reverse DNS); none when it
    // knows none or the name holds control characters.
    std::optional<QString> reverseName(const QString &address) const;

private:
    std::optional<QString> deviceName(const QString &address, const std::optional<QString> &interfaceName) const;

    std::shared_ptr<platform::ToolRunner> m_tools;
    std::shared_ptr<platform::InterfaceAddressSource> m_addresses;
    MDNSResolver m_multicast;
    std::shared_ptr<platform::ReverseNameResolver> m_reverseNames;
    std::shared_ptr<VendorDatabase> m_vendors;
};
