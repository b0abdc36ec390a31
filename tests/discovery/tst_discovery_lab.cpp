// The discovery engine for real, inside a network lab: TCP connection
// attempts, multicast and reverse DNS, the arp stand-in, and a whole scan of
// a /24 with real peers (see DiscoveryLab.h).

#include "DiscoveryLab.h"

#include "discovery/ARPReader.h"
#include "discovery/MDNSResolver.h"
#include "discovery/NetworkScanner.h"
#include "discovery/SocketProbe.h"
#include "discovery/VendorDatabase.h"
#include "platform/HostPaths.h"
#include "platform/InterfaceAddresses.h"
#include "platform/MulticastDns.h"
#include "platform/ProgramRunner.h"
#include "platform/ReverseNames.h"
#include "platform/TcpConnector.h"
#include "platform/ToolRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using platform::ConnectOutcome;
using Name = std::optional<QString>;

namespace {

const QString arpTool = QStringLiteral(SONVALE_HOST_ROOT "/usr/sbin/arp");

// Builds a vendor table from the installed ieee-data registries, pairing each file's text with the
// assignment length read from it (6 for oui.csv, 7 for mam.csv, 9 for oui36.csv). A file that
// cannot be opened is skipped, so the table can end up with fewer than three registries instead of
// failing.
std::shared_ptr<VendorDatabase> debianVendors()
{
    auto vendors = std::make_shared<VendorDatabase>();
    QList<VendorDatabase::Registry> registries;
    for (const auto &[file, length] : {std::pair{"oui.csv", 6}, {"mam.csv", 7}, {"oui36.csv", 9}}) {
        QFile csv(QStringLiteral("/usr/share/ieee-data/") + QLatin1String(file));
        if (csv.open(QIODevice::ReadOnly))
            registries.append({QString::fromUtf8(csv.readAll()), length});
    }
    vendors->replace(registries);
    return vendors;
}

// Assembles an ARPReader from the real platform. Tool paths come from HostPaths built on the same
// root that arpTool uses. Interface addresses, multicast and reverse DNS come from the system, and
// the caller supplies the vendor table.
ARPReader systemReader(std::shared_ptr<VendorDatabase> vendors)
{
    return ARPReader(std::make_shared<platform::ProcessToolRunner>(platform::HostPaths(SONVALE_HOST_ROOT)),
                     std::make_shared<platform::SystemInterfaceAddresses>(),
                     MDNSResolver(std::make_shared<platform::SystemMulticastDns>()),
                     std::make_shared<platform::SystemReverseNames>(), std::move(vendors));
}

// Runs arp without the reader, so the tests see its raw exit code and output streams.
platform::ToolResult runArp(const QStringList &arguments)
{
    return platform::runProgram(arpTool, arguments);
}

} // namespace

// Qt Test runs the slots in declaration order, so initTestCase builds the lab before any test uses
// it. Each _data slot feeds the test of the same name with one row per case.
class DiscoveryLabTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void connectionAttempts_data();
    void connectionAttempts();
    void probeOnTheWire();
    void multicastNames_data();
    void multicastNames();
    void reverseNames();
    void arpStandIn();
    void arpStandInRefuses_data();
    void arpStandInRefuses();
    void scanOfTheSegment();

private:
    // Returns false at the first step that fails, so initTestCase can report it with QVERIFY.
    bool buildSecondSegment();

    discoverylab::Lab m_lab;
    // Owns every responder for the lifetime of the test object. Each LabPeer is pushed before it
    // starts, so a started peer stays owned even if a later step fails.
    std::vector<std::unique_ptr<discoverylab::LabPeer>> m_responders;
};

void DiscoveryLabTest::initTestCase()
{
    // Checked first because the scan's expected manufacturers come from these files. A QFAIL in
    // initTestCase ends the run without running the other slots.
    if (!QFile::exists(QStringLiteral("/usr/share/ieee-data/oui.csv")))
        QFAIL("ieee-data is not installed (scripts/install-deps installs it)");
    QVERIFY(m_lab.build());
    QVERIFY(buildSecondSegment());
}

