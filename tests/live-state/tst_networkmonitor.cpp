/*
 * Unit tests for the interface helpers, the NetworkReaders parsers and readers, NetworkMonitor's
 * state and port-map caching, and the process tool runner. Most tests build a Rig, a
 * FakeNetworkState whose addresses, store, wifi, links and tools fakes are filled in first, then
 * call rig.readers() to get NetworkReaders over them; a NetworkMonitor takes those readers and,
 * optionally, a clock function the test advances by hand. The runner tests instead run real shell
 * scripts that ScriptedHost places under its own paths. Tool calls are scripted and counted by
 * program path plus arguments, so the paths below must match what the readers invoke.
 */
#include "live-state/NetworkMonitor.h"

#include "FakeNetworkState.h"
#include "ScriptedHost.h"

#include "platform/HostPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cerrno>
#include <csignal>
#include <net/if.h>
#include <sys/socket.h>


namespace {

// Keys for scripting and counting the setup tool; readHardwarePorts asks it for
// -listallhardwareports.
const QString networksetup = QStringLiteral("/usr/sbin/networksetup");
// Keys for the interface tool; readHardwarePorts asks it for -a to infer ports from media lines.
const QString ifconfig = QStringLiteral("/sbin/ifconfig");

// Reads a file under the app fixtures directory; a missing file stops the whole run with qFatal
// instead of failing one check.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(SONVALE_FIXTURES "/app/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

using fakes::addressEntry;

// Builds an interface with a fixed address and /24 mask, so that only the name and the optional
// hardware port differ between rows.
NetworkInterface makeInterface(const QString &name, std::optional<QString> port = std::nullopt)
{
    NetworkInterface i;
    i.name = name;
    i.address = QStringLiteral("192.0.2.10");
    i.netmask = QStringLiteral("255.255.255.0");
    i.hardwarePort = std::move(port);
    return i;
}

using Rig = fakes::FakeNetworkState;

using fakes::ScriptedHost;

// Prints about 2 MB on each pipe, far more than a pipe holds.
const QByteArray chatty = "yes 'Hardware Port: Ethernet' | head -n 80000\n"
                          "echo 'Device: en5'\n"
                          "head -c 2000000 /dev/zero >&2";

} // namespace

class NetworkMonitorTest : public QObject {
    Q_OBJECT
private slots:
    void isWiFi_data();
    void isWiFi();
    void networkAddress_data();
    void networkAddress();
    void prefixLength_data();
    void prefixLength();
    void interfaceFilterAndOrder();
    void sortIsWiredFirstAndNumeric();
    void hardwarePortParsing();
    void mediaInference_data();
    void mediaInference();
    void setupToolWinsOverInference();
    void toolFailures();
    void globalStateAndGateways();
    void ssidAskedOnlyForWiFi();
    void activeInterfaceAndState();
    void firstReadingAtConstructionAndPortCache();
    void hungPortReadWaitsTheFullInterval();
    void realRunnerDrainsBothPipes();
    void realRunnerKillsAHungTool();
    void readersCountAHungToolAsAFailedRead();
    void routeTableStore();
    void iwLink();
};

void NetworkMonitorTest::isWiFi_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port"); // "<none>" for absent
    QTest::addColumn<bool>("wifi");
    QTest::newRow("Wi-Fi port") << "en1" << "Wi-Fi" << true;
    QTest::newRow("AirPort") << "en1" << "AirPort Extreme" << true;
    QTest::newRow("wifi lower") << "en3" << "USB WiFi Adapter" << true;
    QTest::newRow("Ethernet on en0") << "en0" << "Ethernet" << false;
    // With no port at all, en0 alone counts as Wi-Fi and en1 does not; with a port, the port name
    // decides, matched case-insensitively as "wifi" in the third row shows.
    QTest::newRow("no port en0") << "en0" << "<none>" << true;
    QTest::newRow("no port en1") << "en1" << "<none>" << false;
}

void NetworkMonitorTest::isWiFi()
{
    QFETCH(QString, name);
    QFETCH(QString, port);
    QFETCH(bool, wifi);
    QCOMPARE(makeInterface(name, port == "<none>" ? std::nullopt : std::optional<QString>(port)).isWiFi(), wifi);
}

