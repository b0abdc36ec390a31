/*
 * Builds the Ping & Trace page as one scrolling column: a target card, five figure tiles, an error
 * line and a results card. It then keeps them in step with the ping service and the network
 * monitor. Every changed signal from the service runs render(), which redraws the controls, tiles,
 * error line and results stack from the service's current state. Monitor changes only refresh the
 * gateway shortcut. The page holds just its own target text and chosen mode, and hands them to the
 * service when a ping or trace starts. Selected trace lines go to the injected clipboard.
 */
#include "PingToolView.h"

#include "PingFormat.h"
#include "ReplyListModel.h"
#include "ResultRowDelegates.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/PageHeader.h"
#include "app/ScrollingPage.h"
#include "app/SegmentedControl.h"
#include "app/StatusCard.h"
#include "app/SymbolLabel.h"
#include "app/Symbols.h"
#include "live-state/NetworkMonitor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString traceTitle = QStringLiteral("Trace route");
const QString traceIcon = QStringLiteral("point.topleft.down.curvedto.point.bottomright.up");
const QString repliesTitle = QStringLiteral("Replies");
const QString repliesIcon = QStringLiteral("list.bullet.rectangle");
const QString waitingMessage = QStringLiteral("Waiting for replies…");
const QString helpMessage
    = QStringLiteral("Enter a device address and press Start Ping. Continuous keeps pinging until you press Stop.");

// A list that is as tall as its rows, so the page scrolls as a whole.
void fitHeight(QListView *list)
{
    // Sums each row's own size hint so the list is exactly as tall as all its rows; with zero rows
    // it shrinks to twice the frame width, which is zero for lists from resultList since they have
    // no frame.
    int height = 0;
    const int rows = list->model()->rowCount();
    for (int row = 0; row < rows; ++row)
        height += list->sizeHintForRow(row);
    list->setFixedHeight(height + 2 * list->frameWidth());
}

QListView *resultList(const QString &objectName, QWidget *parent)
{
    // Both scroll bars stay off and fitHeight later fixes the height, so the list never scrolls on
    // its own and the surrounding page does all the scrolling.
    auto *list = new QListView(parent);
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setProperty("plainRows", true);
    return list;
}

} // namespace

PingToolView::PingToolView(PingService *service, NetworkMonitor *monitor,
                           std::shared_ptr<platform::Clipboard> clipboard, QWidget *parent)
    : QWidget(parent), m_service(service), m_monitor(monitor), m_clipboard(std::move(clipboard))
{
    setObjectName(QStringLiteral("pingToolView"));
    QVBoxLayout *column = scrollingPage(this, QStringLiteral("pageContent"), 16);
    column->addWidget(new PageHeader(QStringLiteral("Ping & Trace Route"),
                                     QStringLiteral("Check whether a device is reachable and measure response time.")));
    column->addWidget(buildTargetCard());
    column->addWidget(buildTiles());
    column->addWidget(buildErrorLine());
    column->addWidget(buildResults());
    column->addStretch(1);

    connect(m_service, &PingService::changed, this, &PingToolView::render);
    connect(m_monitor, &NetworkMonitor::changed, this, &PingToolView::renderGateway);
    // Both are also run once here, so the page shows the service's and monitor's present state
    // before any signal arrives.
    render();
    renderGateway();
}

QString PingToolView::target() const
{
    return m_targetField->text();
}

