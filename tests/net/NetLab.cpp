/*
 * Builds a throwaway network-namespace lab for tests and gives the tests helpers to populate it.
 * The outer process must be root. It removes labs left by dead runs, creates the "mac" namespace,
 * a state folder and a private resolv.conf, then forks and execs `ip netns exec` to re-run this
 * executable inside that namespace. It waits for the child and always tears the lab down. Inside
 * the child, the helpers call `ip` and dnsmasq, either synchronously through platform::runProgram
 * or kept running in a QProcess. They add peer namespaces, veth links, bridges, DNS and DHCP
 * servers. Three environment variables, set only in the child before exec, carry the lab prefix,
 * the outer pid and the state folder, so labName(), stateFolder() and setNameServer() only work
 * after relaunch.
 */
#include "NetLab.h"

#include "platform/ProgramRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace netlab {
namespace {

// Exported by the outer process to the re-run child. insideLab() tests only the first; the second
// lets runInOuterMounts reach the outer mount namespace.
constexpr char kLabVariable[] = "SONVALE_NETLAB";
constexpr char kOuterPidVariable[] = "SONVALE_NETLAB_OUTER";
constexpr char kStateVariable[] = "CORVANE_HOST_STATE";

// Per-namespace files that `ip netns exec` mounts over /etc.
QString netnsEtc(const QString &ns)
{
    // The name is appended unchecked; removeNetnsEtc is what guards against an empty name or one
    // containing a slash.
    return QStringLiteral("/etc/netns/") + ns;
}

// Where nothing answers: lookups fail at once and never leave the lab.
const QString noNameServer = QStringLiteral("127.0.0.1");

QByteArray resolverText(const QString &nameServer)
{
    return QStringLiteral("nameserver %1\noptions timeout:1 attempts:2\n").arg(nameServer).toLatin1();
}

void removeNetnsEtc(const QString &ns)
{
    // An empty name would make the path "/etc/netns/" itself, and a slash could climb out of it,
    // so both are refused before the recursive removal.
    if (!ns.isEmpty() && !ns.contains(u'/'))
        QDir(netnsEtc(ns)).removeRecursively();
}

struct Outcome {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

// Only succeeded() counts as ok. On a timeout the stderr text is replaced with "timed out", so the
// logged reason is never empty for that case.
Outcome run(const QString &program, const QStringList &args, int timeoutMs = 30000)
{
    platform::RunOptions options;
    options.timeoutMs = timeoutMs;
    const platform::ToolResult result = platform::runProgram(program, args, options);
    return Outcome{result.succeeded(), result.standardOutput,
                   result.timedOut ? QByteArray("timed out") : result.standardError};
}

// Logs the full command line and trimmed stderr on failure, then passes the result through
// unchanged.
bool runLogged(const QString &program, const QStringList &args)
{
    const Outcome outcome = run(program, args);
    if (!outcome.ok)
        qWarning("netlab: %s %s failed: %s", qPrintable(program), qPrintable(args.join(u' ')),
                 outcome.err.trimmed().constData());
    return outcome.ok;
}

// `ip netns exec` gives the child its own mount namespace whose mounts do not
// propagate back, so a namespace added from inside the lab would be invisible
// to the outer process that tears the lab down. Namespaces are therefore
// added and deleted in the outer process's mount namespace; the mounts
// propagate from there into the child's.
bool runInOuterMounts(const QStringList &command)
{
    // With no outer pid (the outer process itself, as during teardown or stale removal), the
    // command runs directly. Otherwise, with outer pid 4711, it becomes `nsenter
    // --mount=/proc/4711/ns/mnt -- ip netns add …`.
    const QByteArray outer = qgetenv(kOuterPidVariable);
    if (outer.isEmpty())
        return runLogged(command.first(), command.mid(1));
    QStringList args{QStringLiteral("--mount=/proc/%1/ns/mnt").arg(QString::fromLatin1(outer)),
                     QStringLiteral("--")};
    args += command;
    return runLogged(QStringLiteral("nsenter"), args);
}

QStringList namespaces()
{
    QStringList names;
    // Lines such as "sv4711-mac (id: 0)" keep only their first word. The output is parsed whatever
    // the exit status was.
    const Outcome outcome = run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
    for (const QString &line : QString::fromUtf8(outcome.out).split(u'\n', Qt::SkipEmptyParts))
        names << line.section(u' ', 0, 0);
    return names;
}

QList<qint64> pidsIn(const QString &ns)
{
    QList<qint64> pids;
    const Outcome outcome = run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("pids"), ns});
    for (const QString &word : QString::fromUtf8(outcome.out).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                    Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 pid = word.toLongLong(&ok);
        // The own pid is skipped, so killing everything in the mac namespace (resetMac) never
        // kills the test process that lives there.
        if (ok && pid > 0 && pid != getpid())
            pids << pid;
    }
    return pids;
}

