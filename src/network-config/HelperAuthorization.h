#pragma once

#include "network-config/Authorization.h"

#include <QString>
#include <QStringList>

namespace authorization {

// For an app that runs as a normal user: acquiring the right starts our
// privileged helper through pkexec (one polkit prompt). The helper lives
// until the reference is freed or the app ends, and runs only the network
// setup tool with a change verb for a listed service.
class HelperAuthorization final : public Authorization {
public:
    // launcher is the program (and its arguments) that starts helperPath as
    // root; both must be absolute paths for pkexec.
    explicit HelperAuthorization(QString helperPath = defaultHelperPath(),
                                 QStringList launcher = {QStringLiteral("/usr/bin/pkexec")});

    static QString defaultHelperPath();

    OSStatus create(AuthorizationFlags flags, AuthorizationRef *authorization) override;
    OSStatus copyRights(AuthorizationRef authorization, const char *rightName, AuthorizationFlags flags) override;
    OSStatus executeWithPrivileges(AuthorizationRef authorization, const char *pathToTool,
                                   AuthorizationFlags options, char *const *arguments,
                                   std::FILE **communicationsPipe, pid_t *processID) override;
    OSStatus free(AuthorizationRef authorization, AuthorizationFlags flags) override;

    // pkexec's own exit statuses.
    static constexpr int pkexecDismissed = 126;
    static constexpr int pkexecNotAuthorized = 127;

private:
    QString m_helperPath;
    QStringList m_launcher;
};

} // namespace authorization
