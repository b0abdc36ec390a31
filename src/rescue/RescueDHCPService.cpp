/*
 * Carries out a rescue start and stop as chains of steps on a single-thread pool, handing each
 * step's result to a continuation on the GUI thread. A start prepares the run (forwarding state,
 * name servers, leases, the previous Ethernet snapshot, files and configuration). It then stores a
 * provisional record and runs the privileged start script, verifying the server process or rolling
 * back. finishStart publishes the session. A stop runs the stop script, reads the settings back to
 * confirm them, and only then clears the record. The record lives in the user defaults under
 * sessionKey, and restoreSavedSession picks it up again at construction. m_step and m_pendingThen
 * ensure each continuation runs exactly once, whether a watcher or waitForOperation reaches it
 * first.
 */
#include "rescue/RescueDHCPService.h"

#include "platform/Ipv4.h"
#include "rescue/RescueConfiguration.h"
#include "rescue/RescueFiles.h"
#include "rescue/RescueScripts.h"
#include "rescue/RescueSessionCheck.h"

#include <QFutureWatcher>
#include <QSignalBlocker>
#include <QtConcurrent>

namespace {

QString failureText(const RescueDHCPError &error)
{
    return error.description();
}

// "Manual · 192.0.2.9" or "DHCP", as the settings are compared after a stop.
QString settingsText(const NetworkSnapshot &snapshot)
{
    // Only manual mode shows an address; any other mode shows just its raw name.
    const QString mode = NetworkSnapshot::rawValue(snapshot.mode);
    if (snapshot.mode != NetworkSnapshot::Mode::manual)
        return mode;
    return mode + QStringLiteral(" · ") + (snapshot.address.isEmpty() ? QStringLiteral("no address") : snapshot.address);
}

bool sameAddress(const QString &a, const QString &b)
{
    const auto first = platform::ipv4::rescueValue(a);
    // When the first text parses, the numeric values are compared, so two ways of writing the same
    // quad match; if the second text does not parse, the comparison fails. Text equality is used
    // only when the first text does not parse.
    return first ? first == platform::ipv4::rescueValue(b) : a == b;
}

} // namespace

// What a start read and made before anything changes.
struct RescueDHCPService::Prepared {
    // When set, the start stops before anything on the system has changed and before any record is
    // stored.
    std::optional<QString> error;
    int forwarding = 0;
    QStringList dnsServers;
    QMap<QString, QDateTime> leaseExpiries;
    NetworkSnapshot previous;
    RescueFiles files;
    QByteArray configuration;
};

// How the start script, and a rollback after it, ended.
struct RescueDHCPService::Launched {
    // rollbackFailure is set only together with failure; processID is set only on success.
    std::optional<QString> failure;
    std::optional<QString> rollbackFailure;
    qint32 processID = 0;
};

struct RescueDHCPService::Stopped {
    std::optional<QString> failure;
};

RescueDHCPService::RescueDHCPService(std::shared_ptr<platform::ToolRunner> tools,
                                     std::shared_ptr<platform::FieldLinks> links,
                                     std::shared_ptr<platform::UserDefaults> defaults, QString sessionsFolder,
                                     std::shared_ptr<const RescueLeaseReader> leases,
                                     std::shared_ptr<platform::KeepAwake> keepAwake, QObject *parent)
    : QObject(parent),
      m_links(links),
      m_defaults(std::move(defaults)),
      m_sessionsFolder(std::move(sessionsFolder)),
      m_leases(std::move(leases)),
      m_keepAwake(keepAwake ? std::move(keepAwake) : platform::noKeepAwake()),
      m_runner(std::make_shared<RescueCommandRunner>(std::move(tools), std::move(links)))
{
    // One operation at a time; the thread ends when idle.
    m_pool.setMaxThreadCount(1);
    // This runs in the constructor, so a record from an earlier run is in m_session before any
    // proposal; proposal() then returns none until that session is stopped.
    restoreSavedSession();
}

RescueDHCPService::~RescueDHCPService()
{
    // Quitting lets a running start or stop finish, so its record is stored
    // or removed as it would have been; nobody is told any more.
    const QSignalBlocker quiet(this);
    // Signals are blocked, but the continuations still run, so defaults are saved or removed just
    // as they would be during normal operation.
    waitForOperation();
}

std::optional<RescueDHCPProposal> RescueDHCPService::proposal(const std::optional<NetworkService> &service,
                                                              const QString &serverAddress, const QString &subnetMask,
                                                              const QString &rangeStart, const QString &rangeEnd,
                                                              int leaseHours,
                                                              const std::optional<RescueSharingPlan> &sharing) const
{
    return rescueProposal(m_session.has_value(), service, serverAddress, subnetMask, rangeStart, rangeEnd, leaseHours,
                          sharing, *m_links);
}

