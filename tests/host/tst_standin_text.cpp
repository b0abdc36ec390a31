#include "ArpText.h"
#include "DhcpClient.h"
#include "IfconfigText.h"
#include "Ipv4.h"
#include "LinkLocal.h"
#include "StandIn.h"
#include "NetworkSetupText.h"
#include "ServiceMap.h"
#include "ServiceState.h"
#include "ToolText.h"

#include <QFile>
#include <QtTest>

#include <net/if.h>
#include <net/if_arp.h>

// The pure parts of the stand-ins: address helpers, the Mac layouts they
// print (held against Mac-shaped samples) and the lease script's commands.
class StandInTextTest : public QObject {
    Q_OBJECT

private slots:
    void masks_data();
    void masks();
    void flags_data();
    void flags();
    void media_data();
    void media();
    void interfaceBlocks();
    void serviceNamesAndLayouts();
    void serviceInfo();
    void dnsServers();
    void serviceMapDecodeIsStrict_data();
    void serviceMapDecodeIsStrict();
    void serviceStatesFile();
    void leaseCommands_data();
    void leaseCommands();
    void linkLocalCandidates();
    void printableText_data();
    void printableText();
    void pingArguments_data();
    void pingArguments();
    void traceArguments_data();
    void traceArguments();
    void pingLinesInTheMacLayout_data();
    void pingLinesInTheMacLayout();
    void neighbourTable();
    void arpLinesInTheMacLayout_data();
    void arpLinesInTheMacLayout();
    void arpingReplies();

private:
    static QString fixture(const char *name)
    {
        QFile file(QStringLiteral(SONVALE_FIXTURES "/host/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", name);
        return QString::fromUtf8(file.readAll());
    }
    static standin::Link ethernet(const QString &name, const QString &mac, unsigned flags, int speed, int duplex)
    {
        standin::Link link;
        link.name = name;
        link.hardwareType = ARPHRD_ETHER;
        link.hardwareAddress = mac;
        link.linuxFlags = flags;
        link.mtu = 1500;
        link.speedMbps = speed;
        link.duplex = duplex;
        link.fieldLink = true;
        return link;
    }
};

constexpr unsigned kLowerUp = 0x10000;
constexpr unsigned kUpRunning = IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST | kLowerUp;

void StandInTextTest::masks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("prefix"); // -1: rejected
    QTest::addColumn<QString>("hex");
    QTest::newRow("24") << "255.255.255.0" << 24 << "0xffffff00";
    QTest::newRow("22") << "255.255.252.0" << 22 << "0xfffffc00";
    QTest::newRow("32") << "255.255.255.255" << 32 << "0xffffffff";
    QTest::newRow("0") << "0.0.0.0" << 0 << "0x00000000";
    QTest::newRow("holes") << "255.0.255.0" << -1 << "";
    QTest::newRow("not a quad") << "255.255.255" << -1 << "";
}

void StandInTextTest::masks()
{
    QFETCH(QString, mask);
    QFETCH(int, prefix);
    QFETCH(QString, hex);
    const auto parsed = standin::prefixFromMask(mask);
    QCOMPARE(parsed.value_or(-1), prefix);
    if (prefix >= 0) {
        QCOMPARE(standin::maskFromPrefix(prefix), mask);
        QCOMPARE(standin::hexMaskFromPrefix(prefix), hex);
    }
}

void StandInTextTest::flags_data()
{
    QTest::addColumn<unsigned>("linuxFlags");
    QTest::addColumn<bool>("ethernet");
    QTest::addColumn<QString>("text");
    QTest::newRow("ethernet up") << kUpRunning << true << "8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST>";
    QTest::newRow("ethernet down") << unsigned(IFF_BROADCAST | IFF_MULTICAST) << true << "8822<BROADCAST,SMART,SIMPLEX,MULTICAST>";
    QTest::newRow("loopback") << unsigned(IFF_UP | IFF_LOOPBACK | IFF_RUNNING) << false << "49<UP,LOOPBACK,RUNNING>";
    // Linux NOTRAILERS (0x20) is not the Mac's SMART.
    QTest::newRow("linux-only bits") << unsigned(IFF_UP | IFF_NOTRAILERS | IFF_PROMISC | IFF_MASTER) << false << "101<UP,PROMISC>";
}

