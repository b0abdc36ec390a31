// The Sites workspace's rules without widgets: row texts, the search, the
// active-service lookup, the suggested address, the list models, the
// inventory's clipboard and CSV forms, file names, and the editor's form.

#include "FakePlatform.h"
#include "MemoryUserDefaults.h"
#include "SiteFixtures.h"

#include "platform/Text.h"
#include "sites-workspace/ActiveService.h"
#include "sites-workspace/DeviceInventory.h"
#include "sites-workspace/DeviceListModel.h"
#include "sites-workspace/SiteEditorForm.h"
#include "sites-workspace/SiteListModel.h"
#include "sites-workspace/SiteRowText.h"
#include "sites-workspace/SiteSearch.h"
#include "sites/SiteBackup.h"
#include "sites/SiteStore.h"

#include <QAbstractItemModelTester>
#include <QTimeZone>
#include <QtTest>

using fixtures::at;
using fixtures::profile;

namespace {

// Checks the Sites workspace's pure rules by calling them directly on hand-built records. The
// records come from the fixture `profile` and the helpers here, and each check compares a returned
// text, list, flag or model role with an exact expected value. Data-driven checks pair a `_data`
// table with a slot that fetches each row. The `ServiceLookup` checks go through `LookupRig`,
// whose link-test callback reads the rig's `linked` list live and records every device it is asked
// about. Only the two model checks hold shared state: a `SiteStore` with in-memory defaults, each
// watched by `QAbstractItemModelTester`.
SiteDevice device(const QString &address, std::optional<QString> name = std::nullopt,
                  std::optional<QString> manufacturer = std::nullopt, std::optional<QString> mac = std::nullopt,
                  QList<quint16> ports = {})
{
    SiteDevice d;
    d.address = address;
    d.hostname = std::move(name);
    d.manufacturer = std::move(manufacturer);
    d.macAddress = std::move(mac);
    d.openPorts = std::move(ports);
    return d;
}

// Builds a record with no saved IP, so that only its scan range and devices are available to the
// row texts and the address suggestion. The devices default to an empty list rather than an absent
// one, so the counts read "0 saved devices".
SiteProfile scanOnly(const QString &start, const QString &end, QList<SiteDevice> devices = {})
{
    SiteProfile p = profile(QStringLiteral("Harbour Hall"));
    p.scanStart = start;
    p.scanEnd = end;
    p.discoveredDevices = devices;
    p.hasSavedIPProfile = false;
    return p;
}

// Every interface built here shares a /24 mask, so the service-line and lookup checks vary only
// the name, address and hardware port; an absent port is how the Wi-Fi check models an interface
// whose port is unknown.
NetworkInterface interface(const QString &name, const QString &address, std::optional<QString> port)
{
    NetworkInterface i;
    i.name = name;
    i.address = address;
    i.netmask = QStringLiteral("255.255.255.0");
    i.prefixLength = 24;
    i.hardwarePort = std::move(port);
    return i;
}

// The rig must outlive each `ServiceLookup` it makes, because the lookup keeps a pointer to
// `links` and a lambda bound to the rig's `this`.
struct LookupRig {
    fakes::FakeFieldLinks links;
    QStringList linked;       // devices whose link is up
    // `lookup` is const, so the lambda captures a const `this`; appending to `asked` from inside
    // it needs `mutable`.
    mutable QStringList asked; // devices the link test was asked about

    // `primary` is the interface name that the primary-interface check passes to pick among
    // several candidates; when it is absent, the first candidate wins.
    ServiceLookup lookup(QList<NetworkService> services, QList<NetworkInterface> interfaces,
                         std::optional<QString> primary = std::nullopt) const
    {
        // The callback reads `linked` at call time, not when the lookup is built, so a check can
        // change `rig.linked` and call the same lookup again.
        return ServiceLookup{std::move(services), std::move(interfaces), std::move(primary), &links,
                             [this](const QString &device) {
                                 asked.append(device);
                                 return linked.contains(device);
                             }};
    }
};

} // namespace

// Every slot builds its own records, so the slots share no state and can run in any order.
class SitesWorkspaceRulesTest : public QObject {
    Q_OBJECT

private slots:
    void ipv4Value_data();
    void ipv4Value();
    void suggestedAddress_data();
    void suggestedAddress();
    void rowTexts_data();
    void rowTexts();
    void placeDetailsCountsPresentEmptyFields();
    void summaryAndNoMatch();
    void search_data();
    void search();
    void ethernetNeedsAWiredServiceWithALink();
    void wifiFollowsTheMonitorsWiFiInterfaces();
    void primaryInterfaceWinsAmongCandidates();
    void wiredLinkIsTheCableCheck();
    void siteListModelFollowsStoreAndSearch();
    void deviceListModel();
    void clipboardText();
    void deviceCsv();
    void deviceCsvQuotesEveryLineBreak_data();
    void deviceCsvQuotesEveryLineBreak();
    void deviceCsvDefusesFormulas_data();
    void deviceCsvDefusesFormulas();
    void hostileDeviceNamesReadBackOneRowEach();
    void deviceFileName_data();
    void deviceFileName();
    void backupFileNameUsesTheUtcDate();
    void inventorySubtitle();
    void editorPresentations_data();
    void editorPresentations();
    void editorInitialState();
    void editorRows();
    void editorAddressProblems_data();
    void editorAddressProblems();
    void editorDnsAndValidity_data();
    void editorDnsAndValidity();
    void editorRecordWithSectionClosed();
    void editorRecordWithSectionOpen();
    void editorServiceLine();
};

void SitesWorkspaceRulesTest::ipv4Value_data()
{
    // Each row pairs a text with the 32-bit value read from it, with the four pieces packed
    // big-end first.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value"); // -1: absent
    QTest::newRow("plain") << "192.168.1.1" << qint64(0xc0a80101);
    QTest::newRow("largest") << "255.255.255.255" << qint64(0xffffffff);
    // A piece is read as a decimal number, so "010" gives 10 and is not read as octal.
    QTest::newRow("leading zeros") << "010.1.1.1" << qint64(0x0a010101);
    // A leading sign is accepted as long as the number stays in 0–255: "+1" reads as 1, and "-0"
    // reads as 0 in the next row, while "-5" below is rejected.
    QTest::newRow("plus sign") << "+1.2.3.4" << qint64(0x01020304);
    QTest::newRow("minus zero") << "-0.1.2.3" << qint64(0x00010203);
    QTest::newRow("above 255") << "256.1.1.1" << qint64(-1);
    QTest::newRow("three pieces") << "1.2.3" << qint64(-1);
    QTest::newRow("five pieces") << "1.2.3.4.5" << qint64(-1);
    QTest::newRow("empty piece") << "1..2.3" << qint64(-1);
    QTest::newRow("trailing dot") << "1.2.3.4." << qint64(-1);
    // An embedded blank makes the piece unreadable and is not trimmed away.
    QTest::newRow("space") << "1.2.3. 4" << qint64(-1);
    QTest::newRow("minus five") << "-5.1.2.3" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void SitesWorkspaceRulesTest::ipv4Value()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    const std::optional<std::uint32_t> read = siterow::ipv4Value(text);
    // An absent result is mapped to -1 so that the "value" column can hold it; -1 never collides
    // with a real address, since every real address is at least 0.
    QCOMPARE(read ? qint64(*read) : qint64(-1), value);
}

