// Times one network-monitor refresh on this machine, with and without the
// hardware-port read (two child processes), and prints both.

#include "live-state/NetworkReaders.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts in place and returns the upper-middle entry in milliseconds. It needs a non-empty vector,
// which the one-round minimum guarantees.
double medianMs(std::vector<qint64> &nanos)
{
    std::sort(nanos.begin(), nanos.end());
    return nanos[nanos.size() / 2] / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 25;
    NetworkReaders readers;
    // The port map is read once, up front. The "without" timing reuses it, so only the "with"
    // timing pays for a fresh read.
    const NetworkReaders::PortMap ports = readers.readHardwarePorts();

    std::vector<qint64> withoutPorts, withPorts;
    QElapsedTimer clock;
    // Both variants are timed back to back in every round, so they see the same machine
    // conditions.
    for (int i = 0; i < rounds; ++i) {
        clock.start();
        readers.readIPv4Interfaces(ports);
        readers.readGlobalIPv4State();
        withoutPorts.push_back(clock.nsecsElapsed());

        clock.start();
        const auto fresh = readers.readHardwarePorts();
        readers.readIPv4Interfaces(fresh);
        readers.readGlobalIPv4State();
        withPorts.push_back(clock.nsecsElapsed());
    }
    std::printf("monitor refresh, median of %d rounds\n", rounds);
    std::printf("  without hardware-port read: %8.3f ms   (target: well under 10 ms)\n", medianMs(withoutPorts));
    std::printf("  with hardware-port read:    %8.3f ms   (target: under 50 ms)\n", medianMs(withPorts));
    // A final untimed read feeds the listing below.
    const QList<NetworkInterface> listed = readers.readIPv4Interfaces(ports);
    const NetworkReaders::GlobalIPv4State global = readers.readGlobalIPv4State();
    std::printf("  hardware ports found: %lld, interfaces listed: %lld\n", static_cast<long long>(ports.size()),
                static_cast<long long>(listed.size()));
    // What the app sees on this machine.
    for (const NetworkInterface &i : listed) {
        // A row is marked primary when its name equals the interface in the global IPv4 state.
        std::printf("  %-12s %s/%d  port %s%s%s\n", qPrintable(i.name), qPrintable(i.address), i.prefixLength,
                    qPrintable(i.hardwarePort.value_or(QStringLiteral("(none)"))),
                    i.gateway ? qPrintable(QStringLiteral("  router ") + *i.gateway) : "",
                    global.interface == i.name ? "  (primary)" : "");
    }
    return 0;
}
