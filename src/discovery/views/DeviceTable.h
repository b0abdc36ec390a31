#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class QMenu;

// The device table: every row of the device model (through its search
// model) in fixed columns, no scrolling of its own, as tall as its rows, so
// the page scrolls as a whole. The web and copy cells are buttons; the
// whole row opens a menu with "Copy Device Details".
class DeviceTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int headerHeight = 34;
    static constexpr int rowHeight = 46;
    static constexpr int padding = 12;
    static constexpr int spacing = 10;

    explicit DeviceTable(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // The menu of a row: "Copy Device Details".
    QMenu *rowMenu(const QModelIndex &index, QWidget *parent);

signals:
    void webRequested(const QModelIndex &index);
    void copyRequested(const QModelIndex &index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutColumns();
    void fitHeight();
};

// Paints one cell of a device row: its text (plain, elided), the status
// dot, or the web and copy symbols; and the row's separator.
class DeviceCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
