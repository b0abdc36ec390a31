#pragma once

#include "network-config/NetworkSnapshot.h"

#include <QAbstractListModel>
#include <QList>

class NetworkConfigurator;

// The settings the configurator keeps for restoring, one row per service,
// ordered by service name (code point order after canonical composition, so
// upper-case ASCII comes before lower-case). Follows the configurator.
class RollbackListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        serviceRole = Qt::UserRole + 1, // the service name
        titleRole,                      // "<service> was changed by Sonvale" (also the display text)
        originalRole,                   // "Original: …"
        symbolRole,                     // the row's symbol name
    };

    explicit RollbackListModel(NetworkConfigurator *configurator, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<NetworkSnapshot> &snapshots() const { return m_snapshots; }

    static QList<NetworkSnapshot> ordered(const QList<NetworkSnapshot> &snapshots);
    static QString originalText(const NetworkSnapshot &snapshot);

private:
    void reload();

    NetworkConfigurator *m_configurator;
    QList<NetworkSnapshot> m_snapshots;
};