// --- start ------------------------------------------------------------------

void RescueDHCPService::start(const RescueDHCPProposal &proposal)
{
    // A start is ignored both while a session exists and while any step is running, so only one
    // step chain is ever outstanding.
    if (m_session || m_isWorking)
        return;
    setWorking(true);
    setStatusMessage(std::nullopt);
    setErrorMessage(std::nullopt);

    // Copies are captured so that the worker lambda never touches this object off the GUI thread.
    const auto runner = m_runner;
    const auto leases = m_leases;
    const QString folder = m_sessionsFolder;
    runStep<Prepared>(
        [runner, leases, folder, proposal] {
            Prepared prepared;
            const RescueResult<int> forwarding = runner->currentForwarding();
            if (!forwarding.ok()) {
                prepared.error = failureText(forwarding.error);
                return prepared;
            }
            prepared.forwarding = *forwarding.value;
            // Name servers are read only when sharing; otherwise the list stays empty, and the
            // configuration omits them anyway.
            if (proposal.sharing)
                prepared.dnsServers = runner->dnsServers(proposal.sharing->device);
            prepared.leaseExpiries = leases->leaseExpiries();
            const RescueResult<NetworkSnapshot> previous = runner->readSnapshot(proposal.service.name);
            if (!previous.ok()) {
                prepared.error = failureText(previous.error);
                return prepared;
            }
            prepared.previous = *previous.value;
            const QString &address = prepared.previous.address;
            // A DHCP address outside 169.254 means another DHCP server is answering on this link,
            // so the start is refused; a self-assigned address is allowed.
            if (prepared.previous.mode == NetworkSnapshot::Mode::dhcp && !address.isEmpty()
                && !address.startsWith(QStringLiteral("169.254."))) {
                prepared.error = QStringLiteral("This Ethernet connection already received ") + address
                    + QStringLiteral(" by DHCP. Disconnect it from the existing network and connect directly to the "
                                     "device.");
                return prepared;
            }
            // Files and configuration are made only after every check has passed.
            prepared.files = RescueFiles::make(folder);
            prepared.configuration = rescueConfiguration(proposal, prepared.dnsServers);
            return prepared;
        },
        [this, proposal](const Prepared &prepared) {
            if (prepared.error) {
                setErrorMessage(prepared.error);
                setWorking(false);
                return;
            }
            // isWorking stays true from here through launch until finishStart clears it.
            launch(proposal, prepared);
        });
}

RescueDHCPSession RescueDHCPService::makeSession(const RescueDHCPProposal &proposal, const NetworkSnapshot &previous,
                                                int previousForwarding, const QStringList &dnsServers,
                                                const QMap<QString, QDateTime> &leaseExpiries, const RescueFiles &files,
                                                qint32 processID)
{
    RescueDHCPSession session;
    session.service = proposal.service.name;
    session.device = proposal.service.device;
    session.serverAddress = proposal.serverAddress;
    session.subnetMask = proposal.subnetMask;
    session.rangeStart = proposal.rangeStart;
    session.rangeEnd = proposal.rangeEnd;
    session.previous = previous;
    session.processID = processID;
    session.configurationPath = files.configuration;
    session.pidPath = files.pid;
    session.startedAt = QDateTime::currentDateTimeUtc();
    // Forwarding state, name servers and the pf token are recorded only when sharing; otherwise
    // they are dropped.
    if (proposal.sharing)
        session.sharing = RescueSharingSession{proposal.sharing->device, proposal.sharing->networkName, dnsServers,
                                               previousForwarding, files.pfToken};
    session.leaseExpiriesAtStart = leaseExpiries;
    return session;
}

void RescueDHCPService::launch(const RescueDHCPProposal &proposal, const Prepared &prepared)
{
    // Stored before anything changes, so a crash during the start still
    // leaves a record to restore Ethernet from; it names no process yet.
    const bool provisionalStored = save(makeSession(proposal, prepared.previous, prepared.forwarding,
                                                   prepared.dnsServers, prepared.leaseExpiries, prepared.files, 0));

    const auto runner = m_runner;
    const QString folder = m_sessionsFolder;
    runStep<Launched>(
        [runner, folder, proposal, prepared] {
            Launched launched;
            const QString device = proposal.service.device;
            RescueFailure failure = runner->runPrivileged(
                RescueScripts::startCommand(proposal, prepared.files, folder, prepared.configuration));
            if (!failure) {
                // A start counts as successful only if the pid file reads back and the process
                // matches both the configuration file and the device.
                const RescueResult<qint32> pid = RescueCommandRunner::readProcessID(prepared.files.pid);
                if (!pid.ok())
                    failure = pid.error;
                else if (!runner->isExpectedProcess(*pid.value, prepared.files.configuration, device))
                    failure = RescueDHCPError{unverified};
                else
                    launched.processID = *pid.value;
            }
            if (!failure)
                return launched;
            launched.failure = failureText(*failure);
            // The previous forwarding state is passed only when sharing, since only then did the
            // start change it.
            const RescueFailure rollback =
                runner->restoreNetwork(prepared.previous, prepared.files, device,
                                       proposal.sharing ? std::optional<int>(prepared.forwarding) : std::nullopt);
            if (rollback)
                launched.rollbackFailure = failureText(*rollback);
            return launched;
        },
        [this, proposal, prepared, provisionalStored](const Launched &launched) {
            finishStart(proposal, prepared, provisionalStored, launched);
        });
}

