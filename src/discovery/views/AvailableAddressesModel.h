#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The likely free addresses of the last complete scan, in plan order, for
// the address grid.
class AvailableAddressesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit AvailableAddressesModel(QObject *parent = nullptr);

    const QStringList &addresses() const { return m_addresses; }
    void setAddresses(const QStringList &addresses);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_addresses;
};
