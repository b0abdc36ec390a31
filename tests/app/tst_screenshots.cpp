// Renders the window on every section, the terms sheet in both modes, the
// IP Configuration page with its sheets, change panel and inline form, and
// the states of every workspace into PNG files under the build folder, so
// people can see what the app shows.

#include "MemoryUserDefaults.h"
#include "app/AppTheme.h"
#include "app-root/ContentView.h"
#include "app-root/MainWindow.h"
#include "app/PageHeader.h"
#include "app/SegmentedControl.h"
#include "app/StatusCard.h"
#include "app/TermsAgreementSheet.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/RollbackStore.h"
#include "network-config/views/DHCPReview.h"
#include "network-config/views/IPSetupView.h"
#include "network-config/views/InlineIPConfigurator.h"
#include "network-config/views/StaticIPReview.h"
#include "discovery/views/DeviceResults.h"
#include "discovery/views/DeviceTable.h"
#include "discovery/views/DiscoverView.h"
#include "sites/SiteStore.h"
#include "sites/views/SaveToSiteSheet.h"
#include "tools/CableCheckService.h"
#include "sites-workspace/views/SiteEditor.h"
#include "sites-workspace/views/SiteInventorySheet.h"
#include "sites-workspace/views/SiteListView.h"
#include "sites-workspace/views/SitesView.h"
#include "rescue/RescueDHCPService.h"
#include "rescue/RescueFiles.h"
#include "rescue/RescueLeaseWatcher.h"
#include "rescue/views/RescueDHCPReview.h"
#include "rescue/views/RescueDHCPView.h"

#include "FakeAppEnvironment.h"
#include "FakeScan.h"
#include "RegistryServer.h"
#include "WorkspaceRig.h"
#include "discovery/ManufacturerDatabaseManager.h"
#include "workspaces/views/NetworkCard.h"
#include "workspaces/views/OverviewView.h"
#include "workspaces/views/ReportsWorkspaceView.h"
#include "workspaces/views/SettingsWorkspaceView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>