void StandInTextTest::flags()
{
    QFETCH(unsigned, linuxFlags);
    QFETCH(bool, ethernet);
    QFETCH(QString, text);
    QCOMPARE(standin::macFlagsText(standin::macFlags(linuxFlags, ethernet)), text);
}

void StandInTextTest::media_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("duplex");
    QTest::addColumn<bool>("carrier");
    QTest::addColumn<bool>("wireless");
    QTest::addColumn<QString>("media");
    QTest::newRow("10") << 10 << 0 << true << false << "autoselect (10baseT/UTP <half-duplex>)";
    QTest::newRow("100") << 100 << 1 << true << false << "autoselect (100baseTX <full-duplex>)";
    QTest::newRow("1000") << 1000 << 1 << true << false << "autoselect (1000baseT <full-duplex>)";
    QTest::newRow("2500") << 2500 << 1 << true << false << "autoselect (2500Base-T <full-duplex>)";
    QTest::newRow("5000") << 5000 << 1 << true << false << "autoselect (5000Base-T <full-duplex>)";
    QTest::newRow("10000") << 10000 << 1 << true << false << "autoselect (10Gbase-T <full-duplex>)";
    QTest::newRow("25000") << 25000 << 1 << true << false << "autoselect (25GBase-CR <full-duplex>)";
    QTest::newRow("40000") << 40000 << 1 << true << false << "autoselect (40Gbase-CR4 <full-duplex>)";
    QTest::newRow("50000") << 50000 << 1 << true << false << "autoselect (50GBase-CR2 <full-duplex>)";
    QTest::newRow("100000") << 100000 << 1 << true << false << "autoselect (100GBase-CR4 <full-duplex>)";
    QTest::newRow("20000, no Mac name") << 20000 << 1 << true << false << "autoselect (none)";
    QTest::newRow("duplex unknown") << 1000 << -1 << true << false << "autoselect (1000baseT)";
    QTest::newRow("speed unknown") << -1 << 1 << true << false << "autoselect (none)";
    QTest::newRow("no carrier") << 1000 << 1 << false << false << "autoselect (none)";
    QTest::newRow("wireless") << -1 << -1 << true << true << "autoselect";
}

void StandInTextTest::media()
{
    QFETCH(int, speed);
    QFETCH(int, duplex);
    QFETCH(bool, carrier);
    QFETCH(bool, wireless);
    QFETCH(QString, media);
    standin::Link link = ethernet(QStringLiteral("en5"), {}, carrier ? kUpRunning : unsigned(IFF_UP), speed, duplex);
    link.wireless = wireless;
    QCOMPARE(standin::mediaText(link), media);
}

void StandInTextTest::interfaceBlocks()
{
    standin::Link en5 = ethernet(QStringLiteral("en5"), QStringLiteral("ac:de:48:00:11:22"), kUpRunning, 1000, 1);
    const QList<standin::LinkAddress> addresses{
        {false, QStringLiteral("192.0.2.10"), 24, QStringLiteral("192.0.2.255"), 0},
        {true, QStringLiteral("fe80::aede:48ff:fe00:1122"), 64, {}, 5},
    };
    QCOMPARE(standin::formatInterface(en5, addresses), fixture("ifconfig-en5-active.txt"));

    const standin::Link en7 = ethernet(QStringLiteral("en7"), QStringLiteral("00:e0:4c:68:01:a7"), IFF_BROADCAST | IFF_MULTICAST, -1, -1);
    QCOMPARE(standin::formatInterface(en7, {}), fixture("ifconfig-en7-down.txt"));
}

