// The socket probe on a scripted connector.

#include "discovery/SocketProbe.h"

#include "FakeProbes.h"

#include <QTest>

namespace {
// Eleven ports, checked one by one against the connector's attempt log.
const QList<quint16> commonPorts{22, 80, 443, 1719, 1720, 5004, 7000, 8000, 8008, 8080, 8443};
}

class SocketProbeTest : public QObject {
    Q_OBJECT
private slots:
    void probeOutcomes_data();
    void probeOutcomes();
    void probeTriesEveryPortInOrder();
    void probeStopsWhenCancelled();
};

void SocketProbeTest::probeOutcomes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QList<quint16>>("ports");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QList<quint16>>("open");
    QTest::newRow("listens") << "192.0.2.20" << QList<quint16>{22, 80, 8443} << true << QList<quint16>{22, 80};
    // A host that refuses every port still counts as present, with an empty port list.
    QTest::newRow("refuses all") << "192.0.2.30" << QList<quint16>{22, 80} << true << QList<quint16>{};
    QTest::newRow("silent") << "192.0.2.40" << QList<quint16>{22, 80} << false << QList<quint16>{};
    // With no ports to try nothing can answer, so even the listening host is not reported.
    QTest::newRow("no ports") << "192.0.2.20" << QList<quint16>{} << false << QList<quint16>{};
    // Open ports come back in the order they were probed, not sorted.
    QTest::newRow("probe order kept") << "192.0.2.20" << QList<quint16>{80, 22} << true << QList<quint16>{80, 22};
}

void SocketProbeTest::probeOutcomes()
{
    QFETCH(QString, address);
    QFETCH(QList<quint16>, ports);
    QFETCH(bool, present);
    QFETCH(QList<quint16>, open);
    auto connector = std::make_shared<fakes::FakeTcpConnector>();
    connector->addHost("192.0.2.20", {22, 80});
    // Registered with no open ports, this host refuses connections instead of staying silent.
    connector->addHost("192.0.2.30");
    const std::optional<ScannedDevice> device = SocketProbe(connector).inspect(address, ports, QStringLiteral("en5"));
    QCOMPARE(device.has_value(), present);
    if (!device)
        return;
    ScannedDevice expected;
    expected.address = address;
    expected.openPorts = open;
    // A probe fills only address and open ports; every other field stays absent.
    QCOMPARE(*device, expected);
}

void SocketProbeTest::probeTriesEveryPortInOrder()
{
    auto connector = std::make_shared<fakes::FakeTcpConnector>();
    connector->addHost("192.0.2.20", {22});
    SocketProbe(connector).inspect("192.0.2.20", commonPorts, QStringLiteral("en5"));
    const auto attempts = connector->attempts();
    QCOMPARE(attempts.size(), 11);
    for (qsizetype i = 0; i < attempts.size(); ++i) {
        QCOMPARE(attempts[i].port, commonPorts[i]);
        // Each connect gets a 220 ms timeout and the interface passed to inspect.
        QCOMPARE(attempts[i].timeoutMs, 220);
        QCOMPARE(attempts[i].interfaceName, std::optional<QString>("en5"));
    }
    // An interface the hosts are not behind finds nothing.
    connector->onlyInterface = QStringLiteral("en5");
    // inspect passes its interface through to every connect, so a connector limited to en5 answers
    // nothing on en9.
    QVERIFY(!SocketProbe(connector).inspect("192.0.2.20", {22}, QStringLiteral("en9")));
    QVERIFY(SocketProbe(connector).inspect("192.0.2.20", {22}, QStringLiteral("en5")));
}

void SocketProbeTest::probeStopsWhenCancelled()
{
    auto connector = std::make_shared<fakes::FakeTcpConnector>();
    connector->addHost("192.0.2.20", {22});
    // Cancelled before the call, the probe makes no connection attempt and returns nothing.
    std::atomic_bool cancelled{true};
    QVERIFY(!SocketProbe(connector).inspect("192.0.2.20", {22, 80}, std::nullopt, &cancelled));
    QCOMPARE(connector->attempts().size(), 0);
}

QTEST_GUILESS_MAIN(SocketProbeTest)
#include "tst_socket_probe.moc"
