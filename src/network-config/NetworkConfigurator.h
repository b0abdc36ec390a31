/*
 * Declares a QObject whose published values each pair a setter with a matching ...Changed signal,
 * so views can bind to them. The constructor dependencies are shared pointers with platform
 * defaults, which lets a caller swap in its own runner, defaults store, authorization and link
 * table. A change is described as a list of tool argument lists and handed to perform together
 * with a predicate over the read-back NetworkSnapshot. Its result comes back to finishChange as a
 * ChangeOutcome, along with the authorization reference that the change used.
 */
#pragma once

#include "network-config/Authorization.h"
#include "network-config/ConfigurationError.h"
#include "network-config/NetworkService.h"
#include "network-config/NetworkSetupReader.h"
#include "network-config/NetworkSnapshot.h"
#include "network-config/StaticIPProposal.h"
#include "platform/ToolRunner.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// Reads and changes the IPv4 settings of this machine's network services:
// lists them, reads one service's settings, applies static settings or DHCP
// as administrator, confirms each change by reading it back, and keeps per
// service the settings before the first change so they can be restored, also
// after a restart. Published state changes only on the GUI thread.
class NetworkConfigurator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedServiceID READ selectedServiceID WRITE setSelectedServiceID NOTIFY selectedServiceIDChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(bool isNetworkChangesAuthorized READ isNetworkChangesAuthorized NOTIFY isNetworkChangesAuthorizedChanged)

public:
    // A borrowed authorization reference; holders never free it.
    struct AuthorizationToken {
        // A default-constructed token holds no reference.
        authorization::AuthorizationRef reference = nullptr;
    };

    // Each default is evaluated per call, so only the dependencies a caller passes replace the
    // platform instances.
    explicit NetworkConfigurator(
        std::shared_ptr<platform::ToolRunner> runner = platform::defaultToolRunner(),
        std::shared_ptr<platform::UserDefaults> defaults = platform::standardUserDefaults(),
        std::shared_ptr<authorization::Authorization> authorization = authorization::defaultAuthorization(),
        std::shared_ptr<platform::FieldLinks> links = platform::defaultFieldLinks(),
        QObject *parent = nullptr);
    ~NetworkConfigurator() override;

    const QList<NetworkService> &services() const { return m_services; }
    QString selectedServiceID() const { return m_selectedServiceID; }
    void setSelectedServiceID(const QString &id);
    // Returned as an optional copy; callers must check it before use.
    std::optional<NetworkService> selectedService() const;
    const std::optional<NetworkSnapshot> &currentSnapshot() const { return m_currentSnapshot; }
    // Keyed by service string, so each service has at most one saved snapshot to restore.
    const QMap<QString, NetworkSnapshot> &rollbackSnapshots() const { return m_rollbackSnapshots; }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isNetworkChangesAuthorized() const { return m_isNetworkChangesAuthorized; }
    const std::optional<QString> &authorizationMessage() const { return m_authorizationMessage; }
    // Which links are the machine's Ethernet and Wi-Fi links (for NetworkService::isEthernet).
    const platform::FieldLinks &fieldLinks() const { return *m_links; }

    void refreshServices();
    void refreshCurrentSnapshot();
    void apply(const StaticIPProposal &proposal);
    void applyDHCP(const NetworkService &service);
    void restorePreviousSettings(const QString &service);
    void authorizeNetworkChanges();
    void lockNetworkChanges();

    // Static, so form input can be checked without an instance before a proposal is built.
    static std::optional<QString> staticIPProblem(const QString &address, const QString &subnetMask,
                                                  const QString &router);
    // The optional result means no proposal may be produced; check it before passing one to apply.
    static std::optional<StaticIPProposal> proposal(const NetworkService &service, const QString &address,
                                                    const QString &subnetMask, const QString &router,
                                                    const QStringList &dnsServers);

    // Runs each command (tool arguments) as administrator, in order; the
    // first that cannot be started stops the run with an authorization error.
    static std::optional<ConfigurationError> runPrivileged(const QList<QStringList> &commands,
                                                           const AuthorizationToken &authorization);

