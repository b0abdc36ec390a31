#include "SocketBinding.h"

#include <cerrno>
#include <net/if.h>
#include <sys/socket.h>

#ifndef SO_BINDTOIFINDEX
#define SO_BINDTOIFINDEX 62
#endif

namespace platform {

unsigned interfaceIndex(const QString &name)
{
    const QByteArray bytes = name.toLocal8Bit();
    if (bytes.isEmpty() || bytes.size() >= IFNAMSIZ || bytes.contains('\0'))
        return 0;
    return ::if_nametoindex(bytes.constData());
}

bool bindToInterface(int fd, const QString &name)
{
    const unsigned index = interfaceIndex(name);
    if (index == 0)
        return false;
    const int value = int(index);
    if (::setsockopt(fd, SOL_SOCKET, SO_BINDTOIFINDEX, &value, sizeof value) == 0)
        return true;
    if (errno != ENOPROTOOPT)
        return false;
    const QByteArray bytes = name.toLocal8Bit();
    return ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, bytes.constData(), socklen_t(bytes.size())) == 0;
}

} // namespace platform
