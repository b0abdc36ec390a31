/*
 * Builds the free-address card: a header with the count, advice and "Copy List" button, then a
 * divider, then an AddressGrid that lays the model's addresses out as wrapping cells. The grid and
 * the panel both listen to the model's insert, remove and reset signals. The grid recomputes its
 * cells and fixed height; the panel updates the count and hides the divider and grid while the
 * model is empty. Both copy paths, the whole list or the grid's selection, put one address per
 * line on the shared clipboard.
 */
#include "AvailableAddressesPanel.h"

#include "AvailableAddressesModel.h"
#include "CopyAction.h"
#include "DeviceDetails.h"
#include "Shown.h"

#include "app/AppTheme.h"
#include "app/Labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A grid row is the height of the same 12-point monospaced font the model gives its cells, plus
// rowSpacing as the gap between rows.
int rowHeight()
{
    return QFontMetrics(AppTheme::monospacedFont(12)).height() + AddressGrid::rowSpacing;
}

} // namespace

AddressGrid::AddressGrid(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("addressGrid"));
    setProperty("plainRows", true);
    setFrameShape(QFrame::NoFrame);
    // No scroll bars: layoutCells makes the view exactly as tall as its rows, so the page around
    // it does the scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Copies the DisplayRole text, the address itself, of the selected cells in row order.
    addCopyAction(this, Qt::DisplayRole, [this](const QStringList &addresses) { emit copyRequested(addresses); });
}

void AddressGrid::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    // The fixed height depends on the row count, so every insert, removal or reset lays the cells
    // out again.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &AddressGrid::layoutCells);
    connect(model, &QAbstractItemModel::modelReset, this, &AddressGrid::layoutCells);
    layoutCells();
}

void AddressGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Only a width change alters the column count; the height change that layoutCells itself
    // causes does not start another layout.
    if (event->size().width() != event->oldSize().width())
        layoutCells();
}

void AddressGrid::layoutCells()
{
    // Width is at least 1 so the divisions stay defined before the view has a size. Example: a
    // width of 400 gives 400 / 125 = 3 columns, each 133 wide.
    const int width = std::max(1, viewport()->width());
    m_columns = std::max(1, width / minimumCellWidth);
    const QSize cell(width / m_columns, rowHeight());
    if (gridSize() != cell)
        setGridSize(cell);
    const int count = model() ? model()->rowCount() : 0;
    // Rows are a rounded-up division: 10 addresses in 3 columns need (10 + 2) / 3 = 4 rows.
    const int rows = (count + m_columns - 1) / m_columns;
    setFixedHeight(rows * cell.height() + 2 * frameWidth());
    // Fixed heights alone do not tell the layouts above that this one changed.
    updateGeometry();
}

AvailableAddressesPanel::AvailableAddressesPanel(AvailableAddressesModel *model,
                                                 std::shared_ptr<platform::Clipboard> clipboard, QWidget *parent)
    : QWidget(parent), m_model(model), m_clipboard(std::move(clipboard))
{
    setObjectName(QStringLiteral("availableAddressesPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *row = new QHBoxLayout;
    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    // The text is filled in by render.
    m_count = plainLabel(QString(), AppTheme::font(15, QFont::DemiBold), QString(), this);
    m_count->setObjectName(QStringLiteral("availableCount"));
    QLabel *advice = plainLabel(
        QStringLiteral("Verify an address before assigning it; sleeping or firewalled devices may not answer."),
        AppTheme::calloutFont(), QStringLiteral("muted"), this);
    advice->setObjectName(QStringLiteral("availableAdvice"));
    advice->setWordWrap(true);
    text->addWidget(m_count);
    text->addWidget(advice);
    row->addLayout(text, 1);
    m_copy = new QPushButton(QStringLiteral("Copy List"), this);
    m_copy->setObjectName(QStringLiteral("copyListButton"));
    m_copy->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, &AvailableAddressesPanel::copyAvailableAddresses);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_divider = new QFrame(this);
    m_divider->setProperty("divider", true);
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);

    m_grid = new AddressGrid(this);
    // The grid connects to the model before the panel does below, so on each change the grid lays
    // out first and the panel renders after it.
    m_grid->setModel(m_model);
    // The selection goes through the same one-per-line text as "Copy List"; without a clipboard
    // nothing is copied.
    connect(m_grid, &AddressGrid::copyRequested, this, [this](const QStringList &addresses) {
        if (m_clipboard)
            m_clipboard->setText(DeviceDetails::addressListText(addresses));
    });
    column->addWidget(m_grid);

    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &AvailableAddressesPanel::render);
    connect(m_model, &QAbstractItemModel::modelReset, this, &AvailableAddressesPanel::render);
    // Sets the count and visibility for the model's current contents, before any signal arrives.
    render();
}

void AvailableAddressesPanel::copyAvailableAddresses()
{
    // Copies the whole model, not the grid's selection; without a clipboard nothing happens.
    if (m_clipboard)
        m_clipboard->setText(DeviceDetails::addressListText(m_model->addresses()));
}

void AvailableAddressesPanel::render()
{
    const int count = m_model->rowCount();
    // No singular form: "1 addresses gave no response".
    m_count->setText(QStringLiteral("%1 addresses gave no response").arg(count));
    // With no addresses, the button is disabled and only the count line ("0 addresses gave no
    // response") and the advice remain.
    m_copy->setEnabled(count > 0);
    setShown(m_divider, count > 0);
    setShown(m_grid, count > 0);
}
