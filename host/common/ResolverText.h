#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace standin {

// One resolver of `scutil --dns`.
struct Resolver {
    QStringList searchDomains;
    QStringList nameservers;
    QString device;        // "" when the resolver is not tied to a link
    int interfaceIndex = 0;
    bool operator==(const Resolver &) const = default;
};

// The name servers and search domains of a resolv.conf text, in order.
// Loopback servers (127.0.0.0/8, ::1) are dropped: they are local stubs, not
// upstream servers. Lines other than "nameserver" and "search"/"domain" are
// ignored.
Resolver parseResolvConf(const QString &text);

// True when every nameserver line of the text names a loopback address (a
// local stub such as systemd-resolved's 127.0.0.53) and there is at least one.
bool onlyLoopbackServers(const QString &text);

// The Mac layout: "DNS configuration", the system resolvers numbered from 1,
// then "DNS configuration (for scoped queries)" and the per-link resolvers.
QString formatDnsConfiguration(const QList<Resolver> &system, const QList<Resolver> &scoped);

} // namespace standin
