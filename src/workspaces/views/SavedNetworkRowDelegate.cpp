/*
 * Paints each saved-network row by hand: the device count right-aligned in the muted colour, then
 * the display text in the remaining width, elided so it never runs under the count. Every row
 * reports the fixed rowHeight, which the Reports list uses to size itself.
 */
#include "workspaces/views/SavedNetworkRowDelegate.h"

#include "app/AppTheme.h"
#include "workspaces/SavedNetworksModel.h"

#include <QPainter>

void SavedNetworkRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    painter->save();
    const QFont font = AppTheme::calloutFont();
    const QFontMetrics metrics(font);
    painter->setFont(font);
    const QString count = index.data(SavedNetworksModel::DeviceCountRole).toString();
    const int countWidth = metrics.horizontalAdvance(count);
    painter->setPen(AppTheme::muted());
    painter->drawText(option.rect, Qt::AlignRight | Qt::AlignVCenter, count);
    // The title stops 12 px before the count. For example, a 40 px count in a 300 px row leaves
    // the title 248 px.
    const QRect titleRect = option.rect.adjusted(0, 0, -(countWidth + 12), 0);
    painter->setPen(AppTheme::foreground());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleRect.width()));
    painter->restore();
}

QSize SavedNetworkRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowHeight);
}
