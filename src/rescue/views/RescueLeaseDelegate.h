#pragma once

#include <QStyledItemDelegate>
#include <QUrl>

// A device row of the rescue network: status dot, address, name, MAC
// address, its answer (or the orange "Reconnect for internet") and, when it
// has a web page, an "Open Web UI" button. Tooltips are plain text.
class RescueLeaseDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 36;
    static inline const QString openTitle = QStringLiteral("Open Web UI");

    // Where each part of a row sits.
    struct Geometry {
        QRect dot;
        QRect address;
        QRect name;
        QRect mac;
        QRect answer;
        QRect button; // empty without a web page (its column stays)
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    static Geometry geometry(const QRect &row, bool hasButton);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void openRequested(const QUrl &url);
};
