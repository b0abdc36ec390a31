// Device Rescue's service end to end in the lab, through the real runners and
// stand-ins: en5 (Ethernet, Manual 192.0.2.9/24) goes to a "device" that asks
// for a lease with busybox udhcpc and serves a page on port 80; en0 (Wi-Fi)
// goes to an "uplink" that serves the captive-portal page and tells who asks.
// Also a start killed part-way or after it ran (the next service restores it
// and stops it) and the refusals: a lease from a real server, a second DHCP
// server on the cable, a restore that fails.

#include "FakeDesktop.h"
#include "FakePlatform.h"
#include "FakeRescue.h"
#include "MemoryUserDefaults.h"
#include "NetLab.h"
#include "RescueLab.h"

#include "discovery/SocketProbe.h"
#include "discovery/VendorDatabase.h"
#include "platform/HostPaths.h"
#include "platform/ToolRunner.h"
#include "platform/UserDefaults.h"
#include "rescue/RescueDHCPService.h"
#include "rescue/RescueFiles.h"
#include "rescue/RescueLeaseWatcher.h"
#include "rescue/WiFiInternetCheck.h"
#include "rescue/views/RescueDevicesPanel.h"
#include "rescue/views/RescueLeaseListModel.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using rescuelab::HostState;
using rescuelab::hostState;
using rescuelab::output;
using rescuelab::readText;

namespace {

// Upper bound in milliseconds for each start, stop or child handshake to finish; every QTRY wait
// on the service or the child uses it.
constexpr int kOperationMs = 30000;
// Exact body the uplink's web server returns at /hotspot-detect.html in sharedRescueEndToEnd.
const QByteArray kProbePage = "<HTML><HEAD><TITLE>Success</TITLE></HEAD><BODY>Success</BODY></HTML>";

// Only en0 is marked as Wi-Fi; en5 gets no entry in the fake's kinds map.
std::shared_ptr<fakes::FakeFieldLinks> labLinks()
{
    auto links = std::make_shared<fakes::FakeFieldLinks>();
    links->kinds.insert(QStringLiteral("en0"), platform::FieldLinks::Kind::wifi);
    return links;
}

// Fills the vendor database from the system OUI file when it can be opened; otherwise the database
// stays empty. No test here checks a vendor name, so either way works.
std::shared_ptr<VendorDatabase> labVendors()
{
    auto vendors = std::make_shared<VendorDatabase>();
    QFile oui(QStringLiteral("/usr/share/ieee-data/oui.csv"));
    if (oui.open(QIODevice::ReadOnly))
        vendors->replace({{QString::fromUtf8(oui.readAll()), 6}});
    return vendors;
}

// The service as the app builds it, on the lab's stand-ins.
std::unique_ptr<RescueDHCPService> labService(std::shared_ptr<platform::UserDefaults> defaults,
                                              std::shared_ptr<platform::KeepAwake> keepAwake = platform::noKeepAwake())
{
    // Every path the service touches is mapped under SONVALE_HOST_ROOT and the lab's state folder.
    // The lease file is resolved with systemFile, so the reader and the DHCP server use the same
    // file.
    const platform::HostPaths paths(QStringLiteral(SONVALE_HOST_ROOT), netlab::stateFolder());
    auto reader = std::make_shared<RescueLeaseReader>(paths.systemFile(QStringLiteral("/var/db/dhcpd_leases")),
                                                      std::make_shared<SocketProbe>(), labVendors());
    // The real ProcessToolRunner is passed, so start and stop run the actual scripts against the
    // lab host. Only the defaults store and the keep-awake hook differ from test to test.
    return std::make_unique<RescueDHCPService>(std::make_shared<platform::ProcessToolRunner>(paths), labLinks(),
                                               std::move(defaults), paths.rescueSessionsFolder(), reader,
                                               std::move(keepAwake));
}

RescueDHCPProposal labProposal(const RescueDHCPService &service, bool sharing)
{
    std::optional<RescueSharingPlan> plan;
    if (sharing)
        plan = RescueSharingPlan{QStringLiteral("en0"), QStringLiteral("Lab Wi-Fi"), QStringLiteral("203.0.113.10"),
                                 QStringLiteral("255.255.255.0")};
    const auto made = service.proposal(NetworkService{QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5")},
                                       QStringLiteral("198.51.100.1"), QStringLiteral("255.255.255.0"),
                                       QStringLiteral("198.51.100.100"), QStringLiteral("198.51.100.150"), 1, plan);
    // proposal() returns an optional; these fixed inputs are expected to always produce a value.
    Q_ASSERT(made);
    return *made;
}

// The crash test's child: starts a rescue on the given defaults file, says
// "running" once it runs, then waits to be killed.
int childMain(int argc, char **argv)
{
    // argv[2] is the settings file and argv[3] is "shared" for a shared rescue; any other value
    // starts an isolated one.
    QCoreApplication app(argc, argv);
    auto defaults = std::make_shared<platform::SettingsUserDefaults>(QString::fromLocal8Bit(argv[2]));
    auto service = labService(defaults);
    // start() does not return the result. The lambda connected below reports it once
    // isWorkingChanged fires from the event loop.
    service->start(labProposal(*service, QByteArray(argv[3]) == "shared"));
    QObject::connect(service.get(), &RescueDHCPService::isWorkingChanged, &app, [&] {
        if (service->isWorking())
            return;
        // Prints only when work ends. The line is "running" if a session exists, otherwise the
        // error text (empty when there is none). startChild reads exactly this first line.
        std::printf("%s\n", service->session() ? "running" : qPrintable(service->errorMessage().value_or(QString())));
        std::fflush(stdout);
    });
    // The child never exits on its own. The parent kills it, which leaves the rescue's root-owned
    // processes and the stored record behind.
    return app.exec();
}

} // namespace

class RescueServiceLabTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sharedRescueEndToEnd();
    void killedAfterItRan_data();
    void killedAfterItRan();
    void killedWhileStarting();
    void leaseFromARealServerIsRefused();
    void secondDhcpServerIsDetectedAndEthernetRestored();
    void failedRestoreIsReported();

private:
    // Matches a substring anywhere in the joined host process list, so any command line that
    // contains the needle counts.
    bool runs(const QString &needle) const { return hostState().processes.join(u'\n').contains(needle); }
    // Waits only for the work to end, not for success; callers then check session() or
    // errorMessage().
    void startAndWait(RescueDHCPService &service, const RescueDHCPProposal &proposal)
    {
        service.start(proposal);
        QTRY_VERIFY_WITH_TIMEOUT(!service.isWorking(), kOperationMs);
    }
    void stopAndWait(RescueDHCPService &service)
    {
        service.stopAndRestore();
        QTRY_VERIFY_WITH_TIMEOUT(!service.isWorking(), kOperationMs);
    }
    // Starts the child on a defaults file; returns once it said "running"
    // (or when wait is false, at once).
    void startChild(QProcess &child, const QString &prefs, bool shared, bool wait);
    // Compares the five host-state parts one at a time, so a failure names the part that differs.
    void expectRestored(const HostState &before);

