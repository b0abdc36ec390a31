/*
 * The Device Rescue page has two states. The setup form picks the Ethernet service, the rescue
 * network and optional Wi-Fi sharing; the running view shows the session's details, its leases and
 * a stop button. The session and its messages live in the service. The configurator supplies
 * services and the selected snapshot, and the monitor supplies links. Their signals all lead to
 * render, which shows one state or the other. A repeating Wi-Fi check, run only while the page is
 * visible and tagged with a generation number, decides whether sharing can be offered. Starting
 * goes through a review sheet that keeps a copy of the proposal.
 */
#include "rescue/views/RescueDHCPView.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/PageHeader.h"
#include "app/ScrollingPage.h"
#include "app/StatusCard.h"
#include "app/SymbolLabel.h"
#include "app/TimeText.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "platform/Ipv4.h"
#include "rescue/InternetCheck.h"
#include "rescue/RescueDHCPService.h"
#include "rescue/RescueLeaseWatcher.h"
#include "rescue/views/RescueDevicesPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace ip = platform::ipv4;

namespace {

// There are five labels, in the same order as the values built in renderRunning, which fills
// m_detailValues by position.
const QStringList kDetailLabels{QStringLiteral("Ethernet"), QStringLiteral("Mac IP"), QStringLiteral("Device pool"),
                                QStringLiteral("Internet"), QStringLiteral("Started")};

QString wifiDisplayName(const NetworkInterface &wifi)
{
    // The SSID is shown in quotes when the link reports one, otherwise just "Wi-Fi".
    return wifi.ssid ? QStringLiteral("Wi-Fi “") + *wifi.ssid + QStringLiteral("”") : QStringLiteral("Wi-Fi");
}

// Turns a status colour back into a tone name for IconLabel; any colour other than green or orange
// gives "muted".
QString toneOf(const QColor &colour)
{
    if (colour == AppTheme::green())
        return QStringLiteral("green");
    if (colour == AppTheme::orange())
        return QStringLiteral("orange");
    return QStringLiteral("muted");
}

} // namespace

RescueDHCPView::RescueDHCPView(RescueDHCPService *service, NetworkConfigurator *configurator, NetworkMonitor *monitor,
                               std::shared_ptr<InternetCheck> internetCheck,
                               std::shared_ptr<platform::UrlOpener> urlOpener,
                               std::shared_ptr<platform::Clipboard> clipboard, QWidget *parent)
    : QWidget(parent),
      m_service(service),
      m_configurator(configurator),
      m_monitor(monitor),
      m_internetCheck(std::move(internetCheck)),
      m_leaseWatcher(new RescueLeaseWatcher(service->leaseReader(), this)),
      m_wifiTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("rescueDHCPView"));
    m_wifiTimer->setObjectName(QStringLiteral("wifiTimer"));
    // Single-shot and restarted only after each answer, so checks never overlap. The interval is
    // the gap between one answer and the next check.
    m_wifiTimer->setSingleShot(true);
    m_wifiTimer->setInterval(wifiIntervalMs);
    // The timeout passes the current generation, so checkWifi runs only for the task in force.
    connect(m_wifiTimer, &QTimer::timeout, this, [this] { checkWifi(m_wifiGeneration); });

    QVBoxLayout *column = scrollingPage(this, QStringLiteral("pageContent"), 18);
    column->addWidget(new PageHeader(
        QStringLiteral("Device Rescue DHCP"),
        QStringLiteral("Give a directly connected device a temporary address so you can reach its setup page.")));
    column->addWidget(buildWarningPanel());
    column->addWidget(buildSetup());
    // Created before buildRunning, because the devices card built there wraps this panel.
    m_devicesPanel = new RescueDevicesPanel(m_leaseWatcher, std::move(urlOpener), std::move(clipboard));
    column->addWidget(buildRunning());
    column->addWidget(buildMessages());
    column->addStretch(1);

    connect(m_service, &RescueDHCPService::sessionChanged, this, &RescueDHCPView::sessionChanged);
    connect(m_service, &RescueDHCPService::isWorkingChanged, this, &RescueDHCPView::workingChanged);
    connect(m_service, &RescueDHCPService::statusMessageChanged, this, &RescueDHCPView::renderMessages);
    connect(m_service, &RescueDHCPService::errorMessageChanged, this, &RescueDHCPView::renderMessages);
    connect(m_configurator, &NetworkConfigurator::servicesChanged, this, &RescueDHCPView::render);
    connect(m_configurator, &NetworkConfigurator::selectedServiceIDChanged, this, &RescueDHCPView::render);
    connect(m_configurator, &NetworkConfigurator::currentSnapshotChanged, this, &RescueDHCPView::render);
    connect(m_monitor, &NetworkMonitor::changed, this, &RescueDHCPView::interfacesMayHaveChanged);
    connect(m_leaseWatcher, &RescueLeaseWatcher::leasesChanged, this, &RescueDHCPView::renderRunning);

    // A baseline, so a monitor refresh that reports the same links does nothing in
    // interfacesMayHaveChanged.
    m_seenInterfaces = m_monitor->interfaces();
    // Starts watching leases for a session that is already running, then renders.
    sessionChanged();
}

