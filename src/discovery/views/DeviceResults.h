#pragma once

#include "discovery/ScannedDevice.h"
#include "platform/Clipboard.h"
#include "platform/UrlOpener.h"

#include <QWidget>

#include <memory>
#include <optional>

class DeviceResultsModel;
class DeviceSearchModel;
class DeviceTable;
class QLabel;
class QLineEdit;

// The searchable device table of the Discover page: a title with the count
// of rows shown out of all, the search field, and the table (or, when the
// search matches nothing, a line that says so). Copying a row puts its
// details on the clipboard and marks its copy button for 1.5 s; the web
// button opens the device's page. The search text and the mark are the
// table's own and start over with reset().
class DeviceResults : public QWidget {
    Q_OBJECT
public:
    static constexpr int copiedMarkMs = 1500;

    DeviceResults(DeviceResultsModel *model, std::shared_ptr<platform::Clipboard> clipboard,
                  std::shared_ptr<platform::UrlOpener> urlOpener, QWidget *parent = nullptr);

    QString searchText() const;
    const std::optional<QString> &copiedDeviceID() const { return m_copiedDeviceID; }
    DeviceSearchModel *filteredDevices() const { return m_search; }
    DeviceTable *table() const { return m_table; }
    QLineEdit *searchField() const { return m_searchField; }

    // Puts the device's details on the clipboard and marks its row.
    void copy(const ScannedDevice &device);
    // Back to an empty search and no mark, as when the table is shown anew.
    void reset();

private:
    void render();

    DeviceResultsModel *m_model;
    std::shared_ptr<platform::Clipboard> m_clipboard;
    std::shared_ptr<platform::UrlOpener> m_urlOpener;
    DeviceSearchModel *m_search;
    std::optional<QString> m_copiedDeviceID;

    QLabel *m_count = nullptr;
    QLineEdit *m_searchField = nullptr;
    QLabel *m_noMatch = nullptr;
    QWidget *m_tableSurface = nullptr;
    DeviceTable *m_table = nullptr;
};
