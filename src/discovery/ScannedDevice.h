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
    QList<quint16> openPorts; // in probe order (ascending after a merge); empty when every attempt was refused
    std::optional<QString> switchPort;
    std::optional<QString> poeStatus;

    QString id() const { return address; }

    // The device's web page on its first open web port (443, 8443, 80, 8080,
    // 8000, 8008), or none.
    std::optional<QUrl> webURL() const;

    // Two records of one address combined: this record's values win, the
    // other fills what this one lacks; the open ports are united and sorted.
    ScannedDevice merging(const ScannedDevice &other) const;

    bool operator==(const ScannedDevice &) const = default;
};

size_t qHash(const ScannedDevice &device, size_t seed = 0);

Q_DECLARE_METATYPE(ScannedDevice)
