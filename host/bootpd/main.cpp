// Stand-in for the Mac's /usr/libexec/bootpd, started as
//   bootpd -D -d -f <configuration plist> -i <interface>
// It reads and checks the property list once, makes sure no other DHCP server
// answers on the link, and serves the subnet with dnsmasq, which it keeps as
// its child: it stays the process the caller started (so the caller's process
// check sees this command line), relays dnsmasq's log lines to its own output,
// stops dnsmasq and exits 0 on SIGTERM, and exits 1 with dnsmasq's last line
// when dnsmasq dies. dnsmasq records leases through our lease hook, which
// keeps the Mac lease database.

#include "BootpdConfig.h"
#include "DhcpPacket.h"
#include "LeaseFile.h"
#include "Link.h"
#include "PfRule.h"
#include "StandIn.h"

#include "platform/Ipv4.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace standin;
namespace ip = platform::ipv4;

namespace {

const char *kDnsmasq = "/usr/sbin/dnsmasq";
constexpr qint64 kMaxConfigurationBytes = 64 * 1024;
// How long we listen for another server before serving. A server that
// answers later (one that pings an address before offering it) is still
// caught while we serve, and stops us then.
constexpr int kProbeMs = 600;
constexpr int kProbeRepeatMs = 300;

struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString &message)
{
    throw Failure{message};
}

void say(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    const ssize_t ignored = ::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size()));
    (void)ignored;
}

qint64 nowMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

QString ownFolder()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString recordName(const QString &device)
{
    return QStringLiteral("bootpd-%1.dnsmasq").arg(device);
}

QStringList commandLine(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QByteArray &word : file.readAll().split('\0'))
        words << QString::fromLocal8Bit(word);
    return words;
}

// Alive and not a zombie waiting for its new parent to reap it.
bool isRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

// A dnsmasq left serving this link by an earlier bootpd that was killed.
void removeStaleDnsmasq(const QString &device, const QString &hook)
{
    const auto bytes = readRegularFile(statePath(recordName(device)), 64);
    if (!bytes)
        return;
    bool ok = false;
    const pid_t pid = pid_t(bytes->trimmed().toInt(&ok));
    QFile::remove(statePath(recordName(device)));
    if (!ok || pid <= 1)
        return;
    const QStringList words = commandLine(pid);
    if (words.isEmpty() || !words.first().endsWith(QStringLiteral("dnsmasq"))
        || !words.contains(QStringLiteral("--interface=") + device)
        || !words.contains(QStringLiteral("--dhcp-script=") + hook))
        return;
    say(QStringLiteral("bootpd: stopping dnsmasq %1 left by an earlier bootpd").arg(pid));
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 30 && isRunning(pid); ++i)
        ::usleep(100000);
    if (isRunning(pid))
        ::kill(pid, SIGKILL);
}

QByteArray hardwareAddress(const QString &device)
{
    QFile file(QStringLiteral("/sys/class/net/%1/address").arg(device));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseHexOctets(QString::fromLatin1(file.readAll().trimmed()), 6, 6).value_or(QByteArray());
}

// A UDP socket on the client port of the link, for other servers' replies.
int clientPortSocket(const QString &device, QString *reason)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const int on = 1;
    const QByteArray name = device.toLocal8Bit();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(68);
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name.constData(), socklen_t(name.size())) != 0
        || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendDiscover(int fd, std::uint32_t xid, const QByteArray &mac)
{
    const QByteArray packet = dhcpDiscover(xid, mac);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(67);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    ::sendto(fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
}

// The sender of a reply read from the socket when it comes from a server
// other than ours, else 0.
std::uint32_t foreignServer(int fd, const QList<std::uint32_t> &ours)
{
    char buffer[1500];
    sockaddr_in from {};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
    if (n <= 0)
        return 0;
    const auto reply = parseDhcpReply(QByteArray(buffer, int(n)));
    if (!reply || (reply->messageType != 2 && reply->messageType != 5 && reply->messageType != 6))
        return 0;
    const std::uint32_t server = reply->serverIdentifier ? reply->serverIdentifier : ntohl(from.sin_addr.s_addr);
    return ours.contains(server) ? 0 : server;
}

class Supervisor {
public:
    Supervisor(BootpdConfig config, QList<std::uint32_t> addresses)
        : m_config(std::move(config)), m_addresses(std::move(addresses))
    {
    }
    int run();

private:
    void startDnsmasq();
    bool relay();
    void stopDnsmasq();
    int m_signals = -1;
    int m_client = -1;
    int m_output = -1;
    pid_t m_child = -1;
    QByteArray m_pending;
    QString m_lastLine;
    BootpdConfig m_config;
    QList<std::uint32_t> m_addresses;
    QString m_hook;
};

// Passes stop signals on to `child` until it ends, reaping whatever else
// ends meanwhile, then exits with the child's status. The stop signals and
// SIGCHLD are blocked in the caller.
[[noreturn]] void forwardUntilExit(pid_t child)
{
    sigset_t wanted;
    sigemptyset(&wanted);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&wanted, signal);
    for (;;) {
        siginfo_t info {};
        if (::sigwaitinfo(&wanted, &info) < 0)
            continue;
        if (info.si_signo != SIGCHLD) {
            ::kill(child, info.si_signo);
            continue;
        }
        int status = 0;
        pid_t ended;
        while ((ended = ::waitpid(-1, &status, WNOHANG)) > 0) {
            if (ended == child)
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        }
    }
}

