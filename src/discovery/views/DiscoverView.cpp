/*
 * Builds and drives the Discover page: a scan form (interface picker, range fields, Scan and
 * Stop), a progress row, two IP-warning cards, and a results area that shows one of an empty-state
 * card, the device table or the available-addresses card. The NetworkScanner holds the results;
 * its signals feed the DeviceResultsModel and call render, which recomputes every visible part
 * from the scanner, the monitor and a few fields of its own (selected interface, result tab, save
 * message). The chosen interface and whether the engineer picked it are kept in the user defaults.
 * Saving opens a SaveToSiteSheet for the last scan and reports the SiteStore's outcome in the
 * header.
 */
#include "DiscoverView.h"

#include "AddressWarnings.h"
#include "AvailableAddressesModel.h"
#include "AvailableAddressesPanel.h"
#include "DeviceResults.h"
#include "DeviceResultsModel.h"
#include "Shown.h"

#include "app/AppTheme.h"
#include "app/CardSurface.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/PageHeader.h"
#include "app/ScrollingPage.h"
#include "app/SegmentedControl.h"
#include "app/StatusCard.h"
#include "app/SymbolLabel.h"
#include "app/Symbols.h"
#include "discovery/NetworkScanner.h"
#include "live-state/NetworkMonitor.h"
#include "sites/SiteStore.h"
#include "sites/views/SaveToSiteSheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString readyTitle = QStringLiteral("Ready to scan");
const QString readyMessage = QStringLiteral("Choose an active interface and confirm the range, then press Scan.");
const QString noneTitle = QStringLiteral("No devices responded");
const QString noneMessage = QStringLiteral("No device answered within the selected range.");
// Shown only while an interface is selected but the fields do not make a valid plan.
const QString rangeProblem = QStringLiteral("Enter a valid range (up to 1,024 IPs)");
const QString saveHelp = QStringLiteral("Save the devices and this Mac’s IP to a site");
// The tooltip the disabled "Save Site…" button shows after a stopped scan.
const QString stoppedHelp = QStringLiteral("This scan was stopped early. Run a complete scan to save the site.");
const QString saveFailedMessage
    = QStringLiteral("The site list could not be stored on this Mac, so the scan was not saved.");

// Accepts a stored bool or the string "true"; any other type or text, including no value at all,
// reads as false.
bool storedFlag(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("true");
}

// The placeholder doubles as the field's accessible name, so "From" and "to" are announced as
// labels.
QLineEdit *rangeField(const QString &placeholder, const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(AppTheme::monospacedFont(12));
    field->setFixedWidth(135);
    return field;
}

// The card is also written through the reference, so the caller keeps its own pointer for render
// to show or hide; the copy connection uses the content widget as context and ends when that
// widget is destroyed.
QWidget *warningCard(StatusCard *&card, const QString &title, const QString &icon, const QColor &colour,
                     const QString &message, AddressWarningsModel *model, QWidget *parent,
                     const std::function<void(const QString &)> &copy)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *text = plainLabel(message, AppTheme::calloutFont(), QStringLiteral("muted"), content);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *list = new AddressWarningsList(model, content);
    QObject::connect(list, &AddressWarningsList::copyRequested, content, copy);
    layout->addWidget(list);
    card = new StatusCard(title, icon, colour, content, parent);
    return card;
}

} // namespace

