#pragma once

#include "network-config/Authorization.h"

#include <QString>
#include <QStringList>

namespace authorization {

// For an app that runs as a normal user: acquiring the right starts our
// installed privileged helper through pkexec (one polkit prompt, our own
// action). The helper lives until the reference is freed or the app ends, and
// runs only the installed network setup stand-in with a checked change for a
// listed service.
class HelperAuthorization final : public Authorization {
public:
    // launcher is the program (and its arguments) that starts helperPath as
    // root; both must be absolute paths for pkexec. Before launching, the
    // helper must be installed root-owned from trustedFrom down (see
    // platform::TrustedProgram); an empty trustedFrom skips that check, for
    // tests that start a build-tree helper through a stand-in launcher.
    explicit HelperAuthorization(QString helperPath = installedHelperPath(),
                                 QStringList launcher = {QStringLiteral("/usr/bin/pkexec")},
                                 QString trustedFrom = QStringLiteral("/"));

    // Where `cmake --install` puts the helper (compiled in).
    static QString installedHelperPath();
    // The sentence shown when the helper is missing or not safely installed.
    static QString notInstalledSentence(const QString &problem);

    OSStatus create(AuthorizationFlags flags, AuthorizationRef *authorization) override;
    OSStatus copyRights(AuthorizationRef authorization, const char *rightName, AuthorizationFlags flags) override;
    OSStatus executeWithPrivileges(AuthorizationRef authorization, const char *pathToTool,
                                   AuthorizationFlags options, char *const *arguments,
                                   std::FILE **communicationsPipe, pid_t *processID) override;
    OSStatus free(AuthorizationRef authorization, AuthorizationFlags flags) override;
    QString refusalSentence(AuthorizationRef authorization) const override;

    // pkexec's own exit statuses.
    static constexpr int pkexecDismissed = 126;
    static constexpr int pkexecNotAuthorized = 127;

private:
    QString m_helperPath;
    QStringList m_launcher;
    QString m_trustedFrom;
};

} // namespace authorization
