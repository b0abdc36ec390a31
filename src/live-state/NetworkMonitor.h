/*
 * Declares the monitor that reads interfaces, the hardware-port map and the global primary
 * interface and router through NetworkReaders. It keeps the port map between refreshes and derives
 * the active interface and connection state from the last refresh.
 */
#pragma once

#include "live-state/NetworkInterface.h"
#include "live-state/NetworkReaders.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class QTimer;

enum class ConnectionState { connected, localNetwork, offline };

// The words the views show for a connection state.
QString connectionStateText(ConnectionState state);

// The live picture of this machine's IPv4 networking, refreshed every 2 s.
// Every refresh assigns all published values and emits changed() once.
class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int refreshIntervalMs = 2000;
    // Ports are re-read only once the last read is older than this. With instant reads and 2 s
    // ticks, reads come at 0 s and then 12 s, because 10000 ms is not over the limit.
    static constexpr qint64 hardwarePortMaxAgeMs = 10000;

    // Refreshes once before the timer starts, so the published values already hold a first read on
    // return. An empty clock falls back to the current UTC time.
    explicit NetworkMonitor(NetworkReaders readers = NetworkReaders(), Clock clock = {}, QObject *parent = nullptr);

    const QList<NetworkInterface> &interfaces() const { return m_interfaces; }
    const std::optional<QString> &primaryInterface() const { return m_primaryInterface; }
    const std::optional<QString> &gateway() const { return m_gateway; }
    QDateTime lastUpdated() const { return m_lastUpdated; }

    std::optional<NetworkInterface> activeInterface() const;
    ConnectionState connectionState() const;
    bool isTimerRunning() const;

public slots:
    void refresh();

signals:
    void changed();

private:
    NetworkReaders m_readers;
    Clock m_clock;
    QList<NetworkInterface> m_interfaces;
    std::optional<QString> m_primaryInterface;
    std::optional<QString> m_gateway;
    QDateTime m_lastUpdated;
    QTimer *m_refreshTimer = nullptr;
    NetworkReaders::PortMap m_hardwarePorts;
    QDateTime m_lastHardwarePortRefresh;
    bool m_hardwarePortReadTimedOut = false;
};