RescueDHCPView::~RescueDHCPView() = default;

// --- derived values ---------------------------------------------------------

QList<NetworkService> RescueDHCPView::activeEthernetServices() const
{
    // The monitor lists field links only; a wired one is any that is not Wi-Fi.
    QSet<QString> wired;
    for (const NetworkInterface &interface : m_monitor->interfaces()) {
        // The monitor's links minus Wi-Fi form the wired set that services are matched against.
        if (!interface.isWiFi())
            wired.insert(interface.name);
    }
    QList<NetworkService> active;
    for (const NetworkService &service : m_configurator->services()) {
        // A service counts only when the configurator calls it Ethernet and its device is one of
        // the monitor's wired links.
        if (service.isEthernet(m_configurator->fieldLinks()) && wired.contains(service.device))
            active.append(service);
    }
    return active;
}

std::optional<NetworkInterface> RescueDHCPView::wifiInterface() const
{
    // Takes the first Wi-Fi link with an address, skipping 169.254.x.x link-local addresses, which
    // a link gets without a working network.
    for (const NetworkInterface &interface : m_monitor->interfaces()) {
        if (interface.isWiFi() && !interface.address.isEmpty()
            && !interface.address.startsWith(QStringLiteral("169.254.")))
            return interface;
    }
    return std::nullopt;
}

std::optional<RescueSharingPlan> RescueDHCPView::sharingPlan() const
{
    const std::optional<NetworkInterface> wifi = wifiInterface();
    // Needs a confirmed online answer: both an unknown (nullopt) and a false answer give no plan.
    if (m_wifiOnline != true || !wifi)
        return std::nullopt;
    // With no SSID reported, "Wi-Fi" becomes the network name.
    return RescueSharingPlan{wifi->name, wifi->ssid.value_or(QStringLiteral("Wi-Fi")), wifi->address, wifi->netmask};
}

bool RescueDHCPView::shareInternet() const
{
    return m_shareToggle->isChecked();
}

std::optional<RescueDHCPProposal> RescueDHCPView::proposal() const
{
    const QList<NetworkService> active = activeEthernetServices();
    const QString selected = m_configurator->selectedServiceID();
    // The selected service must be one of the active Ethernet services; otherwise there is no
    // proposal and Review stays disabled.
    if (std::none_of(active.begin(), active.end(), [&](const NetworkService &s) { return s.name == selected; }))
        return std::nullopt;
    const std::optional<RescueSharingPlan> plan = sharingPlan();
    // Sharing is requested but the Wi-Fi is not confirmed online, so no proposal is offered.
    if (shareInternet() && !plan)
        return std::nullopt;
    // The rescue network on the Wi-Fi's addresses would take the Wi-Fi's
    // route, shared or not; the status line says so.
    if (wifiOverlaps())
        return std::nullopt;
    // The service validates the typed addresses. The lease is the combo's item data in hours (1, 4
    // or 8), and the plan is passed only when sharing is requested.
    return m_service->proposal(m_configurator->selectedService(), m_serverAddress->text(), m_subnetMask->text(),
                               m_rangeStart->text(), m_rangeEnd->text(), m_lease->currentData().toInt(),
                               shareInternet() ? plan : std::nullopt);
}

