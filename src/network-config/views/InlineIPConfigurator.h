#pragma once

#include "live-state/NetworkInterface.h"
#include "network-config/NetworkService.h"
#include "network-config/StaticIPProposal.h"
#include "network-config/views/DHCPReview.h"
#include "network-config/views/PendingSheet.h"
#include "network-config/views/StaticIPReview.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class DHCPReview;
class FormField;
class NetworkConfigurator;
class NetworkMonitor;
class QLabel;
class QPushButton;
class SegmentedControl;
class StaticIPReview;

enum class InlineAddressMode { dhcp, staticIP };

namespace InlineAddressModes {
QList<InlineAddressMode> allCases();
QString text(InlineAddressMode mode); // "DHCP", "Static"
} // namespace InlineAddressModes

// The compact form that switches one interface's service between DHCP and a
// static IPv4 address, each through its review sheet. Its host (a card of
// the Overview) keeps it for as long as it shows that interface and hands
// it each fresh reading of the interface through setInterface(); the form
// reloads the service's settings when it first comes on screen and after
// each change it started, never because its host passed a new reading.
class InlineIPConfigurator : public QWidget {
    Q_OBJECT
public:
    InlineIPConfigurator(const NetworkInterface &interface, NetworkConfigurator *configurator,
                         NetworkMonitor *monitor, QWidget *parent = nullptr);
    ~InlineIPConfigurator() override;

    const NetworkInterface &interface() const { return m_interface; }
    // A refreshed reading of the same interface: stored and used from now
    // on (for the service lookup and the interface's own values when the
    // static fields are next filled); typed fields stay as they are.
    void setInterface(const NetworkInterface &interface);

    InlineAddressMode mode() const { return m_mode; }
    void setMode(InlineAddressMode mode);
    // The one service that owns the interface: the first listed with its device.
    std::optional<NetworkService> service() const;
    std::optional<StaticIPProposal> proposal() const;

    QPushButton *modeButton(InlineAddressMode mode) const;
    QLabel *currentModeCaption() const { return m_currentMode; }
    FormField *addressField() const { return m_address; }
    FormField *subnetMaskField() const { return m_subnetMask; }
    FormField *gatewayField() const { return m_router; }
    FormField *primaryDNSField() const { return m_primaryDNS; }
    FormField *secondaryDNSField() const { return m_secondaryDNS; }
    QWidget *staticPart() const { return m_staticPart; }
    QWidget *dhcpPart() const { return m_dhcpPart; }
    QPushButton *reviewStaticButton() const { return m_reviewStatic; }
    QPushButton *reviewDHCPButton() const { return m_reviewDHCP; }
    QLabel *messageLine() const { return m_message; }
    StaticIPReview *staticReviewSheet() const { return m_staticSheet.get(); }
    DHCPReview *dhcpReviewSheet() const { return m_dhcpSheet.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadCurrentConfiguration(bool fillFields = true);
    void fillStaticFields();
    void render();
    void openStaticReview();
    void openDHCPReview();
    void applyStatic();
    void applyDHCP();
    void changeStarted();
    void changeMayHaveEnded();
    void closeStaticReview();
    void closeDHCPReview();

    NetworkInterface m_interface;
    NetworkConfigurator *m_configurator;
    NetworkMonitor *m_monitor;

    InlineAddressMode m_mode = InlineAddressMode::dhcp;
    std::optional<StaticIPProposal> m_reviewProposal;
    bool m_reviewingDHCP = false;
    bool m_appeared = false;
    // A change this form started is running.
    bool m_changeRunning = false;
    PendingSheet<StaticIPReview> m_staticSheet;
    PendingSheet<DHCPReview> m_dhcpSheet;

    SegmentedControl *m_modes = nullptr;
    QLabel *m_currentMode = nullptr;
    QWidget *m_staticPart = nullptr;
    QWidget *m_dhcpPart = nullptr;
    FormField *m_address = nullptr;
    FormField *m_subnetMask = nullptr;
    FormField *m_router = nullptr;
    FormField *m_primaryDNS = nullptr;
    FormField *m_secondaryDNS = nullptr;
    QPushButton *m_reviewStatic = nullptr;
    QPushButton *m_reviewDHCP = nullptr;
    QLabel *m_message = nullptr;
};
