#pragma once

#include <QString>

namespace platform {

// The kernel's index of a link by name; 0 when there is no such link.
unsigned interfaceIndex(const QString &name);

// Pins a socket to a link, so its traffic leaves only there: by index
// (SO_BINDTOIFINDEX), or by name on kernels that lack it. Needs no
// privilege on current kernels. False when the link is unknown or the
// option is refused.
bool bindToInterface(int fd, const QString &name);

} // namespace platform
