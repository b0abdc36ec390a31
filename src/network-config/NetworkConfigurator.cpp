/*
 * Holds the published network-setup state and runs privileged changes to one service at a time.
 * apply, applyDHCP and restorePreviousSettings validate and build setup-tool command lines.
 * perform then queues the change, and ensureAuthorized supplies a reference: it reuses one, shares
 * a prompt already in flight, or acquires one on the pool. A pool task reads the settings, runs
 * the commands and reads the settings back to confirm them. finishChange, back on this object's
 * thread, stores the rollback and updates the snapshot and messages. Running changes count their
 * references, so locking frees a reference only after its change ends.
 */
#include "network-config/NetworkConfigurator.h"

#include "network-config/AuthorizationBridge.h"
#include "network-config/IPv4Validation.h"
#include "network-config/RollbackStore.h"

#include <QMetaObject>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <vector>

using authorization::AuthorizationRef;
using authorization::OSStatus;

namespace {

// Stores a published value and announces it, only when it changes.
template <typename T>
void publish(NetworkConfigurator *owner, T &member, const T &value, void (NetworkConfigurator::*changed)())
{
    // Equality is tested first, so repeated identical values emit nothing: setWorking(true) twice
    // signals isWorkingChanged once.
    if (member == value)
        return;
    member = value;
    emit (owner->*changed)();
}

const QString notAuthorizedSentence = QStringLiteral("macOS did not authorize network changes.");
const QString restoreRefusedSentence = QStringLiteral("The previous network mode could not be restored automatically.");
// Passed instead of servers when the DNS list is empty. applyDHCP's confirmation then expects an
// empty server list back.
const QString empty = QStringLiteral("Empty");

bool sameAddressLists(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!IPv4Validation::sameAddress(a[i], b[i]))
            return false;
    }
    return true;
}

// Canonical dotted quads for a command line, or none when one is not a
// dotted quad (so nothing else, such as an option, reaches the tool).
std::optional<QStringList> canonicalList(const QStringList &addresses)
{
    // An empty input gives an empty list, not none, and dnsCommand turns that into the clearing
    // word.
    QStringList result;
    for (const QString &address : addresses) {
        const std::optional<QString> canonical = IPv4Validation::canonical(address);
        if (!canonical)
            return std::nullopt;
        result.append(*canonical);
    }
    return result;
}

QStringList dnsCommand(const QString &service, const QStringList &canonicalServers)
{
    // For service "Ethernet" and no servers this yields {"-setdnsservers", "Ethernet", "Empty"}.
    // Servers, when present, are appended as separate arguments.
    QStringList command{QStringLiteral("-setdnsservers"), service};
    if (canonicalServers.isEmpty())
        command.append(empty);
    else
        command.append(canonicalServers);
    return command;
}

} // namespace

NetworkConfigurator::NetworkConfigurator(std::shared_ptr<platform::ToolRunner> runner,
                                         std::shared_ptr<platform::UserDefaults> defaults,
                                         std::shared_ptr<authorization::Authorization> authorization,
                                         std::shared_ptr<platform::FieldLinks> links,
                                         QObject *parent)
    : QObject(parent),
      m_runner(std::move(runner)),
      m_defaults(std::move(defaults)),
      m_authorization(std::move(authorization)),
      m_links(std::move(links)),
      m_reader(m_runner)
{
    m_pool.setMaxThreadCount(4);
    // Loading never rewrites the store: entries that do not decode stay
    // stored until the next change saves the map.
    m_rollbackSnapshots = RollbackStore::load(*m_defaults);
    // Reads the services and the selected snapshot on the spot, so construction waits for those
    // reads.
    refreshServices();
}

NetworkConfigurator::~NetworkConfigurator()
{
    // Work in flight reports back to this object; let it finish first.
    m_pool.waitForDone();
}

void NetworkConfigurator::setSelectedServiceID(const QString &id)
{
    publish(this, m_selectedServiceID, id, &NetworkConfigurator::selectedServiceIDChanged);
}

std::optional<NetworkService> NetworkConfigurator::selectedService() const
{
    // Matched by service name. Returns none when nothing is selected or the selected service is no
    // longer listed.
    for (const NetworkService &service : m_services) {
        if (service.name == m_selectedServiceID)
            return service;
    }
    return std::nullopt;
}

