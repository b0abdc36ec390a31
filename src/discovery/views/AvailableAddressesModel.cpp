/*
 * Holds the address strings behind the address grid and reports each change to views as small as
 * it can. Filling an empty list is an insert, emptying it is a removal, and any other change is a
 * full reset. Each row shows one address, left aligned, in a 12-point monospaced font.
 */
#include "AvailableAddressesModel.h"

#include "app/AppTheme.h"

AvailableAddressesModel::AvailableAddressesModel(QObject *parent) : QAbstractListModel(parent) {}

void AvailableAddressesModel::setAddresses(const QStringList &addresses)
{
    // An equal list emits nothing, so the grid and the panel's count are not redrawn.
    if (addresses == m_addresses)
        return;
    // From empty, one insert covers rows 0 to n-1; three addresses insert rows 0 to 2. The check
    // above means the new list is not empty here.
    if (m_addresses.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(addresses.size()) - 1);
        m_addresses = addresses;
        endInsertRows();
    } else if (addresses.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(m_addresses.size()) - 1);
        m_addresses.clear();
        endRemoveRows();
    } else {
        // Two different non-empty lists: no row-by-row difference is worked out, so views rebuild
        // from scratch.
        beginResetModel();
        m_addresses = addresses;
        endResetModel();
    }
}

int AvailableAddressesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_addresses.size());
}

QVariant AvailableAddressesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_addresses[index.row()];
    case Qt::FontRole:
        return AppTheme::monospacedFont(12);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}
