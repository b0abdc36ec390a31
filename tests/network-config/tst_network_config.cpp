/*
 * Checks the network-configuration layer with Qt Test: the snapshot and proposal records and their
 * JSON form, IPv4 validation, parsing of networksetup output, the rollback store, privileged
 * request checks and the line channel, and the NetworkConfigurator's apply, restore and lock flow.
 * Most configurator cases build a Rig, whose tool holds per-service settings and whose auth
 * records prompts, rights, flags and executed commands. The configurator lists services and reads
 * snapshots through the tool and runs changes through the authorization backend asynchronously, so
 * each case waits with WAIT_IDLE before it checks messages. Rollback snapshots persist in the
 * rig's defaults under rollbackKey, so a second configurator over the same defaults sees them. The
 * last cases spawn real processes to check the privileged runner and the helper launch.
 */
#include "MemoryUserDefaults.h"
#include "FakeNetworkSetup.h"
#include "FakePlatform.h"

#include "network-config/AuthorizationBridge.h"
#include "network-config/HelperAuthorization.h"
#include "network-config/IPv4Validation.h"
#include "network-config/LineChannel.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/NetworkSetupReader.h"
#include "network-config/PrivilegedRequest.h"
#include "network-config/RollbackStore.h"
#include "network-config/RootAuthorization.h"
#include "platform/HostPaths.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <spawn.h>
#include <sys/socket.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

// Declared for posix_spawn in runnerReapsOnlyItsOwnChild, which hands the test's own environment
// to /bin/true.
extern char **environ;

using Mode = NetworkSnapshot::Mode;

namespace {

// Reads a text fixture from the folder given at build time by SONVALE_FIXTURES; qFatal ends the
// whole run if the file is missing.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(SONVALE_FIXTURES "/network-config/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    // Decoded as UTF-8 because the parsers under test take QString.
    return QString::fromUtf8(file.readAll());
}

// The defaults key holding the rollback store's JSON object; tests write it directly to build
// stored state and read it back to see what the store persisted.
const QString rollbackKey = QStringLiteral("Corvane.Rollbacks.v1");

// A machine with a wired service on DHCP and Wi-Fi on a manual address.
struct Rig {
    // Holds the listed services and each one's mode line, address, mask, router and DNS; auth is
    // given the same tool, and tests read the new settings back after commands run through auth.
    std::shared_ptr<FakeNetworkSetup> tool = std::make_shared<FakeNetworkSetup>();
    std::shared_ptr<fakes::MemoryUserDefaults> defaults = std::make_shared<fakes::MemoryUserDefaults>();
    std::shared_ptr<FakeAuthorization> auth = std::make_shared<FakeAuthorization>(tool);

    Rig()
    {
        // Field order per entry is name, hardware port, device, mode line, address, mask, router,
        // DNS. Wi-Fi comes first, so services()[0] is Wi-Fi and services()[1] is Ethernet in later
        // tests.
        tool->services = {
            {QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi"), QStringLiteral("en0"),
             QStringLiteral("Manual Configuration"), QStringLiteral("10.1.1.20"), QStringLiteral("255.255.255.0"),
             QStringLiteral("10.1.1.1"), {QStringLiteral("10.1.1.1")}},
            {QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5"),
             QStringLiteral("DHCP Configuration"), QStringLiteral("192.0.2.50"), QStringLiteral("255.255.255.0"),
             QStringLiteral("192.0.2.1"), {}},
        };
    }
    // Each call builds a new configurator over the same tool, defaults and auth, which is how
    // rollbackSurvivesRestart simulates a restart.
    std::unique_ptr<NetworkConfigurator> make()
    {
        return std::make_unique<NetworkConfigurator>(tool, defaults, auth, std::make_shared<fakes::FakeFieldLinks>());
    }
    StaticIPProposal ethernetProposal(const QString &address = QStringLiteral("198.51.100.10"),
                                      const QStringList &dns = {QStringLiteral("198.51.100.1")})
    {
        return *NetworkConfigurator::proposal({QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5")},
                                              address, QStringLiteral("255.255.255.0"),
                                              QStringLiteral("198.51.100.1"), dns);
    }
};

// Argument order follows the snapshot's fields: service, mode, address, mask, router, DNS list.
NetworkSnapshot snapshot(const QString &service, Mode mode, const QString &address, const QString &mask,
                         const QString &router, const QStringList &dns)
{
    return {service, mode, address, mask, router, dns};
}

// Polls for up to 10 s while processing events, so results delivered through the event loop reach
// the configurator before the check passes.
#define WAIT_IDLE(c) QTRY_VERIFY_WITH_TIMEOUT(!(c)->isWorking(), 10000)

} // namespace

// Qt Test runs the private slots in declaration order; each _data slot supplies the rows for the
// slot of the same name without the suffix.
class TestNetworkConfig : public QObject {
    Q_OBJECT

private slots:
    // Records
    void isEthernet_data();
    void isEthernet();
    void modeFromRawText();
    void snapshotJson();
    void snapshotDecodeFailures_data();
    void snapshotDecodeFailures();
    void proposalIdentity();

    // Validation
    void staticIPProblem_data();
    void staticIPProblem();
    void proposalDns();
    void canonicalForm();

    // Reading
    void parseServiceFixture();
    void parseServiceEdges_data();
    void parseServiceEdges();
    void parseSettings();
    void readErrors();

    // Rollback store and helper requests
    void rollbackStoreKeepsReadableEntries();
    void rollbackStoreFixture();
    void helperRefusals_data();
    void helperRefusals();
    void helperEndsOnOverlongLine();
    void helperNotInstalled();

    // Configurator
    void startPicksWiredService();
    void staticThenSecondStaticThenRestore();
    void paddedAddressIsAppliedCanonically();
    void staticWithoutDnsSendsEmpty();
    void routerIsNotCompared();
    void authorizationFailures_data();
    void authorizationFailures();
    void startFailureKeepsWayBackAndDropsRights();
    void unconfirmedDhcpKeepsRollback();
    void unknownModeRefused();
    void changeWhileBusyIgnored();
    void restoreRefusals();
    void restoreManualWithoutRouter();
    void rollbackSurvivesRestart();
    void lockDuringChangeKeepsRightsAlive();
    void oneUnlockForOverlappingRequests();
    void displayFollowsChangedServiceOnly();
    void invalidProposalRefused();

    // Privileged runner and helper start
    void runnerReapsOnlyItsOwnChild();
    void helperLaunchStatuses_data();
    void helperLaunchStatuses();
};

// The rows pin the wired-service rule: lowercase "en" plus digits only, with Wi-Fi, Bluetooth,
// iPhone and AirPort names or ports refused; "WiFi" without a hyphen is not refused, and bridge or
// malformed device names are.
void TestNetworkConfig::isEthernet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("ethernet");
    QTest::newRow("usb lan") << "USB 10/100/1000 LAN" << "USB 10/100/1000 LAN" << "en7" << true;
    QTest::newRow("wi-fi") << "Wi-Fi" << "Wi-Fi" << "en0" << false;
    QTest::newRow("bluetooth") << "Bluetooth PAN" << "Bluetooth PAN" << "en5" << false;
    QTest::newRow("iphone") << "iPhone USB" << "iPhone USB" << "en9" << false;
    QTest::newRow("airport") << "Office" << "AirPort" << "en1" << false;
    QTest::newRow("wifi without hyphen") << "WiFi Dongle" << "USB LAN" << "en8" << true;
    QTest::newRow("bridge") << "Ethernet" << "Ethernet" << "bridge0" << false;
    QTest::newRow("upper case") << "Ethernet" << "Ethernet" << "EN3" << false;
    QTest::newRow("no digits") << "Ethernet" << "Ethernet" << "en" << false;
    QTest::newRow("suffix") << "Ethernet" << "Ethernet" << "en1a" << false;
    QTest::newRow("trailing blank") << "Ethernet" << "Ethernet" << "en1 " << false;
    // These three rows depend on the links kinds set in isEthernet: eth0 is marked ethernet, wlan0
    // is marked wifi, and veth1a2b is not listed.
    QTest::newRow("linux ethernet") << "Ethernet" << "Ethernet" << "eth0" << true;
    QTest::newRow("linux wi-fi link") << "Office" << "Office" << "wlan0" << false;
    QTest::newRow("linux virtual") << "Ethernet" << "Ethernet" << "veth1a2b" << false;
}