void SitesWorkspaceRulesTest::suggestedAddress_data()
{
    QTest::addColumn<SiteProfile>("site");
    QTest::addColumn<QString>("suggestion"); // "" for none

    // The walk runs downward from the scan end and skips the used hosts .254 and .253, giving
    // .252; the router at .1 lies at the far end and is never reached.
    SiteProfile p = scanOnly("192.168.1.1", "192.168.1.254", {device("192.168.1.254"), device("192.168.1.253")});
    p.router = QStringLiteral("192.168.1.1");
    QTest::newRow("highest free host") << p << "192.168.1.252";
    p = scanOnly("192.168.1.1", "192.168.1.255");
    p.router = QStringLiteral("0.0.0.0");
    QTest::newRow("range ending at .255") << p << "192.168.1.254";
    p = scanOnly("192.168.1.20", "192.168.1.10");
    QTest::newRow("end below start") << p << "";
    p = scanOnly("192.168.1.1", "192.168.1.2", {device("192.168.1.1"), device("192.168.1.2")});
    QTest::newRow("every host used") << p << "";
    p = scanOnly("192.168.1.1", "x");
    QTest::newRow("unreadable end") << p << "";
    // A range that is only a .0 address offers nothing, because that .0 is skipped.
    p = scanOnly("10.0.2.0", "10.0.2.0");
    QTest::newRow("only a network address") << p << "";
    p = scanOnly("0.0.0.0", "0.0.0.1");
    QTest::newRow("walk stops at 0") << p << "0.0.0.1";
    p = scanOnly("10.0.1.250", "10.0.2.0", {device("10.0.1.254")});
    QTest::newRow("crosses a .0") << p << "10.0.1.253";
    // The device with an unreadable address takes up no host, and the site's own address .10 is
    // not treated as used, so .10 is still offered.
    p = scanOnly("192.168.1.1", "192.168.1.10", {device("not an address")});
    p.address = QStringLiteral("192.168.1.10");
    QTest::newRow("own address is not used") << p << "192.168.1.10";
    // Without a scan end nothing is suggested, even though a start is set.
    p = profile(QStringLiteral("Hall"));
    p.scanStart = QStringLiteral("192.168.1.1");
    QTest::newRow("no end") << p << "";
}

void SitesWorkspaceRulesTest::suggestedAddress()
{
    QFETCH(SiteProfile, site);
    QFETCH(QString, suggestion);
    QCOMPARE(siterow::suggestedAddress(site).value_or(QString()), suggestion);
}

void SitesWorkspaceRulesTest::rowTexts_data()
{
    QTest::addColumn<SiteProfile>("site");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<bool>("viewDevices");

    // The network label " AV " is trimmed in the subtitle, and a saved IP makes the subtitle end
    // with "Static IP".
    SiteProfile staticIP = profile(QStringLiteral("Harbour Hall"), QStringLiteral(" AV "));
    QTest::newRow("static IP, Ethernet by its service text")
        << staticIP << QStringLiteral("AV \u00b7 Static IP") << "cable.connector" << "192.0.2.10"
        << QStringLiteral("Mask 255.255.255.0 \u00b7 Gateway 192.0.2.1") << false;

    // A scan-only site counts its discovered devices in the subtitle, shows the range as "start –
    // end" and offers View Devices.
    SiteProfile scanned = scanOnly("10.0.0.1", "10.0.0.254", {device("10.0.0.5")});
    scanned.connectionKind = SiteConnectionKind::wiFi;
    QTest::newRow("scan only")
        << scanned << QStringLiteral("Main network \u00b7 1 saved devices") << "wifi"
        << QStringLiteral("10.0.0.1 \u2013 10.0.0.254") << QStringLiteral("Scan range \u00b7 no IP saved for this Mac yet")
        << true;

    // Once an IP is saved, the address line shows that address and the detail line keeps the mask
    // but swaps the gateway for the scanned range; a reset device list counts as 0.
    SiteProfile both = scanned;
    both.hasSavedIPProfile = true;
    both.discoveredDevices.reset();
    QTest::newRow("address and scan")
        << both << QStringLiteral("Main network \u00b7 0 saved devices") << "wifi" << "192.0.2.10"
        << QStringLiteral("Mask 255.255.255.0 \u00b7 Scanned 10.0.0.1 \u2013 10.0.0.254") << true;

    // A range with only one end is not treated as a range, so the row falls back to the address
    // and gateway form whether or not an IP is saved.
    SiteProfile onlyStart = profile(QStringLiteral("Hall"));
    onlyStart.scanStart = QStringLiteral("10.0.0.1");
    QTest::newRow("only a scan start: the gateway form")
        << onlyStart << QStringLiteral("Main network \u00b7 Static IP") << "cable.connector" << "192.0.2.10"
        << QStringLiteral("Mask 255.255.255.0 \u00b7 Gateway 192.0.2.1") << false;

    SiteProfile onlyEndSaved = profile(QStringLiteral("Hall"));
    onlyEndSaved.scanEnd = QStringLiteral("10.0.0.9");
    onlyEndSaved.hasSavedIPProfile = true;
    QTest::newRow("only a scan end, saved: the gateway form")
        << onlyEndSaved << QStringLiteral("Main network \u00b7 Static IP") << "cable.connector" << "192.0.2.10"
        << QStringLiteral("Mask 255.255.255.0 \u00b7 Gateway 192.0.2.1") << false;

    // With no saved IP and no range, each missing end of the range is shown as an em dash.
    SiteProfile nothing = profile(QStringLiteral("Hall"));
    nothing.hasSavedIPProfile = false;
    QTest::newRow("no address, no range")
        << nothing << QStringLiteral("Main network \u00b7 Static IP") << "cable.connector"
        << QStringLiteral("\u2014 \u2013 \u2014") << QStringLiteral("Scan range \u00b7 no IP saved for this Mac yet")
        << false;

    // An import date takes precedence over the Wi-Fi symbol, and the place details are appended to
    // the subtitle.
    SiteProfile imported = scanOnly("10.0.0.1", "10.0.0.9");
    imported.importedAt = at("2025-03-01T10:00:00Z");
    imported.connectionKind = SiteConnectionKind::wiFi;
    imported.location = QStringLiteral("London");
    QTest::newRow("imported, with a place")
        << imported << QStringLiteral("Main network \u00b7 0 saved devices \u00b7 Location: London")
        << "square.stack.3d.up" << QStringLiteral("10.0.0.1 \u2013 10.0.0.9")
        << QStringLiteral("Scan range \u00b7 no IP saved for this Mac yet") << true;
}

void SitesWorkspaceRulesTest::rowTexts()
{
    QFETCH(SiteProfile, site);
    QFETCH(QString, subtitle);
    QFETCH(QString, symbol);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    QFETCH(bool, viewDevices);
    QCOMPARE(siterow::subtitle(site), subtitle);
    QCOMPARE(siterow::symbol(site), symbol);
    QCOMPARE(siterow::addressLine(site), line1);
    QCOMPARE(siterow::detailLine(site), line2);
    QCOMPARE(siterow::showsViewDevices(site), viewDevices);
}