    // Names of the device and uplink peers returned by buildLab for this test.
    QString m_device;
    QString m_uplink;
    // Holds the web roots, the lease-request scratch files and the children's settings files.
    QTemporaryDir m_files;
    QProcess m_deviceWeb;
    QProcess m_uplinkWeb;
    // A foreign DHCP server on the device side, used only by the two refusal tests; cleanup always
    // stops it.
    netlab::DhcpServer m_otherServer;
};

void RescueServiceLabTest::init()
{
    const rescuelab::Peers peers = rescuelab::buildLab(QStringLiteral("uplink"), QStringLiteral("203.0.113"));
    m_device = peers.device;
    m_uplink = peers.uplink;
    QVERIFY(!m_device.isEmpty() && !m_uplink.isEmpty());
}

void RescueServiceLabTest::cleanup()
{
    // Peer processes are stopped before tearDown removes the lab. For tests that never started a
    // web server, kill and waitForFinished on a QProcess that is not running return at once.
    m_otherServer.stop();
    for (QProcess *web : {&m_deviceWeb, &m_uplinkWeb}) {
        web->kill();
        web->waitForFinished();
    }
    rescuelab::tearDown();
}

void RescueServiceLabTest::sharedRescueEndToEnd()
{
    // The device serves index.html. The uplink's whoami CGI echoes REMOTE_ADDR, which shows the
    // source address after NAT.
    QVERIFY(rescuelab::startWebServer(m_device, m_files.filePath("device"), {{"index.html", "device page"}}, m_deviceWeb));
    QVERIFY(rescuelab::startWebServer(m_uplink, m_files.filePath("uplink"),
                                      {{"hotspot-detect.html", kProbePage},
                                       {"cgi-bin/whoami", "#!/bin/sh\nprintf 'Content-Type: text/plain\\r\\n\\r\\n%s' \"$REMOTE_ADDR\"\n"}},
                                      m_uplinkWeb));
    // Taken before the service exists; expectRestored compares against it after the stop.
    const HostState before = hostState();
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    auto keepAwake = std::make_shared<fakes::FakeKeepAwake>();
    auto service = labService(defaults, keepAwake);
    startAndWait(*service, labProposal(*service, true));
    QVERIFY2(service->session(), qPrintable(service->errorMessage().value_or(QString())));
    QCOMPARE(service->statusMessage(),
             std::optional<QString>("Device Rescue is running on Ethernet and sharing internet from Wi-Fi “Lab Wi-Fi”."));
    QCOMPARE(service->errorMessage(), std::nullopt);
    const RescueDHCPSession session = *service->session();
    // The record persisted in the defaults must decode to the in-memory session; a later service
    // rebuilds itself from this record.
    QCOMPARE(decodeSession(defaults->value(RescueDHCPService::sessionKey).toByteArray()),
             std::optional<RescueDHCPSession>(session));
    // The saved previous setup is en5 as the lab configured it: Manual at 192.0.2.9.
    QCOMPARE(session.previous.mode, NetworkSnapshot::Mode::manual);
    QCOMPARE(session.previous.address, QStringLiteral("192.0.2.9"));
    QVERIFY(session.sharing && session.sharing->dnsServers.contains(QStringLiteral("203.0.113.53")));
    // Exactly one keep-awake hold while the rescue runs; the stop must release it back to zero.
    QCOMPARE(keepAwake->heldCount(), 1);
    // The running state, checked on the host: server address on en5, the DHCP server started with
    // the session's configuration file on en5, the DNS forwarder running, IPv4 forwarding on, and
    // the NAT table loaded.
    QVERIFY(output({"ip", "-4", "addr", "show", "dev", "en5"}).contains(QStringLiteral("inet 198.51.100.1/24")));
    QVERIFY(runs(QStringLiteral("/usr/libexec/bootpd -D -d -f ") + session.configurationPath + QStringLiteral(" -i en5")));
    QVERIFY(runs(QStringLiteral("dnsmasq")));
    QCOMPARE(readText(QStringLiteral("/proc/sys/net/ipv4/ip_forward")).trimmed(), QStringLiteral("1"));
    QVERIFY(output({"nft", "list", "tables"}).contains(QStringLiteral("table ip corvane_pf")));

    // The device takes a lease from the pool, with this machine as router.
    const QString lease = rescuelab::requestLease(m_device, m_files.path(), QStringLiteral("lab-camera"));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^198\\.51\\.100\\.(\\d+) 198\\.51\\.100\\.1 (.*)$")).match(lease);
    QVERIFY2(match.hasMatch(), qPrintable(lease));
    QVERIFY(match.captured(1).toInt() >= 100 && match.captured(1).toInt() <= 150);
    QCOMPARE(match.captured(2).split(u' ', Qt::SkipEmptyParts), session.sharing->dnsServers);
    // The first space-separated field is the leased address.
    const QString deviceAddress = lease.section(u' ', 0, 0);

    // Within one poll the panel lists it.
    RescueLeaseWatcher watcher(service->leaseReader());
    RescueDevicesPanel panel(&watcher, std::make_shared<fakes::FakeUrlOpener>(), std::make_shared<fakes::FakeClipboard>());
    QSignalSpy polled(&watcher, &RescueLeaseWatcher::leasesChanged);
    watcher.watch(session);
    QTRY_COMPARE_WITH_TIMEOUT(polled.size(), 1, 10000);
    QCOMPARE(panel.model()->rowCount(), 1);
    const QModelIndex row = panel.model()->index(0);
    QCOMPARE(row.data(RescueLeaseListModel::AddressRole).toString(), deviceAddress);
    // The device's MAC must appear in upper-case, colon-separated form.
    QCOMPARE(row.data(RescueLeaseListModel::MACRole).toString(), QStringLiteral("00:40:8C:12:34:56"));
    // "Ports 80" is the status because the device's web server listens only on port 80.
    QCOMPARE(row.data(RescueLeaseListModel::StatusRole).toString(), QStringLiteral("Ports 80"));
    QCOMPARE(row.data(RescueLeaseListModel::WebURLRole).toUrl(), QUrl(QStringLiteral("http://") + deviceAddress));
    QCOMPARE(row.data(RescueLeaseListModel::NameRole).toString(), QStringLiteral("lab-camera"));
    watcher.stop();

    // The device reaches the uplink through NAT: the uplink sees this
    // machine's Wi-Fi address.
    const QString whoami = rescuelab::httpGet(m_device, QStringLiteral("203.0.113.1"), 5, QStringLiteral("/cgi-bin/whoami"));
    QVERIFY2(whoami.contains(QStringLiteral("203.0.113.10")) && !whoami.contains(deviceAddress), qPrintable(whoami));

    // The internet check answers through the link it is pinned to, even
    // where another link holds the route to the probe host.
    QVERIFY(netlab::ip({"route", "add", "203.0.113.1/32", "via", deviceAddress, "dev", "en5"}));
    WiFiInternetCheck check({QStringLiteral("203.0.113.1"), 80});
    std::optional<bool> overWiFi, overEthernet;
    // Both callbacks are bound to this context, which lives until the end of the test.
    QObject context;
    check.isOnline(QStringLiteral("en0"), &context, [&](bool online) { overWiFi = online; });
    check.isOnline(QStringLiteral("en5"), &context, [&](bool online) { overEthernet = online; });
    QTRY_VERIFY_WITH_TIMEOUT(overWiFi && overEthernet, 8000);
    QCOMPARE(*overWiFi, true);
    QCOMPARE(*overEthernet, false);
    QVERIFY(netlab::ip({"route", "del", "203.0.113.1/32", "via", deviceAddress, "dev", "en5"}));

    // Stop puts everything back.
    const RescueFiles files = *RescueFiles::of(session, service->sessionsFolder());
    stopAndWait(*service);
    QCOMPARE(service->errorMessage(), std::nullopt);
    QCOMPARE(service->statusMessage(), std::optional<QString>("Device Rescue and internet sharing stopped, and the previous "
                                                              "Ethernet settings were restored."));
    QVERIFY(!service->session());
    QCOMPARE(keepAwake->heldCount(), 0);
    QVERIFY(!defaults->contains(RescueDHCPService::sessionKey));
    expectRestored(before);
    // If the host did not come back, the file checks below are skipped rather than adding to the
    // failure.
    if (QTest::currentTestFailed())
        return;
    // The stop removes the configuration and pid files but keeps the log.
    QVERIFY(!QFile::exists(files.configuration) && !QFile::exists(files.pid));
    QVERIFY(QFile::exists(files.log));
}

