#pragma once

// What Device Rescue's lab tests share: the state of the mac namespace a
// rescue may change, a device that asks for a lease, web servers in peers.

#include <QMap>
#include <QString>
#include <QStringList>

class QProcess;

namespace rescuelab {

// The rescue lab's two peers.
struct Peers {
    QString device; // behind en5, eth0 with MAC 00:40:8c:12:34:56 (a maker the registries know)
    QString uplink; // behind en0, eth0 on <wifiNetwork>.1/24
};
// Builds it: en5 is the service "Ethernet" (Manual 192.0.2.9/24), en0 the
// service "Wi-Fi" on <wifiNetwork>.10/24 with its default route through the
// uplink and the name server <wifiNetwork>.53. Empty peers on failure.
Peers buildLab(const QString &uplinkName, const QString &wifiNetwork);
// Back to an empty mac namespace with no ruleset and forwarding off.
void tearDown();

// Everything a rescue may change in the mac namespace, to compare before
// and after: addresses, routes, forwarding flags, the nftables ruleset and
// the processes of the namespace (other than this one and zombies).
struct HostState {
    QString addresses;
    QString routes;
    QString forwarding;
    QString ruleset;
    QStringList processes;
    bool operator==(const HostState &) const = default;
};
HostState hostState();

// Standard output of a command in the mac namespace.
QString output(const QStringList &command);
QString readText(const QString &path);

// The device in namespace ns asks for a lease on its eth0 with busybox
// udhcpc, sending the host name, and takes the address and default route as
// a real one would. Returns "address router dns..." or "" when no lease came.
// folder holds the client's script and result.
QString requestLease(const QString &ns, const QString &folder, const QString &hostname);

// busybox httpd on port 80 inside ns, serving folder; files maps names
// (e.g. "index.html", "cgi-bin/whoami") to contents (a cgi-bin file is made
// executable).
bool startWebServer(const QString &ns, const QString &folder, const QMap<QString, QByteArray> &files, QProcess &process);

// The whole HTTP answer of a GET of path from inside ns, or "" when none came.
QString httpGet(const QString &ns, const QString &address, int seconds, const QString &path = QStringLiteral("/"));

} // namespace rescuelab
