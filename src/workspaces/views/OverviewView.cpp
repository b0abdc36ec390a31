/*
 * Builds the Overview page once and then keeps it current in place. The constructor stacks the
 * status header, the three network cards, a hidden slot for the detail panel, the workspace tiles
 * with recent devices, and the review note in one scrolling column. A monitor change runs
 * renderMonitor, which rewrites the header, all three cards and any open detail panel; scanner and
 * site-count changes redraw only their own tile. Card clicks go through toggleCard, where
 * m_selectedCard alone decides which card is selected and whether a CardDetailPanel exists. The
 * render calls at the end of the constructor write into widgets that the build steps create, so
 * they must run last.
 */
#include "workspaces/views/OverviewView.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/ScrollingPage.h"
#include "app/StatusDot.h"
#include "app/Symbols.h"
#include "discovery/NetworkScanner.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "sites/SiteStore.h"
#include "workspaces/InterfaceCards.h"
#include "workspaces/OverviewText.h"
#include "workspaces/SiteCounts.h"
#include "workspaces/views/CardDetailPanel.h"
#include "workspaces/views/NetworkCard.h"
#include "workspaces/views/RecentDevicesCard.h"
#include "workspaces/views/WorkspaceTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace InterfaceCards;

OverviewView::OverviewView(NetworkMonitor *monitor, SiteStore *siteStore, NetworkScanner *scanner,
                           NetworkConfigurator *configurator, Navigate onNavigate, QWidget *parent)
    : QWidget(parent),
      m_monitor(monitor),
      m_siteStore(siteStore),
      m_scanner(scanner),
      m_configurator(configurator),
      m_onNavigate(std::move(onNavigate)),
      m_siteCounts(new SiteCounts(siteStore, this))
{
    setObjectName(QStringLiteral("overviewView"));
    // The widgets are added to this column in page order, top to bottom, so the order of the
    // addWidget calls below is the order on screen.
    QVBoxLayout *column = scrollingPage(this, QStringLiteral("pageContent"), 18, 30);
    column->addWidget(buildStatusHeader());
    column->addWidget(buildCards());
    // The slot sits between the cards and the workspace block, so the detail panel opens directly
    // under the cards. It starts hidden, and from then on only renderDetailPanel shows or hides
    // it.
    m_panelSlot = new QWidget(this);
    auto *slot = new QVBoxLayout(m_panelSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    m_panelSlot->hide();
    column->addWidget(m_panelSlot);
    column->addWidget(buildWorkspaceBlock());
    column->addWidget(buildReviewLabel());
    column->addStretch(1);

    // The header's refresh button is wired straight to the monitor, so a refresh result also
    // arrives here, through this changed signal.
    connect(m_monitor, &NetworkMonitor::changed, this, &OverviewView::renderMonitor);
    // Device changes and plan changes both redraw the Discover tile, because its value text uses
    // the last plan and the device count together.
    connect(m_scanner, &NetworkScanner::devicesChanged, this, &OverviewView::renderDiscoverTile);
    connect(m_scanner, &NetworkScanner::lastPlanChanged, this, &OverviewView::renderDiscoverTile);
    connect(m_siteCounts, &SiteCounts::changed, this, &OverviewView::renderSitesTile);
    // This first render fills the empty widgets from the services' current state instead of
    // waiting for their first signals. renderMonitor also reaches renderDetailPanel, which needs
    // m_panelSlot to exist already.
    renderMonitor();
    renderDiscoverTile();
    renderSitesTile();
}

// --- building -------------------------------------------------------------

QWidget *OverviewView::buildStatusHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("statusHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    // The dot starts muted; renderMonitor recolours it from connectionColour on every monitor
    // change.
    m_statusDot = new StatusDot(AppTheme::muted(), 9, header);
    m_statusDot->setObjectName(QStringLiteral("statusDot"));
    row->addWidget(m_statusDot);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = plainLabel(tr("Overview"), AppTheme::font(21, QFont::DemiBold), QString(), header);
    title->setObjectName(QStringLiteral("pageTitle"));
    texts->addWidget(title);
    m_statusLine = plainLabel(QString(), AppTheme::font(12), QStringLiteral("muted"), header);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    // A minimum width of 1 overrides the label's text-based minimum, so a long status line can
    // shrink instead of widening the header.
    m_statusLine->setMinimumWidth(1);
    texts->addWidget(m_statusLine);
    // Stretch 1 gives the text column all spare width, which pushes the refresh button to the
    // trailing edge.
    row->addLayout(texts, 1);
    m_refresh = new QPushButton(Symbols::icon(QStringLiteral("arrow.clockwise"), AppTheme::foreground(), 12),
                                tr("Refresh"), header);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    // The symbol name is also stored as a property under Symbols::propertyName, next to the icon
    // built from the same name.
    m_refresh->setProperty(Symbols::propertyName, QStringLiteral("arrow.clockwise"));
    m_refresh->setProperty("controlSize", QStringLiteral("small"));
    // With autoDefault off, the button never becomes the default button when it takes focus.
    m_refresh->setAutoDefault(false);
    connect(m_refresh, &QPushButton::clicked, m_monitor, &NetworkMonitor::refresh);
    row->addWidget(m_refresh);
    return header;
}

QWidget *OverviewView::buildCards()
{
    auto *cards = new QWidget(this);
    cards->setObjectName(QStringLiteral("cardsRow"));
    auto *row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // renderMonitor reaches these cards by index (0 Wi-Fi, 1 Ethernet, 2 Network), so they must
    // stay in this order. The third argument is true for the two interface cards and false for
    // Network.
    m_cards = {
        new NetworkCard(wifiTitle, QStringLiteral("wifi"), true, cards),
        new NetworkCard(ethernetTitle, QStringLiteral("cable.connector"), true, cards),
        new NetworkCard(networkTitle, QStringLiteral("point.3.connected.trianglepath.dotted"), false, cards),
    };
    for (NetworkCard *card : m_cards) {
        // Selection is keyed by title: the lambda passes the card's title, and card() and
        // toggleCard compare titles, so titles must stay distinct.
        connect(card, &NetworkCard::clicked, this, [this, card] { toggleCard(card->title()); });
        // Equal stretch gives the three cards equal shares of the row's width.
        row->addWidget(card, 1);
    }
    return cards;
}

QWidget *OverviewView::buildWorkspaceBlock()
{
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("workspaceBlock"));
    auto *stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->addWidget(plainLabel(tr("Field workspace"), AppTheme::font(15, QFont::DemiBold), QString(), block));
    heading->addStretch(1);
    // Left empty here; renderMonitor fills it from the monitor's lastUpdated value.
    m_updated = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("muted"), block);
    m_updated->setObjectName(QStringLiteral("updatedLabel"));
    heading->addWidget(m_updated);
    stack->addLayout(heading);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    m_discoverTile = new WorkspaceTile(QStringLiteral("Discover"), QStringLiteral("dot.radiowaves.left.and.right"), block);
    m_discoverTile->setObjectName(QStringLiteral("discoverTile"));
    m_sitesTile = new WorkspaceTile(QStringLiteral("Sites"), QStringLiteral("building.2"), block);
    m_sitesTile->setObjectName(QStringLiteral("sitesTile"));
    // The Discover tile and the recent-devices card both navigate to the same section through
    // m_onNavigate.
    connect(m_discoverTile, &WorkspaceTile::clicked, this, [this] { m_onNavigate(AppSection::discover); });
    connect(m_sitesTile, &WorkspaceTile::clicked, this, [this] { m_onNavigate(AppSection::savedSites); });
    // AlignTop keeps each tile at its own height when the two tiles' contents differ in height.
    tiles->addWidget(m_discoverTile, 1, Qt::AlignTop);
    tiles->addWidget(m_sitesTile, 1, Qt::AlignTop);
    stack->addLayout(tiles);

    m_recentDevices = new RecentDevicesCard(m_scanner, [this] { m_onNavigate(AppSection::discover); }, block);
    stack->addWidget(m_recentDevices);
    return block;
}