signals:
    void servicesChanged();
    void selectedServiceIDChanged();
    void currentSnapshotChanged();
    void rollbackSnapshotsChanged();
    void isWorkingChanged();
    void statusMessageChanged();
    void errorMessageChanged();
    void isNetworkChangesAuthorizedChanged();
    void authorizationMessageChanged();

private:
    // Kept apart from error so that a failed authorization can be handled differently from a
    // failed change.
    struct ChangeOutcome {
        std::optional<NetworkSnapshot> original;
        std::optional<NetworkSnapshot> current;
        std::optional<QString> error;
        bool authorizationFailed = false;
    };

    // The commands run in order; confirmed decides from the snapshot read afterwards whether the
    // change took, choosing between the success and unconfirmed messages.
    void perform(const QString &service, const QList<QStringList> &commands, bool savesRollback,
                 std::function<bool(const NetworkSnapshot &)> confirmed, const QString &success,
                 const QString &unconfirmed, bool clearsRollbackOnSuccess);
    // Takes the reference the change ran with, which may no longer be m_authorizationRef by the
    // time the change ends.
    void finishChange(const QString &service, bool savesRollback, bool clearsRollbackOnSuccess,
                      const QString &success, const ChangeOutcome &outcome,
                      authorization::AuthorizationRef usedReference);
    // done receives an empty optional when no token is available.
    void ensureAuthorized(std::function<void(std::optional<AuthorizationToken>)> done);
    void finishAuthorizationRequest(authorization::AuthorizationRef reference, const QString &failure);
    void releaseReference(authorization::AuthorizationRef reference);
    // retainReference and unretainReference adjust the count in m_referencesInUse;
    // releaseReference frees a reference or queues it in m_referencesToFree while the count is
    // above zero.
    void retainReference(authorization::AuthorizationRef reference);
    void unretainReference(authorization::AuthorizationRef reference);

    void setServices(const QList<NetworkService> &services);
    void setCurrentSnapshot(const std::optional<NetworkSnapshot> &snapshot);
    void setRollbackSnapshots(const QMap<QString, NetworkSnapshot> &rollbacks);
    void setWorking(bool working);
    void setStatusMessage(const std::optional<QString> &message);
    void setErrorMessage(const std::optional<QString> &message);
    void setAuthorized(bool authorized);
    void setAuthorizationMessage(const std::optional<QString> &message);

    std::shared_ptr<platform::ToolRunner> m_runner;
    std::shared_ptr<platform::UserDefaults> m_defaults;
    std::shared_ptr<authorization::Authorization> m_authorization;
    std::shared_ptr<platform::FieldLinks> m_links;
    NetworkSetupReader m_reader;

    QList<NetworkService> m_services;
    QString m_selectedServiceID;
    std::optional<NetworkSnapshot> m_currentSnapshot;
    QMap<QString, NetworkSnapshot> m_rollbackSnapshots;
    bool m_isWorking = false;
    std::optional<QString> m_statusMessage;
    std::optional<QString> m_errorMessage;
    bool m_isNetworkChangesAuthorized = false;
    std::optional<QString> m_authorizationMessage;
    // The current authorization reference, or nullptr when none is held.
    authorization::AuthorizationRef m_authorizationRef = nullptr;

    // Callers waiting for the one request in flight.
    QList<std::function<void(std::optional<AuthorizationToken>)>> m_authorizationWaiters;
    // Keeps a second caller from starting its own request; it joins the waiters instead.
    bool m_authorizationRequestInFlight = false;
    // References a running change still uses, and those to free once it ends.
    QHash<authorization::AuthorizationRef, int> m_referencesInUse;
    QList<authorization::AuthorizationRef> m_referencesToFree;

    // Declared last so it is destroyed first: ~QThreadPool waits for queued tasks, and the members
    // above must still exist while they finish.
    QThreadPool m_pool;
};
