#pragma once

#include "sites/SiteConnectionKind.h"
#include "sites/SiteDevice.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One saved network of a site. A site has no record of its own: it is every
// profile whose name normalises alike (see sites::normalizedName).
struct SiteProfile {
    QUuid id;
    QString name;
    std::optional<QString> networkName; // absent or blank: the site's main network
    QString serviceName;
    QString hardwarePort;
    QString device;
    QString address;
    QString subnetMask;
    QString router;
    QDateTime updatedAt;
    std::optional<QString> scanStart;
    std::optional<QString> scanEnd;
    std::optional<QList<SiteDevice>> discoveredDevices;
    std::optional<QDateTime> lastDiscoveredAt;
    std::optional<bool> hasSavedIPProfile;
    std::optional<QDateTime> importedAt;
    std::optional<SiteConnectionKind> connectionKind;
    std::optional<QStringList> dnsServers;
    std::optional<QString> location;
    std::optional<QString> branch;
    std::optional<QString> area;

    // The trimmed network name, or "Main network" when absent or blank.
    QString networkLabel() const;
    // The kind when set; otherwise guessed from the service and port texts.
    bool isEthernet() const;
    // Whether address, mask and router are meant to be applied to the Mac;
    // without the flag, a record holding a full scan range is scan-only.
    bool canApplyIPProfile() const;
    // Normalised site name, ":", normalised network label.
    QString networkKey() const;

    bool operator==(const SiteProfile &) const = default;
};

size_t qHash(const SiteProfile &profile, size_t seed = 0);

QJsonObject toJson(const SiteProfile &profile);
// Strict: the nine always-written keys must be present with their types,
// any present optional must have its type, the id must be a UUID and the
// kind "Wi-Fi" or "Ethernet"; otherwise false with the reason.
bool fromJson(const QJsonValue &json, SiteProfile &profile, QString *reason = nullptr);

QJsonArray toJson(const QList<SiteProfile> &profiles);
// The whole array or nothing.
bool fromJson(const QJsonValue &json, QList<SiteProfile> &profiles, QString *reason = nullptr);

Q_DECLARE_METATYPE(SiteProfile)
