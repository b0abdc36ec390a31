// The configurator end to end in a network namespace: en5 is wired to a peer
// that runs dnsmasq as DHCP server; the networksetup stand-in does the work.

#include "ConfigLab.h"
#include "MemoryUserDefaults.h"

#include "network-config/HelperAuthorization.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/RootAuthorization.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using configlab::ethernet;
using configlab::kernelAddresses;
using configlab::leased;
// Defaults key where the configurator keeps its rollback snapshots; the restart test checks that a
// finished restore removes it from the live store and from a fresh read of the file.
const QString rollbackKey = QStringLiteral("Corvane.Rollbacks.v1");

// Returns the IPv4 routing table as text; the refusal checks compare the whole text before and
// after, so any added or removed route is a mismatch.
QString kernelRoutes()
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {"-4", "route", "show"});
    ip.waitForFinished();
    return QString::fromUtf8(ip.readAllStandardOutput());
}

// Processes of this namespace running the privileged helper.
int helperProcesses()
{
    int count = 0;
    // Resolved to its canonical path because /proc/<pid>/exe links to the resolved file of the
    // running program, so a symlinked path would never compare equal.
    const QString helper = QFileInfo(QStringLiteral(SONVALE_TEST_HELPER)).canonicalFilePath();
    // Only all-digit /proc entries are processes; the count should be 0 before the first change, 1
    // while rights are held, and 0 after locking or after the helper ends itself.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (numeric && QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget() == helper)
            ++count;
    }
    return count;
}

// The installed layout in a root-owned temporary folder: the stand-ins the
// helper may run, root-owned and writable by root only.
bool buildInstalledLayout(const QString &root)
{
    const QString standIns = QStringLiteral(SONVALE_HOST_ROOT);
    for (const QString &file : {QStringLiteral("/usr/sbin/networksetup"), QStringLiteral("/usr/libexec/corvane-udhcpc-script")}) {
        const QString target = root + file;
        // mkpath creates missing parents; QFile::copy does not overwrite, so root must not hold
        // these files yet. A failure returns false at once and may leave a partial layout.
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(standIns + file, target))
            return false;
        QFile::setPermissions(target, QFile::Permissions(0x7755));
    }
    // The folders get the same flags as the files because the test later changes only /usr and
    // expects the run refused, so folders on the path are checked too.
    for (const QString &folder : {QStringLiteral("/usr"), QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec")})
        QFile::setPermissions(root + folder, QFile::Permissions(0x7755));
    return true;
}

StaticIPProposal proposalFor(NetworkConfigurator &c, const QString &address)
{
    return *NetworkConfigurator::proposal(*c.selectedService(), address, QStringLiteral("255.255.255.0"),
                                          QStringLiteral("192.0.2.1"), {QStringLiteral("192.0.2.1")});
}

} // namespace

class NetworkConfigLabTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void applyVerifyAndRestoreAcrossRestart();
    void helperRunsChangesUntilLocked();

private:
    // Empty when wireEthernet failed, which init turns into a failed slot.
    QString m_peer;
    netlab::DhcpServer m_dhcpServer;
    // One folder per test object, shared by both slots; only the restart test writes its defaults
    // file there.
    QTemporaryDir m_folder;
};

void NetworkConfigLabTest::init()
{
    QVERIFY(m_folder.isValid());
    m_peer = configlab::wireEthernet(m_dhcpServer);
    QVERIFY(!m_peer.isEmpty());
}

void NetworkConfigLabTest::cleanup()
{
    // Qt Test runs cleanup after each slot even when it failed, so the next init never finds a
    // server still running.
    m_dhcpServer.stop();
    netlab::resetMac();
}

