#pragma once

#include "sites-workspace/SiteSearch.h"
#include "sites/SiteProfile.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

class SiteStore;

// The saved networks the site list shows: the store's list in its order,
// narrowed by the search text. Follows the store.
class SiteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        profileRole = Qt::UserRole + 1, // the SiteProfile
        idRole,                         // its id
        subtitleRole,                   // network label, IP or device count, place details
        placeDetailsRole,               // the subtitle's help text
        symbolRole,                     // the icon tile's symbol
        isEthernetRole,                 // blue tile when true, green otherwise
        addressLineRole,                // line 1 of the address column
        detailLineRole,                 // line 2
        showsViewDevicesRole,           // "View Devices" is offered
        networkLabelRole,               // for the menu's help text
    };

    explicit SiteListModel(SiteStore *store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Rows cannot be selected; the address line opens as a read-only field.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    // The networks shown, in order.
    QList<SiteProfile> filteredSites() const;
    SiteProfile site(int row) const { return m_sites.at(m_rows.at(row)); }

private:
    void reload();

    SiteStore *m_store;
    QList<SiteProfile> m_sites;
    SiteSearch m_search;
    QString m_searchText;
    QList<int> m_rows;
};
