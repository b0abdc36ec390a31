/*
 * Turns resolv.conf text into the Resolver shape and prints resolvers in the scutil --dns layout.
 * classify underlies both the loopback test and the filter in parseResolvConf: it drops a "%scope"
 * suffix, then tries IPv4 and then IPv6 parsing. block renders one resolver, and
 * formatDnsConfiguration numbers the system list and the scoped list each from 1.
 */
#include "ResolverText.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace standin {

namespace {

enum class Kind { invalid, loopback, other };

// A scoped IPv6 server ("fe80::1%eth0") reads without its scope.
Kind classify(const QString &server)
{
    const QByteArray text = server.section(u'%', 0, 0).toLatin1();
    in_addr v4 {};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127 ? Kind::loopback : Kind::other;
    in6_addr v6 {};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) ? Kind::loopback : Kind::other;
    // Text that neither family parses, such as a host name, is invalid.
    return Kind::invalid;
}

bool isLoopback(const QString &server)
{
    return classify(server) == Kind::loopback;
}

QStringList nameserverLines(const QString &text)
{
    QStringList servers;
    for (const QString &rawLine : text.split(u'\n')) {
        // simplified collapses tabs and runs of spaces, so "nameserver\t::1" splits into two
        // words; comment lines drop out because their first word is not exactly "nameserver".
        const QStringList words = rawLine.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.size() >= 2 && words.first() == QStringLiteral("nameserver"))
            servers << words.at(1);
    }
    return servers;
}

QString block(int number, const Resolver &resolver, bool scoped)
{
    QString out = QStringLiteral("resolver #%1\n").arg(number);
    for (int i = 0; i < resolver.searchDomains.size(); ++i)
        out += QStringLiteral("  search domain[%1] : %2\n").arg(i).arg(resolver.searchDomains.at(i));
    for (int i = 0; i < resolver.nameservers.size(); ++i)
        out += QStringLiteral("  nameserver[%1] : %2\n").arg(i).arg(resolver.nameservers.at(i));
    if (!resolver.device.isEmpty())
        out += QStringLiteral("  if_index : %1 (%2)\n").arg(resolver.interfaceIndex).arg(resolver.device);
    // Scoped blocks differ only in the "Scoped" flag; the reach line is the same fixed text for
    // every resolver.
    out += scoped ? QStringLiteral("  flags    : Scoped, Request A records\n")
                  : QStringLiteral("  flags    : Request A records\n");
    out += QStringLiteral("  reach    : 0x00000002 (Reachable)\n\n");
    return out;
}

} // namespace

Resolver parseResolvConf(const QString &text)
{
    Resolver resolver;
    for (const QString &rawLine : text.split(u'\n')) {
        const QStringList words = rawLine.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.size() < 2 || words.first().startsWith(u'#') || words.first().startsWith(u';'))
            continue;
        if (words.first() == QStringLiteral("nameserver")) {
            // Only parseable, non-loopback addresses are kept, each once, in the order first seen.
            if (classify(words.at(1)) == Kind::other && !resolver.nameservers.contains(words.at(1)))
                resolver.nameservers << words.at(1);
        } else if (words.first() == QStringLiteral("search") || words.first() == QStringLiteral("domain")) {
            // Each search or domain line replaces the list, so the last such line in the text
            // wins.
            resolver.searchDomains = words.mid(1);
        }
    }
    return resolver;
}

bool onlyLoopbackServers(const QString &text)
{
    const QStringList servers = nameserverLines(text);
    // No nameserver lines gives false; a server that does not parse also gives false, since it is
    // not loopback.
    if (servers.isEmpty())
        return false;
    for (const QString &server : servers) {
        if (!isLoopback(server))
            return false;
    }
    return true;
}

QString formatDnsConfiguration(const QList<Resolver> &system, const QList<Resolver> &scoped)
{
    QString out = QStringLiteral("\nDNS configuration\n\n");
    int number = 0;
    for (const Resolver &resolver : system)
        out += block(++number, resolver, false);
    out += QStringLiteral("DNS configuration (for scoped queries)\n\n");
    number = 0;
    for (const Resolver &resolver : scoped)
        out += block(++number, resolver, true);
    return out;
}

} // namespace standin
