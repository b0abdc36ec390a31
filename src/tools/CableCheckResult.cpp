/*
 * Turns one check result into plain-language advice, adding each warning that applies in a fixed
 * order.
 */
#include "tools/CableCheckResult.h"

QStringList CableCheckResult::warnings() const
{
    QStringList list;
    // Speed is judged only on an active link; any speed other than 10 or 100 Mbps, Unknown
    // included, adds nothing.
    if (!linkActive) {
        list << QStringLiteral("No Ethernet link detected. Check both ends, the adapter, switch port and cable.");
    } else if (speed == QLatin1String("10 Mbps") || speed == QLatin1String("100 Mbps")) {
        list << QStringLiteral("The link negotiated at ") + speed
                + QStringLiteral(". If both devices support gigabit, a damaged pair or lower-grade cable is possible.");
    }
    if (duplex == QLatin1String("Half duplex"))
        list << QStringLiteral(
            "Half-duplex was negotiated. Check switch settings and replace the cable if full-duplex is expected.");
    if (receiveErrors != 0 || transmitErrors != 0 || collisions != 0)
        list << QStringLiteral(
            "The adapter has recorded traffic errors or collisions. Recheck after replacing the cable to compare.");
    return list;
}
