#pragma once

#include "platform/Clipboard.h"
#include "platform/FieldLinks.h"

#include <QWidget>

#include <memory>

class IconLabel;
class NetworkMonitor;
class NetworkScanner;
class QLabel;
class QListView;
class QPushButton;
class SavedNetworksModel;
class SiteCounts;
class SiteStore;
class StatusCard;

// The Reports workspace: the eight-line field summary, which "Copy Summary"
// puts on the clipboard for a handover note, and every saved site network
// with its number of saved devices. It changes no service.
class ReportsWorkspaceView : public QWidget {
    Q_OBJECT
public:
    // How long "Copied" shows after a copy.
    static constexpr int copiedResetMs = 2000;

    ReportsWorkspaceView(NetworkMonitor *monitor, NetworkScanner *scanner, SiteStore *siteStore,
                         std::shared_ptr<platform::Clipboard> clipboard, std::shared_ptr<platform::FieldLinks> links,
                         QWidget *parent = nullptr);

    // Built afresh from the services at every call.
    QString summary() const;
    bool isCopied() const { return m_copied; }
    void copySummary();

    QLabel *summaryText() const { return m_summaryText; }
    QPushButton *copyButton() const { return m_copyButton; }
    IconLabel *copiedLabel() const { return m_copiedLabel; }
    StatusCard *sitesCard() const { return m_sitesCard; }
    QListView *siteList() const { return m_siteList; }
    QLabel *noSitesText() const { return m_noSites; }
    SavedNetworksModel *siteModel() const { return m_siteModel; }

private:
    QWidget *buildSummaryCard();
    QWidget *buildSitesCard();
    void renderSummary();
    void renderSites();
    void setCopied(bool copied);

    NetworkMonitor *m_monitor;
    NetworkScanner *m_scanner;
    SiteStore *m_siteStore;
    std::shared_ptr<platform::Clipboard> m_clipboard;
    std::shared_ptr<platform::FieldLinks> m_links;
    SiteCounts *m_siteCounts;
    SavedNetworksModel *m_siteModel;
    bool m_copied = false;

    QLabel *m_summaryText = nullptr;
    QPushButton *m_copyButton = nullptr;
    IconLabel *m_copiedLabel = nullptr;
    StatusCard *m_sitesCard = nullptr;
    QListView *m_siteList = nullptr;
    QLabel *m_noSites = nullptr;
};