void NetworkConfigurator::refreshServices()
{
    const ReadResult<QList<NetworkService>> read = m_reader.readServices();
    // On a failed read, the previous list, selection and snapshot stay as they were.
    if (!read.ok()) {
        setErrorMessage(read.error.description());
        return;
    }
    setServices(*read.value);
    // A selection is made only when none exists: the first Ethernet service by field links, else
    // the first service, else it stays empty. An existing selection that has vanished is kept.
    if (m_selectedServiceID.isEmpty()) {
        QString pick;
        for (const NetworkService &service : m_services) {
            if (service.isEthernet(*m_links)) {
                pick = service.name;
                break;
            }
        }
        if (pick.isEmpty() && !m_services.isEmpty())
            pick = m_services.first().name;
        setSelectedServiceID(pick);
    }
    refreshCurrentSnapshot();
}

void NetworkConfigurator::refreshCurrentSnapshot()
{
    const std::optional<NetworkService> service = selectedService();
    // With no selected service, the shown snapshot is left untouched rather than cleared.
    if (!service)
        return;
    const ReadResult<NetworkSnapshot> read = m_reader.readSnapshot(service->name);
    if (read.ok()) {
        setCurrentSnapshot(read.value);
    } else {
        // A failed read clears the snapshot, so stale settings are not shown beside the error.
        setCurrentSnapshot(std::nullopt);
        setErrorMessage(read.error.description());
    }
}

std::optional<QString> NetworkConfigurator::staticIPProblem(const QString &address, const QString &subnetMask,
                                                            const QString &router)
{
    return IPv4Validation::staticIPProblem(address, subnetMask, router);
}

std::optional<StaticIPProposal> NetworkConfigurator::proposal(const NetworkService &service, const QString &address,
                                                              const QString &subnetMask, const QString &router,
                                                              const QStringList &dnsServers)
{
    return IPv4Validation::proposal(service, address, subnetMask, router, dnsServers);
}

void NetworkConfigurator::apply(const StaticIPProposal &request)
{
    // The request is revalidated through proposal, because it may carry saved settings rather than
    // freshly checked input.
    const std::optional<StaticIPProposal> checked =
        proposal(request.service, request.address, request.subnetMask, request.router, request.dnsServers);
    if (!checked) {
        setErrorMessage(QStringLiteral(
            "These saved IP settings have an invalid address, mask, router or DNS. Edit them before applying."));
        return;
    }
    // Validated above, so every text has a canonical form.
    const QStringList manual = *canonicalList({checked->address, checked->subnetMask, checked->router});
    const QStringList dns = *canonicalList(checked->dnsServers);
    const QString name = checked->service.name;
    // Two commands run in order: the manual address first, then the DNS servers. An empty DNS list
    // becomes the clearing word.
    const QList<QStringList> commands{QStringList{QStringLiteral("-setmanual"), name} + manual,
                                      dnsCommand(name, dns)};
    const StaticIPProposal wanted = *checked;
    // Confirmation compares mode, address, mask and DNS by value. savesRollback is true, so the
    // settings from before this change become the way back.
    perform(
        name, commands, true,
        [wanted](const NetworkSnapshot &current) {
            return current.mode == NetworkSnapshot::Mode::manual
                && IPv4Validation::sameAddress(current.address, wanted.address)
                && IPv4Validation::sameAddress(current.subnetMask, wanted.subnetMask)
                && sameAddressLists(current.dnsServers, wanted.dnsServers);
        },
        QStringLiteral("Static IP applied to ") + name + QStringLiteral(". Previous settings are ready to restore."),
        QStringLiteral("macOS did not confirm all static IP settings. Check the current network details; previous "
                       "settings are ready to restore."),
        false);
}

void NetworkConfigurator::applyDHCP(const NetworkService &service)
{
    // No address validation is needed: only the service name reaches the tool, and DNS is reset to
    // automatic.
    const QString name = service.name;
    perform(
        name, {{QStringLiteral("-setdhcp"), name}, dnsCommand(name, {})}, true,
        [](const NetworkSnapshot &current) {
            return current.mode == NetworkSnapshot::Mode::dhcp && current.dnsServers.isEmpty();
        },
        QStringLiteral("DHCP applied to ") + name + QStringLiteral(". Previous settings are ready to restore."),
        QStringLiteral("macOS did not confirm DHCP and automatic DNS. Check the current network details; previous "
                       "settings are ready to restore."),
        false);
}

