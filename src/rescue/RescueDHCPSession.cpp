/*
 * Converts rescue session records to and from JSON. toJson writes every field under its own name,
 * with dates through date::seconds, and leaves out sharing and the start-time lease expiries when
 * they are absent; encodeSession turns that object into compact bytes. Decoding goes through the
 * helpers in the anonymous namespace. Each helper checks one value and throws a DecodeError naming
 * the key on the first mismatch. decode assembles the record, fromJson turns the exception into
 * false plus a reason, and decodeSession parses the bytes before any of that.
 */
#include "rescue/RescueDHCPSession.h"

#include "platform/ReferenceDate.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace date = platform::referenceDate;

namespace {

// Thrown by every check below and caught only in fromJson, so it never leaves this file's public
// functions.
struct DecodeError {
    QString reason;
};

// Never returns, so a caller can use the checked value right after the check.
[[noreturn]] void bad(const QString &reason)
{
    throw DecodeError{reason};
}

// Fails both when the key is absent, which reads as an undefined value, and when it holds another
// JSON type; an empty string passes.
QString string(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        bad(QStringLiteral("\"%1\" is missing or not a string").arg(QLatin1String(key)));
    return value.toString();
}

// Any JSON number passes here, with or without a fraction; integer() adds the whole-number and
// range rules.
double number(const QJsonValue &value, const QString &what)
{
    if (!value.isDouble())
        bad(QStringLiteral("%1 is missing or not a number").arg(what));
    return value.toDouble();
}

// A whole number within [low, high].
qint64 integer(const QJsonValue &value, const QString &what, qint64 low, qint64 high)
{
    const double n = number(value, what);
    // Example: 12.0 gives 12, 12.5 fails the floor test, and with the 32-bit bounds 3000000000
    // fails the range test.
    if (std::floor(n) != n || n < double(low) || n > double(high))
        bad(QStringLiteral("%1 is not an integer from %2 to %3").arg(what).arg(low).arg(high));
    return qint64(n);
}

QDateTime dateValue(const QJsonValue &value, const QString &what)
{
    // fromSeconds decides which numbers make a usable date; an empty result becomes a decode
    // failure.
    const auto parsed = date::fromSeconds(number(value, what));
    if (!parsed)
        bad(QStringLiteral("%1 is not a usable date").arg(what));
    return *parsed;
}

RescueSharingSession sharingFrom(const QJsonValue &value)
{
    if (!value.isObject())
        bad(QStringLiteral("\"sharing\" is not an object"));
    const QJsonObject object = value.toObject();
    RescueSharingSession sharing;
    sharing.device = string(object, "device");
    sharing.networkName = string(object, "networkName");
    const QJsonValue servers = object.value(QLatin1String("dnsServers"));
    if (!servers.isArray())
        bad(QStringLiteral("\"dnsServers\" is missing or not an array"));
    // An empty array passes and gives an empty list; a single non-string element fails the whole
    // record.
    for (const QJsonValue &server : servers.toArray()) {
        if (!server.isString())
            bad(QStringLiteral("\"dnsServers\" holds a value that is not a string"));
        sharing.dnsServers << server.toString();
    }
    // Only the 32-bit range is enforced here; the value is kept as stored.
    sharing.previousForwarding = int(integer(object.value(QLatin1String("previousForwarding")),
                                             QStringLiteral("\"previousForwarding\""), INT32_MIN, INT32_MAX));
    sharing.pfTokenPath = string(object, "pfTokenPath");
    return sharing;
}

// Keys are checked in this order, so the reason names the first bad key; keys not read here are
// ignored.
RescueDHCPSession decode(const QJsonObject &object)
{
    RescueDHCPSession session;
    session.service = string(object, "service");
    session.device = string(object, "device");
    session.serverAddress = string(object, "serverAddress");
    session.subnetMask = string(object, "subnetMask");
    session.rangeStart = string(object, "rangeStart");
    session.rangeEnd = string(object, "rangeEnd");
    session.configurationPath = string(object, "configurationPath");
    session.pidPath = string(object, "pidPath");
    QString reason;
    // The snapshot's own decoder reports why it failed, and its reason is prefixed, as in
    // "previous": <reason>.
    if (!fromJson(object.value(QLatin1String("previous")), session.previous, &reason))
        bad(QStringLiteral("\"previous\": %1").arg(reason));
    // A record in unknown mode is refused because restoreCommand produces no command for that
    // mode, so the service could not be put back.
    if (session.previous.mode == NetworkSnapshot::Mode::unknown)
        bad(QStringLiteral("\"previous\" has no mode that can be restored"));
    // Zero passes; stopAndRestoreCommand treats it as a provisional record that names no process.
    session.processID = qint32(integer(object.value(QLatin1String("processID")), QStringLiteral("\"processID\""),
                                       INT32_MIN, INT32_MAX));
    session.startedAt = dateValue(object.value(QLatin1String("startedAt")), QStringLiteral("\"startedAt\""));

    const QJsonValue sharing = object.value(QLatin1String("sharing"));
    // Absent and null both mean no sharing; any other value that is not an object fails in
    // sharingFrom.
    if (!sharing.isUndefined() && !sharing.isNull())
        session.sharing = sharingFrom(sharing);
    const QJsonValue expiries = object.value(QLatin1String("leaseExpiriesAtStart"));
    // An empty object gives an engaged empty map, which is not the same as absent.
    if (!expiries.isUndefined() && !expiries.isNull()) {
        if (!expiries.isObject())
            bad(QStringLiteral("\"leaseExpiriesAtStart\" is not an object"));
        QMap<QString, QDateTime> map;
        const QJsonObject entries = expiries.toObject();
        // Every value must be a usable date; the message names the address key of the first value
        // that is not.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            map.insert(it.key(), dateValue(it.value(), QStringLiteral("the expiry of %1").arg(it.key())));
        session.leaseExpiriesAtStart = map;
    }
    return session;
}

} // namespace

