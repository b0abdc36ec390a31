// The Device Rescue workspace, its devices panel and its review sheet, over
// a machine built from fakes: the rescue tools kept in memory, the network
// setup tool in memory, a scripted Wi-Fi internet check and probes.

#include "FakeDesktop.h"
#include "FakeNetworkSetup.h"
#include "FakeNetworkState.h"
#include "FakeProbes.h"
#include "FakeRescue.h"
#include "FakeRescueHost.h"
#include "MemoryUserDefaults.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "app/StatusCard.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "rescue/RescueDHCPService.h"
#include "rescue/RescueLeaseWatcher.h"
#include "rescue/views/RescueDHCPReview.h"
#include "rescue/views/RescueDHCPView.h"
#include "rescue/views/RescueDevicesPanel.h"
#include "rescue/views/RescueLeaseDelegate.h"
#include "rescue/views/RescueLeaseListModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Builds one block of the lease file that RescueLeaseReader parses: braces around tab-indented
// key=value lines. The name and hw_address lines are left out when empty, the MAC is written after
// "1,", and the expiry is in lower-case hex; for example, 255 becomes "lease=0xff".
QByteArray leaseEntry(const QString &address, const QString &mac, const QString &name, qint64 expires)
{
    QString entry = QStringLiteral("{\n");
    if (!name.isEmpty())
        entry += QStringLiteral("\tname=%1\n").arg(name);
    entry += QStringLiteral("\tip_address=%1\n").arg(address);
    if (!mac.isEmpty())
        entry += QStringLiteral("\thw_address=1,%1\n").arg(mac);
    entry += QStringLiteral("\tlease=0x%1\n}\n").arg(expires, 0, 16);
    return entry.toUtf8();
}

// A machine with Wi-Fi (en0) and a wired link (en5), the network services on
// them, the rescue service and the page.
struct Rig {
    // Fake readers and tools for addresses, links and Wi-Fi names, which the monitor and
    // configurator read.
    fakes::FakeNetworkState machine;
    // The in-memory network setup tool. It is also the tools' fallback, so commands with no other
    // handler reach it.
    std::shared_ptr<FakeNetworkSetup> setup = std::make_shared<FakeNetworkSetup>();
    std::shared_ptr<FakeAuthorization> authorization = std::make_shared<FakeAuthorization>(setup);
    std::shared_ptr<fakes::MemoryUserDefaults> defaults = std::make_shared<fakes::MemoryUserDefaults>();
    // In-memory rescue tools; the service runs its start and stop on this host instead of on real
    // processes.
    std::shared_ptr<fakes::FakeRescueHost> host = std::make_shared<fakes::FakeRescueHost>();
    // Fake TCP connects for the lease probes; addHost decides which ports a given address answers
    // on.
    std::shared_ptr<fakes::FakeTcpConnector> connector = std::make_shared<fakes::FakeTcpConnector>();
    std::shared_ptr<fakes::FakeKeepAwake> keepAwake = std::make_shared<fakes::FakeKeepAwake>();
    // The scripted Wi-Fi internet check. hold defers the answer until answerHeld, online picks the
    // answer, and asked records each interface that was checked.
    std::shared_ptr<fakes::FakeInternetCheck> check = std::make_shared<fakes::FakeInternetCheck>();
    std::shared_ptr<fakes::FakeUrlOpener> opener = std::make_shared<fakes::FakeUrlOpener>();
    std::shared_ptr<fakes::FakeClipboard> clipboard = std::make_shared<fakes::FakeClipboard>();
    // Holds the lease file and the sessions folder, and is removed with the rig.
    QTemporaryDir folder;
    // Built lazily by makeServices, so a test can change the fakes, or reuse the defaults, first.
    std::unique_ptr<NetworkMonitor> monitor;
    std::unique_ptr<NetworkConfigurator> configurator;
    std::unique_ptr<RescueDHCPService> service;
    std::unique_ptr<RescueDHCPView> view;

    Rig()
    {
        machine.tools->fallback = setup;
        // Hardware-port text in the form the setup tool prints, mapping Wi-Fi to en0 and Ethernet
        // to en5.
        machine.setHardwarePorts("Hardware Port: Wi-Fi\nDevice: en0\n\nHardware Port: Ethernet\nDevice: en5\n");
        machine.links->kinds.insert(QStringLiteral("en0"), platform::FieldLinks::Kind::wifi);
        machine.wifi->names.insert(QStringLiteral("en0"), QStringLiteral("Venue Wi-Fi"));
        setup->services = {
            {"Wi-Fi", "Wi-Fi", "en0", "DHCP Configuration", "198.51.100.10", "255.255.255.0", "198.51.100.1", {}},
            {"Ethernet", "Ethernet", "en5", "Manual Configuration", "192.0.2.9", "255.255.255.0", "", {}},
        };
        // The rescue host's own copy of the Ethernet service, which it snapshots before starting
        // and restores on stop; errorsAndStatusShow edits it.
        host->services = {{QStringLiteral("Ethernet"), QStringLiteral("en5"), QStringLiteral("Manual Configuration"),
                           QStringLiteral("192.0.2.9"), QStringLiteral("255.255.255.0"), QString()}};
        host->scutilDns = "resolver #1\n  nameserver[0] : 198.51.100.53\n  if_index : 2 (en0)\n";
    }
    void wifiUp(const QString &address = QStringLiteral("198.51.100.10"))
    {
        // Removes any earlier en0 entry, so a new address replaces the old one instead of adding a
        // second.
        machine.addresses->list.removeIf([](const auto &e) { return e.name == QLatin1String("en0"); });
        machine.addInterface(QStringLiteral("en0"), address);
    }
    void ethernetUp() { machine.addInterface(QStringLiteral("en5"), QStringLiteral("192.0.2.9")); }
    QString leaseFile() const { return folder.filePath(QStringLiteral("dhcpd_leases")); }

