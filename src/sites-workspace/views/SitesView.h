#pragma once

#include "network-config/StaticIPProposal.h"
#include "network-config/views/PendingSheet.h"
#include "network-config/views/StaticIPReview.h"
#include "platform/Clipboard.h"
#include "platform/FilePanel.h"
#include "platform/ToolRunner.h"
#include "sites-workspace/ActiveService.h"
#include "sites-workspace/views/SiteEditor.h"
#include "sites-workspace/views/SiteInventorySheet.h"
#include "sites/SiteProfile.h"
#include "sites/views/SpreadsheetImportView.h"
#include "sites/SiteStore.h"

#include <QDateTime>
#include <QPointer>
#include <QMenu>
#include <QMessageBox>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class IconLabel;
class NetworkChangePanel;
class NetworkConfigurator;
class NetworkMonitor;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class SiteListModel;
class SiteListView;
class SiteRowDelegate;

// The Sites workspace: every saved site network in one searchable list,
// with the backup export and import, the spreadsheet import, the site
// editor, each network's saved devices, and "Review & Apply", which turns a
// network's saved address into a reviewed static change of the matching
// active Wi-Fi or Ethernet service. Its state lives as long as the page.
class SitesView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<platform::FilePanel> filePanel;
        std::shared_ptr<platform::Clipboard> clipboard;
        // Runs the interface tool for the wired link check.
        std::shared_ptr<platform::ToolRunner> tools;
        std::function<QDateTime()> clock;
    };

    // An open edit sheet: the record and whether saving goes on to the review.
    struct SiteEditRequest {
        SiteProfile site;
        bool continuesToReview = false;
    };

    SitesView(SiteStore *store, NetworkConfigurator *configurator, NetworkMonitor *monitor, Services services,
              QWidget *parent = nullptr);
    ~SitesView() override;

    // The one lookup of the active service, with the services and links as
    // they are now.
    ServiceLookup serviceLookup() const;
    std::optional<NetworkService> activeService(SiteConnectionKind kind) const;
    // The services the connection strip shows, worked out when the monitor
    // or the configurator last announced a change.
    const std::optional<NetworkService> &shownService(SiteConnectionKind kind) const;

    QList<SiteProfile> filteredSites() const;
    std::optional<QString> suggestedAddress(const SiteProfile &site) const;

    // The page's actions.
    void exportBackup();
    void importBackup();
    void openSpreadsheetImport();
    void addSite();
    void reviewAndApply(const SiteProfile &site);
    void prepare(const SiteProfile &site);
    void editSite(const SiteProfile &site);
    void viewDevices(const SiteProfile &site);
    void confirmDelete(const SiteProfile &site);
    void continueToReviewIfReady();

    // View state, for tests.
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &transferMessage() const { return m_transferMessage; }
    bool transferFailed() const { return m_transferFailed; }
    const std::optional<QUuid> &reviewAfterSavingSiteID() const { return m_reviewAfterSavingSiteID; }
    const std::optional<SiteEditRequest> &editRequest() const { return m_editRequest; }

    QPushButton *exportButton() const { return m_export; }
    QPushButton *importButton() const { return m_import; }
    QMenu *importMenu() const { return m_importMenu; }
    QPushButton *newSiteButton() const { return m_newSite; }
    QLabel *wifiLine() const { return m_wifiLine; }
    QLabel *ethernetLine() const { return m_ethernetLine; }
    NetworkChangePanel *changePanel() const { return m_changePanel; }
    QFrame *messageNotice() const { return m_messageNotice; }
    IconLabel *messageLabel() const { return m_messageLabel; }
    IconLabel *transferNotice() const { return m_transferNotice; }
    IconLabel *storeNotice() const { return m_storeNotice; }
    QFrame *emptyState() const { return m_emptyState; }
    QPushButton *emptyStateNewSiteButton() const { return m_emptyNewSite; }
    QWidget *searchRow() const { return m_searchRow; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *noMatchLabel() const { return m_noMatch; }
    SiteListView *siteList() const { return m_list; }
    SiteListModel *siteModel() const { return m_model; }
    // The menu of a row's "…" button, while it is open.
    QMenu *rowMenu() const { return m_rowMenu; }
    // A row control's rectangle in the list's viewport.
    QRect controlRect(int row, int control) const;

    StaticIPReview *reviewSheet() const { return m_reviewSheet.get(); }
    SiteEditor *editSheet() const { return m_editSheet.get(); }
    SiteEditor *addSheet() const { return m_addSheet.get(); }
    SiteInventorySheet *inventorySheet() const { return m_inventorySheet.get(); }
    SpreadsheetImportView *spreadsheetImport() const { return m_spreadsheetImport; }
    QMessageBox *deleteConfirmation() const { return m_deleteConfirmation; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader(QWidget *page);
    QWidget *buildConnectionPanel(QWidget *page);
    QWidget *buildNotices(QWidget *page);
    QWidget *buildEmptyState(QWidget *page);
    QWidget *buildSearchRow(QWidget *page);

    void refreshShownServices();
    void renderConnections();
    void renderNotices();
    void renderContent();
    void renderSummary();
    void setMessage(const std::optional<QString> &message);
    void setTransfer(const QString &text, bool failed);
    // Shows or clears the notice that the site list could not be stored.
    void noteStoreOutcome(SiteStore::Outcome outcome);
    void openEditSheet(const SiteProfile &site, bool continuesToReview);
    SiteStore::Outcome saveEdited(const SiteProfile &profile, bool adding);
    void openRowMenu(const SiteProfile &site, const QPoint &globalPosition);
    void deleteNetwork();
    void clearDevices(const SiteProfile &site);
    QDateTime now() const;

    SiteStore *m_store;
    NetworkConfigurator *m_configurator;
    NetworkMonitor *m_monitor;
    Services m_services;

    // View state.
    std::optional<StaticIPProposal> m_reviewProposal;
    std::optional<SiteEditRequest> m_editRequest;
    std::optional<SiteProfile> m_addingSite;
    std::optional<QString> m_message;
    std::optional<QString> m_transferMessage;
    bool m_transferFailed = false;
    bool m_storeFailed = false;
    std::optional<SiteProfile> m_inventorySite;
    std::optional<SiteProfile> m_pendingDeleteNetwork;
    std::optional<QUuid> m_reviewAfterSavingSiteID;
    std::optional<NetworkService> m_shownWiFi;
    std::optional<NetworkService> m_shownEthernet;
    bool m_appeared = false;

    PendingSheet<StaticIPReview> m_reviewSheet;
    PendingSheet<SiteEditor> m_editSheet;
    PendingSheet<SiteEditor> m_addSheet;
    PendingSheet<SiteInventorySheet> m_inventorySheet;
    QPointer<SpreadsheetImportView> m_spreadsheetImport;
    QPointer<QMessageBox> m_deleteConfirmation;
    QPointer<QMenu> m_rowMenu;

    QPushButton *m_import = nullptr;
    QMenu *m_importMenu = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_newSite = nullptr;
    QLabel *m_wifiLine = nullptr;
    QLabel *m_ethernetLine = nullptr;
    NetworkChangePanel *m_changePanel = nullptr;
    QFrame *m_messageNotice = nullptr;
    IconLabel *m_messageLabel = nullptr;
    IconLabel *m_transferNotice = nullptr;
    IconLabel *m_storeNotice = nullptr;
    QFrame *m_emptyState = nullptr;
    QPushButton *m_emptyNewSite = nullptr;
    QWidget *m_searchRow = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_noMatch = nullptr;
    SiteListModel *m_model = nullptr;
    SiteRowDelegate *m_delegate = nullptr;
    SiteListView *m_list = nullptr;
};