void StandInTextTest::serviceNamesAndLayouts()
{
    QString reason;
    const auto map = standin::serviceMapFromJson(fixture("service-map.json").toUtf8(), &reason);
    QVERIFY2(map, qPrintable(reason));

    standin::Link lo;
    lo.name = QStringLiteral("lo");
    lo.hardwareType = ARPHRD_LOOPBACK;
    lo.linuxFlags = IFF_UP | IFF_LOOPBACK;
    standin::Link tunnel;
    tunnel.name = QStringLiteral("tun0");
    tunnel.hardwareType = ARPHRD_NONE;
    // A virtual Ethernet-type link the host made (ifb, bridge, veth) is no service.
    standin::Link ifb = ethernet(QStringLiteral("ifb0"), QStringLiteral("6a:1e:3c:00:00:01"), kUpRunning, -1, -1);
    ifb.fieldLink = false;
    const QList<standin::Link> links{
        lo,
        ifb,
        ethernet(QStringLiteral("en0"), QStringLiteral("3c:22:fb:91:0e:4d"), kUpRunning, -1, -1),
        ethernet(QStringLiteral("en5"), QStringLiteral("ac:de:48:00:11:22"), kUpRunning, 1000, 1),
        tunnel,
        ethernet(QStringLiteral("en7"), QStringLiteral("00:e0:4c:68:01:a7"), 0, -1, -1),
    };
    // Map order first (en5 named by its port, en0 made Wi-Fi), then the rest
    // numbered past the names already taken.
    const QList<standin::Service> services = standin::servicesFor(links, *map);
    QCOMPARE(services.size(), 3);
    QCOMPARE(services.at(0).name, QStringLiteral("Ethernet"));
    QCOMPARE(services.at(1).name, QStringLiteral("Wi-Fi"));
    QCOMPARE(services.at(2).name, QStringLiteral("Ethernet 2"));
    QCOMPARE(standin::formatServiceOrder(services), fixture("listnetworkserviceorder.txt"));
    QCOMPARE(standin::formatHardwarePorts(services), fixture("listallhardwareports.txt"));

    // A wireless link is Wi-Fi without any map.
    QList<standin::Link> wireless{links.at(2)};
    wireless[0].wireless = true;
    QCOMPARE(standin::servicesFor(wireless, {}).value(0).port, QStringLiteral("Wi-Fi"));
}

void StandInTextTest::serviceInfo()
{
    standin::ServiceInfo manual{false, QStringLiteral("192.0.2.10"), QStringLiteral("255.255.255.0"), QStringLiteral("192.0.2.1"),
                                QStringLiteral("ac:de:48:00:11:22"), false};
    QCOMPARE(standin::formatServiceInfo(manual), fixture("getinfo-manual-ethernet.txt"));
    standin::ServiceInfo wifi{true, QStringLiteral("198.51.100.23"), QStringLiteral("255.255.254.0"), QStringLiteral("198.51.100.1"),
                              QStringLiteral("3c:22:fb:91:0e:4d"), true};
    QCOMPARE(standin::formatServiceInfo(wifi), fixture("getinfo-dhcp-wifi.txt"));
    // Nothing leased yet: no address lines at all rather than placeholders the
    // app would take for values.
    standin::ServiceInfo waiting{true, {}, {}, {}, QStringLiteral("00:e0:4c:68:01:a7"), false};
    QCOMPARE(standin::formatServiceInfo(waiting), fixture("getinfo-dhcp-no-lease.txt"));
}

void StandInTextTest::dnsServers()
{
    QCOMPARE(standin::formatDnsServers(QStringLiteral("Ethernet"), {}), QStringLiteral("There aren't any DNS Servers set on Ethernet.\n"));
    QCOMPARE(standin::formatDnsServers(QStringLiteral("Ethernet"), {QStringLiteral("192.0.2.53"), QStringLiteral("2001:db8::53")}),
             QStringLiteral("192.0.2.53\n2001:db8::53\n"));
}

