#pragma once

#include "live-state/NetworkInterface.h"
#include "network-config/NetworkService.h"
#include "platform/FieldLinks.h"
#include "platform/ToolRunner.h"
#include "sites/SiteConnectionKind.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Which of this machine's network services a site's address would go to
// now. The Sites page, its connection strip and the site editor all ask
// this one lookup, so the editor never stores a service that Review & Apply
// would not use.
//
// Ethernet: a service that NetworkService::isEthernet accepts and whose link
// is up (the link test, tried only for those). Wi-Fi: a service on one of
// the monitor's Wi-Fi interfaces. Of the candidates, the one on the
// monitor's primary interface wins, else the first in the services' order.
struct ServiceLookup {
    // Whether a wired link is up; false on any failure of its own.
    using LinkTest = std::function<bool(const QString &device)>;

    QList<NetworkService> services;     // the configurator's, in its order
    QList<NetworkInterface> interfaces; // the monitor's
    std::optional<QString> primaryInterface;
    const platform::FieldLinks *links = nullptr; // borrowed: the configurator's
    LinkTest hasActiveLink;

    std::optional<NetworkService> activeService(SiteConnectionKind kind) const;

    // The cable tools' link check (the interface tool's "status:" line, with
    // its short timeout), run with these tools and links.
    static LinkTest cableCheck(std::shared_ptr<platform::ToolRunner> tools, const platform::FieldLinks *links);

    static SiteConnectionKind otherKind(SiteConnectionKind kind);
    // "Wi-Fi" or "Ethernet".
    static QString kindText(SiteConnectionKind kind);
};
