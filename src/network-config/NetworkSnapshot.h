#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// The IPv4 settings of one service at one moment, texts as read or entered.
struct NetworkSnapshot {
    enum class Mode { dhcp, manual, unknown };

    QString service; // the service's name
    Mode mode = Mode::unknown;
    QString address;    // "" when none
    QString subnetMask; // "" when none
    QString router;     // "" when none
    QStringList dnsServers;

    // "DHCP", "Manual", "Unknown"; making a mode accepts exactly these texts.
    static QString rawValue(Mode mode);
    static std::optional<Mode> modeFromRawValue(const QString &text);

    bool operator==(const NetworkSnapshot &) const = default;
};

QJsonObject toJson(const NetworkSnapshot &snapshot);
// Strict: all six keys with their JSON types and a known mode text, else false
// with the reason. Other keys are ignored.
bool fromJson(const QJsonValue &json, NetworkSnapshot &snapshot, QString *reason = nullptr);

Q_DECLARE_METATYPE(NetworkSnapshot)
