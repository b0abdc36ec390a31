/*
 * Checks the two discovery value types: ScanPlan, built from start and end IPv4 text with a port
 * list and an optional interface, and ScannedDevice, one host that was found. Most slots are
 * data-driven: each `_data` slot adds rows, and the matching slot reads one row through QFETCH.
 * The address parser ipv4Value and the printer ipv4String are tested directly. They also serve as
 * the reference for the canonical address list that make builds. Other slots cover subnet
 * suggestions, the web link a device offers, merging two records of one host, and equality and
 * hashing for QSet.
 */
#include "discovery/ScanPlan.h"
#include "discovery/ScannedDevice.h"

#include <QSet>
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
    void planIdentity();
    void ipv4Text_data();
    void ipv4Text();
    void merging();
    void hashing();
};

void ScanRecordsTest::make_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("count"); // -1: no plan
    QTest::newRow("trimmed") << " 192.0.2.1\n" << "\t192.0.2.3 " << 3;
    QTest::newRow("one address") << "192.0.2.9" << "192.0.2.9" << 1;
    // Ranges count inclusively across an octet boundary: .250 to .255 is 6 addresses and .0 to .5
    // another 6, giving 12.
    QTest::newRow("across octets") << "198.51.100.250" << "198.51.101.5" << 12;
    QTest::newRow("1024") << "203.0.112.0" << "203.0.115.255" << 1024;
    QTest::newRow("1025") << "203.0.112.0" << "203.0.116.0" << -1;
    // A start above the end is refused, not swapped.
    QTest::newRow("backwards") << "192.0.2.9" << "192.0.2.1" << -1;
    QTest::newRow("not a quad") << "192.0.2" << "192.0.2.4" << -1;
    QTest::newRow("octet too big") << "192.0.2.1" << "192.0.2.256" << -1;
    QTest::newRow("three pieces") << "1.2.3" << "1.2.4" << -1;
    QTest::newRow("empty") << "" << "192.0.2.4" << -1;
}

void ScanRecordsTest::make()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, count);
    const auto plan = ScanPlan::make(start, end, {80, 443}, QStringLiteral("en5"));
    // The address count also tells whether make succeeded, with -1 for an empty optional.
    QCOMPARE(plan ? int(plan->addresses.size()) : -1, count);
    if (!plan)
        return;
    // The stored texts are the trimmed input, while the address list is rebuilt through ipv4Value
    // and ipv4String, so first and last are compared in canonical form.
    QCOMPARE(plan->startAddress, start.trimmed());
    QCOMPARE(plan->endAddress, end.trimmed());
    QCOMPARE(plan->addresses.first(), ScanPlan::ipv4String(*ScanPlan::ipv4Value(start.trimmed())));
    QCOMPARE(plan->addresses.last(), ScanPlan::ipv4String(*ScanPlan::ipv4Value(end.trimmed())));
    QCOMPARE(plan->ports, QList<quint16>({80, 443}));
    QCOMPARE(plan->interfaceName, std::optional<QString>("en5"));
}

void ScanRecordsTest::suggestedRangeForCIDR_data()
{
    QTest::addColumn<QString>("cidr");
    QTest::addColumn<Range>("range");
    // A /24 around .77 suggests every host address and leaves out .0 and .255.
    QTest::newRow("/24") << "192.0.2.77/24" << Range({"192.0.2.1", "192.0.2.254"});
    QTest::newRow("/22") << "198.51.101.9/22" << Range({"198.51.100.1", "198.51.103.254"});
    // /31 and /32 keep every address they cover: .6 and .7 for the /31, only the address itself
    // for the /32.
    QTest::newRow("/31") << "203.0.113.7/31" << Range({"203.0.113.6", "203.0.113.7"});
    QTest::newRow("/32") << "203.0.113.7/32" << Range({"203.0.113.7", "203.0.113.7"});
    // A /21 would span 2048 addresses and gets no suggestion, so /22 is the widest prefix
    // accepted.
    QTest::newRow("/21 too big") << "192.0.2.1/21" << Range();
    QTest::newRow("/33") << "192.0.2.1/33" << Range();
    QTest::newRow("blank in prefix") << "192.0.2.1/ 24" << Range();
    QTest::newRow("no prefix") << "192.0.2.1" << Range();
    QTest::newRow("two slashes") << "192.0.2.1/24/24" << Range();
    QTest::newRow("empty pieces dropped") << "/192.0.2.77//24/" << Range({"192.0.2.1", "192.0.2.254"});
    // The address part is read as loosely as ipv4Value reads it: doubled dots and non-numeric
    // pieces are skipped.
    QTest::newRow("loose address") << "192..0.2.x.77/24" << Range({"192.0.2.1", "192.0.2.254"});
}