void RescueServiceLabTest::startChild(QProcess &child, const QString &prefs, bool shared, bool wait)
{
    // The child's stderr goes to the test's own output. Its stdout stays readable, because that is
    // where the handshake line arrives.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same test binary. main dispatches to childMain because exactly three
    // arguments follow the program name.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--rescue-child"), prefs, shared ? QStringLiteral("shared") : QStringLiteral("isolated")});
    QVERIFY(child.waitForStarted());
    // With wait false, control returns once the process has started; killedWhileStarting uses this
    // to kill it mid-start.
    if (!wait)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), kOperationMs);
    const QString said = QString::fromUtf8(child.readLine()).trimmed();
    QCOMPARE(said, QStringLiteral("running"));
}

void RescueServiceLabTest::expectRestored(const HostState &before)
{
    const HostState after = hostState();
    QCOMPARE(after.addresses, before.addresses);
    QCOMPARE(after.routes, before.routes);
    QCOMPARE(after.forwarding, before.forwarding);
    QCOMPARE(after.ruleset, before.ruleset);
    QCOMPARE(after.processes, before.processes);
}

// Each row decides whether the DHCP server process stored in the record is also killed after the
// app dies.
void RescueServiceLabTest::killedAfterItRan_data()
{
    QTest::addColumn<bool>("serverKilled");
    QTest::newRow("server still runs") << false;
    QTest::newRow("server killed too") << true;
}