// dnsmasq gives up root for an ordinary user, and with it the signal that
// would end it with its parent. So it runs as the second process of a PID
// namespace whose first process ends with us: when that one ends, the kernel
// ends everything in the namespace, and a killed bootpd never leaves a DHCP
// server behind. Where a PID namespace cannot be made, dnsmasq is our direct
// child and is recorded, so the next bootpd removes one left by a killed one.
void Supervisor::startDnsmasq()
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0 || ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK) != 0)
        fail(QStringLiteral("bootpd: cannot create a pipe"));
    QList<QByteArray> words{QByteArray(kDnsmasq)};
    for (const QString &argument : dnsmasqArguments(m_config, m_hook))
        words << argument.toLocal8Bit();
    QList<char *> argv;
    for (QByteArray &word : words)
        argv << word.data();
    argv << nullptr;
    sigset_t empty;
    sigemptyset(&empty);
    const pid_t parent = ::getpid();
    int namespaced[2];
    if (::pipe2(namespaced, O_CLOEXEC) != 0)
        fail(QStringLiteral("bootpd: cannot create a pipe"));

    m_child = ::fork();
    if (m_child < 0)
        fail(QStringLiteral("bootpd: cannot start dnsmasq"));
    if (m_child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        const bool ownNamespace = ::unshare(CLONE_NEWPID) == 0;
        const char flag = ownNamespace ? 'n' : 'd';
        const ssize_t ignored = ::write(namespaced[1], &flag, 1);
        (void)ignored;
        ::close_range(3, ~0U, 0);
        auto runDnsmasq = [&] {
            ::sigprocmask(SIG_SETMASK, &empty, nullptr);
            ::execv(kDnsmasq, argv.data());
            const char message[] = "bootpd: cannot run /usr/sbin/dnsmasq\n";
            const ssize_t ignored2 = ::write(STDERR_FILENO, message, sizeof message - 1);
            (void)ignored2;
            ::_exit(127);
        };
        if (!ownNamespace)
            runDnsmasq();
        const pid_t first = ::fork(); // the namespace's first process
        if (first < 0)
            ::_exit(1);
        if (first == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const pid_t server = ::fork();
            if (server < 0)
                ::_exit(1);
            if (server == 0)
                runDnsmasq();
            forwardUntilExit(server);
        }
        forwardUntilExit(first);
    }
    ::close(pipeFds[1]);
    ::close(namespaced[1]);
    char flag = 0;
    const ssize_t got = ::read(namespaced[0], &flag, 1);
    ::close(namespaced[0]);
    m_output = pipeFds[0];
    if (got == 1 && flag == 'd')
        writeStateFile(recordName(m_config.device), QByteArray::number(m_child) + '\n');
}

// Copies complete lines of dnsmasq's output to ours and keeps the last one.
// False when nothing more can be read now.
bool Supervisor::relay()
{
    if (m_output < 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::read(m_output, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return false;
    if (n <= 0) {
        ::close(m_output);
        m_output = -1;
        return false;
    }
    m_pending.append(buffer, n);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty()) {
            m_lastLine = line;
            say(line);
        }
    }
    // A line without an end that grows without bound is cut.
    if (m_pending.size() > 8192) {
        m_lastLine = QString::fromUtf8(m_pending).trimmed();
        say(m_lastLine);
        m_pending.clear();
    }
    return true;
}

void Supervisor::stopDnsmasq()
{
    if (m_child <= 0)
        return;
    ::kill(m_child, SIGTERM);
    for (int i = 0; i < 30; ++i) {
        if (::waitpid(m_child, nullptr, WNOHANG) == m_child) {
            m_child = -1;
            break;
        }
        ::usleep(100000);
    }
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }
    QFile::remove(statePath(recordName(m_config.device)));
}

