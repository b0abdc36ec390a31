/*
 * Works out a saved network's label, its Ethernet guess, whether its address may be applied and
 * its network key. It hashes every field that the defaulted equality compares, so equal records
 * hash alike. The JSON tree conversions encode or decode bytes through SiteJson, so tree input
 * meets the same strict reading rules as stored bytes.
 */
#include "sites/SiteProfile.h"

#include "sites/SiteJson.h"
#include "sites/SiteNames.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>

QString SiteProfile::networkLabel() const
{
    // An absent name becomes an empty string here, so an absent name and a whitespace-only name
    // (for example "  ") both give "Main network".
    const QString trimmed = networkName.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Main network") : trimmed;
}

bool SiteProfile::isEthernet() const
{
    if (connectionKind)
        return *connectionKind == SiteConnectionKind::ethernet;
    // The fallback is a lower-cased substring match over service name and port joined by a space,
    // so "USB 10/100 LAN" counts as Ethernet through either word.
    const QString text = (serviceName + QLatin1Char(' ') + hardwarePort).toLower();
    return text.contains(QLatin1String("ethernet")) || text.contains(QLatin1String("lan"))
        || text.contains(QLatin1String("usb"));
}

bool SiteProfile::canApplyIPProfile() const
{
    if (hasSavedIPProfile)
        return *hasSavedIPProfile;
    // With no flag, a record holding both scanStart and scanEnd is scan-only; a record missing
    // either one counts as applicable.
    return !(scanStart && scanEnd);
}

QString SiteProfile::networkKey() const
{
    return sites::networkKey(name, networkLabel());
}

namespace {

template <typename T>
size_t combineOptional(size_t seed, const std::optional<T> &value)
{
    // The presence flag goes in before the value, so an absent optional and a present default
    // value (empty text, false) hash differently.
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
    // The list's presence is hashed first, then each device in stored order, so reordered devices
    // give a different hash.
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

// The tree forms go through the byte codec, so there is one set of rules.

QJsonObject toJson(const SiteProfile &profile)
{
    return QJsonDocument::fromJson(SiteJson::encode(profile)).object();
}

bool fromJson(const QJsonValue &json, SiteProfile &profile, QString *reason)
{
    if (!json.isObject()) {
        if (reason)
            *reason = QStringLiteral("site record is not an object");
        return false;
    }
    // The object is written back to compact bytes so SiteJson::decode applies its checks; on
    // failure the reason comes from there.
    return SiteJson::decode(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact), profile, reason);
}

QJsonArray toJson(const QList<SiteProfile> &profiles)
{
    return QJsonDocument::fromJson(SiteJson::encode(profiles)).array();
}

bool fromJson(const QJsonValue &json, QList<SiteProfile> &profiles, QString *reason)
{
    if (!json.isArray()) {
        if (reason)
            *reason = QStringLiteral("site records are not an array");
        return false;
    }
    // The whole array is decoded in one call, so one bad record fails the list.
    return SiteJson::decode(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact), profiles, reason);
}
