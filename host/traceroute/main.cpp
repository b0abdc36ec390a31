// Stand-in for the Mac's /usr/sbin/traceroute: runs Debian's traceroute and
// prints its header line on standard error, as the Mac's does, so standard
// output holds only hop lines.

#include "RelayedTool.h"
#include "ToolText.h"

#include <QList>

#include <unistd.h>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto request = standin::parseTraceArguments(arguments);
    if (!request)
        standin::usageError("usage: traceroute -n -m max_ttl -w waittime host");

    // The header comes first on standard error; anything the tool says there
    // before it is held back until the header is out. When it gives up early
    // it prints its header without a newline and ends it on standard error.
    bool headerWritten = false;
    QList<QByteArray> heldBack;
    const auto releaseHeldBack = [&] {
        headerWritten = true;
        for (const QByteArray &bytes : heldBack)
            standin::writeAll(STDERR_FILENO, bytes);
        heldBack.clear();
    };
    standin::RelayHandlers handlers;
    handlers.standardOutputLine = [&](const QByteArray &line, bool complete) {
        if (!headerWritten) {
            standin::writeAll(STDERR_FILENO, line + '\n');
            releaseHeldBack();
            return;
        }
        standin::writeAll(STDOUT_FILENO, complete ? line + '\n' : line);
    };
    bool errorSeen = false;
    handlers.standardErrorLine = [&](const QByteArray &line, bool complete) {
        // An empty first line is the newline that ends its unfinished header.
        if (line.isEmpty() && !errorSeen)
            return;
        errorSeen = true;
        const QByteArray bytes = complete ? line + '\n' : line;
        if (headerWritten)
            standin::writeAll(STDERR_FILENO, bytes);
        else
            heldBack << bytes;
    };
    handlers.standardOutputEnded = [&] {
        if (!headerWritten)
            releaseHeldBack();
    };
    return standin::relayTool(QStringLiteral("/usr/bin/traceroute.db"), standin::debianTraceArguments(*request),
                              handlers);
}
