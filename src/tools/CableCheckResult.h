#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The outcome of one check of an Ethernet link: what the interface tool
// reported and the error counters since the link's baseline.
struct CableCheckResult {
    QString interfaceName;
    bool linkActive = false;
    QString mediaDescription; // the media value as reported, or "Unavailable"
    QString speed;            // display text, e.g. "1 Gbps" or "Unknown"
    QString duplex;           // "Full duplex", "Half duplex" or "Unknown"
    quint64 receiveErrors = 0;
    quint64 transmitErrors = 0;
    quint64 collisions = 0;
    QDateTime checkedAt;

    // Advice, worked out afresh on every call: link, duplex, then errors.
    // Empty when the link looks healthy.
    QStringList warnings() const;

    bool operator==(const CableCheckResult &) const = default;
};