void TestNetworkConfig::isEthernet()
{
    QFETCH(QString, name);
    QFETCH(QString, port);
    QFETCH(QString, device);
    QFETCH(bool, ethernet);
    fakes::FakeFieldLinks links;
    // Only eth0 and wlan0 get a kind from the links; every other device is judged by name, port
    // and device alone.
    links.kinds = {{"eth0", platform::FieldLinks::Kind::ethernet}, {"wlan0", platform::FieldLinks::Kind::wifi}};
    QCOMPARE((NetworkService{name, port, device}.isEthernet(links)), ethernet);
}

// modeFromRawValue matches exact raw text: it is case-sensitive and does not trim, and it returns
// no value for text it does not know.
void TestNetworkConfig::modeFromRawText()
{
    QCOMPARE(NetworkSnapshot::modeFromRawValue(QStringLiteral("Unknown")), Mode::unknown);
    QCOMPARE(NetworkSnapshot::modeFromRawValue(QStringLiteral("Manual")), Mode::manual);
    QVERIFY(!NetworkSnapshot::modeFromRawValue(QStringLiteral("dhcp")));
    QVERIFY(!NetworkSnapshot::modeFromRawValue(QStringLiteral(" DHCP")));
}

// Decoding must ignore unknown keys ("extra") and give back a snapshot equal to the one that was
// encoded.
void TestNetworkConfig::snapshotJson()
{
    const NetworkSnapshot manual = snapshot("Ethernet", Mode::manual, "192.168.10.20", "255.255.255.0",
                                            "192.168.10.1", {"192.168.10.1"});
    const QByteArray text = QJsonDocument(toJson(manual)).toJson(QJsonDocument::Compact);
    NetworkSnapshot decoded;
    QVERIFY(fromJson(QJsonDocument::fromJson(
                         R"({"service":"Ethernet","mode":"Manual","address":"192.168.10.20","subnetMask":"255.255.255.0","router":"192.168.10.1","dnsServers":["192.168.10.1"],"extra":1})")
                         .object(),
                     decoded));
    QCOMPARE(decoded, manual);

    const NetworkSnapshot bare = snapshot("Wi-Fi", Mode::dhcp, "10.0.0.2", "255.0.0.0", "", {});
    const QJsonObject json = toJson(bare);
    // QJsonObject::keys() is sorted, so this pins the exact key set: all six keys are written even
    // when router is empty and DNS is an empty array.
    QCOMPARE(json.keys(), (QStringList{"address", "dnsServers", "mode", "router", "service", "subnetMask"}));
    QCOMPARE(json.value("router").toString(), QString(""));
    QVERIFY(json.value("dnsServers").isArray() && json.value("dnsServers").toArray().isEmpty());
    QCOMPARE(json.value("mode").toString(), QString("DHCP"));
    QVERIFY(fromJson(json, decoded));
    QCOMPARE(decoded, bare);
    // Mode is written as its raw text, "Manual" or "DHCP", and not as a number.
    QVERIFY(text.contains(R"("mode":"Manual")"));

    // DNS order is part of equality: the same two servers in the opposite order compare unequal.
    NetworkSnapshot reordered = manual;
    reordered.dnsServers = {"8.8.8.8", "192.168.10.1"};
    NetworkSnapshot other = reordered;
    other.dnsServers = {"192.168.10.1", "8.8.8.8"};
    QVERIFY(reordered != other);
}

// Each row has a mode that is not a known raw value, a missing or null field, or a DNS entry that
// is not a string; decoding must fail and give a reason.
void TestNetworkConfig::snapshotDecodeFailures_data()
{
    QTest::addColumn<QByteArray>("json");
    // Holds the four string fields that are valid in every row, so each row varies only mode or
    // DNS; the null-router row is written out whole because base already has a string router.
    const QByteArray base = R"("service":"E","address":"","subnetMask":"","router":"")";
    QTest::newRow("mode Static") << (R"({"mode":"Static","dnsServers":[],)" + base + "}");
    QTest::newRow("no dnsServers") << (R"({"mode":"DHCP",)" + base + "}");
    QTest::newRow("null router") << QByteArray(R"({"service":"E","mode":"DHCP","address":"","subnetMask":"","router":null,"dnsServers":[]})");
    QTest::newRow("number in dns") << (R"({"mode":"DHCP","dnsServers":[1],)" + base + "}");
    QTest::newRow("mode lower case") << (R"({"mode":"dhcp","dnsServers":[],)" + base + "}");
}

void TestNetworkConfig::snapshotDecodeFailures()
{
    QFETCH(QByteArray, json);
    NetworkSnapshot decoded;
    QString reason;
    QVERIFY(!fromJson(QJsonDocument::fromJson(json).object(), decoded, &reason));
    QVERIFY(!reason.isEmpty());
}

// The id joins service id and address only, so changing the router keeps the id but breaks
// equality.
void TestNetworkConfig::proposalIdentity()
{
    Rig rig;
    const StaticIPProposal a = rig.ethernetProposal();
    StaticIPProposal b = a;
    b.router = "0.0.0.0";
    QCOMPARE(a.id(), QString("Ethernet-198.51.100.10"));
    QCOMPARE(a.id(), b.id());
    QVERIFY(a != b);
    // Both error kinds return their text unchanged from description().
    QCOMPARE(ConfigurationError::message("networksetup failed").description(), QString("networksetup failed"));
    const QString start = "macOS could not start the network change (authorization status -1). Try again and approve the administrator prompt.";
    QCOMPARE(ConfigurationError::authorization(start).description(), start);
}

