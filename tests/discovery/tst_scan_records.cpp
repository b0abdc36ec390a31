#include "discovery/ScanPlan.h"
#include "discovery/ScannedDevice.h"

#include <QTest>

using Range = std::optional<std::pair<QString, QString>>;

class ScanRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void make_data();
    void make();
    void suggestedRangeForCIDR_data();
    void suggestedRangeForCIDR();
    void suggestedRangeForAddress();
    void webURL_data();
    void webURL();
};

void ScanRecordsTest::make_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("count"); // -1: no plan
    QTest::newRow("trimmed") << " 192.0.2.1\n" << "\t192.0.2.3 " << 3;
    QTest::newRow("one address") << "192.0.2.9" << "192.0.2.9" << 1;
    QTest::newRow("across octets") << "198.51.100.250" << "198.51.101.5" << 12;
    QTest::newRow("1024") << "203.0.112.0" << "203.0.115.255" << 1024;
    QTest::newRow("1025") << "203.0.112.0" << "203.0.116.0" << -1;
    QTest::newRow("backwards") << "192.0.2.9" << "192.0.2.1" << -1;
    QTest::newRow("not a quad") << "192.0.2" << "192.0.2.4" << -1;
    QTest::newRow("octet too big") << "192.0.2.1" << "192.0.2.256" << -1;
}

void ScanRecordsTest::make()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, count);
    const auto plan = ScanPlan::make(start, end, {80, 443}, QStringLiteral("en5"));
    QCOMPARE(plan ? int(plan->addresses.size()) : -1, count);
    if (!plan)
        return;
    QCOMPARE(plan->startAddress, start.trimmed());
    QCOMPARE(plan->endAddress, end.trimmed());
    QCOMPARE(plan->addresses.first(), start.trimmed());
    QCOMPARE(plan->addresses.last(), end.trimmed());
    QCOMPARE(plan->ports, QList<quint16>({80, 443}));
    QCOMPARE(plan->interfaceName, std::optional<QString>("en5"));
}

void ScanRecordsTest::suggestedRangeForCIDR_data()
{
    QTest::addColumn<QString>("cidr");
    QTest::addColumn<Range>("range");
    QTest::newRow("/24") << "192.0.2.77/24" << Range({"192.0.2.1", "192.0.2.254"});
    QTest::newRow("/22") << "198.51.101.9/22" << Range({"198.51.100.1", "198.51.103.254"});
    QTest::newRow("/31") << "203.0.113.7/31" << Range({"203.0.113.6", "203.0.113.7"});
    QTest::newRow("/32") << "203.0.113.7/32" << Range({"203.0.113.7", "203.0.113.7"});
    QTest::newRow("/21 too big") << "192.0.2.1/21" << Range();
    QTest::newRow("/33") << "192.0.2.1/33" << Range();
    QTest::newRow("blank in prefix") << "192.0.2.1/ 24" << Range();
    QTest::newRow("no prefix") << "192.0.2.1" << Range();
    QTest::newRow("two slashes") << "192.0.2.1/24/24" << Range();
}

void ScanRecordsTest::suggestedRangeForCIDR()
{
    QFETCH(QString, cidr);
    QFETCH(Range, range);
    QCOMPARE(ScanPlan::suggestedRange(cidr), range);
}

void ScanRecordsTest::suggestedRangeForAddress()
{
    QCOMPARE(ScanPlan::suggestedRangeForAddress("192.0.2.77"), Range({"192.0.2.1", "192.0.2.254"}));
    QCOMPARE(ScanPlan::suggestedRangeForAddress("192.0.2"), Range());
    QCOMPARE(ScanPlan::suggestedRangeForAddress("192.0.2.300"), Range());
}

void ScanRecordsTest::webURL_data()
{
    QTest::addColumn<QList<quint16>>("ports");
    QTest::addColumn<QString>("url"); // empty: none
    QTest::newRow("https first") << QList<quint16>{80, 443, 8443} << "https://192.0.2.5";
    QTest::newRow("8443") << QList<quint16>{22, 8080, 8443} << "https://192.0.2.5:8443";
    QTest::newRow("http") << QList<quint16>{80, 8000} << "http://192.0.2.5";
    QTest::newRow("8008 last") << QList<quint16>{22, 8008} << "http://192.0.2.5:8008";
    QTest::newRow("no web port") << QList<quint16>{22, 1720} << "";
}

void ScanRecordsTest::webURL()
{
    QFETCH(QList<quint16>, ports);
    QFETCH(QString, url);
    ScannedDevice device;
    device.address = QStringLiteral("192.0.2.5");
    device.openPorts = ports;
    const auto found = device.webURL();
    QCOMPARE(found ? found->toString() : QString(), url);
}

QTEST_GUILESS_MAIN(ScanRecordsTest)
#include "tst_scan_records.moc"
