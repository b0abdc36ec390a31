#include "network-config/NetworkService.h"

#include <QHashFunctions>

bool NetworkService::isEthernet(const platform::FieldLinks &links) const
{
    if (links.kind(device) != platform::FieldLinks::Kind::ethernet)
        return false;
    const QString text = (name + QLatin1Char(' ') + hardwarePort).toLower();
    // Only the hyphenated "wi-fi": a "WiFi Dongle" on an en device counts as wired.
    for (const char *word : {"wi-fi", "airport", "iphone", "ipad", "bluetooth"}) {
        if (text.contains(QLatin1String(word)))
            return false;
    }
    return true;
}

size_t qHash(const NetworkService &service, size_t seed)
{
    return qHashMulti(seed, service.name, service.hardwarePort, service.device);
}
