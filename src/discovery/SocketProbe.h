#pragma once

#include "discovery/ScannedDevice.h"
#include "platform/TcpConnector.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// Whether an IPv4 address has a live host: one TCP connection attempt per
// port, strictly in order, each with a 220 ms deadline. A port that accepts
// or refuses shows the host; only accepting ports are listed as open. Keeps
// no state: one probe serves any number of threads at once.
class SocketProbe {
public:
    static constexpr int attemptTimeoutMs = 220;

    explicit SocketProbe(std::shared_ptr<platform::TcpConnector> connector = platform::defaultTcpConnector());

    // A record with only the address and the open ports (possibly none) when
    // any port showed a host; none otherwise, and for an empty port list.
    // Blocks up to 220 ms per port. When cancelled is given and becomes true,
    // the remaining ports are not tried (the caller discards the result).
    std::optional<ScannedDevice> inspect(const QString &address, const QList<quint16> &ports,
                                         const std::optional<QString> &interfaceName,
                                         const std::atomic_bool *cancelled = nullptr) const;

private:
    std::shared_ptr<platform::TcpConnector> m_connector;
};