void RescueDHCPService::finishStart(const RescueDHCPProposal &proposal, const Prepared &prepared,
                                    bool provisionalStored, const Launched &launched)
{
    if (launched.failure) {
        // If the rollback failed, the provisional record is kept on purpose, so nothing is
        // removed.
        if (launched.rollbackFailure) {
            // The provisional record stays: the next launch offers to
            // restore Ethernet from it.
            setErrorMessage(notRestoredLead + *launched.rollbackFailure);
        } else {
            // The record is removed only when it was stored and the rollback succeeded.
            if (provisionalStored)
                m_defaults->remove(sessionKey);
            setErrorMessage(*launched.failure + restoredSuffix);
        }
        setWorking(false);
        return;
    }
    // The session is rebuilt with the real process ID; saving it under the same key overwrites the
    // provisional record, and startedAt is taken anew.
    const RescueDHCPSession session = makeSession(proposal, prepared.previous, prepared.forwarding,
                                                 prepared.dnsServers, prepared.leaseExpiries, prepared.files,
                                                 launched.processID);
    setSession(session);
    const bool saved = save(session);
    // This must follow setSession, because updateSleepActivity decides from m_session.
    updateSleepActivity();
    if (proposal.sharing)
        setStatusMessage(QStringLiteral("Device Rescue is running on ") + session.service
                         + QStringLiteral(" and sharing internet from Wi-Fi “") + proposal.sharing->networkName
                         + QStringLiteral("”."));
    else
        setStatusMessage(QStringLiteral("Device Rescue is running on ") + session.service
                         + QStringLiteral(". Connect the device and allow it to request an address."));
    // A session that runs but could not be saved shows both the status and this error.
    if (!saved)
        setErrorMessage(notSaved);
    setWorking(false);
}

// --- stop -------------------------------------------------------------------

void RescueDHCPService::stopAndRestore()
{
    if (!m_session || m_isWorking)
        return;
    setWorking(true);
    setStatusMessage(std::nullopt);
    setErrorMessage(std::nullopt);

    // A copy is taken so the worker does not read m_session while the GUI thread may change it.
    const RescueDHCPSession session = *m_session;
    const auto runner = m_runner;
    const QString folder = m_sessionsFolder;
    runStep<Stopped>(
        [runner, folder, session] {
            Stopped stopped;
            if (const RescueFailure failure = runner->stopAndRestore(session, folder)) {
                stopped.failure = failureText(*failure);
                return stopped;
            }
            // The script's status alone is not trusted: the record goes only
            // once the settings read back as they were.
            const RescueResult<NetworkSnapshot> now = runner->readSnapshot(session.service);
            if (!now.ok()) {
                stopped.failure = QStringLiteral("Device Rescue could not confirm that Ethernet was restored: ")
                    + failureText(now.error);
                return stopped;
            }
            const NetworkSnapshot &was = session.previous;
            // In any mode other than manual, only the mode is compared; a manual mode must also
            // match its address through sameAddress.
            const bool restored = now.value->mode == was.mode
                && (was.mode != NetworkSnapshot::Mode::manual || sameAddress(now.value->address, was.address));
            if (!restored)
                stopped.failure = QStringLiteral("Ethernet did not return to its saved settings: it is %1 now, not "
                                                 "%2. Stop & Restore Ethernet again to retry.")
                                      .arg(settingsText(*now.value), settingsText(was));
            return stopped;
        },
        [this, session](const Stopped &stopped) { finishStop(session, stopped); });
}

void RescueDHCPService::finishStop(const RescueDHCPSession &stopped, const Stopped &outcome)
{
    // On failure the session and its stored record both stay, so the user can press stop again.
    if (outcome.failure) {
        setErrorMessage(outcome.failure);
        setWorking(false);
        return;
    }
    setSession(std::nullopt);
    m_defaults->remove(sessionKey);
    // The stop script removed the configuration and pid files (they are root's).
    updateSleepActivity();
    setStatusMessage(stopped.sharing
                         ? QStringLiteral("Device Rescue and internet sharing stopped, and the previous Ethernet "
                                          "settings were restored.")
                         : QStringLiteral("Device Rescue stopped and the previous Ethernet settings were restored."));
    setWorking(false);
}

