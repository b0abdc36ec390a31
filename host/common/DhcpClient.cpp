/*
 * Runs one busybox udhcpc per network device. It finds the binary, spawns the client with a lease
 * script and a pid file in the state folder, checks whether the recorded pid is still that client,
 * and stops it. The pid file is the only state shared by the start, running and stop paths, and
 * isOurClient guards every use of it against reused pids. leaseCommands is the other half, called
 * for each udhcpc event, and it turns the event's environment into argument lists for ip.
 */
#include "DhcpClient.h"

#include "Ipv4.h"
#include "StandIn.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace standin {

namespace {

// A missing, unreadable or non-numeric file gives 0, and so do pids 0 and 1. Callers treat 0 as no
// client, which keeps kill away from the process group and init.
qint64 recordedPid(const QString &device)
{
    QFile file(dhcpPidFile(device));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readAll().trimmed().toLongLong(&ok);
    return ok && pid > 1 ? pid : 0;
}

// The pid file may be stale and its number reused: only a udhcpc serving
// this very device counts.
bool isOurClient(qint64 pid, const QString &device)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // cmdline is NUL-separated. It matches when argv[0] ends in udhcpc, or argv[1] is udhcpc under
    // busybox, and the value after -i equals device; "busybox udhcpc -i eth0 …" matches eth0.
    const QByteArrayList args = file.readAll().split('\0');
    if (args.isEmpty())
        return false;
    const bool udhcpc = args.first().endsWith("udhcpc") || (args.size() > 1 && args.at(1) == "udhcpc");
    const qsizetype at = args.indexOf("-i");
    return udhcpc && at >= 0 && at + 1 < args.size() && args.at(at + 1) == device.toLocal8Bit();
}

bool processGone(qint64 pid)
{
    // Signal 0 only probes. ESRCH means no such process; a permission error is not taken as gone.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

QStringList udhcpcCommand()
{
    // A standalone udhcpc wins; otherwise busybox is used with the applet name as its first
    // argument. An empty list means neither exists.
    for (const char *path : {"/usr/sbin/udhcpc", "/sbin/udhcpc"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return {QString::fromLatin1(path)};
    }
    for (const char *path : {"/usr/bin/busybox", "/bin/busybox"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return {QString::fromLatin1(path), QStringLiteral("udhcpc")};
    }
    return {};
}

} // namespace

QString dhcpPidFile(const QString &device)
{
    return statePath(QStringLiteral("udhcpc-%1.pid").arg(device));
}

bool dhcpClientRunning(const QString &device)
{
    const qint64 pid = recordedPid(device);
    return pid && isOurClient(pid, device);
}

void stopDhcpClient(const QString &device)
{
    const qint64 pid = recordedPid(device);
    // SIGTERM first, then up to 40 polls of 50 ms (about 2 s) while the process lives and is still
    // our client. SIGKILL follows only if it is still ours.
    if (pid && isOurClient(pid, device)) {
        ::kill(pid_t(pid), SIGTERM);
        for (int i = 0; i < 40 && !processGone(pid) && isOurClient(pid, device); ++i)
            QThread::msleep(50);
        if (isOurClient(pid, device))
            ::kill(pid_t(pid), SIGKILL);
    }
    // The pid file is removed in every case, including when no client ran.
    QFile::remove(dhcpPidFile(device));
}

bool startDhcpClient(const QString &device, const QString &script, int waitMs, QString *reason)
{
    const QStringList command = udhcpcCommand();
    if (command.isEmpty()) {
        *reason = QStringLiteral("udhcpc is not installed");
        return false;
    }
    if (!ensureStateFolder()) {
        *reason = QStringLiteral("cannot create the state folder %1").arg(stateFolder());
        return false;
    }
    // Few, quick discovers so the caller is answered within seconds; with -b
    // the client keeps trying in the background. Broadcast replies (-B) do
    // not depend on the server reaching a client that has no address yet.
    const QStringList arguments = command
        + QStringList{QStringLiteral("-i"), device, QStringLiteral("-b"), QStringLiteral("-B"), QStringLiteral("-t"), QStringLiteral("3"),
                      QStringLiteral("-T"), QStringLiteral("1"), QStringLiteral("-A"), QStringLiteral("5"),
                      QStringLiteral("-p"), dhcpPidFile(device), QStringLiteral("-s"), script};
    // storage owns the bytes whose data pointers go into argv, so it must outlive posix_spawn.
    // argv ends with the null pointer posix_spawn needs.
    QList<QByteArray> storage;
    for (const QString &argument : arguments)
        storage << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    const QByteArray log = statePath(QStringLiteral("udhcpc-%1.log").arg(device)).toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin comes from /dev/null, stdout appends to the per-device log, and stderr is duplicated
    // onto it. posix_spawn takes argv[0] as a path, and udhcpcCommand supplies absolute ones.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        *reason = QStringLiteral("cannot start %1: %2").arg(arguments.first(), QString::fromLocal8Bit(strerror(error)));
        return false;
    }
    // The first process exits once the client has backgrounded itself. If
    // it is still busy at the deadline it simply carries on without us.
    for (int waited = 0; waited < waitMs; waited += 50) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            *reason = QStringLiteral("udhcpc failed on %1").arg(device);
            return false;
        }
        if (done < 0)
            return true;
        QThread::msleep(50);
    }
    return true;
}

