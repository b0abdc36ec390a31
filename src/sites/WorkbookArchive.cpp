/*
 * Provides two sources of workbook parts. UnzipArchive runs the unzip tool on the file fed as
 * standard input, listing entries with -Z1 and extracting one part to stdout with -p.
 * MemoryArchive serves parts from a list. Both pass their output through within, which turns
 * anything over the caller's byte cap into a failure.
 */
#include "sites/WorkbookArchive.h"

#include "sites/SpreadsheetLimits.h"

namespace {

// Exactly limit bytes is still accepted; limit + 1 fails and the data is dropped.
WorkbookArchive::Output within(QByteArray data, qint64 limit)
{
    if (data.size() > limit)
        return {WorkbookArchive::Output::Status::failed, {}, {}};
    return {WorkbookArchive::Output::Status::ok, std::move(data), {}};
}

} // namespace

UnzipArchive::UnzipArchive(QString path, platform::ProgramRunner run)
    : m_path(std::move(path)), m_run(std::move(run))
{
}

WorkbookArchive::Output UnzipArchive::listing(qint64 limit) const
{
    return run({QStringLiteral("-Z1"), QStringLiteral("/dev/stdin")}, limit);
}

WorkbookArchive::Output UnzipArchive::part(const QString &name, qint64 limit) const
{
    return run({QStringLiteral("-p"), QStringLiteral("/dev/stdin"), name}, limit);
}

WorkbookArchive::Output UnzipArchive::run(const QStringList &arguments, qint64 limit) const
{
    platform::RunOptions options;
    options.timeoutMs = SpreadsheetLimits::toolTimeoutMs;
    options.standardInputFile = m_path;
    options.newSession = true;
    options.unsetEnvironment = {QStringLiteral("UNZIP"), QStringLiteral("UNZIPOPT"), QStringLiteral("ZIPINFO"),
                                QStringLiteral("ZIPINFOOPT")};
    // The cap is handed to the runner, and within checks the collected size again after the run
    // returns.
    options.outputLimit = limit;
    platform::ToolResult result = m_run(toolPath, arguments, options);
    // Only a tool that never started keeps its standard error as the reason; any other
    // unsuccessful run is a plain failure with an empty reason.
    if (!result.started)
        return {Output::Status::notStarted, {}, QString::fromUtf8(result.standardError)};
    if (!result.succeeded())
        return {Output::Status::failed, {}, {}};
    return within(std::move(result.standardOutput), limit);
}

WorkbookArchive::Output MemoryArchive::listing(qint64 limit) const
{
    QByteArray text;
    // Names follow list order, and a duplicate name is listed twice, one per line, as in the
    // tool's listing.
    for (const auto &[name, data] : std::as_const(m_parts))
        text += name.toUtf8() + '\n';
    return within(std::move(text), limit);
}

WorkbookArchive::Output MemoryArchive::part(const QString &name, qint64 limit) const
{
    QByteArray data;
    bool found = false;
    for (const auto &[partName, bytes] : std::as_const(m_parts)) {
        if (partName == name) {
            data += bytes;
            found = true;
        }
    }
    // An unknown name fails the same way a missing part does.
    if (!found)
        return {Output::Status::failed, {}, {}};
    return within(std::move(data), limit);
}
