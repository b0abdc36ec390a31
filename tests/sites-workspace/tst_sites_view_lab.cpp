// The Sites page driven offscreen in a network namespace: en5 and en7 are
// wired to peers (en5's up, en7's down), en0 is declared Wi-Fi. A backup is
// imported through the fake open panel; Review & Apply puts the saved
// address on en5 through the networksetup stand-in; with en5's peer down
// and en7's up, the proposal names en7. Also: a backup export onto a full
// disk leaves the file that was there.

#include <QApplication>

#include "FakeDesktop.h"
#include "MemoryUserDefaults.h"
#include "NetLab.h"
#include "TestFiles.h"

#include "app/AppTheme.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/RollbackStore.h"
#include "network-config/RootAuthorization.h"
#include "network-config/views/NetworkChangePanel.h"
#include "sites-workspace/SiteListModel.h"
#include "sites-workspace/views/SiteListView.h"
#include "sites-workspace/views/SiteRowDelegate.h"
#include "sites-workspace/views/SitesView.h"
#include "sites/SiteStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString backupFixture = QStringLiteral(SONVALE_FIXTURES "/sites-workspace/lab-backup.csv");

// Starts the program, waits up to 20 seconds and returns whatever it wrote to standard output as
// UTF-8; the exit code and standard error are ignored, so a failed command gives empty or partial
// text, and the caller's contains() check then fails with that text printed.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Polls isWorking() for up to 60 seconds, then processes events once more so signals queued when
// the work ended reach the view before the test inspects it.
void waitIdle(NetworkConfigurator &c)
{
    QTRY_VERIFY_WITH_TIMEOUT(!c.isWorking(), 60000);
    QApplication::processEvents();
}

