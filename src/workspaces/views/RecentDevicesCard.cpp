/*
 * Shows up to shownDevices scanned devices inside a status card, or a prompt to scan when the
 * scanner holds none. The constructor builds the empty state, the fixed set of rows and the "View
 * all" link once. render, which runs at construction and on each devicesChanged, only fills, shows
 * and hides those widgets, so no row widget is created or destroyed after setup. rows() and
 * isEmptyStateShown() read back what render left visible.
 */
#include "workspaces/views/RecentDevicesCard.h"

#include "app/AppTheme.h"
#include "app/Labels.h"
#include "app/StatusCard.h"
#include "app/SymbolLabel.h"
#include "discovery/NetworkScanner.h"
#include "workspaces/OverviewText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RecentDevicesCard::RecentDevicesCard(NetworkScanner *scanner, std::function<void()> openDiscover, QWidget *parent)
    : QWidget(parent), m_scanner(scanner)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Built without a parent and handed to the StatusCard at the end as its body.
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_emptyState = new QWidget(content);
    m_emptyState->setObjectName(QStringLiteral("recentDevicesEmpty"));
    m_emptyState->setMinimumHeight(116);
    auto *empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(9);
    empty->addWidget(plainLabel(tr("No devices scanned in this session"), AppTheme::font(14, QFont::Medium), QString(),
                                m_emptyState));
    QLabel *hint = plainLabel(tr("Choose a network and range in Discover to build a live device list."),
                              AppTheme::font(12), QStringLiteral("muted"), m_emptyState);
    hint->setWordWrap(true);
    empty->addWidget(hint);
    m_openDiscover = new QPushButton(tr("Open Discover"), m_emptyState);
    m_openDiscover->setObjectName(QStringLiteral("openDiscover"));
    m_openDiscover->setProperty("controlSize", QStringLiteral("small"));
    m_openDiscover->setAutoDefault(false);
    empty->addWidget(m_openDiscover, 0, Qt::AlignLeft);
    empty->addStretch(1);
    stack->addWidget(m_emptyState);

    // Exactly shownDevices rows are made up front; render hides the rows beyond the current device
    // count.
    for (int i = 0; i < shownDevices; ++i) {
        m_rows.append(makeRow(content));
        stack->addWidget(m_rows.last().widget);
    }
    m_viewAll = new QPushButton(content);
    m_viewAll->setObjectName(QStringLiteral("viewAllDevices"));
    m_viewAll->setProperty("flat", true);
    m_viewAll->setProperty("link", true);
    m_viewAll->setCursor(Qt::PointingHandCursor);
    m_viewAll->setAutoDefault(false);
    stack->addSpacing(4);
    stack->addWidget(m_viewAll, 0, Qt::AlignLeft);

    m_card = new StatusCard(QStringLiteral("Recent devices"), QStringLiteral("desktopcomputer"), AppTheme::muted(),
                            content, this);
    m_card->setObjectName(QStringLiteral("recentDevicesCard"));
    outer->addWidget(m_card);

    // Both the prompt's button and the "View all" link run the same openDiscover callback.
    connect(m_openDiscover, &QPushButton::clicked, this, openDiscover);
    connect(m_viewAll, &QPushButton::clicked, this, openDiscover);
    connect(m_scanner, &NetworkScanner::devicesChanged, this, &RecentDevicesCard::render);
    render();
}

RecentDevicesCard::Row RecentDevicesCard::makeRow(QWidget *parent)
{
    Row row;
    row.widget = new QWidget(parent);
    row.widget->setObjectName(QStringLiteral("recentDeviceRow"));
    auto *line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    line->addWidget(new SymbolLabel(QStringLiteral("desktopcomputer"), 14, AppTheme::blue(), row.widget));
    row.name = plainLabel(QString(), AppTheme::font(13, QFont::Medium), QString(), row.widget);
    row.name->setMinimumWidth(1);
    line->addWidget(row.name, 1);
    row.manufacturer = plainLabel(QString(), AppTheme::font(12), QStringLiteral("muted"), row.widget);
    row.manufacturer->setMinimumWidth(1);
    line->addWidget(row.manufacturer);
    row.address = plainLabel(QString(), AppTheme::monospacedFont(12), QString(), row.widget);
    row.address->setFixedWidth(110);
    row.address->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(row.address);
    return row;
}

void RecentDevicesCard::render()
{
    const QList<ScannedDevice> &devices = m_scanner->devices();
    // The card's dot turns green as soon as one device exists and stays muted otherwise.
    m_card->setStatusColor(devices.isEmpty() ? AppTheme::muted() : AppTheme::green());
    m_emptyState->setVisible(devices.isEmpty());
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        // With 3 devices, for example, rows 0 to 2 are filled and shown, while rows 3 and 4 are
        // hidden and keep their old texts. rows() never reports those texts because it reads only
        // visible rows.
        row.widget->setVisible(i < devices.size());
        if (i >= devices.size())
            continue;
        const ScannedDevice &device = devices[i];
        setLabelText(row.name, OverviewText::deviceName(device));
        setLabelText(row.manufacturer, OverviewText::deviceManufacturer(device));
        setLabelText(row.address, device.address);
    }
    // The link appears only when devices outnumber the rows: 5 devices show no link, 6 show it.
    // Its text is still updated while it is hidden.
    m_viewAll->setVisible(devices.size() > shownDevices);
    m_viewAll->setText(OverviewText::viewAllText(devices.size()));
}

bool RecentDevicesCard::isEmptyStateShown() const
{
    // isVisibleTo(this) judges visibility relative to this widget, so the answer holds even while
    // the page itself is off screen.
    return m_emptyState->isVisibleTo(this);
}

QList<QStringList> RecentDevicesCard::rows() const
{
    QList<QStringList> list;
    for (const Row &row : m_rows) {
        // Visibility relative to this widget marks which rows render filled, so hidden rows with
        // stale text are skipped.
        if (row.widget->isVisibleTo(this))
            list.append({row.name->text(), row.manufacturer->text(), row.address->text()});
    }
    return list;
}
