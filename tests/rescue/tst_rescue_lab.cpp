/*
 * Runs the rescue start and stop scripts end to end inside a network lab, then checks that the
 * host returns to the state it had before. Each test builds a fresh lab in init, which also sets
 * en0's per-link forwarding flag to 1. cleanup stops the extra DHCP server and both web servers,
 * tears the lab down and drops the stored session record. The start helper reads what a real start
 * reads, in the same order, then runs the privileged start command; sessionFor turns that outcome
 * into the record that a stop consumes. Tests then call stopAndRestore or restoreNetwork and
 * compare hostState snapshots taken before and after.
 */
#include "FakePlatform.h"
#include "MemoryUserDefaults.h"
#include "NetLab.h"
#include "RescueLab.h"

#include "discovery/SocketProbe.h"
#include "discovery/VendorDatabase.h"
#include "platform/HostPaths.h"
#include "platform/TcpConnector.h"
#include "platform/ToolRunner.h"
#include "rescue/RescueCommandRunner.h"
#include "rescue/RescueConfiguration.h"
#include "rescue/RescueDHCPProposal.h"
#include "rescue/RescueDHCPService.h"
#include "rescue/RescueDHCPSession.h"
#include "rescue/RescueFiles.h"
#include "rescue/RescueLeaseReader.h"
#include "rescue/RescueLeaseWatcher.h"
#include "rescue/RescueScripts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>


using rescuelab::HostState;
using rescuelab::hostState;
using rescuelab::httpGet;
using rescuelab::output;
using rescuelab::readText;

// Device Rescue's own start and stop scripts run for real, through the real
// runners and the stand-ins, in the lab: en5 is the rescue link to a
// "device" (busybox udhcpc and a web server), en0 the Wi-Fi link to a "net"
// peer with a web server and no route back to the rescue subnet.
class RescueLabTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rescueSharesAndStopRestoresEverything();
    void tamperedRecordIsRefused();
    void missingEthernetLinkAtStopFails();
    void secondDhcpServerFailsTheStartAndRollsBack();
    void filterThatCannotBeEnabledFailsTheStart();
    void plantedSessionFolderFailsTheStart();
    void rollbackStopsOnlyItsOwnServer_data();
    void rollbackStopsOnlyItsOwnServer();

private:
    std::optional<RescueDHCPProposal> proposal(bool sharing) const;
    // What a start read and made, and how its script ended.
    struct Start {
        // Session names from RescueFiles::make; left default when an earlier read fails, because
        // start fills it only after both reads succeed.
        RescueFiles files;
        // The Ethernet service as it was before the start; rollback and stop restore from it.
        NetworkSnapshot previous;
        std::optional<int> previousForwarding; // only when sharing
        // Name servers of the sharing link; stays empty without sharing, since only the sharing
        // branch of start fills it.
        QStringList dns;
        // Empty on success; otherwise the first failing step's error, and the fields that step
        // would have filled keep their defaults.
        RescueFailure failure;
    };
    // Reads what a start reads, writes the configuration and runs the start script.
    Start start(const RescueDHCPProposal &proposal);
    // Uses 0 for the forwarding value when none was kept, and 0 for the process id when the pid
    // file cannot be read.
    static RescueDHCPSession sessionFor(const RescueDHCPProposal &proposal, const Start &started);
    // Runs the device's DHCP client as "lab-camera" and returns the lease line, whose layout the
    // main test parses as address, router, then name servers.
    QString requestLease() { return rescuelab::requestLease(m_device, m_files.path(), QStringLiteral("lab-camera")); }
    bool startWebServer(const QString &ns, const QString &text, QProcess &process)
    {
        return rescuelab::startWebServer(ns, m_files.filePath(ns), {{QStringLiteral("index.html"), text.toUtf8()}}, process);
    }

    // Holds the per-session folders that start creates and that the checks in stop compare
    // against.
    QString sessions() const { return netlab::stateFolder() + QStringLiteral("/device-rescue"); }
    // The lease file that the lease reader polls.
    QString leaseFile() const { return netlab::stateFolder() + QStringLiteral("/dhcpd_leases"); }

    QString m_device;
    QString m_net;
    // Shared with the runner and passed to rescueProposal, so the kinds set in initTestCase reach
    // both.
    std::shared_ptr<fakes::FakeFieldLinks> m_links = std::make_shared<fakes::FakeFieldLinks>();
    std::unique_ptr<RescueCommandRunner> m_runner;
    // In-memory defaults; the key "RescueDHCPSession" holds the encoded session the way a running
    // app would keep it.
    fakes::MemoryUserDefaults m_defaults;
    // Holds the web roots and the file that the tampered-record test must leave untouched.
    QTemporaryDir m_files;
    QProcess m_deviceWeb;
    QProcess m_netWeb;
    // A second DHCP server on the device side; stopped in every cleanup, whether or not a test
    // started it.
    netlab::DhcpServer m_otherServer;
};