// Rows pair inputs with the exact sentence expected; "network before router" shows that the
// network/broadcast check runs before the router check, since its empty router would also be
// refused.
void TestNetworkConfig::staticIPProblem_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("router");
    QTest::addColumn<QString>("problem"); // "" for none
    const QString c24 = "255.255.255.0";
    QTest::newRow("valid") << "192.168.1.10" << c24 << "192.168.1.1" << "";
    QTest::newRow("network") << "192.168.1.0" << c24 << "192.168.1.1" << "192.168.1.0 is the network or broadcast address of this subnet. Choose another address.";
    QTest::newRow("broadcast") << "192.168.1.255" << c24 << "192.168.1.1" << "192.168.1.255 is the network or broadcast address of this subnet. Choose another address.";
    QTest::newRow("/31 both ends") << "10.0.0.0" << "255.255.255.254" << "0.0.0.0" << "";
    QTest::newRow("/32 router") << "10.0.0.1" << "255.255.255.255" << "10.0.0.2" << "Router 10.0.0.2 isn’t in the same subnet as 10.0.0.1.";
    QTest::newRow("holey mask") << "10.0.0.1" << "255.255.0.255" << "0.0.0.0" << "255.255.0.255 is not a valid subnet mask.";
    QTest::newRow(".253 mask") << "10.0.0.1" << "255.255.255.253" << "0.0.0.0" << "255.255.255.253 is not a valid subnet mask.";
    QTest::newRow("zero mask") << "10.0.0.1" << "0.0.0.0" << "0.0.0.0" << "0.0.0.0 is not a valid subnet mask.";
    // Masks that do not parse (an octet over 255, three parts, a trailing blank) get the shorter
    // "Enter a valid subnet mask." sentence instead.
    QTest::newRow("mask 256") << "10.0.0.1" << "255.255.255.256" << "0.0.0.0" << "Enter a valid subnet mask.";
    QTest::newRow("mask three pieces") << "10.0.0.1" << "255.255.255" << "0.0.0.0" << "Enter a valid subnet mask.";
    QTest::newRow("mask trailing blank") << "10.0.0.1" << "255.255.255.0 " << "0.0.0.0" << "Enter a valid subnet mask.";
    QTest::newRow("empty router") << "192.168.1.10" << c24 << "" << "Enter a valid router, or 0.0.0.0 for none.";
    QTest::newRow("router is address") << "192.168.1.10" << c24 << "192.168.1.10" << "The router can’t be the same as this Mac’s IP.";
    QTest::newRow("network before router") << "192.168.1.0" << c24 << "" << "192.168.1.0 is the network or broadcast address of this subnet. Choose another address.";
    QTest::newRow("leading blank") << " 192.168.1.10" << c24 << "192.168.1.1" << "Enter a valid IP address.";
    QTest::newRow("three pieces") << "1.2.3" << c24 << "0.0.0.0" << "Enter a valid IP address.";
    QTest::newRow("trailing dot") << "1.2.3.4." << c24 << "0.0.0.0" << "Enter a valid IP address.";
    QTest::newRow("letter") << "1.2.3.a" << c24 << "0.0.0.0" << "Enter a valid IP address.";
    QTest::newRow("padded") << "192.168.001.010" << c24 << "192.168.1.1" << "";
    QTest::newRow("padded quoted") << "192.168.001.010" << c24 << "10.0.0.1" << "Router 10.0.0.1 isn’t in the same subnet as 192.168.001.010.";
    QTest::newRow("router is network") << "192.168.1.10" << c24 << "192.168.1.0" << "";
    QTest::newRow("router zero spelt") << "192.168.1.10" << c24 << "0.0.0.00" << "";
}

void TestNetworkConfig::staticIPProblem()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, router);
    QFETCH(QString, problem);
    // value_or maps "no problem" to an empty string, matching the empty problem column.
    QCOMPARE(NetworkConfigurator::staticIPProblem(address, mask, router).value_or(QString()), problem);
}

// proposal trims each DNS entry and drops blank ones; one invalid DNS entry or an address that
// fails staticIPProblem makes it return no value.
void TestNetworkConfig::proposalDns()
{
    const NetworkService service{"Ethernet", "Ethernet", "en5"};
    const auto made = NetworkConfigurator::proposal(service, "192.168.1.10", "255.255.255.0", "192.168.1.1",
                                                    {" 192.168.1.1 ", "", "8.8.8.8"});
    QVERIFY(made);
    QCOMPARE(made->dnsServers, (QStringList{"192.168.1.1", "8.8.8.8"}));
    QVERIFY(!NetworkConfigurator::proposal(service, "192.168.1.10", "255.255.255.0", "192.168.1.1", {"8.8.8"}));
    QVERIFY(!NetworkConfigurator::proposal(service, "192.168.1.0", "255.255.255.0", "192.168.1.1", {}));
}

void TestNetworkConfig::canonicalForm()
{
    QCOMPARE(IPv4Validation::ipv4Value("192.168.1.10"), 0xC0A8010Au);
    QCOMPARE(IPv4Validation::canonical("192.168.001.010"), QString("192.168.1.10"));
    // canonical accepts an explicit sign that leaves the octet in range (+10, -0) but returns no
    // value for -1 or an octet that overflows.
    QCOMPARE(IPv4Validation::canonical("+10.-0.0.1"), QString("10.0.0.1"));
    QVERIFY(!IPv4Validation::canonical("-1.0.0.1"));
    QVERIFY(!IPv4Validation::canonical("1.2.3.99999999999999999999"));
    // Comparison is by numeric value, so "010" reads as decimal 10 and equals 10.0.0.1.
    QVERIFY(IPv4Validation::sameAddress("010.0.0.1", "10.0.0.1"));
    QVERIFY(!IPv4Validation::sameAddress("10.0.0.1", "10.0.0.2"));
}

// Services come back in the order the listing gives them.
void TestNetworkConfig::parseServiceFixture()
{
    const QList<NetworkService> services = NetworkSetupReader::parseServices(fixture("listnetworkserviceorder.txt"));
    const QList<NetworkService> expected{
        {"USB 10/100/1000 LAN", "USB 10/100/1000 LAN", "en7"},
        {"Wi-Fi", "Wi-Fi", "en0"},
        {"Bluetooth PAN", "Bluetooth PAN", "en6"},
        {"iPhone USB", "iPhone USB", "en9"},
    };
    QCOMPARE(services, expected);
}

// The rows pin the parser: a numbered line needs a blank after ")", a starred name is dropped, a
// later numbered line replaces the pending name, CR is stripped, trailing blanks in a name are
// kept, and the name is used by one hardware line only.
void TestNetworkConfig::parseServiceEdges_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("expected"); // name|port|device
    QTest::newRow("crlf") << "(1) Ethernet\r\n(Hardware Port: Ethernet, Device: en0)\r\n" << QStringList{"Ethernet|Ethernet|en0"};
    QTest::newRow("disabled") << "(3) *Old Service\n(Hardware Port: Ethernet, Device: en3)\n" << QStringList{};
    QTest::newRow("bridge") << "(4) Thunderbolt Bridge\n(Hardware Port: Thunderbolt Bridge, Device: bridge0)\n" << QStringList{"Thunderbolt Bridge|Thunderbolt Bridge|bridge0"};
    QTest::newRow("no blank after number") << "(5)Name\n(Hardware Port: Ethernet, Device: en3)\n" << QStringList{};
    QTest::newRow("name replaced") << "(1) First\n(2) Second\n(Hardware Port: Ethernet, Device: en3)\n" << QStringList{"Second|Ethernet|en3"};
    // The "Device:en3" line lacks a blank and is skipped without using up the pending name, so the
    // next hardware line takes "A".
    QTest::newRow("device without blank") << "(1) A\n(Hardware Port: Ethernet, Device:en3)\n(Hardware Port: USB, Device: en4)\n" << QStringList{"A|USB|en4"};
    QTest::newRow("trailing blanks kept") << "(1) Office  \n(Hardware Port: Ethernet, Device: en3)\n" << QStringList{"Office  |Ethernet|en3"};
    QTest::newRow("hardware line without name") << "(1) A\n(Hardware Port: E, Device: en1)\n(Hardware Port: F, Device: en2)\n" << QStringList{"A|E|en1"};
}

void TestNetworkConfig::parseServiceEdges()
{
    QFETCH(QString, output);
    QFETCH(QStringList, expected);
    QStringList got;
    // Joining the fields with "|" lets one QStringList comparison check name, port and device in
    // order.
    for (const NetworkService &s : NetworkSetupReader::parseServices(output))
        got.append(s.name + "|" + s.hardwarePort + "|" + s.device);
    QCOMPARE(got, expected);
}

