// The Overview page in the root view over fakes: the status header, the
// three cards and their selection, the detail panel with the inline form,
// the workspace tiles and the recent devices.

#include "WorkspaceRig.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/Sidebar.h"
#include "app/StatusCard.h"
#include "app/StatusDot.h"
#include "network-config/views/InlineIPConfigurator.h"
#include "workspaces/OverviewText.h"
#include "workspaces/views/CardDetailPanel.h"
#include "workspaces/views/NetworkCard.h"
#include "workspaces/views/OverviewView.h"
#include "workspaces/views/RecentDevicesCard.h"
#include "workspaces/views/WorkspaceTile.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using workspacerig::Rig;

namespace {

// The em dash the detail panel shows for a value it has nothing for, such as the SSID of a wired
// link or a gateway for an interface with no router of its own.
const QString emDash = QStringLiteral("\u2014");

// Reads the panel's values in the order of CardDetailPanel::columnLabels, so a test can check the
// whole panel as one list; the expected lists below read as interface, SSID, subnet mask and
// gateway.
QStringList panelValues(const CardDetailPanel *panel)
{
    QStringList values;
    for (const QString &label : CardDetailPanel::columnLabels)
        values << panel->value(label);
    return values;
}

// Clicks at the widget's centre and then processes pending events, so any work posted by the
// click, such as a rebuilt panel or a section change, has run before the test checks the result.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

} // namespace

// Each slot builds its own Rig, so no fake machine, window, scanner or site store carries over
// from one test to the next.
class OverviewViewTest : public QObject {
    Q_OBJECT
private slots:
    void connectedHeaderAndCards();
    void offline();
    void noPrimaryInterfaceIsLocalNetwork();
    void wifiPrimary();
    void refreshButtonReadsAgain();
    void cardSelectionToggles();
    void detailPanels();
    // QtTest pairs this with wifiPanelWithoutWifi by the _data suffix and runs that slot once per
    // row added here.
    void wifiPanelWithoutWifi_data();
    void wifiPanelWithoutWifi();
    void formKeptAcrossRefreshes();
    void formFollowsTheCardsInterface();
    void panelLosesItsInterface();
    void selectedValueSurvivesRefresh();
    void tilesFollowScannerAndStore();
    void tilesNavigate_data();
    void tilesNavigate();
    void recentDevices();
    void fiveDevicesHaveNoViewAll();
    void updatedLine();
};

void OverviewViewTest::connectedHeaderAndCards()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    QVERIFY(page);
    QCOMPARE(page->connectionColour(), AppTheme::green());
    QCOMPARE(page->statusDot()->colour(), AppTheme::green());
    QCOMPARE(page->statusLine()->text(), QStringLiteral("Connected · Ethernet · 192.0.2.24"));
    // Plain text keeps an interface name or address from being read as rich-text markup.
    QCOMPARE(page->statusLine()->textFormat(), Qt::PlainText);

    NetworkCard *wifi = page->card("Wi-Fi");
    QVERIFY(wifi->isActive());
    QCOMPARE(wifi->lines(), (QStringList{"Connected", "198.51.100.7", "198.51.100.0/24"}));
    NetworkCard *ethernet = page->card("Ethernet");
    QVERIFY(ethernet->isActive());
    QCOMPARE(ethernet->lines(), (QStringList{"Connected", "192.0.2.24", "192.0.2.0/24"}));
    NetworkCard *network = page->card("Network");
    QVERIFY(network->isActive());
    QCOMPARE(network->lines(), (QStringList{"2 active interfaces", "Route: Ethernet", "Gateway: 192.0.2.1"}));
    // All three cards share a fixed height of 150 and start unselected; no panel exists until a
    // card is chosen.
    for (NetworkCard *card : {wifi, ethernet, network}) {
        QCOMPARE(card->height(), 150);
        QVERIFY(!card->isSelected());
    }
    QVERIFY(!page->detailPanel());
    QVERIFY(!page->selectedCard());
}

