// The discovery engine on fakes: multicast naming, the ARP table reader and
// the network scanner.

#include "discovery/ARPReader.h"
#include "discovery/MDNSResolver.h"
#include "discovery/NetworkScanner.h"
#include "discovery/VendorDatabase.h"

#include "FakeNetworkState.h"
#include "FakeProbes.h"
#include "ScriptedHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>

using Name = std::optional<QString>;
using Line = ARPReader::TableLine;
using Map = QMap<QString, QStringList>;

namespace {

// The exact path the ARP tool is scripted, run and counted under; the fake runner and the scripted
// host both match on this string.
const QString arp = QStringLiteral("/usr/sbin/arp");

// Builds a name in DNS wire layout: each label is preceded by one length byte from qstrlen, and a
// zero byte ends the name. For example, {"cam","local"} gives 3 'cam' 5 'local' 0, which is 11
// bytes. Lengths are not checked here, so the decodeName rows can feed it a 64-byte label.
QByteArray wire(std::initializer_list<const char *> labels)
{
    QByteArray bytes;
    for (const char *label : labels) {
        bytes.append(char(qstrlen(label)));
        bytes.append(label);
    }
    bytes.append('\0');
    return bytes;
}

platform::InterfaceAddressEntry linkEntry(const QString &name, const QByteArray &mac)
{
    platform::InterfaceAddressEntry entry;
    entry.name = name;
    entry.family = AF_PACKET;
    entry.hardwareAddress = mac;
    return entry;
}

// The fakes behind one scanner: a segment of hosts, an ARP tool, names.
struct Rig {
    // Each fake is held by shared_ptr, so every ARPReader or SocketProbe built from the rig shares
    // one set of fakes. A test can script them first and inspect their recorded calls afterwards.
    std::shared_ptr<fakes::FakeTcpConnector> connector = std::make_shared<fakes::FakeTcpConnector>();
    std::shared_ptr<fakes::FakeToolRunner> tools = std::make_shared<fakes::FakeToolRunner>();
    std::shared_ptr<fakes::FakeInterfaceAddresses> addresses = std::make_shared<fakes::FakeInterfaceAddresses>();
    std::shared_ptr<fakes::FakeMulticastDns> multicast = std::make_shared<fakes::FakeMulticastDns>();
    std::shared_ptr<fakes::FakeReverseNames> reverse = std::make_shared<fakes::FakeReverseNames>();
    std::shared_ptr<VendorDatabase> vendors = std::make_shared<VendorDatabase>();

    Rig()
    {
        // Two MA-L prefixes: 001122 is Acme and 00AABB is Beta. Any other prefix, such as 009999
        // below, finds no vendor.
        vendors->replace({{"h\nMA-L,001122,Acme,x\nMA-L,00AABB,Beta,x\n", 6}});
        addresses->list = {fakes::addressEntry("en5", "192.0.2.10"),
                           linkEntry("en5", QByteArray::fromHex("00aabb00000a"))};
    }
    // A fresh reader per call over the shared fakes. Its resolver wraps rig.multicast, so
    // questions from every reader pile up in that one fake.
    ARPReader reader() const { return ARPReader(tools, addresses, MDNSResolver(multicast), reverse, vendors); }
    SocketProbe probe() const { return SocketProbe(connector); }
    // Scripts stdout for one exact argument list. Snapshots whose plan names an interface run
    // {"-an","-i",iface}; those without one run {"-an"}.
    void table(const QStringList &arguments, const QByteArray &output)
    {
        tools->scriptOutput(arp, arguments, output);
    }
};

// The optional from ScanPlan::make is dereferenced unchecked, so callers must pass a range it
// accepts. The defaults are en5 and ports 22, 80 and 443.
ScanPlan plan(const QString &start, const QString &end, std::optional<QString> interfaceName = QStringLiteral("en5"),
              QList<quint16> ports = {22, 80, 443})
{
    return *ScanPlan::make(start, end, ports, interfaceName);
}

// Keeps the devices' order, so comparisons made with it are order-sensitive.
QStringList addressesOf(const QList<ScannedDevice> &devices)
{
    QStringList list;
    for (const ScannedDevice &d : devices)
        list.append(d.address);
    return list;
}

} // namespace

// Qt Test runs each private slot as a test; a slot with a _data twin runs once per row added
// there, reading that row's columns back with QFETCH.
class DiscoveryEngineTest : public QObject {
    Q_OBJECT
private slots:
    // Multicast naming
    void reverseQueryName_data();
    void reverseQueryName();
    void decodeName_data();
    void decodeName();
    void multicastName_data();
    void multicastName();

    // ARP table reader
    void normalisedMAC_data();
    void normalisedMAC();
    void parseLine_data();
    void parseLine();
    void parseOutputNeedsUtf8();
    void parseMacOutput();
    void snapshotIdentifies();
    void snapshotDuplicatesAndConflicts_data();
    void snapshotDuplicatesAndConflicts();
    void snapshotWithoutInterface();
    void snapshotOfFailedTool_data();
    void snapshotOfFailedTool();
    void hungOrChattyTool();
    void namesAreLookedUpInParallel();

