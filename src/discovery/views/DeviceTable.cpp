/*
 * Lays out and paints the device table: fixed-width cells around two flexible name and vendor
 * columns, a height that always equals the header plus every row, and a delegate that draws each
 * cell from the model's roles. setModel ties row insertions, removals, resets and layout changes
 * to fitHeight, and resizeEvent reruns layoutColumns so only the name and vendor columns absorb
 * width changes. Clicks on the web and copy cells, and the row menu's one action, leave the table
 * as webRequested and copyRequested signals; the table itself does nothing with the device.
 */
#include "DeviceTable.h"

#include "DeviceResultsModel.h"

#include "app/AppTheme.h"
#include "app/Symbols.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

namespace {

using Model = DeviceResultsModel;

// Fixed widths of the cells, each with the gap after it; the first also
// holds the row's leading padding, the last its trailing padding.
constexpr int dotWidth = DeviceTable::padding + 7 + DeviceTable::spacing;
constexpr int addressWidth = 125 + DeviceTable::spacing;
constexpr int macWidth = 150 + DeviceTable::spacing;
constexpr int statusWidth = 130 + DeviceTable::spacing;
constexpr int webWidth = 20 + DeviceTable::spacing;
constexpr int copyWidth = 20 + DeviceTable::padding;
constexpr int nameMinimum = 130 + DeviceTable::spacing;
constexpr int vendorMinimum = 140 + DeviceTable::spacing;
// All the width the fixed cells take: 29 + 135 + 160 + 140 + 30 + 32 = 526 pixels, which
// layoutColumns subtracts from the viewport before sharing the rest.
constexpr int fixedWidths = dotWidth + addressWidth + macWidth + statusWidth + webWidth + copyWidth;

// Where a cell's content goes: without the gap after it (and the padding
// before the first).
QRect contentRect(const QRect &cell, int column)
{
    // For the dot column the 12-pixel padding and the 10-pixel gap are cut from its 29 pixels,
    // leaving exactly the 7 the dot needs.
    const int leading = column == Model::dotColumn ? DeviceTable::padding : 0;
    const int trailing = column == Model::copyColumn ? DeviceTable::padding : DeviceTable::spacing;
    return cell.adjusted(leading, 0, -trailing, 0);
}

} // namespace

DeviceTable::DeviceTable(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("deviceTable"));
    setItemDelegate(new DeviceCellDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // No scroll bars: fitHeight makes the table as tall as its rows, so the enclosing page does
    // the scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    // Every row is exactly rowHeight tall, which the arithmetic in fitHeight relies on.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    horizontalHeader()->setObjectName(QStringLiteral("deviceTableHeader"));
    horizontalHeader()->setFixedHeight(headerHeight + 1); // the line under the titles
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    // A minimum of 0 lets the name and vendor columns shrink below the style's default minimum
    // when the viewport is narrow.
    horizontalHeader()->setMinimumSectionSize(0);
    viewport()->setAutoFillBackground(false);

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // A web cell only acts when the model gives it a URL, so a device without a page has an
        // inert cell; a copy click always emits, and clicks elsewhere do nothing.
        if (index.column() == Model::webColumn && index.data(Model::UrlRole).isValid())
            emit webRequested(index);
        else if (index.column() == Model::copyColumn)
            emit copyRequested(index);
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = indexAt(position);
        // Right-clicks outside any row open no menu.
        if (!index.isValid())
            return;
        QMenu *menu = rowMenu(index, this);
        // Each right-click builds a fresh menu that deletes itself once closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(position));
    });
}

QMenu *DeviceTable::rowMenu(const QModelIndex &index, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("deviceRowMenu"));
    QAction *copy = menu->addAction(QStringLiteral("Copy Device Details"));
    // The persistent index follows the row through insertions and removals while the menu is open;
    // if the row is removed it turns invalid and the action does nothing.
    connect(copy, &QAction::triggered, this, [this, row = QPersistentModelIndex(index)] {
        if (row.isValid())
            emit copyRequested(row);
    });
    return menu;
}

