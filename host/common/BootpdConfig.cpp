/*
 * Checks a bootpd DHCP property list for one interface, turns it into a BootpdConfig, and maps
 * that onto dnsmasq arguments. A small recursive reader (readDict and readValue) builds QVariant
 * values from QXmlStreamReader. Every check throws ParseError through bad(), and parseBootpdConfig
 * is the only place that catches it, turning it into nullopt plus a reason. serverAddressFor then
 * picks the interface address that serves the subnet. dnsmasqArguments renders an accepted
 * configuration as command-line flags.
 */
#include "BootpdConfig.h"

#include "platform/Ipv4.h"

#include <QVariant>
#include <QXmlStreamReader>

namespace standin {

namespace {

namespace ip = platform::ipv4;

// Thrown by bad() and caught only in parseBootpdConfig, so a check at any nesting depth can abort
// the whole parse without passing errors back up.
struct ParseError {
    QString reason;
};

[[noreturn]] void bad(const QString &reason)
{
    throw ParseError{reason};
}

// A property-list value: dict, array, string, integer or boolean.
QVariant readValue(QXmlStreamReader &xml, int depth);

// Entered with the reader on a <dict> start element; readNextStartElement returns false at
// </dict>, which ends the loop. Each entry must be a <key> followed directly by one value element.
QVariantMap readDict(QXmlStreamReader &xml, int depth)
{
    QVariantMap map;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("key"))
            bad(QStringLiteral("a dictionary entry has no key"));
        // ErrorOnUnexpectedElement turns a child element inside <key> into a reader error, which
        // parse reports through xml.hasError() once its loop stops.
        const QString key = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (map.contains(key))
            bad(QStringLiteral("the key \"%1\" appears twice").arg(key));
        if (!xml.readNextStartElement())
            bad(QStringLiteral("the key \"%1\" has no value").arg(key));
        map.insert(key, readValue(xml, depth + 1));
    }
    return map;
}

QVariant readValue(QXmlStreamReader &xml, int depth)
{
    // The root value is depth 0, and each dict or array level adds one. Any value at depth 9 is
    // refused, which bounds the recursion.
    if (depth > 8)
        bad(QStringLiteral("values are nested too deeply"));
    const QStringView name = xml.name();
    if (name == QLatin1String("dict"))
        return readDict(xml, depth);
    if (name == QLatin1String("array")) {
        // The loop ends at </array>; each element is read one level deeper.
        QVariantList list;
        while (xml.readNextStartElement())
            list << readValue(xml, depth + 1);
        return list;
    }
    if (name == QLatin1String("string"))
        return xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (name == QLatin1String("integer")) {
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        bool ok = false;
        // Base 10 only, so text such as 0x10 or 1.5 fails, and so does an empty <integer/>.
        const qlonglong value = text.toLongLong(&ok, 10);
        if (!ok)
            bad(QStringLiteral("\"%1\" is not an integer").arg(text.left(40)));
        return value;
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        // Consumes the empty <true/> or <false/> element so the reader ends past it, as in the
        // other branches.
        xml.skipCurrentElement();
        return value;
    }
    // Any other element, e.g. <real>, <data> or <date>, is refused. bad never returns, so no value
    // follows.
    bad(QStringLiteral("the element <%1> is not allowed").arg(name.left(40)));
}

// A missing required key fails, and so does any key that is in neither list. An unexpected key is
// therefore never ignored.
void requireKeys(const QVariantMap &map, const QStringList &required, const QStringList &optional, const QString &where)
{
    for (const QString &key : required) {
        if (!map.contains(key))
            bad(QStringLiteral("%1 lacks \"%2\"").arg(where, key));
    }
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!required.contains(it.key()) && !optional.contains(it.key()))
            bad(QStringLiteral("%1 has the unknown key \"%2\"").arg(where, it.key().left(40)));
    }
}

// These accessors test the stored type and do not convert. A key holding another plist type fails,
// and a missing key gives an invalid QVariant, which fails too.
QString string(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        bad(QStringLiteral("\"%1\" is not a string").arg(key));
    return value.toString();
}

QVariantList list(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        bad(QStringLiteral("\"%1\" is not an array").arg(key));
    return value.toList();
}

bool boolean(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::Bool)
        bad(QStringLiteral("\"%1\" is not a boolean").arg(key));
    return value.toBool();
}

qlonglong integer(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::LongLong)
        bad(QStringLiteral("\"%1\" is not an integer").arg(key));
    return value.toLongLong();
}

std::uint32_t quad(const QVariant &value, const QString &what)
{
    // Only text that ip::isCanonical accepts passes. The dereference below relies on strictValue
    // yielding a value for such text.
    if (value.typeId() != QMetaType::QString || !ip::isCanonical(value.toString()))
        bad(QStringLiteral("%1 is not a plain dotted quad").arg(what));
    return *ip::strictValue(value.toString());
}

