#pragma once

#include "discovery/ScannedDevice.h"

#include <QAbstractTableModel>
#include <QList>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QString>

#include <optional>

// The scanner's devices as the rows of the device table, one column per
// cell of a row. Rows follow the scanner: a device found inserts one row,
// identification updates rows in place (and inserts the devices only the
// neighbour table knew), a new scan or clearing removes them. While the scan
// is identifying, absent names, vendors and MAC addresses read as still
// being identified.
class DeviceResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { dotColumn, addressColumn, nameColumn, vendorColumn, macColumn, statusColumn, webColumn, copyColumn,
                  columns };
    enum Role {
        AddressRole = Qt::UserRole + 1, // the device's address, on every column
        SymbolRole,       // web and copy columns: the symbol shown, "" for none
        KnownRole,        // name, vendor and MAC columns: the field is present
        PlainToolTipRole, // the tooltip as plain text (ToolTipRole holds it escaped)
        UrlRole,          // web column: the device's web page, or nothing
    };

    explicit DeviceResultsModel(const QLocale &locale = QLocale(), QObject *parent = nullptr);

    const QList<ScannedDevice> &devices() const { return m_devices; }
    bool isIdentifying() const { return m_identifying; }
    const std::optional<QString> &copiedAddress() const { return m_copied; }

    // The list after any change: rows are kept, updated, inserted and
    // removed by address rather than reset.
    void setDevices(const QList<ScannedDevice> &devices);
    // One device inserted at row.
    void insertDevice(int row, const ScannedDevice &device);
    void setIdentifying(bool identifying);
    // The device whose copy button shows the checkmark.
    void setCopiedAddress(const std::optional<QString> &address);

    // Whether any of the row's address, name, MAC address or manufacturer
    // contains the query (in search form, see DeviceDetails).
    bool rowMatches(int row, const QString &searchQuery) const;
    const QLocale &locale() const { return m_locale; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Address, name, MAC address and manufacturer in search form.
    QStringList searchTexts(const ScannedDevice &device) const;
    void place(int row, const ScannedDevice &device);
    QVariant text(const ScannedDevice &device, int column) const;
    QString plainToolTip(const ScannedDevice &device, int column) const;
    void rowChanged(int row, int firstColumn = 0, int lastColumn = columns - 1);

    QLocale m_locale;
    QList<ScannedDevice> m_devices;
    QList<QStringList> m_searchTexts;
    bool m_identifying = false;
    std::optional<QString> m_copied;
};

// The rows of a DeviceResultsModel whose texts contain the search text,
// trimmed; every row while it is blank.
class DeviceSearchModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DeviceSearchModel(DeviceResultsModel *source, QObject *parent = nullptr);

    // The search field's text, as typed.
    void setSearchText(const QString &text);
    const QString &searchText() const { return m_searchText; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    DeviceResultsModel *m_source;
    QString m_searchText;
    QString m_query; // trimmed, in search form
};
