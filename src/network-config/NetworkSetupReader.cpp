/*
 * Runs the network setup tool through a shared runner and turns its text output into service lists
 * and snapshots. runReadOnly is the one place a process is started. readServices and readSnapshot
 * call it and hand the decoded output to the static parsers, which need no tool and can be fed
 * captured text directly. A failed run's error is passed up unchanged in the ReadResult, so a
 * caller gets either a parsed value or the first failing step's message.
 */
#include "network-config/NetworkSetupReader.h"

#include "network-config/IPv4Validation.h"
#include "platform/Text.h"

#include <QRegularExpression>

namespace {

using platform::text::decodeUtf8;
using platform::text::trimBlanksAndTabs;

} // namespace

NetworkSetupReader::NetworkSetupReader(std::shared_ptr<platform::ToolRunner> runner)
    : m_runner(std::move(runner))
{
}

QStringList NetworkSetupReader::splitLines(const QString &text)
{
    // Kept as a member so both parsers and outside callers of the class split text by one rule.
    return platform::text::splitLines(text);
}

ReadResult<QString> NetworkSetupReader::runReadOnly(const QStringList &arguments) const
{
    // The program is always toolPath; callers supply only its arguments.
    const platform::ToolResult result = m_runner->run(QString::fromLatin1(toolPath), arguments);
    // A tool that never started has no error output to show, so it gets a fixed message of its
    // own.
    if (!result.started)
        return ReadResult<QString>::failure(
            ConfigurationError::message(QStringLiteral("The network setup tool could not be started.")));
    // A non-zero result takes its message from the tool's trimmed error output; empty or non-UTF-8
    // error output falls back to the fixed text.
    if (!result.succeeded()) {
        const std::optional<QString> error = decodeUtf8(result.standardError);
        const QString trimmed = error ? error->trimmed() : QString();
        return ReadResult<QString>::failure(ConfigurationError::message(
            trimmed.isEmpty() ? QStringLiteral("networksetup failed") : trimmed));
    }
    // Output that is not valid UTF-8 becomes an empty string, not a failure, so the parsers simply
    // find nothing in it.
    return {decodeUtf8(result.standardOutput).value_or(QString()), {}};
}

ReadResult<QList<NetworkService>> NetworkSetupReader::readServices() const
{
    // The listing gives each service a numbered line, followed by a line naming its hardware port
    // and device; parseServices pairs the two.
    const ReadResult<QString> output = runReadOnly({QStringLiteral("-listnetworkserviceorder")});
    if (!output.ok())
        return ReadResult<QList<NetworkService>>::failure(output.error);
    return {parseServices(*output.value), {}};
}

ReadResult<NetworkSnapshot> NetworkSetupReader::readSnapshot(const QString &service) const
{
    // Both outputs are needed: mode, address, mask and router come from -getinfo, the servers from
    // -getdnsservers.
    const ReadResult<QString> info = runReadOnly({QStringLiteral("-getinfo"), service});
    if (!info.ok())
        return ReadResult<NetworkSnapshot>::failure(info.error);
    const ReadResult<QString> dns = runReadOnly({QStringLiteral("-getdnsservers"), service});
    if (!dns.ok())
        return ReadResult<NetworkSnapshot>::failure(dns.error);
    return {parseSnapshot(service, *info.value, *dns.value), {}};
}

QList<NetworkService> NetworkSetupReader::parseServices(const QString &output)
{
    // The number prefix is stripped to leave the name, e.g. "(2) USB LAN" gives "USB LAN".
    static const QRegularExpression numbered(QStringLiteral("^\\(\\d+\\)\\s+"));
    static const QString portMarker = QStringLiteral("Hardware Port: ");
    static const QString deviceSeparator = QStringLiteral(", Device:");
    static const QString deviceMarker = QStringLiteral("Device: ");

    QList<NetworkService> services;
    // Holds the name from the last numbered line until its port line is found. It is cleared after
    // a match and by a disabled entry, so a port line never attaches to a disabled service or to
    // an earlier one.
    std::optional<QString> pending;
    for (const QString &line : splitLines(output)) {
        const QRegularExpressionMatch match = numbered.match(line);
        if (match.hasMatch()) {
            const QString candidate = line.mid(match.capturedLength());
            // A "*" marks a disabled service.
            if (candidate.startsWith(QLatin1Char('*')))
                pending.reset();
            else
                pending = candidate;
            continue;
        }
        // Header text, blank lines and port lines with no pending name are skipped.
        if (!pending || !line.contains(QLatin1String("Hardware Port:")))
            continue;
        const qsizetype portAt = line.indexOf(portMarker);
        if (portAt < 0)
            continue;
        // E.g. in "(Hardware Port: Ethernet, Device: en0)" the port runs from after "Hardware
        // Port: " up to ", Device:" giving "Ethernet", and the device runs from after "Device: "
        // up to ")" giving "en0".
        const qsizetype portStart = portAt + portMarker.size();
        const qsizetype portEnd = line.indexOf(deviceSeparator, portStart);
        // A port line missing a marker or the closing parenthesis is skipped with pending kept, so
        // a later well-formed line can still claim the name.
        if (portEnd < 0)
            continue;
        const qsizetype deviceAt = line.indexOf(deviceMarker);
        if (deviceAt < 0)
            continue;
        const qsizetype deviceStart = deviceAt + deviceMarker.size();
        const qsizetype deviceEnd = line.indexOf(QLatin1Char(')'), deviceStart);
        if (deviceEnd < 0)
            continue;
        services.append({*pending, line.mid(portStart, portEnd - portStart),
                         line.mid(deviceStart, deviceEnd - deviceStart)});
        // Reset so a second port line cannot add the same service twice.
        pending.reset();
    }
    return services;
}

NetworkSnapshot NetworkSetupReader::parseSnapshot(const QString &service, const QString &info, const QString &dns)
{
    NetworkSnapshot snapshot;
    snapshot.service = service;
    for (const QString &line : splitLines(dns)) {
        const QString trimmed = line.trimmed();
        // Any line that is not an IPv4 address, such as a message sentence, is dropped, so the
        // list can be empty.
        if (IPv4Validation::ipv4Value(trimmed))
            snapshot.dnsServers.append(trimmed);
    }
    // DHCP is tested first, so output that mentions both configurations reads as DHCP; output that
    // mentions neither reads as unknown.
    if (info.contains(QLatin1String("DHCP Configuration")))
        snapshot.mode = NetworkSnapshot::Mode::dhcp;
    else if (info.contains(QLatin1String("Manual Configuration")))
        snapshot.mode = NetworkSnapshot::Mode::manual;
    else
        snapshot.mode = NetworkSnapshot::Mode::unknown;

    const QStringList lines = splitLines(info);
    auto valueAfter = [&lines](const QString &prefix) {
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                return trimBlanksAndTabs(line.mid(prefix.size()));
        }
        return QString();
    };
    snapshot.address = valueAfter(QStringLiteral("IP address:"));
    snapshot.subnetMask = valueAfter(QStringLiteral("Subnet mask:"));
    snapshot.router = valueAfter(QStringLiteral("Router:"));
    return snapshot;
}