namespace {

// Recomputes the path next to the test executable on every call and creates it if it does not
// exist yet, so each save finds the folder in place whichever test runs first.
QString outputFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

// Only the ampersand and spaces are replaced, after lowercasing; every other character is kept.
// For example "Ping & Trace Route" becomes "ping-and-trace-route", and "Wi-Fi" becomes "wi-fi".
QString fileName(const QString &title)
{
    QString name = title.toLower();
    name.replace(QLatin1Char('&'), QLatin1String("and"));
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return name;
}

// Fills a fake app with the shared sample machine. It has an Ethernet port en5 as the primary
// interface with its router, and a named Wi-Fi port en0. Each port has a matching network service:
// en5 is set manually with one DNS server, and en0 uses DHCP. Ethernet has an active gigabit link.
void fillSample(fakes::FakeApp &app, bool termsAccepted)
{
    fakes::FakeNetworkState &state = app.machine;
    state.setHardwarePorts("Hardware Port: Ethernet\nDevice: en5\n\nHardware Port: Wi-Fi\nDevice: en0\n");
    state.addInterface("en5", "192.0.2.24");
    state.addInterface("en0", "198.51.100.7");
    state.setPrimary("en5", "192.0.2.1");
    state.wifi->names.insert("en0", "Venue AV");
    state.links->kinds.insert("en0", platform::FieldLinks::Kind::wifi);
    app.setup->services = {
        {"Ethernet", "Ethernet", "en5", "Manual Configuration", "192.0.2.24", "255.255.255.0", "192.0.2.1",
         {"192.0.2.53"}},
        {"Wi-Fi", "Wi-Fi", "en0", "DHCP Configuration", "198.51.100.7", "255.255.255.0", "198.51.100.1", {}},
    };
    state.setLink("en5", "autoselect (1000baseT <full-duplex>)", "active");
    // With termsAccepted false the accepted-terms version is left unset, which termsSheets relies
    // on so that the terms sheet appears.
    if (termsAccepted)
        app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
}

// Builds a throwaway fake app with the sample machine and returns only its environment. It suits
// tests that never touch the fakes again after the window is built.
AppEnvironment sampleEnvironment(bool termsAccepted)
{
    fakes::FakeApp app;
    fillSample(app, termsAccepted);
    return app.environment();
}

// Returns false when the PNG cannot be written, so callers wrap it in QVERIFY. The file lands in
// outputFolder() as name plus ".png".
bool saveGrab(QWidget *widget, const QString &name)
{
    // Layouts settle a level per turn of the event loop.
    for (int turn = 0; turn < 8; ++turn)
        QApplication::processEvents();
    // The widget is grabbed only after the event-loop turns, so nested layouts have had time to
    // reach their final geometry.
    return widget->grab().save(outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Each call takes a fresh random id, so two sites with the same or case-differing names stay
// separate entries.
SiteProfile sampleSite(const QString &name, const QString &network)
{
    SiteProfile p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.networkName = network;
    return p;
}

// Whether every pixel of the area has one colour (nothing was drawn there).
bool isBlank(const QImage &image, const QRect &area)
{
    // The area is first clipped to the image. A rect that lies wholly outside the image counts as
    // blank.
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return true;
    // The top-left pixel is the reference colour that every sampled pixel must match.
    const QRgb first = image.pixel(r.topLeft());
    // Only every second row and column is read, so a quarter of the pixels are compared.
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        for (int x = r.left(); x <= r.right(); x += 2) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// The page title, where it is not the section's own.
QString pageTitle(AppSection section)
{
    // Only these two sections show a header that differs from the section's own title. Every other
    // section falls through to AppSections::title.
    if (section == AppSection::deviceMonitor)
        return QStringLiteral("Ping & Trace Route");
    if (section == AppSection::deviceRescue)
        return QStringLiteral("Device Rescue DHCP");
    return AppSections::title(section);
}

} // namespace

// Each private slot is a separate QTest case that QTest::qExec runs in declaration order. Every
// case builds its own fakes and writes its pictures into outputFolder().
class ScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void everySection();
    void cableAndLinkStates();
    void termsSheets();
    void pingAndTrace();
    void ipConfiguration();
    void inlineForm();
    void saveToSiteSheets();
    void sitesWorkspace();
    void discover();
    void deviceRescue();
    void overview();
    void reports();
    void settings();
};

// Uses one main window for all sections, with terms accepted, so the terms sheet never covers a
// page.
void ScreenshotTest::everySection()
{
    MainWindow window(sampleEnvironment(true));
    window.resize(1180, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (AppSection section : AppSections::allCases()) {
        // Navigation is followed by one event-loop turn, so the new workspace is shown before it
        // is checked.
        window.contentView()->navigate(section);
        QApplication::processEvents();
        // The page shown is this section's, under its own header.
        QWidget *page = window.contentView()->workspace();
        QVERIFY(page && page->isVisible());
        // Each page must carry a visible QLabel named "pageTitle". The failure message names the
        // section, so a broken page is easy to find.
        const QLabel *title = page->findChild<QLabel *>(QStringLiteral("pageTitle"));
        QVERIFY2(title && title->isVisible(), qPrintable(AppSections::title(section)));
        QCOMPARE(title->text(), pageTitle(section));
        const QImage image = window.grab().toImage();
        // page->geometry() is relative to the page's parent, so the rect is shifted into window
        // coordinates. For example, a page at pos (200,40) that maps to (200,92) in the window is
        // moved by (0,52), giving the rect (200,92,w,h) that is checked in the window image.
        QVERIFY(!isBlank(image, page->geometry().translated(page->mapTo(&window, QPoint()) - page->pos())));
        // The file name comes from the section title, not from pageTitle(). Sections with their
        // own header are therefore still saved under the section's name.
        const QString path = outputFolder() + QLatin1Char('/') + fileName(AppSections::title(section)) + ".png";
        QVERIFY2(image.save(path), qPrintable(path));
    }
}

void ScreenshotTest::cableAndLinkStates()
{
    // Healthy, with every kind of advice, and with nothing to choose.
    struct State {
        QString file;
        QString media;
        bool withEthernet;
        QString verdict; // empty: no result shown
    };
    // The three cases are a gigabit full-duplex link, a 100 Mb half-duplex link, and a machine
    // with no Ethernet interface and so nothing to choose.
    const QList<State> states = {
        {"cable-and-link-healthy", "autoselect (1000baseT <full-duplex>)", true, "Link looks healthy"},
        {"cable-and-link-warnings", "autoselect (100baseTX <half-duplex>)", true, "Check recommended"},
        {"cable-and-link-nothing-chosen", QString(), false, QString()},
    };
    // Each case gets a fresh fake app and window, so counters and check results never carry over.
    for (const State &state : states) {
        fakes::FakeApp app;
        app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
        // Both hardware ports are always listed, but en5 only gets an interface and link state
        // when withEthernet is set.
        app.machine.setHardwarePorts("Hardware Port: Ethernet\nDevice: en5\n\nHardware Port: Wi-Fi\nDevice: en0\n");
        app.machine.addInterface("en0", "198.51.100.7");
        if (state.withEthernet) {
            app.machine.addInterface("en5", "192.0.2.24");
            app.machine.setLink("en5", state.media, "active");
        }
        MainWindow window(app.environment());
        window.resize(1180, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.contentView()->navigate(AppSection::cableAndLink);
        QApplication::processEvents();
        // Only the warnings case feeds counters for en5 and runs the check by hand. The other
        // cases rely on what the page shows after navigation.
        if (state.file.endsWith("warnings")) {
            app.machine.counters->values.insert("en5", {3, 1, 2});
            window.contentView()->cableCheck()->check("en5");
        }
        QApplication::processEvents();
        // Wrapped texts settle over a few layout passes.
        QTest::qWait(50);
        const auto *verdict = window.findChild<StatusCard *>("verdictCard");
        // A hidden verdict card counts as an empty title, so the nothing-chosen case passes only
        // when no result is shown.
        QCOMPARE(verdict->isVisible() ? verdict->title() : QString(), state.verdict);
        const QString path = outputFolder() + QLatin1Char('/') + state.file + ".png";
        QVERIFY2(window.grab().save(path), qPrintable(path));
    }
}

void ScreenshotTest::termsSheets()
{
    // Terms are left unaccepted, so the content view raises its terms sheet after the window
    // appears.
    MainWindow window(sampleEnvironment(false));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QTRY_VERIFY polls until the sheet exists, because it is created after the window is exposed
    // rather than in the constructor.
    QTRY_VERIFY(window.contentView()->termsSheet());
    QApplication::processEvents();
    // The sheet is saved on its own, and then the whole window behind it is saved separately.
    QVERIFY(window.contentView()->termsSheet()->grab().save(outputFolder() + "/terms-agreement.png"));
    QVERIFY(window.grab().save(outputFolder() + "/window-behind-terms.png"));

    // A standalone sheet built with true, saved as the read-only picture. Its callback does
    // nothing because no choice is made here.
    TermsAgreementSheet readOnly(true, [] {});
    readOnly.show();
    QVERIFY(QTest::qWaitForWindowExposed(&readOnly));
    QVERIFY(readOnly.grab().save(outputFolder() + "/terms-read-only.png"));
}

void ScreenshotTest::pingAndTrace()
{
    // A bare machine with only en5 as the primary interface and terms accepted; no hardware ports
    // or services are set.
    fakes::FakeApp app;
    app.machine.addInterface("en5", "192.0.2.24");
    app.machine.setPrimary("en5", "192.0.2.1");
    app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
    MainWindow window(app.environment());
    window.resize(1180, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.contentView()->navigate(AppSection::deviceMonitor);
    QApplication::processEvents();
    // Grabbed before any target is entered, so this is the idle page.
    QVERIFY(window.grab().save(outputFolder() + "/ping-and-trace-idle.png"));

    // A continuous run with replies, timeouts and an unreachable answer.
    auto *field = window.contentView()->workspace()->findChild<QLineEdit *>(QStringLiteral("targetField"));
    QVERIFY(field);
    // Typing the target and pressing Return starts a run, which creates a new fake streaming tool.
    field->setText(QStringLiteral("192.0.2.40"));
    QTest::keyClick(field, Qt::Key_Return);
    // The most recently created tool is the one the page has just started.
    fakes::FakeStreamingTool *tool = app.streamingTools->last();
    QVERIFY(tool);
    // Feeds replies, two timeouts and one unreachable answer from the router, all as one chunk of
    // output.
    tool->output("PING 192.0.2.40 (192.0.2.40): 56 data bytes\n"
                 "64 bytes from 192.0.2.40: icmp_seq=0 ttl=64 time=1.842 ms\n"
                 "64 bytes from 192.0.2.40: icmp_seq=1 ttl=64 time=2.107 ms\n"
                 "Request timeout for icmp_seq 2\n"
                 "64 bytes from 192.0.2.40: icmp_seq=3 ttl=64 time=14.650 ms\n"
                 "92 bytes from 192.0.2.1: Destination Host Unreachable\n"
                 "Request timeout for icmp_seq 4\n"
                 "64 bytes from 192.0.2.40: icmp_seq=5 ttl=64 time=1.503 ms\n");
    QApplication::processEvents();
    QVERIFY(window.grab().save(outputFolder() + "/ping-and-trace-running.png"));
    // The ping run ends with exit code 0 before the trace starts, so the trace button launches its
    // own tool.
    tool->exit(0);

    // Clicking the trace button starts a second tool, which last() now returns.
    QTest::mouseClick(window.contentView()->workspace()->findChild<QPushButton *>(QStringLiteral("traceRouteButton")),
                      Qt::LeftButton);
    tool = app.streamingTools->last();
    // The hop list includes a hop with no answer ("* * *") between answered hops.
    tool->output(" 1  192.0.2.1  0.412 ms  0.318 ms  0.297 ms\n"
                 " 2  198.51.100.1  1.204 ms  1.187 ms  1.093 ms\n"
                 " 3  * * *\n"
                 " 4  203.0.113.9  8.731 ms  8.604 ms  8.522 ms\n"
                 " 5  192.0.2.40  9.015 ms  8.911 ms  8.890 ms\n");
    // The trace exits before the grab, so the picture shows the finished trace under the earlier
    // ping output.
    tool->exit(0);
    QApplication::processEvents();
    QVERIFY(window.grab().save(outputFolder() + "/ping-and-trace-after-trace.png"));
}

void ScreenshotTest::ipConfiguration()
{
    fakes::FakeApp app;
    fillSample(app, true);
    // A change made earlier: its way back shows in the change panel.
    NetworkSnapshot original{QStringLiteral("Ethernet"), NetworkSnapshot::Mode::dhcp, "192.0.2.61", "255.255.255.0",
                             "192.0.2.1", {}};
    // Stores a DHCP snapshot of the Ethernet service before the window is built, so the change
    // panel finds a way back as soon as the page loads.
    RollbackStore::save(*app.defaults, {{QStringLiteral("Ethernet"), original}});
    MainWindow window(app.environment());
    // The window is taller than the others, so the change panel fits below the form.
    window.resize(1180, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.contentView()->navigate(AppSection::ipConfiguration);
    auto *page = qobject_cast<IPSetupView *>(window.contentView()->workspace());
    QVERIFY(page);
    QApplication::processEvents();
    // Ethernet, the service on the primary interface en5, is expected to be selected without any
    // user action.
    QCOMPARE(window.contentView()->configurator()->selectedServiceID(), QStringLiteral("Ethernet"));
    // Address, router and primary DNS are filled in before the check that the review button is
    // enabled.
    page->addressField()->setText(QStringLiteral("192.0.2.40"));
    page->routerField()->setText(QStringLiteral("192.0.2.1"));
    page->primaryDNSField()->setText(QStringLiteral("192.0.2.53"));
    QVERIFY(page->reviewButton()->isEnabled());
    QVERIFY(saveGrab(&window, QStringLiteral("ip-configuration-selected")));

    // The review sheet is opened, saved and then rejected. It must close before the save-to-site
    // sheet opens from the same page.
    page->reviewButton()->click();
    QVERIFY(page->reviewSheet());
    QVERIFY(QTest::qWaitForWindowExposed(page->reviewSheet()));
    QVERIFY(saveGrab(page->reviewSheet(), QStringLiteral("static-ip-review")));
    page->reviewSheet()->reject();

    page->saveToSiteButton()->click();
    QVERIFY(page->saveToSiteSheet());
    QVERIFY(saveGrab(page->saveToSiteSheet(), QStringLiteral("save-to-site-from-ip-configuration")));
    page->saveToSiteSheet()->reject();
}

void ScreenshotTest::inlineForm()
{
    fakes::FakeApp app;
    fillSample(app, true);
    // Builds its own monitor and configurator from the environment instead of a main window, so
    // the form can be pictured on its own.
    const AppEnvironment env = app.environment();
    NetworkMonitor monitor(env.monitorReaders);
    NetworkConfigurator configurator(env.tools, env.defaults, env.authorization, env.links);
    QWidget host;
    host.setObjectName(QStringLiteral("inlineHost"));
    host.resize(640, 260);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(20, 20, 20, 20);
    // Takes the first interface the monitor reports, or a default-constructed one if it reports
    // none. The host owns the form through its layout.
    auto *form = new InlineIPConfigurator(monitor.interfaces().value(0), &configurator, &monitor, &host);
    layout->addWidget(form);
    layout->addStretch(1);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The form is expected to open in static mode for this interface before any change.
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
    QVERIFY(saveGrab(&host, QStringLiteral("inline-form-static")));
    // Switches to DHCP in place, so both pictures show the same host at the same size.
    form->setMode(InlineAddressMode::dhcp);
    QVERIFY(saveGrab(&host, QStringLiteral("inline-form-dhcp")));
    // Only the DHCP mode's review button is used, and it opens the DHCP review sheet.
    form->reviewDHCPButton()->click();
    QVERIFY(form->dhcpReviewSheet());
    QVERIFY(QTest::qWaitForWindowExposed(form->dhcpReviewSheet()));
    QVERIFY(saveGrab(form->dhcpReviewSheet(), QStringLiteral("dhcp-review")));
}

void ScreenshotTest::saveToSiteSheets()
{
    // The summary rows are shown as the settings that would be saved.
    const SaveToSiteSheet::Summary summary = {{"IP address", "192.0.2.40"}, {"Subnet mask", "255.255.255.0"},
                                              {"Router", "192.0.2.1"}};
    // Ignores every argument and reports the change as persisted, so no store is involved in these
    // pictures.
    auto save = [](const QString &, const QString &, const std::optional<QString> &,
                   const std::optional<SiteIPSettings> &) { return SiteStore::Outcome::persisted; };
    // No saved sites and no address for this Mac, which gives the first-site layout.
    SaveToSiteSheet empty({}, summary, QStringLiteral("its saved IP settings"), std::nullopt, save);
    empty.show();
    QVERIFY(QTest::qWaitForWindowExposed(&empty));
    QVERIFY(saveGrab(&empty, QStringLiteral("save-to-site-no-sites")));

    // With saved sites, a typed name that exists, and this Mac's address asked for.
    SaveToSiteSheet withSites({sampleSite("Lobby", QString()), sampleSite("LOBBY", "Stage"), sampleSite("Foyer", QString())},
                              summary, QStringLiteral("its saved devices and IP settings"),
                              SiteIPSettings{"192.0.2.40", "255.255.255.0", "192.0.2.1"}, save);
    // "foyer" differs from the saved "Foyer" only in case. The test expects the site note to show
    // for such a name.
    withSites.nameField()->setText(QStringLiteral("foyer"));
    withSites.show();
    QVERIFY(QTest::qWaitForWindowExposed(&withSites));
    QVERIFY(withSites.siteNote()->isVisible());
    QVERIFY(saveGrab(&withSites, QStringLiteral("save-to-site-with-sites")));
}

namespace {

SiteDevice sampleDevice(const QString &address, const QString &name, const QString &maker, QList<quint16> ports)
{
    // Builds a device row for a site inventory from its address, hostname, maker and open ports.
    SiteDevice d;
    d.address = address;
    d.hostname = name;
    d.manufacturer = maker;
    d.macAddress = QStringLiteral("00:1B:44:11:3A:%1").arg(address.section('.', 3).toInt(), 2, 16, QLatin1Char('0')).toUpper();
    d.openPorts = std::move(ports);
    return d;
}

// The offscreen screen is 800 x 600 and a window is never made taller than
// it; a sheet taller than that is given its full height for the picture.
QWidget *fullHeight(QWidget *sheet)
{
    // Widgets with height-for-width are measured at their current width; all others use the height
    // of their size hint.
    const int height = sheet->hasHeightForWidth() ? sheet->heightForWidth(sheet->width()) : sheet->sizeHint().height();
    // The sheet is only ever made taller, never shorter.
    if (height > sheet->height())
        sheet->resize(sheet->width(), height);
    return sheet;
}

// Four sites: a wired venue with a saved address and a scanned AV network,
// an imported café on Wi-Fi, and a scan-only hall.
void fillSites(SiteStore &store)
{
    // Harbour Hall is wired on en5 with a saved address, router and mask, so it has a saved IP
    // profile.
    SiteProfile hall = sampleSite(QStringLiteral("Harbour Hall"), QStringLiteral("Main network"));
    hall.serviceName = hall.hardwarePort = QStringLiteral("Ethernet");
    hall.device = QStringLiteral("en5");
    hall.address = QStringLiteral("192.0.2.40");
    hall.subnetMask = QStringLiteral("255.255.255.0");
    hall.router = QStringLiteral("192.0.2.1");
    hall.connectionKind = SiteConnectionKind::ethernet;
    hall.hasSavedIPProfile = true;
    hall.location = QStringLiteral("Dockside");
    store.update(hall);

    // The AV profile starts as a copy of the hall and so keeps its name, port and saved profile.
    SiteProfile av = hall;
    // A new id is needed; otherwise the copy would carry the hall's id.
    av.id = QUuid::createUuid();
    av.networkName = QStringLiteral("AV / Lighting");
    av.address = QStringLiteral("10.20.0.40");
    av.router = QStringLiteral("10.20.0.1");
    av.scanStart = QStringLiteral("10.20.0.1");
    av.scanEnd = QStringLiteral("10.20.0.254");
    // Four scanned devices with different port sets, including one with no open ports.
    av.discoveredDevices = QList<SiteDevice>{
        sampleDevice("10.20.0.7", "proj-1.local", "Epson", {80, 443}),
        sampleDevice("10.20.0.12", "stage-dsp.local", "Acme Audio", {80, 443, 4321}),
        sampleDevice("10.20.0.31", "wallplate-3", "Shure", {}),
        sampleDevice("10.20.0.254", "core-switch", "Netgear", {22, 80, 443}),
    };
    // A fixed UTC time keeps the last-scan text the same on every run.
    av.lastDiscoveredAt = QDateTime(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);
    store.update(av);

    SiteProfile cafe = sampleSite(QStringLiteral("Pier Café"), QStringLiteral("Main network"));
    cafe.serviceName = cafe.hardwarePort = QStringLiteral("Wi-Fi");
    cafe.connectionKind = SiteConnectionKind::wiFi;
    cafe.subnetMask = QStringLiteral("255.255.255.0");
    cafe.scanStart = QStringLiteral("198.51.100.1");
    cafe.scanEnd = QStringLiteral("198.51.100.254");
    // No address and no saved profile. The sites test opens this one as the scan-only edit and as
    // the empty inventory.
    cafe.hasSavedIPProfile = false;
    cafe.importedAt = QDateTime(QDate(2026, 11, 20), QTime(14, 0), Qt::UTC);
    cafe.branch = QStringLiteral("South");
    cafe.area = QStringLiteral("Terrace");
    store.update(cafe);

    SiteProfile civic = sampleSite(QStringLiteral("Civic Centre"), QStringLiteral("Main network"));
    // No connection kind, no address and one scanned device. Review-and-apply on this site opens
    // the editor instead of the review sheet.
    civic.serviceName = civic.hardwarePort = QStringLiteral("USB 10/100/1000 LAN");
    civic.subnetMask = QStringLiteral("255.255.255.0");
    civic.scanStart = QStringLiteral("203.0.113.1");
    civic.scanEnd = QStringLiteral("203.0.113.254");
    civic.discoveredDevices = QList<SiteDevice>{sampleDevice("203.0.113.9", "mixer", "Yamaha", {80})};
    store.update(civic);
}

} // namespace

void ScreenshotTest::sitesWorkspace()
{
    fakes::FakeApp app;
    fillSample(app, true);
    // The fixture path is built at compile time from SONVALE_FIXTURES. Opening the fixture is
    // checked before its contents are used.
    QFile ifconfig(QStringLiteral(SONVALE_FIXTURES "/host/ifconfig-en5-active.txt"));
    QVERIFY(ifconfig.open(QIODevice::ReadOnly));
    // Running ifconfig for en5 answers with the fixture text, which feeds the Ethernet line
    // checked below.
    app.machine.tools->scriptOutput(QStringLiteral("/sbin/ifconfig"), {QStringLiteral("en5")}, ifconfig.readAll());
    MainWindow window(app.environment());
    window.resize(1180, 820);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The empty state first.
    window.contentView()->navigate(AppSection::savedSites);
    auto *page = qobject_cast<SitesView *>(window.contentView()->workspace());
    QVERIFY(page);
    QApplication::processEvents();
    // The store is still empty here, so the page must show its empty state.
    QVERIFY(page->emptyState()->isVisible());
    QVERIFY(saveGrab(&window, QStringLiteral("sites-empty")));

    // Sites are added to the window's own store after the page is shown, so the list has to update
    // in place.
    fillSites(*window.contentView()->siteStore());
    QApplication::processEvents();
    QVERIFY(page->siteList()->isVisible());
    // The line joins the port name and device with a middle dot (U+00B7).
    QCOMPARE(page->ethernetLine()->text(), QStringLiteral("Ethernet \u00b7 en5"));
    QVERIFY(saveGrab(&window, QStringLiteral("sites-list-wide")));
    // The same list is saved at a narrower width, and the window is then put back to full width
    // for the later pictures.
    window.resize(1000, 820);
    QApplication::processEvents();
    QVERIFY(saveGrab(&window, QStringLiteral("sites-list-compact")));
    window.resize(1180, 820);

    // The query has leading and trailing spaces and matches no site, so the no-match label shows.
    page->searchField()->setText(QStringLiteral("  stadium "));
    QApplication::processEvents();
    QVERIFY(page->noMatchLabel()->isVisible());
    QVERIFY(saveGrab(&window, QStringLiteral("sites-search-no-match")));
    page->searchField()->clear();

    // Each editor presentation.
    const QList<SiteProfile> sites = window.contentView()->siteStore()->sites();
    // Looks a site up by exact name in the snapshot taken above. If no site matches, it returns a
    // default SiteProfile.
    const auto named = [&](const QString &name) {
        for (const SiteProfile &site : sites) {
            if (site.name == name)
                return site;
        }
        return SiteProfile();
    };
    // Opens the add sheet, types a name into it, saves it at full height and rejects it.
    page->addSite();
    QVERIFY(page->addSheet());
    page->addSheet()->nameField()->setText(QStringLiteral("Riverside Arena"));
    QVERIFY(saveGrab(fullHeight(page->addSheet()), QStringLiteral("site-editor-new")));
    page->addSheet()->reject();
    QApplication::processEvents();

    // For a site without a saved address, review-and-apply leads to the edit sheet, where an
    // address is chosen.
    page->reviewAndApply(named(QStringLiteral("Civic Centre")));
    QVERIFY(page->editSheet());
    QVERIFY(saveGrab(fullHeight(page->editSheet()), QStringLiteral("site-editor-choose-address")));
    page->editSheet()->reject();
    QApplication::processEvents();

    // The same edit sheet, this time for the Wi-Fi site with no saved profile.
    page->editSite(named(QStringLiteral("Pier Café")));
    QVERIFY(saveGrab(fullHeight(page->editSheet()), QStringLiteral("site-editor-edit-scan-only")));
    page->editSheet()->reject();
    QApplication::processEvents();

    // The edit sheet for the wired site with a full saved profile.
    page->editSite(named(QStringLiteral("Harbour Hall")));
    QVERIFY(saveGrab(fullHeight(page->editSheet()), QStringLiteral("site-editor-edit")));
    page->editSheet()->reject();
    QApplication::processEvents();

    // An editor built directly, outside the page, with a save callback that always reports
    // persisted. Its address field is filled before it is shown.
    SiteEditor adding(named(QStringLiteral("Pier Café")), page->serviceLookup(), false, true, std::nullopt, false,
                      [](const SiteProfile &) { return SiteStore::Outcome::persisted; });
    adding.addressField()->setText(QStringLiteral("198.51.100.0"));
    adding.show();
    QVERIFY(QTest::qWaitForWindowExposed(&adding));
    QVERIFY(saveGrab(fullHeight(&adding), QStringLiteral("site-editor-add-static-ip")));
    adding.hide();

    // The inventory sheet, and the review of a saved address.
    SiteProfile av;
    // The AV profile shares its name with the hall, so it is picked by network label instead. If
    // no label matches, av stays default-constructed.
    for (const SiteProfile &site : sites) {
        if (site.networkLabel() == QLatin1String("AV / Lighting"))
            av = site;
    }
    page->viewDevices(av);
    QVERIFY(page->inventorySheet());
    QVERIFY(saveGrab(page->inventorySheet(), QStringLiteral("site-inventory")));
    page->inventorySheet()->reject();
    QApplication::processEvents();
    // The Wi-Fi site has no scanned devices, which gives the empty inventory.
    page->viewDevices(named(QStringLiteral("Pier Café")));
    QVERIFY(saveGrab(page->inventorySheet(), QStringLiteral("site-inventory-empty")));
    page->inventorySheet()->reject();
    QApplication::processEvents();

    // The hall has a saved address, so review-and-apply opens the review sheet here rather than
    // the editor.
    page->reviewAndApply(named(QStringLiteral("Harbour Hall")));
    QVERIFY(page->reviewSheet());
    QVERIFY(saveGrab(page->reviewSheet(), QStringLiteral("sites-review-and-apply")));
    page->reviewSheet()->reject();
}

void ScreenshotTest::discover()
{
    // A venue segment behind the Ethernet adapter: a camera, a printer, a
    // panel on 8443, a switch on 8080, an address answered from two MAC
    // addresses, and another device on this Mac's own address.
    fakes::FakeApp app;
    fillSample(app, true);
    fakes::FakeScan scan;
    // Gives the fake scan this Mac's own link on en5 at 192.0.2.24.
    scan.ownLink("en5", "192.0.2.24", QByteArray::fromHex("001efc000018"));
    // Loads a small manufacturer list into the fake vendor lookup, in place of a downloaded
    // database.
    scan.vendors->replace({{"h\nMA-L,002272,American Micro-Fuel Device Corp.,x\nMA-L,00AABB,Beta Devices,x\n"
                            "MA-L,0050C2,Acme Audio Systems,x\nMA-L,001EFC,Example Adapters Ltd,x\n",
                            6}});
    for (const auto &[address, ports] : QList<QPair<QString, QList<quint16>>>{
             {"192.0.2.20", {22, 80, 443}}, {"192.0.2.31", {}}, {"192.0.2.45", {8443}}, {"192.0.2.60", {8080}},
             {"192.0.2.77", {1719, 1720, 5004, 7000}}})
        scan.connector->addHost(address, ports);
    scan.reverse->setName("192.0.2.20", "cam-20.local");
    scan.reverse->setName("192.0.2.31", "printer-31.lab.example");
    scan.reverse->setName("192.0.2.77", "codec-77");
    scan.table("en5", "? (192.0.2.24) at 0:1e:fc:0:0:18 on en5 ifscope permanent [ethernet]\n"
                      "? (192.0.2.24) at 0:aa:bb:0:0:24 on en5 ifscope [ethernet]\n"
                      "? (192.0.2.20) at 0:22:72:0:0:20 on en5 ifscope [ethernet]\n"
                      "? (192.0.2.31) at 0:aa:bb:0:0:31 on en5 ifscope [ethernet]\n"
                      "? (192.0.2.45) at 0:50:c2:0:0:45 on en5 ifscope [ethernet]\n"
                      "? (192.0.2.45) at 0:50:c2:0:1:45 on en5 ifscope [ethernet]\n"
                      "? (192.0.2.77) at 0:50:c2:0:0:77 on en5 ifscope [ethernet]\n");
    const AppEnvironment env = app.environment();
    NetworkMonitor monitor(env.monitorReaders);
    std::unique_ptr<NetworkScanner> scanner(scan.scanner());
    // A standalone store, so sites saved from the sheet do not reach any window.
    SiteStore store(env.defaults, {}, QLocale(), env.links);
    DiscoverView view(&monitor, scanner.get(), &store, env.defaults, env.links, env.clipboard, env.urlOpener);
    view.resize(962, 1000);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(saveGrab(&view, QStringLiteral("discover-before-scan")));

    // Closing the fake neighbour-table reader holds the scan after probing, so the identifying
    // state can be pictured.
    scan.arp->close();
    view.scanButton()->click();
    // Every probe in, the neighbour table still to read.
    QTRY_COMPARE_WITH_TIMEOUT(scan.arp->waiting(), 1, 20000);
    QTRY_COMPARE(scanner->completedHosts(), scanner->totalHosts());
    QVERIFY(saveGrab(&view, QStringLiteral("discover-identifying")));
    // Reopening lets the blocked read finish, after which the scan completes.
    scan.arp->open();
    QTRY_VERIFY_WITH_TIMEOUT(!scanner->isScanning(), 20000);
    // Both cards must be shown once the scan is over.
    QVERIFY(!view.conflictCard()->isHidden() && !view.duplicateCard()->isHidden());
    // Copies the second device just before the results grab, so the picture is taken straight
    // after a copy.
    view.deviceResults()->copy(scanner->devices().at(1));
    QVERIFY(saveGrab(&view, QStringLiteral("discover-results")));

    // "projector" matches nothing, while "acme" matches the device named by the manufacturer list.
    view.deviceResults()->searchField()->setText(QStringLiteral("projector"));
    QVERIFY(saveGrab(&view, QStringLiteral("discover-no-match")));
    view.deviceResults()->searchField()->setText(QStringLiteral("acme"));
    QVERIFY(saveGrab(&view, QStringLiteral("discover-search")));

    // Switches to the tab of unused addresses in the scanned range.
    view.setResultTab(DiscoverView::ResultTab::available);
    QVERIFY(saveGrab(&view, QStringLiteral("discover-available-ips")));

    view.saveSiteButton()->click();
    QVERIFY(view.saveSheet());
    QVERIFY(QTest::qWaitForWindowExposed(view.saveSheet()));
    QVERIFY(saveGrab(view.saveSheet(), QStringLiteral("save-to-site-from-discover")));
    view.saveSheet()->reject();
}

namespace {

// A scan of the wired segment: seven devices, most with names.
void scanVenue(workspacerig::Rig &rig)
{
    // Seven hosts in the wired range, all named except 192.0.2.45.
    rig.scan("192.0.2.1", "192.0.2.254",
             {{"192.0.2.10", "core-switch.venue.example"},
              {"192.0.2.20", "cam-20.local"},
              {"192.0.2.31", "printer-31.lab.example"},
              {"192.0.2.45", ""},
              {"192.0.2.60", "dsp-stage"},
              {"192.0.2.77", "codec-77"},
              {"192.0.2.90", "display-lobby"}});
}

void clickCard(OverviewView *page, const QString &title)
{
    NetworkCard *card = page->card(title);
    // Clicks the centre of the card with that title, which opens its details on the page.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
}

} // namespace

void ScreenshotTest::overview()
{
    {
        // The first rig connects both interfaces and scans, so the cards and device list have
        // data.
        workspacerig::Rig rig;
        rig.connectBoth();
        rig.start();
        rig.root->resize(1180, 1000);
        scanVenue(rig);
        auto *page = rig.page<OverviewView>();
        QVERIFY(page);
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("overview-connected-devices")));
        // Each card's details: the Wi-Fi and Ethernet cards with the
        // inline form, the Network card without one.
        for (const QString &title : {QStringLiteral("Wi-Fi"), QStringLiteral("Ethernet"), QStringLiteral("Network")}) {
            clickCard(page, title);
            QVERIFY(page->detailPanel());
            // Only the Network card's details lack the inline address form.
            QCOMPARE(page->addressForm() != nullptr, title != QStringLiteral("Network"));
            // The window grows before each grab, so the whole detail panel fits: 1100 for the
            // Network card and 1500 for the cards with a form.
            rig.root->resize(1180, title == QStringLiteral("Network") ? 1100 : 1500);
            QVERIFY(saveGrab(rig.root.get(), QStringLiteral("overview-details-") + fileName(title)));
        }
    }
    {
        // No interfaces are connected, which gives the offline overview.
        workspacerig::Rig rig;
        rig.start();
        auto *page = rig.page<OverviewView>();
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("overview-offline")));
        // A card without an interface: its details have no form.
        clickCard(page, QStringLiteral("Wi-Fi"));
        QVERIFY(page->detailPanel());
        QVERIFY(!page->addressForm());
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("overview-offline-details-wi-fi")));
    }
}

