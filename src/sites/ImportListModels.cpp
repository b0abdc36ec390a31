/*
 * Three list models present a SpreadsheetImportSession to views: its tables, the column choices
 * for the selected table, and the preview of networks. They copy no data; each call reads the
 * session directly. Each model resets or signals changes when the session emits tablesChanged,
 * selectionChanged or previewChanged. Only the table list keeps state, the last selected index, so
 * a selection change repaints just the old and new rows instead of resetting.
 */
#include "sites/ImportListModels.h"

#include "sites/SpreadsheetImportSession.h"

ImportTableListModel::ImportTableListModel(SpreadsheetImportSession *session, QObject *parent)
    : QAbstractListModel(parent), m_session(session), m_selected(session->selectedIndex())
{
    // New tables can change both the row count and the selection, so the whole model resets and
    // refreshes its cached selection inside the reset.
    connect(session, &SpreadsheetImportSession::tablesChanged, this, [this] {
        beginResetModel();
        m_selected = m_session->selectedIndex();
        endResetModel();
    });
    connect(session, &SpreadsheetImportSession::selectionChanged, this, [this] {
        // Both the old and the new row are signalled, so the old one loses its flag. A -1 or
        // out-of-range row, such as when nothing was selected before, is skipped.
        const int previous = m_selected;
        m_selected = m_session->selectedIndex();
        for (const int row : {previous, m_selected}) {
            if (row >= 0 && row < rowCount())
                emit dataChanged(index(row), index(row), {selectedRole});
        }
    });
}

int ImportTableListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the root has children.
    return parent.isValid() ? 0 : int(m_session->tables().size());
}

QVariant ImportTableListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects invalid indexes, indexes with a parent, and rows past rowCount().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_session->tables()[index.row()].label;
    case selectedRole:
        // This compares with the cached index, so it agrees with the last dataChanged signal.
        return index.row() == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> ImportTableListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(selectedRole, "selected");
    return names;
}

ImportColumnChoicesModel::ImportColumnChoicesModel(SpreadsheetImportSession *session, QObject *parent)
    : QAbstractListModel(parent), m_session(session)
{
    // Any change of tables or selection can change the selected table's headers, so the choices
    // are rebuilt in full.
    const auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(session, &SpreadsheetImportSession::tablesChanged, this, reset);
    connect(session, &SpreadsheetImportSession::selectionChanged, this, reset);
}

int ImportColumnChoicesModel::rowCount(const QModelIndex &parent) const
{
    const ImportTable *table = m_session->selectedTable();
    // One row per header plus the leading "Not mapped" row. No selected table gives no rows.
    return parent.isValid() || !table ? 0 : int(table->headers.size()) + 1;
}

QVariant ImportColumnChoicesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Row 0 stands for column -1 and row n for column n - 1. For example, row 3 is column 2, shown
    // as "Column 3" when its header is empty.
    const int column = index.row() - 1;
    if (role == columnRole)
        return column;
    if (role != Qt::DisplayRole)
        return {};
    if (column < 0)
        return QStringLiteral("Not mapped");
    const QString header = m_session->selectedTable()->headers[column];
    return header.isEmpty() ? QStringLiteral("Column ") + QString::number(column + 1) : header;
}

QHash<int, QByteArray> ImportColumnChoicesModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(columnRole, "column");
    return names;
}

int ImportColumnChoicesModel::rowOfColumn(int column) const
{
    const ImportTable *table = m_session->selectedTable();
    // Any position without a header, -1 included, gives row 0, so a picker falls back to "Not
    // mapped".
    if (!table || column < 0 || column >= table->headers.size())
        return 0;
    return column + 1;
}

ImportPreviewModel::ImportPreviewModel(SpreadsheetImportSession *session, QObject *parent)
    : QAbstractListModel(parent), m_session(session)
{
    // Preview rows depend only on the preview, so only previewChanged resets this model.
    connect(session, &SpreadsheetImportSession::previewChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_session->preview().networks.size());
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SpreadsheetNetwork &network = m_session->preview().networks[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return network.site + QStringLiteral(" · ") + network.name;
    case detailRole:
        return network.start + QStringLiteral(" – ") + network.end + QStringLiteral(" · ")
            + QString::number(network.devices.size()) + QStringLiteral(" devices");
    case existsRole:
        // The session is asked on every call; the answer is not cached.
        return m_session->exists(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> ImportPreviewModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(detailRole, "detail");
    names.insert(existsRole, "exists");
    return names;
}