void SitesWorkspaceRulesTest::placeDetailsCountsPresentEmptyFields()
{
    // The fixture leaves every place field absent, which yields an empty string, not a separator.
    SiteProfile p = profile(QStringLiteral("Hall"));
    QCOMPARE(siterow::placeDetails(p), QString());
    // A present but empty location is still listed, with nothing after its label.
    p.location = QString();
    QCOMPARE(siterow::placeDetails(p), QStringLiteral("Location: "));
    p.branch = QStringLiteral("North");
    // Markup is passed through as plain text, so the row view must not read these strings as rich
    // text.
    p.area = QStringLiteral("<b>Stage</b>");
    QCOMPARE(siterow::placeDetails(p), QStringLiteral("Location:  \u00b7 Branch: North \u00b7 Area: <b>Stage</b>"));
    QCOMPARE(siterow::subtitle(p),
             QStringLiteral("Main network \u00b7 Static IP \u00b7 Location:  \u00b7 Branch: North \u00b7 Area: <b>Stage</b>"));
}

void SitesWorkspaceRulesTest::summaryAndNoMatch()
{
    // The counts are not pluralised, so 1 comes out as "1 sites".
    QCOMPARE(siterow::summary(1, 1), QStringLiteral("1 sites \u00b7 1 networks"));
    QCOMPARE(siterow::summary(12, 30), QStringLiteral("12 sites \u00b7 30 networks"));
    // The query is quoted as typed, with its blanks kept.
    QCOMPARE(siterow::noMatch(QStringLiteral("  pier ")), QStringLiteral("No sites match \u201c  pier \u201d."));
}

void SitesWorkspaceRulesTest::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("rows");

    // Rows are indexes into the list given to `setSites`, in the order given, which the search
    // keeps.
    QTest::newRow("empty") << "" << QList<int>{0, 1, 2, 3};
    // A query made only of whitespace, line breaks included, matches every row, like the empty
    // query.
    QTest::newRow("blanks and newlines filter nothing") << " \n\t " << QList<int>{0, 1, 2, 3};
    QTest::newRow("trimmed, any case") << "  HARBOUR " << QList<int>{0, 1};
    // Accented and plain letters are matched as different letters, so "muller" finds only d and
    // "Müller" only c.
    QTest::newRow("accents count") << "muller" << QList<int>{3};
    QTest::newRow("accented") << "M\u00fcller" << QList<int>{2};
    QTest::newRow("part of a router") << "203.0.113." << QList<int>{1};
    QTest::newRow("scan start") << "10.9.0.1" << QList<int>{2};
    QTest::newRow("service name") << "thunderbolt" << QList<int>{3};
    // Rows a, b and c keep the fixture's device, which this query matches; d's own device, en9,
    // does not match.
    QTest::newRow("device") << "en7" << QList<int>{0, 1, 2};
    QTest::newRow("network label") << "lighting" << QList<int>{1};
    // "dock" is found in a's location, c's branch and d's area, so all three place fields are
    // searched.
    QTest::newRow("location, branch, area") << "dock" << QList<int>{0, 2, 3};
    QTest::newRow("mask alone finds nothing") << "255.255.252.0" << QList<int>{};
    QTest::newRow("hardware port not searched") << "port x" << QList<int>{};
    QTest::newRow("no match") << "zzz" << QList<int>{};
    // Each field is matched on its own, so a query cannot join a's name and a's location across a
    // line break.
    QTest::newRow("no match across two texts") << "hall\ndockside" << QList<int>{};
    // The line feed inside the query is kept and compared as it is, so it matches d's two-line
    // location.
    QTest::newRow("a line feed inside a text") << "stage\nleft" << QList<int>{3};
}

void SitesWorkspaceRulesTest::search()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, rows);
    QList<SiteProfile> sites;
    SiteProfile a = profile(QStringLiteral("Harbour Hall"));
    a.location = QStringLiteral("Dockside");
    SiteProfile b = profile(QStringLiteral("harbour hall"), QStringLiteral("Lighting"));
    b.router = QStringLiteral("203.0.113.1");
    b.subnetMask = QStringLiteral("255.255.252.0");
    SiteProfile c = profile(QStringLiteral("M\u00fcller Arena"));
    c.scanStart = QStringLiteral("10.9.0.1");
    c.scanEnd = QStringLiteral("10.9.0.200");
    c.branch = QStringLiteral("Dock");
    SiteProfile d = profile(QStringLiteral("Muller Studio"));
    d.serviceName = QStringLiteral("Thunderbolt Bridge");
    d.hardwarePort = QStringLiteral("Thunderbolt Port X");
    d.device = QStringLiteral("en9");
    d.area = QStringLiteral("Dock 4");
    d.location = QStringLiteral("Stage\nLeft");
    // The order a, b, c, d fixes the row numbers 0–3 in the table above.
    sites << a << b << c << d;
    SiteSearch search;
    search.setSites(sites);
    QCOMPARE(search.matches(query), rows);
}

void SitesWorkspaceRulesTest::ethernetNeedsAWiredServiceWithALink()
{
    LookupRig rig;
    // Every device is linked, so only the service's words, its link kind and its field-link status
    // decide the outcome.
    rig.linked = {"en5", "en6", "en7", "en8", "en9"};
    rig.links.kinds.insert("en9", platform::FieldLinks::Kind::wifi);
    const QList<NetworkService> services = {
        {"iPhone USB", "iPhone USB", "en8"},           // excluded word
        {"Wi-Fi", "Wi-Fi", "en9"},                     // wireless link
        {"BLUETOOTH PAN", "Bluetooth PAN", "en6"},     // excluded in any case
        {"Bridge", "Bridge", "bridge0"},               // not a field link
        {"USB 10/100/1000 LAN", "USB 10/100/1000 LAN", "en5"},
        {"Ethernet", "Ethernet", "en7"},
    };
    // No interfaces are needed, because the Ethernet choice does not use them.
    const ServiceLookup lookup = rig.lookup(services, {});
    // en5 and en7 are both wired and linked, and en5 comes earlier in the list, so en5 is chosen.
    QCOMPARE(lookup.activeService(SiteConnectionKind::ethernet)->device, QStringLiteral("en5"));
    // The link is asked only for services that look wired.
    QCOMPARE(rig.asked, (QStringList{"en5", "en7"}));

    // Only en7 is now linked, so the same lookup picks en7; this works because the rig's callback
    // reads `linked` live.
    rig.linked = {"en7"};
    rig.asked.clear();
    QCOMPARE(lookup.activeService(SiteConnectionKind::ethernet)->device, QStringLiteral("en7"));
    rig.linked.clear();
    QCOMPARE(lookup.activeService(SiteConnectionKind::ethernet), std::nullopt);
    // Without the link facility nothing counts as wired.
    ServiceLookup bare = lookup;
    bare.links = nullptr;
    rig.linked = {"en5"};
    QCOMPARE(bare.activeService(SiteConnectionKind::ethernet), std::nullopt);
}