// With no interfaces added, the dot is muted and every card falls back to its disconnected lines.
void OverviewViewTest::offline()
{
    Rig rig;
    rig.start();
    auto *page = rig.page<OverviewView>();
    QCOMPARE(page->statusDot()->colour(), AppTheme::muted());
    QCOMPARE(page->statusLine()->text(), QStringLiteral("Offline · No network · No IP address"));
    for (const char *title : {"Wi-Fi", "Ethernet"}) {
        QVERIFY(!page->card(title)->isActive());
        QCOMPARE(page->card(title)->lines(),
                 (QStringList{"Disconnected", "No active IPv4 address", "Connect to inspect"}));
    }
    QVERIFY(!page->card("Network")->isActive());
    QCOMPARE(page->card("Network")->lines(),
             (QStringList{"0 active interfaces", "Route: Unavailable", "Gateway: Unavailable"}));
}

// An address with no primary route gives an orange Local network header. The Network card still
// counts the interface (singular "interface" for one) and routes by it, but has no gateway.
void OverviewViewTest::noPrimaryInterfaceIsLocalNetwork()
{
    Rig rig;
    rig.app.machine.addInterface("en5", "192.0.2.24");
    rig.start();
    auto *page = rig.page<OverviewView>();
    QCOMPARE(page->statusDot()->colour(), AppTheme::orange());
    QCOMPARE(page->statusLine()->text(), QStringLiteral("Local network · Ethernet · 192.0.2.24"));
    QCOMPARE(page->card("Network")->lines(),
             (QStringList{"1 active interface", "Route: Ethernet", "Gateway: Unavailable"}));
    QVERIFY(!page->card("Wi-Fi")->isActive());
}

// Moving the primary to en0 switches the header, the route and the gateway to Wi-Fi and its
// router.
void OverviewViewTest::wifiPrimary()
{
    Rig rig;
    rig.connectBoth();
    rig.app.machine.setPrimary("en0", "198.51.100.1");
    rig.start();
    auto *page = rig.page<OverviewView>();
    QCOMPARE(page->statusDot()->colour(), AppTheme::green());
    QCOMPARE(page->statusLine()->text(), QStringLiteral("Connected · Wi-Fi · 198.51.100.7"));
    QVERIFY(page->card("Wi-Fi")->isActive());
    QCOMPARE(page->card("Network")->lines().mid(1), (QStringList{"Route: Wi-Fi", "Gateway: 198.51.100.1"}));
}

void OverviewViewTest::refreshButtonReadsAgain()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    QCOMPARE(page->refreshButton()->text(), QStringLiteral("Refresh"));
    QCOMPARE(page->refreshButton()->property("symbol").toString(), QStringLiteral("arrow.clockwise"));
    // Clearing the fake store drops the primary and its router, which is why the status falls to
    // Local network and the gateway to Unavailable once Refresh reads again.
    rig.app.machine.store->values.clear();
    rig.app.machine.addresses->list.removeFirst(); // en5 goes
    // QAbstractButton::click emits clicked at once, so the checks can follow without processing
    // events.
    page->refreshButton()->click();
    QCOMPARE(page->statusLine()->text(), QStringLiteral("Local network · Wi-Fi · 198.51.100.7"));
    QCOMPARE(page->statusDot()->colour(), AppTheme::orange());
    QVERIFY(!page->card("Ethernet")->isActive());
    QCOMPARE(page->card("Network")->lines(),
             (QStringList{"1 active interface", "Route: Wi-Fi", "Gateway: Unavailable"}));
}

