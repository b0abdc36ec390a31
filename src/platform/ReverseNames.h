#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {

// The system resolver's name for an IPv4 address (reverse DNS, hosts file).
class ReverseNameResolver {
public:
    virtual ~ReverseNameResolver() = default;
    // None when no name is known; blocks as long as the resolver takes.
    virtual std::optional<QString> name(const QString &address) = 0;
};

// getnameinfo with NI_NAMEREQD, so an unknown address fails instead of
// coming back as its own numeric text.
class SystemReverseNames final : public ReverseNameResolver {
public:
    std::optional<QString> name(const QString &address) override;
};

std::shared_ptr<ReverseNameResolver> defaultReverseNames();

} // namespace platform