void SitesWorkspaceRulesTest::wifiFollowsTheMonitorsWiFiInterfaces()
{
    LookupRig rig;
    // The services come with no field links and no linked devices, so the Wi-Fi choice must come
    // from the interfaces alone.
    const QList<NetworkService> services = {{"Ethernet", "Ethernet", "en5"}, {"Wi-Fi", "Wi-Fi", "en0"},
                                            {"AirPort Extreme", "AirPort", "en3"}};
    // en0 with no known port counts as Wi-Fi; en5's port says Ethernet.
    ServiceLookup lookup = rig.lookup(services, {interface("en5", "192.0.2.5", QStringLiteral("Ethernet")),
                                                 interface("en0", "198.51.100.7", std::nullopt)});
    QCOMPARE(lookup.activeService(SiteConnectionKind::wiFi)->name, QStringLiteral("Wi-Fi"));
    // The link test is never consulted for Wi-Fi.
    QVERIFY(rig.asked.isEmpty());
    // The hardware port "AirPort" also counts as Wi-Fi, so the service on en3 is chosen once its
    // interface is the only one.
    lookup.interfaces = {interface("en3", "198.51.100.8", QStringLiteral("AirPort"))};
    QCOMPARE(lookup.activeService(SiteConnectionKind::wiFi)->name, QStringLiteral("AirPort Extreme"));
    lookup.interfaces = {interface("en5", "192.0.2.5", QStringLiteral("Ethernet"))};
    // When the only interface is wired, no Wi-Fi service is found, although Wi-Fi services are
    // listed.
    QCOMPARE(lookup.activeService(SiteConnectionKind::wiFi), std::nullopt);
}

void SitesWorkspaceRulesTest::primaryInterfaceWinsAmongCandidates()
{
    LookupRig rig;
    // Both Ethernet services are linked and both Wi-Fi interfaces are up, so only the primary
    // interface can settle the choice.
    rig.linked = {"en5", "en7"};
    const QList<NetworkService> services = {{"Ethernet", "Ethernet", "en5"}, {"Ethernet 2", "Ethernet", "en7"},
                                            {"Wi-Fi", "Wi-Fi", "en0"}, {"Wi-Fi 2", "Wi-Fi", "en1"}};
    const QList<NetworkInterface> interfaces = {interface("en0", "198.51.100.7", QStringLiteral("Wi-Fi")),
                                                interface("en1", "198.51.100.8", QStringLiteral("Wi-Fi"))};
    QCOMPARE(rig.lookup(services, interfaces, QStringLiteral("en7")).activeService(SiteConnectionKind::ethernet)->device,
             QStringLiteral("en7"));
    QCOMPARE(rig.lookup(services, interfaces, QStringLiteral("en1")).activeService(SiteConnectionKind::wiFi)->device,
             QStringLiteral("en1"));
    // Without a primary interface, the first listed candidate, en0, wins.
    QCOMPARE(rig.lookup(services, interfaces).activeService(SiteConnectionKind::wiFi)->device, QStringLiteral("en0"));
    // A primary interface that is not a Wi-Fi candidate is ignored, and the choice falls back to
    // en0.
    QCOMPARE(rig.lookup(services, interfaces, QStringLiteral("en5")).activeService(SiteConnectionKind::wiFi)->device,
             QStringLiteral("en0"));
}

void SitesWorkspaceRulesTest::wiredLinkIsTheCableCheck()
{
    // The tool runner is shared because `cableCheck` keeps it inside the test it returns.
    auto tools = std::make_shared<fakes::FakeToolRunner>();
    fakes::FakeFieldLinks links;
    // Only eth9 has a link kind here, and it is `none`; the other devices have no entry in `kinds`
    // and are still checked with the tool.
    links.kinds.insert("eth9", platform::FieldLinks::Kind::none);
    const QString ifconfig = QStringLiteral("/sbin/ifconfig");
    // The test passes only when ifconfig succeeds and its output reports "status: active".
    tools->scriptOutput(ifconfig, {"en5"}, "en5: flags=8863<UP,RUNNING> mtu 1500\n\tstatus: active\n");
    tools->scriptOutput(ifconfig, {"en7"}, "en7: flags=8863<UP> mtu 1500\n\tstatus: inactive\n");
    // Exit code 1 makes the check fail even though the output has nothing to parse.
    tools->scriptOutput(ifconfig, {"en8"}, "", 1);
    tools->scriptOutput(ifconfig, {"eth9"}, "eth9: flags=8863<UP,RUNNING> mtu 1500\n\tstatus: active\n");
    const ServiceLookup::LinkTest test = ServiceLookup::cableCheck(tools, &links);
    QVERIFY(test("en5"));
    QVERIFY(!test("en7"));
    QVERIFY(!test("en8"));  // the tool failed
    // en6 has no scripted output, which the fake treats as a tool that cannot start.
    QVERIFY(!test("en6"));  // the tool could not be started
    QVERIFY(!test("eth9")); // not a field link: the tool is not even run
    // The tool ran for en5, en7, en8 and en6, but not for eth9.
    QCOMPARE(tools->callCount(ifconfig), 4);
    // Without a tool runner, no device passes.
    QVERIFY(!ServiceLookup::cableCheck(nullptr, &links)("en5"));
}

void SitesWorkspaceRulesTest::siteListModelFollowsStoreAndSearch()
{
    // The store keeps its data in memory defaults, so nothing is written to disk.
    SiteStore store(std::make_shared<fakes::MemoryUserDefaults>());
    SiteListModel model(&store);
    // The tester checks each change signal the model sends while the store changes below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);

    SiteProfile hall = profile(QStringLiteral("Harbour Hall"));
    // `hall` and `av` share a site name, so they are two networks of one site.
    QCOMPARE(store.update(hall), SiteStore::Outcome::persisted);
    SiteProfile av = profile(QStringLiteral("Harbour Hall"), QStringLiteral("AV"));
    av.scanStart = QStringLiteral("10.0.0.1");
    av.scanEnd = QStringLiteral("10.0.0.9");
    av.location = QStringLiteral("Dock");
    QCOMPARE(store.update(av), SiteStore::Outcome::persisted);
    QCOMPARE(store.update(profile(QStringLiteral("Arena"))), SiteStore::Outcome::persisted);
    QCOMPARE(model.rowCount(), 3);
    // The store's order: by name, networks of one site in their order.
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("Arena"));
    // Both Harbour Hall entries sort after Arena, and `hall` comes before `av` because it was
    // stored first.
    QCOMPARE(model.index(1).data(SiteListModel::idRole).toUuid(), hall.id);
    const QModelIndex row = model.index(2);
    // Row 2 is `av`: its subtitle counts the empty device list as 0 and appends the location.
    QCOMPARE(row.data(SiteListModel::subtitleRole).toString(),
             QStringLiteral("AV \u00b7 0 saved devices \u00b7 Location: Dock"));
    QCOMPARE(row.data(SiteListModel::placeDetailsRole).toString(), QStringLiteral("Location: Dock"));
    QCOMPARE(row.data(SiteListModel::symbolRole).toString(), QStringLiteral("cable.connector"));
    // The Ethernet role is true while the scan range is also set.
    QCOMPARE(row.data(SiteListModel::isEthernetRole).toBool(), true);
    QCOMPARE(row.data(SiteListModel::showsViewDevicesRole).toBool(), true);
    QCOMPARE(row.data(SiteListModel::networkLabelRole).toString(), QStringLiteral("AV"));
    QCOMPARE(row.data(SiteListModel::profileRole).value<SiteProfile>().networkName, QStringLiteral("AV"));
    QVERIFY(model.flags(row) & Qt::ItemIsEditable);
    // Rows can be edited but not selected.
    QVERIFY(!(model.flags(row) & Qt::ItemIsSelectable));

    // The blanks around "dock" are trimmed when matching, but `searchText` keeps them, as the
    // check after the delete shows.
    model.setSearchText(QStringLiteral(" dock "));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.filteredSites().first().id, av.id);
    // A change of the store keeps the search.
    QCOMPARE(store.deleteProfile(av), SiteStore::Outcome::persisted);
    // Deleting the only match empties the view without clearing the search.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.searchText(), QStringLiteral(" dock "));
    model.setSearchText(QString());
    // Clearing the search shows the two remaining records.
    QCOMPARE(model.rowCount(), 2);
}