void NetworkConfigurator::restorePreviousSettings(const QString &service)
{
    const auto entry = m_rollbackSnapshots.constFind(service);
    // Without a stored snapshot for the service, nothing happens and no message is shown.
    if (entry == m_rollbackSnapshots.constEnd())
        return;
    const NetworkSnapshot saved = *entry;
    // A stored snapshot is outside input by now: it must pass the same checks
    // as a typed change before it is run as administrator.
    const std::optional<QStringList> dns = canonicalList(saved.dnsServers);
    QList<QStringList> commands;
    switch (saved.mode) {
    case NetworkSnapshot::Mode::dhcp:
        if (!dns) {
            setErrorMessage(restoreRefusedSentence);
            return;
        }
        commands = {{QStringLiteral("-setdhcp"), saved.service}, dnsCommand(saved.service, *dns)};
        break;
    case NetworkSnapshot::Mode::manual: {
        const QString router = saved.router.isEmpty() ? QStringLiteral("0.0.0.0") : saved.router;
        if (!dns || staticIPProblem(saved.address, saved.subnetMask, router)) {
            setErrorMessage(restoreRefusedSentence);
            return;
        }
        commands = {QStringList{QStringLiteral("-setmanual"), saved.service}
                        + *canonicalList({saved.address, saved.subnetMask, router}),
                    dnsCommand(saved.service, *dns)};
        break;
    }
    // A snapshot whose mode could not be read gives no command line to rebuild, so the restore is
    // refused.
    case NetworkSnapshot::Mode::unknown:
        setErrorMessage(restoreRefusedSentence);
        return;
    }
    // savesRollback is false, so restoring never replaces the stored way back. The entry is
    // removed only once the read-back matches; a failed or unconfirmed restore keeps it for
    // another try.
    perform(
        saved.service, commands, false,
        [saved](const NetworkSnapshot &current) {
            if (current.mode != saved.mode)
                return false;
            if (saved.mode == NetworkSnapshot::Mode::manual
                && (!IPv4Validation::sameAddress(current.address, saved.address)
                    || !IPv4Validation::sameAddress(current.subnetMask, saved.subnetMask)))
                return false;
            return sameAddressLists(current.dnsServers, saved.dnsServers);
        },
        saved.service + QStringLiteral(" is back to its previous settings."),
        QStringLiteral("macOS did not confirm the previous settings. Check ") + saved.service
            + QStringLiteral(" before trying again."),
        true);
}

void NetworkConfigurator::perform(const QString &service, const QList<QStringList> &commands, bool savesRollback,
                                  std::function<bool(const NetworkSnapshot &)> confirmed, const QString &success,
                                  const QString &unconfirmed, bool clearsRollbackOnSuccess)
{
    // An overlapping request is dropped silently. The working flag is set right away, so a second
    // call from the same event is refused as well.
    if (m_isWorking)
        return; // one change at a time
    setWorking(true);
    setStatusMessage(std::nullopt);
    setErrorMessage(std::nullopt);

    // Queued, so authorization and the pool work start from the event loop on this object's
    // thread, where finishChange and finishAuthorizationRequest also run.
    QMetaObject::invokeMethod(
        this,
        [=, this] {
            ensureAuthorized([=, this](std::optional<AuthorizationToken> token) {
                // No token means the prompt failed. The message just set by
                // finishAuthorizationRequest is shown, or the generic sentence if there is none.
                if (!token) {
                    setErrorMessage(m_authorizationMessage.value_or(notAuthorizedSentence));
                    setWorking(false);
                    return;
                }
                // Locking while this change runs must not free what it uses.
                retainReference(token->reference);
                // The reader and token are copied, so the pool task reads no member state. The
                // only member it calls is runPrivileged, which works from its arguments.
                const NetworkSetupReader reader = m_reader;
                const AuthorizationToken used = *token;
                m_pool.start([=, this] {
                    ChangeOutcome outcome;
                    // Each failure records the sentence, whether authorization failed, and a fresh
                    // read of the service, so the display shows what actually happened.
                    auto failWith = [&](const ConfigurationError &error) {
                        outcome.error = error.description();
                        outcome.authorizationFailed = error.kind == ConfigurationError::Kind::authorization;
                        outcome.current = reader.readSnapshot(service).value;
                    };
                    const ReadResult<NetworkSnapshot> before = reader.readSnapshot(service);
                    if (!before.ok()) {
                        failWith(before.error);
                    } else if (before.value->mode == NetworkSnapshot::Mode::unknown) {
                        failWith(ConfigurationError::message(
                            QStringLiteral("The current network mode could not be saved. No settings were changed.")));
                    } else {
                        // Set only after the pre-change read succeeded. It stays set when commands
                        // fail, so finishChange can still keep the way back.
                        outcome.original = before.value;
                        if (const std::optional<ConfigurationError> failed = runPrivileged(commands, used)) {
                            failWith(*failed);
                        } else {
                            const ReadResult<NetworkSnapshot> after = reader.readSnapshot(service);
                            if (!after.ok()) {
                                failWith(after.error);
                            } else {
                                outcome.current = after.value;
                                // Commands ran and the read-back succeeded but did not match: the
                                // new snapshot is shown together with the unconfirmed sentence.
                                if (!confirmed(*after.value))
                                    outcome.error = unconfirmed;
                            }
                        }
                    }
                    // The outcome returns to this object's thread, where all published state is
                    // changed.
                    QMetaObject::invokeMethod(
                        this,
                        [=, this] {
                            finishChange(service, savesRollback, clearsRollbackOnSuccess, success, outcome,
                                         used.reference);
                        },
                        Qt::QueuedConnection);
                });
            });
        },
        Qt::QueuedConnection);
}

