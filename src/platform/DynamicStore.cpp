/*
 * Answers dynamic-store lookups from a routing-table file, reading and parsing it afresh on every
 * call. The global IPv4 key yields the interface and router of the lowest-metric default route; a
 * per-interface key yields the router of that interface's lowest-metric default route. Any other
 * key is absent.
 */
#include "DynamicStore.h"

#include "Ipv4.h"
#include "RouteTable.h"

namespace platform {

RouteTableDynamicStore::RouteTableDynamicStore(QString routeTablePath)
    : m_routeTablePath(std::move(routeTablePath))
{
}

std::optional<QVariantMap> RouteTableDynamicStore::value(const QString &key) const
{
    static const QString globalKey = QStringLiteral("State:/Network/Global/IPv4");
    static const QString interfacePrefix = QStringLiteral("State:/Network/Interface/");
    static const QString ipv4Suffix = QStringLiteral("/IPv4");

    if (key == globalKey) {
        const Route route = lowestMetricDefault(readRouteTable(m_routeTablePath));
        // With no default route the key is absent rather than an empty map.
        if (route.interface.isEmpty())
            return std::nullopt;
        QVariantMap map;
        map.insert(QStringLiteral("PrimaryInterface"), route.interface);
        if (route.router() != 0)
            map.insert(QStringLiteral("Router"), ipv4::text(route.router()));
        return map;
    }
    if (key.startsWith(interfacePrefix) && key.endsWith(ipv4Suffix)) {
        // Takes the text between prefix and suffix; e.g. "State:/Network/Interface/eth0/IPv4"
        // gives "eth0".
        const QString name = key.mid(interfacePrefix.size(),
                                     key.size() - interfacePrefix.size() - ipv4Suffix.size());
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            return std::nullopt;
        const Route route = lowestMetricDefault(readRouteTable(m_routeTablePath), name);
        // Unlike the global key, an interface without a router has no dictionary at all.
        if (route.interface.isEmpty() || route.router() == 0)
            return std::nullopt;
        return QVariantMap{{QStringLiteral("Router"), ipv4::text(route.router())}};
    }
    return std::nullopt;
}

std::shared_ptr<DynamicStore> defaultDynamicStore()
{
    // One instance shared by every caller, created on the first call.
    static const std::shared_ptr<DynamicStore> store = std::make_shared<RouteTableDynamicStore>();
    return store;
}

} // namespace platform
