/*
 * Checks one Ethernet interface and publishes the outcome through two change signals. check() asks
 * the field-link source whether the interface qualifies, runs the interface tool on it, reads the
 * media and status lines from the output, and subtracts per-interface baselines from the link's
 * error counters. m_baselines keeps one baseline per interface name: the first check stores the
 * current counters, so its counts start at zero, and resetErrorCount drops the baseline and checks
 * again. A failure publishes only a message and a success only a result. The static helpers take
 * their runner and sources as arguments, so hasActiveLink works without a service.
 */
#include "tools/CableCheckService.h"

#include "platform/Text.h"

namespace {

// Counts from the baseline; a counter below its baseline (the adapter was
// re-attached, or a 32-bit counter wrapped) shows 0 until it passes it.
quint64 sinceBaseline(quint64 current, quint64 baseline)
{
    // For example, current 12 against baseline 9 gives 3, while current 4 against baseline 9 gives
    // 0.
    return current >= baseline ? current - baseline : 0;
}

// Whether text occurs in lower where no digit or decimal point stands right
// before it, so "5gbase" is not found in "25gbase" or "2.5gbase".
bool containsAsWhole(const QString &lower, QLatin1StringView text)
{
    // Each rejected hit resumes the search one character later, so a later whole occurrence is
    // still found: in "25gbase 5gbase" the hit at 1 follows '2' and is skipped, and the hit at 8
    // follows a space and counts.
    for (qsizetype at = lower.indexOf(text); at >= 0; at = lower.indexOf(text, at + 1)) {
        if (at == 0)
            return true;
        const QChar before = lower[at - 1];
        if (!before.isDigit() && before != QLatin1Char('.'))
            return true;
    }
    return false;
}

} // namespace

CableCheckService::CableCheckService(std::shared_ptr<platform::ToolRunner> tools,
                                     std::shared_ptr<platform::FieldLinks> links,
                                     std::shared_ptr<platform::LinkCounterSource> counters, Clock clock,
                                     QObject *parent)
    : QObject(parent),
      m_tools(std::move(tools)),
      m_links(std::move(links)),
      m_counters(std::move(counters)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

void CableCheckService::publish(std::optional<CableCheckResult> result, std::optional<QString> errorMessage)
{
    // The result is published before the message changes.
    m_result = std::move(result);
    emit resultChanged();
    m_errorMessage = std::move(errorMessage);
    // Both signals fire on every call, even when a value has not changed.
    emit errorMessageChanged();
}

void CableCheckService::clear()
{
    publish(std::nullopt, std::nullopt);
}

void CableCheckService::check(const QString &interfaceName)
{
    // An interface the field-link source rejects publishes only a message and so also clears any
    // earlier result.
    if (!m_links->isFieldLink(interfaceName)) {
        publish(std::nullopt, QStringLiteral("Select an active Ethernet connection."));
        return;
    }
    const ToolOutput run = runIfconfig(interfaceName, *m_tools);
    // The runner's own error text is dropped here; the caller sees one fixed sentence that names
    // the adapter.
    if (!run.ok()) {
        publish(std::nullopt, QStringLiteral("The Ethernet adapter ") + interfaceName
                                  + QStringLiteral(" is no longer connected to this Mac."));
        return;
    }
    const QString media = lineValue(QStringLiteral("media:"), *run.output).value_or(QStringLiteral("Unavailable"));
    const std::optional<QString> status = lineValue(QStringLiteral("status:"), *run.output);

    const Counters current = readCounters(interfaceName, *m_counters);
    // On the first check the current counters become the baseline, so all three counts start at 0;
    // later checks re-insert the same stored baseline.
    const Counters baseline = m_baselines.value(interfaceName, current);
    m_baselines.insert(interfaceName, baseline);

    CableCheckResult result;
    result.interfaceName = interfaceName;
    // A missing status line, or any status other than "active" in any letter case, counts as no
    // link.
    result.linkActive = status && status->toLower() == QLatin1String("active");
    result.mediaDescription = media;
    result.speed = speedDescription(media);
    result.duplex = duplexDescription(media);
    result.receiveErrors = sinceBaseline(current.receiveErrors, baseline.receiveErrors);
    result.transmitErrors = sinceBaseline(current.transmitErrors, baseline.transmitErrors);
    result.collisions = sinceBaseline(current.collisions, baseline.collisions);
    result.checkedAt = m_clock();
    publish(result, std::nullopt);
}

void CableCheckService::resetErrorCount(const QString &interfaceName)
{
    // With the baseline gone, the check below stores fresh counters, so every count reads 0 right
    // after a reset.
    m_baselines.remove(interfaceName);
    check(interfaceName);
}

// Runs the same link and status test as check(), without counters, baselines or publishing; every
// failure reads as false.
bool CableCheckService::hasActiveLink(const QString &interfaceName, platform::ToolRunner &tools,
                                      const platform::FieldLinks &links)
{
    if (!links.isFieldLink(interfaceName))
        return false;
    const ToolOutput run = runIfconfig(interfaceName, tools);
    if (!run.ok())
        return false;
    const std::optional<QString> status = lineValue(QStringLiteral("status:"), *run.output);
    return status && status->toLower() == QLatin1String("active");
}

CableCheckService::ToolOutput CableCheckService::runIfconfig(const QString &interfaceName,
                                                             platform::ToolRunner &tools)
{
    // The runner drains both pipes while it waits and kills a tool that
    // hangs, so a stuck or chatty tool cannot freeze the caller.
    const platform::ToolResult run = tools.run(QString::fromLatin1(toolPath), {interfaceName}, toolTimeoutMs);
    if (!run.started)
        return {std::nullopt, CableCheckError::message(QStringLiteral("Could not start ") + QLatin1String(toolPath)
                                                       + QLatin1Char('.'))};
    // Output that does not decode becomes an empty string, which has no status line and so reads
    // as an inactive link.
    if (run.succeeded())
        return {platform::text::decodeUtf8(run.standardOutput).value_or(QString()), {}};
    // Falls back to a fixed sentence when the tool wrote nothing but blanks to standard error.
    const QString error = platform::text::decodeUtf8(run.standardError).value_or(QString()).trimmed();
    return {std::nullopt, CableCheckError::message(
                              error.isEmpty() ? QStringLiteral("Could not inspect the Ethernet adapter.") : error)};
}

std::optional<QString> CableCheckService::lineValue(const QString &prefix, const QString &text)
{
    // The first line that starts with the prefix wins; for example, "\tstatus: active" with prefix
    // "status:" gives "active".
    for (const QString &line : platform::text::splitLines(text)) {
        // Lines hold no line breaks here, so trimmed() takes blanks only.
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(prefix))
            return trimmed.mid(prefix.size()).trimmed();
    }
    return std::nullopt;
}

