/*
 * Holds the leases shown in the rescue device list and exposes each field through a custom role.
 * setLeases updates rows in place whenever the addresses line up position by position, and resets
 * the whole model otherwise. The static helpers build the name, name tooltip and status text that
 * data() returns. anyNeedsReconnect lets the panel decide whether to show its hint without going
 * through the rows.
 */
#include "rescue/views/RescueLeaseListModel.h"

RescueLeaseListModel::RescueLeaseListModel(QObject *parent) : QAbstractListModel(parent) {}

void RescueLeaseListModel::setLeases(const QList<RescueLease> &leases)
{
    // An identical list emits nothing, so a poll with no news causes no repaint.
    if (leases == m_leases)
        return;
    // Rows are kept where the addresses stay the same, so a poll that only
    // changes a device's answer repaints that row.
    bool sameRows = leases.size() == m_leases.size();
    for (qsizetype i = 0; sameRows && i < leases.size(); ++i)
        sameRows = leases[i].address == m_leases[i].address;
    // Any change in count or in the address at any position resets the model. For example, [.10,
    // .11] becoming [.10, .12] resets it, while [.10, .11] with only .11's probe changed emits
    // dataChanged for row 1 alone.
    if (!sameRows) {
        beginResetModel();
        m_leases = leases;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < leases.size(); ++i) {
        if (leases[i] == m_leases[i])
            continue;
        m_leases[i] = leases[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

bool RescueLeaseListModel::anyNeedsReconnect() const
{
    return std::any_of(m_leases.begin(), m_leases.end(), [](const RescueLease &lease) { return lease.needsReconnect; });
}

int RescueLeaseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_leases.size());
}

// Example: a probe with open ports 80 and 443 gives "Ports 80, 443"; a probe with no open ports
// gives "Responded"; no probe gives "Not answering yet".
QString RescueLeaseListModel::status(const RescueLease &lease)
{
    if (!lease.probe)
        return QStringLiteral("Not answering yet");
    if (lease.probe->openPorts.isEmpty())
        return QStringLiteral("Responded");
    QStringList ports;
    for (quint16 port : lease.probe->openPorts)
        ports << QString::number(port);
    return QStringLiteral("Ports ") + ports.join(QStringLiteral(", "));
}

QString RescueLeaseListModel::name(const RescueLease &lease)
{
    if (lease.hostname)
        return *lease.hostname;
    if (lease.manufacturer)
        return *lease.manufacturer;
    return QStringLiteral("Unknown device");
}

// Returns an empty string when the lease has neither a host name nor a manufacturer.
QString RescueLeaseListModel::nameToolTip(const RescueLease &lease)
{
    QStringList parts;
    if (lease.hostname)
        parts << *lease.hostname;
    if (lease.manufacturer)
        parts << *lease.manufacturer;
    return parts.join(QStringLiteral(" · "));
}

QVariant RescueLeaseListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end return an empty value, so a stale index after a reset reads as nothing.
    if (!index.isValid() || index.row() >= m_leases.size())
        return {};
    const RescueLease &lease = m_leases.at(index.row());
    switch (role) {
    // DisplayRole gives the address, so generic views show the same text as AddressRole.
    case Qt::DisplayRole:
    case AddressRole:
        return lease.address;
    case NameRole:
        return name(lease);
    case NameToolTipRole:
        return nameToolTip(lease);
    case MACRole:
        return lease.macAddress.value_or(QStringLiteral("Unavailable"));
    case HasMACRole:
        return lease.macAddress.has_value();
    case AnsweringRole:
        return lease.probe.has_value();
    case StatusRole:
        return status(lease);
    case NeedsReconnectRole:
        return lease.needsReconnect;
    case WebURLRole:
        // A lease without a probe, or a probe with no web page, yields an invalid QUrl; the
        // delegate uses that to skip the button.
        return lease.probe ? lease.probe->webURL().value_or(QUrl()) : QUrl();
    default:
        return {};
    }
}

QHash<int, QByteArray> RescueLeaseListModel::roleNames() const
{
    return {{AddressRole, "address"},     {NameRole, "name"},           {NameToolTipRole, "nameToolTip"},
            {MACRole, "macAddress"},      {HasMACRole, "hasMAC"},       {AnsweringRole, "answering"},
            {StatusRole, "status"},       {NeedsReconnectRole, "needsReconnect"}, {WebURLRole, "webURL"}};
}