// An empty list means nothing to run. That happens for an invalid interface name, an unhandled
// event, or a bound or renew without a valid address and mask.
QList<QStringList> leaseCommands(const QString &event, const QHash<QString, QString> &environment)
{
    const QString device = environment.value(QStringLiteral("interface"));
    if (!isInterfaceName(device))
        return {};
    const QStringList flush{QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("flush"), QStringLiteral("dev"), device};
    if (event == QStringLiteral("deconfig"))
        return {{QStringLiteral("link"), QStringLiteral("set"), device, QStringLiteral("up")}, flush};
    if (event != QStringLiteral("bound") && event != QStringLiteral("renew"))
        return {};

    const QString address = environment.value(QStringLiteral("ip"));
    const auto prefix = prefixFromMask(environment.value(QStringLiteral("subnet")));
    if (!isDottedQuad(address) || !prefix)
        return {};
    QStringList add{QStringLiteral("-4"), QStringLiteral("addr"), event == QStringLiteral("bound") ? QStringLiteral("add") : QStringLiteral("replace"),
                    QStringLiteral("%1/%2").arg(address).arg(*prefix), QStringLiteral("broadcast")};
    const QString broadcast = environment.value(QStringLiteral("broadcast"));
    add << (isDottedQuad(broadcast) ? broadcast : QStringLiteral("+"));
    add << QStringLiteral("dev") << device;
    bool leaseOk = false;
    const qint64 lease = environment.value(QStringLiteral("lease")).toLongLong(&leaseOk);
    // Zero, negative and 0xffffffff (the DHCP infinite lease) are left out, so such leases keep
    // ip's default lifetime.
    if (leaseOk && lease > 0 && lease < 0xffffffffLL) {
        // A finite lifetime marks the address as handed out by DHCP.
        add << QStringLiteral("valid_lft") << QString::number(lease) << QStringLiteral("preferred_lft") << QString::number(lease);
    }

    QList<QStringList> commands;
    // Only a fresh bind flushes old addresses before adding.
    if (event == QStringLiteral("bound"))
        commands << flush;
    commands << add;
    // udhcpc lists routers separated by blanks; the first usable one wins.
    for (const QString &router : environment.value(QStringLiteral("router")).split(u' ', Qt::SkipEmptyParts)) {
        if (isDottedQuad(router) && router != QStringLiteral("0.0.0.0")) {
            commands << QStringList{QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("default"),
                                    QStringLiteral("via"), router, QStringLiteral("dev"), device};
            break;
        }
    }
    return commands;
}

} // namespace standin
