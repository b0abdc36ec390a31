#pragma once

#include <QStyledItemDelegate>

// A table of the files-and-sheets list, drawn as a bordered button: its
// label on at most two lines, tinted blue when selected and muted otherwise;
// 5 points below each. The full label shows as a tooltip.
class ImportTableRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

// A previewed network: "site · network" (semibold) over "start – end ·
// n devices" (caption, monospaced, muted), "Exists" in orange at the
// trailing edge for a network the store holds; 9 points of padding on a
// rounded canvas-coloured background, 6 points below each.
class ImportPreviewRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};