void ScreenshotTest::reports()
{
    {
        // Three sites, two of them under the same name with different networks, plus a scan, so
        // every report section has data.
        workspacerig::Rig rig;
        rig.connectBoth();
        rig.start(AppSection::reports);
        rig.store()->update(workspacerig::site(QStringLiteral("Harbour Hall"), QStringLiteral("AV VLAN"), 12));
        rig.store()->update(workspacerig::site(QStringLiteral("Harbour Hall"), QStringLiteral("Lighting"), 4));
        rig.store()->update(workspacerig::site(QStringLiteral("Pier Studio"), QString(), 1));
        scanVenue(rig);
        auto *page = rig.page<ReportsWorkspaceView>();
        QVERIFY(page);
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("reports-with-data")));
        // After the copy button is clicked, the page must report the copied state before it is
        // grabbed.
        page->copyButton()->click();
        QVERIFY(page->isCopied());
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("reports-copied")));
    }
    {
        // A rig with no sites and no scan, for the empty report.
        workspacerig::Rig rig;
        rig.start(AppSection::reports);
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("reports-empty")));
    }
}

void ScreenshotTest::settings()
{
    // The system folder holding the three registry files that install copies.
    const QString registries = QStringLiteral("/usr/share/ieee-data/");
    // Copies the three registry files into the rig's manufacturer folder and returns false at the
    // first copy that fails. QFile::copy also fails when the target file already exists.
    auto install = [&registries](const workspacerig::Rig &rig) {
        const QString folder = ManufacturerDatabaseManager::defaultFolder(rig.app.applicationSupport->path());
        QDir().mkpath(folder);
        for (const char *name : {"oui.csv", "mam.csv", "oui36.csv"}) {
            if (!QFile::copy(registries + name, folder + QLatin1Char('/') + name))
                return false;
        }
        return true;
    };
    {
        // Locked with nothing installed and no internet; then unlocked.
        workspacerig::Rig rig;
        // A fresh rig starts locked with nothing installed, and its picture is saved as the
        // no-internet state.
        rig.start(AppSection::settings);
        auto *page = rig.page<SettingsWorkspaceView>();
        QVERIFY(page);
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("settings-locked-no-internet")));
        // Unlocking goes through the fake authorization, so the test polls until the configurator
        // reports that changes are authorized.
        page->lockButton()->click();
        QTRY_VERIFY(rig.root->configurator()->isNetworkChangesAuthorized());
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("settings-unlocked")));
    }
    {
        workspacerig::Rig rig;
        // The fake authorization answers with a cancel, so the unlock attempt ends with a message
        // instead of authorization.
        rig.app.authorization->copyStatus = authorization::errAuthorizationCanceled;
        rig.start(AppSection::settings);
        auto *page = rig.page<SettingsWorkspaceView>();
        page->lockButton()->click();
        QTRY_VERIFY(rig.root->configurator()->authorizationMessage().has_value());
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("settings-refused")));
    }
    {
        // Installed and connected, then the delete confirmation.
        workspacerig::Rig rig;
        rig.connectBoth();
        // The files are copied before start, so the manager finds them installed when the page
        // first loads.
        QVERIFY(install(rig));
        rig.start(AppSection::settings);
        auto *page = rig.page<SettingsWorkspaceView>();
        QVERIFY(rig.root->manufacturerDatabase()->isInstalled());
        QVERIFY(saveGrab(rig.root.get(), QStringLiteral("settings-installed")));
        page->deleteButton()->click();
        // The confirmation box is held by the page, and it is grabbed once exposed.
        QMessageBox *box = page->deleteConfirmation();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(saveGrab(box, QStringLiteral("settings-delete-confirmation")));
        // Cancelling closes the box. The test waits until the page no longer holds it, so nothing
        // is deleted.
        box->button(QMessageBox::Cancel)->click();
        QTRY_VERIFY(!page->deleteConfirmation());
    }
    // A download held at its first file, then one whose third file is missing.
    for (const bool held : {true, false}) {
        fakes::RegistryServer server;
        server.answer(fakes::RegistryServer::paths[held ? 0 : 2],
                      held ? fakes::RegistryServer::Answer::stall : fakes::RegistryServer::Answer::notFound);
        workspacerig::Rig rig;
        rig.connectBoth();
        // Points the rig at the local fake server instead of the real registry.
        rig.app.manufacturerRegistry = server.url();
        rig.start(AppSection::settings);
        rig.page<SettingsWorkspaceView>()->downloadButton()->click();
        ManufacturerDatabaseManager *manager = rig.root->manufacturerDatabase();
        // Downloading must have started straight after the click in both cases.
        QVERIFY(manager->isDownloading());
        if (!held) {
            // Only the failing download is waited for, for up to 60 seconds, until it stops with
            // an error message. The held one is grabbed while it is still downloading.
            QTRY_VERIFY_WITH_TIMEOUT(!manager->isDownloading(), 60000);
            QVERIFY(manager->errorMessage().has_value());
        }
        QVERIFY(saveGrab(rig.root.get(), held ? QStringLiteral("settings-downloading") : QStringLiteral("settings-error")));
    }
}

