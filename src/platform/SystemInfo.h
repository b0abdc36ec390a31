#pragma once

#include <QString>

#include <optional>

namespace platform {

// Facts about this machine and this build.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual std::optional<QString> appShortVersion() const = 0;
    virtual std::optional<QString> appBuild() const = 0;
    virtual QString osVersionString() const = 0;
    virtual QString hardwareModel() const = 0; // empty when unknown
};

class HostSystemInfo final : public SystemInfo {
public:
    std::optional<QString> appShortVersion() const override;
    std::optional<QString> appBuild() const override;
    QString osVersionString() const override;
    QString hardwareModel() const override;
};


} // namespace platform
