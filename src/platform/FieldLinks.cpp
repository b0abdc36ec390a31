/*
 * Decides whether a network link is a field Ethernet or Wi-Fi link. Names of the form "en" plus
 * digits are accepted from the name alone; any other name needs a sysfs device entry and a type of
 * 1. For both, a wireless or phy80211 entry makes the link Wi-Fi rather than Ethernet. isPlainName
 * separately limits names to a small ASCII set.
 */
#include "FieldLinks.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

bool FieldLinks::hasFieldName(const QString &linkName)
{
    // At least one digit must follow: "en" alone fails, "en0" and "en12" pass.
    if (linkName.size() < 3 || !linkName.startsWith(QLatin1String("en")))
        return false;
    for (qsizetype i = 2; i < linkName.size(); ++i) {
        if (linkName[i] < QLatin1Char('0') || linkName[i] > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool FieldLinks::isPlainName(const QString &linkName)
{
    // More than 15 characters is rejected.
    if (linkName.isEmpty() || linkName.size() > 15 || linkName.front() == u'-' || linkName.front() == u'.')
        return false;
    for (const QChar c : linkName) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'.' || c == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

SysfsFieldLinks::SysfsFieldLinks(QString sysfsRoot)
    : m_root(std::move(sysfsRoot))
{
}

FieldLinks::Kind SysfsFieldLinks::kind(const QString &linkName) const
{
    // A name is one path segment; anything else cannot be a link.
    if (linkName.isEmpty() || linkName.contains(QLatin1Char('/')) || linkName == QLatin1String(".")
        || linkName == QLatin1String(".."))
        return Kind::none;
    const QString folder = m_root + QLatin1Char('/') + linkName;
    // Worked out before the name check so that en-digit names also get their Wi-Fi kind from
    // sysfs.
    const bool wireless = QFileInfo::exists(folder + QLatin1String("/wireless"))
        || QFileInfo::exists(folder + QLatin1String("/phy80211"));
    if (hasFieldName(linkName))
        return wireless ? Kind::wifi : Kind::ethernet;
    if (!QFileInfo::exists(folder + QLatin1String("/device")))
        return Kind::none;
    QFile type(folder + QLatin1String("/type"));
    // Only the first 16 bytes are read; a type file that cannot be opened counts as no link.
    if (!type.open(QIODevice::ReadOnly) || type.read(16).trimmed() != "1")
        return Kind::none;
    return wireless ? Kind::wifi : Kind::ethernet;
}

std::shared_ptr<FieldLinks> defaultFieldLinks()
{
    // One instance shared by every caller, created on the first call.
    static const std::shared_ptr<FieldLinks> links = std::make_shared<SysfsFieldLinks>();
    return links;
}

} // namespace platform
