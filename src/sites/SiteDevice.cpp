#include "sites/SiteDevice.h"

#include "sites/JsonFields.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <cmath>

size_t qHash(const SiteDevice &d, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, d.address);
    for (const auto *field : {&d.hostname, &d.macAddress, &d.manufacturer, &d.switchPort, &d.poeStatus}) {
        seed = combine(seed, field->has_value());
        seed = combine(seed, field->value_or(QString()));
    }
    for (const quint16 port : d.openPorts)
        seed = combine(seed, port);
    return seed;
}

QJsonObject toJson(const SiteDevice &device)
{
    QJsonObject object;
    object.insert(QLatin1String("address"), device.address);
    JsonFields::insert(object, "hostname", device.hostname);
    JsonFields::insert(object, "macAddress", device.macAddress);
    JsonFields::insert(object, "manufacturer", device.manufacturer);
    QJsonArray ports;
    for (const quint16 port : device.openPorts)
        ports.append(int(port));
    object.insert(QLatin1String("openPorts"), ports);
    JsonFields::insert(object, "switchPort", device.switchPort);
    JsonFields::insert(object, "poeStatus", device.poeStatus);
    return object;
}

bool fromJson(const QJsonValue &json, SiteDevice &device, QString *reason)
{
    if (!json.isObject()) {
        if (reason)
            *reason = QStringLiteral("device is not an object");
        return false;
    }
    const QJsonObject object = json.toObject();
    const JsonFields fields(object, reason);
    SiteDevice decoded;
    if (!fields.string("address", decoded.address) || !fields.optionalString("hostname", decoded.hostname)
        || !fields.optionalString("macAddress", decoded.macAddress)
        || !fields.optionalString("manufacturer", decoded.manufacturer)
        || !fields.optionalString("switchPort", decoded.switchPort)
        || !fields.optionalString("poeStatus", decoded.poeStatus))
        return false;
    const QJsonValue ports = fields.value("openPorts");
    if (!ports.isArray())
        return fields.fail(QStringLiteral("\"openPorts\" is missing or not an array"));
    const QJsonArray array = ports.toArray();
    decoded.openPorts.reserve(array.size());
    for (const QJsonValue &port : array) {
        const double number = port.toDouble(-1);
        if (!port.isDouble() || number < 0 || number > 65535 || std::floor(number) != number)
            return fields.fail(QStringLiteral("\"openPorts\" holds a value that is not a port number"));
        decoded.openPorts.append(quint16(number));
    }
    device = std::move(decoded);
    return true;
}

QJsonArray toJson(const QList<SiteDevice> &devices)
{
    QJsonArray array;
    for (const SiteDevice &device : devices)
        array.append(toJson(device));
    return array;
}

bool fromJson(const QJsonValue &json, QList<SiteDevice> &devices, QString *reason)
{
    if (!json.isArray()) {
        if (reason)
            *reason = QStringLiteral("devices are not an array");
        return false;
    }
    const QJsonArray array = json.toArray();
    QList<SiteDevice> decoded;
    decoded.reserve(array.size());
    for (const QJsonValue &entry : array) {
        SiteDevice device;
        if (!fromJson(entry, device, reason))
            return false;
        decoded.append(std::move(device));
    }
    devices = std::move(decoded);
    return true;
}