void requireOneDevice(const QVariantMap &map, const QString &key, const QString &device)
{
    const QVariantList devices = list(map, key);
    // The array must hold exactly one string equal to device; ["en5","en6"] or another name fails.
    if (devices.size() != 1 || devices.first().typeId() != QMetaType::QString || devices.first().toString() != device)
        bad(QStringLiteral("\"%1\" must name exactly the interface %2").arg(key, device));
}

BootpdConfig parse(const QByteArray &bytes, const QString &device)
{
    QXmlStreamReader xml(bytes);
    // Internal entities could expand without bound; a property list needs none.
    xml.setEntityExpansionLimit(0);
    QVariant root;
    bool sawPlist = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // A document type is allowed only without entity or notation declarations, so a plain
        // DOCTYPE line passes.
        if (token == QXmlStreamReader::DTD) {
            if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty())
                bad(QStringLiteral("declarations in the document type are not allowed"));
        } else if (token == QXmlStreamReader::EntityReference) {
            bad(QStringLiteral("entity references are not allowed"));
        } else if (token == QXmlStreamReader::StartElement) {
            // A second top-level element, or a root other than <plist>, fails.
            if (sawPlist || xml.name() != QLatin1String("plist"))
                bad(QStringLiteral("the document is not one property list"));
            sawPlist = true;
            if (!xml.readNextStartElement())
                bad(QStringLiteral("the property list is empty"));
            root = readValue(xml, 0);
            // After the single value, the next readNextStartElement must reach </plist>.
            if (xml.readNextStartElement())
                bad(QStringLiteral("the property list holds more than one value"));
        }
    }
    if (xml.hasError())
        bad(QStringLiteral("not a valid XML property list: %1").arg(xml.errorString()));
    if (root.typeId() != QMetaType::QVariantMap)
        bad(QStringLiteral("the property list does not hold a dictionary"));

    const QVariantMap top = root.toMap();
    requireKeys(top,
                {QStringLiteral("bootp_enabled"), QStringLiteral("dhcp_enabled"), QStringLiteral("detect_other_dhcp_server"),
                 QStringLiteral("use_server_config_for_dhcp_options"), QStringLiteral("Subnets")},
                {}, QStringLiteral("the configuration"));
    // The top-level keys must match the one accepted shape: BOOTP off, DHCP and other-server
    // detection on this device only, and options taken from the subnet.
    if (!list(top, QStringLiteral("bootp_enabled")).isEmpty())
        bad(QStringLiteral("\"bootp_enabled\" must be empty"));
    requireOneDevice(top, QStringLiteral("dhcp_enabled"), device);
    requireOneDevice(top, QStringLiteral("detect_other_dhcp_server"), device);
    if (boolean(top, QStringLiteral("use_server_config_for_dhcp_options")))
        bad(QStringLiteral("\"use_server_config_for_dhcp_options\" must be false"));
    const QVariantList subnets = list(top, QStringLiteral("Subnets"));
    if (subnets.size() != 1 || subnets.first().typeId() != QMetaType::QVariantMap)
        bad(QStringLiteral("\"Subnets\" must hold exactly one subnet"));

    const QVariantMap subnet = subnets.first().toMap();
    requireKeys(subnet,
                {QStringLiteral("name"), QStringLiteral("net_address"), QStringLiteral("net_mask"), QStringLiteral("net_range"),
                 QStringLiteral("allocate"), QStringLiteral("lease_min"), QStringLiteral("lease_max")},
                {QStringLiteral("dhcp_router"), QStringLiteral("dhcp_domain_name_server")}, QStringLiteral("the subnet"));
    // The name must be a string, but its value is not kept.
    string(subnet, QStringLiteral("name"));
    if (!boolean(subnet, QStringLiteral("allocate")))
        bad(QStringLiteral("\"allocate\" must be true"));

    BootpdConfig config;
    config.device = device;
    config.network = quad(subnet.value(QStringLiteral("net_address")), QStringLiteral("\"net_address\""));
    config.mask = quad(subnet.value(QStringLiteral("net_mask")), QStringLiteral("\"net_mask\""));
    const std::optional<int> prefix = ip::prefixFromMask(config.mask);
    if (!prefix || *prefix < 1 || *prefix > 30)
        bad(QStringLiteral("\"net_mask\" is not a usable subnet mask"));
    if ((config.network & config.mask) != config.network)
        bad(QStringLiteral("\"net_address\" is not the subnet's network address"));
    const QVariantList range = list(subnet, QStringLiteral("net_range"));
    if (range.size() != 2)
        bad(QStringLiteral("\"net_range\" must hold a first and a last address"));
    config.rangeStart = quad(range.at(0), QStringLiteral("the range start"));
    config.rangeEnd = quad(range.at(1), QStringLiteral("the range end"));
    const std::uint32_t broadcast = ip::broadcastAddress(config.network, config.mask);
    if ((config.rangeStart & config.mask) != config.network || (config.rangeEnd & config.mask) != config.network
        || config.rangeStart > config.rangeEnd || config.rangeStart == config.network || config.rangeEnd == broadcast)
        bad(QStringLiteral("the range does not lie within the subnet's host addresses"));

    const qlonglong leaseMin = integer(subnet, QStringLiteral("lease_min"));
    const qlonglong leaseMax = integer(subnet, QStringLiteral("lease_max"));
    // Only one lease length is stored, so min and max must agree. 3600 to 86400 seconds is 1 to 24
    // hours.
    if (leaseMin != leaseMax || leaseMin < 3600 || leaseMin > 86400)
        bad(QStringLiteral("\"lease_min\" and \"lease_max\" must be the same, from 1 to 24 hours"));
    config.leaseSeconds = int(leaseMin);

    // Both entries are optional. Without them, router stays empty and dnsServers stays empty.
    if (subnet.contains(QStringLiteral("dhcp_router")))
        config.router = quad(subnet.value(QStringLiteral("dhcp_router")), QStringLiteral("\"dhcp_router\""));
    if (subnet.contains(QStringLiteral("dhcp_domain_name_server"))) {
        const QVariantList servers = list(subnet, QStringLiteral("dhcp_domain_name_server"));
        if (servers.size() > 3)
            bad(QStringLiteral("at most three name servers are handed out"));
        for (const QVariant &server : servers)
            config.dnsServers << quad(server, QStringLiteral("a name server"));
    }
    return config;
}

} // namespace