void SitesWorkspaceRulesTest::deviceListModel()
{
    // The first device fills every field and the second fills only the address, so the fallbacks
    // show on row 1.
    DeviceListModel model({device("10.0.0.2", QStringLiteral("Stage left"), QStringLiteral("Shure"),
                                  QStringLiteral("00:0E:DD:01:02:03"), {80, 443, 554}),
                           device("10.0.0.1")});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 2);
    // Ports are joined with a comma and a space, in stored order.
    QCOMPARE(model.index(0).data(DeviceListModel::portsRole).toString(), QStringLiteral("80, 443, 554"));
    // A missing name or manufacturer reads "Unknown", while a missing MAC or port list reads as an
    // em dash.
    QCOMPARE(model.index(1).data(DeviceListModel::nameRole).toString(), QStringLiteral("Unknown"));
    QCOMPARE(model.index(1).data(DeviceListModel::manufacturerRole).toString(), QStringLiteral("Unknown"));
    QCOMPARE(model.index(1).data(DeviceListModel::macAddressRole).toString(), QStringLiteral("\u2014"));
    QCOMPARE(model.index(1).data(DeviceListModel::portsRole).toString(), QStringLiteral("\u2014"));
    // Present but empty stays empty.
    DeviceListModel empty({device("10.0.0.3", QString(), QString(), QString())});
    QCOMPARE(empty.cellText(0, 1), QString());
    QCOMPARE(empty.cellText(0, 3), QString());
}

void SitesWorkspaceRulesTest::clipboardText()
{
    SiteProfile p = scanOnly("10.0.0.1", "10.0.0.9");
    // With no devices the text is only the header line, with no trailing line break.
    QCOMPARE(inventory::clipboardText(p), QStringLiteral("IP address\tDevice name\tManufacturer\tMAC address\tPorts"));
    // The tab and line feed inside the device name are copied as they are, so the pasted table
    // would gain extra columns and rows.
    p.discoveredDevices = QList<SiteDevice>{device("10.0.0.2", QStringLiteral("Rack\tA\nB"), QStringLiteral("Shure"),
                                                   QStringLiteral("00:0E:DD:01:02:03"), {80, 443, 554}),
                                            device("10.0.0.1")};
    // Rows are joined by line feeds with none at the end; the bare device's MAC becomes an em
    // dash, while its missing ports are left empty, unlike in the model.
    QCOMPARE(inventory::clipboardText(p),
             QStringLiteral("IP address\tDevice name\tManufacturer\tMAC address\tPorts\n"
                            "10.0.0.2\tRack\tA\nB\tShure\t00:0E:DD:01:02:03\t80, 443, 554\n"
                            "10.0.0.1\tUnknown\tUnknown\t\u2014\t"));
}

void SitesWorkspaceRulesTest::deviceCsv()
{
    SiteProfile p = scanOnly("10.0.0.1", "10.0.0.9");
    // The CSV header uses snake_case names and always ends with a line feed.
    QCOMPARE(inventory::deviceCsv(p), QByteArray("ip_address,device_name,manufacturer,mac_address,ports\n"));
    p.discoveredDevices = QList<SiteDevice>{
        device("10.0.0.2", QStringLiteral("Stage, left"), QStringLiteral("Say \"Hi\""), QStringLiteral("00:0E:DD:01:02:03"),
               {80, 443, 554}),
        device("10.0.0.1"),
        device("10.0.0.3", QStringLiteral("plain"), QStringLiteral("Caf\u00e9"), std::nullopt, {8080}),
    };
    // A field with a comma or a quote is wrapped in quotes, with inner quotes doubled; ports are
    // joined by single spaces; missing MAC and ports are empty, while missing names read
    // "Unknown"; the bytes are UTF-8.
    QCOMPARE(inventory::deviceCsv(p), QStringLiteral("ip_address,device_name,manufacturer,mac_address,ports\n"
                                                     "10.0.0.2,\"Stage, left\",\"Say \"\"Hi\"\"\",00:0E:DD:01:02:03,80 443 554\n"
                                                     "10.0.0.1,Unknown,Unknown,,\n"
                                                     "10.0.0.3,plain,Caf\u00e9,,8080\n")
                                          .toUtf8());
    // One device: exactly two lines, each ended by a line feed.
    p.discoveredDevices = QList<SiteDevice>{device("10.0.0.1")};
    // The count is one header line plus one device line, so every row, the last included, ends
    // with a line feed.
    QCOMPARE(inventory::deviceCsv(p).count('\n'), 2);
}

void SitesWorkspaceRulesTest::deviceCsvQuotesEveryLineBreak_data()
{
    QTest::addColumn<QString>("name");
    // Each row holds a name containing one kind of line break, each of which `csvField` must
    // quote.
    QTest::newRow("LF") << QStringLiteral("a\nb");
    QTest::newRow("lone CR") << QStringLiteral("a\rb");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb");
    QTest::newRow("VT") << QStringLiteral("a\vb");
    QTest::newRow("FF") << QStringLiteral("a\fb");
    QTest::newRow("NEL") << QStringLiteral("a\u0085b");
    QTest::newRow("LS") << QStringLiteral("a\u2028b");
    QTest::newRow("PS") << QStringLiteral("a\u2029b");
}

void SitesWorkspaceRulesTest::deviceCsvQuotesEveryLineBreak()
{
    QFETCH(QString, name);
    // Only the break forces quoting here, since these names have no quote to double.
    QCOMPARE(inventory::csvField(name), QLatin1Char('"') + name + QLatin1Char('"'));
    SiteProfile p = scanOnly("10.0.0.1", "10.0.0.9", {device("10.0.0.2", name), device("10.0.0.3")});
    // Read back with the backup's reader, which ends a row at every line break outside quotes.
    const QList<QStringList> rows = SiteBackup::parseCSV(QString::fromUtf8(inventory::deviceCsv(p)));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1], (QStringList{"10.0.0.2", name, "Unknown", "", ""}));
}

void SitesWorkspaceRulesTest::deviceCsvDefusesFormulas_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    // The field gains a leading apostrophe and is quoted, and its inner quotes are doubled as
    // usual.
    QTest::newRow("=") << "=HYPERLINK(\"http://x\",\"y\")" << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
    QTest::newRow("+") << "+1+2" << "\"'+1+2\"";
    QTest::newRow("-") << "-2+3" << "\"'-2+3\"";
    QTest::newRow("@") << "@SUM(A1)" << "\"'@SUM(A1)\"";
    // A leading tab or carriage return also gets the apostrophe, as do =, +, - and @.
    QTest::newRow("TAB") << "\t=1" << "\"'\t=1\"";
    QTest::newRow("CR") << "\r=1" << "\"'\r=1\"";
    // Only the first character is checked, so an = later in the text is left alone and not quoted.
    QTest::newRow("inside is fine") << "a=b" << "a=b";
    // An empty value stays empty and is not quoted.
    QTest::newRow("empty") << "" << "";
}

