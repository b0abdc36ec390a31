// The IP Configuration views driven offscreen in a network namespace: en5 is
// wired to a peer running dnsmasq; the networksetup stand-in makes the
// changes for real.

#include <QApplication>

#include "ConfigLab.h"
#include "MemoryUserDefaults.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/RootAuthorization.h"
#include "network-config/views/DHCPReview.h"
#include "network-config/views/IPSetupView.h"
#include "network-config/views/InlineIPConfigurator.h"
#include "network-config/views/NetworkChangePanel.h"
#include "network-config/views/RollbackListModel.h"
#include "network-config/views/StaticIPReview.h"
#include "sites/SiteStore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

namespace {

using configlab::ethernet;
using configlab::kernelAddresses;
using configlab::leased;

// Polls for up to 60 seconds until the configurator has finished its background work. It then
// processes pending events so the views that follow its signals are up to date before the test
// reads them.
void waitIdle(NetworkConfigurator &c)
{
    QTRY_VERIFY_WITH_TIMEOUT(!c.isWorking(), 60000);
    QApplication::processEvents();
}

// Looks up en5 by name in the monitor's current interface list and returns nullopt when it is
// absent. inlineFormSwitchesToDHCP verifies the result before it dereferences it.
std::optional<NetworkInterface> en5(const NetworkMonitor &monitor)
{
    for (const NetworkInterface &interface : monitor.interfaces()) {
        if (interface.name == QLatin1String("en5"))
            return interface;
    }
    return std::nullopt;
}

} // namespace

// init wires en5 to a fresh peer and cleanup takes it down again, so each slot starts from a DHCP
// lease on en5.
class NetworkConfigViewsLabTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void workspaceAppliesAndRestores();
    void inlineFormSwitchesToDHCP();

private:
    // Name returned by wireEthernet; init treats an empty one as a failed setup.
    QString m_peer;
    // DHCP server handed to wireEthernet in init and stopped in cleanup.
    netlab::DhcpServer m_dhcpServer;
};

void NetworkConfigViewsLabTest::init()
{
    // QVERIFY here aborts the slot before any view is built if the lab could not be wired.
    m_peer = configlab::wireEthernet(m_dhcpServer);
    QVERIFY(!m_peer.isEmpty());
}

void NetworkConfigViewsLabTest::cleanup()
{
    // Stops the peer's DHCP server, then resets the MAC through netlab, so the next slot gets a
    // fresh wiring from init.
    m_dhcpServer.stop();
    netlab::resetMac();
}

void NetworkConfigViewsLabTest::workspaceAppliesAndRestores()
{
    // Defaults held in memory and shared by the configurator and the SiteStore, so rollback
    // records and sites do not carry over between slots.
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    NetworkMonitor monitor;
    // A real tool runner with root authorization, so applied settings reach the namespace's
    // kernel, where kernelAddresses checks them.
    NetworkConfigurator c(platform::defaultToolRunner(), defaults, std::make_shared<authorization::RootAuthorization>());
    SiteStore store(defaults);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The view is parented to the stack-allocated window, which deletes it when the slot ends.
    auto *view = new IPSetupView(&c, &monitor, &store, &window);
    layout->addWidget(view);
    window.resize(1000, 900);
    window.show();
    // Waits until the window is exposed so later isVisible checks reflect real visibility.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The picker lists the wired service, selected, with its lease.
    QCOMPARE(view->servicePicker()->count(), 1);
    // The entry joins the service name and the device with a middle dot, padded by two spaces on
    // each side.
    QCOMPARE(view->servicePicker()->itemText(0), QStringLiteral("Ethernet  \u00b7  en5"));
    QCOMPARE(c.selectedServiceID(), ethernet);
    QVERIFY(!view->warningLine()->isVisible());
    QCOMPARE(view->currentValue("Mode"), QStringLiteral("DHCP"));
    // The lease address is matched against the leased pattern; on failure the actual value is
    // printed.
    QVERIFY2(leased.match(view->currentValue("Current IP")).hasMatch(), qPrintable(view->currentValue("Current IP")));

    // A static address through the review sheet.
    view->addressField()->edit()->setText(QStringLiteral("192.0.2.40"));
    view->routerField()->edit()->setText(QStringLiteral("192.0.2.1"));
    view->primaryDNSField()->edit()->setText(QStringLiteral("192.0.2.1"));
    // Review is checked only after all three fields are filled.
    QVERIFY(view->reviewButton()->isEnabled());
    view->reviewButton()->click();
    QVERIFY(view->reviewSheet());
    // Row 2 of the review sheet's comparison holds the address; its after value must be the typed
    // one.
    QCOMPARE(view->reviewSheet()->rows().value(2).after, QStringLiteral("192.0.2.40"));
    view->reviewSheet()->applyButton()->click();
    // Apply closes the sheet at once while the change runs in the background, which waitIdle then
    // waits out.
    QVERIFY(!view->reviewSheet());
    waitIdle(c);
    QCOMPARE(view->messageLine()->text(),
             QStringLiteral("Static IP applied to Ethernet. Previous settings are ready to restore."));
    // The kernel listing must show the address with its /24 prefix length.
    QVERIFY2(kernelAddresses().contains(QStringLiteral("inet 192.0.2.40/24")), qPrintable(kernelAddresses()));
    QCOMPARE(view->currentValue("Mode"), QStringLiteral("Manual"));
    QCOMPARE(view->currentValue("Current IP"), QStringLiteral("192.0.2.40"));
    // The monitor's next refresh shows the new address.
    monitor.refresh();
    QCOMPARE(en5(monitor)->address, QStringLiteral("192.0.2.40"));

    // "Restore Original" goes back to DHCP with a lease.
    NetworkChangePanel *panel = view->changePanel();
    // After the change the panel shows exactly one rollback entry, labelled with the original
    // mode.
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->rollbackModel()->rowCount(), 1);
    QCOMPARE(panel->rollbackModel()->index(0).data(RollbackListModel::originalRole).toString(),
             QStringLiteral("Original: DHCP"));
    // The restore control is clicked at the centre of row 0's button rectangle, given in viewport
    // coordinates, rather than through a QPushButton.
    QTest::mouseClick(panel->rollbackView()->viewport(), Qt::LeftButton, {}, panel->restoreButtonRect(0).center());
    // The restore runs asynchronously, so the configurator is already working right after the
    // click.
    QVERIFY(c.isWorking());
    waitIdle(c);
    QCOMPARE(view->messageLine()->text(), QStringLiteral("Ethernet is back to its previous settings."));
    QCOMPARE(view->currentValue("Mode"), QStringLiteral("DHCP"));
    QVERIFY2(leased.match(view->currentValue("Current IP")).hasMatch(), qPrintable(view->currentValue("Current IP")));
    QVERIFY(!kernelAddresses().contains(QStringLiteral("inet 192.0.2.40/24")));
    // Restoring consumes the entry, leaving the rollback list empty.
    QCOMPARE(panel->rollbackModel()->rowCount(), 0);
}

