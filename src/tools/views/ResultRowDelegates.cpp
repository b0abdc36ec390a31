/*
 * Paints rows for two lists. Reply rows use the reply model's time, label, value and answered
 * roles; trace rows use the display text. Both draw a one-pixel divider on the row's last pixel
 * row, and each reports a fixed height at the view's width.
 */
#include "ResultRowDelegates.h"

#include "ReplyListModel.h"

#include "app/AppTheme.h"

#include <QPainter>

namespace {

constexpr int replyRowHeight = 30;
constexpr int traceRowHeight = 26;

void drawDivider(QPainter *painter, const QRect &rect)
{
    // The divider fills the rect's bottom pixel row, which is why the text rects are shrunk by one
    // pixel at the bottom.
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), AppTheme::border());
}

} // namespace

void ReplyRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // save and restore keep font and pen changes from reaching the next row painted with the same
    // painter.
    painter->save();
    const QRect row = option.rect.adjusted(0, 0, 0, -1);
    const bool answered = index.data(ReplyListModel::AnsweredRole).toBool();
    const QFont mono = AppTheme::monospacedFont(12);

    painter->setFont(mono);
    painter->setPen(AppTheme::muted());
    const QString time = index.data(ReplyListModel::TimeRole).toString();
    // Measured with the same monospaced font that draws the time, so the label starts 16 pixels
    // after the time actually ends.
    const int timeWidth = QFontMetrics(mono).horizontalAdvance(time);
    painter->drawText(row.adjusted(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, time);

    painter->setFont(AppTheme::font(12));
    // An unanswered row turns both label and value orange; an answered row keeps a muted label and
    // a green value.
    painter->setPen(answered ? AppTheme::muted() : AppTheme::orange());
    painter->drawText(row.adjusted(timeWidth + 16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(ReplyListModel::LabelRole).toString());

    painter->setFont(mono);
    painter->setPen(answered ? AppTheme::green() : AppTheme::orange());
    // The value is drawn across the whole row, right-aligned, so it sits at the trailing edge.
    painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, index.data(ReplyListModel::ValueRole).toString());

    drawDivider(painter, option.rect);
    painter->restore();
}

QSize ReplyRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Only the width comes from the view; every reply row is 30 pixels high.
    return QSize(option.rect.width(), replyRowHeight);
}

void TraceLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, QColor(AppTheme::blue().red(), AppTheme::blue().green(), AppTheme::blue().blue(), 90));
    painter->setFont(AppTheme::monospacedFont(12));
    painter->setPen(AppTheme::foreground());
    const QString text = index.data(Qt::DisplayRole).toString();
    // A 2-pixel inset on each side and one pixel off the bottom for the divider; text longer than
    // this width is cut with an ellipsis, never wrapped.
    const QRect row = option.rect.adjusted(2, 0, -2, -1);
    painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, row.width()));
    drawDivider(painter, option.rect);
    painter->restore();
}

QSize TraceLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), traceRowHeight);
}
