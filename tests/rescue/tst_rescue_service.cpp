// The Device Rescue service over a machine kept in memory: the order in which
// a start and a stop publish, the stored record (provisional, then final),
// rollbacks and their messages, the guards, the read-back after a stop, the
// restore at launch and the keep-awake token.

#include "FakePlatform.h"
#include "FakeProbes.h"
#include "FakeRescue.h"
#include "FakeRescueHost.h"
#include "MemoryUserDefaults.h"

#include "rescue/RescueCommandRunner.h"
#include "rescue/RescueDHCPService.h"
#include "rescue/RescueFiles.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

// Expected status after a start with sharing; the quoted network name is the one proposal(true)
// puts in its sharing plan.
const QString kRunningShared = QStringLiteral("Device Rescue is running on Ethernet and sharing internet from Wi-Fi “Venue Wi-Fi”.");
// Expected status after a start without a sharing plan, as checked by startWithoutSharing and
// unsavedSessionWarnsAndRuns.
const QString kRunning = QStringLiteral("Device Rescue is running on Ethernet. Connect the device and allow it to request an address.");
// Expected status after a successful stop of a session that shared internet; stopRestores picks
// between this one and kStopped by the row's sharing flag.
const QString kStoppedShared =
    QStringLiteral("Device Rescue and internet sharing stopped, and the previous Ethernet settings were restored.");
// Expected status after a successful stop of a session that did not share.
const QString kStopped = QStringLiteral("Device Rescue stopped and the previous Ethernet settings were restored.");

} // namespace

// Every fake is rebuilt in init(), and each test makes its services through makeService on those
// fakes. Calling makeService a second time on the same fakes acts as a relaunch: the new service
// finds the record left in m_defaults and the processes still held by m_host.
class RescueServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void startPublishesInOrderAndStores();
    void startWithoutSharing();
    void acceptedSettings_data();
    void acceptedSettings();
    void refusedBeforeAnythingChanges_data();
    void refusedBeforeAnythingChanges();
    void failedStartRollsBack_data();
    void failedStartRollsBack();
    void failedRollbackKeepsTheProvisionalRecord();
    void guards();
    void stopRestores_data();
    void stopRestores();
    void failedStopKeepsTheSession();
    void stopReadsTheSettingsBack();
    void unsavedSessionWarnsAndRuns();
    void restoreAtLaunch_data();
    void restoreAtLaunch();
    void provisionalRecordIsCompletedFromItsPidFile();
    void provisionalRecordWithoutServerStops();
    void quittingWaitsForTheRunningStart();

private:
    // Builds a service on this test's current fakes and sessions folder; several services made in
    // one test share all their state.
    std::unique_ptr<RescueDHCPService> makeService();
    RescueDHCPProposal proposal(bool sharing) const;
    // Starts and waits until the start has finished.
    void startAndWait(RescueDHCPService &service, const RescueDHCPProposal &proposal);
    // Asks for a stop and spins the event loop until the service is idle again.
    void stopAndWait(RescueDHCPService &service);
    // The record the service keeps in the user defaults, decoded, or nullopt when the key is
    // absent.
    std::optional<RescueDHCPSession> stored() const;

    // Fake machine: its network services, forwarding flag, scripts run, processes and queued
    // outcomes, all inspected by the tests.
    std::shared_ptr<fakes::FakeRescueHost> m_host;
    std::shared_ptr<fakes::FakeFieldLinks> m_links;
    std::shared_ptr<fakes::MemoryUserDefaults> m_defaults;
    // Counts the keep-awake tokens held and the reasons they were taken for.
    std::shared_ptr<fakes::FakeKeepAwake> m_keepAwake;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Folder the service is given for its session files; it lies inside m_folder.
    QString m_sessions;
};