void NetworkConfigLabTest::applyVerifyAndRestoreAcrossRestart()
{
    // File-backed defaults, so a second store opened on the same path reads what the first
    // configurator saved; that is how the restart is simulated.
    const QString defaultsFile = m_folder.filePath("defaults.prefs");
    auto defaults = std::make_shared<platform::SettingsUserDefaults>(defaultsFile);
    auto root = std::make_shared<authorization::RootAuthorization>();
    NetworkSnapshot before;
    {
        // This configurator lives only in the block; its destruction at the closing brace is the
        // restart.
        NetworkConfigurator c(platform::defaultToolRunner(), defaults, root);
        QCOMPARE(c.selectedServiceID(), ethernet);
        QVERIFY(c.currentSnapshot());
        before = *c.currentSnapshot();
        QCOMPARE(before.mode, NetworkSnapshot::Mode::dhcp);
        QVERIFY2(leased.match(before.address).hasMatch(), qPrintable(before.address));

        // Typed with leading zeros: applied and confirmed in plain form.
        c.apply(proposalFor(c, QStringLiteral("192.0.2.010")));
        // apply returns at once and the change runs in the background, so results are read only
        // after isWorking turns false, waiting up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!c.isWorking(), 30000);
        QCOMPARE(c.errorMessage(), std::nullopt);
        QCOMPARE(c.statusMessage(), QStringLiteral("Static IP applied to Ethernet. Previous settings are ready to restore."));
        QCOMPARE(c.rollbackSnapshots().value(ethernet), before);
        QCOMPARE(c.currentSnapshot()->mode, NetworkSnapshot::Mode::manual);
        // The typed "010" comes back as 10, not 8: the part is read as decimal and written without
        // its zeros.
        QCOMPARE(c.currentSnapshot()->address, QStringLiteral("192.0.2.10"));
        QVERIFY2(kernelAddresses().contains(QStringLiteral("inet 192.0.2.10/24")), qPrintable(kernelAddresses()));

        c.apply(proposalFor(c, QStringLiteral("192.0.2.20")));
        QTRY_VERIFY_WITH_TIMEOUT(!c.isWorking(), 30000);
        QCOMPARE(c.statusMessage(), QStringLiteral("Static IP applied to Ethernet. Previous settings are ready to restore."));
        QCOMPARE(c.rollbackSnapshots().value(ethernet), before); // the first way back is kept
        QVERIFY(kernelAddresses().contains(QStringLiteral("inet 192.0.2.20/24")));
    }

    // A restart between apply and restore.
    defaults = std::make_shared<platform::SettingsUserDefaults>(defaultsFile);
    // Built on a fresh defaults object for the same file, so the rollback entry it shows can only
    // have come from disk.
    NetworkConfigurator c(platform::defaultToolRunner(), defaults, root);
    QCOMPARE(c.rollbackSnapshots().value(ethernet), before);
    c.restorePreviousSettings(ethernet);
    QTRY_VERIFY_WITH_TIMEOUT(!c.isWorking(), 30000);
    QCOMPARE(c.errorMessage(), std::nullopt);
    QCOMPARE(c.statusMessage(), QStringLiteral("Ethernet is back to its previous settings."));
    QCOMPARE(c.currentSnapshot()->mode, NetworkSnapshot::Mode::dhcp);
    QVERIFY2(leased.match(c.currentSnapshot()->address).hasMatch(), qPrintable(c.currentSnapshot()->address));
    QVERIFY(c.currentSnapshot()->dnsServers.isEmpty());
    QVERIFY(c.rollbackSnapshots().isEmpty());
    QVERIFY(!defaults->contains(rollbackKey));
    // A new store read from the file proves the removal was written out, not only dropped in
    // memory.
    QVERIFY(!platform::SettingsUserDefaults(defaultsFile).contains(rollbackKey));
}

