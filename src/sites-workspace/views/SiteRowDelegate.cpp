/*
 * Paints each saved site as one row: an icon tile, a name and subtitle, an address block and
 * action buttons. It also turns clicks on those parts into signals. One geometry function places
 * every part for a given item rectangle, and paint, click handling, tooltips and the address
 * editor all call it, so what is drawn and what is hit always agree. The wide flag, set by the
 * owning list, chooses a single-line or a two-line arrangement and fixes the row height. A click
 * counts only when press and release land on the same control of the same row.
 */
#include "sites-workspace/views/SiteRowDelegate.h"

#include "app/AppTheme.h"
#include "app/Labels.h"
#include "app/Symbols.h"
#include "network-config/NetworkConfigurator.h"
#include "sites-workspace/SiteListModel.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace {

constexpr int tileSize = 28;
constexpr int buttonHeight = 22;
constexpr int buttonSpacing = 10;
// The address column and actions area widths are used only in the wide arrangement.
constexpr int addressWidth = 310;
constexpr int actionsWidth = 250;

QFont titleFont() { return AppTheme::font(13, QFont::DemiBold); }
QFont addressFont()
{
    QFont font = AppTheme::monospacedFont(13);
    font.setWeight(QFont::Medium);
    return font;
}
QFont buttonFont() { return AppTheme::font(11); }

int buttonWidth(const QString &title)
{
    // The title's text advance plus 18, which gives 9 px of padding on each side.
    return QFontMetrics(buttonFont()).horizontalAdvance(title) + 18;
}

// The two-line text block's height.
int identityTextHeight()
{
    return QFontMetrics(titleFont()).height() + 2 + QFontMetrics(AppTheme::captionFont()).height();
}
int addressTextHeight()
{
    return QFontMetrics(addressFont()).height() + 2 + QFontMetrics(AppTheme::captionFont()).height();
}

// Lays the controls right to left from the trailing edge of an area.
void placeActions(SiteRowDelegate::Geometry &g, int right, int centreY, bool showsViewDevices)
{
    // The ellipsis menu takes the last 28 px before the right edge. Review & Apply sits 10 px to
    // its left, and View Devices, when shown, sits 10 px left of that, all centred on centreY.
    // With right at 1000, the menu spans 972 to 999 and the review button ends at 961.
    g.menu = QRect(right - 28, centreY - 12, 28, 24);
    const int reviewWidth = buttonWidth(SiteRowDelegate::reviewTitle());
    g.review = QRect(g.menu.left() - buttonSpacing - reviewWidth, centreY - buttonHeight / 2, reviewWidth, buttonHeight);
    if (showsViewDevices) {
        const int width = buttonWidth(SiteRowDelegate::viewDevicesTitle());
        g.viewDevices = QRect(g.review.left() - buttonSpacing - width, g.review.top(), width, buttonHeight);
    }
}

void placeIdentity(SiteRowDelegate::Geometry &g, int left, int right, int centreY)
{
    g.tile = QRect(left, centreY - tileSize / 2, tileSize, tileSize);
    // Text starts 12 px after the 28 px tile, which is 40 px past left. The narrow layout's 40 px
    // address indent uses the same amount so the address lines up under the name.
    const int textLeft = g.tile.right() + 1 + 12;
    // Clamped at zero, so a very narrow row gets empty text rectangles rather than negative
    // widths.
    const int width = qMax(0, right - textLeft);
    // The two-line name and subtitle block is centred on the same line as the tile.
    const int top = centreY - identityTextHeight() / 2;
    const int titleHeight = QFontMetrics(titleFont()).height();
    g.title = QRect(textLeft, top, width, titleHeight);
    g.subtitle = QRect(textLeft, top + titleHeight + 2, width, QFontMetrics(AppTheme::captionFont()).height());
}

void placeAddress(SiteRowDelegate::Geometry &g, int left, int width, int top)
{
    const int lineHeight = QFontMetrics(addressFont()).height();
    g.addressLine = QRect(left, top, width, lineHeight);
    g.detailLine = QRect(left, top + lineHeight + 2, width, QFontMetrics(AppTheme::captionFont()).height());
}

void drawButton(QPainter *painter, const QRect &rect, const QString &title, bool prominent, bool enabled)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (prominent) {
        painter->fillPath(shape, enabled ? AppTheme::blue() : QColor(13, 122, 250, 90));
        painter->setPen(enabled ? QColor(Qt::white) : QColor(255, 255, 255, 120));
    } else {
        painter->fillPath(shape, QColor(255, 255, 255, enabled ? 24 : 10));
        painter->setPen(QPen(AppTheme::border(), 1));
        painter->drawPath(shape);
        painter->setPen(enabled ? AppTheme::foreground() : AppTheme::muted());
    }
    painter->setFont(buttonFont());
    painter->drawText(rect, Qt::AlignCenter, title);
}

} // namespace

