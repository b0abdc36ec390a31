// Times the IP Configuration page in a network lab: how long the page takes
// to appear and to react to a change of the selected service (the setup
// tool's reads run on the GUI thread), and how long a static apply and a
// restore to DHCP take from the confirming click until the configurator
// reports back. en5 is wired to a dnsmasq peer; en6 to a second peer with a
// static address. Needs root (it builds network namespaces).

#include <QApplication>

#include "MemoryUserDefaults.h"
#include "NetLab.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/RootAuthorization.h"
#include "network-config/views/IPSetupView.h"
#include "network-config/views/NetworkChangePanel.h"
#include "network-config/views/StaticIPReview.h"
#include "platform/ToolRunner.h"
#include "sites/SiteStore.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts a copy and takes index n/2, the upper middle for an even count. For example, {3,1,2,4}
// gives 3. An empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Processes events in 5 ms slices until the configurator is idle or the limit passes. Returns
// false if it is still working.
bool waitIdle(NetworkConfigurator &c, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (c.isWorking() && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return !c.isWorking();
}

// Runs networksetup through the default tool runner and reports only whether it succeeded.
bool run(const QStringList &arguments)
{
    return platform::defaultToolRunner()->run(QStringLiteral("/usr/sbin/networksetup"), arguments).succeeded();
}

int bench(int rounds)
{
    const QString router = netlab::addPeer(QStringLiteral("router"));
    const QString other = netlab::addPeer(QStringLiteral("other"));
    netlab::DhcpServer dhcp;
    // The chain stops at the first failing step, so one message covers every setup failure.
    if (router.isEmpty() || other.isEmpty() || !netlab::addLink("en5", router, "eth0")
        || !netlab::addLink("en6", other, "eth0") || !netlab::ipIn(router, {"addr", "add", "192.0.2.1/24", "dev", "eth0"})
        || !dhcp.start(router, "eth0", "192.0.2.50", "192.0.2.60", "192.0.2.1")
        || !netlab::writeServiceMap({{"en5", "Ethernet", "Ethernet"}, {"en6", "USB LAN", "USB 10/100/1000 LAN"}})
        || !run({"-setdhcp", "Ethernet"})
        || !run({"-setmanual", "USB LAN", "198.51.100.10", "255.255.255.0", "0.0.0.0"})) {
        std::fprintf(stderr, "bench_ipconfig: could not build the lab\n");
        return 1;
    }

    // One defaults store is shared by the configurator and the site store.
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    NetworkMonitor monitor;
    NetworkConfigurator configurator(platform::defaultToolRunner(), defaults,
                                     std::make_shared<authorization::RootAuthorization>());
    SiteStore store(defaults);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    window.resize(1000, 900);
    window.show();
    QApplication::processEvents();

    // The page appearing: built, shown, services and settings read.
    std::vector<double> appear;
    IPSetupView *view = nullptr;
    // Each round deletes the previous page before building the next, so the layout holds only one.
    // In the first round the delete is on null and does nothing.
    for (int i = 0; i < rounds; ++i) {
        delete view;
        QElapsedTimer clock;
        clock.start();
        view = new IPSetupView(&configurator, &monitor, &store, &window);
        layout->addWidget(view);
        view->show();
        // Only one event pass is included, so the figure covers construction, showing, and
        // whatever that pass runs.
        QApplication::processEvents();
        appear.push_back(clock.nsecsElapsed() / 1e6);
    }
    // The service map lists two services, and any other count aborts the run.
    if (view->servicePicker()->count() != 2) {
        std::fprintf(stderr, "bench_ipconfig: expected two services, the picker lists %d\n",
                     view->servicePicker()->count());
        return 1;
    }

    // Picking the other service: its settings are read.
    std::vector<double> select;
    for (int i = 0; i < rounds; ++i) {
        // Alternates between the two indexes: 0 → 1 → 0 and so on.
        const int next = (view->servicePicker()->currentIndex() + 1) % 2;
        QElapsedTimer clock;
        clock.start();
        view->servicePicker()->setCurrentIndex(next);
        // setCurrentIndex alone does not emit activated, which a combo box sends only for user
        // choices. The signal is emitted by hand so the page's handler runs.
        emit view->servicePicker()->activated(next);
        QApplication::processEvents();
        select.push_back(clock.nsecsElapsed() / 1e6);
    }
    view->servicePicker()->setCurrentIndex(0);
    emit view->servicePicker()->activated(0);

    // Apply a static address, then restore DHCP, from the clicks that start them.
    std::vector<double> apply, restore;
    view->routerField()->edit()->setText("192.0.2.1");
    // Runs a third of the rounds, at least one: three with the default 9 rounds, one with the
    // minimum of 3.
    for (int i = 0; i < std::max(1, rounds / 3); ++i) {
        view->addressField()->edit()->setText(QStringLiteral("192.0.2.%1").arg(40 + i));
        // Opening the review is not timed; the clock starts at the confirming click.
        view->reviewButton()->click();
        QElapsedTimer clock;
        clock.start();
        view->reviewSheet()->applyButton()->click();
        if (!waitIdle(configurator) || configurator.errorMessage()) {
            std::fprintf(stderr, "bench_ipconfig: apply failed: %s\n",
                         qPrintable(configurator.errorMessage().value_or("timeout")));
            return 1;
        }
        apply.push_back(clock.nsecsElapsed() / 1e6);

        NetworkChangePanel *panel = view->changePanel();
        clock.start();
        // The restore control is reached by clicking the centre of row 0's restore rectangle
        // inside the list's viewport.
        QTest::mouseClick(panel->rollbackView()->viewport(), Qt::LeftButton, {}, panel->restoreButtonRect(0).center());
        if (!waitIdle(configurator) || configurator.errorMessage()) {
            std::fprintf(stderr, "bench_ipconfig: restore failed: %s\n",
                         qPrintable(configurator.errorMessage().value_or("timeout")));
            return 1;
        }
        restore.push_back(clock.nsecsElapsed() / 1e6);
    }

    std::printf("IP Configuration page in a network lab (two services), medians\n");
    std::printf("  page appears (build, show, read services and settings): %8.2f ms over %zu rounds\n",
                median(appear), appear.size());
    std::printf("  selection change (read the picked service's settings):  %8.2f ms over %zu rounds\n",
                median(select), select.size());
    std::printf("  static apply, confirm click to confirmed result:       %8.2f ms over %zu rounds\n",
                median(apply), apply.size());
    std::printf("  restore to DHCP, click to confirmed lease:             %8.2f ms over %zu rounds\n",
                median(restore), restore.size());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // At least 3 rounds, 9 by default. Unlike the discover bench, this checks IsSet, so an
    // explicitly empty platform variable is kept.
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
    return netlab::relaunchInsideLab(argc, argv, [rounds](int c, char **v) {
        QApplication app(c, v);
        AppTheme::apply();
        return bench(rounds);
    });
}
