#pragma once

#include "discovery/ScannedDevice.h"

#include <QList>
#include <QWidget>

#include <functional>

class NetworkScanner;
class QLabel;
class QPushButton;
class StatusCard;

// The Overview's "Recent devices": the first five devices of the current
// scan (the lowest addresses, as the scanner keeps them), with "View all"
// once there are more, or a prompt to scan when there are none.
class RecentDevicesCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownDevices = 5;

    RecentDevicesCard(NetworkScanner *scanner, std::function<void()> openDiscover, QWidget *parent = nullptr);

    StatusCard *card() const { return m_card; }
    bool isEmptyStateShown() const;
    // The rows shown: name, manufacturer and address of each.
    QList<QStringList> rows() const;
    QPushButton *viewAllButton() const { return m_viewAll; }
    QPushButton *openDiscoverButton() const { return m_openDiscover; }

private:
    struct Row {
        QWidget *widget = nullptr;
        QLabel *name = nullptr;
        QLabel *manufacturer = nullptr;
        QLabel *address = nullptr;
    };

    void render();
    Row makeRow(QWidget *parent);

    NetworkScanner *m_scanner;
    StatusCard *m_card;
    QWidget *m_emptyState;
    QPushButton *m_openDiscover;
    QList<Row> m_rows;
    QPushButton *m_viewAll;
};
