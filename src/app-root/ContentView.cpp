/*
 * Turns an AppEnvironment into the running app: the constructor builds every long-lived service
 * from the environment's facilities in a fixed order, then lays out the sidebar, a one-pixel
 * divider and a detail area that holds one workspace widget at a time. Navigation, whether from
 * the sidebar's selectionChanged or the overview's callback, goes through navigate, which records
 * the section, syncs the sidebar, rebuilds the workspace and then emits selectionChanged. The
 * terms gate compares the version stored in the user defaults with LicenseTerms::currentVersion;
 * presentTermsGateIfNeeded opens the sheet, and agreeToTerms stores the current version and closes
 * it.
 */
#include "ContentView.h"

#include "app/AppTheme.h"
#include "app/LicenseTerms.h"
#include "live-state/NetworkMonitor.h"
#include "app/Sidebar.h"
#include "app/TermsAgreementSheet.h"

#include "discovery/NetworkScanner.h"
#include "discovery/ManufacturerDatabaseManager.h"
#include "discovery/VendorDatabase.h"
#include "network-config/NetworkConfigurator.h"
#include "discovery/views/DiscoverView.h"
#include "network-config/views/IPSetupView.h"
#include "rescue/RescueDHCPService.h"
#include "rescue/views/RescueDHCPView.h"
#include "sites/SiteStore.h"
#include "sites-workspace/views/SitesView.h"
#include "tools/CableCheckService.h"
#include "tools/PingService.h"
#include "tools/views/CableCheckView.h"
#include "tools/views/PingToolView.h"
#include "workspaces/views/OverviewView.h"
#include "workspaces/views/ReportsWorkspaceView.h"
#include "workspaces/views/SettingsWorkspaceView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ContentView::ContentView(AppEnvironment environment, QWidget *parent)
    : QWidget(parent), m_environment(std::move(environment))
{
    // The canvas colour is set on this widget's own palette with auto-fill on, so the view's
    // background is filled even where no stylesheet rule covers it.
    setObjectName(QStringLiteral("contentView"));
    setAutoFillBackground(true);
    QPalette canvas = palette();
    canvas.setColor(QPalette::Window, AppTheme::canvas());
    setPalette(canvas);

    // Services, created once in a fixed order; each does its start-up work
    // here, before the first frame.
    m_monitor = new NetworkMonitor(m_environment.monitorReaders, {}, this);
    // One VendorDatabase is handed to the scanner's ARP reader, the manufacturer database manager
    // and the rescue lease reader, so all three work on the same table object.
    m_vendors = std::make_shared<VendorDatabase>();
    m_scanner = new NetworkScanner(
        SocketProbe(m_environment.tcpConnector),
        ARPReader(m_environment.tools, m_environment.interfaceAddresses, MDNSResolver(m_environment.multicastDns),
                  m_environment.reverseNames, m_vendors),
        this);
    m_configurator = new NetworkConfigurator(m_environment.tools, m_environment.defaults,
                                             m_environment.authorization, m_environment.links, this);
    // The site store shares the defaults and links with the configurator, and takes the system
    // locale.
    m_siteStore = new SiteStore(m_environment.defaults, {}, QLocale(), m_environment.links, this);
    m_manufacturerDatabase = new ManufacturerDatabaseManager(
        m_vendors, ManufacturerDatabaseManager::defaultFolder(m_environment.applicationSupport),
        m_environment.manufacturerRegistry, {}, this);
    // The rescue service finds a session left running by an earlier run.
    m_rescueDHCP = new RescueDHCPService(
        m_environment.tools, m_environment.links, m_environment.defaults,
        m_environment.hostPaths.rescueSessionsFolder(),
        std::make_shared<RescueLeaseReader>(m_environment.hostPaths.systemFile(QStringLiteral("/var/db/dhcpd_leases")),
                                            std::make_shared<SocketProbe>(m_environment.tcpConnector), m_vendors),
        m_environment.keepAwake, this);
    // The ping service starts its tools through the streaming factory, so their output reaches it
    // while they run.
    m_pingService = new PingService(m_environment.streamingTools, {}, this);
    m_cableCheck = new CableCheckService(m_environment.tools, m_environment.links, m_environment.linkCounters, {},
                                         this);

    // Only a string value counts as an accepted version; a missing key or a value of any other
    // type leaves the version empty, which keeps the gate open.
    const QVariant stored = m_environment.defaults->value(acceptedTermsKey);
    m_acceptedTermsVersion = stored.typeId() == QMetaType::QString ? stored.toString() : QString();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The sidebar starts on m_selection, which is overview at this point.
    m_sidebar = new Sidebar(m_selection, m_monitor, this);
    m_sidebar->setFixedWidth(218);
    // Sidebar clicks go through navigate, so a click on the section already shown changes nothing.
    connect(m_sidebar, &Sidebar::selectionChanged, this, &ContentView::navigate);
    // Signal-to-signal forwarding; MainWindow listens for feedbackRequested on this view.
    connect(m_sidebar, &Sidebar::feedbackRequested, this, &ContentView::feedbackRequested);
    layout->addWidget(m_sidebar);

    auto *divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("sidebarDivider"));
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::css(AppTheme::border())));
    layout->addWidget(divider);

    auto *detail = new QWidget(this);
    detail->setObjectName(QStringLiteral("detailArea"));
    m_detailLayout = new QVBoxLayout(detail);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the detail area all the width left after the fixed 218-pixel sidebar
    // and the 1-pixel divider.
    layout->addWidget(detail, 1);

    // Builds the first workspace, the overview, after the services above exist, since every
    // workspace is constructed from them.
    showWorkspace();
}

