/*
 * Builds the IP configuration page and keeps it in step with the configurator, the network monitor
 * and the site store. The page offers only services whose device is a field-link interface the
 * monitor currently lists. render redraws the picker, the settings row, the message and both
 * buttons from configurator state, and every relevant signal calls it. A static change goes from
 * proposal to a StaticIPReview sheet to NetworkConfigurator::apply. Saving to a site takes the
 * same proposal to SaveToSiteSheet and changes no network settings. The configurator holds the
 * selection, and the view reads it back instead of keeping its own copy.
 */
#include "network-config/views/IPSetupView.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/PageHeader.h"
#include "app/StatusCard.h"
#include "app/SymbolLabel.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/views/MessageLine.h"
#include "network-config/views/NetworkChangePanel.h"
#include "network-config/views/ReviewSheet.h"
#include "network-config/views/StaticIPReview.h"
#include "sites/SiteStore.h"
#include "sites/views/SaveToSiteSheet.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Order matters: the value labels are created in this order and renderCurrentSettings fills them
// by position, while currentValue finds them by label.
const QStringList currentLabels = {QStringLiteral("Mode"), QStringLiteral("Current IP"), QStringLiteral("Mask"),
                                   QStringLiteral("Router"), QStringLiteral("DNS")};

// Fixed text; nothing updates the banner after construction.
QWidget *ethernetBanner(QWidget *parent)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("ethernetBanner"));
    auto *layout = new QHBoxLayout(banner);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto *icon = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 16, AppTheme::orange(), banner);
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(plainLabel(QObject::tr("Use an Ethernet service and keep Wi-Fi connected"),
                                AppTheme::font(13, QFont::DemiBold), QString(), banner));
    QLabel *detail = plainLabel(
        QObject::tr("Sonvale saves the current configuration before applying anything and provides rollback."),
        AppTheme::calloutFont(), QStringLiteral("muted"), banner);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    return banner;
}

// Each field gets stretch 1, so the fields in a row share its width equally.
QHBoxLayout *fieldRow(const QList<FormField *> &fields)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    for (FormField *field : fields)
        row->addWidget(field, 1);
    return row;
}

} // namespace