void NetworkMonitorTest::networkAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("/24") << "192.168.1.37" << "255.255.255.0" << "192.168.1.0";
    // Each octet is ANDed with the mask: 30 & 240 = 16, giving 10.20.16.0.
    QTest::newRow("/20") << "10.20.30.40" << "255.255.240.0" << "10.20.16.0";
    // Octets are read as decimal numbers, so 001 becomes 1 and 010 becomes 10 before masking.
    QTest::newRow("leading zeros") << "192.168.001.010" << "255.255.255.0" << "192.168.1.0";
    // An address that does not give exactly four octets of 0 to 255 comes back unchanged.
    QTest::newRow("three octets") << "1.2.3" << "255.255.255.0" << "1.2.3";
    QTest::newRow("five octets") << "1.2.3.4.5" << "255.255.255.0" << "1.2.3.4.5";
    QTest::newRow("octet too big") << "1.2.3.300" << "255.255.255.0" << "1.2.3.300";
    QTest::newRow("empty piece dropped") << "1..2.3.4" << "255.255.255.0" << "1.2.3.0";
}

void NetworkMonitorTest::networkAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    NetworkInterface i = makeInterface(QStringLiteral("en5"));
    i.address = address;
    i.netmask = mask;
    QCOMPARE(i.networkAddress(), expected);
}

void NetworkMonitorTest::prefixLength_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("bits");
    QTest::newRow("/24") << "255.255.255.0" << 24;
    QTest::newRow("/22") << "255.255.252.0" << 22;
    // Set bits are counted wherever they sit: 8 + 0 + 8 + 0 = 16.
    QTest::newRow("non-contiguous") << "255.0.255.0" << 16;
}

void NetworkMonitorTest::prefixLength()
{
    QFETCH(QString, mask);
    QFETCH(int, bits);
    QCOMPARE(NetworkReaders::prefixLength(mask), bits);
}

void NetworkMonitorTest::interfaceFilterAndOrder()
{
    Rig rig;
    rig.addresses->list = {
        addressEntry("lo0", "127.0.0.1", "255.0.0.0", IFF_UP | IFF_LOOPBACK),
        addressEntry("bridge0", "192.0.2.1"),
        addressEntry("en", "192.0.2.2"),
        addressEntry("en1a", "192.0.2.3"),
        addressEntry("en3", "fe80::1", "ffff:ffff:ffff:ffff::", IFF_UP, AF_INET6),
        addressEntry("en4", "192.0.2.4", "255.255.255.0", 0), // down
        addressEntry("en0", "192.0.2.20"),
        addressEntry("en0", "198.51.100.20", "255.255.255.0"),
    };
    platform::InterfaceAddressEntry noMask = addressEntry("en6", "203.0.113.6");
    noMask.netmask.reset();
    rig.addresses->list.append(noMask);

    // Only the two en0 entries survive: loopback, bridge, a bare "en", a name with a non-digit
    // suffix, IPv6, a down link and an entry without a netmask are all dropped. Both en0 addresses
    // stay, told apart by ids of the form name-address.
    const QList<NetworkInterface> list = rig.readers().readIPv4Interfaces({});
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].id(), QStringLiteral("en0-192.0.2.20"));
    QCOMPARE(list[1].id(), QStringLiteral("en0-198.51.100.20"));
    QCOMPARE(list[0].prefixLength, 24);
}

