#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// One-shot multicast DNS questions (the Mac's DNS Service Discovery query
// with forced multicast).
class MulticastDnsQuerier {
public:
    virtual ~MulticastDnsQuerier() = default;

    // Asks 224.0.0.251:5353 once for the PTR records of name and hands the
    // data of each matching answer (the target name as plain labels, every
    // compression pointer followed) to onAnswer, until it returns true or
    // waitMs have passed. An absent or unknown interface asks on every link
    // that can multicast. Blocking; safe to call from many threads at once.
    virtual void queryPointer(const QString &name, const std::optional<QString> &interfaceName, int waitMs,
                              const std::function<bool(const QByteArray &data)> &onAnswer) = 0;
};

// Sends from an ephemeral port, so responders answer by unicast with the
// query's ID (legacy unicast), and takes only answers from port 5353 that
// carry that ID, QR set, RCODE 0 and the asked owner name. The source
// address is not checked: a responder answers from its first address,
// which need not be the one asked about.
class SystemMulticastDns final : public MulticastDnsQuerier {
public:
    void queryPointer(const QString &name, const std::optional<QString> &interfaceName, int waitMs,
                      const std::function<bool(const QByteArray &data)> &onAnswer) override;
};

std::shared_ptr<MulticastDnsQuerier> defaultMulticastDns();

} // namespace platform