QWidget *OverviewView::buildReviewLabel()
{
    auto *label = new IconLabel(QStringLiteral("checkmark.shield"), tr("Network changes require review"),
                                AppTheme::captionFont(), this);
    label->setObjectName(QStringLiteral("reviewLabel"));
    label->setTone(QStringLiteral("muted"));
    // The label goes in a row with a trailing stretch, so it keeps its natural width at the
    // leading edge instead of spreading across the column.
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

// --- state ----------------------------------------------------------------

QColor OverviewView::connectionColour() const
{
    // Offline breaks out to the muted colour after the switch. That fallback also covers any state
    // the switch does not list.
    switch (m_monitor->connectionState()) {
    case ConnectionState::connected:
        return AppTheme::green();
    case ConnectionState::localNetwork:
        return AppTheme::orange();
    case ConnectionState::offline:
        break;
    }
    return AppTheme::muted();
}

NetworkCard *OverviewView::card(const QString &title) const
{
    // This is a linear search by title over the three cards; an unknown title returns nullptr.
    for (NetworkCard *card : m_cards) {
        if (card->title() == title)
            return card;
    }
    return nullptr;
}

InlineIPConfigurator *OverviewView::addressForm() const
{
    // Null whenever no panel exists, which is whenever no card is selected.
    return m_panel ? m_panel->addressForm() : nullptr;
}

void OverviewView::toggleCard(const QString &title)
{
    // Clicking the selected card again clears the selection, and clicking another card replaces
    // it, so at most one card is ever selected. For example, with Wi-Fi selected, a click on
    // Ethernet sets the selection to Ethernet, and the loop below then clears Wi-Fi's highlight.
    if (m_selectedCard == title)
        m_selectedCard.reset();
    else
        m_selectedCard = title;
    // Every card's flag is recomputed from m_selectedCard. An empty optional never equals a title,
    // so an empty selection clears all three cards.
    for (NetworkCard *card : m_cards)
        card->setSelected(m_selectedCard == card->title());
    renderDetailPanel();
}

// --- rendering --------------------------------------------------------------

void OverviewView::renderMonitor()
{
    // The field links feed the status line, the choice of Ethernet interface and the route line.
    const platform::FieldLinks &links = m_configurator->fieldLinks();
    const QList<NetworkInterface> &interfaces = m_monitor->interfaces();
    const std::optional<NetworkInterface> active = m_monitor->activeInterface();

    m_statusDot->setColour(connectionColour());
    setLabelText(m_statusLine, OverviewText::statusLine(m_monitor->connectionState(), active, links));

    // Element i matches m_cards[i]: the Wi-Fi lookup is at 0 and the Ethernet lookup at 1. Each
    // card is active only when its lookup found an interface, and its three lines come from the
    // same optional, so an empty result still sets text.
    const std::optional<NetworkInterface> cardInterfaces[] = {wifiInterface(interfaces),
                                                              ethernetInterface(interfaces, links)};
    for (int i = 0; i < 2; ++i) {
        const std::optional<NetworkInterface> &interface = cardInterfaces[i];
        m_cards[i]->setActive(interface.has_value());
        m_cards[i]->setLines(OverviewText::cardStateLine(interface), OverviewText::cardAddressLine(interface),
                             OverviewText::cardNetworkLine(interface));
    }
    // The Network card summarises all interfaces. It is active when at least one exists and shows
    // the interface count, the route through the active interface and the gateway.
    m_cards[2]->setActive(!interfaces.isEmpty());
    m_cards[2]->setLines(OverviewText::interfaceCountLine(interfaces.size()), OverviewText::routeLine(active, links),
                         OverviewText::gatewayLine(m_monitor->gateway()));

    // The detail panel is redrawn on every monitor change so its interface and gateway stay
    // current. With no selection, this only removes the panel and hides the slot.
    renderDetailPanel();
    setLabelText(m_updated, OverviewText::updatedText(m_monitor->lastUpdated()));
}

void OverviewView::renderDetailPanel()
{
    // Without a selection, the panel is destroyed rather than kept hidden, so the next selection
    // gets a fresh panel. deleteLater defers destruction to the event loop, but the pointer is
    // cleared at once, so detailPanel() and addressForm() report no panel immediately.
    if (!m_selectedCard) {
        if (m_panel) {
            m_panel->hide();
            m_panel->deleteLater();
            m_panel = nullptr;
        }
        m_panelSlot->hide();
        return;
    }
    // A panel is created only when none exists. It is reused while the selection moves between
    // cards or the monitor changes, and describe rewrites it for the current card.
    if (!m_panel) {
        m_panel = new CardDetailPanel(m_configurator, m_monitor, m_panelSlot);
        m_panelSlot->layout()->addWidget(m_panel);
    }
    // panelInterface chooses the interface that belongs to the selected title, and the panel's
    // gateway is then derived from that same interface.
    const std::optional<NetworkInterface> interface
        = panelInterface(*m_selectedCard, *m_monitor, m_configurator->fieldLinks());
    m_panel->describe(*m_selectedCard, interface, panelGateway(interface, *m_monitor));
    m_panelSlot->show();
}

void OverviewView::renderDiscoverTile()
{
    // The tile's value depends on both the last plan and the device count, but its detail line
    // depends on the plan alone.
    const std::optional<ScanPlan> &plan = m_scanner->lastPlan();
    m_discoverTile->setTexts(OverviewText::discoverValue(plan, m_scanner->devices().size()),
                             OverviewText::discoverDetail(plan));
}

void OverviewView::renderSitesTile()
{
    // The detail line only needs to know whether any network is saved at all, not how many.
    m_sitesTile->setTexts(OverviewText::sitesValue(m_siteCounts->sites(), m_siteCounts->networks()),
                          OverviewText::sitesDetail(m_siteCounts->networks() > 0));
}
