#include "TcpConnector.h"

#include "SocketBinding.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes the descriptor on every way out.
struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

constexpr ConnectOutcome absent{false, false};
constexpr ConnectOutcome refused{true, false};
constexpr ConnectOutcome accepted{true, true};

} // namespace

ConnectOutcome SystemTcpConnector::connect(const QString &address, quint16 port, int timeoutMs,
                                           const std::optional<QString> &interfaceName)
{
    Socket socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return absent;
    if (interfaceName && !bindToInterface(socket.fd, *interfaceName))
        return absent;
    const int flags = ::fcntl(socket.fd, F_GETFL);
    if (flags < 0 || ::fcntl(socket.fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return absent;

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &target.sin_addr) != 1)
        return absent;

    if (::connect(socket.fd, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0)
        return accepted;
    // Errors by name: Linux numbers them differently from BSD.
    if (errno == ECONNREFUSED)
        return refused;
    if (errno != EINPROGRESS)
        return absent;

    const QDeadlineTimer deadline(timeoutMs);
    pollfd entry{socket.fd, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            break;
        if (ready == 0 || errno != EINTR || deadline.hasExpired())
            return absent;
    }

    int pending = 0;
    socklen_t length = sizeof pending;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
        return absent;
    if (pending == 0)
        return accepted;
    return pending == ECONNREFUSED ? refused : absent;
}

std::shared_ptr<TcpConnector> defaultTcpConnector()
{
    static const std::shared_ptr<TcpConnector> connector = std::make_shared<SystemTcpConnector>();
    return connector;
}

} // namespace platform
