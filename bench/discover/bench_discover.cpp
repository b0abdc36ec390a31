// Discover page figures, for 1,024 devices from a scanner on fakes (every
// address of a 1,024-address plan answers at once), in an offscreen window:
// - the time from a device being published to the window painting it
//   (target <= 16 ms; devices published between two paints count once, from
//   the first of them), and from identification (every row updated in
//   place) to the painted page;
// - one keystroke of a search over the identified devices, to the painted
//   result (target <= 50 ms);
// - switching to the Available IPs tab, with 1,024 devices (no free
//   address) and with 1,024 free addresses (no device), to the painted page
//   (target <= 100 ms).

#include "FakeDesktop.h"
#include "FakeNetworkState.h"
#include "FakeScan.h"
#include "MemoryUserDefaults.h"

#include "app/AppTheme.h"
#include "app/SegmentedControl.h"
#include "discovery/views/DeviceResults.h"
#include "discovery/views/DiscoverView.h"
#include "live-state/NetworkMonitor.h"
#include "sites/SiteStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The window: tells when an update it asked for has been painted.
class Frame : public QWidget {
public:
    // Called after each UpdateRequest the frame handles. Bench points it at its publication and
    // identification timing, and untilPainted swaps in its own flag. While it is null, paints are
    // not reported.
    std::function<void()> painted;

protected:
    // The base handler runs first, so the callback fires only after the update request has been
    // processed. The return value is passed through unchanged.
    bool event(QEvent *event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::UpdateRequest && painted)
            painted();
        return handled;
    }
};

// Holds the samples of one figure, in milliseconds, in the order they were taken.
struct Figures {
    QList<double> ms;
    void print(const char *what, const char *target) const
    {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        if (sorted.isEmpty()) {
            std::printf("%s: no samples\n", what);
            return;
        }
        // Picks the entry at index floor(q × n), clamped to the last one. With 22 samples, at(0.5)
        // picks index 11 and at(0.95) picks floor(20.9) = 20.
        const auto at = [&sorted](double q) { return sorted[qMin(sorted.size() - 1, qsizetype(q * sorted.size()))]; };
        std::printf("%s: %lld samples, median %.2f ms, 95th %.2f ms, max %.2f ms (target %s)\n", what,
                    qlonglong(sorted.size()), at(0.5), at(0.95), sorted.last(), target);
    }
};

// The frame is declared after the monitor, scanner and store, so it is destroyed before them. The
// view, which the layout makes a child of the frame, goes with it while the objects it was given
// still exist.
struct Bench {
    fakes::FakeNetworkState machine;
    fakes::FakeScan scan;
    std::shared_ptr<fakes::MemoryUserDefaults> defaults = std::make_shared<fakes::MemoryUserDefaults>();
    std::unique_ptr<NetworkMonitor> monitor;
    std::unique_ptr<NetworkScanner> scanner;
    std::unique_ptr<SiteStore> store;
    Frame frame;
    DiscoverView *view = nullptr;
    QElapsedTimer clock;
    // waiting and since describe one open publication interval. It stays open until a paint closes
    // it, and further insertions before that paint do not move its start.
    bool waiting = false;
    qint64 since = 0;
    Figures published;
    Figures identified;
    // identifying and identifiedSince do the same for the replacement of the device list during a
    // scan.
    bool identifying = false;
    qint64 identifiedSince = 0;

