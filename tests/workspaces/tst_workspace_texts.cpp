// The texts and counts of the Overview and Reports pages, and the saved
// network list model, without any widget.

#include "FakeNetworkState.h"
#include "MemoryUserDefaults.h"

#include "live-state/NetworkMonitor.h"
#include "sites/SiteStore.h"
#include "workspaces/FieldSummary.h"
#include "workspaces/InterfaceCards.h"
#include "workspaces/OverviewText.h"
#include "workspaces/SavedNetworksModel.h"
#include "workspaces/SiteCounts.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks the pure text and model code behind the Overview and Reports pages, with no widget. This
// covers FieldSummary's eight-line text, OverviewText's status, card, tile and device strings, and
// InterfaceCards' choice of a Wi-Fi or Ethernet interface and of a gateway. SavedNetworksModel and
// SiteCounts are tested over a SiteStore kept in memory. The helpers build interface and site
// records. FakeFieldLinks decides which interface names count as field Ethernet links, and
// FakeNetworkState feeds a NetworkMonitor where a gateway is needed. The metatype declarations let
// the data-driven tests pass optional values and ConnectionState through QFETCH.
NetworkInterface interface(const QString &name, const QString &address, std::optional<QString> port = std::nullopt,
                           const QString &mask = QStringLiteral("255.255.255.0"), int prefix = 24)
{
    NetworkInterface i;
    i.name = name;
    i.address = address;
    i.netmask = mask;
    i.prefixLength = prefix;
    i.hardwarePort = std::move(port);
    return i;
}

SiteProfile profile(const QString &name, const QString &network, std::optional<int> devices = std::nullopt)
{
    SiteProfile p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.networkName = network;
    if (devices) {
        QList<SiteDevice> list;
        for (int i = 0; i < *devices; ++i) {
            SiteDevice d;
            d.address = QStringLiteral("10.0.0.%1").arg(i + 1);
            list.append(d);
        }
        p.discoveredDevices = list;
    }
    return p;
}

const QString dot = QStringLiteral(" \u00b7 ");

} // namespace

// These declarations let QTest::addColumn and QFETCH carry optional interfaces, optional strings
// and ConnectionState.
Q_DECLARE_METATYPE(std::optional<NetworkInterface>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ConnectionState)

class WorkspaceTextsTest : public QObject {
    Q_OBJECT
private slots:
    void fieldSummary_data();
    void fieldSummary();
    void fieldSummaryShape();
    void statusLine_data();
    void statusLine();
    void cardLines();
    void interfaceCount_data();
    void interfaceCount();
    void cardInterfaces();
    void panelGateway_data();
    void panelGateway();
    void tiles();
    void updatedTime();
    void recentDeviceTexts();
    void savedNetworksModel();
    void siteCountsFollowTheStoreOnly();
};