void StandInTextTest::serviceMapDecodeIsStrict_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty list") << QByteArray("[]") << true;
    QTest::newRow("device only") << QByteArray(R"([{"device":"en5"}])") << true;
    QTest::newRow("object") << QByteArray(R"({"device":"en5"})") << false;
    QTest::newRow("no device") << QByteArray(R"([{"name":"Wi-Fi"}])") << false;
    QTest::newRow("number name") << QByteArray(R"([{"device":"en0","name":1}])") << false;
    QTest::newRow("entry not an object") << QByteArray(R"(["en0"])") << false;
    QTest::newRow("broken") << QByteArray("[{") << false;
    // Every name and port must read back from -listnetworkserviceorder as itself.
    QTest::newRow("two services, one name")
        << QByteArray(R"([{"device":"en0","name":"Wi-Fi"},{"device":"en5","name":"Wi-Fi"}])") << false;
    QTest::newRow("one device twice, no names") << QByteArray(R"([{"device":"en5"},{"device":"en5"}])") << true;
    QTest::newRow("name starts with *") << QByteArray(R"([{"device":"en5","name":"*Lab"}])") << false;
    QTest::newRow("* inside a name") << QByteArray(R"([{"device":"en5","name":"Lab *1"}])") << true;
    QTest::newRow("name starts with a blank") << QByteArray(R"([{"device":"en5","name":" Lab"}])") << false;
    QTest::newRow("name ends with a blank") << QByteArray(R"([{"device":"en5","name":"Lab "}])") << true;
    QTest::newRow("line feed in a name") << QByteArray(R"([{"device":"en5","name":"Lab
(2) Other"}])") << false;
    QTest::newRow("control character in a name") << QByteArray(R"([{"device":"en5","name":"Lab"}])") << false;
    QTest::newRow("C1 control in a name") << QByteArray(R"([{"device":"en5","name":"Labx"}])") << false;
    QTest::newRow("line separator in a name") << QByteArray(R"([{"device":"en5","name":"Lab x"}])") << false;
    QTest::newRow("port with the device marker")
        << QByteArray(R"([{"device":"en5","port":"USB, Device: en9"}])") << false;
    QTest::newRow("port with Device:") << QByteArray(R"([{"device":"en5","port":"USB Device: A"}])") << false;
    QTest::newRow("port with a line break") << QByteArray(R"([{"device":"en5","port":"USB
LAN"}])") << false;
    // A port names the service when the entry gives no name.
    QTest::newRow("port starts with a blank") << QByteArray(R"([{"device":"en5","port":" Wii"}])") << false;
    QTest::newRow("port starts with *") << QByteArray(R"([{"device":"en5","name":"Lab","port":"*Wii"}])") << false;
    QTest::newRow("port with brackets and commas")
        << QByteArray(R"([{"device":"en5","port":"USB (10/100), LAN"}])") << true;
}

void StandInTextTest::serviceMapDecodeIsStrict()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QString reason;
    QCOMPARE(standin::serviceMapFromJson(json, &reason).has_value(), valid);
    QCOMPARE(reason.isEmpty(), valid);
}

void StandInTextTest::serviceStatesFile()
{
    // What cannot be read reads as empty; the rest survives a write.
    const auto states = standin::serviceStatesFromJson(fixture("service-state.json").toUtf8());
    QCOMPARE(states.size(), 4);
    QCOMPARE(states.value("en5"), (standin::ServiceState{"Manual", {"192.0.2.53", "2001:db8::53"}}));
    QCOMPARE(states.value("en0"), (standin::ServiceState{"DHCP", {}}));
    QCOMPARE(states.value("en7"), standin::ServiceState{});
    QCOMPARE(states.value("en9"), standin::ServiceState{});
    QCOMPARE(standin::serviceStatesFromJson(standin::serviceStatesToJson(states)), states);
    QVERIFY(standin::serviceStatesFromJson("not json").isEmpty());
}

using Environment = QHash<QString, QString>;
Q_DECLARE_METATYPE(Environment)

