#pragma once

#include "discovery/ScannedDevice.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

// A device that holds a lease of the running rescue session.
struct RescueLease {
    QString address;                     // as written in the lease file
    std::optional<QString> macAddress;   // "00:11:22:33:44:55"
    std::optional<QString> hostname;     // the name the device sent
    std::optional<QString> manufacturer; // from the vendor database
    QDateTime expires;
    std::optional<ScannedDevice> probe;  // none when no probe port answered
    // The device still holds a lease from before this session began sharing
    // internet, so it has no router or name servers yet.
    bool needsReconnect = false;

    QString id() const { return address; }
    bool operator==(const RescueLease &) const = default;
};

Q_DECLARE_METATYPE(RescueLease)
