/*
 * A table model of scanned devices, with m_searchTexts as a parallel list holding each device's
 * four search-form texts: address, name, MAC and vendor. The two lists are changed together in
 * every insert, removal, place and reset, so row indexes always line up. setDevices turns a new
 * device list into removals, in-place updates and inserts while the old order survives, and
 * otherwise falls back to a reset. setIdentifying and setCopiedAddress only change how existing
 * rows are drawn, and emit dataChanged for the cells they affect. DeviceSearchModel sits on top
 * and keeps the rows whose texts contain its trimmed, search-form query.
 */
#include "DeviceResultsModel.h"

#include "DeviceDetails.h"

#include "app/AppTheme.h"

#include <QSet>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {

// Shown for a missing name or vendor while identification is running.
const QString identifying = QStringLiteral("Identifying…");

} // namespace

DeviceResultsModel::DeviceResultsModel(const QLocale &locale, QObject *parent)
    : QAbstractTableModel(parent), m_locale(locale)
{
}

// A missing value gives an empty text, which never contains a non-empty query.
QStringList DeviceResultsModel::searchTexts(const ScannedDevice &device) const
{
    return {DeviceDetails::searchForm(device.address, m_locale),
            DeviceDetails::searchForm(device.hostname.value_or(QString()), m_locale),
            DeviceDetails::searchForm(device.macAddress.value_or(QString()), m_locale),
            DeviceDetails::searchForm(device.manufacturer.value_or(QString()), m_locale)};
}

// Replaces a row's device and search texts together. It emits nothing: the caller reports the
// change.
void DeviceResultsModel::place(int row, const ScannedDevice &device)
{
    m_devices[row] = device;
    m_searchTexts[row] = searchTexts(device);
}

void DeviceResultsModel::insertDevice(int row, const ScannedDevice &device)
{
    // A row outside 0..size goes to the nearest end, so the insert is always in range.
    row = std::clamp(row, 0, int(m_devices.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_devices.insert(row, device);
    m_searchTexts.insert(row, searchTexts(device));
    endInsertRows();
}

void DeviceResultsModel::setDevices(const QList<ScannedDevice> &next)
{
    // An equal list emits nothing at all.
    if (next == m_devices)
        return;
    QSet<QString> wanted;
    for (const ScannedDevice &device : next)
        wanted.insert(device.address);

    // Rows whose device is gone, a run at a time from the bottom.
    for (int row = int(m_devices.size()) - 1; row >= 0;) {
        if (wanted.contains(m_devices[row].address)) {
            --row;
            continue;
        }
        const int last = row;
        while (row >= 0 && !wanted.contains(m_devices[row].address))
            --row;
        beginRemoveRows(QModelIndex(), row + 1, last);
        m_devices.remove(row + 1, last - row);
        m_searchTexts.remove(row + 1, last - row);
        endRemoveRows();
    }

    // The rest keep their order: update them in place and insert the new.
    QSet<QString> pending;
    for (const ScannedDevice &device : std::as_const(m_devices))
        pending.insert(device.address);
    // Survivors are distinct addresses by now unless the old list held duplicates. Duplicates make
    // the set smaller than the list, and the in-order path is skipped for a reset.
    bool inOrder = pending.size() == m_devices.size();
    // Changed rows are announced a run at a time (identification changes
    // every row at once).
    int runStart = -1;
    int runEnd = -1;
    const auto flush = [&] {
        if (runStart >= 0)
            emit dataChanged(index(runStart, 0), index(runEnd, columns - 1));
        runStart = -1;
    };
    // Walks the new list in step with the survivors, so position k is the same in both while the
    // order holds.
    for (int k = 0; inOrder && k < next.size(); ++k) {
        const ScannedDevice &device = next[k];
        // Same address in the same place: if the device changed, it is replaced in place and joins
        // the current run of changed rows.
        if (k < m_devices.size() && m_devices[k].address == device.address) {
            pending.remove(device.address);
            if (m_devices[k] != device) {
                place(k, device);
                if (runStart < 0)
                    runStart = k;
                runEnd = k;
            } else {
                flush();
            }
        } else if (pending.contains(device.address)) {
            inOrder = false;
        } else {
            flush();
            insertDevice(k, device);
        }
    }
    flush();
    // Any remaining difference, such as duplicate addresses or a changed order, rebuilds both
    // lists in one reset.
    if (!inOrder || m_devices != next) {
        // Not one list grown from the other (never from the scanner): start over.
        beginResetModel();
        m_devices = next;
        m_searchTexts.clear();
        for (const ScannedDevice &device : next)
            m_searchTexts.append(searchTexts(device));
        endResetModel();
    }
}

void DeviceResultsModel::setIdentifying(bool identifying)
{
    if (identifying == m_identifying)
        return;
    m_identifying = identifying;
    // Redraws the columns from name to MAC in every row, since their fallback texts depend on the
    // flag.
    if (!m_devices.isEmpty())
        emit dataChanged(index(0, nameColumn), index(int(m_devices.size()) - 1, macColumn));
}

void DeviceResultsModel::setCopiedAddress(const std::optional<QString> &address)
{
    if (address == m_copied)
        return;
    // Both the row losing the mark and the row gaining it redraw their copy cell. An empty
    // previous or new value matches no row.
    const std::optional<QString> previous = std::exchange(m_copied, address);
    for (int row = 0; row < m_devices.size(); ++row) {
        const QString &each = m_devices[row].address;
        if (each == previous || each == address)
            rowChanged(row, copyColumn, copyColumn);
    }
}

bool DeviceResultsModel::rowMatches(int row, const QString &searchQuery) const
{
    // A row out of range matches nothing; a row in range matches when any one of its four texts
    // contains the query.
    if (row < 0 || row >= m_searchTexts.size())
        return false;
    for (const QString &text : m_searchTexts[row]) {
        if (DeviceDetails::containsQuery(text, searchQuery))
            return true;
    }
    return false;
}

void DeviceResultsModel::rowChanged(int row, int firstColumn, int lastColumn)
{
    emit dataChanged(index(row, firstColumn), index(row, lastColumn));
}

int DeviceResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

int DeviceResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns);
}

