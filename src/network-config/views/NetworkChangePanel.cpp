/*
 * Shows a change in progress, optionally the outcome of the last change, and a list of services
 * whose earlier settings can be restored. The panel re-renders on four configurator signals;
 * render() sets which lines show, the list height and the margins. The list's model follows the
 * configurator, and the delegate paints each row and tracks presses itself. A release on the same
 * row's button emits restoreRequested, which is wired to the configurator's
 * restorePreviousSettings. The rounded fill is painted only while busy or when snapshots exist, so
 * an error or status shown alone has no fill.
 */
#include "network-config/views/NetworkChangePanel.h"

#include "app/AppTheme.h"
#include "app/BusyIndicator.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/Symbols.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/views/RollbackListModel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Each row is rowHeight of content plus rowGap below it; sizeHint, buttonRect and the list height
// in render() all depend on this split.
constexpr int rowHeight = 40;
constexpr int rowGap = 10;
constexpr int iconSize = 16;
} // namespace

RollbackRowDelegate::RollbackRowDelegate(NetworkConfigurator *configurator, QObject *parent)
    : QStyledItemDelegate(parent), m_configurator(configurator)
{
}

QString RollbackRowDelegate::buttonTitle()
{
    return tr("Restore Original");
}

QRect RollbackRowDelegate::buttonRect(const QRect &row)
{
    // The button is the title's width plus 26 px of padding and 22 px tall; a title 110 px wide
    // gives a button 136 px wide.
    const int width = QFontMetrics(AppTheme::bodyFont()).horizontalAdvance(buttonTitle()) + 26;
    // The gap is stripped first so the button centres on the visible row, and the +1 makes its
    // right edge equal the content's right edge.
    const QRect content = row.adjusted(0, 0, 0, -rowGap);
    return QRect(content.right() - width + 1, content.center().y() - 11, width, 22);
}

QSize RollbackRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height must match what render() assumes per row, or the fixed list height would cut rows
    // off or leave space.
    return QSize(200, rowHeight + rowGap);
}

void RollbackRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Saving and restoring keeps this row's pen, font and hints from reaching the next row the
    // view paints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(0, 0, 0, -rowGap);
    // buttonRect takes the full rectangle because it strips the gap itself; passing row would
    // strip it twice.
    const QRect button = buttonRect(option.rect);

    painter->setPen(AppTheme::orange());
    painter->setFont(Symbols::font(iconSize));
    const QRect icon(row.left(), row.center().y() - iconSize / 2, iconSize, iconSize);
    painter->drawText(icon, Qt::AlignCenter, Symbols::glyph(index.data(RollbackListModel::symbolRole).toString()));

    // Two lines of plain text, elided before the button.
    const int textLeft = icon.right() + 9;
    // The text stops 8 px before the button; qMax keeps the width from going negative when the row
    // is narrower than the button.
    const int textWidth = qMax(0, button.left() - 8 - textLeft);
    const QFont title = AppTheme::calloutFont(QFont::DemiBold);
    const QFont caption = AppTheme::captionFont();
    const QFontMetrics titleMetrics(title), captionMetrics(caption);
    // The title, a 2 px gap and the caption are centred as one block on the row's middle.
    const int top = row.center().y() - (titleMetrics.height() + 2 + captionMetrics.height()) / 2;
    painter->setFont(title);
    painter->setPen(AppTheme::foreground());
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(RollbackListModel::titleRole).toString(), Qt::ElideRight,
                                              textWidth));
    painter->setFont(caption);
    painter->setPen(AppTheme::muted());
    painter->drawText(QRect(textLeft, top + titleMetrics.height() + 2, textWidth, captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(RollbackListModel::originalRole).toString(), Qt::ElideRight,
                                                textWidth));

    // The bordered button, drawn like the stylesheet's buttons.
    const bool enabled = !m_configurator->isWorking();
    // State_MouseOver covers the whole row, so the cursor is also tested against the button;
    // without a widget the point (-1, -1) matches no button.
    const bool hovered = enabled && (option.state & QStyle::State_MouseOver)
        && button.contains(option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1));
    QPainterPath shape;
    // The half-pixel inset puts the 1 px border on pixel centres so antialiasing keeps it sharp.
    shape.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // White at alpha 36 when hovered, 24 when enabled and 10 while a change runs.
    painter->fillPath(shape, QColor(255, 255, 255, enabled ? (hovered ? 36 : 24) : 10));
    painter->setPen(QPen(AppTheme::border(), 1));
    painter->drawPath(shape);
    painter->setFont(AppTheme::bodyFont());
    painter->setPen(enabled ? AppTheme::foreground() : AppTheme::muted());
    painter->drawText(button, Qt::AlignCenter, buttonTitle());
    painter->restore();
}

