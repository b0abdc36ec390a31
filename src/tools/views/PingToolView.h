#pragma once

#include "tools/PingService.h"

#include "platform/Clipboard.h"

#include <QWidget>

#include <memory>

class NetworkMonitor;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QStringListModel;
class ReplyListModel;
class SegmentedControl;
class StatusCard;

// The Ping & Trace workspace: a target, how many probes, start ping, trace
// route or stop, and what comes back. It reads the shared ping service and
// the monitor's router and calls the service's three commands; the target
// and mode are the page's own and start over with each new page.
class PingToolView : public QWidget {
    Q_OBJECT
public:
    PingToolView(PingService *service, NetworkMonitor *monitor, std::shared_ptr<platform::Clipboard> clipboard,
                 QWidget *parent = nullptr);

    QString target() const;
    PingService::Mode mode() const { return m_mode; }

private:
    QWidget *buildTargetCard();
    QWidget *buildTiles();
    QWidget *buildErrorLine();
    QWidget *buildResults();
    StatusCard *tile(const QString &objectName, const QString &title, const QString &icon);
    void render();
    void renderControls();
    void renderGateway();
    void showResultsPage(QWidget *page);
    void startPing();
    void copySelectedTraceLines();

    PingService *m_service;
    NetworkMonitor *m_monitor;
    std::shared_ptr<platform::Clipboard> m_clipboard;
    PingService::Mode m_mode = PingService::Mode::continuous;

    StatusCard *m_targetCard = nullptr;
    QLineEdit *m_targetField = nullptr;
    SegmentedControl *m_modePicker = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_traceButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_gatewayButton = nullptr;
    StatusCard *m_statusTile = nullptr;
    StatusCard *m_averageTile = nullptr;
    StatusCard *m_minimumTile = nullptr;
    StatusCard *m_maximumTile = nullptr;
    StatusCard *m_lossTile = nullptr;
    QWidget *m_errorLine = nullptr;
    QLabel *m_errorText = nullptr;
    StatusCard *m_resultsCard = nullptr;
    QStackedWidget *m_resultsStack = nullptr;
    QLabel *m_emptyMessage = nullptr;
    QLabel *m_repliesCounts = nullptr;
    QListView *m_repliesList = nullptr;
    QListView *m_traceList = nullptr;
    ReplyListModel *m_replies = nullptr;
    QStringListModel *m_traceLines = nullptr;
};
