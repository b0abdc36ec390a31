/*
 * Paints one lease row of the rescue device list and handles its clicks and tooltips. A single
 * static geometry() lays out the row's columns from its rectangle, and paint(), editorEvent() and
 * helpEvent() all call it. Because of that, the button and name areas that are hit-tested are
 * exactly the areas that are drawn. All row content is read from the list model's custom roles. A
 * left click released on the button emits openRequested with the row's web URL and leaves the
 * actual opening to whoever is connected.
 */
#include "rescue/views/RescueLeaseDelegate.h"

#include "app/AppTheme.h"
#include "app/Labels.h"
#include "app/Symbols.h"
#include "rescue/views/RescueLeaseListModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace {

// Fixed pixel widths of the columns; only the name column stretches.
constexpr int gap = 10;
constexpr int dotSize = 7;
constexpr int addressWidth = 125;
constexpr int nameMinWidth = 130;
constexpr int macWidth = 150;
constexpr int answerWidth = 150;
constexpr int buttonPadding = 12;
constexpr int buttonHeight = 24;

QFont addressFont() { return AppTheme::monospacedFont(12); }
QFont nameFont() { return AppTheme::font(13, QFont::Medium); }
QFont answerFont(bool reconnect) { return AppTheme::font(12, reconnect ? QFont::Medium : QFont::Normal); }
QFont buttonFont() { return AppTheme::font(12, QFont::Medium); }

