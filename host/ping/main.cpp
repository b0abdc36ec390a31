// Stand-in for the Mac's /sbin/ping: runs iputils ping and prints its
// output in the Mac's layout (see ToolText.h).

#include "RelayedTool.h"
#include "ToolText.h"

#include <unistd.h>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto request = standin::parsePingArguments(arguments);
    // parsePingArguments gives nothing for arguments outside the form shown in this message.
    if (!request)
        standin::usageError("usage: ping -n -i interval -W waittime [-c count] host");

    const standin::PingRewriter rewriter(request->waitMs);
    standin::RelayHandlers handlers;
    // Each stdout line goes through the rewriter, and a line it returns nothing for is dropped. A
    // newline is added back only after complete lines, so a trailing partial line stays
    // unterminated.
    handlers.standardOutputLine = [&rewriter](const QByteArray &line, bool complete) {
        if (const auto out = rewriter.rewrite(line))
            standin::writeAll(STDOUT_FILENO, complete ? *out + '\n' : *out);
    };
    handlers.standardErrorLine = [](const QByteArray &line, bool complete) {
        // Error lines are passed through unchanged.
        standin::writeAll(STDERR_FILENO, complete ? line + '\n' : line);
    };
    return standin::relayTool(QStringLiteral("/usr/bin/ping"), standin::debianPingArguments(*request), handlers);
}