RescueDHCPView::WiFiStatus RescueDHCPView::wifiStatus() const
{
    const std::optional<NetworkInterface> wifi = wifiInterface();
    // The cases are checked in order: no Wi-Fi, check pending, offline, overlapping addresses,
    // then working. Only the last colour is green.
    if (!wifi)
        return {QStringLiteral("Wi-Fi isn’t connected. Join a Wi-Fi network with internet to share it."),
                QStringLiteral("wifi.slash"), AppTheme::muted()};
    const QString name = wifiDisplayName(*wifi);
    if (!m_wifiOnline)
        return {QStringLiteral("Checking ") + name + QStringLiteral(" can reach the internet…"),
                QStringLiteral("hourglass"), AppTheme::muted()};
    if (!*m_wifiOnline)
        return {name + QStringLiteral(" has no working internet (or is waiting on a login page)."),
                QStringLiteral("exclamationmark.triangle.fill"), AppTheme::orange()};
    if (wifiOverlaps())
        return {name + QStringLiteral(" uses the same addresses as the rescue network. Change “This Mac’s IP” to "
                                      "a different range."),
                QStringLiteral("exclamationmark.triangle.fill"), AppTheme::orange()};
    return {name + QStringLiteral(" · internet working"), QStringLiteral("checkmark.circle.fill"), AppTheme::green()};
}

bool RescueDHCPView::wifiOverlaps() const
{
    const std::optional<NetworkInterface> wifi = wifiInterface();
    // Overlap is tested only against a confirmed online Wi-Fi link; otherwise it never blocks the
    // proposal.
    if (!wifi || m_wifiOnline != true)
        return false;
    // The same rule the service applies to a sharing proposal.
    const auto server = ip::rescueValue(m_serverAddress->text());
    const auto mask = ip::rescueValue(m_subnetMask->text());
    const auto wifiAddress = ip::rescueValue(wifi->address);
    const auto wifiMask = ip::rescueValue(wifi->netmask);
    // Any field that does not parse means no overlap here, and the proposal's own validation
    // decides.
    if (!server || !mask || !wifiAddress || !wifiMask)
        return false;
    const std::uint32_t common = *wifiMask & *mask;
    return (*server & common) == (*wifiAddress & common);
}

// --- building -----------------------------------------------------------------

QWidget *RescueDHCPView::buildWarningPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("warningPanel"));
    panel->setProperty("note", QStringLiteral("warning"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 18, AppTheme::orange(), panel), 0,
                   Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *heading = plainLabel(QStringLiteral("Use only on a direct, isolated Ethernet connection"),
                                 AppTheme::font(13, QFont::DemiBold), QString(), panel);
    heading->setObjectName(QStringLiteral("warningHeading"));
    QLabel *text = plainLabel(
        QStringLiteral("Do not connect this to a venue, office, or home network. It hands out addresses, and with "
                       "internet sharing on it also acts as the router for everything on the cable."),
        AppTheme::calloutFont(), QStringLiteral("muted"), panel);
    text->setObjectName(QStringLiteral("warningText"));
    text->setWordWrap(true);
    texts->addWidget(heading);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    return panel;
}

QWidget *RescueDHCPView::buildSetup()
{
    // The setup container is hidden as a whole while a session runs.
    m_setup = new QWidget(this);
    m_setup->setObjectName(QStringLiteral("setupState"));
    auto *column = new QVBoxLayout(m_setup);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(buildEthernetCard());
    column->addWidget(buildNetworkCard());
    column->addWidget(buildSharingCard());
    column->addWidget(buildStartRow());
    return m_setup;
}

StatusCard *RescueDHCPView::buildEthernetCard()
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    // This row is hidden and the no-adapter text is shown when there is no active Ethernet
    // service.
    m_servicePickerRow = new QWidget(content);
    auto *pickerRow = new QHBoxLayout(m_servicePickerRow);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(8);
    pickerRow->addWidget(plainLabel(QStringLiteral("Service"), AppTheme::bodyFont(), QString(), m_servicePickerRow));
    m_servicePicker = new QComboBox(m_servicePickerRow);
    m_servicePicker->setObjectName(QStringLiteral("servicePicker"));
    m_servicePicker->setAccessibleName(QStringLiteral("Service"));
    m_servicePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only on a user's choice, so the index changes made in renderSetup never
    // reach serviceActivated.
    connect(m_servicePicker, &QComboBox::activated, this, &RescueDHCPView::serviceActivated);
    pickerRow->addWidget(m_servicePicker);
    pickerRow->addStretch(1);
    rows->addWidget(m_servicePickerRow);

    m_currentLine = plainLabel(QString(), AppTheme::calloutFont(), QStringLiteral("muted"), content);
    m_currentLine->setObjectName(QStringLiteral("currentSettings"));
    rows->addWidget(m_currentLine);

    m_noAdapter = plainLabel(QStringLiteral("Connect an Ethernet adapter to an active link before starting Device Rescue."),
                             AppTheme::bodyFont(), QStringLiteral("orange"), content);
    m_noAdapter->setObjectName(QStringLiteral("noAdapterText"));
    m_noAdapter->setWordWrap(true);
    rows->addWidget(m_noAdapter);

    m_ethernetCard = new StatusCard(QStringLiteral("Ethernet connection"), QStringLiteral("cable.connector"),
                                    AppTheme::muted(), content);
    m_ethernetCard->setObjectName(QStringLiteral("ethernetCard"));
    return m_ethernetCard;
}

