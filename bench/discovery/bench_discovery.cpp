// Discovery figures: the vendor registries (load and lookup), then real scans
// inside a network lab (needs root): the lab segment of the discovery tests
// and a /24 where nobody answers. Prints probe and identification times, the
// devices found, the longest stall of the GUI thread during a scan, and, when
// nmap is installed, nmap's time for the same TCP probes on the same lab.

#include "DiscoveryLab.h"
#include "NetLab.h"

#include "discovery/ARPReader.h"
#include "discovery/MDNSResolver.h"
#include "discovery/NetworkScanner.h"
#include "discovery/SocketProbe.h"
#include "discovery/VendorDatabase.h"
#include "platform/HostPaths.h"
#include "platform/InterfaceAddresses.h"
#include "platform/MulticastDns.h"
#include "platform/ProgramRunner.h"
#include "platform/ReverseNames.h"
#include "platform/TcpConnector.h"
#include "platform/ToolRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

// Each file is paired with a length of 6, 7 or 9. These match the 6-, 7- and 9-hex-digit prefixes
// of the IEEE 24-, 28- and 36-bit assignments.
const char *const registryFolder = "/usr/share/ieee-data/";
// 254 addresses 32 at once are 8 rounds of 11 ports at 220 ms each.
constexpr double silentLimitSeconds = 8 * 11 * 0.220;

// If any registry file is missing, the still-empty database is returned at once. Lookup timing is
// then skipped, and the scans run without manufacturer names.
std::shared_ptr<VendorDatabase> loadRegistries()
{
    auto vendors = std::make_shared<VendorDatabase>();
    QElapsedTimer clock;
    clock.start();
    QList<VendorDatabase::Registry> registries;
    for (const auto &[file, length] : {std::pair{"oui.csv", 6}, {"mam.csv", 7}, {"oui36.csv", 9}}) {
        QFile csv(QLatin1String(registryFolder) + QLatin1String(file));
        if (!csv.open(QIODevice::ReadOnly)) {
            std::printf("vendor registries: %s%s is missing (install ieee-data)\n", registryFolder, file);
            return vendors;
        }
        registries.append({QString::fromUtf8(csv.readAll()), length});
    }
    // Taken between reading and replace(), so the printout can split file reading from parsing.
    const qint64 readNs = clock.nsecsElapsed();
    vendors->replace(registries);
    const qint64 totalNs = clock.nsecsElapsed();
    std::printf("vendor registries: %d assignments loaded in %.1f ms (reading %.1f ms, parsing %.1f ms; target <= 150 ms)\n",
                vendors->count(), totalNs / 1e6, readNs / 1e6, (totalNs - readNs) / 1e6);

    // Eight addresses are looked up 250,000 times each, 2,000,000 lookups in all. found therefore
    // adds up to 250,000 times the number of addresses that get a name.
    const QStringList macs{"F4:BD:9E:00:00:20", "20:85:93:B0:00:30", "8C:1F:64:46:00:60", "00:D0:EF:00:00:40",
                           "0A:00:00:00:00:50", "00:00:00:00:00:01", "12:34:56:78:9A:BC", "3C:22:FB:12:34:56"};
    constexpr int rounds = 250000;
    int found = 0;
    clock.restart();
    for (int i = 0; i < rounds; ++i) {
        for (const QString &mac : macs)
            found += vendors->manufacturer(mac).has_value();
    }
    const double perLookupNs = double(clock.nsecsElapsed()) / (double(rounds) * macs.size());
    std::printf("vendor lookup: %.0f ns per lookup over %lld lookups (%d named; target <= 1 us)\n", perLookupNs,
                qint64(rounds) * macs.size(), found);
    return vendors;
}

// probeSeconds stays 0 when the moment all hosts were probed was never seen during the scan.
struct ScanFigures {
    double probeSeconds = 0;
    double identificationSeconds = 0;
    qint64 longestStallMs = 0;
};

// Runs one scan on the event loop, measuring the GUI thread's longest gap
// between 5 ms timer ticks while it runs.
ScanFigures scan(NetworkScanner &scanner, const ScanPlan &plan)
{
    ScanFigures figures;
    QElapsedTimer clock;
    QElapsedTimer tick;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        // restart() returns the time since the previous tick, so an unblocked loop reports about 5
        // ms. Any larger value is time the thread spent away from its events.
        figures.longestStallMs = std::max(figures.longestStallMs, tick.restart());
    });
    QEventLoop loop;
    QObject::connect(&scanner, &NetworkScanner::completedHostsChanged, &loop, [&] {
        // Records, once, the first moment every host is complete while the scan is still running.
        // The zero check keeps later notifications from overwriting it.
        if (scanner.isScanning() && scanner.completedHosts() == scanner.totalHosts() && figures.probeSeconds == 0)
            figures.probeSeconds = clock.nsecsElapsed() / 1e9;
    });
    QObject::connect(&scanner, &NetworkScanner::scanningChanged, &loop, [&] {
        if (!scanner.isScanning())
            loop.quit();
    });
    clock.start();
    tick.start();
    heartbeat.start();
    scanner.start(plan);
    // start() runs before the loop, so the heartbeat cannot fire during it. This line counts any
    // time spent inside that call as a stall.
    figures.longestStallMs = std::max(figures.longestStallMs, tick.elapsed());
    loop.exec();
    // The rest of the scan after probing is counted as identification. When probeSeconds stayed 0,
    // this is the whole scan.
    figures.identificationSeconds = clock.nsecsElapsed() / 1e9 - figures.probeSeconds;
    return figures;
}

// Joins the scanner's ports with commas for nmap's -p option; ports 80 and 443 would give
// "80,443".
QString portList()
{
    QStringList ports;
    for (const quint16 port : NetworkScanner::commonPorts)
        ports.append(QString::number(port));
    return ports.join(QLatin1Char(','));
}

