/*
 * Runs a host tool as a forked child and relays it. relayTool installs forwarding handlers for
 * three signals and builds argv before forking. In the child it sets a parent-death kill, resets
 * those signals, wires both pipes onto stdout and stderr, and execs with LC_ALL=C. The parent
 * polls both pipes, cuts their bytes into lines through one LineSplitter per stream and hands them
 * to the caller's handlers. It then reaps the child and mirrors its exit status or its fatal
 * signal; the handler and relayTool share g_child and g_pending, so a signal caught before the
 * fork still reaches the tool.
 */
#include "RelayedTool.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace standin {

namespace {

// The child's pid once forked, 0 before that; the signal handler reads it, hence sig_atomic_t.
volatile sig_atomic_t g_child = 0;
// A signal caught while g_child is still 0, sent on right after the fork; only the last such
// signal is kept.
volatile sig_atomic_t g_pending = 0;

constexpr int kForwarded[] = {SIGINT, SIGTERM, SIGHUP};

// Runs as an asynchronous signal handler and restores errno, so a poll, read or write it
// interrupts in relayTool still sees its own error code.
void forward(int signal)
{
    const int saved = errno;
    if (g_child > 0)
        ::kill(pid_t(g_child), signal);
    else
        g_pending = signal;
    errno = saved;
}

// Splits a stream into lines as it arrives.
struct LineSplitter {
    QByteArray pending;
    void feed(const char *data, ssize_t size, const std::function<void(const QByteArray &, bool)> &handler)
    {
        // Example: pending "ab\ncd" gives ("ab", true) and keeps "cd" for the next feed or for
        // finish; lines are consumed even when the handler is empty.
        pending.append(data, size);
        qsizetype start = 0;
        for (qsizetype newline; (newline = pending.indexOf('\n', start)) >= 0; start = newline + 1) {
            if (handler)
                handler(pending.mid(start, newline - start), true);
        }
        pending.remove(0, start);
    }
    void finish(const std::function<void(const QByteArray &, bool)> &handler)
    {
        if (!pending.isEmpty() && handler)
            handler(pending, false);
        pending.clear();
    }
};

} // namespace

// On a write error other than EINTR it returns with the rest unwritten and no report.
void writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        left -= written;
    }
}

void usageError(const char *usage)
{
    std::fprintf(stderr, "%s\n", usage);
    // Exit status 64.
    std::exit(64);
}

int relayTool(const QString &path, const QStringList &arguments, const RelayHandlers &handlers)
{
    // sa_flags stays zero, so no SA_RESTART: poll, read and waitpid can fail with EINTR, which
    // their loops below retry.
    struct sigaction action {};
    action.sa_handler = forward;
    sigemptyset(&action.sa_mask);
    for (int signal : kForwarded)
        sigaction(signal, &action, nullptr);

    int out[2];
    int err[2];
    // Both pipes close on exec; dup2 in the child gives copies without close-on-exec, so only its
    // stdout and stderr reach the tool. Failure gives 71.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return 71;
    }

    // Everything the child needs is prepared before the fork.
    const QByteArray program = QFile::encodeName(path);
    // storage owns the bytes, keeping the char pointers in argv valid until execv.
    std::vector<QByteArray> storage;
    storage.push_back(program);
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 71;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the death signal never comes, so the child
        // quits with 70 instead.
        if (getppid() != parent)
            _exit(70);
        // Between fork and exec the inherited forward() would only set the child's own g_pending;
        // the default action lets such a signal end the child.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        for (int signal : kForwarded)
            sigaction(signal, &fallback, nullptr);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        setenv("LC_ALL", "C", 1);
        execv(argv[0], argv.data());
        const char message[] = "cannot run the host tool\n";
        (void)!::write(STDERR_FILENO, message, sizeof message - 1);
        _exit(127);
    }
    // Once the pid is stored, a signal held back from before the fork is sent; later ones go
    // straight through forward. The write ends are then closed so end of file arrives when the
    // tool closes its copies.
    g_child = child;
    if (g_pending)
        ::kill(child, g_pending);
    ::close(out[1]);
    ::close(err[1]);

    LineSplitter outLines;
    LineSplitter errLines;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    bool outOpen = true;
    bool errOpen = true;
    char buffer[4096];
    while (outOpen || errOpen) {
        // A finished stream gets fd -1, which poll ignores, so the loop waits only on open pipes
        // until both have ended.
        fds[0].fd = outOpen ? out[0] : -1;
        fds[1].fd = errOpen ? err[0] : -1;
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // A read error other than EINTR is handled like end of file: the partial line is
            // flushed with complete=false and the pipe closed.
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            LineSplitter &lines = i == 0 ? outLines : errLines;
            const auto &handler = i == 0 ? handlers.standardOutputLine : handlers.standardErrorLine;
            if (got > 0) {
                lines.feed(buffer, got, handler);
                continue;
            }
            lines.finish(handler);
            ::close(fds[i].fd);
            if (i == 0) {
                outOpen = false;
                if (handlers.standardOutputEnded)
                    handlers.standardOutputEnded();
            } else {
                errOpen = false;
            }
        }
    }

    // The child is reaped only after both pipes have ended.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    g_child = 0;
    // The handler is reset to default and the signal unblocked so raise ends the process; the 128
    // plus signal return is reached only if it does not.
    if (WIFSIGNALED(status)) {
        // Die the way the tool died, so the caller sees the signal.
        const int signal = WTERMSIG(status);
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(signal);
        return 128 + signal;
    }
    // A normal exit passes its code through; any other status gives 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace standin
