#pragma once

#include "network-config/Authorization.h"

// The one place that executes a tool with privileges. Returns the backend's
// status unchanged; processID receives the child to wait for (0 for none).
authorization::OSStatus CorvaneExecuteWithPrivileges(authorization::AuthorizationRef authorization,
                                                     const char *pathToTool, char *const *arguments,
                                                     std::FILE **communicationsPipe, pid_t *processID);
