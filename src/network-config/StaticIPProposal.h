#pragma once

#include "network-config/NetworkService.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

// A validated request to give one service a static IPv4 address. Built by
// NetworkConfigurator::proposal, so every instance has passed validation;
// the texts are the caller's, DNS entries trimmed.
struct StaticIPProposal {
    NetworkService service;
    QString address;
    QString subnetMask;
    QString router; // "0.0.0.0" (any text worth 0) means no router
    QStringList dnsServers;

    QString id() const { return service.name + QLatin1Char('-') + address; }

    bool operator==(const StaticIPProposal &) const = default;
};

Q_DECLARE_METATYPE(StaticIPProposal)