// A click selects a card, outlines it in blue and opens its panel; clicking another card moves the
// selection, so exactly one card is outlined; clicking the selected card again clears both the
// selection and the panel.
void OverviewViewTest::cardSelectionToggles()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    click(page->card("Wi-Fi"));
    QCOMPARE(page->selectedCard(), QStringLiteral("Wi-Fi"));
    QVERIFY(page->card("Wi-Fi")->isSelected());
    // rgb() reports both colours as opaque, so only the colour channels need to match.
    QCOMPARE(page->card("Wi-Fi")->strokeColour().rgb(), AppTheme::blue().rgb());
    QVERIFY(page->detailPanel() && page->detailPanel()->isVisible());
    QCOMPARE(page->detailPanel()->heading(), QStringLiteral("Wi-Fi details"));

    click(page->card("Ethernet"));
    QCOMPARE(page->selectedCard(), QStringLiteral("Ethernet"));
    QCOMPARE(page->detailPanel()->heading(), QStringLiteral("Ethernet details"));
    int outlined = 0;
    // Each bool adds 0 or 1, counting the selected cards.
    for (const char *title : {"Wi-Fi", "Ethernet", "Network"})
        outlined += page->card(title)->isSelected();
    QCOMPARE(outlined, 1);

    click(page->card("Ethernet"));
    QVERIFY(!page->selectedCard());
    QVERIFY(!page->detailPanel());
    QVERIFY(!page->card("Ethernet")->isSelected());

    // The keyboard works the card as a button too.
    page->card("Network")->setFocus();
    // Space on the focused card selects it, as it would press a button.
    QTest::keyClick(page->card("Network"), Qt::Key_Space);
    QCOMPARE(page->selectedCard(), QStringLiteral("Network"));
}

// The panel follows the selected card: each interface card shows its own interface and gets the
// inline address form, while the Network card shows the primary interface's values and has no
// form.
void OverviewViewTest::detailPanels()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();

    click(page->card("Wi-Fi"));
    // en0 is not primary and has no router of its own.
    QCOMPARE(panelValues(page->detailPanel()), (QStringList{"en0", "Venue AV", "255.255.255.0", emDash}));
    QVERIFY(page->addressForm() && page->addressForm()->isVisible());
    QCOMPARE(page->addressForm()->interface().name, QStringLiteral("en0"));

    click(page->card("Ethernet"));
    // No SSID for a wired link; the primary interface shows the system's router.
    QCOMPARE(panelValues(page->detailPanel()), (QStringList{"en5", emDash, "255.255.255.0", "192.0.2.1"}));
    QCOMPARE(page->addressForm()->interface().name, QStringLiteral("en5"));

    // Network mirrors the primary en5, so its values equal the Ethernet card's just above.
    click(page->card("Network"));
    QCOMPARE(page->detailPanel()->heading(), QStringLiteral("Network details"));
    QCOMPARE(panelValues(page->detailPanel()), (QStringList{"en5", emDash, "255.255.255.0", "192.0.2.1"}));
    QVERIFY(!page->addressForm());

    // A router the system reports for the interface itself wins.
    rig.app.machine.store->values.insert("State:/Network/Interface/en0/IPv4",
                                         QVariantMap{{"Router", "198.51.100.254"}});
    // The refresh picks up the router stored under en0's own state key, which then replaces the
    // dash for the Wi-Fi card.
    rig.monitor()->refresh();
    click(page->card("Wi-Fi"));
    QCOMPARE(page->detailPanel()->value("Gateway"), QStringLiteral("198.51.100.254"));
    // Every value label is plain text and selectable with the mouse, so addresses can be copied
    // from the panel.
    for (const QString &label : CardDetailPanel::columnLabels) {
        QLabel *value = page->detailPanel()->valueLabel(label);
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QVERIFY(value->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
}

// Two rows with no Wi-Fi interface at all. With only the global router key set, the empty Wi-Fi
// panel shows that router; with en5 as primary, it shows a dash.
void OverviewViewTest::wifiPanelWithoutWifi_data()
{
    QTest::addColumn<bool>("primary");
    QTest::addColumn<QString>("gateway");
    QTest::newRow("no primary: the system's router") << false << "192.0.2.1";
    QTest::newRow("a primary: none") << true << emDash;
}

void OverviewViewTest::wifiPanelWithoutWifi()
{
    QFETCH(bool, primary);
    QFETCH(QString, gateway);
    Rig rig;
    rig.app.machine.addInterface("en5", "192.0.2.24");
    // setPrimary gives en5 a router as the primary; the other row writes only the global IPv4
    // router key and sets no primary.
    if (primary)
        rig.app.machine.setPrimary("en5", "192.0.2.1");
    else
        rig.app.machine.store->values.insert("State:/Network/Global/IPv4", QVariantMap{{"Router", "192.0.2.1"}});
    rig.start();
    auto *page = rig.page<OverviewView>();
    click(page->card("Wi-Fi"));
    QCOMPARE(page->detailPanel()->heading(), QStringLiteral("Wi-Fi details"));
    QCOMPARE(panelValues(page->detailPanel()), (QStringList{emDash, emDash, emDash, gateway}));
    QVERIFY(!page->addressForm());
}

// Typed values, the mode and the focus in the Ethernet form must survive monitor refreshes that
// change the interface's address.
void OverviewViewTest::formKeptAcrossRefreshes()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    click(page->card("Ethernet"));
    QPointer<InlineIPConfigurator> form = page->addressForm();
    QVERIFY(form);
    form->setMode(InlineAddressMode::staticIP);
    form->addressField()->edit()->setFocus();
    form->addressField()->edit()->selectAll();
    QTest::keyClicks(form->addressField()->edit(), QStringLiteral("192.0.2.77"));
    QTest::keyClicks(form->gatewayField()->edit(), QStringLiteral("9"));
    // The gateway text is read back after typing rather than written as a literal, so the test
    // does not depend on what the field makes of the extra 9.
    const QString gateway = form->gatewayField()->text();

    // The monitor's refreshes reach the form through its setter, never by a
    // new form or a reload of its fields.
    rig.app.machine.addresses->list[0] = fakes::addressEntry("en5", "192.0.2.25");
    // Several refreshes in a row show that repeated updates still leave the form in place.
    for (int i = 0; i < 3; ++i)
        rig.monitor()->refresh();
    QApplication::processEvents();
    // Comparing with the QPointer's object proves it is the same form, not a rebuilt one.
    QCOMPARE(page->addressForm(), form.data());
    QCOMPARE(form->interface().address, QStringLiteral("192.0.2.25"));
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
    QCOMPARE(form->addressField()->text(), QStringLiteral("192.0.2.77"));
    QCOMPARE(form->gatewayField()->text(), gateway);
    QVERIFY(form->addressField()->edit()->hasFocus());
}