// QtTest calls this before every test function and every data row, so no test sees another's host,
// defaults or files.
void RescueServiceTest::init()
{
    m_host = std::make_shared<fakes::FakeRescueHost>();
    m_host->services = {{QStringLiteral("Ethernet"), QStringLiteral("en5"), QStringLiteral("Manual Configuration"),
                         QStringLiteral("192.0.2.9"), QStringLiteral("255.255.255.0"), QString()},
                        {QStringLiteral("Wi-Fi"), QStringLiteral("en0"), QStringLiteral("DHCP Configuration"),
                         QStringLiteral("198.51.100.10"), QStringLiteral("255.255.255.0"), QString()}};
    m_host->scutilDns = "DNS configuration\n\nresolver #1\n  nameserver[0] : 198.51.100.53\n  if_index : 2 (en0)\n";
    m_links = std::make_shared<fakes::FakeFieldLinks>();
    // Reports en0 as a Wi-Fi link; en0 is the sharing device in proposal(true).
    m_links->kinds.insert(QStringLiteral("en0"), platform::FieldLinks::Kind::wifi);
    m_defaults = std::make_shared<fakes::MemoryUserDefaults>();
    m_keepAwake = std::make_shared<fakes::FakeKeepAwake>();
    // Each test gets a fresh temporary directory; the previous one is removed when this unique_ptr
    // is replaced.
    m_folder = std::make_unique<QTemporaryDir>();
    m_sessions = m_folder->filePath(QStringLiteral("device-rescue"));
}

std::unique_ptr<RescueDHCPService> RescueServiceTest::makeService()
{
    // The lease reader looks for dhcpd_leases in the empty temporary folder and probes hosts
    // through a fake TCP connector, so no real socket is opened.
    auto reader = std::make_shared<RescueLeaseReader>(m_folder->filePath(QStringLiteral("dhcpd_leases")),
                                                      std::make_shared<SocketProbe>(std::make_shared<fakes::FakeTcpConnector>()),
                                                      std::make_shared<VendorDatabase>());
    // The service gets the same shared host, links, defaults and keep-awake objects every time, so
    // a record, a running process or a held token outlives the service that made it.
    return std::make_unique<RescueDHCPService>(m_host, m_links, m_defaults, m_sessions, reader, m_keepAwake);
}

