/*
 * Hashes a device by all of its fields, and converts devices and device lists to and from Qt JSON
 * trees by way of SiteJson's byte form.
 */
#include "sites/SiteDevice.h"

#include "sites/SiteJson.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>


size_t qHash(const SiteDevice &d, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, d.address);
    // Presence is hashed alongside the value, so an absent field and an empty string hash
    // differently.
    for (const auto *field : {&d.hostname, &d.macAddress, &d.manufacturer, &d.switchPort, &d.poeStatus}) {
        seed = combine(seed, field->has_value());
        seed = combine(seed, field->value_or(QString()));
    }
    // Ports are combined in list order, so the same ports in another order generally hash
    // differently.
    for (const quint16 port : d.openPorts)
        seed = combine(seed, port);
    return seed;
}

// The tree forms go through the byte codec, so there is one set of rules.

QJsonObject toJson(const SiteDevice &device)
{
    return QJsonDocument::fromJson(SiteJson::encode(device)).object();
}

bool fromJson(const QJsonValue &json, SiteDevice &device, QString *reason)
{
    if (!json.isObject()) {
        if (reason)
            *reason = QStringLiteral("device is not an object");
        return false;
    }
    // A value that is not an object fails here with its own reason; an object is serialised
    // compactly and then checked by the byte decoder.
    return SiteJson::decode(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact), device, reason);
}

QJsonArray toJson(const QList<SiteDevice> &devices)
{
    return QJsonDocument::fromJson(SiteJson::encode(devices)).array();
}

bool fromJson(const QJsonValue &json, QList<SiteDevice> &devices, QString *reason)
{
    if (!json.isArray()) {
        if (reason)
            *reason = QStringLiteral("devices are not an array");
        return false;
    }
    return SiteJson::decode(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact), devices, reason);
}
