/*
 * Asks one multicast DNS PTR question per call and hands matching answers to the caller until the
 * deadline or until the caller is satisfied. One socket on an ephemeral port sends the query once
 * on each chosen link, then receives the unicast replies. The DNS wire helpers build the query and
 * pick out the answers that match its ID and owner name.
 */
#include "MulticastDns.h"

#include "DnsWire.h"
#include "SocketBinding.h"

#include <QDeadlineTimer>
#include <QList>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr quint16 mdnsPort = 5353;
constexpr char mdnsGroup[] = "224.0.0.251";

// Closes the descriptor on every return path of the query.
struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Links that are up, can multicast and carry an IPv4 address.
QList<unsigned> multicastLinks()
{
    QList<unsigned> indexes;
    ifaddrs *head = nullptr;
    if (::getifaddrs(&head) != 0)
        return indexes;
    for (ifaddrs *entry = head; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name)
            continue;
        const unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_MULTICAST) || (flags & IFF_LOOPBACK))
            continue;
        const unsigned index = ::if_nametoindex(entry->ifa_name);
        // An interface with several IPv4 addresses appears once per address, so indexes are kept
        // unique.
        if (index != 0 && !indexes.contains(index))
            indexes.append(index);
    }
    ::freeifaddrs(head);
    return indexes;
}

} // namespace

void SystemMulticastDns::queryPointer(const QString &name, const std::optional<QString> &interfaceName, int waitMs,
                                      const std::function<bool(const QByteArray &data)> &onAnswer)
{
    // The deadline starts before any setup, so waitMs bounds the whole call.
    const QDeadlineTimer deadline(waitMs);
    const std::optional<QByteArray> owner = dns::encodeName(name);
    // A name that does not encode ends the call without asking, and onAnswer is never called.
    if (!owner)
        return;
    Socket socket{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0)
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The zeroed address binds to any local address and lets the system pick the port.
    if (::bind(socket.fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        return;
    const int ttl = 255;
    ::setsockopt(socket.fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);

    // IDs run from 1 to 65535, never 0.
    const quint16 id = quint16(QRandomGenerator::global()->bounded(1, 0x10000));
    const QByteArray packet = dns::query(id, *owner, dns::typePTR);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(mdnsPort);
    ::inet_pton(AF_INET, mdnsGroup, &group.sin_addr);

    const unsigned chosen = interfaceName ? interfaceIndex(*interfaceName) : 0;
    // An index of 0 asks on every link that is up, can multicast and carries IPv4. If none are
    // found, nothing is sent.
    const QList<unsigned> links = chosen ? QList<unsigned>{chosen} : multicastLinks();
    bool sent = false;
    for (const unsigned index : links) {
        ip_mreqn via{};
        via.imr_ifindex = int(index);
        if (::setsockopt(socket.fd, IPPROTO_IP, IP_MULTICAST_IF, &via, sizeof via) != 0)
            continue;
        // sent is or-ed after the call so that every link still gets the query once one send has
        // worked. A send counts only when the whole packet went out.
        sent = ::sendto(socket.fd, packet.constData(), size_t(packet.size()), 0,
                        reinterpret_cast<const sockaddr *>(&group), sizeof group)
                == packet.size()
            || sent;
    }
    // With nothing sent there is nothing to wait for.
    if (!sent)
        return;

    QByteArray buffer(9000, Qt::Uninitialized); // the largest multicast DNS message
    while (!deadline.hasExpired()) {
        pollfd entry{socket.fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout or a poll error ends the query.
        if (ready <= 0)
            return;
        // The socket is non-blocking, so this loop drains every queued datagram and leaves on the
        // first failed read, going back to poll.
        for (;;) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t length = ::recvfrom(socket.fd, buffer.data(), size_t(buffer.size()), 0,
                                              reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (length < 0)
                break;
            if (from.sin_family != AF_INET || ntohs(from.sin_port) != mdnsPort)
                continue;
            // Only the received bytes are parsed. The buffer keeps its full size for the next
            // read.
            for (const QByteArray &data : dns::pointerAnswers(buffer.first(length), id, *owner)) {
                if (onAnswer(data))
                    return;
            }
        }
    }
}

std::shared_ptr<MulticastDnsQuerier> defaultMulticastDns()
{
    static const std::shared_ptr<MulticastDnsQuerier> querier = std::make_shared<SystemMulticastDns>();
    return querier;
}

} // namespace platform
