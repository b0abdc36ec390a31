/*
 * Gives a link set to DHCP that has no IPv4 address a 169.254 address. linkLocalCandidate hashes
 * the MAC text with the attempt number. assignLinkLocal brings the link up and probes each
 * candidate with arping. It rechecks link and service state before adding the first free candidate
 * with ip, and returns a message in every case.
 */
#include "LinkLocal.h"

#include "Link.h"
#include "ServiceState.h"
#include "StandIn.h"

#include "platform/Ipv4.h"

namespace standin {

namespace {

// At most ten candidates are probed, each allowed up to a 10 s timeout.
constexpr int kAttempts = 10;

bool hasIpv4Address(const QString &device)
{
    for (const LinkAddress &address : readAddresses(device)) {
        if (!address.ipv6)
            return true;
    }
    return false;
}

bool addressInUse(const QString &device, const QString &address)
{
    // iputils arping -D exits 0 when nobody answered for the address.
    platform::RunOptions options;
    options.timeoutMs = 10000;
    const ToolResult result = runProgram(QStringLiteral("arping"),
                                         {QStringLiteral("-D"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("2"),
                                          QStringLiteral("-w"), QStringLiteral("3"), QStringLiteral("-I"), device, address},
                                         options);
    // Any non-success result, whatever its cause, counts as in use, so that candidate is skipped.
    return !result.succeeded();
}

} // namespace

std::uint32_t linkLocalCandidate(const QString &hardwareAddress, int attempt)
{
    // FNV-1a over the MAC text and the attempt number.
    std::uint32_t hash = 2166136261u;
    // Lowercasing keeps candidates the same whatever the MAC's letter case. The attempt number is
    // appended as decimal digits.
    const QByteArray bytes = hardwareAddress.toLower().toLatin1() + QByteArray::number(attempt);
    for (const char byte : bytes) {
        hash ^= std::uint8_t(byte);
        hash *= 16777619u;
    }
    return 0xA9FE0000u + 0x100u + hash % (254u * 256u);
}

QString assignLinkLocal(const QString &device)
{
    if (hasIpv4Address(device))
        return QStringLiteral("%1 keeps its address").arg(device);
    QString hardwareAddress;
    // The last link with that name wins; no match leaves the address empty.
    for (const Link &link : readLinks()) {
        if (link.name == device)
            hardwareAddress = link.hardwareAddress;
    }
    if (hardwareAddress.isEmpty())
        return QStringLiteral("%1 has no hardware address for a self-assigned address").arg(device);
    // The link is brought up before probing; the result of this call is not checked.
    runIp({QStringLiteral("link"), QStringLiteral("set"), device, QStringLiteral("up")});
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString candidate = platform::ipv4::text(linkLocalCandidate(hardwareAddress, attempt));
        if (addressInUse(device, candidate))
            continue;
        // The detection takes seconds: the service may have been set to a
        // manual address (or got a lease) meanwhile.
        if (hasIpv4Address(device) || readServiceStates().value(device).mode != QStringLiteral("DHCP"))
            return QStringLiteral("%1 was configured meanwhile; no self-assigned address").arg(device);
        const ToolResult added = runIp({QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("add"),
                                        candidate + QStringLiteral("/16"), QStringLiteral("broadcast"),
                                        QStringLiteral("169.254.255.255"), QStringLiteral("scope"), QStringLiteral("link"),
                                        QStringLiteral("dev"), device});
        if (!added.succeeded())
            return QStringLiteral("ip addr add %1/16 failed: %2")
                .arg(candidate, printable(QString::fromLocal8Bit(added.standardError.trimmed()), 200));
        return QStringLiteral("%1 self-assigned %2").arg(device, candidate);
    }
    return QStringLiteral("%1: every self-assigned address tried is in use").arg(device);
}

} // namespace standin
