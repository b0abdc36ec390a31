#pragma once

#include "network-config/NetworkSnapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// Internet sharing of a running rescue: what its stop must undo.
struct RescueSharingSession {
    QString device;          // the Wi-Fi link whose internet is shared
    QString networkName;     // shown in texts
    QStringList dnsServers;  // handed to devices by DHCP
    int previousForwarding = 0; // the forwarding switch before the start, 0 or 1
    QString pfTokenPath;     // file holding the packet filter's enable token

    bool operator==(const RescueSharingSession &) const = default;
};

// A running rescue session, stored so that it can be undone after a crash
// or a relaunch.
struct RescueDHCPSession {
    QString service;
    QString device;
    QString serverAddress;
    QString subnetMask;
    QString rangeStart;
    QString rangeEnd;
    NetworkSnapshot previous;  // the service's settings before the start
    qint32 processID = 0;      // the running bootpd
    QString configurationPath;
    QString pidPath;
    QDateTime startedAt;
    std::optional<RescueSharingSession> sharing;
    // Expiry per address of the leases already on file at the start; none in
    // records written before this was kept.
    std::optional<QMap<QString, QDateTime>> leaseExpiriesAtStart;

    bool operator==(const RescueDHCPSession &) const = default;
};

// The stored JSON object: keys are the field names; dates are seconds since
// 2001-01-01 UTC with fraction; "sharing" and "leaseExpiriesAtStart" are left
// out when absent.
QJsonObject toJson(const RescueDHCPSession &session);
QByteArray encodeSession(const RescueDHCPSession &session);

// Strict: every required key with its JSON type ("processID" an integer that
// fits 32 bits, dates numbers), "sharing" and "leaseExpiriesAtStart" absent,
// null or whole; a previous mode of "Unknown" is refused (such a record
// could never be restored). Other keys are ignored. Fails with the reason.
bool fromJson(const QJsonObject &object, RescueDHCPSession &session, QString *reason = nullptr);
std::optional<RescueDHCPSession> decodeSession(const QByteArray &bytes, QString *reason = nullptr);

Q_DECLARE_METATYPE(RescueDHCPSession)