void StandInTextTest::leaseCommands_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QStringList>("commands"); // joined with blanks

    const Environment lease{{"interface", "en5"}, {"ip", "192.0.2.50"}, {"subnet", "255.255.255.0"},
                            {"broadcast", "192.0.2.255"}, {"router", "192.0.2.1 192.0.2.2"}, {"lease", "3600"},
                            {"dns", "192.0.2.1"}};
    QTest::newRow("bound") << "bound" << lease
                           << QStringList{"-4 addr flush dev en5",
                                          "-4 addr add 192.0.2.50/24 broadcast 192.0.2.255 dev en5 valid_lft 3600 preferred_lft 3600",
                                          "route replace default via 192.0.2.1 dev en5"};
    QTest::newRow("renew keeps the address") << "renew" << lease
                                             << QStringList{"-4 addr replace 192.0.2.50/24 broadcast 192.0.2.255 dev en5 valid_lft 3600 preferred_lft 3600",
                                                            "route replace default via 192.0.2.1 dev en5"};
    QTest::newRow("deconfig") << "deconfig" << Environment{{"interface", "en5"}}
                              << QStringList{"link set en5 up", "-4 addr flush dev en5"};
    QTest::newRow("leasefail") << "leasefail" << lease << QStringList{};

    Environment noRouter = lease;
    noRouter.remove("router");
    noRouter["broadcast"] = "junk";
    noRouter["lease"] = "forever";
    QTest::newRow("no router, odd broadcast and lease")
        << "bound" << noRouter << QStringList{"-4 addr flush dev en5", "-4 addr add 192.0.2.50/24 broadcast + dev en5"};

    // What a DHCP server sends never turns into options or other devices.
    Environment hostileAddress = lease;
    hostileAddress["ip"] = "-batch";
    QTest::newRow("address not a quad") << "bound" << hostileAddress << QStringList{};
    Environment holeyMask = lease;
    holeyMask["subnet"] = "255.0.255.0";
    QTest::newRow("mask with holes") << "bound" << holeyMask << QStringList{};
    Environment hostileRouter = lease;
    hostileRouter["router"] = "-f 0.0.0.0";
    QTest::newRow("router words") << "bound" << hostileRouter
                                  << QStringList{"-4 addr flush dev en5",
                                                 "-4 addr add 192.0.2.50/24 broadcast 192.0.2.255 dev en5 valid_lft 3600 preferred_lft 3600"};
    Environment badInterface = lease;
    badInterface["interface"] = "-all";
    QTest::newRow("interface option") << "deconfig" << badInterface << QStringList{};
}

void StandInTextTest::leaseCommands()
{
    QFETCH(QString, event);
    QFETCH(Environment, environment);
    QFETCH(QStringList, commands);
    QStringList joined;
    for (const QStringList &command : standin::leaseCommands(event, environment))
        joined << command.join(u' ');
    QCOMPARE(joined, commands);
}

void StandInTextTest::pingArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("debian"); // empty: refused
    QTest::newRow("four") << QStringList{"-n", "-i", "0.5", "-W", "1000", "-c", "4", "192.0.2.7"}
                          << QStringList{"-4", "-n", "-O", "-i", "0.5", "-W", "1", "-c", "4", "--", "192.0.2.7"};
    QTest::newRow("ten") << QStringList{"-n", "-i", "0.5", "-W", "1000", "-c", "10", "far.lab"}
                         << QStringList{"-4", "-n", "-O", "-i", "0.5", "-W", "1", "-c", "10", "--", "far.lab"};
    QTest::newRow("continuous") << QStringList{"-n", "-i", "1", "-W", "1000", "192.0.2.7"}
                                << QStringList{"-4", "-n", "-O", "-i", "1", "-W", "1", "--", "192.0.2.7"};
    // The wait is milliseconds on the Mac and seconds here.
    QTest::newRow("wait in seconds") << QStringList{"-n", "-i", "1", "-W", "2500", "192.0.2.7"}
                                     << QStringList{"-4", "-n", "-O", "-i", "1", "-W", "2.5", "--", "192.0.2.7"};
    QTest::newRow("no arguments") << QStringList() << QStringList();
    QTest::newRow("target only") << QStringList{"192.0.2.7"} << QStringList();
    QTest::newRow("option as target") << QStringList{"-n", "-i", "1", "-W", "1000", "-f"} << QStringList();
    QTest::newRow("empty target") << QStringList{"-n", "-i", "1", "-W", "1000", ""} << QStringList();
    QTest::newRow("order") << QStringList{"-i", "1", "-n", "-W", "1000", "192.0.2.7"} << QStringList();
    QTest::newRow("interval too short") << QStringList{"-n", "-i", "0.01", "-W", "1000", "192.0.2.7"} << QStringList();
    QTest::newRow("interval word") << QStringList{"-n", "-i", "fast", "-W", "1000", "192.0.2.7"} << QStringList();
    QTest::newRow("wait zero") << QStringList{"-n", "-i", "1", "-W", "0", "192.0.2.7"} << QStringList();
    QTest::newRow("negative count") << QStringList{"-n", "-i", "1", "-W", "1000", "-c", "-4", "192.0.2.7"} << QStringList();
    QTest::newRow("other option") << QStringList{"-n", "-i", "1", "-W", "1000", "-s", "4", "192.0.2.7"} << QStringList();
    QTest::newRow("two targets") << QStringList{"-n", "-i", "1", "-W", "1000", "-c", "4", "a", "b"} << QStringList();
}

