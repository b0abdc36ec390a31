/*
 * Builds the routed ping and trace route lab as peer namespaces behind a router, and finds
 * processes by name in the test's own network namespace. build runs a chain of ip, sysctl and nft
 * commands in which the first failure returns false. It then starts dnsmasq in the router and
 * points the resolver at it. The destructor stops dnsmasq and removes the folder holding its rules
 * and pid file.
 */
#include "PingLab.h"

#include "NetLab.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace netlab {

namespace {

bool sysctlIn(const QString &ns, const QString &setting)
{
    return runIn(ns, {QStringLiteral("sysctl"), QStringLiteral("-qw"), setting});
}

// Returns the target of /proc/PID/ns/net, which is equal for two processes exactly when they share
// a network namespace, or an empty array if the link cannot be read; readlink adds no terminator,
// hence the explicit length.
QByteArray namespaceOf(const QString &pid)
{
    char target[128];
    const QByteArray link = QStringLiteral("/proc/%1/ns/net").arg(pid).toLatin1();
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

} // namespace

// build may stop before either member is set, hence both checks; dnsmasq is waited for before its
// QProcess is deleted.
PingLab::~PingLab()
{
    if (m_nameServer) {
        m_nameServer->kill();
        m_nameServer->waitForFinished();
        delete m_nameServer;
    }
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

bool PingLab::build()
{
    const QString routerNs = addPeer(QStringLiteral("router"));
    const QString farNs = addPeer(QStringLiteral("far"));
    const QString silentNs = addPeer(QStringLiteral("silent"));
    if (routerNs.isEmpty() || farNs.isEmpty() || silentNs.isEmpty())
        return false;
    const bool links = addLink(QStringLiteral("en5"), routerNs, QStringLiteral("eth0"))
        && ip({"addr", "add", macAddress + "/24", "dev", "en5"})
        && ip({"route", "add", "198.51.100.0/24", "via", router})
        && ip({"route", "add", "203.0.113.0/25", "via", router})
        && ipIn(routerNs, {"addr", "add", router + "/24", "dev", "eth0"});
    if (!links)
        return false;

    // Far and silent peers, each on a link of its own behind the router.
    const QString farSide = QStringLiteral("eth1");
    // The veth pair is made in the router namespace with its other end moved into far as eth0; far
    // routes back through the router and sends its ICMP errors without rate limit, so trace route
    // probes are not throttled there.
    const bool farLink = ipIn(routerNs, {"link", "add", farSide, "type", "veth", "peer", "name", "eth0", "netns", farNs})
        && ipIn(routerNs, {"addr", "add", "198.51.100.1/24", "dev", farSide})
        && ipIn(routerNs, {"link", "set", farSide, "up"})
        && ipIn(farNs, {"addr", "add", far + "/24", "dev", "eth0"})
        && ipIn(farNs, {"link", "set", "eth0", "up"})
        && ipIn(farNs, {"route", "add", "default", "via", "198.51.100.1"})
        && sysctlIn(farNs, QStringLiteral("net.ipv4.icmp_ratelimit=0"));
    const bool silentLink = ipIn(routerNs, {"link", "add", "eth2", "type", "veth", "peer", "name", "eth0", "netns", silentNs})
        && ipIn(routerNs, {"addr", "add", "203.0.113.1/25", "dev", "eth2"})
        && ipIn(routerNs, {"link", "set", "eth2", "up"})
        && ipIn(silentNs, {"addr", "add", silent + "/25", "dev", "eth0"})
        && ipIn(silentNs, {"link", "set", "eth0", "up"})
        && ipIn(silentNs, {"route", "add", "default", "via", "203.0.113.1"})
        && sysctlIn(silentNs, QStringLiteral("net.ipv4.icmp_echo_ignore_all=1"));
    if (!farLink || !silentLink)
        return false;

    // The blackhole route drops packets for blackHole without sending any ICMP error.
    if (!sysctlIn(routerNs, QStringLiteral("net.ipv4.ip_forward=1"))
        || !sysctlIn(routerNs, QStringLiteral("net.ipv4.icmp_ratelimit=0"))
        || !ipIn(routerNs, {"route", "add", "blackhole", blackHole + "/32"}))
        return false;

    QTemporaryDir folder;
    // Kept after the QTemporaryDir goes out of scope; m_folder is set at once so the destructor
    // removes the folder even if a later step fails.
    folder.setAutoRemove(false);
    if (!folder.isValid())
        return false;
    m_folder = folder.path();
    const QString rules = m_folder + QStringLiteral("/rules.nft");
    QFile ruleFile(rules);
    if (!ruleFile.open(QIODevice::WriteOnly))
        return false;
    // rejected lies inside silent's /25, so this forward-chain rule is what turns traffic for it
    // into host-unreachable errors instead of forwarding it on eth2.
    ruleFile.write("table ip corvanelab {\n"
                   "  chain forward {\n"
                   "    type filter hook forward priority 0; policy accept;\n"
                   "    ip daddr " + rejected.toLatin1() + " reject with icmp type host-unreachable\n"
                   "  }\n"
                   "}\n");
    ruleFile.close();
    if (!runIn(routerNs, {QStringLiteral("nft"), QStringLiteral("-f"), rules}))
        return false;

    m_nameServer = new QProcess;
    m_nameServer->setStandardOutputFile(QProcess::nullDevice());
    m_nameServer->setStandardErrorFile(QProcess::nullDevice());
    // With no config file, resolv.conf or hosts file, the two host records are the only names
    // dnsmasq answers, and only on the router address.
    if (!runIn(routerNs,
               {"dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--no-resolv", "--no-hosts",
                "--listen-address=" + router, "--bind-interfaces", "--port=53",
                "--host-record=" + farName + "," + far, "--host-record=silent.lab," + silent,
                "--pid-file=" + m_folder + "/dns.pid"},
               m_nameServer))
        return false;

    // The test and the tools it starts ask the router for names.
    if (!setNameServer(router)) {
        qWarning("pinglab: cannot point the resolver at the router");
        return false;
    }
    return true;
}

// Keeps numeric /proc entries whose comm, trimmed of its newline, equals name, skips zombies and
// compares namespaces; the kernel keeps at most 15 characters of comm, so a longer name matches
// nothing.
QList<qint64> processesHere(const QString &name)
{
    QList<qint64> pids;
    const QByteArray own = namespaceOf(QStringLiteral("self"));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (!comm.open(QIODevice::ReadOnly) || QString::fromUtf8(comm.readAll()).trimmed() != name)
            continue;
        // A zombie has let go of everything; it no longer runs.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // The state letter follows the closing parenthesis of the command name in stat.
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            continue;
        if (namespaceOf(entry) == own)
            pids << pid;
    }
    return pids;
}

} // namespace netlab
