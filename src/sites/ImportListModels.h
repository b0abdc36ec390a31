#pragma once

#include <QAbstractListModel>

class SpreadsheetImportSession;

// The files and sheets list: one row per table, its label; the selected
// table answers true to selectedRole.
class ImportTableListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { selectedRole = Qt::UserRole + 1 };

    explicit ImportTableListModel(SpreadsheetImportSession *session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    SpreadsheetImportSession *m_session;
    int m_selected = -1;
};

// A mapping picker's choices for the selected table: "Not mapped" (-1),
// then one per header in column order ("Column n" for an empty header);
// columnRole holds the column position.
class ImportColumnChoicesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { columnRole = Qt::UserRole + 1 };

    explicit ImportColumnChoicesModel(SpreadsheetImportSession *session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row that offers a column position (row 0, "Not mapped", for any
    // position the table has no header for).
    int rowOfColumn(int column) const;

private:
    SpreadsheetImportSession *m_session;
};

// The preview list: one row per previewed network. Display is
// "site · network", detailRole "start – end · n devices", existsRole
// whether the store holds it already.
class ImportPreviewModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { detailRole = Qt::UserRole + 1, existsRole };

    explicit ImportPreviewModel(SpreadsheetImportSession *session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    SpreadsheetImportSession *m_session;
};