int Supervisor::run()
{
    m_hook = QDir(ownFolder()).filePath(QStringLiteral("corvane-dhcp-lease-hook"));
    if (!QFileInfo(m_hook).isExecutable())
        fail(QStringLiteral("bootpd: the lease hook %1 is missing").arg(m_hook));

    sigset_t mask;
    sigemptyset(&mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&mask, signal);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    m_signals = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);

    StateLock lock;
    if (!lock.lock(QStringLiteral("bootpd-%1.lock").arg(m_config.device), 0))
        fail(QStringLiteral("bootpd: another bootpd already serves %1").arg(m_config.device));
    removeStaleDnsmasq(m_config.device, m_hook);

    QString reason;
    m_client = clientPortSocket(m_config.device, &reason);
    const std::uint32_t xid = QRandomGenerator::system()->generate();
    if (m_client < 0) {
        say(QStringLiteral("bootpd: cannot watch %1 for other DHCP servers: %2").arg(m_config.device, reason));
    } else {
        const QByteArray mac = hardwareAddress(m_config.device);
        const qint64 start = nowMs();
        qint64 nextSend = start;
        for (;;) {
            const qint64 now = nowMs();
            if (now >= start + kProbeMs)
                break;
            if (now >= nextSend) {
                sendDiscover(m_client, xid, mac);
                nextSend += kProbeRepeatMs;
            }
            pollfd fds[2] = {{m_client, POLLIN, 0}, {m_signals, POLLIN, 0}};
            ::poll(fds, 2, int(std::min(nextSend, start + kProbeMs) - now));
            if (fds[1].revents & POLLIN)
                return 0; // told to stop before serving
            if (fds[0].revents & POLLIN) {
                if (const std::uint32_t other = foreignServer(m_client, m_addresses))
                    fail(QStringLiteral("bootpd: another DHCP server (%1) answers on %2; not serving")
                             .arg(ip::text(other), m_config.device));
            }
        }
    }

    startDnsmasq();
    say(QStringLiteral("bootpd: serving %1-%2 on %3 (leases of %4 s)")
            .arg(ip::text(m_config.rangeStart), ip::text(m_config.rangeEnd), m_config.device)
            .arg(m_config.leaseSeconds));

    for (;;) {
        pollfd fds[3] = {{m_signals, POLLIN, 0}, {m_output, POLLIN, 0}, {m_client, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0 && errno != EINTR)
            fail(QStringLiteral("bootpd: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (fds[1].revents & (POLLIN | POLLHUP))
            relay();
        if (fds[2].revents & POLLIN) {
            if (const std::uint32_t other = foreignServer(m_client, m_addresses)) {
                say(QStringLiteral("bootpd: another DHCP server (%1) answers on %2; stopping")
                        .arg(ip::text(other), m_config.device));
                stopDnsmasq();
                return 1;
            }
        }
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info {};
            while (::read(m_signals, &info, sizeof info) == sizeof info) {
                if (info.ssi_signo == SIGCHLD) {
                    int status = 0;
                    if (m_child > 0 && ::waitpid(m_child, &status, WNOHANG) == m_child) {
                        m_child = -1;
                        while (relay()) {
                        }
                        QFile::remove(statePath(recordName(m_config.device)));
                        say(QStringLiteral("bootpd: dnsmasq stopped: %1")
                                .arg(m_lastLine.isEmpty() ? QStringLiteral("no message") : m_lastLine));
                        return 1;
                    }
                } else {
                    stopDnsmasq();
                    say(QStringLiteral("bootpd: stopped"));
                    return 0;
                }
            }
        }
    }
}

int run(const QStringList &args)
{
    if (args.size() != 6 || args.at(0) != QStringLiteral("-D") || args.at(1) != QStringLiteral("-d")
        || args.at(2) != QStringLiteral("-f") || args.at(4) != QStringLiteral("-i"))
        fail(QStringLiteral("bootpd: only \"-D -d -f <configuration> -i <interface>\" is supported, not: %1")
                 .arg(printable(args.join(u' '))));
    const QString &path = args.at(3);
    const QString &device = args.at(5);
    if (geteuid() != 0)
        fail(QStringLiteral("bootpd: must be run as root"));
    if (!isInterfaceName(device) || !QFileInfo::exists(QStringLiteral("/sys/class/net/") + device))
        fail(QStringLiteral("bootpd: no such interface: %1").arg(printable(device)));
    QString reason;
    const auto bytes = readRegularFile(path, kMaxConfigurationBytes, &reason);
    if (!bytes)
        fail(QStringLiteral("bootpd: cannot read %1: %2").arg(printable(path), reason));
    const auto config = parseBootpdConfig(*bytes, device, &reason);
    if (!config)
        fail(QStringLiteral("bootpd: %1: %2").arg(printable(path), reason));
    QList<std::uint32_t> addresses;
    for (const LinkAddress &address : readAddresses(device)) {
        if (!address.ipv6) {
            if (const auto value = ip::strictValue(address.address))
                addresses << *value;
        }
    }
    if (!serverAddressFor(*config, addresses, &reason))
        fail(QStringLiteral("bootpd: %1").arg(reason));
    return Supervisor(*config, addresses).run();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        return run(args);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", failure.message.toUtf8().constData());
        return 1;
    }
}