void StandInTextTest::pingArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, debian);
    const auto request = standin::parsePingArguments(arguments);
    QCOMPARE(request.has_value(), !debian.isEmpty());
    if (request)
        QCOMPARE(standin::debianPingArguments(*request), debian);
}

void StandInTextTest::traceArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("debian"); // empty: refused
    QTest::newRow("system's") << QStringList{"-n", "-m", "20", "-w", "2", "192.0.2.7"}
                              << QStringList{"-4", "-n", "-m", "20", "-w", "2", "--", "192.0.2.7"};
    QTest::newRow("no arguments") << QStringList() << QStringList();
    QTest::newRow("option as target") << QStringList{"-n", "-m", "20", "-w", "2", "-I"} << QStringList();
    QTest::newRow("no hops") << QStringList{"-n", "-m", "0", "-w", "2", "192.0.2.7"} << QStringList();
    QTest::newRow("hop word") << QStringList{"-n", "-m", "x", "-w", "2", "192.0.2.7"} << QStringList();
    QTest::newRow("missing wait") << QStringList{"-n", "-m", "20", "192.0.2.7"} << QStringList();
}

void StandInTextTest::traceArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, debian);
    const auto request = standin::parseTraceArguments(arguments);
    QCOMPARE(request.has_value(), !debian.isEmpty());
    if (request)
        QCOMPARE(standin::debianTraceArguments(*request), debian);
}

