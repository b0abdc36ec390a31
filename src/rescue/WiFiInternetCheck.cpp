/*
 * Decides whether a named link reaches the internet by fetching a probe page over a raw socket
 * bound to that link, then looking for a success marker in the reply. isOnline creates an
 * InternetProbe that owns itself. start resolves the host, or uses a literal address. connectTo
 * opens a non-blocking socket and writable sends the bytes from request. readable gathers the
 * reply and tests it with holdsMarker, and finish answers once and schedules deletion. One
 * deadline timer, started in start, and the destruction of the caller's context both end a probe
 * with false.
 */
#include "rescue/WiFiInternetCheck.h"

#include "platform/SocketBinding.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef SONVALE_INTERNET_PROBE_HOST
// The probe host and port can be replaced at build time by defining these macros before this
// point.
#define SONVALE_INTERNET_PROBE_HOST "captive.apple.com"
#endif
#ifndef SONVALE_INTERNET_PROBE_PORT
#define SONVALE_INTERNET_PROBE_PORT 80
#endif

namespace {

// Either marker anywhere in the reply counts as success; holdsMarker searches for each over the
// same window.
const QByteArray kMarkers[] = {QByteArrayLiteral("<BODY>Success</BODY>"), QByteArrayLiteral("Success</TITLE>")};

// One check: resolve, connect pinned to the link, send, read until a marker,
// the end of the reply or the deadline. Lives on the caller's thread and
// deletes itself once it has answered.
class InternetProbe final : public QObject {
public:
    InternetProbe(WiFiInternetCheck::Endpoint endpoint, QString interfaceName, QObject *context,
                  std::function<void(bool)> done)
        : m_endpoint(std::move(endpoint)), m_interface(std::move(interfaceName)), m_context(context),
          m_done(std::move(done))
    {
        // The deadline fires once, whatever stage the probe has reached, and finish stops it on
        // any earlier answer.
        m_deadline.setSingleShot(true);
        m_deadline.setTimerType(Qt::PreciseTimer);
        connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
        // When the caller's context goes away, the probe ends at once; finish calls done only
        // while m_context still points at a live object.
        if (context)
            connect(context, &QObject::destroyed, this, [this] { finish(false); });
    }

    ~InternetProbe() override { closeSocket(); }