    // Network scanner
    void initialState();
    void scanPublishesInOrder();
    void scanFindsAndIdentifies();
    void stopKeepsFoundDevices();
    void stopWhileIdleChangesNothing();
    void restartIgnoresOldResults();
    void clearResults();
    void probesRunThirtyTwoAtOnce();
    void identificationIsNeverOvertaken();
    void startReturnsAtOnce();
    void addressValue_data();
    void addressValue();
};

// --- Multicast naming -------------------------------------------------------

void DiscoveryEngineTest::reverseQueryName_data()
{
    // The four address pieces are reversed and suffixed with in-addr.arpa. Empty pieces from
    // doubled or trailing dots are dropped before counting, and any count other than four gives no
    // name.
    QTest::addColumn<QString>("address");
    QTest::addColumn<Name>("name");
    QTest::newRow("plain") << "192.168.1.20" << Name("20.1.168.192.in-addr.arpa");
    QTest::newRow("empty pieces dropped") << "192.168..1.20." << Name("20.1.168.192.in-addr.arpa");
    QTest::newRow("three pieces") << "192.168.1" << Name();
    QTest::newRow("five pieces") << "1.2.3.4.5" << Name();
}

void DiscoveryEngineTest::reverseQueryName()
{
    QFETCH(QString, address);
    QFETCH(Name, name);
    QCOMPARE(MDNSResolver::reverseQueryName(address), name);
}

void DiscoveryEngineTest::decodeName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Name>("name");
    QTest::newRow("cam.local") << wire({"cam", "local"}) << Name("cam.local");
    // The split literal stops \x03 from swallowing the hex digits "ca" of "cam". The size 10
    // leaves out the terminating NUL, so the buffer really ends after "local" with no zero label.
    QTest::newRow("without final zero") << QByteArray("\x03" "cam\x05" "local", 10) << Name("cam.local");
    // Empty input and a lone zero byte both decode to the empty name rather than to no name;
    // callers must treat empty as a separate case.
    QTest::newRow("empty data") << QByteArray() << Name("");
    QTest::newRow("zero first") << QByteArray(1, '\0') << Name("");
    // A length byte with its top two bits set (0xc0) is a DNS compression pointer, and decodeName
    // refuses it instead of following it.
    QTest::newRow("compression pointer") << QByteArray("\x03" "cam\xc0\x0c", 6) << Name();
    // The length byte says 5, but only 3 bytes follow, so the label runs past the end.
    QTest::newRow("label past end") << QByteArray("\x05" "cam", 4) << Name();
    // A length of 2 followed by 0xff 0xfe, which are bytes that never occur in UTF-8, so decoding
    // fails.
    QTest::newRow("not UTF-8") << QByteArray("\x02\xff\xfe\x00", 4) << Name();
    QTest::newRow("UTF-8") << wire({"caf\xc3\xa9", "local"}) << Name(QString::fromUtf8("caf\xc3\xa9.local"));
    // The constData pointer of the temporary stays valid until the end of the full expression.
    // Labels of 63 bytes pass and 64 fail, matching the DNS label limit.
    QTest::newRow("63 bytes") << wire({QByteArray(63, 'a').constData()}) << Name(QString(63, 'a'));
    QTest::newRow("64 bytes") << wire({QByteArray(64, 'a').constData()}) << Name();
}

void DiscoveryEngineTest::decodeName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Name, name);
    QCOMPARE(MDNSResolver::decodeName(bytes), name);
}

void DiscoveryEngineTest::multicastName_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<Name>("name");
    QTest::newRow("one answer") << QList<QByteArray>{wire({"cam", "local"})} << Name("cam.local");
    QTest::newRow("none") << QList<QByteArray>{} << Name();
    // Answers are tried in order until one gives a usable name: the empty name and the compression
    // pointer are skipped, and "one" then beats "two".
    QTest::newRow("first usable wins") << QList<QByteArray>{QByteArray(1, '\0'), QByteArray("\xc0\x0c", 2),
                                                            wire({"one", "local"}), wire({"two", "local"})}
                                       << Name("one.local");
    // Names holding a C0 control, a C1 control (U+0085, encoded as C2 85) or DEL are refused.
    QTest::newRow("control character") << QList<QByteArray>{wire({"bell\x07", "local"})} << Name();
    QTest::newRow("C1 control") << QList<QByteArray>{wire({"a\xc2\x85" "b", "local"})} << Name();
    QTest::newRow("DEL") << QList<QByteArray>{wire({"del\x7f", "local"})} << Name();
    // A refused answer does not end the search; the next answer is still tried.
    QTest::newRow("line break, then good") << QList<QByteArray>{wire({"evil\nname", "local"}), wire({"good", "local"})}
                                           << Name("good.local");
    // The label "cam." decodes with its dot, and the one final dot is removed.
    QTest::newRow("trailing dot dropped") << QList<QByteArray>{wire({"cam."})} << Name("cam");
}

