// Renders the window on every section, the terms sheet in both modes, and
// the IP Configuration page with its sheets, change panel and inline form
// into PNG files under the build folder, so people can see what the app shows.

#include "MemoryUserDefaults.h"
#include "app/AppTheme.h"
#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/PageHeader.h"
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
#include "sites/SiteStore.h"
#include "sites/views/SaveToSiteSheet.h"
#include "tools/CableCheckService.h"

#include "FakeAppEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>


namespace {

QString outputFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

QString fileName(const QString &title)
{
    QString name = title.toLower();
    name.replace(QLatin1Char('&'), QLatin1String("and"));
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return name;
}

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
    if (termsAccepted)
        app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
}

AppEnvironment sampleEnvironment(bool termsAccepted)
{
    fakes::FakeApp app;
    fillSample(app, termsAccepted);
    return app.environment();
}

bool saveGrab(QWidget *widget, const QString &name)
{
    QApplication::processEvents();
    return widget->grab().save(outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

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
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return true;
    const QRgb first = image.pixel(r.topLeft());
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
    return section == AppSection::deviceMonitor ? QStringLiteral("Ping & Trace Route") : AppSections::title(section);
}

} // namespace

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
};

void ScreenshotTest::everySection()
{
    MainWindow window(sampleEnvironment(true));
    window.resize(1180, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (AppSection section : AppSections::allCases()) {
        window.contentView()->navigate(section);
        QApplication::processEvents();
        // The page shown is this section's, under its own header.
        QWidget *page = window.contentView()->workspace();
        QVERIFY(page && page->isVisible());
        const PageHeader *header = page->findChild<PageHeader *>();
        QVERIFY2(header && header->isVisible(), qPrintable(AppSections::title(section)));
        QCOMPARE(header->title(), pageTitle(section));
        const QImage image = window.grab().toImage();
        QVERIFY(!isBlank(image, page->geometry().translated(page->mapTo(&window, QPoint()) - page->pos())));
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
    const QList<State> states = {
        {"cable-and-link-healthy", "autoselect (1000baseT <full-duplex>)", true, "Link looks healthy"},
        {"cable-and-link-warnings", "autoselect (100baseTX <half-duplex>)", true, "Check recommended"},
        {"cable-and-link-nothing-chosen", QString(), false, QString()},
    };
    for (const State &state : states) {
        fakes::FakeApp app;
        app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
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
        if (state.file.endsWith("warnings")) {
            app.machine.counters->values.insert("en5", {3, 1, 2});
            window.contentView()->cableCheck()->check("en5");
        }
        QApplication::processEvents();
        // Wrapped texts settle over a few layout passes.
        QTest::qWait(50);
        const auto *verdict = window.findChild<StatusCard *>("verdictCard");
        QCOMPARE(verdict->isVisible() ? verdict->title() : QString(), state.verdict);
        const QString path = outputFolder() + QLatin1Char('/') + state.file + ".png";
        QVERIFY2(window.grab().save(path), qPrintable(path));
    }
}

void ScreenshotTest::termsSheets()
{
    MainWindow window(sampleEnvironment(false));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.contentView()->termsSheet());
    QApplication::processEvents();
    QVERIFY(window.contentView()->termsSheet()->grab().save(outputFolder() + "/terms-agreement.png"));
    QVERIFY(window.grab().save(outputFolder() + "/window-behind-terms.png"));

    TermsAgreementSheet readOnly(true, [] {});
    readOnly.show();
    QVERIFY(QTest::qWaitForWindowExposed(&readOnly));
    QVERIFY(readOnly.grab().save(outputFolder() + "/terms-read-only.png"));
}

void ScreenshotTest::pingAndTrace()
{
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
    QVERIFY(window.grab().save(outputFolder() + "/ping-and-trace-idle.png"));

    // A continuous run with replies, timeouts and an unreachable answer.
    auto *field = window.contentView()->workspace()->findChild<QLineEdit *>(QStringLiteral("targetField"));
    QVERIFY(field);
    field->setText(QStringLiteral("192.0.2.40"));
    QTest::keyClick(field, Qt::Key_Return);
    fakes::FakeStreamingTool *tool = app.streamingTools->last();
    QVERIFY(tool);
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
    tool->exit(0);

    QTest::mouseClick(window.contentView()->workspace()->findChild<QPushButton *>(QStringLiteral("traceRouteButton")),
                      Qt::LeftButton);
    tool = app.streamingTools->last();
    tool->output(" 1  192.0.2.1  0.412 ms  0.318 ms  0.297 ms\n"
                 " 2  198.51.100.1  1.204 ms  1.187 ms  1.093 ms\n"
                 " 3  * * *\n"
                 " 4  203.0.113.9  8.731 ms  8.604 ms  8.522 ms\n"
                 " 5  192.0.2.40  9.015 ms  8.911 ms  8.890 ms\n");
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
    RollbackStore::save(*app.defaults, {{QStringLiteral("Ethernet"), original}});
    MainWindow window(app.environment());
    window.resize(1180, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.contentView()->navigate(AppSection::ipConfiguration);
    auto *page = qobject_cast<IPSetupView *>(window.contentView()->workspace());
    QVERIFY(page);
    QApplication::processEvents();
    QCOMPARE(window.contentView()->configurator()->selectedServiceID(), QStringLiteral("Ethernet"));
    page->addressField()->setText(QStringLiteral("192.0.2.40"));
    page->routerField()->setText(QStringLiteral("192.0.2.1"));
    page->primaryDNSField()->setText(QStringLiteral("192.0.2.53"));
    QVERIFY(page->reviewButton()->isEnabled());
    QVERIFY(saveGrab(&window, QStringLiteral("ip-configuration-selected")));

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
    const AppEnvironment env = app.environment();
    NetworkMonitor monitor(env.monitorReaders);
    NetworkConfigurator configurator(env.tools, env.defaults, env.authorization, env.links);
    QWidget host;
    host.setObjectName(QStringLiteral("inlineHost"));
    host.resize(640, 260);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *form = new InlineIPConfigurator(monitor.interfaces().value(0), &configurator, &monitor, &host);
    layout->addWidget(form);
    layout->addStretch(1);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(form->mode(), InlineAddressMode::staticIP);
    QVERIFY(saveGrab(&host, QStringLiteral("inline-form-static")));
    form->setMode(InlineAddressMode::dhcp);
    QVERIFY(saveGrab(&host, QStringLiteral("inline-form-dhcp")));
    form->reviewDHCPButton()->click();
    QVERIFY(form->dhcpReviewSheet());
    QVERIFY(QTest::qWaitForWindowExposed(form->dhcpReviewSheet()));
    QVERIFY(saveGrab(form->dhcpReviewSheet(), QStringLiteral("dhcp-review")));
}

void ScreenshotTest::saveToSiteSheets()
{
    const SaveToSiteSheet::Summary summary = {{"IP address", "192.0.2.40"}, {"Subnet mask", "255.255.255.0"},
                                              {"Router", "192.0.2.1"}};
    auto save = [](const QString &, const QString &, const std::optional<QString> &,
                   const std::optional<SiteIPSettings> &) { return SiteStore::Outcome::persisted; };
    SaveToSiteSheet empty({}, summary, QStringLiteral("its saved IP settings"), std::nullopt, save);
    empty.show();
    QVERIFY(QTest::qWaitForWindowExposed(&empty));
    QVERIFY(saveGrab(&empty, QStringLiteral("save-to-site-no-sites")));

    // With saved sites, a typed name that exists, and this Mac's address asked for.
    SaveToSiteSheet withSites({sampleSite("Lobby", QString()), sampleSite("LOBBY", "Stage"), sampleSite("Foyer", QString())},
                              summary, QStringLiteral("its saved devices and IP settings"),
                              SiteIPSettings{"192.0.2.40", "255.255.255.0", "192.0.2.1"}, save);
    withSites.nameField()->setText(QStringLiteral("foyer"));
    withSites.show();
    QVERIFY(QTest::qWaitForWindowExposed(&withSites));
    QVERIFY(withSites.siteNote()->isVisible());
    QVERIFY(saveGrab(&withSites, QStringLiteral("save-to-site-with-sites")));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppTheme::apply();
    ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenshots.moc"
