// The Discover workspace for real, offscreen inside a network lab: this
// machine with a wired link to a segment of devices (see DiscoveryLab.h) and
// a Wi-Fi link that is the primary one; the manufacturer database installed
// from a registry server on 127.0.0.1; a scan from the page, its search, a
// copied row and a save to a site, checked in the stored value.

#include <QApplication>

#include "DiscoveryLab.h"
#include "FakeDesktop.h"
#include "MemoryUserDefaults.h"
#include "RegistryServer.h"

#include "app/AppTheme.h"
#include "app/SegmentedControl.h"
#include "app/StatusCard.h"
#include "discovery/ARPReader.h"
#include "discovery/MDNSResolver.h"
#include "discovery/ManufacturerDatabaseManager.h"
#include "discovery/NetworkScanner.h"
#include "discovery/SocketProbe.h"
#include "discovery/views/DeviceResults.h"
#include "discovery/views/DeviceResultsModel.h"
#include "discovery/views/DeviceTable.h"
#include "discovery/views/DiscoverView.h"
#include "live-state/NetworkMonitor.h"
#include "platform/FieldLinks.h"
#include "platform/HostPaths.h"
#include "platform/InterfaceAddresses.h"
#include "platform/MulticastDns.h"
#include "platform/ReverseNames.h"
#include "platform/TcpConnector.h"
#include "platform/ToolRunner.h"
#include "sites/SiteStore.h"
#include "sites/views/SaveToSiteSheet.h"
#include "app/FormField.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Column = DeviceResultsModel::Column;

// The single test drives the real workspace against the live lab, so everything it needs is built
// inside that test function.
class DiscoverLabTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void scanSearchCopyAndSave();
};

void DiscoverLabTest::initTestCase()
{
    // Applied once, before the test builds any widget; later checks compare against AppTheme
    // colours.
    AppTheme::apply();
}