    // Creates the monitor, configurator and service only. The reader polls leaseFile() and probes
    // through the fake connector, and the service runs on the fake host and saves into the shared
    // defaults.
    void makeServices()
    {
        monitor = std::make_unique<NetworkMonitor>(machine.readers());
        configurator = std::make_unique<NetworkConfigurator>(machine.tools, defaults, authorization, machine.links);
        auto reader = std::make_shared<RescueLeaseReader>(leaseFile(), std::make_shared<SocketProbe>(connector),
                                                          std::make_shared<VendorDatabase>());
        service = std::make_unique<RescueDHCPService>(host, machine.links, defaults,
                                                      folder.filePath(QStringLiteral("device-rescue")), reader, keepAwake);
    }
    void start(bool show = true)
    {
        // Services are reused when a test already made them, which keeps a configurator selection
        // or a restored session.
        if (!service)
            makeServices();
        view = std::make_unique<RescueDHCPView>(service.get(), configurator.get(), monitor.get(), check, opener, clipboard);
        view->resize(960, 900);
        // With show false the view is built hidden. The QVERIFY inside only fails the test; the
        // caller still carries on.
        if (show) {
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        }
    }
    // After the re-read, events are processed, so the view has reacted before the next assertion.
    void refresh()
    {
        monitor->refresh();
        QApplication::processEvents();
    }

    template <typename T>
    T *find(const char *name) const
    {
        return view->findChild<T *>(QLatin1String(name));
    }
    QPushButton *reviewButton() const { return find<QPushButton>("reviewButton"); }
    QCheckBox *shareToggle() const { return find<QCheckBox>("shareToggle"); }
    IconLabel *wifiLine() const { return find<IconLabel>("wifiStatus"); }
    QLineEdit *field(const char *name) const { return find<FormField>(name)->edit(); }
    // isVisibleTo is relative to the view, so the answer does not depend on the window being on
    // screen. A missing widget counts as not shown.
    bool shows(const char *name) const
    {
        QWidget *w = find<QWidget>(name);
        return w && w->isVisibleTo(view.get());
    }
    // Starts through the review sheet and waits for the service.
    void startThroughReview()
    {
        QVERIFY(reviewButton()->isEnabled());
        reviewButton()->click();
        QVERIFY(view->reviewSheet());
        view->reviewSheet()->confirmToggle()->setChecked(true);
        view->reviewSheet()->startButton()->click();
        QTRY_VERIFY(!service->isWorking());
        QVERIFY2(service->session(), qPrintable(service->errorMessage().value_or(QString())));
    }
};

} // namespace

class RescueViewsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::apply(); }
    void noWiredLink();
    void selectsAnActiveEthernetService();
    void wifiStatus_data();
    void wifiStatus();
    void wifiWithoutNameIsCalledWiFi();
    void sharingNeedsAWorkingWiFi();
    void wifiChangeChecksAgainAndSwitchesSharingOff();
    void wifiIsCheckedEvery15sWhileShown();
    void formDrivesTheProposal();
    void reviewSheet_data();
    void reviewSheet();
    void reviewStartNeedsConfirmation();
    void cancelStartsNothing();
    void startShowsTheRunningSessionAndItsDevices();
    void stopRestoresTheSetUpCards();
    void restoredSessionShowsRunningAtOnce();
    void startedShowsHoursAndMinutes();
    void errorsAndStatusShow();
    void outsideTextIsPlain();
    void leaseModel();
    void leaseRows_data();
    void leaseRows();
    void webButtonOpensThePage();
    void panelStates();
};

void RescueViewsTest::noWiredLink()
{
    // Wi-Fi only: en5 has no address, so no service is selected and no proposal can be made.
    Rig rig;
    rig.wifiUp();
    rig.start();
    QCOMPARE(rig.configurator->selectedServiceID(), QString());
    QVERIFY(rig.view->activeEthernetServices().isEmpty());
    QVERIFY(rig.shows("noAdapterText"));
    QVERIFY(!rig.shows("servicePicker"));
    QCOMPARE(rig.find<QLabel>("noAdapterText")->text(),
             QStringLiteral("Connect an Ethernet adapter to an active link before starting Device Rescue."));
    QVERIFY(!rig.view->proposal());
    QVERIFY(!rig.reviewButton()->isEnabled());
}

void RescueViewsTest::selectsAnActiveEthernetService()
{
    Rig rig;
    rig.wifiUp();
    rig.ethernetUp();
    rig.makeServices();
    rig.configurator->refreshServices();
    // The Wi-Fi selection is made before the view exists. The view must replace it with the active
    // Ethernet service.
    rig.configurator->setSelectedServiceID(QStringLiteral("Wi-Fi"));
    rig.start();
    QCOMPARE(rig.configurator->selectedServiceID(), QStringLiteral("Ethernet"));
    QVERIFY(rig.configurator->currentSnapshot());
    QCOMPARE(rig.configurator->currentSnapshot()->service, QStringLiteral("Ethernet"));
    QCOMPARE(rig.find<QComboBox>("servicePicker")->currentText(), QStringLiteral("Ethernet"));
    QCOMPARE(rig.find<QLabel>("currentSettings")->text(), QStringLiteral("Current: Manual · 192.0.2.9"));
    QVERIFY(!rig.shows("noAdapterText"));

    // The adapter goes: the selection empties when the monitor sees it.
    rig.machine.addresses->list.removeIf([](const auto &e) { return e.name == QLatin1String("en5"); });
    rig.refresh();
    QCOMPARE(rig.configurator->selectedServiceID(), QString());
    QVERIFY(rig.shows("noAdapterText"));
}

