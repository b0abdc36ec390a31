#include "discovery/SocketProbe.h"

SocketProbe::SocketProbe(std::shared_ptr<platform::TcpConnector> connector)
    : m_connector(std::move(connector))
{
}

std::optional<ScannedDevice> SocketProbe::inspect(const QString &address, const QList<quint16> &ports,
                                                  const std::optional<QString> &interfaceName,
                                                  const std::atomic_bool *cancelled) const
{
    bool reachable = false;
    QList<quint16> open;
    for (const quint16 port : ports) {
        if (cancelled && cancelled->load())
            break;
        // Every port is tried, also once the host is known to be there.
        const platform::ConnectOutcome outcome = m_connector->connect(address, port, attemptTimeoutMs, interfaceName);
        reachable = reachable || outcome.reachable;
        if (outcome.open)
            open.append(port);
    }
    if (!reachable)
        return std::nullopt;
    ScannedDevice device;
    device.address = address;
    device.openPorts = open;
    return device;
}