// A form belongs to one interface name: changing card, or a card whose interface comes back under
// another name, builds a fresh form.
void OverviewViewTest::formFollowsTheCardsInterface()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    click(page->card("Wi-Fi"));
    QPointer<InlineIPConfigurator> wifiForm = page->addressForm();
    wifiForm->setMode(InlineAddressMode::staticIP);
    wifiForm->addressField()->setText(QStringLiteral("198.51.100.50"));

    // Another card: a fresh form with its first values.
    click(page->card("Ethernet"));
    // The old form may only be destroyed once the event loop runs, so QTRY_VERIFY spins events
    // until the QPointer reads null.
    QTRY_VERIFY(!wifiForm);
    InlineIPConfigurator *ethernetForm = page->addressForm();
    QCOMPARE(ethernetForm->interface().name, QStringLiteral("en5"));
    QVERIFY(ethernetForm->addressField()->text() != QStringLiteral("198.51.100.50"));

    // Back again: what was typed for Wi-Fi is gone.
    click(page->card("Wi-Fi"));
    QCOMPARE(page->addressForm()->interface().name, QStringLiteral("en0"));
    // The fresh Wi-Fi form starts in DHCP, matching the DHCP Configuration service that
    // connectBoth set up for en0.
    QCOMPARE(page->addressForm()->mode(), InlineAddressMode::dhcp);
    QVERIFY(page->addressForm()->addressField()->text() != QStringLiteral("198.51.100.50"));

    // The card's interface replaced by one of another name: a fresh form.
    click(page->card("Ethernet"));
    QPointer<InlineIPConfigurator> before = page->addressForm();
    QCOMPARE(before->interface().name, QStringLiteral("en5"));
    // The first address entry, en5, becomes en7, so the Ethernet card now shows an interface of
    // another name.
    rig.app.machine.addresses->list[0] = fakes::addressEntry("en7", "192.0.2.31");
    rig.monitor()->refresh();
    QTRY_VERIFY(!before);
    QVERIFY(page->addressForm());
    QCOMPARE(page->addressForm()->interface().name, QStringLiteral("en7"));
}