void RescueViewsTest::wifiStatus_data()
{
    QTest::addColumn<QString>("wifiAddress"); // "" = no Wi-Fi
    QTest::addColumn<int>("answer");          // -1 held, 0 offline, 1 online
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("tone");
    // In the "no Wi-Fi" and "self-assigned only" rows answer is 1, yet the check is never asked,
    // so the result still comes out offline.
    QTest::newRow("no Wi-Fi") << "" << 1 << "Wi-Fi isn’t connected. Join a Wi-Fi network with internet to share it."
                              << "wifi.slash" << "muted";
    QTest::newRow("self-assigned only") << "169.254.9.9" << 1
                                        << "Wi-Fi isn’t connected. Join a Wi-Fi network with internet to share it."
                                        << "wifi.slash" << "muted";
    QTest::newRow("checking") << "198.51.100.10" << -1 << "Checking Wi-Fi “Venue Wi-Fi” can reach the internet…"
                              << "hourglass" << "muted";
    QTest::newRow("offline") << "198.51.100.10" << 0
                             << "Wi-Fi “Venue Wi-Fi” has no working internet (or is waiting on a login page)."
                             << "exclamationmark.triangle.fill" << "orange";
    QTest::newRow("online") << "198.51.100.10" << 1 << "Wi-Fi “Venue Wi-Fi” · internet working"
                            << "checkmark.circle.fill" << "green";
    QTest::newRow("online, same addresses")
        << "192.168.50.23" << 1
        << "Wi-Fi “Venue Wi-Fi” uses the same addresses as the rescue network. Change “This Mac’s IP” to a different range."
        << "exclamationmark.triangle.fill" << "orange";
}

void RescueViewsTest::wifiStatus()
{
    QFETCH(QString, wifiAddress);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(QString, tone);
    Rig rig;
    rig.ethernetUp();
    if (!wifiAddress.isEmpty())
        rig.wifiUp(wifiAddress);
    // Maps the answer column onto the fake: -1 holds the check, 0 answers offline, 1 answers
    // online.
    rig.check->hold = answer < 0;
    rig.check->online = answer == 1;
    rig.start();
    QTRY_COMPARE(rig.wifiLine()->text(), text);
    QCOMPARE(rig.wifiLine()->symbol(), icon);
    QCOMPARE(rig.wifiLine()->tone(), tone);
    // Without a usable address the view decides "offline" itself and never calls the check;
    // otherwise the first check goes to en0.
    if (wifiAddress.isEmpty() || wifiAddress.startsWith(QStringLiteral("169.254."))) {
        // No usable Wi-Fi: off without asking the network.
        QCOMPARE(rig.view->wifiOnline(), std::optional<bool>(false));
        QVERIFY(rig.check->asked.isEmpty());
    } else {
        QCOMPARE(rig.check->asked.value(0), QStringLiteral("en0"));
    }
    // startsWith("169") stands for the self-assigned row; only an online answer on a usable
    // address enables the toggle.
    QCOMPARE(rig.shareToggle()->isEnabled(), answer == 1 && !wifiAddress.isEmpty() && !wifiAddress.startsWith("169"));
    // The default form overlaps the Wi-Fi, so no proposal is made, shared or not. Moving the
    // server and pool to 192.168.60.x removes the overlap and brings back the normal online line.
    if (text.contains(QStringLiteral("same addresses"))) {
        // The default form on the Wi-Fi's addresses: no start, shared or not.
        QVERIFY(!rig.view->proposal());
        QVERIFY(!rig.reviewButton()->isEnabled());
        rig.shareToggle()->setChecked(true);
        QVERIFY(!rig.view->proposal());
        rig.field("serverAddressField")->setText(QStringLiteral("192.168.60.1"));
        rig.field("rangeStartField")->setText(QStringLiteral("192.168.60.100"));
        rig.field("rangeEndField")->setText(QStringLiteral("192.168.60.200"));
        QVERIFY(rig.view->proposal());
        QCOMPARE(rig.wifiLine()->text(), QStringLiteral("Wi-Fi “Venue Wi-Fi” · internet working"));
    }
}

void RescueViewsTest::wifiWithoutNameIsCalledWiFi()
{
    Rig rig;
    // With no Wi-Fi name known, both the status text and the plan's networkName fall back to
    // "Wi-Fi".
    rig.machine.wifi->names.clear();
    rig.ethernetUp();
    rig.wifiUp();
    rig.start();
    QTRY_COMPARE(rig.wifiLine()->text(), QStringLiteral("Wi-Fi · internet working"));
    QCOMPARE(rig.view->sharingPlan()->networkName, QStringLiteral("Wi-Fi"));
}

void RescueViewsTest::sharingNeedsAWorkingWiFi()
{
    Rig rig;
    rig.ethernetUp();
    rig.wifiUp();
    rig.check->hold = true;
    rig.start();
    // Not yet tested: the switch is off limits and a shared proposal impossible.
    QVERIFY(!rig.shareToggle()->isEnabled());
    QVERIFY(!rig.view->sharingPlan());
    // answerHeld delivers the answer synchronously; the assertions right after it rely on that.
    rig.check->answerHeld(true);
    QVERIFY(rig.shareToggle()->isEnabled());
    // The plan comes from en0's name, address and mask as set up by the rig.
    const RescueSharingPlan plan{QStringLiteral("en0"), QStringLiteral("Venue Wi-Fi"), QStringLiteral("198.51.100.10"),
                                 QStringLiteral("255.255.255.0")};
    QCOMPARE(rig.view->sharingPlan(), std::optional<RescueSharingPlan>(plan));
    // Even with a plan available, the proposal stays isolated until the toggle is checked.
    QVERIFY(rig.view->proposal() && !rig.view->proposal()->sharing);
    rig.shareToggle()->setChecked(true);
    QCOMPARE(rig.view->proposal()->sharing, std::optional<RescueSharingPlan>(plan));
    QCOMPARE(rig.find<StatusCard>("sharingCard")->statusColor(), AppTheme::green());
}

