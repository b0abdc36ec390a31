/*
 * Builds the navigation column, with a brand header, a list with one row per app section, and a
 * footer holding connection status, a review notice and a feedback button. The casts between row
 * number and section assume that row i holds the section whose integer value is i. A user row
 * change updates m_selection and emits selectionChanged, while setSelection moves the row with
 * signals blocked so it never echoes back. The status dot and text are recomputed from the monitor
 * on each changed signal.
 */
#include "Sidebar.h"

#include "AppTheme.h"
#include "live-state/NetworkMonitor.h"
#include "StatusDot.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

Sidebar::Sidebar(AppSection selection, NetworkMonitor *monitor, QWidget *parent)
    : QWidget(parent), m_selection(selection), m_monitor(monitor)
{
    setObjectName(QStringLiteral("sidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Brand header.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(15, 48, 15, 14);
    header->setSpacing(9);
    auto *brandIcon = new SymbolLabel(QStringLiteral("cable.connector.horizontal"), 17, AppTheme::blue(), this);
    brandIcon->setObjectName(QStringLiteral("brandIcon"));
    auto *brand = new QLabel(QStringLiteral("Sonvale"), this);
    brand->setFont(AppTheme::font(15, QFont::DemiBold));
    header->addWidget(brandIcon);
    header->addWidget(brand);
    header->addStretch(1);
    layout->addLayout(header);

    // Section list.
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("sectionList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setIconSize(QSize(16, 16));
    m_list->setFont(AppTheme::font(13, QFont::Medium));
    // The item text colour is taken from the theme once, here, and selected rows draw white text
    // over a faint light overlay.
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent; outline: none; padding: 0 8px; }"
        "QListWidget::item { padding: 5px 6px; border-radius: 6px; color: %1; }"
        "QListWidget::item:selected { background: rgba(255, 255, 255, 28); color: white; }"
        "QListWidget::item:hover:!selected { background: rgba(255, 255, 255, 12); }")
                              .arg(AppTheme::css(AppTheme::foreground())));
    // The row casts below hold only if allCases lists the sections in their integer order.
    for (AppSection section : AppSections::allCases()) {
        auto *item = new QListWidgetItem(Symbols::icon(AppSections::icon(section), AppTheme::blue()),
                                         AppSections::title(section), m_list);
        item->setData(sectionRole, static_cast<int>(section));
        item->setData(symbolRole, AppSections::icon(section));
    }
    // The row is set before the handlers are connected, so this initial choice emits nothing.
    m_list->setCurrentRow(static_cast<int>(selection));
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // A negative row means the list lost its current item, so the stored section is restored
        // at once.
        if (row < 0) {
            // There is always exactly one selected row.
            m_list->setCurrentRow(static_cast<int>(m_selection));
            return;
        }
        const auto section = static_cast<AppSection>(row);
        // An equal section returns early, so reselection, including the restore above, emits
        // nothing.
        if (section == m_selection)
            return;
        m_selection = section;
        emit selectionChanged(section);
    });
    // A control-click or a click on empty space would clear the highlight.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // Reselecting the stored row brings back the visible highlight even when the current row
        // did not change.
        if (m_list->selectedItems().isEmpty())
            m_list->item(static_cast<int>(m_selection))->setSelected(true);
    });
    layout->addWidget(m_list, 1);

    // Footer.
    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(15, 15, 15, 15);
    footer->setSpacing(7);
    const QFont caption = AppTheme::font(10); // the caption text style

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(7);
    m_dot = new StatusDot(AppTheme::muted(), 7, this);
    m_dot->setObjectName(QStringLiteral("statusDot"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setFont(caption);
    statusRow->addWidget(m_dot);
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    footer->addLayout(statusRow);

    auto *reviewRow = new QHBoxLayout;
    reviewRow->setSpacing(5);
    reviewRow->addWidget(new SymbolLabel(QStringLiteral("checkmark.shield"), 12, AppTheme::muted(), this));
    auto *review = new QLabel(QStringLiteral("Changes require review"), this);
    review->setFont(caption);
    review->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::muted())));
    reviewRow->addWidget(review);
    reviewRow->addStretch(1);
    footer->addLayout(reviewRow);

    auto *feedback = new QPushButton(Symbols::icon(QStringLiteral("envelope"), AppTheme::muted(), 12),
                                     QStringLiteral("Send Feedback"), this);
    feedback->setObjectName(QStringLiteral("feedbackButton"));
    feedback->setProperty(Symbols::propertyName, QStringLiteral("envelope"));
    feedback->setFlat(true);
    feedback->setProperty("flat", true);
    feedback->setFont(caption);
    feedback->setCursor(Qt::PointingHandCursor);
    feedback->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::muted())));
    feedback->setToolTip(QStringLiteral("Email a bug report or idea, with your app and macOS version filled in"));
    // The click is only forwarded as feedbackRequested, and the sidebar sends no mail itself.
    connect(feedback, &QPushButton::clicked, this, &Sidebar::feedbackRequested);
    footer->addWidget(feedback, 0, Qt::AlignLeft);
    layout->addLayout(footer);

    // With no monitor, the footer shows the offline text in the muted colour.
    if (m_monitor)
        connect(m_monitor, &NetworkMonitor::changed, this, &Sidebar::updateStatus);
    // This first call fills the footer before any change arrives.
    updateStatus();
}

void Sidebar::setSelection(AppSection section)
{
    if (section == m_selection)
        return;
    m_selection = section;
    // The blocker silences the list while the row moves in code, so neither handler runs and
    // nothing is reported as a user choice.
    const QSignalBlocker blocker(m_list);
    m_list->setCurrentRow(static_cast<int>(section));
}

QColor Sidebar::connectionColour() const
{
    // Without a monitor, active stays empty, so the dereferences below run only when m_monitor
    // exists.
    const auto active = m_monitor ? m_monitor->activeInterface() : std::nullopt;
    if (!active)
        return AppTheme::muted();
    // The dot is green when the active interface is the primary one, orange when another is
    // active, and muted when none is; active en5 with primary en0 gives orange.
    if (m_monitor->primaryInterface() && *m_monitor->primaryInterface() == active->name)
        return AppTheme::green();
    return AppTheme::orange();
}

QString Sidebar::statusText() const
{
    return m_status->text();
}

void Sidebar::updateStatus()
{
    const QColor colour = connectionColour();
    const ConnectionState state = m_monitor ? m_monitor->connectionState() : ConnectionState::offline;
    m_dot->setColour(colour);
    m_status->setText(connectionStateText(state));
    // The status text takes the same colour as the dot.
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(colour)));
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The whole rect is filled with the theme's sidebar colour on every paint, which gives the
    // list's transparent background something to show.
    painter.fillRect(rect(), AppTheme::sidebar());
}