// Runs once: the runner and the links outlive every test, while the lab itself is rebuilt per
// test.
void RescueLabTest::initTestCase()
{
    QVERIFY(m_files.isValid());
    // en0 must be marked Wi-Fi before any proposal is built, because rescueProposal is given these
    // links.
    m_links->kinds.insert(QStringLiteral("en0"), platform::FieldLinks::Kind::wifi);
    // Tools are resolved under the host root fixed at build time.
    auto tools = std::make_shared<platform::ProcessToolRunner>(platform::HostPaths(QStringLiteral(SONVALE_HOST_ROOT)));
    m_runner = std::make_unique<RescueCommandRunner>(tools, m_links);
}

void RescueLabTest::init()
{
    // The uplink peer sits on 198.51.100.x, the subnet the sharing plan puts en0 on.
    const rescuelab::Peers peers = rescuelab::buildLab(QStringLiteral("net"), QStringLiteral("198.51.100"));
    m_device = peers.device;
    m_net = peers.uplink;
    QVERIFY(!m_device.isEmpty() && !m_net.isEmpty());
    // One link forwards on its own: the stop must put exactly that back.
    QFile flag(QStringLiteral("/proc/sys/net/ipv4/conf/en0/forwarding"));
    // A write of exactly two bytes ("1\n") confirms the flag took the value that the stop must
    // restore.
    QVERIFY(flag.open(QIODevice::WriteOnly) && flag.write("1\n") == 2);
}

void RescueLabTest::cleanup()
{
    m_otherServer.stop();
    for (QProcess *web : {&m_deviceWeb, &m_netWeb}) {
        // Kill and wait, so no web server from this test survives into the teardown or the next
        // test.
        web->kill();
        web->waitForFinished();
    }
    rescuelab::tearDown();
    // Removes the stored record, so no test starts with one left by another.
    m_defaults.remove(QStringLiteral("RescueDHCPSession"));
}