RescueDHCPProposal RescueServiceTest::proposal(bool sharing) const
{
    // No plan means no internet sharing; start then runs no pfctl and takes no keep-awake token.
    std::optional<RescueSharingPlan> plan;
    if (sharing)
        plan = RescueSharingPlan{QStringLiteral("en0"), QStringLiteral("Venue Wi-Fi"), QStringLiteral("198.51.100.10"),
                                 QStringLiteral("255.255.255.0")};
    const auto made = rescueProposal(false, NetworkService{QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5")},
                                     QStringLiteral("192.168.50.1"), QStringLiteral("255.255.255.0"),
                                     QStringLiteral("192.168.50.100"), QStringLiteral("192.168.50.200"), 1, plan, *m_links);
    // The arguments above are fixed, so a failed proposal means the fakes set up in init have
    // changed.
    Q_ASSERT(made);
    return *made;
}

void RescueServiceTest::startAndWait(RescueDHCPService &service, const RescueDHCPProposal &proposal)
{
    // start returns at once and does its work off this thread. QTRY_VERIFY processes events while
    // it polls, so the queued signals and the final idle state arrive within its timeout.
    service.start(proposal);
    QTRY_VERIFY(!service.isWorking());
}

void RescueServiceTest::stopAndWait(RescueDHCPService &service)
{
    service.stopAndRestore();
    QTRY_VERIFY(!service.isWorking());
}

std::optional<RescueDHCPSession> RescueServiceTest::stored() const
{
    // The record is raw bytes under sessionKey; tests also write bytes there themselves to act out
    // a relaunch.
    const QVariant value = m_defaults->value(RescueDHCPService::sessionKey);
    if (!value.isValid())
        return std::nullopt;
    return decodeSession(value.toByteArray());
}

void RescueServiceTest::startPublishesInOrderAndStores()
{
    // Forwarding is off before the start, so the session must record 0 as the value to restore.
    m_host->forwarding = 0;
    auto service = makeService();
    QStringList published;
    // Makes a slot that appends the given name; published is captured by reference and the name by
    // value, so every connection logs into the same list.
    auto record = [&](const char *name) { return [&published, name] { published << QLatin1String(name); }; };
    // Logs the new state of isWorking, so the list shows the working → idle bracket around the
    // other signals.
    connect(service.get(), &RescueDHCPService::isWorkingChanged, this,
            [&] { published << (service->isWorking() ? "working" : "idle"); });
    connect(service.get(), &RescueDHCPService::sessionChanged, this, record("session"));
    connect(service.get(), &RescueDHCPService::isKeepingAwakeChanged, this, record("awake"));
    connect(service.get(), &RescueDHCPService::statusMessageChanged, this, record("status"));
    connect(service.get(), &RescueDHCPService::errorMessageChanged, this, record("error"));
    // The record is stored before the administrator script changes anything.
    std::optional<RescueDHCPSession> duringScript;
    // The fake host calls this while the privileged script runs, capturing the provisional record
    // as it stood before anything on the machine changed.
    m_host->onPrivileged = [&](const QString &) { duringScript = stored(); };

    // Lower bound for session.startedAt, taken before start so a slow run cannot fail the check.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    service->start(proposal(true));
    QVERIFY(service->isWorking()); // the work runs off this thread
    QTRY_VERIFY(!service->isWorking());
    // Observers see the session, the keep-awake change and the status before isWorking clears;
    // "error" never appears because a clean start leaves errorMessage unchanged.
    QCOMPARE(published, (QStringList{"working", "session", "awake", "status", "idle"}));
    QCOMPARE(service->statusMessage(), std::optional<QString>(kRunningShared));
    QCOMPARE(service->errorMessage(), std::nullopt);

    QVERIFY(duringScript);
    // The provisional record has no server pid yet; the final one below carries 4321 read back
    // after the script.
    QCOMPARE(duringScript->processID, 0);
    const RescueDHCPSession &session = *service->session();
    QCOMPARE(session.service, QStringLiteral("Ethernet"));
    QCOMPARE(session.device, QStringLiteral("en5"));
    QCOMPARE(session.processID, 4321);
    // The previous settings are Ethernet's manual address from init, read before the script
    // changes it.
    const NetworkSnapshot previous{QStringLiteral("Ethernet"), NetworkSnapshot::Mode::manual, QStringLiteral("192.0.2.9"),
                                   QStringLiteral("255.255.255.0"), QString(), {}};
    QCOMPARE(session.previous, previous);
    QVERIFY(session.startedAt >= before);
    QVERIFY(session.sharing);
    QCOMPARE(session.sharing->dnsServers, (QStringList{"198.51.100.53", "1.1.1.1", "8.8.8.8"}));
    QCOMPARE(session.sharing->previousForwarding, 0);
    QCOMPARE(session.sharing->networkName, QStringLiteral("Venue Wi-Fi"));
    // The leases file does not exist in the fresh folder, so the start snapshot of lease expiries
    // is present but empty.
    QVERIFY(session.leaseExpiriesAtStart && session.leaseExpiriesAtStart->isEmpty());
    // RescueFiles::of derives every file path from the session and the sessions folder; the pf
    // token path stored in the session must match that derivation.
    const auto files = RescueFiles::of(session, m_sessions);
    QVERIFY(files);
    QCOMPARE(session.sharing->pfTokenPath, files->pfToken);
    // The provisional and final records point at the same configuration file, so a relaunch from
    // either one finds it.
    QCOMPARE(duringScript->configurationPath, session.configurationPath);
    QCOMPARE(stored(), std::optional<RescueDHCPSession>(session));
    QCOMPARE(m_keepAwake->heldCount(), 1);
    QCOMPARE(m_keepAwake->reasons, QStringList{RescueDHCPService::sleepReason});
    QCOMPARE(m_host->privilegedRuns(), 1);
    QVERIFY(m_host->scripts.first().contains(QStringLiteral("nat on en0 inet from 192.168.50.0/24")));
}

void RescueServiceTest::startWithoutSharing()
{
    auto service = makeService();
    startAndWait(*service, proposal(false));
    QCOMPARE(service->statusMessage(), std::optional<QString>(kRunning));
    QVERIFY(service->session() && !service->session()->sharing);
    // Only sharing keeps the machine awake.
    QCOMPARE(m_keepAwake->heldCount(), 0);
    QVERIFY(!service->isKeepingAwake());
    // Without sharing the start script never touches the packet filter.
    QVERIFY(!m_host->scripts.first().contains(QStringLiteral("pfctl")));
}

void RescueServiceTest::acceptedSettings_data()
{
    // The Ethernet mode line as the host prints it, and its current address; an empty address
    // means none.
    QTest::addColumn<QString>("modeLine");
    QTest::addColumn<QString>("address");
    QTest::newRow("DHCP without an address") << "DHCP Configuration" << "";
    // A 169.254 address is self-assigned, which means no DHCP server answered, so the link is
    // treated as unused.
    QTest::newRow("DHCP with a self-assigned address") << "DHCP Configuration" << "169.254.33.7";
    QTest::newRow("Manual") << "Manual Configuration" << "10.20.30.40";
}

void RescueServiceTest::acceptedSettings()
{
    QFETCH(QString, modeLine);
    QFETCH(QString, address);
    m_host->services[0].modeLine = modeLine;
    m_host->services[0].address = address;
    auto service = makeService();
    startAndWait(*service, proposal(false));
    // On failure, prints the service's error message so the refused row is visible in the log.
    QVERIFY2(service->session(), qPrintable(service->errorMessage().value_or(QString())));
    // The stored previous settings keep the address exactly as read, including the empty one.
    QCOMPARE(service->session()->previous.address, address);
}

void RescueServiceTest::refusedBeforeAnythingChanges_data()
{
    QTest::addColumn<QString>("modeLine");
    QTest::addColumn<QString>("address");
    // When true, the fake host fails to read IP forwarding, and the service reports the sysctl
    // error text.
    QTest::addColumn<bool>("forwardingFails");
    QTest::addColumn<QString>("error");
    QTest::newRow("a lease from a real server")
        << "DHCP Configuration" << "192.0.2.77" << false
        << "This Ethernet connection already received 192.0.2.77 by DHCP. Disconnect it from the existing network and "
           "connect directly to the device.";
    QTest::newRow("neither DHCP nor Manual") << "BOOTP Configuration" << "192.0.2.77" << false
                                             << RescueCommandRunner::unsafeSettings;
    QTest::newRow("forwarding unreadable")
        << "Manual Configuration" << "192.0.2.9" << true
        << "Device Rescue could not read whether IP forwarding is on: sysctl: unknown oid";
}

void RescueServiceTest::refusedBeforeAnythingChanges()
{
    QFETCH(QString, modeLine);
    QFETCH(QString, address);
    QFETCH(bool, forwardingFails);
    QFETCH(QString, error);
    m_host->services[0].modeLine = modeLine;
    m_host->services[0].address = address;
    m_host->forwardingFails = forwardingFails;
    auto service = makeService();
    // Every row uses a sharing proposal, so the forwarding read is attempted; the third row has
    // manual settings that would otherwise pass.
    startAndWait(*service, proposal(true));
    QCOMPARE(service->errorMessage(), std::optional<QString>(error));
    QCOMPARE(service->statusMessage(), std::nullopt);
    QVERIFY(!service->session());
    // Refusal happens before the privileged script: nothing was run, nothing was stored and no
    // token was taken.
    QCOMPARE(m_host->privilegedRuns(), 0);
    QVERIFY(!m_defaults->contains(RescueDHCPService::sessionKey));
    QCOMPARE(m_keepAwake->heldCount(), 0);
}

void RescueServiceTest::failedStartRollsBack_data()
{
    // Outcomes queued on the fake host for its privileged runs, in order.
    QTest::addColumn<QList<fakes::FakeRescueHost::Outcome>>("outcomes");
    QTest::addColumn<bool>("foreignProcess");
    QTest::addColumn<QString>("error");
    using Outcome = fakes::FakeRescueHost::Outcome;
    QTest::newRow("prompt cancelled") << QList<Outcome>{{false, 1, {}}} << false
                                      << "The network change was cancelled. Previous Ethernet settings were restored.";
    QTest::newRow("server died") << QList<Outcome>{{false, 1, "The DHCP server stopped as soon as it started: no\n"}} << false
                                 << "The DHCP server stopped as soon as it started: no Previous Ethernet settings were restored.";
    // No failing outcome is queued here; the failure comes from the process check instead.
    QTest::newRow("another process") << QList<Outcome>{} << true
                                     << "Device Rescue could not verify the DHCP service. Previous Ethernet settings were restored.";
}

void RescueServiceTest::failedStartRollsBack()
{
    QFETCH(QList<fakes::FakeRescueHost::Outcome>, outcomes);
    QFETCH(bool, foreignProcess);
    QFETCH(QString, error);
    m_host->outcomes = outcomes;
    // The pid file names a process that is not our server.
    if (foreignProcess)
        m_host->psOverride = QStringLiteral("/usr/sbin/sshd -D");
    auto service = makeService();
    startAndWait(*service, proposal(true));
    QCOMPARE(service->errorMessage(), std::optional<QString>(error));
    QVERIFY(!service->session());
    // Two privileged runs: the failed start, then the rollback script.
    QCOMPARE(m_host->privilegedRuns(), 2);
    const QString rollback = m_host->scripts.last();
    // The rollback puts back the manual address, mask and router saved before the start, with each
    // argument single-quoted.
    QVERIFY(rollback.contains(QStringLiteral("'-setmanual' 'Ethernet' '192.0.2.9' '255.255.255.0' '0.0.0.0'")));
    // The rollback resets forwarding to the value recorded before the start, which is 0 here.
    QVERIFY(rollback.contains(QStringLiteral("net.inet.ip.forwarding=0")));
    // The provisional record goes with a successful rollback.
    QVERIFY(!m_defaults->contains(RescueDHCPService::sessionKey));
    // The fake host applied the rollback, so Ethernet shows its original address again.
    QCOMPARE(m_host->service(QStringLiteral("Ethernet")).address, QStringLiteral("192.0.2.9"));
    QCOMPARE(m_keepAwake->heldCount(), 0);
}

void RescueServiceTest::failedRollbackKeepsTheProvisionalRecord()
{
    // Both the start script and its rollback fail, so Ethernet is left in an unknown state.
    m_host->outcomes = {{false, 1, {}}, {false, 1, {}}};
    auto service = makeService();
    startAndWait(*service, proposal(false));
    QCOMPARE(service->errorMessage(),
             std::optional<QString>("Device Rescue failed and Ethernet could not be restored automatically: The network change was cancelled."));
    QVERIFY(!service->session());
    // The next launch can still restore Ethernet from it.
    const auto record = stored();
    QVERIFY(record);
    QCOMPARE(record->processID, 0);
    auto relaunched = makeService();
    // A new service on the same defaults loads the provisional record, offers it as the session to
    // stop, and warns of an unclean shutdown.
    QVERIFY(relaunched->session());
    QCOMPARE(relaunched->errorMessage(), std::optional<QString>(RescueDHCPService::uncleanShutdown));
}

void RescueServiceTest::guards()
{
    QSemaphore gate;
    // The fake host blocks inside the privileged run until the gate is released, which holds the
    // service in its working state.
    m_host->gate = &gate;
    auto service = makeService();
    QSignalSpy working(service.get(), &RescueDHCPService::isWorkingChanged);
    service->start(proposal(false));
    QVERIFY(service->isWorking());
    // Wait until the script is actually running before testing the guards.
    QTRY_COMPARE(m_host->privilegedRuns(), 1);
    // While it runs, neither a second start nor a stop does anything.
    service->start(proposal(true));
    service->stopAndRestore();
    // Only the first isWorkingChanged fired; the second start and the stop neither emitted nor
    // queued work.
    QCOMPARE(working.size(), 1);
    // One permit lets the blocked script finish.
    gate.release();
    QTRY_VERIFY(!service->isWorking());
    QVERIFY(service->session());
    // Still one run: the ignored calls did not leave anything queued to run afterwards.
    QCOMPARE(m_host->privilegedRuns(), 1);

    // With a session, a start changes nothing and says nothing.
    const auto status = service->statusMessage();
    working.clear();
    // Spare permits, so that any privileged run started by mistake fails the count below instead
    // of hanging the test.
    gate.release(10);
    service->start(proposal(true));
    QCOMPARE(working.size(), 0);
    QCOMPARE(service->statusMessage(), status);
    QCOMPARE(m_host->privilegedRuns(), 1);
    // And a proposal is never made while it runs.
    QVERIFY(!service->proposal(proposal(false).service, QStringLiteral("192.168.50.1"), QStringLiteral("255.255.255.0"),
                               QStringLiteral("192.168.50.100"), QStringLiteral("192.168.50.200"), 1, std::nullopt));
    // The semaphore is local, so the host must stop pointing at it before the function returns.
    m_host->gate = nullptr;
}

void RescueServiceTest::stopRestores_data()
{
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<QString>("previousMode");
    QTest::newRow("shared, from Manual") << true << "Manual Configuration";
    QTest::newRow("isolated, from DHCP") << false << "DHCP Configuration";
}

void RescueServiceTest::stopRestores()
{
    QFETCH(bool, sharing);
    QFETCH(QString, previousMode);
    m_host->services[0].modeLine = previousMode;
    // A DHCP row must have no address, or the start would be refused as a real lease.
    if (previousMode.startsWith(QStringLiteral("DHCP")))
        m_host->services[0].address.clear();
    auto service = makeService();
    startAndWait(*service, proposal(sharing));
    QVERIFY(service->session());
    // A sharing session turned forwarding on; a stop must bring it back to the recorded 0.
    QCOMPARE(m_host->forwarding, sharing ? 1 : 0);
    QStringList published;
    connect(service.get(), &RescueDHCPService::sessionChanged, this, [&] { published << "session"; });
    connect(service.get(), &RescueDHCPService::isKeepingAwakeChanged, this, [&] { published << "awake"; });
    connect(service.get(), &RescueDHCPService::statusMessageChanged, this, [&] { published << "status"; });
    stopAndWait(*service);
    QCOMPARE(service->errorMessage(), std::nullopt);
    QCOMPARE(service->statusMessage(), std::optional<QString>(sharing ? kStoppedShared : kStopped));
    QVERIFY(!service->session());
    QVERIFY(!m_defaults->contains(RescueDHCPService::sessionKey));
    QCOMPARE(m_keepAwake->heldCount(), 0);
    QCOMPARE(m_host->forwarding, 0);
    QCOMPARE(m_host->service(QStringLiteral("Ethernet")).modeLine, previousMode);
    // The stop ended the DHCP server the fake host was tracking.
    QVERIFY(m_host->processes.isEmpty());
    // Status is published both before and after the session clears; "awake" appears only when
    // sharing had taken a token.
    const QStringList order = sharing ? QStringList{"status", "session", "awake", "status"}
                                      : QStringList{"status", "session", "status"};
    QCOMPARE(published, order);
}

void RescueServiceTest::failedStopKeepsTheSession()
{
    auto service = makeService();
    startAndWait(*service, proposal(true));
    const RescueDHCPSession session = *service->session();
    // The stop script fails with this output; its trailing newline is trimmed in the error
    // message.
    m_host->outcomes = {{false, 1, "Ethernet is not a recognized network service.\n"}};
    stopAndWait(*service);
    QCOMPARE(service->errorMessage(), std::optional<QString>("Ethernet is not a recognized network service."));
    QCOMPARE(service->statusMessage(), std::nullopt);
    // A failed stop keeps the in-memory session, the stored record and the keep-awake token all
    // unchanged.
    QCOMPARE(service->session(), std::optional<RescueDHCPSession>(session));
    QCOMPARE(stored(), std::optional<RescueDHCPSession>(session));
    QCOMPARE(m_keepAwake->heldCount(), 1);
    // A later stop runs the same script again.
    stopAndWait(*service);
    QVERIFY(!service->session());
    // Scripts 1 and 2 are the failed stop and its retry; the retry is built from the same
    // unchanged session, so the two are identical.
    QCOMPARE(m_host->scripts.at(1), m_host->scripts.at(2));
}

void RescueServiceTest::stopReadsTheSettingsBack()
{
    auto service = makeService();
    startAndWait(*service, proposal(false));
    // The script reports success but the settings stay as the rescue left them.
    m_host->ignoreRestore = true;
    stopAndWait(*service);
    QCOMPARE(service->errorMessage(),
             std::optional<QString>("Ethernet did not return to its saved settings: it is Manual · 192.168.50.1 now, not "
                                    "Manual · 192.0.2.9. Stop & Restore Ethernet again to retry."));
    QVERIFY(service->session());
    QVERIFY(stored());
    // Once the host applies restores again, the same stop succeeds and clears the session.
    m_host->ignoreRestore = false;
    stopAndWait(*service);
    QCOMPARE(service->errorMessage(), std::nullopt);
    QVERIFY(!service->session());
}

void RescueServiceTest::unsavedSessionWarnsAndRuns()
{
    // Every write to the defaults now fails, so the session cannot be saved.
    m_defaults->failWrites = true;
    auto service = makeService();
    startAndWait(*service, proposal(false));
    QVERIFY(service->session());
    QCOMPARE(service->statusMessage(), std::optional<QString>(kRunning));
    // The start still runs and reports its status; the failed save is shown as a separate error
    // beside it.
    QCOMPARE(service->errorMessage(), std::optional<QString>(RescueDHCPService::notSaved));
    m_defaults->failWrites = false;
    stopAndWait(*service);
    QVERIFY(!service->session());
    QCOMPARE(service->errorMessage(), std::nullopt);
}

void RescueServiceTest::restoreAtLaunch_data()
{
    QTest::addColumn<QString>("change");
    // Whether the relaunched service loads the record, and whether it also warns of an unclean
    // shutdown.
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("warned");
    QTest::newRow("server still runs") << "" << true << false;
    QTest::newRow("server gone") << "kill" << true << true;
    QTest::newRow("not JSON") << "garbage" << false << false;
    // Each row from here on makes one field of the record invalid, and such a record must not be
    // loaded.
    QTest::newRow("pid file elsewhere") << "pidPath" << false << false;
    QTest::newRow("another service's settings") << "previous" << false << false;
    QTest::newRow("pool not an address") << "rangeEnd" << false << false;
    QTest::newRow("previous address a word") << "address" << false << false;
    QTest::newRow("forwarding 2") << "forwarding" << false << false;
    QTest::newRow("Wi-Fi link with a space") << "wifi" << false << false;
}

void RescueServiceTest::restoreAtLaunch()
{
    QFETCH(QString, change);
    QFETCH(bool, restored);
    QFETCH(bool, warned);
    RescueDHCPSession session;
    {
        // The first service is destroyed without a stop, which leaves its record and its server
        // behind.
        auto first = makeService();
        startAndWait(*first, proposal(true));
        session = *first->session();
        // The app ends without a stop (its record stays).
    }
    // Destroying the service released its keep-awake token; a relaunch that loads the record takes
    // it again.
    QCOMPARE(m_keepAwake->heldCount(), 0);
    RescueDHCPSession edited = session;
    QByteArray bytes;
    if (change == QLatin1String("kill"))
        m_host->processes.clear();
    else if (change == QLatin1String("pidPath"))
        edited.pidPath = QStringLiteral("/etc/cron.daily/x");
    else if (change == QLatin1String("previous"))
        edited.previous.service = QStringLiteral("Wi-Fi");
    else if (change == QLatin1String("rangeEnd"))
        edited.rangeEnd = QStringLiteral("192.168.50.x");
    else if (change == QLatin1String("address"))
        edited.previous.address = QStringLiteral("home");
    else if (change == QLatin1String("forwarding"))
        edited.sharing->previousForwarding = 2;
    else if (change == QLatin1String("wifi"))
        edited.sharing->device = QStringLiteral("en0 x");
    // Every row except "garbage" stores a well-formed encoding, so each rejection comes from the
    // edited field alone.
    bytes = change == QLatin1String("garbage") ? QByteArray("{not json") : encodeSession(edited);
    m_defaults->setValue(RescueDHCPService::sessionKey, bytes);

    auto service = makeService();
    // Only the "server still runs" and "server gone" rows load the record.
    QCOMPARE(service->session().has_value(), restored);
    if (restored)
        QCOMPARE(*service->session(), edited);
    QCOMPARE(service->errorMessage(), warned ? std::optional<QString>(RescueDHCPService::uncleanShutdown) : std::nullopt);
    QCOMPARE(m_keepAwake->heldCount(), restored ? 1 : 0);
    // What does not read is left as it is.
    QCOMPARE(m_defaults->value(RescueDHCPService::sessionKey).toByteArray(), bytes);
    if (restored) {
        // A restored record can be stopped like a live session, and the stop brings back
        // Ethernet's original address.
        stopAndWait(*service);
        QVERIFY(!service->session());
        QCOMPARE(m_host->service(QStringLiteral("Ethernet")).address, QStringLiteral("192.0.2.9"));
        QCOMPARE(m_keepAwake->heldCount(), 0);
    }
}

void RescueServiceTest::provisionalRecordIsCompletedFromItsPidFile()
{
    // The app died while the start script ran; the script went on and
    // started the server.
    std::optional<RescueDHCPSession> provisional;
    // Captures the provisional record while the start script runs, before the final record
    // replaces it.
    m_host->onPrivileged = [&](const QString &) { provisional = stored(); };
    {
        auto first = makeService();
        startAndWait(*first, proposal(false));
    }
    QVERIFY(provisional && provisional->processID == 0);
    // Put back the provisional record as if the app had died mid-script; the server the script
    // started is still running in the fake host.
    m_defaults->setValue(RescueDHCPService::sessionKey, encodeSession(*provisional));

    auto service = makeService();
    QVERIFY(service->session());
    // The relaunch reads the pid file named in the record, finds the server running and completes
    // the record with its pid 4321, without warning.
    QCOMPARE(service->session()->processID, 4321);
    QCOMPARE(service->errorMessage(), std::nullopt);
    // The completed record is also written back to the defaults.
    QCOMPARE(stored()->processID, 4321);
    stopAndWait(*service);
    QVERIFY(m_host->processes.isEmpty());
    QVERIFY(!service->session());
}

void RescueServiceTest::provisionalRecordWithoutServerStops()
{
    // The app died before the server's pid was written.
    std::optional<RescueDHCPSession> provisional;
    // Only the first privileged run, the start, is captured; the stop that follows must not
    // overwrite it.
    m_host->onPrivileged = [&](const QString &) {
        if (!provisional)
            provisional = stored();
    };
    {
        auto first = makeService();
        startAndWait(*first, proposal(true));
        // Starting and then stopping leaves no server; a record with pid 0 now describes a start
        // whose server never got its pid written.
        stopAndWait(*first);
    }
    m_host->onPrivileged = nullptr;
    // Ethernet was left on the rescue address.
    m_host->services[0].address = QStringLiteral("192.168.50.1");
    m_defaults->setValue(RescueDHCPService::sessionKey, encodeSession(*provisional));

    auto service = makeService();
    QVERIFY(service->session());
    QCOMPARE(service->session()->processID, 0);
    // No pid can be confirmed, so the record is loaded with pid 0 and the launch warns of an
    // unclean shutdown.
    QCOMPARE(service->errorMessage(), std::optional<QString>(RescueDHCPService::uncleanShutdown));
    stopAndWait(*service);
    QCOMPARE(service->errorMessage(), std::nullopt);
    QVERIFY(!service->session());
    const QString script = m_host->scripts.last();
    // With no known pid, the stop script reads the pid file itself and acts only if that file
    // exists; %1 is the recorded pid path, filled in twice.
    QVERIFY(script.contains(QStringLiteral("if [ -f '%1' ]; then p=$(/bin/cat '%1')").arg(provisional->pidPath)));
    QCOMPARE(m_host->service(QStringLiteral("Ethernet")).address, QStringLiteral("192.0.2.9"));
}

void RescueServiceTest::quittingWaitsForTheRunningStart()
{
    QSemaphore gate;
    m_host->gate = &gate;
    auto service = makeService();
    service->start(proposal(false));
    // The start script is blocked in the fake host, with only the provisional record stored.
    QTRY_COMPARE(m_host->privilegedRuns(), 1);
    QCOMPARE(stored()->processID, 0);
    // The script finishes a moment after the app is asked to quit.
    std::thread later([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gate.release();
    });
    // Destroying the service blocks until the running start finishes; otherwise the stored record
    // would still carry pid 0.
    service.reset();
    later.join();
    // The start finished and stored its final record.
    QVERIFY(stored());
    QCOMPARE(stored()->processID, 4321);
}

// Runs the tests with a QCoreApplication and no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(RescueServiceTest)
#include "tst_rescue_service.moc"
