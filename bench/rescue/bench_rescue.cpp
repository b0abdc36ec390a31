// Device Rescue figures, as root, in a lab with the real stand-ins: en5 to a
// device running busybox udhcpc, en0 (Wi-Fi) to a net peer.
// - the rescue service as the app runs it: start to running, the longest
//   pause of the GUI thread meanwhile, a device's first lease, the lease in
//   the lease database after the device holds it, the lease shown in the
//   devices panel, and stop (with its read-back) to restored;
// - plain dnsmasq with the same options: start to serving, first lease, the
//   lease in its own lease file, and stop.
// Each round uses a device with a new MAC address, so every lease is a first
// one (dnsmasq first pings an address it has never leased).

#include "FakeDesktop.h"
#include "FakePlatform.h"
#include "MemoryUserDefaults.h"
#include "NetLab.h"

#include "discovery/SocketProbe.h"
#include "discovery/VendorDatabase.h"
#include "platform/HostPaths.h"
#include "rescue/RescueDHCPService.h"
#include "rescue/RescueLeaseReader.h"
#include "rescue/RescueLeaseWatcher.h"
#include "rescue/views/RescueDevicesPanel.h"
#include "rescue/views/RescueLeaseListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <time.h>

namespace {

constexpr int kRounds = 3;

double nowMs()
{
    timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct Lab {
    QString device;
    QTemporaryDir files;
    QString script;
    QString bound;

    bool setUp()
    {
        device = netlab::addPeer(QStringLiteral("device"));
        const QString net = netlab::addPeer(QStringLiteral("net"));
        if (device.isEmpty() || net.isEmpty() || !netlab::addLink(QStringLiteral("en5"), device, QStringLiteral("eth0"))
            || !netlab::addLink(QStringLiteral("en0"), net, QStringLiteral("eth0"))
            || !netlab::writeServiceMap({{QStringLiteral("en0"), QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi")},
                                         {QStringLiteral("en5"), QStringLiteral("Ethernet"), QStringLiteral("Ethernet")}})
            || !netlab::ip({"addr", "add", "198.51.100.10/24", "dev", "en0"}))
            return false;
        bound = files.filePath(QStringLiteral("bound"));
        script = files.filePath(QStringLiteral("udhcpc.sh"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // The device takes the address; the moment it holds it, in ns since 1970.
        file.write("#!/bin/sh\n[ \"$1\" = bound ] || exit 0\nip addr add \"$ip/24\" dev \"$interface\"\n"
                   "echo \"$ip $(date +%s%N)\" > " + bound.toUtf8() + "\n");
        file.close();
        return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void newDeviceMac()
    {
        const quint32 r = QRandomGenerator::global()->generate();
        netlab::ipIn(device, {"link", "set", "eth0", "address",
                              QStringLiteral("00:40:8c:%1:%2:%3").arg(r & 0xff, 2, 16, QChar(u'0')).arg((r >> 8) & 0xff, 2, 16, QChar(u'0')).arg((r >> 16) & 0xff, 2, 16, QChar(u'0'))});
    }

    // Starts the device's DHCP client; returns it running.
    QProcess *requestLease()
    {
        QFile::remove(bound);
        auto *client = new QProcess;
        netlab::runIn(device, {"busybox", "udhcpc", "-i", "eth0", "-n", "-q", "-f", "-t", "8", "-T", "1", "-s", script}, client);
        return client;
    }

    // The leased address and when the device got it, once it has one.
    std::pair<QString, double> lease() const
    {
        const QStringList words = readText(bound).trimmed().split(u' ');
        if (words.size() != 2)
            return {};
        return {words.at(0), words.at(1).toDouble() / 1e6};
    }
};

// Waits for the device's lease while watching a lease file; returns the
// first-lease time (from the client's start) and when the file first held it.
struct LeaseTimes {
    double firstLeaseMs = -1;
    double inFileAfterMs = -1; // after the device held it
};

LeaseTimes waitForLease(Lab &lab, const QString &leaseFile, double started)
{
    LeaseTimes times;
    std::unique_ptr<QProcess> client(lab.requestLease());
    double seenInFile = -1;
    QString address;
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 20000) {
        if (address.isEmpty()) {
            const auto [leased, at] = lab.lease();
            if (!leased.isEmpty()) {
                address = leased;
                times.firstLeaseMs = at - started;
                if (seenInFile > 0)
                    times.inFileAfterMs = seenInFile - at;
            }
        }
        if (seenInFile < 0) {
            const QString text = readText(leaseFile);
            // Any address of the pool: the device may not have reported yet.
            if (text.contains(QStringLiteral("192.168.50."))) {
                seenInFile = nowMs();
                if (!address.isEmpty())
                    times.inFileAfterMs = seenInFile - lab.lease().second;
            }
        }
        if (!address.isEmpty() && seenInFile > 0)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    client->waitForFinished(10000);
    return times;
}

void printRow(const char *what, QList<double> values)
{
    QList<double> valid;
    for (double v : values) {
        if (v >= -1e6 && v != -1)
            valid << v;
    }
    std::sort(valid.begin(), valid.end());
    QString each;
    for (double v : values)
        each += QStringLiteral(" %1").arg(v, 8, 'f', 1);
    if (valid.isEmpty()) {
        std::printf("  %-44s  median        -   (%s)\n", what, qPrintable(each.trimmed()));
        return;
    }
    std::printf("  %-44s  median %8.1f ms   (%s)\n", what, valid.at(valid.size() / 2), qPrintable(each.trimmed()));
}

// Runs the event loop until done() holds or the limit passes; returns the
// longest gap between two turns of a 5 ms timer meanwhile (how long the GUI
// thread was kept from its events).
double runUntil(const std::function<bool()> &done, int limitMs = 30000)
{
    double last = nowMs();
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = nowMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(5);
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return std::max(longest, nowMs() - last);
}

int body(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Lab lab;
    if (!lab.setUp()) {
        std::fprintf(stderr, "bench_rescue: cannot build the lab\n");
        return 1;
    }
    auto links = std::make_shared<fakes::FakeFieldLinks>();
    links->kinds.insert(QStringLiteral("en0"), platform::FieldLinks::Kind::wifi);
    const platform::HostPaths paths(QStringLiteral(SONVALE_HOST_ROOT), netlab::stateFolder());
    const QString networksetup = QStringLiteral(SONVALE_HOST_ROOT "/usr/sbin/networksetup");
    const QString macLeases = paths.systemFile(QStringLiteral("/var/db/dhcpd_leases"));
    auto reader = std::make_shared<RescueLeaseReader>(macLeases, std::make_shared<SocketProbe>(), std::make_shared<VendorDatabase>());
    RescueDHCPService service(std::make_shared<platform::ProcessToolRunner>(paths), links,
                              std::make_shared<fakes::MemoryUserDefaults>(), paths.rescueSessionsFolder(), reader);

    std::printf("Device Rescue, %d rounds each (a new device MAC every round)\n", kRounds);
    for (const bool sharing : {false, true}) {
        QList<double> start, startPause, firstLease, inFile, shown, stop, stopPause;
        for (int round = 0; round < kRounds; ++round) {
            QProcess::execute(networksetup, {"-setmanual", "Ethernet", "192.0.2.9", "255.255.255.0", "0.0.0.0"});
            lab.newDeviceMac();
            QFile::remove(macLeases);
            std::optional<RescueSharingPlan> plan;
            if (sharing)
                plan = RescueSharingPlan{"en0", "Lab Wi-Fi", "198.51.100.10", "255.255.255.0"};
            const auto proposal = service.proposal(NetworkService{"Ethernet", "Ethernet", "en5"}, "192.168.50.1",
                                                   "255.255.255.0", "192.168.50.100", "192.168.50.150", 1, plan);
            const double t0 = nowMs();
            service.start(*proposal);
            startPause << runUntil([&] { return !service.isWorking(); });
            start << nowMs() - t0;
            if (!service.session()) {
                std::fprintf(stderr, "bench_rescue: start failed: %s\n", qPrintable(service.errorMessage().value_or("?")));
                return 1;
            }

            // The page's watcher and devices panel follow the session from the start.
            RescueLeaseWatcher watcher(service.leaseReader());
            RescueDevicesPanel panel(&watcher, std::make_shared<fakes::FakeUrlOpener>(),
                                     std::make_shared<fakes::FakeClipboard>());
            double shownAt = -1;
            QObject::connect(panel.model(), &QAbstractItemModel::modelReset, [&] {
                if (shownAt < 0 && panel.model()->rowCount() > 0)
                    shownAt = nowMs();
            });
            watcher.watch(*service.session());
            const LeaseTimes times = waitForLease(lab, macLeases, nowMs());
            firstLease << times.firstLeaseMs;
            inFile << times.inFileAfterMs;
            runUntil([&] { return shownAt > 0; }, 10000);
            shown << (shownAt > 0 ? shownAt - lab.lease().second : -1);
            watcher.stop();

            const double s0 = nowMs();
            service.stopAndRestore();
            stopPause << runUntil([&] { return !service.isWorking(); });
            stop << nowMs() - s0;
            if (service.session()) {
                std::fprintf(stderr, "bench_rescue: stop failed: %s\n", qPrintable(service.errorMessage().value_or("?")));
                return 1;
            }
            netlab::ipIn(lab.device, {"addr", "flush", "dev", "eth0"});
        }
        std::printf("our bootpd through the rescue service (%s)\n", sharing ? "sharing Wi-Fi" : "isolated link");
        printRow("start to running", start);
        printRow("longest GUI-thread pause during the start", startPause);
        printRow("device asks to device holds its first lease", firstLease);
        printRow("lease in the lease database after that", inFile);
        printRow("lease shown in the devices panel after that", shown);
        printRow("stop to restored (settings read back)", stop);
        printRow("longest GUI-thread pause during the stop", stopPause);
    }

    // Plain dnsmasq, the same options, its own lease file.
    QList<double> start, firstLease, inFile, stop;
    QProcess::execute(networksetup, {"-setmanual", "Ethernet", "192.168.50.1", "255.255.255.0", "0.0.0.0"});
    for (int round = 0; round < kRounds; ++round) {
        lab.newDeviceMac();
        const QString leases = lab.files.filePath(QStringLiteral("dnsmasq.leases"));
        QFile::remove(leases);
        QProcess dnsmasq;
        dnsmasq.setProcessChannelMode(QProcess::MergedChannels);
        const double t0 = nowMs();
        dnsmasq.start(QStringLiteral("/usr/sbin/dnsmasq"),
                      {"--keep-in-foreground", "--conf-file=/dev/null", "--port=0", "--interface=en5", "--bind-interfaces",
                       "--dhcp-range=192.168.50.100,192.168.50.150,255.255.255.0,3600", "--dhcp-option=3",
                       "--dhcp-leasefile=" + leases, "--pid-file=", "--log-facility=-"});
        QByteArray log;
        while (!log.contains("sockets bound") && dnsmasq.waitForReadyRead(5000))
            log += dnsmasq.readAll();
        start << nowMs() - t0;
        if (!log.contains("sockets bound"))
            std::fprintf(stderr, "bench_rescue: dnsmasq did not start: %s\n", log.constData());
        const LeaseTimes times = waitForLease(lab, leases, nowMs());
        firstLease << times.firstLeaseMs;
        inFile << times.inFileAfterMs;
        const double s0 = nowMs();
        dnsmasq.terminate();
        dnsmasq.waitForFinished(5000);
        stop << nowMs() - s0;
        netlab::ipIn(lab.device, {"addr", "flush", "dev", "eth0"});
    }
    std::printf("plain dnsmasq, same options\n");
    printRow("start to serving", start);
    printRow("device asks to device holds its first lease", firstLease);
    printRow("lease in its lease file after that", inFile);
    printRow("stop (SIGTERM to exit)", stop);
    std::printf("(our bootpd checks the link for another DHCP server for 0.6 s and the start script waits 1 s before it "
                "checks bootpd; both servers ping an address before its first offer, about 3 s; the panel shows a "
                "lease at the watcher's next poll, up to 3 s plus the probes later)\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return netlab::relaunchInsideLab(argc, argv, body);
}
