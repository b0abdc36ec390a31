/*
 * Builds the shell scripts that start, share, stop and roll back a rescue DHCP server, as text for
 * a root shell. startCommand exits at the first failing step. rollbackCommand and
 * stopAndRestoreCommand instead begin with kFirstFailure and run every step, recording failures
 * through k. The pieces that call k, which are unshareCommand, terminateCommand and
 * stopFromPidFile, therefore work only inside such a script.
 */
#include "rescue/RescueScripts.h"

#include "platform/Ipv4.h"

#include <bit>

namespace ip = platform::ipv4;

namespace {

// Remembers the status of the first failing step, so a script that runs
// every step still ends with that status.
const QString kFirstFailure = QStringLiteral("s=0; k() { [ \"$s\" -ne 0 ] || s=$1; }");

// Gives the canonical dotted form when ip::canonical reads the text, and the text unchanged
// otherwise.
QString quad(const QString &text)
{
    return ip::canonical(text).value_or(text);
}

// Drops empty parts so that a join never leaves an empty step between two separators.
QStringList joinable(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept;
}

} // namespace

// Wraps the text in single quotes, inside which the shell expands nothing. Each embedded quote
// closes the string, adds an escaped quote and reopens it. Example: it's becomes 'it'\''s'.
QString RescueScripts::quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + escaped + u'\'';
}

QString RescueScripts::command(const QStringList &words)
{
    QStringList quotedWords;
    for (const QString &word : words)
        quotedWords << quoted(word);
    return quotedWords.join(u' ');
}

QString RescueScripts::network(const QString &serverAddress, const QString &subnetMask)
{
    const std::uint32_t server = ip::rescueValue(serverAddress).value_or(0);
    const std::uint32_t mask = ip::rescueValue(subnetMask).value_or(0);
    return ip::text(server & mask) + u'/' + QString::number(std::popcount(mask));
}

QString RescueScripts::startCommand(const RescueDHCPProposal &proposal, const RescueFiles &files,
                                    const QString &sessionsFolder, const QByteArray &configuration)
{
    QString script;
    // The session folder is made without -p, so an existing folder fails the start; umask 022 and
    // mode 755 leave the files readable by the app.
    script += QStringLiteral("umask 022; /bin/mkdir -p ") + quoted(sessionsFolder) + QStringLiteral(" && /bin/mkdir -m 755 ")
        + quoted(files.folder) + QStringLiteral(" || exit $?; ");
    // printf '%s' writes the configuration as data, so any % signs in it are not taken as formats.
    script += QStringLiteral("printf '%s' ") + quoted(QString::fromUtf8(configuration)) + QStringLiteral(" > ")
        + quoted(files.configuration) + QStringLiteral(" || exit $?; ");
    // The rescue link gets the server address with router 0.0.0.0.
    script += command({QString::fromLatin1(networksetup), QStringLiteral("-setmanual"), proposal.service.name,
                       quad(proposal.serverAddress), quad(proposal.subnetMask), QStringLiteral("0.0.0.0")});
    script += QStringLiteral(" || exit $?; ");
    script += command({QString::fromLatin1(bootpd), QStringLiteral("-D"), QStringLiteral("-d"), QStringLiteral("-f"),
                       files.configuration, QStringLiteral("-i"), proposal.service.device});
    // The server runs in the background with all its output in the log, and $! puts its process ID
    // into the pid file.
    script += QStringLiteral(" < /dev/null > ") + quoted(files.log) + QStringLiteral(" 2>&1 & echo $! > ") + quoted(files.pid);
    // After one second, kill -0 tells whether the server still runs. If it does not, the last
    // three log lines go to stderr and the script fails.
    script += QStringLiteral("; /bin/sleep 1; if ! /bin/kill -0 $(/bin/cat ") + quoted(files.pid);
    script += QStringLiteral(") 2>/dev/null; then printf 'The DHCP server stopped as soon as it started: ' >&2; /usr/bin/tail -n 3 ");
    script += quoted(files.log) + QStringLiteral(" >&2; exit 1; fi");
    // Sharing runs last, only once the server is known to be running.
    if (proposal.sharing) {
        script += QStringLiteral("; ")
            + shareCommand(proposal.sharing->device, network(proposal.serverAddress, proposal.subnetMask), files.pfToken);
    }
    return script;
}