std::optional<RescueDHCPProposal> RescueLabTest::proposal(bool sharing) const
{
    std::optional<RescueSharingPlan> plan;
    if (sharing)
        plan = RescueSharingPlan{QStringLiteral("en0"), QStringLiteral("Lab Wi-Fi"), QStringLiteral("198.51.100.10"),
                                 QStringLiteral("255.255.255.0")};
    return rescueProposal(false, NetworkService{QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5")},
                          QStringLiteral("192.168.50.1"), QStringLiteral("255.255.255.0"), QStringLiteral("192.168.50.100"),
                          QStringLiteral("192.168.50.150"), 1, plan, *m_links);
}

RescueLabTest::Start RescueLabTest::start(const RescueDHCPProposal &proposal)
{
    Start started;
    // Read first: any failure here ends the start before anything is read or made.
    const RescueResult<int> forwarding = m_runner->currentForwarding();
    if (!forwarding.ok()) {
        started.failure = forwarding.error;
        return started;
    }
    if (proposal.sharing) {
        // Forwarding and DNS are kept only when sharing, so a non-sharing start leaves
        // previousForwarding empty and dns empty.
        started.previousForwarding = *forwarding.value;
        started.dns = m_runner->dnsServers(proposal.sharing->device);
    }
    const RescueResult<NetworkSnapshot> snapshot = m_runner->readSnapshot(proposal.service.name);
    if (!snapshot.ok()) {
        started.failure = snapshot.error;
        return started;
    }
    started.previous = *snapshot.value;
    // The session names are made only after both reads succeed.
    started.files = RescueFiles::make(sessions());
    // The configuration text is built from the proposal and the DNS list read above, so an empty
    // list reaches it unchanged when not sharing.
    started.failure = m_runner->runPrivileged(
        RescueScripts::startCommand(proposal, started.files, sessions(), rescueConfiguration(proposal, started.dns)));
    return started;
}

RescueDHCPSession RescueLabTest::sessionFor(const RescueDHCPProposal &proposal, const Start &started)
{
    // The empty argument between dns and files is passed as-is; the process id comes from the pid
    // file the start script wrote.
    return RescueDHCPService::makeSession(proposal, started.previous, started.previousForwarding.value_or(0), started.dns,
                                          {}, started.files,
                                          RescueCommandRunner::readProcessID(started.files.pid).value.value_or(0));
}

void RescueLabTest::rescueSharesAndStopRestoresEverything()
{
    // The maker lookup below needs this CSV, so the test is skipped instead of failing without it.
    if (!QFile::exists(QStringLiteral("/usr/share/ieee-data/oui.csv")))
        QSKIP("ieee-data is not installed (scripts/install-deps installs it)");
    QVERIFY(startWebServer(m_device, QStringLiteral("device page"), m_deviceWeb));
    QVERIFY(startWebServer(m_net, QStringLiteral("internet page"), m_netWeb));
    // Snapshot taken after the web servers start, so their processes appear both before and after
    // the rescue.
    const HostState before = hostState();
    const QVariant storedBefore = m_defaults.value(QStringLiteral("RescueDHCPSession"));

    const auto rescue = proposal(true);
    QVERIFY(rescue);
    const Start started = start(*rescue);
    QVERIFY2(!started.failure, qPrintable(started.failure ? started.failure->message : QString()));
    QCOMPARE(started.previous.mode, NetworkSnapshot::Mode::manual);
    // The value read before the start is 0 here, even though init set en0's own flag to 1.
    QCOMPARE(started.previousForwarding, std::optional<int>(0));
    const QStringList &dns = started.dns;
    QVERIFY(dns.contains(QStringLiteral("198.51.100.53")));
    const RescueFiles &files = started.files;

    const RescueDHCPSession session = sessionFor(*rescue, started);
    // Above 1 rules out the 0 that sessionFor substitutes when the pid file cannot be read.
    QVERIFY(session.processID > 1);
    QVERIFY(m_runner->isExpectedProcess(session.processID, files.configuration, QStringLiteral("en5")));
    // An empty result means the record matches its files and folder under the sessions path.
    QVERIFY(!m_runner->checkSession(session, sessions()));
    m_defaults.setValue(QStringLiteral("RescueDHCPSession"), encodeSession(session));

    // The session's files are root's, in a folder of their own.
    struct stat folder {};
    QCOMPARE(::lstat(QFile::encodeName(files.folder).constData(), &folder), 0);
    // The folder must be a real directory (lstat does not follow links), owned by root, with mode
    // exactly 0755.
    QVERIFY(S_ISDIR(folder.st_mode) && folder.st_uid == 0 && (folder.st_mode & 0777) == 0755);
    for (const QString &path : {files.configuration, files.pid, files.log, files.pfToken}) {
        struct stat info {};
        // Each file must be a regular root-owned file with no group or other write bit (mask 022).
        QVERIFY2(::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0
                     && !(info.st_mode & 022),
                 qPrintable(path));
    }
    QVERIFY(output({"ip", "-4", "addr", "show", "dev", "en5"}).contains(QStringLiteral("inet 192.168.50.1/24")));
    const QString running = hostState().processes.join(u'\n');
    QVERIFY2(running.contains(QStringLiteral("/usr/libexec/bootpd -D -d -f ") + files.configuration + QStringLiteral(" -i en5"))
                 && running.contains(QStringLiteral("dnsmasq --keep-in-foreground")),
             qPrintable(running));
    // Turned on by the sharing start; the stop must bring back the value in before.forwarding.
    QCOMPARE(readText(QStringLiteral("/proc/sys/net/ipv4/ip_forward")).trimmed(), QStringLiteral("1"));

    // The device gets a lease from the pool with this machine as router and
    // the Wi-Fi name servers.
    const QString lease = requestLease();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^192\\.168\\.50\\.(\\d+) 192\\.168\\.50\\.1 (.*)$")).match(lease);
    QVERIFY2(match.hasMatch(), qPrintable(lease));
    const int host = match.captured(1).toInt();
    QVERIFY(host >= 100 && host <= 150);
    // The lease must carry the same servers, in the same order, as those read from the Wi-Fi link.
    QCOMPARE(match.captured(2).split(u' ', Qt::SkipEmptyParts), dns);
    const QString deviceAddress = lease.section(u' ', 0, 0);

    // Within one poll the watcher lists it with its MAC, port and maker.
    auto vendors = std::make_shared<VendorDatabase>();
    QFile oui(QStringLiteral("/usr/share/ieee-data/oui.csv"));
    QVERIFY(oui.open(QIODevice::ReadOnly));
    vendors->replace({{QString::fromUtf8(oui.readAll()), 6}});
    auto reader = std::make_shared<RescueLeaseReader>(leaseFile(), std::make_shared<SocketProbe>(), vendors);
    RescueLeaseWatcher watcher(reader);
    QSignalSpy polled(&watcher, &RescueLeaseWatcher::leasesChanged);
    watcher.watch(session);
    // Waits up to 10 seconds for the first leasesChanged signal.
    QTRY_COMPARE_WITH_TIMEOUT(polled.size(), 1, 10000);
    QCOMPARE(watcher.leases().size(), 1);
    const RescueLease shown = watcher.leases().first();
    QCOMPARE(shown.address, deviceAddress);
    QCOMPARE(shown.macAddress, std::optional<QString>(QStringLiteral("00:40:8C:12:34:56")));
    QCOMPARE(shown.hostname, std::optional<QString>(QStringLiteral("lab-camera")));
    QCOMPARE(shown.manufacturer, std::optional<QString>(QStringLiteral("AXIS COMMUNICATIONS AB")));
    // A probe result is required before checking its ports; port 80 is open because the device web
    // server started above.
    QVERIFY(shown.probe);
    QCOMPARE(shown.probe->openPorts, QList<quint16>{80});
    QVERIFY(!shown.needsReconnect);
    // Stopped before the network is torn down, so no further poll runs against a stopped session.
    watcher.stop();

    // The device reaches the net server through NAT (the net peer has no
    // route back to the rescue subnet).
    QVERIFY2(httpGet(m_device, QStringLiteral("198.51.100.1"), 5).endsWith(QStringLiteral("\r\n\r\ninternet page")),
             qPrintable(httpGet(m_device, QStringLiteral("198.51.100.1"), 5)));
    // A host on the Wi-Fi side routing through this machine cannot reach it.
    QVERIFY(netlab::ipIn(m_net, {"route", "add", "192.168.50.0/24", "via", "198.51.100.10"}));
    // An empty reply within 2 seconds shows that inbound traffic to the rescue subnet is not
    // forwarded.
    QCOMPARE(httpGet(m_net, deviceAddress, 2), QString());
    // Removed again, so the net peer is left as the lab built it.
    QVERIFY(netlab::ipIn(m_net, {"route", "del", "192.168.50.0/24"}));

    // Stop puts everything back.
    const RescueFailure stopped = m_runner->stopAndRestore(session, sessions());
    QVERIFY2(!stopped, qPrintable(stopped ? stopped->message : QString()));
    // Dropped as an app would after a clean stop, so the stored value matches what it was before.
    m_defaults.remove(QStringLiteral("RescueDHCPSession"));
    const HostState after = hostState();
    QCOMPARE(after.addresses, before.addresses);
    QCOMPARE(after.routes, before.routes);
    QCOMPARE(after.forwarding, before.forwarding);
    QCOMPARE(after.ruleset, before.ruleset);
    QCOMPARE(after.processes, before.processes);
    QCOMPARE(m_defaults.value(QStringLiteral("RescueDHCPSession")), storedBefore);
    // The configuration, pid and token files are removed, while the log is kept.
    QVERIFY(!QFile::exists(files.configuration) && !QFile::exists(files.pid) && !QFile::exists(files.pfToken));
    QVERIFY(QFile::exists(files.log));
}

void RescueLabTest::tamperedRecordIsRefused()
{
    // A stored record whose pid file points outside its session folder.
    const QString target = m_files.filePath(QStringLiteral("precious"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("keep me\n") == 8);
    file.close();
    const HostState before = hostState();
    const auto rescue = proposal(false);
    QVERIFY(rescue);
    Start made;
    made.files = RescueFiles::make(sessions());
    made.previous = {QStringLiteral("Ethernet"), NetworkSnapshot::Mode::dhcp, {}, {}, {}, {}};
    // The record's other files come from a fresh make, so only the pid path is out of place.
    RescueDHCPSession record = sessionFor(*rescue, made);
    record.processID = 4321;
    record.pidPath = target;

    const RescueFailure failure = m_runner->stopAndRestore(record, sessions());
    QVERIFY(failure);
    QCOMPARE(failure->message, QStringLiteral("Device Rescue did not stop, and nothing was changed: the saved session "
                                              "cannot be used (its files are not Device Rescue's own)."));
    // The refusal happens before any step, so neither the target nor the host state changes.
    QCOMPARE(readText(target), QStringLiteral("keep me\n"));
    QCOMPARE(hostState(), before);
}

void RescueLabTest::missingEthernetLinkAtStopFails()
{
    const auto rescue = proposal(false);
    QVERIFY(rescue);
    const Start started = start(*rescue);
    QVERIFY2(!started.failure, qPrintable(started.failure ? started.failure->message : QString()));
    const RescueDHCPSession session = sessionFor(*rescue, started);
    m_defaults.setValue(QStringLiteral("RescueDHCPSession"), encodeSession(session));

    // The adapter is pulled out.
    QVERIFY(netlab::ip({"link", "del", "en5"}));
    const RescueFailure stopped = m_runner->stopAndRestore(session, sessions());
    QVERIFY(stopped);
    QCOMPARE(stopped->message,
             QStringLiteral("Device Rescue did not stop, and nothing was changed: the service “Ethernet” is not on en5 now."));
    // A failed stop leaves the stored record exactly as it was, so a later stop can be tried
    // again.
    QCOMPARE(m_defaults.value(QStringLiteral("RescueDHCPSession")).toByteArray(), encodeSession(session));

    // The stop script itself ends with its failing step's status and text,
    // not with that of its last removal.
    const RescueFailure script = m_runner->runPrivileged(RescueScripts::stopAndRestoreCommand(session));
    QVERIFY(script);
    QVERIFY2(script->message.contains(QStringLiteral("Ethernet is not a recognized network service.")), qPrintable(script->message));
    QVERIFY(!QFile::exists(started.files.pid)); // every step ran
}

void RescueLabTest::secondDhcpServerFailsTheStartAndRollsBack()
{
    // The venue's own router answers on the cable.
    QVERIFY(netlab::ipIn(m_device, {"addr", "add", "192.0.2.1/24", "dev", "eth0"}));
    QVERIFY(m_otherServer.start(m_device, QStringLiteral("eth0"), QStringLiteral("192.0.2.50"), QStringLiteral("192.0.2.60"),
                                QStringLiteral("192.0.2.1"), false));
    // Gives the second server time to start listening before the start probes the link.
    QTest::qWait(300);
    const HostState before = hostState();
    const auto rescue = proposal(true);
    QVERIFY(rescue);
    const Start started = start(*rescue);
    QVERIFY(started.failure);
    const QString message = started.failure->message;
    QVERIFY2(message.startsWith(QStringLiteral("The DHCP server stopped as soon as it started: ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("another DHCP server (192.0.2.1) answers on en5")), qPrintable(message));

    // Rolls back with exactly what the failed start read, including any kept forwarding value.
    const RescueFailure rollback =
        m_runner->restoreNetwork(started.previous, started.files, QStringLiteral("en5"), started.previousForwarding);
    QVERIFY2(!rollback, qPrintable(rollback ? rollback->message : QString()));
    QCOMPARE(hostState(), before);
    QVERIFY(!QFile::exists(started.files.pid));
}

void RescueLabTest::filterThatCannotBeEnabledFailsTheStart()
{
    // Where the packet filter cannot keep its enable token, enabling fails
    // and the token file stays empty: the start must fail, not run without NAT.
    const QString key = QString::number(QFileInfo(QStringLiteral("/proc/self/ns/net")).symLinkTarget().section(u'[', 1).section(u']', 0, 0).toULongLong());
    // Puts a directory where the token file would go, so the token cannot be written there.
    QVERIFY(QDir().mkpath(netlab::stateFolder() + QStringLiteral("/pf-%1.json").arg(key)));
    const HostState before = hostState();
    const auto rescue = proposal(true);
    const Start started = start(*rescue);
    QVERIFY(started.failure);
    QVERIFY2(started.failure->message.endsWith(QStringLiteral("The macOS firewall rules could not be loaded for internet sharing.")),
             qPrintable(started.failure->message));
    // The rollback itself must still succeed after the failed enable.
    QVERIFY(!m_runner->restoreNetwork(started.previous, started.files, QStringLiteral("en5"), started.previousForwarding));
    HostState after = hostState();
    // Our table was created and is left empty by the rollback; nothing else differs.
    QCOMPARE(after.addresses, before.addresses);
    QCOMPARE(after.forwarding, before.forwarding);
    QCOMPARE(after.processes, before.processes);
    // Routes are not compared; what matters is that no translation rule is left in the ruleset.
    QVERIFY(!after.ruleset.contains(QStringLiteral("masquerade")));
}

void RescueLabTest::plantedSessionFolderFailsTheStart()
{
    const HostState before = hostState();
    const auto rescue = proposal(false);
    // Someone made the next session's folder beforehand: the start refuses
    // it before anything changes.
    const RescueFiles planted = RescueFiles::make(sessions());
    QVERIFY(QDir().mkpath(planted.folder));
    const RescueFailure failure = m_runner->runPrivileged(
        RescueScripts::startCommand(*rescue, planted, sessions(), rescueConfiguration(*rescue, {})));
    QVERIFY(failure);
    // Text of the mkdir error for an existing path, which the script reports.
    QVERIFY2(failure->message.contains(QStringLiteral("File exists")), qPrintable(failure->message));
    QCOMPARE(hostState(), before);
    // Fails before the configuration is written, and the host state is unchanged.
    QVERIFY(!QFile::exists(planted.configuration));
}

void RescueLabTest::rollbackStopsOnlyItsOwnServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("stopped");
    // What the pid file names: another program, a bootpd of another
    // configuration, a bootpd of this configuration on another link, and
    // (the one it stops) a bootpd of this configuration on this link.
    QTest::newRow("another program") << "other" << false;
    QTest::newRow("another configuration") << "configuration" << false;
    QTest::newRow("another link") << "link" << false;
    QTest::newRow("its own server") << "own" << true;
}

void RescueLabTest::rollbackStopsOnlyItsOwnServer()
{
    QFETCH(QString, kind);
    QFETCH(bool, stopped);
    const RescueFiles files = RescueFiles::make(sessions());
    QVERIFY(QDir().mkpath(files.folder));
    // With sh -c, words after the command string become $0 and its arguments, so they show on the
    // command line while the shell only sleeps.
    QStringList decoy{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("sleep 30")};
    if (kind == QStringLiteral("configuration"))
        decoy << "/usr/libexec/bootpd" << "-D" << "-d" << "-f" << files.folder + "/bootpd-other.plist" << "-i" << "en5";
    else if (kind == QStringLiteral("link"))
        decoy << "/usr/libexec/bootpd" << "-D" << "-d" << "-f" << files.configuration << "-i" << "en6";
    else if (kind == QStringLiteral("own"))
        decoy << "/usr/libexec/bootpd" << "-D" << "-d" << "-f" << files.configuration << "-i" << "en5";
    QProcess process;
    process.start(decoy.first(), decoy.mid(1));
    QVERIFY(process.waitForStarted());
    QFile pid(files.pid);
    QVERIFY(pid.open(QIODevice::WriteOnly));
    // Writes the decoy's pid where a real server's pid file would be.
    pid.write(QByteArray::number(process.processId()) + '\n');
    pid.close();

    const RescueResult<NetworkSnapshot> previous = m_runner->readSnapshot(QStringLiteral("Ethernet"));
    QVERIFY(previous.ok());
    // No forwarding value is passed, as in a start without sharing; the rollback must succeed in
    // every row.
    QVERIFY(!m_runner->restoreNetwork(*previous.value, files, QStringLiteral("en5"), std::nullopt));
    // Finishing within 500 ms counts as stopped by the rollback; only the "own" row expects it.
    QCOMPARE(process.waitForFinished(500) || process.state() == QProcess::NotRunning, stopped);
    // The pid file is removed whether or not the process was stopped.
    QVERIFY(!QFile::exists(files.pid));
    // Kills any decoy that the rollback left running, so it does not outlive the test.
    process.kill();
    process.waitForFinished();
}

SONVALE_NET_TEST_MAIN(RescueLabTest)
#include "tst_rescue_lab.moc"