void RescueViewsTest::wifiChangeChecksAgainAndSwitchesSharingOff()
{
    Rig rig;
    rig.ethernetUp();
    rig.wifiUp();
    rig.start();
    QTRY_COMPARE(rig.view->wifiOnline(), std::optional<bool>(true));
    rig.shareToggle()->setChecked(true);
    // A new Wi-Fi address: checking again, sharing off.
    rig.check->hold = true;
    rig.wifiUp(QStringLiteral("198.51.100.44"));
    rig.refresh();
    // A new Wi-Fi address drops the earlier answer back to unknown and unchecks sharing, even
    // before the new answer arrives.
    QCOMPARE(rig.view->wifiOnline(), std::nullopt);
    QVERIFY(!rig.shareToggle()->isChecked());
    QVERIFY(!rig.shareToggle()->isEnabled());
    QCOMPARE(rig.wifiLine()->text(), QStringLiteral("Checking Wi-Fi “Venue Wi-Fi” can reach the internet…"));
    // An offline answer leaves sharing unchecked.
    rig.check->answerHeld(false);
    QCOMPARE(rig.view->wifiOnline(), std::optional<bool>(false));
    QVERIFY(!rig.shareToggle()->isChecked());
}

void RescueViewsTest::wifiIsCheckedEvery15sWhileShown()
{
    Rig rig;
    rig.ethernetUp();
    rig.wifiUp();
    rig.start();
    // The first check runs as soon as the view is shown.
    QTRY_COMPARE(rig.check->asked.size(), 1);
    auto *timer = rig.view->findChild<QTimer *>(QStringLiteral("wifiTimer"));
    QTRY_VERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 15000);
    // Single-shot means the next 15 s wait starts from the answer, not on a fixed clock.
    QVERIFY(timer->isSingleShot()); // the next check waits for this one's answer
    rig.view->hide();
    // Hiding the view stops the timer, so no checks run while it is off screen.
    QVERIFY(!timer->isActive());
    // Back on screen: checked again at once.
    rig.view->show();
    QTRY_COMPARE(rig.check->asked.size(), 2);
}

void RescueViewsTest::formDrivesTheProposal()
{
    Rig rig;
    rig.ethernetUp();
    rig.start();
    // Defaults: this Mac 192.168.50.1/24, devices .100 to .200, one hour.
    const auto made = rig.view->proposal();
    QVERIFY(made);
    QCOMPARE(made->serverAddress, QStringLiteral("192.168.50.1"));
    QCOMPARE(made->rangeStart, QStringLiteral("192.168.50.100"));
    QCOMPARE(made->rangeEnd, QStringLiteral("192.168.50.200"));
    QCOMPARE(made->leaseSeconds, 3600);
    QVERIFY(rig.reviewButton()->isEnabled());
    // Not auto-default, so Return in the form does not open the review.
    QVERIFY(!rig.reviewButton()->autoDefault());

    auto *lease = rig.find<QComboBox>("leasePicker");
    // The picker has three entries, the second reading "4 hours"; index 2 gives 8 × 3600 = 28800
    // seconds.
    QCOMPARE(lease->count(), 3);
    QCOMPARE(lease->itemText(1), QStringLiteral("4 hours"));
    lease->setCurrentIndex(2);
    QCOMPARE(rig.view->proposal()->leaseSeconds, 8 * 3600);

    // A pool that ends before it starts.
    rig.field("rangeEndField")->setText(QStringLiteral("192.168.50.20"));
    QVERIFY(!rig.view->proposal());
    rig.field("rangeEndField")->setText(QStringLiteral("192.168.50.200"));
    QVERIFY(rig.reviewButton()->isEnabled());
    // A trailing space is not trimmed: the address is rejected and the review button turns off.
    rig.field("serverAddressField")->setText(QStringLiteral("192.168.50.1 "));
    QVERIFY(!rig.view->proposal());
    QVERIFY(!rig.reviewButton()->isEnabled());
}

void RescueViewsTest::reviewSheet_data()
{
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("withSnapshot");
    QTest::addColumn<QStringList>("values");
    // Without a snapshot the current setup reads "Unknown", and sharing reads "Off".
    QTest::newRow("isolated, no snapshot")
        << false << false
        << QStringList{"Ethernet · en5", "Unknown", "192.168.50.1", "192.168.50.100 – 192.168.50.200", "Off",
                       "Stop & Restore returns the saved Ethernet setup"};
    // A DHCP snapshot with an empty address reads "DHCP · No address"; the sharing row and the
    // restore row both mention sharing.
    QTest::newRow("shared, DHCP without address")
        << true << true
        << QStringList{"Ethernet · en5", "DHCP · No address", "192.168.50.1", "192.168.50.100 – 192.168.50.200",
                       "On · from Wi-Fi “Site Wi-Fi”",
                       "Stop & Restore turns sharing off and returns the saved Ethernet setup"};
}