void DiscoveryEngineTest::multicastName()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(Name, name);
    auto querier = std::make_shared<fakes::FakeMulticastDns>();
    querier->answer("20.2.0.192.in-addr.arpa", answers);
    const MDNSResolver resolver(querier);
    QCOMPARE(resolver.reverseName("192.0.2.20", QStringLiteral("en5")), name);
    // One lookup sends exactly one question, scoped to the interface passed in and waiting 350 ms.
    QCOMPARE(querier->questions().size(), 1);
    QCOMPARE(querier->questions()[0].interfaceName, std::optional<QString>("en5"));
    QCOMPARE(querier->questions()[0].waitMs, 350);
    // An address with no reverse query name returns nothing before any question is sent, so the
    // count below stays at 1.
    QVERIFY(!resolver.reverseName("192.0.2", std::nullopt));
    QCOMPARE(querier->questions().size(), 1); // nothing asked
}

// --- ARP table reader -------------------------------------------------------

void DiscoveryEngineTest::normalisedMAC_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Name>("mac");
    // Each piece is read as hex and written as two upper-case digits, so "0:1b" becomes "00:1B".
    // Extra leading zeros are fine while the value fits a byte ("000a" becomes 0A), but "1ff" does
    // not fit.
    QTest::newRow("Mac layout") << "0:1b:2c:3d:4e:5f" << Name("00:1B:2C:3D:4E:5F");
    QTest::newRow("upper") << "AA:BB:CC:DD:EE:FF" << Name("AA:BB:CC:DD:EE:FF");
    QTest::newRow("leading zeros") << "000a:1:2:3:4:5" << Name("0A:01:02:03:04:05");
    // Empty pieces are dropped before the check for exactly six pieces.
    QTest::newRow("empty pieces dropped") << ":0:1:2::3:4:5:" << Name("00:01:02:03:04:05");
    QTest::newRow("five pieces") << "0:1b:2c:3d:4e" << Name();
    QTest::newRow("piece too big") << "1ff:1b:2c:3d:4e:5f" << Name();
    QTest::newRow("not hex") << "0g:1b:2c:3d:4e:5f" << Name();
    // Only colons split pieces; the dashed form is one piece and fails.
    QTest::newRow("dashes") << "00-1b-2c-3d-4e-5f" << Name();
}

void DiscoveryEngineTest::normalisedMAC()
{
    QFETCH(QString, text);
    QFETCH(Name, mac);
    QCOMPARE(ARPReader::normalisedMAC(text), mac);
}

void DiscoveryEngineTest::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<Line>>("parsed");
    using P = std::optional<Line>;
    // A kept line gives the address inside the parentheses and the normalised word after " at ".
    // Whatever precedes the parentheses, "?" or a host name, is ignored.
    QTest::newRow("resolved") << "? (192.0.2.20) at 86:5:62:2c:f0:95 on en5 ifscope [ethernet]"
                              << P(Line{"192.0.2.20", "86:05:62:2C:F0:95"});
    QTest::newRow("permanent") << "? (192.0.2.10) at 0:aa:bb:0:0:a on en5 ifscope permanent [ethernet]"
                               << P(Line{"192.0.2.10", "00:AA:BB:00:00:0A"});
    QTest::newRow("named host") << "printer.lan (192.0.2.30) at 0:11:22:33:44:55 on en5 [ethernet]"
                                << P(Line{"192.0.2.30", "00:11:22:33:44:55"});
    // Addresses outside the plan set, "(incomplete)" entries and the all-ones broadcast MAC give
    // no line.
    QTest::newRow("outside the plan") << "? (10.0.0.1) at 0:11:22:33:44:55 on en5 ifscope [ethernet]" << P();
    QTest::newRow("incomplete") << "? (192.0.2.21) at (incomplete) on en5 ifscope [ethernet]" << P();
    QTest::newRow("broadcast") << "? (192.0.2.255) at ff:ff:ff:ff:ff:ff on en5 ifscope [ethernet]" << P();
    // Each of these four rows lacks a required marker: the parentheses, the closing parenthesis, "
    // at ", or any text after the MAC word.
    QTest::newRow("no parentheses") << "192.0.2.20 at 0:11:22:33:44:55" << P();
    QTest::newRow("no closing parenthesis") << "? (192.0.2.20 at 0:11:22:33:44:55 on en5" << P();
    QTest::newRow("no at") << "? (192.0.2.20) 0:11:22:33:44:55 on en5" << P();
    QTest::newRow("nothing after the address") << "? (192.0.2.20) at 0:11:22:33:44:55" << P();
    // When the address is good but the MAC text does not normalise, the line is still kept with an
    // empty MAC, so the host counts as seen.
    QTest::newRow("five pieces") << "? (192.0.2.20) at 0:11:22:33:44 on en5" << P(Line{"192.0.2.20", {}});
    QTest::newRow("piece 1ff") << "? (192.0.2.20) at 1ff:11:22:33:44:55 on en5" << P(Line{"192.0.2.20", {}});
    // A trailing carriage return from CRLF output does not spoil the last word.
    QTest::newRow("carriage return") << "? (192.0.2.20) at 0:11:22:33:44:55 on en5\r" << P(Line{"192.0.2.20", "00:11:22:33:44:55"});
}

void DiscoveryEngineTest::parseLine()
{
    QFETCH(QString, line);
    QFETCH(std::optional<Line>, parsed);
    // The set includes .21 and .255, so those rows fail for being incomplete or broadcast, not for
    // being outside the plan.
    const QSet<QString> planAddresses{"192.0.2.10", "192.0.2.20", "192.0.2.21", "192.0.2.30", "192.0.2.255"};
    QCOMPARE(ARPReader::parseLine(line, planAddresses), parsed);
}