StatusCard *RescueDHCPView::buildNetworkCard()
{
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);

    auto field = [content](const QString &title, const QString &text, const char *name) {
        auto *f = new FormField(title, QString(), 4, content);
        f->setObjectName(QLatin1String(name));
        f->setText(text);
        return f;
    };
    // The defaults are a /24 rescue network with the Mac at .1 and devices from .100 to .200.
    m_serverAddress = field(QStringLiteral("This Mac’s IP"), QStringLiteral("192.168.50.1"), "serverAddressField");
    m_subnetMask = field(QStringLiteral("Subnet mask"), QStringLiteral("255.255.255.0"), "subnetMaskField");
    m_rangeStart = field(QStringLiteral("First device IP"), QStringLiteral("192.168.50.100"), "rangeStartField");
    m_rangeEnd = field(QStringLiteral("Last device IP"), QStringLiteral("192.168.50.200"), "rangeEndField");
    // textEdited fires only for typing, and each edit re-renders so the proposal, overlap and
    // Review button follow the fields.
    for (FormField *f : {m_serverAddress, m_subnetMask, m_rangeStart, m_rangeEnd})
        connect(f, &FormField::textEdited, this, &RescueDHCPView::render);
    grid->addWidget(m_serverAddress, 0, 0);
    grid->addWidget(m_subnetMask, 0, 1);
    grid->addWidget(m_rangeStart, 1, 0);
    grid->addWidget(m_rangeEnd, 1, 1);

    auto *lease = new QWidget(content);
    auto *leaseColumn = new QVBoxLayout(lease);
    leaseColumn->setContentsMargins(0, 0, 0, 0);
    leaseColumn->setSpacing(4);
    leaseColumn->addWidget(plainLabel(QStringLiteral("Lease"), AppTheme::captionFont(), QStringLiteral("muted"), lease));
    m_lease = new QComboBox(lease);
    m_lease->setObjectName(QStringLiteral("leasePicker"));
    m_lease->setAccessibleName(QStringLiteral("Lease"));
    // The item data is the lease length in hours, read by proposal().
    m_lease->addItem(QStringLiteral("1 hour"), 1);
    m_lease->addItem(QStringLiteral("4 hours"), 4);
    m_lease->addItem(QStringLiteral("8 hours"), 8);
    connect(m_lease, &QComboBox::currentIndexChanged, this, &RescueDHCPView::render);
    leaseColumn->addWidget(m_lease);
    grid->addWidget(lease, 1, 2, Qt::AlignBottom);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *card = new StatusCard(QStringLiteral("Temporary rescue network"),
                                QStringLiteral("point.3.connected.trianglepath.dotted"), AppTheme::muted(), content);
    card->setObjectName(QStringLiteral("networkCard"));
    return card;
}

StatusCard *RescueDHCPView::buildSharingCard()
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    m_shareToggle = new QCheckBox(QStringLiteral("Give connected devices internet through Wi-Fi"), content);
    m_shareToggle->setObjectName(QStringLiteral("shareToggle"));
    // Toggling re-renders, which can disable Review when sharing is requested without a plan.
    connect(m_shareToggle, &QCheckBox::toggled, this, &RescueDHCPView::render);
    rows->addWidget(m_shareToggle);
    QLabel *note = plainLabel(
        QStringLiteral("For firmware updates, cloud registration and pairing codes. Devices must be set to DHCP."),
        AppTheme::captionFont(), QStringLiteral("muted"), content);
    note->setObjectName(QStringLiteral("shareNote"));
    note->setWordWrap(true);
    rows->addWidget(note);
    // Its icon, text and tone are set from wifiStatus in renderSetup.
    m_wifiStatusLine = new IconLabel(QStringLiteral("hourglass"), QString(), AppTheme::calloutFont(), content);
    m_wifiStatusLine->setObjectName(QStringLiteral("wifiStatus"));
    m_wifiStatusLine->setWordWrap(true);
    rows->addWidget(m_wifiStatusLine);

    m_sharingCard = new StatusCard(QStringLiteral("Share this Mac’s internet"), QStringLiteral("wifi"),
                                   AppTheme::muted(), content);
    m_sharingCard->setObjectName(QStringLiteral("sharingCard"));
    return m_sharingCard;
}