// The snapshot is built from -getinfo output plus -getdnsservers output; the "none" fixture gives
// an empty DNS list.
void TestNetworkConfig::parseSettings()
{
    const NetworkSnapshot manual = NetworkSetupReader::parseSnapshot("Wi-Fi", fixture("getinfo-manual.txt"),
                                                                    fixture("getdnsservers-none.txt"));
    QCOMPARE(manual, snapshot("Wi-Fi", Mode::manual, "192.168.1.20", "255.255.255.0", "192.168.1.1", {}));
    const NetworkSnapshot dhcp = NetworkSetupReader::parseSnapshot("E", fixture("getinfo-dhcp.txt"),
                                                                  fixture("getdnsservers-mixed.txt"));
    QCOMPARE(dhcp, snapshot("E", Mode::dhcp, "192.168.1.50", "255.255.255.0", "192.168.1.1",
                            {"192.168.1.1", "8.8.8.8", "010.0.0.1"}));
    QCOMPARE(NetworkSetupReader::parseSnapshot("E", fixture("getinfo-manual-norouter.txt"), "").router, QString());
    // When two mode lines appear the later one wins, and a mode line it does not know gives
    // Mode::unknown.
    QCOMPARE(NetworkSetupReader::parseSnapshot("E", "Manual Configuration\nDHCP Configuration\n", "").mode, Mode::dhcp);
    QCOMPARE(NetworkSetupReader::parseSnapshot("E", "BOOTP Configuration\nIP address: 1.2.3.4\n", "").mode, Mode::unknown);
}

// A failing -getinfo becomes an error carrying the tool's output, trimmed.
void TestNetworkConfig::readErrors()
{
    auto tool = std::make_shared<FakeNetworkSetup>();
    tool->services = {{"Ethernet", "Ethernet", "en5", "DHCP Configuration", "", "", "", {}}};
    const NetworkSetupReader reader(tool);
    tool->failing.insert("-getinfo Ethernet", "  Error: not found \n");
    auto read = reader.readSnapshot("Ethernet");
    QVERIFY(!read.ok());
    QCOMPARE(read.error, ConfigurationError::message("Error: not found"));
    QCOMPARE(tool->reads.size(), 1); // -getdnsservers not run after a failed -getinfo
    // Output that is blank after trimming falls back to the generic "networksetup failed"
    // sentence.
    tool->failing.insert("-getinfo Ethernet", " \n");
    QCOMPARE(reader.readSnapshot("Ethernet").error.description(), QString("networksetup failed"));
    // Unreadable output takes the same fallback.
    tool->failing.insert("-getinfo Ethernet", "\xff\xfe");
    QCOMPARE(reader.readSnapshot("Ethernet").error.description(), QString("networksetup failed"));
}

// load keeps entries that decode and drops the rest: here Wi-Fi lacks fields and has an unknown
// mode, so only Ethernet survives.
void TestNetworkConfig::rollbackStoreKeepsReadableEntries()
{
    fakes::MemoryUserDefaults defaults;
    const QByteArray stored = R"({"Ethernet":{"service":"Ethernet","mode":"DHCP","address":"192.168.1.50","subnetMask":"255.255.255.0","router":"192.168.1.1","dnsServers":["192.168.1.1"]},"Wi-Fi":{"service":"Wi-Fi","mode":"Static"}})";
    defaults.setValue(rollbackKey, stored);
    const auto loaded = RollbackStore::load(defaults);
    QCOMPARE(loaded.keys(), QStringList{"Ethernet"});
    QCOMPARE(loaded.value("Ethernet"), snapshot("Ethernet", Mode::dhcp, "192.168.1.50", "255.255.255.0", "192.168.1.1", {"192.168.1.1"}));
    QCOMPARE(defaults.value(rollbackKey).toByteArray(), stored); // load never rewrites

    // Neither does a configurator that starts with such a store.
    Rig rig;
    rig.defaults->setValue(rollbackKey, stored);
    QCOMPARE(rig.make()->rollbackSnapshots().keys(), QStringList{"Ethernet"});
    QCOMPARE(rig.defaults->value(rollbackKey).toByteArray(), stored);

    // An entry filed under another service's name is refused; its neighbours stay.
    defaults.setValue(rollbackKey, QByteArray(R"({"Ethernet":{"service":"Wi-Fi","mode":"DHCP","address":"","subnetMask":"","router":"","dnsServers":[]},"Wi-Fi":{"service":"Wi-Fi","mode":"DHCP","address":"","subnetMask":"","router":"","dnsServers":[]}})"));
    // An entry whose "service" field differs from its key is dropped even though it decodes.
    QCOMPARE(RollbackStore::load(defaults).keys(), QStringList{"Wi-Fi"});

    // Text that is not JSON loads as an empty map and leaves the stored bytes in place.
    defaults.setValue(rollbackKey, QByteArray("not json"));
    QVERIFY(RollbackStore::load(defaults).isEmpty());
    QVERIFY(defaults.contains(rollbackKey));

    QVERIFY(RollbackStore::save(defaults, loaded));
    QCOMPARE(RollbackStore::load(defaults), loaded);
    // Saving an empty map removes the key instead of storing an empty object.
    QVERIFY(RollbackStore::save(defaults, {}));
    QVERIFY(!defaults.contains(rollbackKey));
}

void TestNetworkConfig::rollbackStoreFixture()
{
    // Two good entries, one filed under another service's name, one with an
    // unknown mode, and an extra key that is ignored.
    fakes::MemoryUserDefaults defaults;
    defaults.setValue(rollbackKey, fixture("rollbacks.json").toUtf8());
    const auto loaded = RollbackStore::load(defaults);
    QCOMPARE(loaded.keys(), QStringList({"Ethernet", "Wi-Fi"}));
    QCOMPARE(loaded.value("Ethernet"), snapshot("Ethernet", Mode::dhcp, "192.0.2.50", "255.255.255.0", "192.0.2.1", {"192.0.2.1"}));
    QCOMPARE(loaded.value("Wi-Fi"), snapshot("Wi-Fi", Mode::manual, "198.51.100.20", "255.255.254.0", "", {}));
}

