/*
 * A compact per-interface form: a DHCP/Static switch shows either five static fields or a DHCP
 * hint, each with a review button whose sheet alone calls the configurator to apply. render() is
 * the single place that sets visibility, button enablement, the current-mode caption and the
 * message line, and it pushes fresh values into any open sheet; every field edit and configurator
 * signal runs it. loadCurrentConfiguration() runs on first show and after changes this form
 * started: it refreshes the services, selects this interface's service, re-reads its snapshot and
 * may reset mode and fields. m_changeRunning brackets a change so that the reload waits until the
 * configurator stops working.
 */
#include "network-config/views/InlineIPConfigurator.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/Labels.h"
#include "app/SegmentedControl.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/views/DHCPReview.h"
#include "network-config/views/MessageLine.h"
#include "network-config/views/StaticIPReview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace InlineAddressModes {

// The position of each mode here equals its enum value. The constructor's
// setCurrentIndex(int(m_mode)), the activated handler's cast and modeButton() all depend on that
// order.
QList<InlineAddressMode> allCases()
{
    return {InlineAddressMode::dhcp, InlineAddressMode::staticIP};
}

QString text(InlineAddressMode mode)
{
    // Any mode other than dhcp reads "Static".
    return mode == InlineAddressMode::dhcp ? QStringLiteral("DHCP") : QStringLiteral("Static");
}

} // namespace InlineAddressModes

namespace {

FormField *field(const QString &title, const QString &placeholder, QWidget *parent)
{
    auto *f = new FormField(title, placeholder, 6, parent);
    f->setLarge(true);
    return f;
}

// Each field gets stretch 1, so the fields of a row share its width equally: three across the
// first row and two across the second.
QHBoxLayout *fieldRow(const QList<FormField *> &fields)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    for (FormField *f : fields)
        row->addWidget(f, 1);
    return row;
}

