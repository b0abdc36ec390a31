#include "ReverseNames.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

std::optional<QString> SystemReverseNames::name(const QString &address)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &target.sin_addr) != 1)
        return std::nullopt;
    char host[1025] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&target), sizeof target, host, sizeof host, nullptr, 0,
                      NI_NAMEREQD)
        != 0)
        return std::nullopt;
    return QString::fromUtf8(host);
}

std::shared_ptr<ReverseNameResolver> defaultReverseNames()
{
    static const std::shared_ptr<ReverseNameResolver> resolver = std::make_shared<SystemReverseNames>();
    return resolver;
}

} // namespace platform
