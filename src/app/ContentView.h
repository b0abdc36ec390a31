#pragma once

#include "AppSection.h"
#include "NetworkReaders.h"
#include "TermsAgreementSheet.h"

#include "network-config/Authorization.h"
#include "platform/ToolRunner.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class NetworkConfigurator;
class NetworkMonitor;
class Sidebar;
class SiteStore;
class QVBoxLayout;

// Host facilities the services are built with; tests inject fakes.
struct AppEnvironment {
    std::shared_ptr<platform::UserDefaults> defaults = platform::standardUserDefaults();
    NetworkReaders monitorReaders = NetworkReaders();
    std::shared_ptr<platform::ToolRunner> tools = platform::defaultToolRunner();
    std::shared_ptr<authorization::Authorization> authorization = authorization::defaultAuthorization();
};

// The root view: owns the long-lived services, shows the sidebar beside the
// selected workspace, and holds the terms gate.
class ContentView : public QWidget {
    Q_OBJECT
public:
    using Environment = AppEnvironment;

    static inline const QString acceptedTermsKey = QStringLiteral("Corvane.AcceptedTermsVersion");

    explicit ContentView(Environment environment = Environment(), QWidget *parent = nullptr);
    ~ContentView() override;

    AppSection selection() const { return m_selection; }
    void navigate(AppSection section);

    NetworkMonitor *monitor() const { return m_monitor; }
    NetworkConfigurator *configurator() const { return m_configurator; }
    SiteStore *siteStore() const { return m_siteStore; }
    Sidebar *sidebar() const { return m_sidebar; }
    QWidget *workspace() const { return m_workspace; }

    QString acceptedTermsVersion() const { return m_acceptedTermsVersion; }
    bool isTermsGateOpen() const;
    TermsAgreementSheet *termsSheet() const { return m_termsSheet; }
    // Presents the terms sheet when the gate requires it; the root window
    // calls this once it is shown.
    void presentTermsGateIfNeeded();

signals:
    void selectionChanged(AppSection section);
    void feedbackRequested();

private:
    QWidget *buildWorkspace(AppSection section);
    void showWorkspace();
    void agreeToTerms();

    Environment m_environment;
    NetworkMonitor *m_monitor = nullptr;
    NetworkConfigurator *m_configurator = nullptr;
    SiteStore *m_siteStore = nullptr;
    QString m_acceptedTermsVersion;
    AppSection m_selection = AppSection::overview;

    Sidebar *m_sidebar = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QWidget *m_workspace = nullptr;
    QPointer<TermsAgreementSheet> m_termsSheet;
};