// The four models are children of the view and live as long as it does; the scanner, monitor and
// store are only pointed to.
DiscoverView::DiscoverView(NetworkMonitor *monitor, NetworkScanner *scanner, SiteStore *siteStore,
                           std::shared_ptr<platform::UserDefaults> defaults,
                           std::shared_ptr<platform::FieldLinks> links, std::shared_ptr<platform::Clipboard> clipboard,
                           std::shared_ptr<platform::UrlOpener> urlOpener, QWidget *parent)
    : QWidget(parent), m_monitor(monitor), m_scanner(scanner), m_siteStore(siteStore), m_defaults(std::move(defaults)),
      m_links(std::move(links)), m_clipboard(std::move(clipboard)), m_urlOpener(std::move(urlOpener)),
      m_devices(new DeviceResultsModel(QLocale(), this)), m_available(new AvailableAddressesModel(this)),
      m_conflicts(new AddressWarningsModel(AddressWarningsModel::Kind::conflict, this)),
      m_duplicates(new AddressWarningsModel(AddressWarningsModel::Kind::duplicate, this))
{
    setObjectName(QStringLiteral("discoverView"));
    // A stored value of another type counts as no choice.
    const QVariant stored = m_defaults->value(interfaceKey);
    if (stored.typeId() == QMetaType::QString)
        m_selectedInterfaceName = stored.toString();
    m_userSelectedNetwork = storedFlag(m_defaults->value(userSelectedKey));

    // Each build step stores the widgets that render and the handlers use later, so all of them
    // must run before any signal is connected or render is called.
    QVBoxLayout *column = scrollingPage(this, QStringLiteral("pageContent"), 14);
    column->setContentsMargins(30, 30, 30, 30);
    column->addWidget(buildHeader());
    column->addWidget(buildScanCard());
    column->addWidget(buildStatusRow());
    column->addWidget(buildWarnings());
    column->addWidget(buildResults(), 0);
    column->addStretch(1);

    // Styled now, while the page is built, rather than when the first device
    // arrives.
    m_deviceResults->ensurePolished();
    m_availableCard->ensurePolished();
    // The page may be built during or after a scan, so the model starts from the scanner's current
    // state; identifying is set first so the first rows already read as being identified.
    m_devices->setIdentifying(m_scanner->isScanning());
    m_devices->setDevices(m_scanner->devices());
    connect(m_scanner, &NetworkScanner::deviceInserted, this, [this](int row) {
        // The scanner's row number is reused, keeping the model's rows in the same order as the
        // scanner's list, which the rest of the page reads directly.
        m_devices->insertDevice(row, m_scanner->devices().at(row));
        renderResults();
    });
    connect(m_scanner, &NetworkScanner::devicesReplaced, this, [this] {
        // The whole list is passed again; setDevices matches rows by address, so the table is
        // updated in place rather than reset.
        m_devices->setDevices(m_scanner->devices());
        renderResults();
    });
    connect(m_scanner, &NetworkScanner::scanningChanged, this, [this] {
        // Scanning starting or ending swaps Scan and Stop, enables or disables the header buttons
        // and changes the progress text, so the whole page is rendered.
        m_devices->setIdentifying(m_scanner->isScanning());
        render();
    });
    // Host counts only change the progress row, so only that part is redrawn.
    connect(m_scanner, &NetworkScanner::completedHostsChanged, this, &DiscoverView::renderProgress);
    connect(m_scanner, &NetworkScanner::totalHostsChanged, this, &DiscoverView::renderProgress);
    connect(m_scanner, &NetworkScanner::wasStoppedChanged, this, &DiscoverView::render);
    connect(m_scanner, &NetworkScanner::lastPlanChanged, this, &DiscoverView::render);
    connect(m_scanner, &NetworkScanner::localIPConflictsChanged, this, &DiscoverView::render);
    connect(m_scanner, &NetworkScanner::duplicateIPAddressesChanged, this, &DiscoverView::render);
    connect(m_monitor, &NetworkMonitor::changed, this, &DiscoverView::interfacesChanged);
    // Only an open save sheet shows the site list, so nothing else needs the update.
    connect(m_siteStore, &SiteStore::sitesChanged, this, [this] {
        if (m_saveSheet)
            m_saveSheet->setSites(m_siteStore->sites());
    });

    // As the page appears: the interface, then the range of the last scan
    // from it, or the interface's own range.
    m_seenInterfaces = m_monitor->interfaces();
    rebuildPicker();
    selectDefaultInterfaceIfNeeded();
    const std::optional<ScanPlan> &last = m_scanner->lastPlan();
    // When the last scan was on the interface now selected, its range is restored; otherwise the
    // range is filled only if still empty, so a range already set by the default selection above
    // is kept.
    if (last && last->interfaceName && *last->interfaceName == m_selectedInterfaceName) {
        m_rangeStart->setText(last->startAddress);
        m_rangeEnd->setText(last->endAddress);
    } else if (m_rangeStart->text().isEmpty() || m_rangeEnd->text().isEmpty()) {
        fillSelectedRange();
    }
    render();
}