QWidget *RescueDHCPView::buildStartRow()
{
    auto *row = new QWidget(m_setup);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *note = new IconLabel(QStringLiteral("lock.shield"), QStringLiteral("macOS will ask for administrator approval"),
                               AppTheme::captionFont(), row);
    note->setObjectName(QStringLiteral("approvalNote"));
    note->setTone(QStringLiteral("muted"));
    layout->addWidget(note);
    layout->addStretch(1);
    // "&&" is a literal ampersand in a button's title.
    m_reviewButton = new QPushButton(QStringLiteral("Review && Start"), row);
    m_reviewButton->setObjectName(QStringLiteral("reviewButton"));
    m_reviewButton->setProperty("prominent", true);
    m_reviewButton->setProperty("tint", QStringLiteral("orange"));
    m_reviewButton->setAutoDefault(false);
    // Review opens only when proposal() gives a proposal and the service is idle; openReview
    // checks both again.
    connect(m_reviewButton, &QPushButton::clicked, this, &RescueDHCPView::openReview);
    layout->addWidget(m_reviewButton);
    return row;
}

QWidget *RescueDHCPView::buildRunning()
{
    m_running = new QWidget(this);
    m_running->setObjectName(QStringLiteral("runningState"));
    auto *column = new QVBoxLayout(m_running);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    QLabel *heading = plainLabel(QStringLiteral("Connect the device and wait for it to request an IP."),
                                 AppTheme::font(13, QFont::DemiBold), QString(), content);
    heading->setObjectName(QStringLiteral("runningHeading"));
    left->addWidget(heading);
    auto *details = new QGridLayout;
    details->setHorizontalSpacing(10);
    details->setVerticalSpacing(6);
    details->setColumnStretch(1, 1);
    // Each detail label gets an empty value label. renderRunning fills them by index, so
    // kDetailLabels and its value list must stay the same length.
    for (int i = 0; i < kDetailLabels.size(); ++i) {
        QLabel *label = plainLabel(kDetailLabels[i], AppTheme::calloutFont(), QStringLiteral("muted"), content);
        label->setFixedWidth(82);
        QLabel *value = plainLabel(QString(), AppTheme::calloutFont(), QString(), content);
        value->setObjectName(QStringLiteral("detailValue"));
        value->setWordWrap(true);
        // Selectable, so addresses can be copied from the running view.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        details->addWidget(label, i, 0, Qt::AlignTop);
        details->addWidget(value, i, 1, Qt::AlignTop);
        m_detailValues << value;
    }
    left->addLayout(details);
    row->addLayout(left, 1);
    m_stopButton = new QPushButton(QStringLiteral("Stop && Restore Ethernet"), content);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setProperty("prominent", true);
    m_stopButton->setProperty("tint", QStringLiteral("orange"));
    m_stopButton->setAutoDefault(false);
    // The stop button is disabled while the service is working; renderRunning updates it.
    connect(m_stopButton, &QPushButton::clicked, this, &RescueDHCPView::stop);
    row->addWidget(m_stopButton, 0, Qt::AlignTop);

    auto *runningCard = new StatusCard(QStringLiteral("Device Rescue is running"),
                                       QStringLiteral("antenna.radiowaves.left.and.right"), AppTheme::green(), content);
    runningCard->setObjectName(QStringLiteral("runningCard"));
    column->addWidget(runningCard);

    // The devices card wraps the panel created in the constructor.
    m_devicesCard = new StatusCard(QStringLiteral("Devices on the rescue network"),
                                   QStringLiteral("dot.radiowaves.left.and.right"), AppTheme::muted(), m_devicesPanel);
    m_devicesCard->setObjectName(QStringLiteral("devicesCard"));
    column->addWidget(m_devicesCard);
    return m_running;
}