SiteRowDelegate::SiteRowDelegate(NetworkConfigurator *configurator, QObject *parent)
    : QStyledItemDelegate(parent), m_configurator(configurator)
{
}

QString SiteRowDelegate::viewDevicesTitle()
{
    return tr("View Devices");
}

QString SiteRowDelegate::reviewTitle()
{
    return tr("Review & Apply");
}

SiteRowDelegate::Geometry SiteRowDelegate::geometry(const QRect &itemRect, bool showsViewDevices)
{
    Geometry g;
    // The top pixel row is left free for the separator that paint draws above every row but the
    // first.
    g.row = itemRect.adjusted(0, 1, 0, 0);
    g.wide = isWide(itemRect.width());
    const QRect content = g.row.adjusted(sideInset, 9, -sideInset, -9);
    if (g.wide) {
        const int centreY = content.center().y();
        // In the wide arrangement the controls fill a 250 px area at the right, the 310 px address
        // column sits 18 px to its left, and the identity fills the rest up to 18 px before the
        // address, all centred vertically.
        const QRect actions(content.right() + 1 - actionsWidth, content.top(), actionsWidth, content.height());
        placeActions(g, actions.right() + 1, centreY, showsViewDevices);
        const int addressLeft = actions.left() - 18 - addressWidth;
        placeAddress(g, addressLeft, addressWidth, centreY - addressTextHeight() / 2);
        placeIdentity(g, content.left(), addressLeft - 18, centreY);
    } else {
        // In the narrow arrangement the first line is one tile high, and the controls and identity
        // are centred on it with the name ending 8 px before the leftmost button. The address
        // block starts 6 px below the tile, indented 40 px.
        const int firstLineCentre = content.top() + tileSize / 2;
        placeActions(g, content.right() + 1, firstLineCentre, showsViewDevices);
        // View Devices is the leftmost button when the row shows it; otherwise Review & Apply is.
        const int actionsLeft = g.viewDevices.isEmpty() ? g.review.left() : g.viewDevices.left();
        placeIdentity(g, content.left(), actionsLeft - 8, firstLineCentre);
        placeAddress(g, content.left() + 40, qMax(0, content.width() - 40), content.top() + tileSize + 6);
    }
    return g;
}

SiteRowDelegate::Geometry SiteRowDelegate::geometry(const QRect &itemRect, const QModelIndex &index)
{
    return geometry(itemRect, index.data(SiteListModel::showsViewDevicesRole).toBool());
}

SiteRowDelegate::Control SiteRowDelegate::controlAt(const Geometry &g, const QPoint &point)
{
    // Parts are tested in this order, so if rectangles ever overlap, a button wins over the
    // address line.
    if (!g.viewDevices.isEmpty() && g.viewDevices.contains(point))
        return Control::viewDevices;
    if (g.review.contains(point))
        return Control::review;
    if (g.menu.contains(point))
        return Control::menu;
    if (g.addressLine.contains(point))
        return Control::address;
    return Control::none;
}

QSize SiteRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height depends only on the wide flag that the list sets; the width is a nominal value.
    return QSize(200, rowHeight(m_wide));
}

void SiteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry(option.rect, index);
    // The separator goes above every row but the first, in the pixel row that geometry leaves
    // free.
    if (index.row() > 0)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1), AppTheme::border());

    // Icon tile.
    const QColor tint = index.data(SiteListModel::isEthernetRole).toBool() ? AppTheme::blue() : AppTheme::green();
    // The tint is blue for ethernet sites and green for others. The tile is filled at 12% of the
    // tint, and the glyph is drawn at full tint.
    QColor tileFill = tint;
    tileFill.setAlphaF(0.12f);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(g.tile), 7, 7);
    painter->fillPath(tile, tileFill);
    QFont symbolFont = Symbols::font(15);
    symbolFont.setWeight(QFont::DemiBold);
    painter->setFont(symbolFont);
    painter->setPen(tint);
    painter->drawText(g.tile, Qt::AlignCenter, Symbols::glyph(index.data(SiteListModel::symbolRole).toString()));

    // Site name and subtitle, one line each (values are drawn, never read as markup).
    const QFontMetrics titleMetrics(titleFont());
    painter->setFont(titleFont());
    painter->setPen(AppTheme::foreground());
    painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, g.title.width()));
    const QFontMetrics captionMetrics(AppTheme::captionFont());
    painter->setFont(AppTheme::captionFont());
    painter->setPen(AppTheme::muted());
    painter->drawText(g.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(SiteListModel::subtitleRole).toString(), Qt::ElideRight,
                                                g.subtitle.width()));

    // Address column.
    const QFontMetrics addressMetrics(addressFont());
    painter->setFont(addressFont());
    painter->setPen(AppTheme::foreground());
    painter->drawText(g.addressLine, Qt::AlignLeft | Qt::AlignVCenter,
                      addressMetrics.elidedText(index.data(SiteListModel::addressLineRole).toString(), Qt::ElideRight,
                                                g.addressLine.width()));
    painter->setFont(AppTheme::captionFont());
    painter->setPen(AppTheme::muted());
    painter->drawText(g.detailLine, Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(SiteListModel::detailLineRole).toString(), Qt::ElideRight,
                                                g.detailLine.width()));

    // Controls.
    if (!g.viewDevices.isEmpty())
        drawButton(painter, g.viewDevices, viewDevicesTitle(), false, true);
    // Review & Apply is drawn dimmed while the configurator is working, and editorEvent refuses
    // its click in the same case.
    drawButton(painter, g.review, reviewTitle(), true, !m_configurator->isWorking());
    painter->setFont(Symbols::font(18));
    painter->setPen(AppTheme::foreground());
    painter->drawText(g.menu, Qt::AlignCenter, Symbols::glyph(QStringLiteral("ellipsis")));
    painter->restore();
}

bool SiteRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Only left-button presses, double-clicks and releases are handled; anything else returns
    // false and stays with the view.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
        && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const Geometry g = geometry(option.rect, index);
    const Control control = controlAt(g, mouse->position().toPoint());
    // A press or double-click records the row and control under it. It is consumed only when it
    // lands on a control, so presses elsewhere still reach the view.
    if (event->type() != QEvent::MouseButtonRelease) {
        m_pressed = control == Control::none ? QPersistentModelIndex() : QPersistentModelIndex(index);
        m_pressedControl = control;
        return control != Control::none;
    }
    // A release fires only on the same control of the same row as the last recorded press, so
    // dragging off a button before releasing fires nothing. The recorded press is cleared either
    // way.
    const bool clicked = control != Control::none && m_pressed == index && m_pressedControl == control;
    m_pressed = QPersistentModelIndex();
    m_pressedControl = Control::none;
    if (!clicked)
        return false;
    switch (control) {
    case Control::viewDevices:
        emit viewDevicesRequested(index);
        break;
    case Control::review:
        // One change at a time: the button is off while one runs.
        if (!m_configurator->isWorking())
            emit reviewRequested(index);
        break;
    case Control::menu: {
        const QWidget *view = option.widget;
        // The anchor is the bottom-left of the ellipsis rectangle, mapped to global coordinates
        // through the option's widget when there is one.
        const QPoint below = view ? view->mapToGlobal(g.menu.bottomLeft()) : g.menu.bottomLeft();
        emit menuRequested(index, below);
        break;
    }
    case Control::address:
        // The list view answers this by opening the read-only address editor on the row.
        emit addressClicked(index);
        break;
    case Control::none:
        break;
    }
    return true;
}

QString SiteRowDelegate::helpText(const QModelIndex &index, const QRect &itemRect, const QPoint &point)
{
    const Geometry g = geometry(itemRect, index);
    // Over the menu control the tooltip names the network it acts on, and over the subtitle it
    // shows the full place details. Every other point gets no tooltip.
    if (g.menu.contains(point))
        return tr("More actions for ") + index.data(SiteListModel::networkLabelRole).toString();
    if (g.subtitle.contains(point))
        return index.data(SiteListModel::placeDetailsRole).toString();
    return QString();
}

bool SiteRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    // Non-tooltip events and invalid rows are left to the base class.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = helpText(index, option.rect, event->pos());
    if (text.isEmpty())
        event->ignore();
    showPlainToolTip(event->globalPos(), text, view);
    return true;
}

QWidget *SiteRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // A frameless, read-only line edit in the address font, so the address can be selected and
    // copied but never changed.
    auto *field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("addressSelection"));
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFont(addressFont());
    return field;
}

void SiteRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *field = static_cast<QLineEdit *>(editor);
    field->setText(index.data(SiteListModel::addressLineRole).toString());
    // Selecting everything at once lets a copy take the whole address straight away.
    field->selectAll();
}

void SiteRowDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Read-only: nothing goes back.
}

void SiteRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const Geometry g = geometry(option.rect, index);
    // The field is placed over the address line and grown 2 px each way, so its text sits where
    // the painted address was.
    editor->setGeometry(g.addressLine.adjusted(-2, -2, 2, 2));
}
