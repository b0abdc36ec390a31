#pragma once

#include <QString>

#include <QtGlobal>

#include <memory>
#include <optional>

namespace platform {

// The link-level error counters of one interface, as its driver keeps them.
struct LinkErrorCounters {
    quint64 receiveErrors = 0;
    quint64 transmitErrors = 0;
    quint64 collisions = 0;

    bool operator==(const LinkErrorCounters &) const = default;
};

class LinkCounterSource {
public:
    virtual ~LinkCounterSource() = default;
    // The counters of the named link; absent when the list cannot be read
    // or the link has no link-level entry.
    virtual std::optional<LinkErrorCounters> counters(const QString &linkName) const = 0;
};

// Reads the link-level entries of getifaddrs (AF_PACKET on Linux), whose
// data block holds the kernel's 32-bit rtnl_link_stats of the link; they
// follow the network namespace of the caller.
class SystemLinkCounters final : public LinkCounterSource {
public:
    std::optional<LinkErrorCounters> counters(const QString &linkName) const override;
};

std::shared_ptr<LinkCounterSource> defaultLinkCounters();

} // namespace platform
