#pragma once

#include "network-config/Authorization.h"
#include "platform/HostPaths.h"

namespace authorization {

// For an app that already runs as root: rights are granted without a prompt
// and the tool (mapped to this host's stand-in) is started directly.
class RootAuthorization final : public Authorization {
public:
    explicit RootAuthorization(platform::HostPaths paths = platform::HostPaths());

    OSStatus create(AuthorizationFlags flags, AuthorizationRef *authorization) override;
    OSStatus copyRights(AuthorizationRef authorization, const char *rightName, AuthorizationFlags flags) override;
    OSStatus executeWithPrivileges(AuthorizationRef authorization, const char *pathToTool,
                                   AuthorizationFlags options, char *const *arguments,
                                   std::FILE **communicationsPipe, pid_t *processID) override;
    OSStatus free(AuthorizationRef authorization, AuthorizationFlags flags) override;

private:
    platform::HostPaths m_paths;
};

} // namespace authorization
