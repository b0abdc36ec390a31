// corvane-network-helper: started as root through pkexec by the app's
// authorisation layer. Reads one JSON request per line on standard input,
// runs only the network setup tool with a checked change for a listed
// service, answers one JSON line per request, and exits when its input ends
// (the rights were freed or the app quit).

#include "network-config/Authorization.h"
#include "network-config/LineChannel.h"
#include "network-config/NetworkSetupReader.h"
#include "network-config/PrivilegedRequest.h"
#include "platform/ToolRunner.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    if (geteuid() != 0)
        return 1;
    LineChannel channel(STDIN_FILENO, STDOUT_FILENO);
    if (!channel.writeAll("ready\n"))
        return 1;

    const auto runner = std::make_shared<platform::ProcessToolRunner>();
    const NetworkSetupReader reader(runner);
    QByteArray line;
    while (channel.readLine(line)) {
        PrivilegedRequest::Reply reply;
        reply.status = authorization::errAuthorizationToolExecuteFailure;
        const std::optional<QStringList> request = PrivilegedRequest::decodeRequest(line);
        if (request) {
            const ReadResult<QList<NetworkService>> services = reader.readServices();
            if (services.ok() && !PrivilegedRequest::refusal(*request, *services.value)) {
                const platform::ToolResult result = runner->run(request->first(), request->mid(1));
                if (result.started) {
                    reply.status = authorization::errAuthorizationSuccess;
                    reply.exitCode = result.exitCode;
                    reply.output = result.standardOutput + result.standardError;
                }
            }
        }
        if (!channel.writeAll(PrivilegedRequest::encodeReply(reply)))
            return 0;
    }
    return 0;
}