    // With devicesAnswer false, no host is registered and the ARP table stays empty. The scan then
    // finds nothing, and every address in the plan is a candidate for the free list.
    explicit Bench(bool devicesAnswer)
    {
        machine.setHardwarePorts("Hardware Port: Ethernet\nDevice: en5\n");
        machine.addresses->list = {fakes::addressEntry("en5", "10.0.0.10", "255.255.252.0")};
        scan.ownLink("en5", "10.0.0.10", QByteArray::fromHex("001efc00000a"));
        scan.vendors->replace({{"h\nMA-L,0050C2,Acme Audio Systems,x\n", 6}});
        QByteArray table;
        for (int i = 0; i < 1024; ++i) {
            const QString address = QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256);
            if (!devicesAnswer)
                continue;
            scan.connector->addHost(address, {80, 443});
            scan.reverse->setName(address, QStringLiteral("device-%1.venue.example").arg(i));
            table += QStringLiteral("? (%1) at 0:50:c2:0:%2:%3 on en5 ifscope [ethernet]\n")
                         .arg(address, QString::number(i / 256, 16), QString::number(i % 256, 16))
                         .toUtf8();
        }
        scan.table("en5", table);
        monitor = std::make_unique<NetworkMonitor>(machine.readers());
        scanner.reset(scan.scanner());
        store = std::make_unique<SiteStore>(defaults, SiteStore::Clock(), QLocale(), machine.links);
        // Connected before the page: it sees each publication first.
        QObject::connect(scanner.get(), &NetworkScanner::deviceInserted, scanner.get(), [this] {
            if (!waiting) {
                waiting = true;
                since = clock.nsecsElapsed();
            }
        });
        // Only replacements that arrive while a scan is still running are timed. A replacement
        // after the scan has ended leaves identifying untouched.
        QObject::connect(scanner.get(), &NetworkScanner::devicesReplaced, scanner.get(), [this] {
            if (scanner->isScanning()) {
                identifying = true;
                identifiedSince = clock.nsecsElapsed();
            }
        });
        frame.painted = [this] {
            // A paint that also shows identification counts there only.
            if (identifying) {
                identified.ms.append((clock.nsecsElapsed() - identifiedSince) / 1e6);
                identifying = false;
                // Also closes any open publication interval, so the same paint is not counted a
                // second time under publication.
                waiting = false;
            }
            if (waiting) {
                published.ms.append((clock.nsecsElapsed() - since) / 1e6);
                waiting = false;
            }
        };
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new DiscoverView(monitor.get(), scanner.get(), store.get(), defaults, machine.links,
                                std::make_shared<fakes::FakeClipboard>(), std::make_shared<fakes::FakeUrlOpener>());
        layout->addWidget(view);
        frame.resize(962, 800);
        frame.show();
        // Paints are only reported once the window is exposed. Without this wait the early figures
        // could be missing.
        if (!QTest::qWaitForWindowExposed(&frame))
            qFatal("the window was never shown");
        // The clock starts only now, so every timestamp above is measured from a shown window, not
        // from construction.
        clock.start();
    }

    // Fills in a range that covers all 1,024 addresses and starts the scan with the page's own
    // button. If the scan is still running after 120,000 ms, the program aborts.
    void scanAll()
    {
        view->rangeStartField()->setText(QStringLiteral("10.0.0.0"));
        view->rangeEndField()->setText(QStringLiteral("10.0.3.255"));
        view->scanButton()->click();
        if (!QTest::qWaitFor([this] { return !scanner->isScanning(); }, 120000))
            qFatal("the scan did not end within two minutes");
        // Drains the events the scan left queued, so that later paints belong to the later
        // actions.
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }

    // Milliseconds from the action to the window painting what it changed.
    double untilPainted(const std::function<void()> &action)
    {
        // Replaces the Bench's timing callback and then resets it to null, not to the earlier one.
        // After the first call, publication and identification are no longer collected.
        bool painted = false;
        frame.painted = [&painted] { painted = true; };
        const qint64 start = clock.nsecsElapsed();
        action();
        QElapsedTimer limit;
        limit.start();
        // Polls in slices of at most 5 ms. If no paint comes within 5,000 ms, the elapsed time is
        // returned anyway, so a missed paint shows up as a sample of about 5 s.
        while (!painted && limit.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = (clock.nsecsElapsed() - start) / 1e6;
        frame.painted = nullptr;
        return ms;
    }

    QPushButton *tab(int index) const
    {
        // Returns the index-th QPushButton that findChildren finds under the tab control. value()
        // returns null when there are fewer buttons.
        return view->resultTabs()->findChildren<QPushButton *>().value(index);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Uses offscreen unless a platform is already named. An empty value counts as not named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply();

    {
        // Each scenario runs in its own block, so the first Bench and its window are gone before
        // the second is built.
        Bench bench(true);
        QElapsedTimer scanTime;
        scanTime.start();
        bench.scanAll();
        std::printf("scan of 1,024 answering addresses on fakes: %lld devices in %.0f ms\n",
                    qlonglong(bench.scanner->devices().size()), scanTime.nsecsElapsed() / 1e6);
        bench.published.print("device published -> row painted", "<= 16 ms");
        bench.identified.print("identification of 1,024 rows in place -> painted", "-");

        Figures keystrokes;
        QLineEdit *search = bench.view->deviceResults()->searchField();
        // The query is 11 characters, which gives 11 keystroke samples. The 11 backspaces that
        // follow empty the field again and add 11 more, 22 samples in all.
        for (const QChar c : QStringLiteral("device-1000")) {
            keystrokes.ms.append(bench.untilPainted([&] { QTest::keyClick(search, c.toLatin1()); }));
        }
        for (int i = 0; i < 11; ++i)
            keystrokes.ms.append(bench.untilPainted([&] { QTest::keyClick(search, Qt::Key_Backspace); }));
        keystrokes.print("search keystroke over 1,024 devices -> painted", "<= 50 ms");

        Figures toAvailable;
        Figures toDevices;
        // Five round trips. Each click alternates the tab, so every sample is a real switch.
        for (int i = 0; i < 5; ++i) {
            toAvailable.ms.append(bench.untilPainted([&] { QTest::mouseClick(bench.tab(1), Qt::LeftButton); }));
            toDevices.ms.append(bench.untilPainted([&] { QTest::mouseClick(bench.tab(0), Qt::LeftButton); }));
        }
        toAvailable.print("switch to Available IPs with 1,024 devices -> painted", "<= 100 ms");
        toDevices.print("switch back to Devices with 1,024 devices -> painted", "<= 100 ms");
    }
    {
        Bench bench(false);
        bench.scanAll();
        Figures toAvailable;
        for (int i = 0; i < 5; ++i) {
            toAvailable.ms.append(bench.untilPainted([&] { QTest::mouseClick(bench.tab(1), Qt::LeftButton); }));
            // The switch back is not recorded; it only makes the next click on Available IPs a
            // real change.
            bench.untilPainted([&] { QTest::mouseClick(bench.tab(0), Qt::LeftButton); });
        }
        std::printf("free addresses after a silent scan: %lld\n",
                    qlonglong(bench.scanner->likelyAvailableAddresses().size()));
        toAvailable.print("switch to Available IPs with 1,024 free addresses -> painted", "<= 100 ms");
    }
    return 0;
}
