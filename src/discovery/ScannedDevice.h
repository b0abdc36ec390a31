#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

// One device that answered a scan; its address is its identity.
struct ScannedDevice {
    QString address;
    std::optional<QString> hostname;
    std::optional<QString> macAddress; // "AA:BB:CC:DD:EE:FF"
    std::optional<QString> manufacturer;
    QList<quint16> openPorts; // ascending; empty when every attempt was refused
    std::optional<QString> switchPort;
    std::optional<QString> poeStatus;

    QString id() const { return address; }

    // The device's web page on its first open web port (443, 8443, 80, 8080,
    // 8000, 8008), or none.
    std::optional<QUrl> webURL() const;

    bool operator==(const ScannedDevice &) const = default;
};

Q_DECLARE_METATYPE(ScannedDevice)
