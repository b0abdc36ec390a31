/*
 * Declares the root widget that MainWindow shows as its central widget. The services, sidebar and
 * current workspace are QObject children created by the constructor and held as raw pointers; the
 * vendor table is the one shared-pointer service. Public accessors expose each service, the
 * environment, the current workspace and the terms state.
 */
#pragma once

#include "AppEnvironment.h"
#include "app/AppSection.h"
#include "app/TermsAgreementSheet.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CableCheckService;
class ManufacturerDatabaseManager;
class NetworkConfigurator;
class NetworkMonitor;
class NetworkScanner;
class PingService;
class RescueDHCPService;
class Sidebar;
class SiteStore;
class VendorDatabase;
class QVBoxLayout;

// The root view: owns the long-lived services, shows the sidebar beside the
// selected workspace, and holds the terms gate.
class ContentView : public QWidget {
    Q_OBJECT
public:
    // The defaults key under which the accepted terms version is kept as a string.
    static inline const QString acceptedTermsKey = QStringLiteral("Corvane.AcceptedTermsVersion");

    // By default the environment is built for this machine; any AppEnvironment can be passed in
    // instead.
    explicit ContentView(AppEnvironment environment = AppEnvironment::forThisMachine(), QWidget *parent = nullptr);
    ~ContentView() override;

    AppSection selection() const { return m_selection; }
    void navigate(AppSection section);

    const AppEnvironment &environment() const { return m_environment; }
    NetworkMonitor *monitor() const { return m_monitor; }
    NetworkScanner *scanner() const { return m_scanner; }
    // The one manufacturer table, shared by everything that names vendors.
    const std::shared_ptr<VendorDatabase> &vendors() const { return m_vendors; }
    NetworkConfigurator *configurator() const { return m_configurator; }
    SiteStore *siteStore() const { return m_siteStore; }
    ManufacturerDatabaseManager *manufacturerDatabase() const { return m_manufacturerDatabase; }
    RescueDHCPService *rescueDHCP() const { return m_rescueDHCP; }
    PingService *pingService() const { return m_pingService; }
    CableCheckService *cableCheck() const { return m_cableCheck; }
    Sidebar *sidebar() const { return m_sidebar; }
    // Replaced on each real navigation, so a pointer kept from an earlier call can refer to a
    // widget already scheduled for deletion.
    QWidget *workspace() const { return m_workspace; }

    QString acceptedTermsVersion() const { return m_acceptedTermsVersion; }
    bool isTermsGateOpen() const;
    // Null when no sheet is open.
    TermsAgreementSheet *termsSheet() const { return m_termsSheet; }
    // Presents the terms sheet when the gate requires it; the root window
    // calls this once it is shown.
    void presentTermsGateIfNeeded();

signals:
    // Emitted only when the section actually changes, after the new workspace is shown.
    void selectionChanged(AppSection section);
    void feedbackRequested();

private:
    QWidget *buildWorkspace(AppSection section);
    void showWorkspace();
    void agreeToTerms();

    // Held by value; the services keep copies of its shared-pointer members.
    AppEnvironment m_environment;
    NetworkMonitor *m_monitor = nullptr;
    std::shared_ptr<VendorDatabase> m_vendors;
    NetworkScanner *m_scanner = nullptr;
    NetworkConfigurator *m_configurator = nullptr;
    SiteStore *m_siteStore = nullptr;
    ManufacturerDatabaseManager *m_manufacturerDatabase = nullptr;
    RescueDHCPService *m_rescueDHCP = nullptr;
    PingService *m_pingService = nullptr;
    CableCheckService *m_cableCheck = nullptr;
    // Empty when no string version was stored.
    QString m_acceptedTermsVersion;
    AppSection m_selection = AppSection::overview;

    Sidebar *m_sidebar = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QWidget *m_workspace = nullptr;
    // A QPointer because the sheet deletes itself on close.
    QPointer<TermsAgreementSheet> m_termsSheet;
};