QPushButton *reviewButton(const QString &title, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setProperty("prominent", true);
    // A fixed policy keeps the button at its own size, while the hint beside it takes the rest of
    // the row.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

InlineIPConfigurator::InlineIPConfigurator(const NetworkInterface &interface, NetworkConfigurator *configurator,
                                           NetworkMonitor *monitor, QWidget *parent)
    : QWidget(parent), m_interface(interface), m_configurator(configurator), m_monitor(monitor)
{
    setObjectName(QStringLiteral("inlineIPConfigurator"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(plainLabel(tr("IP assignment"), AppTheme::captionFont(), QStringLiteral("muted"), this));
    QStringList labels;
    for (InlineAddressMode mode : InlineAddressModes::allCases())
        labels << InlineAddressModes::text(mode);
    m_modes = new SegmentedControl(labels, this);
    m_modes->setAccessibleName(tr("IP assignment"));
    m_modes->setFixedWidth(180);
    // m_mode starts as dhcp, so the first segment is selected until a load or a click changes it.
    m_modes->setCurrentIndex(int(m_mode));
    header->addWidget(m_modes);
    header->addStretch(1);
    m_currentMode = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("muted"), this);
    m_currentMode->setObjectName(QStringLiteral("currentMode"));
    header->addWidget(m_currentMode);
    layout->addLayout(header);

    m_staticPart = new QWidget(this);
    m_staticPart->setObjectName(QStringLiteral("staticPart"));
    auto *staticLayout = new QVBoxLayout(m_staticPart);
    staticLayout->setContentsMargins(0, 0, 0, 0);
    staticLayout->setSpacing(10);
    m_address = field(QStringLiteral("IP address"), QStringLiteral("192.168.1.50"), m_staticPart);
    m_subnetMask = field(QStringLiteral("Subnet mask"), QStringLiteral("255.255.255.0"), m_staticPart);
    m_router = field(QStringLiteral("Gateway"), QStringLiteral("0.0.0.0"), m_staticPart);
    m_primaryDNS = field(QStringLiteral("Primary DNS"), QStringLiteral("8.8.8.8"), m_staticPart);
    m_secondaryDNS = field(QStringLiteral("Secondary DNS"), QStringLiteral("1.1.1.1"), m_staticPart);
    // Unlike the placeholders, these two values are real text, so they count as entered before the
    // fields are first filled from the service.
    m_subnetMask->setText(QStringLiteral("255.255.255.0"));
    m_router->setText(QStringLiteral("0.0.0.0"));
    staticLayout->addLayout(fieldRow({m_address, m_subnetMask, m_router}));
    staticLayout->addLayout(fieldRow({m_primaryDNS, m_secondaryDNS}));
    auto *staticActions = new QHBoxLayout;
    QLabel *staticHint
        = plainLabel(tr("Use 0.0.0.0 for the gateway and leave DNS blank on an isolated AV network."),
                     AppTheme::captionFont(), QStringLiteral("muted"), m_staticPart);
    staticHint->setWordWrap(true);
    staticActions->addWidget(staticHint, 1);
    m_reviewStatic = reviewButton(tr("Review Static IP"), QStringLiteral("reviewStaticButton"), m_staticPart);
    staticActions->addWidget(m_reviewStatic);
    staticLayout->addLayout(staticActions);
    layout->addWidget(m_staticPart);

    m_dhcpPart = new QWidget(this);
    m_dhcpPart->setObjectName(QStringLiteral("dhcpPart"));
    auto *dhcpLayout = new QHBoxLayout(m_dhcpPart);
    dhcpLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *dhcpHint = plainLabel(tr("DHCP obtains the IP address, subnet, gateway and DNS automatically."),
                                  AppTheme::captionFont(), QStringLiteral("muted"), m_dhcpPart);
    dhcpHint->setWordWrap(true);
    dhcpLayout->addWidget(dhcpHint, 1);
    m_reviewDHCP = reviewButton(tr("Review DHCP"), QStringLiteral("reviewDHCPButton"), m_dhcpPart);
    dhcpLayout->addWidget(m_reviewDHCP);
    layout->addWidget(m_dhcpPart);

    m_message = plainLabel(QString(), AppTheme::captionFont(), QString(), this);
    m_message->setObjectName(QStringLiteral("messageLine"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    // The index is cast straight back to the enum, which holds only because allCases() lists the
    // modes in enum order.
    connect(m_modes, &SegmentedControl::activated, this,
            [this](int index) { setMode(static_cast<InlineAddressMode>(index)); });
    for (FormField *f : {m_address, m_subnetMask, m_router, m_primaryDNS, m_secondaryDNS})
        connect(f, &FormField::textEdited, this, &InlineIPConfigurator::render);
    connect(m_reviewStatic, &QPushButton::clicked, this, &InlineIPConfigurator::openStaticReview);
    connect(m_reviewDHCP, &QPushButton::clicked, this, &InlineIPConfigurator::openDHCPReview);
    // These four signals only redraw the form.
    for (auto signal : {&NetworkConfigurator::servicesChanged, &NetworkConfigurator::currentSnapshotChanged,
                        &NetworkConfigurator::statusMessageChanged, &NetworkConfigurator::errorMessageChanged})
        connect(m_configurator, signal, this, &InlineIPConfigurator::render);
    // The end-of-change check runs before the redraw, so a reload it triggers is already on screen
    // when render() runs.
    connect(m_configurator, &NetworkConfigurator::isWorkingChanged, this, [this] {
        changeMayHaveEnded();
        render();
    });
    // Nothing is loaded yet: the caption shows only if the configurator already holds a snapshot
    // for this service.
    render();
}

InlineIPConfigurator::~InlineIPConfigurator() = default;

void InlineIPConfigurator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The load happens once, on first appearance rather than at construction or on each re-show,
    // so a form that never appears never asks the configurator to refresh.
    if (m_appeared)
        return;
    m_appeared = true;
    loadCurrentConfiguration();
}

void InlineIPConfigurator::setInterface(const NetworkInterface &interface)
{
    // An equal reading is ignored without a redraw; the typed fields are never touched here.
    if (interface == m_interface)
        return;
    m_interface = interface;
    render();
}

std::optional<NetworkService> InlineIPConfigurator::service() const
{
    // The first service whose device matches wins. With none, proposal() is empty and both review
    // buttons stay disabled.
    for (const NetworkService &candidate : m_configurator->services()) {
        if (candidate.device == m_interface.name)
            return candidate;
    }
    return std::nullopt;
}

std::optional<StaticIPProposal> InlineIPConfigurator::proposal() const
{
    const std::optional<NetworkService> owner = service();
    if (!owner)
        return std::nullopt;
    return NetworkConfigurator::proposal(*owner, m_address->text(), m_subnetMask->text(), m_router->text(),
                                         {m_primaryDNS->text(), m_secondaryDNS->text()});
}

QPushButton *InlineIPConfigurator::modeButton(InlineAddressMode mode) const
{
    // Takes the mode's position among the control's child buttons; QList::value yields nullptr
    // when there are fewer buttons than that.
    return m_modes->findChildren<QPushButton *>().value(int(mode));
}

void InlineIPConfigurator::setMode(InlineAddressMode mode)
{
    // The control is re-synced even when the mode is unchanged. The fields are filled only on a
    // switch into static, not when static was already set.
    m_modes->setCurrentIndex(int(mode));
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (mode == InlineAddressMode::staticIP)
        fillStaticFields();
    render();
}

void InlineIPConfigurator::loadCurrentConfiguration(bool fillFields)
{
    // The service list is refreshed before the lookup, and the service is selected before the
    // snapshot refresh, so the snapshot read belongs to this interface's service. With no service,
    // nothing is selected or read.
    m_configurator->refreshServices();
    const std::optional<NetworkService> owner = service();
    if (!owner)
        return;
    m_configurator->setSelectedServiceID(owner->name);
    m_configurator->refreshCurrentSnapshot();
    if (!fillFields)
        return;
    const std::optional<NetworkSnapshot> &snapshot = m_configurator->currentSnapshot();
    // A manual snapshot selects static; any other mode, or no snapshot, selects DHCP.
    // fillStaticFields() then runs regardless of mode, so the static fields match the service even
    // while DHCP is shown.
    setMode(snapshot && snapshot->mode == NetworkSnapshot::Mode::manual ? InlineAddressMode::staticIP
                                                                         : InlineAddressMode::dhcp);
    fillStaticFields();
}

void InlineIPConfigurator::fillStaticFields()
{
    const std::optional<NetworkSnapshot> &snapshot = m_configurator->currentSnapshot();
    const std::optional<NetworkService> owner = service();
    if (snapshot && owner && snapshot->service == owner->name) {
        m_address->setText(snapshot->address.isEmpty() ? m_interface.address : snapshot->address);
        m_subnetMask->setText(snapshot->subnetMask.isEmpty() ? m_interface.netmask : snapshot->subnetMask);
        m_router->setText(snapshot->router.isEmpty() ? QStringLiteral("0.0.0.0") : snapshot->router);
        m_primaryDNS->setText(snapshot->dnsServers.value(0));
        m_secondaryDNS->setText(snapshot->dnsServers.value(1));
    } else {
        // Without a matching snapshot, the interface's own values are used, and the DNS fields
        // keep whatever they held.
        m_address->setText(m_interface.address);
        m_subnetMask->setText(m_interface.netmask);
        m_router->setText(m_interface.gateway.value_or(QStringLiteral("0.0.0.0")));
    }
    render();
}

void InlineIPConfigurator::render()
{
    m_staticPart->setVisible(m_mode == InlineAddressMode::staticIP);
    m_dhcpPart->setVisible(m_mode == InlineAddressMode::dhcp);

    const std::optional<NetworkService> owner = service();
    const std::optional<NetworkSnapshot> &snapshot = m_configurator->currentSnapshot();
    // The caption shows only for a snapshot of this interface's service, never for another
    // service's leftover snapshot.
    const bool showsCurrent = snapshot && owner && snapshot->service == owner->name;
    m_currentMode->setText(showsCurrent ? tr("Current: %1").arg(NetworkSnapshot::rawValue(snapshot->mode)) : QString());
    m_currentMode->setVisible(showsCurrent);

    const bool working = m_configurator->isWorking();
    // A static review needs a complete, valid proposal; a DHCP review needs only a service. Both
    // are blocked while any change is working.
    m_reviewStatic->setEnabled(proposal().has_value() && !working);
    m_reviewDHCP->setEnabled(owner.has_value() && !working);

    renderMessageLine(m_message, *m_configurator);

    // Open sheets are refreshed on each redraw, so they compare against the latest snapshot.
    if (m_staticSheet)
        m_staticSheet->setCurrent(snapshot);
    if (m_dhcpSheet)
        m_dhcpSheet->setContent(owner, snapshot);
}

void InlineIPConfigurator::openStaticReview()
{
    const std::optional<StaticIPProposal> current = proposal();
    if (!current || m_configurator->isWorking())
        return;
    // The proposal is frozen when the sheet opens, so typing after that does not alter what gets
    // applied.
    m_reviewProposal = current;
    m_staticSheet.open(new StaticIPReview(*current, m_configurator->currentSnapshot(), [this] { applyStatic(); }, this),
                       this, [this] { closeStaticReview(); });
}

void InlineIPConfigurator::openDHCPReview()
{
    if (!service() || m_configurator->isWorking())
        return;
    m_reviewingDHCP = true;
    m_dhcpSheet.open(new DHCPReview(service(), m_configurator->currentSnapshot(), [this] { applyDHCP(); }, this), this,
                     [this] { closeDHCPReview(); });
}

void InlineIPConfigurator::applyStatic()
{
    // A confirmation that arrives after the sheet has closed finds no proposal and does nothing.
    if (!m_reviewProposal)
        return;
    // A copy is taken because closeStaticReview() resets m_reviewProposal.
    const StaticIPProposal reviewed = *m_reviewProposal;
    closeStaticReview();
    m_configurator->apply(reviewed);
    changeStarted();
}

void InlineIPConfigurator::applyDHCP()
{
    // The service may have gone since the sheet opened: then the sheet stays.
    const std::optional<NetworkService> owner = service();
    if (!owner)
        return;
    closeDHCPReview();
    m_configurator->applyDHCP(*owner);
    changeStarted();
}

void InlineIPConfigurator::changeStarted()
{
    // isWorking is read right after the apply call. If the configurator has already finished, no
    // change is recorded as running, and the reload below fills the fields at once.
    m_changeRunning = m_configurator->isWorking();
    m_monitor->refresh();
    // The settings are re-read at once, but while the change runs they are
    // still the old ones: mode and fields keep what the user chose until
    // the change has ended.
    loadCurrentConfiguration(!m_changeRunning);
    render();
}

void InlineIPConfigurator::changeMayHaveEnded()
{
    // Only a change this form started and that has now stopped working leads on; changes made
    // elsewhere are ignored here.
    if (!m_changeRunning || m_configurator->isWorking())
        return;
    m_changeRunning = false;
    // A confirmed change shows as it now is; after a failure the typed
    // values stay for another try.
    loadCurrentConfiguration(!m_configurator->errorMessage().has_value());
}

void InlineIPConfigurator::closeStaticReview()
{
    // Clearing the proposal makes any late confirmation from this sheet a no-op in applyStatic().
    m_reviewProposal.reset();
    m_staticSheet.close();
}

void InlineIPConfigurator::closeDHCPReview()
{
    m_reviewingDHCP = false;
    m_dhcpSheet.close();
}