void RescueViewsTest::reviewSheet()
{
    QFETCH(bool, sharing);
    QFETCH(bool, withSnapshot);
    QFETCH(QStringList, values);
    fakes::FakeFieldLinks links;
    links.kinds.insert(QStringLiteral("en0"), platform::FieldLinks::Kind::wifi);
    // A proposal built with the free function on its own FakeFieldLinks, with en0 as Wi-Fi and no
    // service or view.
    const auto proposal = rescueProposal(
        false, NetworkService{QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5")},
        QStringLiteral("192.168.50.1"), QStringLiteral("255.255.255.0"), QStringLiteral("192.168.50.100"),
        QStringLiteral("192.168.50.200"), 1,
        sharing ? std::optional<RescueSharingPlan>({QStringLiteral("en0"), QStringLiteral("Site Wi-Fi"),
                                                    QStringLiteral("10.9.8.7"), QStringLiteral("255.255.255.0")})
                : std::nullopt,
        links);
    QVERIFY(proposal);
    std::optional<NetworkSnapshot> snapshot;
    if (withSnapshot)
        snapshot = NetworkSnapshot{QStringLiteral("Ethernet"), NetworkSnapshot::Mode::dhcp, {}, {}, {}, {}};
    RescueDHCPReview sheet(*proposal, snapshot, [] {});
    const QStringList labels{"Ethernet", "Current setup", "Temporary Mac IP", "Device addresses", "Internet sharing", "Restore"};
    // rows() is checked directly for the six label/value pairs in order, then the sheet's rowValue
    // labels must show the same values as plain text.
    const auto rows = RescueDHCPReview::rows(*proposal, snapshot);
    QCOMPARE(rows.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(rows[i].first, labels[i]);
        QCOMPARE(rows[i].second, values[i]);
    }
    QStringList shown;
    for (QLabel *label : sheet.findChildren<QLabel *>(QStringLiteral("rowValue"))) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        shown << label->text();
    }
    QCOMPARE(shown, values);
    // The sharing warning exists only for a shared proposal. The sheet is a fixed 570 wide.
    QCOMPARE(sheet.findChild<QLabel *>(QStringLiteral("sharingWarning")) != nullptr, sharing);
    QCOMPARE(sheet.width(), 570);
}

