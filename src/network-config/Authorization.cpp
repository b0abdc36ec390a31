/*
 * Picks the authorization backend by the process's effective user: root gets a RootAuthorization
 * built from the host paths, and any other user gets the pkexec-based HelperAuthorization.
 */
#include "network-config/Authorization.h"

#include "network-config/HelperAuthorization.h"
#include "network-config/RootAuthorization.h"

#include <unistd.h>

namespace authorization {

std::shared_ptr<Authorization> defaultAuthorization(const platform::HostPaths &paths)
{
    if (geteuid() == 0)
        return std::make_shared<RootAuthorization>(paths);
    return std::make_shared<HelperAuthorization>();
}

} // namespace authorization