QWidget *DiscoverView::buildHeader()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new PageHeader(QStringLiteral("Discover"),
                                     QStringLiteral("Scan and identify devices on a network you’re authorised to work on."),
                                     row),
                      1);
    // Hidden until a save reports success or failure; render sets its text, symbol and tone.
    m_saveMessageLabel = new IconLabel(QStringLiteral("checkmark.circle.fill"), QString(), AppTheme::captionFont(), row);
    m_saveMessageLabel->setObjectName(QStringLiteral("saveMessage"));
    layout->addWidget(m_saveMessageLabel, 0, Qt::AlignVCenter);

    m_clearButton = new QPushButton(QStringLiteral("Clear Results"), row);
    m_clearButton->setObjectName(QStringLiteral("clearResultsButton"));
    m_clearButton->setAutoDefault(false);
    connect(m_clearButton, &QPushButton::clicked, this, &DiscoverView::confirmClearResults);
    layout->addWidget(m_clearButton, 0, Qt::AlignVCenter);

    m_saveSiteButton = new QPushButton(QStringLiteral("Save Site…"), row);
    m_saveSiteButton->setObjectName(QStringLiteral("saveSiteButton"));
    m_saveSiteButton->setProperty("prominent", true);
    m_saveSiteButton->setAutoDefault(false);
    connect(m_saveSiteButton, &QPushButton::clicked, this, &DiscoverView::openSaveSite);
    layout->addWidget(m_saveSiteButton, 0, Qt::AlignVCenter);
    return row;
}

QWidget *DiscoverView::buildScanCard()
{
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(plainLabel(QStringLiteral("Scan on"), AppTheme::calloutFont(QFont::DemiBold), QString(), content));

    m_picker = new QComboBox(content);
    m_picker->setObjectName(QStringLiteral("networkPicker"));
    m_picker->setAccessibleName(QStringLiteral("Network"));
    m_picker->setMinimumWidth(210);
    m_picker->setMaximumWidth(270);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Only the engineer's own choice counts, never a refill of the list.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QString name = m_picker->itemData(index).toString();
        if (!name.isEmpty())
            selectNetwork(name);
    });
    layout->addWidget(m_picker, 1);

    m_rangeStart = rangeField(QStringLiteral("From"), QStringLiteral("rangeStartField"), content);
    layout->addWidget(m_rangeStart);
    layout->addWidget(new SymbolLabel(QStringLiteral("arrow.right"), 14, AppTheme::muted(), content));
    m_rangeEnd = rangeField(QStringLiteral("to"), QStringLiteral("rangeEndField"), content);
    layout->addWidget(m_rangeEnd);
    // Typing only re-renders the form part: the count of addresses and whether Scan is enabled.
    connect(m_rangeStart, &QLineEdit::textChanged, this, &DiscoverView::renderForm);
    connect(m_rangeEnd, &QLineEdit::textChanged, this, &DiscoverView::renderForm);

    m_fillButton = new QPushButton(content);
    m_fillButton->setObjectName(QStringLiteral("fillRangeButton"));
    m_fillButton->setProperty(Symbols::propertyName, QStringLiteral("arrow.counterclockwise"));
    m_fillButton->setIcon(Symbols::icon(QStringLiteral("arrow.counterclockwise"), AppTheme::foreground(), 14));
    m_fillButton->setToolTip(QStringLiteral("Use the selected network’s full range"));
    m_fillButton->setAccessibleName(QStringLiteral("Use the selected network’s full range"));
    m_fillButton->setAutoDefault(false);
    connect(m_fillButton, &QPushButton::clicked, this, &DiscoverView::fillSelectedRange);
    layout->addWidget(m_fillButton);

    m_rangeNote = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("muted"), content);
    m_rangeNote->setObjectName(QStringLiteral("rangeNote"));
    layout->addWidget(m_rangeNote);
    layout->addStretch(1);

    m_scanButton = new QPushButton(QStringLiteral("Scan"), content);
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    m_scanButton->setProperty("prominent", true);
    m_scanButton->setAutoDefault(false);
    connect(m_scanButton, &QPushButton::clicked, this, &DiscoverView::startScan);
    layout->addWidget(m_scanButton);

    m_stopButton = new QPushButton(QStringLiteral("Stop"), content);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setProperty("destructive", true);
    m_stopButton->setAutoDefault(false);
    // Stop goes straight to the scanner; its scanning and stopped signals then redraw the page.
    connect(m_stopButton, &QPushButton::clicked, m_scanner, &NetworkScanner::stop);
    layout->addWidget(m_stopButton);

    CardSurface *card = cardSurface(content, false);
    card->setObjectName(QStringLiteral("scanCard"));
    return card;
}

