#pragma once

// The network of the discovery lab tests and benchmark, inside a netlab:
// one Ethernet segment (a switch) with this machine on en5 (192.0.2.10/24)
// and these devices:
//
//   192.0.2.20  listens on 22, 80 and 8443; named "cam-20.local" by its
//               multicast DNS responder; MAC of a 24-bit block
//   192.0.2.30  refuses every port; named "printer-30.lab.example" by the
//               name server it runs (reverse DNS); MAC of a 28-bit block
//   192.0.2.40  answers ARP but drops all TCP
//   192.0.2.50  refuses every port; locally administered MAC
//   192.0.2.60  listens on 443; MAC of a 36-bit block
//   192.0.2.10  a second device holding this machine's own address
//
// The mac namespace's resolver points at 192.0.2.30.

#include "NetLab.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace discoverylab {

inline const QString ownAddress = QStringLiteral("192.0.2.10");
inline const QString ownMac = QStringLiteral("00:1E:FC:00:00:0A");

struct Device {
    QString address;
    QString mac;                // canonical
    QList<quint16> openPorts;   // ascending
    QString hostname;           // empty: none
    QString manufacturer;       // by the Debian ieee-data registries
};

// The devices a scan of 192.0.2.1-254 over en5 finds, ascending (this
// machine's own address is listed with its own MAC; it refuses every port).
QList<Device> expectedDevices();
// The conflicting device's MAC.
inline const QString conflictMac = QStringLiteral("00:22:72:00:00:10");

// A `labpeer` process inside a peer namespace, stopped when it goes.
class LabPeer {
public:
    LabPeer() = default;
    ~LabPeer();
    LabPeer(const LabPeer &) = delete;
    LabPeer &operator=(const LabPeer &) = delete;

    // Starts `labpeer args...` inside ns and waits until it listens.
    bool start(const QString &ns, const QStringList &args);

private:
    QProcess m_process;
};

class Lab {
public:
    // Builds the segment and starts every device; false (with a warning)
    // when anything fails.
    bool build();

private:
    bool addDevice(const QString &name, const QString &address, const QString &mac);

    QString m_switch;
    std::vector<std::unique_ptr<LabPeer>> m_peers;
    std::unique_ptr<netlab::NameServer> m_nameServer;
};

} // namespace discoverylab
