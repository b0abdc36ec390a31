/*
 * Converts snapshots to and from JSON objects, storing the mode as its fixed text. rawValue and
 * modeFromRawValue are inverses over the three modes, which lets fromJson reject any mode text
 * that toJson could not have written. fromJson builds into a local copy and assigns it only once
 * every check has passed, so a failed decode leaves the caller's snapshot untouched.
 */
#include "network-config/NetworkSnapshot.h"

#include <QJsonArray>

QString NetworkSnapshot::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::dhcp:
        return QStringLiteral("DHCP");
    case Mode::manual:
        return QStringLiteral("Manual");
    // Breaks out of the switch so that a value outside the enum also reads as "Unknown".
    case Mode::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

std::optional<NetworkSnapshot::Mode> NetworkSnapshot::modeFromRawValue(const QString &text)
{
    if (text == QLatin1String("DHCP"))
        return Mode::dhcp;
    if (text == QLatin1String("Manual"))
        return Mode::manual;
    if (text == QLatin1String("Unknown"))
        return Mode::unknown;
    // Matching is exact and case-sensitive: "dhcp" gives no mode.
    return std::nullopt;
}

QJsonObject toJson(const NetworkSnapshot &snapshot)
{
    QJsonObject object;
    object.insert(QStringLiteral("service"), snapshot.service);
    object.insert(QStringLiteral("mode"), NetworkSnapshot::rawValue(snapshot.mode));
    object.insert(QStringLiteral("address"), snapshot.address);
    object.insert(QStringLiteral("subnetMask"), snapshot.subnetMask);
    object.insert(QStringLiteral("router"), snapshot.router);
    // Always written as an array, even when empty, because fromJson requires one.
    object.insert(QStringLiteral("dnsServers"), QJsonArray::fromStringList(snapshot.dnsServers));
    return object;
}

namespace {

// Records the reason only when the caller asked for one, and returns false so callers can return
// its result directly.
bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

bool readString(const QJsonObject &object, const char *key, QString &out, QString *reason)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key and a non-string value share one message; an empty string is accepted.
    if (!value.isString())
        return fail(reason, QStringLiteral("\"%1\" is missing or not a string").arg(QLatin1String(key)));
    out = value.toString();
    return true;
}

} // namespace

bool fromJson(const QJsonValue &json, NetworkSnapshot &snapshot, QString *reason)
{
    if (!json.isObject())
        return fail(reason, QStringLiteral("snapshot is not an object"));
    const QJsonObject object = json.toObject();
    NetworkSnapshot decoded;
    QString modeText;
    // The checks short-circuit, so the reason names the first bad key in this order.
    if (!readString(object, "service", decoded.service, reason)
        || !readString(object, "mode", modeText, reason)
        || !readString(object, "address", decoded.address, reason)
        || !readString(object, "subnetMask", decoded.subnetMask, reason)
        || !readString(object, "router", decoded.router, reason))
        return false;
    const std::optional<NetworkSnapshot::Mode> mode = NetworkSnapshot::modeFromRawValue(modeText);
    if (!mode)
        return fail(reason, QStringLiteral("unknown mode \"%1\"").arg(modeText));
    decoded.mode = *mode;
    const QJsonValue dns = object.value(QLatin1String("dnsServers"));
    if (!dns.isArray())
        return fail(reason, QStringLiteral("\"dnsServers\" is missing or not an array"));
    // A single non-string entry rejects the whole snapshot instead of being dropped.
    for (const QJsonValue &entry : dns.toArray()) {
        if (!entry.isString())
            return fail(reason, QStringLiteral("\"dnsServers\" holds a value that is not a string"));
        decoded.dnsServers.append(entry.toString());
    }
    snapshot = decoded;
    return true;
}
