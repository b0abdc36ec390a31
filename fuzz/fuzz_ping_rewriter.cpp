// What the ping and traceroute stand-ins read: their own argument lists
// (NUL-separated, up to the first blank line's worth of input) and Debian
// ping's output, line by line.
// Invariants: an accepted argument list has a target that is no option; a
// rewritten line is one line.

#include "FuzzSupport.h"

#include "ToolText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    QStringList arguments;
    for (const QByteArray &argument : input.left(512).split('\0'))
        arguments << QString::fromUtf8(argument);
    if (const auto ping = standin::parsePingArguments(arguments)) {
        FUZZ_CHECK(!ping->target.isEmpty() && !ping->target.startsWith(QLatin1Char('-')));
        FUZZ_CHECK(standin::debianPingArguments(*ping).last() == ping->target);
    }
    if (const auto trace = standin::parseTraceArguments(arguments)) {
        FUZZ_CHECK(!trace->target.isEmpty() && !trace->target.startsWith(QLatin1Char('-')));
        FUZZ_CHECK(standin::debianTraceArguments(*trace).contains(trace->target));
    }
    const standin::PingRewriter rewriter(1000);
    for (const QByteArray &line : input.split('\n')) {
        if (const std::optional<QByteArray> out = rewriter.rewrite(line))
            FUZZ_CHECK(!out->contains('\n'));
    }
    return 0;
}