void ScanRecordsTest::suggestedRangeForCIDR()
{
    QFETCH(QString, cidr);
    QFETCH(Range, range);
    QCOMPARE(ScanPlan::suggestedRange(cidr), range);
}

void ScanRecordsTest::suggestedRangeForAddress()
{
    // A bare address gets the host range of its /24.
    QCOMPARE(ScanPlan::suggestedRangeForAddress("192.0.2.77"), Range({"192.0.2.1", "192.0.2.254"}));
    QCOMPARE(ScanPlan::suggestedRangeForAddress("192.0.2"), Range());
    QCOMPARE(ScanPlan::suggestedRangeForAddress("192.0.2.300"), Range());
}

void ScanRecordsTest::webURL_data()
{
    QTest::addColumn<QList<quint16>>("ports");
    QTest::addColumn<QString>("url"); // empty: none
    // 443 beats the HTTP ports and, being the default, is left out of the link.
    QTest::newRow("https first") << QList<quint16>{80, 443, 8443} << "https://192.0.2.5";
    // Without 443, 8443 is picked before 8080 and shown as an explicit port.
    QTest::newRow("8443") << QList<quint16>{22, 8080, 8443} << "https://192.0.2.5:8443";
    QTest::newRow("http") << QList<quint16>{80, 8000} << "http://192.0.2.5";
    // 8008 still counts as a web port when it is the only one.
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

void ScanRecordsTest::planIdentity()
{
    const auto pinned = ScanPlan::make("192.168.1.1", "192.168.1.254", {22}, QStringLiteral("en0"));
    // The id joins interface, start text and end text with dashes.
    QCOMPARE(pinned->id(), QStringLiteral("en0-192.168.1.1-192.168.1.254"));
    // Texts are kept as typed; addresses are canonical.
    const auto loose = ScanPlan::make("192.168.001.010", "192.168.1.12", {22}, std::nullopt);
    // With no interface, the word automatic takes its place, and the typed text with its leading
    // zeros is used as is.
    QCOMPARE(loose->id(), QStringLiteral("automatic-192.168.001.010-192.168.1.12"));
    QCOMPARE(loose->startAddress, QStringLiteral("192.168.001.010"));
    // Leading zeros are read as decimal, so 010 is 10.
    QCOMPARE(loose->addresses, QStringList({"192.168.1.10", "192.168.1.11", "192.168.1.12"}));
}

void ScanRecordsTest::ipv4Text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value"); // -1: not an address
    QTest::newRow("plain") << "192.168.1.20" << qint64(0xC0A80114);
    QTest::newRow("leading zeros") << "010.0.0.1" << qint64(0x0A000001);
    // Empty pieces between dots are skipped, leaving four numbers.
    QTest::newRow("doubled dot") << "10..0.1.2" << qint64(0x0A000102);
    // A piece that is not a number is dropped, so five pieces can still give four octets.
    QTest::newRow("letters skipped") << "192.168.1.x.5" << qint64(0xC0A80105);
    QTest::newRow("too big") << "192.168.1.300" << qint64(-1);
    QTest::newRow("three") << "1.2.3" << qint64(-1);
    // Five numeric pieces are refused: exactly four must remain.
    QTest::newRow("five") << "1.2.3.4.5" << qint64(-1);
}

