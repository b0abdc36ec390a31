#pragma once

#include "rescue/RescueLease.h"

#include <QAbstractListModel>
#include <QList>
#include <QUrl>

// The devices that hold a lease of the running rescue, one row per lease in
// the watcher's order (ascending address); rows are identified by address.
class RescueLeaseListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        AddressRole = Qt::UserRole + 1, // as in the lease file
        NameRole,           // host name, else manufacturer, else "Unknown device"
        NameToolTipRole,    // host name and manufacturer that exist, joined by " · "
        MACRole,            // the MAC address, else "Unavailable"
        HasMACRole,         // bool
        AnsweringRole,      // bool: the device answered a probe
        StatusRole,         // "Not answering yet", "Responded" or "Ports 80, 443"
        NeedsReconnectRole, // bool
        WebURLRole,         // QUrl, invalid when the device offers no web page
    };

    static inline const QString reconnectText = QStringLiteral("Reconnect for internet");
    static inline const QString reconnectToolTip = QStringLiteral(
        "This device got its address before internet sharing started, so it has no gateway yet. Unplug and reconnect "
        "its cable or restart it.");

    explicit RescueLeaseListModel(QObject *parent = nullptr);

    void setLeases(const QList<RescueLease> &leases);
    const QList<RescueLease> &leases() const { return m_leases; }
    bool anyNeedsReconnect() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The answer column's text for a lease.
    static QString status(const RescueLease &lease);
    static QString name(const RescueLease &lease);
    static QString nameToolTip(const RescueLease &lease);

private:
    QList<RescueLease> m_leases;
};