void SitesWorkspaceRulesTest::deviceCsvDefusesFormulas()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QCOMPARE(inventory::csvField(value), field);
}

void SitesWorkspaceRulesTest::hostileDeviceNamesReadBackOneRowEach()
{
    // The names mix formula starts, each kind of line break, quotes and commas, and text made only
    // of separators.
    const QStringList names = {QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("lone\rCR"),
                               QStringLiteral("two\r\nlines"), QStringLiteral("quote \" and , comma"),
                               QStringLiteral("\"\"\""), QStringLiteral("next\u2028line"), QStringLiteral("@import"),
                               QStringLiteral("-1"), QStringLiteral("\t"), QStringLiteral(",")};
    QList<SiteDevice> devices;
    for (int i = 0; i < names.size(); ++i)
        devices.append(device(QStringLiteral("10.0.0.%1").arg(i + 1), names[i], names[(i + 1) % names.size()]));
    const SiteProfile p = scanOnly("10.0.0.1", "10.0.0.99", devices);
    const QList<QStringList> rows = SiteBackup::parseCSV(QString::fromUtf8(inventory::deviceCsv(p)));
    // One row per device plus the header shows that no name split or merged rows.
    QCOMPARE(rows.size(), names.size() + 1);
    for (int i = 0; i < names.size(); ++i) {
        const QStringList &row = rows[i + 1];
        // Five fields in every row shows that no comma or quote leaked out of its field.
        QCOMPARE(row.size(), 5);
        QCOMPARE(row[0], devices[i].address);
        // Text that would start a formula comes back behind an apostrophe, all else as it was.
        const auto shown = [](const QString &text) {
            // This mirrors the rule checked row by row above: a leading =, +, -, @, tab or
            // carriage return gets an apostrophe. For example, "-1" reads back as "'-1".
            const bool formula = !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front());
            return formula ? QStringLiteral("'") + text : text;
        };
        QCOMPARE(row[1], shown(names[i]));
        QCOMPARE(row[2], shown(names[(i + 1) % names.size()]));
    }
}

void SitesWorkspaceRulesTest::deviceFileName_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("fileName");
    // Each run of characters other than ASCII letters and digits becomes one hyphen, and the parts
    // are joined by hyphens before "-devices.csv".
    QTest::newRow("spaces") << "Harbour Hall" << "Main network" << "Harbour-Hall-Main-network-devices.csv";
    QTest::newRow("slash run") << "Harbour Hall" << "AV / Lighting" << "Harbour-Hall-AV-Lighting-devices.csv";
    // A hyphen already in the name is kept, so "Hall-" and the joining hyphen give two in a row.
    QTest::newRow("hyphen kept") << "Hall-" << "Main network" << "Hall--Main-network-devices.csv";
    // The run "../../" becomes a single hyphen, so no path separators or dots survive.
    QTest::newRow("path and dots") << "../../etc" << "x" << "-etc-x-devices.csv";
    // "ü" becomes one hyphen, and the blank plus the emoji form a second run, giving "M-ller-",
    // which then joins "AV" with another hyphen.
    QTest::newRow("non-ASCII") << "M\u00fcller \U0001F3B5" << "AV" << "M-ller--AV-devices.csv";
}

void SitesWorkspaceRulesTest::deviceFileName()
{
    QFETCH(QString, site);
    QFETCH(QString, network);
    QFETCH(QString, fileName);
    QCOMPARE(inventory::deviceFileName(profile(site, network)), fileName);
}

void SitesWorkspaceRulesTest::backupFileNameUsesTheUtcDate()
{
    // The file name carries only the date, taken in UTC.
    QCOMPARE(inventory::backupFileName(at("2026-12-05T18:45:00Z")), QStringLiteral("Sonvale-Sites-2026-12-05.csv"));
    // 00:30 on 6 December at UTC+2 is still the 5th in UTC.
    const QDateTime local(QDate(2026, 12, 6), QTime(0, 30), QTimeZone(2 * 3600));
    QCOMPARE(inventory::backupFileName(local), QStringLiteral("Sonvale-Sites-2026-12-05.csv"));
}

void SitesWorkspaceRulesTest::inventorySubtitle()
{
    // The UK English locale fixes the day–month–year order checked below.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    SiteProfile p = scanOnly("10.0.0.1", "10.0.0.9", {device("10.0.0.2")});
    // Without an import or discovery time, the subtitle reads "No saved devices" even though a
    // device is stored.
    QCOMPARE(inventory::subtitle(p, locale), QStringLiteral("No saved devices"));
    p.importedAt = at("2026-12-05T15:05:00Z");
    QCOMPARE(inventory::subtitle(p, locale),
             QStringLiteral("Imported ") + inventory::shortDateTime(*p.importedAt, locale));
    // A discovery time takes precedence over the import time.
    p.lastDiscoveredAt = at("2026-12-06T09:00:00Z");
    QCOMPARE(inventory::subtitle(p, locale),
             QStringLiteral("Discovery from ") + inventory::shortDateTime(*p.lastDiscoveredAt, locale));
    QVERIFY(inventory::shortDateTime(*p.lastDiscoveredAt, locale).contains(QStringLiteral("Dec 2026")));
    // Hours and minutes only.
    const QDateTime local(QDate(2026, 12, 6), QTime(9, 5, 42));
    QCOMPARE(inventory::shortDateTime(local, locale), QStringLiteral("6 Dec 2026, 09:05"));
    // The network label is trimmed in the title as well.
    QCOMPARE(inventory::title(profile(QStringLiteral("Hall"), QStringLiteral(" AV "))), QStringLiteral("Hall \u00b7 AV"));
}

void SitesWorkspaceRulesTest::editorPresentations_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("continues");
    QTest::addColumn<bool>("canApply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("help");
    // These texts are shown when editing an existing site: `open` when it can apply, `closed` when
    // it has only scan data.
    const QString open = QStringLiteral("Save the static IP details now. Sonvale chooses the active matching adapter "
                                        "only when you review and apply.");
    const QString closed = QStringLiteral("This site only has devices from a Discover scan. Add static IP settings if "
                                          "you also want to apply an address to this Mac with Review & Apply.");
    // A new site gets the create texts whatever the other flags say.
    QTest::newRow("new") << true << false << false << true << "New Site" << "plus.circle" << "Create Site"
                         << "Enter the IP address your Mac should use at this site. You can apply it any time with "
                            "Review & Apply.";
    // Adding with `continues` set gives the review flow, which names the site in the title.
    QTest::newRow("review") << false << true << true << false << "Choose This Mac\u2019s IP for Harbour Hall"
                            << "square.and.pencil" << "Save & Review"
                            << "This site was saved from a scan, so it has no address for your Mac yet. A free address "
                               "from the scan is suggested below \u2014 check it, then continue to review. Nothing "
                               "changes until you apply.";
    // Adding without `continues` gives the plain add-static-IP texts.
    QTest::newRow("add static IP") << false << true << false << false << "Add Static IP" << "square.and.pencil"
                                   << "Save Static IP" << open;
    QTest::newRow("edit, can apply") << false << false << false << true << "Edit Site" << "square.and.pencil"
                                     << "Save Changes" << open;
    QTest::newRow("edit, scan only") << false << false << false << false << "Edit Site" << "square.and.pencil"
                                     << "Save Changes" << closed;
}