QWidget *DiscoverView::buildStatusRow()
{
    m_statusRow = new QWidget(this);
    m_statusRow->setObjectName(QStringLiteral("statusRow"));
    auto *layout = new QHBoxLayout(m_statusRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_progress = new QProgressBar(m_statusRow);
    m_progress->setObjectName(QStringLiteral("scanProgress"));
    // Per-mille steps: renderProgress scales the scanner's progress into this range, e.g. 0.4567
    // becomes 457.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress, 1);
    // Digits of one width, so the counts do not jitter.
    m_counts = plainLabel(QString(), AppTheme::monospacedFont(10), QStringLiteral("muted"), m_statusRow);
    m_counts->setObjectName(QStringLiteral("progressCounts"));
    layout->addWidget(m_counts);
    m_statusText = plainLabel(QString(), AppTheme::captionFont(), QString(), m_statusRow);
    m_statusText->setObjectName(QStringLiteral("scanStatus"));
    layout->addWidget(m_statusText);
    return m_statusRow;
}

QWidget *DiscoverView::buildWarnings()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Copying is skipped when no clipboard was supplied.
    const auto copy = [this](const QString &text) {
        if (m_clipboard)
            m_clipboard->setText(text);
    };
    // Both cards are built once; render fills their models and shows only those with warnings.
    layout->addWidget(warningCard(
        m_conflictCard, QStringLiteral("This Mac has an IP conflict"), QStringLiteral("exclamationmark.octagon.fill"),
        AppTheme::red(),
        QStringLiteral("Another device was observed using the active IP address assigned to this Mac. Scans and "
                       "network access may be unreliable until the conflict is resolved."),
        m_conflicts, box, copy));
    m_conflictCard->setObjectName(QStringLiteral("conflictCard"));
    layout->addWidget(warningCard(
        m_duplicateCard, QStringLiteral("Possible duplicate IP addresses"), QStringLiteral("exclamationmark.triangle.fill"),
        AppTheme::orange(),
        QStringLiteral("More than one MAC address was observed for the same IPv4 address. Confirm the devices before "
                       "making changes."),
        m_duplicates, box, copy));
    m_duplicateCard->setObjectName(QStringLiteral("duplicateCard"));
    return box;
}

QWidget *DiscoverView::buildResults()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout;
    // The counts start at 0; renderResults rewrites both labels on every pass.
    m_tabs = new SegmentedControl({QStringLiteral("Devices (0)"), QStringLiteral("Available IPs (0)")}, box);
    m_tabs->setObjectName(QStringLiteral("resultTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Results"));
    m_tabs->setFixedWidth(360);
    connect(m_tabs, &SegmentedControl::activated, this,
            [this](int index) { setResultTab(index == 1 ? ResultTab::available : ResultTab::devices); });
    header->addWidget(m_tabs);
    header->addStretch(1);
    m_lastScan = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("muted"), box);
    m_lastScan->setObjectName(QStringLiteral("lastScanLabel"));
    header->addWidget(m_lastScan);
    layout->addLayout(header);


    // Built without a parent and handed to the card as its content; renderResults changes its text
    // between the ready and no-devices messages.
    m_emptyMessage = plainLabel(readyMessage, AppTheme::bodyFont(), QStringLiteral("muted"), nullptr);
    m_emptyMessage->setObjectName(QStringLiteral("emptyMessage"));
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    m_emptyMessage->setWordWrap(true);
    m_emptyMessage->setMinimumHeight(150);
    m_emptyCard = new StatusCard(readyTitle, QStringLiteral("rectangle.3.group"), AppTheme::muted(), m_emptyMessage,
                                 box);
    m_emptyCard->setObjectName(QStringLiteral("devicesEmptyCard"));
    layout->addWidget(m_emptyCard);

    // The device table reads the same model the scanner's signals update in the constructor.
    m_deviceResults = new DeviceResults(m_devices, m_clipboard, m_urlOpener, box);
    layout->addWidget(m_deviceResults);

    m_availablePanel = new AvailableAddressesPanel(m_available, m_clipboard);
    m_availableCard = new StatusCard(QStringLiteral("Likely available IP addresses"), QStringLiteral("checkmark.circle"),
                                     AppTheme::orange(), m_availablePanel, box);
    m_availableCard->setObjectName(QStringLiteral("availableCard"));
    layout->addWidget(m_availableCard);
    return box;
}

QMessageBox *DiscoverView::clearConfirmation() const
{
    // The confirmation box this view tracks, or null when none is tracked.
    return m_clearConfirmation.data();
}