bool RollbackRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // Moves and other events return false so the view keeps handling them.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const bool onButton = mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        // A press is remembered only on the button, and returning true then keeps the view from
        // acting on it.
        m_pressed = onButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
        return onButton;
    }
    // Press and release must both fall on the same row's button: a press on row 0 released over
    // row 1's button gives no signal. A model reset in between invalidates the persistent index,
    // so that release does not count either.
    const bool clicked = onButton && m_pressed == index;
    // Cleared on every release so an old press cannot pair with a later release.
    m_pressed = QPersistentModelIndex();
    if (!clicked)
        return false;
    // One change at a time: a press while one runs does nothing.
    if (!m_configurator->isWorking())
        emit restoreRequested(index.data(RollbackListModel::serviceRole).toString());
    // The click is consumed even while a change runs, so it does nothing else in the view.
    return true;
}

NetworkChangePanel::NetworkChangePanel(NetworkConfigurator *configurator, bool showsResult, QWidget *parent)
    : QWidget(parent), m_configurator(configurator), m_showsResult(showsResult)
{
    setObjectName(QStringLiteral("networkChangePanel"));
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(10);

    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("busyRow"));
    auto *busyLayout = new QHBoxLayout(m_busy);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    busyLayout->setSpacing(8);
    busyLayout->addWidget(new BusyIndicator(16, m_busy));
    // The busy row is hidden or shown as a whole by render(), together with its indicator.
    m_busyText = plainLabel(tr("Applying network change… the window stays usable while macOS finishes."),
                            AppTheme::calloutFont(), QStringLiteral("muted"), m_busy);
    m_busyText->setWordWrap(true);
    busyLayout->addWidget(m_busyText, 1);
    m_layout->addWidget(m_busy);

    // The error and status lines are both built once; render() shows at most one and sets its
    // text.
    m_error = new IconLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), AppTheme::calloutFont(), this);
    m_error->setObjectName(QStringLiteral("errorLine"));
    m_error->setTone(QStringLiteral("orange"));
    m_error->setWordWrap(true);
    m_layout->addWidget(m_error);
    m_status = new IconLabel(QStringLiteral("checkmark.circle.fill"), QString(), AppTheme::calloutFont(), this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setTone(QStringLiteral("green"));
    m_status->setWordWrap(true);
    m_layout->addWidget(m_status);

    // The model and the delegate read the same configurator, so the button's enabled look follows
    // isWorking at paint time.
    m_model = new RollbackListModel(configurator, this);
    auto *delegate = new RollbackRowDelegate(configurator, this);
    m_rows = new QListView(this);
    m_rows->setObjectName(QStringLiteral("rollbackRows"));
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(delegate);
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setFocusPolicy(Qt::NoFocus);
    // Mouse tracking gives the rows hover state, which paint uses to light the button.
    m_rows->setMouseTracking(true);
    // Scroll bars are off because render() sizes the list to hold every row.
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->viewport()->setAutoFillBackground(false);
    m_rows->setStyleSheet(QString()); // transparent through the panel's own fill
    m_rows->setAttribute(Qt::WA_TranslucentBackground);
    m_layout->addWidget(m_rows);
    connect(delegate, &RollbackRowDelegate::restoreRequested, m_configurator,
            &NetworkConfigurator::restorePreviousSettings);

    // The model connected to rollbackSnapshotsChanged in its constructor, before these
    // connections, so it has reloaded by the time render() counts its rows.
    for (auto signal : {&NetworkConfigurator::isWorkingChanged, &NetworkConfigurator::errorMessageChanged,
                        &NetworkConfigurator::statusMessageChanged, &NetworkConfigurator::rollbackSnapshotsChanged})
        connect(m_configurator, signal, this, &NetworkChangePanel::render);
    // The first render runs before any signal, so the labels and visibility start in step with the
    // configurator.
    render();
}