void DiscoveryEngineTest::parseOutputNeedsUtf8()
{
    const QSet<QString> planAddresses{"192.0.2.20"};
    // One invalid UTF-8 line makes the whole output fail, even though a good line comes before it.
    QVERIFY(!ARPReader::parseOutput("? (192.0.2.20) at 0:1:2:3:4:5 on en5\n\xff\n", planAddresses));
    // Blank lines are skipped, so only one line remains.
    const auto lines = ARPReader::parseOutput("\n\n? (192.0.2.20) at 0:1:2:3:4:5 on en5\n\n", planAddresses);
    QCOMPARE(lines->size(), 1);
}

void DiscoveryEngineTest::parseMacOutput()
{
    // SONVALE_FIXTURES is a compile-time path to the fixture files.
    QFile file(QStringLiteral(SONVALE_FIXTURES "/discovery/arp-an-en0.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ScanPlan scan = plan("192.168.1.1", "192.168.1.254", QStringLiteral("en0"));
    // The plan's address list becomes the set that parseLine filters against.
    const QSet<QString> planAddresses(scan.addresses.begin(), scan.addresses.end());
    // Both .40 lines survive in output order; parseOutput does not merge them, and duplicate
    // handling is left to snapshot.
    const QList<Line> expected{{"192.168.1.1", "00:11:32:AB:CD:EF"},
                               {"192.168.1.20", "86:05:62:2C:F0:95"},
                               {"192.168.1.37", "A4:83:E7:12:34:56"},
                               {"192.168.1.40", "00:0C:29:00:00:40"},
                               {"192.168.1.40", "00:0C:29:00:00:41"}};
    QCOMPARE(*ARPReader::parseOutput(file.readAll(), planAddresses), expected);
}

void DiscoveryEngineTest::snapshotIdentifies()
{
    Rig rig;
    rig.table({"-an", "-i", "en5"},
              "? (192.0.2.10) at 0:aa:bb:0:0:a on en5 ifscope permanent [ethernet]\n"
              "? (192.0.2.20) at 0:11:22:0:0:20 on en5 ifscope [ethernet]\n"
              "? (192.0.2.21) at (incomplete) on en5 ifscope [ethernet]\n"
              "? (192.0.2.30) at 2:0:0:0:0:30 on en5 ifscope [ethernet]\n"
              "? (192.0.2.40) at 0:99:99:0:0:40 on en5 ifscope [ethernet]\n"
              "? (192.0.2.50) at 0:99:99 on en5 ifscope [ethernet]\n"
              "? (198.51.100.1) at 0:11:22:0:0:1 on en5 ifscope [ethernet]\n");
    rig.multicast->answer("20.2.0.192.in-addr.arpa", {wire({"cam", "local"})});
    // Set only to prove that reverse DNS is skipped once multicast has named .20.
    rig.reverse->setName("192.0.2.20", "not-asked.example");
    rig.reverse->setName("192.0.2.30", "printer.example");
    // The ESC control character makes this name unusable, so .40 ends up with no name.
    rig.reverse->setName("192.0.2.40", "evil\x1b[31m.example");
    const ARPSnapshot snapshot = rig.reader().snapshot(plan("192.0.2.1", "192.0.2.254"));
    // The first byte 02 of .30 has the locally administered bit set, so it is labelled "Private /
    // randomised MAC" instead of being looked up. The prefix of .40 is unknown, so it has no
    // vendor. .50 keeps only its address.
    const QList<ScannedDevice> expected{
        {"192.0.2.10", {}, "00:AA:BB:00:00:0A", "Beta", {}, {}, {}},
        {"192.0.2.20", "cam.local", "00:11:22:00:00:20", "Acme", {}, {}, {}},
        {"192.0.2.30", "printer.example", "02:00:00:00:00:30", "Private / randomised MAC", {}, {}, {}},
        {"192.0.2.40", {}, "00:99:99:00:00:40", {}, {}, {}, {}},
        {"192.0.2.50", {}, {}, {}, {}, {}, {}},
    };
    QCOMPARE(snapshot.devices, expected);
    QVERIFY(snapshot.duplicateIPAddresses.isEmpty());
    QVERIFY(snapshot.localIPConflicts.isEmpty());
    // Multicast first, with the plan's interface; reverse DNS only when it gave nothing.
    QCOMPARE(rig.multicast->questions().size(), 5);
    QCOMPARE(rig.multicast->questions()[0].interfaceName, std::optional<QString>("en5"));
    QVERIFY(!rig.reverse->asked().contains("192.0.2.20"));
    // Reverse DNS is asked for the four devices that multicast left unnamed.
    QCOMPARE(rig.reverse->asked().size(), 4);
}

void DiscoveryEngineTest::snapshotDuplicatesAndConflicts_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<Map>("duplicates");
    QTest::addColumn<Map>("conflicts");
    QTest::addColumn<QString>("firstMac"); // of the first device listed
    // The device keeps the first line's MAC (0B), while the duplicate map lists both MACs in
    // ascending order.
    QTest::newRow("two MACs, first line wins")
        << QByteArray("? (192.0.2.20) at 0:0:0:0:0:b on en5\n? (192.0.2.20) at 0:0:0:0:0:a on en5\n")
        << Map{{"192.0.2.20", {"00:00:00:00:00:0A", "00:00:00:00:00:0B"}}} << Map{} << "00:00:00:00:00:0B";
    // The two MACs differ only in case; after normalisation they are one MAC, so there is no
    // duplicate.
    QTest::newRow("same MAC twice")
        << QByteArray("? (192.0.2.20) at 0:0:0:0:0:b on en5\n? (192.0.2.20) at 0:0:0:0:0:B on en5\n") << Map{}
        << Map{} << "00:00:00:00:00:0B";
    // When the interface's own address appears with the interface's MAC and with another, the
    // other goes to conflicts rather than to duplicates.
    QTest::newRow("own address answered by another")
        << QByteArray("? (192.0.2.10) at 0:aa:bb:0:0:a on en5 permanent\n? (192.0.2.10) at 0:0:0:0:0:c on en5\n")
        << Map{} << Map{{"192.0.2.10", {"00:00:00:00:00:0C"}}} << "00:AA:BB:00:00:0A";
    QTest::newRow("own address alone")
        << QByteArray("? (192.0.2.10) at 0:aa:bb:0:0:a on en5 permanent\n") << Map{} << Map{} << "00:AA:BB:00:00:0A";
    // With no line carrying the own MAC, every MAC for the own address is a conflict, and the
    // device takes the first line's MAC, 0D.
    QTest::newRow("own address by two others")
        << QByteArray("? (192.0.2.10) at 0:0:0:0:0:d on en5\n? (192.0.2.10) at 0:0:0:0:0:c on en5\n")
        << Map{} << Map{{"192.0.2.10", {"00:00:00:00:00:0C", "00:00:00:00:00:0D"}}} << "00:00:00:00:00:0D";
}

void DiscoveryEngineTest::snapshotDuplicatesAndConflicts()
{
    QFETCH(QByteArray, table);
    QFETCH(Map, duplicates);
    QFETCH(Map, conflicts);
    QFETCH(QString, firstMac);
    Rig rig;
    rig.table({"-an", "-i", "en5"}, table);
    const ARPSnapshot snapshot = rig.reader().snapshot(plan("192.0.2.1", "192.0.2.254"));
    QCOMPARE(snapshot.devices.size(), 1);
    QCOMPARE(snapshot.devices[0].macAddress, std::optional<QString>(firstMac));
    QCOMPARE(snapshot.duplicateIPAddresses, duplicates);
    QCOMPARE(snapshot.localIPConflicts, conflicts);
}

void DiscoveryEngineTest::snapshotWithoutInterface()
{
    Rig rig;
    rig.table({"-an"}, "? (192.0.2.10) at 0:aa:bb:0:0:a on en5 permanent\n? (192.0.2.10) at 0:0:0:0:0:c on en5\n");
    // A plan without an interface makes the reader run the tool with "-an" alone.
    const ARPSnapshot snapshot = rig.reader().snapshot(plan("192.0.2.1", "192.0.2.254", std::nullopt));
    QCOMPARE(rig.tools->calls().size(), 1);
    QCOMPARE(rig.tools->calls()[0].arguments, QStringList{"-an"});
    // Without an interface there is no own address to compare: a duplicate.
    QVERIFY(snapshot.localIPConflicts.isEmpty());
    QCOMPARE(snapshot.duplicateIPAddresses,
             Map({{"192.0.2.10", {"00:00:00:00:00:0C", "00:AA:BB:00:00:0A"}}}));
}

void DiscoveryEngineTest::snapshotOfFailedTool_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("devices");
    // A tool that cannot start or that times out gives no devices. A nonzero exit code is not
    // checked, so its stdout is still parsed.
    QTest::newRow("cannot start") << false << false << -1 << 0;
    QTest::newRow("timed out") << true << true << -1 << 0;
    QTest::newRow("exit status not examined") << true << false << 1 << 1;
}