void NetworkConfigLabTest::helperRunsChangesUntilLocked()
{
    // The helper as pkexec would start it, here launched directly (we are
    // root), running the stand-in of a root-owned layout.
    QTemporaryDir installed;
    QVERIFY(installed.isValid());
    QVERIFY(buildInstalledLayout(installed.path()));
    // These tell the helper which networksetup to run and under which root its files must sit.
    qputenv("SONVALE_TEST_STANDIN", (installed.path() + QStringLiteral("/usr/sbin/networksetup")).toLocal8Bit());
    qputenv("SONVALE_TEST_TRUSTED_FROM", installed.path().toLocal8Bit());
    auto helper = std::make_shared<authorization::HelperAuthorization>(
        QStringLiteral(SONVALE_TEST_HELPER), QStringList{QStringLiteral("/usr/bin/env")}, QString());
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    NetworkConfigurator c(platform::defaultToolRunner(), defaults, helper);
    // Building the configurator starts no helper; the first privileged change does.
    QCOMPARE(helperProcesses(), 0);

    c.apply(proposalFor(c, QStringLiteral("192.0.2.30")));
    QTRY_VERIFY_WITH_TIMEOUT(!c.isWorking(), 30000);
    QCOMPARE(c.statusMessage(), QStringLiteral("Static IP applied to Ethernet. Previous settings are ready to restore."));
    QVERIFY(c.isNetworkChangesAuthorized());
    QCOMPARE(helperProcesses(), 1);

    c.applyDHCP(*c.selectedService());
    QTRY_VERIFY_WITH_TIMEOUT(!c.isWorking(), 30000);
    QCOMPARE(c.statusMessage(), QStringLiteral("DHCP applied to Ethernet. Previous settings are ready to restore."));
    QCOMPARE(helperProcesses(), 1); // the same helper, no second start

    // The helper refuses anything but a checked change of a listed service,
    // and the link stays exactly as it was.
    c.lockNetworkChanges();
    QCOMPARE(helperProcesses(), 0);
    // Run directly, without the helper, to put the link in a known manual state; the addresses and
    // routes read next are the baseline for every refusal below.
    const platform::ToolResult manual = platform::defaultToolRunner()->run(
        QStringLiteral("/usr/sbin/networksetup"), {"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"});
    QVERIFY2(manual.succeeded(), manual.standardError.constData());
    const QString addresses = kernelAddresses();
    const QString routes = kernelRoutes();
    authorization::AuthorizationRef ref = nullptr;
    // A reference and rights obtained outside the configurator, so the bad commands reach a newly
    // started helper.
    QCOMPARE(helper->create(0, &ref), 0);
    QCOMPARE(helper->copyRights(ref, authorization::kAdminRightName, 0x13), 0);
    // The cases are a DNS value that is itself a flag, an unlisted service, a command outside the
    // allowed set, a zero mask, loopback, all-zero, multicast and network addresses, a router
    // equal to the address, a router outside the /24, and a leading zero.
    for (const QStringList &bad : QList<QStringList>{{"-setdnsservers", "Ethernet", "-getinfo"},
                                                     {"-setdhcp", "Nope"},
                                                     {"-setv6off", "Ethernet"},
                                                     {"-setmanual", "Ethernet", "192.0.2.30", "0.0.0.0", "0.0.0.0"},
                                                     {"-setmanual", "Ethernet", "127.0.0.5", "255.0.0.0", "0.0.0.0"},
                                                     {"-setmanual", "Ethernet", "0.0.0.0", "255.255.255.255", "0.0.0.0"},
                                                     {"-setmanual", "Ethernet", "224.0.0.5", "255.255.255.0", "0.0.0.0"},
                                                     {"-setmanual", "Ethernet", "192.0.2.0", "255.255.255.0", "0.0.0.0"},
                                                     {"-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0", "192.0.2.30"},
                                                     {"-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0", "198.51.100.1"},
                                                     {"-setmanual", "Ethernet", "192.0.2.010", "255.255.255.0", "0.0.0.0"}}) {
        const auto error = NetworkConfigurator::runPrivileged({bad}, {ref});
        QVERIFY2(error, qPrintable(bad.join(u' ')));
        QCOMPARE(error->kind, ConfigurationError::Kind::authorization);
        QVERIFY(error->text.contains(QStringLiteral("(authorization status -60031)")));
    }
    QCOMPARE(kernelAddresses(), addresses);
    QCOMPARE(kernelRoutes(), routes);
    // Refusals leave the helper running; only locking or the over-long line below end it.
    QCOMPARE(helperProcesses(), 1);

    // A stand-in someone else could have changed is never run.
    QFile::setPermissions(installed.path() + QStringLiteral("/usr/sbin/networksetup"), QFile::Permissions(0x7775));
    // With the networksetup file's flags changed, even a listed command on a listed service comes
    // back as an error.
    QVERIFY(NetworkConfigurator::runPrivileged({{"-setdhcp", "Ethernet"}}, {ref}));
    // Restored first, so when /usr is tried only the folder differs.
    QFile::setPermissions(installed.path() + QStringLiteral("/usr/sbin/networksetup"), QFile::Permissions(0x7755));
    QVERIFY(QFile::setPermissions(installed.path() + QStringLiteral("/usr"), QFile::Permissions(0x7777)));
    QVERIFY(NetworkConfigurator::runPrivileged({{"-setdhcp", "Ethernet"}}, {ref}));
    QFile::setPermissions(installed.path() + QStringLiteral("/usr"), QFile::Permissions(0x7755));
    QCOMPARE(kernelAddresses(), addresses);
    QCOMPARE(kernelRoutes(), routes);

    // An over-long line ends the helper; the rights are gone.
    QVERIFY(NetworkConfigurator::runPrivileged({{"-setdnsservers", "Ethernet", QString(100000, u'1')}}, {ref}));
    // The over-long argument ends the helper process itself.
    QCOMPARE(helperProcesses(), 0);
    QVERIFY(NetworkConfigurator::runPrivileged({{"-setdhcp", "Ethernet"}}, {ref}));
    // free still reports success after the helper behind the reference has ended.
    QCOMPARE(helper->free(ref, 8), 0);
    QCOMPARE(kernelAddresses(), addresses);
}

SONVALE_NET_TEST_MAIN(NetworkConfigLabTest)
#include "tst_network_config_lab.moc"
