#pragma once

#include "discovery/ScanPlan.h"
#include "live-state/NetworkInterface.h"
#include "platform/Clipboard.h"
#include "platform/FieldLinks.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AddressWarningsModel;
class AvailableAddressesModel;
class AvailableAddressesPanel;
class DeviceResults;
class DeviceResultsModel;
class IconLabel;
class NetworkMonitor;
class NetworkScanner;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;
class SaveToSiteSheet;
class SegmentedControl;
class SiteStore;
class StatusCard;

// The Discover workspace: pick an interface and a range, scan it, follow
// the progress, read the conflict and duplicate warnings, browse and copy
// the devices and the likely free addresses, clear the results, and save a
// complete scan to a site. The scan and its results live in the scanner, so
// they outlast the page; the page keeps its form, its two remembered
// choices (in user defaults) and its sheet and message.
class DiscoverView : public QWidget {
    Q_OBJECT
public:
    static inline const QString interfaceKey = QStringLiteral("Corvane.Discover.interface");
    static inline const QString userSelectedKey = QStringLiteral("Corvane.Discover.userSelected");
    enum class ResultTab { devices, available };

    DiscoverView(NetworkMonitor *monitor, NetworkScanner *scanner, SiteStore *siteStore,
                 std::shared_ptr<platform::UserDefaults> defaults, std::shared_ptr<platform::FieldLinks> links,
                 std::shared_ptr<platform::Clipboard> clipboard, std::shared_ptr<platform::UrlOpener> urlOpener,
                 QWidget *parent = nullptr);

    QString rangeStart() const;
    QString rangeEnd() const;
    ResultTab resultTab() const { return m_resultTab; }
    const QString &selectedInterfaceName() const { return m_selectedInterfaceName; }
    bool userSelectedNetwork() const { return m_userSelectedNetwork; }
    const std::optional<QString> &saveMessage() const { return m_saveMessage; }

    std::optional<NetworkInterface> selectedInterface() const;
    // The interface of the last scan, while it is still listed.
    std::optional<NetworkInterface> scannedInterface() const;
    // The plan of the typed range; none when the range is not valid.
    std::optional<ScanPlan> plan() const;

    // Keeps the engineer's listed choice; otherwise picks the first wired
    // interface, else the primary one, else the first.
    void selectDefaultInterfaceIfNeeded();
    // Both range fields from the selected interface's network.
    void fillSelectedRange();
    // What picking an interface in the network picker does.
    void selectNetwork(const QString &name);
    void setResultTab(ResultTab tab);

    // The controls, for tests and the lab.
    QComboBox *networkPicker() const { return m_picker; }
    QLineEdit *rangeStartField() const { return m_rangeStart; }
    QLineEdit *rangeEndField() const { return m_rangeEnd; }
    QPushButton *scanButton() const { return m_scanButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *saveSiteButton() const { return m_saveSiteButton; }
    QPushButton *fillRangeButton() const { return m_fillButton; }
    QLabel *rangeNote() const { return m_rangeNote; }
    QLabel *statusText() const { return m_statusText; }
    QLabel *progressCounts() const { return m_counts; }
    QProgressBar *progressBar() const { return m_progress; }
    QWidget *statusRow() const { return m_statusRow; }
    StatusCard *conflictCard() const { return m_conflictCard; }
    StatusCard *duplicateCard() const { return m_duplicateCard; }
    SegmentedControl *resultTabs() const { return m_tabs; }
    QLabel *lastScanLabel() const { return m_lastScan; }
    IconLabel *saveMessageLabel() const { return m_saveMessageLabel; }
    StatusCard *emptyCard() const { return m_emptyCard; }
    DeviceResults *deviceResults() const { return m_deviceResults; }
    StatusCard *availableCard() const { return m_availableCard; }
    AvailableAddressesPanel *availableAddressesPanel() const { return m_availablePanel; }
    QMessageBox *clearConfirmation() const;
    SaveToSiteSheet *saveSheet() const;

private:
    QWidget *buildHeader();
    QWidget *buildScanCard();
    QWidget *buildStatusRow();
    QWidget *buildWarnings();
    QWidget *buildResults();

    void interfacesChanged();
    void rebuildPicker();
    void setSelectedInterfaceName(const QString &name);
    void startScan();
    void confirmClearResults();
    void clearResults();
    void openSaveSite();
    void closeSaveSite();
    std::optional<QString> routerFor(const NetworkInterface &interface) const;

    void render();
    void renderForm();
    void renderProgress();
    void renderResults();
    void showPage(QWidget *page);

    NetworkMonitor *m_monitor;
    NetworkScanner *m_scanner;
    SiteStore *m_siteStore;
    std::shared_ptr<platform::UserDefaults> m_defaults;
    std::shared_ptr<platform::FieldLinks> m_links;
    std::shared_ptr<platform::Clipboard> m_clipboard;
    std::shared_ptr<platform::UrlOpener> m_urlOpener;

    ResultTab m_resultTab = ResultTab::devices;
    QString m_selectedInterfaceName;
    bool m_userSelectedNetwork = false;
    std::optional<QString> m_saveMessage;
    bool m_saveFailed = false;
    QList<NetworkInterface> m_seenInterfaces;

    DeviceResultsModel *m_devices = nullptr;
    AvailableAddressesModel *m_available = nullptr;
    AddressWarningsModel *m_conflicts = nullptr;
    AddressWarningsModel *m_duplicates = nullptr;

    IconLabel *m_saveMessageLabel = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_saveSiteButton = nullptr;
    QComboBox *m_picker = nullptr;
    QLineEdit *m_rangeStart = nullptr;
    QLineEdit *m_rangeEnd = nullptr;
    QPushButton *m_fillButton = nullptr;
    QLabel *m_rangeNote = nullptr;
    QPushButton *m_scanButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QWidget *m_statusRow = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_statusText = nullptr;
    StatusCard *m_conflictCard = nullptr;
    StatusCard *m_duplicateCard = nullptr;
    SegmentedControl *m_tabs = nullptr;
    QLabel *m_lastScan = nullptr;
    StatusCard *m_emptyCard = nullptr;
    QLabel *m_emptyMessage = nullptr;
    DeviceResults *m_deviceResults = nullptr;
    StatusCard *m_availableCard = nullptr;
    AvailableAddressesPanel *m_availablePanel = nullptr;
    QPointer<QMessageBox> m_clearConfirmation;
    QPointer<SaveToSiteSheet> m_saveSheet;
};