void ScanRecordsTest::ipv4Text()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    const auto parsed = ScanPlan::ipv4Value(text);
    QCOMPARE(parsed ? qint64(*parsed) : -1, value);
    if (parsed)
        QCOMPARE(*ScanPlan::ipv4Value(ScanPlan::ipv4String(*parsed)), *parsed);
    QCOMPARE(ScanPlan::ipv4String(0x0A000102), QStringLiteral("10.0.1.2"));
}

void ScanRecordsTest::merging()
{
    // Brace order: address, hostname, MAC, manufacturer, open ports, switch port, PoE status, as
    // the checks below read them back.
    ScannedDevice probe{"192.0.2.5", "cam.local", {}, {}, {22, 80}, {}, {}};
    const ScannedDevice table{"192.0.2.99", "other", "00:11:22:33:44:55", "Acme", {80, 8443, 22}, "Gi1/0/3", "On"};
    const ScannedDevice merged = probe.merging(table);
    // The receiver's address and hostname win; the argument only fills fields the receiver leaves
    // absent.
    QCOMPARE(merged.address, QStringLiteral("192.0.2.5"));
    QCOMPARE(merged.hostname, std::optional<QString>("cam.local"));
    QCOMPARE(merged.macAddress, std::optional<QString>("00:11:22:33:44:55"));
    QCOMPARE(merged.manufacturer, std::optional<QString>("Acme"));
    // Ports become the sorted union without duplicates: {22, 80} with {80, 8443, 22} gives 22, 80,
    // 8443.
    QCOMPARE(merged.openPorts, QList<quint16>({22, 80, 8443}));
    QCOMPARE(merged.switchPort, std::optional<QString>("Gi1/0/3"));
    QCOMPARE(merged.poeStatus, std::optional<QString>("On"));

    const ScannedDevice unnamed{"192.0.2.5", {}, {}, {}, {80}, {}, {}};
    const ScannedDevice named{"192.0.2.5", "cam", {}, {}, {22, 80}, {}, {}};
    // An absent hostname in the argument does not erase the receiver's.
    QCOMPARE(named.merging(unnamed).hostname, std::optional<QString>("cam"));
    QCOMPARE(named.merging(unnamed).openPorts, QList<quint16>({22, 80}));
    // Probe order is kept until a merge sorts.
    const ScannedDevice unsorted{"192.0.2.5", {}, {}, {}, {8443, 22, 22}, {}, {}};
    // Merging with a record that has no ports still sorts and dedupes: 8443, 22, 22 becomes 22,
    // 8443.
    QCOMPARE(unsorted.merging(ScannedDevice{"192.0.2.5"}).openPorts, QList<quint16>({22, 8443}));
}

void ScanRecordsTest::hashing()
{
    const ScannedDevice a{"192.0.2.5", "cam", {}, {}, {22}, {}, {}};
    ScannedDevice b = a;
    // Equal records must hash alike for a given seed, or the QSet below could hold both.
    QCOMPARE(qHash(a, 7), qHash(b, 7));
    QSet<ScannedDevice> set{a, b};
    QCOMPARE(set.size(), 1);
    b.hostname = QString(); // present but empty differs from absent
    QVERIFY(a != b);
    set.insert(b);
    // Now the set holds a and the record with the empty hostname as two entries.
    QCOMPARE(set.size(), 2);

    const auto plan = *ScanPlan::make("192.0.2.1", "192.0.2.9", {22}, std::nullopt);
    auto pinned = plan;
    pinned.interfaceName = QStringLiteral("en5");
    // The duplicate plan collapses, and pinning an interface makes a different plan, so two
    // remain.
    QSet<ScanPlan> plans{plan, plan, pinned};
    QCOMPARE(plans.size(), 2);
}

QTEST_GUILESS_MAIN(ScanRecordsTest)
#include "tst_scan_records.moc"
