#include "RouteTable.h"

#include <QFile>

#include <arpa/inet.h>

namespace platform {

QList<Route> parseRouteTable(const QByteArray &bytes)
{
    // The file prints each address as the hexadecimal of its network-order
    // bytes read as a host number, hence the ntohl.
    QList<Route> routes;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 8 || f[0].isEmpty())
            continue;
        bool okDestination = false, okGateway = false, okFlags = false, okMetric = false, okMask = false;
        Route route;
        route.interface = QString::fromUtf8(f[0]);
        route.destination = ntohl(f[1].toUInt(&okDestination, 16));
        route.gateway = ntohl(f[2].toUInt(&okGateway, 16));
        route.flags = f[3].toUInt(&okFlags, 16);
        route.metric = f[6].toLongLong(&okMetric);
        route.mask = ntohl(f[7].toUInt(&okMask, 16));
        if (okDestination && okGateway && okFlags && okMetric && okMask)
            routes.append(route);
    }
    return routes;
}

QList<Route> readRouteTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseRouteTable(file.read(4 * 1024 * 1024));
}

Route lowestMetricDefault(const QList<Route> &routes, const QString &linkName)
{
    const Route *best = nullptr;
    for (const Route &route : routes) {
        if (!route.isDefault() || (!linkName.isEmpty() && route.interface != linkName))
            continue;
        if (!best || route.metric < best->metric)
            best = &route;
    }
    return best ? *best : Route{};
}

} // namespace platform
