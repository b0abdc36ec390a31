/*
 * Shows the devices of the running rescue from a lease watcher. The constructor builds a stack of
 * four parts: a waiting block, a list of lease rows, an orange reconnect hint, and a "last
 * checked" line under a divider. It then connects the watcher's leasesChanged signal to render().
 * render() copies the watcher's leases into the list model and decides which parts are visible.
 * The row delegate's open button and the list's context menu hand their work to the injected URL
 * opener and clipboard, so the panel itself never touches the platform.
 */
#include "rescue/views/RescueDevicesPanel.h"

#include "app/AppTheme.h"
#include "app/BusyIndicator.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/TimeText.h"
#include "platform/Clipboard.h"
#include "platform/UrlOpener.h"
#include "rescue/RescueLeaseWatcher.h"
#include "rescue/views/RescueLeaseDelegate.h"
#include "rescue/views/RescueLeaseListModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QVBoxLayout>

// The model and delegate are parented to the panel, so they live exactly as long as it does; the
// watcher is only borrowed and must outlive the panel.
RescueDevicesPanel::RescueDevicesPanel(RescueLeaseWatcher *watcher, std::shared_ptr<platform::UrlOpener> urlOpener,
                                       std::shared_ptr<platform::Clipboard> clipboard, QWidget *parent)
    : QWidget(parent),
      m_watcher(watcher),
      m_urlOpener(std::move(urlOpener)),
      m_clipboard(std::move(clipboard)),
      m_model(new RescueLeaseListModel(this)),
      m_delegate(new RescueLeaseDelegate(this))
{
    setObjectName(QStringLiteral("devicesPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The waiting block is a busy spinner beside a title and wrapped advice text, shown only while
    // the model has no rows.
    m_waiting = new QWidget(this);
    m_waiting->setObjectName(QStringLiteral("waitingBlock"));
    auto *waitingRow = new QHBoxLayout(m_waiting);
    waitingRow->setContentsMargins(0, 0, 0, 0);
    waitingRow->setSpacing(10);
    waitingRow->addWidget(new BusyIndicator(16, m_waiting), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = plainLabel(waitingTitle, AppTheme::font(13, QFont::Medium), QString(), m_waiting);
    title->setObjectName(QStringLiteral("waitingTitle"));
    QLabel *advice = plainLabel(waitingAdvice, AppTheme::calloutFont(), QStringLiteral("muted"), m_waiting);
    advice->setObjectName(QStringLiteral("waitingAdvice"));
    advice->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(advice);
    waitingRow->addLayout(texts, 1);
    column->addWidget(m_waiting);

    // With both scroll bars off and render() fixing the height to rows × rowHeight, the list
    // always grows to show every row instead of scrolling; uniform sizes hold because the
    // delegate's sizeHint returns the same height for every row.
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("leaseList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setProperty("plainRows", true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The custom policy makes right-clicks arrive at showMenu with a position in viewport
    // coordinates.
    connect(m_list, &QWidget::customContextMenuRequested, this, &RescueDevicesPanel::showMenu);
    connect(m_delegate, &RescueLeaseDelegate::openRequested, this, [this](const QUrl &url) {
        // A browser that cannot be opened is not reported.
        m_urlOpener->open(url);
    });
    column->addWidget(m_list);

    m_hint = new IconLabel(QStringLiteral("info.circle"), reconnectHint, AppTheme::calloutFont(), this);
    m_hint->setObjectName(QStringLiteral("reconnectHint"));
    m_hint->setTone(QStringLiteral("orange"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    m_divider = new QFrame(this);
    m_divider->setObjectName(QStringLiteral("checkedDivider"));
    m_divider->setProperty("divider", true);
    column->addWidget(m_divider);
    m_checked = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("muted"), this);
    m_checked->setObjectName(QStringLiteral("lastChecked"));
    column->addWidget(m_checked);

    // Calling render() once here shows the watcher's current state before its first change signal.
    connect(m_watcher, &RescueLeaseWatcher::leasesChanged, this, &RescueDevicesPanel::render);
    render();
}

void RescueDevicesPanel::render()
{
    // setLeases keeps unchanged rows rather than resetting, so this can run on every poll.
    m_model->setLeases(m_watcher->leases());
    const bool empty = m_model->rowCount() == 0;
    m_waiting->setVisible(empty);
    m_list->setVisible(!empty);
    // Zero leases give a height of 0 while the list is hidden; three leases give 3 × 36 = 108
    // pixels.
    m_list->setFixedHeight(m_model->rowCount() * RescueLeaseDelegate::rowHeight);
    m_hint->setVisible(m_model->anyNeedsReconnect());
    // Without a check time, the divider and label are hidden and the text is cleared, so stale
    // text never reappears.
    const std::optional<QDateTime> checked = m_watcher->lastChecked();
    m_divider->setVisible(checked.has_value());
    m_checked->setVisible(checked.has_value());
    m_checked->setText(checked ? QStringLiteral("Checking every few seconds · last checked ")
                                     + TimeText::timeOfDay(checked->toLocalTime())
                               : QString());
}

// A right-click below the last row gives an invalid index, and no menu appears.
void RescueDevicesPanel::showMenu(const QPoint &at)
{
    const QModelIndex index = m_list->indexAt(at);
    if (!index.isValid())
        return;
    QMenu menu(this);
    // The address and MAC are captured by value when the menu opens, so the actions copy what the
    // row showed at that moment even if the model changes while the menu is up.
    const QString address = index.data(RescueLeaseListModel::AddressRole).toString();
    menu.addAction(QStringLiteral("Copy IP Address"), this, [this, address] { m_clipboard->setText(address); });
    // The MAC action is offered only when a real MAC exists, because MACRole otherwise returns the
    // "Unavailable" placeholder.
    if (index.data(RescueLeaseListModel::HasMACRole).toBool()) {
        const QString mac = index.data(RescueLeaseListModel::MACRole).toString();
        menu.addAction(QStringLiteral("Copy MAC Address"), this, [this, mac] { m_clipboard->setText(mac); });
    }
    menu.exec(m_list->viewport()->mapToGlobal(at));
}
