#pragma once

#include "platform/HostPaths.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/types.h>

// Administrator authorisation in the shape of the Mac's Authorization
// Services: create a reference, acquire a right once (one prompt), execute
// a tool with privileges through it, free it with the destroy flag.
namespace authorization {

using OSStatus = std::int32_t;
using AuthorizationFlags = std::uint32_t;

constexpr OSStatus errAuthorizationSuccess = 0;
constexpr OSStatus errAuthorizationDenied = -60005;
constexpr OSStatus errAuthorizationCanceled = -60006;
constexpr OSStatus errAuthorizationInternal = -60008;
constexpr OSStatus errAuthorizationToolExecuteFailure = -60031;

constexpr AuthorizationFlags kAuthorizationFlagDefaults = 0;
constexpr AuthorizationFlags kAuthorizationFlagInteractionAllowed = 0x1;
constexpr AuthorizationFlags kAuthorizationFlagExtendRights = 0x2;
constexpr AuthorizationFlags kAuthorizationFlagDestroyRights = 0x8;
constexpr AuthorizationFlags kAuthorizationFlagPreAuthorize = 0x10;

constexpr const char *kAdminRightName = "system.privilege.admin";

class Authorization;

// What a reference points at; each backend keeps its own state in a subclass.
struct AuthorizationOpaqueRef {
    explicit AuthorizationOpaqueRef(Authorization *owner) : backend(owner) {}
    virtual ~AuthorizationOpaqueRef() = default;
    Authorization *const backend;
};
using AuthorizationRef = AuthorizationOpaqueRef *;

// One backend. Calls block (the prompt, the tool's run) and may come from any
// thread; a reference is used by one caller at a time or guarded by its backend.
class Authorization {
public:
    virtual ~Authorization() = default;

    virtual OSStatus create(AuthorizationFlags flags, AuthorizationRef *authorization) = 0;
    virtual OSStatus copyRights(AuthorizationRef authorization, const char *rightName,
                                AuthorizationFlags flags) = 0;
    // Starts pathToTool with the null-terminated argument vector (no shell).
    // On success *communicationsPipe (when asked for) reads the tool's output
    // and *processID is the local child to wait for, or 0 when the tool ran
    // elsewhere and has already been reaped.
    virtual OSStatus executeWithPrivileges(AuthorizationRef authorization, const char *pathToTool,
                                           AuthorizationFlags options, char *const *arguments,
                                           std::FILE **communicationsPipe, pid_t *processID) = 0;
    // Invalidates the reference.
    virtual OSStatus free(AuthorizationRef authorization, AuthorizationFlags flags) = 0;
    // After copyRights failed for a reason of this backend's own (such as a
    // missing installation), the sentence for the user; empty otherwise.
    virtual QString refusalSentence(AuthorizationRef) const { return {}; }
};

// Root runs the tool directly; anyone else goes through the pkexec helper.
std::shared_ptr<Authorization> defaultAuthorization(const platform::HostPaths &paths = platform::HostPaths());

} // namespace authorization
