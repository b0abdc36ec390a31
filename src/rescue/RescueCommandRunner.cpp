/*
 * Wraps the macOS network tools behind blocking calls that turn each tool's outcome into a
 * RescueResult or RescueFailure. run is the common path for unprivileged reads, where start, exit
 * status and standard error decide failure. Administrator work goes out as one shell script
 * through osascript in runPrivileged. stopAndRestore acts on a stored session only after
 * checkSession has re-read the live service order.
 */
#include "rescue/RescueCommandRunner.h"

#include "network-config/NetworkSetupReader.h"
#include "platform/Ipv4.h"
#include "platform/Text.h"
#include "rescue/RescueScripts.h"
#include "rescue/RescueSessionCheck.h"

#include <QFile>

namespace {

const QString kNetworksetup = QStringLiteral("/usr/sbin/networksetup");

QString trimmedText(const QByteArray &bytes)
{
    // Bytes that are not valid UTF-8 read as empty, so callers fall back to their default message.
    return platform::text::decodeUtf8(bytes).value_or(QString()).trimmed();
}

QString lineValue(const QStringList &lines, const QString &prefix)
{
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            return platform::text::trimBlanksAndTabs(line.mid(prefix.size()));
    }
    return {};
}

} // namespace

RescueCommandRunner::RescueCommandRunner(std::shared_ptr<platform::ToolRunner> tools,
                                         std::shared_ptr<platform::FieldLinks> links)
    : m_tools(std::move(tools)), m_links(std::move(links))
{
}

RescueResult<QString> RescueCommandRunner::run(const QString &executable, const QStringList &arguments) const
{
    const platform::ToolResult result = m_tools->run(executable, arguments);
    // Even a run that never started prefers any text in standard error over commandFailed.
    if (!result.started)
        return RescueResult<QString>::failure(trimmedText(result.standardError).isEmpty()
                                                  ? commandFailed
                                                  : trimmedText(result.standardError));
    if (result.succeeded())
        return RescueResult<QString>::success(platform::text::decodeUtf8(result.standardOutput).value_or(QString()));
    const QString error = trimmedText(result.standardError);
    return RescueResult<QString>::failure(error.isEmpty() ? commandFailed : error);
}

RescueFailure RescueCommandRunner::runPrivileged(const QString &script) const
{
    QString escaped = script;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    const QString source = QStringLiteral("do shell script \"") + escaped + QStringLiteral("\" with administrator privileges");
    const platform::ToolResult result =
        m_tools->run(QStringLiteral("/usr/bin/osascript"), {QStringLiteral("-e"), source}, platform::RunOptions::noTimeout);
    if (!result.started) {
        const QString error = trimmedText(result.standardError);
        // Not starting is reported like a refused prompt: osascript's message if any, else
        // cancelled.
        return RescueDHCPError{error.isEmpty() ? cancelled : error};
    }
    if (result.succeeded())
        return std::nullopt;
    // Only a normal exit with 45 maps to processMismatch; a crashed run falls through to the
    // general message.
    if (!result.crashed && result.exitCode == 45)
        return RescueDHCPError{processMismatch};
    const QString error = trimmedText(result.standardError);
    return RescueDHCPError{error.isEmpty() ? cancelled : error};
}

RescueResult<int> RescueCommandRunner::currentForwarding() const
{
    const QString failure = QStringLiteral("Device Rescue could not read whether IP forwarding is on: %1");
    const RescueResult<QString> output =
        run(QStringLiteral("/usr/sbin/sysctl"), {QStringLiteral("-n"), QStringLiteral("net.inet.ip.forwarding")});
    if (!output.ok())
        return RescueResult<int>::failure(failure.arg(output.error.message));
    // A leading plus is removed before parsing, so "+1" gives 1.
    QString text = output.value->trimmed();
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || (value != 0 && value != 1))
        return RescueResult<int>::failure(failure.arg(QStringLiteral("the answer was not 0 or 1")));
    return RescueResult<int>::success(value);
}

QStringList RescueCommandRunner::dnsServers(const QString &device) const
{
    const QString output = run(QStringLiteral("/usr/sbin/scutil"), {QStringLiteral("--dns")}).value.value_or(QString());
    QStringList servers;
    // Splitting scutil's report at "resolver #" gives one piece per resolver block plus the header
    // text before the first.
    for (const QString &block : output.split(QStringLiteral("resolver #"))) {
        // Only blocks naming the device in parentheses count; blocks with a domain line are
        // skipped, so domain-scoped resolvers add nothing.
        if (!block.contains(u'(' + device + u')') || block.contains(QStringLiteral("domain   :")))
            continue;
        for (const QString &line : block.split(u'\n')) {
            if (!line.contains(QStringLiteral("nameserver[")))
                continue;
            // The address is the text after the last " : "; whatever platform::ipv4::rescueValue
            // does not accept is dropped.
            const QString server = platform::text::trimBlanksAndTabs(line.split(QStringLiteral(" : ")).last());
            if (platform::ipv4::rescueValue(server))
                servers << server;
        }
    }
    servers << QStringLiteral("1.1.1.1") << QStringLiteral("8.8.8.8");
    servers.removeDuplicates();
    return servers.mid(0, 3);
}