// The rows pin what the helper runs: only /usr/sbin/networksetup with -setmanual, -setdnsservers
// or -setdhcp, on a listed service, with exact argument counts and addresses in canonical form, so
// padded values are refused here although proposal accepts and canonicalises them.
void TestNetworkConfig::helperRefusals_data()
{
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<bool>("accepted");
    const QString tool = "/usr/sbin/networksetup";
    QTest::newRow("manual") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "0.0.0.0"} << true;
    QTest::newRow("dns") << QStringList{tool, "-setdnsservers", "Ethernet", "192.0.2.1", "192.0.2.2"} << true;
    // The literal "Empty" is the one non-address DNS argument accepted.
    QTest::newRow("dns empty") << QStringList{tool, "-setdnsservers", "Ethernet", "Empty"} << true;
    QTest::newRow("dhcp") << QStringList{tool, "-setdhcp", "Ethernet"} << true;
    QTest::newRow("other tool") << QStringList{"/bin/sh", "-setdhcp", "Ethernet"} << false;
    QTest::newRow("other verb") << QStringList{tool, "-setairportpower", "Ethernet", "off"} << false;
    QTest::newRow("unknown service") << QStringList{tool, "-setdhcp", "Nope"} << false;
    QTest::newRow("option as address") << QStringList{tool, "-setmanual", "Ethernet", "-1", "255.255.255.0", "0.0.0.0"} << false;
    QTest::newRow("padded address") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.010", "255.255.255.0", "0.0.0.0"} << false;
    QTest::newRow("extra dhcp argument") << QStringList{tool, "-setdhcp", "Ethernet", "x"} << false;
    QTest::newRow("dns option") << QStringList{tool, "-setdnsservers", "Ethernet", "-getinfo"} << false;
    QTest::newRow("dns padded") << QStringList{tool, "-setdnsservers", "Ethernet", "192.0.2.053"} << false;
    // What the app's own validation refuses, the helper refuses too.
    QTest::newRow("mask 0") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.30", "0.0.0.0", "0.0.0.0"} << false;
    QTest::newRow("mask with holes") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.30", "255.0.255.0", "0.0.0.0"} << false;
    QTest::newRow("router outside subnet") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0", "198.51.100.1"} << false;
    QTest::newRow("router is address") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0", "192.0.2.30"} << false;
    QTest::newRow("network address") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.0", "255.255.255.0", "0.0.0.0"} << false;
    QTest::newRow("broadcast address") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.255", "255.255.255.0", "0.0.0.0"} << false;
    QTest::newRow("octal-looking router") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0", "192.0.2.01"} << false;
    QTest::newRow("octal-looking mask") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.30", "255.255.255.000", "0.0.0.0"} << false;
    // And nothing a link must not carry, whatever the mask.
    QTest::newRow("loopback") << QStringList{tool, "-setmanual", "Ethernet", "127.0.0.5", "255.0.0.0", "0.0.0.0"} << false;
    QTest::newRow("multicast") << QStringList{tool, "-setmanual", "Ethernet", "224.0.0.5", "255.255.255.0", "0.0.0.0"} << false;
    QTest::newRow("this network") << QStringList{tool, "-setmanual", "Ethernet", "0.0.0.0", "255.255.255.255", "0.0.0.0"} << false;
    QTest::newRow("limited broadcast") << QStringList{tool, "-setmanual", "Ethernet", "255.255.255.255", "255.255.255.255", "0.0.0.0"} << false;
    QTest::newRow("loopback router") << QStringList{tool, "-setmanual", "Ethernet", "100.0.0.5", "128.0.0.0", "127.0.0.1"} << false;
    QTest::newRow("two-address subnet") << QStringList{tool, "-setmanual", "Ethernet", "192.0.2.0", "255.255.255.254", "192.0.2.1"} << true;
    QTest::newRow("link-local") << QStringList{tool, "-setmanual", "Ethernet", "169.254.10.20", "255.255.0.0", "0.0.0.0"} << true;
}

// Checks that LineChannel::readLine fails once a line runs past its limit, and that the limit
// counts bytes before the line end.
void TestNetworkConfig::helperEndsOnOverlongLine()
{
    int pair[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // 5 MB without a line end: the reader gives up once the limit is passed.
    std::thread writer([fd = pair[1]] {
        const QByteArray chunk(64 * 1024, 'x');
        for (int i = 0; i < 80; ++i) {
            if (::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL) <= 0)
                break;
        }
        ::shutdown(fd, SHUT_WR);
    });
    // The same descriptor serves for reading and writing, as with a socket.
    LineChannel channel(pair[0], pair[0], PrivilegedRequest::maxRequestLine);
    QByteArray line;
    QVERIFY(!channel.readLine(line));
    ::close(pair[0]); // the helper's end goes away; the writer stops
    writer.join();
    ::close(pair[1]);

    // A line just within the limit still reads.
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // Built without a limit argument because it only writes here.
    LineChannel sender(pair[1], pair[1]);
    // With a limit of 16, the 16-byte "0123456789abcdef" reads and the 17-byte line after it is
    // refused.
    LineChannel receiver(pair[0], pair[0], 16);
    QVERIFY(sender.writeAll("0123456789abcdef\n0123456789abcdefg\n"));
    QVERIFY(receiver.readLine(line));
    QCOMPARE(line, QByteArray("0123456789abcdef"));
    QVERIFY(!receiver.readLine(line));
    ::close(pair[0]);
    ::close(pair[1]);
}

// The helper path lies inside an empty temporary folder, so the install check fails before
// anything launches.
void TestNetworkConfig::helperNotInstalled()
{
    // Nothing installed (or installed so that others could change it): no
    // prompt at all, and the sentence says how to install.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString launched = dir.filePath("launched");
    Rig rig;
    auto helper = std::make_shared<authorization::HelperAuthorization>(
        dir.filePath("libexec/corvane-network-helper"),
        QStringList{"/bin/sh", "-c", "touch \"$0\"", launched});
    NetworkConfigurator c(rig.tool, rig.defaults, helper);
    c.apply(rig.ethernetProposal());
    WAIT_IDLE(&c);
    QVERIFY(c.errorMessage());
    QVERIFY2(c.errorMessage()->startsWith(QStringLiteral("Sonvale\u2019s administrator helper is not installed safely (")),
             qPrintable(*c.errorMessage()));
    // The sentence carries the system error text and an install hint, and also becomes the
    // authorization message.
    QVERIFY(c.errorMessage()->contains(QStringLiteral("No such file or directory")));
    QVERIFY(c.errorMessage()->contains(QStringLiteral("\u201Csudo cmake --install ")));
    QCOMPARE(c.authorizationMessage(), c.errorMessage());
    QVERIFY(!c.isNetworkChangesAuthorized());
    QVERIFY(!QFile::exists(launched));
    // Nothing was changed, so no rollback was stored.
    QVERIFY(rig.defaults->value(rollbackKey).isNull());
}

// Encoding then decoding must give back the same argument list, so the helper checks exactly what
// the app sends; then refusal is checked against the single listed service.
void TestNetworkConfig::helperRefusals()
{
    QFETCH(QStringList, request);
    QFETCH(bool, accepted);
    const QList<NetworkService> services{{"Ethernet", "Ethernet", "en5"}};
    const auto decoded = PrivilegedRequest::decodeRequest(PrivilegedRequest::encodeRequest(request).trimmed());
    QCOMPARE(decoded, request);
    QCOMPARE(!PrivilegedRequest::refusal(request, services).has_value(), accepted);
}

// At start the configurator lists services, selects the wired Ethernet service although Wi-Fi is
// listed first, and reads its snapshot, all without prompting.
void TestNetworkConfig::startPicksWiredService()
{
    Rig rig;
    auto c = rig.make();
    QCOMPARE(c->services().size(), 2);
    QCOMPARE(c->selectedServiceID(), QString("Ethernet"));
    QCOMPARE(c->currentSnapshot(), snapshot("Ethernet", Mode::dhcp, "192.0.2.50", "255.255.255.0", "192.0.2.1", {}));
    QVERIFY(!c->isNetworkChangesAuthorized());
    QCOMPARE(rig.auth->prompts, 0);

    // A selection that is no longer listed stays, and the settings stay as they were.
    c->setSelectedServiceID("Gone");
    // A failing listing reports the tool's output as the error message.
    rig.tool->failing.insert("-listnetworkserviceorder", "boom");
    c->refreshServices();
    QCOMPARE(c->errorMessage(), QString("boom"));
    rig.tool->failing.clear();
    c->refreshServices();
    // A selection missing from the listing is kept, and the shown snapshot is not replaced by one
    // for it.
    QCOMPARE(c->selectedServiceID(), QString("Gone"));
    QCOMPARE(c->currentSnapshot()->service, QString("Ethernet"));
}