void SitesWorkspaceRulesTest::editorPresentations()
{
    QFETCH(bool, isNew);
    QFETCH(bool, adding);
    QFETCH(bool, continues);
    QFETCH(bool, canApply);
    SiteProfile site = profile(QStringLiteral("Harbour Hall"));
    // The can-apply column is used as `hasSavedIPProfile`, the only field of the record these rows
    // vary.
    site.hasSavedIPProfile = canApply;
    // The arguments are the record, `isNew`, `adding`, a suggested address and `continues`, as in
    // the columns above.
    SiteEditorForm form(site, isNew, adding, std::nullopt, continues);
    QTEST(form.title(), "title");
    QTEST(form.titleSymbol(), "symbol");
    QTEST(form.primaryTitle(), "primary");
    QTEST(form.helpText(), "help");
    // The name is changed after the form opens, to show that the title does not follow the field.
    form.name = QStringLiteral("Renamed");
    QTEST(form.title(), "title"); // the name the record had when it opened
}

void SitesWorkspaceRulesTest::editorInitialState()
{
    // A record with no saved IP, no router and no mask shows which defaults the form fills in.
    SiteProfile scan = scanOnly("10.0.0.1", "10.0.0.254");
    scan.router = QString();
    scan.subnetMask = QString();
    scan.dnsServers = QStringList{"1.1.1.1", "8.8.8.8"};
    scan.location = QStringLiteral("London");
    SiteEditorForm plain(scan, false, false, std::nullopt, false);
    QCOMPARE(plain.configureIPProfile, false);
    QCOMPARE(plain.address, QString());
    QCOMPARE(plain.router, QStringLiteral("0.0.0.0"));
    QCOMPARE(plain.subnetMask, QStringLiteral("255.255.255.0"));
    // The DNS list is joined with a comma and a space into one editable field.
    QCOMPARE(plain.dnsServers, QStringLiteral("1.1.1.1, 8.8.8.8"));
    QCOMPARE(plain.location, QStringLiteral("London"));
    QCOMPARE(plain.networkName, QStringLiteral("Main network"));
    QCOMPARE(plain.connectionKind, SiteConnectionKind::ethernet);

    scan.router = QStringLiteral("10.0.0.1");
    // When adding with a suggestion, the empty address takes the suggestion and the IP section
    // opens.
    SiteEditorForm suggested(scan, false, true, QStringLiteral("10.0.0.254"), true);
    QCOMPARE(suggested.address, QStringLiteral("10.0.0.254"));
    QCOMPARE(suggested.router, QStringLiteral("10.0.0.1"));
    QCOMPARE(suggested.configureIPProfile, true);
    scan.router = QString();
    // The suggestion does not fill the router: without one it still reads 0.0.0.0.
    QCOMPARE(SiteEditorForm(scan, false, true, QStringLiteral("10.0.0.254"), true).router, QStringLiteral("0.0.0.0"));

    SiteProfile saved = profile(QStringLiteral("Hall"));
    saved.connectionKind = SiteConnectionKind::wiFi;
    // A record that already has an address keeps it, and the suggestion is ignored.
    SiteEditorForm own(saved, false, true, QStringLiteral("192.0.2.99"), true);
    QCOMPARE(own.address, QStringLiteral("192.0.2.10"));
    QCOMPARE(own.router, QStringLiteral("192.0.2.1"));
    QCOMPARE(own.connectionKind, SiteConnectionKind::wiFi);
    QCOMPARE(own.dnsServers, QString());
}

void SitesWorkspaceRulesTest::editorRows()
{
    SiteProfile p = profile(QStringLiteral("Hall"));
    SiteEditorForm newSite(p, true, false, std::nullopt, false);
    // A new site hides both the network name and the branch-and-area rows.
    QVERIFY(!newSite.showsNetworkName());
    QVERIFY(!newSite.showsBranchAndArea());
    p.networkName = QStringLiteral("Lighting");
    // Even with a custom network name, a new site keeps the row hidden.
    QVERIFY(!SiteEditorForm(p, true, false, std::nullopt, false).showsNetworkName());
    QVERIFY(SiteEditorForm(p, false, false, std::nullopt, false).showsNetworkName());
    p.networkName = QStringLiteral(" Main network ");
    // The name is trimmed before it is compared with "Main network", so " Main network " counts as
    // the default and stays hidden.
    QVERIFY(!SiteEditorForm(p, false, false, std::nullopt, false).showsNetworkName());
    p.branch = QStringLiteral("North");
    p.area = QStringLiteral("  ");
    // One non-blank field, branch or area, is enough to show the row.
    QVERIFY(SiteEditorForm(p, false, false, std::nullopt, false).showsBranchAndArea());
    p.branch = QStringLiteral(" ");
    // With the branch and the area both blank after trimming, the row is hidden.
    QVERIFY(!SiteEditorForm(p, false, false, std::nullopt, false).showsBranchAndArea());
}

void SitesWorkspaceRulesTest::editorAddressProblems_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("router");
    QTest::addColumn<QString>("problem");
    // An empty address reports no problem, while a single blank does.
    QTest::newRow("empty address") << "" << "255.255.255.0" << "0.0.0.0" << "";
    QTest::newRow("blank address") << " " << "255.255.255.0" << "0.0.0.0" << "Enter a valid IP address.";
    QTest::newRow("network address") << "192.168.1.0" << "255.255.255.0" << "0.0.0.0"
                                     << "192.168.1.0 is the network or broadcast address of this subnet. Choose another address.";
    // With a /31 mask, both addresses are usable hosts, so .0 is allowed.
    QTest::newRow("/31 has no network address") << "192.168.1.0" << "255.255.255.254" << "0.0.0.0" << "";
    QTest::newRow("router is the address") << "192.168.1.5" << "255.255.255.0" << "192.168.1.5"
                                           << "The router can\u2019t be the same as this Mac\u2019s IP.";
    QTest::newRow("no router") << "192.168.1.5" << "255.255.255.0" << "0.0.0.0" << "";
    QTest::newRow("router elsewhere") << "192.168.1.5" << "255.255.255.0" << "192.168.2.1"
                                      << "Router 192.168.2.1 isn\u2019t in the same subnet as 192.168.1.5.";
}

void SitesWorkspaceRulesTest::editorAddressProblems()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, router);
    QFETCH(QString, problem);
    // The fixture record has a saved IP, so the form opens with the IP section on and the address
    // checks apply.
    SiteEditorForm form(profile(QStringLiteral("Hall")), false, false, std::nullopt, false);
    form.address = address;
    form.subnetMask = mask;
    form.router = router;
    QCOMPARE(form.ipProblem().value_or(QString()), problem);
    QCOMPARE(form.isValid(), problem.isEmpty());
    // Closing the IP section turns off every address check, so even a bad address leaves the form
    // valid.
    form.configureIPProfile = false;
    QCOMPARE(form.ipProblem(), std::nullopt);
    QVERIFY(form.isValid());
}