void DiscoverLabTest::scanSearchCopyAndSave()
{
    discoverylab::Lab lab;
    QVERIFY(lab.build());
    // en0 plays the Wi-Fi, and it is the primary interface.
    QVERIFY(netlab::addLonelyLink(QStringLiteral("en0")));
    QVERIFY(netlab::ip({"addr", "add", "198.51.100.7/24", "dev", "en0"}));
    // The default route through en0 is what makes en0 the primary interface. The test then expects
    // the view to pick en5 anyway.
    QVERIFY(netlab::ip({"route", "add", "default", "via", "198.51.100.1", "dev", "en0"}));
    QVERIFY(netlab::writeServiceMap({{"en0", "Wi-Fi", "Wi-Fi"}, {"en5", "Ethernet", "Ethernet"}}));

    // The manufacturer database, downloaded as the app does.
    auto vendors = std::make_shared<VendorDatabase>();
    // A local registry server supplies the files the manager downloads into the temporary folder.
    fakes::RegistryServer registry;
    QVERIFY(registry.isListening());
    QTemporaryDir support;
    ManufacturerDatabaseManager manufacturers(vendors, ManufacturerDatabaseManager::defaultFolder(support.path()),
                                              registry.url());
    manufacturers.download();
    // The download runs asynchronously, so the test waits for it for up to 30 s. On failure, the
    // manager's error message, if any, is printed.
    QTRY_VERIFY_WITH_TIMEOUT(!manufacturers.isDownloading(), 30000);
    QVERIFY2(manufacturers.isInstalled(), qPrintable(manufacturers.errorMessage().value_or(QString())));

    const platform::HostPaths hostPaths(QStringLiteral(SONVALE_HOST_ROOT));
    NetworkMonitor monitor;
    // The ARP reader shares vendors with the manager, so the freshly installed database supplies
    // the vendor names in the rows.
    NetworkScanner scanner(SocketProbe(platform::defaultTcpConnector()),
                           ARPReader(std::make_shared<platform::ProcessToolRunner>(hostPaths),
                                     platform::defaultInterfaceAddresses(), MDNSResolver(platform::defaultMulticastDns()),
                                     platform::defaultReverseNames(), vendors));
    // The defaults are kept in memory, and the end of the test reads the saved site back from
    // them.
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    auto links = platform::defaultFieldLinks();
    SiteStore store(defaults, {}, QLocale(), links);
    // The fakes record the copied text and any opened URL, so nothing reaches the desktop.
    auto clipboard = std::make_shared<fakes::FakeClipboard>();
    auto opener = std::make_shared<fakes::FakeUrlOpener>();
    DiscoverView view(&monitor, &scanner, &store, defaults, links, clipboard, opener);
    view.resize(1100, 1000);
    view.show();
    // Waiting for the window to be exposed gives the table real geometry, which the click on the
    // copy cell later relies on.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The wired link, although Wi-Fi is the primary one.
    QCOMPARE(monitor.primaryInterface(), std::optional<QString>("en0"));
    // The view picks the wired link even though the monitor reports en0 as primary.
    QCOMPARE(view.selectedInterfaceName(), QStringLiteral("en5"));
    QCOMPARE(view.networkPicker()->currentText(), QStringLiteral("Ethernet · 192.0.2.10"));
    QCOMPARE(view.rangeStart(), QStringLiteral("192.0.2.1"));
    QCOMPARE(view.rangeEnd(), QStringLiteral("192.0.2.254"));
    QCOMPARE(view.rangeNote()->text(), QStringLiteral("254 IPs"));

    QTest::mouseClick(view.scanButton(), Qt::LeftButton);
    // The click starts the scan at once, before any event loop turn.
    QVERIFY(scanner.isScanning());
    QCOMPARE(view.statusText()->text(), QStringLiteral("Scanning on Ethernet…"));
    // Allows up to 90 s for all 254 probes, including those to the device that drops TCP.
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.isScanning(), 90000);
    QCOMPARE(view.statusText()->text(), QStringLiteral("Complete"));
    QCOMPARE(view.progressCounts()->text(), QStringLiteral("254 / 254"));

    const QList<discoverylab::Device> expected = discoverylab::expectedDevices();
    // Six devices are found, which leaves 254 - 6 = 248 available addresses.
    QCOMPARE(view.resultTabs()->labels(),
             (QStringList{QStringLiteral("Devices (%1)").arg(expected.size()),
                          QStringLiteral("Available IPs (%1)").arg(254 - expected.size())}));
    QAbstractItemModel *rows = view.deviceResults()->table()->model();
    // Rows must follow expectedDevices' ascending order, and a device with no hostname shows
    // "Unknown device".
    QCOMPARE(rows->rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        const discoverylab::Device &device = expected[row];
        QCOMPARE(rows->index(row, Column::addressColumn).data().toString(), device.address);
        QCOMPARE(rows->index(row, Column::macColumn).data().toString(), device.mac);
        QCOMPARE(rows->index(row, Column::vendorColumn).data().toString(), device.manufacturer);
        QCOMPARE(rows->index(row, Column::nameColumn).data().toString(),
                 device.hostname.isEmpty() ? QStringLiteral("Unknown device") : device.hostname);
    }
    // Another device on this machine's own address.
    QVERIFY(!view.conflictCard()->isHidden());
    // The first entry in the conflict card's list must mention the twin's MAC.
    const QString conflict = view.conflictCard()->findChild<QListView *>()->model()->index(0, 0).data().toString();
    QVERIFY2(conflict.contains(discoverylab::conflictMac), qPrintable(conflict));

    // A search narrows the rows; copying the one left puts its five lines
    // on the clipboard.
    DeviceResults *results = view.deviceResults();
    QTest::keyClicks(results->searchField(), QStringLiteral(" cisco "));
    QCOMPARE(rows->rowCount(), 1);
    // The count label shows the filtered rows out of the total, here 1 of 6.
    QCOMPARE(results->findChild<QLabel *>("deviceCount")->text(), QStringLiteral("1 of %1").arg(expected.size()));
    // Lets the table lay out the filtered row before its cell rectangle is read.
    QApplication::processEvents();
    DeviceTable *table = results->table();
    // A click at the centre of row 0's copy cell copies that device's details.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(rows->index(0, Column::copyColumn)).center());
    // Five lines in a fixed order, with the open ports joined by ", ".
    QCOMPARE(clipboard->text, QStringLiteral("IP address: 192.0.2.20\nDevice name: cam-20.local\n"
                                             "Vendor: Cisco Systems, Inc\nMAC address: F4:BD:9E:00:00:20\n"
                                             "Open ports: 22, 80, 8443"));

    // Save Site: the scan is stored with the site.
    QVERIFY(view.saveSiteButton()->isEnabled());
    QTest::mouseClick(view.saveSiteButton(), Qt::LeftButton);
    SaveToSiteSheet *sheet = view.saveSheet();
    QVERIFY(sheet);
    // Not the primary interface: no router is offered.
    QCOMPARE(sheet->routerField()->text(), QStringLiteral("0.0.0.0"));
    sheet->nameField()->setText(QStringLiteral("Lab Hall"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The message counts every saved device, here six.
    QCOMPARE(view.saveMessage(), std::optional<QString>(QStringLiteral("Saved %1 devices to Lab Hall.").arg(expected.size())));

    // The store keeps every site as one JSON array under storageKey; exactly one site is expected.
    const QJsonDocument stored = QJsonDocument::fromJson(defaults->value(SiteStore::storageKey).toByteArray());
    QVERIFY(stored.isArray());
    QCOMPARE(stored.array().size(), 1);
    const QJsonObject site = stored.array().first().toObject();
    QCOMPARE(site.value("name").toString(), QStringLiteral("Lab Hall"));
    QCOMPARE(site.value("scanStart").toString(), QStringLiteral("192.0.2.1"));
    QCOMPARE(site.value("scanEnd").toString(), QStringLiteral("192.0.2.254"));
    QCOMPARE(site.value("address").toString(), QStringLiteral("192.0.2.10"));
    const QJsonArray devices = site.value("discoveredDevices").toArray();
    QCOMPARE(devices.size(), expected.size());
    // Stored devices keep the scan's order, with the MAC in canonical upper case.
    for (int i = 0; i < expected.size(); ++i) {
        const QJsonObject device = devices[i].toObject();
        QCOMPARE(device.value("address").toString(), expected[i].address);
        QCOMPARE(device.value("macAddress").toString(), expected[i].mac);
        QCOMPARE(device.value("manufacturer").toString(), expected[i].manufacturer);
    }
}

// Runs the test with a QApplication, since the view needs widgets.
SONVALE_NET_TEST_MAIN_WITH(QApplication, DiscoverLabTest)
#include "tst_discover_lab.moc"