QString RescueScripts::shareCommand(const QString &wifiDevice, const QString &network, const QString &tokenPath)
{
    const QString failure = QStringLiteral("{ echo ") + quoted(firewallFailure) + QStringLiteral(" >&2; exit 1; }");
    const QString rule = QStringLiteral("nat on ") + wifiDevice + QStringLiteral(" inet from ") + network
        + QStringLiteral(" to any -> (") + wifiDevice + u')';
    // The steps turn forwarding on and load /etc/pf.conf when the nat rules show no com.apple
    // anchor. They then load the rule into the app's anchor. Last, pfctl -E enables the filter,
    // and the third field of its Token line is saved for unshareCommand.
    return QStringList{
        QStringLiteral("/usr/sbin/sysctl -w net.inet.ip.forwarding=1 >/dev/null || exit $?"),
        QStringLiteral("/sbin/pfctl -s nat 2>/dev/null | /usr/bin/grep -qF 'com.apple/*' || /sbin/pfctl -q -f /etc/pf.conf 2>/dev/null || ")
            + failure,
        QStringLiteral("echo ") + quoted(rule) + QStringLiteral(" | /sbin/pfctl -q -a ") + quoted(QString::fromLatin1(anchor))
            + QStringLiteral(" -f - || exit $?"),
        QStringLiteral("/sbin/pfctl -E 2>&1 | /usr/bin/awk '/Token/ {print $3}' > ") + quoted(tokenPath),
        // An empty token means the filter was not enabled: sharing would not work.
        QStringLiteral("[ -s ") + quoted(tokenPath) + QStringLiteral(" ] || ") + failure,
    }
        .join(QStringLiteral("; "));
}

QString RescueScripts::unshareCommand(int previousForwarding, const QString &tokenPath)
{
    // Each step runs even when an earlier one fails. The anchor is flushed, and the saved token is
    // released when its file is not empty. The token file is then removed, and forwarding is set
    // back to its value from before the start.
    return QStringList{
        QStringLiteral("/sbin/pfctl -q -a ") + quoted(QString::fromLatin1(anchor)) + QStringLiteral(" -F all || k $?"),
        QStringLiteral("if [ -s ") + quoted(tokenPath) + QStringLiteral(" ]; then /sbin/pfctl -q -X \"$(/bin/cat ")
            + quoted(tokenPath) + QStringLiteral(")\" || k $?; fi"),
        QStringLiteral("/bin/rm -f ") + quoted(tokenPath) + QStringLiteral(" || k $?"),
        QStringLiteral("/usr/sbin/sysctl -w net.inet.ip.forwarding=%1 >/dev/null || k $?").arg(previousForwarding),
    }
        .join(QStringLiteral("; "));
}

QString RescueScripts::terminateCommand(const QString &processID)
{
    const QString p = processID;
    // Sends TERM, then checks every half second up to six times, 3 s in all, and sends KILL to a
    // process that is still alive. Only a process that still exists and is not a zombie counts as
    // not stopped, which records status 1 through k.
    return QStringLiteral("/bin/kill %1 2>/dev/null; for i in 1 2 3 4 5 6; do /bin/kill -0 %1 2>/dev/null || break; "
                          "/bin/sleep 0.5; done; if /bin/kill -0 %1 2>/dev/null; then /bin/kill -9 %1; /bin/sleep 0.5; fi; "
                          "if /bin/ps -p %1 -o stat= | /usr/bin/grep -qv '^Z'; then echo 'The DHCP server could not be stopped.' >&2; k 1; fi")
        .arg(p);
}