// Outside values pass through singleLine so a name with line breaks stays on one table line. A
// missing value shows the identifying text while identification runs, and a fixed fallback after.
QVariant DeviceResultsModel::text(const ScannedDevice &device, int column) const
{
    switch (column) {
    case addressColumn:
        return device.address;
    case nameColumn:
        if (device.hostname)
            return DeviceDetails::singleLine(*device.hostname);
        return m_identifying ? identifying : QStringLiteral("Unknown device");
    case vendorColumn:
        if (device.manufacturer)
            return DeviceDetails::singleLine(*device.manufacturer);
        return m_identifying ? identifying : QStringLiteral("Unknown vendor");
    case macColumn:
        if (device.macAddress)
            return DeviceDetails::singleLine(*device.macAddress);
        return m_identifying ? QStringLiteral("…") : QStringLiteral("Unavailable");
    case statusColumn:
        return DeviceDetails::statusText(device);
    default:
        return QString();
    }
}

// Tooltips show the raw name and vendor. Columns without a tooltip give an empty string, which
// data turns into no tooltip.
QString DeviceResultsModel::plainToolTip(const ScannedDevice &device, int column) const
{
    switch (column) {
    case nameColumn:
        return device.hostname.value_or(QStringLiteral("Unknown device"));
    case vendorColumn:
        return device.manufacturer.value_or(QStringLiteral("Unknown vendor"));
    case webColumn:
        if (const std::optional<QUrl> url = device.webURL())
            return QStringLiteral("Open Web UI · ") + url->toString();
        return QString();
    case copyColumn:
        return QStringLiteral("Copy all details for ") + device.address;
    default:
        return QString();
    }
}

QVariant DeviceResultsModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and indexes with a parent return no data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScannedDevice &device = m_devices[index.row()];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(device, column);
    case AddressRole:
        return device.address;
    case PlainToolTipRole:
        return plainToolTip(device, column);
    case Qt::ToolTipRole: {
        const QString tip = plainToolTip(device, column);
        if (tip.isEmpty())
            return {};
        // Outside text: never read as markup.
        return Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal);
    }
    case Qt::AccessibleTextRole:
        if (column == copyColumn)
            return QStringLiteral("Copy Device Details");
        if (column == webColumn)
            return device.webURL() ? QStringLiteral("Open Web UI") : QVariant();
        return text(device, column);
    // Symbol names for the icon columns: the copy cell shows a checkmark while this row's address
    // is the copied one.
    case SymbolRole:
        if (column == webColumn)
            return device.webURL() ? QStringLiteral("safari") : QString();
        if (column == copyColumn)
            return m_copied == device.address ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
        return {};
    case UrlRole:
        if (column == webColumn) {
            if (const std::optional<QUrl> url = device.webURL())
                return *url;
        }
        return {};
    // False only for a missing name, vendor or MAC; every other cell counts as known.
    case KnownRole:
        switch (column) {
        case nameColumn:
            return device.hostname.has_value();
        case vendorColumn:
            return device.manufacturer.has_value();
        case macColumn:
            return device.macAddress.has_value();
        default:
            return true;
        }
    case Qt::ForegroundRole:
        // Missing vendor and MAC text is muted, and the copy cell turns green while its row holds
        // the copied mark.
        if ((column == vendorColumn && !device.manufacturer) || (column == macColumn && !device.macAddress))
            return AppTheme::muted();
        if (column == copyColumn && m_copied == device.address)
            return AppTheme::green();
        return AppTheme::foreground();
    case Qt::FontRole:
        switch (column) {
        case addressColumn:
            return AppTheme::monospacedFont(12);
        case nameColumn:
            return AppTheme::font(12, QFont::Medium);
        case macColumn:
            return AppTheme::monospacedFont(11);
        case statusColumn:
            return AppTheme::font(11);
        default:
            return AppTheme::font(12);
        }
    case Qt::TextAlignmentRole:
        if (column == statusColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == dotColumn || column == webColumn || column == copyColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DeviceResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers have no data.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case addressColumn:
            return QStringLiteral("IP address");
        case nameColumn:
            return QStringLiteral("Device name");
        case vendorColumn:
            return QStringLiteral("Vendor");
        case macColumn:
            return QStringLiteral("MAC address");
        case statusColumn:
            return QStringLiteral("Status");
        default:
            return QString();
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int((section == statusColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role == Qt::FontRole)
        return AppTheme::font(10, QFont::DemiBold);
    if (role == Qt::ForegroundRole)
        return AppTheme::muted();
    return {};
}

DeviceSearchModel::DeviceSearchModel(DeviceResultsModel *source, QObject *parent)
    : QSortFilterProxyModel(parent), m_source(source)
{
    setSourceModel(source);
    // Rows are filtered again when the source data changes, not only when the query does.
    setDynamicSortFilter(true);
}

void DeviceSearchModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // The raw text is kept, but filtering uses the trimmed search form. " Café " and "café" give
    // the same query, and an edit that leaves the query as it was does not refilter.
    const QString query = DeviceDetails::searchForm(text.trimmed(), m_source->locale());
    if (query == m_query)
        return;
    m_query = query;
    invalidateFilter();
}

bool DeviceSearchModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // An empty query accepts every row.
    return m_query.isEmpty() || m_source->rowMatches(sourceRow, m_query);
}
