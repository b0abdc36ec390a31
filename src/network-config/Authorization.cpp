#include "network-config/Authorization.h"

#include "network-config/HelperAuthorization.h"
#include "network-config/RootAuthorization.h"

#include <unistd.h>

namespace authorization {

std::shared_ptr<Authorization> defaultAuthorization()
{
    if (geteuid() == 0)
        return std::make_shared<RootAuthorization>();
    return std::make_shared<HelperAuthorization>();
}

} // namespace authorization
