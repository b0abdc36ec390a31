/*
 * Lists the store's sites, reading each row's data from the store when asked. Only the row count
 * is cached. It is set in the constructor and refreshed inside a full model reset on every
 * sitesChanged.
 */
#include "workspaces/SavedNetworksModel.h"

#include "sites/SiteStore.h"

SavedNetworksModel::SavedNetworksModel(SiteStore *store, QObject *parent)
    : QAbstractListModel(parent), m_store(store), m_rows(int(store->sites().size()))
{
    // The reset brackets the recount, so views drop every row and refetch from the store.
    connect(m_store, &SiteStore::sitesChanged, this, [this] {
        beginResetModel();
        m_rows = int(m_store->sites().size());
        endResetModel();
    });
}

int SavedNetworksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant SavedNetworksModel::data(const QModelIndex &index, int role) const
{
    // A row past the store's current list yields an empty value instead of reading past its end.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || index.row() >= m_store->sites().size())
        return {};
    const SiteProfile &site = m_store->sites().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return title(site.name, site.networkLabel());
    case DeviceCountRole:
        // A site with no discovered devices list counts as 0, giving "0 devices".
        return deviceCountText(site.discoveredDevices ? site.discoveredDevices->size() : 0);
    case IdRole:
        // The id is formatted without braces and upper-cased.
        return site.id.toString(QUuid::WithoutBraces).toUpper();
    default:
        return {};
    }
}

QHash<int, QByteArray> SavedNetworksModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(DeviceCountRole, "deviceCount");
    names.insert(IdRole, "id");
    return names;
}

QString SavedNetworksModel::title(const QString &siteName, const QString &networkLabel)
{
    // The site name and network label are joined by a spaced middle dot.
    return siteName + QStringLiteral(" \u00b7 ") + networkLabel;
}

QString SavedNetworksModel::deviceCountText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" devices");
}
