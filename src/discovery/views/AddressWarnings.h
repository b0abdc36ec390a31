#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QMap>
#include <QStringList>
#include <QStyledItemDelegate>

// Addresses the last scan saw claimed by other MAC addresses, in text
// order of the address: this Mac's own address used by another device
// (conflicts), or an address answered from more than one MAC (duplicates).
class AddressWarningsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        AddressRole = Qt::UserRole + 1,
        MacAddressesRole, // the MAC addresses joined by " · "
    };
    enum class Kind { conflict, duplicate };

    explicit AddressWarningsModel(Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setWarnings(const QMap<QString, QStringList> &warnings);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    Kind m_kind;
    QList<QPair<QString, QString>> m_rows;
};

// The rows of one warning card, as tall as its rows. The MAC addresses of
// the selected rows can be copied.
class AddressWarningsList : public QListView {
    Q_OBJECT
public:
    explicit AddressWarningsList(AddressWarningsModel *model, QWidget *parent = nullptr);

signals:
    void copyRequested(const QString &text);

private:
    void fitHeight();
};

class AddressWarningDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