void StandInTextTest::pingLinesInTheMacLayout_data()
{
    QTest::addColumn<QByteArray>("debian");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<bool>("kept");
    QTest::newRow("header") << QByteArray("PING far.lab (198.51.100.10) 56(84) bytes of data.")
                            << QByteArray("PING far.lab (198.51.100.10): 56 data bytes") << true;
    QTest::newRow("first reply")
        << QByteArray("64 bytes from 198.51.100.10: icmp_seq=1 ttl=63 time=0.409 ms")
        << QByteArray("64 bytes from 198.51.100.10: icmp_seq=0 ttl=63 time=0.409 ms") << true;
    QTest::newRow("duplicate reply")
        << QByteArray("64 bytes from 198.51.100.10: icmp_seq=12 ttl=63 time=3.1 ms (DUP!)")
        << QByteArray("64 bytes from 198.51.100.10: icmp_seq=11 ttl=63 time=3.1 ms (DUP!)") << true;
    QTest::newRow("reply at the wait") << QByteArray("64 bytes from 192.0.2.7: icmp_seq=3 ttl=64 time=1000 ms")
                                       << QByteArray("64 bytes from 192.0.2.7: icmp_seq=2 ttl=64 time=1000 ms") << true;
    QTest::newRow("reply after the wait") << QByteArray("64 bytes from 192.0.2.7: icmp_seq=3 ttl=64 time=1000.4 ms")
                                          << QByteArray() << false;
    QTest::newRow("no answer") << QByteArray("no answer yet for icmp_seq=1")
                               << QByteArray("Request timeout for icmp_seq 0") << true;
    QTest::newRow("host unreachable") << QByteArray("From 192.0.2.1 icmp_seq=2 Destination Host Unreachable")
                                      << QByteArray("92 bytes from 192.0.2.1: Destination Host Unreachable") << true;
    QTest::newRow("net unreachable") << QByteArray("From 192.0.2.1 icmp_seq=2 Destination Net Unreachable")
                                     << QByteArray("92 bytes from 192.0.2.1: Destination Net Unreachable") << true;
    QTest::newRow("summary") << QByteArray("4 packets transmitted, 3 received, 25% packet loss, time 3004ms")
                             << QByteArray("4 packets transmitted, 3 packets received, 25.0% packet loss") << true;
    QTest::newRow("summary with errors")
        << QByteArray("4 packets transmitted, 0 received, +4 errors, 100% packet loss, time 1525ms")
        << QByteArray("4 packets transmitted, 0 packets received, 100.0% packet loss") << true;
    QTest::newRow("summary, a third lost") << QByteArray("3 packets transmitted, 2 received, 33.3333% packet loss, time 2002ms")
                                           << QByteArray("3 packets transmitted, 2 packets received, 33.3% packet loss") << true;
    QTest::newRow("summary with duplicates")
        << QByteArray("4 packets transmitted, 4 received, +1 duplicates, 0% packet loss, time 3004ms")
        << QByteArray("4 packets transmitted, 4 packets received, +1 duplicates, 0.0% packet loss") << true;
    QTest::newRow("round trip") << QByteArray("rtt min/avg/max/mdev = 0.080/0.194/0.409/0.151 ms, pipe 2")
                                << QByteArray("round-trip min/avg/max/stddev = 0.080/0.194/0.409/0.151 ms") << true;
    QTest::newRow("statistics title") << QByteArray("--- far.lab ping statistics ---")
                                      << QByteArray("--- far.lab ping statistics ---") << true;
    QTest::newRow("blank") << QByteArray() << QByteArray() << true;
}

void StandInTextTest::pingLinesInTheMacLayout()
{
    QFETCH(QByteArray, debian);
    QFETCH(QByteArray, mac);
    QFETCH(bool, kept);
    const auto out = standin::PingRewriter(1000).rewrite(debian);
    QCOMPARE(out.has_value(), kept);
    if (out)
        QCOMPARE(*out, mac);
}

void StandInTextTest::linkLocalCandidates()
{
    QSet<quint32> seen;
    for (const QString &mac : {QStringLiteral("ac:de:48:00:11:22"), QStringLiteral("02:00:00:00:00:01"), QStringLiteral("ff:ff:ff:ff:ff:ff")}) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const quint32 candidate = standin::linkLocalCandidate(mac, attempt);
            QVERIFY(standin::isLinkLocal(candidate));
            const quint32 third = (candidate >> 8) & 0xff;
            QVERIFY2(third >= 1 && third <= 254, qPrintable(platform::ipv4::text(candidate)));
            seen.insert(candidate);
        }
        // Stable for a MAC, whatever its letter case.
        QCOMPARE(standin::linkLocalCandidate(mac.toUpper(), 0), standin::linkLocalCandidate(mac, 0));
    }
    QVERIFY(seen.size() >= 28);
}

void StandInTextTest::printableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Ethernet 2" << 64 << "Ethernet 2";
    QTest::newRow("escape") << "a\x1b[2Jb" << 64 << "a\\x1b[2Jb";
    QTest::newRow("line break and tab") << "a\nb\tc" << 64 << "a\\x0ab\\x09c";
    QTest::newRow("delete and C1") << QString("a") + QChar(0x7f) + QChar(0x9b) << 64 << "a\\x7f\\x9b";
    QTest::newRow("line separator") << QString("a") + QChar(0x2028) << 64 << "a\\x2028";
    QTest::newRow("typographic text") << "Caf\u00e9 \u2019" << 64 << "Caf\u00e9 \u2019";
    QTest::newRow("cut") << "abcdefgh" << 4 << "abcd\u2026";
}