int main(int argc, char **argv)
{
    // A QApplication must exist before the theme is applied and before any widget is built by the
    // tests.
    QApplication app(argc, argv);
    AppTheme::apply();
    ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}

namespace {

// A machine with Wi-Fi en0 (on wifiAddress, or none) and Ethernet en5 (or
// none), its services, and the Wi-Fi internet check answering online.
void rescueMachine(fakes::FakeApp &app, const QString &wifiAddress, bool ethernet)
{
    // Marks the terms as accepted and lists both hardware ports. Wi-Fi en0 is given a link kind
    // and a network name even when it has no address.
    app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
    app.machine.setHardwarePorts("Hardware Port: Ethernet\nDevice: en5\n\nHardware Port: Wi-Fi\nDevice: en0\n");
    app.machine.links->kinds.insert("en0", platform::FieldLinks::Kind::wifi);
    app.machine.wifi->names.insert("en0", "Venue AV");
    // An empty wifiAddress leaves en0 without an interface, but its service is still listed with
    // an empty address.
    if (!wifiAddress.isEmpty())
        app.machine.addInterface("en0", wifiAddress);
    if (ethernet)
        app.machine.addInterface("en5", "169.254.20.7");
    app.setup->services = {
        {"Ethernet", "Ethernet", "en5", "DHCP Configuration", "169.254.20.7", "255.255.0.0", "", {}},
        {"Wi-Fi", "Wi-Fi", "en0", "DHCP Configuration", wifiAddress, "255.255.255.0", "198.51.100.1", {}},
    };
    // The internet check always answers online, which the rescue test waits for.
    app.internetCheck->online = true;
}

// A running session stored by an earlier launch, with its server running.
RescueDHCPSession storeRunningSession(fakes::FakeApp &app)
{
    // Builds the sample session inside the rescue sessions folder under the fake host state, for
    // the Wi-Fi network name.
    RescueDHCPSession session = fakes::sampleRescueSession(
        platform::HostPaths(QString(), app.hostState->path()).rescueSessionsFolder(), QStringLiteral("Venue AV"));
    // The session is dated to five minutes before now.
    session.startedAt = QDateTime::currentDateTimeUtc().addSecs(-300);
    // One device got its lease before sharing began.
    session.leaseExpiriesAtStart = QMap<QString, QDateTime>{
        {QStringLiteral("192.168.50.140"), QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 1800, Qt::UTC)}};
    // The session is stored under the service's key before the window exists, so the page finds a
    // running session on launch.
    app.defaults->setValue(RescueDHCPService::sessionKey, encodeSession(session));
    // A process lookup for pid 4321 answers with the sample server's command line.
    app.machine.tools->scriptOutput(QStringLiteral("/bin/ps"), {"-p", "4321", "-o", "command="},
                                    fakes::sampleRescueServer(session));
    return session;
}

} // namespace

