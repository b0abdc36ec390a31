#include "discovery/ScannedDevice.h"

#include <QHashFunctions>
#include <QLatin1String>

#include <algorithm>

namespace {

size_t hashOptional(const std::optional<QString> &value, size_t seed)
{
    return qHashMulti(seed, value.has_value(), value.value_or(QString()));
}

} // namespace

ScannedDevice ScannedDevice::merging(const ScannedDevice &other) const
{
    ScannedDevice merged = *this;
    const auto fill = [](std::optional<QString> &mine, const std::optional<QString> &theirs) {
        if (!mine)
            mine = theirs;
    };
    fill(merged.hostname, other.hostname);
    fill(merged.macAddress, other.macAddress);
    fill(merged.manufacturer, other.manufacturer);
    fill(merged.switchPort, other.switchPort);
    fill(merged.poeStatus, other.poeStatus);
    merged.openPorts += other.openPorts;
    std::sort(merged.openPorts.begin(), merged.openPorts.end());
    merged.openPorts.erase(std::unique(merged.openPorts.begin(), merged.openPorts.end()), merged.openPorts.end());
    return merged;
}

size_t qHash(const ScannedDevice &device, size_t seed)
{
    seed = qHashMulti(seed, device.address);
    seed = hashOptional(device.hostname, seed);
    seed = hashOptional(device.macAddress, seed);
    seed = hashOptional(device.manufacturer, seed);
    seed = qHashMulti(seed, device.openPorts);
    seed = hashOptional(device.switchPort, seed);
    return hashOptional(device.poeStatus, seed);
}

std::optional<QUrl> ScannedDevice::webURL() const
{
    struct Candidate {
        quint16 port;
        const char *scheme;
    };
    static constexpr Candidate candidates[] = {
        {443, "https"}, {8443, "https"}, {80, "http"}, {8080, "http"}, {8000, "http"}, {8008, "http"},
    };
    for (const Candidate &candidate : candidates) {
        if (!openPorts.contains(candidate.port))
            continue;
        const QLatin1String scheme(candidate.scheme);
        const bool defaultPort = (candidate.port == 443 && scheme == QLatin1String("https"))
            || (candidate.port == 80 && scheme == QLatin1String("http"));
        QString text = scheme + QLatin1String("://") + address;
        if (!defaultPort)
            text += QLatin1Char(':') + QString::number(candidate.port);
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}