SaveToSiteSheet *DiscoverView::saveSheet() const
{
    // The save sheet currently open, or null; closeSaveSite sets it to null.
    return m_saveSheet.data();
}

QString DiscoverView::rangeStart() const
{
    return m_rangeStart->text();
}

QString DiscoverView::rangeEnd() const
{
    return m_rangeEnd->text();
}

std::optional<NetworkInterface> DiscoverView::selectedInterface() const
{
    // Looked up afresh in the monitor's current list, so a remembered name whose interface has
    // gone yields nothing, and the form then cannot scan.
    for (const NetworkInterface &interface : m_monitor->interfaces()) {
        if (interface.name == m_selectedInterfaceName)
            return interface;
    }
    return std::nullopt;
}

std::optional<NetworkInterface> DiscoverView::scannedInterface() const
{
    const std::optional<ScanPlan> &last = m_scanner->lastPlan();
    // Only a last scan with an interface name can be matched; a scan whose interface is no longer
    // listed also yields nothing, which disables saving and hides the last-scan label.
    if (!last || !last->interfaceName)
        return std::nullopt;
    for (const NetworkInterface &interface : m_monitor->interfaces()) {
        if (interface.name == *last->interfaceName)
            return interface;
    }
    return std::nullopt;
}

std::optional<ScanPlan> DiscoverView::plan() const
{
    const std::optional<NetworkInterface> selected = selectedInterface();
    // ScanPlan::make decides whether the two fields form a valid range; with no interface selected
    // the plan carries no interface name.
    return ScanPlan::make(m_rangeStart->text(), m_rangeEnd->text(), NetworkScanner::commonPorts,
                          selected ? std::optional<QString>(selected->name) : std::nullopt);
}

void DiscoverView::selectDefaultInterfaceIfNeeded()
{
    const QList<NetworkInterface> &interfaces = m_monitor->interfaces();
    // A choice the engineer made stands as long as its interface is still listed; once it
    // disappears, a default is picked again.
    if (m_userSelectedNetwork && selectedInterface())
        return;
    if (interfaces.isEmpty())
        return;
    std::optional<QString> picked;
    for (const NetworkInterface &interface : interfaces) {
        // The default prefers the first field link that is not Wi-Fi, then the monitor's primary
        // interface if it is listed, then the first interface.
        if (m_links->isFieldLink(interface.name) && !interface.isWiFi()) {
            picked = interface.name;
            break;
        }
    }
    if (!picked && m_monitor->primaryInterface()) {
        for (const NetworkInterface &interface : interfaces) {
            if (interface.name == *m_monitor->primaryInterface()) {
                picked = interface.name;
                break;
            }
        }
    }
    if (!picked)
        picked = interfaces.first().name;
    // Picking the interface already selected changes nothing, so a range the engineer typed is not
    // overwritten.
    if (*picked == m_selectedInterfaceName)
        return;
    setSelectedInterfaceName(*picked);
    fillSelectedRange();
}

void DiscoverView::fillSelectedRange()
{
    const std::optional<NetworkInterface> selected = selectedInterface();
    if (!selected)
        return;
    // Tries the range of the interface's network first, written as address/prefix, and falls back
    // to a range around the interface's own address; if neither gives one, the fields stay as they
    // are.
    std::optional<std::pair<QString, QString>> range = ScanPlan::suggestedRange(
        selected->networkAddress() + QLatin1Char('/') + QString::number(selected->prefixLength));
    if (!range)
        range = ScanPlan::suggestedRangeForAddress(selected->address);
    if (!range)
        return;
    m_rangeStart->setText(range->first);
    m_rangeEnd->setText(range->second);
}

void DiscoverView::selectNetwork(const QString &name)
{
    // Marked and stored as the engineer's own choice, so later interface changes keep it while it
    // is listed.
    m_userSelectedNetwork = true;
    m_defaults->setValue(userSelectedKey, true);
    setSelectedInterfaceName(name);
    fillSelectedRange();
    render();
}

void DiscoverView::setSelectedInterfaceName(const QString &name)
{
    m_selectedInterfaceName = name;
    m_defaults->setValue(interfaceKey, name);
    // Setting the index quietly keeps the picker's own signals from firing for a change the code
    // made.
    const QSignalBlocker quiet(m_picker);
    // findData returns -1 for a name not listed, which leaves the picker blank.
    m_picker->setCurrentIndex(m_picker->findData(name));
}

