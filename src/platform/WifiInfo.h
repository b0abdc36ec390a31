#pragma once

#include "ToolRunner.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {

// The Wi-Fi network name an interface is associated with.
class WifiInfo {
public:
    virtual ~WifiInfo() = default;
    // Absent when the interface is not wireless, not associated, or unknown.
    virtual std::optional<QString> ssid(const QString &interfaceName) const = 0;
};

// Linux: nl80211 through `iw dev <name> link`.
class IwWifiInfo final : public WifiInfo {
public:
    explicit IwWifiInfo(std::shared_ptr<ToolRunner> runner = defaultToolRunner());
    std::optional<QString> ssid(const QString &interfaceName) const override;

    // Parses the output of `iw dev <name> link`.
    static std::optional<QString> parseLink(const QByteArray &output);

private:
    std::shared_ptr<ToolRunner> m_runner;
};

std::shared_ptr<WifiInfo> defaultWifiInfo();

} // namespace platform
