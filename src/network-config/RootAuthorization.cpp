/*
 * Implements the authorization interface for a process that already runs as root. Handles are
 * tagged with this backend, rights depend only on the effective user, and tools are spawned
 * directly with posix_spawn. Every call except create checks that the handle came from this same
 * object and refuses any other. A run needs create first, then executeWithPrivileges, then free to
 * delete the handle.
 */
#include "network-config/RootAuthorization.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace authorization {

RootAuthorization::RootAuthorization(platform::HostPaths paths)
    : m_paths(std::move(paths))
{
}

OSStatus RootAuthorization::create(AuthorizationFlags, AuthorizationRef *authorization)
{
    if (!authorization)
        return errAuthorizationInternal;
    *authorization = new AuthorizationOpaqueRef(this);
    return errAuthorizationSuccess;
}

OSStatus RootAuthorization::copyRights(AuthorizationRef authorization, const char *, AuthorizationFlags)
{
    if (!authorization || authorization->backend != this)
        return errAuthorizationInternal;
    // The right name is ignored: an effective user of root is granted every right, and any other
    // user is denied.
    return geteuid() == 0 ? errAuthorizationSuccess : errAuthorizationDenied;
}

OSStatus RootAuthorization::executeWithPrivileges(AuthorizationRef authorization, const char *pathToTool,
                                                  AuthorizationFlags, char *const *arguments,
                                                  std::FILE **communicationsPipe, pid_t *processID)
{
    // Cleared first so the caller sees 0 on every failure path.
    if (processID)
        *processID = 0;
    if (!authorization || authorization->backend != this || !pathToTool || !arguments)
        return errAuthorizationInternal;

    // The requested path is mapped through the host paths. argv[0] is the mapped path, followed by
    // the caller's arguments up to their null terminator.
    const QByteArray program = QFile::encodeName(m_paths.resolveTool(QString::fromUtf8(pathToTool)));
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (char *const *argument = arguments; *argument; ++argument)
        argv.push_back(*argument);
    argv.push_back(nullptr);

    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the child, except where dup2 places the write end on
    // its stdout and stderr.
    if (communicationsPipe && pipe2(fds, O_CLOEXEC) != 0)
        return errAuthorizationToolExecuteFailure;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin is always /dev/null, so the tool never waits for input; without a pipe its output is
    // thrown away as well.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (communicationsPipe) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    // The child inherits this process's environment through environ.
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end whether or not the spawn worked, so that the read end
    // reaches end of file once the child exits.
    if (communicationsPipe)
        ::close(fds[1]);
    if (spawned != 0) {
        if (communicationsPipe)
            ::close(fds[0]);
        return errAuthorizationToolExecuteFailure;
    }
    if (communicationsPipe) {
        *communicationsPipe = fdopen(fds[0], "r");
        // When fdopen fails, the read end is closed and *communicationsPipe is left null, while
        // the pid is still reported.
        if (!*communicationsPipe)
            ::close(fds[0]);
    }
    if (processID)
        *processID = pid;
    return errAuthorizationSuccess;
}

OSStatus RootAuthorization::free(AuthorizationRef authorization, AuthorizationFlags)
{
    if (!authorization || authorization->backend != this)
        return errAuthorizationInternal;
    delete authorization;
    return errAuthorizationSuccess;
}

} // namespace authorization