void OverviewViewTest::panelLosesItsInterface()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    click(page->card("Wi-Fi"));
    QVERIFY(page->addressForm());
    rig.app.machine.addresses->list.removeLast(); // en0 drops
    rig.monitor()->refresh();
    QApplication::processEvents();
    // Losing en0 keeps the selection and the panel heading; the card reads Disconnected, the panel
    // shows dashes and the form is gone.
    QCOMPARE(page->selectedCard(), QStringLiteral("Wi-Fi"));
    QVERIFY(page->card("Wi-Fi")->isSelected());
    QCOMPARE(page->card("Wi-Fi")->lines().first(), QStringLiteral("Disconnected"));
    QCOMPARE(page->detailPanel()->heading(), QStringLiteral("Wi-Fi details"));
    QCOMPARE(page->detailPanel()->value("Interface"), emDash);
    QVERIFY(!page->addressForm());
}

// A refresh must update the panel in place, so a text selection in a value label is not lost.
void OverviewViewTest::selectedValueSurvivesRefresh()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    click(page->card("Ethernet"));
    QLabel *mask = page->detailPanel()->valueLabel("Subnet mask");
    mask->setSelection(0, 7);
    QCOMPARE(mask->selectedText(), QStringLiteral("255.255"));
    rig.monitor()->refresh();
    rig.monitor()->refresh();
    // The same label object after two refreshes shows that labels are updated, not recreated.
    QCOMPARE(page->detailPanel()->valueLabel("Subnet mask"), mask);
    QCOMPARE(mask->selectedText(), QStringLiteral("255.255"));
}

// The Discover tile follows the scanner's results and range; the Sites tile counts the saved sites
// and networks in the store.
void OverviewViewTest::tilesFollowScannerAndStore()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    QCOMPARE(page->discoverTile()->value(), QStringLiteral("Ready to scan"));
    QCOMPARE(page->discoverTile()->detail(), QStringLiteral("Choose an interface and range"));
    QCOMPARE(page->sitesTile()->value(), QStringLiteral("0 sites · 0 networks"));
    QCOMPARE(page->sitesTile()->detail(), QStringLiteral("No saved sites yet"));

    rig.scan("192.0.2.1", "192.0.2.254", {{"192.0.2.40", ""}});
    QCOMPARE(page->discoverTile()->value(), QStringLiteral("1 devices found"));
    // The detail joins the scanned range's start and end with an en dash.
    QCOMPARE(page->discoverTile()->detail(), QStringLiteral("192.0.2.1 \u2013 192.0.2.254"));

    // Two networks of Town Hall and one of town-hall: one site.
    QVERIFY(rig.store()->update(workspacerig::site("Town Hall", "Stage")) == SiteStore::Outcome::persisted);
    // The first saved site gives one site and one network, and the detail switches from the
    // empty-store text.
    QCOMPARE(page->sitesTile()->value(), QStringLiteral("1 sites · 1 networks"));
    QCOMPARE(page->sitesTile()->detail(), QStringLiteral("Open to review or apply a saved network"));
    QVERIFY(rig.store()->update(workspacerig::site("Town Hall", "Foyer")) == SiteStore::Outcome::persisted);
    QVERIFY(rig.store()->update(workspacerig::site("town-hall", "Bar")) == SiteStore::Outcome::persisted);
    QCOMPARE(page->sitesTile()->value(), QStringLiteral("1 sites · 3 networks"));

    // Clearing the scanner's results puts the Discover tile back to its ready text.
    rig.scanner()->clearResults();
    QCOMPARE(page->discoverTile()->value(), QStringLiteral("Ready to scan"));
}

// Each row gives a child's objectName on the page and the section it must open.
void OverviewViewTest::tilesNavigate_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<AppSection>("section");
    QTest::newRow("Discover tile") << "discoverTile" << AppSection::discover;
    QTest::newRow("Sites tile") << "sitesTile" << AppSection::savedSites;
    QTest::newRow("Open Discover") << "openDiscover" << AppSection::discover;
}

