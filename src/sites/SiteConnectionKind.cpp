/*
 * Maps each connection kind to its stored text and back; reading needs the exact text, so other
 * spellings or case give no kind.
 */
#include "sites/SiteConnectionKind.h"

QString rawValue(SiteConnectionKind kind)
{
    // Any kind other than ethernet writes Wi-Fi.
    return kind == SiteConnectionKind::ethernet ? QStringLiteral("Ethernet") : QStringLiteral("Wi-Fi");
}

std::optional<SiteConnectionKind> siteConnectionKindFromRawValue(const QString &text)
{
    if (text == QLatin1String("Wi-Fi"))
        return SiteConnectionKind::wiFi;
    if (text == QLatin1String("Ethernet"))
        return SiteConnectionKind::ethernet;
    return std::nullopt;
}

QList<SiteConnectionKind> allSiteConnectionKinds()
{
    return {SiteConnectionKind::wiFi, SiteConnectionKind::ethernet};
}