// en6 198.51.100.10/24 on a segment of multicast DNS responders that answer
// in every wrong way and some right ones.
bool DiscoveryLabTest::buildSecondSegment()
{
    // Each call short-circuits the next one, so a switch that failed to appear is never used.
    const QString lan = netlab::addSwitch(QStringLiteral("lan2"));
    if (lan.isEmpty() || !netlab::plugMacInto(lan, QStringLiteral("en6"))
        || !netlab::ip({"addr", "add", "198.51.100.10/24", "dev", "en6"}))
        return false;
    // host is the last octet of the responder's address and of the reverse name it answers for.
    // options are passed to the lab's mdns program to pick how it replies. target is the name it
    // answers with.
    struct Responder {
        int host;
        QStringList options;
        QString target;
    };
    // Host 21 answers only after its 700 ms delay, which is past the resolver's wait, so
    // multicastNames expects no name from it. Hosts 22–25 each change one property of the reply.
    // Hosts 26 and 27 answer with names that the test rows call a control character and an escape
    // sequence.
    const QList<Responder> responders{
        {21, {"--delay", "700"}, "slow-21.local"},
        {22, {"--compress"}, "compressed-22.local"},
        {23, {"--wrong-id"}, "wrong-id-23.local"},
        {24, {"--rcode", "3"}, "error-24.local"},
        {25, {"--reply-port", "5354"}, "other-port-25.local"},
        {26, {}, "bell\\x07-26.local"},
        {27, {}, "esc\\x1b[31m-27.local"},
    };
    for (const Responder &r : responders) {
        const QString name = QStringLiteral("mdns%1").arg(r.host);
        const QString ns = netlab::addPeer(name);
        if (ns.isEmpty() || !netlab::plugPeerInto(lan, ns, "eth0")
            || !netlab::ipIn(ns, {"addr", "add", QStringLiteral("198.51.100.%1/24").arg(r.host), "dev", "eth0"}))
            return false;
        m_responders.push_back(std::make_unique<discoverylab::LabPeer>());
        // The arguments are the mdns command on eth0, the options, and then a mapping from reverse
        // name to target. For host 22 the last argument reads
        // 22.100.51.198.in-addr.arpa=compressed-22.local, with the octets reversed as in-addr.arpa
        // names require.
        const QStringList args = QStringList{"mdns", "--interface", "eth0"} + r.options
            + QStringList{QStringLiteral("%1.100.51.198.in-addr.arpa=%2").arg(r.host).arg(r.target)};
        if (!m_responders.back()->start(ns, args))
            return false;
    }
    // Two answers in one reply, the first unusable; and a responder that
    // answers from its first address about its second.
    const QString twice = netlab::addPeer("mdns28");
    const QString other = netlab::addPeer("mdns29");
    // Both peers are owned before either starts, which is why the two start calls below reach them
    // as size() - 2 and back().
    m_responders.push_back(std::make_unique<discoverylab::LabPeer>());
    m_responders.push_back(std::make_unique<discoverylab::LabPeer>());
    // The && chain stops at the first failing step. Peer mdns29 holds both .30 and .31 but maps
    // only .31, and multicastNames expects second-31.local for 198.51.100.31.
    return !twice.isEmpty() && !other.isEmpty() && netlab::plugPeerInto(lan, twice, "eth0")
        && netlab::ipIn(twice, {"addr", "add", "198.51.100.28/24", "dev", "eth0"})
        && m_responders[m_responders.size() - 2]->start(
            twice, {"mdns", "--interface", "eth0", "28.100.51.198.in-addr.arpa=bad\\x0a-28.local",
                    "28.100.51.198.in-addr.arpa=good-28.local"})
        && netlab::plugPeerInto(lan, other, "eth0")
        && netlab::ipIn(other, {"addr", "add", "198.51.100.30/24", "dev", "eth0"})
        && netlab::ipIn(other, {"addr", "add", "198.51.100.31/24", "dev", "eth0"})
        && m_responders.back()->start(other,
                                      {"mdns", "--interface", "eth0", "31.100.51.198.in-addr.arpa=second-31.local"});
}

// Each row gives an address, a port, an optional interface to pin the attempt to, and the expected
// ConnectOutcome. The rows use {true, true} for an open port, {true, false} for a refusal, and the
// default outcome when nothing answers in time or the link cannot be used.
void DiscoveryLabTest::connectionAttempts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<Name>("interfaceName");
    QTest::addColumn<ConnectOutcome>("outcome");
    const Name en5 = QStringLiteral("en5");
    QTest::newRow("open") << "192.0.2.20" << quint16(22) << en5 << ConnectOutcome{true, true};
    QTest::newRow("open, routing decides") << "192.0.2.20" << quint16(8443) << Name() << ConnectOutcome{true, true};
    QTest::newRow("refused") << "192.0.2.30" << quint16(22) << en5 << ConnectOutcome{true, false};
    QTest::newRow("dropped") << "192.0.2.40" << quint16(22) << en5 << ConnectOutcome{};
    QTest::newRow("nobody there") << "192.0.2.99" << quint16(22) << en5 << ConnectOutcome{};
    // This machine's own address refuses port 22 just as a closed peer does.
    QTest::newRow("own address") << discoverylab::ownAddress << quint16(22) << en5 << ConnectOutcome{true, false};
    QTest::newRow("pinned to another link") << "192.0.2.20" << quint16(22) << Name("en6") << ConnectOutcome{};
    QTest::newRow("unknown link") << "192.0.2.20" << quint16(22) << Name("en9") << ConnectOutcome{};
}

