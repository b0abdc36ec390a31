#pragma once

#include <QAbstractListModel>

class SiteStore;

// Every saved site network of the store, in the store's order (by site
// name): "Site · Network" and its number of saved devices. Follows the store.
class SavedNetworksModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        DeviceCountRole = Qt::UserRole + 1, // "3 devices"
        IdRole,                             // the profile's id, as text
    };

    explicit SavedNetworksModel(SiteStore *store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Main Hall · Stage"; "3 devices" (the word stays plural for one).
    static QString title(const QString &siteName, const QString &networkLabel);
    static QString deviceCountText(qsizetype count);

private:
    SiteStore *m_store;
    int m_rows = 0;
};