// Apply static, apply a second static, then restore: the rollback must stay the state from before
// the first change.
void TestNetworkConfig::staticThenSecondStaticThenRestore()
{
    Rig rig;
    auto c = rig.make();
    const NetworkSnapshot dhcpBefore = *c->currentSnapshot();

    c->apply(rig.ethernetProposal());
    QVERIFY(c->isWorking());
    WAIT_IDLE(c);
    QCOMPARE(c->errorMessage(), std::nullopt);
    QCOMPARE(c->statusMessage(), QString("Static IP applied to Ethernet. Previous settings are ready to restore."));
    QCOMPARE(rig.auth->executedCommands(),
             (QList<QStringList>{{"-setmanual", "Ethernet", "198.51.100.10", "255.255.255.0", "198.51.100.1"},
                                 {"-setdnsservers", "Ethernet", "198.51.100.1"}}));
    QCOMPARE(rig.auth->tools, (QStringList{"/usr/sbin/networksetup", "/usr/sbin/networksetup"}));
    QCOMPARE(rig.auth->rights, QStringList{"system.privilege.admin"});
    // Pins the exact flag value auth last received.
    QCOMPARE(rig.auth->lastFlags, 0x13u);
    QVERIFY(c->isNetworkChangesAuthorized());
    QCOMPARE(c->authorizationMessage(), QString("Network changes are unlocked until Sonvale quits or you lock them."));
    QCOMPARE(c->rollbackSnapshots().value("Ethernet"), dhcpBefore);
    QCOMPARE(c->currentSnapshot()->address, QString("198.51.100.10"));
    NetworkSnapshot stored;
    QVERIFY(fromJson(QJsonDocument::fromJson(rig.defaults->value(rollbackKey).toByteArray()).object().value("Ethernet"), stored));
    QCOMPARE(stored, dhcpBefore);

    c->apply(rig.ethernetProposal("198.51.100.20"));
    WAIT_IDLE(c);
    // The second change does not overwrite the stored way back with the first static state.
    QCOMPARE(c->rollbackSnapshots().value("Ethernet"), dhcpBefore);
    QCOMPARE(rig.auth->prompts, 1); // rights kept for the run

    rig.auth->executed.clear();
    c->restorePreviousSettings("Ethernet");
    WAIT_IDLE(c);
    QCOMPARE(c->statusMessage(), QString("Ethernet is back to its previous settings."));
    // The stored snapshot has an empty DNS list, so restore sends "Empty" after -setdhcp.
    QCOMPARE(rig.auth->executedCommands(),
             (QList<QStringList>{{"-setdhcp", "Ethernet"}, {"-setdnsservers", "Ethernet", "Empty"}}));
    // Back on DHCP with another lease: a DHCP restore compares mode and DNS only.
    QCOMPARE(c->currentSnapshot()->address, QString("192.0.2.77"));
    QVERIFY(c->rollbackSnapshots().isEmpty());
    // A successful restore drops the entry, and with no entries left the key is removed.
    QVERIFY(!rig.defaults->contains(rollbackKey));

    // Nothing to restore any more: no effect, messages untouched.
    c->restorePreviousSettings("Ethernet");
    QVERIFY(!c->isWorking());
    QCOMPARE(c->statusMessage(), QString("Ethernet is back to its previous settings."));
}

void TestNetworkConfig::paddedAddressIsAppliedCanonically()
{
    Rig rig;
    auto c = rig.make();
    const auto padded = NetworkConfigurator::proposal(c->services()[1], "192.168.001.010", "255.255.255.000",
                                                      "192.168.1.1", {"008.008.008.008"});
    QVERIFY(padded);
    c->apply(*padded);
    WAIT_IDLE(c);
    QCOMPARE(rig.auth->executedCommands(),
             (QList<QStringList>{{"-setmanual", "Ethernet", "192.168.1.10", "255.255.255.0", "192.168.1.1"},
                                 {"-setdnsservers", "Ethernet", "8.8.8.8"}}));
    QCOMPARE(c->statusMessage(), QString("Static IP applied to Ethernet. Previous settings are ready to restore."));
}

void TestNetworkConfig::staticWithoutDnsSendsEmpty()
{
    Rig rig;
    rig.tool->find("Ethernet")->dns = {"192.0.2.1"};
    auto c = rig.make();
    rig.tool->dnsClearIgnored = true;
    c->apply(rig.ethernetProposal("198.51.100.10", {}));
    WAIT_IDLE(c);
    QCOMPARE(rig.auth->executedCommands().value(1), (QStringList{"-setdnsservers", "Ethernet", "Empty"}));
    QCOMPARE(c->errorMessage(), QString("macOS did not confirm all static IP settings. Check the current network details; previous settings are ready to restore."));
    QVERIFY(c->rollbackSnapshots().contains("Ethernet"));
}

void TestNetworkConfig::routerIsNotCompared()
{
    Rig rig;
    auto c = rig.make();
    c->apply(*NetworkConfigurator::proposal(c->services()[1], "198.51.100.10", "255.255.255.0", "0.0.0.0", {}));
    WAIT_IDLE(c);
    QCOMPARE(rig.auth->executedCommands().value(0),
             (QStringList{"-setmanual", "Ethernet", "198.51.100.10", "255.255.255.0", "0.0.0.0"}));
    QCOMPARE(c->currentSnapshot()->router, QString());
    QCOMPARE(c->statusMessage(), QString("Static IP applied to Ethernet. Previous settings are ready to restore."));
}

// Statuses for creating the session and for copying rights, each paired with the sentence the user
// should see.
void TestNetworkConfig::authorizationFailures_data()
{
    QTest::addColumn<int>("createStatus");
    QTest::addColumn<int>("copyStatus");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << 0 << -60006 << "Authorization was cancelled.";
    QTest::newRow("refused") << 0 << -60005 << "macOS did not authorize network changes.";
    QTest::newRow("no session") << -60008 << 0 << "macOS could not create an authorization session.";
}

void TestNetworkConfig::authorizationFailures()
{
    QFETCH(int, createStatus);
    QFETCH(int, copyStatus);
    QFETCH(QString, message);
    Rig rig;
    rig.auth->createStatus = createStatus;
    rig.auth->copyStatus = copyStatus;
    auto c = rig.make();
    const int readsBefore = rig.tool->reads.size();
    c->apply(rig.ethernetProposal());
    WAIT_IDLE(c);
    QCOMPARE(c->errorMessage(), message);
    QCOMPARE(c->authorizationMessage(), message);
    QCOMPARE(c->statusMessage(), std::nullopt);
    QVERIFY(!c->isNetworkChangesAuthorized());
    // Authorization is tried before the current settings are read, so a refusal leaves no reads,
    // no commands, no live references and no rollback.
    QCOMPARE(rig.tool->reads.size(), readsBefore); // nothing read or run
    QVERIFY(rig.auth->executedCommands().isEmpty());
    QCOMPARE(rig.auth->liveCount(), 0);
    QVERIFY(c->rollbackSnapshots().isEmpty());

    c->lockNetworkChanges(); // clears the refusal sentence
    QCOMPARE(c->authorizationMessage(), std::nullopt);
}

// The first command succeeds and the second fails to start: the error carries the status, rights
// are freed and unlocked state is dropped, but the rollback stays because the first command
// already switched the service to manual.
void TestNetworkConfig::startFailureKeepsWayBackAndDropsRights()
{
    Rig rig;
    rig.auth->executeStatuses = {0, -60031};
    auto c = rig.make();
    c->apply(rig.ethernetProposal());
    WAIT_IDLE(c);
    QCOMPARE(c->errorMessage(), QString("macOS could not start the network change (authorization status -60031). Try again and approve the administrator prompt."));
    QCOMPARE(rig.auth->executedCommands().size(), 1); // the second command never ran
    QVERIFY(!c->isNetworkChangesAuthorized());
    QCOMPARE(c->authorizationMessage(), std::nullopt);
    QCOMPARE(rig.auth->liveCount(), 0);
    QCOMPARE(rig.auth->freeFlags, 8u);
    // The first command changed the service: the way back is kept.
    QCOMPARE(c->rollbackSnapshots().value("Ethernet").mode, Mode::dhcp);
    QCOMPARE(c->currentSnapshot()->mode, Mode::manual);

    c->apply(rig.ethernetProposal());
    WAIT_IDLE(c);
    // With rights dropped, the next change must prompt again.
    QCOMPARE(rig.auth->prompts, 2); // the next change prompts again
    QCOMPARE(c->statusMessage(), QString("Static IP applied to Ethernet. Previous settings are ready to restore."));
}