void DiscoveryLabTest::connectionAttempts()
{
    QFETCH(QString, address);
    QFETCH(quint16, port);
    QFETCH(Name, interfaceName);
    QFETCH(ConnectOutcome, outcome);
    platform::SystemTcpConnector connector;
    // Uses SocketProbe's per-attempt timeout, so the dropped and nobody-there rows are judged as a
    // scan would judge them.
    QCOMPARE(connector.connect(address, port, SocketProbe::attemptTimeoutMs, interfaceName), outcome);
}

void DiscoveryLabTest::probeOnTheWire()
{
    const SocketProbe probe;
    const Name en5 = QStringLiteral("en5");
    QCOMPARE(probe.inspect("192.0.2.20", NetworkScanner::commonPorts, en5)->openPorts, QList<quint16>({22, 80, 8443}));
    QCOMPARE(probe.inspect("192.0.2.60", NetworkScanner::commonPorts, en5)->openPorts, QList<quint16>({443}));
    QCOMPARE(probe.inspect("192.0.2.30", NetworkScanner::commonPorts, en5)->openPorts, QList<quint16>());
    QVERIFY(!probe.inspect("192.0.2.40", {22, 80}, en5));
    QVERIFY(!probe.inspect("192.0.2.20", {22, 80}, QStringLiteral("en9")));
}

void DiscoveryLabTest::multicastNames_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Name>("interfaceName");
    QTest::addColumn<Name>("name");
    const Name en6 = QStringLiteral("en6");
    // Rows on en5 ask about the first segment, and rows on en6 reach the responders from
    // buildSecondSegment. An unknown interface behaves like no interface and asks on every link.
    // The last row asks on en5 about an en6 address, so no responder hears it.
    QTest::newRow("answered") << "192.0.2.20" << Name("en5") << Name("cam-20.local");
    QTest::newRow("asked on every link") << "192.0.2.20" << Name() << Name("cam-20.local");
    QTest::newRow("unknown link asks on every link") << "192.0.2.20" << Name("en9") << Name("cam-20.local");
    QTest::newRow("nobody answers") << "192.0.2.30" << Name("en5") << Name();
    QTest::newRow("too slow") << "198.51.100.21" << en6 << Name();
    QTest::newRow("compressed data") << "198.51.100.22" << en6 << Name("compressed-22.local");
    QTest::newRow("wrong ID") << "198.51.100.23" << en6 << Name();
    QTest::newRow("RCODE error") << "198.51.100.24" << en6 << Name();
    QTest::newRow("not from port 5353") << "198.51.100.25" << en6 << Name();
    QTest::newRow("control character") << "198.51.100.26" << en6 << Name();
    QTest::newRow("escape sequence") << "198.51.100.27" << en6 << Name();
    QTest::newRow("first answer unusable") << "198.51.100.28" << en6 << Name("good-28.local");
    QTest::newRow("answered from another address") << "198.51.100.31" << en6 << Name("second-31.local");
    QTest::newRow("asked on the wrong link") << "198.51.100.22" << Name("en5") << Name();
}

void DiscoveryLabTest::multicastNames()
{
    QFETCH(QString, address);
    QFETCH(Name, interfaceName);
    QFETCH(Name, name);
    const MDNSResolver resolver(std::make_shared<platform::SystemMulticastDns>());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(resolver.reverseName(address, interfaceName), name);
    // Checked on every row, including those that never answer, so a lookup that gets nothing still
    // gives up well inside one second.
    QVERIFY(clock.elapsed() < 1000); // the wait is bounded (0.35 s)
}

void DiscoveryLabTest::reverseNames()
{
    platform::SystemReverseNames resolver;
    // No name comes back both for an address without a record (.40) and for a string that is not a
    // valid IPv4 address (.300).
    QCOMPARE(resolver.name("192.0.2.30"), Name("printer-30.lab.example"));
    QCOMPARE(resolver.name("192.0.2.40"), Name());
    QCOMPARE(resolver.name("192.0.2.300"), Name());
}