void OverviewViewTest::tilesNavigate()
{
    QFETCH(QString, control);
    QFETCH(AppSection, section);
    Rig rig;
    rig.start();
    auto *page = rig.page<OverviewView>();
    // Looks the control up by objectName among the page's descendants.
    QWidget *target = page->findChild<QWidget *>(control);
    QVERIFY(target);
    // Buttons are clicked directly; tiles take a mouse click at their centre.
    if (auto *button = qobject_cast<QPushButton *>(target))
        button->click();
    else
        click(target);
    // The root view, the sidebar and the shown workspace's section property must all agree on the
    // new section.
    QCOMPARE(rig.root->selection(), section);
    QCOMPARE(rig.root->sidebar()->selection(), section);
    QCOMPARE(rig.root->workspace()->property("section").toString(), AppSections::id(section));
}

// The card lists at most five devices sorted by address and offers View all when the scan found
// more.
void OverviewViewTest::recentDevices()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    RecentDevicesCard *recent = page->recentDevices();
    QVERIFY(recent->isEmptyStateShown());
    QCOMPARE(recent->card()->statusColor(), AppTheme::muted());
    QCOMPARE(recent->card()->icon(), QStringLiteral("desktopcomputer"));
    QVERIFY(recent->rows().isEmpty());
    QVERIFY(!recent->viewAllButton()->isVisibleTo(recent));

    // Found in any order, listed by address; the first five only.
    rig.scan("192.0.2.1", "192.0.2.254",
             {{"192.0.2.100", "amp.local"}, {"192.0.2.3", "cam-3.local"}, {"192.0.2.20", ""},
              {"192.0.2.7", "dsp.local"}, {"192.0.2.9", ""}, {"192.0.2.30", ""}});
    QVERIFY(!recent->isEmptyStateShown());
    QCOMPARE(recent->card()->statusColor(), AppTheme::green());
    const QList<QStringList> rows = recent->rows();
    QCOMPARE(rows.size(), 5);
    // The name comes from the reverse lookup; the manufacturer is unknown because the rig's MAC
    // block is not in the empty manufacturer table.
    QCOMPARE(rows[0], (QStringList{"cam-3.local", "Unknown manufacturer", "192.0.2.3"}));
    QCOMPARE(rows[1][2], QStringLiteral("192.0.2.7"));
    // A host with no reverse name is listed as Unknown device.
    QCOMPARE(rows[2], (QStringList{"Unknown device", "Unknown manufacturer", "192.0.2.9"}));
    QCOMPARE(rows[3][2], QStringLiteral("192.0.2.20"));
    QCOMPARE(rows[4][2], QStringLiteral("192.0.2.30"));
    QVERIFY(recent->viewAllButton()->isVisibleTo(recent));
    // The button counts all six devices found, not just the five rows shown.
    QCOMPARE(recent->viewAllButton()->text(), QStringLiteral("View all 6 devices"));
    recent->viewAllButton()->click();
    QCOMPARE(rig.root->selection(), AppSection::discover);
}

// Exactly five devices fill the list, so View all stays hidden.
void OverviewViewTest::fiveDevicesHaveNoViewAll()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    rig.scan("192.0.2.1", "192.0.2.20",
             {{"192.0.2.1", ""}, {"192.0.2.2", ""}, {"192.0.2.3", ""}, {"192.0.2.4", ""}, {"192.0.2.5", ""}});
    RecentDevicesCard *recent = rig.page<OverviewView>()->recentDevices();
    QCOMPARE(recent->rows().size(), 5);
    QVERIFY(!recent->viewAllButton()->isVisibleTo(recent));
}

// The Updated label is built by OverviewText::updatedText from the monitor's last refresh time.
void OverviewViewTest::updatedLine()
{
    Rig rig;
    rig.connectBoth();
    rig.start();
    auto *page = rig.page<OverviewView>();
    QCOMPARE(page->updatedLabel()->text(), OverviewText::updatedText(rig.monitor()->lastUpdated()));
    // The label must not contain a clock time with seconds such as 9:41:07.
    QVERIFY(!page->updatedLabel()->text().contains(QRegularExpression("\\d:\\d\\d:\\d\\d")));
}

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(OverviewViewTest)
#include "tst_overview_view.moc"
