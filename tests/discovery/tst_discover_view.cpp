// The Discover workspace on fakes: the interface and range it picks, the
// scan it starts and stops and what it shows meanwhile, the warnings, the
// device table's search, copy and web buttons, the free addresses, clearing,
// and saving to a site.

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "app/SegmentedControl.h"
#include "app/StatusCard.h"
#include "discovery/views/AvailableAddressesPanel.h"
#include "discovery/views/DeviceResults.h"
#include "discovery/views/DeviceResultsModel.h"
#include "discovery/views/DeviceTable.h"
#include "discovery/views/DiscoverView.h"
#include "live-state/NetworkMonitor.h"
#include "sites/SiteStore.h"
#include "sites/views/SaveToSiteSheet.h"

#include "FakeDesktop.h"
#include "FakeNetworkState.h"
#include "FakeScan.h"
#include "MemoryUserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Tab = DiscoverView::ResultTab;
using Kind = platform::FieldLinks::Kind;

namespace {

// Exercises the Discover workspace against fakes for the machine's interfaces, the scanner's
// probes and neighbour table, the user defaults, the clipboard and the URL opener. Rig builds one
// machine and lazily creates a NetworkMonitor, NetworkScanner and SiteStore that every
// DiscoverView made from the same Rig shares, so a second view sees the first view's scan and
// saved choice. Scans run asynchronously: tests wait with waitForScan or QTRY macros, and closing
// the fake neighbour-table reader holds a scan in its identifying step so the in-between state can
// be checked. Small helpers pick interfaces, read a label's tone and click table cells the way a
// user would.
const QString identifyingText = QStringLiteral("Identifying devices (names, vendors, MAC addresses)…");

// A machine with a USB Ethernet adapter (en5, 192.0.2.10/24) and Wi-Fi
// (en0, 198.51.100.7/24, the primary interface), Wi-Fi listed first; a
// segment behind en5 with three devices.
struct Rig {
    // Fake interfaces, hardware ports, link kinds and primary route; tests may change it before
    // start() or later through refresh().
    fakes::FakeNetworkState machine;
    // Fake scan back end: connector hosts with open ports, reverse names, vendor data and
    // neighbour tables per interface.
    fakes::FakeScan scan;
    // Shared by the view and the SiteStore, so tests can read back what either persisted and can
    // make writes fail.
    std::shared_ptr<fakes::MemoryUserDefaults> defaults = std::make_shared<fakes::MemoryUserDefaults>();
    // Records the last copied text and how many copies were made.
    std::shared_ptr<fakes::FakeClipboard> clipboard = std::make_shared<fakes::FakeClipboard>();
    // Records every URL the view asks to open, in order.
    std::shared_ptr<fakes::FakeUrlOpener> opener = std::make_shared<fakes::FakeUrlOpener>();
    // Created on demand by start(), after the constructor's fake setup and any per-test edits.
    std::unique_ptr<NetworkMonitor> monitor;
    std::unique_ptr<NetworkScanner> scanner;
    std::unique_ptr<SiteStore> store;

    // Two interfaces with Wi-Fi listed first; the default pick is still en5, so the view prefers
    // the wired adapter over the primary Wi-Fi.
    Rig()
    {
        // Hardware-port text in blank-line-separated blocks, giving en0 the Wi-Fi port and en5 the
        // USB LAN port.
        machine.setHardwarePorts("Hardware Port: Wi-Fi\nDevice: en0\n\nHardware Port: USB 10/100/1000 LAN\nDevice: en5\n");
        machine.links->kinds.insert("en0", Kind::wifi);
        machine.addInterface("en0", "198.51.100.7");
        machine.addInterface("en5", "192.0.2.10");
        // Wi-Fi is primary with its router, so the Ethernet interface the view defaults to is not
        // the primary one.
        machine.setPrimary("en0", "198.51.100.1");
        // Registers this machine's own address on en5; after the table is read it becomes the
        // fourth device row.
        scan.ownLink("en5", "192.0.2.10", QByteArray::fromHex("001efc00000a"));
        // Vendor data naming the prefixes used by the .20 and .30 MACs, which the Vendor column
        // shows once identification finishes.
        scan.vendors->replace({{"h\nMA-L,002272,American Micro-Fuel Device Corp.,x\nMA-L,00AABB,Beta Devices,x\n", 6}});
        // Three hosts answer probes: .20 with 22, 80 and 443 open, .30 with none, .60 with only
        // 8080.
        scan.connector->addHost("192.0.2.20", {22, 80, 443});
        scan.connector->addHost("192.0.2.30");
        scan.connector->addHost("192.0.2.60", {8080});
        scan.reverse->setName("192.0.2.30", "printer-30.lab.example");
        // The neighbour table lists the own address, .20 and .30 but not .60, so .60's MAC later
        // shows as Unavailable.
        scan.table("en5", "? (192.0.2.10) at 0:1e:fc:0:0:a on en5 ifscope permanent [ethernet]\n"
                          "? (192.0.2.20) at 0:22:72:0:0:20 on en5 ifscope [ethernet]\n"
                          "? (192.0.2.30) at 0:aa:bb:0:0:30 on en5 ifscope [ethernet]\n");
    }

    // Builds the shared services in dependency order; the store gets the same defaults and link
    // info the view receives.
    void start()
    {
        monitor = std::make_unique<NetworkMonitor>(machine.readers());
        // The scanner comes from the fake scan, so it uses the fake connector, resolver, vendors
        // and table readers.
        scanner.reset(scan.scanner());
        store = std::make_unique<SiteStore>(defaults, SiteStore::Clock(), QLocale(), machine.links);
    }