// --- stored session -----------------------------------------------------------

void RescueDHCPService::restoreSavedSession()
{
    const QVariant stored = m_defaults->value(sessionKey);
    if (!stored.isValid())
        return;
    // The stored value may come back as bytes or as a string; a string is re-encoded as UTF-8
    // before decoding.
    const QByteArray bytes =
        stored.typeId() == QMetaType::QByteArray ? stored.toByteArray() : stored.toString().toUtf8();
    std::optional<RescueDHCPSession> record = decodeSession(bytes);
    // A record that does not decode, or that could not safely drive a stop
    // script, is treated as absent and left where it is.
    if (!record || rescueSessionProblem(*record, m_sessionsFolder))
        return;
    // Pid 0 marks a provisional record.
    if (record->processID == 0) {
        // A provisional record: the start was cut short after it was stored.
        // Its server, if it got that far, wrote the pid file.
        const RescueResult<qint32> pid = RescueCommandRunner::readProcessID(record->pidPath);
        if (pid.ok()) {
            record->processID = *pid.value;
            // The save result is ignored; the in-memory record carries the pid either way.
            save(*record);
        }
    }
    setSession(record);
    updateSleepActivity();
    // If the process does not match (including pid 0 when no pid file could be read), the session
    // is still loaded so that stop can restore Ethernet, and only a warning is shown.
    if (!m_runner->isExpectedProcess(record->processID, record->configurationPath, record->device))
        setErrorMessage(uncleanShutdown);
}

bool RescueDHCPService::save(const RescueDHCPSession &session)
{
    return m_defaults->setValue(sessionKey, encodeSession(session));
}

void RescueDHCPService::updateSleepActivity()
{
    // The machine is kept awake only while a session shares internet; when the state already
    // matches, nothing happens, so no second token is started and no signal is emitted.
    const bool wanted = m_session && m_session->sharing;
    if (wanted == (m_sleepActivity != nullptr))
        return;
    if (wanted)
        m_sleepActivity = m_keepAwake->begin(sleepReason);
    else
        m_sleepActivity.reset();
    emit isKeepingAwakeChanged();
}

// --- worker steps -------------------------------------------------------------

template <typename Result>
void RescueDHCPService::runStep(std::function<Result()> work, std::function<void(const Result &)> then)
{
    // Each call replaces the pending work and continuation; the guards in start and stop ensure no
    // earlier step is still pending.
    const quint64 step = ++m_step;
    const QFuture<Result> future = QtConcurrent::run(&m_pool, std::move(work));
    m_pendingWork = QFuture<void>(future);
    // The continuation reads the result from the future, so the same call works from the watcher
    // and from waitForOperation.
    m_pendingThen = [future, then = std::move(then)] { then(future.result()); };
    auto *watcher = new QFutureWatcher<Result>(this);
    // The watcher is parented to this object and connected before setFuture, so a future that
    // finishes immediately still delivers finished.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, step] {
        watcher->deleteLater();
        finishStep(step);
    });
    watcher->setFuture(future);
}

void RescueDHCPService::finishStep(quint64 step)
{
    // A step already finished by waitForOperation() is not finished twice.
    if (step != m_step || !m_pendingThen)
        return;
    // The continuation is taken out and cleared before it runs, because it may call runStep, as
    // launch does, and set a new m_pendingThen that clearing afterwards would wipe out.
    const std::function<void()> then = std::move(m_pendingThen);
    m_pendingThen = nullptr;
    then();
}

void RescueDHCPService::waitForOperation()
{
    // This loops because a continuation can start the next step, so the wait covers a whole start
    // chain; the old watcher then fires with an outdated step number and is ignored.
    while (m_pendingThen) {
        m_pendingWork.waitForFinished();
        finishStep(m_step);
    }
}

// --- published values ---------------------------------------------------------

void RescueDHCPService::setSession(const std::optional<RescueDHCPSession> &session)
{
    // Each setter emits its signal only on a real change, so repeated calls do not notify twice.
    if (session == m_session)
        return;
    m_session = session;
    emit sessionChanged();
}

void RescueDHCPService::setWorking(bool working)
{
    if (working == m_isWorking)
        return;
    m_isWorking = working;
    emit isWorkingChanged();
}

void RescueDHCPService::setStatusMessage(const std::optional<QString> &message)
{
    if (message == m_statusMessage)
        return;
    m_statusMessage = message;
    emit statusMessageChanged();
}

void RescueDHCPService::setErrorMessage(const std::optional<QString> &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}
