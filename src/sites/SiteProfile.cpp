#include "sites/SiteProfile.h"

#include "sites/JsonFields.h"
#include "sites/SiteStore.h"

#include <QHashFunctions>
#include <QJsonArray>

QString SiteProfile::networkLabel() const
{
    const QString trimmed = networkName.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Main network") : trimmed;
}

bool SiteProfile::isEthernet() const
{
    if (connectionKind)
        return *connectionKind == SiteConnectionKind::ethernet;
    const QString text = (serviceName + QLatin1Char(' ') + hardwarePort).toLower();
    return text.contains(QLatin1String("ethernet")) || text.contains(QLatin1String("lan"))
        || text.contains(QLatin1String("usb"));
}

bool SiteProfile::canApplyIPProfile() const
{
    if (hasSavedIPProfile)
        return *hasSavedIPProfile;
    return !(scanStart && scanEnd);
}

QString SiteProfile::networkKey() const
{
    return SiteStore::normalizedName(name) + QLatin1Char(':') + SiteStore::normalizedName(networkLabel());
}

namespace {

template <typename T>
size_t combineOptional(size_t seed, const std::optional<T> &value)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, value.has_value());
    return value ? combine(seed, *value) : seed;
}

} // namespace

size_t qHash(const SiteProfile &p, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.id);
    seed = combine(seed, p.name);
    seed = combineOptional(seed, p.networkName);
    for (const QString *text : {&p.serviceName, &p.hardwarePort, &p.device, &p.address, &p.subnetMask, &p.router})
        seed = combine(seed, *text);
    seed = combine(seed, p.updatedAt);
    seed = combineOptional(seed, p.scanStart);
    seed = combineOptional(seed, p.scanEnd);
    seed = combine(seed, p.discoveredDevices.has_value());
    if (p.discoveredDevices) {
        for (const SiteDevice &device : *p.discoveredDevices)
            seed = combine(seed, device);
    }
    seed = combineOptional(seed, p.lastDiscoveredAt);
    seed = combineOptional(seed, p.hasSavedIPProfile);
    seed = combineOptional(seed, p.importedAt);
    seed = combine(seed, p.connectionKind.has_value());
    if (p.connectionKind)
        seed = combine(seed, int(*p.connectionKind));
    seed = combine(seed, p.dnsServers.has_value());
    if (p.dnsServers) {
        for (const QString &server : *p.dnsServers)
            seed = combine(seed, server);
    }
    seed = combineOptional(seed, p.location);
    seed = combineOptional(seed, p.branch);
    return combineOptional(seed, p.area);
}

QJsonObject toJson(const SiteProfile &p)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), JsonFields::uuidText(p.id));
    o.insert(QLatin1String("name"), p.name);
    JsonFields::insert(o, "networkName", p.networkName);
    o.insert(QLatin1String("serviceName"), p.serviceName);
    o.insert(QLatin1String("hardwarePort"), p.hardwarePort);
    o.insert(QLatin1String("device"), p.device);
    o.insert(QLatin1String("address"), p.address);
    o.insert(QLatin1String("subnetMask"), p.subnetMask);
    o.insert(QLatin1String("router"), p.router);
    o.insert(QLatin1String("updatedAt"), JsonFields::referenceSeconds(p.updatedAt));
    JsonFields::insert(o, "scanStart", p.scanStart);
    JsonFields::insert(o, "scanEnd", p.scanEnd);
    if (p.discoveredDevices)
        o.insert(QLatin1String("discoveredDevices"), toJson(*p.discoveredDevices));
    if (p.lastDiscoveredAt)
        o.insert(QLatin1String("lastDiscoveredAt"), JsonFields::referenceSeconds(*p.lastDiscoveredAt));
    if (p.hasSavedIPProfile)
        o.insert(QLatin1String("hasSavedIPProfile"), *p.hasSavedIPProfile);
    if (p.importedAt)
        o.insert(QLatin1String("importedAt"), JsonFields::referenceSeconds(*p.importedAt));
    if (p.connectionKind)
        o.insert(QLatin1String("connectionKind"), rawValue(*p.connectionKind));
    if (p.dnsServers)
        o.insert(QLatin1String("dnsServers"), QJsonArray::fromStringList(*p.dnsServers));
    JsonFields::insert(o, "location", p.location);
    JsonFields::insert(o, "branch", p.branch);
    JsonFields::insert(o, "area", p.area);
    return o;
}

bool fromJson(const QJsonValue &json, SiteProfile &profile, QString *reason)
{
    if (!json.isObject()) {
        if (reason)
            *reason = QStringLiteral("site record is not an object");
        return false;
    }
    const QJsonObject object = json.toObject();
    const JsonFields f(object, reason);
    SiteProfile p;
    if (!f.uuid("id", p.id) || !f.string("name", p.name) || !f.optionalString("networkName", p.networkName)
        || !f.string("serviceName", p.serviceName) || !f.string("hardwarePort", p.hardwarePort)
        || !f.string("device", p.device) || !f.string("address", p.address)
        || !f.string("subnetMask", p.subnetMask) || !f.string("router", p.router)
        || !f.date("updatedAt", p.updatedAt) || !f.optionalString("scanStart", p.scanStart)
        || !f.optionalString("scanEnd", p.scanEnd) || !f.optionalDate("lastDiscoveredAt", p.lastDiscoveredAt)
        || !f.optionalBool("hasSavedIPProfile", p.hasSavedIPProfile)
        || !f.optionalDate("importedAt", p.importedAt) || !f.optionalStringList("dnsServers", p.dnsServers)
        || !f.optionalString("location", p.location) || !f.optionalString("branch", p.branch)
        || !f.optionalString("area", p.area))
        return false;

    const QJsonValue devices = f.value("discoveredDevices");
    if (!devices.isUndefined() && !devices.isNull()) {
        QList<SiteDevice> list;
        if (!fromJson(devices, list, reason))
            return false;
        p.discoveredDevices = std::move(list);
    }

    std::optional<QString> kindText;
    if (!f.optionalString("connectionKind", kindText))
        return false;
    if (kindText) {
        p.connectionKind = siteConnectionKindFromRawValue(*kindText);
        if (!p.connectionKind)
            return f.fail(QStringLiteral("\"connectionKind\" is neither \"Wi-Fi\" nor \"Ethernet\""));
    }
    profile = std::move(p);
    return true;
}

QJsonArray toJson(const QList<SiteProfile> &profiles)
{
    QJsonArray array;
    for (const SiteProfile &profile : profiles)
        array.append(toJson(profile));
    return array;
}

bool fromJson(const QJsonValue &json, QList<SiteProfile> &profiles, QString *reason)
{
    if (!json.isArray()) {
        if (reason)
            *reason = QStringLiteral("site records are not an array");
        return false;
    }
    const QJsonArray array = json.toArray();
    QList<SiteProfile> decoded;
    decoded.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        SiteProfile profile;
        QString why;
        if (!fromJson(array.at(i), profile, &why)) {
            if (reason)
                *reason = QStringLiteral("record %1: %2").arg(i).arg(why);
            return false;
        }
        decoded.append(std::move(profile));
    }
    profiles = std::move(decoded);
    return true;
}
