/*
 * Serves requests on one socket used for both reading and writing. Each decoded line is checked
 * against the service list, read afresh, and run through TrustedStandInRunner, which only ever
 * starts the file at standInPath in place of the setup tool. Every line read gets exactly one
 * reply line before the next is read.
 */
#include "network-config/NetworkHelper.h"

#include "network-config/Authorization.h"
#include "network-config/LineChannel.h"
#include "network-config/NetworkSetupReader.h"
#include "network-config/PrivilegedRequest.h"
#include "platform/TrustedProgram.h"

#include <cstdio>

namespace {

// Runs the network setup tool as the one trusted stand-in file, checked
// afresh for every run; any other program is never started.
class TrustedStandInRunner final : public platform::ToolRunner {
public:
    TrustedStandInRunner(QString standInPath, QString trustedFrom)
        : m_standInPath(std::move(standInPath)), m_trustedFrom(std::move(trustedFrom))
    {
    }

    platform::ToolResult run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        // Only the setup tool path is accepted; any other program gets a default ToolResult
        // without anything being started.
        if (program != QLatin1String(NetworkSetupReader::toolPath))
            return {};
        // Built for each run, so the file is checked as it is at that moment, not as it was at
        // startup.
        const platform::TrustedProgram standIn(m_standInPath, m_trustedFrom);
        if (!standIn.isTrusted()) {
            std::fprintf(stderr, "corvane-network-helper: refusing to run %s\n", qPrintable(standIn.problem()));
            return {};
        }
        platform::RunOptions options;
        options.timeoutMs = timeoutMs;
        return standIn.run(arguments, options);
    }

private:
    QString m_standInPath;
    QString m_trustedFrom;
};

} // namespace

int serveNetworkHelper(int socket, const QString &standInPath, const QString &trustedFrom)
{
    LineChannel channel(socket, socket, PrivilegedRequest::maxRequestLine);
    if (!channel.writeAll("ready\n"))
        return 1;

    // The reader shares this runner, so listing services also goes through the same check.
    const auto runner = std::make_shared<TrustedStandInRunner>(standInPath, trustedFrom);
    const NetworkSetupReader reader(runner);
    QByteArray line;
    while (channel.readLine(line)) {
        PrivilegedRequest::Reply reply;
        // Starts as a failure and becomes success only once the command has actually started, so
        // refused or undecodable requests still get a reply.
        reply.status = authorization::errAuthorizationToolExecuteFailure;
        const std::optional<QStringList> request = PrivilegedRequest::decodeRequest(line);
        if (request) {
            const ReadResult<QList<NetworkService>> services = reader.readServices();
            if (services.ok() && !PrivilegedRequest::refusal(*request, *services.value)) {
                // The first element is the program and the rest are its arguments, with a limit of
                // 60000 ms, one minute.
                const platform::ToolResult result = runner->run(request->first(), request->mid(1), 60000);
                if (result.started) {
                    reply.status = authorization::errAuthorizationSuccess;
                    reply.exitCode = result.exitCode;
                    // Standard output comes first, then standard error, in one string.
                    reply.output = result.standardOutput + result.standardError;
                }
            }
        }
        // A failed write means the peer has gone, so the loop ends with 0 rather than the 1 used
        // when "ready" cannot be sent.
        if (!channel.writeAll(PrivilegedRequest::encodeReply(reply)))
            return 0;
    }
    return 0;
}
