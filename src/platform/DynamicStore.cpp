#include "DynamicStore.h"

#include <QFile>

#include <QList>

#include <arpa/inet.h>

namespace platform {

namespace {

struct DefaultRoute {
    QString interface;
    QString gateway; // empty for a route without a gateway
    qint64 metric = 0;
};

// Default routes of /proc/net/route, in table order. The file gives
// addresses as hexadecimal in network byte order as the host reads it.
QList<DefaultRoute> readDefaultRoutes(const QString &path)
{
    QList<DefaultRoute> routes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return routes;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 8)
            continue;
        bool ok = false;
        const quint32 destination = f[1].toUInt(&ok, 16);
        if (!ok || destination != 0)
            continue;
        const quint32 mask = f[7].toUInt(&ok, 16);
        if (!ok || mask != 0)
            continue;
        const unsigned flags = f[3].toUInt(&ok, 16);
        if (!ok || !(flags & 0x1)) // RTF_UP
            continue;
        DefaultRoute route;
        route.interface = QString::fromUtf8(f[0]);
        const quint32 gatewayRaw = f[2].toUInt(&ok, 16);
        if (ok && gatewayRaw != 0 && (flags & 0x2)) { // RTF_GATEWAY
            char text[INET_ADDRSTRLEN] = {};
            in_addr address{};
            address.s_addr = gatewayRaw; // already in network order in memory
            if (inet_ntop(AF_INET, &address, text, sizeof text))
                route.gateway = QString::fromLatin1(text);
        }
        route.metric = f[6].toLongLong();
        routes.append(route);
    }
    return routes;
}

std::optional<DefaultRoute> lowestMetric(const QList<DefaultRoute> &routes, const QString &interface = {})
{
    std::optional<DefaultRoute> best;
    for (const DefaultRoute &route : routes) {
        if (!interface.isEmpty() && route.interface != interface)
            continue;
        if (!best || route.metric < best->metric)
            best = route;
    }
    return best;
}

} // namespace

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
        const auto route = lowestMetric(readDefaultRoutes(m_routeTablePath));
        if (!route)
            return std::nullopt;
        QVariantMap map;
        map.insert(QStringLiteral("PrimaryInterface"), route->interface);
        if (!route->gateway.isEmpty())
            map.insert(QStringLiteral("Router"), route->gateway);
        return map;
    }
    if (key.startsWith(interfacePrefix) && key.endsWith(ipv4Suffix)) {
        const QString name = key.mid(interfacePrefix.size(),
                                     key.size() - interfacePrefix.size() - ipv4Suffix.size());
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            return std::nullopt;
        const auto route = lowestMetric(readDefaultRoutes(m_routeTablePath), name);
        if (!route || route->gateway.isEmpty())
            return std::nullopt;
        return QVariantMap{{QStringLiteral("Router"), route->gateway}};
    }
    return std::nullopt;
}

std::shared_ptr<DynamicStore> defaultDynamicStore()
{
    static const std::shared_ptr<DynamicStore> store = std::make_shared<RouteTableDynamicStore>();
    return store;
}

} // namespace platform