// The only catch of ParseError; reason is set only when the caller supplied one.
std::optional<BootpdConfig> parseBootpdConfig(const QByteArray &xml, const QString &device, QString *reason)
{
    try {
        return parse(xml, device);
    } catch (const ParseError &error) {
        if (reason)
            *reason = error.reason;
        return std::nullopt;
    }
}

std::optional<std::uint32_t> serverAddressFor(const BootpdConfig &config, const QList<std::uint32_t> &deviceAddresses,
                                              QString *reason)
{
    // The first address inside the subnet decides the result. Later addresses are not looked at,
    // even when that first one is refused.
    for (const std::uint32_t address : deviceAddresses) {
        if ((address & config.mask) != config.network)
            continue;
        // With the range .10 to .254, an interface at .5 passes and one at .20 fails.
        if (address >= config.rangeStart && address <= config.rangeEnd) {
            if (reason)
                *reason = QStringLiteral("the interface's address %1 lies inside the range").arg(ip::text(address));
            return std::nullopt;
        }
        // When a router is configured it must be this very address. With no router, any address in
        // the subnet and outside the range is returned.
        if (config.router && *config.router != address) {
            if (reason)
                *reason = QStringLiteral("the router %1 is not the interface's address %2")
                              .arg(ip::text(*config.router), ip::text(address));
            return std::nullopt;
        }
        return address;
    }
    // Reached when no address lies in the subnet. Dereferencing prefixFromMask relies on the mask
    // having passed parseBootpdConfig's check.
    if (reason)
        *reason = QStringLiteral("%1 holds no address in %2/%3")
                      .arg(config.device, ip::text(config.network))
                      .arg(*ip::prefixFromMask(config.mask));
    return std::nullopt;
}

QStringList dnsmasqArguments(const BootpdConfig &config, const QString &leaseHook)
{
    QStringList args{QStringLiteral("--keep-in-foreground"),
                     QStringLiteral("--conf-file=/dev/null"),
                     QStringLiteral("--port=0"),
                     QStringLiteral("--interface=") + config.device,
                     QStringLiteral("--bind-interfaces"),
                     QStringLiteral("--dhcp-range=%1,%2,%3,%4")
                         .arg(ip::text(config.rangeStart), ip::text(config.rangeEnd), ip::text(config.mask))
                         .arg(config.leaseSeconds)};
    // An empty router option matters: without it dnsmasq hands itself out as
    // the router, and an isolated link must get none.
    args << (config.router ? QStringLiteral("--dhcp-option=3,") + ip::text(*config.router) : QStringLiteral("--dhcp-option=3"));
    if (!config.dnsServers.isEmpty()) {
        QStringList servers;
        for (const std::uint32_t server : config.dnsServers)
            servers << ip::text(server);
        args << QStringLiteral("--dhcp-option=6,") + servers.join(u',');
    }
    // Leases are kept out of a lease file, and each lease change runs leaseHook. The empty
    // pid-file path and log facility "-" (stderr) stop dnsmasq writing files of its own.
    args << QStringLiteral("--leasefile-ro") << QStringLiteral("--dhcp-script=") + leaseHook
         << QStringLiteral("--pid-file=") << QStringLiteral("--log-facility=-");
    return args;
}

} // namespace standin
