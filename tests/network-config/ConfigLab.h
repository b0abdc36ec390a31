#pragma once

// The configuration lab shared by the namespace tests of the configurator
// and its views: en5 wired to a "router" peer at 192.0.2.1/24 whose dnsmasq
// hands out 192.0.2.50 to .60; the machine starts on DHCP with a lease.

#include "NetLab.h"

#include "platform/ToolRunner.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace configlab {

inline const QString ethernet = QStringLiteral("Ethernet");
inline const QRegularExpression leased(QStringLiteral("^192\\.0\\.2\\.(5\\d|60)$"));

// Builds the lab; returns the peer's namespace, or "" (with a warning) on failure.
inline QString wireEthernet(netlab::DhcpServer &server)
{
    const QString peer = netlab::addPeer(QStringLiteral("router"));
    if (peer.isEmpty() || !netlab::addLink(QStringLiteral("en5"), peer, QStringLiteral("eth0"))
        || !netlab::ipIn(peer, {"addr", "add", "192.0.2.1/24", "dev", "eth0"})
        || !server.start(peer, QStringLiteral("eth0"), QStringLiteral("192.0.2.50"), QStringLiteral("192.0.2.60"),
                         QStringLiteral("192.0.2.1"))) {
        qWarning("configuration lab: could not wire en5 to a DHCP server");
        return QString();
    }
    const platform::ToolResult dhcp = platform::defaultToolRunner()->run(
        QStringLiteral("/usr/sbin/networksetup"), {QStringLiteral("-setdhcp"), ethernet});
    if (!dhcp.succeeded()) {
        qWarning("configuration lab: -setdhcp failed: %s", dhcp.standardError.constData());
        return QString();
    }
    return peer;
}

// The kernel's IPv4 addresses of en5, as `ip -4 -o addr` prints them.
inline QString kernelAddresses()
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {"-4", "-o", "addr", "show", "dev", "en5"});
    ip.waitForFinished();
    return QString::fromUtf8(ip.readAllStandardOutput());
}

} // namespace configlab