void DiscoveryEngineTest::snapshotOfFailedTool()
{
    QFETCH(bool, started);
    QFETCH(bool, timedOut);
    QFETCH(int, exitCode);
    QFETCH(int, devices);
    Rig rig;
    platform::ToolResult result;
    result.started = started;
    result.timedOut = timedOut;
    result.exitCode = exitCode;
    result.standardOutput = "? (192.0.2.20) at 0:11:22:0:0:20 on en5 ifscope [ethernet]\n";
    rig.tools->script(arp, {"-an", "-i", "en5"}, result);
    QCOMPARE(rig.reader().snapshot(plan("192.0.2.1", "192.0.2.254")).devices.size(), devices);
}

void DiscoveryEngineTest::hungOrChattyTool()
{
    // The real runner: a tool that hangs is stopped at the deadline, and one
    // that fills its error pipe still gets read to its end.
    fakes::ScriptedHost hung;
    // Prints one line, then replaces the shell with sleep 60, so the output is there but the
    // process outlives the deadline. The empty snapshot expected below shows that partial output
    // is discarded.
    hung.add(arp, "echo '? (192.0.2.20) at 0:11:22:0:0:20 on en5'\nexec sleep 60");
    fakes::ScriptedHost chatty;
    // Writes 3,000,000 bytes to stderr before the stdout line, which is far more than a pipe
    // buffers. The snapshot only finishes if stderr is drained while the tool runs.
    chatty.add(arp, "head -c 3000000 /dev/zero >&2\necho '? (192.0.2.20) at 0:11:22:0:0:20 on en5'");
    Rig rig;
    const auto reader = [&](const fakes::ScriptedHost &host) {
        return ARPReader(std::make_shared<platform::ProcessToolRunner>(host.paths()), rig.addresses,
                         MDNSResolver(rig.multicast), rig.reverse, rig.vendors);
    };
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(reader(hung).snapshot(plan("192.0.2.1", "192.0.2.254")), ARPSnapshot());
    // The 5000 ms above toolTimeoutMs leaves room for starting and killing the process.
    QVERIFY(clock.elapsed() < ARPReader::toolTimeoutMs + 5000);
    QCOMPARE(reader(chatty).snapshot(plan("192.0.2.1", "192.0.2.254")).devices.size(), 1);
}

