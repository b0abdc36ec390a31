/*
 * Helpers for the rescue lab tests, which build and inspect network namespaces through netlab.
 * buildLab creates a device peer and an uplink peer, links them to en5 and en0, and configures
 * addresses, a default route and services, stopping at the first step that fails; tearDown resets
 * the shared namespace state. hostState takes a snapshot of command output and of the namespace's
 * processes so tests can compare before and after. requestLease, startWebServer and httpGet run
 * busybox tools inside a peer's namespace.
 */
#include "RescueLab.h"

#include "NetLab.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace rescuelab {

namespace {

// Creates the parent folders, then fails on an open error or a short write. Executable files get
// owner read, write and execute plus read and execute for others; other files keep their default
// permissions.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                              | QFile::ExeOther);
}

} // namespace

Peers buildLab(const QString &uplinkName, const QString &wifiNetwork)
{
    // Both peers are created first; an empty name means creation failed, and the chain below
    // checks for that before doing anything else.
    Peers peers{netlab::addPeer(QStringLiteral("device")), netlab::addPeer(uplinkName)};
    // The networksetup path is the host root macro joined to the rest by string-literal
    // concatenation at compile time.
    const QString networksetup = QStringLiteral(SONVALE_HOST_ROOT "/usr/sbin/networksetup");
    const bool built = !peers.device.isEmpty() && !peers.uplink.isEmpty()
        && netlab::addLink(QStringLiteral("en5"), peers.device, QStringLiteral("eth0"))
        && netlab::addLink(QStringLiteral("en0"), peers.uplink, QStringLiteral("eth0"))
        && netlab::ipIn(peers.device, {"link", "set", "eth0", "address", "00:40:8c:12:34:56"})
        && netlab::writeServiceMap({{QStringLiteral("en0"), QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi")},
                                    {QStringLiteral("en5"), QStringLiteral("Ethernet"), QStringLiteral("Ethernet")}})
        && netlab::ipIn(peers.uplink, {"addr", "add", wifiNetwork + QStringLiteral(".1/24"), "dev", "eth0"})
        && netlab::ip({"addr", "add", wifiNetwork + QStringLiteral(".10/24"), "dev", "en0"})
        && netlab::ip({"route", "add", "default", "via", wifiNetwork + QStringLiteral(".1"), "dev", "en0"})
        && QProcess::execute(networksetup, {"-setmanual", "Ethernet", "192.0.2.9", "255.255.255.0", "0.0.0.0"}) == 0
        && QProcess::execute(networksetup, {"-setdnsservers", "Wi-Fi", wifiNetwork + QStringLiteral(".53")}) == 0;
    // Steps completed before a failure are not undone here; callers see empty peers.
    return built ? peers : Peers{};
}

void tearDown()
{
    netlab::resetMac();
    // The exit status of the flush is ignored.
    QProcess::execute(QStringLiteral("nft"), {"flush", "ruleset"});
    // Writing 0 turns IPv4 forwarding off; if the file cannot be opened, this step is skipped
    // silently.
    QFile forward(QStringLiteral("/proc/sys/net/ipv4/ip_forward"));
    if (forward.open(QIODevice::WriteOnly))
        forward.write("0\n");
}

QString output(const QStringList &command)
{
    QProcess process;
    // command must not be empty. The wait lasts up to 30 s, and standard error is dropped.
    process.start(command.first(), command.mid(1));
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString readText(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty file both give an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

HostState hostState()
{
    HostState state;
    state.addresses = output({"ip", "-4", "addr"});
    state.routes = output({"ip", "-4", "route", "show", "table", "all"});
    // grep . over several files prefixes each value with its path, so every flag can be told apart
    // in the comparison.
    state.forwarding = output({"sh", "-c", "grep . /proc/sys/net/ipv4/ip_forward /proc/sys/net/ipv4/conf/*/forwarding"});
    state.ruleset = output({"nft", "list", "ruleset"});
    const QString ownNamespace = netlab::networkNamespace(QStringLiteral("self"));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Skips non-numeric entries of /proc, this test's own process, and processes in any other
        // network namespace.
        if (!ok || pid == getpid() || netlab::networkNamespace(QString::number(pid)) != ownNamespace)
            continue;
        // The command name in parentheses may contain spaces or a ')', so the text after the last
        // ')' is taken; it starts with the state letter. "12 (sh) S 1 ..." gives "S 1 ...", and
        // 'Z' marks a zombie.
        const QString stat = readText(QStringLiteral("/proc/%1/stat").arg(pid)).section(u')', -1).trimmed();
        // cmdline separates arguments with NUL bytes; kernel threads have an empty cmdline and are
        // left out.
        const QString command = readText(QStringLiteral("/proc/%1/cmdline").arg(pid)).replace(QChar(0), u' ').trimmed();
        if (!stat.startsWith(u'Z') && !command.isEmpty())
            state.processes << command;
    }
    // Sorting makes the comparison independent of pid order.
    state.processes.sort();
    return state;
}

QString requestLease(const QString &ns, const QString &folder, const QString &hostname)
{
    const QString result = folder + QStringLiteral("/lease");
    // Removing the old result keeps a stale lease from being read when no new one arrives.
    QFile::remove(result);
    const QString script = folder + QStringLiteral("/udhcpc.sh");
    // The script is written once per folder and reused by later requests.
    if (!QFile::exists(script)) {
        // The device takes its lease as a real one would: address and route.
        writeFile(script,
                  "#!/bin/sh\n[ \"$1\" = bound ] || exit 0\nip addr add \"$ip/24\" dev \"$interface\"\n"
                  "[ -n \"$router\" ] && ip route add default via \"$router\"\necho \"$ip $router $dns\" > "
                      + result.toUtf8() + "\n",
                  true);
    }
    // -n gives up if no lease comes, -q quits once one is bound, -f stays in the foreground, and
    // -t 6 with -T 1 sends up to six discovers one second apart. -x sends the hostname option; the
    // script writes the result file.
    netlab::runIn(ns, {"busybox", "udhcpc", "-i", "eth0", "-n", "-q", "-f", "-t", "6", "-T", "1", "-s", script, "-x",
                       "hostname:" + hostname});
    return readText(result).trimmed();
}

bool startWebServer(const QString &ns, const QString &folder, const QMap<QString, QByteArray> &files, QProcess &process)
{
    QDir().mkpath(folder);
    for (auto it = files.begin(); it != files.end(); ++it) {
        // Files under cgi-bin/ are made executable so httpd can run them; subfolders come from
        // writeFile's mkpath.
        if (!writeFile(folder + u'/' + it.key(), it.value(), it.key().startsWith(QStringLiteral("cgi-bin/"))))
            return false;
    }
    // -f keeps httpd in the foreground, so it stays tied to process.
    return netlab::runIn(ns, {"busybox", "httpd", "-f", "-p", "80", "-h", folder}, &process);
}

QString httpGet(const QString &ns, const QString &address, int seconds, const QString &path)
{
    QProcess process;
    // nc gives up after the given number of seconds of silence. HTTP/1.0 lets the server close
    // after its reply, so the whole answer is read once the process ends or 30 s pass.
    process.start(QStringLiteral("ip"), {"netns", "exec", ns, "busybox", "nc", "-w", QString::number(seconds), address, "80"});
    process.write(("GET " + path + " HTTP/1.0\r\n\r\n").toUtf8());
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace rescuelab