void DiscoveryLabTest::arpStandIn()
{
    // Probes leave entries in the neighbour table, resolved or not.
    platform::SystemTcpConnector connector;
    // Port 22 with a 220 ms timeout on en5. .20 is a live host and .40 drops the attempt, yet both
    // get resolved entries. .98 has nobody, so its entry stays incomplete.
    for (const QString address : {"192.0.2.20", "192.0.2.40", "192.0.2.98"})
        connector.connect(address, 22, 220, QStringLiteral("en5"));

    // -an -i en5 limits the output to one link. Each line is matched as an exact string.
    const platform::ToolResult named = runArp({"-an", "-i", "en5"});
    QVERIFY2(named.succeeded(), named.standardError.constData());
    const QStringList lines = QString::fromUtf8(named.standardOutput).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains("? (192.0.2.10) at 0:1e:fc:0:0:a on en5 ifscope permanent [ethernet]"), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("? (192.0.2.10) at 0:22:72:0:0:10 on en5 ifscope [ethernet]"));
    QVERIFY(lines.contains("? (192.0.2.20) at f4:bd:9e:0:0:20 on en5 ifscope [ethernet]"));
    QVERIFY(lines.contains("? (192.0.2.40) at 0:d0:ef:0:0:40 on en5 ifscope [ethernet]"));
    QVERIFY(lines.contains("? (192.0.2.98) at (incomplete) on en5 ifscope [ethernet]"));
    // This machine's own line comes first; the table reads in address order.
    QVERIFY(lines.indexOf("? (192.0.2.10) at 0:1e:fc:0:0:a on en5 ifscope permanent [ethernet]")
            < lines.indexOf("? (192.0.2.10) at 0:22:72:0:0:10 on en5 ifscope [ethernet]"));
    QVERIFY(lines.first().startsWith("? (192.0.2.10)"));
    for (const QString &line : lines)
        QVERIFY2(line.contains(" on en5 "), qPrintable(line));

    // Every link, and no duplicate address check.
    const platform::ToolResult all = runArp({"-an"});
    QVERIFY(all.succeeded());
    const QString text = QString::fromUtf8(all.standardOutput);
    QVERIFY(text.contains("? (192.0.2.10) at 0:1e:fc:0:0:a on en5 ifscope permanent [ethernet]"));
    QVERIFY(text.contains("? (198.51.100.10) at "));
    QVERIFY(!text.contains("0:22:72:0:0:10"));
}

void DiscoveryLabTest::arpStandInRefuses_data()
{
    // Each row is an argument list that arp must reject.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("-a") << QStringList{"-a"};
    QTest::newRow("-an -i without link") << QStringList{"-an", "-i"};
    QTest::newRow("unknown link") << QStringList{"-an", "-i", "en9"};
    QTest::newRow("extra word") << QStringList{"-an", "-i", "en5", "x"};
    QTest::newRow("delete") << QStringList{"-d", "192.0.2.20"};
}

void DiscoveryLabTest::arpStandInRefuses()
{
    QFETCH(QStringList, arguments);
    const platform::ToolResult result = runArp(arguments);
    // A refusal means the program did start, exited with 1, wrote nothing to standard output and
    // exactly one line to standard error. Checking started separates a refusal from a program that
    // could not be run.
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.standardOutput.isEmpty());
    QCOMPARE(result.standardError.count('\n'), 1);
}

void DiscoveryLabTest::scanOfTheSegment()
{
    // Real probes plus a reader backed by the installed registries, so manufacturers resolve from
    // the same ieee-data files that initTestCase checked.
    NetworkScanner scanner(SocketProbe(std::make_shared<platform::SystemTcpConnector>()), systemReader(debianVendors()));
    const ScanPlan plan = *ScanPlan::make("192.0.2.1", "192.0.2.254", NetworkScanner::commonPorts, QStringLiteral("en5"));
    scanner.start(plan);
    // The first wait allows up to 60 s for all 254 hosts to be counted, or for the scan to end
    // early. The second wait lets whatever follows the last host finish. wasStopped then rules out
    // an early end.
    QTRY_VERIFY_WITH_TIMEOUT(scanner.completedHosts() == 254 || !scanner.isScanning(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.isScanning(), 30000);
    QVERIFY(!scanner.wasStopped());

    QList<ScannedDevice> expected;
    for (const discoverylab::Device &d : discoverylab::expectedDevices()) {
        // An empty lab hostname means no name. The two trailing members stay empty for every
        // expected device.
        expected.append({d.address, d.hostname.isEmpty() ? Name() : Name(d.hostname), d.mac, d.manufacturer,
                         d.openPorts, {}, {}});
    }
    QCOMPARE(scanner.devices(), expected);
    // Exactly one conflict is reported: the lab's own address, also claimed by conflictMac.
    QCOMPARE(scanner.localIPConflicts(), (QMap<QString, QStringList>{{discoverylab::ownAddress, {discoverylab::conflictMac}}}));
    QVERIFY(scanner.duplicateIPAddresses().isEmpty());

    // Every planned address minus those of found devices. 254 planned less 248 free means six
    // distinct addresses were found.
    QStringList free = plan.addresses;
    for (const ScannedDevice &d : expected)
        free.removeAll(d.address);
    QCOMPARE(scanner.likelyAvailableAddresses().size(), 248);
    QCOMPARE(scanner.likelyAvailableAddresses(), free);
}

SONVALE_NET_TEST_MAIN(DiscoveryLabTest)
#include "tst_discovery_lab.moc"