QWidget *RescueDHCPView::buildMessages()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The error box and status line are shown only while the service holds that message;
    // renderMessages sets both.
    m_errorBox = new QFrame(box);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    m_errorBox->setProperty("note", QStringLiteral("error"));
    auto *errorLayout = new QVBoxLayout(m_errorBox);
    errorLayout->setContentsMargins(12, 10, 12, 10);
    m_errorLine = new IconLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), AppTheme::bodyFont(),
                                m_errorBox);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setTone(QStringLiteral("red"));
    m_errorLine->setWordWrap(true);
    m_errorLine->textLabel()->setObjectName(QStringLiteral("errorText"));
    m_errorLine->textLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(m_errorLine);
    column->addWidget(m_errorBox);

    m_statusLine = new IconLabel(QStringLiteral("checkmark.circle.fill"), QString(), AppTheme::bodyFont(), box);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_statusLine->setTone(QStringLiteral("green"));
    m_statusLine->setWordWrap(true);
    m_statusLine->textLabel()->setObjectName(QStringLiteral("statusText"));
    column->addWidget(m_statusLine);
    return box;
}

// --- events -------------------------------------------------------------------

void RescueDHCPView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The service is picked and the baseline taken only on the first show; later shows keep the
    // user's choice.
    if (!m_appeared) {
        m_appeared = true;
        m_seenInterfaces = m_monitor->interfaces();
        selectActiveEthernetService();
    }
    // hideEvent stops the Wi-Fi task, so each show starts it again with a fresh unknown state.
    if (!m_wifiTaskRunning)
        restartWifiTask();
    render();
}

void RescueDHCPView::hideEvent(QHideEvent *event)
{
    // The generation bump in stopWifiTask drops any answer that arrives while the page is hidden.
    QWidget::hideEvent(event);
    // The Wi-Fi link is checked only while the page is on screen.
    stopWifiTask();
}

void RescueDHCPView::selectActiveEthernetService()
{
    // The services are refreshed first, so the active list reflects the current adapters.
    m_configurator->refreshServices();
    const QList<NetworkService> active = activeEthernetServices();
    // With no active Ethernet service the selection is cleared, and proposal() then gives nothing.
    if (active.isEmpty()) {
        m_configurator->setSelectedServiceID(QString());
        return;
    }
    // A selection that is still active is kept and only its snapshot is refreshed; otherwise the
    // first active service is chosen.
    for (const NetworkService &service : active) {
        if (service.name == m_configurator->selectedServiceID()) {
            m_configurator->refreshCurrentSnapshot();
            return;
        }
    }
    m_configurator->setSelectedServiceID(active.first().name);
    m_configurator->refreshCurrentSnapshot();
}

void RescueDHCPView::interfacesMayHaveChanged()
{
    // The monitor announces every refresh; only a different list counts.
    if (m_monitor->interfaces() == m_seenInterfaces)
        return;
    // The new list becomes the baseline for the next comparison.
    m_seenInterfaces = m_monitor->interfaces();
    // Before the first show the view only re-renders; the selection and the Wi-Fi task wait for
    // showEvent.
    if (m_appeared) {
        selectActiveEthernetService();
        if (m_wifiTaskRunning && wifiKey() != m_wifiTaskKey)
            restartWifiTask();
    }
    render();
}

void RescueDHCPView::serviceActivated(int index)
{
    // An index outside the cached picker list is ignored.
    if (index < 0 || index >= m_pickerServices.size())
        return;
    const QString name = m_pickerServices.at(index).name;
    // Choosing the service that is already selected does nothing, so no snapshot refresh is made.
    if (name == m_configurator->selectedServiceID())
        return;
    m_configurator->setSelectedServiceID(name);
    m_configurator->refreshCurrentSnapshot();
}

// --- Wi-Fi task ---------------------------------------------------------------

std::optional<QString> RescueDHCPView::wifiKey() const
{
    const std::optional<NetworkInterface> wifi = wifiInterface();
    if (!wifi)
        return std::nullopt;
    // The key is the link name and its address joined by "-"; it is nullopt when there is no
    // usable Wi-Fi.
    return wifi->name + u'-' + wifi->address;
}

void RescueDHCPView::restartWifiTask()
{
    // stopWifiTask bumps the generation, so an answer from the previous task is dropped.
    stopWifiTask();
    m_wifiTaskRunning = true;
    m_wifiTaskKey = wifiKey();
    // The unknown state disables the share toggle and unchecks it until a new answer comes.
    setWifiOnline(std::nullopt);
    checkWifi(m_wifiGeneration);
}

