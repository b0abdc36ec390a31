/*
 * Finds the network name a Linux interface is associated with by running iw's link query and
 * reading its SSID line. Sysfs is consulted first, so interfaces without wireless entries never
 * start the tool. Parsing is static and separate from running, so fixed output can be parsed
 * directly.
 */
#include "WifiInfo.h"

#include <QFileInfo>
#include <QList>

namespace platform {

IwWifiInfo::IwWifiInfo(std::shared_ptr<ToolRunner> runner)
    : m_runner(std::move(runner))
{
}

std::optional<QString> IwWifiInfo::parseLink(const QByteArray &output)
{
    // "Connected to xx:xx:... (on wlan0)\n\tSSID: Venue\n..." or "Not connected."
    if (!output.startsWith("Connected to"))
        return std::nullopt;
    for (const QByteArray &line : output.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("SSID: ")) {
            // The name comes from the untrimmed line after "SSID: ", so blanks at either end of a
            // network name survive; only the prefix test uses the trimmed copy.
            const QString name = QString::fromUtf8(line.mid(line.indexOf("SSID: ") + 6));
            if (!name.isEmpty())
                return name;
        }
    }
    return std::nullopt;
}

std::optional<QString> IwWifiInfo::ssid(const QString &interfaceName) const
{
    // A slash would let the name reach outside /sys/class/net.
    if (interfaceName.isEmpty() || interfaceName.contains(QLatin1Char('/')))
        return std::nullopt;
    // Only wireless links can be associated; skip the tool for the rest.
    const QString sys = QStringLiteral("/sys/class/net/") + interfaceName;
    if (!QFileInfo::exists(sys + QStringLiteral("/wireless")) && !QFileInfo::exists(sys + QStringLiteral("/phy80211")))
        return std::nullopt;
    const ToolResult result = m_runner->run(QStringLiteral("/usr/sbin/iw"),
                                            {QStringLiteral("dev"), interfaceName, QStringLiteral("link")}, 3000);
    if (!result.succeeded())
        return std::nullopt;
    return parseLink(result.standardOutput);
}

std::shared_ptr<WifiInfo> defaultWifiInfo()
{
    static const std::shared_ptr<WifiInfo> info = std::make_shared<IwWifiInfo>();
    return info;
}

} // namespace platform