void NetworkConfigurator::finishChange(const QString &service, bool savesRollback, bool clearsRollbackOnSuccess,
                                       const QString &success, const ChangeOutcome &outcome,
                                       AuthorizationRef usedReference)
{
    // Locking clears the reference so the next change prompts again. Because this change still
    // retains the reference, it is only queued for freeing here; unretainReference below frees it.
    if (outcome.authorizationFailed)
        lockNetworkChanges(); // the next change prompts again
    // Whenever the settings before the change were read, keep the way back,
    // also when a later command could not be started after earlier ones ran.
    if (savesRollback && outcome.original && !m_rollbackSnapshots.contains(service)) {
        QMap<QString, NetworkSnapshot> rollbacks = m_rollbackSnapshots;
        rollbacks.insert(service, *outcome.original);
        setRollbackSnapshots(rollbacks);
    }
    if (clearsRollbackOnSuccess && !outcome.error) {
        QMap<QString, NetworkSnapshot> rollbacks = m_rollbackSnapshots;
        rollbacks.remove(service);
        setRollbackSnapshots(rollbacks);
    }
    if (outcome.current) {
        const std::optional<NetworkService> selected = selectedService();
        // The snapshot is shown when the changed service is selected or, failing that, when it is
        // the one currently displayed.
        const bool onDisplay = selected && selected->name == service
            ? true
            : m_currentSnapshot && m_currentSnapshot->service == service;
        if (onDisplay)
            setCurrentSnapshot(outcome.current);
    }
    if (outcome.error)
        setErrorMessage(outcome.error);
    else
        setStatusMessage(success);
    // Unretained before the working flag clears, so a reference locked during the change is freed
    // before the next change can begin.
    unretainReference(usedReference);
    setWorking(false);
}

void NetworkConfigurator::authorizeNetworkChanges()
{
    // Prompts ahead of any change. The result shows only through the published authorization flag
    // and message.
    QMetaObject::invokeMethod(
        this, [this] { ensureAuthorized([](std::optional<AuthorizationToken>) {}); }, Qt::QueuedConnection);
}

void NetworkConfigurator::lockNetworkChanges()
{
    // releaseReference defers the free while a change still uses the reference.
    if (m_authorizationRef)
        releaseReference(m_authorizationRef);
    m_authorizationRef = nullptr;
    setAuthorized(false);
    setAuthorizationMessage(std::nullopt);
}

