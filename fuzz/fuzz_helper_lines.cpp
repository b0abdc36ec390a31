// The privileged helper's request lines, and the replies the app reads.
// Invariants: a request the helper accepts runs the network setup tool with
// one of its three change verbs, for a listed service, with canonical dotted
// quads only; a reply read is written back to the same reply.

#include "FuzzSupport.h"

#include "network-config/NetworkSetupReader.h"
#include "network-config/PrivilegedRequest.h"
#include "platform/Ipv4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray line = fuzz::bytes(data, size);
    static const QList<NetworkService> services{
        {QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5")},
        {QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi"), QStringLiteral("en0")},
    };
    if (const std::optional<QStringList> request = PrivilegedRequest::decodeRequest(line)) {
        if (!PrivilegedRequest::refusal(*request, services)) {
            FUZZ_CHECK(request->size() >= 3);
            FUZZ_CHECK(request->at(0) == QLatin1String(NetworkSetupReader::toolPath));
            const QString &verb = request->at(1);
            FUZZ_CHECK(verb == QLatin1String("-setmanual") || verb == QLatin1String("-setdhcp")
                       || verb == QLatin1String("-setdnsservers"));
            FUZZ_CHECK(request->at(2) == QLatin1String("Ethernet") || request->at(2) == QLatin1String("Wi-Fi"));
            const QStringList values = request->mid(3);
            if (verb == QLatin1String("-setdhcp"))
                FUZZ_CHECK(values.isEmpty());
            if (verb == QLatin1String("-setmanual"))
                FUZZ_CHECK(values.size() == 3);
            if (verb == QLatin1String("-setdnsservers"))
                FUZZ_CHECK(!values.isEmpty());
            for (const QString &value : values) {
                FUZZ_CHECK(platform::ipv4::isCanonical(value)
                           || (verb == QLatin1String("-setdnsservers") && values.size() == 1
                               && value == QLatin1String("Empty")));
            }
        }
        const std::optional<QStringList> again
            = PrivilegedRequest::decodeRequest(PrivilegedRequest::encodeRequest(*request));
        FUZZ_CHECK(again && *again == *request);
    }
    if (const std::optional<PrivilegedRequest::Reply> reply = PrivilegedRequest::decodeReply(line)) {
        const std::optional<PrivilegedRequest::Reply> again
            = PrivilegedRequest::decodeReply(PrivilegedRequest::encodeReply(*reply));
        FUZZ_CHECK(again && again->status == reply->status && again->exitCode == reply->exitCode
                   && again->output == reply->output);
    }
    return 0;
}