void WorkspaceTextsTest::fieldSummary_data()
{
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<std::optional<NetworkInterface>>("active");
    QTest::addColumn<std::optional<QString>>("gateway");
    QTest::addColumn<QStringList>("lines"); // lines 2 to 5

    QTest::newRow("offline") << ConnectionState::offline << std::optional<NetworkInterface>() << std::optional<QString>()
                             << QStringList{"Connection: Offline", "Active network: None ", "Subnet: Unavailable",
                                            "Gateway: Unavailable"};
    QTest::newRow("wi-fi") << ConnectionState::connected
                           << std::optional(interface("en0", "192.168.1.23", QStringLiteral("Wi-Fi")))
                           << std::optional<QString>("192.168.1.1")
                           << QStringList{"Connection: Connected", "Active network: Wi-Fi 192.168.1.23",
                                          "Subnet: 192.168.1.0/24", "Gateway: 192.168.1.1"};
    // The prefix follows the mask: the address ANDed with the /16 mask keeps the first two octets,
    // giving the /16 subnet shown.
    QTest::newRow("en0 without a port is wi-fi")
        << ConnectionState::localNetwork << std::optional(interface("en0", "10.1.2.3", std::nullopt, "255.255.0.0", 16))
        << std::optional<QString>() << QStringList{"Connection: Local network", "Active network: Wi-Fi 10.1.2.3",
                                                   "Subnet: 10.1.0.0/16", "Gateway: Unavailable"};
    QTest::newRow("field link whatever its port")
        << ConnectionState::connected
        << std::optional(interface("en7", "192.0.2.24", QStringLiteral("Thunderbolt Ethernet Slot 1")))
        << std::optional<QString>("192.0.2.1")
        << QStringList{"Connection: Connected", "Active network: Ethernet 192.0.2.24", "Subnet: 192.0.2.0/24",
                       "Gateway: 192.0.2.1"};
    // For a link that is not a field link, the label is the hardware port if there is one,
    // otherwise the interface name.
    QTest::newRow("other link: its port")
        << ConnectionState::connected << std::optional(interface("bridge0", "192.0.2.24", QStringLiteral("Bridge")))
        << std::optional<QString>("192.0.2.1")
        << QStringList{"Connection: Connected", "Active network: Bridge 192.0.2.24", "Subnet: 192.0.2.0/24",
                       "Gateway: 192.0.2.1"};
    QTest::newRow("other link without a port: its name")
        << ConnectionState::connected << std::optional(interface("bridge0", "192.0.2.24"))
        << std::optional<QString>("192.0.2.1")
        << QStringList{"Connection: Connected", "Active network: bridge0 192.0.2.24", "Subnet: 192.0.2.0/24",
                       "Gateway: 192.0.2.1"};
    // With a mask that cannot be parsed and a prefix of 0, the subnet falls back to the address
    // itself with "/0".
    QTest::newRow("unreadable mask: the address")
        << ConnectionState::connected << std::optional(interface("en5", "192.0.2.24", std::nullopt, "255.255.x.0", 0))
        << std::optional<QString>() << QStringList{"Connection: Connected", "Active network: Ethernet 192.0.2.24",
                                                   "Subnet: 192.0.2.24/0", "Gateway: Unavailable"};
}

void WorkspaceTextsTest::fieldSummary()
{
    QFETCH(ConnectionState, state);
    QFETCH(std::optional<NetworkInterface>, active);
    QFETCH(std::optional<QString>, gateway);
    QFETCH(QStringList, lines);
    fakes::FakeFieldLinks links;
    FieldSummary summary;
    summary.connectionState = state;
    summary.activeInterface = active;
    summary.gateway = gateway;
    const QStringList text = summary.text(links).split(QLatin1Char('\n'));
    QCOMPARE(text.size(), 8);
    QCOMPARE(text.mid(1, 4), lines);
}

void WorkspaceTextsTest::fieldSummaryShape()
{
    fakes::FakeFieldLinks links;
    FieldSummary summary;
    QString text = summary.text(links);
    // Seven newlines mean eight lines, with no trailing newline and no carriage returns.
    QCOMPARE(text.count(QLatin1Char('\n')), 7);
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    QVERIFY(!text.contains(QLatin1Char('\r')));
    QCOMPARE(text.split('\n').mid(5), (QStringList{"Last scan: None", "Discovered devices: 0", "Sites: 0 · Networks: 0"}));

    // Numbers are plain decimal, whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    summary.lastPlan = ScanPlan::make("192.168.1.1", "192.168.1.254", {80}, std::nullopt);
    summary.deviceCount = 1024;
    summary.siteCount = 1200;
    summary.networkCount = 12000;
    text = summary.text(links);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(text.split('\n'), (QStringList{"Sonvale field summary", "Connection: Offline", "Active network: None ",
                                            "Subnet: Unavailable", "Gateway: Unavailable",
                                            "Last scan: 192.168.1.1 \u2013 192.168.1.254", "Discovered devices: 1024",
                                            "Sites: 1200 \u00b7 Networks: 12000"}));
}

void WorkspaceTextsTest::statusLine_data()
{
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<std::optional<NetworkInterface>>("active");
    QTest::addColumn<QString>("line");
    QTest::newRow("offline") << ConnectionState::offline << std::optional<NetworkInterface>()
                             << "Offline · No network · No IP address";
    QTest::newRow("wi-fi primary") << ConnectionState::connected
                                   << std::optional(interface("en0", "198.51.100.7", QStringLiteral("Wi-Fi")))
                                   << "Connected · Wi-Fi · 198.51.100.7";
    // The connection word, the link kind and the address are joined by " · "; with no active
    // interface each part has its own fallback text.
    QTest::newRow("no primary") << ConnectionState::localNetwork
                                << std::optional(interface("en5", "192.0.2.24", QStringLiteral("USB 10/100 LAN")))
                                << "Local network · Ethernet · 192.0.2.24";
}