void RescueDHCPView::stopWifiTask()
{
    // An answer still on its way belongs to an older generation and is dropped.
    ++m_wifiGeneration;
    // The pending timer is stopped as well, so no further check starts.
    m_wifiTimer->stop();
    m_wifiTaskRunning = false;
}

void RescueDHCPView::checkWifi(quint64 generation)
{
    // A timeout or answer from an older generation returns without changing any state.
    if (generation != m_wifiGeneration)
        return;
    const std::optional<NetworkInterface> wifi = wifiInterface();
    // No usable Wi-Fi counts as offline, and another attempt follows one interval later.
    if (!wifi) {
        setWifiOnline(false);
        m_wifiTimer->start();
        return;
    }
    m_internetCheck->isOnline(wifi->name, this, [this, generation](bool online) {
        // The generation captured at the call must still be current when the answer arrives.
        if (generation != m_wifiGeneration)
            return;
        setWifiOnline(online);
        // The next check is scheduled only after this answer, so at most one probe is in flight
        // per task.
        m_wifiTimer->start();
    });
}

void RescueDHCPView::setWifiOnline(std::optional<bool> online)
{
    // Repeating the same answer does not re-render.
    if (online == m_wifiOnline)
        return;
    m_wifiOnline = online;
    // Sharing stays on only while the Wi-Fi is confirmed online. Blocking the toggle's signal
    // keeps this to the single render below.
    if (online != true && m_shareToggle->isChecked()) {
        const QSignalBlocker blocker(m_shareToggle);
        m_shareToggle->setChecked(false);
    }
    render();
}

// --- session, start and stop ----------------------------------------------------

void RescueDHCPView::sessionChanged()
{
    const std::optional<RescueDHCPSession> &session = m_service->session();
    // The session's start time serves as its identity: a new session has a different startedAt.
    const std::optional<QDateTime> key = session ? std::optional<QDateTime>(session->startedAt) : std::nullopt;
    // The watcher is re-armed when the start time changes, or when a session exists but the
    // watcher is not watching.
    if (key != m_watchedStart || (session && !m_leaseWatcher->isWatching())) {
        m_watchedStart = key;
        if (session) {
            // Reset before watch, so leases from an earlier session do not linger in the devices
            // panel.
            m_leaseWatcher->reset();
            m_leaseWatcher->watch(*session);
        } else {
            m_leaseWatcher->stop();
            m_leaseWatcher->reset();
        }
    }
    render();
}

void RescueDHCPView::openReview()
{
    const std::optional<RescueDHCPProposal> current = proposal();
    // Nothing opens without a valid proposal or while a start or stop is still working.
    if (!current || m_service->isWorking())
        return;
    // The proposal is frozen here; startReviewed uses this copy, not the form as it is later.
    m_reviewProposal = current;
    // Dismissing the sheet clears the frozen proposal through closeReview.
    m_reviewSheet.open(new RescueDHCPReview(*current, m_configurator->currentSnapshot(), [this] { startReviewed(); }, this),
                       this, [this] { closeReview(); });
}

void RescueDHCPView::startReviewed()
{
    // Without a frozen proposal, for example after the sheet has closed, nothing starts.
    if (!m_reviewProposal)
        return;
    // Copied before closeReview resets m_reviewProposal.
    const RescueDHCPProposal reviewed = *m_reviewProposal;
    closeReview();
    // Marks the start so workingChanged re-reads the monitor once the service is idle.
    m_refreshAfterStart = true;
    m_service->start(reviewed);
    // When the service is already idle right after start, workingChanged is called here. A second
    // call from the service's signal then finds the flags cleared.
    if (!m_service->isWorking())
        workingChanged();
    render();
}

void RescueDHCPView::closeReview()
{
    m_reviewProposal.reset();
    m_reviewSheet.close();
}

void RescueDHCPView::stop()
{
    // After a stop, workingChanged re-reads both the monitor and the current snapshot.
    m_refreshAfterStop = true;
    m_service->stopAndRestore();
    if (!m_service->isWorking())
        workingChanged();
    render();
}

void RescueDHCPView::workingChanged()
{
    // Once a start or stop has run, the monitor (and after a stop the
    // Ethernet settings) are read again.
    if (!m_service->isWorking() && (m_refreshAfterStart || m_refreshAfterStop)) {
        // Read before both flags are cleared, because only a stop also refreshes the snapshot.
        const bool stopped = m_refreshAfterStop;
        m_refreshAfterStart = m_refreshAfterStop = false;
        m_monitor->refresh();
        if (stopped)
            m_configurator->refreshCurrentSnapshot();
    }
    render();
}