void DiscoveryEngineTest::namesAreLookedUpInParallel()
{
    // 64 devices whose look-ups each wait 100 ms: 32 at once.
    class SlowNames final : public platform::ReverseNameResolver {
    public:
        std::optional<QString> name(const QString &) override
        {
            // Each lookup blocks for 100 ms and finds nothing, so every device stays unnamed.
            QThread::msleep(100);
            return std::nullopt;
        }
    };
    Rig rig;
    QByteArray table;
    // The last MAC piece is i in hex (i=20 gives "14"), so all 64 MACs are distinct and normalise.
    for (int i = 1; i <= 64; ++i)
        table += QStringLiteral("? (192.0.2.%1) at 0:11:22:0:0:%2 on en5\n").arg(i).arg(i, 0, 16).toLatin1();
    rig.table({"-an", "-i", "en5"}, table);
    const ARPReader reader(rig.tools, rig.addresses, MDNSResolver(rig.multicast), std::make_shared<SlowNames>(),
                           rig.vendors);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(reader.snapshot(plan("192.0.2.1", "192.0.2.254")).devices.size(), 64);
    // Run one after another, the lookups would take 64 × 100 ms = 6.4 s; the 1500 ms bound passes
    // only if they overlap.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
}

// --- Network scanner --------------------------------------------------------

void DiscoveryEngineTest::initialState()
{
    Rig rig;
    NetworkScanner scanner(rig.probe(), rig.reader());
    QVERIFY(scanner.devices().isEmpty());
    QCOMPARE(scanner.completedHosts(), 0);
    QCOMPARE(scanner.totalHosts(), 0);
    QVERIFY(!scanner.isScanning());
    QVERIFY(!scanner.wasStopped());
    QVERIFY(!scanner.lastPlan());
    QCOMPARE(scanner.progress(), 0.0);
    QVERIFY(scanner.likelyAvailableAddresses().isEmpty());
    // The common port list is pinned exactly, order included.
    QCOMPARE(NetworkScanner::commonPorts, QList<quint16>({22, 80, 443, 1719, 1720, 5004, 7000, 8000, 8008, 8080, 8443}));
}

void DiscoveryEngineTest::scanPublishesInOrder()
{
    Rig rig;
    NetworkScanner scanner(rig.probe(), rig.reader());
    QStringList order;
    // Each connection gets its own lambda that appends its signal name to order the moment the
    // signal fires.
    const auto record = [&](const char *name) { return [&order, name] { order << name; }; };
    connect(&scanner, &NetworkScanner::devicesChanged, this, record("devices"));
    connect(&scanner, &NetworkScanner::completedHostsChanged, this, record("completed"));
    connect(&scanner, &NetworkScanner::totalHostsChanged, this, record("total"));
    connect(&scanner, &NetworkScanner::lastPlanChanged, this, record("plan"));
    connect(&scanner, &NetworkScanner::duplicateIPAddressesChanged, this, record("duplicates"));
    connect(&scanner, &NetworkScanner::localIPConflictsChanged, this, record("conflicts"));
    connect(&scanner, &NetworkScanner::wasStoppedChanged, this, record("stopped"));
    connect(&scanner, &NetworkScanner::scanningChanged, this, record("scanning"));
    scanner.start(plan("192.0.2.1", "192.0.2.2"));
    // start emits every change signal synchronously, before it returns, in this order with
    // scanning last.
    QCOMPARE(order, QStringList({"devices", "completed", "total", "plan", "duplicates", "conflicts", "stopped", "scanning"}));
    QCOMPARE(scanner.totalHosts(), 2);
    QVERIFY(scanner.isScanning());
    // The two-host scan then ends asynchronously, driven by the event loop that QTRY_VERIFY spins.
    QTRY_VERIFY(!scanner.isScanning());
}