QString NetworkChangePanel::outcome() const
{
    // Busy wins even when a result would show; without showsResult only "busy" or "" can come
    // back.
    if (m_configurator->isWorking())
        return QStringLiteral("busy");
    // An error takes precedence over a status when both are set.
    if (m_showsResult && m_configurator->errorMessage())
        return QStringLiteral("error");
    if (m_showsResult && m_configurator->statusMessage())
        return QStringLiteral("status");
    return QString();
}

QString NetworkChangePanel::outcomeText() const
{
    // The texts come from the labels render() filled, so they match what is on screen.
    const QString shown = outcome();
    if (shown == QLatin1String("busy"))
        return m_busyText->text();
    if (shown == QLatin1String("error"))
        return m_error->text();
    if (shown == QLatin1String("status"))
        return m_status->text();
    return QString();
}

bool NetworkChangePanel::isFilled() const
{
    // Unlike outcome(), an error or status alone does not count here.
    return m_configurator->isWorking() || !m_configurator->rollbackSnapshots().isEmpty();
}

QRect NetworkChangePanel::restoreButtonRect(int row) const
{
    // visualRect is in viewport coordinates, and buttonRect keeps them, so the result can be used
    // against the viewport directly.
    return RollbackRowDelegate::buttonRect(m_rows->visualRect(m_model->index(row)));
}

void NetworkChangePanel::render()
{
    const QString shown = outcome();
    // At most one of the three lines is visible.
    m_busy->setVisible(shown == QLatin1String("busy"));
    m_error->setVisible(shown == QLatin1String("error"));
    m_status->setVisible(shown == QLatin1String("status"));
    // Texts are set only for the shown line; a hidden line keeps its last text.
    if (shown == QLatin1String("error"))
        m_error->setText(*m_configurator->errorMessage());
    if (shown == QLatin1String("status"))
        m_status->setText(*m_configurator->statusMessage());

    const int rows = m_model->rowCount();
    m_rows->setVisible(rows > 0);
    // Every row shows; the view never scrolls. The last row needs no gap.
    m_rows->setFixedHeight(qMax(0, rows * (rowHeight + rowGap) - rowGap));
    // A change of isWorking alters the button's look without touching the model, so the rows are
    // repainted here.
    m_rows->viewport()->update();

    const bool anything = !shown.isEmpty() || rows > 0;
    // The 14 px padding applies only when something shows, so an empty panel adds no margins to
    // its parent's layout.
    const int padding = anything ? 14 : 0;
    m_layout->setContentsMargins(padding, padding, padding, padding);
    // Without a parent, showing would make it a window of its own.
    if (parentWidget())
        setVisible(anything);
    // Repaints the panel's fill, which can change while the visibility stays the same.
    update();
}

void NetworkChangePanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A panel built without a parent skipped setVisible in render(), so it renders again once it
    // is given a parent.
    if (event->type() == QEvent::ParentChange)
        render();
}

void NetworkChangePanel::paintEvent(QPaintEvent *)
{
    // Nothing is painted when not filled, leaving the panel transparent.
    if (!isFilled())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, AppTheme::panel());
}