void NetworkMonitorTest::sortIsWiredFirstAndNumeric()
{
    Rig rig;
    rig.addresses->list = {addressEntry("en0", "192.0.2.1"), addressEntry("en10", "192.0.2.2"), addressEntry("en5", "192.0.2.3"),
                           addressEntry("en2", "192.0.2.4")};
    // Interfaces without a Wi-Fi port come first and names compare by number, so en5 sorts before
    // en10; en0, named Wi-Fi by the map, goes last.
    const NetworkReaders::PortMap ports{{"en0", "Wi-Fi"}, {"en5", "Ethernet"}};
    QStringList names;
    for (const NetworkInterface &i : rig.readers().readIPv4Interfaces(ports))
        names << i.name;
    QCOMPARE(names, QStringList({"en2", "en5", "en10", "en0"}));

    // Linux names: only the links the machine's sysfs shows as physical
    // Ethernet or Wi-Fi are listed, under their own names.
    using Kind = platform::FieldLinks::Kind;
    // docker0, veth1a2b and br0 have no kind here, so they are left out; wlan0, the Wi-Fi link,
    // still sorts behind both wired links.
    rig.links->kinds = {{"eth0", Kind::ethernet}, {"enp3s0", Kind::ethernet}, {"wlan0", Kind::wifi}};
    rig.addresses->list = {addressEntry("wlan0", "192.0.2.9"), addressEntry("docker0", "172.17.0.1"),
                           addressEntry("enp3s0", "198.51.100.2"), addressEntry("veth1a2b", "192.0.2.30"),
                           addressEntry("eth0", "192.0.2.2"), addressEntry("br0", "192.0.2.31")};
    names.clear();
    for (const NetworkInterface &i : rig.readers().readIPv4Interfaces({{"wlan0", "Wi-Fi"}, {"eth0", "Ethernet"}}))
        names << i.name;
    QCOMPARE(names, QStringList({"enp3s0", "eth0", "wlan0"}));
}

void NetworkMonitorTest::hardwarePortParsing()
{
    const auto map = NetworkReaders::parseHardwarePorts(QString::fromUtf8(fixture("listallhardwareports.txt")));
    QCOMPARE(map.value("en0"), QStringLiteral("Wi-Fi"));
    QCOMPARE(map.value("en5"), QStringLiteral("Ethernet"));
    QCOMPARE(map.value("bridge0"), QStringLiteral("Thunderbolt Bridge"));

    // A Device line before any Hardware Port line gets no entry, and one port line applies to
    // every Device line that follows it.
    const auto edge = NetworkReaders::parseHardwarePorts(
        "Device: en7\nHardware Port: USB 10/100/1000 LAN\nDevice: en8\nDevice: en9\n");
    QVERIFY(!edge.contains("en7"));
    QCOMPARE(edge.value("en8"), QStringLiteral("USB 10/100/1000 LAN"));
    QCOMPARE(edge.value("en9"), QStringLiteral("USB 10/100/1000 LAN"));
}

void NetworkMonitorTest::mediaInference_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("media");
    QTest::addColumn<QString>("expected"); // empty: no entry
    // A baseT medium is read as Ethernet.
    QTest::newRow("baseT") << "en1" << "\tmedia: autoselect (1000baseT <full-duplex>)" << "Ethernet";
    // A bare autoselect with no parenthesised medium is read as Wi-Fi.
    QTest::newRow("autoselect") << "en1" << "\tmedia: autoselect" << "Wi-Fi";
    QTest::newRow("none") << "en1" << "\tmedia: autoselect (none)" << "";
    // Bridge names get no inferred entry even when they report a baseT medium.
    QTest::newRow("bridge") << "bridge0" << "\tmedia: autoselect (1000baseT <full-duplex>)" << "";
}

void NetworkMonitorTest::mediaInference()
{
    QFETCH(QString, header);
    QFETCH(QString, media);
    QFETCH(QString, expected);
    // A minimal interface block, header line then media line, stands in for the tool's output.
    const auto map = NetworkReaders::parseMediaTransport(
        header + ": flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500\n" + media + "\n",
        fakes::FakeFieldLinks());
    QCOMPARE(map.value(header), expected);
    // An empty expected value means the key must be absent, not present with an empty string.
    QCOMPARE(map.contains(header), !expected.isEmpty());
}

