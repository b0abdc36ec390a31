/*
 * Reads this machine's IPv4 state from interface addresses, the dynamic store, Wi-Fi SSID lookups
 * and two system tools. readIPv4Interfaces turns each qualifying entry into a NetworkInterface,
 * fills in its port, gateway and SSID, then sorts wired links before Wi-Fi and orders names
 * naturally. The port map comes from networksetup, with gaps filled by guesses from ifconfig media
 * lines. Callers pass that map in, so it can be cached across reads.
 */
#include "live-state/NetworkReaders.h"

#include "platform/Ipv4.h"

#include "platform/Text.h"


#include <algorithm>
#include <bit>

#include <net/if.h>
#include <sys/socket.h>

namespace {

using platform::text::decodeUtf8;

// Only a string-typed value counts; a missing key or a value of another type gives none.
std::optional<QString> stringValue(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

} // namespace

NetworkReaders::NetworkReaders(std::shared_ptr<platform::ToolRunner> runner,
                               std::shared_ptr<platform::InterfaceAddressSource> addresses,
                               std::shared_ptr<platform::DynamicStore> store,
                               std::shared_ptr<platform::WifiInfo> wifi,
                               std::shared_ptr<platform::FieldLinks> links)
    : m_runner(std::move(runner)), m_addresses(std::move(addresses)), m_store(std::move(store)),
      m_wifi(std::move(wifi)), m_links(std::move(links))
{
}

int NetworkReaders::prefixLength(const QString &netmask)
{
    int bits = 0;
    for (const std::uint32_t octet : platform::ipv4::readableOctets(netmask))
        bits += std::popcount(octet);
    return bits;
}

int NetworkReaders::compareNames(const QString &a, const QString &b)
{
    // Case-insensitive, with runs of digits compared by value, like a file
    // browser. Written out because QCollator has no numeric mode in the C locale.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs compare by value. Leading zeros are dropped, keeping at least one digit; a
        // shorter run is smaller, and runs of equal length compare as text. So en5 sorts before
        // en10 because its run is shorter, while en05 ties with en5 and the comparison moves on.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QStringView da = QStringView(a).mid(i, ei - i), db = QStringView(b).mid(j, ej - j);
            while (da.size() > 1 && da.front() == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.mid(1);
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name runs out with every part so far equal, the longer name sorts after, so en
    // sorts before en0.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

void NetworkReaders::sortInterfaces(QList<NetworkInterface> &interfaces)
{
    const auto wired = [](const NetworkInterface &i) { return !i.isWiFi(); };
    // The sort is stable, so entries whose names compare equal keep the order the address source
    // gave them.
    std::stable_sort(interfaces.begin(), interfaces.end(),
                     [&](const NetworkInterface &a, const NetworkInterface &b) {
                         const bool wa = wired(a), wb = wired(b);
                         if (wa != wb)
                             return wa;
                         return compareNames(a.name, b.name) < 0;
                     });
}

QList<NetworkInterface> NetworkReaders::readIPv4Interfaces(const PortMap &hardwarePorts) const
{
    QList<NetworkInterface> list;
    for (const platform::InterfaceAddressEntry &entry : m_addresses->entries()) {
        // Keeps only IPv4 entries that are up, are not loopback, are field links, and carry both
        // an address and a mask.
        if (entry.family != AF_INET)
            continue;
        if (!(entry.flags & IFF_UP) || (entry.flags & IFF_LOOPBACK))
            continue;
        if (!m_links->isFieldLink(entry.name))
            continue;
        if (!entry.address || !entry.netmask)
            continue;

        NetworkInterface interface;
        interface.name = entry.name;
        interface.address = *entry.address;
        interface.netmask = *entry.netmask;
        interface.prefixLength = prefixLength(interface.netmask);
        const auto port = hardwarePorts.constFind(entry.name);
        if (port != hardwarePorts.constEnd())
            interface.hardwarePort = *port;
        interface.gateway = readInterfaceGateway(entry.name);
        // The SSID is asked for only when the port marks Wi-Fi, or, with no port known, when the
        // name does.
        interface.ssid = readSSID(entry.name, interface.hardwarePort);
        list.append(interface);
    }
    sortInterfaces(list);
    return list;
}

NetworkReaders::GlobalIPv4State NetworkReaders::readGlobalIPv4State() const
{
    // A missing store key makes both values none. A present key still gives none for any entry
    // that is not a string.
    const auto value = m_store->value(QStringLiteral("State:/Network/Global/IPv4"));
    if (!value)
        return {};
    return {stringValue(*value, QStringLiteral("PrimaryInterface")), stringValue(*value, QStringLiteral("Router"))};
}

std::optional<QString> NetworkReaders::readInterfaceGateway(const QString &name) const
{
    const auto value = m_store->value(QStringLiteral("State:/Network/Interface/") + name + QStringLiteral("/IPv4"));
    if (!value)
        return std::nullopt;
    return stringValue(*value, QStringLiteral("Router"));
}

std::optional<QString> NetworkReaders::readSSID(const QString &interfaceName,
                                                const std::optional<QString> &hardwarePort) const
{
    if (!NetworkInterface::isWiFiPort(hardwarePort, interfaceName))
        return std::nullopt;
    return m_wifi->ssid(interfaceName);
}

// Each Device line takes the most recent Hardware Port line; the two prefixes are 15 and 8
// characters long. A device listed before any port is skipped, and a repeated device keeps its
// last port.
NetworkReaders::PortMap NetworkReaders::parseHardwarePorts(const QString &text)
{
    PortMap map;
    std::optional<QString> currentPort;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Hardware Port: "))) {
            currentPort = line.mid(15);
        } else if (line.startsWith(QLatin1String("Device: "))) {
            if (currentPort)
                map.insert(line.mid(8), *currentPort);
        }
    }
    return map;
}

NetworkReaders::PortMap NetworkReaders::parseMediaTransport(const QString &text, const platform::FieldLinks &links)
{
    PortMap map;
    std::optional<QString> current;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // An unindented line with a colon starts an interface block, named by the text before its
        // first colon. Blocks of links that are not field links are ignored until the next header.
        if (!line.startsWith(QLatin1Char('\t')) && line.contains(QLatin1Char(':'))) {
            const QString name = line.left(line.indexOf(QLatin1Char(':')));
            current = links.isFieldLink(name) ? std::optional<QString>(name) : std::nullopt;
            continue;
        }
        if (!current)
            continue;
        if (!platform::text::trimBlanksAndTabs(line).startsWith(QLatin1String("media:")))
            continue;
        // A media line naming baseT or full-duplex means Ethernet. Only a line that trims to
        // exactly media: autoselect means Wi-Fi, and any other media line adds nothing.
        const QString lower = line.toLower();
        if (lower.contains(QLatin1String("baset")) || lower.contains(QLatin1String("full-duplex")))
            map.insert(*current, QStringLiteral("Ethernet"));
        else if (lower.trimmed() == QLatin1String("media: autoselect"))
            map.insert(*current, QStringLiteral("Wi-Fi"));
    }
    return map;
}