void RescueServiceLabTest::killedAfterItRan()
{
    QFETCH(bool, serverKilled);
    const HostState before = hostState();
    const QString prefs = m_files.filePath(QStringLiteral("killed.prefs"));
    QProcess child;
    startChild(child, prefs, true, true);
    child.kill(); // the app dies; its rescue goes on
    child.waitForFinished();

    auto defaults = std::make_shared<platform::SettingsUserDefaults>(prefs);
    // The child's record, read from its settings file. A processID above 1 shows that the started
    // server's pid was stored.
    const auto stored = decodeSession(defaults->value(RescueDHCPService::sessionKey).toByteArray());
    QVERIFY(stored && stored->processID > 1);
    if (serverKilled)
        QCOMPARE(::kill(stored->processID, SIGKILL), 0);
    // Waits until no DNS forwarder is left in the process list; when serverKilled is false the
    // condition holds at once.
    QTRY_VERIFY(!serverKilled || !runs(QStringLiteral("dnsmasq")));

    // A new service loads the record at construction. It flags uncleanShutdown only when the
    // stored process is gone; when the process still runs, it reports no error.
    auto service = labService(defaults);
    QCOMPARE(service->session(), stored);
    QCOMPARE(service->errorMessage(), serverKilled ? std::optional<QString>(RescueDHCPService::uncleanShutdown) : std::nullopt);
    // The stop must restore the host whether or not the server process survived.
    stopAndWait(*service);
    QCOMPARE(service->errorMessage(), std::nullopt);
    QVERIFY(!service->session());
    QVERIFY(!defaults->contains(RescueDHCPService::sessionKey));
    expectRestored(before);
}