void NetworkMonitorTest::setupToolWinsOverInference()
{
    Rig rig;
    // The setup tool names en1 differently from what its media line would suggest; its name must
    // win over inference.
    rig.tools->scriptOutput(networksetup, {"-listallhardwareports"},
                            "Hardware Port: Thunderbolt Ethernet Slot 1\nDevice: en1\n");
    rig.tools->scriptOutput(ifconfig, {"-a"}, fixture("ifconfig-a.txt"));
    const auto map = rig.readers().readHardwarePorts();
    QCOMPARE(map.value("en1"), QStringLiteral("Thunderbolt Ethernet Slot 1"));
    // en0, en6 and the absent en7 and bridge0 come from inference over the ifconfig fixture.
    QCOMPARE(map.value("en0"), QStringLiteral("Wi-Fi"));
    QCOMPARE(map.value("en6"), QStringLiteral("Ethernet"));
    QVERIFY(!map.contains("en7"));
    QVERIFY(!map.contains("bridge0"));
}

void NetworkMonitorTest::toolFailures()
{
    // networksetup cannot start: empty map and no inference.
    {
        Rig rig;
        rig.tools->scriptOutput(ifconfig, {"-a"}, fixture("ifconfig-a.txt"));
        // The setup tool is unscripted here, and the result is empty; the interface tool is never
        // even called.
        QVERIFY(rig.readers().readHardwarePorts().isEmpty());
        QCOMPARE(rig.tools->callCount(ifconfig), 0);
    }
    // networksetup fails, times out or prints invalid UTF-8: only inferred entries.
    for (int variant = 0; variant < 3; ++variant) {
        Rig rig;
        platform::ToolResult bad;
        bad.started = true;
        bad.exitCode = variant == 0 ? 1 : 0;
        bad.timedOut = variant == 1;
        bad.standardOutput = variant == 2 ? QByteArray("Hardware Port: Wi\xff\nDevice: en5\n")
                                          : QByteArray("Hardware Port: Ethernet\nDevice: en5\n");
        rig.tools->script(networksetup, {"-listallhardwareports"}, bad);
        rig.tools->scriptOutput(ifconfig, {"-a"}, fixture("ifconfig-a.txt"));
        const auto map = rig.readers().readHardwarePorts();
        QVERIFY2(!map.contains("en5"), qPrintable(QString::number(variant)));
        QCOMPARE(map.value("en6"), QStringLiteral("Ethernet"));
    }
    // ifconfig exits non-zero: no inferred entries.
    {
        Rig rig;
        rig.tools->scriptOutput(networksetup, {"-listallhardwareports"}, "Hardware Port: Wi-Fi\nDevice: en0\n");
        // The interface tool exits with 1, so only the setup tool's entry remains.
        rig.tools->scriptOutput(ifconfig, {"-a"}, fixture("ifconfig-a.txt"), 1);
        QCOMPARE(rig.readers().readHardwarePorts(), NetworkReaders::PortMap({{"en0", "Wi-Fi"}}));
    }
}

void NetworkMonitorTest::globalStateAndGateways()
{
    Rig rig;
    // An empty store gives a default-constructed state.
    QCOMPARE(rig.readers().readGlobalIPv4State(), NetworkReaders::GlobalIPv4State{});
    // The Router value is an integer, not a string, so no global gateway is reported.
    rig.store->values.insert("State:/Network/Global/IPv4", {{"PrimaryInterface", "en5"}, {"Router", 42}});
    rig.store->values.insert("State:/Network/Interface/en5/IPv4", {{"Router", "192.0.2.1"}});
    const auto state = rig.readers().readGlobalIPv4State();
    QCOMPARE(state.interface, std::optional<QString>("en5"));
    QVERIFY(!state.gateway); // not a string
    // Per-interface gateways come from the interface's own IPv4 key; en0 has none.
    QCOMPARE(rig.readers().readInterfaceGateway("en5"), std::optional<QString>("192.0.2.1"));
    QVERIFY(!rig.readers().readInterfaceGateway("en0"));
}

