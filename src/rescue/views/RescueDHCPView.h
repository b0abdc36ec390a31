#pragma once

#include "live-state/NetworkInterface.h"
#include "network-config/NetworkService.h"
#include "network-config/views/PendingSheet.h"
#include "rescue/RescueDHCPProposal.h"
#include "rescue/views/RescueDHCPReview.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class FormField;
class IconLabel;
class InternetCheck;
class NetworkConfigurator;
class NetworkMonitor;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class RescueDHCPService;
class RescueDevicesPanel;
class RescueLeaseWatcher;
class StatusCard;

namespace platform {
class Clipboard;
class UrlOpener;
} // namespace platform

// The Device Rescue workspace: the wired Ethernet service, the temporary
// network (this machine's address and mask, the device pool, the lease) and
// optional internet sharing from Wi-Fi, reviewed in a sheet and started; while
// a rescue runs, its details, the devices that took a lease and the stop
// button that restores Ethernet. Validation, start and stop belong to the
// rescue service; the page only shows them.
//
// While it is shown the page checks every 15 s (after each answer) whether
// the Wi-Fi link reaches the internet; sharing is offered only then.
class RescueDHCPView : public QWidget {
    Q_OBJECT
public:
    static constexpr int wifiIntervalMs = 15000;

    struct WiFiStatus {
        QString text;
        QString icon;
        QColor colour;
        bool operator==(const WiFiStatus &) const = default;
    };

    RescueDHCPView(RescueDHCPService *service, NetworkConfigurator *configurator, NetworkMonitor *monitor,
                   std::shared_ptr<InternetCheck> internetCheck, std::shared_ptr<platform::UrlOpener> urlOpener,
                   std::shared_ptr<platform::Clipboard> clipboard, QWidget *parent = nullptr);
    ~RescueDHCPView() override;

    // The configurator's wired Ethernet services whose link is up (listed by
    // the monitor and not Wi-Fi), in the configurator's order.
    QList<NetworkService> activeEthernetServices() const;
    // The first Wi-Fi interface with a usable address (not 169.254.x.y).
    std::optional<NetworkInterface> wifiInterface() const;
    // The Wi-Fi link to share from, once its internet check has passed.
    std::optional<RescueSharingPlan> sharingPlan() const;
    // The service's proposal for the form as it stands, or none.
    std::optional<RescueDHCPProposal> proposal() const;
    WiFiStatus wifiStatus() const;
    // Whether the Wi-Fi link, once its check has passed, is on the rescue
    // network's addresses (no proposal then, shared or not).
    bool wifiOverlaps() const;
    // None until the first check of the current Wi-Fi link has answered.
    std::optional<bool> wifiOnline() const { return m_wifiOnline; }
    bool shareInternet() const;
    RescueLeaseWatcher *leaseWatcher() const { return m_leaseWatcher; }
    RescueDHCPReview *reviewSheet() const { return m_reviewSheet.get(); }
    const std::optional<RescueDHCPProposal> &reviewProposal() const { return m_reviewProposal; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildWarningPanel();
    QWidget *buildSetup();
    StatusCard *buildEthernetCard();
    StatusCard *buildNetworkCard();
    StatusCard *buildSharingCard();
    QWidget *buildStartRow();
    QWidget *buildRunning();
    QWidget *buildMessages();

    void selectActiveEthernetService();
    void interfacesMayHaveChanged();
    void serviceActivated(int index);

    // The Wi-Fi task: restarted when the Wi-Fi link or its address changes
    // and each time the page comes on screen; stopped when it goes.
    std::optional<QString> wifiKey() const;
    void restartWifiTask();
    void stopWifiTask();
    void checkWifi(quint64 generation);
    void setWifiOnline(std::optional<bool> online);

    // The lease task: follows the running session.
    void sessionChanged();

    void openReview();
    void startReviewed();
    void closeReview();
    void stop();
    void workingChanged();

    void render();
    void renderSetup();
    void renderRunning();
    void renderMessages();

    RescueDHCPService *m_service;
    NetworkConfigurator *m_configurator;
    NetworkMonitor *m_monitor;
    std::shared_ptr<InternetCheck> m_internetCheck;
    RescueLeaseWatcher *m_leaseWatcher;

    bool m_appeared = false;
    QList<NetworkInterface> m_seenInterfaces;
    std::optional<bool> m_wifiOnline;
    std::optional<QString> m_wifiTaskKey;
    bool m_wifiTaskRunning = false;
    quint64 m_wifiGeneration = 0;
    QTimer *m_wifiTimer;
    std::optional<QDateTime> m_watchedStart;
    bool m_refreshAfterStart = false;
    bool m_refreshAfterStop = false;

    std::optional<RescueDHCPProposal> m_reviewProposal;
    PendingSheet<RescueDHCPReview> m_reviewSheet;

    QWidget *m_setup = nullptr;
    StatusCard *m_ethernetCard = nullptr;
    QWidget *m_servicePickerRow = nullptr;
    QComboBox *m_servicePicker = nullptr;
    QList<NetworkService> m_pickerServices;
    QLabel *m_currentLine = nullptr;
    QLabel *m_noAdapter = nullptr;
    FormField *m_serverAddress = nullptr;
    FormField *m_subnetMask = nullptr;
    FormField *m_rangeStart = nullptr;
    FormField *m_rangeEnd = nullptr;
    QComboBox *m_lease = nullptr;
    StatusCard *m_sharingCard = nullptr;
    QCheckBox *m_shareToggle = nullptr;
    IconLabel *m_wifiStatusLine = nullptr;
    QPushButton *m_reviewButton = nullptr;

    QWidget *m_running = nullptr;
    QList<QLabel *> m_detailValues;
    QPushButton *m_stopButton = nullptr;
    StatusCard *m_devicesCard = nullptr;
    RescueDevicesPanel *m_devicesPanel = nullptr;

    QWidget *m_errorBox = nullptr;
    IconLabel *m_errorLine = nullptr;
    IconLabel *m_statusLine = nullptr;
};
