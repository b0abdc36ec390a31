#pragma once

#include "live-state/NetworkInterface.h"
#include "network-config/NetworkService.h"
#include "network-config/StaticIPProposal.h"
#include "sites/views/SaveToSiteSheet.h"
#include "network-config/views/PendingSheet.h"
#include "network-config/views/StaticIPReview.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class FormField;
class IconLabel;
class NetworkChangePanel;
class NetworkConfigurator;
class NetworkMonitor;
class QComboBox;
class QLabel;
class QPushButton;
class SaveToSiteSheet;
class SiteStore;
class StaticIPReview;

// The IP Configuration workspace: pick an active Wi-Fi or Ethernet service,
// see its settings, type a static address, and either review and apply it
// or keep it with a site. It changes no setting by itself: the review
// sheet's confirmation starts the configurator's change, and the change
// panel at the foot of the page shows it running and offers the way back.
class IPSetupView : public QWidget {
    Q_OBJECT
public:
    IPSetupView(NetworkConfigurator *configurator, NetworkMonitor *monitor, SiteStore *siteStore,
                QWidget *parent = nullptr);
    ~IPSetupView() override;

    // The services offered: the configurator's, in its order, whose device
    // the monitor lists.
    QList<NetworkService> availableServices() const;
    // What the form proposes now; none while anything is missing or invalid.
    std::optional<StaticIPProposal> proposal() const;
    const std::optional<QString> &siteSavedMessage() const { return m_siteSavedMessage; }

    QComboBox *servicePicker() const { return m_picker; }
    IconLabel *warningLine() const { return m_warning; }
    QWidget *currentSettings() const { return m_current; }
    // The five current-settings values, by column label.
    QString currentValue(const QString &label) const;
    FormField *addressField() const { return m_address; }
    FormField *subnetMaskField() const { return m_subnetMask; }
    FormField *routerField() const { return m_router; }
    FormField *primaryDNSField() const { return m_primaryDNS; }
    FormField *secondaryDNSField() const { return m_secondaryDNS; }
    QLabel *messageLine() const { return m_message; }
    QPushButton *saveToSiteButton() const { return m_saveToSite; }
    QPushButton *reviewButton() const { return m_review; }
    NetworkChangePanel *changePanel() const { return m_panel; }
    StaticIPReview *reviewSheet() const { return m_reviewSheet.get(); }
    SaveToSiteSheet *saveToSiteSheet() const { return m_saveSheet.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectActiveServiceIfNeeded();
    void interfacesMayHaveChanged();
    void render();
    void renderPicker();
    void renderCurrentSettings();
    void renderMessage();
    void openReview();
    void applyReviewed();
    void openSaveToSite();
    void closeReview();
    void closeSaveToSite();

    NetworkConfigurator *m_configurator;
    NetworkMonitor *m_monitor;
    SiteStore *m_siteStore;

    // The interface list last acted on; the monitor announces every refresh.
    QList<NetworkInterface> m_lastInterfaces;
    bool m_appeared = false;
    QList<NetworkService> m_pickerServices;

    std::optional<QString> m_siteSavedMessage;
    std::optional<StaticIPProposal> m_reviewProposal;
    std::optional<StaticIPProposal> m_savingToSite;
    PendingSheet<StaticIPReview> m_reviewSheet;
    PendingSheet<SaveToSiteSheet> m_saveSheet;

    QComboBox *m_picker = nullptr;
    IconLabel *m_warning = nullptr;
    QWidget *m_current = nullptr;
    QList<QLabel *> m_currentValues;
    FormField *m_address = nullptr;
    FormField *m_subnetMask = nullptr;
    FormField *m_router = nullptr;
    FormField *m_primaryDNS = nullptr;
    FormField *m_secondaryDNS = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_saveToSite = nullptr;
    QPushButton *m_review = nullptr;
    NetworkChangePanel *m_panel = nullptr;
};
