// The root window for real, offscreen inside a network lab: en5 is wired to
// the discovery lab's segment (192.0.2.10/24) and carries the primary default
// route; en0 (198.51.100.7/24) is declared Wi-Fi with a default route of its
// own behind en5's. Route and link changes made with `ip` show on the
// Overview at the monitor's next refresh; Reports' summary reads the lab's
// addresses and router; a scan of the segment fills Recent devices.

#include <QApplication>

#include "DiscoveryLab.h"
#include "FakeAppEnvironment.h"
#include "NetLab.h"

#include "app/AppTheme.h"
#include "app-root/ContentView.h"
#include "app/StatusDot.h"
#include "discovery/NetworkScanner.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/RootAuthorization.h"
#include "platform/FieldLinks.h"
#include "platform/HostPaths.h"
#include "platform/InterfaceAddresses.h"
#include "platform/MulticastDns.h"
#include "platform/ReverseNames.h"
#include "platform/TcpConnector.h"
#include "platform/ToolRunner.h"
#include "workspaces/views/NetworkCard.h"
#include "workspaces/views/OverviewView.h"
#include "workspaces/views/RecentDevicesCard.h"
#include "workspaces/views/ReportsWorkspaceView.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The desktop pieces and the user's settings are fakes; links, routes,
// tools and probes are the lab's own.
AppEnvironment labEnvironment(const fakes::FakeApp &app)
{
    AppEnvironment env = app.environment();
    env.hostPaths = platform::HostPaths(QStringLiteral(SONVALE_HOST_ROOT), netlab::stateFolder());
    env.links = platform::defaultFieldLinks();
    env.tools = std::make_shared<platform::ProcessToolRunner>(env.hostPaths);
    env.interfaceAddresses = platform::defaultInterfaceAddresses();
    env.monitorReaders = NetworkReaders(env.tools, env.interfaceAddresses, platform::defaultDynamicStore(),
                                        std::make_shared<platform::IwWifiInfo>(env.tools), env.links);
    env.authorization = std::make_shared<authorization::RootAuthorization>();
    env.tcpConnector = platform::defaultTcpConnector();
    env.multicastDns = platform::defaultMulticastDns();
    env.reverseNames = platform::defaultReverseNames();
    return env;
}

// Waits for the monitor's next refresh of its own (its 2 s timer).
bool nextRefresh(NetworkMonitor *monitor)
{
    QSignalSpy refreshed(monitor, &NetworkMonitor::changed);
    return refreshed.wait(10000);
}

} // namespace

class WorkspacesLabTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void overviewReportsAndRecentDevices();
};

void WorkspacesLabTest::initTestCase()
{
    AppTheme::apply();
}