void DiscoverView::interfacesChanged()
{
    // The monitor publishes every 2 s; only a different list of interfaces
    // is a change here.
    if (m_monitor->interfaces() != m_seenInterfaces) {
        m_seenInterfaces = m_monitor->interfaces();
        rebuildPicker();
        selectDefaultInterfaceIfNeeded();
    }
    // Render runs on every publication so link state and buttons stay current even when the list
    // is unchanged.
    render();
}

void DiscoverView::rebuildPicker()
{
    // Clearing and refilling the picker would otherwise emit index changes for every item.
    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    for (const NetworkInterface &interface : m_monitor->interfaces())
        m_picker->addItem(interfaceServiceLabel(interface, *m_links) + QStringLiteral(" · ") + interface.address,
                          interface.name);
    m_picker->setCurrentIndex(m_picker->findData(m_selectedInterfaceName));
}

void DiscoverView::setResultTab(ResultTab tab)
{
    if (tab != m_resultTab) {
        m_resultTab = tab;
        // The device table starts afresh whenever it is shown again.
        if (tab == ResultTab::available)
            m_deviceResults->reset();
    }
    // The control is synced even when the tab is unchanged, since this is also called from code as
    // well as from the control.
    m_tabs->setCurrentIndex(tab == ResultTab::available ? 1 : 0);
    renderResults();
}

void DiscoverView::startScan()
{
    const std::optional<ScanPlan> scanPlan = plan();
    // The same conditions that enable the Scan button; a stale click does nothing.
    if (!scanPlan || !selectedInterface())
        return;
    // The results switch to the device list before the scan starts filling it.
    setResultTab(ResultTab::devices);
    m_scanner->start(*scanPlan);
}

void DiscoverView::confirmClearResults()
{
    // No confirmation while a scan runs, and no second one while one is already tracked.
    if (m_scanner->isScanning() || m_clearConfirmation)
        return;
    const QString title = QStringLiteral("Clear the current scan?");
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("clearConfirmation"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("This removes the current device list and scan results from Sonvale. "
                                           "Saved Sites are unchanged."));
    // Window-modal and opened without blocking: the answer arrives through buttonClicked, and only
    // the "Clear Results" button clears; Cancel, Return and Escape just close the box.
    box->setWindowModality(Qt::WindowModal);
    QPushButton *clear = box->addButton(QStringLiteral("Clear Results"), QMessageBox::DestructiveRole);
    clear->setObjectName(QStringLiteral("confirmClearButton"));
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    // Return and Escape both keep the results.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, clear](QAbstractButton *button) {
        if (button == clear)
            clearResults();
    });
    m_clearConfirmation = box;
    box->open();
}

void DiscoverView::clearResults()
{
    // The scanner clears its results; the old save message goes with them, and the view returns to
    // the device tab.
    m_scanner->clearResults();
    m_saveMessage.reset();
    setResultTab(ResultTab::devices);
    render();
}

std::optional<QString> DiscoverView::routerFor(const NetworkInterface &interface) const
{
    // A gateway is only known for the primary interface; any other interface gets no router.
    if (m_monitor->primaryInterface() == interface.name && m_monitor->gateway())
        return m_monitor->gateway();
    return std::nullopt;
}

