// The monitor with its real readers and stand-ins, inside a network lab.

#include <QApplication>

#include "live-state/NetworkMonitor.h"
#include "app/Sidebar.h"

#include "NetLab.h"

#include <QTest>

class MonitorNetTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so every test starts after a fresh netlab::resetMac().
    void init() { netlab::resetMac(); }
    void connectedLocalAndOffline();
};

void MonitorNetTest::connectedLocalAndOffline()
{
    // addPeer returns the peer's name; an empty name means the peer could not be made.
    const QString router = netlab::addPeer(QStringLiteral("router"));
    QVERIFY(!router.isEmpty());
    QVERIFY(netlab::addLink(QStringLiteral("en5"), router, QStringLiteral("eth0")));
    QVERIFY(netlab::ipIn(router, {"addr", "add", "192.0.2.1/24", "dev", "eth0"}));
    QVERIFY(netlab::ip({"addr", "add", "192.0.2.10/24", "dev", "en5"}));
    // The default route through the router is what makes en5 the primary interface.
    QVERIFY(netlab::ip({"route", "add", "default", "via", "192.0.2.1", "dev", "en5"}));

    // en0 plays the Wi-Fi: a link with nothing behind it, named Wi-Fi by the service map.
    QVERIFY(netlab::addLonelyLink(QStringLiteral("en0")));
    QVERIFY(netlab::ip({"addr", "add", "198.51.100.10/24", "dev", "en0"}));
    QVERIFY(netlab::writeServiceMap({{"en5", "Ethernet", "Ethernet"}, {"en0", "Wi-Fi", "Wi-Fi"}}));

    // The monitor reads the network when it is built, so its lists are filled before any refresh.
    NetworkMonitor monitor;
    // The sidebar takes the monitor, and its status text follows the monitor's state after each
    // refresh below.
    Sidebar sidebar(AppSection::overview, &monitor);
    QCOMPARE(monitor.interfaces().size(), 2);
    // en5 comes first although en0 was added later: the wired port sorts before the Wi-Fi one.
    const NetworkInterface wired = monitor.interfaces().first();
    QCOMPARE(wired.name, QStringLiteral("en5"));
    QCOMPARE(wired.address, QStringLiteral("192.0.2.10"));
    QCOMPARE(wired.netmask, QStringLiteral("255.255.255.0"));
    QCOMPARE(wired.prefixLength, 24);
    QCOMPARE(wired.hardwarePort, std::optional<QString>("Ethernet"));
    QCOMPARE(wired.gateway, std::optional<QString>("192.0.2.1"));
    QCOMPARE(wired.networkAddress(), QStringLiteral("192.0.2.0"));
    const NetworkInterface wifi = monitor.interfaces().last();
    QCOMPARE(wifi.name, QStringLiteral("en0"));
    QVERIFY(wifi.isWiFi());
    QVERIFY(!wifi.gateway);
    QVERIFY(!wifi.ssid); // not a wireless link

    QCOMPARE(monitor.primaryInterface(), std::optional<QString>("en5"));
    QCOMPARE(monitor.gateway(), std::optional<QString>("192.0.2.1"));
    QCOMPARE(monitor.activeInterface()->name, QStringLiteral("en5"));
    QCOMPARE(monitor.connectionState(), ConnectionState::connected);
    QCOMPARE(sidebar.statusText(), QStringLiteral("Connected"));

    // No route: an interface is up but nothing is primary.
    QVERIFY(netlab::ip({"route", "del", "default"}));
    // Refresh re-reads the lab, since the monitor does not see the route change on its own.
    monitor.refresh();
    QVERIFY(!monitor.primaryInterface());
    QCOMPARE(monitor.connectionState(), ConnectionState::localNetwork);
    QCOMPARE(sidebar.statusText(), QStringLiteral("Local network"));

    // No addresses: offline.
    QVERIFY(netlab::ip({"addr", "flush", "dev", "en5"}));
    QVERIFY(netlab::ip({"addr", "flush", "dev", "en0"}));
    monitor.refresh();
    // With both addresses flushed no IPv4 interface is listed at all.
    QVERIFY(monitor.interfaces().isEmpty());
    QCOMPARE(monitor.connectionState(), ConnectionState::offline);
    QCOMPARE(sidebar.statusText(), QStringLiteral("Offline"));
}

SONVALE_NET_TEST_MAIN_WITH(QApplication, MonitorNetTest)
#include "tst_monitor_net.moc"