    // Each call makes a new view over the same monitor, scanner and store, standing in for the
    // page being rebuilt or the app restarting.
    std::unique_ptr<DiscoverView> view()
    {
        // Only the first view triggers start(), so later views never replace the running scanner
        // or its results.
        if (!monitor)
            start();
        return std::make_unique<DiscoverView>(monitor.get(), scanner.get(), store.get(), defaults, machine.links,
                                              clipboard, opener);
    }

    // Edits the fake machine and then refreshes the monitor, which is what makes open views react;
    // editing alone would not be seen.
    void refresh(const std::function<void(fakes::FakeNetworkState &)> &change)
    {
        change(machine);
        monitor->refresh();
    }
};

// True once the scanner stops; false after the 20-second timeout, which callers pass to QVERIFY.
bool waitForScan(NetworkScanner &scanner)
{
    return QTest::qWaitFor([&] { return !scanner.isScanning(); }, 20000);
}

// Label tones are carried as a dynamic "tone" property rather than as text.
QString statusTone(const DiscoverView &view)
{
    return view.statusText()->property("tone").toString();
}

// Picks an interface the way the engineer does.
void pick(DiscoverView &view, const QString &name)
{
    // Entries carry the interface name as item data, so lookup is by name, not by the visible
    // text.
    QComboBox *picker = view.networkPicker();
    const int index = picker->findData(name);
    QVERIFY(index >= 0);
    // Setting the index alone would not emit activated, the signal that marks a choice as the
    // user's, so the helper emits it by hand.
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

// Indexes the table's own model, which is the filtered view the user sees (rowMenuCopies depends
// on this).
QModelIndex tableIndex(DiscoverView &view, int row, int column)
{
    QAbstractItemModel *model = view.deviceResults()->table()->model();
    return model->index(row, column);
}

// Clicks the centre of one cell; the table must be laid out and shown for visualRect to point at
// the cell.
void clickCell(DiscoverView &view, int row, int column)
{
    DeviceTable *table = view.deviceResults()->table();
    const QRect cell = table->visualRect(tableIndex(view, row, column));
    // Item views take mouse input on their viewport, not on the table widget itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// Every slot builds its own Rig, so no fake state, default or scan carries over between tests.
class DiscoverViewTest : public QObject {
    Q_OBJECT
private slots:
    // Each _data slot feeds rows to the test slot of the same name, which QTest runs once per row.
    void defaultInterface_data();
    void defaultInterface();
    void choiceSurvivesRestartsAndAbsence();
    void refreshKeepsTypedRange();
    void fillRange_data();
    void fillRange();
    void rangeValidation_data();
    void rangeValidation();
    void scanFromStartToFinish();
    void stoppedScan();
    void nothingAnswers();
    void clearAfterConfirmation();
    void comingBackDuringScan();
    void newScanShowsDevices();
    void warningCards();
    void searchInTheTable();
    void copyAndWebButtons();
    void copiedMarkMoves();
    void rowMenuCopies();
    void availableAddresses();
    void saveToSite();
    void saveWithoutDevices();
    void saveThatIsNotStored();
};

// Rows list interfaces in order with their hardware port and give the primary name, which may be
// empty or an unlisted interface.
void DiscoverViewTest::defaultInterface_data()
{
    QTest::addColumn<QStringList>("names");      // listed interfaces, each "name port" (port "-" for none)
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("expected");
    QTest::newRow("adapter over primary Wi-Fi") << QStringList{"en0 Wi-Fi", "en5 Ethernet"} << "en0" << "en5";
    QTest::newRow("only Wi-Fi, primary listed") << QStringList{"en0 Wi-Fi", "en1 Wi-Fi"} << "en1" << "en1";
    QTest::newRow("only Wi-Fi, no primary") << QStringList{"en0 Wi-Fi", "en1 Wi-Fi"} << "" << "en0";
    QTest::newRow("only Wi-Fi, primary not listed") << QStringList{"en0 Wi-Fi", "en1 Wi-Fi"} << "en9" << "en0";
    // Neither interface has a port line, and the Rig still marks en0 as Wi-Fi in its link kinds,
    // so en7 wins even though en0 is primary.
    QTest::newRow("en0 without a port is Wi-Fi") << QStringList{"en0 -", "en7 -"} << "en0" << "en7";
}

void DiscoverViewTest::defaultInterface()
{
    QFETCH(QStringList, names);
    QFETCH(QString, primary);
    QFETCH(QString, expected);
    Rig rig;
    rig.machine.addresses->list.clear();
    QByteArray ports;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i].section(' ', 0, 0);
        const QString port = names[i].section(' ', 1);
        rig.machine.addInterface(name, QStringLiteral("192.0.%1.20").arg(i + 2));
        if (port != "-")
            ports += "Hardware Port: " + port.toUtf8() + "\nDevice: " + name.toUtf8() + "\n\n";
    }
    rig.machine.setHardwarePorts(ports);
    // Clears the fake store's values before the row's primary is set, so the Rig's en0 primary
    // does not carry into rows with none.
    rig.machine.store->values.clear();
    if (!primary.isEmpty())
        rig.machine.setPrimary(primary);
    auto view = rig.view();
    QCOMPARE(view->selectedInterfaceName(), expected);
    // An automatic pick is still written to the defaults under interfaceKey, but without the
    // user-selected flag.
    QVERIFY(!view->userSelectedNetwork());
    QCOMPARE(rig.defaults->value(DiscoverView::interfaceKey).toString(), expected);
    // The range comes from the chosen interface's /24.
    const QString prefix = view->selectedInterface()->address.section('.', 0, 2);
    QCOMPARE(view->rangeStart(), prefix + ".1");
    QCOMPARE(view->rangeEnd(), prefix + ".254");
    QCOMPARE(view->networkPicker()->currentData().toString(), expected);
}

// The first view lives in its own block so it is destroyed before the check that the user choice
// reached the defaults.
void DiscoverViewTest::choiceSurvivesRestartsAndAbsence()
{
    Rig rig;
    {
        auto view = rig.view();
        QCOMPARE(view->selectedInterfaceName(), QStringLiteral("en5"));
        // In the monitor's order: wired first.
        QCOMPARE(view->networkPicker()->itemText(0), QStringLiteral("Ethernet · 192.0.2.10"));
        QCOMPARE(view->networkPicker()->itemText(1), QStringLiteral("Wi-Fi · 198.51.100.7"));
        // A user pick of en0 both marks the choice as the user's and refills the range from
        // Wi-Fi's /24.
        pick(*view, "en0");
        QVERIFY(view->userSelectedNetwork());
        QCOMPARE(view->rangeStart(), QStringLiteral("198.51.100.1"));
        QCOMPARE(view->rangeEnd(), QStringLiteral("198.51.100.254"));
    }
    QCOMPARE(rig.defaults->value(DiscoverView::userSelectedKey).toBool(), true);
    // A new page (and a restart, which reads the same defaults) keeps it.
    auto view = rig.view();
    QCOMPARE(view->selectedInterfaceName(), QStringLiteral("en0"));
    QVERIFY(view->userSelectedNetwork());

    // Wi-Fi goes away: the default stands in, the flag stays.
    rig.refresh([](fakes::FakeNetworkState &m) { m.addresses->list.removeFirst(); });
    QCOMPARE(view->selectedInterfaceName(), QStringLiteral("en5"));
    QCOMPARE(view->rangeStart(), QStringLiteral("192.0.2.1"));
    QVERIFY(view->userSelectedNetwork());
    // When Wi-Fi returns, the replacement is kept like a choice.
    rig.refresh([](fakes::FakeNetworkState &m) { m.addInterface("en0", "198.51.100.7"); });
    QCOMPARE(view->selectedInterfaceName(), QStringLiteral("en5"));
    QCOMPARE(view->networkPicker()->count(), 2);
}

void DiscoverViewTest::refreshKeepsTypedRange()
{
    Rig rig;
    auto view = rig.view();
    view->rangeStartField()->setText("192.0.2.100");
    view->rangeEndField()->setText("192.0.2.120");
    // Counts activated emissions, which must stay at zero because a refresh must not look like a
    // user pick.
    QSignalSpy activated(view->networkPicker(), &QComboBox::activated);
    // The same list again, then a longer one: the typed range stays and the
    // choice is still not the engineer's.
    rig.monitor->refresh();
    rig.refresh([](fakes::FakeNetworkState &m) { m.addInterface("en6", "203.0.113.5"); });
    QCOMPARE(view->networkPicker()->count(), 3);
    QCOMPARE(activated.count(), 0);
    QVERIFY(!view->userSelectedNetwork());
    QCOMPARE(view->selectedInterfaceName(), QStringLiteral("en5"));
    QCOMPARE(view->rangeStart(), QStringLiteral("192.0.2.100"));
    QCOMPARE(view->rangeEnd(), QStringLiteral("192.0.2.120"));
    // The automatic choice never writes the user-selected key, not even after refreshes.
    QVERIFY(!rig.defaults->contains(DiscoverView::userSelectedKey));
    QCOMPARE(view->rangeNote()->text(), QStringLiteral("21 IPs"));
}

// Expected ranges skip the network and broadcast addresses where the prefix has them.
void DiscoverViewTest::fillRange_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("/24") << "192.168.1.20" << "255.255.255.0" << "192.168.1.1" << "192.168.1.254";
    // A /16 holds far more than 1,024 addresses, and the expected range is the address's own /24
    // instead.
    QTest::newRow("/16") << "172.16.9.20" << "255.255.0.0" << "172.16.9.1" << "172.16.9.254";
    QTest::newRow("/22") << "10.1.6.20" << "255.255.252.0" << "10.1.4.1" << "10.1.7.254";
    // A /31 has no network or broadcast address to skip, so both addresses are kept; a /32 is the
    // address alone.
    QTest::newRow("/31") << "10.1.6.20" << "255.255.255.254" << "10.1.6.20" << "10.1.6.21";
    QTest::newRow("/32") << "10.1.6.20" << "255.255.255.255" << "10.1.6.20" << "10.1.6.20";
}