void DeviceTable::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // Any change in the number of rows, however it arrives, refits the table's height.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &DeviceTable::fitHeight);
    connect(model, &QAbstractItemModel::modelReset, this, &DeviceTable::fitHeight);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DeviceTable::fitHeight);
    layoutColumns();
    fitHeight();
}

void DeviceTable::fitHeight()
{
    // With 3 rows: header 35 (34 plus its line) + 3 × 46 + twice the frame width, which is 0 with
    // no frame, gives 173 pixels.
    const int rows = model() ? model()->rowCount() : 0;
    setFixedHeight(horizontalHeader()->height() + rows * rowHeight + 2 * frameWidth());
    // Fixed heights alone do not tell the layouts above that this one changed.
    updateGeometry();
    // The last row's separator comes and goes with the rows after it.
    viewport()->update();
}

void DeviceTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutColumns();
}

void DeviceTable::layoutColumns()
{
    // Without all eight columns the width table below would address sections the model does not
    // have.
    if (!model() || model()->columnCount() < Model::columns)
        return;
    // The two name columns share the width left over, each from its minimum;
    // below the minimums they shrink together.
    const int flexible = std::max(0, viewport()->width() - fixedWidths);
    int name;
    int vendor;
    // With a 900-pixel viewport: 374 left over, 84 spare after the minimums, name 140 + 42 = 182,
    // vendor 192; an odd spare pixel goes to the vendor.
    if (flexible >= nameMinimum + vendorMinimum) {
        const int spare = flexible - nameMinimum - vendorMinimum;
        name = nameMinimum + spare / 2;
        vendor = flexible - name;
    } else {
        // Below the minimums both shrink in proportion: 200 left over gives name 200 × 140 / 290 =
        // 96 and vendor 104.
        name = flexible * nameMinimum / (nameMinimum + vendorMinimum);
        vendor = flexible - name;
    }
    const int widths[Model::columns] = {dotWidth, addressWidth, name, vendor, macWidth, statusWidth, webWidth, copyWidth};
    for (int column = 0; column < Model::columns; ++column)
        setColumnWidth(column, widths[column]);
}

void DeviceCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int column = index.column();
    const QRect content = contentRect(option.rect, column);

    if (column == Model::dotColumn) {
        // A 7-pixel circle at the content's left edge, centred on the row's height and moved down
        // half a pixel.
        const QRectF dot(content.left(), content.center().y() - 3.5 + 0.5, 7, 7);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::green());
        painter->drawEllipse(dot);
    } else if (column == Model::webColumn || column == Model::copyColumn) {
        const QString symbol = index.data(Model::SymbolRole).toString();
        // An empty symbol draws nothing, but a copy cell still emits on click.
        if (!symbol.isEmpty()) {
            painter->setFont(Symbols::font(15));
            painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
            painter->drawText(content, Qt::AlignCenter, Symbols::glyph(symbol));
        }
    } else {
        // Font, colour and alignment all come from the model, so the delegate keeps no styling of
        // its own.
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        painter->setFont(font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        const int alignment = index.data(Qt::TextAlignmentRole).toInt();
        const QString text = index.data().toString();
        if (column == Model::statusColumn) {
            // A long list of ports wraps onto further lines.
            painter->drawText(content, alignment | Qt::TextWordWrap, text);
        } else {
            // Plain text: drawn as it is, cut with an ellipsis where too long.
            painter->drawText(content, alignment | Qt::TextSingleLine,
                              QFontMetrics(font).elidedText(text, Qt::ElideRight, content.width()));
        }
    }

    // A separator under every row but the last one shown, inset at both ends.
    if (index.row() < index.model()->rowCount() - 1) {
        // rowCount is asked of the index's own model, so under the search model the last filtered
        // row is the one drawn without a separator.
        QRect line(option.rect.left(), option.rect.bottom(), option.rect.width(), 1);
        if (column == Model::dotColumn)
            line.setLeft(line.left() + DeviceTable::padding);
        if (column == Model::copyColumn)
            line.setRight(line.right() - DeviceTable::padding);
        painter->fillRect(line, AppTheme::border());
    }
    painter->restore();
}

QSize DeviceCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width is taken as given; only the height is fixed, to match the vertical header.
    return QSize(option.rect.width(), DeviceTable::rowHeight);
}