void ScreenshotTest::deviceRescue()
{
    // Set-up: with sharing on, with no Ethernet, with the Wi-Fi on the rescue range.
    struct SetUp {
        QString file;
        QString wifiAddress;
        bool ethernet;
        bool share;
    };
    // Three cases: sharing on with both ports, Wi-Fi only, and Wi-Fi already inside the 192.168.50
    // range.
    const QList<SetUp> setUps = {
        {"device-rescue-setup-sharing", "198.51.100.7", true, true},
        {"device-rescue-setup-no-ethernet", "198.51.100.7", false, false},
        {"device-rescue-setup-overlap", "192.168.50.23", true, false},
    };
    for (const SetUp &setUp : setUps) {
        fakes::FakeApp app;
        rescueMachine(app, setUp.wifiAddress, setUp.ethernet);
        MainWindow window(app.environment());
        window.resize(1180, 1100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.contentView()->navigate(AppSection::deviceRescue);
        auto *page = qobject_cast<RescueDHCPView *>(window.contentView()->workspace());
        QVERIFY(page);
        // Waits until the page has read the fake internet check as online.
        QTRY_COMPARE(page->wifiOnline(), std::optional<bool>(true));
        if (setUp.share)
            page->findChild<QCheckBox *>(QStringLiteral("shareToggle"))->setChecked(true);
        QCOMPARE(page->proposal().has_value(), setUp.ethernet && !setUp.wifiAddress.startsWith("192.168.50."));
        // A short real wait lets wrapped text settle before the grab.
        QTest::qWait(50);
        QVERIFY(saveGrab(&window, setUp.file));

        // Only the sharing set-up goes on to the review sheet, which is pictured twice.
        if (setUp.file.endsWith("sharing")) {
            // The review sheet, with sharing and then without.
            for (const bool sharing : {true, false}) {
                // The toggle is set before each click, so the sheet is built for that sharing
                // choice.
                page->findChild<QCheckBox *>(QStringLiteral("shareToggle"))->setChecked(sharing);
                page->findChild<QPushButton *>(QStringLiteral("reviewButton"))->click();
                QVERIFY(page->reviewSheet());
                QVERIFY(QTest::qWaitForWindowExposed(page->reviewSheet()));
                // The confirmation is ticked before the grab, so the sheet is shown ready to
                // apply. It is then rejected, so nothing starts.
                page->reviewSheet()->confirmToggle()->setChecked(true);
                QVERIFY(saveGrab(page->reviewSheet(), sharing ? QStringLiteral("device-rescue-review-sharing")
                                                              : QStringLiteral("device-rescue-review")));
                page->reviewSheet()->reject();
                QApplication::processEvents();
            }
        }
    }

    // Running: first waiting for a device, then with devices.
    for (const bool withDevices : {false, true}) {
        fakes::FakeApp app;
        rescueMachine(app, "198.51.100.7", true);
        storeRunningSession(app);
        if (withDevices) {
            // Two leases expire 3000 seconds from now.
            const qint64 later = QDateTime::currentSecsSinceEpoch() + 3000;
            auto entry = [](const QString &name, const QString &address, const QString &mac, qint64 expires) {
                QString text = QStringLiteral("{\n");
                if (!name.isEmpty())
                    text += QStringLiteral("\tname=%1\n").arg(name);
                text += QStringLiteral("\tip_address=%1\n\thw_address=1,%2\n\tlease=0x%3\n}\n").arg(address, mac).arg(expires, 0, 16);
                return text.toUtf8();
            };
            // The lease file is written into the fake host state before the window starts, so the
            // watcher's first check already finds it.
            QFile leases(app.hostState->filePath(QStringLiteral("dhcpd_leases")));
            QVERIFY(leases.open(QIODevice::WriteOnly));
            leases.write(entry("lobby-camera", "192.168.50.100", "0:40:8c:12:34:56", later)
                         + entry("", "192.168.50.101", "2:11:22:33:44:55", later)
                         + entry("stage-dsp", "192.168.50.140", "0:1b:2:ab:c:d", QDateTime::currentSecsSinceEpoch() + 1800));
            leases.close();
            app.tcpConnector->addHost("192.168.50.100", {80, 443});
            app.tcpConnector->addHost("192.168.50.140", {22});
        }
        MainWindow window(app.environment());
        window.resize(1180, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.contentView()->navigate(AppSection::deviceRescue);
        auto *page = qobject_cast<RescueDHCPView *>(window.contentView()->workspace());
        QVERIFY(page);
        // Waits, for up to 10 seconds, for the lease watcher's first check, then expects three
        // leases or none.
        QTRY_VERIFY_WITH_TIMEOUT(page->leaseWatcher()->lastChecked().has_value(), 10000);
        QCOMPARE(page->leaseWatcher()->leases().size(), withDevices ? 3 : 0);
        QTest::qWait(50);
        QVERIFY(saveGrab(&window, withDevices ? QStringLiteral("device-rescue-running-devices")
                                              : QStringLiteral("device-rescue-running-waiting")));
    }
}

#include "tst_screenshots.moc"