void DiscoverViewTest::fillRange()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, start);
    QFETCH(QString, end);
    Rig rig;
    // A single interface with the row's address and mask, replacing the Rig's two.
    rig.machine.addresses->list = {fakes::addressEntry("en5", address, mask)};
    auto view = rig.view();
    QCOMPARE(view->rangeStart(), start);
    QCOMPARE(view->rangeEnd(), end);
    // After the start field is emptied, the fill button restores the same start the view chose
    // when it opened.
    view->rangeStartField()->clear();
    QTest::mouseClick(view->fillRangeButton(), Qt::LeftButton);
    QCOMPARE(view->rangeStart(), start);
    QCOMPARE(view->fillRangeButton()->toolTip(), QStringLiteral("Use the selected network’s full range"));
}

void DiscoverViewTest::rangeValidation_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("note");
    // Surrounding spaces, tabs and newlines are ignored when the range is read.
    QTest::newRow("spaces around") << "  192.0.2.1 " << "\t192.0.2.254\n" << "254 IPs";
    // A one-address range is valid, and the note keeps the plain "IPs" form even for a count of
    // one.
    QTest::newRow("one address") << "192.0.2.9" << "192.0.2.9" << "1 IPs";
    QTest::newRow("1,024") << "10.0.0.0" << "10.0.3.255" << "1024 IPs";
    QTest::newRow("1,025") << "10.0.0.0" << "10.0.4.0" << "Enter a valid range (up to 1,024 IPs)";
    QTest::newRow("start above end") << "192.0.2.9" << "192.0.2.8" << "Enter a valid range (up to 1,024 IPs)";
    QTest::newRow("not an address") << "192.0.2" << "192.0.2.8" << "Enter a valid range (up to 1,024 IPs)";
    QTest::newRow("empty") << "" << "" << "Enter a valid range (up to 1,024 IPs)";
}

