/*
 * Shows a field summary assembled from the monitor, the scanner and the site counts, and below it
 * a list of saved site networks drawn by SavedNetworkRowDelegate. Any change in those sources
 * rebuilds the whole summary text through summary(). copySummary uses the same function, so the
 * shown text and the copied text come from one place. The sites list follows the model's resets
 * and is sized to its rows.
 */
#include "workspaces/views/ReportsWorkspaceView.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/PageHeader.h"
#include "app/ScrollingPage.h"
#include "app/StatusCard.h"
#include "discovery/NetworkScanner.h"
#include "live-state/NetworkMonitor.h"
#include "sites/SiteStore.h"
#include "workspaces/FieldSummary.h"
#include "workspaces/SavedNetworksModel.h"
#include "workspaces/SiteCounts.h"
#include "workspaces/views/SavedNetworkRowDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ReportsWorkspaceView::ReportsWorkspaceView(NetworkMonitor *monitor, NetworkScanner *scanner, SiteStore *siteStore,
                                           std::shared_ptr<platform::Clipboard> clipboard,
                                           std::shared_ptr<platform::FieldLinks> links, QWidget *parent)
    : QWidget(parent),
      m_monitor(monitor),
      m_scanner(scanner),
      m_siteStore(siteStore),
      m_clipboard(std::move(clipboard)),
      m_links(std::move(links)),
      m_siteCounts(new SiteCounts(siteStore, this)),
      m_siteModel(new SavedNetworksModel(siteStore, this))
{
    setObjectName(QStringLiteral("reportsView"));
    QVBoxLayout *column = scrollingPage(this, QStringLiteral("pageContent"), 16, 30);
    column->addWidget(new PageHeader(QStringLiteral("Reports"),
                                     QStringLiteral("A current field summary you can copy into a handover note.")));
    column->addWidget(buildSummaryCard());
    column->addWidget(buildSitesCard());
    column->addStretch(1);

    // Four sources feed the summary, and each change rebuilds the full text rather than updating a
    // single line.
    connect(m_monitor, &NetworkMonitor::changed, this, &ReportsWorkspaceView::renderSummary);
    connect(m_scanner, &NetworkScanner::devicesChanged, this, &ReportsWorkspaceView::renderSummary);
    connect(m_scanner, &NetworkScanner::lastPlanChanged, this, &ReportsWorkspaceView::renderSummary);
    connect(m_siteCounts, &SiteCounts::changed, this, &ReportsWorkspaceView::renderSummary);
    // The sites card is redrawn only on a model reset, when it reads the row count again.
    connect(m_siteModel, &QAbstractItemModel::modelReset, this, &ReportsWorkspaceView::renderSites);
    renderSummary();
    renderSites();
}

QWidget *ReportsWorkspaceView::buildSummaryCard()
{
    // Built without a parent and handed to the StatusCard below as its body.
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    m_summaryText = plainLabel(QString(), AppTheme::monospacedFont(12), QString(), content);
    m_summaryText->setObjectName(QStringLiteral("summaryText"));
    // Mouse selection lets part of the summary be copied by hand; the I-beam cursor shows that the
    // text is selectable.
    m_summaryText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summaryText->setCursor(Qt::IBeamCursor);
    stack->addWidget(m_summaryText);

    auto *copyRow = new QHBoxLayout;
    copyRow->addStretch(1);
    m_copiedLabel = new IconLabel(QStringLiteral("checkmark"), tr("Copied"), AppTheme::captionFont(), content);
    m_copiedLabel->setObjectName(QStringLiteral("copiedLabel"));
    m_copiedLabel->setTone(QStringLiteral("green"));
    // Stays hidden until the first copy, and setCopied is the only method that changes it
    // afterwards.
    m_copiedLabel->hide();
    copyRow->addWidget(m_copiedLabel);
    m_copyButton = new QPushButton(tr("Copy Summary"), content);
    m_copyButton->setObjectName(QStringLiteral("copySummary"));
    m_copyButton->setProperty("prominent", true);
    m_copyButton->setAutoDefault(false);
    connect(m_copyButton, &QPushButton::clicked, this, &ReportsWorkspaceView::copySummary);
    copyRow->addWidget(m_copyButton);
    stack->addLayout(copyRow);

    auto *card = new StatusCard(QStringLiteral("Current summary"), QStringLiteral("doc.text"), AppTheme::muted(),
                                content, this);
    card->setObjectName(QStringLiteral("summaryCard"));
    return card;
}

