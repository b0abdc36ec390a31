// The IP Configuration workspace, the review sheets, the change panel and
// the inline IP form, driven offscreen against the fake configurator host.

#include "ViewRig.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "app/Symbols.h"
#include "network-config/RollbackStore.h"
#include "network-config/views/DHCPReview.h"
#include "network-config/views/IPSetupView.h"
#include "network-config/views/InlineIPConfigurator.h"
#include "network-config/views/NetworkChangePanel.h"
#include "network-config/views/RollbackListModel.h"
#include "network-config/views/StaticIPReview.h"
#include "sites/SiteJson.h"
#include "sites/views/SaveToSiteSheet.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Registers the optional snapshot with Qt's meta-type system so data rows can carry it through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<NetworkSnapshot>)

namespace {

// What the views put in a cell with nothing to show, such as a missing snapshot or an empty
// router; as the rows below show, an empty service name or address stays empty instead.
const QString dash = QStringLiteral("\u2014");

// The same Ethernet service on en5 that the rigs register, so proposals and sheets built from it
// name a service the fake host knows.
NetworkService ethernetService()
{
    return {QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5")};
}

// The service comes last with a default so most rows leave it at Ethernet; rollback and review
// rows pass other names.
NetworkSnapshot snapshot(NetworkSnapshot::Mode mode, const QString &address, const QString &mask,
                         const QString &router, const QStringList &dns, const QString &service = QStringLiteral("Ethernet"))
{
    return {service, mode, address, mask, router, dns};
}

// 0 picks labels, 1 the current side, any other value the after side, so a row list becomes a
// column comparable with a QStringList literal.
QStringList column(const QList<ComparisonRow> &rows, int which)
{
    QStringList values;
    for (const ComparisonRow &row : rows)
        values << (which == 0 ? row.label : which == 1 ? row.current : row.after);
    return values;
}

// A window holding the widget, shown offscreen.
struct Host {
    QWidget window;
    // The window takes ownership of the child, so each view a slot creates with new is destroyed
    // with the Host at the end of that slot.
    explicit Host(QWidget *child)
    {
        auto *layout = new QVBoxLayout(&window);
        child->setParent(&window);
        layout->addWidget(child);
        // A fixed size gives every row room to lay out, which the geometry checks such as the
        // rollback view height rely on.
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

void waitIdle(NetworkConfigurator &configurator)
{
    // Polls for up to 10 seconds, then drains the queue so signals queued at the end of a change
    // reach the views before the checks.
    QTRY_VERIFY_WITH_TIMEOUT(!configurator.isWorking(), 10000);
    QApplication::processEvents();
}

// Starts holding the fake host at its first privileged command.
void holdChanges(ViewRig &rig)
{
    // Must be set before the change starts; every held change must later pass releaseChanges, or
    // its worker stays blocked inside the fake.
    rig.app.authorization->blockExecute = true;
}
void waitUntilHeld(ViewRig &rig)
{
    // The fake releases executeEntered once per command reaching its gate; acquiring consumes that
    // entry, so each hold waits for a new one.
    QTRY_VERIFY_WITH_TIMEOUT(rig.app.authorization->executeEntered.available() > 0, 10000);
    rig.app.authorization->executeEntered.acquire();
    // Lets the views take the busy state the configurator announced before the test inspects them.
    QApplication::processEvents();
}
void releaseChanges(ViewRig &rig)
{
    // The flag is cleared first so commands after the held one pass straight through, then the
    // gate gets several permits at once.
    rig.app.authorization->blockExecute = false;
    rig.app.authorization->executeGate.release(8);
}

void pressReturn(QWidget *dialog)
{
    // Sent to the dialog so its focused child receives it; events are drained so an accepted
    // dialog would already be hidden.
    QTest::keyClick(dialog, Qt::Key_Return);
    QApplication::processEvents();
}

// A two-service machine: Ethernet (en5, DHCP lease) and Wi-Fi (en0).
void twoServices(ViewRig &rig)
{
    // Ethernet is added first: tests take interfaces().value(0) as en5 and expect Ethernet as the
    // first offered service.
    rig.addService("Ethernet", "en5", "DHCP Configuration", "192.0.2.61", "192.0.2.1");
    rig.addService("Wi-Fi", "en0", "DHCP Configuration", "198.51.100.7", "198.51.100.1");
    // Marks en0 as the Wi-Fi device, which is what brings up the "not Ethernet" warning when Wi-Fi
    // is selected.
    rig.setWiFi("en0");
}

NetworkInterface interfaceNamed(const NetworkMonitor &monitor, const QString &name)
{
    // Returns a default-constructed interface when nothing matches, so a wrong name shows up as
    // empty fields.
    for (const NetworkInterface &interface : monitor.interfaces()) {
        if (interface.name == name)
            return interface;
    }
    return {};
}

void type(FormField *field, const QString &text)
{
    // setText emits textChanged as typing does; draining events lets the view revalidate before
    // the next field or check.
    field->edit()->setText(text);
    QApplication::processEvents();
}

} // namespace

class NetworkConfigViewsTest : public QObject {
    Q_OBJECT
private slots:
    void symbolsHaveGlyphs();

    void staticReviewRows_data();
    void staticReviewRows();
    void staticReviewButtons();
    void dhcpReviewRows_data();
    void dhcpReviewRows();

    void panelOutcome_data();
    void panelOutcome();
    void panelOriginalText_data();
    void panelOriginalText();
    void panelRowsOrderAndRestore();

    void workspaceOffersActiveServices();
    void workspaceKeepsOrMovesSelection();
    void workspaceWithoutServices();
    void workspaceFormRules_data();
    void workspaceFormRules();
    void workspaceCurrentSettings();
    void workspaceIgnoresUnchangedRefreshes();
    void workspaceReviewApplyAndRestore();
    void workspaceSaveToSite_data();
    void workspaceSaveToSite();
    void workspaceChangeClearsSavedMessage();
    void workspaceShowsOutsideTextAsTyped();

    void inlineWithoutService();
    void inlineFromSnapshots();
    void inlineRefillsOnStatic();
    void inlineTakesSelectionAndWaitsForChanges();
    void inlineMessages();
    void inlineShowsResultAfterChange();
    void inlineKeepsTypedFieldsWhenChangeFails();
    void inlineInterfaceSeam();
    void inlineSheetsCloseWithForm();
    void inlineDHCPSheetWithoutService();
};

void NetworkConfigViewsTest::symbolsHaveGlyphs()
{
    const QFontMetrics metrics(Symbols::font(16));
    for (const char *name : {"exclamationmark.triangle.fill", "network.slash", "wifi.exclamationmark",
                             "slider.horizontal.3", "lock.shield", "arrow.right", "arrow.uturn.backward.circle",
                             "checkmark.circle.fill", "arrow.triangle.2.circlepath", "exclamationmark.circle",
                             "building.2", "cable.connector"}) {
        QVERIFY2(Symbols::isKnown(QString::fromLatin1(name)), name);
        // The first code point of each glyph must exist in the symbol font at size 16; value(0)
        // gives 0 for an empty glyph string, which fails the check.
        QVERIFY2(metrics.inFontUcs4(Symbols::glyph(QString::fromLatin1(name)).toUcs4().value(0)), name);
    }
    // Pins the theme's red to exact float components, so a changed tint fails here.
    QCOMPARE(AppTheme::red(), QColor::fromRgbF(1.0f, 0.271f, 0.227f));
}

void NetworkConfigViewsTest::staticReviewRows_data()
{
    QTest::addColumn<std::optional<NetworkSnapshot>>("current");
    QTest::addColumn<QStringList>("dns");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::newRow("no snapshot") << std::optional<NetworkSnapshot>() << QStringList()
                                 << QStringList{dash, "Unknown", dash, dash, dash, "Automatic"}
                                 << QStringList{"Ethernet", "Manual", "192.0.2.40", "255.255.255.0", "0.0.0.0", "Automatic"};
    // A DHCP snapshot with no router shows a dash, while the proposal's two DNS servers are joined
    // with a comma and a space.
    QTest::newRow("dhcp, no router, no dns")
        << std::optional(snapshot(NetworkSnapshot::Mode::dhcp, "192.0.2.61", "255.255.255.0", "", {}))
        << QStringList{"192.0.2.53", "198.51.100.53"}
        << QStringList{"Ethernet", "DHCP", "192.0.2.61", "255.255.255.0", dash, "Automatic"}
        << QStringList{"Ethernet", "Manual", "192.0.2.40", "255.255.255.0", "0.0.0.0", "192.0.2.53, 198.51.100.53"};
    // The empty service name and address stay empty while the empty router becomes a dash, so the
    // rule depends on the row, not only on the value.
    QTest::newRow("empty values stay empty")
        << std::optional(snapshot(NetworkSnapshot::Mode::manual, "", "", "", {"192.0.2.53"}, ""))
        << QStringList() << QStringList{"", "Manual", "", "", dash, "192.0.2.53"}
        << QStringList{"Ethernet", "Manual", "192.0.2.40", "255.255.255.0", "0.0.0.0", "Automatic"};
}

void NetworkConfigViewsTest::staticReviewRows()
{
    QFETCH(std::optional<NetworkSnapshot>, current);
    QFETCH(QStringList, dns);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    // One proposal per row; only its DNS list varies, and the dereference relies on proposal
    // accepting these values.
    const StaticIPProposal proposal
        = *NetworkConfigurator::proposal(ethernetService(), "192.0.2.40", "255.255.255.0", "0.0.0.0", dns);
    // An empty action, since this slot only reads the sheet's rows, width and labels.
    StaticIPReview sheet(proposal, current, [] {});
    QCOMPARE(column(sheet.rows(), 0),
             (QStringList{"Service", "Mode", "IP address", "Subnet mask", "Router", "DNS"}));
    QCOMPARE(column(sheet.rows(), 1), left);
    QCOMPARE(column(sheet.rows(), 2), right);
    QCOMPARE(sheet.width(), 540);
    // Every row has its arrow, equal values or not.
    int arrows = 0;
    // Arrow labels are found by their symbol-name property rather than by their text.
    for (QLabel *label : sheet.findChildren<QLabel *>())
        arrows += label->property(Symbols::propertyName).toString() == QLatin1String("arrow.right");
    QCOMPARE(arrows, 6);
}

void NetworkConfigViewsTest::staticReviewButtons()
{
    const StaticIPProposal proposal
        = *NetworkConfigurator::proposal(ethernetService(), "192.0.2.40", "255.255.255.0", "0.0.0.0", {});
    int applied = 0;
    // A window-modal sheet needs a shown parent window to be modal to.
    QWidget parent;
    parent.show();
    // Owned by parent, so the sheet is deleted with it when the slot returns.
    auto *sheet = new StaticIPReview(proposal, std::nullopt, [&] { ++applied; }, &parent);
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    sheet->open();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->applyButton()->text(), QStringLiteral("Apply Static IP"));
    QCOMPARE(sheet->applyButton()->property("tint").toString(), QStringLiteral("orange"));
    // With neither a default nor an auto-default button, Return has no button to trigger, which
    // the keypress below relies on.
    QVERIFY(!sheet->applyButton()->autoDefault());
    QVERIFY(!sheet->applyButton()->isDefault());
    QVERIFY(!sheet->cancelButton()->autoDefault());
    // Return never applies, wherever the focus is.
    sheet->applyButton()->setFocus();
    pressReturn(sheet);
    QCOMPARE(applied, 0);
    QVERIFY(sheet->isVisible());
    // Apply only calls the action: the presenter closes the sheet.
    sheet->applyButton()->click();
    sheet->applyButton()->click();
    // Each click runs the action again: the sheet has no guard of its own, so closing it after
    // Apply is its presenter's job.
    QCOMPARE(applied, 2);
    QVERIFY(sheet->isVisible());
    sheet->cancelButton()->click();
    QVERIFY(!sheet->isVisible());
    QCOMPARE(applied, 2);
    // Cancel rejects the dialog, and the unchanged count proves it did not run the action.
    QCOMPARE(sheet->result(), int(QDialog::Rejected));
}

void NetworkConfigViewsTest::dhcpReviewRows_data()
{
    QTest::addColumn<bool>("withService");
    QTest::addColumn<std::optional<NetworkSnapshot>>("current");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::newRow("service, no snapshot") << true << std::optional<NetworkSnapshot>()
                                          << QStringList{dash, "Unknown", dash, "Automatic"}
                                          << QStringList{"Ethernet", "DHCP", "Automatic", "Automatic"};
    QTest::newRow("no service") << false << std::optional<NetworkSnapshot>()
                                << QStringList{dash, "Unknown", dash, "Automatic"}
                                << QStringList{dash, "DHCP", "Automatic", "Automatic"};
    // A snapshot with no DNS servers leaves the current DNS cell empty, unlike the "Automatic"
    // shown when there is no snapshot at all.
    QTest::newRow("already dhcp, no dns")
        << true << std::optional(snapshot(NetworkSnapshot::Mode::dhcp, "192.0.2.61", "255.255.255.0", "192.0.2.1", {}))
        << QStringList{"Ethernet", "DHCP", "192.0.2.61", ""} << QStringList{"Ethernet", "DHCP", "Automatic", "Automatic"};
    // The snapshot's own service shows on the current side even though the sheet targets Ethernet.
    QTest::newRow("manual, two dns, other service")
        << true
        << std::optional(snapshot(NetworkSnapshot::Mode::manual, "", "255.255.255.0", "",
                                  {"192.0.2.53", "198.51.100.53"}, "Wi-Fi"))
        << QStringList{"Wi-Fi", "Manual", "", "192.0.2.53, 198.51.100.53"}
        << QStringList{"Ethernet", "DHCP", "Automatic", "Automatic"};
}

void NetworkConfigViewsTest::dhcpReviewRows()
{
    QFETCH(bool, withService);
    QFETCH(std::optional<NetworkSnapshot>, current);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    int applied = 0;
    // Without a service the sheet still opens and lists its rows but cannot apply.
    DHCPReview sheet(withService ? std::optional(ethernetService()) : std::nullopt, current, [&] { ++applied; });
    QCOMPARE(column(sheet.rows(), 0), (QStringList{"Service", "Mode", "IP address", "DNS"}));
    QCOMPARE(column(sheet.rows(), 1), left);
    QCOMPARE(column(sheet.rows(), 2), right);
    QCOMPARE(sheet.width(), 540);
    QCOMPARE(sheet.applyButton()->text(), QStringLiteral("Apply DHCP"));
    QCOMPARE(sheet.applyButton()->isEnabled(), withService);
    QVERIFY(!sheet.applyButton()->autoDefault());
    sheet.applyButton()->click();
    // Clicking a disabled button does not run the action, so the count stays 0 when there is no
    // service.
    QCOMPARE(applied, withService ? 1 : 0);
}

void NetworkConfigViewsTest::panelOutcome_data()
{
    QTest::addColumn<bool>("showsResult");
    QTest::addColumn<bool>("working");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("status");
    QTest::addColumn<QString>("outcome");
    // Outcomes rank busy over error over status; with showsResult off only busy still shows, and
    // the other cases give an empty outcome.
    QTest::newRow("off: status hidden") << false << false << false << true << "";
    QTest::newRow("off: error hidden") << false << false << true << false << "";
    QTest::newRow("busy beats an old error") << true << true << true << false << "busy";
    QTest::newRow("error beats status") << true << false << true << true << "error";
    QTest::newRow("status alone") << true << false << false << true << "status";
    QTest::newRow("off: busy still shows") << false << true << false << false << "busy";
}

void NetworkConfigViewsTest::panelOutcome()
{
    QFETCH(bool, showsResult);
    QFETCH(bool, working);
    QFETCH(bool, error);
    QFETCH(bool, status);
    QFETCH(QString, outcome);

    ViewRig rig;
    twoServices(rig);
    rig.start();
    NetworkConfigurator &c = *rig.configurator;
    if (status) {
        // A finished DHCP change leaves a status message for the status rows.
        c.applyDHCP(ethernetService());
        waitIdle(c);
        QVERIFY(c.statusMessage());
    }
    if (error) {
        // The failing list command produces an error; it is removed after one refresh so later
        // reads work normally.
        rig.app.setup->failing.insert("-listnetworkserviceorder", "Cannot read services.");
        c.refreshServices();
        rig.app.setup->failing.clear();
        QVERIFY(c.errorMessage());
    }
    // No rollback rows here: only the outcome line counts.
    if (status)
        RollbackStore::save(*rig.defaults, {});
    // Built after the messages exist, so the panel must take state already set instead of waiting
    // for a signal.
    auto *panel = new NetworkChangePanel(&c, showsResult);
    Host host(panel);
    if (working) {
        // The change is held at the fake, so the configurator is still busy when the outcome is
        // read.
        holdChanges(rig);
        c.applyDHCP(ethernetService());
        waitUntilHeld(rig);
    }
    QCOMPARE(panel->outcome(), outcome);
    if (outcome == QLatin1String("busy"))
        QCOMPARE(panel->outcomeText(),
                 QStringLiteral("Applying network change… the window stays usable while macOS finishes."));
    if (outcome == QLatin1String("error"))
        QCOMPARE(panel->outcomeText(), *c.errorMessage());
    if (outcome == QLatin1String("status"))
        QCOMPARE(panel->outcomeText(), *c.statusMessage());
    if (working) {
        // Released before the rig is destroyed, so no worker stays blocked in the fake.
        releaseChanges(rig);
        waitIdle(c);
    }
}

void NetworkConfigViewsTest::panelOriginalText_data()
{
    QTest::addColumn<NetworkSnapshot>("snapshot");
    QTest::addColumn<QString>("text");
    // The line is "Original: " and the mode; manual adds a middle dot and the address even when
    // empty, DNS servers add a dot and "DNS" with the list, and unknown leaves out its address.
    QTest::newRow("dhcp") << snapshot(NetworkSnapshot::Mode::dhcp, "192.0.2.61", "", "", {}) << "Original: DHCP";
    QTest::newRow("manual with dns")
        << snapshot(NetworkSnapshot::Mode::manual, "192.0.2.10", "", "", {"192.0.2.53", "198.51.100.53"})
        << "Original: Manual \u00b7 192.0.2.10 \u00b7 DNS 192.0.2.53, 198.51.100.53";
    QTest::newRow("manual, empty address") << snapshot(NetworkSnapshot::Mode::manual, "", "", "", {})
                                           << "Original: Manual \u00b7 ";
    QTest::newRow("unknown with dns") << snapshot(NetworkSnapshot::Mode::unknown, "192.0.2.9", "", "", {"192.0.2.53"})
                                      << "Original: Unknown \u00b7 DNS 192.0.2.53";
}

void NetworkConfigViewsTest::panelOriginalText()
{
    QFETCH(NetworkSnapshot, snapshot);
    QFETCH(QString, text);
    QCOMPARE(RollbackListModel::originalText(snapshot), text);
}

void NetworkConfigViewsTest::panelRowsOrderAndRestore()
{
    ViewRig rig;
    twoServices(rig);
    // A lower-case "ethernet" on en6, to test ordering against "Ethernet".
    rig.addService("ethernet", "en6", "DHCP Configuration", "203.0.113.9");
    // Saved before start, so the configurator loads all three rollbacks by itself.
    RollbackStore::save(*rig.defaults,
                        {{"ethernet", snapshot(NetworkSnapshot::Mode::dhcp, "", "", "", {}, "ethernet")},
                         {"Wi-Fi", snapshot(NetworkSnapshot::Mode::dhcp, "", "", "", {}, "Wi-Fi")},
                         {"Ethernet", snapshot(NetworkSnapshot::Mode::manual, "192.0.2.10", "255.255.255.0",
                                               "192.0.2.1", {"192.0.2.53"})}});
    rig.start();
    NetworkConfigurator &c = *rig.configurator;
    auto *panel = new NetworkChangePanel(&c, true);
    // Checks the model's consistency through every change below and reports any fault as a test
    // failure.
    QAbstractItemModelTester tester(panel->rollbackModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    Host host(panel);
    RollbackListModel *model = panel->rollbackModel();
    QCOMPARE(model->rowCount(), 3);
    QStringList order;
    for (int row = 0; row < 3; ++row)
        order << model->index(row).data(RollbackListModel::serviceRole).toString();
    // Upper case before lower case; code point order.
    QCOMPARE(order, (QStringList{"Ethernet", "Wi-Fi", "ethernet"}));
    QCOMPARE(model->index(0).data().toString(), QStringLiteral("Ethernet was changed by Sonvale"));
    QCOMPARE(model->index(0).data(RollbackListModel::symbolRole).toString(),
             QStringLiteral("arrow.uturn.backward.circle"));
    QVERIFY(panel->isFilled());
    QCOMPARE(panel->layout()->contentsMargins(), QMargins(14, 14, 14, 14));
    // 50 per row less 10: 140 for three rows.
    QCOMPARE(panel->rollbackView()->height(), 3 * 50 - 10);

    // A press while a change runs does nothing.
    holdChanges(rig);
    // A Wi-Fi change held at the fake keeps the configurator busy during the click below.
    c.applyDHCP(NetworkService{"Wi-Fi", "Wi-Fi", "en0"});
    waitUntilHeld(rig);
    QTest::mouseClick(panel->rollbackView()->viewport(), Qt::LeftButton, {}, panel->restoreButtonRect(0).center());
    releaseChanges(rig);
    waitIdle(c);
    // After release only the Wi-Fi change has run: the click made while busy was dropped, not
    // queued.
    QVERIFY(!rig.app.authorization->executedCommands().contains(
        QStringList{"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"}));

    // "Restore Original" puts the first row's service back, then the row goes.
    QTest::mouseClick(panel->rollbackView()->viewport(), Qt::LeftButton, {}, panel->restoreButtonRect(0).center());
    waitIdle(c);
    // The restore sends the saved manual values as one -setmanual command.
    QVERIFY(rig.app.authorization->executedCommands().contains(
        QStringList{"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"}));
    QCOMPARE(c.statusMessage(), QStringLiteral("Ethernet is back to its previous settings."));
    QCOMPARE(model->rowCount(), 2);
    // With the Ethernet row gone, Wi-Fi moves up to row 0.
    QCOMPARE(model->index(0).data(RollbackListModel::serviceRole).toString(), QStringLiteral("Wi-Fi"));

    // Nothing kept, nothing running, no outcome: the panel takes no room.
    RollbackStore::save(*rig.defaults, {});
    // A second rig with no services and nothing saved, and the panel built with showsResult off.
    ViewRig quiet;
    quiet.start();
    auto *empty = new NetworkChangePanel(quiet.configurator.get(), false);
    Host emptyHost(empty);
    QVERIFY(!empty->isVisible());
    // Margins drop to zero as well, so even the layout takes no room.
    QCOMPARE(empty->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

void NetworkConfigViewsTest::workspaceOffersActiveServices()
{
    // Only a joined Wi-Fi service: offered, selected, flagged as not Ethernet.
    ViewRig rig;
    rig.addService("Wi-Fi", "en0", "DHCP Configuration", "198.51.100.7", "198.51.100.1");
    rig.addService("Thunderbolt Bridge", "bridge0");
    // Services without an address are not offered, so only Wi-Fi is listed.
    rig.addService("USB LAN", "en7"); // no address: not up
    rig.setWiFi("en0");
    rig.start();
    auto *view = new IPSetupView(rig.configurator.get(), rig.monitor.get(), rig.store.get());
    Host host(view);
    QCOMPARE(view->availableServices().size(), 1);
    QCOMPARE(view->servicePicker()->count(), 1);
    // Picker text is the service name and the device, separated by a middle dot with two spaces on
    // each side.
    QCOMPARE(view->servicePicker()->itemText(0), QStringLiteral("Wi-Fi  \u00b7  en0"));
    QCOMPARE(rig.configurator->selectedServiceID(), QStringLiteral("Wi-Fi"));
    QVERIFY(view->warningLine()->isVisible());
    QCOMPARE(view->warningLine()->symbol(), QStringLiteral("wifi.exclamationmark"));
    QCOMPARE(view->warningLine()->text(),
             QStringLiteral("This does not appear to be Ethernet. Changing it may interrupt your internet connection."));
    type(view->addressField(), "198.51.100.20");
    // The warning does not block: review and save are both enabled once the address is valid.
    QVERIFY(view->reviewButton()->isEnabled());
    QVERIFY(view->saveToSiteButton()->isEnabled());
    QCOMPARE(view->saveToSiteButton()->text(), QStringLiteral("Save to Site…"));
    QCOMPARE(view->saveToSiteButton()->toolTip(),
             QStringLiteral("Keep these settings with a site so you can apply them on your next visit"));
}

void NetworkConfigViewsTest::workspaceKeepsOrMovesSelection()
{
    ViewRig rig;
    twoServices(rig);
    rig.start();
    // The configurator's selection wins while it is offered.
    rig.configurator->setSelectedServiceID("Wi-Fi");
    {
        // The first view and its Host live in this block, so the last check starts with a new
        // view.
        auto *view = new IPSetupView(rig.configurator.get(), rig.monitor.get(), rig.store.get());
        Host host(view);
        QCOMPARE(view->servicePicker()->itemText(0), QStringLiteral("Ethernet  \u00b7  en5"));
        QCOMPARE(view->servicePicker()->itemText(1), QStringLiteral("Wi-Fi  \u00b7  en0"));
        QCOMPARE(rig.configurator->selectedServiceID(), QStringLiteral("Wi-Fi"));
        // Wi-Fi is at index 1 because the picker keeps the order in which services were added.
        QCOMPARE(view->servicePicker()->currentIndex(), 1);

        // Picking a service reads its settings.
        const qsizetype before = rig.setupReads();
        view->servicePicker()->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, so the test emits it as a user's pick
        // would.
        emit view->servicePicker()->activated(0);
        QCOMPARE(rig.configurator->selectedServiceID(), QStringLiteral("Ethernet"));
        // Picking reads the chosen service's settings from the fake, which raises the read count.
        QVERIFY(rig.setupReads() > before);
        QCOMPARE(rig.configurator->currentSnapshot()->service, QStringLiteral("Ethernet"));
        QVERIFY(!view->warningLine()->isVisible());

        // The Ethernet cable is pulled: the selection moves to what is left.
        rig.unplug("en5");
        // The monitor refresh is what lets the view see that en5 lost its address.
        rig.monitor->refresh();
        QApplication::processEvents();
        QCOMPARE(view->servicePicker()->count(), 1);
        // The selection moves to the only service left, and that service's snapshot is read.
        QCOMPARE(rig.configurator->selectedServiceID(), QStringLiteral("Wi-Fi"));
        QCOMPARE(rig.configurator->currentSnapshot()->service, QStringLiteral("Wi-Fi"));
    }
    // A selection that is not offered gives way to the first offered service.
    rig.configurator->setSelectedServiceID("Nowhere");
    // A view built over an unoffered selection replaces it with the first offered service.
    auto *view = new IPSetupView(rig.configurator.get(), rig.monitor.get(), rig.store.get());
    Host host(view);
    QCOMPARE(rig.configurator->selectedServiceID(), QStringLiteral("Wi-Fi"));
}

void NetworkConfigViewsTest::workspaceWithoutServices()
{
    ViewRig rig;
    // No address, so nothing is offered.
    rig.addService("Ethernet", "en5"); // no address
    rig.start();
    auto *view = new IPSetupView(rig.configurator.get(), rig.monitor.get(), rig.store.get());
    Host host(view);
    QVERIFY(view->availableServices().isEmpty());
    // The selection is cleared to an empty ID rather than left on Ethernet.
    QCOMPARE(rig.configurator->selectedServiceID(), QString());
    QVERIFY(!view->servicePicker()->isEnabled());
    QCOMPARE(view->warningLine()->symbol(), QStringLiteral("network.slash"));
    QCOMPARE(view->warningLine()->text(), QStringLiteral("Connect Wi-Fi or Ethernet before preparing an IP change."));
    type(view->addressField(), "192.0.2.40");
    // A valid address gives no proposal when there is no service to apply it to.
    QVERIFY(!view->proposal());
    QVERIFY(!view->reviewButton()->isEnabled());
    QVERIFY(!view->saveToSiteButton()->isEnabled());
}

void NetworkConfigViewsTest::workspaceFormRules_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("router");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("dns");
    // The default form starts invalid because the address is empty.
    QTest::newRow("default form") << "" << "255.255.255.0" << "0.0.0.0" << "" << "" << false << QStringList();
    QTest::newRow("no dns") << "192.0.2.40" << "255.255.255.0" << "0.0.0.0" << "" << "" << true << QStringList();
    // DNS values are trimmed, and a lone secondary server becomes the list's only entry.
    QTest::newRow("secondary only") << "192.0.2.40" << "255.255.255.0" << "192.0.2.1" << "" << " 192.0.2.53 " << true
                                    << QStringList{"192.0.2.53"};
    // A mask whose one-bits are not contiguous is refused.
    QTest::newRow("bad mask") << "192.0.2.40" << "255.0.255.0" << "0.0.0.0" << "" << "" << false << QStringList();
    // The address is not trimmed as DNS values are, so a trailing space makes the form invalid.
    QTest::newRow("address with space") << "192.0.2.40 " << "255.255.255.0" << "0.0.0.0" << "" << "" << false
                                        << QStringList();
}

void NetworkConfigViewsTest::workspaceFormRules()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, router);
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    QFETCH(bool, valid);
    QFETCH(QStringList, dns);
    ViewRig rig;
    twoServices(rig);
    rig.start();
    auto *view = new IPSetupView(rig.configurator.get(), rig.monitor.get(), rig.store.get());
    Host host(view);
    QCOMPARE(view->subnetMaskField()->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(view->routerField()->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(view->addressField()->edit()->placeholderText(), QStringLiteral("192.168.1.50"));
    type(view->addressField(), address);
    type(view->subnetMaskField(), mask);
    type(view->routerField(), router);
    type(view->primaryDNSField(), primary);
    type(view->secondaryDNSField(), secondary);
    // Proposal, review button and save button must agree in every row.
    QCOMPARE(view->proposal().has_value(), valid);
    QCOMPARE(view->reviewButton()->isEnabled(), valid);
    QCOMPARE(view->saveToSiteButton()->isEnabled(), valid);
    if (valid)
        QCOMPARE(view->proposal()->dnsServers, dns);
    // No validation message of its own.
    QVERIFY(!view->messageLine()->isVisible());
}

void NetworkConfigViewsTest::workspaceCurrentSettings()
{
    ViewRig rig;
    rig.addService("Ethernet", "en5", "Manual Configuration", "192.0.2.24", "", {"192.0.2.53", "198.51.100.53"});
    rig.start();
    auto *view = new IPSetupView(rig.configurator.get(), rig.monitor.get(), rig.store.get());
    Host host(view);
    QVERIFY(view->currentSettings()->isVisible());
    QCOMPARE(view->currentValue("Mode"), QStringLiteral("Manual"));
    QCOMPARE(view->currentValue("Current IP"), QStringLiteral("192.0.2.24"));
    QCOMPARE(view->currentValue("Mask"), QStringLiteral("255.255.255.0"));
    // A manual service with no router shows a dash.
    QCOMPARE(view->currentValue("Router"), dash);
    QCOMPARE(view->currentValue("DNS"), QStringLiteral("192.0.2.53, 198.51.100.53"));

    // A service with nothing assigned.
    FakeServiceState *s = rig.app.setup->find("Ethernet");
    // The fake's service state is changed directly, then the snapshot is read again through the
    // configurator.
    s->modeLine = "DHCP Configuration";
    s->address.clear();
    s->mask.clear();
    s->dns.clear();
    rig.configurator->refreshCurrentSnapshot();
    QApplication::processEvents();
    QCOMPARE(view->currentValue("Mode"), QStringLiteral("DHCP"));
    // An empty address reads "Not assigned", an empty mask a dash, and an empty DNS list
    // "Automatic".
    QCOMPARE(view->currentValue("Current IP"), QStringLiteral("Not assigned"));
    QCOMPARE(view->currentValue("Mask"), dash);
    QCOMPARE(view->currentValue("DNS"), QStringLiteral("Automatic"));
}

void NetworkConfigViewsTest::workspaceIgnoresUnchangedRefreshes()
{
    ViewRig rig;
    twoServices(rig);
    rig.start();
    auto *view = new IPSetupView(rig.configurator.get(), rig.monitor.get(), rig.store.get());
    Host host(view);
    const qsizetype reads = rig.setupReads();
    // The monitor announces each 2-second refresh; the same list reads nothing.
    for (int i = 0; i < 5; ++i)
        rig.monitor->refresh();
    QApplication::processEvents();
    // Five refreshes with unchanged interfaces read no settings.
    QCOMPARE(rig.setupReads(), reads);
    // A new address is a change: the services are read again.
    rig.app.machine.addresses->list[0].address = "192.0.2.62";
    rig.monitor->refresh();
    // Checked without draining events, so the reread happens inside refresh itself.
    QVERIFY(rig.setupReads() > reads);
}

void NetworkConfigViewsTest::workspaceReviewApplyAndRestore()
{
    ViewRig rig;
    twoServices(rig);
    rig.start();
    NetworkConfigurator &c = *rig.configurator;
    auto *view = new IPSetupView(&c, rig.monitor.get(), rig.store.get());
    Host host(view);
    QCOMPARE(c.selectedServiceID(), QStringLiteral("Ethernet"));
    QVERIFY(!view->changePanel()->isVisible());
    type(view->addressField(), "192.0.2.40");
    type(view->routerField(), "192.0.2.1");
    view->reviewButton()->click();
    StaticIPReview *sheet = view->reviewSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    // Row 2 pairs the current lease with the typed address.
    QCOMPARE(sheet->rows().value(2), (ComparisonRow{"IP address", "192.0.2.61", "192.0.2.40"}));
    // Later edits do not reach the sheet.
    type(view->addressField(), "192.0.2.41");
    // The sheet keeps the proposal it was opened with, so the edit above does not reach it.
    QCOMPARE(sheet->proposal().address, QStringLiteral("192.0.2.40"));

    holdChanges(rig);
    sheet->applyButton()->click();
    // The sheet is gone before the configurator has reported anything.
    QVERIFY(!view->reviewSheet());
    // The change is still held at the fake, so the configurator reports busy.
    QVERIFY(c.isWorking());
    // Review is off while a change runs, but saving to a site stays on, since it changes no
    // network setting.
    QVERIFY(!view->reviewButton()->isEnabled());
    QVERIFY(view->saveToSiteButton()->isEnabled());
    QVERIFY(view->changePanel()->isVisible());
    QCOMPARE(view->changePanel()->outcome(), QStringLiteral("busy"));
    releaseChanges(rig);
    waitIdle(c);
    // The fake now holds the applied address.
    QCOMPARE(rig.app.setup->state("Ethernet").address, QStringLiteral("192.0.2.40"));
    QCOMPARE(view->messageLine()->text(),
             QStringLiteral("Static IP applied to Ethernet. Previous settings are ready to restore."));
    QCOMPARE(view->messageLine()->property("tone").toString(), QStringLiteral("green"));
    // The panel keeps the outcome to the page's own line.
    QCOMPARE(view->changePanel()->outcome(), QString());
    // The applied change left one rollback row for Ethernet.
    QCOMPARE(view->changePanel()->rollbackModel()->rowCount(), 1);
    QCOMPARE(view->currentValue("Current IP"), QStringLiteral("192.0.2.40"));

    QTest::mouseClick(view->changePanel()->rollbackView()->viewport(), Qt::LeftButton, {},
                      view->changePanel()->restoreButtonRect(0).center());
    waitIdle(c);
    // The restore put Ethernet back on DHCP.
    QCOMPARE(rig.app.setup->state("Ethernet").modeLine, QStringLiteral("DHCP Configuration"));
    QCOMPARE(view->messageLine()->text(), QStringLiteral("Ethernet is back to its previous settings."));
    QCOMPARE(view->changePanel()->rollbackModel()->rowCount(), 0);
    // With no rows and the outcome kept on the page's line, the panel hides again.
    QVERIFY(!view->changePanel()->isVisible());
    // The form keeps its text through it all.
    QCOMPARE(view->addressField()->text(), QStringLiteral("192.0.2.41"));

    // A refused change shows the configurator's error in red.
    c.lockNetworkChanges();
    // Locking drops the held rights, so the next change must ask again and the fake answers with a
    // cancel.
    rig.app.authorization->copyStatus = authorization::errAuthorizationCanceled;
    view->reviewButton()->click();
    view->reviewSheet()->applyButton()->click();
    waitIdle(c);
    // The refusal reaches the page's line as the configurator's error text, in red.
    QCOMPARE(view->messageLine()->text(), QStringLiteral("Authorization was cancelled."));
    QCOMPARE(view->messageLine()->property("tone").toString(), QStringLiteral("red"));

    // Cancel only closes.
    view->reviewButton()->click();
    // The count is taken with the sheet open, so any command run by Cancel would raise it.
    const int executed = int(rig.app.authorization->executedCommands().size());
    view->reviewSheet()->cancelButton()->click();
    QVERIFY(!view->reviewSheet());
    QCOMPARE(int(rig.app.authorization->executedCommands().size()), executed);
}

void NetworkConfigViewsTest::workspaceSaveToSite_data()
{
    QTest::addColumn<QString>("how"); // persisted, persistFailed, unchanged
    QTest::newRow("stored") << "persisted";
    QTest::newRow("write fails") << "persistFailed";
    QTest::newRow("nameless record") << "unchanged";
}

void NetworkConfigViewsTest::workspaceSaveToSite()
{
    QFETCH(QString, how);
    ViewRig rig;
    twoServices(rig);
    // A site whose name is only spaces, for the row that picks it.
    SiteProfile nameless;
    nameless.id = QUuid::createUuid();
    nameless.name = "   ";
    // Written under the site store's key before start, so the store loads it at startup.
    rig.defaults->setValue(SiteStore::storageKey, SiteJson::encode(QList<SiteProfile>{nameless}));
    rig.start();
    auto *view = new IPSetupView(rig.configurator.get(), rig.monitor.get(), rig.store.get());
    Host host(view);
    type(view->addressField(), "192.0.2.40");
    view->saveToSiteButton()->click();
    SaveToSiteSheet *sheet = view->saveToSiteSheet();
    QVERIFY(sheet);
    // The form already supplies the address, so the sheet does not ask for one.
    QVERIFY(!sheet->asksForIP());
    QCOMPARE(sheet->sitePicker()->count(), 3); // new site, separator, the one record
    if (how == QLatin1String("unchanged")) {
        // Index 2 is the nameless record, after the new-site entry and the separator.
        sheet->sitePicker()->setCurrentIndex(2);
        emit sheet->sitePicker()->activated(2);
    } else {
        // Markup in the name checks that it is stored and shown as plain text.
        sheet->nameField()->setText("Riverside <b>Hall</b>");
        // The surrounding spaces are trimmed on save, giving "London".
        sheet->locationField()->setText("  London ");
    }
    // Only the persistFailed row makes the defaults writes fail.
    rig.defaults->failWrites = how == QLatin1String("persistFailed");
    const qsizetype reads = rig.setupReads();
    QTest::keyClick(sheet, Qt::Key_Return); // "Save Site" is the default button
    QApplication::processEvents();
    QCOMPARE(rig.setupReads(), reads); // no network setting touched
    QVERIFY(rig.app.authorization->executedCommands().isEmpty());

    if (how == QLatin1String("persisted")) {
        // A successful save closes the sheet.
        QVERIFY(!view->saveToSiteSheet());
        QCOMPARE(view->messageLine()->text(),
                 QStringLiteral("Saved to Riverside <b>Hall</b>. No network settings were changed."));
        // Plain text, so the tags in the name show as typed.
        QCOMPARE(view->messageLine()->textFormat(), Qt::PlainText);
        QCOMPARE(view->messageLine()->property("tone").toString(), QStringLiteral("green"));
        // The new site is appended after the nameless record.
        const SiteProfile saved = rig.store->sites().last();
        QCOMPARE(saved.name, QStringLiteral("Riverside <b>Hall</b>"));
        QCOMPARE(saved.networkLabel(), QStringLiteral("Main network"));
        QCOMPARE(saved.location, QStringLiteral("London"));
        QCOMPARE(saved.address, QStringLiteral("192.0.2.40"));
        QCOMPARE(view->addressField()->text(), QStringLiteral("192.0.2.40"));
        // An error from the configurator hides the confirmation.
        rig.app.setup->failing.insert("-listnetworkserviceorder", "Cannot read services.");
        // An error from a refresh replaces the saved confirmation on the page's line.
        rig.configurator->refreshServices();
        QCOMPARE(view->messageLine()->text(), QStringLiteral("Cannot read services."));
    } else {
        // Nothing claims a save: the sheet stays open and says why.
        QVERIFY(view->saveToSiteSheet());
        // A failed save keeps the sheet open and shows the reason inside it.
        QVERIFY(sheet->saveErrorLine()->isVisible());
        QVERIFY(!view->siteSavedMessage());
        QVERIFY(!view->messageLine()->isVisible());
        QCOMPARE(sheet->saveErrorLine()->text(),
                 how == QLatin1String("persistFailed")
                     ? QStringLiteral("The site list could not be stored on this Mac. Check that the disk has free "
                                      "space, then try again.")
                     : QStringLiteral("Nothing was saved: the chosen site has no name. Choose another site or type a "
                                      "new site name."));
        // Cancel closes the sheet without saving.
        sheet->cancelButton()->click();
        QVERIFY(!view->saveToSiteSheet());
    }
}

void NetworkConfigViewsTest::workspaceChangeClearsSavedMessage()
{
    ViewRig rig;
    twoServices(rig);
    rig.start();
    NetworkConfigurator &c = *rig.configurator;
    auto *view = new IPSetupView(&c, rig.monitor.get(), rig.store.get());
    Host host(view);
    type(view->addressField(), "192.0.2.40");
    view->saveToSiteButton()->click();
    view->saveToSiteSheet()->nameField()->setText("Lobby");
    view->saveToSiteSheet()->saveButton()->click();
    QCOMPARE(view->messageLine()->text(), QStringLiteral("Saved to Lobby. No network settings were changed."));

    view->reviewButton()->click();
    // No hold here, so the change runs as soon as Apply is clicked.
    view->reviewSheet()->applyButton()->click();
    // The saved message goes as soon as the change starts, before it ends.
    QVERIFY(!view->siteSavedMessage());
    waitIdle(c);
    QCOMPARE(view->messageLine()->text(),
             QStringLiteral("Static IP applied to Ethernet. Previous settings are ready to restore."));

    // Saved again, then a restore from the panel: the saved line goes too.
    view->saveToSiteButton()->click();
    view->saveToSiteSheet()->nameField()->setText("Lobby");
    view->saveToSiteSheet()->saveButton()->click();
    // Saved again, so the restore below has a message to clear.
    QVERIFY(view->siteSavedMessage());
    c.restorePreviousSettings("Ethernet");
    // A restore started from the configurator clears it at once as well.
    QVERIFY(!view->siteSavedMessage());
    waitIdle(c);
    QCOMPARE(view->messageLine()->text(), QStringLiteral("Ethernet is back to its previous settings."));
}

void NetworkConfigViewsTest::workspaceShowsOutsideTextAsTyped()
{
    ViewRig rig;
    // The service name carries markup and an entity, both to be shown literally.
    rig.addService("<b>Stage</b> &amp; AV", "en5", "DHCP Configuration", "192.0.2.61");
    rig.start();
    auto *view = new IPSetupView(rig.configurator.get(), rig.monitor.get(), rig.store.get());
    Host host(view);
    // The picker shows the name exactly as given.
    QCOMPARE(view->servicePicker()->itemText(0), QStringLiteral("<b>Stage</b> &amp; AV  \u00b7  en5"));
    for (QLabel *label : view->findChildren<QLabel *>()) {
        // Symbol labels are skipped; every other label must be plain text.
        if (!label->property(Symbols::propertyName).isValid())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
    }
    // The fake's error text itself contains markup.
    rig.app.setup->failing.insert("-getinfo <b>Stage</b> &amp; AV", "<i>no such service</i>");
    rig.configurator->refreshCurrentSnapshot();
    QCOMPARE(view->messageLine()->text(), QStringLiteral("<i>no such service</i>"));
    // Plain text, so the error's tags show literally.
    QCOMPARE(view->messageLine()->textFormat(), Qt::PlainText);
}

void NetworkConfigViewsTest::inlineWithoutService()
{
    ViewRig rig;
    twoServices(rig);
    // en9 has an address but no service is bound to it.
    rig.app.machine.addInterface("en9", "203.0.113.5");
    rig.start();
    NetworkInterface interface{"en9", "203.0.113.5", "255.255.255.0", 24, std::nullopt, std::nullopt, std::nullopt};
    auto *form = new InlineIPConfigurator(interface, rig.configurator.get(), rig.monitor.get());
    Host host(form);
    // No service is found for en9.
    QVERIFY(!form->service());
    QVERIFY(!form->currentModeCaption()->isVisible());
    // DHCP review stays off without a service.
    QVERIFY(!form->reviewDHCPButton()->isEnabled());
    QCOMPARE(form->mode(), InlineAddressMode::dhcp);
    QVERIFY(form->dhcpPart()->isVisible());
    QVERIFY(!form->messageLine()->isVisible());
    form->modeButton(InlineAddressMode::staticIP)->click();
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
    QVERIFY(form->staticPart()->isVisible());
    // Static takes the interface's address and mask; with no gateway the field reads 0.0.0.0.
    QCOMPARE(form->addressField()->text(), QStringLiteral("203.0.113.5"));
    QCOMPARE(form->subnetMaskField()->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(form->gatewayField()->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(form->primaryDNSField()->text(), QString());
    // Static review stays off as well while there is no service.
    QVERIFY(!form->reviewStaticButton()->isEnabled());
    // With a gateway of its own, the interface's gateway is used.
    form->modeButton(InlineAddressMode::dhcp)->click();
    interface.gateway = "203.0.113.1";
    // setInterface stores the new gateway; the fields are refilled only when static is chosen
    // again.
    form->setInterface(interface);
    form->modeButton(InlineAddressMode::staticIP)->click();
    QCOMPARE(form->gatewayField()->text(), QStringLiteral("203.0.113.1"));
}

void NetworkConfigViewsTest::inlineFromSnapshots()
{
    ViewRig rig;
    rig.addService("Ethernet", "en5", "Manual Configuration", "192.0.2.24", "",
                   {"192.0.2.53", "198.51.100.53", "203.0.113.53"});
    rig.addService("Wi-Fi", "en0", "DHCP Configuration", "198.51.100.7", "198.51.100.1");
    // A second service on en0, added after Wi-Fi.
    rig.addService("Wi-Fi 2", "en0"); // the same device, later in the list
    rig.setWiFi("en0");
    rig.start();

    // Manual: "Static" with the snapshot's values; no router shows 0.0.0.0;
    // the first two of three DNS servers.
    const NetworkInterface en5 = interfaceNamed(*rig.monitor, "en5");
    auto *manual = new InlineIPConfigurator(en5, rig.configurator.get(), rig.monitor.get());
    Host manualHost(manual);
    // A manual snapshot opens the form in static mode.
    QCOMPARE(manual->mode(), InlineAddressMode::staticIP);
    QVERIFY(manual->modeButton(InlineAddressMode::staticIP)->isChecked());
    QCOMPARE(manual->currentModeCaption()->text(), QStringLiteral("Current: Manual"));
    QCOMPARE(manual->addressField()->text(), QStringLiteral("192.0.2.24"));
    QCOMPARE(manual->gatewayField()->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(manual->primaryDNSField()->text(), QStringLiteral("192.0.2.53"));
    // Only the first two of three DNS servers fit the two fields; the third is dropped.
    QCOMPARE(manual->secondaryDNSField()->text(), QStringLiteral("198.51.100.53"));
    QVERIFY(manual->reviewStaticButton()->isEnabled());

    // DHCP, with no address read: the interface's address and mask stand in.
    FakeServiceState *wifi = rig.app.setup->find("Wi-Fi");
    // Cleared so the snapshot read for Wi-Fi has no address or mask.
    wifi->address.clear();
    wifi->mask.clear();
    NetworkInterface en0{"en0", "198.51.100.7", "255.255.255.0", 24, "Wi-Fi", "198.51.100.1", std::nullopt};
    auto *dhcp = new InlineIPConfigurator(en0, rig.configurator.get(), rig.monitor.get());
    Host dhcpHost(dhcp);
    QCOMPARE(dhcp->service()->name, QStringLiteral("Wi-Fi")); // the first with that device
    // The form selects its own service in the configurator.
    QCOMPARE(rig.configurator->selectedServiceID(), QStringLiteral("Wi-Fi"));
    QCOMPARE(dhcp->mode(), InlineAddressMode::dhcp);
    QCOMPARE(dhcp->currentModeCaption()->text(), QStringLiteral("Current: DHCP"));
    QCOMPARE(dhcp->addressField()->text(), QStringLiteral("198.51.100.7"));
    QCOMPARE(dhcp->subnetMaskField()->text(), QStringLiteral("255.255.255.0"));
    // The gateway comes from the interface value passed in.
    QCOMPARE(dhcp->gatewayField()->text(), QStringLiteral("198.51.100.1"));
    QVERIFY(dhcp->reviewDHCPButton()->isEnabled());
    // The other form's caption goes: the snapshot is now of another service.
    QVERIFY(!manual->currentModeCaption()->isVisible());
}

void NetworkConfigViewsTest::inlineRefillsOnStatic()
{
    ViewRig rig;
    rig.addService("Ethernet", "en5", "Manual Configuration", "192.0.2.24", "192.0.2.1", {"192.0.2.53"});
    rig.start();
    auto *form = new InlineIPConfigurator(rig.monitor->interfaces().value(0), rig.configurator.get(), rig.monitor.get());
    Host host(form);
    type(form->addressField(), "192.0.2.99");
    // Typed values that the mode switches below put to the test.
    type(form->primaryDNSField(), "198.51.100.53");
    form->modeButton(InlineAddressMode::dhcp)->click();
    QCOMPARE(form->addressField()->text(), QStringLiteral("192.0.2.99")); // DHCP touches nothing
    form->modeButton(InlineAddressMode::staticIP)->click();
    // Choosing static again refills from the snapshot, and the typed values are lost.
    QCOMPARE(form->addressField()->text(), QStringLiteral("192.0.2.24"));
    QCOMPARE(form->primaryDNSField()->text(), QStringLiteral("192.0.2.53"));
}

void NetworkConfigViewsTest::inlineTakesSelectionAndWaitsForChanges()
{
    ViewRig rig;
    twoServices(rig);
    rig.start();
    NetworkConfigurator &c = *rig.configurator;
    // Wi-Fi is selected before the form for en5 exists.
    c.setSelectedServiceID("Wi-Fi");
    auto *form = new InlineIPConfigurator(rig.monitor->interfaces().value(0), &c, rig.monitor.get());
    // Confirms the form is built for en5, not en0.
    QCOMPARE(rig.monitor->interfaces().value(0).name, QStringLiteral("en5"));
    Host host(form);
    // Once shown, the form has moved the selection to its own service.
    QCOMPARE(c.selectedServiceID(), QStringLiteral("Ethernet"));
    QCOMPARE(c.currentSnapshot()->service, QStringLiteral("Ethernet"));

    // A change started anywhere disables both review buttons until it ends.
    holdChanges(rig);
    // A change on another service, held at the fake.
    c.applyDHCP(NetworkService{"Wi-Fi", "Wi-Fi", "en0"});
    waitUntilHeld(rig);
    // The DHCP review is off while any change runs.
    QVERIFY(!form->reviewDHCPButton()->isEnabled());
    form->setMode(InlineAddressMode::staticIP);
    // The static proposal is valid, yet its button stays off while busy.
    QVERIFY(form->proposal());
    QVERIFY(!form->reviewStaticButton()->isEnabled());
    releaseChanges(rig);
    waitIdle(c);
    // The button comes back once the change ends.
    QVERIFY(form->reviewStaticButton()->isEnabled());
    // A change started elsewhere does not reload this form.
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
}

void NetworkConfigViewsTest::inlineMessages()
{
    ViewRig rig;
    twoServices(rig);
    rig.start();
    NetworkConfigurator &c = *rig.configurator;
    auto *form = new InlineIPConfigurator(rig.monitor->interfaces().value(0), &c, rig.monitor.get());
    Host host(form);
    // A change on Wi-Fi; the form for en5 still shows its status message.
    c.applyDHCP(NetworkService{"Wi-Fi", "Wi-Fi", "en0"});
    waitIdle(c);
    QCOMPARE(form->messageLine()->text(), QStringLiteral("DHCP applied to Wi-Fi. Previous settings are ready to restore."));
    QCOMPARE(form->messageLine()->property("tone").toString(), QStringLiteral("green"));
    rig.app.setup->failing.insert("-listnetworkserviceorder", "Cannot read services.");
    c.refreshServices();
    // The status message is still set after the refresh failed.
    QVERIFY(c.statusMessage());
    // The error wins over the status and is shown in red.
    QCOMPARE(form->messageLine()->text(), QStringLiteral("Cannot read services."));
    QCOMPARE(form->messageLine()->property("tone").toString(), QStringLiteral("red"));
}

void NetworkConfigViewsTest::inlineShowsResultAfterChange()
{
    ViewRig rig;
    rig.addService("Ethernet", "en5", "Manual Configuration", "192.0.2.24", "192.0.2.1", {"192.0.2.53"});
    rig.start();
    NetworkConfigurator &c = *rig.configurator;
    auto *form = new InlineIPConfigurator(rig.monitor->interfaces().value(0), &c, rig.monitor.get());
    Host host(form);
    // A manual snapshot opens in static mode.
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
    form->modeButton(InlineAddressMode::dhcp)->click();
    form->reviewDHCPButton()->click();
    DHCPReview *sheet = form->dhcpReviewSheet();
    QVERIFY(sheet);
    // Row 1 compares the current Manual mode with DHCP.
    QCOMPARE(sheet->rows().value(1), (ComparisonRow{"Mode", "Manual", "DHCP"}));
    sheet->applyButton()->click();
    // The sheet closes at Apply.
    QVERIFY(!form->dhcpReviewSheet());
    waitIdle(c);
    // Reloaded once the change ended: DHCP, with the lease in the fields.
    QCOMPARE(c.statusMessage(), QStringLiteral("DHCP applied to Ethernet. Previous settings are ready to restore."));
    QCOMPARE(form->mode(), InlineAddressMode::dhcp);
    QCOMPARE(form->currentModeCaption()->text(), QStringLiteral("Current: DHCP"));
    // The fields now hold the lease the fake gave on DHCP.
    QCOMPARE(form->addressField()->text(), QStringLiteral("192.0.2.77"));
    // The DHCP snapshot has no DNS servers, so the field is empty.
    QCOMPARE(form->primaryDNSField()->text(), QString());

    // And back to static through its review.
    form->setMode(InlineAddressMode::staticIP);
    type(form->addressField(), "192.0.2.30");
    form->reviewStaticButton()->click();
    QVERIFY(form->staticReviewSheet());
    // As on the page's sheet, Return does not apply.
    QVERIFY(!form->staticReviewSheet()->applyButton()->autoDefault());
    form->staticReviewSheet()->applyButton()->click();
    waitIdle(c);
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
    QCOMPARE(form->currentModeCaption()->text(), QStringLiteral("Current: Manual"));
    // After the change ends the form shows the new static address.
    QCOMPARE(form->addressField()->text(), QStringLiteral("192.0.2.30"));
}

void NetworkConfigViewsTest::inlineKeepsTypedFieldsWhenChangeFails()
{
    ViewRig rig;
    rig.addService("Ethernet", "en5", "DHCP Configuration", "192.0.2.61", "192.0.2.1");
    rig.start();
    NetworkConfigurator &c = *rig.configurator;
    auto *form = new InlineIPConfigurator(rig.monitor->interfaces().value(0), &c, rig.monitor.get());
    Host host(form);
    form->setMode(InlineAddressMode::staticIP);
    type(form->addressField(), "192.0.2.30");
    type(form->primaryDNSField(), "192.0.2.53");
    // The next change is refused by the fake with a cancel.
    rig.app.authorization->copyStatus = authorization::errAuthorizationCanceled;
    form->reviewStaticButton()->click();
    form->staticReviewSheet()->applyButton()->click();
    // Right after the start, and after the refusal, the typed values stay.
    QCOMPARE(form->addressField()->text(), QStringLiteral("192.0.2.30"));
    waitIdle(c);
    // The refusal leaves the configurator's error message.
    QCOMPARE(c.errorMessage(), QStringLiteral("Authorization was cancelled."));
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
    QCOMPARE(form->addressField()->text(), QStringLiteral("192.0.2.30"));
    QCOMPARE(form->primaryDNSField()->text(), QStringLiteral("192.0.2.53"));
    // The caption comes from the unchanged snapshot, so it still reads DHCP.
    QCOMPARE(form->currentModeCaption()->text(), QStringLiteral("Current: DHCP"));
    // The button comes back after the refused change.
    QVERIFY(form->reviewStaticButton()->isEnabled());
}

void NetworkConfigViewsTest::inlineInterfaceSeam()
{
    ViewRig rig;
    rig.addService("Ethernet", "en5", "DHCP Configuration", "192.0.2.61", "192.0.2.1");
    rig.start();
    NetworkInterface interface = rig.monitor->interfaces().value(0);
    auto *form = new InlineIPConfigurator(interface, rig.configurator.get(), rig.monitor.get());
    Host host(form);
    form->setMode(InlineAddressMode::staticIP);
    type(form->addressField(), "192.0.2.30");
    // Baseline read count before the interface updates.
    const qsizetype reads = rig.setupReads();
    // The host passes each fresh reading: nothing is read, nothing typed is lost.
    for (const QString &address : QStringList{"192.0.2.62", "192.0.2.63"}) {
        interface.address = address;
        // setInterface only stores the new reading; it neither reads settings nor refills the
        // fields.
        form->setInterface(interface);
    }
    QCOMPARE(form->interface().address, QStringLiteral("192.0.2.63"));
    QCOMPARE(rig.setupReads(), reads);
    QCOMPARE(form->addressField()->text(), QStringLiteral("192.0.2.30"));
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
}

void NetworkConfigViewsTest::inlineSheetsCloseWithForm()
{
    ViewRig rig;
    twoServices(rig);
    rig.start();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Parented through the constructor, so the window owns the form.
    auto *form = new InlineIPConfigurator(rig.monitor->interfaces().value(0), rig.configurator.get(),
                                          rig.monitor.get(), &window);
    layout->addWidget(form);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    form->reviewDHCPButton()->click();
    // QPointer turns null when the sheet is destroyed, which the check after the delete relies on.
    QPointer<DHCPReview> sheet = form->dhcpReviewSheet();
    QVERIFY(sheet && sheet->isVisible());
    // The sheet's parent is the form, so deleting the form deletes the sheet.
    QCOMPARE(sheet->parentWidget(), form);
    // The host drops the form (its card went away): the sheet goes with it.
    delete form;
    QVERIFY(!sheet);
    // Closing with the form ran no command.
    QVERIFY(rig.app.authorization->executedCommands().isEmpty());
}

void NetworkConfigViewsTest::inlineDHCPSheetWithoutService()
{
    ViewRig rig;
    twoServices(rig);
    rig.start();
    auto *form = new InlineIPConfigurator(rig.monitor->interfaces().value(0), rig.configurator.get(), rig.monitor.get());
    Host host(form);
    form->reviewDHCPButton()->click();
    DHCPReview *sheet = form->dhcpReviewSheet();
    QVERIFY(sheet);
    // The service is gone from the list before Apply: the sheet stays.
    rig.app.setup->services.removeFirst();
    // The service list is read again without its first entry, which removes Ethernet.
    rig.configurator->refreshServices();
    QApplication::processEvents();
    QVERIFY(!form->service());
    // With no service, Apply is off.
    QVERIFY(!sheet->applyButton()->isEnabled());
    // The sheet's service row now reads a dash on the after side.
    QCOMPARE(sheet->rows().value(0).after, dash);
    // The sheet stays open as the same object.
    QVERIFY(form->dhcpReviewSheet() == sheet);
    QVERIFY(rig.app.authorization->executedCommands().isEmpty());
    sheet->cancelButton()->click();
    // Cancel clears the form's sheet pointer.
    QVERIFY(!form->dhcpReviewSheet());
}

int main(int argc, char **argv)
{
    // QApplication is needed to create widgets.
    QApplication app(argc, argv);
    // The theme is applied before any test runs, so each view is built with the app's theme.
    AppTheme::apply();
    NetworkConfigViewsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_network_config_views.moc"