void DiscoverViewTest::rangeValidation()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, note);
    Rig rig;
    auto view = rig.view();
    view->rangeStartField()->setText(start);
    view->rangeEndField()->setText(end);
    QCOMPARE(view->rangeNote()->text(), note);
    // Valid rows are those whose note is a count; this decides both the Scan button state and the
    // note's tone.
    const bool valid = note.endsWith("IPs") && !note.startsWith("Enter");
    QCOMPARE(view->scanButton()->isEnabled(), valid);
    QCOMPARE(view->rangeNote()->property("tone").toString(), valid ? QStringLiteral("muted") : QStringLiteral("orange"));

    // Without an interface, Scan is off and the note shows only a count.
    rig.refresh([](fakes::FakeNetworkState &m) { m.addresses->list.clear(); });
    QVERIFY(!view->selectedInterface());
    QVERIFY(!view->scanButton()->isEnabled());
    QCOMPARE(view->rangeNote()->text(), valid ? note : QString());
}

void DiscoverViewTest::scanFromStartToFinish()
{
    Rig rig;
    auto view = rig.view();
    QCOMPARE(view->emptyCard()->title(), QStringLiteral("Ready to scan"));
    QVERIFY(view->statusRow()->isHidden());
    QVERIFY(view->clearButton()->isHidden());
    QVERIFY(!view->saveSiteButton()->isEnabled());
    view->rangeStartField()->setText("192.0.2.1");
    view->rangeEndField()->setText("192.0.2.254");

    // A closed neighbour-table reader holds the scan after probing, so the states before
    // identification finishes can be checked.
    rig.scan.arp->close(); // identification waits
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(rig.scanner->isScanning());
    QVERIFY(view->scanButton()->isHidden());
    QVERIFY(!view->stopButton()->isHidden());
    QVERIFY(!view->clearButton()->isHidden());
    // Clear is shown while scanning but disabled until the scan stops.
    QVERIFY(!view->clearButton()->isEnabled());
    QVERIFY(!view->saveSiteButton()->isEnabled());
    QVERIFY(!view->statusRow()->isHidden());
    QCOMPARE(view->statusText()->text(), QStringLiteral("Scanning on Ethernet…"));
    QCOMPARE(statusTone(*view), QStringLiteral("blue"));

    // Every address probed, the neighbour table not read yet.
    QTRY_COMPARE_WITH_TIMEOUT(rig.scanner->completedHosts(), 254, 20000);
    QTRY_COMPARE(rig.scan.arp->waiting(), 1);
    QCOMPARE(view->progressCounts()->text(), QStringLiteral("254 / 254"));
    QCOMPARE(view->statusText()->text(), identifyingText);
    QCOMPARE(view->progressBar()->value(), 1000);
    // During identification only the three connector hosts are listed; the own address, which no
    // connector host answers for, is not yet a row.
    QCOMPARE(view->resultTabs()->labels()[0], QStringLiteral("Devices (3)"));
    // Available addresses stay at zero until the scan completes.
    QCOMPARE(view->resultTabs()->labels()[1], QStringLiteral("Available IPs (0)"));
    QVERIFY(view->deviceResults()->isVisible() || view->deviceResults()->isVisibleTo(view.get()));
    QAbstractItemModel *rows = view->deviceResults()->table()->model();
    QCOMPARE(rows->rowCount(), 3);
    // Names and MACs show placeholders until the table is read; open ports are already known, as
    // on row 2 (.60).
    QCOMPARE(rows->index(0, DeviceResultsModel::nameColumn).data().toString(), QStringLiteral("Identifying…"));
    QCOMPARE(rows->index(0, DeviceResultsModel::macColumn).data().toString(), QStringLiteral("…"));
    QCOMPARE(rows->index(2, DeviceResultsModel::statusColumn).data().toString(), QStringLiteral("Ports 8080"));

    // Opening the reader lets the blocked read return and the scan finish.
    rig.scan.arp->open();
    QVERIFY(waitForScan(*rig.scanner));
    QCOMPARE(view->statusText()->text(), QStringLiteral("Complete"));
    QCOMPARE(statusTone(*view), QStringLiteral("green"));
    // After the table read, row 0 is the own address, then .20, .30 and .60; .60 has no table
    // entry so its MAC is Unavailable.
    QCOMPARE(rows->rowCount(), 4); // this Mac's own entry joins from the table
    QCOMPARE(rows->index(1, DeviceResultsModel::nameColumn).data().toString(), QStringLiteral("Unknown device"));
    QCOMPARE(rows->index(1, DeviceResultsModel::vendorColumn).data().toString(),
             QStringLiteral("American Micro-Fuel Device Corp."));
    QCOMPARE(rows->index(2, DeviceResultsModel::nameColumn).data().toString(), QStringLiteral("printer-30.lab.example"));
    QCOMPARE(rows->index(2, DeviceResultsModel::vendorColumn).data().toString(), QStringLiteral("Beta Devices"));
    QCOMPARE(rows->index(3, DeviceResultsModel::nameColumn).data().toString(), QStringLiteral("Unknown device"));
    QCOMPARE(rows->index(3, DeviceResultsModel::macColumn).data().toString(), QStringLiteral("Unavailable"));
    QCOMPARE(view->resultTabs()->labels()[0], QStringLiteral("Devices (4)"));
    // 254 addresses in range minus 4 devices found leaves 250 available.
    QCOMPARE(view->resultTabs()->labels()[1], QStringLiteral("Available IPs (250)"));
    QVERIFY(!view->scanButton()->isHidden());
    QVERIFY(view->stopButton()->isHidden());
    QVERIFY(view->clearButton()->isEnabled());
    QVERIFY(view->saveSiteButton()->isEnabled());
    QCOMPARE(view->saveSiteButton()->toolTip(), QStringLiteral("Save the devices and this Mac’s IP to a site"));
    QVERIFY(!view->lastScanLabel()->isHidden());
    QCOMPARE(view->lastScanLabel()->text(), QStringLiteral("Last scan on Ethernet · 192.0.2.10"));
    // The count label shows visible rows of all rows; with no search it is 4 of 4.
    QCOMPARE(view->deviceResults()->findChild<QLabel *>("deviceCount")->text(), QStringLiteral("4 of 4"));
}

