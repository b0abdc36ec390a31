/*
 * Decides whether a command line sent to the privileged helper may run, and frames requests and
 * replies as newline-ended compact JSON. A request is a JSON array of strings and a reply is an
 * object with status, exit code and base64 output. Each decoder returns nothing for input not
 * shaped exactly that way. refusal takes the service list from its caller and accepts only a
 * service named in it.
 */
#include "network-config/PrivilegedRequest.h"

#include "network-config/IPv4Validation.h"
#include "network-config/NetworkSetupReader.h"
#include "platform/Ipv4.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QString> PrivilegedRequest::refusal(const QStringList &request, const QList<NetworkService> &services)
{
    // Fewer than three items leaves no verb or service; {toolPath, "-setdhcp", "Ethernet"} is the
    // shortest request that can pass.
    if (request.size() < 3 || request[0] != QLatin1String(NetworkSetupReader::toolPath))
        return QStringLiteral("only the network setup tool may be run");
    const QString verb = request[1];
    const QString service = request[2];
    const QStringList values = request.mid(3);
    // Names are compared exactly, and an empty service list refuses every request.
    bool listed = false;
    for (const NetworkService &candidate : services)
        listed = listed || candidate.name == service;
    if (!listed)
        return QStringLiteral("no such network service");
    if (verb == QLatin1String("-setdhcp")) {
        if (!values.isEmpty())
            return QStringLiteral("-setdhcp takes only the service");
    } else if (verb == QLatin1String("-setmanual")) {
        if (values.size() != 3)
            return QStringLiteral("-setmanual takes address, subnet mask and router");
        for (const QString &value : values) {
            // Every value must be a canonical quad before any numeric check below runs.
            if (!platform::ipv4::isCanonical(value))
                return QStringLiteral("not a plain dotted quad");
        }
        // Exactly what the app itself would send, and nothing a link must not carry.
        if (const std::optional<QString> problem = IPv4Validation::staticIPProblem(values[0], values[1], values[2]))
            return *problem;
        const std::uint32_t address = *platform::ipv4::strictValue(values[0]);
        const std::uint32_t router = *platform::ipv4::strictValue(values[2]);
        // A router worth 0 means no router and is the only value spared this check; the address
        // gets no such exception.
        if (platform::ipv4::isUnusableOnLink(address) || (router != 0 && platform::ipv4::isUnusableOnLink(router)))
            return QStringLiteral("not an address a link may use");
    } else if (verb == QLatin1String("-setdnsservers")) {
        // A bare verb is refused; clearing the servers takes the single word "Empty".
        if (values.isEmpty())
            return QStringLiteral("-setdnsservers needs servers or Empty");
        // "Empty" is special only when it stands alone; mixed with addresses it fails the
        // dotted-quad check.
        if (!(values.size() == 1 && values[0] == QLatin1String("Empty"))) {
            for (const QString &value : values) {
                if (!platform::ipv4::isCanonical(value))
                    return QStringLiteral("not a plain dotted quad");
            }
        }
    } else {
        // Any other verb, read verbs included, is refused.
        return QStringLiteral("verb not allowed");
    }
    return std::nullopt;
}

QByteArray PrivilegedRequest::encodeRequest(const QStringList &request)
{
    // Compact JSON escapes any newline inside a string, so the request stays on one line and the
    // appended newline ends it.
    return QJsonDocument(QJsonArray::fromStringList(request)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> PrivilegedRequest::decodeRequest(const QByteArray &line)
{
    // Malformed JSON gives a null document, which fails the array check.
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isArray())
        return std::nullopt;
    QStringList request;
    // One non-string element rejects the whole request, so numbers or nested arrays never become
    // arguments.
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        request.append(value.toString());
    }
    return request;
}

QByteArray PrivilegedRequest::encodeReply(const Reply &reply)
{
    QJsonObject object;
    object.insert(QStringLiteral("status"), reply.status);
    object.insert(QStringLiteral("exitCode"), reply.exitCode);
    // Output is cut to maxReplyOutput bytes before base64 encoding, which grows it by a third:
    // 4096 bytes become 5464 characters, well under maxReplyLine. Base64 also carries binary
    // output as plain ASCII.
    object.insert(QStringLiteral("output"), QString::fromLatin1(reply.output.left(maxReplyOutput).toBase64()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<PrivilegedRequest::Reply> PrivilegedRequest::decodeReply(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // All three keys must be present with these JSON types, or there is no reply.
    if (!object.value(QStringLiteral("status")).isDouble() || !object.value(QStringLiteral("exitCode")).isDouble()
        || !object.value(QStringLiteral("output")).isString())
        return std::nullopt;
    Reply reply;
    reply.status = object.value(QStringLiteral("status")).toInt();
    reply.exitCode = object.value(QStringLiteral("exitCode")).toInt();
    reply.output = QByteArray::fromBase64(object.value(QStringLiteral("output")).toString().toLatin1());
    return reply;
}