// --- rendering ------------------------------------------------------------------

void RescueDHCPView::render()
{
    // Whether the service holds a session picks which of the two states is visible.
    const bool running = m_service->session().has_value();
    m_setup->setVisible(!running);
    m_running->setVisible(running);
    if (running)
        renderRunning();
    else
        renderSetup();
    renderMessages();
}

void RescueDHCPView::renderSetup()
{
    const QList<NetworkService> active = activeEthernetServices();
    // The picker is rebuilt only when the active list changed. Its signals are blocked, so the
    // rebuild does not change the selection.
    if (active != m_pickerServices || m_servicePicker->count() != active.size()) {
        const QSignalBlocker blocker(m_servicePicker);
        m_servicePicker->clear();
        for (const NetworkService &service : active)
            m_servicePicker->addItem(service.name, service.name);
        m_pickerServices = active;
    }
    {
        const QSignalBlocker blocker(m_servicePicker);
        // findData gives -1 when the selected service is not listed, which leaves the picker with
        // no current item.
        m_servicePicker->setCurrentIndex(m_servicePicker->findData(m_configurator->selectedServiceID()));
    }
    m_servicePickerRow->setVisible(!active.isEmpty());
    m_noAdapter->setVisible(active.isEmpty());
    const std::optional<NetworkSnapshot> &snapshot = m_configurator->currentSnapshot();
    // The current-settings line needs both an active service and a snapshot.
    m_currentLine->setVisible(!active.isEmpty() && snapshot.has_value());
    if (snapshot)
        m_currentLine->setText(QStringLiteral("Current: ") + NetworkSnapshot::rawValue(snapshot->mode)
                               + QStringLiteral(" · ")
                               + (snapshot->address.isEmpty() ? QStringLiteral("No address") : snapshot->address));

    // The toggle can be used only while the Wi-Fi is confirmed online; setWifiOnline unchecks it
    // otherwise.
    m_shareToggle->setEnabled(m_wifiOnline == true);
    // The card turns green only when sharing is requested and a plan exists.
    m_sharingCard->setStatusColor(shareInternet() && sharingPlan() ? AppTheme::green() : AppTheme::muted());
    const WiFiStatus status = wifiStatus();
    m_wifiStatusLine->setSymbol(status.icon);
    m_wifiStatusLine->setText(status.text);
    m_wifiStatusLine->setTone(toneOf(status.colour));

    // Review needs a proposal and an idle service, the same checks openReview repeats.
    m_reviewButton->setEnabled(proposal().has_value() && !m_service->isWorking());
}

void RescueDHCPView::renderRunning()
{
    const std::optional<RescueDHCPSession> &session = m_service->session();
    // Reached from the lease watcher too, so it does nothing when there is no session.
    if (!session)
        return;
    QString internet = QStringLiteral("Not shared");
    if (session->sharing)
        internet = QStringLiteral("Shared from Wi-Fi “") + session->sharing->networkName + QStringLiteral("” · DNS ")
            + session->sharing->dnsServers.join(QStringLiteral(", "));
    // The five values follow kDetailLabels: service and device, Mac IP, pool range, internet, and
    // local start time.
    const QStringList values{session->service + QStringLiteral(" · ") + session->device, session->serverAddress,
                             session->rangeStart + QStringLiteral(" – ") + session->rangeEnd, internet,
                             TimeText::shortTimeOfDay(session->startedAt.toLocalTime())};
    for (int i = 0; i < values.size(); ++i)
        m_detailValues[i]->setText(values[i]);
    m_stopButton->setEnabled(!m_service->isWorking());
    // The devices card turns green once the watcher reports any lease.
    m_devicesCard->setStatusColor(m_leaseWatcher->leases().isEmpty() ? AppTheme::muted() : AppTheme::green());
}

void RescueDHCPView::renderMessages()
{
    const std::optional<QString> &error = m_service->errorMessage();
    const std::optional<QString> &status = m_service->statusMessage();
    // Each of the two messages is shown only while the service holds one, and its text is emptied
    // otherwise.
    m_errorBox->setVisible(error.has_value());
    m_errorLine->setText(error.value_or(QString()));
    m_statusLine->setVisible(status.has_value());
    m_statusLine->setText(status.value_or(QString()));
}