RescueResult<NetworkSnapshot> RescueCommandRunner::readSnapshot(const QString &service) const
{
    const RescueResult<QString> output = run(kNetworksetup, {QStringLiteral("-getinfo"), service});
    if (!output.ok())
        return RescueResult<NetworkSnapshot>::failure(output.error.message);
    NetworkSnapshot snapshot;
    snapshot.service = service;
    // Output naming neither mode fails, since only these two can be restored.
    if (output.value->contains(QStringLiteral("DHCP Configuration")))
        snapshot.mode = NetworkSnapshot::Mode::dhcp;
    else if (output.value->contains(QStringLiteral("Manual Configuration")))
        snapshot.mode = NetworkSnapshot::Mode::manual;
    else
        return RescueResult<NetworkSnapshot>::failure(unsafeSettings);
    const QStringList lines = NetworkSetupReader::splitLines(*output.value);
    snapshot.address = lineValue(lines, QStringLiteral("IP address:"));
    snapshot.subnetMask = lineValue(lines, QStringLiteral("Subnet mask:"));
    snapshot.router = lineValue(lines, QStringLiteral("Router:"));
    // Manual settings that networksetup could not take back would leave the
    // link without an address after the rescue.
    if (snapshot.mode == NetworkSnapshot::Mode::manual
        && !isRestorableManual(snapshot.address, snapshot.subnetMask, snapshot.router))
        return RescueResult<NetworkSnapshot>::failure(unsafeSettings);
    return RescueResult<NetworkSnapshot>::success(snapshot);
}

RescueResult<qint32> RescueCommandRunner::readProcessID(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RescueResult<qint32>::failure(file.errorString());
    // Only the first 64 bytes are read, ample for a process ID and its line end.
    QString text = QString::fromUtf8(file.read(64)).trimmed();
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    bool ok = false;
    const qint32 value = text.toInt(&ok, 10);
    // Values of 1 or below are refused: 0 and negatives name no single process, and 1 is the
    // system's first process.
    if (!ok || value <= 1)
        return RescueResult<qint32>::failure(invalidProcessID);
    return RescueResult<qint32>::success(value);
}

bool RescueCommandRunner::isExpectedProcess(qint32 processID, const QString &configurationPath, const QString &device) const
{
    const RescueResult<QString> output = run(QStringLiteral("/bin/ps"), {QStringLiteral("-p"), QString::number(processID),
                                                                         QStringLiteral("-o"), QStringLiteral("command=")});
    // Plain substring tests: the bootpd path, this configuration path and "-i <device>" must all
    // appear, in any order.
    return output.ok() && output.value->contains(QString::fromLatin1(RescueScripts::bootpd))
        && output.value->contains(configurationPath) && output.value->contains(QStringLiteral("-i ") + device);
}

RescueFailure RescueCommandRunner::restoreNetwork(const NetworkSnapshot &previous, const std::optional<RescueFiles> &files,
                                                  const QString &device, std::optional<int> previousForwarding) const
{
    return runPrivileged(RescueScripts::rollbackCommand(previous, files, device, previousForwarding));
}

RescueFailure RescueCommandRunner::checkSession(const RescueDHCPSession &session, const QString &sessionsFolder) const
{
    const QString lead = QStringLiteral("Device Rescue did not stop, and nothing was changed: ");
    // Checks run cheapest first: the stored record, then the live link list, then one networksetup
    // call.
    if (const auto problem = rescueSessionProblem(session, sessionsFolder))
        return RescueDHCPError{lead + QStringLiteral("the saved session cannot be used (%1).").arg(*problem)};
    if (!m_links->isFieldLink(session.device))
        return RescueDHCPError{lead + QStringLiteral("%1 is not one of this computer's Ethernet links now.").arg(session.device)};
    const RescueResult<QString> order = run(kNetworksetup, {QStringLiteral("-listnetworkserviceorder")});
    if (!order.ok())
        return RescueDHCPError{lead + order.error.message};
    // Name and device must match on one entry; a service moved to another device fails.
    for (const NetworkService &service : NetworkSetupReader::parseServices(*order.value)) {
        if (service.name == session.service && service.device == session.device)
            return std::nullopt;
    }
    return RescueDHCPError{lead + QStringLiteral("the service “%1” is not on %2 now.").arg(session.service, session.device)};
}

RescueFailure RescueCommandRunner::stopAndRestore(const RescueDHCPSession &session, const QString &sessionsFolder) const
{
    // A refused check returns before any script runs, so an outdated record changes nothing.
    if (const RescueFailure refused = checkSession(session, sessionsFolder))
        return refused;
    return runPrivileged(RescueScripts::stopAndRestoreCommand(session));
}