QWidget *PingToolView::buildTargetCard()
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    m_targetField = new QLineEdit(content);
    m_targetField->setObjectName(QStringLiteral("targetField"));
    m_targetField->setPlaceholderText(QStringLiteral("IP address or hostname"));
    m_targetField->setFont(AppTheme::monospacedFont(13));
    m_targetField->setClearButtonEnabled(false);
    // Editing the target only re-enables or disables Start and Trace; it does not touch a ping
    // that is already running.
    connect(m_targetField, &QLineEdit::textChanged, this, &PingToolView::renderControls);
    // Return is not held to the buttons' rule: the service answers any target.
    connect(m_targetField, &QLineEdit::returnPressed, this, &PingToolView::startPing);
    controls->addWidget(m_targetField, 1);

    // The segment labels are the service's raw mode values in allModes() order, so a segment index
    // maps back to a mode through the same list.
    QStringList labels;
    for (PingService::Mode mode : PingService::allModes())
        labels << PingService::rawValue(mode);
    m_modePicker = new SegmentedControl(labels, content);
    m_modePicker->setObjectName(QStringLiteral("modePicker"));
    m_modePicker->setAccessibleName(QStringLiteral("Mode"));
    m_modePicker->setCurrentIndex(int(PingService::allModes().indexOf(m_mode)));
    // An index outside allModes() falls back to continuous through value()'s default argument.
    connect(m_modePicker, &SegmentedControl::activated, this,
            [this](int index) { m_mode = PingService::allModes().value(index, PingService::Mode::continuous); });
    controls->addWidget(m_modePicker);

    m_startButton = new QPushButton(QStringLiteral("Start Ping"), content);
    m_startButton->setObjectName(QStringLiteral("startPingButton"));
    m_startButton->setProperty("prominent", true);
    m_startButton->setAutoDefault(false);
    connect(m_startButton, &QPushButton::clicked, this, &PingToolView::startPing);
    controls->addWidget(m_startButton);

    m_traceButton = new QPushButton(QStringLiteral("Trace Route"), content);
    m_traceButton->setObjectName(QStringLiteral("traceRouteButton"));
    m_traceButton->setAutoDefault(false);
    // Trace passes the raw field text, as ping does, so the service gets it untrimmed even though
    // the buttons' enabling trims it.
    connect(m_traceButton, &QPushButton::clicked, this, [this] { m_service->startTrace(m_targetField->text()); });
    controls->addWidget(m_traceButton);

    m_stopButton = new QPushButton(QStringLiteral("Stop"), content);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setProperty("destructive", true);
    m_stopButton->setProperty(Symbols::propertyName, QStringLiteral("stop.fill"));
    m_stopButton->setIcon(Symbols::icon(QStringLiteral("stop.fill"), Qt::white, 14));
    m_stopButton->setAutoDefault(false);
    // Escape presses Stop anywhere on the page while it is shown.
    auto *cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QShortcut::activated, this, [this] {
        // renderControls shows Stop only while running, so this check keeps Escape from doing
        // anything when no ping or trace is active.
        if (m_stopButton->isVisible())
            m_stopButton->click();
    });
    // Stop goes straight to the service; the page learns the outcome only through the service's
    // changed signal.
    connect(m_stopButton, &QPushButton::clicked, m_service, &PingService::stop);
    controls->addWidget(m_stopButton);
    rows->addLayout(controls);

    auto *note = new QHBoxLayout;
    m_gatewayButton = new QPushButton(content);
    m_gatewayButton->setObjectName(QStringLiteral("gatewayButton"));
    m_gatewayButton->setProperty("flat", true);
    m_gatewayButton->setAutoDefault(false);
    m_gatewayButton->setCursor(Qt::PointingHandCursor);
    m_gatewayButton->setProperty("link", true);
    connect(m_gatewayButton, &QPushButton::clicked, this, [this] {
        // The gateway is read again at click time and nothing happens if it is gone. Setting the
        // text fires textChanged, which enables Start and Trace.
        if (m_monitor->gateway())
            m_targetField->setText(*m_monitor->gateway());
    });
    note->addWidget(m_gatewayButton);
    note->addStretch(1);
    QLabel *caption = plainLabel(QStringLiteral("Read-only · does not change network settings"), AppTheme::font(11),
                                 QStringLiteral("muted"), content);
    caption->setObjectName(QStringLiteral("readOnlyCaption"));
    note->addWidget(caption);
    rows->addLayout(note);

    // The whole control block becomes the Target card's content, and render() switches that card
    // between blue while running and muted otherwise.
    m_targetCard = new StatusCard(QStringLiteral("Target"), QStringLiteral("scope"), AppTheme::muted(), content, this);
    m_targetCard->setObjectName(QStringLiteral("targetCard"));
    return m_targetCard;
}