QString RescueScripts::restoreCommand(const NetworkSnapshot &snapshot)
{
    // Unknown mode yields an empty string, which callers leave out.
    switch (snapshot.mode) {
    case NetworkSnapshot::Mode::dhcp:
        return command({QString::fromLatin1(networksetup), QStringLiteral("-setdhcp"), snapshot.service});
    case NetworkSnapshot::Mode::manual:
        // An empty router is written as 0.0.0.0.
        return command({QString::fromLatin1(networksetup), QStringLiteral("-setmanual"), snapshot.service,
                        quad(snapshot.address), quad(snapshot.subnetMask),
                        snapshot.router.isEmpty() ? QStringLiteral("0.0.0.0") : quad(snapshot.router)});
    case NetworkSnapshot::Mode::unknown:
        break;
    }
    return {};
}

QString RescueScripts::identityTest(const QString &processID, const QString &configurationPath, const QString &device)
{
    // The process's command line must hold the bootpd path, the configuration path and "-i
    // <device>", so a reused process ID that belongs to another program is not killed. The
    // pipeline's status is the last grep's.
    return QStringList{QStringLiteral("/bin/ps -p %1 -o command=").arg(processID),
                       QStringLiteral("/usr/bin/grep -F -- ") + quoted(QString::fromLatin1(bootpd)),
                       QStringLiteral("/usr/bin/grep -F -- ") + quoted(configurationPath),
                       QStringLiteral("/usr/bin/grep -F -- ") + quoted(QStringLiteral("-i ") + device)}
        .join(QStringLiteral(" | "))
        + QStringLiteral(" >/dev/null");
}

QString RescueScripts::stopFromPidFile(const QString &pidPath, const QString &configurationPath, const QString &device)
{
    // The pid file is removed whether or not its process passed the identity test.
    return QStringLiteral("if [ -f ") + quoted(pidPath) + QStringLiteral(" ]; then p=$(/bin/cat ") + quoted(pidPath)
        + QStringLiteral("); if ") + identityTest(QStringLiteral("\"$p\""), configurationPath, device)
        + QStringLiteral("; then ") + terminateCommand(QStringLiteral("\"$p\"")) + QStringLiteral("; fi; /bin/rm -f ")
        + quoted(pidPath) + QStringLiteral(" || k $?; fi");
}

QString RescueScripts::rollbackCommand(const NetworkSnapshot &previous, const std::optional<RescueFiles> &files,
                                       const QString &device, std::optional<int> previousForwarding)
{
    // Rolls back a failed start. The server and sharing can be undone only when the files are
    // known, and forwarding only when sharing was started.
    const QString restore = restoreCommand(previous);
    QStringList parts{kFirstFailure};
    if (files) {
        parts << stopFromPidFile(files->pid, files->configuration, device);
        if (previousForwarding)
            parts << unshareCommand(*previousForwarding, files->pfToken);
    }
    if (!restore.isEmpty())
        parts << restore + QStringLiteral(" || k $?");
    // Exits with the status of the first failing step, or 0; example: steps that fail with 2 and
    // then 1 end with 2.
    parts << QStringLiteral("exit $s");
    return joinable(parts).join(QStringLiteral("; "));
}

QString RescueScripts::stopAndRestoreCommand(const RescueDHCPSession &session)
{
    const QString pid = QString::number(session.processID);
    const QString restore = restoreCommand(session.previous);
    QStringList parts{kFirstFailure};
    // A provisional record (process ID 0) names no process: the one in the
    // pid file is stopped when it is this session's server.
    if (session.processID == 0)
        parts << stopFromPidFile(session.pidPath, session.configurationPath, session.device);
    else
        parts << QStringLiteral("if ") + identityTest(pid, session.configurationPath, session.device)
                + QStringLiteral("; then ") + terminateCommand(pid) + QStringLiteral("; fi");
    // The server is stopped first, then the filter and forwarding are undone, then the service's
    // settings are restored, and the files are removed last.
    if (session.sharing)
        parts << unshareCommand(session.sharing->previousForwarding, session.sharing->pfTokenPath);
    if (!restore.isEmpty())
        parts << restore + QStringLiteral(" || k $?");
    // Only the pid and configuration files are removed here; the folder and the log stay.
    parts << QStringLiteral("/bin/rm -f ") + quoted(session.pidPath) + u' ' + quoted(session.configurationPath)
            + QStringLiteral(" || k $?");
    parts << QStringLiteral("exit $s");
    return joinable(parts).join(QStringLiteral("; "));
}