void WorkspacesLabTest::overviewReportsAndRecentDevices()
{
    discoverylab::Lab lab;
    QVERIFY(lab.build());
    QVERIFY(netlab::ip({"route", "add", "default", "via", "192.0.2.1", "dev", "en5", "metric", "100"}));
    QVERIFY(netlab::addLonelyLink(QStringLiteral("en0")));
    QVERIFY(netlab::ip({"addr", "add", "198.51.100.7/24", "dev", "en0"}));
    QVERIFY(netlab::ip({"route", "add", "default", "via", "198.51.100.1", "dev", "en0", "metric", "600"}));
    QVERIFY(netlab::writeServiceMap({{"en5", "Ethernet", "Ethernet"}, {"en0", "Wi-Fi", "Wi-Fi"}}));

    fakes::FakeApp app;
    app.defaults->setValue(ContentView::acceptedTermsKey, QStringLiteral("1"));
    ContentView root(labEnvironment(app));
    root.resize(1180, 1000);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    auto *overview = qobject_cast<OverviewView *>(root.workspace());
    QVERIFY(overview);

    // en5 is primary.
    QCOMPARE(overview->statusLine()->text(), QStringLiteral("Connected · Ethernet · 192.0.2.10"));
    QCOMPARE(overview->connectionColour(), AppTheme::green());
    QCOMPARE(overview->card("Wi-Fi")->lines(),
             (QStringList{"Connected", "198.51.100.7", "198.51.100.0/24"}));
    QCOMPARE(overview->card("Ethernet")->lines(), (QStringList{"Connected", "192.0.2.10", "192.0.2.0/24"}));
    QCOMPARE(overview->card("Network")->lines(),
             (QStringList{"2 active interfaces", "Route: Ethernet", "Gateway: 192.0.2.1"}));

    // en5's default route goes: en0's takes over at the next refresh.
    QVERIFY(netlab::ip({"route", "del", "default", "via", "192.0.2.1", "dev", "en5"}));
    QVERIFY(nextRefresh(root.monitor()));
    QCOMPARE(overview->statusLine()->text(), QStringLiteral("Connected · Wi-Fi · 198.51.100.7"));
    QCOMPARE(overview->card("Network")->lines(),
             (QStringList{"2 active interfaces", "Route: Wi-Fi", "Gateway: 198.51.100.1"}));

    // en0 goes down, taking its route along: en5 is up but not primary.
    QVERIFY(netlab::ip({"link", "set", "en0", "down"}));
    QVERIFY(nextRefresh(root.monitor()));
    QCOMPARE(overview->statusLine()->text(), QStringLiteral("Local network · Ethernet · 192.0.2.10"));
    QCOMPARE(overview->connectionColour(), AppTheme::orange());
    QCOMPARE(overview->card("Wi-Fi")->lines(),
             (QStringList{"Disconnected", "No active IPv4 address", "Connect to inspect"}));
    QVERIFY(!overview->card("Wi-Fi")->isActive());
    QCOMPARE(overview->card("Network")->lines(),
             (QStringList{"1 active interface", "Route: Ethernet", "Gateway: Unavailable"}));

    // Back to the start: en0 up with its route, en5 primary again.
    QVERIFY(netlab::ip({"link", "set", "en0", "up"}));
    QVERIFY(netlab::ip({"route", "add", "default", "via", "198.51.100.1", "dev", "en0", "metric", "600"}));
    QVERIFY(netlab::ip({"route", "add", "default", "via", "192.0.2.1", "dev", "en5", "metric", "100"}));
    QVERIFY(nextRefresh(root.monitor()));
    QCOMPARE(overview->statusLine()->text(), QStringLiteral("Connected · Ethernet · 192.0.2.10"));

    // A scan of the segment: the first five devices and the way to all.
    NetworkScanner *scanner = root.scanner();
    scanner->start(*ScanPlan::make(QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.254"),
                                   NetworkScanner::commonPorts, QStringLiteral("en5")));
    QTRY_VERIFY_WITH_TIMEOUT(!scanner->isScanning(), 90000);
    const QList<discoverylab::Device> expected = discoverylab::expectedDevices();
    QVERIFY(expected.size() > 5);
    QCOMPARE(scanner->devices().size(), expected.size());
    RecentDevicesCard *recent = overview->recentDevices();
    const QList<QStringList> rows = recent->rows();
    QCOMPARE(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rows[i].value(2), expected[i].address);
        QCOMPARE(rows[i].value(0),
                 expected[i].hostname.isEmpty() ? QStringLiteral("Unknown device") : expected[i].hostname);
    }
    QVERIFY(recent->viewAllButton()->isVisibleTo(overview));
    QCOMPARE(recent->viewAllButton()->text(), QStringLiteral("View all %1 devices").arg(expected.size()));
    recent->viewAllButton()->click();
    QCOMPARE(root.selection(), AppSection::discover);

    // Reports reads the same machine, line by line.
    root.navigate(AppSection::reports);
    auto *reports = qobject_cast<ReportsWorkspaceView *>(root.workspace());
    QVERIFY(reports);
    const QStringList summary = reports->summary().split(QLatin1Char('\n'));
    const QStringList expectedSummary{
        QStringLiteral("Sonvale field summary"),
        QStringLiteral("Connection: Connected"),
        QStringLiteral("Active network: Ethernet 192.0.2.10"),
        QStringLiteral("Subnet: 192.0.2.0/24"),
        QStringLiteral("Gateway: 192.0.2.1"),
        QStringLiteral("Last scan: 192.0.2.1 \u2013 192.0.2.254"),
        QStringLiteral("Discovered devices: %1").arg(expected.size()),
        QStringLiteral("Sites: 0 \u00b7 Networks: 0"),
    };
    QCOMPARE(summary.size(), 8);
    for (int line = 0; line < 8; ++line)
        QCOMPARE(summary[line], expectedSummary[line]);
    QCOMPARE(reports->summaryText()->text(), reports->summary());
}

SONVALE_NET_TEST_MAIN_WITH(QApplication, WorkspacesLabTest)
#include "tst_workspaces_lab.moc"
