// corvane-network-helper: started as root through pkexec by the app's
// authorisation layer. Reads one JSON request per line on standard input,
// runs only the network setup tool with a checked change for a listed
// service, answers one JSON line per request, and exits when its input ends
// (the rights were freed or the app quit).

#include "network-config/Authorization.h"
#include "network-config/NetworkSetupReader.h"
#include "network-config/PrivilegedRequest.h"
#include "platform/ToolRunner.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

bool writeLine(const QByteArray &line)
{
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, line.constData() + done, size_t(line.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    if (geteuid() != 0)
        return 1;
    if (!writeLine("ready\n"))
        return 1;

    const auto runner = std::make_shared<platform::ProcessToolRunner>();
    const NetworkSetupReader reader(runner);
    QByteArray buffered;
    for (;;) {
        const qsizetype end = buffered.indexOf('\n');
        if (end < 0) {
            char chunk[4096];
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return 0;
            buffered.append(chunk, got);
            continue;
        }
        const QByteArray line = buffered.left(end);
        buffered.remove(0, end + 1);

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
        if (!writeLine(PrivilegedRequest::encodeReply(reply)))
            return 0;
    }
}