// Text that is too wide for its cell ends in an ellipsis instead of spilling into the next column,
// and it is always centred vertically.
void drawElided(QPainter *painter, const QRect &rect, int alignment, const QString &text)
{
    painter->drawText(rect, alignment | Qt::AlignVCenter,
                      QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace

// The layout works left to right: dot, address, name, MAC, answer, button. The name column gets
// whatever width the fixed columns leave. Example: a row 800 wide at x=0 with a 100-wide button
// puts the address at 17, the name at 152, and gives the name max(130, 800 − 152 − 330 − 100) =
// 218. On a narrow row the name keeps 130, and the later columns run past the right edge.
RescueLeaseDelegate::Geometry RescueLeaseDelegate::geometry(const QRect &row, bool hasButton)
{
    Geometry g;
    const int top = row.top();
    // One pixel is held back at the bottom for the border line that paint() draws there, so the
    // content centres in the remaining 35 of 36 pixels.
    const int height = row.height() - 1;
    const int centre = top + height / 2;
    int x = row.left();
    g.dot = QRect(x, centre - dotSize / 2, dotSize, dotSize);
    x += dotSize + gap;
    g.address = QRect(x, top, addressWidth, height);
    x += addressWidth + gap;
    // The button's column is kept on every row, so the columns line up.
    const int buttonWidth = QFontMetrics(buttonFont()).horizontalAdvance(openTitle) + 2 * buttonPadding;
    const int trailing = gap + macWidth + gap + answerWidth + gap + buttonWidth;
    // right() + 1 is the exclusive right edge, since QRect::right() is one less than left + width.
    const int nameWidth = qMax(nameMinWidth, row.right() + 1 - x - trailing);
    g.name = QRect(x, top, nameWidth, height);
    x += nameWidth + gap;
    g.mac = QRect(x, top, macWidth, height);
    x += macWidth + gap;
    g.answer = QRect(x, top, answerWidth, height);
    x += answerWidth + gap;
    if (hasButton)
        g.button = QRect(x, centre - buttonHeight / 2, buttonWidth, buttonHeight);
    return g;
}

void RescueLeaseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // save() and restore() bracket all the pen, brush and font changes, so the view's painter
    // state is handed back unchanged.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QUrl url = index.data(RescueLeaseListModel::WebURLRole).toUrl();
    // The button rectangle exists only when the probe offered a valid web URL; without one,
    // g.button stays empty and nothing is drawn there.
    const Geometry g = geometry(option.rect, url.isValid());
    const bool answering = index.data(RescueLeaseListModel::AnsweringRole).toBool();

    painter->setPen(Qt::NoPen);
    painter->setBrush(answering ? AppTheme::green() : AppTheme::muted());
    painter->drawEllipse(g.dot);

    painter->setPen(AppTheme::foreground());
    painter->setFont(addressFont());
    drawElided(painter, g.address, Qt::AlignLeft, index.data(RescueLeaseListModel::AddressRole).toString());

    painter->setFont(nameFont());
    drawElided(painter, g.name, Qt::AlignLeft, index.data(RescueLeaseListModel::NameRole).toString());

    painter->setFont(addressFont());
    painter->setPen(index.data(RescueLeaseListModel::HasMACRole).toBool() ? AppTheme::foreground() : AppTheme::muted());
    drawElided(painter, g.mac, Qt::AlignLeft, index.data(RescueLeaseListModel::MACRole).toString());

    // The reconnect state replaces the probe status with orange text and a circular-arrows symbol.
    // The text rectangle is cut to the text's own width at the right edge of the answer column.
    // The 14-pixel symbol is placed 4 pixels to the left of it, so it sits right against the text.
    // Text wider than the column keeps the full rectangle and is elided.
    if (index.data(RescueLeaseListModel::NeedsReconnectRole).toBool()) {
        const QFont font = answerFont(true);
        const QString text = RescueLeaseListModel::reconnectText;
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        const int symbolSize = 14;
        painter->setPen(AppTheme::orange());
        painter->setFont(font);
        const QRect textRect = g.answer.adjusted(qMax(0, g.answer.width() - textWidth), 0, 0, 0);
        drawElided(painter, textRect, Qt::AlignRight, text);
        painter->setFont(Symbols::font(symbolSize));
        painter->drawText(QRect(textRect.left() - symbolSize - 4, g.answer.top(), symbolSize, g.answer.height()),
                          Qt::AlignCenter, Symbols::glyph(QStringLiteral("arrow.triangle.2.circlepath")));
    } else {
        painter->setFont(answerFont(false));
        painter->setPen(answering ? AppTheme::foreground() : AppTheme::muted());
        drawElided(painter, g.answer, Qt::AlignRight, index.data(RescueLeaseListModel::StatusRole).toString());
    }

    if (url.isValid()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(g.button), 6, 6);
        painter->fillPath(path, AppTheme::orange());
        painter->setPen(Qt::white);
        painter->setFont(buttonFont());
        painter->drawText(g.button, Qt::AlignCenter, openTitle);
    }

    // The one-pixel border is drawn on the row's bottom line, the pixel that geometry() left out.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), AppTheme::border());
    painter->restore();
}

QSize RescueLeaseDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowHeight);
}

bool RescueLeaseDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // Only the button's own rectangle reacts, and only to a released left button on a row with a
    // valid URL. Any other click falls through to the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QUrl url = index.data(RescueLeaseListModel::WebURLRole).toUrl();
        if (mouse->button() == Qt::LeftButton && url.isValid()
            && geometry(option.rect, true).button.contains(mouse->position().toPoint())) {
            emit openRequested(url);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// The tooltip text depends on the area under the pointer. The button shows its URL, the name shows
// the host name and manufacturer, and the answer column shows the reconnect explanation only on
// rows that need it. Everywhere else the text is empty. The event counts as handled either way, so
// the default tooltip from the model never appears.
bool RescueLeaseDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QUrl url = index.data(RescueLeaseListModel::WebURLRole).toUrl();
    const Geometry g = geometry(option.rect, url.isValid());
    const QPoint at = event->pos();
    QString text;
    if (g.button.contains(at))
        text = url.toString();
    else if (g.name.contains(at))
        text = index.data(RescueLeaseListModel::NameToolTipRole).toString();
    else if (g.answer.contains(at) && index.data(RescueLeaseListModel::NeedsReconnectRole).toBool())
        text = RescueLeaseListModel::reconnectToolTip;
    showPlainToolTip(event->globalPos(), text, view);
    return true;
}
