// What the ping service reads from ping and trace route while they run.
// The first input byte picks ping (even) or trace (odd) and the chunk size;
// the rest is standard output, then after a NUL byte standard error.
// Invariants: at most the held number of samples, every sample and trace
// line one line of text, every latency and the mean finite.

#include "FakeStreamingTool.h"
#include "FuzzSupport.h"

#include "platform/Text.h"
#include "tools/PingService.h"

#include <cmath>

namespace {

void feed(fakes::FakeStreamingTool *tool, const QByteArray &bytes, qsizetype chunk, bool error)
{
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        if (error)
            tool->error(bytes.mid(at, chunk));
        else
            tool->output(bytes.mid(at, chunk));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool trace = data[0] & 1;
    const qsizetype chunk = 1 + (data[0] >> 1);
    const auto [output, error] = fuzz::split(fuzz::bytes(data + 1, size - 1));

    fakes::FakeStreamingTools tools;
    PingService service(tools.factory(), [] { return QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC); });
    if (trace)
        service.startTrace(QStringLiteral("192.0.2.1"));
    else
        service.start(QStringLiteral("192.0.2.1"), PingService::Mode::continuous);
    fakes::FakeStreamingTool *tool = tools.last();
    FUZZ_CHECK(tool);
    feed(tool, output, chunk, false);
    feed(tool, error, chunk, true);
    tool->exit(output.size() % 3);

    FUZZ_CHECK(service.samples().size() <= PingService::maximumSamples);
    for (const PingSample &sample : service.samples()) {
        FUZZ_CHECK(!platform::text::containsLineBreak(sample.line));
        if (sample.latencyMilliseconds)
            FUZZ_CHECK(std::isfinite(*sample.latencyMilliseconds));
    }
    for (const QString &line : service.traceLines())
        FUZZ_CHECK(!platform::text::containsLineBreak(line) && !line.isEmpty());
    if (const auto mean = service.averageLatency())
        FUZZ_CHECK(std::isfinite(*mean));
    FUZZ_CHECK(!service.isRunning());
    return 0;
}