void NetworkMonitorTest::ssidAskedOnlyForWiFi()
{
    Rig rig;
    rig.wifi->names.insert("en1", "Venue AV");
    rig.addresses->list = {addressEntry("en1", "192.0.2.5"), addressEntry("en0", "192.0.2.6"), addressEntry("en2", "192.0.2.7")};
    const auto list = rig.readers().readIPv4Interfaces({{"en1", "Wi-Fi"}, {"en2", "Ethernet"}});
    // en1 has a Wi-Fi port and en0 has no port, so both count as Wi-Fi and are asked for a name;
    // en2, with an Ethernet port, is not asked.
    QCOMPARE(rig.wifi->asked, QStringList({"en1", "en0"}));
    QCOMPARE(list.size(), 3);
    for (const NetworkInterface &i : list)
        QCOMPARE(i.ssid, i.name == "en1" ? std::optional<QString>("Venue AV") : std::nullopt);

    Rig ethernet;
    ethernet.addresses->list = {addressEntry("en0", "192.0.2.6")};
    // With an Ethernet port, en0 is no longer Wi-Fi and the Wi-Fi reader is never asked.
    ethernet.readers().readIPv4Interfaces({{"en0", "Ethernet"}});
    QVERIFY(ethernet.wifi->asked.isEmpty());
}

void NetworkMonitorTest::activeInterfaceAndState()
{
    Rig rig;
    // Empty fakes: no interfaces, so no active interface and offline.
    NetworkMonitor empty(rig.readers());
    QVERIFY(!empty.activeInterface());
    QCOMPARE(empty.connectionState(), ConnectionState::offline);

    rig.store->values.insert("State:/Network/Global/IPv4", {{"PrimaryInterface", "en5"}});
    // A primary interface without any listed addresses still counts as offline.
    NetworkMonitor stillOffline(rig.readers());
    QCOMPARE(stillOffline.connectionState(), ConnectionState::offline);

    rig.addresses->list = {addressEntry("en5", "192.0.2.5"), addressEntry("en0", "198.51.100.9")};
    // en5 has the Ethernet port and sorts first; en0, the Wi-Fi, sorts behind it.
    rig.tools->scriptOutput(networksetup, {"-listallhardwareports"},
                            "Hardware Port: Wi-Fi\nDevice: en0\n\nHardware Port: Ethernet\nDevice: en5\n");

    // The primary is listed (even Wi-Fi behind a wired entry): it is active.
    rig.store->values.insert("State:/Network/Global/IPv4", {{"PrimaryInterface", "en0"}});
    NetworkMonitor wifiPrimary(rig.readers());
    QCOMPARE(wifiPrimary.activeInterface()->name, QStringLiteral("en0"));
    QCOMPARE(wifiPrimary.connectionState(), ConnectionState::connected);

    // The primary is not listed: the first entry, local network.
    rig.store->values.insert("State:/Network/Global/IPv4", {{"PrimaryInterface", "utun3"}});
    NetworkMonitor tunnel(rig.readers());
    // The primary utun3 has no listed address, so the first entry, en5, becomes active and the
    // state is only local network.
    QCOMPARE(tunnel.activeInterface()->name, QStringLiteral("en5"));
    QCOMPARE(tunnel.connectionState(), ConnectionState::localNetwork);

    // No primary at all: local network.
    rig.store->values.clear();
    NetworkMonitor noPrimary(rig.readers());
    QCOMPARE(noPrimary.activeInterface()->name, QStringLiteral("en5"));
    QCOMPARE(noPrimary.connectionState(), ConnectionState::localNetwork);
    QCOMPARE(connectionStateText(ConnectionState::localNetwork), QStringLiteral("Local network"));
}

