#pragma once

#include "network-config/NetworkSnapshot.h"
#include "platform/FieldLinks.h"
#include "platform/ToolRunner.h"
#include "rescue/RescueDHCPError.h"
#include "rescue/RescueDHCPSession.h"
#include "rescue/RescueFiles.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What Device Rescue runs: the unprivileged reads (forwarding switch, Wi-Fi
// name servers, a service's settings, the DHCP server's identity) and its
// administrator scripts through osascript. Every call blocks until the tool
// ends; nothing is shared between calls, so any thread may use it.
class RescueCommandRunner {
public:
    static inline const QString invalidProcessID = QStringLiteral("Device Rescue did not return a valid process ID.");
    static inline const QString unsafeSettings = QStringLiteral("The current Ethernet settings could not be saved safely.");
    static inline const QString processMismatch = QStringLiteral(
        "The saved DHCP process no longer matches. Ethernet was not changed; restart the Mac or restore it manually.");
    static inline const QString cancelled = QStringLiteral("The network change was cancelled.");
    static inline const QString commandFailed = QStringLiteral("A macOS network command failed.");

    RescueCommandRunner(std::shared_ptr<platform::ToolRunner> tools, std::shared_ptr<platform::FieldLinks> links);

    // Standard output of a run that exited 0; otherwise its trimmed standard
    // error, or commandFailed.
    RescueResult<QString> run(const QString &executable, const QStringList &arguments) const;
    // Runs the script with administrator rights (one prompt), with no time
    // limit: a prompt may stay open, and the root script cannot be stopped
    // from here. Status 45 is processMismatch; any other failure, a refused
    // prompt included, is osascript's trimmed standard error or cancelled.
    RescueFailure runPrivileged(const QString &script) const;

    // The IPv4 forwarding switch, 0 or 1. A failed or unreadable answer is an
    // error, never "off": sharing would otherwise record the wrong value to
    // restore.
    RescueResult<int> currentForwarding() const;
    // The name servers of a Wi-Fi link's own resolvers (IPv4 only), then
    // 1.1.1.1 and 8.8.8.8, without repeats, at most three.
    QStringList dnsServers(const QString &device) const;
    // The service's current IPv4 settings (DHCP or Manual; name servers are
    // not read). Anything else, or Manual settings that could not be put back,
    // fails with unsafeSettings.
    RescueResult<NetworkSnapshot> readSnapshot(const QString &service) const;
    // The pid file's process ID, above 1, or invalidProcessID.
    static RescueResult<qint32> readProcessID(const QString &path);
    // True when the process is bootpd started with this configuration on
    // this device (its command line holds all three).
    bool isExpectedProcess(qint32 processID, const QString &configurationPath, const QString &device) const;

    // After a failed start: runs the rollback script (see RescueScripts).
    RescueFailure restoreNetwork(const NetworkSnapshot &previous, const std::optional<RescueFiles> &files,
                                 const QString &device, std::optional<int> previousForwarding) const;

    // Whether a stored record may drive a stop now: its own checks
    // (rescueSessionProblem), its device is one of the machine's field links,
    // and the service it names is on that device.
    RescueFailure checkSession(const RescueDHCPSession &session, const QString &sessionsFolder) const;
    // Checks the record, then runs the stop script built from it.
    RescueFailure stopAndRestore(const RescueDHCPSession &session, const QString &sessionsFolder) const;

private:
    std::shared_ptr<platform::ToolRunner> m_tools;
    std::shared_ptr<platform::FieldLinks> m_links;
};