NetworkReaders::PortMap NetworkReaders::readHardwarePorts(bool *timedOut) const
{
    const platform::ToolResult result = m_runner->run(QStringLiteral("/usr/sbin/networksetup"),
                                                      {QStringLiteral("-listallhardwareports")}, toolTimeoutMs);
    if (timedOut)
        *timedOut = result.timedOut;
    // If networksetup could not start, the result is empty and ifconfig is never run. If it ran
    // but failed or gave non-UTF-8 output, the ifconfig guesses still fill the map.
    if (!result.started)
        return {};
    PortMap map;
    if (result.succeeded()) {
        if (const auto text = decodeUtf8(result.standardOutput))
            map = parseHardwarePorts(*text);
    }
    bool inferenceTimedOut = false;
    const PortMap inferred = inferTransportFromMedia(&inferenceTimedOut);
    // Either tool hanging marks the read as timed out, which the monitor uses to delay its next
    // retry.
    if (timedOut)
        *timedOut = *timedOut || inferenceTimedOut;
    // Guesses only fill devices that networksetup did not name, so its ports always win.
    for (auto it = inferred.constBegin(); it != inferred.constEnd(); ++it) {
        if (!map.contains(it.key()))
            map.insert(it.key(), it.value());
    }
    return map;
}

NetworkReaders::PortMap NetworkReaders::inferTransportFromMedia(bool *timedOut) const
{
    const platform::ToolResult result = m_runner->run(QStringLiteral("/sbin/ifconfig"), {QStringLiteral("-a")},
                                                      toolTimeoutMs);
    if (timedOut)
        *timedOut = result.timedOut;
    if (!result.succeeded())
        return {};
    const auto text = decodeUtf8(result.standardOutput);
    if (!text)
        return {};
    return parseMediaTransport(*text, *m_links);
}