    void start()
    {
        // Started before the lookup, so the time spent resolving counts against the 5000 ms.
        m_deadline.start(WiFiInternetCheck::deadlineMs);
        QHostAddress literal;
        if (literal.setAddress(m_endpoint.host)) {
            // An address needs no lookup (Qt would look its name up instead).
            QTimer::singleShot(0, this, [this, literal] { connectTo(literal); });
            return;
        }
        // The lookup ID is kept so finish can abort a lookup still in flight. The callback
        // connects to the first IPv4 address, falls back to the first address of any family, and
        // fails when there are none.
        m_lookup = QHostInfo::lookupHost(m_endpoint.host, this, [this](const QHostInfo &info) {
            // Cleared first, so the finish reached from here does not abort a lookup that has
            // already answered.
            m_lookup = -1;
            for (const QHostAddress &address : info.addresses()) {
                if (address.protocol() == QAbstractSocket::IPv4Protocol)
                    return connectTo(address);
            }
            if (!info.addresses().isEmpty())
                return connectTo(info.addresses().first());
            finish(false);
        });
    }

private:
    void connectTo(const QHostAddress &address)
    {
        // A deadline or context loss that came first leaves nothing to connect.
        if (m_finished)
            return;
        // The socket address is built by hand for the address's family, with the port and IPv4
        // address in network byte order.
        sockaddr_storage storage {};
        socklen_t length = 0;
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            auto *in = reinterpret_cast<sockaddr_in *>(&storage);
            in->sin_family = AF_INET;
            in->sin_port = htons(m_endpoint.port);
            in->sin_addr.s_addr = htonl(address.toIPv4Address());
            length = sizeof(sockaddr_in);
        } else {
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(m_endpoint.port);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
            length = sizeof(sockaddr_in6);
        }
        m_fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Pinned before it connects: bound to the link's address alone, the
        // connection would still leave through whichever link holds the route.
        if (m_fd < 0 || !platform::bindToInterface(m_fd, m_interface))
            return finish(false);
        // A non-blocking connect normally returns EINPROGRESS; any other error fails at once.
        // Completion, success or refusal, is reported as writability.
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&storage), length) != 0 && errno != EINPROGRESS)
            return finish(false);
        m_writable = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
        connect(m_writable, &QSocketNotifier::activated, this, [this] { writable(); });
        // The request is prepared here and sent by writable once the socket accepts data.
        m_pending = WiFiInternetCheck::request(m_endpoint.host);
    }

    void writable()
    {
        // The first writability means connect has finished; SO_ERROR tells a completed connection
        // from a refused one.
        if (!m_connected) {
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
                return finish(false);
            m_connected = true;
        }
        while (!m_pending.isEmpty()) {
            // MSG_NOSIGNAL turns a peer that has closed into an error return rather than a signal.
            const ssize_t sent = ::send(m_fd, m_pending.constData(), size_t(m_pending.size()), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return; // the rest when the socket takes more
            if (sent <= 0)
                return finish(false);
            // Partial sends are kept: for example, if 60 of 100 bytes are accepted, the remaining
            // 40 go on the next pass or the next writability.
            m_pending.remove(0, sent);
        }
        // With the whole request sent, writing stops and the reply is read from now on.
        m_writable->setEnabled(false);
        m_readable = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_readable, &QSocketNotifier::activated, this, [this] { readable(); });
    }

    void readable()
    {
        char buffer[WiFiInternetCheck::receiveSize];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // A reply of 0 bytes means the server closed the connection; with HTTP/1.0 that marks
            // the end of the reply.
            if (got <= 0)
                return finish(false); // the reply ended, or failed, without a marker
            // The earlier size lets holdsMarker search only the new bytes and the short overlap
            // before them.
            const qsizetype before = m_received.size();
            m_received.append(buffer, got);
            if (WiFiInternetCheck::holdsMarker(m_received, before))
                return finish(true);
            // The marker test comes first, so a marker arriving in the read that crosses 64 KiB
            // still counts as success.
            if (m_received.size() > WiFiInternetCheck::maxReplyBytes)
                return finish(false); // no probe page is this long
        }
    }

    void closeSocket()
    {
        // The notifiers are removed before the descriptor is closed, so neither watches a closed
        // or reused descriptor.
        delete m_writable;
        delete m_readable;
        m_writable = nullptr;
        m_readable = nullptr;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // The first answer wins; every later path does nothing.
    void finish(bool answer)
    {
        if (m_finished)
            return;
        // The flag is set before anything else, so calls reached from the steps below return at
        // once.
        m_finished = true;
        m_deadline.stop();
        // A pending lookup is aborted, so its callback never reaches a finished probe.
        if (m_lookup >= 0)
            QHostInfo::abortHostLookup(m_lookup);
        closeSocket();
        if (m_context && m_done)
            m_done(answer);
        // Deferred deletion keeps the object alive until the handler that called finish has
        // returned.
        deleteLater();
    }

    WiFiInternetCheck::Endpoint m_endpoint;
    QString m_interface;
    QPointer<QObject> m_context;
    std::function<void(bool)> m_done;
    QTimer m_deadline;
    // -1 means no lookup pending; m_fd uses -1 for no socket in the same way.
    int m_lookup = -1;
    int m_fd = -1;
    bool m_connected = false;
    bool m_finished = false;
    QByteArray m_pending;
    QByteArray m_received;
    QSocketNotifier *m_writable = nullptr;
    QSocketNotifier *m_readable = nullptr;
};

} // namespace

WiFiInternetCheck::Endpoint WiFiInternetCheck::defaultEndpoint()
{
    return {QStringLiteral(SONVALE_INTERNET_PROBE_HOST), quint16(SONVALE_INTERNET_PROBE_PORT)};
}

WiFiInternetCheck::WiFiInternetCheck(Endpoint endpoint) : m_endpoint(std::move(endpoint)) {}

void WiFiInternetCheck::isOnline(const QString &interfaceName, QObject *context, std::function<void(bool)> done)
{
    // The probe has no parent and deletes itself after answering, so the check keeps no reference
    // to it.
    auto *probe = new InternetProbe(m_endpoint, interfaceName, context, std::move(done));
    probe->start();
}

QByteArray WiFiInternetCheck::request(const QString &host)
{
    // HTTP/1.0 without keep-alive lets the server end the reply by closing the connection, and
    // readable relies on that.
    return (QStringLiteral("GET /hotspot-detect.html HTTP/1.0\r\nHost: ") + host
            + QStringLiteral("\r\nUser-Agent: CaptiveNetworkSupport\r\n\r\n"))
        .toUtf8();
}

bool WiFiInternetCheck::holdsMarker(const QByteArray &reply, qsizetype before)
{
    for (const QByteArray &marker : kMarkers) {
        // A marker split across reads begins at most its length before the new bytes.
        const qsizetype from = qMax<qsizetype>(0, before - marker.size() + 1);
        if (QByteArrayView(reply).sliced(from).contains(marker))
            return true;
    }
    return false;
}
