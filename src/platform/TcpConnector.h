#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {

// What one TCP connection attempt showed: reachable when the host accepted
// or actively refused (reset) the connection, open only when it accepted.
struct ConnectOutcome {
    bool reachable = false;
    bool open = false;

    bool operator==(const ConnectOutcome &) const = default;
};

// One TCP connection attempt with a deadline, optionally pinned to an
// interface. Blocking; safe to call from many threads at once.
class TcpConnector {
public:
    virtual ~TcpConnector() = default;
    virtual ConnectOutcome connect(const QString &address, quint16 port, int timeoutMs,
                                   const std::optional<QString> &interfaceName) = 0;
};

// Non-blocking connect and poll. The socket is bound to the interface by
// index (SO_BINDTOIFINDEX, by name on kernels without it), which needs no
// privilege. Every failure (unknown interface, unreadable address, timeout,
// unreachable) counts as no host; nothing is sent on an accepted connection.
class SystemTcpConnector final : public TcpConnector {
public:
    ConnectOutcome connect(const QString &address, quint16 port, int timeoutMs,
                           const std::optional<QString> &interfaceName) override;
};

std::shared_ptr<TcpConnector> defaultTcpConnector();

} // namespace platform