QJsonObject toJson(const RescueDHCPSession &session)
{
    QJsonObject object;
    object.insert(QStringLiteral("service"), session.service);
    object.insert(QStringLiteral("device"), session.device);
    object.insert(QStringLiteral("serverAddress"), session.serverAddress);
    object.insert(QStringLiteral("subnetMask"), session.subnetMask);
    object.insert(QStringLiteral("rangeStart"), session.rangeStart);
    object.insert(QStringLiteral("rangeEnd"), session.rangeEnd);
    object.insert(QStringLiteral("previous"), toJson(session.previous));
    object.insert(QStringLiteral("processID"), qint64(session.processID));
    object.insert(QStringLiteral("configurationPath"), session.configurationPath);
    object.insert(QStringLiteral("pidPath"), session.pidPath);
    // Written as a number so that dateValue can read it back.
    object.insert(QStringLiteral("startedAt"), date::seconds(session.startedAt));
    // Both optional parts are written only when present, which matches decode reading a missing
    // key as none.
    if (session.sharing) {
        const RescueSharingSession &sharing = *session.sharing;
        object.insert(QStringLiteral("sharing"),
                      QJsonObject{{QStringLiteral("device"), sharing.device},
                                  {QStringLiteral("networkName"), sharing.networkName},
                                  {QStringLiteral("dnsServers"), QJsonArray::fromStringList(sharing.dnsServers)},
                                  {QStringLiteral("previousForwarding"), sharing.previousForwarding},
                                  {QStringLiteral("pfTokenPath"), sharing.pfTokenPath}});
    }
    if (session.leaseExpiriesAtStart) {
        QJsonObject expiries;
        for (auto it = session.leaseExpiriesAtStart->begin(); it != session.leaseExpiriesAtStart->end(); ++it)
            expiries.insert(it.key(), date::seconds(it.value()));
        object.insert(QStringLiteral("leaseExpiriesAtStart"), expiries);
    }
    return object;
}

QByteArray encodeSession(const RescueDHCPSession &session)
{
    return QJsonDocument(toJson(session)).toJson(QJsonDocument::Compact);
}

// On failure decode throws before the assignment, so the caller's session keeps its earlier value;
// reason is written only when it is non-null.
bool fromJson(const QJsonObject &object, RescueDHCPSession &session, QString *reason)
{
    try {
        session = decode(object);
        return true;
    } catch (const DecodeError &error) {
        if (reason)
            *reason = error.reason;
        return false;
    }
}

std::optional<RescueDHCPSession> decodeSession(const QByteArray &bytes, QString *reason)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON that is not an object, such as an array, fails with "not a JSON object"; a parse
    // error reports Qt's error text.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        if (reason)
            *reason = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    RescueDHCPSession session;
    // A decode failure passes its reason through unchanged.
    if (!fromJson(document.object(), session, reason))
        return std::nullopt;
    return session;
}