IPSetupView::IPSetupView(NetworkConfigurator *configurator, NetworkMonitor *monitor, SiteStore *siteStore,
                         QWidget *parent)
    : QWidget(parent), m_configurator(configurator), m_monitor(monitor), m_siteStore(siteStore)
{
    setObjectName(QStringLiteral("ipSetupView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Scrolls vertically only; the page resizes with the viewport, so content wraps instead of
    // scrolling sideways.
    auto *scroll = new QScrollArea(this);
    scroll->setProperty("page", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(24);
    scroll->setWidget(page);

    layout->addWidget(new PageHeader(tr("IP Configuration"),
                                     tr("Prepare, save, and apply a static address to Wi-Fi or Ethernet."), page));
    layout->addWidget(ethernetBanner(page));

    // "Network service" card.
    auto *serviceContent = new QWidget(page);
    auto *serviceLayout = new QVBoxLayout(serviceContent);
    serviceLayout->setContentsMargins(0, 0, 0, 0);
    serviceLayout->setSpacing(8);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(8);
    pickerRow->addWidget(plainLabel(tr("Service"), AppTheme::bodyFont(), QString(), serviceContent));
    m_picker = new QComboBox(serviceContent);
    m_picker->setObjectName(QStringLiteral("servicePicker"));
    m_picker->setAccessibleName(tr("Service"));
    // The width comes from a 24-character minimum, not from the longest entry, so long names do
    // not widen the row.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(24);
    pickerRow->addWidget(m_picker, 1);
    serviceLayout->addLayout(pickerRow);
    // Starts empty; renderPicker sets its symbol and text and decides whether it shows.
    m_warning = new IconLabel(QString(), QString(), AppTheme::calloutFont(), serviceContent);
    m_warning->setObjectName(QStringLiteral("serviceWarning"));
    m_warning->setTone(QStringLiteral("orange"));
    m_warning->setWordWrap(true);
    serviceLayout->addWidget(m_warning);
    m_current = new QWidget(serviceContent);
    m_current->setObjectName(QStringLiteral("currentSettings"));
    auto *currentLayout = new QHBoxLayout(m_current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    currentLayout->setSpacing(20);
    // Each value label carries its column name as a property and is appended to m_currentValues in
    // currentLabels order.
    for (const QString &label : currentLabels) {
        auto *column = new QVBoxLayout;
        column->setSpacing(3);
        column->addWidget(plainLabel(label, AppTheme::captionFont(), QStringLiteral("muted"), m_current));
        QLabel *value = plainLabel(QString(), AppTheme::calloutFont(QFont::Medium), QString(), m_current);
        value->setProperty("column", label);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(value);
        m_currentValues.append(value);
        currentLayout->addLayout(column);
    }
    currentLayout->addStretch(1);
    serviceLayout->addWidget(m_current);
    layout->addWidget(new StatusCard(tr("Network service"), QStringLiteral("cable.connector"), AppTheme::muted(),
                                     serviceContent, page));

    // "Static IPv4 configuration" card.
    auto *staticContent = new QWidget(page);
    auto *staticLayout = new QVBoxLayout(staticContent);
    staticLayout->setContentsMargins(0, 0, 0, 0);
    staticLayout->setSpacing(8);
    m_address = new FormField(QStringLiteral("IP address"), QStringLiteral("192.168.1.50"), 5, staticContent);
    m_subnetMask = new FormField(QStringLiteral("Subnet mask"), QStringLiteral("255.255.255.0"), 5, staticContent);
    m_router = new FormField(QStringLiteral("Router"), QStringLiteral("0.0.0.0"), 5, staticContent);
    m_primaryDNS = new FormField(QStringLiteral("Primary DNS"), QStringLiteral("8.8.8.8"), 5, staticContent);
    m_secondaryDNS = new FormField(QStringLiteral("Secondary DNS"), QStringLiteral("1.1.1.1"), 5, staticContent);
    m_subnetMask->setText(QStringLiteral("255.255.255.0"));
    m_router->setText(QStringLiteral("0.0.0.0"));
    staticLayout->addLayout(fieldRow({m_address, m_subnetMask, m_router}));
    staticLayout->addLayout(fieldRow({m_primaryDNS, m_secondaryDNS}));
    staticLayout->addWidget(plainLabel(tr("Use 0.0.0.0 for Router on an isolated AV network with no gateway."),
                                       AppTheme::captionFont(), QStringLiteral("muted"), staticContent));
    auto *actions = new QHBoxLayout;
    m_message = plainLabel(QString(), AppTheme::captionFont(), QString(), staticContent);
    m_message->setObjectName(QStringLiteral("messageLine"));
    m_message->setWordWrap(true);
    actions->addWidget(m_message, 1);
    actions->addStretch(0);
    m_saveToSite = new QPushButton(tr("Save to Site…"), staticContent);
    m_saveToSite->setObjectName(QStringLiteral("saveToSiteButton"));
    m_saveToSite->setToolTip(tr("Keep these settings with a site so you can apply them on your next visit"));
    m_review = new QPushButton(tr("Review Change"), staticContent);
    m_review->setObjectName(QStringLiteral("reviewButton"));
    m_review->setProperty("prominent", true);
    // Fixed-size buttons leave the spare width to the message line beside them.
    for (QPushButton *button : {m_saveToSite, m_review}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        actions->addWidget(button);
    }
    staticLayout->addLayout(actions);
    layout->addWidget(new StatusCard(tr("Static IPv4 configuration"), QStringLiteral("slider.horizontal.3"),
                                     AppTheme::muted(), staticContent, page));

    m_panel = new NetworkChangePanel(m_configurator, false, page);
    layout->addWidget(m_panel);
    layout->addStretch(1);

    // Every edit re-renders, so the buttons' enabled state follows whether the fields currently
    // form a proposal.
    for (FormField *field : {m_address, m_subnetMask, m_router, m_primaryDNS, m_secondaryDNS})
        connect(field, &FormField::textEdited, this, &IPSetupView::render);
    // activated fires only for user choices. The index maps into m_pickerServices, which
    // renderPicker keeps parallel to the combo's items, and the choice goes to the configurator
    // rather than being kept here.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_pickerServices.size())
            m_configurator->setSelectedServiceID(m_pickerServices[index].name);
    });
    connect(m_review, &QPushButton::clicked, this, &IPSetupView::openReview);
    connect(m_saveToSite, &QPushButton::clicked, this, &IPSetupView::openSaveToSite);

    // Whatever changes the selection, the settings shown follow it.
    connect(m_configurator, &NetworkConfigurator::selectedServiceIDChanged, this, [this] {
        m_configurator->refreshCurrentSnapshot();
        render();
    });
    // An open review sheet gets the fresh snapshot, so its current column does not go stale.
    connect(m_configurator, &NetworkConfigurator::currentSnapshotChanged, this, [this] {
        if (m_reviewSheet)
            m_reviewSheet->setCurrent(m_configurator->currentSnapshot());
        render();
    });
    connect(m_configurator, &NetworkConfigurator::isWorkingChanged, this, [this] {
        // A change or restore is starting: an earlier "Saved to …" no longer
        // describes what happens to the network.
        if (m_configurator->isWorking())
            m_siteSavedMessage.reset();
        render();
    });
    for (auto signal : {&NetworkConfigurator::servicesChanged, &NetworkConfigurator::statusMessageChanged,
                        &NetworkConfigurator::errorMessageChanged})
        connect(m_configurator, signal, this, &IPSetupView::render);
    // Interface changes can add or remove offered services, and interfacesMayHaveChanged decides
    // whether the selection must move.
    connect(m_monitor, &NetworkMonitor::changed, this, &IPSetupView::interfacesMayHaveChanged);
    // An open save sheet gets the new site list, so the names it offers match the store.
    connect(m_siteStore, &SiteStore::sitesChanged, this, [this] {
        if (m_saveSheet)
            m_saveSheet->setSites(m_siteStore->sites());
    });

    // Recorded so that a first monitor refresh repeating this same list is ignored.
    m_lastInterfaces = m_monitor->interfaces();
    render();
}

IPSetupView::~IPSetupView() = default;

// The service selection runs once, on the first show; later shows only pass through to the base
// class.
void IPSetupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_lastInterfaces = m_monitor->interfaces();
    selectActiveServiceIfNeeded();
    render();
}

void IPSetupView::interfacesMayHaveChanged()
{
    // The monitor announces every refresh; only a different list counts.
    if (m_monitor->interfaces() == m_lastInterfaces)
        return;
    m_lastInterfaces = m_monitor->interfaces();
    // Before the first show the selection is left alone, so building the page never refreshes
    // services or picks one.
    if (m_appeared)
        selectActiveServiceIfNeeded();
    render();
}

// A service is offered when its device is among the monitor's interfaces and the configurator's
// field links accept that interface name. Order follows the configurator's service list; e.g. a
// service on an interface the monitor does not list is left out.
QList<NetworkService> IPSetupView::availableServices() const
{
    QSet<QString> devices;
    for (const NetworkInterface &interface : m_monitor->interfaces()) {
        if (m_configurator->fieldLinks().isFieldLink(interface.name))
            devices.insert(interface.name);
    }
    QList<NetworkService> offered;
    for (const NetworkService &service : m_configurator->services()) {
        if (devices.contains(service.device))
            offered.append(service);
    }
    return offered;
}

// Gives nothing unless the selected service is currently offered, so a service whose link has gone
// cannot be changed or saved even while it is still selected. Otherwise the field texts go to
// NetworkConfigurator::proposal.
std::optional<StaticIPProposal> IPSetupView::proposal() const
{
    const QList<NetworkService> offered = availableServices();
    const QString selected = m_configurator->selectedServiceID();
    const bool isOffered = std::any_of(offered.begin(), offered.end(),
                                       [&](const NetworkService &service) { return service.name == selected; });
    if (!isOffered)
        return std::nullopt;
    const std::optional<NetworkService> service = m_configurator->selectedService();
    if (!service)
        return std::nullopt;
    // Both DNS boxes are passed as they stand, empty ones included.
    return NetworkConfigurator::proposal(*service, m_address->text(), m_subnetMask->text(), m_router->text(),
                                         {m_primaryDNS->text(), m_secondaryDNS->text()});
}

// Refreshes the service list, then keeps the selection if it is still offered, or else picks the
// first offered service; with none offered the selection is cleared. E.g. with {Ethernet, USB LAN}
// offered and "Wi-Fi" selected, the selection becomes "Ethernet".
void IPSetupView::selectActiveServiceIfNeeded()
{
    m_configurator->refreshServices();
    const QList<NetworkService> offered = availableServices();
    if (offered.isEmpty()) {
        m_configurator->setSelectedServiceID(QString());
        return;
    }
    for (const NetworkService &service : offered) {
        if (service.name == m_configurator->selectedServiceID()) {
            // The selection stays as it is, so the snapshot is refreshed here to show the
            // service's current settings.
            m_configurator->refreshCurrentSnapshot();
            return;
        }
    }
    m_configurator->setSelectedServiceID(offered.first().name);
    m_configurator->refreshCurrentSnapshot();
}

// Looks up a shown value by its column label, e.g. "Router" is column 3; an unknown label gives an
// empty string.
QString IPSetupView::currentValue(const QString &label) const
{
    const qsizetype column = currentLabels.indexOf(label);
    return column < 0 ? QString() : m_currentValues[column]->text();
}

// Redraws the whole page from current state and may be called after any change. Save needs only a
// proposal; Review also waits while the configurator is working, so a second change cannot start
// during one.
void IPSetupView::render()
{
    renderPicker();
    renderCurrentSettings();
    renderMessage();
    const bool hasProposal = proposal().has_value();
    m_saveToSite->setEnabled(hasProposal);
    m_review->setEnabled(hasProposal && !m_configurator->isWorking());
}

void IPSetupView::renderPicker()
{
    const QList<NetworkService> offered = availableServices();
    // The combo is rebuilt only when the offered list changes or its item count stops matching.
    // Signals are blocked so that clearing and refilling emit nothing.
    if (offered != m_pickerServices || m_picker->count() != offered.size()) {
        const QSignalBlocker blocker(m_picker);
        m_picker->clear();
        for (const NetworkService &service : offered)
            m_picker->addItem(tr("%1  \u00b7  %2").arg(service.name, service.device), service.name);
        m_pickerServices = offered;
    }
    // The index stays -1 when the selection is not offered, which leaves the picker with no
    // current item.
    int index = -1;
    for (int i = 0; i < offered.size(); ++i) {
        if (offered[i].name == m_configurator->selectedServiceID())
            index = i;
    }
    if (m_picker->currentIndex() != index) {
        const QSignalBlocker blocker(m_picker);
        m_picker->setCurrentIndex(index);
    }
    m_picker->setEnabled(!offered.isEmpty());

    const std::optional<NetworkService> selected = m_configurator->selectedService();
    // Having no offered service takes precedence over the non-Ethernet warning. An Ethernet
    // selection, or no selection while services are offered, hides the warning.
    if (offered.isEmpty()) {
        m_warning->setSymbol(QStringLiteral("network.slash"));
        m_warning->setText(tr("Connect Wi-Fi or Ethernet before preparing an IP change."));
        m_warning->setVisible(true);
    } else if (selected && !selected->isEthernet(m_configurator->fieldLinks())) {
        m_warning->setSymbol(QStringLiteral("wifi.exclamationmark"));
        m_warning->setText(tr("This does not appear to be Ethernet. Changing it may interrupt your internet connection."));
        m_warning->setVisible(true);
    } else {
        m_warning->setVisible(false);
    }
}

void IPSetupView::renderCurrentSettings()
{
    const std::optional<NetworkSnapshot> &snapshot = m_configurator->currentSnapshot();
    // Without a snapshot the whole row is hidden, and the labels keep their old text until the
    // next snapshot arrives.
    m_current->setVisible(snapshot.has_value());
    if (!snapshot)
        return;
    // Values follow currentLabels order, and empty fields read as "Not assigned", missingValue or,
    // for DNS, "Automatic"; e.g. a DHCP service with no servers set shows "Automatic".
    const QStringList values = {
        NetworkSnapshot::rawValue(snapshot->mode),
        snapshot->address.isEmpty() ? QStringLiteral("Not assigned") : snapshot->address,
        snapshot->subnetMask.isEmpty() ? missingValue : snapshot->subnetMask,
        snapshot->router.isEmpty() ? missingValue : snapshot->router,
        snapshot->dnsServers.isEmpty() ? QStringLiteral("Automatic") : snapshot->dnsServers.join(QStringLiteral(", ")),
    };
    for (int i = 0; i < values.size(); ++i)
        m_currentValues[i]->setText(values[i]);
}

void IPSetupView::renderMessage()
{
    // The shared message line is filled from the configurator's messages together with the
    // saved-to-site note.
    renderMessageLine(m_message, *m_configurator, m_siteSavedMessage);
    // An error shows at most three lines.
    m_message->setMaximumHeight(m_configurator->errorMessage() ? 3 * m_message->fontMetrics().lineSpacing()
                                                               : QWIDGETSIZE_MAX);
}

void IPSetupView::openReview()
{
    // Takes a fresh proposal at click time and does nothing while work is running.
    const std::optional<StaticIPProposal> current = proposal();
    if (!current || m_configurator->isWorking())
        return;
    // Stored so that apply uses exactly what was reviewed, even if the fields change behind the
    // sheet.
    m_reviewProposal = current;
    // The sheet is given closeReview as its close action, which also clears the stored proposal.
    m_reviewSheet.open(new StaticIPReview(*current, m_configurator->currentSnapshot(), [this] { applyReviewed(); }, this),
                       this, [this] { closeReview(); });
}

void IPSetupView::applyReviewed()
{
    if (!m_reviewProposal)
        return;
    // Copied first because closeReview clears m_reviewProposal.
    const StaticIPProposal reviewed = *m_reviewProposal;
    closeReview();
    m_configurator->apply(reviewed);
    // Asks the monitor for a fresh reading, since the change can alter the interface list.
    m_monitor->refresh();
    render();
}

void IPSetupView::closeReview()
{
    m_reviewProposal.reset();
    m_reviewSheet.close();
}

void IPSetupView::openSaveToSite()
{
    const std::optional<StaticIPProposal> current = proposal();
    if (!current)
        return;
    // Frozen when the sheet opens; the save callback stores this proposal, not the fields' later
    // text.
    m_savingToSite = current;
    const SaveToSiteSheet::Summary summary = {{QStringLiteral("IP address"), current->address},
                                              {QStringLiteral("Subnet mask"), current->subnetMask},
                                              {QStringLiteral("Router"), current->router}};
    // The sheet's own IP settings argument is ignored in favour of the frozen proposal, and once
    // closeSaveToSite has run the callback saves nothing.
    auto save = [this](const QString &name, const QString &networkName, const std::optional<QString> &location,
                       const std::optional<SiteIPSettings> &) {
        if (!m_savingToSite)
            return SiteStore::Outcome::unchanged;
        const SiteStore::Outcome outcome
            = m_siteStore->save(name, networkName, location, std::nullopt, std::nullopt, *m_savingToSite);
        // Only a save that reached storage is reported as saved; otherwise
        // the sheet stays open and says why.
        if (outcome == SiteStore::Outcome::persisted) {
            m_siteSavedMessage = tr("Saved to %1. No network settings were changed.").arg(name);
            closeSaveToSite();
            render();
        }
        return outcome;
    };
    // The sheet starts from the store's current sites; later changes reach it through the
    // sitesChanged handler.
    m_saveSheet.open(new SaveToSiteSheet(m_siteStore->sites(), summary, tr("its saved IP settings"), std::nullopt,
                                         save, this),
                     this, [this] { closeSaveToSite(); });
}

void IPSetupView::closeSaveToSite()
{
    // Cleared first so that the save callback finds nothing to store from then on.
    m_savingToSite.reset();
    m_saveSheet.close();
}