void StandInTextTest::printableText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, shown);
    QCOMPARE(standin::printable(text, maxLength), shown);
}

void StandInTextTest::neighbourTable()
{
    const QByteArray table = "IP address       HW type     Flags       HW address            Mask     Device\n"
                             "192.0.2.20       0x1         0x2         86:05:62:2C:F0:95     *        en5\n"
                             "192.0.2.21       0x1         0x0         00:00:00:00:00:00     *        en5\n"
                             "192.0.2.1        0x1         0x6         00:11:22:33:44:55     *        en0\n"
                             "192.0.2.2        0x1         0xc         00:11:22:33:44:56     *        en0\n"
                             "garbage line\n"
                             "192.0.2.3        0xz         0x2         00:11:22:33:44:57     *        en0\n";
    const QList<standin::ArpEntry> expected{
        {"192.0.2.20", "86:05:62:2c:f0:95", "en5", false, false, true},
        {"192.0.2.21", "", "en5", false, false, true},
        {"192.0.2.1", "00:11:22:33:44:55", "en0", true, false, true},
        {"192.0.2.2", "", "en0", true, true, true},
    };
    QCOMPARE(standin::parseProcNetArp(table), expected);
    QVERIFY(standin::parseProcNetArp("").isEmpty());
}

void StandInTextTest::arpLinesInTheMacLayout_data()
{
    QTest::addColumn<standin::ArpEntry>("entry");
    QTest::addColumn<QString>("line");
    QTest::newRow("resolved") << standin::ArpEntry{"192.0.2.20", "86:05:62:2c:f0:95", "en5", false, false, true}
                              << "? (192.0.2.20) at 86:5:62:2c:f0:95 on en5 ifscope [ethernet]";
    QTest::newRow("incomplete") << standin::ArpEntry{"192.0.2.21", "", "en5", false, false, true}
                                << "? (192.0.2.21) at (incomplete) on en5 ifscope [ethernet]";
    QTest::newRow("own address") << standin::ArpEntry{"192.0.2.10", "00:1e:fc:00:00:0a", "en5", true, false, true}
                                 << "? (192.0.2.10) at 0:1e:fc:0:0:a on en5 ifscope permanent [ethernet]";
    QTest::newRow("published") << standin::ArpEntry{"192.0.2.9", "00:00:00:00:00:00", "en5", false, true, false}
                               << "? (192.0.2.9) at 0:0:0:0:0:0 on en5 ifscope published";
}

void StandInTextTest::arpLinesInTheMacLayout()
{
    QFETCH(standin::ArpEntry, entry);
    QFETCH(QString, line);
    QCOMPARE(standin::formatArpLine(entry), line);
    QCOMPARE(standin::macStyleHardwareAddress("00:0A:fF:10:01:00"), QStringLiteral("0:a:ff:10:1:0"));
}

void StandInTextTest::arpingReplies()
{
    const QByteArray output = "ARPING 192.0.2.10 from 0.0.0.0 en5\n"
                              "Unicast reply from 192.0.2.10 [12:CB:06:51:A3:EA]  0.555ms\n"
                              "Unicast reply from 192.0.2.10 [9a:9c:7e:a3:11:38]  0.568ms\n"
                              "Unicast reply from 192.0.2.10 [12:CB:06:51:A3:EA]  1.002ms\n"
                              "Unicast reply from 192.0.2.10 [not-a-mac]  1.002ms\n"
                              "Sent 2 probes (1 broadcast(s))\n"
                              "Received 3 response(s)\n";
    QCOMPARE(standin::arpingResponders(output), QStringList({"12:CB:06:51:A3:EA", "9A:9C:7E:A3:11:38"}));
    QVERIFY(standin::arpingResponders("ARPING 192.0.2.10 from 0.0.0.0 en5\nSent 1 probes\nReceived 0 response(s)\n").isEmpty());
}

QTEST_GUILESS_MAIN(StandInTextTest)
#include "tst_standin_text.moc"
