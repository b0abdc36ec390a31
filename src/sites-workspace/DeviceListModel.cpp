/*
 * Read-only list model over a copy of a site's devices, taken at construction and never updated.
 * Each column of the inventory cells is exposed as its own role, so a view can read any cell of a
 * row.
 */
#include "sites-workspace/DeviceListModel.h"

#include "sites-workspace/DeviceInventory.h"

DeviceListModel::DeviceListModel(const QList<SiteDevice> &devices, QObject *parent)
    : QAbstractListModel(parent), m_devices(devices)
{
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

QString DeviceListModel::cellText(int row, int column) const
{
    // All five cells are rebuilt for each lookup, and one is picked by column; an out-of-range
    // column gives an empty string.
    return inventory::cellTexts(m_devices.at(row)).value(column);
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_devices.at(index.row()).address;
    // The roles are assumed to be consecutive and in cellTexts' order, so addressRole + 3 reads
    // the MAC cell.
    if (role >= addressRole && role <= portsRole)
        return cellText(index.row(), role - addressRole);
    return {};
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    // The base names are kept so that display and other standard roles still resolve by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(addressRole, "address");
    names.insert(nameRole, "deviceName");
    names.insert(manufacturerRole, "manufacturer");
    names.insert(macAddressRole, "macAddress");
    names.insert(portsRole, "ports");
    return names;
}