void TestNetworkConfig::unconfirmedDhcpKeepsRollback()
{
    Rig rig;
    rig.tool->dnsClearIgnored = true;
    auto c = rig.make();
    c->setSelectedServiceID("Wi-Fi");
    c->applyDHCP(c->services()[0]);
    WAIT_IDLE(c);
    QCOMPARE(rig.auth->executedCommands(),
             (QList<QStringList>{{"-setdhcp", "Wi-Fi"}, {"-setdnsservers", "Wi-Fi", "Empty"}}));
    QCOMPARE(c->errorMessage(), QString("macOS did not confirm DHCP and automatic DNS. Check the current network details; previous settings are ready to restore."));
    QCOMPARE(c->rollbackSnapshots().value("Wi-Fi"), snapshot("Wi-Fi", Mode::manual, "10.1.1.20", "255.255.255.0", "10.1.1.1", {"10.1.1.1"}));

    // With clearing honoured the same request is confirmed and reports success.
    rig.tool->dnsClearIgnored = false;
    c->applyDHCP(c->services()[0]);
    WAIT_IDLE(c);
    QCOMPARE(c->statusMessage(), QString("DHCP applied to Wi-Fi. Previous settings are ready to restore."));
}

// A mode line that parses to unknown cannot be restored later, so the change is refused before any
// command runs.
void TestNetworkConfig::unknownModeRefused()
{
    Rig rig;
    rig.tool->find("Ethernet")->modeLine = "BOOTP Configuration";
    auto c = rig.make();
    c->apply(rig.ethernetProposal());
    WAIT_IDLE(c);
    QCOMPARE(c->errorMessage(), QString("The current network mode could not be saved. No settings were changed."));
    QVERIFY(rig.auth->executedCommands().isEmpty());
    QVERIFY(c->rollbackSnapshots().isEmpty());

    rig.tool->find("Ethernet")->modeLine = "DHCP Configuration";
    // A failing -getinfo stops the change with the tool's output as the message.
    rig.tool->failing.insert("-getinfo Ethernet", "Error: busy");
    c->apply(rig.ethernetProposal());
    WAIT_IDLE(c);
    QCOMPARE(c->errorMessage(), QString("Error: busy"));
    QVERIFY(rig.auth->executedCommands().isEmpty());
    QVERIFY(c->rollbackSnapshots().isEmpty());
}

// blockExecute holds the first command until executeGate is released, and executeEntered shows
// that it has started. Requests made meanwhile are dropped: two commands ran for the first address
// only, and the status changed once.
void TestNetworkConfig::changeWhileBusyIgnored()
{
    Rig rig;
    rig.auth->blockExecute = true;
    auto c = rig.make();
    QSignalSpy status(c.get(), &NetworkConfigurator::statusMessageChanged);
    c->apply(rig.ethernetProposal());
    QTRY_COMPARE(rig.auth->executeEntered.available(), 1);
    c->applyDHCP(c->services()[1]);
    c->apply(rig.ethernetProposal("198.51.100.99"));
    rig.auth->blockExecute = false;
    rig.auth->executeGate.release();
    WAIT_IDLE(c);
    QCOMPARE(rig.auth->executedCommands().size(), 2);
    QCOMPARE(rig.auth->executedCommands()[0].value(2), QString("198.51.100.10"));
    QCOMPARE(c->statusMessage(), QString("Static IP applied to Ethernet. Previous settings are ready to restore."));
    QCOMPARE(status.count(), 1);
}

// Each stored entry is unusable: an unknown mode, an address that looks like an option, a DNS
// entry that looks like an option. Restore refuses at once, without a prompt, and keeps all three
// entries.
void TestNetworkConfig::restoreRefusals()
{
    Rig rig;
    QJsonObject stored;
    stored.insert("Ethernet", toJson(snapshot("Ethernet", Mode::unknown, "", "", "", {})));
    stored.insert("Wi-Fi", toJson(snapshot("Wi-Fi", Mode::manual, "-setdhcp", "255.255.255.0", "", {})));
    stored.insert("USB", toJson(snapshot("USB", Mode::dhcp, "", "", "", {"-x"})));
    rig.defaults->setValue(rollbackKey, QJsonDocument(stored).toJson(QJsonDocument::Compact));
    auto c = rig.make();
    for (const char *name : {"Ethernet", "Wi-Fi", "USB"}) {
        c->restorePreviousSettings(name);
        QVERIFY(!c->isWorking());
        QCOMPARE(c->errorMessage(), QString("The previous network mode could not be restored automatically."));
    }
    QCOMPARE(rig.auth->prompts, 0);
    QVERIFY(rig.auth->executedCommands().isEmpty());
    QCOMPARE(c->rollbackSnapshots().size(), 3);
}

void TestNetworkConfig::restoreManualWithoutRouter()
{
    Rig rig;
    QJsonObject stored;
    stored.insert("Ethernet", toJson(snapshot("Ethernet", Mode::manual, "198.51.100.7", "255.255.255.0", "", {})));
    rig.defaults->setValue(rollbackKey, QJsonDocument(stored).toJson(QJsonDocument::Compact));
    auto c = rig.make();
    c->restorePreviousSettings("Ethernet");
    WAIT_IDLE(c);
    QCOMPARE(rig.auth->executedCommands(),
             (QList<QStringList>{{"-setmanual", "Ethernet", "198.51.100.7", "255.255.255.0", "0.0.0.0"},
                                 {"-setdnsservers", "Ethernet", "Empty"}}));
    QCOMPARE(c->statusMessage(), QString("Ethernet is back to its previous settings."));
    QVERIFY(!rig.defaults->contains(rollbackKey));
}

// The first configurator is destroyed at the end of the block after saving; the second loads the
// way back from the same defaults and restores the tool to DHCP.
void TestNetworkConfig::rollbackSurvivesRestart()
{
    Rig rig;
    {
        auto first = rig.make();
        first->apply(rig.ethernetProposal());
        WAIT_IDLE(first);
        QVERIFY(first->statusMessage());
    }
    auto second = rig.make();
    QCOMPARE(second->rollbackSnapshots().value("Ethernet").mode, Mode::dhcp);
    second->restorePreviousSettings("Ethernet");
    WAIT_IDLE(second);
    QCOMPARE(second->statusMessage(), QString("Ethernet is back to its previous settings."));
    QCOMPARE(rig.tool->state("Ethernet").modeLine, QString("DHCP Configuration"));
    QVERIFY(!rig.defaults->contains(rollbackKey));
}

