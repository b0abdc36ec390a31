#include "live-state/NetworkMonitor.h"

#include <QTimer>

QString connectionStateText(ConnectionState state)
{
    switch (state) {
    case ConnectionState::connected: return QStringLiteral("Connected");
    case ConnectionState::localNetwork: return QStringLiteral("Local network");
    case ConnectionState::offline: return QStringLiteral("Offline");
    }
    return {};
}

NetworkMonitor::NetworkMonitor(NetworkReaders readers, Clock clock, QObject *parent)
    : QObject(parent), m_readers(std::move(readers)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    m_lastUpdated = m_clock();
    refresh();
    // The timer is a child, so it dies with the monitor and no tick can
    // reach a destroyed monitor.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(refreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &NetworkMonitor::refresh);
    m_refreshTimer->start();
}

bool NetworkMonitor::isTimerRunning() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void NetworkMonitor::refresh()
{
    const QDateTime now = m_clock();
    // An empty map is read again at once, except after a tool hung: then the
    // next try waits the full interval, so a hung tool cannot block the
    // window on every tick.
    const bool retryNow = m_hardwarePorts.isEmpty() && !m_hardwarePortReadTimedOut;
    const bool stale = retryNow || !m_lastHardwarePortRefresh.isValid()
        || m_lastHardwarePortRefresh.msecsTo(now) > hardwarePortMaxAgeMs;
    if (stale) {
        m_hardwarePorts = m_readers.readHardwarePorts(&m_hardwarePortReadTimedOut);
        m_lastHardwarePortRefresh = m_clock();
    }
    m_interfaces = m_readers.readIPv4Interfaces(m_hardwarePorts);
    const NetworkReaders::GlobalIPv4State global = m_readers.readGlobalIPv4State();
    m_primaryInterface = global.interface;
    m_gateway = global.gateway;
    m_lastUpdated = m_clock();
    emit changed();
}

std::optional<NetworkInterface> NetworkMonitor::activeInterface() const
{
    if (m_primaryInterface) {
        for (const NetworkInterface &interface : m_interfaces) {
            if (interface.name == *m_primaryInterface)
                return interface;
        }
    }
    // Every listed interface is a field link.
    if (!m_interfaces.isEmpty())
        return m_interfaces.first();
    return std::nullopt;
}

ConnectionState NetworkMonitor::connectionState() const
{
    const auto active = activeInterface();
    if (!active)
        return ConnectionState::offline;
    if (!m_primaryInterface)
        return ConnectionState::localNetwork;
    return active->name == *m_primaryInterface ? ConnectionState::connected : ConnectionState::localNetwork;
}