StatusCard *PingToolView::tile(const QString &objectName, const QString &title, const QString &icon)
{
    // Each tile's content is a single bold label that starts as the absent dash. render() casts
    // the card's content back to QLabel, so the content has to stay a QLabel.
    QFont font = AppTheme::font(18, QFont::Bold);
    // Asks for Inter first and falls back to DejaVu Sans where Inter is not installed.
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    QLabel *value = plainLabel(PingFormat::absent, font);
    value->setObjectName(QStringLiteral("tileValue"));
    value->setWordWrap(false);
    auto *card = new StatusCard(title, icon, AppTheme::muted(), value, this);
    card->setObjectName(objectName);
    card->setMinimumWidth(120);
    return card;
}

QWidget *PingToolView::buildTiles()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_statusTile = tile(QStringLiteral("statusTile"), QStringLiteral("Status"), QStringLiteral("wave.3.right"));
    m_averageTile = tile(QStringLiteral("averageTile"), QStringLiteral("Average"), QStringLiteral("timer"));
    m_minimumTile = tile(QStringLiteral("minimumTile"), QStringLiteral("Minimum"), QStringLiteral("arrow.down"));
    m_maximumTile = tile(QStringLiteral("maximumTile"), QStringLiteral("Maximum"), QStringLiteral("arrow.up"));
    m_lossTile = tile(QStringLiteral("lossTile"), QStringLiteral("Packet loss"), QStringLiteral("exclamationmark.triangle"));
    // Equal stretch of 1 shares the spare width evenly among the five tiles.
    for (StatusCard *card : {m_statusTile, m_averageTile, m_minimumTile, m_maximumTile, m_lossTile})
        layout->addWidget(card, 1);
    return row;
}

QWidget *PingToolView::buildErrorLine()
{
    // The line starts empty; render() shows or hides it from the service's error message and
    // writes the text into the inner label kept in m_errorText.
    auto *line = new IconLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), AppTheme::font(12), this);
    line->setTone(QStringLiteral("orange"));
    line->setWordWrap(true);
    m_errorLine = line;
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorText = line->textLabel();
    m_errorText->setObjectName(QStringLiteral("errorText"));
    // Selectable so the error message can be copied by hand.
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return m_errorLine;
}

QWidget *PingToolView::buildResults()
{
    // The stack holds three pages in this order: the help or waiting message, the replies block
    // with its counts header, and the trace list. showResultsPage picks one of them.
    m_resultsStack = new QStackedWidget;
    m_resultsStack->setObjectName(QStringLiteral("resultsStack"));

    m_emptyMessage = plainLabel(helpMessage, AppTheme::bodyFont(), QStringLiteral("muted"), m_resultsStack);
    m_emptyMessage->setObjectName(QStringLiteral("emptyMessage"));
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    m_emptyMessage->setWordWrap(true);
    m_emptyMessage->setMinimumHeight(120);
    m_resultsStack->addWidget(m_emptyMessage);

    auto *replies = new QWidget(m_resultsStack);
    auto *repliesLayout = new QVBoxLayout(replies);
    repliesLayout->setContentsMargins(0, 0, 0, 0);
    repliesLayout->setSpacing(6);
    auto *header = new QHBoxLayout;
    m_repliesCounts = plainLabel(QString(), AppTheme::font(11), QStringLiteral("muted"), replies);
    m_repliesCounts->setObjectName(QStringLiteral("repliesCounts"));
    QLabel *newest = plainLabel(QStringLiteral("Newest first"), AppTheme::font(11), QStringLiteral("muted"), replies);
    newest->setObjectName(QStringLiteral("newestFirst"));
    header->addWidget(m_repliesCounts);
    header->addStretch(1);
    header->addWidget(newest);
    repliesLayout->addLayout(header);
    // The replies model is parented to the view and refilled from the service's samples on each
    // render that shows replies.
    m_replies = new ReplyListModel(this);
    m_repliesList = resultList(QStringLiteral("repliesList"), replies);
    m_repliesList->setModel(m_replies);
    m_repliesList->setItemDelegate(new ReplyRowDelegate(m_repliesList));
    // Replies are display-only: they take no selection and no focus.
    m_repliesList->setSelectionMode(QAbstractItemView::NoSelection);
    m_repliesList->setFocusPolicy(Qt::NoFocus);
    repliesLayout->addWidget(m_repliesList);
    m_resultsStack->addWidget(replies);

    m_traceLines = new QStringListModel(this);
    m_traceList = resultList(QStringLiteral("traceList"), m_resultsStack);
    m_traceList->setModel(m_traceLines);
    m_traceList->setItemDelegate(new TraceLineDelegate(m_traceList));
    // Lines can be selected and copied.
    m_traceList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_traceList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The Copy action is both a context-menu entry and the platform copy shortcut, and the
    // shortcut is active only while the trace list has focus.
    auto *copy = new QAction(QStringLiteral("Copy"), m_traceList);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &PingToolView::copySelectedTraceLines);
    m_traceList->addAction(copy);
    m_resultsStack->addWidget(m_traceList);

    // Title and icon start as Replies; render() switches them to Trace route whenever trace lines
    // exist.
    m_resultsCard = new StatusCard(repliesTitle, repliesIcon, AppTheme::muted(), m_resultsStack, this);
    m_resultsCard->setObjectName(QStringLiteral("resultsCard"));
    return m_resultsCard;
}

