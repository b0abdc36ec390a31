/*
 * Adapts the site store to a Qt list model. reload copies the store's sites, hands them to
 * SiteSearch and keeps only the positions that the current search text matches. m_rows maps each
 * shown row to a position in m_sites, and data, site and filteredSites all read through it. Both
 * reload and setSearchText replace the rows with a full model reset.
 */
#include "sites-workspace/SiteListModel.h"

#include "sites-workspace/SiteRowText.h"
#include "sites/SiteStore.h"

SiteListModel::SiteListModel(SiteStore *store, QObject *parent)
    : QAbstractListModel(parent), m_store(store)
{
    // Connected before the first reload, so every later store change refreshes the list and
    // applies the search again.
    connect(m_store, &SiteStore::sitesChanged, this, &SiteListModel::reload);
    reload();
}

int SiteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SiteListModel::data(const QModelIndex &index, int role) const
{
    // Returns an empty value for an index from another model or one past the filtered rows.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return {};
    // The row is a position in the filtered list, and m_rows turns it into a position in the
    // store's list.
    const SiteProfile &site = m_sites.at(m_rows.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return site.name;
    case profileRole:
        return QVariant::fromValue(site);
    case idRole:
        return site.id;
    case subtitleRole:
        return siterow::subtitle(site);
    case placeDetailsRole:
        return siterow::placeDetails(site);
    case symbolRole:
        return siterow::symbol(site);
    case isEthernetRole:
        return site.isEthernet();
    case addressLineRole:
        return siterow::addressLine(site);
    case detailLineRole:
        return siterow::detailLine(site);
    case showsViewDevicesRole:
        return siterow::showsViewDevices(site);
    case networkLabelRole:
        return site.networkLabel();
    default:
        return {};
    }
}

Qt::ItemFlags SiteListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> SiteListModel::roleNames() const
{
    // Starts from the base names, so the display role keeps its standard name alongside the custom
    // ones.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(profileRole, "profile");
    names.insert(idRole, "siteId");
    names.insert(subtitleRole, "subtitle");
    names.insert(placeDetailsRole, "placeDetails");
    names.insert(symbolRole, "symbol");
    names.insert(isEthernetRole, "isEthernet");
    names.insert(addressLineRole, "addressLine");
    names.insert(detailLineRole, "detailLine");
    names.insert(showsViewDevicesRole, "showsViewDevices");
    names.insert(networkLabelRole, "networkLabel");
    return names;
}

void SiteListModel::setSearchText(const QString &text)
{
    // An unchanged text skips the reset, so a repeated identical update costs nothing and leaves
    // the view's state alone.
    if (text == m_searchText)
        return;
    m_searchText = text;
    beginResetModel();
    m_rows = m_search.matches(m_searchText);
    endResetModel();
}

QList<SiteProfile> SiteListModel::filteredSites() const
{
    QList<SiteProfile> shown;
    shown.reserve(m_rows.size());
    // Keeps the filtered order, so entry i here is row i of the model.
    for (const int i : m_rows)
        shown.append(m_sites.at(i));
    return shown;
}

void SiteListModel::reload()
{
    // Resets the whole list because the store's list may have changed anywhere, and rebuilds the
    // search index before matching the current text again.
    beginResetModel();
    m_sites = m_store->sites();
    m_search.setSites(m_sites);
    m_rows = m_search.matches(m_searchText);
    endResetModel();
}
