#pragma once

#include "sites/SiteDevice.h"

#include <QAbstractListModel>
#include <QList>

// A network's saved devices as the inventory sheet lists them, in stored
// order; one row per device with its five cell texts.
class DeviceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        addressRole = Qt::UserRole + 1,
        nameRole,
        manufacturerRole,
        macAddressRole,
        portsRole,
    };
    static constexpr int columnCount = 5;

    explicit DeviceListModel(const QList<SiteDevice> &devices, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The cell of a column (0-4) of a row.
    QString cellText(int row, int column) const;

private:
    QList<SiteDevice> m_devices;
};
