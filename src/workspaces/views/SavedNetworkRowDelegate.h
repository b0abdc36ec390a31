#pragma once

#include <QStyledItemDelegate>

// A row of Reports' saved site records: "Site · Network" at the leading
// edge and the device count in the muted colour at the trailing edge.
class SavedNetworkRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 26;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