void DiscoverView::openSaveSite()
{
    const std::optional<NetworkInterface> interface = scannedInterface();
    const std::optional<ScanPlan> &last = m_scanner->lastPlan();
    // The same conditions that enable the button, checked again since the scan or interface may
    // have changed since.
    if (!m_saveSiteButton->isEnabled() || !interface || !last)
        return;
    // Any sheet already open is closed before a new one is made.
    closeSaveSite();
    // Copied so that the sheet keeps saving the scan it was opened for, whatever plan the scanner
    // records later.
    const ScanPlan scanPlan = *last;
    const QString interfaceLabel = interfaceServiceLabel(*interface, *m_links);
    const SaveToSiteSheet::Summary summary{
        {QStringLiteral("Scanned on"), interfaceLabel + QStringLiteral(" · ") + interface->address},
        {QStringLiteral("Scan range"), scanPlan.startAddress + QStringLiteral(" – ") + scanPlan.endAddress},
        {QStringLiteral("Devices found"), QString::number(m_scanner->devices().size())}};
    const SiteIPSettings initial{interface->address, interface->netmask,
                                 routerFor(*interface).value_or(QStringLiteral("0.0.0.0"))};
    auto save = [this, interface = *interface, scanPlan](const QString &name, const QString &networkName,
                                                         const std::optional<QString> &location,
                                                         const std::optional<SiteIPSettings> &ipSettings) {
        // Devices are read when the engineer saves, not when the sheet opened.
        const QList<ScannedDevice> devices = m_scanner->devices();
        const SiteStore::Outcome outcome
            = m_siteStore->saveDiscovery(name, networkName, location, std::nullopt, std::nullopt, interface, scanPlan,
                                         devices, routerFor(interface), ipSettings);
        // Only a save that reached storage is reported as saved; the sheet
        // says why otherwise and stays open.
        if (outcome == SiteStore::Outcome::persisted) {
            const qsizetype n = devices.size();
            // E.g. 1 device to "Office" gives "Saved 1 device to Office.", 3 give "Saved 3 devices
            // to Office."; with none the message notes that devices already saved were kept.
            m_saveMessage = n > 0 ? QStringLiteral("Saved %1 device%2 to %3.")
                                        .arg(QString::number(n), n == 1 ? QString() : QStringLiteral("s"), name)
                                  : QStringLiteral("Saved %1. No devices were found, so any devices already saved "
                                                   "were kept.")
                                        .arg(name);
            m_saveFailed = false;
            closeSaveSite();
        } else if (outcome == SiteStore::Outcome::persistFailed) {
            m_saveMessage = saveFailedMessage;
            m_saveFailed = true;
        }
        // Any other outcome leaves the message as it was; the page is redrawn either way and the
        // outcome is handed back to the sheet.
        render();
        return outcome;
    };
    m_saveSheet = new SaveToSiteSheet(m_siteStore->sites(), summary, QStringLiteral("its saved devices and IP settings"),
                                      initial, save, this);
    connect(m_saveSheet, &QDialog::finished, this, [this, sheet = m_saveSheet.data()] {
        // Only the sheet still current may close itself; a late finished signal from a sheet
        // already replaced is ignored.
        if (m_saveSheet == sheet)
            closeSaveSite();
    });
    m_saveSheet->open();
}

void DiscoverView::closeSaveSite()
{
    if (SaveToSiteSheet *sheet = m_saveSheet.data()) {
        // The pointer is cleared and the finished connection removed first, so nothing reacts to
        // this sheet again; deletion is deferred because this can run inside the sheet's own save
        // callback.
        m_saveSheet = nullptr;
        disconnect(sheet, &QDialog::finished, this, nullptr);
        sheet->hide();
        sheet->deleteLater();
    }
}

void DiscoverView::render()
{
    // Form and progress first, then the header, the warnings and the results, all recomputed from
    // current state.
    renderForm();
    renderProgress();

    // Header: the save message, "Clear Results" and "Save Site…".
    setShown(m_saveMessageLabel, m_saveMessage.has_value());
    m_saveMessageLabel->setText(m_saveMessage.value_or(QString()));
    m_saveMessageLabel->setSymbol(m_saveFailed ? QStringLiteral("exclamationmark.triangle.fill")
                                               : QStringLiteral("checkmark.circle.fill"));
    m_saveMessageLabel->setTone(m_saveFailed ? QStringLiteral("orange") : QStringLiteral("green"));
    const bool scanning = m_scanner->isScanning();
    const std::optional<NetworkInterface> scanned = scannedInterface();
    setShown(m_clearButton, m_scanner->lastPlan().has_value() || scanning);
    m_clearButton->setEnabled(!scanning);
    // Saving needs a finished, complete scan whose interface is still listed.
    m_saveSiteButton->setEnabled(!scanning && !m_scanner->wasStopped() && m_scanner->lastPlan() && scanned);
    m_saveSiteButton->setToolTip(m_scanner->wasStopped() ? stoppedHelp : saveHelp);
    // A sheet whose interface went away can no longer save anything.
    if (m_saveSheet && !scanned)
        closeSaveSite();

    // Warnings.
    m_conflicts->setWarnings(m_scanner->localIPConflicts());
    m_duplicates->setWarnings(m_scanner->duplicateIPAddresses());
    setShown(m_conflictCard, !m_scanner->localIPConflicts().isEmpty());
    setShown(m_duplicateCard, !m_scanner->duplicateIPAddresses().isEmpty());
    // The box holding both cards takes no room when neither card is shown.
    setShown(m_conflictCard->parentWidget(), !m_conflictCard->isHidden() || !m_duplicateCard->isHidden());

    renderResults();
}