void RescueServiceLabTest::killedWhileStarting()
{
    const HostState before = hostState();
    const QString prefs = m_files.filePath(QStringLiteral("starting.prefs"));
    QProcess child;
    startChild(child, prefs, false, false);
    // Killed once the provisional record is stored, while the start script runs.
    QTRY_VERIFY_WITH_TIMEOUT(readText(prefs).contains(QStringLiteral("RescueDHCPSession")), kOperationMs);
    child.kill();
    child.waitForFinished();
    auto defaults = std::make_shared<platform::SettingsUserDefaults>(prefs);
    const auto provisional = decodeSession(defaults->value(RescueDHCPService::sessionKey).toByteArray());
    QVERIFY(provisional);
    // A processID of 0 marks the provisional record written before the server's pid is known.
    QCOMPARE(provisional->processID, 0);
    // The script itself runs to its end (it is root's, not the app's).
    QTRY_VERIFY_WITH_TIMEOUT(!runs(QStringLiteral("osascript")) && !runs(QStringLiteral("umask 022")), kOperationMs);

    // Built only after the script's processes are gone, so the pid file exists. The service then
    // fills processID from it and writes the completed record back to the defaults.
    auto service = labService(defaults);
    QVERIFY(service->session());
    QVERIFY(service->session()->processID > 1); // completed from its pid file
    QCOMPARE(service->errorMessage(), std::nullopt);
    QCOMPARE(decodeSession(defaults->value(RescueDHCPService::sessionKey).toByteArray()), service->session());
    stopAndWait(*service);
    QCOMPARE(service->errorMessage(), std::nullopt);
    expectRestored(before);
}

void RescueServiceLabTest::leaseFromARealServerIsRefused()
{
    // The cable goes to a venue network whose router hands out leases.
    QVERIFY(netlab::ipIn(m_device, {"addr", "add", "192.0.2.1/24", "dev", "eth0"}));
    QVERIFY(m_otherServer.start(m_device, QStringLiteral("eth0"), QStringLiteral("192.0.2.50"), QStringLiteral("192.0.2.60"),
                                QStringLiteral("192.0.2.1"), false));
    const QString networksetup = QStringLiteral(SONVALE_HOST_ROOT "/usr/sbin/networksetup");
    // Switches en5 to DHCP with the lab's own networksetup, so it takes a lease from the foreign
    // server.
    QCOMPARE(QProcess::execute(networksetup, {"-setdhcp", "Ethernet"}), 0);
    // Any address of the router's pool, .60 included.
    const QRegularExpression pooled(QStringLiteral("inet (192\\.0\\.2\\.(5\\d|60))/"));
    QTRY_VERIFY_WITH_TIMEOUT(pooled.match(output({"ip", "-4", "addr", "show", "dev", "en5"})).hasMatch(), 20000);
    const QString leased = pooled.match(output({"ip", "-4", "addr", "show", "dev", "en5"})).captured(1);
    // Taken after the lease is in place; the refused start must leave the whole host state
    // identical to this.
    const HostState before = hostState();
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    auto service = labService(defaults);
    startAndWait(*service, labProposal(*service, true));
    // The refusal names the very address en5 leased.
    QCOMPARE(service->errorMessage(),
             std::optional<QString>(QStringLiteral("This Ethernet connection already received ") + leased
                                    + QStringLiteral(" by DHCP. Disconnect it from the existing network and connect "
                                                     "directly to the device.")));
    QVERIFY(!service->session());
    QVERIFY(!defaults->contains(RescueDHCPService::sessionKey));
    QCOMPARE(hostState(), before);
}

