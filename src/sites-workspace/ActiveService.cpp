/*
 * Picks the network service that a site of a given connection kind would use now. Candidates are
 * collected in the services' order and filtered by kind. The service on the primary interface is
 * preferred; otherwise the first candidate wins. An empty result means no service of that kind is
 * usable.
 */
#include "sites-workspace/ActiveService.h"

#include "tools/CableCheckService.h"

std::optional<NetworkService> ServiceLookup::activeService(SiteConnectionKind kind) const
{
    QList<const NetworkService *> candidates;
    for (const NetworkService &service : services) {
        if (kind == SiteConnectionKind::ethernet) {
            // The cheap test first: the link query runs only for wired-looking services.
            if (links && service.isEthernet(*links) && hasActiveLink && hasActiveLink(service.device))
                candidates.append(&service);
        } else {
            // A service counts as Wi-Fi when some monitored interface has the service's device
            // name and reports itself as Wi-Fi.
            for (const NetworkInterface &interface : interfaces) {
                if (interface.name == service.device && interface.isWiFi()) {
                    candidates.append(&service);
                    break;
                }
            }
        }
    }
    if (candidates.isEmpty())
        return std::nullopt;
    if (primaryInterface) {
        for (const NetworkService *service : candidates) {
            if (service->device == *primaryInterface)
                return *service;
        }
    }
    return *candidates.first();
}

SiteConnectionKind ServiceLookup::otherKind(SiteConnectionKind kind)
{
    return kind == SiteConnectionKind::ethernet ? SiteConnectionKind::wiFi : SiteConnectionKind::ethernet;
}

QString ServiceLookup::kindText(SiteConnectionKind kind)
{
    return rawValue(kind);
}

ServiceLookup::LinkTest ServiceLookup::cableCheck(std::shared_ptr<platform::ToolRunner> tools,
                                                  const platform::FieldLinks *links)
{
    // The runner is kept alive by the closure's shared pointer, while links is only borrowed and
    // must outlive the test; a missing runner or links answers false.
    return [tools = std::move(tools), links](const QString &device) {
        return tools && links && CableCheckService::hasActiveLink(device, *tools, *links);
    };
}
