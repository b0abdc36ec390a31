#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace platform {

// One IPv4 route of the kernel's table. Addresses are host order.
struct Route {
    QString interface;
    std::uint32_t destination = 0;
    std::uint32_t gateway = 0;
    std::uint32_t mask = 0;
    unsigned flags = 0;       // RTF_* bits
    qint64 metric = 0;

    static constexpr unsigned up = 0x1;        // RTF_UP
    static constexpr unsigned viaGateway = 0x2; // RTF_GATEWAY

    // An usable default route (0.0.0.0/0, up).
    bool isDefault() const { return destination == 0 && mask == 0 && (flags & up); }
    // The router it goes through, 0 when none.
    std::uint32_t router() const { return (flags & viaGateway) ? gateway : 0; }
    bool operator==(const Route &) const = default;
};

// Reads /proc/net/route (the routes of the calling process's namespace).
// Unreadable lines are skipped; an unreadable file gives no routes.
QList<Route> readRouteTable(const QString &path = QStringLiteral("/proc/net/route"));
QList<Route> parseRouteTable(const QByteArray &bytes);

// The lowest-metric default route, through linkName when one is given; the
// first one in table order wins a tie. Absent as a route with empty interface.
Route lowestMetricDefault(const QList<Route> &routes, const QString &linkName = {});

} // namespace platform
