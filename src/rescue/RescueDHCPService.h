#pragma once

#include "platform/FieldLinks.h"
#include "platform/KeepAwake.h"
#include "platform/ToolRunner.h"
#include "platform/UserDefaults.h"
#include "rescue/RescueCommandRunner.h"
#include "rescue/RescueDHCPProposal.h"
#include "rescue/RescueDHCPSession.h"
#include "rescue/RescueFiles.h"
#include "rescue/RescueLeaseReader.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// The controller of Device Rescue: starts a rescue session (the Ethernet
// service on a static address, a DHCP server on its link and, when asked,
// the Wi-Fi internet shared through NAT) and undoes it again. The session is
// kept in the user defaults, so a session that outlived a crash can be
// stopped after the next launch; while it shares internet the machine is
// kept from idle sleep.
//
// Start and stop do their reading, prompting and scripts on a worker thread;
// the published values change on the GUI thread only. A start or stop asked
// for while one runs is ignored.
class RescueDHCPService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)

public:
    static inline const QString sessionKey = QStringLiteral("RescueDHCPSession");
    static inline const QString sleepReason = QStringLiteral("Sharing Wi-Fi internet with Device Rescue");
    static inline const QString unverified = QStringLiteral("Device Rescue could not verify the DHCP service.");
    static inline const QString restoredSuffix = QStringLiteral(" Previous Ethernet settings were restored.");
    static inline const QString notRestoredLead =
        QStringLiteral("Device Rescue failed and Ethernet could not be restored automatically: ");
    static inline const QString uncleanShutdown = QStringLiteral(
        "A previous rescue session did not shut down normally. Use Restore Ethernet to recover its saved network "
        "settings.");
    static inline const QString notSaved = QStringLiteral(
        "Device Rescue is running, but its session could not be saved. Keep Sonvale open and stop it here: after a "
        "restart, Ethernet could not be restored automatically.");

    RescueDHCPService(std::shared_ptr<platform::ToolRunner> tools, std::shared_ptr<platform::FieldLinks> links,
                      std::shared_ptr<platform::UserDefaults> defaults, QString sessionsFolder,
                      std::shared_ptr<const RescueLeaseReader> leases,
                      std::shared_ptr<platform::KeepAwake> keepAwake = platform::noKeepAwake(),
                      QObject *parent = nullptr);
    // Waits for a start or stop that is still running, and stores its outcome.
    ~RescueDHCPService() override;

    const std::optional<RescueDHCPSession> &session() const { return m_session; }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Whether the machine is being kept from idle sleep.
    bool isKeepingAwake() const { return m_sleepActivity != nullptr; }
    const std::shared_ptr<const RescueLeaseReader> &leaseReader() const { return m_leases; }
    const platform::FieldLinks &fieldLinks() const { return *m_links; }
    const QString &sessionsFolder() const { return m_sessionsFolder; }

    // A validated proposal for what was typed, or none (always none while a
    // session runs).
    std::optional<RescueDHCPProposal> proposal(const std::optional<NetworkService> &service, const QString &serverAddress,
                                               const QString &subnetMask, const QString &rangeStart,
                                               const QString &rangeEnd, int leaseHours,
                                               const std::optional<RescueSharingPlan> &sharing) const;

    void start(const RescueDHCPProposal &proposal);
    void stopAndRestore();

    // Blocks until the running start or stop, if any, has finished and
    // published its outcome.
    void waitForOperation();

    // The record of a start: the proposal's texts, the settings before it,
    // the forwarding switch and name servers (kept only when sharing), the
    // leases on file before it, its files and the server's process (0 while
    // not known yet), started now.
    static RescueDHCPSession makeSession(const RescueDHCPProposal &proposal, const NetworkSnapshot &previous,
                                         int previousForwarding, const QStringList &dnsServers,
                                         const QMap<QString, QDateTime> &leaseExpiries, const RescueFiles &files,
                                         qint32 processID);

signals:
    void sessionChanged();
    void isWorkingChanged();
    void statusMessageChanged();
    void errorMessageChanged();
    void isKeepingAwakeChanged();

private:
    struct Prepared;
    struct Launched;
    struct Stopped;

    void restoreSavedSession();
    bool save(const RescueDHCPSession &session);
    void updateSleepActivity();
    void launch(const RescueDHCPProposal &proposal, const Prepared &prepared);
    void finishStart(const RescueDHCPProposal &proposal, const Prepared &prepared, bool provisionalStored,
                     const Launched &launched);
    void finishStop(const RescueDHCPSession &stopped, const Stopped &outcome);

    // Runs work on the worker thread, then `then` with its result on the GUI
    // thread (or in waitForOperation).
    template <typename Result>
    void runStep(std::function<Result()> work, std::function<void(const Result &)> then);
    void finishStep(quint64 step);

    void setSession(const std::optional<RescueDHCPSession> &session);
    void setWorking(bool working);
    void setStatusMessage(const std::optional<QString> &message);
    void setErrorMessage(const std::optional<QString> &message);

    std::shared_ptr<platform::FieldLinks> m_links;
    std::shared_ptr<platform::UserDefaults> m_defaults;
    QString m_sessionsFolder;
    std::shared_ptr<const RescueLeaseReader> m_leases;
    std::shared_ptr<platform::KeepAwake> m_keepAwake;
    std::shared_ptr<const RescueCommandRunner> m_runner;

    std::optional<RescueDHCPSession> m_session;
    bool m_isWorking = false;
    std::optional<QString> m_statusMessage;
    std::optional<QString> m_errorMessage;
    std::unique_ptr<platform::KeepAwake::Token> m_sleepActivity;

    QThreadPool m_pool;
    quint64 m_step = 0;
    QFuture<void> m_pendingWork;
    std::function<void()> m_pendingThen;
};