void DiscoverView::renderForm()
{
    const std::optional<ScanPlan> scanPlan = plan();
    const bool selected = selectedInterface().has_value();
    if (scanPlan) {
        // No singular: one address reads "1 IPs".
        m_rangeNote->setText(QStringLiteral("%1 IPs").arg(scanPlan->addresses.size()));
        AppTheme::setTone(m_rangeNote, QStringLiteral("muted"));
    } else {
        // With no interface selected the note is empty rather than a range error.
        m_rangeNote->setText(selected ? rangeProblem : QString());
        AppTheme::setTone(m_rangeNote, QStringLiteral("orange"));
    }
    const bool scanning = m_scanner->isScanning();
    setShown(m_scanButton, !scanning);
    // Scan is enabled only with a valid plan and an interface still listed.
    m_scanButton->setEnabled(scanPlan.has_value() && selected);
    setShown(m_stopButton, scanning);
}

void DiscoverView::renderProgress()
{
    const bool scanning = m_scanner->isScanning();
    const int completed = m_scanner->completedHosts();
    const int total = m_scanner->totalHosts();
    // The row stays visible after a scan ends, as long as at least one host was completed.
    setShown(m_statusRow, scanning || completed > 0);
    m_progress->setValue(int(m_scanner->progress() * 1000 + 0.5));
    m_counts->setText(QStringLiteral("%1 / %2").arg(completed).arg(total));
    QString text;
    QString tone;
    // All hosts done while still scanning is the identifying phase, e.g. 254 / 254 with scanning
    // on.
    if (scanning && completed == total) {
        text = QStringLiteral("Identifying devices (names, vendors, MAC addresses)…");
        tone = QStringLiteral("blue");
    } else if (scanning) {
        const std::optional<NetworkInterface> scanned = scannedInterface();
        text = QStringLiteral("Scanning on %1…")
                   .arg(scanned ? interfaceServiceLabel(*scanned, *m_links) : QStringLiteral("network"));
        tone = QStringLiteral("blue");
    } else if (m_scanner->wasStopped()) {
        text = QStringLiteral("Stopped");
        tone = QStringLiteral("orange");
    } else {
        text = QStringLiteral("Complete");
        tone = QStringLiteral("green");
    }
    m_statusText->setText(text);
    AppTheme::setTone(m_statusText, tone);
}

void DiscoverView::renderResults()
{
    const QList<ScannedDevice> &devices = m_scanner->devices();
    const QStringList available = m_scanner->likelyAvailableAddresses();
    m_available->setAddresses(available);
    m_tabs->setLabel(0, QStringLiteral("Devices (%1)").arg(devices.size()));
    m_tabs->setLabel(1, QStringLiteral("Available IPs (%1)").arg(available.size()));
    m_tabs->setCurrentIndex(m_resultTab == ResultTab::available ? 1 : 0);

    const std::optional<NetworkInterface> scanned = scannedInterface();
    // The label is hidden once the scanned interface is no longer listed.
    setShown(m_lastScan, scanned && m_scanner->lastPlan());
    if (scanned)
        m_lastScan->setText(QStringLiteral("Last scan on ") + interfaceServiceLabel(*scanned, *m_links)
                            + QStringLiteral(" · ") + scanned->address);

    if (m_resultTab == ResultTab::available) {
        showPage(m_availableCard);
    } else if (devices.isEmpty()) {
        // The table goes, and with it its search and mark.
        m_deviceResults->reset();
        // Distinguishes a scan that ended with no devices from a page that has not scanned yet.
        const bool ended = m_scanner->completedHosts() > 0 && !m_scanner->isScanning();
        m_emptyCard->setTitle(ended ? noneTitle : readyTitle);
        m_emptyMessage->setText(ended ? noneMessage : readyMessage);
        showPage(m_emptyCard);
    } else {
        showPage(m_deviceResults);
    }
}

void DiscoverView::showPage(QWidget *page)
{
    // One of the three shows; hidden ones take no room.
    for (QWidget *candidate : {static_cast<QWidget *>(m_emptyCard), static_cast<QWidget *>(m_deviceResults),
                               static_cast<QWidget *>(m_availableCard)}) {
        if (candidate != page)
            setShown(candidate, false);
    }
    setShown(page, true);
}