void WorkspaceTextsTest::statusLine()
{
    QFETCH(ConnectionState, state);
    QFETCH(std::optional<NetworkInterface>, active);
    QFETCH(QString, line);
    fakes::FakeFieldLinks links;
    QCOMPARE(OverviewText::statusLine(state, active, links), line);
}

void WorkspaceTextsTest::cardLines()
{
    const std::optional<NetworkInterface> none;
    QCOMPARE(OverviewText::cardStateLine(none), QStringLiteral("Disconnected"));
    QCOMPARE(OverviewText::cardAddressLine(none), QStringLiteral("No active IPv4 address"));
    QCOMPARE(OverviewText::cardNetworkLine(none), QStringLiteral("Connect to inspect"));
    const std::optional<NetworkInterface> wired = interface("en5", "10.20.30.40", std::nullopt, "255.255.252.0", 22);
    QCOMPARE(OverviewText::cardStateLine(wired), QStringLiteral("Connected"));
    QCOMPARE(OverviewText::cardAddressLine(wired), QStringLiteral("10.20.30.40"));
    QCOMPARE(OverviewText::cardNetworkLine(wired), QStringLiteral("10.20.28.0/22"));

    fakes::FakeFieldLinks links;
    QCOMPARE(OverviewText::routeLine(none, links), QStringLiteral("Route: Unavailable"));
    QCOMPARE(OverviewText::routeLine(wired, links), QStringLiteral("Route: Ethernet"));
    QCOMPARE(OverviewText::gatewayLine(std::nullopt), QStringLiteral("Gateway: Unavailable"));
    QCOMPARE(OverviewText::gatewayLine(QStringLiteral("10.20.28.1")), QStringLiteral("Gateway: 10.20.28.1"));
}

void WorkspaceTextsTest::interfaceCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("line");
    // Only a count of 1 takes the singular; 0 and 11 are plural.
    QTest::newRow("0") << 0 << "0 active interfaces";
    QTest::newRow("1") << 1 << "1 active interface";
    QTest::newRow("2") << 2 << "2 active interfaces";
    QTest::newRow("11") << 11 << "11 active interfaces";
}

void WorkspaceTextsTest::interfaceCount()
{
    QFETCH(int, count);
    QFETCH(QString, line);
    QCOMPARE(OverviewText::interfaceCountLine(count), line);
}

void WorkspaceTextsTest::cardInterfaces()
{
    fakes::FakeFieldLinks links;
    // The fake links mark eth0 as Ethernet, so a Linux-style name counts as a field link.
    links.kinds.insert("eth0", platform::FieldLinks::Kind::ethernet);
    // en0 without a port counts as Wi-Fi and is skipped by the Ethernet card;
    // of two Wi-Fi interfaces the first is the card's.
    const QList<NetworkInterface> list{interface("en0", "10.0.0.2"), interface("en3", "10.0.1.2", QStringLiteral("Wi-Fi")),
                                       interface("bridge0", "10.0.3.2", QStringLiteral("Bridge")),
                                       interface("en5", "10.0.2.2", QStringLiteral("Thunderbolt Ethernet"))};
    // The Wi-Fi card takes the first Wi-Fi interface in list order, and en0 with no port comes
    // before en3.
    QCOMPARE(InterfaceCards::wifiInterface(list)->name, QStringLiteral("en0"));
    QCOMPARE(InterfaceCards::ethernetInterface(list, links)->name, QStringLiteral("en5"));
    // A bridge alone gives no Wi-Fi interface, and the first three entries give no Ethernet one.
    QVERIFY(!InterfaceCards::wifiInterface({list[2]}));
    QVERIFY(!InterfaceCards::ethernetInterface({list[0], list[1], list[2]}, links));
    // A field link under its Linux name is Ethernet too.
    QCOMPARE(InterfaceCards::ethernetInterface({interface("eth0", "10.0.4.2")}, links)->name, QStringLiteral("eth0"));

    // Only the Wi-Fi and Ethernet card titles have an address form; the generic network title has
    // none.
    QVERIFY(InterfaceCards::hasAddressForm(InterfaceCards::wifiTitle));
    QVERIFY(InterfaceCards::hasAddressForm(InterfaceCards::ethernetTitle));
    QVERIFY(!InterfaceCards::hasAddressForm(InterfaceCards::networkTitle));
}

