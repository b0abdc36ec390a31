/*
 * Builds the discovery test network with the netlab helpers: a switch, this machine's en5 link
 * with its own address and MAC, and one peer namespace per device, each given a MAC and an address
 * and, for some, labpeer processes, nftables rules or a name server. Lab::build runs every step in
 * one short-circuit chain, so the first failing step skips all the ones after it. LabPeer wraps
 * one labpeer process and waits for its "ready" line. Lab keeps its peers and the name server as
 * members, so they last as long as the Lab. expectedDevices lists what a scan of this segment
 * should report, in address order.
 */
#include "DiscoveryLab.h"

#include "platform/TcpConnector.h"

#include <QThread>
#include <QtDebug>

namespace discoverylab {

// Entries ascend by address, and the first one is this machine itself. The twin namespace also
// holds ownAddress but gets no entry, so each address appears once. MACs here are upper case,
// while build() sets the same MACs in lower case.
QList<Device> expectedDevices()
{
    return {
        {ownAddress, ownMac, {}, {}, QStringLiteral("JSC \"MASSA-K\"")},
        {QStringLiteral("192.0.2.20"), QStringLiteral("F4:BD:9E:00:00:20"), {22, 80, 8443}, QStringLiteral("cam-20.local"),
         QStringLiteral("Cisco Systems, Inc")},
        {QStringLiteral("192.0.2.30"), QStringLiteral("20:85:93:B0:00:30"), {}, QStringLiteral("printer-30.lab.example"),
         QStringLiteral("IOG Products LLC")},
        {QStringLiteral("192.0.2.40"), QStringLiteral("00:D0:EF:00:00:40"), {}, {}, QStringLiteral("IGT")},
        {QStringLiteral("192.0.2.50"), QStringLiteral("0A:00:00:00:00:50"), {}, {},
         QStringLiteral("Private / randomised MAC")},
        {QStringLiteral("192.0.2.60"), QStringLiteral("8C:1F:64:46:00:60"), {443}, {},
         QStringLiteral("Solace Systems Inc.")},
    };
}

LabPeer::~LabPeer()
{
    // Only a running process is killed, and waitForFinished then reaps it so the child does not
    // outlive the QProcess.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool LabPeer::start(const QString &ns, const QStringList &args)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Errors from labpeer are forwarded to this process's stderr, so they show in the test output.
    if (!netlab::runIn(ns, QStringList{QStringLiteral(SONVALE_LABPEER)} + args, &m_process))
        return false;
    // It prints "ready" once it listens.
    while (!m_process.canReadLine()) {
        // Each wait lasts at most 5000 ms; a peer that stays silent that long, or exits, counts as
        // a failed start.
        if (!m_process.waitForReadyRead(5000))
            return false;
    }
    // Only the first line is checked, once trimmed of its newline.
    return m_process.readLine().trimmed() == "ready";
}

bool Lab::addDevice(const QString &name, const QString &address, const QString &mac)
{
    // An empty namespace name means addPeer failed, and the chain stops before the interface is
    // plugged.
    const QString ns = netlab::addPeer(name);
    return !ns.isEmpty() && netlab::plugPeerInto(m_switch, ns, QStringLiteral("eth0"))
        && netlab::ipIn(ns, {"link", "set", "eth0", "address", mac})
        && netlab::ipIn(ns, {"addr", "add", address + "/24", "dev", "eth0"});
}

bool Lab::build()
{
    m_switch = netlab::addSwitch(QStringLiteral("lan"));
    // Each peer goes into m_peers before it starts, so one that fails to start is still killed
    // when the Lab is destroyed.
    const auto started = [this](const QString &ns, const QStringList &args) {
        m_peers.push_back(std::make_unique<LabPeer>());
        return m_peers.back()->start(netlab::labName() + ns, args);
    };
    // In dropper, the nftables input chain drops every TCP packet while ARP still gets answered,
    // so probes of that device never get a reply. The twin namespace claims ownAddress with
    // conflictMac to create the address conflict.
    const bool ok = !m_switch.isEmpty() && netlab::plugMacInto(m_switch, QStringLiteral("en5"))
        && netlab::ip({"link", "set", "en5", "address", ownMac.toLower()})
        && netlab::ip({"addr", "add", ownAddress + "/24", "dev", "en5"})
        && addDevice("cam", "192.0.2.20", "f4:bd:9e:00:00:20") && started("cam", {"listen", "22", "80", "8443"})
        && started("cam", {"mdns", "--interface", "eth0", "20.2.0.192.in-addr.arpa=cam-20.local"})
        && addDevice("printer", "192.0.2.30", "20:85:93:b0:00:30")
        && addDevice("dropper", "192.0.2.40", "00:d0:ef:00:00:40")
        && netlab::runIn(netlab::labName() + "dropper", {"nft", "add", "table", "inet", "lab"})
        && netlab::runIn(netlab::labName() + "dropper",
                         {"nft", "add", "chain", "inet", "lab", "input",
                          "{ type filter hook input priority 0; policy accept; }"})
        && netlab::runIn(netlab::labName() + "dropper",
                         {"nft", "add", "rule", "inet", "lab", "input", "meta", "l4proto", "tcp", "drop"})
        && addDevice("private", "192.0.2.50", "0a:00:00:00:00:50")
        && addDevice("block36", "192.0.2.60", "8c:1f:64:46:00:60") && started("block36", {"listen", "443"})
        && addDevice("twin", ownAddress, discoverylab::conflictMac.toLower());
    if (!ok) {
        qWarning("discovery lab: cannot build the segment");
        return false;
    }
    m_nameServer = std::make_unique<netlab::NameServer>();
    if (!m_nameServer->start(netlab::labName() + "printer", QStringLiteral("192.0.2.30"),
                             {QStringLiteral("printer-30.lab.example,192.0.2.30")},
                             QStringLiteral("2.0.192.in-addr.arpa"))
        || !netlab::setNameServer(QStringLiteral("192.0.2.30"))) {
        qWarning("discovery lab: cannot start the name server");
        return false;
    }
    // Ready once it takes connections on port 53.
    platform::SystemTcpConnector connector;
    // Up to 50 tries, each a 200 ms connect over en5 followed by a 100 ms pause, so roughly 15 s
    // before giving up.
    for (int i = 0; i < 50; ++i) {
        if (connector.connect(QStringLiteral("192.0.2.30"), 53, 200, QStringLiteral("en5")).open)
            return true;
        QThread::msleep(100);
    }
    qWarning("discovery lab: the name server does not answer");
    return false;
}

} // namespace discoverylab