void RescueViewsTest::reviewStartNeedsConfirmation()
{
    Rig rig;
    rig.ethernetUp();
    rig.start();
    rig.reviewButton()->click();
    RescueDHCPReview *sheet = rig.view->reviewSheet();
    QVERIFY(sheet && sheet->isVisible());
    // The sheet reviews exactly the proposal the form currently builds.
    QCOMPARE(rig.view->reviewProposal(), rig.view->proposal());
    QVERIFY(!sheet->startButton()->isEnabled());
    // Neither auto-default nor default, so Return cannot press it.
    QVERIFY(!sheet->startButton()->autoDefault() && !sheet->startButton()->isDefault());
    sheet->confirmToggle()->setChecked(true);
    QVERIFY(sheet->startButton()->isEnabled());
    sheet->confirmToggle()->setChecked(false);
    QVERIFY(!sheet->startButton()->isEnabled());
    // Return never starts, confirmed or not.
    sheet->confirmToggle()->setChecked(true);
    // Return is sent to the sheet and to the toggle while confirmed. Zero privileged runs on the
    // host shows nothing started.
    QTest::keyClick(sheet, Qt::Key_Return);
    QTest::keyClick(sheet->confirmToggle(), Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(rig.host->privilegedRuns(), 0);
    QVERIFY(!rig.service->isWorking() && !rig.service->session());
}

void RescueViewsTest::cancelStartsNothing()
{
    Rig rig;
    rig.ethernetUp();
    rig.start();
    rig.reviewButton()->click();
    QVERIFY(rig.view->reviewSheet());
    rig.view->reviewSheet()->cancelButton()->click();
    // The sheet's closing is handled through the event loop; after it, both the sheet and the
    // reviewed proposal are cleared.
    QApplication::processEvents();
    QVERIFY(!rig.view->reviewProposal());
    QVERIFY(!rig.view->reviewSheet());
    QCOMPARE(rig.host->privilegedRuns(), 0);
}

void RescueViewsTest::startShowsTheRunningSessionAndItsDevices()
{
    Rig rig;
    rig.ethernetUp();
    rig.wifiUp();
    rig.start();
    // Waits for the online answer, because the toggle stays disabled until then.
    QTRY_VERIFY(rig.shareToggle()->isEnabled());
    rig.shareToggle()->setChecked(true);
    rig.startThroughReview();
    QVERIFY(!rig.view->reviewSheet());
    QVERIFY(rig.shows("runningState"));
    QVERIFY(!rig.shows("setupState"));
    QStringList details;
    for (QLabel *value : rig.view->findChildren<QLabel *>(QStringLiteral("detailValue")))
        details << value->text();
    // The first four detail values: link, server, pool, and sharing with the DNS list. The fifth
    // is the start time, checked only for being non-empty here.
    QCOMPARE(details.mid(0, 4), (QStringList{"Ethernet · en5", "192.168.50.1", "192.168.50.100 – 192.168.50.200",
                                             "Shared from Wi-Fi “Venue Wi-Fi” · DNS 198.51.100.53, 1.1.1.1, 8.8.8.8"}));
    QVERIFY(!details[4].isEmpty());
    QCOMPARE(rig.find<IconLabel>("statusLine")->text(),
             QStringLiteral("Device Rescue is running on Ethernet and sharing internet from Wi-Fi “Venue Wi-Fi”."));
    QVERIFY(rig.find<QPushButton>("stopButton")->isEnabled());

    // Waiting, then a device takes a lease and answers on port 80.
    QVERIFY(rig.shows("waitingBlock"));
    QCOMPARE(rig.find<StatusCard>("devicesCard")->statusColor(), AppTheme::muted());
    QFile file(rig.leaseFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The MAC is written short and lower-case, "0:40:8c:…"; the model must show it padded and
    // upper-case.
    file.write(leaseEntry(QStringLiteral("192.168.50.100"), QStringLiteral("0:40:8c:12:34:56"),
                          QStringLiteral("lab-camera"), QDateTime::currentSecsSinceEpoch() + 3600));
    file.close();
    // Only port 80 answers on .100, which gives "Ports 80" and an http URL.
    rig.connector->addHost(QStringLiteral("192.168.50.100"), {80});
    QTRY_VERIFY_WITH_TIMEOUT(rig.view->leaseWatcher()->leases().size() == 1, 10000);
    auto *panel = rig.find<RescueDevicesPanel>("devicesPanel");
    QCOMPARE(panel->model()->rowCount(), 1);
    const QModelIndex row = panel->model()->index(0);
    QCOMPARE(row.data(RescueLeaseListModel::StatusRole).toString(), QStringLiteral("Ports 80"));
    QCOMPARE(row.data(RescueLeaseListModel::MACRole).toString(), QStringLiteral("00:40:8C:12:34:56"));
    QCOMPARE(row.data(RescueLeaseListModel::WebURLRole).toUrl(), QUrl(QStringLiteral("http://192.168.50.100")));
    QVERIFY(!rig.shows("waitingBlock"));
    QCOMPARE(rig.find<StatusCard>("devicesCard")->statusColor(), AppTheme::green());
    // The probes leave through the rescue link.
    QCOMPARE(rig.connector->attempts().first().interfaceName, std::optional<QString>(QStringLiteral("en5")));
}

void RescueViewsTest::stopRestoresTheSetUpCards()
{
    Rig rig;
    rig.ethernetUp();
    rig.start();
    rig.startThroughReview();
    // Waits for a first poll, so the watcher has state for the stop to clear.
    QTRY_VERIFY(rig.view->leaseWatcher()->lastChecked());
    // The stop reads the setup from another thread, so the count is taken under the fake's mutex.
    // It counts "-getinfo Ethernet" calls, the snapshot reads.
    const auto snapshotReads = [&rig] {
        std::lock_guard lock(rig.setup->mutex);
        return rig.setup->reads.count(QStringList{QStringLiteral("-getinfo"), QStringLiteral("Ethernet")});
    };
    const qsizetype readsBefore = snapshotReads();
    rig.find<QPushButton>("stopButton")->click();
    // The stop runs off the GUI thread; meanwhile the button is off.
    QVERIFY(rig.service->isWorking());
    QVERIFY(!rig.find<QPushButton>("stopButton")->isEnabled());
    QTRY_VERIFY(!rig.service->isWorking());
    // Afterwards the Ethernet settings are read again.
    QVERIFY(snapshotReads() > readsBefore);
    QVERIFY(!rig.service->session());
    QVERIFY(rig.shows("setupState"));
    QVERIFY(!rig.shows("runningState"));
    // After the stop the watcher holds no leases, no last-checked time, and no session to watch.
    QVERIFY(rig.view->leaseWatcher()->leases().isEmpty());
    QVERIFY(!rig.view->leaseWatcher()->lastChecked());
    QVERIFY(!rig.view->leaseWatcher()->isWatching());
    QCOMPARE(rig.find<IconLabel>("statusLine")->text(),
             QStringLiteral("Device Rescue stopped and the previous Ethernet settings were restored."));
}

void RescueViewsTest::restoredSessionShowsRunningAtOnce()
{
    Rig rig;
    rig.ethernetUp();
    rig.makeServices();
    // Started straight on the service, with no view; the session gets stored in the rig's
    // defaults.
    rig.service->start(*rig.service->proposal(
        NetworkService{QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5")},
        QStringLiteral("192.168.50.1"), QStringLiteral("255.255.255.0"), QStringLiteral("192.168.50.100"),
        QStringLiteral("192.168.50.200"), 1, std::nullopt));
    QTRY_VERIFY(rig.service->session());
    // A new launch on the same defaults.
    rig.service.reset();
    rig.makeServices();
    QVERIFY(rig.service->session());
    rig.start();
    // The view opens in the running state and watches leases at once, with no start through the
    // form.
    QVERIFY(rig.shows("runningState"));
    QVERIFY(rig.view->leaseWatcher()->isWatching());
    QTRY_VERIFY(rig.view->leaseWatcher()->lastChecked());
    QVERIFY(rig.shows("lastChecked"));
    QVERIFY(rig.find<QLabel>("lastChecked")->text().startsWith(QStringLiteral("Checking every few seconds · last checked ")));
}

void RescueViewsTest::startedShowsHoursAndMinutes()
{
    // The C locale's short time carries seconds; the start time has none.
    const QLocale before;
    // The C locale's short time includes seconds. The scope guard restores the previous default
    // even when a check fails.
    QLocale::setDefault(QLocale::c());
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    Rig rig;
    rig.ethernetUp();
    rig.start();
    rig.startThroughReview();
    const QList<QLabel *> values = rig.view->findChildren<QLabel *>(QStringLiteral("detailValue"));
    QCOMPARE(values.size(), 5);
    // Five detail values when not sharing; the fifth is the start time in local HH:mm.
    QCOMPARE(values[4]->text(), rig.service->session()->startedAt.toLocalTime().toString(QStringLiteral("HH:mm")));
}

void RescueViewsTest::errorsAndStatusShow()
{
    Rig rig;
    rig.ethernetUp();
    // Ethernet on DHCP with a leased address, so the host refuses to start.
    rig.host->services[0].modeLine = QStringLiteral("DHCP Configuration");
    rig.host->services[0].address = QStringLiteral("192.0.2.77");
    rig.start();
    QVERIFY(!rig.shows("errorBox"));
    rig.reviewButton()->click();
    rig.view->reviewSheet()->confirmToggle()->setChecked(true);
    rig.view->reviewSheet()->startButton()->click();
    QTRY_VERIFY(!rig.service->isWorking());
    QVERIFY(rig.shows("errorBox"));
    QCOMPARE(rig.find<IconLabel>("errorLine")->text(),
             QStringLiteral("This Ethernet connection already received 192.0.2.77 by DHCP. Disconnect it from the "
                            "existing network and connect directly to the device."));
    QCOMPARE(rig.find<IconLabel>("errorLine")->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    // While the error shows, the status line is hidden and the form stays in its set-up state.
    QVERIFY(!rig.shows("statusLine"));
    QVERIFY(rig.shows("setupState"));
}

void RescueViewsTest::outsideTextIsPlain()
{
    Rig rig;
    // A network name containing markup must reach the screen as literal text.
    rig.machine.wifi->names.insert(QStringLiteral("en0"), QStringLiteral("<b>Free</b> & <img src=x>"));
    rig.ethernetUp();
    rig.wifiUp();
    rig.start();
    QTRY_VERIFY(rig.view->wifiOnline() == std::optional<bool>(true));
    QCOMPARE(rig.wifiLine()->textLabel()->textFormat(), Qt::PlainText);
    QVERIFY(rig.wifiLine()->text().contains(QStringLiteral("<b>Free</b> & <img src=x>")));
    rig.shareToggle()->setChecked(true);
    rig.startThroughReview();
    // Every running-detail label and the status line must use plain text, since the network name
    // reaches them too.
    for (QLabel *value : rig.view->findChildren<QLabel *>(QStringLiteral("detailValue")))
        QCOMPARE(value->textFormat(), Qt::PlainText);
    QCOMPARE(rig.find<IconLabel>("statusLine")->textLabel()->textFormat(), Qt::PlainText);
}

void RescueViewsTest::leaseModel()
{
    RescueLeaseListModel model;
    // The model tester checks the model's structural rules on every change through QtTest
    // failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RescueLease a{QStringLiteral("192.168.50.100"), QStringLiteral("00:40:8C:12:34:56"), QStringLiteral("cam"),
                  std::nullopt, QDateTime::currentDateTimeUtc(), std::nullopt, false};
    RescueLease b = a;
    b.address = QStringLiteral("192.168.50.101");
    model.setLeases({a, b});
    QCOMPARE(model.rowCount(), 2);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Only b's probe changes, with the same rows in the same order, so one dataChanged arrives for
    // row 1 and no reset.
    b.probe = ScannedDevice{b.address, {}, {}, {}, {22}, {}, {}};
    model.setLeases({a, b});
    QCOMPARE(reset.size(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
    // A change in the set of rows resets the model.
    model.setLeases({b});
    QCOMPARE(reset.size(), 1);
    model.setLeases({});
    QCOMPARE(model.rowCount(), 0);
}

void RescueViewsTest::leaseRows_data()
{
    QTest::addColumn<RescueLease>("lease");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("answering");
    QTest::addColumn<QUrl>("web");
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
    // Builds a probe result that answers on the given ports; an empty list stands for a host that
    // responded with no open port.
    auto probe = [](const QString &address, QList<quint16> ports) {
        return std::optional<ScannedDevice>(ScannedDevice{address, {}, {}, {}, ports, {}, {}});
    };
    const QString a = QStringLiteral("192.168.50.100");
    // Nothing known and no probe: placeholder name, "Unavailable" MAC, and "Not answering yet".
    QTest::newRow("silent, nothing known") << RescueLease{a, {}, {}, {}, later, {}, false} << "Unknown device" << ""
                                           << "Unavailable" << "Not answering yet" << false << QUrl();
    // With no name, the vendor "Acme" becomes the name and the tooltip. Port 22 alone gives no web
    // URL.
    QTest::newRow("only port 22") << RescueLease{a, QStringLiteral("00:11:22:33:44:55"), {}, QStringLiteral("Acme"), later,
                                                 probe(a, {22}), false}
                                  << "Acme" << "Acme" << "00:11:22:33:44:55" << "Ports 22" << true << QUrl();
    // With both 80 and 443 open, the URL uses https. The tooltip joins name and vendor with " · ".
    QTest::newRow("ports 80 and 443") << RescueLease{a, {}, QStringLiteral("cam"), QStringLiteral("Acme"), later,
                                                     probe(a, {80, 443}), false}
                                      << "cam" << "cam · Acme" << "Unavailable" << "Ports 80, 443" << true
                                      << QUrl(QStringLiteral("https://192.168.50.100"));
    // A probe result with no open ports still counts as answering and reads "Responded".
    QTest::newRow("refused only") << RescueLease{a, {}, QStringLiteral("cam"), {}, later, probe(a, {}), false} << "cam"
                                  << "cam" << "Unavailable" << "Responded" << true << QUrl();
}

void RescueViewsTest::leaseRows()
{
    QFETCH(RescueLease, lease);
    QFETCH(QString, name);
    QFETCH(QString, tooltip);
    QFETCH(QString, mac);
    QFETCH(QString, status);
    QFETCH(bool, answering);
    QFETCH(QUrl, web);
    RescueLeaseListModel model;
    model.setLeases({lease});
    const QModelIndex row = model.index(0);
    QCOMPARE(row.data(RescueLeaseListModel::NameRole).toString(), name);
    QCOMPARE(row.data(RescueLeaseListModel::NameToolTipRole).toString(), tooltip);
    QCOMPARE(row.data(RescueLeaseListModel::MACRole).toString(), mac);
    QCOMPARE(row.data(RescueLeaseListModel::StatusRole).toString(), status);
    QCOMPARE(row.data(RescueLeaseListModel::AnsweringRole).toBool(), answering);
    QCOMPARE(row.data(RescueLeaseListModel::WebURLRole).toUrl(), web);
}

namespace {

// A devices panel over a watcher that reads a lease file of its own.
struct PanelRig {
    QTemporaryDir folder;
    std::shared_ptr<fakes::FakeTcpConnector> connector = std::make_shared<fakes::FakeTcpConnector>();
    std::shared_ptr<fakes::FakeUrlOpener> opener = std::make_shared<fakes::FakeUrlOpener>();
    std::shared_ptr<fakes::FakeClipboard> clipboard = std::make_shared<fakes::FakeClipboard>();
    // The watcher polls a lease file of its own inside the rig's folder, probing through the fake
    // connector.
    RescueLeaseWatcher watcher{std::make_shared<RescueLeaseReader>(folder.filePath(QStringLiteral("leases")),
                                                                   std::make_shared<SocketProbe>(connector),
                                                                   std::make_shared<VendorDatabase>())};
    RescueDevicesPanel panel{&watcher, opener, clipboard};

    PanelRig()
    {
        panel.resize(900, 400);
        panel.show();
    }
    // Rewrites the whole lease file each time, so every call replaces the previous entries.
    void write(const QByteArray &entries)
    {
        QFile file(folder.filePath(QStringLiteral("leases")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entries);
    }
    // One poll of the session, published.
    void poll(const RescueDHCPSession &session)
    {
        QSignalSpy published(&watcher, &RescueLeaseWatcher::leasesChanged);
        watcher.watch(session);
        QTRY_VERIFY(published.size() >= 1);
        watcher.stop();
    }
    bool shows(const char *name) const
    {
        QWidget *w = panel.findChild<QWidget *>(QLatin1String(name));
        return w && w->isVisibleTo(&panel);
    }
    // Fills only what the watcher uses: link, pool, start time, the sharing part when asked for,
    // and the lease expiries recorded when sharing began.
    static RescueDHCPSession session(bool sharing, const QMap<QString, QDateTime> &before = {})
    {
        RescueDHCPSession s;
        s.service = QStringLiteral("Ethernet");
        s.device = QStringLiteral("en5");
        s.rangeStart = QStringLiteral("192.168.50.100");
        s.rangeEnd = QStringLiteral("192.168.50.200");
        s.startedAt = QDateTime::currentDateTimeUtc();
        if (sharing)
            s.sharing = RescueSharingSession{QStringLiteral("en0"), QStringLiteral("Wi-Fi"), {}, 0, QString()};
        s.leaseExpiriesAtStart = before;
        return s;
    }
};

} // namespace

void RescueViewsTest::webButtonOpensThePage()
{
    PanelRig rig;
    const qint64 later = QDateTime::currentSecsSinceEpoch() + 3600;
    // Two leases: .100 answers on port 80 and .101 only on port 22.
    rig.write(leaseEntry(QStringLiteral("192.168.50.100"), {}, QStringLiteral("cam"), later)
              + leaseEntry(QStringLiteral("192.168.50.101"), {}, QStringLiteral("ssh-only"), later));
    rig.connector->addHost(QStringLiteral("192.168.50.100"), {80});
    rig.connector->addHost(QStringLiteral("192.168.50.101"), {22});
    rig.poll(PanelRig::session(false));
    QVERIFY(QTest::qWaitForWindowExposed(&rig.panel));
    QCOMPARE(rig.panel.model()->rowCount(), 2);
    QVERIFY(rig.shows("leaseList"));
    const QRect first = rig.panel.list()->visualRect(rig.panel.model()->index(0));
    // The delegate's button rectangle for the first row, in viewport coordinates.
    const QRect button = RescueLeaseDelegate::geometry(first, true).button;
    QVERIFY(!button.isEmpty());
    // A click beside the button opens nothing; on it, the device's page.
    QTest::mouseClick(rig.panel.list()->viewport(), Qt::LeftButton, {}, first.topLeft() + QPoint(20, 10));
    QVERIFY(rig.opener->opened.isEmpty());
    QTest::mouseClick(rig.panel.list()->viewport(), Qt::LeftButton, {}, button.center());
    QCOMPARE(rig.opener->opened, QList<QUrl>{QUrl(QStringLiteral("http://192.168.50.100"))});
    // The SSH-only device has no web page: the same place opens nothing.
    const QRect second = rig.panel.list()->visualRect(rig.panel.model()->index(1));
    // The same button spot on the SSH-only row opens nothing, so the opened list still holds one
    // URL.
    QTest::mouseClick(rig.panel.list()->viewport(), Qt::LeftButton, {}, RescueLeaseDelegate::geometry(second, true).button.center());
    QCOMPARE(rig.opener->opened.size(), 1);
}

void RescueViewsTest::panelStates()
{
    PanelRig rig;
    // Before any poll: waiting, no last-checked line.
    QVERIFY(rig.shows("waitingBlock"));
    QVERIFY(!rig.shows("lastChecked"));
    QCOMPARE(rig.panel.findChild<QLabel *>(QStringLiteral("waitingTitle"))->text(),
             QStringLiteral("Waiting for a device to request an address…"));
    // A poll with nothing leased: still waiting, now with the line.
    rig.poll(PanelRig::session(true));
    QVERIFY(rig.shows("waitingBlock"));
    QVERIFY(rig.shows("lastChecked"));
    QVERIFY(rig.panel.findChild<QLabel *>(QStringLiteral("lastChecked"))->text().startsWith(
        QStringLiteral("Checking every few seconds · last checked ")));

    // A device still on its lease from before sharing began: the hint shows.
    const qint64 expiry = QDateTime::currentSecsSinceEpoch() + 600;
    // The recorded expiry at the start matches the lease's current expiry exactly, which marks the
    // device as still on its old lease.
    const QMap<QString, QDateTime> before{{QStringLiteral("192.168.50.120"), QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC)}};
    rig.write(leaseEntry(QStringLiteral("192.168.50.120"), {}, {}, expiry));
    rig.poll(PanelRig::session(true, before));
    QVERIFY(!rig.shows("waitingBlock"));
    QVERIFY(rig.panel.model()->index(0).data(RescueLeaseListModel::NeedsReconnectRole).toBool());
    QVERIFY(rig.shows("reconnectHint"));
    QCOMPARE(rig.panel.findChild<IconLabel *>(QStringLiteral("reconnectHint"))->text(), RescueDevicesPanel::reconnectHint);
    // It renews: the hint goes.
    rig.write(leaseEntry(QStringLiteral("192.168.50.120"), {}, {}, expiry + 3600));
    rig.poll(PanelRig::session(true, before));
    QVERIFY(!rig.shows("reconnectHint"));
    // The lease expires: back to waiting.
    rig.write(leaseEntry(QStringLiteral("192.168.50.120"), {}, {}, QDateTime::currentSecsSinceEpoch() - 5));
    rig.poll(PanelRig::session(true, before));
    QVERIFY(rig.shows("waitingBlock"));
    QVERIFY(!rig.shows("leaseList"));
}

QTEST_MAIN(RescueViewsTest)
#include "tst_rescue_views.moc"