void DiscoveryEngineTest::scanFindsAndIdentifies()
{
    Rig rig;
    // Added with no ports, so the expected list below shows .10 without open ports.
    rig.connector->addHost("192.0.2.10");
    // Ports given as {443, 22} come back sorted as {22, 443}.
    rig.connector->addHost("192.0.2.2", {443, 22});
    rig.connector->addHost("192.0.2.9", {80});
    rig.table({"-an", "-i", "en5"},
              "? (192.0.2.2) at 0:11:22:0:0:2 on en5 ifscope [ethernet]\n"
              "? (192.0.2.7) at 0:11:22:0:0:7 on en5 ifscope [ethernet]\n"
              "? (192.0.2.10) at 0:aa:bb:0:0:a on en5 ifscope permanent [ethernet]\n");
    rig.multicast->answer("2.2.0.192.in-addr.arpa", {wire({"cam", "local"})});
    NetworkScanner scanner(rig.probe(), rig.reader());
    QSignalSpy inserted(&scanner, &NetworkScanner::deviceInserted);
    scanner.start(plan("192.0.2.1", "192.0.2.12"));
    QTRY_COMPARE(scanner.completedHosts(), 12);
    QTRY_VERIFY(!scanner.isScanning());
    QCOMPARE(inserted.size(), 3);
    QCOMPARE(scanner.progress(), 1.0);
    QVERIFY(!scanner.wasStopped());
    const QList<ScannedDevice> expected{
        {"192.0.2.2", "cam.local", "00:11:22:00:00:02", "Acme", {22, 443}, {}, {}},
        {"192.0.2.7", {}, "00:11:22:00:00:07", "Acme", {}, {}, {}},
        {"192.0.2.9", {}, {}, {}, {80}, {}, {}},
        {"192.0.2.10", {}, "00:AA:BB:00:00:0A", "Beta", {}, {}, {}},
    };
    // Devices merge probe ports with table MAC, vendor and name, ordered by numeric address. .7
    // appears only in the table and .9 only in the probes.
    QCOMPARE(scanner.devices(), expected);
    // The addresses left over: 1 to 12 without 2, 7, 9 and 10, which answered a probe or appear in
    // the table.
    QCOMPARE(scanner.likelyAvailableAddresses(),
             QStringList({"192.0.2.1", "192.0.2.3", "192.0.2.4", "192.0.2.5", "192.0.2.6", "192.0.2.8", "192.0.2.11",
                          "192.0.2.12"}));
    // The plan id joins the interface, the start and the end with dashes.
    QCOMPARE(scanner.lastPlan()->id(), QStringLiteral("en5-192.0.2.1-192.0.2.12"));
}

void DiscoveryEngineTest::stopKeepsFoundDevices()
{
    Rig rig;
    rig.connector->addHost("192.0.2.1", {22});
    // The per-probe delay keeps the scan running long enough for stop to land partway through.
    rig.connector->delayMs = 20;
    rig.table({"-an", "-i", "en5"}, "? (192.0.2.1) at 0:11:22:0:0:1 on en5 ifscope [ethernet]\n");
    NetworkScanner scanner(rig.probe(), rig.reader());
    scanner.start(plan("192.0.2.1", "192.0.2.254"));
    QTRY_COMPARE(scanner.devices().size(), 1);
    QSignalSpy stopped(&scanner, &NetworkScanner::wasStoppedChanged);
    scanner.stop();
    QVERIFY(!scanner.isScanning());
    QVERIFY(scanner.wasStopped());
    QCOMPARE(stopped.size(), 1);
    const int completed = scanner.completedHosts();
    // The 254-host scan did not finish, and a stopped scan offers no available addresses.
    QVERIFY(completed < 254);
    QVERIFY(scanner.likelyAvailableAddresses().isEmpty());
    // Waits 300 ms so that any probe still running can finish; its result must be dropped.
    QTest::qWait(300);
    // Nothing of the stopped scan arrives later; the device keeps no MAC.
    QCOMPARE(scanner.completedHosts(), completed);
    QCOMPARE(scanner.devices().size(), 1);
    QVERIFY(!scanner.devices()[0].macAddress);
    // The ARP tool was never run, so an unfinished scan attaches no MAC.
    QCOMPARE(rig.tools->callCount(arp), 0);
}

void DiscoveryEngineTest::stopWhileIdleChangesNothing()
{
    Rig rig;
    NetworkScanner scanner(rig.probe(), rig.reader());
    QSignalSpy stopped(&scanner, &NetworkScanner::wasStoppedChanged);
    scanner.stop();
    // Stopping with no scan running leaves the stopped flag false and emits nothing.
    QVERIFY(!scanner.wasStopped());
    QCOMPARE(stopped.size(), 0);
}

void DiscoveryEngineTest::restartIgnoresOldResults()
{
    Rig rig;
    rig.connector->addHost("192.0.2.1", {22});
    rig.connector->addHost("198.51.100.1", {80});
    rig.connector->delayMs = 30;
    NetworkScanner scanner(rig.probe(), rig.reader());
    scanner.start(plan("192.0.2.1", "192.0.2.100"));
    QTRY_COMPARE(scanner.devices().size(), 1);
    QSignalSpy stoppedFlags(&scanner, &NetworkScanner::wasStoppedChanged);
    // Starting while a scan runs stops the old one first, flipping wasStopped to true and then
    // back to false.
    scanner.start(plan("198.51.100.1", "198.51.100.3"));
    QCOMPARE(stoppedFlags.size(), 2); // through stopped, back to false
    QVERIFY(!scanner.wasStopped());
    // The old scan's devices are cleared as soon as the new start returns.
    QVERIFY(scanner.devices().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.isScanning(), 10000);
    QCOMPARE(addressesOf(scanner.devices()), QStringList({"198.51.100.1"}));
    QCOMPARE(scanner.completedHosts(), 3);
    QCOMPARE(scanner.totalHosts(), 3);
}