void killAllIn(const QString &ns)
{
    // A few rounds: a dying process may have forked just before.
    for (int round = 0; round < 3; ++round) {
        const QList<qint64> pids = pidsIn(ns);
        if (pids.isEmpty())
            return;
        for (qint64 pid : pids)
            ::kill(pid_t(pid), SIGKILL);
        usleep(50 * 1000);
    }
}

void deleteNamespace(const QString &ns)
{
    // Processes are killed before the name is deleted, so nothing is left running in a namespace
    // that can no longer be reached by name.
    killAllIn(ns);
    runInOuterMounts({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("del"), ns});
}

void clearFolder(const QString &path)
{
    QDir dir(path);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A symlink to a directory is removed as a link rather than followed, so nothing outside
        // the folder is deleted.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

bool processAlive(qint64 pid)
{
    // EPERM means the pid exists but belongs to someone else, so it counts as alive. errno is read
    // only when kill fails.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

const QRegularExpression &labPattern()
{
    // Captures the creating process's pid: "sv4711-mac" gives 4711. A lab is stale when that pid
    // is gone.
    static const QRegularExpression pattern(QStringLiteral("^sv(\\d+)-"));
    return pattern;
}

// Labs (namespaces and state folders) left behind by runs that were killed
// before they could clean up.
void removeStaleLabs()
{
    for (const QString &ns : namespaces()) {
        const auto match = labPattern().match(ns);
        if (match.hasMatch() && !processAlive(match.captured(1).toLongLong())) {
            std::fprintf(stderr, "netlab: removing stale namespace %s\n", qPrintable(ns));
            deleteNamespace(ns);
        }
    }
    for (const QString &ns : QDir(QStringLiteral("/etc/netns")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto match = labPattern().match(ns);
        if (match.hasMatch() && !processAlive(match.captured(1).toLongLong()))
            removeNetnsEtc(ns);
    }
    QDir temp(QDir::tempPath());
    // The glob only preselects names; the pattern and pid check decide, as in the two passes
    // above.
    for (const QString &name : temp.entryList({QStringLiteral("sv*-state-*")}, QDir::Dirs)) {
        const auto match = labPattern().match(name);
        if (match.hasMatch() && !processAlive(match.captured(1).toLongLong()))
            QDir(temp.filePath(name)).removeRecursively();
    }
}

void tearDownLab(const QString &lab, const QString &state)
{
    for (const QString &ns : namespaces()) {
        // The prefix ends in '-', so lab "sv4711-" matches "sv4711-void-en5" but not "sv47110-mac"
        // from another run.
        if (ns.startsWith(lab))
            deleteNamespace(ns);
    }
    if (!state.isEmpty())
        QDir(state).removeRecursively();
    // Only the mac namespace ever gets an /etc/netns folder, so only that one is removed here.
    removeNetnsEtc(lab + QStringLiteral("mac"));
}

// The mac namespace's own resolv.conf, mounted by `ip netns exec`. Its
// contents are rewritten in place later (the mount pins the file).
bool writeLabResolver(const QString &mac)
{
    // Must exist before `ip netns exec` runs, because that is when the file is bind-mounted over
    // /etc/resolv.conf.
    if (!QDir().mkpath(netnsEtc(mac)))
        return false;
    QFile file(netnsEtc(mac) + QStringLiteral("/resolv.conf"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(resolverText(noNameServer)) > 0;
}

// Only set from the signal handler; sig_atomic_t keeps the write async-signal-safe.
volatile sig_atomic_t g_stopRequested = 0;

void onStopSignal(int)
{
    g_stopRequested = 1;
}

int runOutside(int argc, char **argv)
{
    // Exit code 77 is what CTest treats as a skip.
    if (geteuid() != 0) {
        std::printf("SKIP: %s needs root to create network namespaces\n", argv[0]);
        return skipExitCode;
    }
    // QProcess wants an application object; this one lives only in the outer
    // process, the test's own is created inside the lab.
    int fakeArgc = 1;
    // argc is 1, so the application sees only the program name, and argv stays intact for the
    // child's arguments.
    QCoreApplication outerApp(fakeArgc, argv);

    removeStaleLabs();

    // For pid 4711 this gives lab "sv4711-", namespace "sv4711-mac" and state template
    // "<tmp>/sv4711-state-XXXXXX"; the pid embedded here is what removeStaleLabs later checks.
    const QString lab = QStringLiteral("sv%1-").arg(getpid());
    const QString mac = lab + QStringLiteral("mac");
    QByteArray stateTemplate = QDir(QDir::tempPath()).filePath(lab + QStringLiteral("state-XXXXXX")).toLocal8Bit();
    QString state;
    // mkdtemp fills in the XXXXXX in place and returns null on failure, which leaves state empty
    // and takes the first error branch.
    if (char *made = mkdtemp(stateTemplate.data())) {
        state = QString::fromLocal8Bit(made);
        // The app reads stand-in state as an ordinary user.
        QFile::setPermissions(state, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    // Stays 1 for any setup failure and when the child dies of a signal.
    int status = 1;
    if (state.isEmpty()) {
        std::fprintf(stderr, "netlab: cannot create a state folder\n");
    } else if (!writeLabResolver(mac)) {
        std::fprintf(stderr, "netlab: cannot write the lab's resolv.conf\n");
    } else if (!runLogged(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("add"), mac})
               || !ipIn(mac, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")})) {
        std::fprintf(stderr, "netlab: cannot create namespace %s\n", qPrintable(mac));
    } else {
        // sa_flags stays zero, so without SA_RESTART a signal makes waitpid fail with EINTR, which
        // is how the loop below notices a stop request.
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);

        char self[4096];
        // readlink does not terminate the string; on failure (-1) the buffer becomes empty.
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        self[length > 0 ? length : 0] = '\0';

        const pid_t child = fork();
        if (child == 0) {
            setenv(kLabVariable, lab.toLocal8Bit().constData(), 1);
            // In the child, getppid() is the outer process, whose mount namespace runInOuterMounts
            // later enters.
            setenv(kOuterPidVariable, QByteArray::number(qint64(getppid())).constData(), 1);
            setenv(kStateVariable, state.toLocal8Bit().constData(), 1);
            std::vector<char *> args;
            const QByteArray macBytes = mac.toLocal8Bit();
            args.push_back(const_cast<char *>("ip"));
            args.push_back(const_cast<char *>("netns"));
            args.push_back(const_cast<char *>("exec"));
            // macBytes lives until execvp in this scope, so the pointer stays valid.
            args.push_back(const_cast<char *>(macBytes.constData()));
            args.push_back(self);
            for (int i = 1; i < argc; ++i)
                args.push_back(argv[i]);
            args.push_back(nullptr);
            execvp("ip", args.data());
            std::perror("netlab: ip netns exec");
            // _exit avoids running the parent's Qt and atexit cleanup in the failed child; 127 is
            // its exit status.
            _exit(127);
        }
        if (child > 0) {
            int waitStatus = 0;
            bool killed = false;
            // The child is killed at most once on a stop request, then the loop keeps waiting so
            // it is reaped before teardown.
            while (waitpid(child, &waitStatus, 0) < 0) {
                if (errno != EINTR)
                    break;
                if (g_stopRequested && !killed) {
                    ::kill(child, SIGKILL);
                    killed = true;
                }
            }
            if (WIFEXITED(waitStatus)) {
                status = WEXITSTATUS(waitStatus);
            } else if (WIFSIGNALED(waitStatus)) {
                std::fprintf(stderr, "netlab: test died of signal %d\n", WTERMSIG(waitStatus));
            }
        }
    }
    // Reached on every path after the root check, so a partly built lab is removed too.
    tearDownLab(lab, state);
    return status;
}

} // namespace

bool insideLab()
{
    return !qEnvironmentVariableIsEmpty(kLabVariable);
}

int relaunchInsideLab(int argc, char **argv, const std::function<int(int, char **)> &body)
{
    if (insideLab())
        return body(argc, argv);
    return runOutside(argc, argv);
}

QString labName()
{
    // Empty outside a lab, which makes macNamespace() just "mac" there.
    return qEnvironmentVariable(kLabVariable);
}

QString macNamespace()
{
    return labName() + QStringLiteral("mac");
}

QString stateFolder()
{
    return qEnvironmentVariable(kStateVariable);
}

QString networkNamespace(const QString &process)
{
    char target[64];
    const QByteArray path = QStringLiteral("/proc/%1/ns/net").arg(process).toLatin1();
    // The link text, such as "net:[4026532440]", is not terminated, so its length is passed
    // explicitly. A failed read gives an empty string.
    const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
    return length > 0 ? QString::fromLatin1(target, int(length)) : QString();
}

QString addPeer(const QString &name)
{
    // For example, name "dns" in lab "sv4711-" gives "sv4711-dns". An existing one is returned
    // without touching its links.
    const QString ns = labName() + name;
    if (namespaces().contains(ns))
        return ns;
    // Added through the outer mount namespace so that teardown in the outer process can see and
    // delete it.
    if (!runInOuterMounts({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("add"), ns}))
        return {};
    if (!ipIn(ns, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}))
        return {};
    return ns;
}

bool addLink(const QString &macIf, const QString &peerNs, const QString &peerIf)
{
    // Created entirely inside the lab: the pair is born in the mac namespace
    // with its far end moved into the peer at once.
    return ip({QStringLiteral("link"), QStringLiteral("add"), macIf, QStringLiteral("type"), QStringLiteral("veth"),
               QStringLiteral("peer"), QStringLiteral("name"), peerIf, QStringLiteral("netns"), peerNs})
        && ip({QStringLiteral("link"), QStringLiteral("set"), macIf, QStringLiteral("up")})
        && ipIn(peerNs, {QStringLiteral("link"), QStringLiteral("set"), peerIf, QStringLiteral("up")});
}

bool addLonelyLink(const QString &macIf)
{
    // Not every kernel has dummy links; a veth whose far end sits alone in a
    // namespace of its own behaves the same and lists as Ethernet.
    const QString voidNs = addPeer(QStringLiteral("void-") + macIf);
    // Creates namespace "<lab>void-<macIf>", for example "sv4711-void-en5", holding a lone "eth0".
    return !voidNs.isEmpty() && addLink(macIf, voidNs, QStringLiteral("eth0"));
}

bool ip(const QStringList &args)
{
    // The test process already lives in the mac namespace.
    return runLogged(QStringLiteral("ip"), args);
}

bool ipIn(const QString &ns, const QStringList &args)
{
    // For example, `ip -n sv4711-dns addr add …`.
    return runLogged(QStringLiteral("ip"), QStringList{QStringLiteral("-n"), ns} + args);
}

bool runIn(const QString &ns, const QStringList &program, QProcess *keepRunning)
{
    if (program.isEmpty())
        return false;
    const QStringList args = QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns} + program;
    // Waits only for the process to start (QProcess's default timeout). Otherwise runs it to
    // completion under runLogged's 30 s limit.
    if (keepRunning) {
        keepRunning->start(QStringLiteral("ip"), args);
        return keepRunning->waitForStarted();
    }
    return runLogged(QStringLiteral("ip"), args);
}

bool writeServiceMap(const QList<ServiceMapEntry> &entries)
{
    QJsonArray array;
    for (const ServiceMapEntry &entry : entries) {
        // The device is always written; name and port only when set. An entry {"en5", "", ""}
        // becomes {"device":"en5"}.
        QJsonObject object{{QStringLiteral("device"), entry.device}};
        if (!entry.name.isEmpty())
            object.insert(QStringLiteral("name"), entry.name);
        if (!entry.port.isEmpty())
            object.insert(QStringLiteral("port"), entry.port);
        array.append(object);
    }
    // QSaveFile writes to a temporary file and renames on commit, so a reader never sees a
    // half-written map.
    QSaveFile file(QDir(stateFolder()).filePath(QStringLiteral("service-map.json")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(array).toJson());
    if (!file.commit())
        return false;
    return QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

namespace {

// Takes the pointer by reference so the caller's member is reset to null. A null process is a
// no-op, so stop() may be called repeatedly.
void stopProcess(QProcess *&process)
{
    if (process) {
        process->kill();
        process->waitForFinished();
        delete process;
        process = nullptr;
    }
}

} // namespace

QString addSwitch(const QString &name)
{
    const QString ns = addPeer(name);
    // The switch is a peer namespace whose single bridge is always named br0; attachPort relies on
    // that name.
    if (ns.isEmpty() || !ipIn(ns, {"link", "add", "br0", "type", "bridge"}) || !ipIn(ns, {"link", "set", "br0", "up"}))
        return {};
    return ns;
}

namespace {

// A fresh port name inside a switch.
QString nextPort()
{
    // Shared by all switches and never reset, not even by resetMac, so port names stay unique
    // within the process: port1, port2, ….
    static int counter = 0;
    return QStringLiteral("port%1").arg(++counter);
}

bool attachPort(const QString &switchNs, const QString &port)
{
    // The port is enslaved to the bridge before it is brought up.
    return ipIn(switchNs, {"link", "set", port, "master", "br0"}) && ipIn(switchNs, {"link", "set", port, "up"});
}

} // namespace

bool plugMacInto(const QString &switchNs, const QString &macIf)
{
    const QString port = nextPort();
    // The veth is created in the mac namespace and its far end moved into the switch as the new
    // port.
    return ip({"link", "add", macIf, "type", "veth", "peer", "name", port, "netns", switchNs})
        && attachPort(switchNs, port) && ip({"link", "set", macIf, "up"});
}

bool plugPeerInto(const QString &switchNs, const QString &peerNs, const QString &peerIf)
{
    const QString port = nextPort();
    // Here the pair is created in the switch namespace and the far end moved into the peer.
    return ipIn(switchNs, {"link", "add", port, "type", "veth", "peer", "name", peerIf, "netns", peerNs})
        && attachPort(switchNs, port) && ipIn(peerNs, {"link", "set", peerIf, "up"});
}

bool setNameServer(const QString &address)
{
    // Only ever the lab's own file, mounted over /etc/resolv.conf by `ip
    // netns exec`; never the host's.
    struct stat mounted {};
    struct stat own {};
    const QByteArray ownPath = (netnsEtc(macNamespace()) + QStringLiteral("/resolv.conf")).toLocal8Bit();
    // Matching device and inode proves /etc/resolv.conf in this process is the lab file
    // bind-mounted by `ip netns exec`. Outside a lab, or without that mount, nothing is written.
    if (!insideLab() || ::stat("/etc/resolv.conf", &mounted) != 0 || ::stat(ownPath.constData(), &own) != 0
        || mounted.st_dev != own.st_dev || mounted.st_ino != own.st_ino) {
        qWarning("netlab: /etc/resolv.conf is not the lab's own");
        return false;
    }
    // Written in place: the mount pins this very file.
    QFile file(QStringLiteral("/etc/resolv.conf"));
    // Truncating and rewriting keeps the same inode the bind mount refers to; replacing the file
    // by rename would leave the mount showing the old contents.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(resolverText(address)) > 0;
}

NameServer::~NameServer()
{
    stop();
}

bool NameServer::start(const QString &peerNs, const QString &address, const QStringList &hostRecords,
                       const QString &reverseZone)
{
    // Starting again first stops any running server.
    stop();
    // --no-resolv and --no-hosts leave only the host records as answers. --local makes every other
    // name in reverseZone answer locally with no such name. The empty --pid-file writes no pid
    // file.
    QStringList command{"dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv", "--no-hosts",
                        "--bind-interfaces", "--listen-address=" + address, "--port=53", "--pid-file=",
                        "--local=/" + reverseZone + "/"};
    for (const QString &record : hostRecords)
        command << "--host-record=" + record;
    // The object owns the process even if it fails to start; stop() frees it either way.
    m_process = new QProcess;
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return runIn(peerNs, command, m_process);
}

void NameServer::stop()
{
    stopProcess(m_process);
}

void resetMac()
{
    killAllIn(macNamespace());
    // Run unlogged and unchecked: a failed deletion just leaves that link. Deleting one end of a
    // veth also removes its far end.
    const Outcome links = run(QStringLiteral("ip"), {QStringLiteral("-o"), QStringLiteral("link"), QStringLiteral("show")});
    for (const QString &line : QString::fromUtf8(links.out).split(u'\n', Qt::SkipEmptyParts)) {
        // "7: en5@if6: <BROADCAST,...": the name ends at "@" or ":".
        QString name = line.section(u':', 1, 1).trimmed();
        name = name.section(u'@', 0, 0);
        if (!name.isEmpty() && name != QStringLiteral("lo"))
            run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("del"), name});
    }
    for (const QString &ns : namespaces()) {
        // Peer namespaces are removed, but the mac namespace the test lives in is kept.
        if (ns.startsWith(labName()) && ns != macNamespace())
            deleteNamespace(ns);
    }
    clearFolder(stateFolder());
    setNameServer(noNameServer);
}

DhcpServer::~DhcpServer()
{
    stop();
}

bool DhcpServer::start(const QString &peerNs, const QString &peerIf, const QString &first, const QString &last,
                       const QString &router, bool pingFirst)
{
    stop();
    QTemporaryDir folder;
    // Auto-removal is off, so the folder outlives this local object; stop() removes it.
    folder.setAutoRemove(false);
    if (!folder.isValid())
        return false;
    m_folder = folder.path();
    m_process = new QProcess;
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command{"dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--port=0", "--interface=" + peerIf,
                        "--bind-interfaces", "--dhcp-range=" + first + "," + last + ",255.255.255.0,1h",
                        "--dhcp-option=3," + router, "--dhcp-leasefile=" + m_folder + "/leases",
                        "--pid-file=" + m_folder + "/pid"};
    if (!pingFirst)
        command << "--no-ping";
    return runIn(peerNs, command, m_process);
}

void DhcpServer::stop()
{
    stopProcess(m_process);
    // The process is killed first, so dnsmasq no longer writes its lease file when the folder is
    // removed.
    if (!m_folder.isEmpty()) {
        QDir(m_folder).removeRecursively();
        m_folder.clear();
    }
}

} // namespace netlab
