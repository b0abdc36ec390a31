#include "network-config/NetworkService.h"

#include <QHashFunctions>
#include <QRegularExpression>

bool NetworkService::isEthernet() const
{
    static const QRegularExpression bsdEthernet(QStringLiteral("^en[0-9]+$"));
    if (!bsdEthernet.match(device).hasMatch())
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