ContentView::~ContentView() = default;

void ContentView::navigate(AppSection section)
{
    // Choosing the section already shown returns early: the workspace is not rebuilt, so its state
    // survives, and no signal is emitted.
    if (section == m_selection)
        return;
    m_selection = section;
    // Keeps the sidebar's highlight right when navigation starts elsewhere, such as the overview's
    // callback.
    m_sidebar->setSelection(section);
    showWorkspace();
    // Emitted only once the new workspace is in the layout.
    emit selectionChanged(section);
}

// Each call returns a new unparented widget; showWorkspace adds it to the detail layout, which
// reparents it to the detail area.
QWidget *ContentView::buildWorkspace(AppSection section)
{
    switch (section) {
    case AppSection::overview:
        // The overview gets a callback into navigate so its cards can switch sections the same way
        // the sidebar does.
        return new OverviewView(m_monitor, m_siteStore, m_scanner, m_configurator,
                                [this](AppSection to) { navigate(to); });
    case AppSection::discover:
        return new DiscoverView(m_monitor, m_scanner, m_siteStore, m_environment.defaults, m_environment.links,
                                m_environment.clipboard, m_environment.urlOpener);
    case AppSection::ipConfiguration:
        return new IPSetupView(m_configurator, m_monitor, m_siteStore);
    case AppSection::cableAndLink:
        return new CableCheckView(m_cableCheck, m_monitor, m_environment.defaults);
    case AppSection::deviceRescue:
        return new RescueDHCPView(m_rescueDHCP, m_configurator, m_monitor, m_environment.internetCheck,
                                  m_environment.urlOpener, m_environment.clipboard);
    case AppSection::deviceMonitor:
        return new PingToolView(m_pingService, m_monitor, m_environment.clipboard);
    case AppSection::savedSites:
        return new SitesView(m_siteStore, m_configurator, m_monitor,
                             {m_environment.filePanel, m_environment.clipboard, m_environment.tools, {}});
    case AppSection::reports:
        return new ReportsWorkspaceView(m_monitor, m_scanner, m_siteStore, m_environment.clipboard,
                                        m_environment.links);
    case AppSection::settings:
        return new SettingsWorkspaceView(m_monitor, m_manufacturerDatabase, m_configurator, m_siteStore);
    }
    // The switch returns for every AppSection value; the return after Q_UNREACHABLE only keeps
    // compilers from warning.
    Q_UNREACHABLE();
    return nullptr;
}

void ContentView::showWorkspace()
{
    // A workspace's own state lives only while its section is selected.
    if (m_workspace) {
        m_detailLayout->removeWidget(m_workspace);
        // Hidden at once: it is only deleted on the next turn of the event
        // loop and must not show through the new workspace until then.
        m_workspace->hide();
        m_workspace->deleteLater();
    }
    // Rebuilt from scratch on every navigation.
    m_workspace = buildWorkspace(m_selection);
    m_workspace->setObjectName(QStringLiteral("workspace"));
    // The section property carries the section's title, e.g. "Ping & Trace" for deviceMonitor.
    m_workspace->setProperty("section", AppSections::id(m_selection));
    m_detailLayout->addWidget(m_workspace);
}

bool ContentView::isTermsGateOpen() const
{
    // The gate is open whenever the stored version differs from the current one, including when
    // nothing was ever stored and the version is empty.
    return m_acceptedTermsVersion != LicenseTerms::currentVersion;
}

void ContentView::presentTermsGateIfNeeded()
{
    // Returns if the terms are accepted or a sheet is already up; m_termsSheet is a QPointer and
    // goes null once the sheet deletes itself, so a later call can open a new one.
    if (!isTermsGateOpen() || m_termsSheet)
        return;
    // Parented to the top-level window so the sheet sits over the whole window rather than this
    // view alone.
    m_termsSheet = new TermsAgreementSheet(false, [this] { agreeToTerms(); }, window());
    // The sheet deletes itself when closed.
    m_termsSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_termsSheet->open();
}

void ContentView::agreeToTerms()
{
    // The version is written to the defaults before the in-memory copy, so a later run starts with
    // the gate closed.
    m_environment.defaults->setValue(acceptedTermsKey, LicenseTerms::currentVersion);
    m_acceptedTermsVersion = LicenseTerms::currentVersion;
    // The sheet is accepted and deleted only if it still exists; deleteLater defers deletion until
    // control has left the sheet's own callback.
    if (!isTermsGateOpen() && m_termsSheet) {
        m_termsSheet->accept();
        m_termsSheet->deleteLater();
    }
}
