// Ping service figures:
// - the parse cost per line over 100,000 lines of ping output (fake tool);
// - as root, in a routed lab with the real stand-ins: the time from Stop to
//   the final status of a continuous ping and of a trace, and the wall time
//   of four pings to an answering and to a silent peer beside the limit the
//   constants allow, (count - 1) x interval + wait.

#include "FakeStreamingTool.h"
#include "NetLab.h"
#include "PingLab.h"

#include "platform/StreamingTool.h"
#include "tools/PingService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

// Builds 100,000 lines in which each tenth one (i % 10 == 9, so i = 9, 19, …) is a timeout, giving
// 90,000 replies and 10,000 timeouts. The timer starts only after the text is built and the
// service started, so only the feeding and parsing are measured.
void parseCost()
{
    constexpr int lines = 100000;
    QByteArray output;
    for (int i = 0; i < lines; ++i) {
        if (i % 10 == 9)
            output += "Request timeout for icmp_seq " + QByteArray::number(i) + '\n';
        else
            output += "64 bytes from 192.0.2.7: icmp_seq=" + QByteArray::number(i) + " ttl=64 time=1."
                + QByteArray::number(i % 1000) + " ms\n";
    }
    fakes::FakeStreamingTools tools;
    PingService service(tools.factory());
    // The service is started before the loop feeds output to tools.last().
    service.start(QStringLiteral("192.0.2.7"), PingService::Mode::continuous);
    QElapsedTimer timer;
    timer.start();
    // Pipe-sized chunks, as they arrive from the tool.
    for (qsizetype at = 0; at < output.size(); at += 4096)
        tools.last()->output(output.mid(at, 4096));
    // Chunks of 4096 bytes cut lines at arbitrary points, and the last chunk is shorter, so the
    // figure includes joining lines split across chunks.
    const qint64 ns = timer.nsecsElapsed();
    std::printf("parse: %d lines in %.1f ms, %.2f us per line (sent %lld, received %lld, %lld samples held)\n", lines,
                ns / 1e6, ns / 1e3 / lines, qlonglong(service.sent()), qlonglong(service.received()),
                qlonglong(service.samples().size()));
}

// Pumps the event loop in waits of at most 5 ms until the service stops running or the limit
// passes. It returns the elapsed nanoseconds in both cases, so a run that hits the limit shows up
// as about 30 s instead of failing.
qint64 waitUntilIdle(PingService &service, int limitMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (service.isRunning() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return timer.nsecsElapsed();
}

// Takes the list by value and sorts the copy. The median is element size / 2, the upper middle for
// even counts: index 5, the sixth of 10 runs.
void printSpread(const char *what, QList<double> ms, const char *target)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.1f ms, max %.1f ms over %lld runs (target %s)\n", what, ms[ms.size() / 2], ms.last(),
                qlonglong(ms.size()), target);
}

int labFigures(int, char **)
{
    netlab::PingLab lab;
    // Without the lab none of the lab figures can be taken, so the run ends with status 1.
    if (!lab.build()) {
        std::fprintf(stderr, "bench: cannot build the lab\n");
        return 1;
    }
    PingService service(platform::ProcessStreamingTool::factory(platform::HostPaths(QStringLiteral(SONVALE_HOST_ROOT))));

    QList<double> stops;
    for (int run = 0; run < 10; ++run) {
        service.start(netlab::PingLab::far, PingService::Mode::continuous);
        // Stop is sent only after two replies, so it always lands on a ping that is producing
        // output. This wait has no time limit.
        while (service.received() < 2)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        service.stop();
        // Nanoseconds are divided by 1e6 to give milliseconds.
        stops << waitUntilIdle(service) / 1e6;
    }
    printSpread("stop to final status, continuous ping", stops, "< 100 ms");

    QList<double> traceStops;
    for (int run = 0; run < 5; ++run) {
        service.startTrace(netlab::PingLab::blackHole);
        // Waits for the first trace line, so Stop interrupts a trace already under way.
        while (service.traceLines().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        service.stop();
        traceStops << waitUntilIdle(service) / 1e6;
    }
    printSpread("stop to final status, trace route", traceStops, "< 100 ms");

    // Four pings at 0.5 s spacing plus a 1 s wait: 3 × 0.5 + 1.0 = 2.5 s.
    const double limit = (4 - 1) * 0.5 + 1.0;
    for (const auto &[name, target] : {std::pair{"answering", netlab::PingLab::far},
                                       std::pair{"silent", netlab::PingLab::silent}}) {
        service.start(target, PingService::Mode::four);
        const double seconds = waitUntilIdle(service) / 1e9;
        std::printf("four pings, %s peer: %.3f s wall (limit (4 - 1) x 0.5 s + 1 s = %.1f s), status \"%s\"\n", name,
                    seconds, limit, qPrintable(service.status()));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The parse figure needs no lab, so it is taken only in the outer process.
    if (!netlab::insideLab()) {
        QCoreApplication app(argc, argv);
        parseCost();
        // Flushed so the parse line is written before anything the lab run prints.
        std::fflush(stdout);
    }
    const int status = netlab::relaunchInsideLab(argc, argv, [](int c, char **v) {
        // The outer QCoreApplication ended with its block, so only one exists at a time here.
        QCoreApplication app(c, v);
        return labFigures(c, v);
    });
    // Status 77 is reported as success; every other status passes through.
    return status == 77 ? 0 : status;
}