void WorkspaceTextsTest::panelGateway_data()
{
    QTest::addColumn<bool>("hasInterface");
    QTest::addColumn<QString>("ownGateway");
    QTest::addColumn<QString>("primary"); // "" none
    QTest::addColumn<QString>("systemGateway");
    QTest::addColumn<QString>("shown"); // "" none
    // The panel's own gateway wins. Failing that, the system router is shown only when the panel's
    // interface is primary. When there is no interface and no primary service, any system router
    // is shown.
    QTest::newRow("own router") << true << "192.0.2.254" << "en0" << "198.51.100.1" << "192.0.2.254";
    QTest::newRow("primary: the system's") << true << "" << "en5" << "192.0.2.1" << "192.0.2.1";
    QTest::newRow("not primary") << true << "" << "en0" << "198.51.100.1" << "";
    QTest::newRow("primary without a system router") << true << "" << "en5" << "" << "";
    QTest::newRow("none and no primary are alike") << false << "" << "" << "192.0.2.1" << "192.0.2.1";
    QTest::newRow("none with a primary") << false << "" << "en0" << "198.51.100.1" << "";
}

void WorkspaceTextsTest::panelGateway()
{
    QFETCH(bool, hasInterface);
    QFETCH(QString, ownGateway);
    QFETCH(QString, primary);
    QFETCH(QString, systemGateway);
    QFETCH(QString, shown);
    fakes::FakeNetworkState machine;
    machine.addInterface("en5", "192.0.2.24");
    machine.addInterface("en0", "198.51.100.7");
    if (!primary.isEmpty())
        machine.setPrimary(primary, systemGateway);
    else if (!systemGateway.isEmpty())
        machine.store->values.insert("State:/Network/Global/IPv4", QVariantMap{{"Router", systemGateway}});
    NetworkMonitor monitor(machine.readers());
    std::optional<NetworkInterface> panel;
    if (hasInterface) {
        panel = interface("en5", "192.0.2.24");
        if (!ownGateway.isEmpty())
            panel->gateway = ownGateway;
    }
    const std::optional<QString> gateway = InterfaceCards::panelGateway(panel, monitor);
    // value_or turns "no gateway" into an empty string, which the data rows use to mean none.
    QCOMPARE(gateway.value_or(QString()), shown);
}

void WorkspaceTextsTest::tiles()
{
    // Without a scan plan the tile invites a scan. With a plan the value is the device count and
    // the detail is the range joined by an en dash.
    QCOMPARE(OverviewText::discoverValue(std::nullopt, 0), QStringLiteral("Ready to scan"));
    QCOMPARE(OverviewText::discoverDetail(std::nullopt), QStringLiteral("Choose an interface and range"));
    const auto plan = ScanPlan::make("192.168.1.1", "192.168.1.254", {80}, std::nullopt);
    QCOMPARE(OverviewText::discoverValue(plan, 0), QStringLiteral("0 devices found"));
    QCOMPARE(OverviewText::discoverValue(plan, 1), QStringLiteral("1 devices found"));
    QCOMPARE(OverviewText::discoverDetail(plan), QStringLiteral("192.168.1.1 \u2013 192.168.1.254"));
    QCOMPARE(OverviewText::sitesValue(0, 0), QStringLiteral("0 sites · 0 networks"));
    QCOMPARE(OverviewText::sitesValue(1, 3), QStringLiteral("1 sites · 3 networks"));
    QCOMPARE(OverviewText::sitesDetail(false), QStringLiteral("No saved sites yet"));
    QCOMPARE(OverviewText::sitesDetail(true), QStringLiteral("Open to review or apply a saved network"));
}

void WorkspaceTextsTest::updatedTime()
{
    const QDateTime at(QDate(2026, 5, 4), QTime(14, 7, 59));
    // The text shows hours and minutes in 24-hour form and drops seconds, the same under the C and
    // UK English locales.
    QCOMPARE(OverviewText::updatedText(at, QLocale::c()), QStringLiteral("Updated 14:07"));
    QCOMPARE(OverviewText::updatedText(at, QLocale(QLocale::English, QLocale::UnitedKingdom)),
             QStringLiteral("Updated 14:07"));
}

