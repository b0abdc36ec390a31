#pragma once

#include <QString>
#include <QUuid>

#include <optional>

struct RescueDHCPSession;

// The files of one rescue session. Each start makes one root-owned folder,
// named after a fresh UUID, inside the sessions folder, and keeps in it the
// DHCP server's configuration, pid and log and the packet filter's token:
//   <sessions>/<UUID>/bootpd-<UUID>.plist, .pid, .log, .pftoken
// The app only reads them; the scripts write and remove them as root.
struct RescueFiles {
    QString uuid;   // canonical upper-case form
    QString folder;
    QString configuration;
    QString pid;
    QString log;
    QString pfToken;

    static RescueFiles make(const QString &sessionsFolder, const QUuid &uuid = QUuid::createUuid());

    // The files a stored record names, when they are exactly one session's
    // files inside the sessions folder; none otherwise.
    static std::optional<RescueFiles> of(const RescueDHCPSession &session, const QString &sessionsFolder);

    bool operator==(const RescueFiles &) const = default;
};
