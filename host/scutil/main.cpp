// Stand-in for the Mac's /usr/sbin/scutil: only `--dns`, the resolver list.
//
// The system resolver holds this host's upstream name servers (from
// /etc/resolv.conf, or systemd-resolved's upstream list when resolv.conf
// points at its local stub), tied to the link of the lowest-metric default
// route. Each service whose DNS servers networksetup recorded gets a scoped
// resolver of its own.

#include "ResolverText.h"
#include "ServiceMap.h"
#include "ServiceState.h"
#include "StandIn.h"

#include "platform/RouteTable.h"

#include <QFile>

#include <cstdio>
#include <net/if.h>

using namespace standin;

namespace {

QString readText(const QString &path)
{
    const auto bytes = readRegularFile(path, 1 << 20);
    if (!bytes) {
        // /etc/resolv.conf is commonly a symbolic link; follow that one.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.read(1 << 20));
    }
    return QString::fromUtf8(*bytes);
}

int indexOf(const QString &device)
{
    return int(if_nametoindex(device.toLocal8Bit().constData()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || QByteArray(argv[1]) != "--dns") {
        std::fprintf(stderr, "scutil: only \"--dns\" is supported\n");
        return 1;
    }
    QString text = readText(QStringLiteral("/etc/resolv.conf"));
    if (onlyLoopbackServers(text))
        text = readText(QStringLiteral("/run/systemd/resolve/resolv.conf"));
    Resolver system = parseResolvConf(text);
    system.device = platform::lowestMetricDefault(platform::readRouteTable()).interface;
    if (!system.device.isEmpty())
        system.interfaceIndex = indexOf(system.device);

    QList<Resolver> scoped;
    QString reason;
    const auto services = currentServices(&reason);
    const auto states = readServiceStates();
    for (const Service &service : services.value_or(QList<Service>())) {
        const QStringList servers = states.value(service.device).dnsServers;
        if (servers.isEmpty())
            continue;
        Resolver resolver;
        resolver.nameservers = servers;
        resolver.device = service.device;
        resolver.interfaceIndex = indexOf(service.device);
        scoped << resolver;
    }
    QList<Resolver> systemList;
    if (!system.nameservers.isEmpty())
        systemList << system;
    const QByteArray out = formatDnsConfiguration(systemList, scoped).toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