void WorkspaceTextsTest::recentDeviceTexts()
{
    ScannedDevice device;
    device.address = QStringLiteral("10.0.0.3");
    QCOMPARE(OverviewText::deviceName(device), QStringLiteral("Unknown device"));
    QCOMPARE(OverviewText::deviceManufacturer(device), QStringLiteral("Unknown manufacturer"));
    // Placeholders in the hostname and manufacturer are kept as they are rather than filled in.
    device.hostname = QStringLiteral("cam-%1.local");
    device.manufacturer = QStringLiteral("Acme %2");
    QCOMPARE(OverviewText::deviceName(device), QStringLiteral("cam-%1.local"));
    QCOMPARE(OverviewText::deviceManufacturer(device), QStringLiteral("Acme %2"));
    QCOMPARE(OverviewText::viewAllText(6), QStringLiteral("View all 6 devices"));
}

void WorkspaceTextsTest::savedNetworksModel()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    auto links = std::make_shared<fakes::FakeFieldLinks>();
    SiteStore store(defaults, {}, QLocale(), links);
    SavedNetworksModel model(&store);
    // The tester checks the model's signals and indexes on every change and reports faults as
    // QtTest failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);

    // Names holding placeholders are shown as they are.
    QCOMPARE(store.update(profile("Hall %1", "Stage %2", 1)), SiteStore::Outcome::persisted);
    // A network name of only whitespace is shown as "Main network".
    QCOMPARE(store.update(profile("Annex", " ")), SiteStore::Outcome::persisted);
    QCOMPARE(store.update(profile("Hall %1", "Foyer", 12)), SiteStore::Outcome::persisted);
    QCOMPARE(model.rowCount(), 3);
    QStringList titles, counts;
    for (int row = 0; row < model.rowCount(); ++row) {
        titles << model.index(row).data().toString();
        counts << model.index(row).data(SavedNetworksModel::DeviceCountRole).toString();
    }
    // Annex comes first though it was saved second, while the two Hall rows keep the order they
    // were saved in.
    QCOMPARE(titles, (QStringList{"Annex · Main network", "Hall %1 · Stage %2", "Hall %1 · Foyer"}));
    QCOMPARE(counts, (QStringList{"0 devices", "1 devices", "12 devices"}));
    // IdRole gives the site's UUID without braces, in upper case. Row 0 matches the store's first
    // site, so the model and the store agree on order.
    QCOMPARE(model.index(0).data(SavedNetworksModel::IdRole).toString(),
             store.sites().first().id.toString(QUuid::WithoutBraces).toUpper());

    // Deleting a profile through the store removes its row from the model.
    QCOMPARE(store.deleteProfile(store.sites().first()), SiteStore::Outcome::persisted);
    QCOMPARE(model.rowCount(), 2);
}

void WorkspaceTextsTest::siteCountsFollowTheStoreOnly()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    SiteStore store(defaults, {}, QLocale(), std::make_shared<fakes::FakeFieldLinks>());
    QVERIFY(store.update(profile("Town Hall", "Stage")) == SiteStore::Outcome::persisted);
    QVERIFY(store.update(profile("Town Hall", "Foyer")) == SiteStore::Outcome::persisted);
    // The counts are read from the store when they are built, so the two earlier saves give one
    // site and two networks.
    SiteCounts counts(&store);
    QSignalSpy changed(&counts, &SiteCounts::changed);
    QCOMPARE(counts.sites(), 1);
    QCOMPARE(counts.networks(), 2);
    // A name that normalises alike is the same site.
    QVERIFY(store.update(profile("town-hall", "Bar")) == SiteStore::Outcome::persisted);
    QCOMPARE(counts.sites(), 1);
    QCOMPARE(counts.networks(), 3);
    QCOMPARE(changed.count(), 1);
    // A new site name raises both counts and emits a second signal.
    QVERIFY(store.update(profile("Main Hall", "Stage")) == SiteStore::Outcome::persisted);
    QCOMPARE(counts.sites(), 2);
    QCOMPARE(counts.networks(), 4);
    QCOMPARE(changed.count(), 2);
}

QTEST_GUILESS_MAIN(WorkspaceTextsTest)
#include "tst_workspace_texts.moc"