void PingToolView::showResultsPage(QWidget *page)
{
    // Only the page shown counts towards the height.
    for (int i = 0; i < m_resultsStack->count(); ++i) {
        QWidget *candidate = m_resultsStack->widget(i);
        // The stack's size hint skips pages whose policy is Ignored. Without this, a long trace
        // list would keep the card tall after switching back to the short message.
        candidate->setSizePolicy(QSizePolicy::Preferred, candidate == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_resultsStack->setCurrentWidget(page);
    // Makes the enclosing layout ask again for the stack's size hint now that the policies have
    // changed.
    m_resultsStack->updateGeometry();
}

void PingToolView::startPing()
{
    // Uses the mode last picked in the segmented control, kept in m_mode rather than read from the
    // widget.
    m_service->start(m_targetField->text(), m_mode);
}

void PingToolView::copySelectedTraceLines()
{
    // selectedRows follows selection order, not row order, so the rows are sorted to copy lines
    // top to bottom. With nothing selected or no clipboard, nothing happens.
    QModelIndexList selected = m_traceList->selectionModel()->selectedRows();
    if (selected.isEmpty() || !m_clipboard)
        return;
    std::sort(selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex &index : selected)
        lines << index.data().toString();
    // Lines are joined with newlines and end without a trailing newline.
    m_clipboard->setText(lines.join(QLatin1Char('\n')));
}

void PingToolView::renderControls()
{
    // Start and Trace hide while running and Stop shows only then, so just one set is visible.
    // Start and Trace also need a target that is more than whitespace, and the mode is locked
    // while running.
    const bool running = m_service->isRunning();
    const bool hasTarget = !m_targetField->text().trimmed().isEmpty();
    m_modePicker->setEnabled(!running);
    m_startButton->setVisible(!running);
    m_traceButton->setVisible(!running);
    m_startButton->setEnabled(hasTarget);
    m_traceButton->setEnabled(hasTarget);
    m_stopButton->setVisible(running);
}

void PingToolView::renderGateway()
{
    // The button hides when the monitor knows no gateway, and its text is rewritten only when one
    // exists. A gateway G reads "Use Gateway · G".
    const std::optional<QString> &gateway = m_monitor->gateway();
    m_gatewayButton->setVisible(gateway.has_value());
    if (gateway)
        m_gatewayButton->setText(QStringLiteral("Use Gateway · ") + *gateway);
}

void PingToolView::render()
{
    // Each call reads all state from the service again and redraws every part of the page.
    const bool running = m_service->isRunning();
    const QList<PingSample> &samples = m_service->samples();
    const QStringList &traceLines = m_service->traceLines();

    renderControls();
    m_targetCard->setStatusColor(running ? AppTheme::blue() : AppTheme::muted());

    // Tiles: a fixed colour first, then muted for no value, green when good.
    std::optional<double> minimum;
    std::optional<double> maximum;
    // Only samples that carry a latency count. Latencies 12, none, 8 give minimum 8 and maximum
    // 12; if every probe was lost, both stay absent and show the dash.
    for (const PingSample &sample : samples) {
        if (!sample.latencyMilliseconds)
            continue;
        const double value = *sample.latencyMilliseconds;
        minimum = minimum ? std::min(*minimum, value) : value;
        maximum = maximum ? std::max(*maximum, value) : value;
    }
    // Without a fixed colour, a tile's colour comes from comparing its text to the absent dash.
    // Any value shown as the dash reads muted before good or bad is considered.
    const auto show = [](StatusCard *card, const QString &value, std::optional<QColor> fixed, bool good) {
        static_cast<QLabel *>(card->content())->setText(value);
        QColor colour;
        if (fixed)
            colour = *fixed;
        else if (value == PingFormat::absent)
            colour = AppTheme::muted();
        else
            colour = good ? AppTheme::green() : AppTheme::orange();
        card->setStatusColor(colour);
    };
    std::optional<QColor> statusColour;
    // Status is blue while running and muted before any ping or trace has produced output.
    // Otherwise it has no fixed colour and, being passed good, turns green unless its text is the
    // dash.
    if (running)
        statusColour = AppTheme::blue();
    else if (samples.isEmpty() && traceLines.isEmpty())
        statusColour = AppTheme::muted();
    show(m_statusTile, m_service->status(), statusColour, true);
    show(m_averageTile, PingFormat::latency(m_service->averageLatency()), std::nullopt, true);
    show(m_minimumTile, PingFormat::latency(minimum), std::nullopt, true);
    show(m_maximumTile, PingFormat::latency(maximum), std::nullopt, true);
    const std::optional<double> loss = m_service->packetLoss();
    // Loss counts as good when unknown or exactly zero. 0.5% turns the tile orange, while unknown
    // shows the dash and so goes muted.
    show(m_lossTile, PingFormat::loss(loss), std::nullopt, !loss || *loss == 0);

    const std::optional<QString> &error = m_service->errorMessage();
    // The line shows whenever the service holds a message, even an empty one, and its text is
    // cleared when there is none.
    m_errorLine->setVisible(error.has_value());
    m_errorText->setText(error.value_or(QString()));

    // Trace output wins over samples: any trace lines switch the card to the trace list, even if
    // ping samples also exist.
    const bool tracing = !traceLines.isEmpty();
    m_resultsCard->setTitle(tracing ? traceTitle : repliesTitle);
    m_resultsCard->setIcon(tracing ? traceIcon : repliesIcon);
    if (tracing) {
        // The model is reset only when the lines differ, so the user's selection survives renders
        // that bring no new lines.
        if (m_traceLines->stringList() != traceLines)
            m_traceLines->setStringList(traceLines);
        // Height is refitted after the model changes, so new rows appear without an inner scroll
        // bar.
        fitHeight(m_traceList);
        showResultsPage(m_traceList);
    } else if (samples.isEmpty()) {
        // Clearing the trace model while another page is shown drops stale lines and their
        // selection.
        m_traceLines->setStringList({});
        m_emptyMessage->setText(running ? waitingMessage : helpMessage);
        showResultsPage(m_emptyMessage);
    } else {
        m_traceLines->setStringList({});
        // Lost is clamped at zero, so a received count above sent never shows a negative. Sent 10
        // and received 7 read "Lost 3".
        const qint64 lost = std::max<qint64>(0, m_service->sent() - m_service->received());
        m_repliesCounts->setText(QStringLiteral("Sent %1 · Received %2 · Lost %3")
                                     .arg(m_service->sent())
                                     .arg(m_service->received())
                                     .arg(lost));
        m_replies->setSamples(samples);
        fitHeight(m_repliesList);
        // The replies page is the list's parent widget, the block with the counts header, not the
        // list itself.
        showResultsPage(m_repliesList->parentWidget());
    }
}