// Returns the object stored under the device key in service-state.json; a missing file or key
// gives an empty object, so the later comparisons fail against empty values instead of crashing.
QJsonObject standInState(const QString &device)
{
    QFile file(QDir(netlab::stateFolder()).filePath(QStringLiteral("service-state.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(device).toObject();
}

// Finds a site by name, scanning rows in order and returning the first match or -1, so the test
// does not depend on the order the import produced.
int rowOf(const SitesView &view, const QString &name)
{
    for (int row = 0; row < view.siteModel()->rowCount(); ++row) {
        if (view.siteModel()->site(row).name == name)
            return row;
    }
    return -1;
}


// The services the page uses, on this lab's real tools and links.
struct LabServices {
    // Members are initialised in declaration order, so defaults and tools must stay above
    // configurator and store, whose initialisers take them; moving them below would hand over null
    // pointers.
    std::shared_ptr<fakes::MemoryUserDefaults> defaults = std::make_shared<fakes::MemoryUserDefaults>();
    std::shared_ptr<fakes::FakeFilePanel> panel = std::make_shared<fakes::FakeFilePanel>();
    std::shared_ptr<platform::ToolRunner> tools = platform::defaultToolRunner();
    NetworkMonitor monitor;
    NetworkConfigurator configurator{tools, defaults, std::make_shared<authorization::RootAuthorization>()};
    SiteStore store{defaults};

    // Each call makes a fresh clipboard, but panel and tools are the lab's own, so a choice set on
    // lab.panel is what the view's open or save panel returns.
    SitesView::Services services() { return {panel, std::make_shared<fakes::FakeClipboard>(), tools, {}}; }
};

} // namespace

// QtTest runs init before and cleanup after each private slot, so both tests start on the same
// links and addresses.
class SitesViewLabTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reviewAndApplyOnTheLinkedPort();
    void exportOntoAFullDisk();

private:
    // Names returned by addPeer, kept so the test can later take each peer's eth0 up or down.
    QString m_peer5;
    QString m_peer7;
};

void SitesViewLabTest::init()
{
    // Two peers joined to en5 and en7, plus en0 with no peer; any failed step stops the test here.
    m_peer5 = netlab::addPeer(QStringLiteral("router5"));
    m_peer7 = netlab::addPeer(QStringLiteral("router7"));
    QVERIFY(!m_peer5.isEmpty() && !m_peer7.isEmpty());
    QVERIFY(netlab::addLink(QStringLiteral("en5"), m_peer5, QStringLiteral("eth0")));
    QVERIFY(netlab::addLink(QStringLiteral("en7"), m_peer7, QStringLiteral("eth0")));
    QVERIFY(netlab::addLonelyLink(QStringLiteral("en0")));
    QVERIFY(netlab::ipIn(m_peer5, {"addr", "add", "192.0.2.1/24", "dev", "eth0"}));
    // en7's peer is down: en7 has no carrier.
    QVERIFY(netlab::ipIn(m_peer7, {"link", "set", "eth0", "down"}));
    // Maps each device to its service name; the long en7 name is what the second proposal must
    // carry.
    QVERIFY(netlab::writeServiceMap({{"en0", "Wi-Fi", "Wi-Fi"},
                                     {"en5", "Ethernet", "Ethernet"},
                                     {"en7", "USB 10/100/1000 LAN", "USB 10/100/1000 LAN"}}));
    // The machine starts on addresses of its own: en5 manual, en0 on the venue's Wi-Fi.
    const auto tools = platform::defaultToolRunner();
    for (const QStringList &command : {QStringList{"-setmanual", "Ethernet", "192.0.2.61", "255.255.255.0", "192.0.2.1"},
                                       QStringList{"-setmanual", "Wi-Fi", "198.51.100.7", "255.255.255.0", "0.0.0.0"}}) {
        const platform::ToolResult result = tools->run(QStringLiteral("/usr/sbin/networksetup"), command);
        QVERIFY2(result.succeeded(), result.standardError.constData());
    }
}

void SitesViewLabTest::cleanup()
{
    netlab::resetMac();
}

void SitesViewLabTest::reviewAndApplyOnTheLinkedPort()
{
    LabServices lab;
    NetworkConfigurator &c = lab.configurator;
    NetworkMonitor &monitor = lab.monitor;
    SiteStore &store = lab.store;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The window is declared after lab and destroyed first, taking the view with it, so the view
    // never outlives the configurator, store or monitor it points to.
    auto *view = new SitesView(&store, &c, &monitor, lab.services(), &window);
    layout->addWidget(view);
    window.resize(1180, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    QCOMPARE(c.services().size(), 3);
    QCOMPARE(view->wifiLine()->text(), QStringLiteral("Wi-Fi \u00b7 en0"));
    QCOMPARE(view->ethernetLine()->text(), QStringLiteral("Ethernet \u00b7 en5"));

    // The backup through the open panel.
    lab.panel->choose({backupFixture});
    // The panel is primed with the fixture before the second import action fires, so the import
    // reads that file without any dialog.
    view->importMenu()->actions()[1]->trigger();
    QCOMPARE(view->transferMessage(), QStringLiteral("Imported 2 saved sites."));
    QCOMPARE(store.sites().size(), 2);

    // Review & Apply on the Ethernet site: the review names en5.
    const int hall = rowOf(*view, QStringLiteral("Harbour Hall"));
    QVERIFY(hall >= 0);
    // The hit area of the row's review control, given in viewport coordinates, is where the click
    // lands.
    const QRect review = view->controlRect(hall, int(SiteRowDelegate::Control::review));
    QTest::mouseClick(view->siteList()->viewport(), Qt::LeftButton, {}, review.center());
    QApplication::processEvents();
    // When no sheet opened, the view's message becomes the failure text.
    QVERIFY2(view->reviewSheet(), qPrintable(view->message().value_or(QString())));
    QCOMPARE(view->reviewSheet()->proposal().service.device, QStringLiteral("en5"));
    QCOMPARE(view->reviewSheet()->applyButton()->text(), QStringLiteral("Apply Static IP"));
    view->reviewSheet()->applyButton()->click();
    // The sheet closes as soon as Apply is clicked, while the configurator still works, hence the
    // wait that follows.
    QVERIFY(!view->reviewSheet());
    waitIdle(c);
    QCOMPARE(c.errorMessage(), std::nullopt);
    QCOMPARE(c.statusMessage(), QStringLiteral("Static IP applied to Ethernet. Previous settings are ready to restore."));
    QCOMPARE(view->changePanel()->outcome(), QStringLiteral("status"));

    // The kernel and the stand-in agree: address, router and DNS on en5.
    const QString addresses = run(QStringLiteral("ip"), {"-4", "-o", "addr", "show", "dev", "en5"});
    QVERIFY2(addresses.contains(QStringLiteral("inet 192.0.2.40/24")), qPrintable(addresses));
    // The old address must be gone, not kept beside the new one.
    QVERIFY2(!addresses.contains(QStringLiteral("192.0.2.61")), qPrintable(addresses));
    const QString routes = run(QStringLiteral("ip"), {"-4", "route", "show", "default", "dev", "en5"});
    QVERIFY2(routes.contains(QStringLiteral("via 192.0.2.1")), qPrintable(routes));
    const QJsonObject state = standInState(QStringLiteral("en5"));
    QCOMPARE(state.value(QStringLiteral("mode")).toString(), QStringLiteral("Manual"));
    QCOMPARE(state.value(QStringLiteral("dnsServers")).toVariant().toStringList(), QStringList{"192.0.2.53"});
    // The settings from before are kept for the restore, also in the defaults.
    QVERIFY(c.rollbackSnapshots().contains(QStringLiteral("Ethernet")));
    QCOMPARE(c.rollbackSnapshots().value(QStringLiteral("Ethernet")).address, QStringLiteral("192.0.2.61"));
    // The snapshot is also written under RollbackStore::key in the same defaults the lab holds.
    QVERIFY(lab.defaults->contains(QString::fromLatin1(RollbackStore::key)));

    // en5's peer goes down and en7's comes up: the proposal names en7.
    QVERIFY(netlab::ipIn(m_peer5, {"link", "set", "eth0", "down"}));
    QVERIFY(netlab::ipIn(m_peer7, {"link", "set", "eth0", "up"}));
    // The carrier change takes time to show; refreshing before LOWER_UP appears on en7 would still
    // find only en5 linked.
    QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("ip"), {"link", "show", "en7"}).contains(QStringLiteral("LOWER_UP")), 10000);
    // The monitor is refreshed by hand rather than waiting for it to notice the change.
    monitor.refresh();
    QApplication::processEvents();
    QCOMPARE(view->ethernetLine()->text(), QStringLiteral("Ethernet \u00b7 en7"));
    QTest::mouseClick(view->siteList()->viewport(), Qt::LeftButton, {},
                      view->controlRect(hall, int(SiteRowDelegate::Control::review)).center());
    QApplication::processEvents();
    QVERIFY2(view->reviewSheet(), qPrintable(view->message().value_or(QString())));
    QCOMPARE(view->reviewSheet()->proposal().service.device, QStringLiteral("en7"));
    QCOMPARE(view->reviewSheet()->proposal().service.name, QStringLiteral("USB 10/100/1000 LAN"));
    // Rejecting closes the sheet without applying, leaving the en5 settings as they were.
    view->reviewSheet()->reject();
    QApplication::processEvents();
}