void DiscoverViewTest::stoppedScan()
{
    Rig rig;
    // Slows each connection attempt so the Stop click lands while the scan is still probing.
    rig.scan.connector->delayMs = 30;
    auto view = rig.view();
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QTRY_VERIFY(rig.scanner->completedHosts() > 0);
    QTest::mouseClick(view->stopButton(), Qt::LeftButton);
    // Stopping ends the scan at once; the test checks it without waiting.
    QVERIFY(!rig.scanner->isScanning());
    QCOMPARE(view->statusText()->text(), QStringLiteral("Stopped"));
    QCOMPARE(statusTone(*view), QStringLiteral("orange"));
    QVERIFY(!view->saveSiteButton()->isEnabled());
    QCOMPARE(view->saveSiteButton()->toolTip(),
             QStringLiteral("This scan was stopped early. Run a complete scan to save the site."));
    QVERIFY(view->clearButton()->isEnabled());
    // A stopped scan reports no available addresses, since unprobed addresses cannot be counted as
    // free.
    QCOMPARE(view->resultTabs()->labels()[1], QStringLiteral("Available IPs (0)"));
    view->setResultTab(Tab::available);
    QVERIFY(!view->availableAddressesPanel()->copyButton()->isEnabled());
    QVERIFY(view->availableAddressesPanel()->grid()->isHidden());
}

void DiscoverViewTest::nothingAnswers()
{
    Rig rig;
    auto view = rig.view();
    view->rangeStartField()->setText("192.0.2.100");
    view->rangeEndField()->setText("192.0.2.110");
    rig.scan.arp->close();
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QTRY_COMPARE(rig.scan.arp->waiting(), 1);
    // Probed, nothing found, still running: still ready to scan.
    QCOMPARE(view->emptyCard()->title(), QStringLiteral("Ready to scan"));
    rig.scan.arp->open();
    QVERIFY(waitForScan(*rig.scanner));
    QCOMPARE(view->emptyCard()->title(), QStringLiteral("No devices responded"));
    QCOMPARE(view->emptyCard()->findChild<QLabel *>("emptyMessage")->text(),
             QStringLiteral("No device answered within the selected range."));
    QCOMPARE(view->statusText()->text(), QStringLiteral("Complete"));
    QCOMPARE(view->resultTabs()->labels()[0], QStringLiteral("Devices (0)"));
    QCOMPARE(view->resultTabs()->labels()[1], QStringLiteral("Available IPs (11)"));
}

void DiscoverViewTest::clearAfterConfirmation()
{
    Rig rig;
    auto view = rig.view();
    // The window is shown so the confirmation box can become visible and receive keys.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));

    // Escape, and Return, keep everything.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        QTest::mouseClick(view->clearButton(), Qt::LeftButton);
        QMessageBox *box = view->clearConfirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Clear the current scan?"));
        QCOMPARE(box->informativeText(), QStringLiteral("This removes the current device list and scan results from "
                                                        "Sonvale. Saved Sites are unchanged."));
        QTRY_VERIFY(box->isVisible());
        QTest::keyClick(box, key);
        // The view's pointer to the box clears once the box closes, so each pass opens a fresh
        // one.
        QTRY_VERIFY(!view->clearConfirmation());
        QVERIFY(rig.scanner->lastPlan());
        QCOMPARE(rig.scanner->devices().size(), 4);
    }

    view->setResultTab(Tab::available);
    QTest::mouseClick(view->clearButton(), Qt::LeftButton);
    QMessageBox *box = view->clearConfirmation();
    QTRY_VERIFY(box && box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Clear the current scan?"));
    // Only the named confirm button clears; it drops the scan plan, hides the status row and
    // returns to the Devices tab with zero counts.
    QTest::mouseClick(box->findChild<QPushButton *>("confirmClearButton"), Qt::LeftButton);
    QVERIFY(!rig.scanner->lastPlan());
    QVERIFY(view->clearButton()->isHidden());
    QVERIFY(view->statusRow()->isHidden());
    QCOMPARE(view->resultTab(), Tab::devices);
    QCOMPARE(view->emptyCard()->title(), QStringLiteral("Ready to scan"));
    QCOMPARE(view->resultTabs()->labels(), (QStringList{"Devices (0)", "Available IPs (0)"}));
}

void DiscoverViewTest::comingBackDuringScan()
{
    Rig rig;
    auto first = rig.view();
    first->rangeStartField()->setText("192.0.2.1");
    first->rangeEndField()->setText("192.0.2.40");
    // The scan is left blocked in its table read so it is still running when the first view is
    // destroyed.
    rig.scan.arp->close();
    QTest::mouseClick(first->scanButton(), Qt::LeftButton);
    // Destroying the view does not stop the scan, which belongs to the shared scanner.
    first.reset();
    // A new page (another workspace was shown meanwhile) shows the running
    // scan's range and progress.
    auto view = rig.view();
    QCOMPARE(view->rangeStart(), QStringLiteral("192.0.2.1"));
    QCOMPARE(view->rangeEnd(), QStringLiteral("192.0.2.40"));
    QVERIFY(!view->statusRow()->isHidden());
    QVERIFY(!view->stopButton()->isHidden());
    rig.scan.arp->open();
    QVERIFY(waitForScan(*rig.scanner));
    // The range .1 to .40 holds the own address, .20 and .30, but not .60, giving 3 rows.
    QCOMPARE(view->deviceResults()->table()->model()->rowCount(), 3);
}

