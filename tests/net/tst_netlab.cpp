/*
 * Checks netlab through ip output, /sys and the state folder, so every test starts from a
 * namespace holding only lo. The private helpers turn `ip -o link show` into link names and read
 * single sysfs attributes.
 */
#include "NetLab.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

// The lab itself: the test runs in its own namespace with only lo, peers sit
// behind veth links, and reset leaves an empty namespace again.
class NetLabTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after every test function, so the next one starts from the reset
    // state.
    void cleanup() { netlab::resetMac(); }

    void startsInAnEmptyNamespaceWithAStateFolder()
    {
        QVERIFY(netlab::insideLab());
        QVERIFY(netlab::macNamespace().startsWith(netlab::labName()));
        // The state folder must be the one exported through CORVANE_HOST_STATE and must already
        // exist.
        QCOMPARE(qEnvironmentVariable("CORVANE_HOST_STATE"), netlab::stateFolder());
        QVERIFY(QFile::exists(netlab::stateFolder()));
        QCOMPARE(links(), QStringList{QStringLiteral("lo")});
        // No route leads anywhere outside the lab.
        QProcess route;
        route.start(QStringLiteral("ip"), {QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("show")});
        QVERIFY(route.waitForFinished());
        QCOMPARE(route.readAllStandardOutput().trimmed(), QByteArray());
    }

    void peerSitsBehindItsLink()
    {
        const QString peer = netlab::addPeer(QStringLiteral("peer"));
        QCOMPARE(peer, netlab::labName() + QStringLiteral("peer"));
        QVERIFY(netlab::addLink(QStringLiteral("en5"), peer, QStringLiteral("eth0")));
        QVERIFY(netlab::ip({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("192.0.2.10/24"),
                            QStringLiteral("dev"), QStringLiteral("en5")}));
        QVERIFY(netlab::ipIn(peer, {QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("192.0.2.1/24"),
                                    QStringLiteral("dev"), QStringLiteral("eth0")}));
        // Carrier can come up after the link is made, so QTRY_COMPARE polls until /sys reports 1
        // or times out.
        QTRY_COMPARE(carrier(QStringLiteral("en5")), QByteArray("1"));
        QVERIFY(netlab::runIn(peer, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("eth0")}));
        // ip link show fails for en5 inside the peer, showing that end stayed in the test
        // namespace while eth0 moved.
        QVERIFY(!netlab::runIn(peer, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("en5")}));
    }

    void resetRemovesLinksPeersAndState()
    {
        const QString peer = netlab::addPeer(QStringLiteral("other"));
        QVERIFY(netlab::addLink(QStringLiteral("en0"), peer, QStringLiteral("eth0")));
        QVERIFY(netlab::addLonelyLink(QStringLiteral("en7")));
        QTRY_COMPARE(carrier(QStringLiteral("en7")), QByteArray("1"));
        QVERIFY(netlab::writeServiceMap({{QStringLiteral("en0"), QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi")}}));
        QVERIFY(QFile::exists(netlab::stateFolder() + QStringLiteral("/service-map.json")));
        netlab::resetMac();
        QCOMPARE(links(), QStringList{QStringLiteral("lo")});
        // After reset the peer namespace is gone, so running ip in it fails.
        QVERIFY(!netlab::ipIn(peer, {QStringLiteral("link")}));
        QVERIFY(!QFile::exists(netlab::stateFolder() + QStringLiteral("/service-map.json")));
    }

private:
    // A line such as "2: en5@if3: <...>" holds the name between its first two colons; the @ suffix
    // naming a veth's other end is dropped.
    static QStringList links()
    {
        QProcess process;
        process.start(QStringLiteral("ip"), {QStringLiteral("-o"), QStringLiteral("link"), QStringLiteral("show")});
        process.waitForFinished();
        QStringList names;
        for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            names << line.section(u':', 1, 1).trimmed().section(u'@', 0, 0);
        return names;
    }
    static QByteArray sysfs(const QString &link, const char *file)
    {
        QFile f(QStringLiteral("/sys/class/net/%1/%2").arg(link, QLatin1String(file)));
        // An unreadable attribute, for instance of a missing link, gives an empty array, which
        // never equals "1".
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }
    static QByteArray carrier(const QString &link) { return sysfs(link, "carrier"); }
};

SONVALE_NET_TEST_MAIN(NetLabTest)
#include "tst_netlab.moc"