void SitesViewLabTest::exportOntoAFullDisk()
{
    // A small disk of its own, mounted in this lab's private mount namespace.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A 64k tmpfs gives a disk that fills in a few writes; a nonzero exit from mount fails the
    // test.
    QVERIFY(QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.path()}) == 0);
    const QString path = dir.filePath(QStringLiteral("Sonvale-Sites.csv"));
    // The existing file is written first, so the final check proves the failed export left it byte
    // for byte.
    const QByteArray old = testfiles::read(backupFixture);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    // Fill what is left.
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        // Unbuffered writes reach the filesystem at once, so the loop ends on the first short or
        // failed write, when the disk is full.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }

    LabServices lab;
    // The store is filled straight from the fixture, so this test needs no open panel.
    QVERIFY(!lab.store.importCSV(testfiles::read(backupFixture)).error);
    SitesView view(&lab.store, &lab.configurator, &lab.monitor, lab.services());
    // The save panel will return this path, the file already on the full disk.
    lab.panel->saveAs(path);
    view.exportBackup();
    QVERIFY(view.transferFailed());
    QCOMPARE(view.transferMessage(),
             QStringLiteral("\u201cSonvale-Sites.csv\u201d couldn\u2019t be saved: No space left on device."));
    QCOMPARE(testfiles::read(path), old);
    // The unmount result is not checked; the temporary directory is removed when it leaves scope.
    QProcess::execute(QStringLiteral("umount"), {dir.path()});
}

SONVALE_NET_TEST_MAIN_WITH(QApplication, SitesViewLabTest)
#include "tst_sites_view_lab.moc"