void DiscoveryEngineTest::clearResults()
{
    Rig rig;
    rig.connector->addHost("192.0.2.1", {22});
    // Two MACs for one address give a duplicate entry, so there is something for clearResults to
    // empty.
    rig.table({"-an", "-i", "en5"}, "? (192.0.2.1) at 0:0:0:0:0:b on en5\n? (192.0.2.1) at 0:0:0:0:0:a on en5\n");
    NetworkScanner scanner(rig.probe(), rig.reader());
    scanner.start(plan("192.0.2.1", "192.0.2.4"));
    QTRY_VERIFY(!scanner.isScanning());
    QCOMPARE(scanner.duplicateIPAddresses().size(), 1);
    scanner.clearResults();
    QVERIFY(scanner.devices().isEmpty());
    QCOMPARE(scanner.completedHosts(), 0);
    QCOMPARE(scanner.totalHosts(), 0);
    QVERIFY(!scanner.lastPlan());
    QVERIFY(scanner.duplicateIPAddresses().isEmpty());
    QVERIFY(!scanner.wasStopped());
    QCOMPARE(scanner.progress(), 0.0);

    // Clearing a running scan stops it and forgets that it was stopped.
    rig.connector->delayMs = 20;
    scanner.start(plan("192.0.2.1", "192.0.2.100"));
    scanner.clearResults();
    QVERIFY(!scanner.isScanning());
    QVERIFY(!scanner.wasStopped());
    // Gives in-flight probes time to finish; none of them may add a device after the clear.
    QTest::qWait(100);
    QVERIFY(scanner.devices().isEmpty());
}

void DiscoveryEngineTest::probesRunThirtyTwoAtOnce()
{
    Rig rig;
    // Each probe waits 10 ms so that probes overlap and the peak can reach the limit.
    rig.connector->delayMs = 10;
    NetworkScanner scanner(rig.probe(), rig.reader());
    scanner.start(plan("192.0.2.1", "192.0.2.128", QStringLiteral("en5"), {22, 80}));
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.isScanning(), 10000);
    // The fake's peak count of probes running at once is exactly 32.
    QCOMPARE(rig.connector->maximumRunning.load(), 32);
    // 128 hosts × 2 ports = 256 attempts, one per host and port.
    QCOMPARE(rig.connector->attempts().size(), 256);
}

void DiscoveryEngineTest::identificationIsNeverOvertaken()
{
    // Probes end in random order; every probe result is counted before the
    // identification result ends the scan.
    Rig rig;
    // i = 1, 4, …, 64 gives 22 hosts with port 22 open.
    for (int i = 1; i <= 64; i += 3)
        rig.connector->addHost(QStringLiteral("192.0.2.%1").arg(i), {22});
    NetworkScanner scanner(rig.probe(), rig.reader());
    for (int round = 0; round < 20; ++round) {
        bool late = false;
        scanner.start(plan("192.0.2.1", "192.0.2.64"));
        const auto watch = connect(&scanner, &NetworkScanner::completedHostsChanged, this,
                                   [&] { late = late || !scanner.isScanning(); });
        QTRY_VERIFY(!scanner.isScanning());
        QCOMPARE(scanner.completedHosts(), 64);
        QCOMPARE(scanner.devices().size(), 22);
        // A short wait lets any late queued signal arrive before late is checked.
        QTest::qWait(5);
        QVERIFY(!late);
        // Disconnecting keeps one watch per round; the next round's watch captures its own late.
        disconnect(watch);
    }
}

void DiscoveryEngineTest::startReturnsAtOnce()
{
    Rig rig;
    rig.connector->delayMs = 50;
    NetworkScanner scanner(rig.probe(), rig.reader());
    QElapsedTimer clock;
    clock.start();
    scanner.start(plan("10.0.0.0", "10.0.3.255"));
    scanner.stop();
    scanner.start(plan("10.0.0.0", "10.0.3.255"));
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(scanner.totalHosts(), 1024);
}

void DiscoveryEngineTest::addressValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("value");
    QTest::newRow("plain") << "192.168.1.9" << quint32(0xC0A80109);
    // "x" is skipped, leaving 192, 168, 1 and 10, which give C0 A8 01 0A.
    QTest::newRow("unreadable pieces skipped") << "192.168.x.1.10" << quint32(0xC0A8010A);
    QTest::newRow("five numbers keep the last four") << "1.2.3.4.5" << quint32(0x02030405);
    QTest::newRow("none") << "" << quint32(0);
}

void DiscoveryEngineTest::addressValue()
{
    QFETCH(QString, text);
    QFETCH(quint32, value);
    QCOMPARE(NetworkScanner::addressValue(text), value);
    // Numeric values order .9 before .10, which text comparison would reverse.
    QVERIFY(NetworkScanner::addressValue("192.168.1.9") < NetworkScanner::addressValue("192.168.1.10"));
}

// Runs the tests under a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(DiscoveryEngineTest)
#include "tst_discovery_engine.moc"