void DiscoverViewTest::newScanShowsDevices()
{
    Rig rig;
    auto view = rig.view();
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    view->setResultTab(Tab::available);
    QCOMPARE(view->resultTabs()->currentIndex(), 1);
    // Starting a new scan switches back to the Devices tab at once, before the scan finishes.
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QCOMPARE(view->resultTab(), Tab::devices);
    QCOMPARE(view->resultTabs()->currentIndex(), 0);
    // Waiting lets the second scan end before the Rig and its scanner are destroyed.
    QVERIFY(waitForScan(*rig.scanner));
}

void DiscoverViewTest::warningCards()
{
    Rig rig;
    // Two MACs for .20; another device on this Mac's own address.
    rig.scan.table("en5", "? (192.0.2.10) at 0:1e:fc:0:0:a on en5 ifscope permanent [ethernet]\n"
                          "? (192.0.2.10) at 0:22:72:0:0:10 on en5 ifscope [ethernet]\n"
                          "? (192.0.2.20) at 0:22:72:0:0:20 on en5 ifscope [ethernet]\n"
                          "? (192.0.2.20) at 0:aa:bb:0:0:21 on en5 ifscope [ethernet]\n"
                          "? (192.0.2.9) at 0:aa:bb:0:0:9 on en5 ifscope [ethernet]\n"
                          "? (192.0.2.9) at 0:aa:bb:0:0:19 on en5 ifscope [ethernet]\n");
    auto view = rig.view();
    QVERIFY(view->conflictCard()->isHidden());
    QVERIFY(view->duplicateCard()->isHidden());
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    QVERIFY(!view->conflictCard()->isHidden());
    QCOMPARE(view->conflictCard()->title(), QStringLiteral("This Mac has an IP conflict"));
    QCOMPARE(view->conflictCard()->icon(), QStringLiteral("exclamationmark.octagon.fill"));
    QCOMPARE(view->conflictCard()->statusColor(), AppTheme::red());
    auto *conflicts = view->conflictCard()->findChild<QListView *>();
    QCOMPARE(conflicts->model()->rowCount(), 1);
    QCOMPARE(conflicts->model()->index(0, 0).data().toString(),
             QStringLiteral("192.0.2.10 Conflicting device: 00:22:72:00:00:10 Resolve before continuing"));
    QVERIFY(!view->duplicateCard()->isHidden());
    QCOMPARE(view->duplicateCard()->statusColor(), AppTheme::orange());
    auto *duplicates = view->duplicateCard()->findChild<QListView *>();
    // Text order: 192.0.2.20 before 192.0.2.9.
    QCOMPARE(duplicates->model()->rowCount(), 2);
    QCOMPARE(duplicates->model()->index(0, 0).data().toString(),
             QStringLiteral("192.0.2.20 00:22:72:00:00:20 · 00:AA:BB:00:00:21"));
    QCOMPARE(duplicates->model()->index(1, 0).data().toString(),
             QStringLiteral("192.0.2.9 00:AA:BB:00:00:09 · 00:AA:BB:00:00:19"));
    // The MAC addresses can be copied.
    duplicates->selectionModel()->select(duplicates->model()->index(1, 0), QItemSelectionModel::Select);
    duplicates->actions().first()->trigger();
    QCOMPARE(rig.clipboard->text, QStringLiteral("00:AA:BB:00:00:09 · 00:AA:BB:00:00:19"));
}

void DiscoverViewTest::searchInTheTable()
{
    Rig rig;
    auto view = rig.view();
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    DeviceResults *results = view->deviceResults();
    auto *count = results->findChild<QLabel *>("deviceCount");
    auto *noMatch = results->findChild<QLabel *>("noMatchText");
    // Typed search is trimmed, and "beta" matches the vendor Beta Devices, leaving only .30.
    QTest::keyClicks(results->searchField(), "  beta ");
    QCOMPARE(count->text(), QStringLiteral("1 of 4"));
    QCOMPARE(results->table()->model()->index(0, DeviceResultsModel::addressColumn).data().toString(),
             QStringLiteral("192.0.2.30"));
    // A search of only spaces counts as empty and shows every row.
    results->searchField()->setText("   ");
    QCOMPARE(count->text(), QStringLiteral("4 of 4"));
    QVERIFY(noMatch->isHidden() || !noMatch->isVisibleTo(view.get()));
    results->searchField()->setText(" nothing here ");
    QCOMPARE(count->text(), QStringLiteral("0 of 4"));
    QVERIFY(noMatch->isVisibleTo(view.get()));
    // The no-match message quotes the text as typed, spaces kept, and uses plain text so the typed
    // text is not read as markup.
    QCOMPARE(noMatch->text(), QStringLiteral("No devices match “ nothing here ”."));
    QCOMPARE(noMatch->textFormat(), Qt::PlainText);
    // Leaving for the other tab and back starts with an empty search.
    view->setResultTab(Tab::available);
    view->setResultTab(Tab::devices);
    QCOMPARE(results->searchText(), QString());
    QCOMPARE(count->text(), QStringLiteral("4 of 4"));
}