void NetworkConfigurator::ensureAuthorized(std::function<void(std::optional<AuthorizationToken>)> done)
{
    // An unlocked reference is reused without a prompt. The callback runs right here in this case,
    // and from finishAuthorizationRequest otherwise.
    if (m_isNetworkChangesAuthorized && m_authorizationRef) {
        done(AuthorizationToken{m_authorizationRef});
        return;
    }
    // Overlapping requests share the one prompt in flight.
    if (m_authorizationRequestInFlight) {
        m_authorizationWaiters.append(std::move(done));
        return;
    }
    // A reference held while not authorized is released before a fresh one is requested.
    if (!m_isNetworkChangesAuthorized && m_authorizationRef)
        releaseReference(m_authorizationRef); // stale
    m_authorizationRef = nullptr;
    setAuthorized(false);
    setAuthorizationMessage(std::nullopt);

    m_authorizationRequestInFlight = true;
    m_authorizationWaiters.append(std::move(done));
    const std::shared_ptr<authorization::Authorization> backend = m_authorization;
    m_pool.start([this, backend] {
        AuthorizationRef reference = nullptr;
        QString failure;
        OSStatus status = backend->create(authorization::kAuthorizationFlagDefaults, &reference);
        if (status != authorization::errAuthorizationSuccess || !reference) {
            reference = nullptr;
            failure = QStringLiteral("macOS could not create an authorization session.");
        } else {
            status = backend->copyRights(reference, authorization::kAdminRightName,
                                         authorization::kAuthorizationFlagInteractionAllowed
                                             | authorization::kAuthorizationFlagExtendRights
                                             | authorization::kAuthorizationFlagPreAuthorize);
            // On failure, the backend's own sentence wins, then cancellation, then the generic
            // refusal. A refused reference is freed here on the pool thread and never reaches the
            // object's thread.
            if (status != authorization::errAuthorizationSuccess) {
                const QString own = backend->refusalSentence(reference);
                backend->free(reference, authorization::kAuthorizationFlagDestroyRights);
                reference = nullptr;
                failure = !own.isEmpty()                                    ? own
                    : status == authorization::errAuthorizationCanceled ? QStringLiteral("Authorization was cancelled.")
                                                                         : notAuthorizedSentence;
            }
        }
        // The result is handed back through a queued call, because the waiters and published state
        // belong to this object's thread.
        QMetaObject::invokeMethod(
            this, [this, reference, failure] { finishAuthorizationRequest(reference, failure); },
            Qt::QueuedConnection);
    });
}

void NetworkConfigurator::finishAuthorizationRequest(AuthorizationRef reference, const QString &failure)
{
    // Cleared first, so a waiter that asks again starts a new request instead of queuing behind
    // one that has ended.
    m_authorizationRequestInFlight = false;
    std::optional<AuthorizationToken> token;
    if (reference) {
        // A reference being replaced is freed first, never leaked.
        if (m_authorizationRef && m_authorizationRef != reference)
            releaseReference(m_authorizationRef);
        m_authorizationRef = reference;
        setAuthorized(true);
        setAuthorizationMessage(QStringLiteral("Network changes are unlocked until Sonvale quits or you lock them."));
        token = AuthorizationToken{reference};
    } else {
        // On failure, m_authorizationRef stays null as ensureAuthorized left it, and the
        // authorized flag stays false.
        setAuthorizationMessage(failure);
    }
    // Waiters are moved out before any of them runs, so one that calls ensureAuthorized again
    // appends to a fresh list, not the one being iterated.
    const auto waiters = std::exchange(m_authorizationWaiters, {});
    for (const auto &waiter : waiters)
        waiter(token);
}

void NetworkConfigurator::retainReference(AuthorizationRef reference)
{
    // A missing reference starts at zero, so the first retain gives a count of one.
    ++m_referencesInUse[reference];
}

void NetworkConfigurator::unretainReference(AuthorizationRef reference)
{
    auto it = m_referencesInUse.find(reference);
    if (it == m_referencesInUse.end())
        return;
    // Example: a change retains the reference (count 1), the user locks, and releaseReference
    // queues it. When the change finishes, the count drops to 0 and the reference is freed here.
    if (--it.value() > 0)
        return;
    m_referencesInUse.erase(it);
    // Only a reference released while in use is freed; one that is still current stays alive.
    if (m_referencesToFree.removeAll(reference) > 0)
        reference->backend->free(reference, authorization::kAuthorizationFlagDestroyRights);
}

