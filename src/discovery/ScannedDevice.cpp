#include "discovery/ScannedDevice.h"

#include <QLatin1String>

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
