/*
 * A list view kept exactly as tall as its rows, so the surrounding page scrolls instead of the
 * list. It tells its row delegate whether rows are wide, and it opens the delegate's read-only
 * address field when an address is clicked.
 */
#include "sites-workspace/views/SiteListView.h"

#include "sites-workspace/views/SiteRowDelegate.h"

#include <QResizeEvent>

SiteListView::SiteListView(SiteRowDelegate *delegate, QWidget *parent)
    : QListView(parent), m_delegate(delegate)
{
    setObjectName(QStringLiteral("siteList"));
    setItemDelegate(delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    // edit() opens the editor despite NoEditTriggers because it is called explicitly.
    connect(delegate, &SiteRowDelegate::addressClicked, this, [this](const QModelIndex &index) { edit(index); });
}

int SiteListView::contentHeight() const
{
    const int rows = model() ? model()->rowCount() : 0;
    return rows * SiteRowDelegate::rowHeight(m_delegate->isWide()) + 2 * frameWidth();
}

void SiteListView::fitHeight()
{
    setFixedHeight(contentHeight());
}

void SiteListView::resizeEvent(QResizeEvent *event)
{
    const bool wide = SiteRowDelegate::isWide(viewport()->width());
    // Only a crossing of the width threshold matters, because row height depends on it. The fixed
    // height is then refitted and item layout rescheduled so the new sizeHint is read.
    if (wide != m_delegate->isWide()) {
        m_delegate->setWide(wide);
        fitHeight();
        scheduleDelayedItemsLayout();
    }
    QListView::resizeEvent(event);
}
