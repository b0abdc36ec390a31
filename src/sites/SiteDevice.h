#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One device of a network's saved inventory; its address is its identity.
struct SiteDevice {
    QString address;
    std::optional<QString> hostname;
    std::optional<QString> macAddress;
    std::optional<QString> manufacturer;
    QList<quint16> openPorts;
    std::optional<QString> switchPort;
    std::optional<QString> poeStatus;

    QString id() const { return address; }

    bool operator==(const SiteDevice &) const = default;
};

size_t qHash(const SiteDevice &device, size_t seed = 0);

// Absent optionals are left out of the object.
QJsonObject toJson(const SiteDevice &device);
// Strict: "address" and "openPorts" required, every present value of the
// right type, ports whole numbers 0...65535; otherwise false with the reason.
bool fromJson(const QJsonValue &json, SiteDevice &device, QString *reason = nullptr);

QJsonArray toJson(const QList<SiteDevice> &devices);
bool fromJson(const QJsonValue &json, QList<SiteDevice> &devices, QString *reason = nullptr);

Q_DECLARE_METATYPE(SiteDevice)