CableCheckService::Counters CableCheckService::readCounters(const QString &interfaceName,
                                                             const platform::LinkCounterSource &counters)
{
    // When the source has no counters for the interface, a default-constructed Counters is used.
    return counters.counters(interfaceName).value_or(Counters());
}

QString CableCheckService::speedDescription(const QString &media)
{
    struct Row {
        QLatin1StringView text;
        const char *speed;
    };
    // The first row that occurs as a whole word wins. For example, media text containing
    // "(1000baseT <full-duplex>)" finds "1000base" after "(" and gives "1 Gbps"; a speed found in
    // no row gives "Unknown".
    static constexpr Row rows[] = {
        {QLatin1StringView("10000base"), "10 Gbps"}, {QLatin1StringView("10gbase"), "10 Gbps"},
        {QLatin1StringView("5000base"), "5 Gbps"},   {QLatin1StringView("5gbase"), "5 Gbps"},
        {QLatin1StringView("2500base"), "2.5 Gbps"}, {QLatin1StringView("2.5gbase"), "2.5 Gbps"},
        {QLatin1StringView("1000base"), "1 Gbps"},   {QLatin1StringView("100base"), "100 Mbps"},
        {QLatin1StringView("10base"), "10 Mbps"},
    };
    const QString lower = media.toLower();
    for (const Row &row : rows) {
        if (containsAsWhole(lower, row.text))
            return QString::fromLatin1(row.speed);
    }
    return QStringLiteral("Unknown");
}

QString CableCheckService::duplexDescription(const QString &media)
{
    const QString lower = media.toLower();
    // Full duplex is tested first, so text naming both reads as full; text naming neither gives
    // "Unknown".
    if (lower.contains(QLatin1String("full-duplex")))
        return QStringLiteral("Full duplex");
    if (lower.contains(QLatin1String("half-duplex")))
        return QStringLiteral("Half duplex");
    return QStringLiteral("Unknown");
}