void NetworkMonitorTest::firstReadingAtConstructionAndPortCache()
{
    Rig rig;
    rig.addresses->list = {addressEntry("en5", "192.0.2.5")};
    rig.store->values.insert("State:/Network/Global/IPv4", {{"PrimaryInterface", "en5"}, {"Router", "192.0.2.1"}});
    rig.tools->scriptOutput(networksetup, {"-listallhardwareports"}, "Hardware Port: Ethernet\nDevice: en5\n");

    // The clock lambda captures now by reference, so moving now moves the monitor's time.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    // Construction takes the first reading right away: interfaces, primary, gateway and time are
    // set and the timer runs before any refresh.
    NetworkMonitor monitor(rig.readers(), [&] { return now; });
    QCOMPARE(monitor.interfaces().size(), 1);
    QCOMPARE(monitor.interfaces()[0].hardwarePort, std::optional<QString>("Ethernet"));
    QCOMPARE(monitor.primaryInterface(), std::optional<QString>("en5"));
    QCOMPARE(monitor.gateway(), std::optional<QString>("192.0.2.1"));
    QCOMPARE(monitor.lastUpdated(), now);
    QVERIFY(monitor.isTimerRunning());
    QCOMPARE(rig.tools->callCount(networksetup), 1);

    // The spy starts after construction, so it counts only signals from the refreshes below.
    QSignalSpy changed(&monitor, &NetworkMonitor::changed);
    now = now.addSecs(3);
    monitor.refresh();
    QCOMPARE(rig.tools->callCount(networksetup), 1); // cached
    QCOMPARE(changed.count(), 1);                    // published even when unchanged
    now = now.addMSecs(7000);                        // exactly 10.0 s: still fresh
    monitor.refresh();
    QCOMPARE(rig.tools->callCount(networksetup), 1);
    // 10.001 s since the last read is past the interval, so the port map is read again.
    now = now.addMSecs(1);
    monitor.refresh();
    QCOMPARE(rig.tools->callCount(networksetup), 2);

    // An empty map is re-read on every refresh.
    Rig failing;
    // Nothing is scripted, so every read gives an empty map: one call at construction plus one per
    // refresh makes three.
    NetworkMonitor retrying(failing.readers(), [&] { return now; });
    retrying.refresh();
    retrying.refresh();
    QCOMPARE(failing.tools->callCount(networksetup), 3);
}

void NetworkMonitorTest::hungPortReadWaitsTheFullInterval()
{
    Rig rig;
    platform::ToolResult hung;
    hung.started = true;
    hung.timedOut = true;
    rig.tools->script(networksetup, {"-listallhardwareports"}, hung);
    QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    NetworkMonitor monitor(rig.readers(), [&] { return now; });
    // The timed-out read leaves the map empty, yet unlike an ordinary empty map it is not retried
    // on each refresh.
    QCOMPARE(rig.tools->callCount(networksetup), 1);

    // The map is empty, but the tool hung: no new try on the next ticks...
    now = now.addSecs(2);
    monitor.refresh();
    // Ten seconds in total: at the interval, not past it, so still no new call.
    now = now.addSecs(8);
    monitor.refresh();
    QCOMPARE(rig.tools->callCount(networksetup), 1);
    // ...only once the interval has passed.
    now = now.addMSecs(1);
    monitor.refresh();
    QCOMPARE(rig.tools->callCount(networksetup), 2);

    // A tool that answers again brings back the try on every tick while empty.
    rig.tools->scriptOutput(networksetup, {"-listallhardwareports"}, "");
    now = now.addSecs(11);
    monitor.refresh();
    monitor.refresh();
    QCOMPARE(rig.tools->callCount(networksetup), 4);
}

void NetworkMonitorTest::realRunnerDrainsBothPipes()
{
    ScriptedHost host;
    host.add("/usr/bin/chatty", chatty + "\nexit 3");
    platform::ProcessToolRunner runner(host.paths());
    // Each line from yes is 24 bytes and the Device line adds 12, while 2,000,000 zero bytes go to
    // stderr. If either pipe were left unread, the script would block writing and this run would
    // end by the 60 s timeout instead of exit code 3.
    const platform::ToolResult result = runner.run("/usr/bin/chatty", {}, 60000);
    QVERIFY(result.started);
    QVERIFY(!result.timedOut);
    QCOMPARE(result.exitCode, 3);
    QVERIFY(!result.succeeded());
    QCOMPARE(result.standardOutput.size(), qsizetype(80000 * 24 + 12));
    QVERIFY(result.standardOutput.endsWith("Ethernet\nDevice: en5\n"));
    QCOMPARE(result.standardError.size(), qsizetype(2000000));
}

