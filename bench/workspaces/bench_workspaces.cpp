// Overview and Reports figures with 10,000 saved networks (1,000 sites of
// ten) and a scan of 1,024 answering addresses on fakes, both pages shown:
// the time both pages spend on each scanner publication, on each monitor
// refresh (with a card's details and its inline form open), and on a store
// change (the one recount of sites and networks). Medians and worst cases;
// run offscreen.

#include "FakeAppEnvironment.h"
#include "FakeScan.h"

#include "app/AppTheme.h"
#include "discovery/NetworkScanner.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "sites/SiteBackup.h"
#include "sites/SiteStore.h"
#include "workspaces/views/NetworkCard.h"
#include "workspaces/views/OverviewView.h"
#include "workspaces/views/ReportsWorkspaceView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 10,000 networks at ten per venue give the 1,000 sites.
constexpr int networkCount = 10000;
constexpr int hostCount = 1024;

QList<SiteProfile> makeNetworks()
{
    QList<SiteProfile> list;
    list.reserve(networkCount);
    for (int i = 0; i < networkCount; ++i) {
        SiteProfile p;
        p.id = QUuid::createUuid();
        p.name = QStringLiteral("Venue %1").arg(i / 10);
        p.networkName = QStringLiteral("VLAN %1").arg(100 + i % 10);
        p.serviceName = p.hardwarePort = QStringLiteral("Ethernet");
        p.device = QStringLiteral("en5");
        const QString prefix = QStringLiteral("10.%1.%2.").arg(i / 256 % 256).arg(i % 256);
        p.address = prefix + QLatin1String("20");
        p.subnetMask = QStringLiteral("255.255.255.0");
        p.router = prefix + QLatin1String("1");
        p.updatedAt = QDateTime::fromSecsSinceEpoch(1735689600 + i, Qt::UTC);
        list.append(p);
    }
    return list;
}

// Sorts its samples in place, so print is meant to be called once the samples are all in. It
// reports element size / 2 as the median and the last element as the worst.
struct Figures {
    std::vector<double> ms;
    void print(const char *what)
    {
        if (ms.empty()) {
            std::printf("  %s: no samples\n", what);
            return;
        }
        std::sort(ms.begin(), ms.end());
        std::printf("  %s: %zu samples, median %.3f ms, worst %.3f ms\n", what, ms.size(), ms[ms.size() / 2],
                    ms.back());
    }
};

// Times what the pages' slots do with a signal: a timer starts in a slot
// connected before the pages' and stops in one connected after them.
template <typename Sender, typename Signal>
struct SlotTimer {
    QElapsedTimer timer;
    Figures figures;
    void before(Sender *sender, Signal signal)
    {
        // The lambdas use the sender as context, so they are disconnected when the sender is
        // destroyed. Direct slots run in connection order, which lets these two bracket the slots
        // connected between them.
        QObject::connect(sender, signal, sender, [this] { timer.start(); });
    }
    void after(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, sender, [this] { figures.ms.push_back(timer.nsecsElapsed() / 1e6); });
    }
};

} // namespace

