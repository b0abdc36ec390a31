#pragma once

#include "app/AppSection.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class CardDetailPanel;
class InlineIPConfigurator;
class NetworkCard;
class NetworkConfigurator;
class NetworkMonitor;
class NetworkScanner;
class QLabel;
class QPushButton;
class RecentDevicesCard;
class SiteCounts;
class SiteStore;
class StatusDot;
class WorkspaceTile;

// The workspace the window opens on: the live connection status with a
// refresh, the Wi-Fi, Ethernet and Network cards (a selected card opens its
// details, with the inline IP form for the Wi-Fi and Ethernet cards), tiles
// into Discover and Sites, and the first devices of the current scan. Its
// widgets stay across the monitor's refreshes and are updated in place.
class OverviewView : public QWidget {
    Q_OBJECT
public:
    using Navigate = std::function<void(AppSection)>;

    OverviewView(NetworkMonitor *monitor, SiteStore *siteStore, NetworkScanner *scanner,
                 NetworkConfigurator *configurator, Navigate onNavigate, QWidget *parent = nullptr);

    const std::optional<QString> &selectedCard() const { return m_selectedCard; }
    QColor connectionColour() const;

    StatusDot *statusDot() const { return m_statusDot; }
    QLabel *statusLine() const { return m_statusLine; }
    QPushButton *refreshButton() const { return m_refresh; }
    // The card with this title ("Wi-Fi", "Ethernet", "Network").
    NetworkCard *card(const QString &title) const;
    // The selected card's details; none while no card is selected.
    CardDetailPanel *detailPanel() const { return m_panel; }
    InlineIPConfigurator *addressForm() const;
    QLabel *updatedLabel() const { return m_updated; }
    WorkspaceTile *discoverTile() const { return m_discoverTile; }
    WorkspaceTile *sitesTile() const { return m_sitesTile; }
    RecentDevicesCard *recentDevices() const { return m_recentDevices; }

private:
    QWidget *buildStatusHeader();
    QWidget *buildCards();
    QWidget *buildWorkspaceBlock();
    QWidget *buildReviewLabel();

    // A click on a card: selects it, or deselects it when it was selected.
    void toggleCard(const QString &title);
    void renderMonitor();
    void renderDetailPanel();
    void renderDiscoverTile();
    void renderSitesTile();

    NetworkMonitor *m_monitor;
    SiteStore *m_siteStore;
    NetworkScanner *m_scanner;
    NetworkConfigurator *m_configurator;
    Navigate m_onNavigate;
    SiteCounts *m_siteCounts;
    std::optional<QString> m_selectedCard;

    StatusDot *m_statusDot = nullptr;
    QLabel *m_statusLine = nullptr;
    QPushButton *m_refresh = nullptr;
    QList<NetworkCard *> m_cards;
    QWidget *m_panelSlot = nullptr;
    CardDetailPanel *m_panel = nullptr;
    QLabel *m_updated = nullptr;
    WorkspaceTile *m_discoverTile = nullptr;
    WorkspaceTile *m_sitesTile = nullptr;
    RecentDevicesCard *m_recentDevices = nullptr;
};
