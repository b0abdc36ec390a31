/*
 * Checks a stored rescue session record field by field before a stop script is built from it. It
 * returns the first problem as a short phrase, or nothing when every check passes. The checks run
 * in a fixed order: process ID, Ethernet link, service, rescue addresses, saved addresses, saved
 * mode, files, then the sharing fields. A record with several faults therefore reports only the
 * earliest one. isRestorableManual is reused for the Manual case.
 */
#include "rescue/RescueSessionCheck.h"

#include "platform/FieldLinks.h"
#include "platform/Ipv4.h"
#include "rescue/RescueFiles.h"

namespace ip = platform::ipv4;

bool isRestorableManual(const QString &address, const QString &subnetMask, const QString &router)
{
    const auto mask = ip::rescueValue(subnetMask);
    return ip::rescueValue(address) && mask && *mask != 0 && ip::isContiguousMask(*mask)
        && (router.isEmpty() || ip::rescueValue(router));
}

// The process ID rule keeps only 0 (a provisional record) and values of 2 and above. For example,
// -5 and 1 fail, while 0 and 412 pass.
std::optional<QString> rescueSessionProblem(const RescueDHCPSession &session, const QString &sessionsFolder)
{
    // 0: a provisional record, stored before the server's process was known.
    if (session.processID != 0 && session.processID <= 1)
        return QStringLiteral("its process ID is not valid");
    if (!platform::FieldLinks::isPlainName(session.device))
        return QStringLiteral("its Ethernet link name is not valid");
    // An empty service name fails, even when the saved snapshot's service is empty too.
    if (session.service.isEmpty() || session.previous.service != session.service)
        return QStringLiteral("its saved settings belong to another service");
    for (const QString &address : {session.serverAddress, session.subnetMask, session.rangeStart, session.rangeEnd}) {
        if (!ip::rescueValue(address))
            return QStringLiteral("its rescue network is not valid");
    }
    // A saved field may be empty, but any non-empty one must parse as an address.
    for (const QString &address : {session.previous.address, session.previous.subnetMask, session.previous.router}) {
        if (!address.isEmpty() && !ip::rescueValue(address))
            return QStringLiteral("its saved addresses are not valid");
    }
    // DHCP needs no saved addresses; Manual must be restorable; Unknown always fails because no
    // restore command can be built for it.
    switch (session.previous.mode) {
    case NetworkSnapshot::Mode::dhcp:
        break;
    case NetworkSnapshot::Mode::manual:
        if (!isRestorableManual(session.previous.address, session.previous.subnetMask, session.previous.router))
            return QStringLiteral("its saved manual settings are not valid");
        break;
    case NetworkSnapshot::Mode::unknown:
        return QStringLiteral("its saved settings cannot be restored");
    }
    // The record is rejected when RescueFiles::of gives no files for it in sessionsFolder.
    if (!RescueFiles::of(session, sessionsFolder))
        return QStringLiteral("its files are not Device Rescue's own");
    if (session.sharing) {
        // Only 0 and 1 pass for the saved forwarding value.
        if (session.sharing->previousForwarding != 0 && session.sharing->previousForwarding != 1)
            return QStringLiteral("its saved forwarding setting is not valid");
        if (!platform::FieldLinks::isPlainName(session.sharing->device))
            return QStringLiteral("its Wi-Fi link name is not valid");
        // An empty name-server list passes; each listed server must parse.
        for (const QString &server : session.sharing->dnsServers) {
            if (!ip::rescueValue(server))
                return QStringLiteral("its name servers are not valid");
        }
    }
    return std::nullopt;
}