void DiscoverViewTest::copyAndWebButtons()
{
    Rig rig;
    auto view = rig.view();
    // A fixed size and a shown window give cells real rectangles for clickCell.
    view->resize(1100, 900);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    // Processes pending events so the table has laid out the new rows before cells are clicked.
    QApplication::processEvents();

    // Row 1 is 192.0.2.20 (22, 80, 443): https without a port.
    clickCell(*view, 1, DeviceResultsModel::webColumn);
    // With 443 open the link uses https and leaves the port off.
    QCOMPARE(rig.opener->opened, (QList<QUrl>{QUrl("https://192.0.2.20")}));
    // Row 3 is 192.0.2.60 (8080 only).
    clickCell(*view, 3, DeviceResultsModel::webColumn);
    // With only 8080 open the link is http with the port written out.
    QCOMPARE(rig.opener->opened.last(), QUrl("http://192.0.2.60:8080"));
    // Row 2 (no open port) has no web button; its copy button keeps its place.
    clickCell(*view, 2, DeviceResultsModel::webColumn);
    // Clicking where .30's web button would be opens nothing, and its cell has no symbol.
    QCOMPARE(rig.opener->opened.size(), 2);
    QCOMPARE(tableIndex(*view, 2, DeviceResultsModel::webColumn).data(DeviceResultsModel::SymbolRole).toString(),
             QString());
    // The copy buttons of rows with and without a web button line up.
    DeviceTable *table = view->deviceResults()->table();
    // Both rows' copy buttons start at the same x, and the web button sits wholly to the left of
    // the copy button.
    QCOMPARE(table->visualRect(tableIndex(*view, 2, DeviceResultsModel::copyColumn)).left(),
             table->visualRect(tableIndex(*view, 1, DeviceResultsModel::copyColumn)).left());
    QVERIFY(table->visualRect(tableIndex(*view, 1, DeviceResultsModel::webColumn)).right()
            < table->visualRect(tableIndex(*view, 1, DeviceResultsModel::copyColumn)).left());

    clickCell(*view, 2, DeviceResultsModel::copyColumn);
    // The copied details list address, name, vendor, MAC and ports, with "None detected" when no
    // port is open.
    QCOMPARE(rig.clipboard->text, QStringLiteral("IP address: 192.0.2.30\nDevice name: printer-30.lab.example\n"
                                                 "Vendor: Beta Devices\nMAC address: 00:AA:BB:00:00:30\n"
                                                 "Open ports: None detected"));
    QCOMPARE(tableIndex(*view, 2, DeviceResultsModel::copyColumn).data(DeviceResultsModel::SymbolRole).toString(),
             QStringLiteral("checkmark"));
    // The copied mark is kept by device address.
    QCOMPARE(view->deviceResults()->copiedDeviceID(), std::optional<QString>("192.0.2.30"));
}

void DiscoverViewTest::copiedMarkMoves()
{
    Rig rig;
    auto view = rig.view();
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    DeviceResults *results = view->deviceResults();
    const QList<ScannedDevice> devices = rig.scanner->devices();
    // Copies .20, then .30 800 ms later.
    results->copy(devices[1]);
    QTest::qWait(800);
    results->copy(devices[2]);
    // A's reset comes and goes; B keeps its mark.
    QTest::qWait(900);
    QCOMPARE(results->copiedDeviceID(), std::optional<QString>(devices[2].address));
    QTRY_COMPARE_WITH_TIMEOUT(results->copiedDeviceID(), std::nullopt, 1500);
    QCOMPARE(tableIndex(*view, 2, DeviceResultsModel::copyColumn).data(DeviceResultsModel::SymbolRole).toString(),
             QStringLiteral("doc.on.doc"));
    // Two copies reached the clipboard, one per call.
    QCOMPARE(rig.clipboard->copies, 2);
}

void DiscoverViewTest::rowMenuCopies()
{
    Rig rig;
    auto view = rig.view();
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    DeviceTable *table = view->deviceResults()->table();
    // A filtered table: the menu copies the row shown, not the row behind it.
    view->deviceResults()->searchField()->setText("60");
    // The menu is made with no parent and owned by the unique_ptr, so it is freed when the test
    // ends.
    std::unique_ptr<QMenu> menu(table->rowMenu(table->model()->index(0, DeviceResultsModel::nameColumn), nullptr));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Copy Device Details"));
    menu->actions()[0]->trigger();
    QVERIFY(rig.clipboard->text.startsWith(QStringLiteral("IP address: 192.0.2.60\n")));
    QVERIFY(rig.clipboard->text.endsWith(QStringLiteral("Open ports: 8080")));
}

void DiscoverViewTest::availableAddresses()
{
    Rig rig;
    auto view = rig.view();
    view->rangeStartField()->setText("192.0.2.20");
    view->rangeEndField()->setText("192.0.2.31");
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    view->setResultTab(Tab::available);
    QVERIFY(view->availableCard()->isVisibleTo(view.get()));
    QCOMPARE(view->availableCard()->title(), QStringLiteral("Likely available IP addresses"));
    AvailableAddressesPanel *panel = view->availableAddressesPanel();
    QCOMPARE(panel->findChild<QLabel *>("availableCount")->text(), QStringLiteral("10 addresses gave no response"));
    QVERIFY(panel->copyButton()->isEnabled());
    QTest::mouseClick(panel->copyButton(), Qt::LeftButton);
    QCOMPARE(rig.clipboard->text.split('\n').size(), 10);
    QVERIFY(rig.clipboard->text.startsWith(QStringLiteral("192.0.2.21\n192.0.2.22\n")));
    // The copied list is one address per line with no trailing newline, skipping .30.
    QVERIFY(rig.clipboard->text.endsWith(QStringLiteral("192.0.2.29\n192.0.2.31")));
    QCOMPARE(panel->grid()->model()->rowCount(), 10);
}

