#include "network-config/HelperAuthorization.h"

#include "network-config/LineChannel.h"
#include "network-config/PrivilegedRequest.h"
#include "platform/TrustedProgram.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace authorization {

namespace {

// State for one reference. The backend's methods read and write every field only while holding
// mutex.
struct HelperRef final : AuthorizationOpaqueRef {
    using AuthorizationOpaqueRef::AuthorizationOpaqueRef;
    std::mutex mutex;
    pid_t helper = 0; // the launcher's pid (pkexec execs the helper in place)
    int socket = -1;
    bool granted = false;
    QString refusal; // our own sentence for the last refused request, if any
    LineChannel channel{-1, -1, PrivilegedRequest::maxReplyLine};

    // Closing our end is the helper's signal to exit; then reap exactly it.
    int stop()
    {
        if (socket >= 0) {
            ::close(socket);
            socket = -1;
        }
        int status = 0;
        if (helper > 0) {
            while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
            }
            helper = 0;
        }
        granted = false;
        return status;
    }
};

} // namespace

HelperAuthorization::HelperAuthorization(QString helperPath, QStringList launcher, QString trustedFrom)
    : m_helperPath(std::move(helperPath)), m_launcher(std::move(launcher)), m_trustedFrom(std::move(trustedFrom))
{
}

QString HelperAuthorization::installedHelperPath()
{
    return QStringLiteral(SONVALE_INSTALLED_NETWORK_HELPER);
}

QString HelperAuthorization::notInstalledSentence(const QString &problem)
{
    return QStringLiteral("Sonvale\u2019s administrator helper is not installed safely (%1). Install it once with "
                          "\u201Csudo cmake --install %2\u201D (scripts/run does this), then try again.")
        .arg(problem, QStringLiteral(SONVALE_BUILD_DIR));
}

OSStatus HelperAuthorization::create(AuthorizationFlags, AuthorizationRef *authorization)
{
    if (!authorization)
        return errAuthorizationInternal;
    *authorization = new HelperRef(this);
    return errAuthorizationSuccess;
}

OSStatus HelperAuthorization::copyRights(AuthorizationRef authorization, const char *, AuthorizationFlags)
{
    auto *ref = dynamic_cast<HelperRef *>(authorization);
    if (!ref || ref->backend != this)
        return errAuthorizationInternal;
    std::lock_guard lock(ref->mutex);
    // A granted reference reuses its running helper, so the prompt appears once per reference.
    if (ref->granted)
        return errAuthorizationSuccess;
    // Reset on each attempt, so refusalSentence reports only this attempt's own refusal.
    ref->refusal.clear();
    // Only a helper that root installed may be handed the rights: anything
    // else on its path could be changed by someone else after the prompt.
    if (!m_trustedFrom.isEmpty()) {
        const platform::TrustedProgram helper(m_helperPath, m_trustedFrom);
        if (!helper.isTrusted()) {
            ref->refusal = notInstalledSentence(helper.problem());
            return errAuthorizationDenied;
        }
    }

    int pair[2] = {-1, -1};
    // SOCK_CLOEXEC keeps both ends out of other programs. The copies that dup2 makes in the child
    // do not carry that flag, so the helper keeps its standard input and output.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return errAuthorizationInternal;
    // program owns the bytes that argv points into, so it must outlive posix_spawn. With the
    // defaults, argv is {"/usr/bin/pkexec", helper path, null}.
    std::vector<QByteArray> program;
    for (const QString &part : m_launcher)
        program.push_back(QFile::encodeName(part));
    program.push_back(QFile::encodeName(m_helperPath));
    std::vector<char *> argv;
    for (QByteArray &part : program)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be the absolute launcher path.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    // The parent's copy of pair[1] was closed in both outcomes. Once the launcher and helper end,
    // readLine therefore sees end of stream instead of waiting forever.
    if (spawned != 0) {
        ::close(pair[0]);
        return errAuthorizationInternal;
    }
    ref->helper = pid;
    ref->socket = pair[0];
    ref->channel.setDescriptors(pair[0], pair[0]);

    // The helper says "ready" once it runs as root; otherwise the launcher
    // ends, and its status tells a dismissed prompt from a refusal.
    QByteArray line;
    if (ref->channel.readLine(line) && line == "ready") {
        ref->granted = true;
        return errAuthorizationSuccess;
    }
    const int status = ref->stop();
    // Exit status 126 means the prompt was dismissed. Status 127, a killed launcher or any other
    // ending counts as a refusal.
    if (WIFEXITED(status) && WEXITSTATUS(status) == pkexecDismissed)
        return errAuthorizationCanceled;
    return errAuthorizationDenied;
}

OSStatus HelperAuthorization::executeWithPrivileges(AuthorizationRef authorization, const char *pathToTool,
                                                    AuthorizationFlags, char *const *arguments,
                                                    std::FILE **communicationsPipe, pid_t *processID)
{
    if (processID)
        *processID = 0; // the helper runs and reaps the tool itself
    auto *ref = dynamic_cast<HelperRef *>(authorization);
    if (!ref || ref->backend != this || !pathToTool || !arguments)
        return errAuthorizationInternal;
    std::lock_guard lock(ref->mutex);
    if (!ref->granted)
        return errAuthorizationToolExecuteFailure;

    QStringList request{QString::fromUtf8(pathToTool)};
    for (char *const *argument = arguments; *argument; ++argument)
        request.append(QString::fromUtf8(*argument));
    QByteArray line;
    std::optional<PrivilegedRequest::Reply> reply;
    // One request line is written and exactly one reply line is read. Any write, read or decode
    // failure leaves reply empty.
    if (ref->channel.writeAll(PrivilegedRequest::encodeRequest(request)) && ref->channel.readLine(line))
        reply = PrivilegedRequest::decodeReply(line);
    if (!reply) {
        ref->stop(); // the helper is gone or confused: rights are lost
        return errAuthorizationToolExecuteFailure;
    }
    // A failure status from the helper is passed on unchanged; the helper keeps running and the
    // reference stays granted.
    if (reply->status != errAuthorizationSuccess)
        return reply->status;
    if (communicationsPipe) {
        *communicationsPipe = std::tmpfile();
        if (*communicationsPipe) {
            std::fwrite(reply->output.constData(), 1, size_t(reply->output.size()), *communicationsPipe);
            std::rewind(*communicationsPipe);
        }
    }
    return errAuthorizationSuccess;
}

QString HelperAuthorization::refusalSentence(AuthorizationRef authorization) const
{
    auto *ref = dynamic_cast<HelperRef *>(authorization);
    if (!ref || ref->backend != this)
        return {};
    std::lock_guard lock(ref->mutex);
    return ref->refusal;
}

OSStatus HelperAuthorization::free(AuthorizationRef authorization, AuthorizationFlags)
{
    auto *ref = dynamic_cast<HelperRef *>(authorization);
    if (!ref || ref->backend != this)
        return errAuthorizationInternal;
    {
        // The lock is scoped to end before delete, because the mutex it holds is destroyed along
        // with the reference.
        std::lock_guard lock(ref->mutex);
        ref->stop();
    }
    delete ref;
    return errAuthorizationSuccess;
}

} // namespace authorization
