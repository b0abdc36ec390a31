#pragma once

#include "network-config/Authorization.h"

namespace authorization {

// For an app that already runs as root: rights are granted without a prompt
// and the tool (mapped to this host's stand-in) is started directly.
class RootAuthorization final : public Authorization {
public:
    OSStatus create(AuthorizationFlags flags, AuthorizationRef *authorization) override;
    OSStatus copyRights(AuthorizationRef authorization, const char *rightName, AuthorizationFlags flags) override;
    OSStatus executeWithPrivileges(AuthorizationRef authorization, const char *pathToTool,
                                   AuthorizationFlags options, char *const *arguments,
                                   std::FILE **communicationsPipe, pid_t *processID) override;
    OSStatus free(AuthorizationRef authorization, AuthorizationFlags flags) override;
};

} // namespace authorization