QWidget *ReportsWorkspaceView::buildSitesCard()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    m_noSites = plainLabel(
        tr("No sites yet. Use Save to Site in Discover or IP Configuration, or New Site on the Sites page."),
        AppTheme::bodyFont(), QStringLiteral("muted"), content);
    m_noSites->setObjectName(QStringLiteral("noSitesText"));
    m_noSites->setWordWrap(true);
    stack->addWidget(m_noSites);

    m_siteList = new QListView(content);
    m_siteList->setObjectName(QStringLiteral("siteList"));
    m_siteList->setModel(m_siteModel);
    m_siteList->setItemDelegate(new SavedNetworkRowDelegate(m_siteList));
    m_siteList->setFrameShape(QFrame::NoFrame);
    m_siteList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_siteList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_siteList->setUniformItemSizes(true);
    m_siteList->setSelectionMode(QAbstractItemView::NoSelection);
    m_siteList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_siteList->setFocusPolicy(Qt::NoFocus);
    m_siteList->setProperty("plainRows", true);
    stack->addWidget(m_siteList);

    m_sitesCard = new StatusCard(QStringLiteral("Saved site records"), QStringLiteral("building.2"),
                                 AppTheme::muted(), content, this);
    m_sitesCard->setObjectName(QStringLiteral("sitesCard"));
    return m_sitesCard;
}

QString ReportsWorkspaceView::summary() const
{
    // The inputs are refilled from the live services on every call. The device count is the size
    // of the scanner's current list, and the text also needs the field links.
    FieldSummary inputs;
    inputs.connectionState = m_monitor->connectionState();
    inputs.activeInterface = m_monitor->activeInterface();
    inputs.gateway = m_monitor->gateway();
    inputs.lastPlan = m_scanner->lastPlan();
    inputs.deviceCount = m_scanner->devices().size();
    inputs.siteCount = m_siteCounts->sites();
    inputs.networkCount = m_siteCounts->networks();
    return inputs.text(*m_links);
}

void ReportsWorkspaceView::copySummary()
{
    // The clipboard receives a freshly built summary, not the label's text, although both come
    // from summary().
    m_clipboard->setText(summary());
    setCopied(true);
    // Each copy schedules its own reset; an earlier one is not pushed back.
    // Bound to this view, so a reset after the page was left does nothing.
    QTimer::singleShot(copiedResetMs, this, [this] { setCopied(false); });
}

void ReportsWorkspaceView::setCopied(bool copied)
{
    // m_copied mirrors the label's visibility, and isCopied() reports it.
    m_copied = copied;
    m_copiedLabel->setVisible(copied);
}

void ReportsWorkspaceView::renderSummary()
{
    setLabelText(m_summaryText, summary());
}

void ReportsWorkspaceView::renderSites()
{
    // For example, 3 rows fix the list at 3 × 26 = 78 px with the no-sites text hidden. With 0
    // rows, the list is hidden at height 0 and the no-sites text shows.
    const int rows = m_siteModel->rowCount();
    m_sitesCard->setStatusColor(rows > 0 ? AppTheme::green() : AppTheme::muted());
    m_noSites->setVisible(rows == 0);
    m_siteList->setVisible(rows > 0);
    // As tall as its rows: the page scrolls as a whole.
    m_siteList->setFixedHeight(rows * SavedNetworkRowDelegate::rowHeight);
}