void NetworkMonitorTest::realRunnerKillsAHungTool()
{
    ScriptedHost host;
    const QString pidFile = host.file("hung.pid");
    // The script writes its own pid, and exec keeps that pid for sleep, so the file names the
    // process the runner must stop.
    host.add("/usr/bin/hung", "echo $$ > '" + pidFile.toUtf8() + "'\necho partial\nexec sleep 600");
    platform::ProcessToolRunner runner(host.paths());
    // The 300 ms limit expires long before the sleep ends, yet the output read so far is still
    // returned.
    const platform::ToolResult result = runner.run("/usr/bin/hung", {}, 300);
    QVERIFY(result.started);
    QVERIFY(result.timedOut);
    QVERIFY(!result.succeeded());
    QCOMPARE(result.standardOutput, QByteArray("partial\n"));
    // The tool is gone, not left running behind the caller.
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
    QVERIFY(pid > 1);
    // Signal 0 only checks for existence; ESRCH means no process has that pid any more.
    QVERIFY(::kill(pid, 0) != 0 && errno == ESRCH);

    // A program that does not exist never started.
    QVERIFY(!runner.run("/usr/bin/no-such-tool-here", {}, 300).started);
}

void NetworkMonitorTest::readersCountAHungToolAsAFailedRead()
{
    ScriptedHost host;
    // The real runner runs a script that prints the ifconfig fixture, while the other sources come
    // from the fakes.
    host.add(ifconfig, "cat '" + QByteArray(SONVALE_FIXTURES "/app/ifconfig-a.txt") + "'");
    const fakes::FakeNetworkState machine;
    NetworkReaders readers(std::make_shared<platform::ProcessToolRunner>(host.paths()), machine.addresses,
                           machine.store, machine.wifi, machine.links);

    // More output than a pipe holds is read whole.
    host.add(networksetup, chatty);
    // Starts true so that the check below proves the read cleared it.
    bool timedOut = true;
    NetworkReaders::PortMap map = readers.readHardwarePorts(&timedOut);
    QVERIFY(!timedOut);
    QCOMPARE(map.value("en5"), QStringLiteral("Ethernet"));
    QCOMPARE(map.value("en6"), QStringLiteral("Ethernet")); // inferred from ifconfig

    // A hung setup tool is a failed read: only the inferred entries remain.
    host.add(networksetup, "exec sleep 600");
    map = readers.readHardwarePorts(&timedOut);
    QVERIFY(timedOut);
    QVERIFY(!map.contains("en5"));
    QCOMPARE(map.value("en0"), QStringLiteral("Wi-Fi"));
    QCOMPARE(map.value("en6"), QStringLiteral("Ethernet"));
}

void NetworkMonitorTest::routeTableStore()
{
    // The fixture holds several default routes; the one with the lowest metric sets the primary
    // interface.
    const platform::RouteTableDynamicStore store(QStringLiteral(SONVALE_FIXTURES "/app/proc-net-route.txt"));
    // The lowest metric wins, even for a default route without a router.
    QCOMPARE(store.value("State:/Network/Global/IPv4"), std::optional<QVariantMap>({{"PrimaryInterface", "en7"}}));
    QCOMPARE(store.value("State:/Network/Interface/en5/IPv4"), std::optional<QVariantMap>({{"Router", "192.0.2.1"}}));
    QCOMPARE(store.value("State:/Network/Interface/en0/IPv4"), std::optional<QVariantMap>({{"Router", "198.51.100.1"}}));
    // en7, whose default route has no router, gets no interface gateway entry.
    QVERIFY(!store.value("State:/Network/Interface/en7/IPv4"));
    QVERIFY(!store.value("State:/Network/Interface/en9/IPv4"));
    QVERIFY(!store.value("State:/Network/Global/IPv6"));
    // A missing route file gives no value instead of an empty map.
    QVERIFY(!platform::RouteTableDynamicStore("/nonexistent/route").value("State:/Network/Global/IPv4"));
}

void NetworkMonitorTest::iwLink()
{
    // The network name in the fixture contains a colon and a space and must come back whole.
    QCOMPARE(platform::IwWifiInfo::parseLink(fixture("iw-link-connected.txt")), std::optional<QString>("Venue AV: Hall 2"));
    QVERIFY(!platform::IwWifiInfo::parseLink("Not connected.\n"));
    QVERIFY(!platform::IwWifiInfo::parseLink(""));
}

// The tests need no widgets, so they run without a GUI application.
QTEST_GUILESS_MAIN(NetworkMonitorTest)
#include "tst_networkmonitor.moc"
