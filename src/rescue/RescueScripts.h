#pragma once

#include "network-config/NetworkSnapshot.h"
#include "rescue/RescueDHCPProposal.h"
#include "rescue/RescueDHCPSession.h"
#include "rescue/RescueFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The administrator shell scripts of Device Rescue, built as text from a
// validated proposal or a checked session record; each runs once through
// osascript with one administrator prompt. Every path, name and argument
// word is single-quoted; numbers go in as plain decimals; every address goes
// in as a canonical dotted quad.
//
// The scripts run with noclobber: a redirect never overwrites a file or
// follows a link, so the files of a session are created fresh in a folder
// the start script has just made. A step that must succeed stops the script
// with its own status ("|| exit $?"). The stop and rollback scripts run every
// step and end with the status of the first step that failed.
class RescueScripts {
public:
    static constexpr const char *networksetup = "/usr/sbin/networksetup";
    static constexpr const char *bootpd = "/usr/libexec/bootpd";
    static constexpr const char *anchor = "com.apple/sonvale";
    static inline const QString firewallFailure =
        QStringLiteral("The macOS firewall rules could not be loaded for internet sharing.");

    // 'text' with every ' written as '\''.
    static QString quoted(const QString &text);
    // Each word quoted, joined by single spaces.
    static QString command(const QStringList &words);

    // Makes the session folder, writes the configuration into it, sets the
    // Ethernet service to the static address, starts bootpd in the
    // background with its pid and log in the folder, fails with the log's
    // tail when bootpd is gone a second later, and sets up sharing when the
    // proposal asks for it.
    static QString startCommand(const RescueDHCPProposal &proposal, const RescueFiles &files,
                                const QString &sessionsFolder, const QByteArray &configuration);
    // Forwarding on, the packet filter's base rules, the NAT rule for network
    // ("192.168.50.0/24") out through the Wi-Fi link, and the filter enabled
    // with its token kept; an empty token fails like unloadable rules.
    static QString shareCommand(const QString &wifiDevice, const QString &network, const QString &tokenPath);
    // Undoes shareCommand; each step reports a failure through k (see the
    // stop and rollback scripts, which define it).
    static QString unshareCommand(int previousForwarding, const QString &tokenPath);
    // TERM, up to six half-second waits, then KILL and half a second more;
    // a process that still runs then (not merely waiting to be reaped) is a
    // failure. processID is a decimal
    // number, or "$p" in double quotes inside the rollback script.
    static QString terminateCommand(const QString &processID);
    // networksetup back to the snapshot's mode; empty for a snapshot that
    // cannot be restored (mode Unknown).
    static QString restoreCommand(const NetworkSnapshot &snapshot);
    // After a failed start: stops a bootpd started from these files on that
    // device (the same three identity checks as a stop), removes its pid
    // file, removes sharing when previousForwarding is given, and puts the
    // Ethernet settings back. Without files, only the settings.
    static QString rollbackCommand(const NetworkSnapshot &previous, const std::optional<RescueFiles> &files,
                                   const QString &device, std::optional<int> previousForwarding);
    // Stops the recorded bootpd when it is still the expected process (for a
    // provisional record, the one in its pid file), removes sharing, restores
    // the settings and removes the configuration and pid files (the log
    // stays). The record must have passed the checks of RescueSessionCheck.
    static QString stopAndRestoreCommand(const RescueDHCPSession &session);

    // "192.168.50.0/24" for a server address and mask that read as dotted quads.
    static QString network(const QString &serverAddress, const QString &subnetMask);

private:
    // Stops the server named in the pid file when it is this configuration's
    // bootpd on this device, then removes the pid file.
    static QString stopFromPidFile(const QString &pidPath, const QString &configurationPath, const QString &device);
    static QString identityTest(const QString &processID, const QString &configurationPath, const QString &device);
};
