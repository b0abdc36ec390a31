/*
 * Sends a privileged run to whichever backend owns the reference, always with default flags, so
 * callers never have to reach a backend directly.
 */
#include "network-config/AuthorizationBridge.h"

authorization::OSStatus CorvaneExecuteWithPrivileges(authorization::AuthorizationRef authorization,
                                                     const char *pathToTool, char *const *arguments,
                                                     std::FILE **communicationsPipe, pid_t *processID)
{
    // Cleared before any check, so a caller that waits on a nonzero pid never acts on a stale
    // value after an early failure.
    if (processID)
        *processID = 0;
    if (!authorization || !authorization->backend)
        return authorization::errAuthorizationInternal;
    return authorization->backend->executeWithPrivileges(authorization, pathToTool,
                                                         authorization::kAuthorizationFlagDefaults, arguments,
                                                         communicationsPipe, processID);
}