void NetworkConfigurator::releaseReference(AuthorizationRef reference)
{
    // value() gives 0 for an unknown reference, so a reference that no change holds is freed at
    // once.
    if (m_referencesInUse.value(reference) > 0) {
        if (!m_referencesToFree.contains(reference))
            m_referencesToFree.append(reference);
        return;
    }
    reference->backend->free(reference, authorization::kAuthorizationFlagDestroyRights);
}

std::optional<ConfigurationError> NetworkConfigurator::runPrivileged(const QList<QStringList> &commands,
                                                                     const AuthorizationToken &authorization)
{
    for (const QStringList &command : commands) {
        std::vector<char *> arguments;
        // strdup copies each argument because the buffer from toUtf8 lasts only until the end of
        // the statement. The trailing null pointer is later passed to free, which ignores it.
        for (const QString &argument : command)
            arguments.push_back(strdup(argument.toUtf8().constData()));
        arguments.push_back(nullptr);
        auto freeArguments = [&arguments] {
            for (char *argument : arguments)
                std::free(argument);
        };

        std::FILE *pipe = nullptr;
        pid_t child = 0;
        const OSStatus status = CorvaneExecuteWithPrivileges(authorization.reference, NetworkSetupReader::toolPath,
                                                             arguments.data(), &pipe, &child);
        // The first command that cannot start ends the run; commands before it have already taken
        // effect. The sentence embeds the backend's numeric status.
        if (status != authorization::errAuthorizationSuccess) {
            freeArguments();
            return ConfigurationError::authorization(
                QStringLiteral("macOS could not start the network change (authorization status ")
                + QString::number(status) + QStringLiteral("). Try again and approve the administrator prompt."));
        }
        if (pipe) {
            // Drain the tool's output so it never blocks on a full pipe; the
            // effect is judged by reading the settings back.
            char buffer[1024];
            for (;;) {
                std::memset(buffer, 0, sizeof buffer);
                if (!std::fgets(buffer, sizeof buffer, pipe))
                    break;
            }
            std::fclose(pipe);
        }
        // Wait for this command's own child only: waiting for any child could
        // reap a process that belongs to someone else in the app.
        if (child > 0) {
            // When the backend set child to 0, as the helper backend does, no wait happens. Only a
            // locally started child is reaped.
            int exitStatus = 0;
            while (waitpid(child, &exitStatus, 0) < 0 && errno == EINTR) {
            }
        }
        // Freed after the wait on the success path, and before returning on the failure path
        // above.
        freeArguments();
    }
    // Success means every command started. Whether they took effect is judged afterwards by
    // reading the settings back.
    return std::nullopt;
}

// Each setter stores through publish, so its signal fires only on a real change.
void NetworkConfigurator::setServices(const QList<NetworkService> &services)
{
    publish(this, m_services, services, &NetworkConfigurator::servicesChanged);
}

void NetworkConfigurator::setCurrentSnapshot(const std::optional<NetworkSnapshot> &snapshot)
{
    publish(this, m_currentSnapshot, snapshot, &NetworkConfigurator::currentSnapshotChanged);
}

void NetworkConfigurator::setRollbackSnapshots(const QMap<QString, NetworkSnapshot> &rollbacks)
{
    // Every assignment is written to the store, changed or not.
    RollbackStore::save(*m_defaults, rollbacks);
    publish(this, m_rollbackSnapshots, rollbacks, &NetworkConfigurator::rollbackSnapshotsChanged);
}

void NetworkConfigurator::setWorking(bool working)
{
    publish(this, m_isWorking, working, &NetworkConfigurator::isWorkingChanged);
}

void NetworkConfigurator::setStatusMessage(const std::optional<QString> &message)
{
    publish(this, m_statusMessage, message, &NetworkConfigurator::statusMessageChanged);
}

void NetworkConfigurator::setErrorMessage(const std::optional<QString> &message)
{
    publish(this, m_errorMessage, message, &NetworkConfigurator::errorMessageChanged);
}

void NetworkConfigurator::setAuthorized(bool authorized)
{
    publish(this, m_isNetworkChangesAuthorized, authorized, &NetworkConfigurator::isNetworkChangesAuthorizedChanged);
}

void NetworkConfigurator::setAuthorizationMessage(const std::optional<QString> &message)
{
    publish(this, m_authorizationMessage, message, &NetworkConfigurator::authorizationMessageChanged);
}