void DiscoverViewTest::saveToSite()
{
    Rig rig;
    // Ethernet is the primary interface here, with a router.
    rig.machine.setPrimary("en5", "192.0.2.1");
    auto view = rig.view();
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    QTest::mouseClick(view->saveSiteButton(), Qt::LeftButton);
    SaveToSiteSheet *sheet = view->saveSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->asksForIP());
    QCOMPARE(sheet->addressField()->text(), QStringLiteral("192.0.2.10"));
    // The mask comes from en5's /24.
    QCOMPARE(sheet->subnetMaskField()->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(sheet->routerField()->text(), QStringLiteral("192.0.2.1"));
    const QString summary = [&] {
        QStringList texts;
        for (const QLabel *label : sheet->findChildren<QLabel *>())
            texts << label->text();
        return texts.join('|');
    }();
    // The sheet's labels are joined into one string, shown on failure, to check the interface,
    // range and device count appear somewhere.
    QVERIFY2(summary.contains("Scanned on") && summary.contains("Ethernet · 192.0.2.10"), qPrintable(summary));
    QVERIFY(summary.contains("192.0.2.1 – 192.0.2.254"));
    QVERIFY(summary.contains("Devices found"));

    sheet->nameField()->setText("Main Hall");
    sheet->save();
    QVERIFY(!view->saveSheet());
    QCOMPARE(view->saveMessage(), std::optional<QString>("Saved 4 devices to Main Hall."));
    QVERIFY(view->saveMessageLabel()->isVisibleTo(view.get()));
    QCOMPARE(view->saveMessageLabel()->tone(), QStringLiteral("green"));
    QCOMPARE(rig.store->sites().size(), 1);
    const SiteProfile &site = rig.store->sites().first();
    QCOMPARE(site.name, QStringLiteral("Main Hall"));
    QCOMPARE(site.discoveredDevices.value_or(QList<SiteDevice>()).size(), 4);
    QCOMPARE(site.scanStart, std::optional<QString>("192.0.2.1"));
    // The record keeps the scan's start address and the router taken from the sheet.
    QCOMPARE(site.router, QStringLiteral("192.0.2.1"));
    // Stored for real: the defaults hold the record.
    QVERIFY(rig.defaults->value(SiteStore::storageKey).toByteArray().contains("Main Hall"));

    // One device: singular. A new scan keeps the message.
    rig.scan.connector = std::make_shared<fakes::FakeTcpConnector>();
    view->rangeStartField()->setText("192.0.2.20");
    view->rangeEndField()->setText("192.0.2.20");
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    // Starting a scan does not clear the last save message.
    QCOMPARE(view->saveMessage(), std::optional<QString>("Saved 4 devices to Main Hall."));
    QVERIFY(waitForScan(*rig.scanner));
    QCOMPARE(rig.scanner->devices().size(), 1);
    QTest::mouseClick(view->saveSiteButton(), Qt::LeftButton);
    QComboBox *sites = view->saveSheet()->sitePicker();
    // The last entry in the site picker is chosen, and activated is emitted by hand as a user pick
    // would.
    sites->setCurrentIndex(sites->count() - 1);
    emit sites->activated(sites->count() - 1);
    QVERIFY(view->saveSheet()->selectedSite());
    view->saveSheet()->save();
    // A single device gives the singular "1 device".
    QCOMPARE(view->saveMessage(), std::optional<QString>("Saved 1 device to Main Hall."));
}

void DiscoverViewTest::saveWithoutDevices()
{
    Rig rig;
    auto view = rig.view();
    view->rangeStartField()->setText("192.0.2.100");
    view->rangeEndField()->setText("192.0.2.101");
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    QCOMPARE(view->statusText()->text(), QStringLiteral("Complete"));
    // A complete scan can be saved even when it found no devices.
    QVERIFY(view->saveSiteButton()->isEnabled());
    QTest::mouseClick(view->saveSiteButton(), Qt::LeftButton);
    // Not the primary interface: the router starts as 0.0.0.0.
    QCOMPARE(view->saveSheet()->routerField()->text(), QStringLiteral("0.0.0.0"));
    view->saveSheet()->nameField()->setText("Foyer");
    view->saveSheet()->save();
    QCOMPARE(view->saveMessage(),
             std::optional<QString>("Saved Foyer. No devices were found, so any devices already saved were kept."));
}

void DiscoverViewTest::saveThatIsNotStored()
{
    Rig rig;
    auto view = rig.view();
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QVERIFY(waitForScan(*rig.scanner));
    QTest::mouseClick(view->saveSiteButton(), Qt::LeftButton);
    SaveToSiteSheet *sheet = view->saveSheet();

    // Nothing to save: no message claims a save, the sheet stays.
    sheet->nameField()->setText("   ");
    sheet->save();
    QVERIFY(!view->saveMessage());
    QCOMPARE(view->saveSheet(), sheet);

    // The write fails: an orange message, no "Saved", the sheet stays open
    // and says why.
    rig.defaults->failWrites = true;
    sheet->nameField()->setText("Main Hall");
    QVERIFY(sheet->saveButton()->isEnabled());
    sheet->save();
    QVERIFY(view->saveMessage().has_value());
    QVERIFY(!view->saveMessage()->startsWith(QStringLiteral("Saved")));
    QVERIFY(view->saveMessage()->contains(QStringLiteral("could not be stored")));
    QCOMPARE(view->saveMessageLabel()->tone(), QStringLiteral("orange"));
    QCOMPARE(view->saveSheet(), sheet);
    QVERIFY(sheet->saveErrorLine()->isVisibleTo(sheet));

    // It works the next time.
    rig.defaults->failWrites = false;
    // Clearing the failure and saving again succeeds with the same open sheet, which then closes.
    sheet->save();
    QCOMPARE(view->saveMessage(), std::optional<QString>("Saved 4 devices to Main Hall."));
    QCOMPARE(view->saveMessageLabel()->tone(), QStringLiteral("green"));
    QVERIFY(!view->saveSheet());
}

int main(int argc, char **argv)
{
    // The view tests need a QApplication because they create and show widgets.
    QApplication app(argc, argv);
    // The theme is applied before any view is built, so tones and status colours have their
    // values.
    AppTheme::apply();
    DiscoverViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_discover_view.moc"
