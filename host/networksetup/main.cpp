// Stand-in for the Mac's /usr/sbin/networksetup: the verbs the app uses, with
// the Mac's argument lists and output layout, doing the work with iproute2
// and busybox udhcpc.

#include "DhcpClient.h"
#include "Ipv4.h"
#include "Link.h"
#include "NetworkSetupText.h"
#include "ServiceMap.h"
#include "ServiceState.h"
#include "StandIn.h"

#include "platform/RouteTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cstdio>
#include <unistd.h>

using namespace standin;

namespace {

// How long -setdhcp waits for the first lease before answering.
constexpr int kFirstLeaseWaitMs = 6000;

// Every error path in this file throws this through fail. main catches it, flushes standard
// output, prints the message shortened by printable to standard error and exits 1.
struct Failure {
    QString message;
};

// No newline is added, so the formatted text must end its own lines.
void print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

[[noreturn]] void fail(const QString &message)
{
    throw Failure{message};
}

// The service list is read afresh on each call. If it cannot be read, the reason from
// currentServices becomes the error message.
QList<Service> services()
{
    QString reason;
    const auto list = currentServices(&reason);
    if (!list)
        fail(reason);
    return *list;
}

// Names must match exactly, and the first match wins. fail never returns, so nothing is needed
// after the loop.
Service findService(const QString &name)
{
    for (const Service &service : services()) {
        if (service.name == name)
            return service;
    }
    fail(QStringLiteral("%1 is not a recognized network service.").arg(printable(name)));
}

// The effective uid is checked, so a run through sudo or a set-uid launch passes.
void requireRoot(const QString &verb)
{
    if (geteuid() != 0)
        fail(QStringLiteral("%1 requires administrator privileges.").arg(printable(verb)));
}

// Inside setManual's try block, a failure here triggers the restore. ip's standard error is
// trimmed and cut to 200 characters, and empty error output reads "unknown error".
void ip(const QStringList &arguments)
{
    const ToolResult result = runIp(arguments);
    if (!result.succeeded()) {
        const QString why = QString::fromLocal8Bit(result.standardError).trimmed();
        fail(QStringLiteral("ip %1 failed: %2").arg(arguments.join(u' '), why.isEmpty() ? QStringLiteral("unknown error") : printable(why, 200)));
    }
}

// Router of the default route through this device, lowest metric first.
QString defaultRouter(const QString &device)
{
    // A router value of 0 means no default route was found through this device, and gives an empty
    // string.
    const quint32 router = platform::lowestMetricDefault(platform::readRouteTable(), device).router();
    return router ? platform::ipv4::text(router) : QString();
}

// An address with a finite lifetime was handed out by some DHCP client.
bool addressIsLeased(const QString &device)
{
    // The exit status is not checked here. Unparseable or empty output yields an empty array, and
    // the result is false. A missing lifetime defaults to 4294967295, so that address does not
    // count as leased.
    const ToolResult result = runIp({QStringLiteral("-j"), QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("show"), QStringLiteral("dev"), device});
    const QJsonArray links = QJsonDocument::fromJson(result.standardOutput).array();
    for (const QJsonValue &link : links) {
        for (const QJsonValue &address : link.toObject().value(QStringLiteral("addr_info")).toArray()) {
            const QJsonObject info = address.toObject();
            if (info.value(QStringLiteral("dynamic")).toBool()
                || info.value(QStringLiteral("valid_life_time")).toDouble(4294967295.0) < 4294967295.0)
                return true;
        }
    }
    return false;
}

// Read-modify-write of the recorded service states, one writer at a time.
template<typename Change>
void updateState(const QString &device, Change change)
{
    // The state is read, changed and written while the lock is held; QLockFile releases it when it
    // leaves scope on return or throw. This keeps concurrent runs from losing each other's
    // changes. states[device] creates a default entry when the device has none. The lock wait is 5
    // s.
    if (!ensureStateFolder())
        fail(QStringLiteral("cannot create the state folder %1").arg(stateFolder()));
    QLockFile lock(statePath(QStringLiteral("service-state.lock")));
    if (!lock.tryLock(5000))
        fail(QStringLiteral("the service state is locked by another process"));
    QHash<QString, ServiceState> states = readServiceStates();
    change(states[device]);
    if (!writeServiceStates(states))
        fail(QStringLiteral("cannot write %1").arg(statePath(QStringLiteral("service-state.json"))));
}

// The count includes the verb, so "-getinfo Ethernet" has 2.
void expectArguments(const QStringList &args, qsizetype count)
{
    if (args.size() != count)
        fail(QStringLiteral("** Error: The parameters were not valid."));
}

void getInfo(const QString &name)
{
    const Service service = findService(name);
    ServiceInfo info;
    info.hardwareAddress = service.hardwareAddress;
    info.wireless = service.wireless;
    // Only the first IPv4 address is reported.
    for (const LinkAddress &address : readAddresses(service.device)) {
        if (!address.ipv6) {
            info.address = address.address;
            info.subnetMask = maskFromPrefix(address.prefixLength);
            break;
        }
    }
    info.router = defaultRouter(service.device);
    // A recorded mode wins. Without one, DHCP is inferred from no address, a running client or an
    // address with a finite lifetime. A fixed address with no client therefore reads as Manual.
    const QString mode = readServiceStates().value(service.device).mode;
    if (!mode.isEmpty())
        info.dhcp = mode == QStringLiteral("DHCP");
    else
        info.dhcp = info.address.isEmpty() || dhcpClientRunning(service.device) || addressIsLeased(service.device);
    print(formatServiceInfo(info));
}

// A canonical dotted quad, or a failure naming the value.
quint32 canonicalValue(const QString &text, const QString &what)
{
    // strictValue is dereferenced only after isCanonical has accepted the text.
    if (!platform::ipv4::isCanonical(text))
        fail(QStringLiteral("%1 is not a valid %2.").arg(printable(text), what));
    return *platform::ipv4::strictValue(text);
}

// The link's IPv4 addresses and the default routes, as `ip` argument lists
// that put them back.
struct LinkSettings {
    // When ip returns several link objects, the last one sets this flag.
    bool wasUp = false;
    // Each entry is a complete "-4 addr add ... dev <device>" argument list, ready for runIp.
    QList<QStringList> addresses;
    // These are read for every device, not only this one. The lists from before and after a change
    // are built by the same code, so unchanged routes compare equal.
    QList<QStringList> defaultRoutes; // ip route append ... arguments after "append"
};

QJsonArray ipJson(const QStringList &arguments)
{
    // A failing ip aborts with an error. Output that is not a JSON array gives an empty array.
    const ToolResult result = runIp(QStringList{QStringLiteral("-j")} + arguments);
    if (!result.succeeded())
        fail(QStringLiteral("ip %1 failed: cannot read the current settings").arg(arguments.join(u' ')));
    return QJsonDocument::fromJson(result.standardOutput).array();
}

LinkSettings readLinkSettings(const QString &device)
{
    LinkSettings settings;
    for (const QJsonValue &link : ipJson({QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("show"), QStringLiteral("dev"), device})) {
        settings.wasUp = link.toObject().value(QStringLiteral("flags")).toArray().contains(QStringLiteral("UP"));
        for (const QJsonValue &entry : link.toObject().value(QStringLiteral("addr_info")).toArray()) {
            const QJsonObject info = entry.toObject();
            QStringList add{QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("add"),
                            QStringLiteral("%1/%2").arg(info.value(QStringLiteral("local")).toString())
                                .arg(info.value(QStringLiteral("prefixlen")).toInt())};
            if (info.contains(QStringLiteral("broadcast")))
                add << QStringLiteral("broadcast") << info.value(QStringLiteral("broadcast")).toString();
            if (info.contains(QStringLiteral("scope")))
                add << QStringLiteral("scope") << info.value(QStringLiteral("scope")).toString();
            const double valid = info.value(QStringLiteral("valid_life_time")).toDouble(4294967295.0);
            const double preferred = info.value(QStringLiteral("preferred_life_time")).toDouble(4294967295.0);
            if (valid < 4294967295.0)
                add << QStringLiteral("valid_lft") << QString::number(qint64(valid)) << QStringLiteral("preferred_lft")
                    << QString::number(qint64(preferred));
            if (info.value(QStringLiteral("noprefixroute")).toBool())
                add << QStringLiteral("noprefixroute");
            add << QStringLiteral("dev") << device;
            settings.addresses << add;
        }
    }
    // Routes with no gateway omit "via".
    for (const QJsonValue &entry : ipJson({QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("show"), QStringLiteral("default")})) {
        const QJsonObject route = entry.toObject();
        QStringList spec{QStringLiteral("default")};
        if (route.contains(QStringLiteral("gateway")))
            spec << QStringLiteral("via") << route.value(QStringLiteral("gateway")).toString();
        spec << QStringLiteral("dev") << route.value(QStringLiteral("dev")).toString();
        if (route.contains(QStringLiteral("protocol")))
            spec << QStringLiteral("proto") << route.value(QStringLiteral("protocol")).toString();
        if (route.contains(QStringLiteral("metric")))
            spec << QStringLiteral("metric") << QString::number(route.value(QStringLiteral("metric")).toInteger());
        if (route.value(QStringLiteral("flags")).toArray().contains(QStringLiteral("onlink")))
            spec << QStringLiteral("onlink");
        settings.defaultRoutes << spec;
    }
    return settings;
}

// Best effort: every step is tried even when one fails.
void restoreLinkSettings(const QString &device, const LinkSettings &before)
{
    // Results are not checked here. The flush clears whatever setManual left before the old
    // addresses go back.
    runIp({QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("flush"), QStringLiteral("dev"), device});
    for (const QStringList &add : before.addresses)
        runIp(add);
    // Routes are compared only after the addresses are back. Default routes not present before are
    // deleted, and missing ones are appended.
    const LinkSettings now = readLinkSettings(device);
    for (const QStringList &route : now.defaultRoutes) {
        if (!before.defaultRoutes.contains(route))
            runIp(QStringList{QStringLiteral("route"), QStringLiteral("del")} + route);
    }
    for (const QStringList &route : before.defaultRoutes) {
        if (!now.defaultRoutes.contains(route))
            runIp(QStringList{QStringLiteral("route"), QStringLiteral("append")} + route);
    }
    // The link is taken down only if it was down before, since setManual brings it up.
    if (!before.wasUp)
        runIp({QStringLiteral("link"), QStringLiteral("set"), device, QStringLiteral("down")});
}

void setManual(const QStringList &args)
{
    // The expected arguments are verb, service, address, mask and router.
    expectArguments(args, 5);
    requireRoot(args.at(0));
    const Service service = findService(args.at(1));
    const QString &address = args.at(2);
    const QString &mask = args.at(3);
    const QString &router = args.at(4);

    // Everything is checked before anything is touched.
    const quint32 a = canonicalValue(address, QStringLiteral("IP address"));
    const quint32 m = canonicalValue(mask, QStringLiteral("subnet mask"));
    const quint32 r = canonicalValue(router, QStringLiteral("router"));
    using platform::ipv4::StaticFault;
    // Each case calls fail, which never returns, so there is no fall-through. The text can be
    // quoted raw because it has already passed the canonical check.
    if (const std::optional<StaticFault> fault = platform::ipv4::staticFault(a, m, r)) {
        switch (*fault) {
        case StaticFault::badMask:
            fail(QStringLiteral("%1 is not a valid subnet mask.").arg(mask));
        case StaticFault::networkOrBroadcast:
            fail(QStringLiteral("%1 is the network or broadcast address of its subnet.").arg(address));
        case StaticFault::routerIsAddress:
            fail(QStringLiteral("The router %1 is the address itself.").arg(router));
        case StaticFault::routerOutsideSubnet:
            fail(QStringLiteral("The router %1 is not in the subnet of %2/%3.").arg(router, address, mask));
        }
    }
    if (platform::ipv4::isUnusableOnLink(a))
        fail(QStringLiteral("%1 cannot be the address of a network service.").arg(address));
    // A router of 0 skips the check, because 0 means no router.
    if (r != 0 && platform::ipv4::isUnusableOnLink(r))
        fail(QStringLiteral("%1 cannot be a router.").arg(router));
    const int prefix = *platform::ipv4::prefixFromMask(m);

    // Applied whole or not at all: a failing step puts the link back.
    const LinkSettings before = readLinkSettings(service.device);
    try {
        ip({QStringLiteral("link"), QStringLiteral("set"), service.device, QStringLiteral("up")});
        ip({QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("flush"), QStringLiteral("dev"), service.device});
        // "broadcast +" lets ip derive the broadcast address from the prefix.
        ip({QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("%1/%2").arg(address).arg(prefix),
            QStringLiteral("broadcast"), QStringLiteral("+"), QStringLiteral("dev"), service.device});
        // 0.0.0.0 stands for "no router".
        if (r != 0) {
            ip({QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("default"), QStringLiteral("via"), router,
                QStringLiteral("dev"), service.device});
        }
    } catch (const Failure &failure) {
        // The restore runs before failing again, so the message reports both the error and the
        // put-back.
        restoreLinkSettings(service.device, before);
        fail(failure.message + QStringLiteral("; the previous settings were put back."));
    }
    // Only now is the DHCP client (if any) ours to stop: it does not touch
    // the link when it ends.
    stopDhcpClient(service.device);
    updateState(service.device, [](ServiceState &state) { state.mode = QStringLiteral("Manual"); });
}

QString leaseScript()
{
    // The script is looked for relative to this binary's folder. canonicalFilePath resolves links
    // before the path is handed on.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../libexec/corvane-udhcpc-script"));
    const QFileInfo info(path);
    if (!info.isExecutable())
        fail(QStringLiteral("the DHCP lease script %1 is missing").arg(QDir::cleanPath(path)));
    return info.canonicalFilePath();
}

void setDhcp(const QStringList &args)
{
    expectArguments(args, 2);
    requireRoot(args.at(0));
    const Service service = findService(args.at(1));
    // The script is resolved before anything changes, so a missing script leaves the link
    // untouched. DHCP is recorded before the client starts, so a failed start still leaves the
    // DHCP mode recorded.
    const QString script = leaseScript();
    stopDhcpClient(service.device);
    ip({QStringLiteral("link"), QStringLiteral("set"), service.device, QStringLiteral("up")});
    ip({QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("flush"), QStringLiteral("dev"), service.device});
    updateState(service.device, [](ServiceState &state) { state.mode = QStringLiteral("DHCP"); });
    QString reason;
    if (!startDhcpClient(service.device, script, kFirstLeaseWaitMs, &reason))
        fail(reason);
}

// IPv4 only as a canonical dotted quad: a leading zero means octal to some
// readers and decimal to others.
bool isIpAddress(const QString &text)
{
    if (platform::ipv4::isCanonical(text))
        return true;
    in6_addr ipv6 {};
    return text.contains(u':') && inet_pton(AF_INET6, text.toLatin1().constData(), &ipv6) == 1;
}

bool sameNetworkNamespaceAsInit()
{
    const QString ours = QFileInfo(QStringLiteral("/proc/self/ns/net")).symLinkTarget();
    // An unreadable link target gives an empty string, which counts as a different namespace.
    return !ours.isEmpty() && ours == QFileInfo(QStringLiteral("/proc/1/ns/net")).symLinkTarget();
}

// Hands the servers to systemd-resolved where it runs and serves this very
// namespace; anywhere else the recorded list is all there is.
void tellResolver(const QString &device, const QStringList &servers)
{
    // All three conditions must hold, otherwise only the recorded list changes. An empty list
    // reverts the device's DNS settings in resolved. runProgram's result is ignored.
    const QString resolvectl = QStandardPaths::findExecutable(QStringLiteral("resolvectl"));
    if (resolvectl.isEmpty() || !QFileInfo::exists(QStringLiteral("/run/systemd/resolve")) || !sameNetworkNamespaceAsInit())
        return;
    if (servers.isEmpty())
        runProgram(resolvectl, {QStringLiteral("revert"), device});
    else
        runProgram(resolvectl, QStringList{QStringLiteral("dns"), device} + servers);
}

void setDnsServers(const QStringList &args)
{
    // At least one server is required. "Empty" alone clears the list. Mixed with addresses,
    // "Empty" fails the address check.
    if (args.size() < 3)
        fail(QStringLiteral("** Error: The parameters were not valid."));
    requireRoot(args.at(0));
    const Service service = findService(args.at(1));
    QStringList servers = args.mid(2);
    if (servers == QStringList{QStringLiteral("Empty")}) {
        servers.clear();
    } else {
        for (const QString &server : servers) {
            if (!isIpAddress(server))
                fail(QStringLiteral("%1 is not a valid IP address.").arg(printable(server)));
        }
    }
    // The list is recorded before resolved is told. -getdnsservers reads only this recorded list.
    updateState(service.device, [&servers](ServiceState &state) { state.dnsServers = servers; });
    tellResolver(service.device, servers);
}

// The verb is the first argument, and each branch checks its own argument count. An unknown verb
// fails.
void run(const QStringList &args)
{
    if (args.isEmpty())
        fail(QStringLiteral("networksetup: no command given."));
    const QString &verb = args.first();
    if (verb == QStringLiteral("-listallhardwareports")) {
        expectArguments(args, 1);
        print(formatHardwarePorts(services()));
    } else if (verb == QStringLiteral("-listnetworkserviceorder")) {
        expectArguments(args, 1);
        print(formatServiceOrder(services()));
    } else if (verb == QStringLiteral("-getinfo")) {
        expectArguments(args, 2);
        getInfo(args.at(1));
    } else if (verb == QStringLiteral("-getdnsservers")) {
        expectArguments(args, 2);
        const Service service = findService(args.at(1));
        // The recorded states are read here without taking the lock.
        print(formatDnsServers(service.name, readServiceStates().value(service.device).dnsServers));
    } else if (verb == QStringLiteral("-setmanual")) {
        setManual(args);
    } else if (verb == QStringLiteral("-setdhcp")) {
        setDhcp(args);
    } else if (verb == QStringLiteral("-setdnsservers")) {
        setDnsServers(args);
    } else {
        fail(QStringLiteral("networksetup: %1 is not a supported command.").arg(printable(verb)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // QCoreApplication supplies arguments() and the applicationDirPath that leaseScript uses.
    // mid(1) drops the program name.
    QCoreApplication app(argc, argv);
    try {
        run(app.arguments().mid(1));
    } catch (const Failure &failure) {
        std::fflush(stdout);
        // The message is shortened by printable to 512 characters before it is written to standard
        // error.
        std::fprintf(stderr, "%s\n", printable(failure.message, 512).toUtf8().constData());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