void SitesWorkspaceRulesTest::editorDnsAndValidity_data()
{
    QTest::addColumn<QString>("dns");
    QTest::addColumn<QStringList>("parsed");
    QTest::addColumn<bool>("valid");
    // An empty DNS field is valid and parses to no servers.
    QTest::newRow("empty") << "" << QStringList{} << true;
    // Entries are split on commas and trimmed, and empty ones are dropped.
    QTest::newRow("blanks and an empty entry") << "  1.1.1.1 ,, 8.8.8.8 , " << QStringList{"1.1.1.1", "8.8.8.8"} << true;
    // Duplicates are kept in the order typed.
    QTest::newRow("duplicates stay") << "1.1.1.1,1.1.1.1" << QStringList{"1.1.1.1", "1.1.1.1"} << true;
    // A malformed entry is still returned by `parsedDNS`, but it makes the form invalid.
    QTest::newRow("three numbers") << "1.1.1" << QStringList{"1.1.1"} << false;
    QTest::newRow("two dots in a row") << "1..1.1" << QStringList{"1..1.1"} << false;
    QTest::newRow("above 255") << "1.1.1.256" << QStringList{"1.1.1.256"} << false;
}

void SitesWorkspaceRulesTest::editorDnsAndValidity()
{
    QFETCH(QString, dns);
    QFETCH(QStringList, parsed);
    QFETCH(bool, valid);
    SiteEditorForm form(profile(QStringLiteral("Hall")), false, false, std::nullopt, false);
    form.dnsServers = dns;
    QCOMPARE(form.parsedDNS(), parsed);
    QCOMPARE(form.isValid(), valid);
    // A name made only of blanks makes the form invalid, whatever the DNS field holds.
    form.name = QStringLiteral("  ");
    QVERIFY(!form.isValid());
    form.name = QStringLiteral("Hall");
    // A network name made only of a line break is also treated as blank.
    form.networkName = QStringLiteral("\n");
    QVERIFY(!form.isValid());
}

void SitesWorkspaceRulesTest::editorRecordWithSectionClosed()
{
    SiteProfile scan = scanOnly("10.0.0.1", "10.0.0.9", {device("10.0.0.2")});
    // Resetting these two optionals checks that a closed section leaves them unset.
    scan.hasSavedIPProfile.reset();
    scan.connectionKind.reset();
    scan.branch = QStringLiteral("North");
    SiteEditorForm form(scan, false, false, std::nullopt, false);
    QVERIFY(!form.configureIPProfile);
    // The name is stored untrimmed, while the location is trimmed and a blank branch becomes
    // absent.
    form.name = QStringLiteral(" Hall ");
    form.location = QStringLiteral("  London ");
    form.branch = QStringLiteral(" ");
    // The address and connection kind are edited but should not be stored, because the IP section
    // stays closed.
    form.address = QStringLiteral("10.0.0.77");
    form.connectionKind = SiteConnectionKind::wiFi;
    const QDateTime now = at("2026-01-01T00:00:00Z");
    const SiteProfile r = form.record(std::nullopt, now);
    QCOMPARE(r.name, QStringLiteral(" Hall "));
    QCOMPARE(r.location, QStringLiteral("London"));
    QCOMPARE(r.branch, std::nullopt);
    QCOMPARE(r.area, std::nullopt);
    QCOMPARE(r.updatedAt, now);
    // Every connection field as it was.
    QCOMPARE(r.address, scan.address);
    QCOMPARE(r.serviceName, scan.serviceName);
    QCOMPARE(r.hasSavedIPProfile, std::nullopt);
    QCOMPARE(r.connectionKind, std::nullopt);
    QCOMPARE(r.dnsServers, scan.dnsServers);
    QCOMPARE(r.discoveredDevices, scan.discoveredDevices);
}

void SitesWorkspaceRulesTest::editorRecordWithSectionOpen()
{
    // With `adding` set and a saved IP, the IP section opens, so `record` takes its connection
    // fields from the form.
    SiteEditorForm form(profile(QStringLiteral("Hall")), false, true, std::nullopt, false);
    form.connectionKind = SiteConnectionKind::ethernet;
    form.address = QStringLiteral("192.0.2.40");
    form.dnsServers = QStringLiteral(" 192.0.2.53 ,");
    // The service passed in supplies the service name, hardware port and device.
    SiteProfile r = form.record(NetworkService{"Ethernet", "USB LAN", "en5"}, at("2026-01-01T00:00:00Z"));
    QCOMPARE(r.serviceName, QStringLiteral("Ethernet"));
    QCOMPARE(r.hardwarePort, QStringLiteral("USB LAN"));
    QCOMPARE(r.device, QStringLiteral("en5"));
    QCOMPARE(r.address, QStringLiteral("192.0.2.40"));
    QCOMPARE(r.hasSavedIPProfile, true);
    QCOMPARE(r.connectionKind, SiteConnectionKind::ethernet);
    // The DNS text is parsed as in the editor: trimmed, with the empty entry after the comma
    // dropped.
    QCOMPARE(r.dnsServers, QStringList{"192.0.2.53"});
    form.dnsServers.clear();
    // Without a service, the service name and hardware port both read "Ethernet" and the device is
    // left empty.
    r = form.record(std::nullopt, at("2026-01-01T00:00:00Z"));
    QCOMPARE(r.serviceName, QStringLiteral("Ethernet"));
    QCOMPARE(r.hardwarePort, QStringLiteral("Ethernet"));
    QCOMPARE(r.device, QString());
    QCOMPARE(r.dnsServers, QStringList{});
}

void SitesWorkspaceRulesTest::editorServiceLine()
{
    SiteEditorForm form(profile(QStringLiteral("Hall")), false, true, std::nullopt, false);
    form.connectionKind = SiteConnectionKind::ethernet;
    const NetworkService en5{"Ethernet", "Ethernet", "en5"};
    // With no interfaces listed, the device's address is unknown, so the line says "no IP yet".
    SiteEditorForm::ServiceLine line = form.serviceLine(en5, {});
    QCOMPARE(line.text, QStringLiteral("Will use active Ethernet: en5 \u00b7 no IP yet"));
    QCOMPARE(line.symbol, QStringLiteral("cable.connector"));
    QVERIFY(line.found);
    // An interface named like the service's device supplies the address shown.
    line = form.serviceLine(en5, {interface("en5", "192.0.2.24", QStringLiteral("Ethernet"))});
    QCOMPARE(line.text, QStringLiteral("Will use active Ethernet: en5 \u00b7 192.0.2.24"));
    // Without a service, the line reports that no connection was found, switches to the info
    // symbol and sets `found` to false.
    line = form.serviceLine(std::nullopt, {});
    QCOMPARE(line.text, QStringLiteral("No active Ethernet connection. Save details now and connect later to apply."));
    QCOMPARE(line.symbol, QStringLiteral("info.circle"));
    QVERIFY(!line.found);
    form.connectionKind = SiteConnectionKind::wiFi;
    // Only the connection kind changes the symbol: Wi-Fi shows "wifi" instead of the cable.
    QCOMPARE(form.serviceLine(NetworkService{"Wi-Fi", "Wi-Fi", "en0"}, {}).symbol, QStringLiteral("wifi"));
}

QTEST_GUILESS_MAIN(SitesWorkspaceRulesTest)
#include "tst_sites_workspace_rules.moc"
