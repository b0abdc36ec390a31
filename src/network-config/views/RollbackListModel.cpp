/*
 * Keeps a sorted copy of the configurator's rollback snapshots and exposes each as one list row
 * with texts per role. reload() rereads on each rollbackSnapshotsChanged and resets the model only
 * when the sorted list differs, so views keep their state across signals that change nothing.
 */
#include "network-config/views/RollbackListModel.h"

#include "network-config/NetworkConfigurator.h"

#include <algorithm>

RollbackListModel::RollbackListModel(NetworkConfigurator *configurator, QObject *parent)
    : QAbstractListModel(parent), m_configurator(configurator)
{
    m_snapshots = ordered(m_configurator->rollbackSnapshots().values());
    connect(m_configurator, &NetworkConfigurator::rollbackSnapshotsChanged, this, &RollbackListModel::reload);
}

int RollbackListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_snapshots.size());
}

QVariant RollbackListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index, or one from another model's tree, gets an empty variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NetworkSnapshot &snapshot = m_snapshots.at(index.row());
    switch (role) {
    case serviceRole:
        return snapshot.service;
    case Qt::DisplayRole:
    case titleRole:
        return tr("%1 was changed by Sonvale").arg(snapshot.service);
    case originalRole:
        return originalText(snapshot);
    case symbolRole:
        return QStringLiteral("arrow.uturn.backward.circle");
    default:
        return {};
    }
}

QHash<int, QByteArray> RollbackListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(serviceRole, "service");
    names.insert(titleRole, "title");
    names.insert(originalRole, "original");
    names.insert(symbolRole, "symbol");
    return names;
}

void RollbackListModel::reload()
{
    const QList<NetworkSnapshot> next = ordered(m_configurator->rollbackSnapshots().values());
    // An unchanged list skips the reset, which would otherwise drop persistent indexes such as a
    // pressed row.
    if (next == m_snapshots)
        return;
    beginResetModel();
    m_snapshots = next;
    endResetModel();
}

QList<NetworkSnapshot> RollbackListModel::ordered(const QList<NetworkSnapshot> &snapshots)
{
    QList<NetworkSnapshot> sorted = snapshots;
    // Comparing code points makes "Wi-Fi" (W is 0x57) sort before "ethernet" (e is 0x65); the
    // stable sort keeps equal names in input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const NetworkSnapshot &a, const NetworkSnapshot &b) {
        return a.service.normalized(QString::NormalizationForm_C).toUcs4()
            < b.service.normalized(QString::NormalizationForm_C).toUcs4();
    });
    return sorted;
}

QString RollbackListModel::originalText(const NetworkSnapshot &snapshot)
{
    const QString dot = QStringLiteral(" \u00b7 ");
    // For a manual snapshot with DNS servers this reads the prefix and mode, the address, then
    // "DNS " and the servers joined by commas, with the separator between parts.
    QString text = tr("Original: ") + NetworkSnapshot::rawValue(snapshot.mode);
    // The address is listed only in manual mode.
    if (snapshot.mode == NetworkSnapshot::Mode::manual)
        text += dot + snapshot.address;
    if (!snapshot.dnsServers.isEmpty())
        text += dot + QStringLiteral("DNS ") + snapshot.dnsServers.join(QStringLiteral(", "));
    return text;
}