int run()
{
    // Line buffering prints each figure as soon as its line is complete, even when output goes to
    // a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come
    const std::shared_ptr<VendorDatabase> vendors = loadRegistries();

    discoverylab::Lab lab;
    if (!lab.build())
        return 1;
    // en7 gets its own /24 with nothing else on it; the silent scan uses this link.
    if (!netlab::addLonelyLink(QStringLiteral("en7")) || !netlab::ip({"addr", "add", "203.0.113.10/24", "dev", "en7"}))
        return 1;

    // One scanner serves both scans, built from the system implementations and the vendor database
    // loaded above.
    NetworkScanner scanner(
        SocketProbe(std::make_shared<platform::SystemTcpConnector>()),
        ARPReader(std::make_shared<platform::ProcessToolRunner>(platform::HostPaths(SONVALE_HOST_ROOT)),
                  std::make_shared<platform::SystemInterfaceAddresses>(),
                  MDNSResolver(std::make_shared<platform::SystemMulticastDns>()),
                  std::make_shared<platform::SystemReverseNames>(), vendors));

    const ScanPlan labPlan = *ScanPlan::make("192.0.2.1", "192.0.2.254", NetworkScanner::commonPorts, QStringLiteral("en5"));
    const ScanFigures figures = scan(scanner, labPlan);
    std::printf("lab scan %s-%s over en5 (%lld ports, %d at once):\n", qPrintable(labPlan.startAddress),
                qPrintable(labPlan.endAddress), qint64(labPlan.ports.size()), NetworkScanner::maximumConcurrentProbes);
    std::printf("  probe seconds: %.2f\n  identification seconds: %.2f\n  devices: %lld\n  available addresses: %lld\n",
                figures.probeSeconds, figures.identificationSeconds, qint64(scanner.devices().size()),
                qint64(scanner.likelyAvailableAddresses().size()));
    // Counts every open port found in the lab, so it can be set against nmap's count later.
    qsizetype labOpenPorts = 0;
    for (const ScannedDevice &d : scanner.devices()) {
        labOpenPorts += d.openPorts.size();
        QStringList ports;
        for (const quint16 port : d.openPorts)
            ports.append(QString::number(port));
        std::printf("  %-13s %-17s %-26s %-28s %s\n", qPrintable(d.address), qPrintable(d.macAddress.value_or("-")),
                    qPrintable(d.hostname.value_or("-")), qPrintable(d.manufacturer.value_or("-")),
                    ports.isEmpty() ? "no open port" : qPrintable("ports " + ports.join(", ")));
    }
    for (auto it = scanner.localIPConflicts().cbegin(); it != scanner.localIPConflicts().cend(); ++it)
        std::printf("  conflict with this machine's %s: %s\n", qPrintable(it.key()), qPrintable(it->join(", ")));
    std::printf("  longest gap between 5 ms GUI-thread ticks: %lld ms\n", figures.longestStallMs);

    const ScanPlan silentPlan
        = *ScanPlan::make("203.0.113.1", "203.0.113.254", NetworkScanner::commonPorts, QStringLiteral("en7"));
    // The device count printed for this scan is read after it, from the same scanner.
    const ScanFigures silent = scan(scanner, silentPlan);
    std::printf("silent scan %s-%s over en7: probe seconds %.2f (limit %.2f = 1.10 x %.2f), identification seconds %.2f,"
                " devices %lld, longest gap between GUI-thread ticks %lld ms\n",
                qPrintable(silentPlan.startAddress), qPrintable(silentPlan.endAddress), silent.probeSeconds,
                1.10 * silentLimitSeconds, silentLimitSeconds, silent.identificationSeconds,
                qint64(scanner.devices().size()), silent.longestStallMs);

    const QString nmap = QStandardPaths::findExecutable(QStringLiteral("nmap"));
    if (nmap.isEmpty()) {
        std::printf("nmap: not installed, no comparison\n");
        return 0;
    }
    // Connect scans on en5 with no host discovery and no DNS, no retries, and round trips capped
    // at 220 ms. The ports and addresses are the same as in the lab scan.
    const QStringList arguments{"-sT", "-Pn", "-n", "-e", "en5", "--max-retries", "0", "--max-rtt-timeout", "220ms",
                                "-p", portList(), "192.0.2.1-254"};
    platform::RunOptions options;
    // Ten minutes, so even a slow nmap run finishes instead of being cut short.
    options.timeoutMs = 600000;
    QElapsedTimer clock;
    clock.start();
    const platform::ToolResult result = platform::runProgram(nmap, arguments, options);
    const double nmapSeconds = clock.nsecsElapsed() / 1e9;
    // Counts lines of nmap's normal output that begin with "port/tcp open". MultilineOption makes
    // ^ match at the start of each line.
    static const QRegularExpression openPort(QStringLiteral("^\\d+/tcp\\s+open\\s"), QRegularExpression::MultilineOption);
    const qsizetype nmapOpen = QString::fromUtf8(result.standardOutput).count(openPort);
    // A ratio below 1 means the lab scan finished probing faster than nmap.
    std::printf("nmap %s: %.2f s, %lld open ports (the lab scan: %lld; exit %d); ratio probe seconds / nmap = %.2f\n",
                qPrintable(arguments.join(' ')), nmapSeconds, qint64(nmapOpen), qint64(labOpenPorts), result.exitCode,
                figures.probeSeconds / nmapSeconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The work runs inside the lab that relaunchInsideLab sets up, and the Qt application is
    // created there.
    return netlab::relaunchInsideLab(argc, argv, [](int c, char **v) {
        QCoreApplication app(c, v);
        return run();
    });
}