// Locking while a command runs clears the unlocked state at once but frees the reference only
// after the change ends, so the running command never uses it after free.
void TestNetworkConfig::lockDuringChangeKeepsRightsAlive()
{
    Rig rig;
    rig.auth->blockExecute = true;
    auto c = rig.make();
    c->apply(rig.ethernetProposal());
    QTRY_COMPARE(rig.auth->executeEntered.available(), 1);
    c->lockNetworkChanges();
    QVERIFY(!c->isNetworkChangesAuthorized());
    QCOMPARE(rig.auth->frees, 0); // still in use by the running change
    rig.auth->blockExecute = false;
    rig.auth->executeGate.release();
    WAIT_IDLE(c);
    QVERIFY(!rig.auth->usedAfterFree);
    QCOMPARE(rig.auth->frees, 1); // freed once the change ended
    QCOMPARE(rig.auth->liveCount(), 0);
    QCOMPARE(c->statusMessage(), QString("Static IP applied to Ethernet. Previous settings are ready to restore."));

    // A second lock with nothing held frees nothing more.
    c->lockNetworkChanges(); // locked already: frees nothing
    QCOMPARE(rig.auth->frees, 1);
}

// While the first prompt is held, an unlock, a change and another unlock all wait on it, giving
// one session and one prompt; release(3) lets any waiter through.
void TestNetworkConfig::oneUnlockForOverlappingRequests()
{
    Rig rig;
    rig.auth->blockPrompt = true;
    auto c = rig.make();
    c->authorizeNetworkChanges();
    c->apply(rig.ethernetProposal());
    c->authorizeNetworkChanges();
    QTest::qWait(50); // let every request reach the prompt in flight
    rig.auth->promptGate.release(3);
    WAIT_IDLE(c);
    QCOMPARE(rig.auth->prompts, 1);
    QCOMPARE(rig.auth->creates, 1);
    QVERIFY(c->isNetworkChangesAuthorized());
    QCOMPARE(c->statusMessage(), QString("Static IP applied to Ethernet. Previous settings are ready to restore."));

    QSignalSpy message(c.get(), &NetworkConfigurator::authorizationMessageChanged);
    // With rights already held, asking again neither prompts nor emits
    // authorizationMessageChanged.
    c->authorizeNetworkChanges(); // held: no prompt, message unchanged
    QCoreApplication::processEvents();
    QCOMPARE(rig.auth->prompts, 1);
    QCOMPARE(message.count(), 0);
}

// Wi-Fi is shown, so a change to Ethernet leaves the shown snapshot on Wi-Fi.
void TestNetworkConfig::displayFollowsChangedServiceOnly()
{
    Rig rig;
    auto c = rig.make();
    c->setSelectedServiceID("Wi-Fi");
    c->refreshCurrentSnapshot();
    c->apply(rig.ethernetProposal());
    WAIT_IDLE(c);
    QCOMPARE(c->currentSnapshot()->service, QString("Wi-Fi"));

    // Showing a service that is no longer listed: its changes still show.
    c->setSelectedServiceID("Gone");
    // "Gone" is not listed, so refreshing keeps showing Wi-Fi; the later DHCP change to Wi-Fi then
    // updates it to DHCP.
    c->refreshCurrentSnapshot();
    QCOMPARE(c->currentSnapshot()->service, QString("Wi-Fi"));
    c->applyDHCP(c->services()[0]);
    WAIT_IDLE(c);
    QCOMPARE(c->currentSnapshot()->mode, Mode::dhcp);
}

// The proposal is edited after validation, so apply checks it again and refuses at once, before
// any prompt.
void TestNetworkConfig::invalidProposalRefused()
{
    Rig rig;
    auto c = rig.make();
    StaticIPProposal bad = rig.ethernetProposal();
    bad.address = "-1";
    c->apply(bad);
    QVERIFY(!c->isWorking());
    QCOMPARE(c->errorMessage(), QString("These saved IP settings have an invalid address, mask, router or DNS. Edit them before applying."));
    QCOMPARE(rig.auth->prompts, 0);
}

void TestNetworkConfig::runnerReapsOnlyItsOwnChild()
{
    // A stand-in tool that prints a line longer than the runner's buffer and
    // outlives a child the app started for something else.
    QTemporaryDir root;
    // RootAuthorization resolves /usr/sbin/networksetup under this temporary root, so the script
    // written here is what runs.
    QVERIFY(QDir().mkpath(root.path() + "/usr/sbin"));
    QFile tool(root.path() + "/usr/sbin/networksetup");
    QVERIFY(tool.open(QIODevice::WriteOnly));
    // The script prints a 5000-character line, records its arguments in "args" beside itself, then
    // sleeps 0.2 s so it outlives the other child.
    tool.write("#!/bin/sh\nprintf '%05000d\\n' 0\necho \"$@\" > \"$(dirname \"$0\")/args\"\nsleep 0.2\n");
    tool.close();
    // Owner-only read, write and execute so the script can run.
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    pid_t other = 0;
    char trueProgram[] = "/bin/true";
    char *argv[] = {trueProgram, nullptr};
    // This child belongs to the test; after it exits it stays unreaped because of WNOWAIT, and
    // runPrivileged must wait only for its own pid.
    QCOMPARE(posix_spawn(&other, "/bin/true", nullptr, nullptr, argv, environ), 0);
    siginfo_t info{};
    // Until the other child has ended, without reaping it.
    while (waitid(P_PID, id_t(other), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }

    authorization::RootAuthorization backend{platform::HostPaths(root.path())};
    authorization::AuthorizationRef ref = nullptr;
    QCOMPARE(backend.create(0, &ref), 0);
    const auto error = NetworkConfigurator::runPrivileged({{"-setdhcp", "Ethernet"}}, {ref});
    QVERIFY(!error);
    QFile args(root.path() + "/usr/sbin/args");
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(args.readAll(), QByteArray("-setdhcp Ethernet\n"));
    // The other child is still there for its owner to reap.
    QCOMPARE(waitpid(other, nullptr, WNOHANG), other);
    // An empty command list runs nothing and reports no error.
    QCOMPARE(NetworkConfigurator::runPrivileged({}, {ref}), std::nullopt);
    QCOMPARE(backend.free(ref, 8), 0);
}

// Every launch failure maps to one of two sentences: cancelled for exit 126, refused for exit 127,
// for unexpected output and for a launcher that does not exist.
void TestNetworkConfig::helperLaunchStatuses_data()
{
    QTest::addColumn<QStringList>("launcher");
    QTest::addColumn<QString>("message");
    // pkexec ends with 126 when its prompt was dismissed, 127 when not authorised.
    QTest::newRow("dismissed") << QStringList{"/bin/sh", "-c", "exit 126"} << "Authorization was cancelled.";
    QTest::newRow("not authorised") << QStringList{"/bin/sh", "-c", "exit 127"} << "macOS did not authorize network changes.";
    QTest::newRow("helper says something else") << QStringList{"/bin/sh", "-c", "echo nope"} << "macOS did not authorize network changes.";
    QTest::newRow("no launcher") << QStringList{"/nonexistent/pkexec"} << "macOS did not authorize network changes.";
}

void TestNetworkConfig::helperLaunchStatuses()
{
    QFETCH(QStringList, launcher);
    QFETCH(QString, message);
    Rig rig;
    // SONVALE_NETWORK_HELPER is the helper path set at build time; only the launcher changes
    // between rows.
    auto helper = std::make_shared<authorization::HelperAuthorization>(QStringLiteral(SONVALE_NETWORK_HELPER), launcher,
                                                                       QString());
    NetworkConfigurator c(rig.tool, rig.defaults, helper);
    c.apply(rig.ethernetProposal());
    WAIT_IDLE(&c);
    QCOMPARE(c.errorMessage(), message);
    QCOMPARE(c.authorizationMessage(), message);
    QVERIFY(!c.isNetworkChangesAuthorized());
}

// Runs with a QCoreApplication and no GUI; the moc include supplies the meta-object code for
// TestNetworkConfig, which is declared in this file.
QTEST_GUILESS_MAIN(TestNetworkConfig)
#include "tst_network_config.moc"