int main(int argc, char **argv)
{
    // A platform the user has set is kept; otherwise the pages render offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply();

    fakes::FakeApp fake;
    fakes::FakeNetworkState &machine = fake.machine;
    machine.setHardwarePorts("Hardware Port: Ethernet\nDevice: en5\n\nHardware Port: Wi-Fi\nDevice: en0\n");
    machine.addresses->list = {fakes::addressEntry("en5", "10.0.0.10", "255.255.252.0"),
                               fakes::addressEntry("en0", "198.51.100.7", "255.255.255.0")};
    machine.setPrimary("en5", "10.0.0.1");
    machine.links->kinds.insert("en0", platform::FieldLinks::Kind::wifi);

    fakes::FakeScan scan;
    scan.ownLink("en5", "10.0.0.10", QByteArray::fromHex("001efc00000a"));
    scan.vendors->replace({{"h\nMA-L,0050C2,Acme Audio Systems,x\n", 6}});
    QByteArray table;
    for (int i = 0; i < hostCount; ++i) {
        const QString address = QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256);
        scan.connector->addHost(address, {80, 443});
        scan.reverse->setName(address, QStringLiteral("device-%1.venue.example").arg(i));
        table += QStringLiteral("? (%1) at 0:50:c2:0:%2:%3 on en5 ifscope [ethernet]\n")
                     .arg(address, QString::number(i / 256, 16), QString::number(i % 256, 16))
                     .toUtf8();
    }
    scan.table("en5", table);

    const AppEnvironment env = fake.environment();
    NetworkMonitor monitor(env.monitorReaders);
    std::unique_ptr<NetworkScanner> scanner(scan.scanner());
    NetworkConfigurator configurator(env.tools, env.defaults, env.authorization, env.links);
    SiteStore store(env.defaults, SiteStore::Clock(), QLocale(), env.links);
    // The profiles are written as a backup and imported back, so the store loads them the way the
    // app does.
    const SiteStore::ImportResult imported = store.importCSV(SiteBackup::write(makeNetworks()).data);
    std::printf("Overview and Reports benchmark: %d networks in %d sites, a scan of %d answering addresses\n",
                imported.count, store.siteCount(), hostCount);

    using ScannerTimer = SlotTimer<NetworkScanner, void (NetworkScanner::*)()>;
    using MonitorTimer = SlotTimer<NetworkMonitor, void (NetworkMonitor::*)()>;
    using StoreTimer = SlotTimer<SiteStore, void (SiteStore::*)()>;
    ScannerTimer publish;
    MonitorTimer refresh;
    StoreTimer storeChange;
    // These connections come before the pages exist, so each timer starts ahead of every slot the
    // pages connect.
    publish.before(scanner.get(), &NetworkScanner::devicesChanged);
    refresh.before(&monitor, &NetworkMonitor::changed);
    storeChange.before(&store, &SiteStore::sitesChanged);

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *overview = new OverviewView(&monitor, &store, scanner.get(), &configurator, [](AppSection) {}, &window);
    auto *reports = new ReportsWorkspaceView(&monitor, scanner.get(), &store,
                                             env.clipboard, env.links, &window);
    layout->addWidget(overview);
    layout->addWidget(reports);
    window.resize(2000, 1200);
    window.show();
    // If the window is never exposed, the figures would not include painting, so the run ends with
    // status 1.
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    // Connected only after the pages are built, so each sample ends after the pages' slots have
    // run.
    publish.after(scanner.get(), &NetworkScanner::devicesChanged);
    refresh.after(&monitor, &NetworkMonitor::changed);
    storeChange.after(&store, &SiteStore::sitesChanged);

    // The plan covers exactly the 1,024 fake hosts on en5.
    scanner->start(*ScanPlan::make(QStringLiteral("10.0.0.0"), QStringLiteral("10.0.3.255"), {80, 443},
                                   QStringLiteral("en5")));
    // The scan is given up to 120 s to finish.
    if (!QTest::qWaitFor([&] { return !scanner->isScanning(); }, 120000))
        return 1;
    std::printf("  scan ended with %lld devices\n", qlonglong(scanner->devices().size()));
    publish.figures.print("both pages per scanner publication (no recount)");

    // The Ethernet card's details with the inline form, kept across refreshes.
    QTest::mouseClick(overview->card(QStringLiteral("Ethernet")), Qt::LeftButton);
    for (int i = 0; i < 200; ++i) {
        // processEvents runs any queued work after each refresh before the next one starts.
        monitor.refresh();
        QApplication::processEvents();
    }
    refresh.figures.print("both pages per monitor refresh, details and form open");

    // A store change: both pages recount sites and networks once each.
    for (int i = 0; i < 20; ++i) {
        // i × 37 reaches at most 703, so the 20 edits each change a different saved network.
        SiteProfile changed = store.sites().at(i * 37);
        changed.location = QStringLiteral("Row %1").arg(i);
        store.update(changed);
        QApplication::processEvents();
    }
    storeChange.figures.print("both pages per store change (recount of 10,000 networks)");

    Figures summary;
    // The summary is not tied to a signal, so each call is timed directly.
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QString text = reports->summary();
        summary.ms.push_back(timer.nsecsElapsed() / 1e6);
        // The result is kept in text so the call produces a value that is then explicitly marked
        // unused.
        Q_UNUSED(text);
    }
    summary.print("field summary built");
    return 0;
}