void NetworkConfigViewsLabTest::inlineFormSwitchesToDHCP()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    NetworkMonitor monitor;
    NetworkConfigurator c(platform::defaultToolRunner(), defaults, std::make_shared<authorization::RootAuthorization>());
    QVERIFY(en5(monitor));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The form receives a snapshot of en5; later readings reach it only through setInterface.
    auto *form = new InlineIPConfigurator(*en5(monitor), &c, &monitor, &window);
    layout->addWidget(form);
    window.resize(700, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(form->service()->name, ethernet);
    // The starting mode follows en5's DHCP lease.
    QCOMPARE(form->mode(), InlineAddressMode::dhcp);
    QCOMPARE(form->currentModeCaption()->text(), QStringLiteral("Current: DHCP"));

    // First a static address through its sheet.
    form->modeButton(InlineAddressMode::staticIP)->click();
    form->addressField()->edit()->setText(QStringLiteral("192.0.2.41"));
    form->gatewayField()->edit()->setText(QStringLiteral("192.0.2.1"));
    form->reviewStaticButton()->click();
    QVERIFY(form->staticReviewSheet());
    form->staticReviewSheet()->applyButton()->click();
    waitIdle(c);
    // A nullopt error message means the static change succeeded.
    QCOMPARE(c.errorMessage(), std::nullopt);
    QVERIFY2(kernelAddresses().contains(QStringLiteral("inet 192.0.2.41/24")), qPrintable(kernelAddresses()));
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
    QCOMPARE(form->currentModeCaption()->text(), QStringLiteral("Current: Manual"));

    // The host passes the fresh interface reading.
    monitor.refresh();
    // The refreshed en5 reading is passed in as a host would, so the DHCP review compares against
    // the current Manual setup.
    form->setInterface(*en5(monitor));

    // Then DHCP through the DHCP review.
    form->modeButton(InlineAddressMode::dhcp)->click();
    form->reviewDHCPButton()->click();
    DHCPReview *sheet = form->dhcpReviewSheet();
    QVERIFY(sheet);
    // Row 1 of the comparison is Mode, going from Manual before to DHCP after.
    QCOMPARE(sheet->rows().value(1), (ComparisonRow{"Mode", "Manual", "DHCP"}));
    sheet->applyButton()->click();
    QVERIFY(!form->dhcpReviewSheet());
    waitIdle(c);
    QCOMPARE(c.statusMessage(), QStringLiteral("DHCP applied to Ethernet. Previous settings are ready to restore."));
    // The form's message line mirrors the configurator's status message.
    QCOMPARE(form->messageLine()->text(), *c.statusMessage());
    // The form shows DHCP afterwards, with the lease ready in its static fields.
    QCOMPARE(form->mode(), InlineAddressMode::dhcp);
    QVERIFY(form->dhcpPart()->isVisible());
    QCOMPARE(form->currentModeCaption()->text(), QStringLiteral("Current: DHCP"));
    // The address field is refilled with the leased address.
    QVERIFY2(leased.match(form->addressField()->text()).hasMatch(), qPrintable(form->addressField()->text()));
    // Takes the fourth whitespace-separated field of the kernel listing, drops the prefix length
    // after the slash, and requires the bare address to match the lease pattern.
    QVERIFY(leased.match(kernelAddresses().section(QLatin1Char(' '), 3, 3, QString::SectionSkipEmpty).section('/', 0, 0))
                .hasMatch());
}

// The project's test main, run with a QApplication because the slots build widgets.
SONVALE_NET_TEST_MAIN_WITH(QApplication, NetworkConfigViewsLabTest)
#include "tst_network_config_views_lab.moc"