void RescueServiceLabTest::secondDhcpServerIsDetectedAndEthernetRestored()
{
    QVERIFY(netlab::ipIn(m_device, {"addr", "add", "192.0.2.1/24", "dev", "eth0"}));
    QVERIFY(m_otherServer.start(m_device, QStringLiteral("eth0"), QStringLiteral("192.0.2.50"), QStringLiteral("192.0.2.60"),
                                QStringLiteral("192.0.2.1"), false));
    // Waits 300 ms after the foreign server starts, before the snapshot and the start. en5 stays
    // Manual here, so the conflict only shows once the rescue's own server is up.
    QTest::qWait(300);
    const HostState before = hostState();
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    auto service = labService(defaults);
    startAndWait(*service, labProposal(*service, true));
    const QString error = service->errorMessage().value_or(QString());
    QVERIFY2(error.startsWith(QStringLiteral("The DHCP server stopped as soon as it started: ")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("another DHCP server (192.0.2.1) answers on en5")), qPrintable(error));
    QVERIFY2(error.endsWith(RescueDHCPService::restoredSuffix), qPrintable(error));
    QVERIFY(!service->session());
    QVERIFY(!defaults->contains(RescueDHCPService::sessionKey));
    QCOMPARE(hostState(), before);
}

void RescueServiceLabTest::failedRestoreIsReported()
{
    const HostState before = hostState();
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    RescueDHCPSession session;
    {
        auto first = labService(defaults);
        startAndWait(*first, labProposal(*first, false));
        QVERIFY(first->session());
        session = *first->session();
    }
    // A saved setting networksetup will not put back.
    RescueDHCPSession edited = session;
    edited.previous.address = QStringLiteral("127.0.0.9");
    defaults->setValue(RescueDHCPService::sessionKey, encodeSession(edited));
    auto service = labService(defaults);
    QCOMPARE(service->session(), std::optional<RescueDHCPSession>(edited));
    stopAndWait(*service);
    // A failed restore must leave an error, no status, and the session still in memory and in the
    // defaults unchanged, so a later stop can try again.
    QVERIFY2(service->errorMessage(), "a failed restore was reported as success");
    QCOMPARE(service->statusMessage(), std::nullopt);
    QCOMPARE(service->session(), std::optional<RescueDHCPSession>(edited));
    QCOMPARE(decodeSession(defaults->value(RescueDHCPService::sessionKey).toByteArray()),
             std::optional<RescueDHCPSession>(edited));

    // With the right settings the next stop restores Ethernet.
    defaults->setValue(RescueDHCPService::sessionKey, encodeSession(session));
    auto again = labService(defaults);
    stopAndWait(*again);
    QCOMPARE(again->errorMessage(), std::nullopt);
    expectRestored(before);
}

int main(int argc, char **argv)
{
    // A child started by startChild has exactly three arguments after the program name; it runs
    // childMain directly, without the lab relaunch or the test runner.
    if (argc == 4 && QByteArray(argv[1]) == "--rescue-child")
        return childMain(argc, argv);
    // Every other launch goes through relaunchInsideLab, which is given the function that builds
    // the QApplication and runs the test object.
    return netlab::relaunchInsideLab(argc, argv, [](int c, char **v) {
        QApplication app(c, v);
        RescueServiceLabTest test;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&test, c, v);
    });
}

#include "tst_rescue_service_lab.moc"
